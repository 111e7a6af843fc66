// Sub-job 4 in whole jobs run in-process (16O + 208Pb, standard
// parameters, E_cm = 90 MeV), its kept state read after the job: the sums
// against the distributions they integrate, the kinematics of the real
// partitions against textbook binary kinematics, the radial factor against
// S(r), the abandoned dialogue and the sr/rad question at every energy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../program/leg_support.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/job3/leg3.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg44.hpp"
#include "../routine_job.hpp"
#include "support/count.hpp"

namespace {

using job_fixture::SteppingClock;
using model::rec;
using test_support::count;
using test_support::Script;

// Job type 4 at 90 MeV up to the sub-job menu, sub-job 4 chosen.
Script up_to_subjob(const std::string& ecm = "90", const std::string& excitation = "0 0")
{
    Script s;
    s.opening().partners().standard().no_output().inelastic().energy(ecm).job_type(4).excitation(excitation);
    if (excitation != "0 0") s.allowed_time();
    return s.results_system().subjob(4);
}

Script three_partitions()
{
    return Script().largest_cross_sections("no").partitions(3).partition(0, 0).partition(1, 0).partition(0, -1);
}

class Leg44Job : public job_fixture::RoutineJob<4, &jobs::leg4_s, jobs::subjob_kinetic, &jobs::leg44_s> {
protected:
    // The end of the job's terminal output, for a failure's message.
    std::string terminal_tail() const { return terminal_.substr(terminal_.size() > 2000 ? terminal_.size() - 2000 : 0); }
    SteppingClock clock_ {0.01};
};

// The integral of a column of partition p's totals with the grid's
// Simpson weights, outward from the centre, with which the distributions
// are normalised within the partition.
double simpson_integral(const jobs::PartitionResults& p, const jobs::BinArray& column)
{
    double integral = 0.0;
    jobs::GridWalk down(p.delel), up(p.delel);
    for (int m = p.iml - 1; m >= 1; --m) integral += down.weight(p.iml - m) * column(m);
    for (int m = p.iml; m <= jobs::leg44_bins; ++m) integral += up.weight(m - p.iml) * column(m);
    return integral;
}

TEST_F(Leg44Job, SumsIntegrateToTheCrossSectionOfEachPartition)
{
    const std::string answers = up_to_subjob() + Script().leg44_wilczynski("no").leg44_output("no").leg44_names() +
                                three_partitions() + Script().leg44_resolution("1 -20").leg44_minimum_angle("-10")
                                                         .keep_energy()
                                                         .end();
    ASSERT_EQ(job(answers, clock_), 0) << terminal_tail();
    const jobs::Leg44State& s = jobs::leg44_state();
    ASSERT_EQ(s.lnzmax, 3);
    for (int l = 1; l <= 3; ++l) {
        SCOPED_TRACE(l);
        const jobs::PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        ASSERT_GT(p.sig, 0.0);
        ASSERT_LT(p.widest.first, p.widest.last);
        // Every partition to the accuracy, (0,0) too, whose points hold the
        // means over their cells.
        EXPECT_NEAR(simpson_integral(p, p.signzetot), p.sig, 1e-3 * p.sig);
    }
    // The radial factor of the last trajectory: S(r)/(2 pi).
    EXPECT_NEAR(s.dsigdr, leg_test::s_of_r(s.rstep(s.last_istep)) / (2.0 * rec.constant.pi), 1e-10 * s.dsigdr);
    // The totals of the energy on FOR095.DAT, one row per positive bin.
    const std::string totals = test_support::read_file(dir_ / "FOR095.DAT");
    int rows = 0;
    for (const jobs::PartitionResults& p : s.part)
        for (int m = p.total_rows.first; m <= p.total_rows.last; ++m)
            rows += p.signzetot(m) > 0.0 || p.signzeapptot(m) > 0.0 ? 1 : 0;
    EXPECT_EQ(count(totals, "\n"), rows);
}

TEST_F(Leg44Job, BothColumnsHoldTheSameEventsWithAnglesAsked)
{
    // With the mean angular momenta and angles asked for, whose bins are
    // trimmed where the angular momentum is unreliable, the totals per MeV
    // of loss still hold every event of the partition: the numerical and
    // the approximate (gamma-law) column integrate to its cross section,
    // for (0,0) both without the elastic events (16O + 208Pb at 90 MeV: the
    // (0,0) peak of 29 mb/MeV at zero loss would be the elastic one).  Every
    // bin either column fills lies in the rows of FOR095.
    const std::string answers = up_to_subjob() +
                                Script()
                                    .leg44_wilczynski("no")
                                    .leg44_output("yes")
                                    .leg44_names({"mavdis", "scatang"})
                                    .leg44_tables("no") +
                                three_partitions() +
                                Script().leg44_resolution("1 -20").leg44_minimum_angle("-10").keep_energy().end();
    ASSERT_EQ(job(answers, clock_), 0) << terminal_tail();
    const jobs::Leg44State& s = jobs::leg44_state();
    ASSERT_EQ(s.lnzmax, 3);
    for (int l = 1; l <= 3; ++l) {
        SCOPED_TRACE(l);
        const jobs::PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        ASSERT_GT(p.sig, 0.0);
        EXPECT_NEAR(simpson_integral(p, p.signzeapptot), p.sig, 1e-3 * p.sig);
        EXPECT_NEAR(simpson_integral(p, p.signzetot), p.sig, 1e-3 * p.sig);
        double numerical_near_zero = 0.0, approximate_near_zero = 0.0;
        for (int m = 1; m <= jobs::leg44_bins; ++m) {
            const bool filled = p.signzetot(m) > 0.0 || p.signzeapptot(m) > 0.0;
            if (filled) {
                EXPECT_TRUE(m >= p.total_rows.first && m <= p.total_rows.last) << m;
            }
            if (std::fabs(p.tnzloss(m)) > 1.0) continue;
            numerical_near_zero = std::max(numerical_near_zero, p.signzetot(m));
            approximate_near_zero = std::max(approximate_near_zero, p.signzeapptot(m));
        }
        // Near zero loss neither column of (0,0) holds the elastic peak.
        if (l == 1) {
            EXPECT_NEAR(approximate_near_zero, numerical_near_zero, 0.05 * p.sig) << "largest value within 1 MeV of 0";
        }
    }
}

// The values of the " Total cross section = " lines that close the angular
// distributions on the terminal, in order.
std::vector<double> angular_totals(const std::string& terminal)
{
    std::vector<double> totals;
    const std::string head = " Angular distribution integrated over energy loss >", total = " Total cross section = ";
    for (std::size_t at = terminal.find(head); at != std::string::npos; at = terminal.find(head, at + 1)) {
        const std::size_t t = terminal.find(total, at);
        if (t == std::string::npos) break;
        std::string number = terminal.substr(t + total.size(), 12);
        std::replace(number.begin(), number.end(), 'D', 'E');
        totals.push_back(std::stod(number));
    }
    return totals;
}

TEST_F(Leg44Job, AngularTotalIsTheCrossSectionAboveTheLossCut)
{
    // Cut at 8 MeV of loss: the angular distribution of a partition holds
    // only its cross section above the cut.
    const double ecut = 8.0;
    const std::string answers = up_to_subjob() + Script().leg44_wilczynski("yes").leg44_output("no").leg44_names() +
                                three_partitions() + Script().leg44_resolution("1 8").leg44_minimum_angle("-10")
                                                         .leg44_per_radian("sr")
                                                         .keep_energy()
                                                         .end();
    ASSERT_EQ(job(answers, clock_), 0) << terminal_tail();
    const jobs::Leg44State& s = jobs::leg44_state();
    ASSERT_EQ(s.lnzmax, 3);
    const std::vector<double> totals = angular_totals(terminal_);
    ASSERT_EQ(totals.size(), 3u);
    // The transfer partitions; the loss totals of (0,0) keep only angles
    // beyond the minimum angle, its angular distribution every angle.
    for (int l = 2; l <= 3; ++l) {
        SCOPED_TRACE(l);
        const jobs::PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        double above = 0.0, at_cut = 0.0;
        jobs::GridWalk down(p.delel), up(p.delel);
        const auto add = [&](int m, double w) {
            if (p.tnzloss(m) > ecut) above += w * p.signzetot(m);
            if (std::fabs(p.tnzloss(m) - ecut) <= 1.0) at_cut = std::max(at_cut, p.signzetot(m));
        };
        for (int m = p.iml - 1; m >= 1; --m) add(m, down.weight(p.iml - m));
        for (int m = p.iml; m <= jobs::leg44_bins; ++m) add(m, up.weight(m - p.iml));
        ASSERT_GT(above, 0.0);
        // The smoothing over angles and the angular sum keep 93-94 % of the
        // uncut cross section of these partitions (cut -20: 80.3 of 85.5 mb,
        // 35.9 of 38.4 mb), so 8 % of the total; and the table sums rows at
        // whole MeV of loss strictly above the cut, each standing for 1 MeV:
        // half a row of the density at the cut is missing or added.
        EXPECT_NEAR(totals[static_cast<std::size_t>(l - 1)], above, 0.08 * above + 0.5 * at_cut);
    }
}

TEST_F(Leg44Job, AnglesOfRealPartitionsFollowBinaryKinematics)
{
    const std::string answers = up_to_subjob() + Script().leg44_wilczynski("no").leg44_output("no").leg44_names({"dsigde"}).leg44_tables("no") +
                                Script().largest_cross_sections("no").partitions(2).partition(1, 0).partition(0, -1) +
                                Script().leg44_resolution("1 -20").keep_energy().end();
    ASSERT_EQ(job(answers, clock_), 0);
    const jobs::Leg44State& s = jobs::leg44_state();
    const double e = rec.ecm.ecm;
    int checked = 0;
    for (int l = 1; l <= 2; ++l) {
        const jobs::PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        const int i = std::min(p.irstmax, s.last_istep);
        const double da = rec.leg4.isn(l) + rec.leg4.isz(l);
        // Masses of the exit channel: projectile-like and target-like fragments.
        const double ma = rec.za.aa + da, mA = rec.za.aaa - da;
        for (int m = p.bins.first; m <= p.bins.last; ++m) {
            const double theta = p.thetnz(m, i);
            if (theta == 0.0 || std::fabs(std::sin(theta)) < 1e-3) continue;
            // Velocity of the c.m. over the fragment's c.m. velocity.
            const double ef = e - p.tnzloss(m);
            const double tau = std::sqrt(rec.za.aa * ma / (rec.za.aaa * mA) * e / ef);
            const auto lab = [tau](double t) { return std::atan2(std::sin(t), tau + std::cos(t)); };
            EXPECT_NEAR(p.thetnzlab(m, i), lab(theta), 1e-9) << m;
            // dOmega_cm/dOmega_lab by a central difference.
            const double h = 1e-5;
            const double dlab = (lab(theta + h) - lab(theta - h)) / (2.0 * h);
            const double jacobian = std::sin(theta) / (std::sin(lab(theta)) * dlab);
            // The laboratory cross section of the last trajectory is not kept
            // per trajectory: compare the trajectory's ratio where both are set.
            if (p.dsignz(m) != 0.0 && i == s.last_istep) {
                EXPECT_NEAR(p.dsignzlab(m) / p.dsignz(m), std::fabs(jacobian), 1e-6 * std::fabs(jacobian)) << m;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 5);
    EXPECT_GT(s.angle_calls, 0);
}

TEST_F(Leg44Job, FilesLeftOpenByJobTypeThreeStartAfresh)
{
    // Job type 3 (option 1, one table) writes the totals and the first
    // table; the next run of the same job, sub-job 4 with one partition and
    // one table, writes both files from their start.
    const jobs::LegRoutine previous = jobs::set_leg_routine(3, &jobs::leg3_s);
    Script s;
    s.opening().partners().standard().no_output().inelastic().energy("90").job_type(3).excitation().results_system();
    s.leg3(1).leg3_output("no").leg3_names({"mavdis"}).leg3_tables("yes").keep_energy().new_run();
    const std::string answers = s + up_to_subjob().text().substr(Script().opening().text().size()) +
                                Script().leg44_wilczynski("no").leg44_output("yes").leg44_names({"mavdis"})
                                    .leg44_tables("yes")
                                    .largest_cross_sections("no")
                                    .partitions(1)
                                    .partition(1, 0)
                                    .leg44_resolution("1 -20")
                                    .keep_energy()
                                    .end();
    const int status = job(answers, clock_);
    jobs::set_leg_routine(3, previous);
    ASSERT_EQ(status, 0) << terminal_tail();
    // Only the rows of the partition's energy totals, no header of job type 3.
    const std::string totals = test_support::read_file(dir_ / "FOR095.DAT");
    EXPECT_EQ(totals.find("teloss"), std::string::npos) << totals.substr(0, 300);
    EXPECT_GT(count(totals, "\n"), 0);
    // The partition's first table holds its own block only, headed (1,0).
    const std::string table = test_support::read_file(dir_ / "FOR021.DAT");
    const std::string heading = " Distributions in total kinetic energy loss for each trajectory\n";
    EXPECT_EQ(table.rfind(heading + "  for deln =   1 and delz =   0\n", 0), 0u) << table.substr(0, 300);
    EXPECT_EQ(count(table, heading), 1)
        << table.substr(0, 300);
}

TEST_F(Leg44Job, AbandonedDialogueEndsEveryEnergyWithoutOutput)
{
    // Six unreadable resolutions in a three-energy excitation function: every
    // energy ends at its first trajectory, nothing is written by the sub-job.
    const std::string answers = up_to_subjob("90", "5 100") + Script().leg44_wilczynski("no").leg44_output("no").leg44_names() +
                                Script().largest_cross_sections("no").partitions(1).partition(1, 0) +
                                Script().line("x").line("x").line("x").line("x").line("x").line("x").end();
    ASSERT_EQ(job(answers, clock_), 0) << terminal_tail();
    EXPECT_EQ(count(terminal_, " you must provide two numbers\n"), 6);
    EXPECT_EQ(count(terminal_, "  Calculating for r = "), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "FOR095.DAT"));
    EXPECT_EQ(count(main_output(), " Total kinetic energy loss cross section"), 0);
}

} // namespace
