// Arrays whose indices start below 1: the partition arrays of the sub-jobs
// of job type 4.
//
// A partition (dN, dZ) lies at slot (n, m) = (dN + irangen, dZ + irangep) of
// the 50-slot arrays of the shared records (model::PartitionWindow);
// `nzdistri_s` keeps the ranges of a trajectory within slots 1..48.  The
// mass tables, the corrected and evaporated partition probabilities and
// their sums reach two slots beyond a range on each side, down to slot -1
// for an energy whose range starts at slot 1, and up to slot 50.  Their
// arrays therefore run over slots -1..50 in each direction, and the margins
// read 0 until written:
//
//     jobs::PartitionArray sig {};                 // slots (-1..50, -1..50)
//     trajectory_partitions().widened(2).for_each_slot([&](int n, int m) { sig(n, m) += w * p(n, m); });
//     jobs::OffsetArray<double, jobs::Bounds {1, 100}, jobs::partition_slots,
//                       jobs::partition_slots> evapdis {};  // 100 energy bins
//
// Column-major as the shared records (the first index varies fastest).  In
// the debug and sanitizer builds (VELMORA_BOUNDS_CHECK) an index outside its
// bounds stops the program with a line naming it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "model/records.hpp"
#include "runtime/fixed.hpp"

namespace jobs {

// The index range lo..hi of one dimension.
struct Bounds {
    int lo;
    int hi;
    constexpr int extent() const { return hi - lo + 1; }
};

namespace detail {
[[noreturn]] inline void offset_bounds_failure(int index, int lo, int hi)
{
    std::fprintf(stderr, "Error in offset array: index %d outside %d..%d\n", index, lo, hi);
    std::abort();
}
} // namespace detail

// N-dimensional array of T with the index bounds B... (one per dimension):
// the storage of an rt::FArray of the same extents, each index shifted to
// its 1-based slot.
template <class T, Bounds... B>
class OffsetArray {
public:
    using Storage = rt::FArray<T, B.extent()...>;
    static constexpr int rank = sizeof...(B);
    static constexpr std::size_t size = Storage::size;

    template <class... I>
    T& operator()(I... idx) { return a_(slot<B>(static_cast<int>(idx))...); }
    template <class... I>
    const T& operator()(I... idx) const { return a_(slot<B>(static_cast<int>(idx))...); }

    T* data() { return a_.data(); }
    const T* data() const { return a_.data(); }
    void fill(const T& v) { a_.fill(v); }

private:
    // The 1-based slot of index i of a dimension with bounds b.
    template <Bounds b>
    static int slot(int i)
    {
#ifdef VELMORA_BOUNDS_CHECK
        if (i < b.lo || i > b.hi) detail::offset_bounds_failure(i, b.lo, b.hi);
#endif
        return i - b.lo + 1;
    }
    Storage a_ {};
};

// Partition slots with the margins of two slots below slot 1.
inline constexpr Bounds partition_slots {-1, model::n_slots};

// A per-partition array of the sub-jobs: slots (-1..50, -1..50).
using PartitionArray = OffsetArray<double, partition_slots, partition_slots>;

// The partitions of the current trajectory: its ranges (rec.leg4, narrowed
// to the energy's where a sub-job narrows them) at the energy's origins.
inline model::PartitionWindow trajectory_partitions() { return model::rec.tot.window(model::rec.leg4.ranges()); }

} // namespace jobs
