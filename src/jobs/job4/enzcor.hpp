// Mass correction of one trajectory's partition probabilities, and the
// excitation energy of the chosen fragment of every partition in bins
// (sub-jobs 1 and 2 of job type 4).
//
// The transfer model gives every partition (dN, dZ) a probability
// P0n(dN) P0z(dZ) and, per fragment, a mean and a variance of its
// excitation energy, all with the linear (approximate) masses of emass.hpp.
// A fragment whose exact mass lies d = exact - approximate above the
// approximate one has d less excitation energy: it exists only where its
// approximate excitation energy, gamma-distributed with that mean and
// variance, is at least d.  With a and b these survival probabilities of
// ejectile and recoil, a partition survives with ppc = 2ab/(a + b); what
// does not survive moves one nucleon toward the no-transfer partition
// (0,0), from the outermost partitions inward, so that flux moved into a
// partition is corrected again there:
//   - off the axes, to the neighbours one step closer in dN and in dZ, in
//     proportion to their own survival;
//   - on the axes (dZ = 0, then dN = 0), to the one neighbour closer to
//     (0,0), whatever the partition's probability;
//   - (0,0) keeps all it receives.
// Then the chosen fragment's excitation energy E* = E - d of every partition
// is put into 100 bins of width `delex` (bin k from E* = (k - 1) delex to
// k delex, the last one open upward).  The corrected probability already
// holds the fragment's survival, the chance that E reaches d: the bins take
// the part of the gamma law of E at or above d, renormalised to that
// probability, each bin the law's mass in it (not a sample of its density),
// so that the bins times delex add up to the corrected probability of every
// partition, those below the threshold of the correction included; the
// evaporation cascade starts from these bins and conserves what they hold.
//
// Partitions are at slot (dN + irangen, dZ + irangep), partition_array.hpp.
#pragma once

#include <array>

#include "jobs/job4/fragment_masses.hpp"
#include "jobs/job4/partition_array.hpp"
#include "model/records.hpp"

namespace jobs {

// Excitation-energy bins per partition.
inline constexpr int n_energy_bins = 100;
inline constexpr Bounds energy_bins {1, n_energy_bins};

// A rectangle of partition slots, n_lo..n_hi by m_lo..m_hi; empty when
// either range is.
struct SlotBox {
    int n_lo {1}, n_hi {0};
    int m_lo {1}, m_hi {0};

    // The slots of the partitions of w.
    static SlotBox of(const model::PartitionWindow& w);

    bool empty() const { return n_lo > n_hi || m_lo > m_hi; }
    // The smallest rectangle holding both.
    SlotBox joined(const SlotBox& b) const;
};

// The binned excitation energy of the chosen fragment of every partition:
// (slot n, slot m, bin k) [1/MeV], 0 until written.  A trajectory fills the
// bins of its own few partitions, a small part of the 2.2 MB of the whole
// array: the array keeps the rectangle of slots whose bins have been written
// since it was last cleared, so that `clear` touches that rectangle alone.
// Whoever writes bins marks the slots first (`mark_written`); enzcor_s and
// evap_s do.  The 100 bins of a partition lie side by side, and so do the
// partitions of one slot m along n: the rectangle of a trajectory is a few
// runs of memory, not one in each of 100 planes of the partition slots,
// so that its first touch costs a few pages.
class EnergyBins {
public:
    double& operator()(int n, int m, int k) { return bins_(k, n, m); }
    double operator()(int n, int m, int k) const { return bins_(k, n, m); }

    // The bins of the slots of `box` may be written from now on.
    void mark_written(const SlotBox& box) { written_ = written_.joined(box); }
    // Every bin 0 again: those of the slots marked since the last clear.
    void clear();

private:
    OffsetArray<double, energy_bins, partition_slots, partition_slots> bins_ {}; // (bin k, slot n, slot m)
    SlotBox written_ {};
};

// Widths below this count as no width: the energy's width is not fixed yet.
inline constexpr double min_bin_width = 1.0e-10; // [MeV]

// The width a trajectory's bins use where the energy's width came out 0 or
// not finite (the trajectory has no excited partition to scale it by).
inline constexpr double fallback_bin_width = 0.1; // [MeV]

// The width of the bins that `enzcor_s` has just filled: `delex`, or the
// fallback width while `delex` is not fixed (evaporation uses the same).
constexpr double bin_width(double delex) { return delex >= min_bin_width ? delex : fallback_bin_width; }

// Statuses of enzcor_s.
enum EnzcorStatus : int {
    enzcor_ok = 0,
    enzcor_failed = 1,  // a failed tail probability
    enzcor_warning = 2, // the corrected probabilities or their bins do not add up to 1
};

// What the mass correction keeps from trajectory to trajectory, energy to
// energy and run to run: the survival factor of every partition computed
// so far (a partition below the threshold keeps the last one), and the
// variance of the fragment that set the last bin width.
struct EnzcorState {
    PartitionArray ppc {}; // survival factor of the partition
    double var {0.0};      // excitation-energy variance of the widest corrected fragment [MeV^2]
};

// The mass correction's kept state (model::job_state).
EnzcorState& enzcor_state();

// enzcor_s: the corrected partition probabilities `pnzcor` and the bins
// `evapdis` of the chosen `fragment` for the current trajectory (both
// cleared first, `evapdis` where it was written) over the trajectory's
// `partitions` (its ranges narrowed to the energy's), from rec.nzdis,
// rec.inel and rec.ex and the mass tables of both fragments.  In its steps:
//   1. the survival of every partition above the threshold;
//   2. the flux that does not survive moved inward;
//   3. `delex` below min_bin_width fixed from the widest corrected fragment
//      (twice its mean plus three standard deviations, in 100 bins); where
//      that gives no width, this trajectory uses fallback_bin_width with a
//      warning and `delex` stays 0;
//   4. the bins of every corrected partition;
//   5. the check sums.
// Messages in free format on the terminal; status out: EnzcorStatus.
void enzcor_s(const FragmentMasses& masses, Fragment fragment, const model::PartitionWindow& partitions,
              PartitionArray& pnzcor, double& delex, EnergyBins& evapdis, int& status);

} // namespace jobs
