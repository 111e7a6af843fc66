// Pieces of the deflection-function routines shared between their source
// files: the Coulomb orbit of an angular momentum and the tolerance.
#pragma once

namespace physics {

// Kinematics of the Rutherford orbit of angular momentum l at E = ecm.
struct Coulomb {
    double k {0.0};       // wave number sqrt(2E/c) [1/fm]
    double rho {0.0};     // impact parameter l/k [fm]
    double eps {0.0};     // eccentricity sqrt(1 + (l/eta)^2)
    double theta_c {0.0}; // Rutherford angle 2 asin(1/eps) [rad]
    double a {0.0};       // half the head-on distance Z_a Z_A e^2/(2E) [fm]

    // Coulomb part of Phi from r to infinity, and its rho-derivative [1/fm].
    double tail(double r) const;
    double tail_drho(double r) const;
};

// The orbit of l with the current partners, energy and constants.
Coulomb coulomb_orbit(double l);

// Tolerance of the angle integrations: a hundredth of the accuracy.
double scatangle_accuracy();

} // namespace physics
