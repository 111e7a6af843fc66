// Stage of a run: the general information for low energy and the energy
// entry.
#pragma once

namespace program {

// The form in which the energy was given (rec.iee.iee).
enum EnergyForm : int {
    given_cm = 1,          // centre-of-mass energy
    given_lab = 2,         // laboratory energy
    given_per_nucleon = 3, // laboratory energy per nucleon
};

// General information for low energy (barrier, critical point, half-density
// radii); a failed search ends the job.
void low_energy_block();
// Asks for the energy (E_cm, E_lab or E_lab/A) until one is accepted,
// with its warnings and confirmation; a negative E_cm ends the job.
void energy_question();
// The header of the energy with the changed model parameters.
void energy_header();

} // namespace program
