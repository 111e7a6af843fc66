// Inversion of the deflection function and the channel averages.
//
// References: the defining conditions (each branch's l has the target
// angle; the branches lie on the right sides of the rainbows), a transfer
// of nothing (the average equals the entrance channel), and the Rutherford
// impact parameter a/tan(theta/2) as the limit of the outer branch.

#include <cmath>
#include <numbers>
#include <string>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/rainbow.hpp"
#include "potential_support.hpp"

namespace {

using namespace physics;
using namespace potential_test;

constexpr double deg = std::numbers::pi / 180.0;

class InversionTest : public PotentialTest {};

double theta_of(double l)
{
    double aux = 0, theta = 0, dphi = 0;
    int s = constants_current;
    scatangle_s(l, aux, theta, dphi, s);
    return theta;
}

struct Branches {
    double rC {-1}, rM {-1}, rI {-1}, lC {-1}, lM {-1}, lI {-1};
    int status {constants_current};
    void run(double theta) { rhoftheta_s(theta, rC, rM, rI, lC, lM, lI, status); }
};

// Each branch found reaches the target angle; its l lies on its side of
// the rainbows (16O+208Pb: normal regime at 90 MeV, rainbows at l 39.54
// and 86.3 deg; above the critical energy at 160 MeV, nuclear rainbow at
// l 82.04, -49.2 deg, Coulomb rainbow at l 98.78, 33.0 deg).
TEST_F(InversionTest, BranchesReachTheAngle)
{
    struct Case {
        double e, theta_deg;
        int status;
        bool coulomb, middle, inner;
    };
    const Case cases[] = {
        {90.0, 60.0, rhotheta_two, true, true, false},
        {90.0, 100.0, rhotheta_beyond, false, false, false},
        {70.0, 60.0, rhotheta_coulomb, true, false, false},
        {160.0, 20.0, rhotheta_three, true, true, true},
        {160.0, 50.0, rhotheta_above_coul, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("E = " + std::to_string(c.e) + " theta = " + std::to_string(c.theta_deg));
        setup(o16_pb208, c.e);
        Branches b;
        b.run(c.theta_deg * deg);
        ASSERT_EQ(b.status, c.status) << take_output();
        for (auto [found, l, r] : {std::tuple {c.coulomb, b.lC, b.rC}, std::tuple {c.middle, b.lM, b.rM},
                                   std::tuple {c.inner, b.lI, b.rI}}) {
            if (!found) {
                EXPECT_EQ(l, 0.0);
                EXPECT_EQ(r, 0.0);
                continue;
            }
            SCOPED_TRACE("l = " + std::to_string(l));
            EXPECT_NEAR(theta_of(l), c.theta_deg * deg, 1e-3);
            EXPECT_GT(r, 5.0);
        }
        if (c.coulomb) { EXPECT_GT(b.lC, c.e < 100 ? 39.5 : 98.7); }
        if (c.middle) { EXPECT_LT(b.lM, c.e < 100 ? 39.6 : 98.8); }
        if (c.inner) { EXPECT_LT(b.lI, 82.1); }
        if (c.inner && c.middle) { EXPECT_GT(b.lM, 82.0); }
    }
}

TEST_F(InversionTest, RefusesAMissingAccuracyAndStopsSearchesAtTheirLimit)
{
    setup(o16_pb208, 90.0);
    model::rec.vdr.accur = 0.0;
    Branches b;
    b.run(1.0);
    EXPECT_EQ(b.status, rhotheta_error);
    EXPECT_EQ(take_output(), " accur.lt.0 in roftheta_s\n");

    double xneg = 0.0, xpos = 1.0, x = 0.3;
    int n = 2, status = -1;
    zero(-1.0, 0.1, xneg, xpos, x, n, 2, 1e-9, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(take_output(),
              " Error in zero_s: zero not found after     2\n  Check whether func(xneg)<0 and func(xpos)>0\n");
}

// Nothing transferred: both channels are the entrance channel.  The energy
// and the partners come back unchanged.
TEST_F(InversionTest, ChannelAveragesOfAnEmptyTransfer)
{
    setup(o16_pb208, 90.0);
    const double l = 60.0;
    double aux = 0, theta0 = 0, dphi0 = 0;
    int s = scatangle_want_rturn;
    scatangle_s(l, aux, theta0, dphi0, s);

    double theta1 = 0.0, dphi1 = 0.0, theta = 0.0, dphi = 0.0, rturn2 = 0.0;
    int st = constants_current;
    scatangleav_s(l, theta1, dphi1, 0, 0, 0, 0, theta, dphi, rturn2, st);
    EXPECT_EQ(st, scatangle_normal);
    EXPECT_DOUBLE_EQ(theta, theta0);
    EXPECT_DOUBLE_EQ(dphi, dphi0);
    EXPECT_DOUBLE_EQ(rturn2, aux);

    // a real transfer moves the angle, and the entrance channel comes back
    scatangleav_s(l, theta1, dphi1, 2, 1, -5.0, -3.0, theta, dphi, rturn2, st);
    EXPECT_EQ(st, scatangle_normal);
    EXPECT_NE(theta, theta0);
    EXPECT_EQ(model::rec.ecm.ecm, 90.0);
    EXPECT_EQ(model::rec.za.za, 8.0);
    EXPECT_EQ(model::rec.za.aaa, 208.0);

    double dl = -1.0;
    st = constants_current;
    scatangleaver_s(aux, 0, 0, 0, theta, dphi, dl, st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(theta, theta0, 1e-9);
    EXPECT_NEAR(dphi, dphi0, 1e-9);
    EXPECT_NEAR(dl, 0.0, 1e-9);

    // an exit channel far below its barrier at r
    take_output();
    scatangleaver_s(aux, 0, 0, -40.0, theta, dphi, dl, st);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(take_output(), "  Warning: below barrier in exit channel\n");
    EXPECT_NEAR(theta, 0.5 * theta0, 1e-9);
    EXPECT_NEAR(dl, l, 1e-6);
    EXPECT_EQ(model::rec.ecm.ecm, 90.0);
}

} // namespace
