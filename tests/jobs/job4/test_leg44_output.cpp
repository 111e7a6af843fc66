// The output of sub-job 4 on small synthetic fixtures: the table blocks of
// partitions that stop at different trajectories, the 300th trajectory,
// the trajectory selection of the Wilczynski tables, the units of the
// tables of ten partitions and the angular distribution file; and the
// small rules (units, resolution, the per-radian total).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "jobs/distributions/distgrid.hpp"
#include "jobs/job4/leg44.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

using model::rec;
using test_support::count;

TEST(Leg44Units, WilczynskiTablesNeverShareAFileWithAnotherOutput)
{
    // Partition l: c.m. 2 l + 78, laboratory 2 l + 79; W streams where the
    // number belongs to the yrast/capture tables, 90-96, the main output
    // or the collective-state file.
    const char* expected[10][2] = {
        {"FOR080.DAT", "FOR081.DAT"},   {"FOR082.DAT", "FOR083.DAT"},   {"FOR084.DAT", "FOR085.DAT"},
        {"FOR086.DAT", "FOR087.DAT"},   {"FOR088W.DAT", "FOR089W.DAT"}, {"FOR090W.DAT", "FOR091W.DAT"},
        {"FOR092W.DAT", "FOR093W.DAT"}, {"FOR094W.DAT", "FOR095W.DAT"}, {"FOR096W.DAT", "FOR097.DAT"},
        {"FOR098W.DAT", "FOR099W.DAT"}};
    std::set<int> units;
    for (int l = 1; l <= 10; ++l) {
        for (int lab = 0; lab <= 1; ++lab) {
            const int u = model::wilczynski_partition_unit(l, lab == 1);
            EXPECT_EQ(rt::default_file_name(u), expected[l - 1][lab]) << l << ' ' << lab;
            units.insert(u);
        }
    }
    EXPECT_EQ(units.size(), 20u);
    for (int other : {model::unit_energy_totals, model::unit_angular_distribution, model::unit_main,
                      model::unit_be23, model::unit_yrast, model::unit_capture})
        EXPECT_EQ(units.count(other), 0u) << other;
}

TEST(Leg44Rules, FinalIncreasingRunAndPerRadianTotal)
{
    struct {
        std::vector<double> r;
        int first;
    } const cases[] = {
        {{10, 11, 12, 13}, 1}, {{10, 11, 12, 9, 10, 11, 12}, 4}, {{10, 11, 11}, 3}, {{10}, 1}, {{}, 1},
        {{12, 11, 10}, 3},
    };
    for (const auto& c : cases) {
        jobs::WilshRadii r {};
        for (std::size_t i = 0; i < c.r.size(); ++i) r(static_cast<int>(i) + 1) = c.r[i];
        EXPECT_EQ(jobs::final_increasing_run(r, static_cast<int>(c.r.size())), c.first) << c.r.size();
    }

    // A distribution of 2 mb/rad over columns 0..180 degrees: 2 pi mb.
    model::reset_job();
    rec.constant.pi = std::numbers::pi;
    jobs::WilshAngles angt {}, angd {};
    for (int j = 1; j <= jobs::wilsh_columns; ++j) {
        angt(j) = j - 1.0;
        angd(j) = 2.0;
    }
    EXPECT_NEAR(jobs::total_per_radian(angt, angd), 2.0 * std::numbers::pi, 1e-12);
}

TEST(Leg44Rules, ResolutionOfEachPartition)
{
    model::reset_job();
    rec.vdr.accur = 1e-4;
    rec.leg4.isn(1) = 0;
    rec.leg4.isz(1) = 0;
    rec.leg4.isn(2) = 1;
    rec.leg4.isz(2) = 0;
    jobs::Leg44State& s = jobs::leg44_state();
    struct {
        double tres, used00, used10, printed00, printed10;
    } const cases[] = {
        {0.1, 0.2, 0.1, 0.2, 0.1},     // (0,0) raised to 0.2, the others keep theirs
        {0.0, 0.2, 0.2, 0.2, 0.0},     // below acc: 0.2 for all, printed as entered
        {1.0, 1.0, 1.0, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        s.tres = c.tres;
        EXPECT_EQ(jobs::partition_resolution(s, 1), c.used00) << c.tres;
        EXPECT_EQ(jobs::partition_resolution(s, 2), c.used10) << c.tres;
        EXPECT_EQ(jobs::printed_resolution(s, 1), c.printed00) << c.tres;
        EXPECT_EQ(jobs::printed_resolution(s, 2), c.printed10) << c.tres;
    }
    // The grid step: acc 1e-4, w = 2 MeV, tres 1 MeV: 0.48493 -> 0.5 MeV.
    EXPECT_DOUBLE_EQ(jobs::loss_grid_step(1e-4, 4.0, 1.0 / 2.35482), 0.5);
    EXPECT_DOUBLE_EQ(jobs::loss_grid_step(1e-4, -1.0, 1.0 / 2.35482), 0.1); // negative variance: w = 0
    // Tenths of a step beyond the int range saturate (no overflow).
    EXPECT_DOUBLE_EQ(jobs::loss_grid_step(0.01, 0.0, 1e300), std::numeric_limits<int>::max() / 10.0);
}

// The trim of a partition's bins by their mean angular-momentum loss, on
// ten bins at losses 1..10 MeV of a trajectory with l = 10: a bin whose
// mean leaves the orbit less than 0.1 hbar, or whose density is below
// abserr/(l + 1), is unreliable; below the partition's mean excitation it
// moves the first bin kept past it, above it ends the bins kept below it,
// at the mean itself it does neither; bins without density are passed
// over.  The means of the bins left out read 0.
TEST(Leg44Rules, TrimByAngularMomentum)
{
    struct Bin {
        int m;
        double avm;     // mean angular-momentum loss [hbar]
        double density; // pnzeall [1/MeV]
    };
    struct Case {
        const char* what;
        double eavp;     // the partition's mean excitation [MeV]
        double abserr;
        std::vector<Bin> changed; // bins other than avm 1, density 1
        jobs::BinRange kept;
    };
    const Case cases[] = {
        {"all reliable", 5.0, 0.0, {}, {1, 10}},
        {"one below the mean", 5.0, 0.0, {{2, 9.95, 1.0}}, {3, 10}},
        {"one above the mean", 5.0, 0.0, {{8, 9.95, 1.0}}, {1, 7}},
        {"one at the mean", 5.0, 0.0, {{5, 9.95, 1.0}}, {1, 10}},
        {"a density below abserr/(l + 1)", 5.0, 1.1, {{9, 1.0, 0.05}}, {1, 8}},
        {"no density: passed over", 5.0, 0.0, {{3, 9.95, 0.0}}, {1, 10}},
        {"every bin: none kept", 5.5, 0.0,
         {{1, 9.95, 1.0}, {2, 9.95, 1.0}, {3, 9.95, 1.0}, {4, 9.95, 1.0}, {5, 9.95, 1.0}, {6, 9.95, 1.0}},
         {6, 5}},
    };
    const double saved_al = rec.leg.al;
    rec.leg.al = 10.0;
    const auto p = std::make_unique<jobs::PartitionResults>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jobs::GridArray eloss {}, avmtdis {};
        p->pnzeall.fill(0.0);
        p->avmnztdis.fill(-1.0);
        std::vector<double> avm(11, 1.0);
        for (int m = 1; m <= 10; ++m) {
            eloss(m) = m;
            p->pnzeall(m) = 1.0;
        }
        for (const Bin& b : c.changed) {
            avm[static_cast<std::size_t>(b.m)] = b.avm;
            p->pnzeall(b.m) = b.density;
        }
        for (int m = 1; m <= 10; ++m) avmtdis(m) = avm[static_cast<std::size_t>(m)] * p->pnzeall(m);
        const jobs::BinRange kept = jobs::trim_by_angular_momentum(*p, eloss, avmtdis, c.abserr, c.eavp, {1, 10});
        EXPECT_EQ(kept.first, c.kept.first);
        EXPECT_EQ(kept.last, c.kept.last);
        for (int m = 1; m <= 10; ++m) {
            if (p->pnzeall(m) == 0.0) continue;
            const bool in = m >= kept.first && m <= kept.last;
            if (in) {
                EXPECT_DOUBLE_EQ(p->avmnztdis(m), avm[static_cast<std::size_t>(m)]) << m;
            } else {
                EXPECT_EQ(p->avmnztdis(m), 0.0) << m;
            }
        }
    }
    rec.leg.al = saved_al;
}

class Leg44Output : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.enter();
        model::reset_job();
        rt::reset_units();
        rt::capture_stdout(&terminal_);
        rec.constant.pi = std::numbers::pi;
        rec.vdr.accur = 1e-4;
        rec.ecm.ecm = 90.0;
        rec.angdis.deltet = 3.0;
        rec.capt.runmode = "auto ";
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        rt::reset_units();
        scratch_.leave();
    }
    std::string file(const std::string& name) { return test_support::read_file(scratch_.path() / name); }
    bool has(const std::string& name) { return std::filesystem::exists(scratch_.path() / name); }

    // Partitions (l, l - 1) for l = 1..n, every one on bins 1..5.
    jobs::Leg44State& partitions(int n)
    {
        jobs::Leg44State& s = jobs::leg44_state();
        s.lnzmax = n;
        s.tres = 1.0;
        for (int l = 1; l <= n; ++l) {
            rec.leg4.isn(l) = l;
            rec.leg4.isz(l) = l - 1;
        }
        jobs::leg44_start_energy(s);
        for (int l = 1; l <= n; ++l) {
            jobs::PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
            p.widest = {1, 5};
            p.total_rows = {1, 5};
            for (int m = 1; m <= 5; ++m) p.tnzloss(m) = m - 1.0;
        }
        return s;
    }

    // Trajectories 1..last tabulated, partition l stopping after stop[l-1].
    void tabulate(jobs::Leg44State& s, int last, std::initializer_list<int> stops)
    {
        for (int i = 1; i <= last; ++i) {
            rec.leg.istep = i;
            rec.leg.r = 10.0 + 0.1 * i;
            s.rstep(i) = rec.leg.r;
            s.last_istep = i;
            int l = 1;
            for (int stop : stops) {
                jobs::PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
                if (i > stop && p.irstmax >= i) p.irstmax = i - 1;
                for (int m = 1; m <= 5; ++m) p.pnze(m) = p.irstmax >= i ? 0.1 * m : 0.0;
                ++l;
            }
            jobs::leg44_tabulate(s);
        }
        for (jobs::PartitionResults& p : s.part)
            if (p.irstmax == jobs::leg44_max_istep) p.irstmax = last;
    }

    test_support::ScratchDir scratch_ {"leg44output"};
    std::string terminal_;
};

const std::string dash_line = " " + std::string(64, '-') + "\n";

// The number of columns of the last block's r row.
int last_block_columns(const std::string& table)
{
    const auto at = table.rfind("\n      r   ");
    const auto end = table.find('\n', at + 1);
    return static_cast<int>((end - at - 11) / 11);
}

TEST_F(Leg44Output, BlocksOfPartitionsStoppingAt44And25InAnEnergyOf47)
{
    jobs::Leg44State& s = partitions(3);
    s.ntab = true;
    s.lout = 1;
    s.leg4out = 1;
    s.outleg4[0] = jobs::Quantity::edist;
    s.istore[0] = 20;
    tabulate(s, 47, {44, 25, 300});
    ASSERT_TRUE(jobs::leg44_end_of_energy(s));

    const std::string p44 = file("FOR021.DAT"), p25 = file("FOR022.DAT"), p47 = file("FOR023.DAT");
    EXPECT_EQ(count(p44, "\n      r   "), 5);
    EXPECT_EQ(count(p44, dash_line), 4); // four full blocks
    EXPECT_EQ(last_block_columns(p44), 4);   // trajectories 41..44
    EXPECT_EQ(count(p25, "\n      r   "), 3); // 21..25 written at the 30th, nothing after
    EXPECT_EQ(count(p25, dash_line), 3);
    EXPECT_EQ(last_block_columns(p25), 5);
    EXPECT_EQ(count(p47, "\n      r   "), 5);
    EXPECT_EQ(last_block_columns(p47), 7);
    EXPECT_EQ(count(p44, "  for deln =   1 and delz =   0\n     with   1.000 MeV energy resolution (FWHM)\n"), 1);
}

TEST_F(Leg44Output, The300thTrajectoryLeavesNothingForTheEnd)
{
    jobs::Leg44State& s = partitions(1);
    s.ntab = true;
    s.lout = 1;
    s.leg4out = 1;
    s.outleg4[0] = jobs::Quantity::mavdis;
    s.istore[0] = 20;
    tabulate(s, 300, {300});
    ASSERT_TRUE(jobs::leg44_end_of_energy(s));
    const std::string t = file("FOR021.DAT");
    EXPECT_EQ(count(t, "\n      r   "), 30);
    EXPECT_EQ(count(t, dash_line), 30);
    EXPECT_EQ(last_block_columns(t), 10);
}

TEST_F(Leg44Output, TenPartitionsInBothSystems)
{
    // Five trajectories, r decreasing from the 2nd to the 3rd: the tables
    // use trajectories 3..5 and say so; partition 10 has no trajectory.
    rec.leg.ilab = 2;
    jobs::Leg44State& s = partitions(10);
    s.wilczynski = true;
    s.ecut = -20.0;
    const double r[] = {10.0, 10.5, 10.2, 10.4, 10.6};
    for (int i = 1; i <= 5; ++i) {
        s.rstep(i) = r[i - 1];
        s.radial.s_over_2pi(i) = 1.0; // steps in r of 1 mb/fm
    }
    s.radial.n = 5;
    s.last_istep = 5;
    for (int l = 1; l <= 10; ++l) {
        jobs::PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        p.irstmax = l == 10 ? 0 : 5;
        for (int i = 1; i <= 5; ++i) {
            for (int m = 1; m <= 5; ++m) {
                p.thetnz(m, i) = (40.0 + 10.0 * i + m) * std::numbers::pi / 180.0;
                p.thetnzlab(m, i) = (35.0 + 10.0 * i + m) * std::numbers::pi / 180.0;
                p.pscat(m, i) = 1.0 + l;
            }
        }
        p.signzetot(2) = 1.0;
    }
    rt::set_stdin_text("sr\n");
    ASSERT_TRUE(jobs::leg44_end_of_energy(s));
    rt::close_files();

    EXPECT_EQ(count(terminal_, " You entered in KOPRI PATCHES :\n"), 9);
    EXPECT_EQ(count(terminal_, " No trajectories for partition"), 1);
    for (const char* f : {"FOR080.DAT", "FOR081.DAT", "FOR087.DAT", "FOR088W.DAT", "FOR089W.DAT", "FOR094W.DAT",
                          "FOR095W.DAT", "FOR096W.DAT", "FOR097.DAT"}) {
        ASSERT_TRUE(has(f)) << f;
        EXPECT_EQ(file(f).find('\n'), 72u) << f; // the table header (6e12.4)
    }
    EXPECT_FALSE(has("FOR098W.DAT"));
    EXPECT_FALSE(has("FOR088.DAT"));

    // The totals file holds the rows only, the angular distribution file the
    // records of the printout in order: per partition c.m., then laboratory.
    const std::string totals = file("FOR095.DAT");
    std::string rows;
    for (int l = 1; l <= 10; ++l) rows += "    1.0     1.0000D+00     0.0000D+00\n";
    EXPECT_EQ(totals, rows);
    std::istringstream main(file("FOR098.DAT"));
    std::string expected96, line;
    std::string frames;
    bool in_block = false;
    while (std::getline(main, line)) {
        if (line.find("dsig_cm/dO (mb/sr)") != std::string::npos || line.find("dsig_lab/dO (mb/sr)") != std::string::npos) {
            frames += line.find("_cm") != std::string::npos ? 'c' : 'l';
            in_block = true;
            continue;
        }
        if (line.rfind(" Total cross section", 0) == 0) in_block = false;
        if (in_block) expected96 += line + "\n";
    }
    EXPECT_EQ(frames, "clclclclclclclclcl");
    EXPECT_FALSE(expected96.empty());
    EXPECT_EQ(file("FOR096.DAT"), expected96);
}

TEST_F(Leg44Output, PartitionOutsideTheArraysOrBelowTheThresholdComputesAndAddsNothing)
{
    // Origins of the energy at slot 3: dN = -5 lies outside the arrays;
    // (1,0) inside but of probability 0.
    rec.tot.irangen = 3;
    rec.tot.irangep = 3;
    jobs::Leg44State& s = jobs::leg44_state();
    s.lnzmax = 2;
    s.tres = 1.0;
    rec.leg4.isn(1) = -5;
    rec.leg4.isz(1) = 0;
    rec.leg4.isn(2) = 1;
    rec.leg4.isz(2) = 0;
    jobs::leg44_start_energy(s);
    rec.leg.istep = 1;
    rec.leg.ppscat = 1.0;
    jobs::OrbitEntrance entrance(rec.leg.al);
    for (int l = 1; l <= 2; ++l) jobs::leg44_partition(s, l, entrance);
    jobs::leg44_sums(s, 10.0);
    for (int l = 1; l <= 2; ++l) {
        const jobs::PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        EXPECT_EQ(p.irstmax, 0) << l;
        EXPECT_EQ(p.sig, 0.0) << l;
        EXPECT_EQ(p.widest.last, 1) << l; // no bin met
    }
    EXPECT_EQ(count(terminal_, "   You ordered  2 distributions\n"), 2);
    EXPECT_EQ(count(terminal_, "    distribution in energy for deln = "), 2);
    EXPECT_EQ(count(terminal_, " eloss = "), 0);
}

TEST_F(Leg44Output, NoPartitionStillEndsTheEnergy)
{
    jobs::Leg44State& s = partitions(0);
    s.wilczynski = true;
    rt::set_stdin_text("rad\n");
    ASSERT_TRUE(jobs::leg44_end_of_energy(s));
    rt::close_files();
    EXPECT_EQ(count(file("FOR098.DAT"), " Total reaction cross section = "), 1);
    EXPECT_EQ(count(file("FOR098.DAT"), " Total kinetic energy loss cross section"), 0);
    EXPECT_FALSE(has("FOR096.DAT"));
}

} // namespace
