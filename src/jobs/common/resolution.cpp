/*
 * Checks a resolution or loss cut-off against its printable range; when it lies outside, writes
 * the retry line on the terminal and returns true, so the question is asked again.
 */
#include "jobs/common/resolution.hpp"

#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

bool resolution_refused(double tres)
{
    if (tres <= max_resolution) return false;
    rt::write_free(model::unit_terminal, {" The resolution must be at most 99.99 MeV. Try again"});
    return true;
}

bool loss_cut_refused(double cut)
{
    // Both ends are accepted: -99.99 and 999.99 pass.
    if (cut >= min_loss_cut && cut <= max_loss_cut) return false;
    rt::write_free(model::unit_terminal, {" The cut-off in energy loss must lie from -99.99 to 999.99 MeV. Try again"});
    return true;
}

} // namespace jobs
