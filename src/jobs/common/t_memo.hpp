// Values of a function of t at the t where they were worked out, for the
// integrands of the Fourier inversions that are asked the same t more than
// once (a point's real and imaginary parts, the partitions of one
// trajectory): a direct-mapped table in static storage, keyed by t to the
// bit.  renew() drops every entry; the caller renews it whenever the
// function changes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace jobs {

template <class V, int SlotBits>
class TMemo {
public:
    void renew()
    {
        if (++generation_ == 0) { // after 2^32 renewals: every entry dropped by hand
            for (Entry& e : entries_) e.generation = 0;
            generation_ = 1;
        }
    }
    const V* find(double t) const
    {
        const Entry& e = entries_[slot(t)];
        return e.generation == generation_ && std::bit_cast<std::uint64_t>(e.t) == std::bit_cast<std::uint64_t>(t)
                   ? &e.value
                   : nullptr;
    }
    void keep(double t, const V& value)
    {
        Entry& e = entries_[slot(t)];
        e.t = t;
        e.generation = generation_;
        e.value = value;
    }

private:
    struct Entry {
        double t {0.0};
        unsigned generation {0}; // 0: never valid
        V value {};
    };
    static std::size_t slot(double t)
    {
        return static_cast<std::size_t>((std::bit_cast<std::uint64_t>(t) * 0x9e3779b97f4a7c15ULL) >> (64 - SlotBits));
    }

    std::array<Entry, std::size_t {1} << SlotBits> entries_ {};
    unsigned generation_ {1};
};

} // namespace jobs
