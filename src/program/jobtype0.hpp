// Job type 0: the capture table (unit 89) and the yrast table (unit 88) of
// the fused system, and the question after each energy whether to change
// the energy.
#pragma once

namespace program {

// Job type 0 at one energy: at the first energy of a run the announcement,
// the table headers and the excitation-function questions; then the capture
// table lines and, when due, the yrast table.
void job_type_0();

// The lines of the capture table for the current energy (none, one, or the
// threshold lines of an energy below the barrier).
void capture_table();

// The yrast table of the fused system, when this energy is the one it
// belongs to (a single energy, the end of an upward or the start of a
// downward excitation function).
void yrast_table();

// Asks whether to change the energy; true for "yes" (after the dashes),
// false for "no".  Another word (recorded as typed) gets " Try again!" and
// the question again.
bool change_energy_question();

} // namespace program
