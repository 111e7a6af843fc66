#include "reaction/nzdistri.hpp"

#include <cmath>

#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/besseldist.hpp"
#include "runtime/io.hpp"

namespace reaction {

namespace {

using model::n_slots;
using physics::dist_entry;
using Slots = model::Nzdis::Slots;

constexpr double give_up_threshold = 0.01; // a threshold this high no longer describes the distribution

// The texts and rules that differ between neutrons and protons.
struct Kind {
    const char* change;   // the ranges cannot be narrowed
    const char* reduced;  // the ranges were narrowed by a raised threshold
    const char* below;    // the range was clamped to the first slot
    const char* above;    // the range was clamped to slot 48
    const char* entry;    // printed line of one probability
    bool proton;          // no significant dZ >= 0 ends the range at -1 (neutrons: 0)
};

constexpr Kind neutrons {" You must change irangen", " Reduced accuracy: inmax-inmin out of range in nzdistri_s",
                         " Warning: inmin.lt.previous inmin in nzdistri",
                         " Warning: inmax.gt.previous inmax in nzdistri", " P0n(", false};
constexpr Kind protons {" You must change irangep", " Reduced accuracy: izmax-izmin out of range in nzdistri_s",
                        " Warning: izmin.lt.previous izmin in nzdistri",
                        " Warning: izmax.gt.previous izmax in nzdistri", " P0z(", true};

using rt::say;

bool in_slots(int slot) { return slot >= 1 && slot <= n_slots; }

// Probability at a slot; 0 outside the 50 slots.
double prob(const Slots& p, int slot) { return in_slots(slot) ? p(slot) : 0.0; }

// Channel totals shared out over the partitions: (gain P(s - d) + loss P(s + d))/P(s),
// d = 1 for means, 2 for the second moments.
double shared(const Slots& p, int slot, double gain, double loss, int d = 1)
{
    return (gain * prob(p, slot - d) + loss * prob(p, slot + d)) / p(slot);
}

// The range lo..hi of net transfers with P above the threshold t, at least
// -1..1 for a free origin; t is doubled while the span exceeds 45.
bool find_range(const Kind& kind, const physics::DistTable& P, int kmin, int kmax, double t, bool free_origin,
                int& lo, int& hi)
{
    bool reduced = false;
    for (;;) {
        lo = 0;
        for (int k = kmin; k <= 0; ++k) {
            if (P(dist_entry(k)) > t) {
                lo = k;
                break;
            }
        }
        if (free_origin && lo >= -1) lo = -1;
        hi = kind.proton ? (kmax < 0 ? kmax : -1) : 0;
        for (int k = kmax; k >= 0; --k) {
            if (P(dist_entry(k)) > t) {
                hi = k;
                break;
            }
        }
        if (free_origin && hi <= 1) hi = 1;
        if (hi - lo <= nzdistri_max_span) break;
        t *= 2.0;
        reduced = true;
        if (t >= give_up_threshold) {
            say(kind.change);
            return false;
        }
    }
    if (reduced) say(kind.reduced);
    return true;
}

// A free origin puts the net transfer 0 at the slot that shares the 50
// slots in proportion to the negative part of the range; a fixed one
// clamps the range to slots 1..48.
void place_origin(const Kind& kind, int& origin, int& lo, int& hi)
{
    if (origin == 0) {
        origin = -n_slots * lo / (hi - lo) + 1;
        return;
    }
    if (lo < 1 - origin) {
        lo = 1 - origin;
        say(kind.below);
    }
    if (origin + hi + 2 > n_slots) {
        hi = n_slots - 2 - origin;
        say(kind.above);
    }
}

// Copies P over the range widened by 2, within the slots and the table;
// returns the probability copied.
double fill(const Kind& kind, const physics::DistTable& P, int origin, int lo, int hi, Slots& p0, bool print)
{
    double total = 0.0;
    for (int d = lo - 2; d <= hi + 2; ++d) {
        const int slot = d + origin;
        if (!in_slots(slot) || d < physics::dist_nlow || d > physics::dist_nhigh) continue;
        p0(slot) = P(dist_entry(d));
        total += p0(slot);
        if (print) rt::write(model::unit_terminal, "(a,i3,a,d12.5)", {kind.entry, d, ") = ", p0(slot)});
    }
    return total;
}

// Distribution of one kind of nucleon, its range and its origin.
bool distribution(const Kind& kind, double gain, double loss, double eps, double t, physics::DistTable& P, int& origin,
                  int& lo, int& hi)
{
    int kmin = 0, kmax = 0, status = physics::besseldist_done;
    physics::besseldist_s(gain, loss, kmin, kmax, P, eps, status);
    if (status == physics::besseldist_failed) return false;
    if (!find_range(kind, P, kmin, kmax, t, origin == 0, lo, hi)) return false;
    place_origin(kind, origin, lo, hi);
    return true;
}

struct Sums {
    double eav {0.0};     // energy loss [MeV]
    double avma {0.0};    // angular momentum of the projectile-like fragment [hbar]
    double avmaa {0.0};   // angular momentum of the target-like fragment [hbar]
    double e2 {0.0};      // second moment of the total energy loss [MeV^2]
    double e2a {0.0};     // second moment of one fragment's energy loss [MeV^2]
};

// Means of every partition of the range widened by 1.
void partition_means(int irangen, int irangep, int inmin, int inmax, int izmin, int izmax, Sums& sums)
{
    const auto& r = model::rec;
    auto& nz = model::rec.nzdis;
    for (int dz = izmin - 1; dz <= izmax + 1; ++dz) {
        const int m = dz + irangep;
        if (prob(nz.P0z, m) == 0.0) continue;
        for (int dn = inmin - 1; dn <= inmax + 1; ++dn) {
            const int n = dn + irangen;
            if (prob(nz.P0n, n) == 0.0) continue;
            const double e = shared(nz.P0n, n, r.eav.eavnp, r.eav.eavns) + shared(nz.P0z, m, r.eav.eavpp, r.eav.eavps);
            const double a = shared(nz.P0n, n, r.mav.avmanp, r.mav.avmans) +
                             shared(nz.P0z, m, r.mav.avmapp, r.mav.avmaps);
            const double aa = shared(nz.P0n, n, r.mav.avmaanp, r.mav.avmaans) +
                              shared(nz.P0z, m, r.mav.avmaapp, r.mav.avmaaps);
            nz.eavdist(n, m) = e;
            nz.avmadist(n, m) = a;
            nz.avmtdist(n, m) = a + aa;
            const double w = nz.P0n(n) * nz.P0z(m);
            sums.eav += w * e;
            sums.avma += w * a;
            sums.avmaa += w * aa;
        }
    }
}

// Variance of one kind's share of the energy loss in the slot: the spread of
// the channels (W) plus that of the numbers of transfers (Q).
struct Spread {
    double W, Q;
};

Spread spread(const Slots& p, int slot, double eav_gain, double eav_loss, double wid2_gain, double wid2_loss)
{
    const double e = shared(p, slot, eav_gain, eav_loss);
    return {shared(p, slot, wid2_gain, wid2_loss),
            shared(p, slot, eav_gain * eav_gain, eav_loss * eav_loss, 2) - e * e + 2.0 * eav_loss * eav_gain};
}

// Variances of every partition of the range.
void partition_variances(int irangen, int irangep, int inmin, int inmax, int izmin, int izmax, Sums& sums)
{
    const auto& r = model::rec;
    auto& nz = model::rec.nzdis;
    for (int dz = izmin; dz <= izmax; ++dz) {
        const int m = dz + irangep;
        if (prob(nz.P0z, m) == 0.0) continue;
        const Spread p = spread(nz.P0z, m, r.eav.eavpp, r.eav.eavps, r.wid.wid2pp, r.wid.wid2ps);
        for (int dn = inmin; dn <= inmax; ++dn) {
            const int n = dn + irangen;
            if (prob(nz.P0n, n) == 0.0) continue;
            const Spread q = spread(nz.P0n, n, r.eav.eavnp, r.eav.eavns, r.wid.wid2np, r.wid.wid2ns);
            nz.wid2edist(n, m) = q.W + q.Q + p.W + p.Q;
            nz.wid2eadist(n, m) = q.W / 3 + q.Q / 4 + p.W / 3 + p.Q / 4;
            const double w = nz.P0n(n) * nz.P0z(m);
            const double e = nz.eavdist(n, m);
            sums.e2 += w * (nz.wid2edist(n, m) + e * e);
            sums.e2a += w * (nz.wid2eadist(n, m) + e * e / 4);
        }
    }
}

// The (0,0) partition without the events in which nothing was transferred.
int without_no_transfer(int irangen, int irangep, double acc)
{
    auto& nz = model::rec.nzdis;
    const double p00 = prob(nz.P0n, irangen) * prob(nz.P0z, irangep);
    const double denom = p00 - model::rec.ex.p0tr;
    if (denom == 0.0) {
        say(" eavdist00 can not be calculated");
        return nzdistri_warning;
    }
    const double fact = p00 / denom;
    const bool inside = in_slots(irangen) && in_slots(irangep);
    const double e = inside ? nz.eavdist(irangen, irangep) : 0.0;
    nz.eavdist00 = fact * e;
    nz.avmadist00 = fact * (inside ? nz.avmadist(irangen, irangep) : 0.0);
    nz.avmtdist00 = fact * (inside ? nz.avmtdist(irangen, irangep) : 0.0);
    nz.wid2dist00 = fact * ((inside ? nz.wid2edist(irangen, irangep) : 0.0) + e * e) - nz.eavdist00 * nz.eavdist00;
    if (nz.wid2dist00 < 0.0 && model::rec.ex.pel > 1.0 - 10.0 * acc) {
        say(" Warning: wid2dist00.lt.0 in nzdistri_s");
        return nzdistri_warning;
    }
    return nzdistri_ok;
}

// One sum check: the partition sum against the channel total.
bool sum_holds(const char* sum_text, double sum, const char* total_text, double total, double acc)
{
    if (std::abs(1.0 - sum / total) > 10.0 * acc) {
        rt::write(model::unit_terminal, "(a,f9.4,a,f9.4)", {sum_text, sum, total_text, total});
        return false;
    }
    return true;
}

} // namespace

model::TransferRanges nzdistri_s(int& irangen, int& irangep, int& status)
{
    model::TransferRanges ranges;
    int &inmin = ranges.nmin, &inmax = ranges.nmax, &izmin = ranges.zmin, &izmax = ranges.zmax;
    auto& r = model::rec;
    auto& nz = r.nzdis;
    const bool print = status == nzdistri_print;
    const double acc = r.vdr.accur;

    nz.P0n.fill(0.0);
    nz.P0z.fill(0.0);
    nz.eavdist.fill(0.0);
    nz.avmadist.fill(0.0);
    nz.avmtdist.fill(0.0);
    nz.wid2edist.fill(0.0);
    nz.wid2eadist.fill(0.0);

    // Neutrons are resolved more finely than protons.
    physics::DistTable P {};
    if (!distribution(neutrons, r.f0.f0_np, r.f0.f0_ns, acc / 1000, acc / 100, P, irangen, inmin, inmax)) {
        status = nzdistri_fatal;
        return ranges;
    }
    if (print) rt::write(model::unit_terminal, "(/)", {});
    const double p0tn = fill(neutrons, P, irangen, inmin, inmax, nz.P0n, print);
    if (print) rt::write(model::unit_terminal, "(/a,f10.7,/)", {" Total probability p0tn = ", p0tn});

    if (!distribution(protons, r.f0.f0_pp, r.f0.f0_ps, acc / 100, acc / 20, P, irangep, izmin, izmax)) {
        status = nzdistri_fatal;
        return ranges;
    }
    const double p0tz = fill(protons, P, irangep, izmin, izmax, nz.P0z, print);
    if (print) rt::write(model::unit_terminal, "(/a,f7.4)", {"         Total probability p0tz = ", p0tz});

    Sums sums;
    partition_means(irangen, irangep, inmin, inmax, izmin, izmax, sums);
    partition_variances(irangen, irangep, inmin, inmax, izmin, izmax, sums);
    const double chwid2 = sums.e2 - sums.eav * sums.eav;
    const double chwid2a = sums.e2a - sums.eav * sums.eav / 4;

    status = without_no_transfer(irangen, irangep, acc);
    if (status != nzdistri_ok) return ranges;

    status = nzdistri_warning;
    r.eav.eavtr = r.eav.eavns + r.eav.eavnp + r.eav.eavps + r.eav.eavpp;
    if (!sum_holds(" Warning: Sumcheck eav =", sums.eav, " eavtr =", r.eav.eavtr, acc)) return ranges;
    r.mav.avmatr = r.mav.avmans + r.mav.avmanp + r.mav.avmaps + r.mav.avmapp;
    if (!sum_holds(" Warning: Sumcheck avma =", sums.avma, " avmatr =", r.mav.avmatr, acc)) return ranges;
    r.mav.avmaatr = r.mav.avmaans + r.mav.avmaanp + r.mav.avmaaps + r.mav.avmaapp;
    if (!sum_holds(" Warning: Sumcheck avmaa =", sums.avmaa, " avmaatr =", r.mav.avmaatr, acc)) return ranges;
    const double wid2etr = r.wid.wid2ns + r.wid.wid2np + r.wid.wid2ps + r.wid.wid2pp;
    if (!sum_holds(" Warning: Sumcheck wid2e =", chwid2, " wid2etr =", wid2etr, acc)) return ranges;
    if (!sum_holds(" Warning: Sumcheck wid2ea =", chwid2a, " wid2eatr =", wid2etr / 3, acc)) return ranges;
    status = nzdistri_ok;
    return ranges;
}

} // namespace reaction
