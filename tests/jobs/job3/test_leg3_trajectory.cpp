// One trajectory of job type 3 on the records of real 16O + 208Pb
// trajectories at E_cm = 90 MeV: the cross section per unit r spread over
// the loss bins, the cut of the range at unphysical means, captured
// trajectories, bins without exit channel, and the rules that end an energy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../program/leg_support.hpp"
#include "../distributions/edist_support.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job3/leg3.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "program/trajectory.hpp"
#include "support/capture_barrier.hpp"
#include "support/count.hpp"
#include "support/files.hpp"

namespace {

using edist_test::Grid;
using model::rec;
using test_support::count;

constexpr double accur = 1e-4;

class Leg3Trajectory : public edist_test::TrajectoryDistTest {
protected:
    void SetUp() override
    {
        TrajectoryDistTest::SetUp();
        l_graz_ = grazing_l();
        rec.leg.sig_merg = -1.0;
        rec.leg.delr = 0.2;
        rec.angdis.deltet = 6.0;
        // A capture barrier far above the energy: an energy ended in the l
        // steps adds no capture past its last trajectory.
        test_support::sharp_capture_barrier(1000.0, 10.0);
    }

    // The trajectory dl above the grazing l with capture probability ppcapt.
    void trajectory_at(double dl, double ppcapt)
    {
        at_l(l_graz_ + dl);
        rec.leg.ppcapt = ppcapt;
        ASSERT_EQ(program::trajectory_s(program::TrajectoryScope::everything), program::TrajectoryOutcome::computed);
        terminal.clear();
    }

    // Answers of a kinetic-energy option without per-bin means.
    static jobs::Leg3State& answers(int option)
    {
        jobs::Leg3State& s = jobs::leg3_state();
        s.option = option;
        s.tres = tres;
        s.scatmin = 20.0;
        s.driftout = s.mavtout = s.scatout = false;
        return s;
    }

    static int call(int istep)
    {
        rec.leg.istep = istep;
        rec.leg.irstep = 0;
        int nestep = 2, status = 0;
        jobs::leg3_s(nestep, status);
        return status;
    }

    static Grid grid_of(const jobs::Leg3State& s)
    {
        Grid g;
        g.imm = s.imm;
        g.mmmin = s.mmmin;
        g.mmmax = s.mmmax;
        return g;
    }

    double l_graz_ {0.0};
};

TEST_F(Leg3Trajectory, BinsCarryTheDensityNotCapturedAndTheTrajectoryItsJacobian)
{
    // Summed over the grid with its weights, the bins hold the part not
    // captured; the trajectory is noted with l and S(r)/(2 pi) =
    // d(5 rho^2)/dr for the radial measure of the Wilczynski tables.
    trajectory_at(12.0, 0.3);
    jobs::Leg3State& s = answers(jobs::leg3_kinetic_loss);
    EXPECT_EQ(call(1), jobs::leg_next);
    jobs::BinArray column;
    for (int m = 1; m <= jobs::leg3_bins; ++m) column(m) = s.pscat(m, 1);
    const double sum = edist_test::integral_of(grid_of(s), column, jobs::leg3_kinetic_step);
    EXPECT_NEAR(sum, rec.leg.ppscat, 10 * accur);
    EXPECT_NEAR(rec.leg.ppscat, 0.7, 1e-12);
    const double jacobian = leg_test::s_of_r(rec.leg.r) / (2.0 * rec.constant.pi);
    EXPECT_NEAR(s.radial.s_over_2pi(1), jacobian, 1e-12 * jacobian);
    EXPECT_EQ(s.radial.l(1), rec.leg.al);
    EXPECT_EQ(s.radial.n, 1);
    // The totals: the weight's share of the density, bin by bin.
    for (int m = s.mmmin; m <= s.mmmax; ++m)
        EXPECT_DOUBLE_EQ(s.sigetot(m), s.weight.factor * rec.leg.ppscat * s.ppe(m)) << m;
}

TEST_F(Leg3Trajectory, UnphysicalBinsCutTheRangeFromTheMeanLossOutwards)
{
    jobs::Leg3State& s = jobs::leg3_state();
    for (int m = 1; m <= jobs::leg3_bins; ++m) {
        s.eloss(m) = m - 25.0;
        s.ppe(m) = m == 24 ? 0.0 : 0.1;
    }
    rec.leg.tav = 3.0; // the loss of bin 28
    s.mmmin = 20;
    s.mmmax = 40;
    std::vector<int> tested;
    jobs::leg3_scan_bins(
        s,
        [&tested](int m) {
            tested.push_back(m);
            return m == 22 || m == 24 || m == 26 || m == 28 || m == 33 || m == 36;
        },
        " Warning: test for eloss = ");
    // Below the mean loss the cut moves the lower end past the bin and the
    // scan goes on; at the mean loss nothing is cut; above it the scan ends.
    EXPECT_EQ(s.mmmin, 27);
    EXPECT_EQ(s.mmmax, 32);
    EXPECT_EQ(tested, (std::vector<int> {20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33}));
    EXPECT_EQ(count(terminal, " Warning: test for eloss = "), 4);
}

TEST_F(Leg3Trajectory, CapturedFirstTrajectoryLeavesTheGridToTheNext)
{
    for (int option : {jobs::leg3_kinetic_loss, jobs::leg3_projectile_excitation}) {
        SCOPED_TRACE(option);
        jobs::Leg3State& s = answers(option);
        s.leg3out = 1; // per-trajectory printout
        trajectory_at(12.0, 1.0);
        s.driftndis(30) = 7.0; // left from an earlier trajectory
        EXPECT_EQ(call(1), jobs::leg_next);
        EXPECT_EQ(s.imm, 0);
        EXPECT_LT(s.mmmax, s.mmmin);
        EXPECT_EQ(s.mminmin, jobs::leg3_bins);
        EXPECT_EQ(s.mmaxmax, 0);
        EXPECT_EQ(s.driftndis(30), 0.0);
        for (int m = 1; m <= jobs::leg3_bins; ++m) EXPECT_EQ(s.sigetot(m), 0.0) << m;
        EXPECT_EQ(count(terminal, "   Results for l = "), 1) << "the trajectory is printed, without bins";
        EXPECT_EQ(count(terminal, " eloss = "), 0);

        trajectory_at(12.0, 0.0);
        EXPECT_EQ(call(2), jobs::leg_next);
        EXPECT_GT(s.imm, 0);
        if (option == jobs::leg3_kinetic_loss) {
            EXPECT_EQ(s.imm, 25);
        }
        EXPECT_LE(s.mmmin, s.imm);
        EXPECT_GE(s.mmmax, s.imm);
        EXPECT_EQ(s.mminmin, s.mmmin);
        EXPECT_EQ(s.mmaxmax, s.mmmax);
    }
}

TEST_F(Leg3Trajectory, ExcitationRangeHoldsBothDensities)
{
    jobs::Leg3State& s = answers(jobs::leg3_target_excitation);
    trajectory_at(-5.0, 0.0);
    EXPECT_EQ(call(1), jobs::leg_next);
    ASSERT_LE(s.mmmin, s.mmmax);
    for (int m = 1; m <= jobs::leg3_bins; ++m) {
        if (m >= s.mmmin && m <= s.mmmax) continue;
        EXPECT_EQ(s.ppe(m), 0.0) << m;
        EXPECT_EQ(s.ppapp(m), 0.0) << m;
    }
    EXPECT_DOUBLE_EQ(s.deleloss, tres / 10.0);
}

TEST_F(Leg3Trajectory, BinWithoutExitChannelGetsNoAngle)
{
    trajectory_at(12.0, 0.0);
    jobs::Leg3State& s = answers(jobs::leg3_wilczynski);
    rec.leg.istep = 1;
    const double e = rec.ecm.ecm;
    struct Bin {
        double eloss, driftz;
    } const bins[] = {{5.0, 0.0}, {e, 0.0}, {e + 30.0, 0.0}, {5.0, -9.0}};
    for (int m = 1; m <= 4; ++m) {
        s.eloss(m) = bins[m - 1].eloss;
        s.driftzdis(m) = bins[m - 1].driftz;
        s.ppe(m) = 0.1;
        s.thetav(m, 1) = s.dsig(m) = s.dsiglab(m) = 99.0;
    }
    // Bins 2 to 4: a loss at or above the energy, a projectile-like
    // fragment without protons.  No orbit is integrated for them.
    rec.scatangleloc.delecm = 12345.0;
    s.mmmin = 2;
    s.mmmax = 4;
    ASSERT_TRUE(jobs::leg3_angles(s, accur));
    EXPECT_EQ(rec.scatangleloc.delecm, 12345.0);
    for (int m = 1; m <= 4; ++m) {
        EXPECT_EQ(s.thetav(m, 1), 0.0) << m;
        EXPECT_EQ(s.thetavlab(m, 1), 0.0) << m;
    }
    for (int m = 2; m <= 4; ++m) {
        EXPECT_EQ(s.dsig(m), 0.0) << m;
        EXPECT_EQ(s.dsiglab(m), 0.0) << m;
    }

    // Bin 1 has its orbit: the loss after the turning point deflects the
    // products further than the elastic orbit; the cross sections are
    // finite, of one sign in both systems (negative on the nuclear side of
    // the orbit's rainbow), the laboratory angle forward of the c.m. angle.
    s.mmmin = s.mmmax = 1;
    ASSERT_TRUE(jobs::leg3_angles(s, accur));
    EXPECT_EQ(rec.scatangleloc.delecm, -5.0);
    EXPECT_GT(s.thetav(1, 1), rec.leg.thetael);
    EXPECT_TRUE(std::isfinite(s.dsig(1)) && s.dsig(1) != 0.0) << s.dsig(1);
    EXPECT_GT(s.dsiglab(1) * s.dsig(1), 0.0);
    EXPECT_LT(s.thetavlab(1, 1), s.thetav(1, 1));
}

TEST_F(Leg3Trajectory, AngleWithoutCoulombExitEndsTheJob)
{
    // An outgoing branch that no finite r ends (a step of 10^3 in the orbit
    // parameter) leaves a bin with an open exit channel without its angle:
    // the job ends, the counters stay where they were.
    trajectory_at(12.0, 0.0);
    jobs::Leg3State& s = answers(jobs::leg3_wilczynski);
    s.driftout = s.mavtout = s.scatout = true;
    const double delw = rec.scatang.delw;
    rec.scatang.delw = 1e3;
    const long calls = s.angle_calls;
    EXPECT_EQ(call(1), jobs::leg_fatal);
    rec.scatang.delw = delw;
    EXPECT_EQ(rec.leg.istep, 1);
    EXPECT_EQ(s.angle_calls - calls, 1) << "the first bin ends the scan";
    EXPECT_EQ(count(terminal, "  Warning: no Coulomb exit in scatangleavx_s\n"), 1);
}

TEST_F(Leg3Trajectory, FinishRulesAfterTheCounterAdvance)
{
    struct Case {
        const char* what;
        int option;
        double scatmin;
        double pel;
        int status;
    } const cases[] = {
        {"elastic probability 1", jobs::leg3_kinetic_loss, 20.0, 1.0, jobs::leg_energy_done},
        {"option 4 goes on above the minimum angle", jobs::leg3_wilczynski, 20.0, 1.0, jobs::leg_next},
        {"reactions left", jobs::leg3_kinetic_loss, 20.0, 0.5, jobs::leg_next},
        {"past the minimum angle", jobs::leg3_wilczynski, 179.0, 0.5, jobs::leg_energy_done},
    };
    trajectory_at(12.0, 0.0);
    ASSERT_GT(rec.leg.thetaeldg, 20.0);
    ASSERT_GT(rec.leg.dthetadrho, 0.0);
    const double pel = rec.ex.pel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jobs::Leg3State& s = answers(c.option);
        s.scatmin = c.scatmin;
        rec.ex.pel = c.pel;
        EXPECT_EQ(call(2), c.status);
        EXPECT_EQ(rec.leg.istep, 3);
        if (c.status == jobs::leg_energy_done) {
            EXPECT_EQ(s.istmax, 3);
        }
    }
    rec.ex.pel = pel;
}

TEST_F(Leg3Trajectory, ThreeHundredthTrajectoryEndsTheEnergyWithItsOutput)
{
    trajectory_at(12.0, 0.0);
    jobs::Leg3State& s = answers(jobs::leg3_kinetic_loss);
    EXPECT_EQ(call(1), jobs::leg_next);
    EXPECT_EQ(call(300), jobs::leg_energy_done);
    EXPECT_EQ(rec.leg.istep, 300) << "the counters are not advanced";
    EXPECT_EQ(s.istmax, 300);
    EXPECT_EQ(count(terminal, " istep+1.gt.istep_max in leg3\n"), 1);
    EXPECT_EQ(count(terminal, " Total reaction cross section = "), 1);
    rt::close(model::unit_energy_totals);
    const std::string totals = test_support::read_file("FOR095.DAT");
    EXPECT_EQ(count(totals, " Total kinetic energy loss cross section\n"), 1);
}

} // namespace
