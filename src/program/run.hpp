// One run of the program: the reaction partners, the model parameters and
// the reaction set-up, the low-energy information and the energy entry.
#pragma once

#include <array>

#include "model/records.hpp"
#include "program/velmora.hpp"
#include "reaction/modearrays.hpp"
#include "runtime/fixed.hpp"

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

    // ---- per energy: regime, rainbow, fused system, capture point
    double zeta {1.0};          // mean-field reduction factor of the energy
    double potr0 {0.0};         // without s-wave barrier: the potential at the sum of radii [MeV]
    double rainbc {0.0};        // Coulomb rainbow angle [rad]
    double alrc {0.0};          // its angular momentum [hbar]
    double rainbn {0.0};        // nuclear rainbow angle [rad]
    double alrn {0.0};          // its angular momentum [hbar]
    int ipt {0};                // nuclei with modes in the capture calls: 0 both, 1 projectile, 2 target
    double delta {0.0};         // mass-parameter term of the barrier-penetration correction
    double sminn {0.0};         // smallest surface distance of the capture search, at least 0 [fm]
    reaction::ComponentArray et2 {}; // squared mode amplitudes at the closest approach of the search
    double phid {0.0};          // hbar phidot there [MeV]
    reaction::CouplingArray rdur {}; // coupling strengths there [MeV]
    model::ModeArray alt {};    // angular momentum taken up by each mode [hbar]
    model::ModeArray hvt {};    // energy taken up by each mode [MeV]
    double vdrcap {0.0};        // radius shift, relative to the user's, that puts the capture barrier at ecapt [fm]
    double thbarp {0.0};        // barrier for proton evaporation of the fused system [MeV]
    rt::FText<5> elmc {};       // name of the fused system
    int ibartab {0};            // 1: write the barrier-distribution table at every energy (kept across runs)
    std::array<rt::FText<7>, 20> outgen {}; // quantities chosen for the per-trajectory printout
    int jobtype {0};            // job type of the run, 0 to 4

    // ---- excitation function
    double ddecm {0.0};         // energy step as entered (E_cm, E_lab or E_lab/A) [MeV]
    double eecmm {0.0};         // end energy as entered [MeV]
    int neestim {0};            // number of energies of the excitation function
    double timemax {0.0};       // processor time allowed [min]
    double timeest {0.0};       // estimated processor time of the run [min]
};

RunVars& run_vars();

// Conducts one run from the reaction partners on and says where the frame
// goes next.  Fatal conditions and chosen ends leave through EndJob.
RunOutcome run_body();

} // namespace program
