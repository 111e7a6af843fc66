// Helpers of the deflection-function routines shared between their source
// files: the Coulomb orbit of an angular momentum and the tolerance.
#pragma once

#include "physics/turning.hpp"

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

// Turning points and barrier of l (`turnp_s` with the constants current).
struct Turning {
    double rin {0.0};     // inner turning point [fm]
    double rinside {0.0}; // inside turning point [fm]
    double rout {0.0};    // outer turning point [fm]
    double ebar {0.0};    // barrier top [MeV]
    double emin {0.0};    // pocket minimum [MeV]
    int status {0};       // TurnpStatus
};
Turning turning_points(double l);

// Energy regime and grazing orbit (`lgraz_s` with the constants current).
struct Grazing {
    double ecrit {0.0}; // critical energy [MeV]
    double lcrit {0.0}; // critical angular momentum [hbar]
    double ebar {0.0};  // s-wave barrier [MeV]
    double l_gr {0.0};  // grazing angular momentum [hbar]
    double r_gr {0.0};  // grazing radius [fm]
    int status {0};     // LgrazStatus
};
Grazing grazing();

} // namespace physics
