// Mass correction of a trajectory's partitions and the excitation-energy
// bins of the chosen fragment.
#include "jobs/job4/enzcor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/gammalaw.hpp"
#include "runtime/convert.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

// Survival factors whose sum is below this move no flux.
constexpr double survival_floor = 1.0e-10;
// Tolerances of the checks of the corrected probabilities and of their
// bins, in units of the accuracy.
constexpr double sum_tolerance = 5.0;
constexpr double bins_tolerance = 20.0;
// The threshold pc of the partitions corrected is this many times the
// accuracy, shared among the partitions of the ranges.
constexpr double threshold_share = 10.0;
// A part of the kept law below this fraction ends the bins: the bin
// reached takes it whole.
constexpr double negligible_tail = 1.0e-15;
// The bins' masses are computed until the rest of the law is surely below
// this share of the part that ends them: every bin kept is computed, and the
// bound that stands for the rest is far below the last bin's rounding.
constexpr double bound_share = 1.0e-3;

// Mean [MeV] and variance [MeV^2] of one fragment's excitation energy.
struct Excitation {
    double mean {0.0};
    double var {0.0};
};

// The excitation of both fragments of the partition at slot (n, m); for
// (0,0), whose elastic events are out, the driver's moments without the
// fragment's ground-state events.
struct PartitionExcitation {
    Excitation ejectile;
    Excitation recoil;
};

PartitionExcitation excitation_of(int n, int m, bool origin)
{
    const auto& in = rec.inel;
    if (origin) return {{in.eava00, in.wid2a00}, {in.eavaa00, in.wid2aa00}};
    const auto& nz = rec.nzdis;
    const double half = nz.eavdist(n, m) / 2; // each fragment's share of the transfer energy loss
    const double var = nz.wid2eadist(n, m);
    return {{half + in.eavina, var + in.wid2ina}, {half + in.eavinaa, var + in.wid2inaa}};
}

// The probability that a fragment's excitation energy is at least e; false
// after the line naming the partition's slots when it cannot be computed.
bool tail(const Excitation& x, double e, int n, int m, double& p)
{
    int status = physics::gammalaw_ok;
    physics::prob_s(x.mean, x.var, e, p, status);
    if (status == physics::gammalaw_ok) return true;
    rt::write_free(model::unit_terminal, {" For n,m = ", n, m, " in enzcor_s"});
    return false;
}

// What the steps of one correction share: the trajectory's partitions and
// the chosen fragment.
struct Correction {
    const FragmentMasses& masses;
    Fragment fragment;                 // the chosen fragment
    model::PartitionWindow partitions; // the trajectory's
    double pe;                         // the chosen fragment's ground-state share without transfer
    double pc;                         // threshold of the partitions corrected

    Excitation& chosen(PartitionExcitation& x) const { return fragment == Fragment::recoil ? x.recoil : x.ejectile; }
    // The chosen fragment's exact minus approximate mass [MeV].
    double mass_difference(int n, int m) const { return masses.of(fragment).difference(n, m); }
};

// The partitions of the ranges, as slots: f(n, m, origin).
template <class F>
void for_partitions(const Correction& c, F&& f)
{
    c.partitions.for_each_slot([&](int n, int m) { f(n, m, c.partitions.origin(n, m)); });
}

// enzcor_bins: the bins [1/MeV] of a fragment whose approximate excitation
// E follows the gamma law of mean `mean` [MeV] and variance `var` [MeV^2]
// and whose exact mass lies d [MeV] above its approximate one, for the
// partition's corrected probability p and the bin width dele [MeV]: bin k
// holds p/dele times the law's mass of E* = E - d in [(k - 1) dele, k dele)
// over its mass at E* >= 0 (bin 100: from 99 dele up).  A law without
// spread sits at its mean; where the law has no mass at E >= d the whole
// of p sits in bin 1.  False when a tail probability cannot be computed.
bool enzcor_bins(double mean, double var, double d, double p, double dele, std::span<double, n_energy_bins> bins)
{
    std::fill(bins.begin(), bins.end(), 0.0);
    // Without a spread the excitation is the mean itself.
    if (!(mean > 0.0 && var > 0.0 && std::isfinite(mean) && std::isfinite(var))) {
        const double e_star = std::max(mean, 0.0) - d;
        const int k = e_star >= 0.0 ? rt::checked_int_plus(e_star / dele, 1, n_energy_bins) : 1;
        bins[static_cast<std::size_t>(std::clamp(k, 1, n_energy_bins) - 1)] = p / dele;
        return true;
    }
    // The law's mass in the bins of E* = E - d from E = d on, as far as any
    // of it is left (gamma_bin_masses), and from it the mass at or above
    // every bin edge: above[k] at E* = k dele, the tail from the last bin
    // computed on; above[0], the whole mass the mass difference leaves.
    std::array<double, n_energy_bins - 1> mass;
    std::array<double, n_energy_bins> above;
    int count = 0;
    double tail = 0.0;
    if (!physics::gamma_bin_masses(mean, var, d, dele, mass, negligible_tail * bound_share, count, tail)) return false;
    const auto last = static_cast<std::size_t>(count);
    above[last] = tail;
    for (std::size_t k = last; k > 0; --k) above[k - 1] = above[k] + mass[k - 1];
    const double kept = above[0];
    if (!(kept > 0.0)) {
        // d beyond the law's reach: the survivors sit at the threshold.
        bins[0] = p / dele;
        return true;
    }
    // Bin k + 1 takes all from its lower edge up where that is negligible.
    std::size_t k = 0;
    while (k < last && above[k] > kept * negligible_tail) ++k;
    const double scale = p / (kept * dele);
    for (std::size_t j = 0; j < k; ++j) bins[j] = scale * mass[j];
    bins[k] = scale * above[k];
    return true;
}

// Step 1: the survival of every partition above the threshold, and the
// widest corrected excitation of the chosen fragment [MeV], its largest
// mean minus mass difference (its variance into s.var).  False when a tail
// probability cannot be computed.
bool survival(const Correction& c, EnzcorState& s, PartitionArray& pnzcor, double& widest)
{
    const auto& nz = rec.nzdis;
    bool failed = false;
    for_partitions(c, [&](int n, int m, bool origin) {
        double& p = pnzcor(n, m);
        p = nz.P0n(n) * nz.P0z(m);
        if (failed || !(p > c.pc)) return;
        PartitionExcitation x = excitation_of(n, m, origin);
        Excitation& e = c.chosen(x);
        if (origin) {
            p = std::fabs(p - c.pe);
            e.mean = std::fabs(e.mean);
        }
        double a = 0.0, b = 0.0;
        if (!tail(x.ejectile, c.masses.ejectile.difference(n, m), n, m, a) ||
            !tail(x.recoil, c.masses.recoil.difference(n, m), n, m, b)) {
            failed = true;
            return;
        }
        s.ppc(n, m) = a + b < survival_floor ? 0.0 : 2.0 * a * b / (a + b);
        const double d = c.mass_difference(n, m);
        if (p > c.pc && e.mean - d > widest) {
            widest = e.mean - d;
            s.var = e.var;
        }
    });
    return !failed;
}

// Step 2: the flux that does not survive moves one nucleon inward, from
// the outermost partitions toward (0,0).
void move_inward(const Correction& c, const EnzcorState& s, PartitionArray& pnzcor)
{
    const model::PartitionWindow& w = c.partitions;
    const model::TransferRanges& r = w.range;
    const auto off_axis = [&](int dn, int dz) {
        const int n = w.slot_n(dn), m = w.slot_m(dz);
        double& p = pnzcor(n, m);
        if (!(p > c.pc)) return;
        const int n_in = n + (dn < 0 ? 1 : -1), m_in = m + (dz < 0 ? 1 : -1);
        const double cn = s.ppc(n_in, m), cz = s.ppc(n, m_in);
        const double lost = p * (1.0 - s.ppc(n, m));
        if (cn + cz != 0.0) {
            pnzcor(n_in, m) += lost * cn / (cn + cz);
            pnzcor(n, m_in) += lost * cz / (cn + cz);
        }
        p *= s.ppc(n, m);
    };
    const auto column = [&](int dn) {
        for (int dz = r.zmin; dz <= -1; ++dz) off_axis(dn, dz);
        for (int dz = r.zmax; dz >= 1; --dz) off_axis(dn, dz);
    };
    for (int dn = r.nmin; dn <= -1; ++dn) column(dn);
    for (int dn = r.nmax; dn >= 1; --dn) column(dn);
    // On the axes every partition moves, whatever its probability, to its
    // neighbour (dn_in, dz_in).
    const auto on_axis = [&](int dn, int dz, int dn_in, int dz_in) {
        const int n = w.slot_n(dn), m = w.slot_m(dz);
        pnzcor(w.slot_n(dn_in), w.slot_m(dz_in)) += (1.0 - s.ppc(n, m)) * pnzcor(n, m);
        pnzcor(n, m) *= s.ppc(n, m);
    };
    for (int dn = r.nmin; dn <= -1; ++dn) on_axis(dn, 0, dn + 1, 0);
    for (int dn = r.nmax; dn >= 1; --dn) on_axis(dn, 0, dn - 1, 0);
    for (int dz = r.zmin; dz <= -1; ++dz) on_axis(0, dz, 0, dz + 1);
    for (int dz = r.zmax; dz >= 1; --dz) on_axis(0, dz, 0, dz - 1);
}

// Step 3: the bin width of the energy, when not fixed yet: twice the widest
// corrected mean plus three standard deviations, in 100 bins; where that
// gives no width, a line and `delex` left 0.
void fix_bin_width(const EnzcorState& s, double widest, double& delex)
{
    if (delex >= min_bin_width) return;
    const double width = 2.0 * (3.0 * std::sqrt(s.var) + widest) / n_energy_bins;
    if (std::isfinite(width) && width >= min_bin_width)
        delex = width;
    else
        rt::say(" Warning: bin width 0, 0.1 MeV used for this trajectory");
}

// The sums of the checks of step 5.
struct CorrectedTotals {
    double t1 {0.0}; // corrected probabilities
    double t2 {0.0}; // the same from the bins
};

// Step 4: the chosen fragment's excitation energy of every corrected
// partition, shifted by its mass difference, in bins of width dele: each
// partition's bins hold its corrected probability (enzcor_bins).  False
// when a tail probability cannot be computed.
bool fill_bins(const Correction& c, const PartitionArray& pnzcor, double dele, EnergyBins& evapdis,
               CorrectedTotals& totals)
{
    bool failed = false;
    for_partitions(c, [&](int n, int m, bool origin) {
        if (failed) return;
        PartitionExcitation px = excitation_of(n, m, origin);
        Excitation x = c.chosen(px);
        double p = pnzcor(n, m);
        if (origin) {
            x.mean = std::fabs(x.mean);
            p = std::fabs(p);
        }
        if (!(p > 0.0)) return;
        // Into the partition's bins, side by side in the array.
        if (!enzcor_bins(x.mean, x.var, c.mass_difference(n, m), p, dele,
                         std::span<double, n_energy_bins>(&evapdis(n, m, 1), n_energy_bins))) {
            rt::write_free(model::unit_terminal,
                           {" For in,im = ", n - c.partitions.n0, m - c.partitions.m0, " in enzcor_s"});
            failed = true;
            return;
        }
        double sum = 0.0;
        for (int k = 1; k <= n_energy_bins; ++k) sum += evapdis(n, m, k);
        totals.t1 += p;
        totals.t2 += sum * dele;
    });
    return !failed;
}

// Step 5: every corrected partition and the chosen fragment's ground state
// together hold the whole flux; the status.
int checked_totals(const CorrectedTotals& totals, double acc)
{
    int status = enzcor_ok;
    if (std::fabs(totals.t1 - 1.0) > sum_tolerance * acc) {
        rt::write_free(model::unit_terminal, {" Warning: pnzcortot = ", totals.t1});
        status = enzcor_warning;
    }
    if (std::fabs(totals.t2 - 1.0) > bins_tolerance * acc) {
        rt::write_free(model::unit_terminal, {" Warning: pnzcorttot = ", totals.t2});
        status = enzcor_warning;
    }
    return status;
}

} // namespace

SlotBox SlotBox::of(const model::PartitionWindow& w)
{
    return {w.slot_n(w.range.nmin), w.slot_n(w.range.nmax), w.slot_m(w.range.zmin), w.slot_m(w.range.zmax)};
}

SlotBox SlotBox::joined(const SlotBox& b) const
{
    if (empty()) return b;
    if (b.empty()) return *this;
    return {std::min(n_lo, b.n_lo), std::max(n_hi, b.n_hi), std::min(m_lo, b.m_lo), std::max(m_hi, b.m_hi)};
}

void EnergyBins::clear()
{
    if (written_.empty()) return;
    // The bins of the slots n_lo..n_hi of one slot m, side by side.
    const auto run = static_cast<std::size_t>(written_.n_hi - written_.n_lo + 1) * n_energy_bins;
    for (int m = written_.m_lo; m <= written_.m_hi; ++m) std::fill_n(&bins_(1, written_.n_lo, m), run, 0.0);
    written_ = {};
}

EnzcorState& enzcor_state() { return model::job_state<EnzcorState>(); }

void enzcor_s(const FragmentMasses& masses, Fragment fragment, const model::PartitionWindow& partitions,
              PartitionArray& pnzcor, double& delex, EnergyBins& evapdis, int& status)
{
    const double acc = rec.vdr.accur;
    const model::TransferRanges& range = partitions.range;
    const Correction c {masses,
                        fragment,
                        partitions,
                        fragment == Fragment::recoil ? rec.ex.pelaa : rec.ex.pela,
                        threshold_share * acc / std::max(1, (range.zmax - range.zmin) * (range.nmax - range.nmin))};
    EnzcorState& s = enzcor_state();
    pnzcor.fill(0.0);
    evapdis.clear();
    evapdis.mark_written(SlotBox::of(partitions));

    double widest = 0.0;
    if (!survival(c, s, pnzcor, widest)) {
        status = enzcor_failed;
        return;
    }
    move_inward(c, s, pnzcor);
    fix_bin_width(s, widest, delex);
    CorrectedTotals totals {c.pe, c.pe};
    if (!fill_bins(c, pnzcor, bin_width(delex), evapdis, totals)) {
        status = enzcor_failed;
        return;
    }
    status = checked_totals(totals, acc);
}

} // namespace jobs
