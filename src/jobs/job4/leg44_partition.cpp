// The distributions of one selected partition at the current trajectory:
// the density of the total kinetic-energy loss on the partition's grid
// (numerical and approximate), the radial cross section of every bin, the
// mean angular-momentum loss per bin with the range trimmed where it is
// unreliable, and per bin the mean deflection with the bin's losses
// switched on after the turning point, with the double-differential cross
// sections in the c.m. and laboratory systems.
#include <algorithm>
#include <cmath>

#include "jobs/distributions/bin_angles.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/job4/leg44.hpp"
#include "jobs/job4/nzloss.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "numlib/clock.hpp"
#include "physics/constants.hpp"
#include "runtime/convert.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;
using model::unit_terminal;
using physics::phys::fwhm_per_sigma;

// The angular momentum [hbar] a bin's mean loss must leave to the orbit.
constexpr double min_l_left = 0.1;

void warn_for_r() { rt::write(unit_terminal, "(a,f10.7)", {"     for r = ", rec.leg.r}); }
// The same in free format, after the warnings of the approximate law.
void free_for_r() { rt::write_free(unit_terminal, {"     for r = ", rec.leg.r}); }

// The share of the trajectory's elastic events in a partition: they belong
// to the partition (0,0) alone.  Its probability pnz and its numerical density (nztdis_s)
// are taken without them, and so are its approximate column and the
// energy sums; the radial cross section, the angles and their range take
// them back: the probability pnz + pel and the density pnzeall of all
// events, for the Wilczynski table keeps the elastic ridge.
struct ElasticShare {
    double probability {0.0}; // pel, added back to pnz
    double fraction {0.0};    // their part of the events of P0n(0) P0z(0) that nztdis_s takes out

    // True where the densities are taken without them.
    bool taken_out() const { return fraction > 0.0; }
};

ElasticShare elastic_share(const PartitionSlots& slots, double delta, double acc)
{
    if (slots.dn != 0 || slots.dz != 0) return {};
    return {rec.ex.pel, nztdis_elastic_fraction(delta, acc)};
}

// The densities of a partition at the trajectory, on its grid.
struct PartitionDensities {
    GridArray eloss {};   // the grid's energies [MeV]
    int centre {0};       // the grid's centre as the last distribution left it
    BinRange numerical;   // the bins of the numerical density (nztdis_s)
    BinRange all;         // the bins of the approximate law of all events: those of the radial
                          // cross section, the angular momenta and the angles
    BinRange approximate; // the bins of the approximate column (all, or for (0,0) without the
                          // elastic events)
};

// The approximate law of the partition's events: the mean [MeV] and
// variance [MeV^2] of its excitation, and the probability of no transfer;
// for (0,0) the moments without the events of no transfer, and their
// probability p0tr.
struct ApproximateLaw {
    double eav {0.0};
    double wid2 {0.0};
    double p0 {0.0};
};

ApproximateLaw approximate_law(const PartitionSlots& slots)
{
    const auto& nz = rec.nzdis;
    if (slots.dn == 0 && slots.dz == 0) return {nz.eavdist00, nz.wid2dist00, rec.ex.p0tr};
    return {nz.eavdist(slots.n, slots.m), nz.wid2edist(slots.n, slots.m), 0.0};
}

// The densities of the partition on its grid (its step fixed at the first
// trajectory of the energy), numerical (nztdis_s) and by the approximate
// law, with their lines; into p the loss of every bin and the three
// columns: pnze and pnzeapp of the events of pnz, pnzeall of all events.
PartitionDensities partition_densities(Leg44State& s, PartitionResults& p, const PartitionSlots& slots, double delta,
                                       const ElasticShare& elastic)
{
    const double acc = rec.vdr.accur;
    const int dn = slots.dn, dz = slots.dz;
    if (rec.leg.istep == 1) {
        p.delel = loss_grid_step(acc, rec.nzdis.wid2eadist(slots.n, slots.m), delta);
        p.iml = 0;
    }
    const double dele = p.delel;
    PartitionDensities d;
    GridArray ppe {}, ppapp {};
    int imm = p.iml, st = 0;
    nztdis_s(delta, dele, acc, imm, d.numerical.last, d.numerical.first, dn, dz, d.eloss, ppe, st);
    ++s.inversions;
    p.iml = imm;
    if (st >= dist_warned) warn_for_r();

    // The approximate law of all events fixes the range of the radial cross
    // section, the angular momenta and the angles.
    const ApproximateLaw law = approximate_law(slots);
    d.all = d.numerical;
    st = 0;
    edistapp_s(both_fragments, delta, law.eav, law.wid2, law.p0, dele, acc, imm, d.all.last, d.all.first, d.eloss,
               ppapp, st);
    if (st >= dist_warned) free_for_r();
    // Its column describes the events of the numerical one: where those are
    // without the elastic events, the law without them (the same events).
    d.approximate = d.all;
    if (elastic.taken_out()) {
        st = 0;
        edistapp_without_elastic_s(both_fragments, delta, law.eav, law.wid2, law.p0, dele, acc, imm,
                                   d.approximate.last, d.approximate.first, d.eloss, ppapp, st);
        if (st >= dist_warned) free_for_r();
    }
    d.centre = imm;
    for (int m = d.all.first; m <= d.all.last; ++m)
        rt::write(unit_terminal, "(a,f8.3,2(a,f7.5))",
                  {" eloss = ", d.eloss(m), " ppe = ", ppe(m), " ppapp = ", ppapp(m)});

    // The kinetic-energy loss is the excitation plus the partition's
    // Q-value (each fragment's separation energies).
    const auto& q = rec.q;
    const double eqns = dn <= 0 ? q.qns : -q.qnp;
    const double eqps = dz <= 0 ? q.qps : -q.qpp;
    for (int m = 1; m <= leg44_bins; ++m) {
        p.tnzloss(m) = d.eloss(m) + dn * eqns + dz * eqps;
        p.pnze(m) = ppe(m);
        p.pnzeall(m) = elastic.taken_out()
                           ? nztdis_with_elastic(ppe(m), elastic.fraction, delta, acc, dele, d.eloss(m))
                           : ppe(m);
        p.pnzeapp(m) = ppapp(m);
    }
    return d;
}

// The radial cross section of the bins of the trajectory: the density of
// all events times the partition's probability prob and the probability
// not to be captured.
void radial_cross_section(PartitionResults& p, BinRange bins, double prob)
{
    const int i = rec.leg.istep;
    for (int m = bins.first; m <= bins.last; ++m) p.pscat(m, i) = p.pnzeall(m) * prob * rec.leg.ppscat;
}

// The mean angular-momentum loss of every bin on the partition's grid
// (mavnzdis_s), and the bins of the angles: those of the densities,
// trimmed where the mean is unreliable.
BinRange mean_angular_momenta(Leg44State& s, PartitionResults& p, const PartitionSlots& slots, double delta,
                              const PartitionDensities& d)
{
    rt::write_free(unit_terminal, {" calculating mean angular momentum for each energy"});
    GridArray eloss = d.eloss, avmtdis {};
    double abserr = 0.0;
    int st = 0;
    mavnzdis_s(delta, p.delel, rec.vdr.accur, d.centre, d.all.last, d.all.first, slots.dn, slots.dz, eloss, avmtdis,
               abserr, st);
    ++s.inversions;
    if (st >= dist_warned) warn_for_r();
    const double eavp = rec.inel.eavina + rec.nzdis.eavdist(slots.n, slots.m) + rec.inel.eavinaa;
    return trim_by_angular_momentum(p, eloss, avmtdis, abserr, eavp, d.all);
}

// The partition's step at a trajectory to which it still contributes; it
// stops contributing (irstmax) where its probability falls below acc^2.
void partition_at_trajectory(Leg44State& s, int l, PartitionResults& p, OrbitEntrance& entrance)
{
    const int istep = rec.leg.istep;
    const double acc = rec.vdr.accur;
    const PartitionSlots slots = selected_partition_slots(l);
    rt::write(unit_terminal, "(a,i3,a,i3)",
              {"    distribution in energy for deln = ", slots.dn, " and delz = ", slots.dz});
    const double delta = partition_resolution(s, l) / fwhm_per_sigma;
    for (BinArray* a : {&p.pnze, &p.pnzeall, &p.pnzeapp, &p.avmnztdis, &p.dsignz, &p.dsignzlab}) a->fill(0.0);
    for (int m = 1; m <= leg44_bins; ++m) {
        p.pscat(m, istep) = 0.0;
        p.thetnz(m, istep) = 0.0;
        p.thetnzlab(m, istep) = 0.0;
    }

    const ElasticShare elastic = elastic_share(slots, delta, acc);
    const double prob = (slots.inside ? rec.leg4.pnz(slots.n, slots.m) : 0.0) + elastic.probability;
    if (!slots.inside || prob < acc * acc) {
        p.irstmax = istep - 1; // contributes no more in this energy
        return;
    }
    const PartitionDensities d = partition_densities(s, p, slots, delta, elastic);
    radial_cross_section(p, d.all, prob);
    // The energy sums take every bin of either column; the trim concerns
    // the angular momenta and the angles alone.
    p.sum_bins = range_union(range_union(d.all, d.approximate), d.numerical);
    p.total_rows = range_union(p.total_rows, p.sum_bins);

    BinRange bins = d.all;
    if (s.mavtout || s.scatout) bins = mean_angular_momenta(s, p, slots, delta, d);
    if (s.scatout) leg44_angles(s, l, bins, entrance);
    p.bins = bins;
    // The widest range takes the lowest first and the highest last bin of
    // every trajectory's, of one that the trim left empty too.
    p.widest = {std::min(p.widest.first, bins.first), std::max(p.widest.last, bins.last)};
}

} // namespace

BinRange trim_by_angular_momentum(PartitionResults& p, const GridArray& eloss, const GridArray& avmtdis,
                                  double abserr, double eavp, BinRange bins)
{
    const double al = rec.leg.al;
    BinRange kept = bins;
    for (int m = bins.first; m <= bins.last; ++m) {
        if (p.pnzeall(m) == 0.0) continue;
        p.avmnztdis(m) = avmtdis(m) / p.pnzeall(m);
        const bool unreliable = al - p.avmnztdis(m) < min_l_left || p.pnzeall(m) < abserr / (al + 1.0);
        if (!unreliable) continue;
        if (eloss(m) < eavp) {
            for (int k = 1; k <= m; ++k) p.avmnztdis(k) = 0.0;
            kept.first = m + 1;
        } else if (eloss(m) > eavp) {
            kept.last = m - 1;
            for (int k = m; k <= leg44_bins; ++k) p.avmnztdis(k) = 0.0;
            break;
        }
    }
    return kept;
}

void leg44_angles(Leg44State& s, int l, BinRange bins, OrbitEntrance& entrance)
{
    PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
    const PartitionSlots slots = selected_partition_slots(l);
    const int i = rec.leg.istep;
    const double da = slots.dn + slots.dz, dz = slots.dz;
    rt::write_free(unit_terminal, {" calculating scattering angle for each energy"});
    const auto bin = [&p, da, dz](int m) { return LossBin {{-p.tnzloss(m), -p.avmnztdis(m), da, dz}, p.pnzeall(m)}; };
    const auto store = [&p, i](int m, const BinAngle& a) {
        p.thetnz(m, i) = a.theta;
        p.dsignz(m) = a.dsig;
        p.thetnzlab(m, i) = a.theta_lab;
        p.dsignzlab(m) = a.dsig_lab;
    };
    bin_angles(entrance, bins, FailedAngle::keeps_the_last, rec.vdr.accur, s.angle_calls, bin, store);
}

void leg44_partition(Leg44State& s, int l, OrbitEntrance& entrance)
{
    PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
    const int istep = rec.leg.istep;
    const double t1 = nag::x05baf();
    if (p.irstmax >= istep) partition_at_trajectory(s, l, p, entrance);
    if (p.irstmax < istep) {
        // Stopped: its bins stay cleared and receive nothing more.
        p.bins = {};
        p.sum_bins = {};
    }
    rt::write(unit_terminal, "(a,i3,a,f7.2,a/a,i3,a)",
              {" CPU time for", l, ". energy distribution =", nag::x05baf() - t1, " sec.", "   You ordered",
               s.lnzmax, " distributions"});
}

} // namespace jobs
