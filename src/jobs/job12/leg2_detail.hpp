// Helpers shared by the files of job type 2 (jobs/job12/leg2*.cpp).
#pragma once

#include "jobs/job12/leg2.hpp"
#include "model/records.hpp"

namespace jobs::leg2_detail {

// The first (last) followed partition l listed as (dN, dZ); 0 when none.
inline int first_followed(const Leg2State& s, int dn, int dz)
{
    for (int l = 1; l <= s.lnzmax; ++l)
        if (s.iselectn(l) == dn && s.iselectz(l) == dz) return l;
    return 0;
}
inline int last_followed(const Leg2State& s, int dn, int dz)
{
    for (int l = s.lnzmax; l >= 1; --l)
        if (s.iselectn(l) == dn && s.iselectz(l) == dz) return l;
    return 0;
}

// The names of followed partition l: its table file, its ejectile
// (Z_a + dZ, A_a + dN + dZ) and its recoil (Z_A - dZ, A_A - dN - dZ).
void partition_names(Leg2State& s, int l);

// The quantities, printout and tables of one trajectory; false when the
// transfer distributions failed.
bool trajectory_quantities(Leg2State& s);

// The trajectory's share of the partition sums, with the weight factor of
// the trajectory.
void add_trajectory(Leg2State& s, double factor);

// The line of a trajectory of pure Coulomb excitation (no transfer within
// the accuracy), when the energy goes on.
void coulomb_line();

// True when (dN, dZ) lies inside the energy's ranges of `tot`.
inline bool in_energy_ranges(int dn, int dz)
{
    const auto& t = model::rec.tot;
    return dn >= t.inmin && dn <= t.inmax && dz >= t.izmin && dz <= t.izmax;
}

} // namespace jobs::leg2_detail
