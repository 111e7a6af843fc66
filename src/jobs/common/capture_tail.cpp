#include "jobs/common/capture_tail.hpp"

#include <algorithm>

#include "jobs/common/legs.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "reaction/transm.hpp"
#include "runtime/io.hpp"

namespace jobs {

bool add_capture_past_last_trajectory()
{
    auto& rec = model::rec;
    const auto& leg = rec.leg;
    if (leg.irstep != 0) return true;
    const double acc = rec.vdr.accur;
    const double k = leg.wavek;
    const double per_strip = 20.0 * rec.constant.pi / (k * k); // [mb]
    rec.vdr.accur = std::min(acc, capture_accuracy_cap);
    bool ok = true;
    double l_prev = leg.al;
    for (double l = l_prev + l_step; l <= max_l; l += l_step) {
        double p = 0.0, shift = 0.0;
        int status = reaction::transm_ok;
        reaction::transm_s(l, rec.ecm.ecm, rec.leg3.r_capt, rec.leg3.l_capt, rec.probc.ecapt, p, shift, status);
        if (status == reaction::transm_not_normalised) {
            rt::write_free(model::unit_terminal, {" Error in transm for l = al"});
            ok = false;
            break;
        }
        // The capture share of a trajectory's weight, 1 - ppscat.
        const double captured = 1.0 - std::max(0.0, 1.0 - p);
        rec.leg2.sigcapt += captured * per_strip * l * (l - l_prev);
        l_prev = l;
        if (p < negligible_capture(acc)) break;
    }
    rec.vdr.accur = acc;
    return ok;
}

} // namespace jobs
