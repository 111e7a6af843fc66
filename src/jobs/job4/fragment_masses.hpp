// The mass tables of the two fragments of a partition (fragment.hpp), as
// the mass correction and the evaporation of job type 4 take them: both
// fragments' tables one object, chosen by the Fragment, so that an
// ejectile's table cannot be handed where a recoil's is meant.
#pragma once

#include "jobs/job4/fragment.hpp"
#include "jobs/job4/partition_array.hpp"

namespace jobs {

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
