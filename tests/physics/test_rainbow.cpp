// Rainbow angles.
//
// References: the extremum of a brute-force scan of theta(l) with
// scatangle_s (steps of 0.01 hbar, 0.0005 on an orbiting spike; parabola
// through the best three points),
// and the values of 16O+208Pb at E_cm 90 MeV (normal regime) and 160 MeV
// (above the critical energy) found that way.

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

constexpr double deg = 180.0 / std::numbers::pi;

class RainbowTest : public PotentialTest {
protected:
    // As the main program calls it: the accuracy raised tenfold.
    void setup_rainbow(const System& s, double e)
    {
        setup(s, e);
        model::rec.vdr.accur = 10.0 * accuracy;
    }
};

constexpr double untouched = -12345.0;

struct Rainbow {
    double thC {untouched}, thN {untouched}, lC {untouched}, lN {untouched};
    int status {constants_current};
    void run() { rainbow_s(thC, thN, lC, lN, status); }
};

double theta_of(double l)
{
    double aux = 0, theta = 0, dphi = 0;
    int s = constants_current;
    scatangle_s(l, aux, theta, dphi, s);
    return theta;
}

// Extremum of theta(l) in [lo, hi] by a scan (maximum when sign = 1,
// minimum when -1), refined by a parabola: (l, theta).
std::pair<double, double> scan_extremum(double lo, double hi, double sign, double step = 0.01)
{
    double best_l = lo;
    double best = -1e300;
    for (double l = lo; l <= hi; l += step) {
        const double t = sign * theta_of(l);
        if (t > best) {
            best = t;
            best_l = l;
        }
    }
    const double fm = sign * theta_of(best_l - step);
    const double fp = sign * theta_of(best_l + step);
    const double shift = 0.5 * step * (fm - fp) / (fm - 2.0 * best + fp);
    return {best_l + shift, sign * (best - 0.25 * (fm - fp) * shift / step)};
}

// A rainbow (l, theta) where the scan of theta(l) over [lo, hi] has its
// maximum (sign 1) or minimum (sign -1).
void expect_at_scan_extremum(double l, double theta, double lo, double hi, double sign)
{
    const auto [ls, ths] = scan_extremum(lo, hi, sign);
    EXPECT_NEAR(l, ls, 0.1) << "scan over l " << lo << " to " << hi;
    EXPECT_NEAR(theta * deg, ths * deg, 0.01) << "scan over l " << lo << " to " << hi;
}

TEST_F(RainbowTest, OneRainbowInTheNormalRegime)
{
    setup_rainbow(o16_pb208, 90.0);
    Rainbow r;
    r.run();
    ASSERT_EQ(r.status, rainbow_one) << take_output();
    EXPECT_EQ(r.thN, 0.0);
    EXPECT_EQ(r.lN, untouched);
    EXPECT_NEAR(r.lC, 39.54, 0.1);
    EXPECT_NEAR(r.thC * deg, 86.296, 0.01);
    expect_at_scan_extremum(r.lC, r.thC, 39.0, 41.0, 1.0);
    EXPECT_EQ(take_output(), "");
}

TEST_F(RainbowTest, NuclearAndCoulombRainbowsAboveTheCriticalEnergy)
{
    setup_rainbow(o16_pb208, 160.0);
    Rainbow r;
    r.run();
    ASSERT_EQ(r.status, rainbow_both) << take_output();
    EXPECT_NEAR(r.lN, 82.04, 0.1);
    EXPECT_NEAR(r.thN * deg, -49.203, 0.01);
    EXPECT_NEAR(r.lC, 98.78, 0.1);
    EXPECT_NEAR(r.thC * deg, 33.027, 0.01);
    expect_at_scan_extremum(r.lN, r.thN, 80.0, 84.0, -1.0);
    expect_at_scan_extremum(r.lC, r.thC, 97.0, 101.0, 1.0);
}

// Just above the critical energy the nuclear rainbow sits on the orbiting
// spike of theta(l), a few hundredths of hbar wide and beyond -180 degrees.
// Its l lies within the search tolerance (accuracy times l) of the minimum
// of a fine scan; its angle is theta at that l; the Coulomb rainbow is where
// the scan has its maximum.
TEST_F(RainbowTest, BothRainbowsJustAboveTheCriticalEnergy)
{
    struct Case {
        double e, spike_lo, spike_hi;
    };
    for (const Case c : {Case {139.0, 72.90, 73.00}, Case {140.0, 73.38, 73.48}}) {
        SCOPED_TRACE("E_cm = " + std::to_string(c.e));
        setup_rainbow(o16_pb208, c.e);
        Rainbow r;
        r.run();
        ASSERT_EQ(r.status, rainbow_both) << take_output();
        EXPECT_EQ(take_output(), "");
        const auto [ls, ths] = scan_extremum(c.spike_lo, c.spike_hi, -1.0, 0.0005);
        EXPECT_NEAR(r.lN, ls, model::rec.vdr.accur * ls);
        EXPECT_LT(ths * deg, -180.0) << "orbiting: more than half a turn";
        EXPECT_GE(r.thN, ths);
        EXPECT_NEAR(r.thN, theta_of(r.lN), 1e-5);
        expect_at_scan_extremum(r.lC, r.thC, 84.0, 88.0, 1.0);
    }
}

// A failed integration of the deflection function ends the search with
// status 1 (here forced by an accuracy the integrator cannot reach).
TEST_F(RainbowTest, FailedIntegrationMeansNoRainbowFound)
{
    setup_rainbow(o16_pb208, 140.0);
    model::rec.vdr.accur = 1e-10;
    Rainbow r;
    r.run();
    EXPECT_EQ(r.status, rainbow_error);
    EXPECT_EQ(r.thC, untouched);
    const std::string out = take_output();
    EXPECT_NE(out.find(" ** NAG soft failure - control returned\n error in rainbow_s\n"), std::string::npos)
        << out;
}

// Energies where the Newton-bisection search on dPhi/dl ends off the
// extremum and counts as converged: in the normal regime a Newton step from
// the flat outer side lands within the tolerance of the bracket's inner end,
// where dPhi/dl falls steeply towards the orbiting at the grazing l; above
// the critical energy the Coulomb search ends next to the nuclear rainbow,
// or the search for the nuclear rainbow loses its inflection point on the
// orbiting spike and reports no rainbow at all.  (Found by scans of the
// energy in steps of 0.01 MeV, 16O to 86Kr on 90Zr to 238U, from the
// barrier to 1.4 times the critical energy.)  At each the rainbow is a
// minimum of Phi where |dPhi/drho| is within the search's bound (10 times
// the accuracy it is called with), its angle lies within a degree of the
// mean of the angles 0.05 MeV below and above, and no warning is written.
TEST_F(RainbowTest, EverySearchEndsAtAnExtremumOfTheDeflectionFunction)
{
    struct Case {
        System system;
        double e;             // E_cm [MeV]
        RainbowStatus status; // what the energy has
        const char* fault;    // what the search gave there
    };
    const Case cases[] = {
        {{"48Ca+238U", 20, 48, 92, 238}, 199.5, rainbow_one, "107.0 degrees at l 40.8 (neighbours 132.6, 132.3)"},
        {{"58Ni+208Pb", 28, 58, 82, 208}, 248.3, rainbow_one, "133.1 degrees at l 30.8 (neighbours 146.5, 146.0)"},
        {{"16O+238U", 8, 16, 92, 238}, 87.24, rainbow_one, "99.7 degrees at l 18.4 (neighbours 125.5, 125.4)"},
        {{"86Kr+154Sm", 36, 86, 62, 154}, 239.06, rainbow_one, "156.0 degrees at l 15.3 (neighbours 163.1, 161.8)"},
        {{"86Kr+208Pb", 36, 86, 82, 208}, 341.08, rainbow_both,
         "23.3 degrees next to the nuclear rainbow at l 133.0 (neighbours 95.8, 95.7)"},
        {{"16O+208Pb", 8, 16, 82, 208}, 143.33, rainbow_coulomb, "no rainbow (neighbours 38.5, 38.4)"},
    };
    constexpr double step = 0.05; // [MeV]
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system.name) + " at E_cm = " + std::to_string(c.e) + " MeV; was " + c.fault);
        double neighbours = 0.0;
        for (const double e : {c.e - step, c.e + step}) {
            setup_rainbow(c.system, e);
            Rainbow n;
            n.run();
            ASSERT_TRUE(n.status == rainbow_one || n.status == rainbow_both) << take_output();
            neighbours += 0.5 * n.thC;
        }
        take_output();
        setup_rainbow(c.system, c.e);
        Rainbow r;
        r.run();
        ASSERT_EQ(r.status, c.status) << take_output();
        EXPECT_EQ(take_output(), "");
        EXPECT_NEAR(r.thC * deg, neighbours * deg, 1.0);
        double aux = 0.0, theta = 0.0, dphi = 0.0, phi = 0.0, d1 = 0.0, d2 = 0.0, d3 = 0.0;
        int s = constants_current;
        scatangle_s(r.lC, aux, theta, dphi, s);
        EXPECT_LE(std::abs(dphi), 10.0 * model::rec.vdr.accur) << "dPhi/drho [1/fm] at l = " << r.lC;
        s = constants_current;
        scatangleder_s(r.lC, phi, d1, d2, d3, s);
        EXPECT_GT(d2, 0.0) << "a minimum of Phi, a maximum of theta";
        EXPECT_NEAR(r.thC, theta, 1e-5);
    }
}

// 0.0003 MeV above the s-wave barrier of 40Ca+238U (198.2997 MeV) theta
// falls from the grazing l outwards: the outer branch has no extremum, the
// bracketing search finds no sign change of dPhi/dl either, and the energy
// goes on with the last point of the search, l close to the grazing one
// and theta close to 180 degrees, saying so.
TEST_F(RainbowTest, WithoutExtremumTheSearchsLastPointIsKeptAndSaidSo)
{
    setup_rainbow({"40Ca+238U", 20, 40, 92, 238}, 198.30);
    Rainbow r;
    r.run();
    ASSERT_EQ(r.status, rainbow_one);
    EXPECT_NEAR(r.lC, 0.43, 0.01);
    EXPECT_NEAR(r.thC * deg, 179.1, 0.05);
    const std::string out = take_output();
    EXPECT_NE(out.find(" dthet = "), std::string::npos) << out;
    EXPECT_NE(out.find("rainbow not accurate\n"
                       "  No extremum found: the energy goes on with the search's last point as its rainbow\n"),
              std::string::npos)
        << out;
}

// Below the s-wave barrier: no rainbow, no search, nothing written.
TEST_F(RainbowTest, NoRainbowBelowTheBarrier)
{
    setup_rainbow(o16_pb208, 70.0);
    Rainbow r;
    r.run();
    EXPECT_EQ(r.status, rainbow_none);
    EXPECT_EQ(r.thC, untouched);
    EXPECT_EQ(r.thN, untouched);
    EXPECT_EQ(r.lC, untouched);
    EXPECT_EQ(r.lN, untouched);
    EXPECT_EQ(take_output(), "");
}

// 115Sn+208Pb has no s-wave barrier (and no real critical l): below the
// potential at R no rainbow; above it both rainbows, at positive angles,
// where a scan of theta(l) puts its minimum and maximum.
TEST_F(RainbowTest, SystemWithoutBarrier)
{
    setup_rainbow(sn115_pb208, 400.0);
    Rainbow below;
    below.run();
    EXPECT_EQ(below.status, rainbow_none);

    setup_rainbow(sn115_pb208, 450.0);
    Rainbow r;
    r.run();
    ASSERT_EQ(r.status, rainbow_both) << take_output();
    expect_at_scan_extremum(r.lN, r.thN, 145.0, 150.0, -1.0);
    expect_at_scan_extremum(r.lC, r.thC, 175.0, 180.0, 1.0);
}

// Nothing of one call reaches the next: a call after one at another energy
// gives what it gives alone.
TEST_F(RainbowTest, SuccessiveCallsAreIndependent)
{
    setup_rainbow(o16_pb208, 160.0);
    Rainbow alone;
    alone.run();
    setup_rainbow(o16_pb208, 90.0);
    Rainbow first;
    first.run();
    model::rec.ecm.ecm = 160.0;
    Rainbow second;
    second.status = 0; // recompute the constants for the new energy
    second.run();
    EXPECT_EQ(second.status, alone.status);
    EXPECT_EQ(second.thC, alone.thC);
    EXPECT_EQ(second.thN, alone.thN);
    EXPECT_EQ(second.lC, alone.lC);
    EXPECT_EQ(second.lN, alone.lN);
}

} // namespace
