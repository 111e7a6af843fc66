// Neutron and proton transfer distributions of one trajectory, resolved by
// fragment partition.
//
// Along a trajectory the projectile-like fragment picks up neutrons with the
// mean number F0_np and loses them with the mean F0_ns (likewise F0_pp and
// F0_ps for protons).  Its net gain dN (dZ) follows the difference-of-Poisson
// law P0n(dN) (P0z(dZ)).  For independent Poisson numbers N1 (gains) and N2
// (losses), given N1 - N2 = n,
//   <N1> P(n) = F0_np P(n - 1),   <N2> P(n) = F0_ns P(n + 1),
// so a channel total shared out over the partitions gives, for the
// partition (dN, dZ), the mean total energy loss
//   eavdist = (eavnp P0n(n-1) + eavns P0n(n+1))/P0n(n) + (proton part),
// and alike the angular momenta and (with the second neighbours) the
// variances.  Summed over the partitions with the weights P0n P0z these
// give back the channel totals: the five sum checks.
//
// Slots: the partition (dN, dZ) lies in slot (n, m) = (dN + irangen,
// dZ + irangep) of the 50-slot arrays of `nzdis`; the origins irangen and
// irangep are fixed by the first call of an energy and kept in `tot`.
// Nothing is read or written outside slots 1..50: a neighbour slot outside
// them counts as probability 0.
//
// Reads `f0`, `ex` (p0tr, pel), `eav`, `wid`, `mav` and the accuracy of
// `vdr`; writes `nzdis`, eav.eavtr, mav.avmatr and mav.avmaatr.  Messages go
// to the terminal (unit 6).
#pragma once

#include "model/records.hpp"

namespace reaction {

// Print switch on entry (status argument): the distributions on the terminal.
inline constexpr int nzdistri_print = 1;

// Status on return.
inline constexpr int nzdistri_ok = 0;
inline constexpr int nzdistri_fatal = 1;   // distribution failed or ranges cannot be narrowed to 45
inline constexpr int nzdistri_warning = 2; // (0,0) correction impossible or a sum check missed

// Widest span inmax - inmin (izmax - izmin) that the slots take.
inline constexpr int nzdistri_max_span = 45;

// nzdistri_s: the distributions and partition means of the current
// trajectory, and the ranges of dN and dZ found.  irangen, irangep: 0 on
// entry fixes the origin (and the range then reaches at least -1..1);
// otherwise the origin in force, to which the ranges are clamped (slots
// 1..48) with a warning line.  status: nzdistri_print on entry to print the
// distributions; on return one of the statuses above (the ranges are not
// to be used after nzdistri_fatal).
model::TransferRanges nzdistri_s(int& irangen, int& irangep, int& status);

} // namespace reaction
