#include "jobs/common/nz_table.hpp"

namespace jobs {

namespace {

// The first index d = lo..hi whose sum at slot d + origin passes `pass`;
// `none` when none does.
template <class Pass>
int first_passing(const SlotSums& sums, int origin, int lo, int hi, Pass pass, int none)
{
    for (int d = lo; d <= hi; ++d)
        if (pass(sums(d + origin))) return d;
    return none;
}

} // namespace

model::TransferRanges nz_table_bounds(const NzSums& sums, const model::Tot& t, double threshold)
{
    const auto above = [threshold](double v) { return v > threshold; };
    const auto below = [threshold](double v) { return v < threshold; };
    // Two columns of margin below, one row; one of each above.
    model::TransferRanges b;
    b.nmin = first_passing(sums.by_n, t.irangen, t.inmin, 0, above, 1) - 2;
    b.nmax = first_passing(sums.by_n, t.irangen, 1, t.inmax, below, t.inmax + 1) + 1;
    b.zmin = first_passing(sums.by_m, t.irangep, t.izmin, 0, above, 1) - 1;
    b.zmax = first_passing(sums.by_m, t.irangep, 1, t.izmax, below, t.izmax + 1) + 1;
    return b;
}

} // namespace jobs
