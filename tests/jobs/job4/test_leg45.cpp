// Sub-job 5 of job type 4: the TKE grid of an energy, the Q-value shift of
// a partition, the rows of synthetic trajectories (each gamma law times the
// bin step sums to the partition's probability, the no-transfer peak at
// TKE = E - eav00, the elastic bin's share), the end-of-energy tables
// without accepted partitions, a narrower second trajectory, and the
// resolution's rerun record in a whole job.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "jobs/common/legs.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg45.hpp"
#include "leg4_support.hpp"
#include "model/records.hpp"
#include "program/job_fixture.hpp"
#include "subjob_job.hpp"
#include "support/count.hpp"

namespace {

using test_support::count;

TEST(Leg45Grid, BinsOfTheEnergyAndTheElasticBin)
{
    struct Case {
        double e, ebar, reached;
        double tkemin, tkemax; // [MeV]
        int elastic_bin;       // 0: none
    };
    // tkemax = 10 int(0.11 E + 0.1), or the next multiple of 10 MeV at or
    // above the TKE the partitions reach where that lies higher; tkemin =
    // 10 int(0.065 ebar); 100 bins.
    const Case cases[] = {
        {250.0, 200.0, 250.0, 130.0, 270.0, 85}, // T_85 = 248.79, T_86 = 250.20
        {80.9, 100.0, 0.0, 60.0, 80.0, 0},       // T_100 + delt = 80.2 below E
        {80.9, 100.0, 80.9, 60.0, 90.0, 69},     // the grid's top above E: T_69 = 80.61, T_70 = 80.91
        {80.0, 75.0, 101.1, 40.0, 110.0, 57},    // T_57 = 79.60, T_58 = 80.30
        {90.0, 75.0, 100.0, 40.0, 100.0, 83},    // T_84 = 90.30 the first above E
        {90.0, 75.0, 100.01, 40.0, 110.0, 71},   // T_71 = 89.49, T_72 = 90.20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.e) + " MeV, reaching " + std::to_string(c.reached) + " MeV");
        const jobs::TkeGrid g = jobs::tke_grid(c.e, c.ebar, c.reached);
        EXPECT_EQ(g.tkemin, c.tkemin);
        EXPECT_EQ(g.tkemax, c.tkemax);
        EXPECT_DOUBLE_EQ(g.delt, (c.tkemax - c.tkemin) / 99.0);
        EXPECT_EQ(g.elastic_bin, c.elastic_bin);
        if (g.elastic_bin > 0) {
            EXPECT_LE(g.t(g.elastic_bin), c.e);
            EXPECT_GT(g.t(g.elastic_bin + 1), c.e);
        }
    }
    const jobs::TkeGrid g = jobs::tke_grid(250.0, 200.0, 250.0);
    EXPECT_NEAR(g.t(85), 248.79, 0.005);
    EXPECT_NEAR(g.t(86), 250.20, 0.005);
    EXPECT_NEAR(250.0 - g.t(85), 1.21, 0.005);
    // Far below the barrier the grid has no bins.
    EXPECT_FALSE(jobs::tke_grid(30.0, 75.0, 33.0).usable());
    EXPECT_FALSE(jobs::tke_grid(50.0, 100.0, 55.0).usable());
}

// The largest TKE the partitions of the energy's ranges reach: E less the
// smallest loss shift S (the pick-up of every neutron and proton the ranges
// allow, Q = -S), plus n sigma of the resolution with exp(-n^2/2) = acc.
TEST(Leg45Grid, TkeTheEnergysPartitionsReach)
{
    auto& rec = model::rec;
    rec.q = {-4.251, 4.251, -0.462, 0.462}; // qns, qnp, qps, qpp [MeV] (16O + 208Pb)
    rec.ecm.ecm = 80.0;
    struct Case {
        int nmin, nmax, zmin, zmax;
        double sigma, acc;
        double reached; // [MeV]
    };
    const Case cases[] = {
        {-4, 4, -4, 1, 0.0, 1e-4, 80.0 + 4 * 4.251 + 0.462},
        {-4, 4, -4, 1, 2.0 / 2.35482, 1e-4, 80.0 + 4 * 4.251 + 0.462 + 3.6452},
        {-2, 0, -3, 0, 1.0, 1e-2, 80.0 + 3.0349},          // no pick-up: the no-transfer partition at E
        {-1, 2, 0, 0, 0.5, 1e-7, 80.0 + 2 * 4.251 + 2.83885},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dN " + std::to_string(c.nmin) + ".." + std::to_string(c.nmax) + ", sigma " + std::to_string(c.sigma));
        rec.tot.inmin = c.nmin, rec.tot.inmax = c.nmax, rec.tot.izmin = c.zmin, rec.tot.izmax = c.zmax;
        EXPECT_NEAR(jobs::tke_reached(c.sigma, c.acc), c.reached, 1e-4);
    }
    model::reset_job();
}

TEST(Leg45Grid, PartitionShiftOfEachKindOfTransfer)
{
    auto& q = model::rec.q;
    q = {-1.5, -7.0, -4.25, -9.5}; // qns, qnp, qps, qpp [MeV]
    struct Case {
        int dn, dz;
        double s; // [MeV]
    };
    const Case cases[] = {
        {0, 0, 0.0},
        {1, -1, 7.0 + 4.25},        // -qnp - qps: Q = qnp + qps
        {-1, 1, 1.5 + 9.5},         // -qns - qpp
        {2, 0, 2 * 7.0},            // -2 qnp
        {-2, -1, -2 * -1.5 - -4.25}, // -2 qns - qps
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(jobs::partition_shift(c.dn, c.dz), c.s) << c.dn << " " << c.dz;
    model::reset_job();
}

// Synthetic trajectories at E = 250 MeV above a 200 MeV barrier: slots at
// origin 25, the energy's ranges dN -2..2, dZ -2..1.
class Leg45Rows : public leg4_test::ScratchJob {
protected:
    void SetUp() override
    {
        ScratchJob::SetUp();
        auto& r = model::rec;
        r.vdr.accur = 1e-4;
        r.ecm.ecm = 250.0;
        r.capt.ebar_nominal = 200.0;
        r.tot = {25, 25, -2, 2, -2, 1};
        r.q = {-1.5, -7.0, -4.25, -9.5};
        r.iza = {8, 16, 82, 208};
        r.leg.ppscat = 1.0;
        auto& s = jobs::leg45_state();
        s.tres = 2.0;
        s.dela = 2.0 / 2.35482;
        ASSERT_EQ(jobs::leg45_energy_start(), jobs::EnergyStart::started);
    }
    // A trajectory whose partitions (dN, dZ) have the probabilities p and
    // total excitation energies of mean 30 MeV, variance 36 MeV^2 (for (0,0)
    // eav00 and wid200).
    struct Part {
        int dn, dz;
        double p;
    };
    static void trajectory(std::initializer_list<Part> parts, double eav00 = 20.0, double wid200 = 9.0)
    {
        auto& r = model::rec;
        auto& l4 = r.leg4;
        l4.pnz.fill(0.0);
        l4.nmin4 = l4.zmin4 = 100;
        l4.nmax4 = l4.zmax4 = -100;
        for (const Part& p : parts) {
            l4.pnz(p.dn + 25, p.dz + 25) = p.p;
            r.nzdis.eavdist(p.dn + 25, p.dz + 25) = 30.0;
            r.nzdis.wid2edist(p.dn + 25, p.dz + 25) = 36.0;
            l4.nmin4 = std::min(l4.nmin4, p.dn);
            l4.nmax4 = std::max(l4.nmax4, p.dn);
            l4.zmin4 = std::min(l4.zmin4, p.dz);
            l4.zmax4 = std::max(l4.zmax4, p.dz);
        }
        r.nztdis.eav00 = eav00;
        r.nztdis.wid200 = wid200;
    }
    static double row_sum(const jobs::MassRows& rows, int na)
    {
        double sum = 0.0;
        for (int l = 1; l <= jobs::n_tke; ++l) sum += jobs::leg45_state().grid.delt * rows(na, l);
        return sum;
    }
};

TEST_F(Leg45Rows, GammaLawsSumToTheProbabilitiesWithTheNoTransferPeakAtEMinusEav00)
{
    trajectory({{0, 0, 0.3}, {1, 0, 0.1}, {0, -1, 0.05}, {1, -1, 0.02}});
    ASSERT_TRUE(jobs::leg45_rows());
    const auto& s = jobs::leg45_state();
    // dA = 0 holds (0,0) with its elastic-bin share, dA = 1 and -1 one
    // partition each, dA = 0 also (1,-1).
    EXPECT_NEAR(row_sum(s.tdista, 50 + 1), 0.1, 1e-4);
    EXPECT_NEAR(row_sum(s.tdista, 50 - 1), 0.05, 1e-4);
    EXPECT_NEAR(row_sum(s.tdista, 50) + s.probdel, 0.3 + 0.02, 1e-3);
    EXPECT_NEAR(s.probdel, 0.0, 1e-9) << "no no-transfer excitation near E* = 0";
    EXPECT_NEAR(s.ppa[50], 0.32, 1e-12);
    EXPECT_NEAR(s.ppz[25 - 1], 0.05 + 0.02, 1e-12);

    // Excitations of a few MeV: part of them falls into the elastic bin at
    // TKE = E and beyond the grid, which its share restores.
    trajectory({{0, 0, 0.3}}, 2.0, 4.0);
    ASSERT_TRUE(jobs::leg45_rows());
    EXPECT_GT(s.probdel, 0.01);
    EXPECT_NEAR(row_sum(s.tdista, 50) + s.probdel, 0.3, 0.01);

    // The no-transfer partition alone: its peak lies at TKE = E - eav00
    // (the gamma law's mode, eav00 - wid200/eav00, within a bin).
    trajectory({{0, 0, 0.3}}, 20.0, 4.0);
    ASSERT_TRUE(jobs::leg45_rows());
    int peak = 1;
    for (int l = 1; l <= jobs::n_tke; ++l)
        if (s.tdista(50, l) > s.tdista(50, peak)) peak = l;
    EXPECT_NEAR(s.grid.t(peak), 250.0 - 20.0, s.grid.delt);
    EXPECT_EQ(count(terminal_, "strange"), 0) << terminal_;
}

TEST_F(Leg45Rows, WithoutAcceptedPartitionsEveryEntryIsMinusTen)
{
    auto& r = model::rec;
    r.tot.inmin = r.tot.inmax = 0; // nnum = 0: the threshold is infinite
    ASSERT_EQ(jobs::leg45_energy_start(), jobs::EnergyStart::started);
    trajectory({{0, 0, 0.3}, {1, 0, 0.1}});
    ASSERT_TRUE(jobs::leg45_rows());
    jobs::leg45_sums(10.0);
    jobs::leg45_tables();
    std::istringstream table(file("FOR093.DAT"));
    std::string header;
    std::getline(table, header);
    int entries = 0;
    for (double v; table >> v; ++entries) EXPECT_EQ(v, -10.0);
    EXPECT_EQ(entries, 100 * 5) << "dA = -2..2";
    EXPECT_EQ(count(terminal_, "0.00000E+00 0.00000E+00\n"), 5);
    EXPECT_EQ(count(terminal_, "     Z     sig(mb)   sumsig(mb)\n    "), 0) << "no charge row listed";
    EXPECT_EQ(count(file("FOR094.DAT"), "\n"), 101);
}

TEST_F(Leg45Rows, NarrowerSecondTrajectoryAddsNoStaleRowToTheMassCrossSections)
{
    // The first trajectory reaches dA = -4 with nothing accepted below -2,
    // which leaves iamin at -3; the second reaches only dA = -1..1.
    trajectory({{0, 0, 0.3}, {-2, 0, 0.05}, {-2, -2, 1e-12}, {-1, -1, 0.02}, {1, 0, 0.1}});
    ASSERT_TRUE(jobs::leg45_rows());
    jobs::leg45_sums(10.0);
    const auto& s = jobs::leg45_state();
    EXPECT_EQ(s.iamin, -3);
    trajectory({{0, 0, 0.2}, {-1, 0, 0.04}, {1, 0, 0.08}});
    ASSERT_TRUE(jobs::leg45_rows());
    jobs::leg45_sums(10.0);
    for (int da = -2; da <= 1; ++da) {
        const int na = 50 + da;
        const double sumsig = row_sum(s.sigtdista, na) + (da == 0 ? s.sigdela : 0.0);
        EXPECT_NEAR(s.siga[static_cast<std::size_t>(na)], sumsig, 1e-3 * (sumsig + 1e-3)) << da;
    }
    EXPECT_NEAR(s.siga[48], 10.0 * (0.05 + 0.02), 1e-9) << "dA = -2 from the first trajectory only";
}

TEST_F(Leg45Rows, FarBelowTheBarrierTheEnergyEndsWithoutGrid)
{
    // No grid is nothing to compute at the energy, not a failure of the
    // job: the energy ends with its line, on the terminal and in the main
    // output, and the run goes on.  The grid starts from the energy's
    // nominal barrier, not from the barrier of the first l step's shifted
    // potential (here 2 MeV higher, which would start it at 50 MeV).
    struct Case {
        double e, ebar_nominal;
        jobs::EnergyStart start;
        const char* line; // or none
    };
    const Case cases[] = {
        {30.0, 75.0, jobs::EnergyStart::nothing,
         " No TKE grid: tkemax =   40.0 MeV is not above tkemin =   40.0 MeV; this energy ends here\n"},
        {50.0, 100.0, jobs::EnergyStart::nothing,
         " No TKE grid: tkemax =   60.0 MeV is not above tkemin =   60.0 MeV; this energy ends here\n"},
        {40.0, 75.0, jobs::EnergyStart::started, nullptr}, // the tail of the resolution above E: up to 50 MeV
        {90.0, 75.0, jobs::EnergyStart::started, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        terminal_.clear();
        model::rec.ecm.ecm = c.e;
        model::rec.capt.ebar_nominal = c.ebar_nominal;
        model::rec.capt.ebar = c.ebar_nominal + 2.0;
        EXPECT_EQ(jobs::leg45_energy_start(), c.start);
        EXPECT_EQ(count(terminal_, " No TKE grid"), c.line ? 1 : 0) << terminal_;
        if (c.line) {
            EXPECT_EQ(count(terminal_, c.line), 1) << terminal_;
        }
    }
}

using Leg45Job = leg4_test::SubjobJob<5, &jobs::leg45_s>;

TEST_F(Leg45Job, ResolutionBelowOneMeVIsUsedAndRecordedAsOne)
{
    const test_support::Script answers = up_to_subjob().line("x").resolution("0.5").keep_energy().end();
    const job_fixture::Finished f = finished_job(answers);
    EXPECT_EQ(f.status, 0) << f.terminal.substr(f.terminal.size() > 2000 ? f.terminal.size() - 2000 : 0);
    const std::string comment = "    !energy resolution in MeV" + std::string(60 - 29, ' ');
    EXPECT_NE(f.rerun.find("\n 1.0000" + comment + "\n"), std::string::npos) << f.rerun;
    EXPECT_EQ(count(f.terminal, " you must provide a number"), 1);
    EXPECT_DOUBLE_EQ(jobs::leg45_state().tres, 1.0);
    EXPECT_DOUBLE_EQ(jobs::leg45_state().dela, 1.0 / 2.35482);
    EXPECT_EQ(count(f.main, " Total reaction cross section = "), 1);
}

TEST_F(Leg45Job, AbandonedResolutionFinishesEveryEnergyWithoutTables)
{
    test_support::Script script = up_to_subjob("5 95", "10");
    for (int k = 0; k < 6; ++k) script.line("?");
    const job_fixture::Finished f = finished_job(script.end());
    EXPECT_EQ(f.status, 0) << f.terminal.substr(f.terminal.size() > 2000 ? f.terminal.size() - 2000 : 0);
    EXPECT_EQ(count(f.terminal, " you must provide a number\n"), 6);
    EXPECT_EQ(count(f.main, " Total reaction cross section"), 0);
    EXPECT_FALSE(has("FOR093.DAT"));
    EXPECT_FALSE(has("FOR094.DAT"));
    EXPECT_EQ(count(job_fixture::read_file(dir_ / "FOR065.DAT"), "\n"), 2) << "one trajectory per energy";
}

} // namespace
