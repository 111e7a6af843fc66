// The distributions of one selected partition at the current trajectory:
// the density of the total kinetic-energy loss on the partition's grid
// (numerical and approximate), the radial cross section of every bin, the
// mean angular-momentum loss per bin with the range trimmed where it is
// unreliable, and per bin the mean deflection with the bin's losses
// switched on after the turning point, with the double-differential cross
// sections in the c.m. and laboratory systems.
#include <algorithm>
#include <cmath>

#include "jobs/common/exit_channel.hpp"
#include "jobs/common/scatangleavx.hpp"
#include "jobs/job3/edista.hpp"
#include "jobs/job4/leg44.hpp"
#include "jobs/job4/nzloss.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "numlib/clock.hpp"
#include "physics/constants.hpp"
#include "physics/kinematics.hpp"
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

// A value that may not reach a table or a sum unless finite.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// The bin walk over `bins` of the mean angular-momentum loss: the means
// per bin, and the bins kept, trimmed at unreliable bins (a bin below the
// partition's mean loss eavp moves the start past it, one above it ends
// the range below it).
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

} // namespace

double partition_grid_step(double acc, double wid2, double delta)
{
    const double w = std::sqrt(std::max(0.0, wid2));
    const double deleloss = std::pow(acc, 0.25) * 2.0 * (w + delta);
    return (static_cast<int>(10.0 * deleloss) + 1) / 10.0;
}

void leg44_angles(Leg44State& s, int l, BinRange bins)
{
    PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
    const PartitionSlots slots = selected_partition_slots(l);
    const auto& leg = rec.leg;
    const int i = leg.istep;
    const double acc = rec.vdr.accur;
    const double pi = rec.constant.pi;
    const double e = rec.ecm.ecm;
    const double da = slots.dn + slots.dz, dz = slots.dz;
    rt::write_free(unit_terminal, {" calculating scattering angle for each energy"});
    // What the last bin's call returned: a failed call keeps it.
    double ph = 0.0, dph = 0.0;
    for (int m = bins.first; m <= bins.last; ++m) {
        const double de = -p.tnzloss(m);
        const double dl = -p.avmnztdis(m);
        double ph_bin = 0.0, dph_bin = 0.0;
        if (exit_channel_open(de, da, dz)) {
            double w0 = rec.scatang.w0, delw = rec.scatang.delw, rex = 0.0;
            int st = 0;
            scatangleavx_s(leg.al, ph, dph, rex, de, dl, da, dz, w0, delw, st);
            ++s.angle_calls;
            if (st == scatangleavx_failed) rt::write_free(unit_terminal, {"  Error for tloss = ", p.tnzloss(m)});
            if (angle_usable(ph, dph)) {
                ph_bin = ph;
                dph_bin = dph;
            } else {
                ph = dph = 0.0;
            }
        } else {
            ph = dph = 0.0; // a closed channel leaves the next bin no angle to keep
        }
        if (ph_bin == 0.0) continue; // no angle: angle and cross sections stay 0
        const double theta = pi - ph_bin;
        p.thetnz(m, i) = theta;
        p.dsignz(m) = finite_or_zero(p.pnzeall(m) * leg.dsigcl *
                                     physics::cm_conversion(leg.thetael, leg.dthetadrho, theta, dph_bin, acc));
        const double tau = physics::velocity_ratio(e, de, rec.za.aa, rec.za.aaa, da);
        const physics::LabConversion lab = physics::lab_conversion(theta, tau, acc);
        p.thetnzlab(m, i) = lab.theta_lab;
        p.dsignzlab(m) = finite_or_zero(lab.jacobian * p.dsignz(m));
    }
}

void leg44_partition(Leg44State& s, int l)
{
    PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
    const auto& leg = rec.leg;
    const int istep = leg.istep;
    const double acc = rec.vdr.accur;
    const double t1 = nag::x05baf();
    bool computed = false;
    BinRange bins; // the bins of the radial cross section, then of the angles

    if (p.irstmax >= istep) {
        const PartitionSlots slots = selected_partition_slots(l);
        const int dn = slots.dn, dz = slots.dz;
        const auto& q = rec.q;
        const double eqns = dn <= 0 ? q.qns : -q.qnp;
        const double eqps = dz <= 0 ? q.qps : -q.qpp;
        rt::write(unit_terminal, "(a,i3,a,i3)", {"    distribution in energy for deln = ", dn, " and delz = ", dz});
        const double delta = partition_resolution(s, l) / fwhm_per_sigma;

        GridArray eloss {}, ppe {}, ppapp {}, avmtdis {};
        for (BinArray* a : {&p.pnze, &p.pnzeall, &p.pnzeapp, &p.avmnztdis, &p.dsignz, &p.dsignzlab}) a->fill(0.0);
        for (int m = 1; m <= leg44_bins; ++m) {
            p.pscat(m, istep) = 0.0;
            p.thetnz(m, istep) = 0.0;
            p.thetnzlab(m, istep) = 0.0;
        }

        const bool zero = dn == 0 && dz == 0;
        double prob = slots.inside ? rec.leg4.pnz(slots.n, slots.m) : 0.0;
        if (zero) prob += rec.ex.pel;
        if (!slots.inside || prob < acc * acc) {
            p.irstmax = istep - 1; // contributes no more in this energy
        } else {
            computed = true;
            const auto& nz = rec.nzdis;
            if (istep == 1) {
                p.delel = partition_grid_step(acc, nz.wid2eadist(slots.n, slots.m), delta);
                p.iml = 0;
            }
            const double dele = p.delel;
            int imm = p.iml;
            int st = 0;
            BinRange numerical;
            nztdis_s(delta, dele, acc, imm, numerical.last, numerical.first, dn, dz, eloss, ppe, st);
            ++s.inversions;
            p.iml = imm;
            if (st >= dist_warned) warn_for_r();

            double eav = nz.eavdist(slots.n, slots.m), wid2 = nz.wid2edist(slots.n, slots.m), p0 = 0.0;
            if (zero) {
                eav = nz.eavdist00;
                wid2 = nz.wid2dist00;
                p0 = rec.ex.p0tr;
            }
            // The approximate law of all events fixes the range of the
            // radial cross section, the angular momenta and the angles.
            bins = numerical;
            st = 0;
            edistapp_s(fragments_both, delta, eav, wid2, p0, dele, acc, imm, bins.last, bins.first, eloss, ppapp, st);
            if (st >= dist_warned) free_for_r();
            // Its column describes the events of the numerical one: for (0,0),
            // where those are taken without the elastic events, the law without
            // its events in which nothing happens (the same ones).
            const double elastic = zero ? nztdis_elastic_fraction(delta, acc) : 0.0;
            BinRange approximate = bins;
            if (elastic > 0.0) {
                st = 0;
                edistapp_without_elastic_s(fragments_both, delta, eav, wid2, p0, dele, acc, imm, approximate.last,
                                           approximate.first, eloss, ppapp, st);
                if (st >= dist_warned) free_for_r();
            }
            for (int m = bins.first; m <= bins.last; ++m)
                rt::write(unit_terminal, "(a,f8.3,2(a,f7.5))",
                          {" eloss = ", eloss(m), " ppe = ", ppe(m), " ppapp = ", ppapp(m)});

            // The density without the elastic events of (0,0) goes with its
            // probability pnz into the sums; that of all its events with
            // pnz + pel into the Wilczynski table (which keeps the elastic
            // ridge) and the angles.
            for (int m = 1; m <= leg44_bins; ++m) {
                p.tnzloss(m) = eloss(m) + dn * eqns + dz * eqps;
                p.pnze(m) = ppe(m);
                p.pnzeall(m) =
                    elastic > 0.0 ? nztdis_with_elastic(ppe(m), elastic, delta, acc, dele, eloss(m)) : ppe(m);
                p.pnzeapp(m) = ppapp(m);
            }
            for (int m = bins.first; m <= bins.last; ++m) p.pscat(m, istep) = p.pnzeall(m) * prob * leg.ppscat;
            // The energy sums take every bin of either column; the trim
            // below concerns the angular momenta and angles alone.
            p.sum_bins = range_union(range_union(bins, approximate), numerical);
            p.total_rows = range_union(p.total_rows, p.sum_bins);

            if (s.mavtout || s.scatout) {
                rt::write_free(unit_terminal, {" calculating mean angular momentum for each energy"});
                double abserr = 0.0;
                st = 0;
                mavnzdis_s(delta, dele, acc, imm, bins.last, bins.first, dn, dz, eloss, avmtdis, abserr, st);
                ++s.inversions;
                if (st >= dist_warned) warn_for_r();
                const double eavp = rec.inel.eavina + nz.eavdist(slots.n, slots.m) + rec.inel.eavinaa;
                bins = trim_by_angular_momentum(p, eloss, avmtdis, abserr, eavp, bins);
            }
            if (s.scatout) leg44_angles(s, l, bins);
        }
    }
    if (computed) {
        p.mnzmin = bins.first;
        p.mnzmax = bins.last;
        // The widest range takes the lowest first and the highest last bin
        // of every trajectory's, of one that the trim left empty too.
        p.mmaxmax = std::max(p.mmaxmax, bins.last);
        p.mminmin = std::min(p.mminmin, bins.first);
    } else {
        // Stopped: its bins stay cleared and receive nothing more.
        p.mnzmin = 1;
        p.mnzmax = 0;
        p.sum_bins = {};
    }
    rt::write(unit_terminal, "(a,i3,a,f7.2,a/a,i3,a)",
              {" CPU time for", l, ". energy distribution =", nag::x05baf() - t1, " sec.", "   You ordered",
               s.lnzmax, " distributions"});
}

} // namespace jobs
