// Stage of a run: the model parameters (standard values, the parameter
// choice and its change menu, the accuracy) and the additional output with
// its special options.
#pragma once

namespace program {

// Parameter choice of a run (RunVars::istand).
enum ParameterChoice : int {
    parameters_standard = 0, // standard parameters
    parameters_changed = 1,  // the change menu follows
    parameters_accuracy = 2, // standard parameters but the accuracy
};

// Coulomb-excitation option of a run (RunVars::icoul).
enum CoulombOption : int {
    coulomb_standard = 0,   // neglected at large impact parameters
    coulomb_everywhere = 2, // included for all impact parameters
    coulomb_neglected = 3,  // neglected: point charges in the capture calls
};

// Standard values of the model parameters that the energy header reports
// when changed.
inline constexpr double standard_accuracy = 1e-4;   // overall accuracy
// The smallest overall accuracy the dialogue takes.  Found by running job
// types 0 to 4 (every sub-job) on systems from 12C + 120Sn to 238U + 238U
// near and well above their barriers: at 2e-8 some end in a failed Fourier
// quadrature or root search, at 1e-8 and below also in capture searches
// that never decide; from 5e-8 on every one completes.
inline constexpr double min_accuracy = 1e-7;
inline constexpr double standard_r0 = 1.27;         // nuclear radius parameter of the formfactors [fm]
inline constexpr double standard_level_density = 8.0; // level-density parameter a (A/a in MeV)
inline constexpr double standard_aml = 1.6;         // M_l factor of the formfactors

// Asks for the parameter choice; "e" ends the job.
void parameter_choice();
// Sets every model parameter of the dialogue to its standard value.
void standard_values();
// The change menu; returns false when the letter E restarts the run.
bool change_menu();
// Asks for the overall accuracy until a value from min_accuracy to 0.01 is
// given.
void accuracy_question();
// Asks for additional output and the special options.
void additional_output();

// First argument of the capture calls of this run: the nuclei whose modes
// move (RunVars::ipt), as point charges when Coulomb excitation is neglected.
int capture_nuclei();

} // namespace program
