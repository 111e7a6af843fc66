// What sub-job 4 writes: the printout and the tables of every trajectory,
// and at the end of an energy the totals per partition, the Wilczynski
// tables with their angular distributions and the cross sections of the
// energy.
#include <algorithm>
#include <cmath>
#include <string>

#include "dialogue/conventions.hpp"
#include "dialogue/questions.hpp"
#include "jobs/distributions/energy_totals.hpp"
#include "jobs/job3/shared_pieces.hpp"
#include "jobs/job4/leg44.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/fixed.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;
using model::unit_main;
using model::unit_terminal;

const std::string dashes64(64, '-');

// Maps the 1-based partition number l, from 1 to lnzmax, onto the zero-based slot of s.part.
const PartitionResults& results(const Leg44State& s, int l) { return s.part[static_cast<std::size_t>(l - 1)]; }
PartitionResults& results(Leg44State& s, int l) { return s.part[static_cast<std::size_t>(l - 1)]; }

// Only these two quantities take the laboratory elastic angle in the theta heading of their table
// column.
bool laboratory(Quantity q) { return q == Quantity::scatlab || q == Quantity::dsiglab; }

// The two double-differential cross sections are written in their own block format; every other
// quantity is written fixed.
BlockValues values_of(Quantity q)
{
    return q == Quantity::dsigde || q == Quantity::dsiglab ? BlockValues::double_differential : BlockValues::fixed;
}

// The value of tabled quantity q in bin m of partition l at the current
// trajectory.
double value(const PartitionResults& p, Quantity q, int m)
{
    // The angles are kept in radians and tabled in degrees.
    const double degrees = 180.0 / rec.constant.pi;
    const int i = rec.leg.istep;
    // Only the angles are indexed by trajectory as well as bin. The other columns hold the current
    // trajectory alone, since each trajectory clears them again. Any quantity not listed tables as
    // zero.
    switch (q) {
    case Quantity::edist: return p.pnze(m);
    case Quantity::mavdis: return p.avmnztdis(m);
    case Quantity::scatang: return degrees * p.thetnz(m, i);
    case Quantity::scatlab: return degrees * p.thetnzlab(m, i);
    case Quantity::dsigde: return p.dsignz(m);
    case Quantity::dsiglab: return p.dsignzlab(m);
    default: return 0.0;
    }
}

// The title of the table of quantity q for the partition (dn, dz).
void title(int unit, Quantity q, int dn, int dz, double res)
{
    // Written once per table file, at the first trajectory. Every title ends with the same
    // resolution line and a 64-dash rule.
    const char* second = "  for deln = ";
    switch (q) {
    case Quantity::edist:
        rt::write(unit, "(a/a,i3,a,i3)",
                  {" Distributions in total kinetic energy loss for each trajectory", second, dn, " and delz = ", dz});
        break;
    case Quantity::mavdis:
        rt::write(unit, "(a/a,i3,a,i3)",
                  {" Distributions in transferred ang. momentum for each trajectory", second, dn, " and delz = ", dz});
        break;
    case Quantity::scatang:
        rt::write(unit, "(a/a,i3,a,i3)",
                  {" Distributions in cm scattering angle for each trajectory", second, dn, " and delz = ", dz});
        break;
    case Quantity::scatlab:
        rt::write(unit, "(a/a,i3,a,i3)",
                  {" Distributions in lab scattering angle for each trajectory", second, dn, " and delz = ", dz});
        break;
    case Quantity::dsigde:
        rt::write(unit, "(a/a/a,i3,a,i3)",
                  {" Double differential cross section for each trajectory", "  in mb/MeV/sr in center of mass",
                   second, dn, " and delz = ", dz});
        break;
    case Quantity::dsiglab:
        rt::write(unit, "(a/a/a,i3,a,i3)",
                  {" Double differential cross section for each trajectory", "  in mb/MeV/sr in laboratory system",
                   second, dn, " and delz = ", dz});
        break;
    default: break;
    }
    rt::write(unit, "(a,f7.3,a)", {"     with ", res, " MeV energy resolution (FWHM)"});
    rt::write(unit, "(a)", {dashes64});
}

// The last column of partition l's block for the group that starts at
// trajectory `first` and whose trajectory in hand has column `jcol`; below
// 2 when the partition contributed to no trajectory of the group.
int last_column(const PartitionResults& p, int first, int jcol)
{
    // Column 2 holds trajectory `first` and column 1 holds the losses, so irstmax - first + 2 is
    // the column of the partition's last contributing trajectory. For example, with first = 11,
    // irstmax = 13 and jcol = 7, the block ends at column 4. If irstmax is 10, the result is 1.
    return std::min(jcol, p.irstmax - first + 2);
}

// The blocks of the group of the trajectory `istep` up to its column.
void write_blocks(Leg44State& s, int istep, BlockEnd end)
{
    // The first trajectory of the group sits in column 2. For example, istep 14 in column 5 gives
    // first = 11.
    const int jcol = block_column(istep);
    const int first = istep - jcol + 2;
    for (int k = 1; k <= s.lout; ++k) {
        const Quantity q = s.outleg4[static_cast<std::size_t>(k - 1)];
        for (int l = 1; l <= s.lnzmax; ++l) {
            const PartitionResults& p = results(s, l);
            // istore holds 10k+10 for the k-th tabled quantity, so partition l of quantity 2 goes
            // through partition_table_unit(30 + l).
            const int unit = partition_table_unit(s.istore[static_cast<std::size_t>(k - 1)] + l);
            write_table_block(unit, s.table[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(l - 1)],
                              last_column(p, first, jcol), p.widest.first, p.widest.last, values_of(q), end);
        }
    }
}

// The heading and the rows of the totals of partition l.
void partition_totals(const Leg44State& s, int l)
{
    const PartitionResults& p = results(s, l);
    const int dn = rec.leg4.isn(l), dz = rec.leg4.isz(l);
    model::write_main_and_terminal("(a/a,i3,a,i3/a,f7.3,a/a)",
                                   {" Total kinetic energy loss cross section", "  for deln = ", dn, " and delz = ",
                                    dz, "     with ", printed_resolution(s, l), " MeV energy resolution (FWHM)",
                                    " teloss MeV      sig mb/MeV   sig_appr"});
    if (dn == 0 && dz == 0)
        model::write_main_and_terminal("(a,f8.2,a)",
                                       {"     and scattering angles larger than ", s.scatmin, " degrees"});
    // total_rows is the union of the bins of every trajectory. A row is written only where the
    // numerical or the approximate total is positive.
    for (int m = p.total_rows.first; m <= p.total_rows.last; ++m)
        if (p.signzetot(m) > 0.0 || p.signzeapptot(m) > 0.0)
            write_partition_row({model::unit_energy_totals, unit_main, unit_terminal}, p.tnzloss(m), p.signzetot(m),
                                p.signzeapptot(m));
    model::write_main_and_terminal("(a,1pd12.4,a)", {" Total cross section = ", p.sig, " mb"});
}

// The sr/rad question, at every energy; the accepted answer is recorded.
bool per_radian_question()
{
    // The menu itself records nothing, so the accepted word is recorded once, on the next line but
    // one.
    constexpr dialogue::Style unrecorded {false, false};
    rt::FText<3> what;
    dialogue::word_menu("(a/a/a)",
                        {" Do you want Wilczynski plot as dsig/dE/dO in mb/MeV/sterad",
                         "   or as dsig/dE/dtheta in mb/Mev/rad?", "     Enter sr or rad."},
                        {"sr", "rad"}, "", " try again!", what, unrecorded);
    dialogue::record("(a,a)", {what, dialogue::comment60(" Wilczynski plot? sterad or rad")});
    return what == "rad";
}

// Trajectory selection of partition l into the work arrays: the final
// strictly increasing run of r up to its last contributing trajectory, with
// the radial cross section of every bin (the partition's density not
// captured times the trajectory's radial measure).  Returns the number of
// trajectories selected.
int select_trajectories(Leg44State& s, int l)
{
    const PartitionResults& p = results(s, l);
    // irstmax is clamped into 0..leg44_max_istep. A partition that stopped before the first
    // trajectory yields 0 and selects nothing.
    const int last = std::clamp(p.irstmax, 0, leg44_max_istep);
    s.tloss = p.tnzloss;
    // Trajectories before the final increasing run of r are dropped, with a warning. An earlier,
    // larger r would otherwise fold the table back on itself.
    const int first = final_increasing_run(s.rstep, last);
    if (first > 1) {
        for (const char* line : {" --------------------------------------------", " You entered in KOPRI PATCHES :",
                                 " Only qualitative results. Contributions from",
                                 " small impact parameters are neglected.",
                                 " --------------------------------------------"})
            rt::write_free(unit_terminal, {line});
    }
    // Cleared in full, so columns beyond the selected trajectories stay zero for wilsh_s.
    s.thav.fill(0.0);
    s.thavlab.fill(0.0);
    s.dsr.fill(0.0);
    s.rsel.fill(0.0);
    for (int i = first; i <= last; ++i) {
        const int to = i - first + 1;
        s.rsel(to) = s.rstep(i);
        for (int m = 1; m <= leg44_bins; ++m) {
            s.thav(m, to) = p.thetnz(m, i);
            s.thavlab(m, to) = p.thetnzlab(m, i);
            // The partition's radial cross section of the bin at this trajectory, weighted by the
            // trajectory's radial measure.
            s.dsr(m, to) = s.measure(i) * p.pscat(m, i);
        }
    }
    // When last is 0, final_increasing_run returns 1 and the loop is skipped, so the count is 0
    // and not 0 - 1 + 1.
    return last < 1 ? 0 : last - first + 1;
}

// One Wilczynski table of partition l with its angular distribution.  False
// when the table fails.
bool wilczynski_table(Leg44State& s, int l, int ntraj, bool lab, bool per_radian)
{
    const PartitionResults& p = results(s, l);
    const int dn = rec.leg4.isn(l), dz = rec.leg4.isz(l);
    // Each partition writes its own file, and the c.m. table and the laboratory table go to
    // different units.
    const int nnfile = model::wilczynski_partition_unit(l, lab);
    s.angt.fill(0.0);
    s.angd.fill(0.0);
    // The energy bins handed to wilsh_s come from the widest bin range the partition reached over
    // the energy.
    const BinRange bins = table_bins(p.widest);
    const WilshInput gathered {s.thav, s.thavlab, s.dsr, s.rsel, s.tloss, bins.first, bins.last, ntraj};
    const WilshOrder order {lab ? WilshFrame::lab : WilshFrame::cm,
                            per_radian ? WilshMeasure::per_radian : WilshMeasure::per_steradian, rec.angdis.deltet,
                            s.ecut, nnfile};
    if (wilsh_s(gathered, order, s.angt, s.angd) == wilsh_error) return false;

    model::write_main_and_terminal("(a,f6.1/a,i3,a,i3/a)",
                                   {" Angular distribution integrated over energy loss >", s.ecut,
                                    "  for the partition ideln = ", dn, " and idelz = ", dz,
                                    lab ? "     theta_lab    dsig_lab/dO (mb/sr)" : "     theta_cm    dsig_cm/dO (mb/sr)"});
    // Column 1 is skipped. Only columns with a positive angle are printed, to the terminal, the
    // angular-distribution unit and the main unit.
    for (int j = 2; j <= wilsh_columns; ++j)
        if (s.angt(j) > 0.0)
            rt::write_to({unit_terminal, model::unit_angular_distribution, unit_main}, "(f13.2,1pe22.3)",
                         {s.angt(j), s.angd(j)});
    // In rad mode the distribution is summed over angle steps in radians; otherwise wilsh_total
    // sums it.
    const double total = per_radian ? total_per_radian(s.angt, s.angd) : wilsh_total(s.angt, s.angd);
    model::write_main_and_terminal("(a,1pd12.4,a)", {" Total cross section = ", total, " mb"});
    return true;
}

bool wilczynski_tables(Leg44State& s)
{
    // Asked once per energy, and applied to every partition and both frames.
    const bool per_radian = per_radian_question();
    const int ilab = rec.leg.ilab;
    // The radial measure depends only on the trajectories, so it is computed once for all
    // partitions.
    radial_measure(s.rstep, s.radial, rec.leg.wavek, s.measure);
    for (int l = 1; l <= s.lnzmax; ++l) {
        const int ntraj = select_trajectories(s, l);
        if (ntraj == 0) {
            rt::write_free(unit_terminal, {" No trajectories for partition", rec.leg4.isn(l), rec.leg4.isz(l)});
            continue;
        }
        // An ilab of 0 gives the c.m. table only, 1 the laboratory table only, and any other value
        // both. The first failing table stops the remaining partitions.
        if (ilab != 1 && !wilczynski_table(s, l, ntraj, false, per_radian)) return false;
        if (ilab != 0 && !wilczynski_table(s, l, ntraj, true, per_radian)) return false;
    }
    return true;
}

} // namespace

int final_increasing_run(const WilshRadii& r, int n)
{
    // The walk goes back from n while each predecessor is strictly smaller. For example, with r =
    // 5,6,4,5,7 and n = 5, it goes 5→4→3 and stops because r(2) = 6 is not below r(3) = 4,
    // returning 3. An n below 1 returns 1.
    int first = n < 1 ? 1 : n;
    while (first > 1 && r(first - 1) < r(first)) --first;
    return first;
}

double total_per_radian(const WilshAngles& angt, const WilshAngles& angd)
{
    const double rad = rec.constant.pi / 180.0;
    double total = 0.0;
    // A rectangle sum: each column's value times the width of its angle step from the previous
    // column, converted from degrees to radians.
    for (int j = 2; j <= wilsh_columns; ++j) total += angd(j) * (angt(j) - angt(j - 1)) * rad;
    return total;
}

void leg44_printout(const Leg44State& s)
{
    const auto& leg = rec.leg;
    const int istep = leg.istep;
    const double acc = rec.vdr.accur;
    const double degrees = 180.0 / rec.constant.pi;
    model::write_main_and_terminal("(/a,f7.2,a,f5.2,a)", {"   Results for l = ", leg.al, " ( r = ", leg.r, " fm)"});
    elastic_printout();
    // With ilab 2 the printout shows the laboratory frame only.
    const bool lab = leg.ilab != 0;
    for (int l = 1; l <= s.lnzmax; ++l) {
        const PartitionResults& p = results(s, l);
        // Partitions that stopped contributing before this trajectory are not printed.
        if (p.irstmax < istep) continue;
        const int dn = rec.leg4.isn(l), dz = rec.leg4.isz(l);
        model::write_main_and_terminal(
            "(a/a,i3,a,i3/a,f7.3,a)",
            {" Distribution in total kinetic energy loss, etc.",
             lab ? "  in lab system for deln = " : "  in center of mass  for deln = ", dn, " and delz = ", dz,
             "  with energy  resolution (FWHM) =", printed_resolution(s, l), " MeV"});
        model::write_main_and_terminal("(a)", {lab ? "  T_loss  Probability    <L>  thet_lab dsig_lab/dO/dT "
                                                   : "  T_loss  Probability    <L>    theta   dsig/dO/dT "});
        rt::write_free(unit_terminal, {" mnzmin(l),mnzmax(l) = ", p.bins.first, p.bins.last});
        rt::write_free(unit_terminal, {" mminmin(l),mmaxmax(l) = ", p.widest.first, p.widest.last});
        for (int m = p.bins.first; m <= p.bins.last; ++m) {
            // Skipped are bins with no angle at this trajectory and bins whose all-events density
            // is below acc/100; with acc = 1e-3 that cut is 1e-5.
            if (p.thetnz(m, istep) == 0.0 || p.pnzeall(m) < acc / 100.0) continue;
            const double theta = degrees * (lab ? p.thetnzlab(m, istep) : p.thetnz(m, istep));
            model::write_main_and_terminal("(f9.1,f10.4,f10.2,f10.2,e12.3)",
                                           {p.tnzloss(m), p.pnzeall(m), p.avmnztdis(m), theta,
                                            lab ? p.dsignzlab(m) : p.dsignz(m)});
        }
    }
}

void leg44_tabulate(Leg44State& s)
{
    const auto& leg = rec.leg;
    const int istep = leg.istep;
    // The first trajectory of each group of block_trajectories clears every block of every
    // quantity before filling its first column.
    if (istep % block_trajectories == 1)
        for (auto& quantity : s.table)
            for (TableBlock& b : quantity) b.clear();
    const int jcol = block_column(istep);
    for (int k = 1; k <= s.lout; ++k) {
        const Quantity q = s.outleg4[static_cast<std::size_t>(k - 1)];
        for (int l = 1; l <= s.lnzmax; ++l) {
            const PartitionResults& p = results(s, l);
            const int unit = partition_table_unit(s.istore[static_cast<std::size_t>(k - 1)] + l);
            // Titles are written before the irstmax test, so every table file gets one even if the
            // partition never contributes.
            if (istep == 1) title(unit, q, rec.leg4.isn(l), rec.leg4.isz(l), printed_resolution(s, l));
            if (p.irstmax < istep) continue;
            const PartitionSlots slots = selected_partition_slots(l);
            TableBlock& b = s.table[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(l - 1)];
            b.head(jcol, head_r) = leg.r;
            b.head(jcol, head_theta) = laboratory(q) ? leg.thetaellabdg : leg.thetaeldg;
            // The partition's share of the reaction cross section at this r, or zero when its slot
            // lies outside the probability table.
            b.head(jcol, head_dsigr) = slots.inside ? rec.leg4.pnz(slots.n, slots.m) * leg.dsigreacl : 0.0;
            for (int m = p.widest.first; m <= p.widest.last; ++m) {
                // Column 1 carries the losses and is rewritten by every trajectory of the group.
                b.table(1, m) = p.tnzloss(m);
                b.table(jcol, m) = value(p, q, m);
            }
        }
    }
    // A full group is written as soon as its last column is filled. The unfinished rest is left to
    // leg44_end_of_energy.
    if (jcol == block_last_column) write_blocks(s, istep, block_full);
}

bool leg44_end_of_energy(Leg44State& s)
{
    // If the last trajectory filled the last column, leg44_tabulate has already written that
    // group, so only a partial group is flushed here.
    if (s.ntab && block_column(s.last_istep) != block_last_column) write_blocks(s, s.last_istep, block_partial);
    model::write_free_main_and_terminal({std::string(48, '-')});
    for (int l = 1; l <= s.lnzmax; ++l) partition_totals(s, l);
    // A failing Wilczynski table ends the energy before the cross-section lines and before the
    // files are closed.
    if (s.wilczynski && !wilczynski_tables(s)) return false;

    const double sigcapt = rec.leg2.sigcapt, sig_reac = rec.leg.sig_reac;
    model::write_main_and_terminal("(/a,e12.4,a)", {" Total grazing cross section = ", sig_reac, "  mbarn"});
    model::write_main_and_terminal("(a,e12.4,a)", {" Total capture cross section = ", sigcapt, " mbarn"});
    // The reaction cross section is the capture cross section plus the grazing one.
    model::write_main_and_terminal("(a,e12.4,a)", {" Total reaction cross section = ", sigcapt + sig_reac, " mbarn"});
    model::write_free_main_and_terminal({" -------------------------------------------------"});
    rt::FText<40> name;
    name = rt::default_file_name(model::unit_energy_totals);
    rt::write(unit_terminal, "(a,/,a40)", {" Total kinetic energy distribution is stored in ", name});
    rt::write(unit_main, "(a,/,a40)", {" Total kinetic energy distribution stored in ", name});

    // The next energy of the run writes these files anew.
    rt::close(model::unit_energy_totals);
    for (int k = 1; k <= s.lout; ++k)
        for (int l = 1; l <= s.lnzmax; ++l) rt::close(partition_table_unit(s.istore[static_cast<std::size_t>(k - 1)] + l));
    return true;
}

} // namespace jobs
