/*
 * Computes three densities on one kinetic-energy-loss grid by inverting chi_T integrands through a
 * GridInversion placed in front of the point inversion. tdistri_s runs the search that fixes the
 * grid's centre imm, its range [mmmin, mmmax] and the energies eloss, and fills the loss density.
 * driftnztdis_s and mavtdist_s must be called after it with that centre and range. They walk the
 * fixed range, invert one point per grid energy and add each value times its integration weight,
 * then check the sums against the record's leg means. Each routine reports dist_ok or dist_warned
 * through status.
 */
#include "jobs/distributions/edistloss.hpp"

#include <cmath>
#include <complex>

#include "jobs/distributions/edistchi.hpp"
#include "jobs/distributions/gridinversion.hpp"
#include "model/records.hpp"

namespace jobs {

namespace {
using model::rec;
} // namespace

void tdistri_s(double delta, double deleloss, double accur, int& imm, int& mmmax, int& mmmin, GridArray& eloss,
               GridArray& ppe, int& status, DistInversion& invert)
{
    const SearchPolicy pol = search_policy(SearchMember::tdistri, delta, accur, rec.ex.pel);
    const TdisLoc loc = tdisloc(pol.acc / 10.0, delta);
    const ftre re {loc};
    const ftim im {loc};
    // The support is cut at support_share times the policy's first accuracy: a first accuracy of
    // 1e-4 gives a tolerance of 1e-7.
    GridInversion grid(invert, delta,
                       loss_support(LossForm::kinetic, loc.ch, loc.ph, loc.f0tot, delta, support_share * pol.accc_first));
    // search_grid may move the centre and range as it goes, which is why imm, mmmax and mmmin are
    // passed by reference.
    const bool warned = search_grid(pol, Expected {}, grid, re, im, deleloss, imm, mmmax, mmmin, eloss, ppe);
    status = warned ? dist_warned : dist_ok;
}

void driftnztdis_s(double delta, double deleloss, double accur, int imm, int mmmax, int mmmin,
                   const GridArray& eloss, GridArray& driftndis, GridArray& driftzdis, int& status,
                   DistInversion& invert)
{
    // The densities are zeroed first, so that after an early return on a rejected range the caller
    // still reads zeros.
    driftndis.fill(0.0);
    driftzdis.fill(0.0);
    const FixedPolicy pol = fixed_policy(FixedMember::driftnztdis, accur, rec.ex.pel);
    if (!fixed_range_ok(pol, imm, mmmin, mmmax)) {
        status = dist_warned;
        return;
    }
    const TdisLoc loc = tdisloc(accur / 1000.0, delta);
    const fdntre nre {loc};
    const fdntim nim {loc};
    const fdztre zre {loc};
    const fdztim zim {loc};
    const physics::DensitySupport sup =
        loss_support(LossForm::kinetic, loc.ch, loc.ph, loc.f0tot, delta, weighted_support_share * pol.accc_first);
    // Both grids get the same delta and support, so their plans match and the lead below takes
    // effect.
    GridInversion ngrid(invert, delta, sup), zgrid(invert, delta, sup);
    // Both drifts come out of one evaluation of chi_T: the neutrons' grid
    // samples the protons' with its own.
    const auto both = [&loc](double t, std::complex<double>& n, std::complex<double>& z) {
        chi_t_drifts(loc, t, guards::fdntre, n, z);
    };
    // When the neutron grid samples first, zgrid's samples are filled in the same pass and zgrid
    // counts them when it first needs them.
    ngrid.lead(zgrid, both);
    bool warned = false;
    double sumn = 0.0, sumz = 0.0;
    // The energies are copied because eloss is const here, while walk_fixed_grid takes a grid it
    // may rewrite.
    GridArray grid = eloss; // the energies stay as tdistri_s left them
    walk_fixed_grid(pol, deleloss, imm, mmmin, mmmax, grid, [&](int m, double e, double fact, bool downward) {
        driftndis(m) = fixed_point(pol, ngrid, nre, nim, e, downward, warned);
        driftzdis(m) = fixed_point(pol, zgrid, zre, zim, e, downward, warned);
        // fact is the point's integration weight, so sumn and sumz become the integrals of the
        // drift densities.
        sumn += driftndis(m) * fact;
        sumz += driftzdis(m) * fact;
    });
    // The neutron and proton integrals are added to give the drift in A, which is checked against
    // drifta; accur = 1e-3 tolerates a difference of 0.01.
    const double suma = sumn + sumz;
    const auto& leg = rec.leg;
    if (std::fabs(leg.drifta - suma) > 10.0 * accur) {
        not_reproduced(" Mean drift in A not reproduced in driftnztdis_s", "  integral = ", suma, " drifta = ",
                       leg.drifta);
        warned = true;
    }
    if (std::fabs(leg.driftz - sumz) > 10.0 * accur) {
        not_reproduced(" Mean drift in Z not reproduced in driftnztdis_s", "  integral = ", sumz, " driftz = ",
                       leg.driftz);
        warned = true;
    }
    status = warned ? dist_warned : dist_ok;
}

void mavtdist_s(double delta, double deleloss, double accur, int imm, int mmmax, int mmmin, GridArray& eloss,
                GridArray& avmtdis, double& deviation, int& status, DistInversion& invert)
{
    avmtdis.fill(0.0);
    const double avm = rec.leg.avm;
    const FixedPolicy pol = fixed_policy(FixedMember::mavtdist, accur, rec.ex.pel);
    if (!fixed_range_ok(pol, imm, mmmin, mmmax)) {
        // With no range walked, the integral counts as zero, so the deviation is |avm| itself.
        deviation = std::fabs(avm);
        status = dist_warned;
        return;
    }
    const MavtdisLoc loc = mavtdisloc(accur / 100.0, delta);
    const favmtre re {loc, {}};
    const favmtim im {loc, {}};
    const TdisLoc& tl = loc.t;
    GridInversion grid(invert, delta,
                       loss_support(LossForm::kinetic, tl.ch, tl.ph, tl.f0tot, delta,
                                    weighted_support_share * pol.accc_first));
    bool warned = false;
    double sum = 0.0;
    // Here eloss is passed directly, so the energies of the range are rebuilt in the caller's
    // array.
    walk_fixed_grid(pol, deleloss, imm, mmmin, mmmax, eloss, [&](int m, double e, double fact, bool downward) {
        avmtdis(m) = fixed_point(pol, grid, re, im, e, downward, warned);
        sum += avmtdis(m) * fact;
    });
    // The deviation is returned whether or not it exceeds the tolerance.
    deviation = std::fabs(avm - sum);
    if (deviation > 10.0 * accur) {
        not_reproduced(" Mean angular mom. not reproduced in mavtdist_s", "  integral probability = ", sum, " avm = ",
                       avm);
        warned = true;
    }
    status = warned ? dist_warned : dist_ok;
}

} // namespace jobs
