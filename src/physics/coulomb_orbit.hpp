// The Coulomb orbit of the two nuclei as point charges: the Rutherford
// hyperbola of an angular momentum at an energy, for the deflection
// function's tails and for the far legs of the capture search's
// trajectories alike.
#pragma once

#include <algorithm>
#include <cmath>

#include "model/records.hpp"

namespace physics {

// The Rutherford orbit of angular momentum l [hbar] at the energy e [MeV] in
// the Coulomb field of strength zz = Z_a Z_A e^2 [MeV fm]: in its orbit
// parameter w, negative on the incoming branch,
//   r = a (eps cosh w + 1),  t = (a/hbar v)(eps sinh w + w) [hbar/MeV].
struct Coulomb {
    double e {0.0};       // energy of relative motion [MeV]
    double l {0.0};       // angular momentum [hbar]
    double k {0.0};       // wave number [1/fm]
    double hbarv {0.0};   // hbar times the asymptotic velocity, 2e/k [MeV fm]
    double rho {0.0};     // impact parameter l/k [fm]
    double eps {0.0};     // eccentricity sqrt(1 + (l/eta)^2), eta the Sommerfeld parameter
    double se {0.0};      // sqrt(eps^2 - 1)
    double theta_c {0.0}; // Rutherford angle 2 asin(1/eps) [rad]
    double a {0.0};       // half the head-on distance zz/(2e) [fm]

    double r(double w) const { return a * (eps * std::cosh(w) + 1.0); }
    // The w >= 0 of distance r on the outgoing branch (-w on the incoming
    // one); r at least the turning point a (eps + 1).
    double w_out(double r) const
    {
        const double y = ((r - a) / a) / eps;
        return std::log(std::sqrt(y * y - 1.0) + y);
    }
    double t(double w) const { return (eps * std::sinh(w) + w) * a / hbarv; }
    // The orbit angle, from the incoming asymptote.
    double phi(double w) const
    {
        return std::asin(std::sinh(w) * se / (eps * std::cosh(w) + 1.0)) + std::asin(se / eps);
    }

    // Coulomb part of the deflection function's Phi from r to infinity, and
    // its rho-derivative [1/fm].
    double tail(double r) const;
    double tail_drho(double r) const;
};

// The orbit of l with the current partners, energy and constants.
Coulomb coulomb_orbit(double l);
// The orbit of l at the energy e [MeV] between the partners za (another
// channel than the current one; the constants `e2` and `hb2amu` as they are).
Coulomb coulomb_orbit(double l, double e, const model::Za& za);
// The orbit of l at the energy e [MeV] in the field zz [MeV fm] at hbar v
// [MeV fm].
Coulomb coulomb_orbit(double l, double e, double zz, double hbarv);

} // namespace physics
