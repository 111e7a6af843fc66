// Job type 2: the tables and files at the end of an energy.
#include <cmath>

#include "jobs/common/nz_table.hpp"
#include "jobs/common/plot_matrix.hpp"
#include "jobs/job12/leg2.hpp"
#include "jobs/job12/leg2_detail.hpp"
#include "jobs/job12/tables.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using leg2_detail::in_energy_ranges;
using model::rec;
using model::unit_main;
using model::unit_terminal;

// Value of the logarithmic plot for a partition without positive cross section.
constexpr double log_of_nothing = -25.0;
// The plot ranges and distributions show sums above the N/Z table's
// minimum divided by this.
constexpr double plot_threshold_divisor = 100.0;

// sig(n, m), 0 for a slot outside the arrays (the margins of the N/Z table
// may reach beyond them).
double sig_or_zero(const Partitions& sig, int n, int m)
{
    const bool inside = n >= 1 && n <= model::n_slots && m >= 1 && m <= model::n_slots;
    return inside ? sig(n, m) : 0.0;
}

// The totals of the energy and its record of the summary file.
void totals(const Leg2State& s)
{
    const double sig_reac = rec.leg.sig_reac;
    const double sigcapt = rec.leg2.sigcapt;
    rt::write_free_to({unit_terminal, unit_main}, {" ------------------------------------------"});
    rt::write(unit_terminal, "(//a,f9.4,a)", {" Total grazing cross section = ", sig_reac, "  mbarn"});
    rt::write(unit_main, "(a,f8.3,a)", {" Total grazing cross section = ", sig_reac, "  mbarn"});
    // The transfer cross section takes (0, 0) signed.
    const double sigtr = sig_reac - s.sig(rec.tot.irangen, rec.tot.irangep);
    rt::write_to({unit_terminal, unit_main}, "(a,f8.3,a)", {" Total transfer cross section = ", sigtr, "  mbarn"});
    rt::write_to({unit_terminal, unit_main}, "(a,e12.4,a)", {" Total capture cross section = ", sigcapt, " mbarn"});
    const double sigtot = sigcapt + sig_reac;
    rt::write_to({unit_terminal, unit_main}, "(a,e12.4,a)", {" Total reaction cross section = ", sigtot, " mbarn"});
    write_excitation_summary({sig_reac, sigcapt, sigtr, sigtot});
}

// The cross section and mean distance of closest approach of each followed
// partition inside the energy's ranges.
void followed_partitions(const Leg2State& s)
{
    for (int l = 1; l <= s.lnzmax; ++l) {
        const int dn = s.iselectn(l), dz = s.iselectz(l);
        if (!in_energy_ranges(dn, dz)) continue;
        const double sig = s.sig(slot_n(dn), slot_m(dz));
        rt::write(unit_main, "(a,i3,a,i3,a,e10.3,a)", {" sig(", dn, ",", dz, ") = ", sig, " mb"});
        if (sig == 0.0) continue;
        const double rbar = s.rav(slot_n(dn), slot_m(dz)) / sig;
        rt::write(unit_main, "(a,f6.3,a)", {" Mean distance of closest approach for this partition = ", rbar, " fm"});
        if (rbar < rec.pop.rpop) rt::write(unit_main, "(a)", {" Warning: Depopulation larger than .5 at this distance"});
    }
}

// The ejectile's numbers of a partition, the labels of the N/Z table.
struct EjectileLabels {
    int za, na; // charge and neutron number of the projectile
    int charge(int dz) const { return za + dz; }
    int neutrons(int dn) const { return na + dn; }
};

// The table of the cross sections by neutron number (columns, in blocks of
// ten) and charge (rows, downwards) of the ejectile.
void nz_table(const Leg2State& s, const model::TransferRanges& b)
{
    const EjectileLabels labels {rec.iza.iza, rec.iza.iaa - rec.iza.iza};
    const auto cell = [&s](int dn, int dz) { return sig_or_zero(s.sig, slot_n(dn), slot_m(dz)); };
    for (int unit : {unit_main, unit_terminal}) {
        rt::write(unit, "(/a)", {" Total cross sections in mbarn for given N and Z"});
        write_nz_table(unit, " Z/N = ", b, labels, cell);
    }
}

// The plot matrices of the cross sections (unit 90) and of their decimal
// logarithms (unit 93), x = dN and y = dZ.
void plot_matrices(const Leg2State& s, const PlotRange& p)
{
    const auto& t = rec.tot;
    const PlotAxes axes {{double(p.imin - t.irangen), double(p.imax - t.irangen), 1.0},
                         {double(p.jmin - t.irangep), double(p.jmax - t.irangep), 1.0}};
    const int ncols = p.imax - p.imin + 1, nrows = p.jmax - p.jmin + 1;
    const auto sig = [&](int i, int j) { return s.sig(p.imin + i, p.jmin + j); };
    const auto alosig = [&](int i, int j) {
        const double v = s.sig(p.imin + i, p.jmin + j);
        return v > 0.0 ? std::log10(v) : log_of_nothing;
    };
    write_plot_matrix(model::unit_plot_sig, axes, ncols, nrows, sig);
    write_plot_matrix(model::unit_plot_log, axes, ncols, nrows, alosig, PlotCells::logarithms);
}

// The mass (dA = dN + dZ) and charge distributions of the ejectile, signed
// sums of the partitions, where above the threshold.
void distributions(const Leg2State& s, double toler)
{
    const auto& t = rec.tot;
    const int aa = rec.iza.iaa, za = rec.iza.iza;
    rt::write_free(unit_main, {"     A distribution of ejectile in mbarn"});
    for (int da = t.inmin + t.izmin; da <= t.inmax + t.izmax; ++da) {
        double sum = 0.0;
        for (int dn = t.inmin; dn <= t.inmax; ++dn)
            if (const int dz = da - dn; dz >= t.izmin && dz <= t.izmax) sum += s.sig(slot_n(dn), slot_m(dz));
        if (sum <= toler) continue;
        rt::write_free(model::unit_plot_mass, {aa + da, sum});
        rt::write(unit_main, "(i10,f12.5)", {aa + da, sum});
    }
    rt::write_free(unit_main, {"     Z distribution of ejectile in mbarn"});
    for (int dz = t.izmin; dz <= t.izmax; ++dz) {
        double sum = 0.0;
        for (int dn = t.inmin; dn <= t.inmax; ++dn) sum += s.sig(slot_n(dn), slot_m(dz));
        if (sum <= toler) continue;
        rt::write_free(model::unit_plot_charge, {za + dz, sum});
        rt::write(unit_main, "(i10,f12.5)", {za + dz, sum});
    }
}

// Where the plot files are.
void announce_plot_files(const Leg2State& s)
{
    for (int unit : {unit_terminal, unit_main}) {
        rt::write_free(unit, {" -------------------------------------------------"});
        rt::write(unit, "(a,4(/a,a))",
                  {" Total cross section distributions for plotting:", "             sig_NZ    are stored in ",
                   s.plot_names(1), "                   A-distribution in ", s.plot_names(2),
                   "              and  Z-distribution in ", s.plot_names(3), "        log_10(sig_NZ) are stored in ",
                   s.plot_names(4)});
    }
}

// The tables of the followed partitions are closed and announced.
void close_partition_tables(Leg2State& s)
{
    for (int l = 1; l <= s.lnzmax; ++l) {
        rt::close(model::unit_partition_table(l));
        leg2_detail::partition_names(s, l);
        rt::write(unit_terminal, "(a,i3,a,i3,/,a,a5,a,a5,/,a,a40)",
                  {" Angular distributions for delta N = ", s.iselectn(l), " and delta Z = ", s.iselectz(l),
                   "  i.e. for the partition ", s.elem1(l), " + ", s.elem2(l), "  is stored in ", s.table_names(l)});
    }
}

} // namespace

PlotRange plot_range(const NzSums& sums, const model::Tot& t, double toler)
{
    // From the origin slot outwards to the first sum below toler: the slot
    // before it, or the end of the range when there is none.
    const auto upper = [toler](const SlotSums& sum, int origin, int end) {
        for (int k = origin; k <= end; ++k)
            if (sum(k) < toler) return k - 1;
        return end;
    };
    const auto lower = [toler](const SlotSums& sum, int origin, int end) {
        for (int k = origin - 1; k >= end; --k)
            if (sum(k) < toler) return k + 1;
        return end;
    };
    PlotRange p;
    p.jmax = upper(sums.by_m, t.irangep, t.irangep + t.izmax);
    p.jmin = lower(sums.by_m, t.irangep, t.irangep + t.izmin);
    p.imax = upper(sums.by_n, t.irangen, t.irangen + t.inmax);
    p.imin = lower(sums.by_n, t.irangen, t.irangen + t.inmin);
    return p;
}

void leg2_energy_end(Leg2State& s)
{
    const auto& t = rec.tot;
    totals(s);
    if (s.leg2out > 0) followed_partitions(s);
    const NzSums sums = nz_sums(t, [&s](int n, int m) { return s.sig(n, m); });
    nz_table(s, nz_table_bounds(sums, t, s.aminmbb));
    rt::write(unit_terminal, "(a,f10.3,/a,f10.3)",
              {" total grazing cross section =", rec.leg.sig_reac, " Sum of cross sections =", sums.total});
    const double toler = s.aminmbb / plot_threshold_divisor;
    plot_matrices(s, plot_range(sums, t, toler));
    distributions(s, toler);
    for (int unit = model::unit_plot_sig; unit <= model::unit_plot_log; ++unit) rt::close(unit);
    announce_plot_files(s);
    if (s.ntab == 1) close_partition_tables(s);
}

} // namespace jobs
