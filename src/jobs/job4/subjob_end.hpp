// The end of a trajectory and of an energy, alike in the sub-jobs of job
// type 4 that weigh their trajectories themselves.
#pragma once

#include <cmath>

#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"
#include "jobs/job4/leg4.hpp"
#include "model/records.hpp"

namespace jobs {

// The weight of the trajectory (the driver's Trajweight), the sub-job's
// sums with it (add(factor)), the counters, and at a trajectory elastic
// within the accuracy the energy's output (totals()).  Returns the
// sub-job's status: leg_fatal when the weight is refused (nothing added),
// leg_energy_done after the output, else leg_next.
template <class Add, class Totals>
int weigh_and_finish(Add&& add, Totals&& totals)
{
    Trajweight& w = leg4_state().weight;
    if (trajweight(w) == trajweight_failed) return leg_fatal;
    add(w.factor);
    advance_counters(w);
    if (std::fabs(1.0 - model::rec.ex.pel) < model::rec.vdr.accur) {
        totals();
        return leg_energy_done;
    }
    return leg_next;
}

// The energy's grazing, capture and total reaction cross sections, on the
// terminal and then in the main output file.
void write_reaction_totals();

} // namespace jobs
