// Neutron evaporation cascade of one trajectory's fragments.
#include "jobs/job4/evap.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/convert.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

// Tolerance of the check of the probabilities after evaporation, in units
// of the accuracy.
constexpr double sum_tolerance = 20.0;
// Partitions cleared beyond the ranges on each side.
constexpr int clear_margin = 2;

// One fragment's side of the cascade: its mass tables, its numbers, and
// the direction in dN of the fragment with one neutron less.
struct Side {
    const MassTables& tables;
    FragmentSide fragment;

    int daughter_step() const { return fragment.recoil() ? 1 : -1; }
    int neutrons(int dn) const { return fragment.neutrons(dn); }
    int charge(int dz) const { return fragment.charge(dz); }
};

// Sn of the fragment at slot (n, m), whose daughter is at slot (nd, m);
// a line for each of the two whose exact value is missing.
double separation_energy(const Side& side, int n, int nd, int m, int dn, int dz)
{
    const double parent = side.tables.exact(n, m), daughter = side.tables.exact(nd, m);
    if (parent != 0.0 && daughter != 0.0) return daughter - parent;
    const int z = side.charge(dz);
    if (parent == 0.0)
        rt::write(model::unit_terminal, "(2(a,i3))", {" Exact mass not available for N = ", side.neutrons(dn), " Z = ", z});
    if (daughter == 0.0)
        rt::write(model::unit_terminal, "(2(a,i3))",
                  {" Exact mass not available for N = ", side.neutrons(dn) - 1, " Z = ", z});
    return side.tables.approx(nd, m) - side.tables.approx(n, m);
}

// The bins of one charge's fragments (slot m), read and written in place:
// the cascade goes through them again and again, and they lie side by side
// in the partition array.
class ChargeBins {
public:
    ChargeBins(EnergyBins& bins, int m) : bins_(bins), m_(m) {}
    double& operator()(int n, int k) { return bins_(n, m_, k); }
    double operator()(int n, int k) const { return bins_(n, m_, k); }

private:
    EnergyBins& bins_;
    int m_;
};

// Moves the bins of the fragment at slot n above its threshold into the
// daughter at slot nd, `j` bins down (up for negative j); returns the
// probability density the fragment keeps, summed over its bins.
double evaporate(ChargeBins& bins, int n, int nd, int j)
{
    if (j < 0) {
        if (j > -n_energy_bins)
            for (int k = 1 - j; k <= n_energy_bins; ++k) {
                bins(nd, k) += bins(n, k + j);
                bins(n, k + j) = 0.0;
            }
        return 0.0; // the parent keeps nothing, its top -j bins are lost
    }
    for (int k = 1; k <= n_energy_bins - j; ++k) {
        bins(nd, k) += bins(n, k + j);
        bins(n, k + j) = 0.0;
    }
    // Bins above j were moved (j < 100) and read 0 now.
    double kept = 0.0;
    for (int k = 1, top = std::min(j, n_energy_bins); k <= top; ++k) kept += bins(n, k);
    return kept;
}

double bin_sum(const ChargeBins& bins, int n)
{
    double sum = 0.0;
    for (int k = 1; k <= n_energy_bins; ++k) sum += bins(n, k);
    return sum;
}

} // namespace

int evaporation_shift(double sn, double delex)
{
    // Beyond the bins in either direction the regime is all that counts.
    return rt::checked_int(sn / delex + 1.0, n_energy_bins + 1);
}

void evap_s(const FragmentMasses& masses, Fragment fragment, const model::PartitionWindow& partitions,
            PartitionArray& pnzevap, double delex, EnergyBins& evapdis, int& status)
{
    const Side side {masses.of(fragment), FragmentSide(fragment)};
    const bool recoil = side.fragment.recoil();
    const double dele = bin_width(delex);
    partitions.widened(clear_margin).for_each_slot([&](int n, int m) { pnzevap(n, m) = 0.0; });
    const int nmin4 = partitions.range.nmin, nmax4 = partitions.range.nmax;
    const int zmin4 = partitions.range.zmin, zmax4 = partitions.range.zmax;

    // Ejectiles lose neutrons toward lower dN, recoils toward higher dN: the
    // sweep starts at the far end and ends at the fragment that only
    // receives.  Ejectile charges are taken from the highest, recoil charges
    // from the lowest dZ.
    const int step = side.daughter_step();
    const int first = recoil ? nmin4 : nmax4, dz_first = recoil ? zmin4 : zmax4;
    double total = 0.0; // every fragment's probability after evaporation
    // The fragments of a charge, the one that only receives included.
    const int lo = partitions.slot_n(recoil ? nmin4 : nmin4 - 1), hi = partitions.slot_n(recoil ? nmax4 + 1 : nmax4);
    const int n_end = recoil ? hi : lo;
    for (int iz = 0; iz <= zmax4 - zmin4; ++iz) {
        const int dz = dz_first + step * iz, m = partitions.slot_m(dz);
        double s = 0.0; // this charge's
        if (nmin4 <= nmax4) {
            evapdis.mark_written({lo, hi, m, m});
            ChargeBins bins(evapdis, m);
            for (int in = 0; in <= nmax4 - nmin4; ++in) {
                const int dn = first + step * in, n = partitions.slot_n(dn), nd = n + step;
                const double sn = separation_energy(side, n, nd, m, dn, dz);
                pnzevap(n, m) = evaporate(bins, n, nd, evaporation_shift(sn, dele)) * dele;
                s += pnzevap(n, m);
            }
            pnzevap(n_end, m) = bin_sum(bins, n_end) * dele;
            s += pnzevap(n_end, m);
        }
        if (!recoil) rt::write_free(model::unit_terminal, {" pnzevapt = ", s, " for Z = ", side.charge(dz)});
        total += s;
    }
    total += rec.ex.p0tr * (recoil ? rec.inel.p0inaa : rec.inel.p0ina);

    status = evap_ok;
    if (std::fabs(total - 1.0) > sum_tolerance * rec.vdr.accur) {
        rt::write_free(model::unit_terminal, {" Warning: pnzevaptot = ", total});
        status = evap_warning;
    }
}

} // namespace jobs
