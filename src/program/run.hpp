// One run of the program: the reaction partners, the model parameters and
// the reaction set-up, the low-energy information and the energy entry.
#pragma once

#include "program/velmora.hpp"

namespace program {

// The main program's own settings of the run (those not in the shared
// records), kept for the job and put back to their start by the job reset.
struct RunVars {
    double accur0 {1e-4};       // the user's accuracy
    int iopt {2};               // Q-value option 1..4
    double scale_delta {0.0};   // barrier-penetration correction sc
    double corr {1.0};          // barrier-penetration factor 1 + sc delta
    int icoul {0};              // Coulomb excitation: 0 standard, 2 everywhere, 3 neglected
    int iqvalst {0};            // 1: ask the giant-resonance values
    int istand {0};             // parameter choice (ParameterChoice): 0 standard, 1 changed, 2 accuracy only
    int inelas {0};             // inelastic option passed to the reaction set-up
    double camml {1.0};         // entered correction of M_l
    double vdr_entered {0.0};   // the radius shift accepted in the parameter dialogue [fm]
    double vdr0 {0.0};          // the user's radius shift at the current energy [fm]
    double poten {0.0};         // potential at the sum of radii when there is no barrier [MeV]
    double ecr {0.0};           // critical energy [MeV]
    double alc {0.0};           // critical angular momentum [hbar]
    double rcrit {0.0};         // critical radius [fm]
    double rdens {0.0};         // sum of the half-density radii [fm]
    double epslab {0.0};        // E_lab / A_a [MeV per nucleon]
    int nestep {0};             // energy counter of the run
};

RunVars& run_vars();

// Conducts one run from the reaction partners on and says where the frame
// goes next.  Fatal conditions and chosen ends leave through EndJob.
RunOutcome run_body();

} // namespace program
