// Mass correction of a trajectory's partitions and the excitation-energy
// bins of the chosen fragment.
#include "jobs/job4/enzcor.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "jobs/job4/selectnz.hpp"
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

// The partitions of the ranges, as slots: f(n, m, origin).
template <class F>
void for_partitions(int n0, int m0, int nmin4, int nmax4, int zmin4, int zmax4, F&& f)
{
    for (int m = zmin4 + m0; m <= zmax4 + m0; ++m)
        for (int n = nmin4 + n0; n <= nmax4 + n0; ++n) f(n, m, n == n0 && m == m0);
}

} // namespace

EnzcorState& enzcor_state() { return model::job_state<EnzcorState>(); }

bool enzcor_bins(double mean, double var, double d, double p, double dele, PartitionBins& bins)
{
    bins.fill(0.0);
    // Without a spread the excitation is the mean itself.
    if (!(mean > 0.0 && var > 0.0 && std::isfinite(mean) && std::isfinite(var))) {
        const double e_star = std::max(mean, 0.0) - d;
        const int k = e_star >= 0.0 ? rt::checked_int(e_star / dele, n_energy_bins) + 1 : 1;
        bins[static_cast<std::size_t>(std::clamp(k, 1, n_energy_bins) - 1)] = p / dele;
        return true;
    }
    // q(e): the probability that E is at least e.
    const auto q_at = [mean, var](double e, double& q) {
        int status = physics::gammalaw_ok;
        physics::prob_s(mean, var, e, q, status);
        return status == physics::gammalaw_ok;
    };
    double kept = 0.0; // P(E >= d): the part of the law the mass difference leaves
    if (!q_at(d, kept)) return false;
    if (!(kept > 0.0)) {
        // d beyond the law's reach: the survivors sit at the threshold.
        bins[0] = p / dele;
        return true;
    }
    const double scale = p / (kept * dele);
    double above = kept; // P(E >= d + (k - 1) dele)
    int k = 1;
    for (; k < n_energy_bins && above > kept * negligible_tail; ++k) {
        double q = 0.0;
        if (!q_at(d + k * dele, q)) return false;
        bins[static_cast<std::size_t>(k - 1)] = scale * (above - q);
        above = q;
    }
    bins[static_cast<std::size_t>(k - 1)] += scale * above; // all from (k - 1) dele up
    return true;
}

void enzcor_s(const PartitionArray& amass, const PartitionArray& aamass, const PartitionArray& amassapp,
              const PartitionArray& aamassapp, int irangen, int irangep, int nmin4, int nmax4, int zmin4, int zmax4,
              PartitionArray& pnzcor, double& delex, EnergyBins& evapdis, int& status)
{
    const FragmentMode fragment = fragment_mode(status);
    if (fragment == FragmentMode::both) {
        rt::say(" wrong input in enzcor_s, ievap.ne.1 or 2");
        status = enzcor_failed;
        return;
    }
    const bool recoil = fragment == FragmentMode::recoil;
    EnzcorState& s = enzcor_state();
    const auto& nz = rec.nzdis;
    const double acc = rec.vdr.accur;
    const int n0 = irangen, m0 = irangep;
    // The chosen fragment leaves in its ground state without transfer.
    const double pe = recoil ? rec.ex.pelaa : rec.ex.pela;
    pnzcor.fill(0.0);
    evapdis.fill(0.0);
    const double pc = threshold_share * acc / std::max(1, (zmax4 - zmin4) * (nmax4 - nmin4));
    const auto chosen = [recoil](PartitionExcitation& x) -> Excitation& { return recoil ? x.recoil : x.ejectile; };

    // 1. Survival of every partition above the threshold, and the widest
    //    corrected excitation of the chosen fragment.
    double widest = 0.0; // largest mean minus mass difference [MeV]
    bool failed = false;
    for_partitions(n0, m0, nmin4, nmax4, zmin4, zmax4, [&](int n, int m, bool origin) {
        double& p = pnzcor(n, m);
        p = nz.P0n(n) * nz.P0z(m);
        if (failed || !(p > pc)) return;
        PartitionExcitation x = excitation_of(n, m, origin);
        Excitation& c = chosen(x);
        if (origin) {
            p = std::fabs(p - pe);
            c.mean = std::fabs(c.mean);
        }
        double a = 0.0, b = 0.0;
        if (!tail(x.ejectile, amass(n, m) - amassapp(n, m), n, m, a) ||
            !tail(x.recoil, aamass(n, m) - aamassapp(n, m), n, m, b)) {
            failed = true;
            return;
        }
        s.ppc(n, m) = a + b < survival_floor ? 0.0 : 2.0 * a * b / (a + b);
        s.dee(n, m) = recoil ? aamass(n, m) - aamassapp(n, m) : amass(n, m) - amassapp(n, m);
        if (p > pc && c.mean - s.dee(n, m) > widest) {
            widest = c.mean - s.dee(n, m);
            s.var = c.var;
        }
    });
    if (failed) {
        status = enzcor_failed;
        return;
    }

    // 2. The flux that does not survive moves one nucleon inward, from the
    //    outermost partitions toward (0,0).
    const auto off_axis = [&](int dn, int dz) {
        const int n = dn + n0, m = dz + m0;
        double& p = pnzcor(n, m);
        if (!(p > pc)) return;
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
        for (int dz = zmin4; dz <= -1; ++dz) off_axis(dn, dz);
        for (int dz = zmax4; dz >= 1; --dz) off_axis(dn, dz);
    };
    for (int dn = nmin4; dn <= -1; ++dn) column(dn);
    for (int dn = nmax4; dn >= 1; --dn) column(dn);
    // On the axes every partition moves, whatever its probability.
    const auto on_axis = [&](int n, int m, int n_in, int m_in) {
        pnzcor(n_in, m_in) += (1.0 - s.ppc(n, m)) * pnzcor(n, m);
        pnzcor(n, m) *= s.ppc(n, m);
    };
    for (int dn = nmin4; dn <= -1; ++dn) on_axis(dn + n0, m0, dn + 1 + n0, m0);
    for (int dn = nmax4; dn >= 1; --dn) on_axis(dn + n0, m0, dn - 1 + n0, m0);
    for (int dz = zmin4; dz <= -1; ++dz) on_axis(n0, dz + m0, n0, dz + 1 + m0);
    for (int dz = zmax4; dz >= 1; --dz) on_axis(n0, dz + m0, n0, dz - 1 + m0);

    // 3. The bin width of the energy: twice the widest corrected mean plus
    //    three standard deviations, in 100 bins.
    if (delex < min_bin_width) {
        const double width = 2.0 * (3.0 * std::sqrt(s.var) + widest) / n_energy_bins;
        if (std::isfinite(width) && width >= min_bin_width)
            delex = width;
        else
            rt::say(" Warning: bin width 0, 0.1 MeV used for this trajectory");
    }
    const double dele = bin_width(delex);

    // 4. The chosen fragment's excitation energy of every corrected
    //    partition, shifted by its mass difference.
    double t1 = pe; // corrected probabilities
    double t2 = pe; // the same from the bins
    PartitionBins bins {};
    for_partitions(n0, m0, nmin4, nmax4, zmin4, zmax4, [&](int n, int m, bool origin) {
        if (failed) return;
        double p = pnzcor(n, m);
        PartitionExcitation px = excitation_of(n, m, origin);
        Excitation x = chosen(px);
        if (origin) {
            x.mean = std::fabs(x.mean);
            p = std::fabs(p);
        }
        if (!(p > 0.0)) return;
        const double d = recoil ? aamass(n, m) - aamassapp(n, m) : amass(n, m) - amassapp(n, m);
        if (!enzcor_bins(x.mean, x.var, d, p, dele, bins)) {
            rt::write_free(model::unit_terminal, {" For n,m = ", n, m, " in enzcor_s"});
            failed = true;
            return;
        }
        double sum = 0.0;
        for (int k = 1; k <= n_energy_bins; ++k) {
            evapdis(n, m, k) = bins[static_cast<std::size_t>(k - 1)];
            sum += evapdis(n, m, k);
        }
        t1 += p;
        t2 += sum * dele;
    });
    if (failed) {
        status = enzcor_failed;
        return;
    }

    // 5. Checks: every corrected partition and the chosen fragment's ground
    //    state together hold the whole flux.
    status = enzcor_ok;
    if (std::fabs(t1 - 1.0) > sum_tolerance * acc) {
        rt::write_free(model::unit_terminal, {" Warning: pnzcortot = ", t1});
        status = enzcor_warning;
    }
    if (std::fabs(t2 - 1.0) > bins_tolerance * acc) {
        rt::write_free(model::unit_terminal, {" Warning: pnzcorttot = ", t2});
        status = enzcor_warning;
    }
}

} // namespace jobs
