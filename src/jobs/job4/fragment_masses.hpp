// The two fragments of a partition and their mass tables, as the mass
// correction and the evaporation of job type 4 take them: a fragment is
// its own type and both fragments' tables one object, so that an ejectile
// cannot be handed where a recoil is meant.
#pragma once

#include <optional>

#include "jobs/job4/partition_array.hpp"

namespace jobs {

// The fragment whose distributions a run of sub-job 1 or 2 follows.
enum class Fragment {
    ejectile = 1, // the projectile-like fragment
    recoil = 2,   // the target-like fragment
};

// The fragment of a dialogue answer or a kept choice: 1 ejectile, 2
// recoil, none for any other number.
constexpr std::optional<Fragment> fragment_of(int ievap)
{
    if (ievap == 1) return Fragment::ejectile;
    if (ievap == 2) return Fragment::recoil;
    return std::nullopt;
}

// The mass tables of one fragment over the partitions [MeV] (emass.hpp).
struct MassTables {
    PartitionArray exact {};  // exact masses minus binding; 0 where unknown
    PartitionArray approx {}; // linear (approximate) masses

    // Exact minus approximate mass of the fragment at slot (n, m) [MeV].
    double difference(int n, int m) const { return exact(n, m) - approx(n, m); }
};

// The mass tables of both fragments, built at the first trajectory of every
// energy.
struct FragmentMasses {
    MassTables ejectile {};
    MassTables recoil {};

    const MassTables& of(Fragment f) const { return f == Fragment::recoil ? recoil : ejectile; }
};

} // namespace jobs
