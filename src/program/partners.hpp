// Stage of a run: the reaction partners, the inelastic option and the
// reaction set-up.
#pragma once

namespace program {

// Asks for projectile and target until both can be named; prints them.
void reaction_partners();
// Sets E_cm where the reduction factor is 1 and computes the constants.
void provisional_energy();
// Asks for the inelastic option (-1..2).
void inelastic_option();
// The reaction set-up of the run; a fatal set-up ends the job.
void reaction_setup();

} // namespace program
