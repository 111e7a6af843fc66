#include "physics/coulomb_orbit.hpp"

namespace physics {

namespace {

// The orbit from its energy, angular momentum, field, Sommerfeld parameter
// eta and wave number k, which the two ways in give each with its own
// rounding.
Coulomb orbit(double l, double e, double zz, double eta, double k)
{
    Coulomb o;
    o.e = e;
    o.l = l;
    o.k = k;
    o.hbarv = 2.0 * e / k;
    o.rho = l / k;
    o.eps = std::sqrt(1.0 + (l / eta) * (l / eta));
    o.se = std::sqrt(std::max(o.eps * o.eps - 1.0, 0.0));
    o.theta_c = 2.0 * std::asin(1.0 / o.eps);
    o.a = zz / (2.0 * e);
    return o;
}

} // namespace

Coulomb coulomb_orbit(double l, double e, const model::Za& za)
{
    const auto& c = model::rec.constant;
    const double zz = za.za * za.zaa * c.e2; // Z_a Z_A e^2 [MeV fm]
    const double k = std::sqrt(2.0 * e * za.aa * za.aaa / ((za.aa + za.aaa) * c.hb2amu));
    const double elab = (za.aa / za.aaa + 1.0) * e;
    const double eta = zz * std::sqrt(za.aa / elab) / std::sqrt(2.0 * c.hb2amu);
    return orbit(l, e, zz, eta, k);
}

Coulomb coulomb_orbit(double l) { return coulomb_orbit(l, model::rec.ecm.ecm, model::rec.za); }

Coulomb coulomb_orbit(double l, double e, double zz, double hbarv)
{
    Coulomb o = orbit(l, e, zz, zz / hbarv, 2.0 * e / hbarv);
    o.hbarv = hbarv;
    return o;
}

double Coulomb::tail(double r) const { return std::asin((rho * rho / (a * r) + 1.0) / eps) - std::asin(1.0 / eps); }

double Coulomb::tail_drho(double r) const
{
    const double s = std::sqrt(1.0 - 2.0 * a / r - (rho / r) * (rho / r));
    const double ae2 = a * eps * eps;
    return 1.0 / ae2 - ((r - a) / ae2 - 1.0) / (r * s);
}

} // namespace physics
