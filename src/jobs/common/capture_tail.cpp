/*
 * Adds to leg2.sigcapt the capture of each l step past the last trajectory, weighed from its
 * capture probability alone, up to max_l or the first negligible probability.
 */
#include "jobs/common/capture_tail.hpp"

#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"
#include "model/records.hpp"
#include "reaction/transm.hpp"

namespace jobs {

bool add_capture_past_last_trajectory()
{
    auto& rec = model::rec;
    const auto& leg = rec.leg;
    if (leg.irstep != 0) return true;
    const double acc = rec.vdr.accur;
    const double k = leg.wavek;
    double l_prev = leg.al;
    for (double l = l_prev + l_step; l <= max_l; l += l_step) {
        double p = 0.0;
        if (!wave_capture_probability(l, p)) return false;
        rec.leg2.sigcapt += capture_share(l_step_weight(l_prev, l, k, acc), reaction::not_captured(p));
        l_prev = l;
        // The step whose probability is negligible has already been added before the loop stops.
        if (p < negligible_capture(acc)) break;
    }
    return true;
}

} // namespace jobs
