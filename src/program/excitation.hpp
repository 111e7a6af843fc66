// Excitation functions: the step and end energy asked at the first energy
// of a run, the energy stepping with its end test and, for the job types
// that follow trajectories, the limit on the number of energies and the
// allowed processor time; the summary that ends an excitation function.
#pragma once

namespace program {

// Most energies an excitation function of job types 1 to 4 may hold.
inline constexpr int max_energies = 50;

// Number of energies from e0 to e_end in steps of de (de not 0).
int energy_count(double e0, double e_end, double de);

// The excitation-function questions at the first energy of a run: step and
// end energy in the units of the energy entry, converted to the centre of
// mass into `leg.dele` and `ecmm`; a negative step with a final energy
// that is not above 0 is refused and asked again; for job types 1 to 4 the
// checks of direction and number of energies and the allowed processor time.
void excitation_questions(int jobtype);

// Advances the energy by the step.  False when the end energy has been
// passed; otherwise prints the new energy, for job types 1 to 4 checks the
// time estimate after the first energy (ending the job through EndJob when
// it exceeds the allowance) and counts the energy.
bool next_energy(int jobtype);

// The processor time of the run, written when an excitation function ends.
void run_summary();

} // namespace program
