// Test support for the deflection function: an independent scattering angle
// by direct quadrature on the real r axis.
//
// Phi = 2 int_rturn^inf (rho/r^2)/sqrt(1 - U_eff(l, r)/E) dr with the
// substitution r = rturn + u^2 (dr = 2u du), which removes the square-root
// singularity at the turning point; the integral over u in [0, inf) runs
// with QUADPACK QAGI (d01amf).  The turning point is the outermost root of
// E = U_eff, found here by an outward bisection of its own.
#pragma once

#include <cmath>
#include <numbers>

#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/quadrature.hpp"
#include "physics/potential.hpp"
#include "potential_support.hpp"

namespace deflection_test {

// Outermost r where U_eff(l, r) = E: scan inwards from 200 fm in steps of
// 0.01 fm for the first point with U_eff > E, then bisect.
inline double outer_turning_point(double l)
{
    const double e = model::rec.ecm.ecm;
    auto f = [&](double r) { return e - potential_test::u_eff(l, r); };
    double hi = 200.0;
    double lo = hi - 0.01;
    while (f(lo) > 0.0) {
        hi = lo;
        lo -= 0.01;
    }
    for (int i = 0; i < 200 && hi - lo > 1e-13; ++i) {
        const double m = 0.5 * (lo + hi);
        (f(m) > 0.0 ? hi : lo) = m;
    }
    return hi;
}

// Scattering angle theta = pi - Phi [rad] of l by direct quadrature.
inline double direct_theta(double l)
{
    const double e = model::rec.ecm.ecm;
    const double k = std::sqrt(2.0 * e / physics::centrifugal_coefficient());
    const double rho = l / k;
    const double rturn = outer_turning_point(l);
    auto g = [&](double u) {
        const double r = rturn + u * u;
        const double t = 1.0 - potential_test::u_eff(l, r) / e;
        return 4.0 * u * rho / (r * r * std::sqrt(std::max(t, 1e-300)));
    };
    double phi = 0.0;
    double err = 0.0;
    int ifail = nag::soft_silent;
    nag::d01amf(g, 0.0, nag::d01amf_from_bound, 1e-11, 1e-11, phi, err, 40000, 10000, ifail);
    return std::numbers::pi - phi;
}

} // namespace deflection_test
