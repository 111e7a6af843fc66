// The end of an energy, alike in the sub-jobs of job type 4.
#pragma once

namespace jobs {

// The energy's grazing, capture and total reaction cross sections, on the
// terminal and then in the main output file.
void write_reaction_totals();

} // namespace jobs
