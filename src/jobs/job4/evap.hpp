// Neutron evaporation from the excited fragments of one trajectory
// (sub-job 2 of job type 4).
//
// The mass correction (enzcor.hpp) leaves, for every partition (dN, dZ),
// the chosen fragment's excitation energy E* in 100 bins of width `delex`
// (bin k at E* = (k - 1) delex).  `evap_s` lets those fragments emit
// neutrons, one charge at a time, from the fragment with the most neutrons
// down: a fragment with neutron separation energy Sn keeps its bins 1..j,
// j = int(Sn/delex + 1), and hands every higher bin k on to bin k - j of
// the fragment with one neutron less, which treats it again in its own
// turn.  So a fragment that ends with k neutrons fewer had its excitation
// energy in [k j delex, (k + 1) j delex), and the energy each neutron takes,
// j delex, is Sn rounded up to whole bins.  What stays is the fragment's
// probability after evaporation, `pnzevap` = delex times the sum of its
// bins.  The fragment one neutron beyond the range (dN = nmin4 - 1 for
// ejectiles, nmax4 + 1 for recoils) only receives.
//
//   Sn >= 0 (j >= 1)    bins 1..j stay, the rest move j bins down;
//   -delex < Sn < 0     j = 0: everything moves, unshifted;
//   ... down to -2 delex (the truncation of int toward 0 gives j = 0);
//   Sn <= -2 delex      j < 0: the daughter is left with more excitation
//                       than its parent: bins move -j bins up, the top -j
//                       bins are lost, the parent keeps nothing;
//   j > 100, j <= -100  nothing moves (the parent keeps all, resp. nothing).
//
// Sn = M(N - 1) - M(N) from the exact tables of emass.hpp (minus the
// binding energies); where either exact value is missing (0) a line names
// the fragment and the approximate tables give Sn.  j comes from a checked
// conversion, so a huge or negative Sn keeps its regime and no bin index
// leaves 1..100.
#pragma once

#include "jobs/job4/enzcor.hpp"
#include "jobs/job4/partition_array.hpp"

namespace jobs {

// Statuses of evap_s.
enum EvapStatus : int {
    evap_ok = 0,
    evap_warning = 2, // the probabilities after evaporation do not add up to 1
};

// The number of bins one neutron's separation energy `sn` takes out of
// the excitation energy, int(sn/delex + 1) truncated toward 0 and
// saturated (a NaN counts as beyond the bins: no evaporation).
int evaporation_shift(double sn, double delex);

// evap_s: the cascade of the chosen `fragment` of the trajectory over its
// `partitions` (its ranges narrowed to the energy's), with the mass tables
// of that fragment, on the
// bins `evapdis` (moved in place, among the fragments of the ranges and the
// one beyond that only receives, whose slots it marks written) of width
// bin_width(delex) (enzcor.hpp).
// `pnzevap` is cleared over the ranges widened by 2 on each side and then
// holds each fragment's probability after evaporation.  For ejectiles a
// line " pnzevapt = ", S, " for Z = ", Z per charge on the terminal.  The
// check sum (every fragment's probability plus the chosen fragment's
// unexcited no-transfer share, p0tr p0ina or p0tr p0inaa) more than 20 acc
// from 1: " Warning: pnzevaptot = " and evap_warning.
void evap_s(const FragmentMasses& masses, Fragment fragment, const model::PartitionWindow& partitions,
            PartitionArray& pnzevap, double delex, EnergyBins& evapdis, int& status);

} // namespace jobs
