// Fragment mass tables of sub-jobs 1 and 2 of job type 4: minus the binding
// energy [MeV] of the ejectile or of the recoil of every partition (dN, dZ)
// of a range, exact and approximate.
//
// The exact value comes from the calculated mass table (mtablex_2004.dat,
// rec.velmora_files.mtabfile), searched at every call as a reading of its
// records from the first would search it (physics::table_search, on the
// table the program keeps parsed: the file is examined at every call and
// read again only when another file is named or it has changed): the
// fragment's mass excess minus N `dmn` minus Z `dmh`, the neutron and
// hydrogen mass excesses of rec.emas.  A fragment the table
// lacks takes its mass excess from the experimental file when that holds
// it, with the notice " Calculated mass of <name> not found: experimental
// mass used" (as the reaction set-up does for the partners); a fragment in
// neither file keeps 0, which marks it as missing.
//
// The approximate value continues the projectile's (target's) corrected
// mass excess `emcora` (`emcoraa`) linearly with the one-nucleon mass
// differences of rec.emas, the masses the transfer model works with:
//   ejectile (N_a + dN, Z_a + dZ):
//     dZ dp + dN dn - (N_a + dN) dmn - (Z_a + dZ) dmh + emcora,
//     dn = -danp (dN > 0) or dans, dp = -dapp (dZ > 0) or daps;
//   recoil (N_A - dN, Z_A - dZ):
//     dZ dp + dN dn - (N_A - dN) dmn - (Z_A - dZ) dmh + emcoraa,
//     dn = -daanp (dN > 0) or daans, dp = -daapp (dZ > 0) or daaps.
//
// Both tables use the slot indexing of the partition arrays (slot (dN +
// irangen, dZ + irangep), partition_array.hpp).  No fragment charge below 6
// is tabulated: the charge range is narrowed to keep them out.
#pragma once

#include "jobs/job4/fragment.hpp"
#include "jobs/job4/partition_array.hpp"

namespace jobs {

// Statuses of emass_s.
enum EmassStatus : int {
    emass_ok = 0,
    emass_failed = 1,   // a partner of charge 6 or less, or the table read to its record limit
    emass_narrowed = 2, // this call narrowed the charge range
};

// The lowest fragment charge the tables hold.
inline constexpr int min_fragment_charge = 6;

// Records of the calculated table that one search reads at most.
inline constexpr long emass_max_records = 10000;

// emass_s: the exact and approximate tables of `fragment` over the
// partitions of `tables`, dN = inmi..inma and dZ = izmi..izma.  The exact
// table is cleared first; the approximate one is written over the range
// only.  The ejectile call raises izmi, the recoil call lowers izma (the
// charge range of `tables`), when a fragment charge would fall below 6 (a
// free-format warning, status emass_narrowed).  A partner of
// charge 6 or less, or a search that the record limit cuts short: the line
// of the failure and emass_failed.  A missing file, a record that cannot be
// read (after " Error in reading mass table in emass_s") and a file that
// ends before the search does stop the program (exit status 2).  The
// search reads Z, N and the mass excess of every record from its first up
// to the first record beyond the highest charge of the range (at most
// `emass_max_records` records), a record's mass excess with three implied
// decimals where it has no point; of several records of one fragment the
// last counts.
void emass_s(Fragment fragment, PartitionArray& exact, PartitionArray& approx, model::PartitionWindow& tables,
             int& status);

} // namespace jobs
