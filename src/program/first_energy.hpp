// The questions at the first energy of a run whose answers hold for the
// whole run (the barrier table, the printout names, the job type), and the
// barrier table that the first answer asks for at every energy.
#pragma once

namespace program {

// Whether to write the barrier-distribution table at every energy; the
// answer stays for later runs until the question is asked again.
void barrier_table_question();
// The barrier distribution on unit 11 and the widths at capture.
void barrier_table();
// The quantities of the per-trajectory printout, until "no" or 20 names.
void printout_names();
// The job type of the run: asked until it is one that is implemented (0 so
// far); a negative type ends the job.
void job_type_question();

} // namespace program
