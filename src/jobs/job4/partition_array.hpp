// Arrays whose indices start below 1: the partition arrays of the sub-jobs
// of job type 4.
//
// A partition (dN, dZ) lies at slot (n, m) = (dN + irangen, dZ + irangep) of
// the 50-slot arrays of the shared records; `nzdistri_s` keeps the ranges of
// a trajectory within slots 1..48.  The mass tables, the corrected and
// evaporated partition probabilities and their sums reach two slots beyond
// a range on each side, down to slot -1 for an energy whose range starts at
// slot 1, and up to slot 50.  Their arrays therefore run over slots
// -1..50 in each direction, and the margins read 0 until written:
//
//     jobs::PartitionArray sig {};                 // slots (-1..50, -1..50)
//     sig(dn + rec.tot.irangen, dz + rec.tot.irangep) += w * pnz;
//     jobs::OffsetArray<double, jobs::partition_slots, jobs::partition_slots,
//                       jobs::Bounds {1, 100}> evapdis {};  // 100 energy bins
//
// Column-major as the shared records (the first index varies fastest).  In
// the debug and sanitizer builds (VELMORA_BOUNDS_CHECK) an index outside its
// bounds stops the program with a line naming it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "model/records.hpp"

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

// N-dimensional array of T with the index bounds B... (one per dimension).
template <class T, Bounds... B>
class OffsetArray {
public:
    static constexpr int rank = sizeof...(B);
    static constexpr std::array<Bounds, rank> bounds {B...};
    static constexpr std::size_t size = (static_cast<std::size_t>(B.extent()) * ...);

    template <class... I>
    T& operator()(I... idx) { return data_[offset(static_cast<int>(idx)...)]; }
    template <class... I>
    const T& operator()(I... idx) const { return data_[offset(static_cast<int>(idx)...)]; }

    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    void fill(const T& v) { data_.fill(v); }
    auto begin() { return data_.begin(); }
    auto end() { return data_.end(); }
    auto begin() const { return data_.begin(); }
    auto end() const { return data_.end(); }

private:
    template <class... I>
    static std::size_t offset(I... idx)
    {
        static_assert(sizeof...(I) == rank, "wrong number of indices");
        const int ix[] = {idx...};
        std::size_t off = 0, stride = 1;
        for (int d = 0; d < rank; ++d) {
#ifdef VELMORA_BOUNDS_CHECK
            if (ix[d] < bounds[d].lo || ix[d] > bounds[d].hi)
                detail::offset_bounds_failure(ix[d], bounds[d].lo, bounds[d].hi);
#endif
            off += static_cast<std::size_t>(ix[d] - bounds[d].lo) * stride;
            stride *= static_cast<std::size_t>(bounds[d].extent());
        }
        return off;
    }
    std::array<T, size> data_ {};
};

// Partition slots with the margins of two slots below slot 1.
inline constexpr Bounds partition_slots {-1, model::n_slots};

// A per-partition array of the sub-jobs: slots (-1..50, -1..50).
using PartitionArray = OffsetArray<double, partition_slots, partition_slots>;

} // namespace jobs
