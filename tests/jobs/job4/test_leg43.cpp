// Sub-job 3 of job type 4: the resolution and grid step of a partition, and
// one trajectory of real 16O + 208Pb records at E_cm = 90 MeV through the
// driver's steps and leg43_s: each partition's cross section per E* sums to
// its share w pnz ppscat of the trajectory weight, and a transfer
// partition's gamma law has the mean of its numerical density.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "dialogue/conventions.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/edist_support.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg43.hpp"
#include "model/records.hpp"
#include "reaction/nzdistri.hpp"
#include "program/job_fixture.hpp"
#include "subjob_job.hpp"
#include "support/capture_barrier.hpp"
#include "support/count.hpp"
#include "support/script.hpp"

namespace {

using edist_test::Grid;
using edist_test::TrajectoryDistTest;
using test_support::count;

TEST(Leg43Resolution, SigmaOfEachPartitionAndGridStep)
{
    constexpr double acc = 1e-4;
    struct Case {
        double tres;
        bool no_transfer;
        double delta; // 2.35482 sigma = FWHM
    };
    const Case cases[] = {
        {0.1, true, 0.2 / 2.35482},  // (0,0) below 0.2 MeV: 0.084932
        {0.1, false, 0.1 / 2.35482}, // the other partitions keep tres
        {0.3, true, 0.3 / 2.35482},  {2.0, false, 2.0 / 2.35482},
        {0.0, false, 0.2 / 2.35482}, // no resolution: 0.2 MeV for every partition
        {0.5 * acc, false, 0.2 / 2.35482}, {acc, false, acc / 2.35482}, // from the accuracy on, tres
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(jobs::leg43_delta(c.tres, c.no_transfer, acc), c.delta) << c.tres << " " << c.no_transfer;
    EXPECT_NEAR(jobs::leg43_delta(0.1, true, acc), 0.084932, 1e-6);

    // d = 2 acc^0.25 (sqrt(wid2) + delta) = 0.6 for sqrt(wid2) + delta = 3:
    // (int(6) + 1)/10.
    EXPECT_DOUBLE_EQ(jobs::loss_grid_step(acc, 2.5 * 2.5, 0.5), 0.7);
    EXPECT_DOUBLE_EQ(jobs::loss_grid_step(acc, 0.0, 0.5), 0.1 * (std::trunc(10 * 0.2 * 0.5) + 1));
    EXPECT_DOUBLE_EQ(jobs::loss_grid_step(acc, -4.0, 0.5), jobs::loss_grid_step(acc, 0.0, 0.5))
        << "a negative variance counts as 0";
    // A step whose tenths pass the int range (a resolution of 2147483648 MeV
    // at accuracy 0.01) saturates instead of overflowing into a negative step.
    for (const double tres : {2147483648.0, 1e300})
        EXPECT_DOUBLE_EQ(jobs::loss_grid_step(0.01, 0.0, jobs::leg43_delta(tres, false, 0.01)),
                         std::numeric_limits<int>::max() / 10.0)
            << tres;
}

class Leg43Trajectory : public TrajectoryDistTest {
protected:
    // The driver's steps of the current trajectory (origins chosen afresh).
    static void driver_steps()
    {
        auto& r = model::rec;
        auto& l4 = r.leg4;
        r.tot.irangen = r.tot.irangep = 0;
        int status = 0;
        l4.set_ranges(reaction::nzdistri_s(r.tot.irangen, r.tot.irangep, status));
        ASSERT_NE(status, reaction::nzdistri_fatal);
        jobs::leg4_partitions();
        jobs::leg4_moments00();
        jobs::leg4_cross_sections();
    }
};

TEST_F(Leg43Trajectory, CrossSectionPerEnergySumsToThePartitionsShare)
{
    trajectory(Depth::deeper);
    driver_steps();
    auto& r = model::rec;
    const int pairs[][2] = {{0, 0}, {1, 0}, {0, -1}, {-1, 0}};
    auto& s = jobs::leg43_state();
    s.fragment = jobs::Fragment::ejectile;
    s.tres = tres;
    s.lnzmax = 4;
    for (int l = 1; l <= 4; ++l) {
        r.leg4.isn(l) = pairs[l - 1][0];
        r.leg4.isz(l) = pairs[l - 1][1];
    }
    r.leg.istep = 1;
    r.leg.irstep = 0;
    test_support::no_capture_barrier();
    int nestep = 2, status = 0; // a later energy of the run: no dialogue
    jobs::leg43_s(nestep, status);
    ASSERT_EQ(status, jobs::leg_next) << terminal;
    EXPECT_EQ(r.leg.istep, 2);
    EXPECT_EQ(count(terminal, " CPU time for"), 4);
    EXPECT_EQ(count(terminal, "   You ordered  4 distributions\n"), 4);
    EXPECT_EQ(count(terminal, "  Calculates distribution in energy of ejectile "), 4);

    const double w = jobs::leg4_state().weight.factor;
    ASSERT_GT(w, 0.0);
    for (int l = 1; l <= 4; ++l) {
        SCOPED_TRACE(l);
        const int n = pairs[l - 1][0] + r.tot.irangen, m = pairs[l - 1][1] + r.tot.irangep;
        Grid g;
        g.imm = s.iml(l);
        g.mmmin = 1;
        g.mmmax = s.mnzmax(l);
        jobs::GridArray sig, sigapp;
        for (int i = 1; i <= jobs::n_grid; ++i) {
            g.eloss(i) = s.enzloss(l, i);
            sig(i) = s.signzetot(l, i);
            sigapp(i) = s.signzeapptot(l, i);
        }
        const double share = w * r.leg4.pnz(n, m) * r.leg.ppscat;
        ASSERT_GT(share, 0.0);
        // To the accuracy of the grid's quadrature of the phonon lines (its
        // outer steps double to several MeV): 1%.
        EXPECT_NEAR(edist_test::integral_of(g, sig, s.delel(l)) / share, 1.0, 1e-2);
        EXPECT_NEAR(edist_test::integral_of(g, sigapp, s.delel(l)) / share, 1.0, 1e-2);
        if (l == 1) continue;
        // A transfer partition has no events without transfer: the gamma
        // law's mean is the partition's mean, as the numerical density's.
        for (int i = 1; i <= jobs::n_grid; ++i) g.ppe(i) = s.pnze(l, i);
        const double mean = edist_test::moments_of(g, s.delel(l)).mean;
        for (int i = 1; i <= jobs::n_grid; ++i) g.ppe(i) = s.pnzeapp(l, i);
        EXPECT_NEAR(edist_test::moments_of(g, s.delel(l)).mean, mean, 0.02 * mean + 0.05);
        EXPECT_NEAR(mean, 0.5 * r.nzdis.eavdist(n, m) + r.inel.eavina, 0.02 * mean + 0.05);
    }
}

using Leg43Job = leg4_test::SubjobJob<3, &jobs::leg43_s>;

TEST_F(Leg43Job, RefusedAnswersAreRecordedBeforeTheirCheckAndReplayedAlike)
{
    const std::string answers = up_to_subjob("0 0")
                                    .fragment(3)
                                    .fragment(1)
                                    .largest_cross_sections("no")
                                    .partitions(1)
                                    .partition(0, -1)
                                    .resolution("-1")
                                    .resolution("0")
                                    .intermediate_results("maybe")
                                    .intermediate_results("no")
                                    .keep_energy()
                                    .end();
    const job_fixture::Finished f = finished_job(answers);
    ASSERT_EQ(f.status, 0) << f.terminal.substr(f.terminal.size() > 2000 ? f.terminal.size() - 2000 : 0);
    const std::string iq = dialogue::comment50("     !  1 = ejectile, 2 = recoil");
    const std::string tres = dialogue::comment50("    !energy resolution(FWHM) in MeV");
    const std::string inter = dialogue::comment50("    !  intermediate results");
    for (const std::string& record : {"    3" + iq, "    1" + iq, "-1.0000" + tres, " 0.0000" + tres, "may" + inter, "no " + inter})
        EXPECT_NE(f.rerun.find("\n" + record + "\n"), std::string::npos) << record << "\n" << f.rerun;
    EXPECT_EQ(count(f.terminal, " Try again\n"), 2);
    EXPECT_EQ(count(f.terminal, " If you have selected delta_N=delta_Z=0,\n"), 1);
    // No resolution above the accuracy: no resolution line in the table.
    const std::string table = job_fixture::read_file(dir_ / "FOR041.DAT");
    EXPECT_EQ(table.rfind(" Total excitation energy cross section of ejectile 15N  \n  with delta_N =   0 and delta_Z =  -1\n"
                          "  E*_b MeV  signze mb/MeV  signzeapptot mb/MeV\n",
                          0),
              0u)
        << table;
    EXPECT_FALSE(has("FOR061.DAT"));

    fresh_job();
    const job_fixture::Finished replay = finished_job(f.rerun);
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.main, f.main);
    EXPECT_EQ(job_fixture::read_file(dir_ / "FOR041.DAT"), table);
}

TEST_F(Leg43Job, AbandonedDialogueFinishesEveryEnergyOfTheRunWithoutOutput)
{
    test_support::Script script = up_to_subjob("5 95", "10");
    for (int k = 0; k < 6; ++k) script.line("x");
    const std::string answers = script.end();
    const job_fixture::Finished f = finished_job(answers);
    ASSERT_EQ(f.status, 0) << f.terminal.substr(f.terminal.size() > 2000 ? f.terminal.size() - 2000 : 0);
    EXPECT_EQ(count(f.terminal, " you must provide a number\n"), 6);
    EXPECT_EQ(count(f.rerun, "\nx"), 6) << "the typed lines, for the replay to give up alike\n" << f.rerun;
    EXPECT_EQ(count(f.main, "Total excitation energy"), 0);
    EXPECT_EQ(count(f.main, " Total reaction cross section"), 0);
    EXPECT_FALSE(has("FOR041.DAT"));
    EXPECT_EQ(count(job_fixture::read_file(dir_ / "FOR065.DAT"), "\n"), 2) << "one trajectory per energy";

    fresh_job();
    const job_fixture::Finished replay = finished_job(f.rerun);
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.main, f.main);
    EXPECT_EQ(count(replay.terminal, " you must provide a number\n"), 6);
}

} // namespace
