#include "physics/constants.hpp"

#include <algorithm>
#include <cmath>

#include "model/records.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace physics {

namespace {

// The potential radius [fm] of a nucleus of A^(1/3) a13, before the shift vdr.
double unshifted_radius(double a13) { return akyuz::r0 * a13 - akyuz::r_offset; }

} // namespace

// Physical constants, then the potential parameters of the current partners,
// energy and radius shift.
void constant_s()
{
    auto& za = model::rec.za;
    if (za.za == 0.0) {
        rt::write_free(rt::unit_stdout, {"Needs data for constant_s"});
        rt::stop(rt::exit_failed);
    }

    auto& c = model::rec.constant;
    c.pi = phys::pi;
    c.hbarc = phys::hbarc;
    c.amu = phys::amu;
    c.e2 = phys::e2;
    c.hb2amu = phys::hb2amu;

    auto& p = model::rec.parm;
    if (za.aa < 1.0) {
        za.aa = 1.0;
        rt::write_free(rt::unit_stdout, {" Warning aa.lt.1 in constant_s"});
    }
    p.aa13 = std::pow(za.aa, akyuz::cube_root);
    if (za.aaa < 1.0) {
        za.aaa = 1.0;
        rt::write_free(rt::unit_stdout, {" Warning aaa.lt.1 in constant_s"});
    }
    p.aaa13 = std::pow(za.aaa, akyuz::cube_root);

    // Surface energy coefficient with its isospin dependence.
    const double gamma =
        akyuz::gamma0 *
        (1.0 - akyuz::gamma_isospin * (za.aa - 2.0 * za.za) * (za.aaa - 2.0 * za.zaa) / (za.aa * za.aaa));
    p.ainv = akyuz::ainv0 * (1.0 + akyuz::ainv_slope * (1.0 / p.aaa13 + 1.0 / p.aa13));

    // Radii: the shift vdr is shared out in proportion to the unshifted radii,
    // so that it moves the sum R by exactly vdr.
    const double r0a = unshifted_radius(p.aa13);
    const double r0aa = unshifted_radius(p.aaa13);
    const double r00 = r0a + r0aa;
    const double shift = 1.0 + model::rec.vdr.vdr / r00;
    p.ra = shift * r0a;
    p.raa = shift * r0aa;
    p.rsum = p.raa + p.ra;

    // Depth from the unshifted radii, times the mean-field reduction factor
    // (no clamp: above 1 at low energies).
    const double zeta =
        std::exp(-akyuz::zeta_slope * (model::rec.ecm.ecm * (1.0 / za.aaa + 1.0 / za.aa) - akyuz::zeta_eref));
    p.vdepth = zeta * akyuz::depth_factor * c.pi * gamma * r0a * r0aa / (r00 * p.ainv);
}

double unshifted_radius_sum()
{
    const auto radius = [](double a) { return unshifted_radius(std::pow(std::max(a, 1.0), akyuz::cube_root)); };
    return radius(model::rec.za.aa) + radius(model::rec.za.aaa);
}

} // namespace physics
