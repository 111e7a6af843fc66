// Grazing angular momentum, energy regimes and the angular momentum of a
// distance of closest approach.
//
// Reference values marked "independent evaluation" come from a separate
// Python transcription of the model's formulas (own bisection, same
// reduction factor as the program at that energy), committed beside this
// file as make_angularmom_reference.py; the others are the
// defining conditions (barrier top of l_gr at r_gr with height E), energy
// conservation and Rutherford orbits.

#include <cmath>
#include <numbers>
#include <string>

#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "potential_support.hpp"
#include "runtime/stop.hpp"

namespace {

using namespace physics;
using namespace potential_test;

// Fixture: records reset, unit 6 captured.
class GrazingTest : public PotentialTest {};


// Sentinel for outputs that a regime must leave alone.
constexpr double untouched = -12345.0;

struct Grazing {
    double ecrit {untouched}, lcrit {untouched}, ebar {untouched}, l_gr {untouched}, r_gr {untouched};
    int status {constants_current};
    void run() { lgraz_s(ecrit, lcrit, ebar, l_gr, r_gr, status); }
};

// 16O+208Pb at 100 MeV (independent evaluation): barrier 76.5750 MeV,
// critical point 140.1323 MeV with l = 73.8021, grazing radius 11.12651 fm
// and grazing l = 46.2783.
TEST_F(GrazingTest, NormalRegimeFindsTheBarrierTopAtTheEnergy)
{
    const double e = 100.0;
    setup(o16_pb208, e);
    Grazing g;
    g.run();
    ASSERT_EQ(g.status, lgraz_normal);
    EXPECT_NEAR(g.ebar, 76.5750, 1e-3);
    EXPECT_NEAR(g.ecrit, 140.1323, 1e-3);
    EXPECT_NEAR(g.lcrit, 73.8021, 1e-3);
    EXPECT_NEAR(g.r_gr, 11.12651, 1e-4);
    EXPECT_NEAR(g.l_gr, 46.2783, 1e-3);
    // the barrier of l_gr has its top at r_gr, at height E
    EXPECT_NEAR(du_eff(g.l_gr, g.r_gr), 0.0, 1e-9);
    EXPECT_NEAR(u_eff(g.l_gr, g.r_gr), e, 1e-4);
    double eb = 0, rb = 0;
    int s = constants_current;
    elbar_s(g.l_gr, eb, rb, s);
    EXPECT_NEAR(rb, g.r_gr, 1e-4);
    EXPECT_NEAR(eb, e, 1e-4);
    EXPECT_EQ(take_output(), "");
}

TEST_F(GrazingTest, BelowTheBarrierTheGrazingRadiusIsTheBarrierRadius)
{
    setup(o16_pb208, 60.0);
    Grazing g;
    g.run();
    EXPECT_EQ(g.status, lgraz_below_barrier);
    double eb = 0, rb = 0;
    int s = constants_current;
    ebar_s(eb, rb, s);
    EXPECT_EQ(g.r_gr, rb);
    EXPECT_EQ(g.ebar, eb);
    EXPECT_EQ(g.l_gr, untouched);
    EXPECT_EQ(g.ecrit, untouched);
    EXPECT_EQ(g.lcrit, untouched);
}

// 16O+208Pb at 160 MeV, above the critical energy 137.147 MeV (independent
// evaluation): r_gr = rcrit = 10.14313 fm, l_gr from the kinetic energy at R
// = 9.9538 fm: 82.2841.
TEST_F(GrazingTest, AboveTheCriticalEnergyTheAngularMomentumIsTakenAtR)
{
    const double e = 160.0;
    setup(o16_pb208, e);
    Grazing g;
    g.run();
    ASSERT_EQ(g.status, lgraz_above_critical);
    EXPECT_NEAR(g.ecrit, 137.1475, 1e-3);
    EXPECT_NEAR(g.r_gr, 10.14313, 1e-4);
    EXPECT_NEAR(g.l_gr, 82.2841, 1e-3);
    // the whole kinetic energy at R is rotational: E = U_eff(l_gr, R)
    EXPECT_NEAR(u_eff(g.l_gr, model::rec.parm.rsum), e, 1e-9);
}

// 208Pb+208Pb has no s-wave barrier; at 700 MeV (independent evaluation):
// potential at R = 14.03998 fm 634.4020 MeV, l of the kinetic energy at R 253.654.
TEST_F(GrazingTest, WithoutBarrierEveryPartialWaveReachesR)
{
    const double e = 700.0;
    setup(pb208_pb208, e);
    Grazing g;
    g.run();
    ASSERT_EQ(g.status, lgraz_no_barrier);
    const double rsum = model::rec.parm.rsum;
    EXPECT_EQ(g.r_gr, rsum);
    EXPECT_NEAR(rsum, 14.03998, 1e-5);
    EXPECT_NEAR(g.ecrit, 634.4020, 1e-3) << "potential energy at R";
    EXPECT_DOUBLE_EQ(g.ecrit, g.ebar);
    EXPECT_NEAR(g.l_gr, 253.654, 1e-3);
    EXPECT_NEAR(u_eff(g.l_gr, rsum), e, 1e-9);
    EXPECT_EQ(g.lcrit, untouched);

    // below the potential at R the energy counts as below the barrier
    setup(pb208_pb208, 600.0);
    Grazing low;
    low.run();
    EXPECT_EQ(low.status, lgraz_below_barrier);
    EXPECT_EQ(low.r_gr, model::rec.parm.rsum);
}

// An energy exactly at the s-wave barrier belongs to the normal regime, with
// the grazing orbit the head-on one.
TEST_F(GrazingTest, EnergyAtTheBarrierIsNotBelowIt)
{
    setup(o16_pb208, 100.0);
    double eb = 0, rb = 0;
    int s = constants_current;
    ebar_s(eb, rb, s);
    model::rec.ecm.ecm = eb; // constants of 100 MeV kept current
    Grazing g;
    g.run();
    EXPECT_EQ(g.status, lgraz_normal);
    EXPECT_NEAR(g.r_gr, rb, 1e-3);
    EXPECT_NEAR(g.l_gr, 0.0, 0.5);
    take_output(); // a tiny negative l^2 is reported and put to 0
}

// The critical energy itself still belongs to the normal regime: there the
// barrier top of lcrit at rcrit has height ecrit, so the grazing orbit is the
// critical one.  Just above it the regime is "above the critical energy".
TEST_F(GrazingTest, EnergyAtTheCriticalEnergyIsStillNormal)
{
    setup(o16_pb208, 100.0);
    double ecrit = 0, lcrit = 0, rcrit = 0;
    int s = constants_current;
    ecrit_s(ecrit, lcrit, rcrit, s);
    ASSERT_EQ(s, 0);
    model::rec.ecm.ecm = ecrit; // constants of 100 MeV kept current
    Grazing g;
    g.run();
    EXPECT_EQ(g.status, lgraz_normal) << "E = ecrit = " << ecrit;
    EXPECT_EQ(g.ecrit, ecrit);
    EXPECT_NEAR(g.r_gr, rcrit, 1e-4) << "grazing radius at the critical radius";
    EXPECT_NEAR(g.l_gr, lcrit, 1e-3) << "grazing l at the critical l";

    model::rec.ecm.ecm = ecrit * (1.0 + 1e-9);
    Grazing above;
    above.run();
    EXPECT_EQ(above.status, lgraz_above_critical);
    EXPECT_EQ(above.r_gr, rcrit);
    EXPECT_EQ(take_output(), "");
}

// A system with a barrier but no real critical angular momentum: the energy
// is not compared with a critical energy left over from elsewhere.  For
// 115Sn+208Pb no partial wave l > 0 has a barrier top in [R, rbar] (there
// B(r) < ebar: B(R) - ebar = -2.39 MeV, independent evaluation), so the
// s-wave barrier is the critical energy: above it there is no orbiting, and
// the regime is "above the critical energy" with l from the kinetic energy
// at R, whatever the ecrit argument held.
TEST_F(GrazingTest, NoRealCriticalAngularMomentumMakesTheBarrierTheCriticalEnergy)
{
    setup(sn115_pb208); // barrier 411.261 MeV
    model::rec.ecm.ecm = 412.0;
    const double rsum = model::rec.parm.rsum;
    int s = constants_current;
    const double t = 412.0 - ueff(0.0, rsum, s);
    ASSERT_GT(t, 0.0);
    const double l_expected = rsum * std::sqrt(2.0 * t / centrifugal_coefficient());
    for (double stale : {0.0, 141.441, 1e6}) {
        Grazing g;
        g.ecrit = stale;
        g.run();
        EXPECT_EQ(g.status, lgraz_above_critical) << "stale ecrit " << stale;
        EXPECT_NEAR(g.ecrit, 411.261, 1e-3);
        EXPECT_EQ(g.lcrit, 0.0);
        EXPECT_NEAR(g.r_gr, rsum, 1e-12);
        EXPECT_NEAR(g.l_gr, l_expected, 1e-9);
        EXPECT_EQ(take_output(), "");
    }
    // at the barrier itself the regime stays normal: the grazing orbit is
    // the head-on one at the barrier radius
    double eb = 0, rb = 0;
    s = constants_current;
    ebar_s(eb, rb, s);
    model::rec.ecm.ecm = eb;
    Grazing at;
    at.run();
    EXPECT_EQ(at.status, lgraz_normal) << "E = ebar = " << eb;
    EXPECT_NEAR(at.r_gr, rb, 1e-3);
    EXPECT_NEAR(at.l_gr, 0.0, 0.5);
    take_output(); // a tiny negative l^2 is reported and put to 0

    // below the barrier the regime is unaffected
    model::rec.ecm.ecm = 400.0;
    Grazing below;
    below.run();
    EXPECT_EQ(below.status, lgraz_below_barrier);
}

TEST_F(GrazingTest, GrazingNeedsAnAccuracy)
{
    setup(o16_pb208, 100.0);
    model::rec.vdr.accur = 0.0;
    Grazing g;
    g.run();
    EXPECT_EQ(g.status, lgraz_error);
    EXPECT_EQ(take_output(), "  specify accuracy in akyuz\n");
}

TEST_F(GrazingTest, GrazingRootFunctionStopsOnRefusedRadius)
{
    setup(o16_pb208, 100.0);
    EXPECT_THROW(ful(-1.0), rt::ProgramStop);
    const std::string out = take_output();
    EXPECT_NE(out.find(" error in ful\n"), std::string::npos) << out;
}

// alofr inverts turnp_s: the l whose outer turning point is r gives back r.
TEST_F(GrazingTest, AngularMomentumOfTheOuterTurningPointRoundTrip)
{
    setup(o16_pb208, 100.0);
    for (double l : {50.0, 80.0, 120.0, 200.0}) {
        double rin = 0, rinside = 0, rout = 0, ebar = 0, emin = 0;
        int s = constants_current;
        turnp_s(l, rin, rinside, rout, ebar, emin, s);
        ASSERT_NE(s, 1) << "l = " << l; // 0 and -1, or 2 beyond the critical l
        int sa = constants_current;
        const double back = alofr(rout, sa);
        EXPECT_EQ(sa, 0) << "l = " << l;
        EXPECT_NEAR(back, l, 1e-4 * l) << "l = " << l << ", rout = " << rout;
    }
}

// Outside the nuclear range alofr gives the Rutherford relation between
// distance of closest approach and angular momentum: r = a (1 + 1/sin(theta/2))
// for l = eta cot(theta/2).
TEST_F(GrazingTest, AngularMomentumOfADistantOrbitIsRutherfords)
{
    const double e = 100.0;
    setup(o16_pb208, e);
    const double zze2 = 8 * 82 * 1.4397;
    const double mu = 16.0 * 208.0 / 224.0 * 931.5;
    const double eta = zze2 / (197.33 * std::sqrt(2.0 * e / mu));
    const double a = zze2 / (2.0 * e);
    for (double theta_deg : {5.0, 20.0}) {
        const double half = theta_deg * std::numbers::pi / 360.0;
        int s = constants_current;
        const double l = alofr(a * (1.0 + 1.0 / std::sin(half)), s);
        EXPECT_EQ(s, 0);
        EXPECT_NEAR(l, eta / std::tan(half), 1e-7) << "theta = " << theta_deg;
    }
}

TEST_F(GrazingTest, DistanceInsideTheGrazingRadiusHasNoOrbit)
{
    setup(o16_pb208, 100.0);
    Grazing g;
    g.run();
    ASSERT_EQ(g.status, lgraz_normal);
    int s = constants_current;
    EXPECT_EQ(alofr(g.r_gr - 0.5, s), 0.0);
    EXPECT_EQ(s, 3);
    s = constants_current;
    EXPECT_GT(alofr(g.r_gr + 0.5, s), g.l_gr);
    EXPECT_EQ(s, 0);
}

TEST_F(GrazingTest, DistanceBelowTheSWavePotentialIsUnreachable)
{
    const double e = 60.0;
    setup(o16_pb208, e);
    ASSERT_GT(u_eff(0.0, 12.0), e);
    int s = constants_current;
    EXPECT_EQ(alofr(12.0, s), 0.0);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(take_output(), "  rturn below barrier in alofr\n");
    s = 2; // caller expects it: no message (and the constants are recomputed)
    EXPECT_EQ(alofr(12.0, s), 0.0);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(take_output(), "");

    // below the barrier any reachable r gives its l
    s = constants_current;
    const double l = alofr(20.0, s);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(u_eff(l, 20.0), e, 1e-9);
}

// A status of 2 on entry is not 1: besides silencing the below-barrier line
// it makes alofr recompute the constants (here for a new radius shift).
TEST_F(GrazingTest, AlofrWithStatusTwoRecomputesTheConstants)
{
    setup(o16_pb208, 60.0);
    const double rsum0 = model::rec.parm.rsum;
    model::rec.vdr.vdr = 0.5; // constants now stale
    int s = 2;
    EXPECT_EQ(alofr(12.0, s), 0.0);
    EXPECT_EQ(s, 2);
    EXPECT_NEAR(model::rec.parm.rsum, rsum0 + 0.5, 1e-12) << "constants recomputed with the new shift";
    EXPECT_EQ(take_output(), "");
}

TEST_F(GrazingTest, AboveTheCriticalEnergyInnerDistancesKeepTheirAngularMomentum)
{
    const double e = 160.0;
    setup(o16_pb208, e);
    Grazing g;
    g.run();
    ASSERT_EQ(g.status, lgraz_above_critical);
    int s = constants_current;
    const double r_inner = g.r_gr - 0.3;
    const double l = alofr(r_inner, s);
    EXPECT_EQ(s, 3);
    EXPECT_NEAR(u_eff(l, r_inner), e, 1e-9);
    s = constants_current;
    alofr(12.0, s);
    EXPECT_EQ(s, 0);
}

TEST_F(GrazingTest, WithoutBarrierAlofrAcceptsEveryReachableDistance)
{
    const double e = 700.0;
    setup(pb208_pb208, e);
    const double rsum = model::rec.parm.rsum;
    int s = constants_current;
    const double l = alofr(rsum, s);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(l, 253.654, 1e-3);
    s = constants_current;
    const double l_inner = alofr(rsum - 1.0, s);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(u_eff(l_inner, rsum - 1.0), e, 1e-9);
}

} // namespace
