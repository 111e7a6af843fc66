// Job type 1: the quantities of a trajectory from synthetic per-trajectory
// records: a fully captured trajectory seen with a resolution, a closed exit
// channel, reaction angles at 0 and 180 degrees, a velocity ratio above 1,
// and a weight the potential refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "jobs/common/legs.hpp"
#include "jobs/job12/leg1.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"

namespace {

using test_support::count;

auto& rec = model::rec;
constexpr double acc = 1e-4;

// 16O + 208Pb at 90 MeV; a trajectory of l = 40 at r = 12 fm without
// transfer or excitation unless a test sets them.
class Leg1Quantities : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::capture_stdout(&terminal_);
        rec.za = {8.0, 16.0, 82.0, 208.0};
        rec.ecm.ecm = 90.0;
        rec.vdr.accur = acc;
        physics::constant_s();
        rec.scatang = {0.5, 1.0};
        auto& leg = rec.leg;
        leg.al = 40.0;
        leg.r = 12.0;
        leg.wavek = 8.0;
        leg.ppcapt = 0.0;
        leg.ppscat = 1.0;
        leg.dsigcl = 20.0;
        leg.dsigruth = 40.0;
        leg.thetael = 1.0;
        leg.dthetadrho = 0.5;
        rec.leg1.homega_n = 2.0;
        rec.leg1.homega_p = 2.5;
        rec.ex.pel = 0.5;
    }
    void TearDown() override { rt::capture_stdout(nullptr); }
    std::string terminal_;
};

TEST_F(Leg1Quantities, FullyCapturedTrajectoryHasAFiniteAbsorptivePotential)
{
    auto& a = jobs::leg1_state().answers;
    a.tres = 2.0;
    a.telim = 1.0;
    rec.leg.ppcapt = 1.0;
    rec.leg.ppscat = 0.0;
    ASSERT_TRUE(jobs::leg1_quantities()) << terminal_;
    const auto& t = jobs::leg1_state().traj;
    // No losses: the probability above the cut-off is the Gaussian tail.
    const double sigma = 2.0 / 2.35482;
    EXPECT_NEAR(t.prelim, 0.5 * std::erfc(1.0 / (std::sqrt(2.0) * sigma)), 1e-12);
    EXPECT_DOUBLE_EQ(t.pelas, 1.0 - t.prelim);
    // ln(pelas ppscat) at its floor, the smallest normal double.
    const double floor_log = std::log(std::numeric_limits<double>::min());
    EXPECT_TRUE(std::isfinite(t.wweff));
    EXPECT_DOUBLE_EQ(t.wweff, 0.25 * 4.5 * floor_log / std::sqrt(std::numbers::pi));
    EXPECT_EQ(count(terminal_, " Calculates probability for kinetic energy loss >   1.00\n"
                               "     with energy resolution (FWHM) =  2.00\n"),
              1);
}

TEST_F(Leg1Quantities, ClosedExitChannelKeepsThePreviousAngle)
{
    // A mean loss of the reacting events above E_cm leaves no exit orbit.
    rec.leg.tav = 50.0; // tavs0 = 100 MeV
    auto& t = jobs::leg1_state().traj;
    t.thetav = 0.75;
    t.thetavdg = 42.97;
    t.dsigreac = 3.5;
    t.thetrlab = 0.8;
    t.thetrlabdg = 45.84;
    t.dsigreaclab = 4.5;
    t.rtex = 13.25;
    ASSERT_TRUE(jobs::leg1_quantities());
    EXPECT_DOUBLE_EQ(t.tavs0, 100.0);
    EXPECT_DOUBLE_EQ(t.delecm, -100.0);
    EXPECT_EQ(count(terminal_, " Could not find scattering angle for l = "), 1) << terminal_;
    EXPECT_EQ(t.thetav, 0.75);
    EXPECT_EQ(t.thetavdg, 42.97);
    EXPECT_EQ(t.dsigreac, 3.5);
    EXPECT_EQ(t.thetrlab, 0.8);
    EXPECT_EQ(t.thetrlabdg, 45.84);
    EXPECT_EQ(t.dsigreaclab, 4.5);
    EXPECT_EQ(t.rtex, 13.25);
    // A charge drift that empties the projectile closes it too.
    rec.leg.tav = 1.0;
    rec.leg.driftz = -4.5; // driftz0 = -9: Z_a - 9 < 0
    terminal_.clear();
    ASSERT_TRUE(jobs::leg1_quantities());
    EXPECT_EQ(count(terminal_, " Could not find scattering angle for l = "), 1) << terminal_;
    EXPECT_EQ(t.thetav, 0.75);
}

// What the printout and the tables show is formed with the quantities,
// whether anything is printed or not: the emerging trajectory's elastic and
// reaction probabilities, what capture leaves of pelas and 1 - pelas, and
// the change of the distance of closest approach, the exit channel's
// turning point (here the previous trajectory's, the channel being closed)
// less r; the main program's own estimate of that change stays.
TEST_F(Leg1Quantities, PrintedQuantitiesAreFormedWithoutPrinting)
{
    rec.leg.ppcapt = 0.25;
    rec.leg.tav = 50.0; // closed exit channel: rtex stays
    rec.leg.changer = 0.125;
    auto& t = jobs::leg1_state().traj;
    t.rtex = 13.25;
    ASSERT_TRUE(jobs::leg1_quantities());
    EXPECT_DOUBLE_EQ(t.ppel, 0.75 * 0.5);
    EXPECT_DOUBLE_EQ(t.ppra, 0.75 * 0.5);
    EXPECT_DOUBLE_EQ(t.changer, 13.25 - 12.0);
    EXPECT_EQ(rec.leg.changer, 0.125);
}

TEST_F(Leg1Quantities, ElasticTrajectoryHasTheEntranceChannelAngle)
{
    // pel = 1: no losses are handed to the orbit, whose angle is then the
    // deflection of the entrance channel (within the orbit's accuracy).
    rec.ex.pel = 1.0 - 0.5e-5;
    rec.leg.tav = 1e-9;
    rec.mav.avm0 = 0.0;
    double thetcoul = 0.0, theta = 0.0, dthetadrho = 0.0;
    int status = physics::constants_current;
    physics::scatangle_s(rec.leg.al, thetcoul, theta, dthetadrho, status);
    ASSERT_EQ(status, 0);
    rec.leg.thetael = theta;
    rec.leg.dthetadrho = dthetadrho;
    ASSERT_TRUE(jobs::leg1_quantities());
    const auto& t = jobs::leg1_state().traj;
    EXPECT_EQ(t.delecm, 0.0);
    EXPECT_EQ(t.dell, 0.0);
    EXPECT_NEAR(t.thetav, theta, 1e-3) << terminal_;
    // Both are dPhi/drho, by two integrations of the orbit (0.5 % apart
    // here, near the rainbow where the derivative is small).
    EXPECT_NEAR(t.dph, dthetadrho, 1e-2 * std::fabs(dthetadrho));
    ASSERT_GT(t.sigreac, 0.0);
    EXPECT_NEAR(t.dsigreac, t.sigreac, 1e-2 * t.sigreac);
}

struct AngleCase {
    const char* what;
    double aa, aaa; // mass numbers of projectile and target
    double ph;      // angle swept by the orbit [rad]
    double theta_lab_deg, jacobian;
};

TEST_F(Leg1Quantities, ReactionAnglesAtTheEdgesAndAboveTheCriticalVelocityRatio)
{
    const double pi = std::numbers::pi;
    const double tau = 16.0 / 208.0;
    const AngleCase cases[] = {
        // Forward and backward: the limits (1 + tau)^2 and (1 - tau)^2.
        {"0 degrees", 16.0, 208.0, pi, 0.0, (1.0 + tau) * (1.0 + tau)},
        {"180 degrees", 16.0, 208.0, 0.0, 180.0, (1.0 - tau) * (1.0 - tau)},
        // tau = 13: the laboratory angle stays below asin(1/13) = 4.41 degrees.
        {"tau 13 at 90 degrees", 208.0, 16.0, pi / 2.0, std::atan(1.0 / 13.0) * 180.0 / pi, -1.0},
        {"tau 13 at 94.41 degrees", 208.0, 16.0, pi / 2.0 - std::acos(-1.0 / 13.0) + pi / 2.0, -1.0, -1.0},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.what);
        rec.za = {c.aa == 16.0 ? 8.0 : 82.0, c.aa, c.aa == 16.0 ? 82.0 : 8.0, c.aaa};
        auto& t = jobs::leg1_state().traj;
        t.sigreac = 2.0;
        t.delecm = 0.0;
        t.drifta0 = 0.0;
        jobs::leg1_reaction_angle(c.ph, 0.5, 13.0);
        EXPECT_NEAR(t.thetavdg, 180.0 - c.ph * 180.0 / pi, 1e-9);
        EXPECT_TRUE(std::isfinite(t.dsigreac));
        EXPECT_TRUE(std::isfinite(t.dsigreaclab));
        EXPECT_TRUE(std::isfinite(t.thetrlabdg));
        EXPECT_LE(t.thetrlabdg, 180.0);
        EXPECT_GE(t.thetrlabdg, 0.0);
        if (c.theta_lab_deg >= 0.0) {
            EXPECT_NEAR(t.thetrlabdg, c.theta_lab_deg, 1e-9);
        }
        if (c.jacobian >= 0.0) {
            EXPECT_NEAR(t.dsigreaclab, c.jacobian * t.dsigreac, 1e-12 * t.dsigreac);
        }
        if (c.aa > c.aaa) {
            EXPECT_LE(t.thetrlabdg, std::asin(1.0 / 13.0) * 180.0 / pi + 1e-9);
        }
        // Without the sine ratio at a vanishing reaction angle.
        if (std::fabs(std::sin(t.thetav)) < acc) {
            EXPECT_DOUBLE_EQ(t.dsigreac, 2.0);
        }
    }
}

TEST_F(Leg1Quantities, WeightThatThePotentialRefusesEndsTheJobWithNothingAdded)
{
    // A later r step at r < 0: the potential refuses it; leg1_s returns
    // leg_fatal and neither the sums nor the counters move.
    auto& leg = rec.leg;
    leg.tav = 50.0; // closed exit channel: no orbit is integrated
    leg.istep = 7;
    leg.irstep = 3;
    leg.r = -1.0;
    leg.delr = 0.2;
    leg.sig_reac = 11.0;
    rec.leg2.sigcapt = 22.0;
    jobs::leg1_state().crossres = 33.0;
    int status = jobs::leg_energy_done;
    jobs::leg1_s(1, status);
    EXPECT_EQ(status, jobs::leg_fatal);
    EXPECT_EQ(leg.istep, 7);
    EXPECT_EQ(leg.irstep, 3);
    EXPECT_EQ(leg.sig_reac, 11.0);
    EXPECT_EQ(rec.leg2.sigcapt, 22.0);
    EXPECT_EQ(jobs::leg1_state().crossres, 33.0);
}

} // namespace
