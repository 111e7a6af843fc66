// Turning points, barriers and the critical point of the effective potential.
//
// Reference values marked "independent evaluation" come from a separate
// Python transcription of the model's formulas with its own bisection root
// finder, at reduction factor 1 (make_angularmom_reference.py); the others are closed forms (Rutherford
// orbits) and the defining conditions of the landmarks (dU_eff/dr = 0 at a
// barrier top, E = U_eff at a turning point).

#include <cmath>
#include <numbers>
#include <string>

#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "numlib/roots.hpp"
#include "physics/turning.hpp"
#include "potential_support.hpp"
#include "runtime/stop.hpp"

namespace {

using namespace physics;
using namespace potential_test;

// Fixture: records reset, unit 6 captured.
class TurningTest : public PotentialTest {};


// Size of dU_eff/dr left by a root search with tolerance EPS = accur/100 in r:
// |d2U_eff/dr2| EPS, with room for the curvature of the nuclear surface.
constexpr double force_tolerance = 1e-4; // MeV/fm

struct Landmarks {
    const char* what;
    double value;
    double reference;
    double tolerance;
};

void expect_landmarks(std::initializer_list<Landmarks> rows)
{
    for (const auto& row : rows)
        EXPECT_NEAR(row.value, row.reference, row.tolerance) << row.what << ": result " << row.value
                                                             << ", reference " << row.reference;
}

// 16O+208Pb at reduction factor 1 (independent evaluation): s-wave barrier
// 76.5055 MeV at 11.5855 fm; critical point at 10.1462 fm, l = 74.636,
// E = 141.441 MeV.
TEST_F(TurningTest, OxygenOnLeadBarrierAndCriticalPoint)
{
    setup(o16_pb208);
    double ebar = 0, rbar = 0;
    int s = constants_current;
    ebar_s(ebar, rbar, s);
    EXPECT_EQ(s, 0);
    double ecrit = 0, lcrit = 0, rcrit = 0;
    int sc = constants_current;
    ecrit_s(ecrit, lcrit, rcrit, sc);
    EXPECT_EQ(sc, 0);
    expect_landmarks({
        {"barrier height [MeV]", ebar, 76.5055, 1e-4},
        {"barrier radius [fm]", rbar, 11.5855, 1e-4},
        {"critical radius [fm]", rcrit, 10.1462, 1e-4},
        {"critical l [hbar]", lcrit, 74.636, 1e-3},
        {"critical energy [MeV]", ecrit, 141.441, 1e-3},
    });
    EXPECT_EQ(take_output(), "");
}

// At every barrier found the radial force vanishes and U_eff is a maximum.
TEST_F(TurningTest, BarriersFoundAreMaximaOfTheEffectivePotential)
{
    for (double e : {60.0, 100.0}) {
        setup(o16_pb208, e);
        double ebar = 0, rbar = 0;
        int s = constants_current;
        ebar_s(ebar, rbar, s);
        ASSERT_EQ(s, 0) << "E = " << e;
        EXPECT_NEAR(du_eff(0.0, rbar), 0.0, force_tolerance) << "s-wave, E = " << e << ", rbar = " << rbar;
        EXPECT_LT(d2u_eff(0.0, rbar), 0.0);
        EXPECT_DOUBLE_EQ(ebar, u_eff(0.0, rbar));

        for (double l : {20.0, 50.0, 70.0}) {
            double eb = 0, rb = 0;
            int sl = constants_current;
            elbar_s(l, eb, rb, sl);
            ASSERT_EQ(sl, 0) << "l = " << l;
            EXPECT_NEAR(du_eff(l, rb), 0.0, force_tolerance) << "l = " << l << ", rbar = " << rb;
            EXPECT_LT(d2u_eff(l, rb), 0.0) << "l = " << l;
            EXPECT_DOUBLE_EQ(eb, u_eff(l, rb));
            EXPECT_LT(rb, rbar) << "the barrier moves inwards with l";
            EXPECT_GT(eb, ebar) << "and rises";
        }
    }
}

// At the critical point the force vanishes for l = lcrit, U_eff = ecrit, and
// (with the factor 2 of the Coulomb term in the defining condition) the
// curvature is Z_a Z_A e^2/rcrit^3.
TEST_F(TurningTest, CriticalPointConditions)
{
    for (const System& sys : {o16_pb208, ca40_ca40}) {
        setup(sys);
        double ecrit = 0, lcrit = 0, rcrit = 0;
        int s = constants_current;
        ecrit_s(ecrit, lcrit, rcrit, s);
        ASSERT_EQ(s, 0) << sys.name;
        const double zze2 = sys.za * sys.zaa * 1.4397;
        EXPECT_NEAR(du_eff(lcrit, rcrit), 0.0, 1e-9) << sys.name;
        EXPECT_NEAR(d2u_eff(lcrit, rcrit), zze2 / std::pow(rcrit, 3), 1e-5) << sys.name;
        EXPECT_NEAR(u_eff(lcrit, rcrit), ecrit, 1e-9) << sys.name;
    }
}

TEST_F(TurningTest, HeavySymmetricSystemHasNoSWaveBarrier)
{
    setup(pb208_pb208);
    const double rsum = model::rec.parm.rsum;
    double ebar = 0, rbar = 0;
    int s = constants_current;
    ebar_s(ebar, rbar, s);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(rbar, rsum);
    EXPECT_DOUBLE_EQ(ebar, u_eff(0.0, rsum));
    for (double r = rsum; r <= rsum + 5.0; r += 0.25)
        EXPECT_LE(du_eff(0.0, r), 0.0) << "U_eff(0, r) falls monotonically, r = " << r;
    EXPECT_EQ(take_output(), "");
}

// 115Sn+208Pb has an s-wave barrier (411.261 MeV at 12.9859 fm, independent
// evaluation) but L^2 < 0 at the critical radius.
TEST_F(TurningTest, CriticalPointWithoutRealAngularMomentum)
{
    setup(sn115_pb208);
    double ebar = 0, rbar = 0;
    int s = constants_current;
    ebar_s(ebar, rbar, s);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(ebar, 411.2607, 1e-3);
    EXPECT_NEAR(rbar, 12.9859, 1e-3);
    double ecrit = -7.0, lcrit = -8.0, rcrit = 0.0;
    s = constants_current;
    ecrit_s(ecrit, lcrit, rcrit, s);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(rcrit, model::rec.parm.rsum);
    EXPECT_EQ(ecrit, -7.0) << "not written";
    EXPECT_EQ(lcrit, -8.0) << "not written";
}

// Far below the barrier the orbit is a Rutherford hyperbola: for deflection
// angle theta, l = eta cot(theta/2) and r_min = a (1 + 1/sin(theta/2)) with
// a = Z_a Z_A e^2/(2E), eta = Z_a Z_A e^2/(hbar v).
TEST_F(TurningTest, FarBelowTheBarrierTheTurningPointIsRutherfords)
{
    const double e = 20.0;
    setup(o16_pb208, e);
    const double zze2 = 8 * 82 * 1.4397;
    const double mu = 16.0 * 208.0 / 224.0 * 931.5;
    const double hbar_v = 197.33 * std::sqrt(2.0 * e / mu);
    const double eta = zze2 / hbar_v;
    const double a = zze2 / (2.0 * e);
    for (double theta_deg : {180.0, 120.0, 60.0, 30.0}) {
        const double half = theta_deg * std::numbers::pi / 360.0;
        const double l = eta / std::tan(half);
        double rin = -1, rinside = -1, rout = 0, ebar = -5, emin = -6;
        int s = constants_current;
        turnp_s(std::max(l, 0.0), rin, rinside, rout, ebar, emin, s);
        EXPECT_EQ(s, -1) << "theta = " << theta_deg;
        EXPECT_NEAR(rout, a * (1.0 + 1.0 / std::sin(half)), 1e-9) << "theta = " << theta_deg;
        // energy conservation at the turning point
        EXPECT_NEAR(zze2 / rout + 197.33 * 197.33 * l * l / (2 * mu * rout * rout), e, 1e-9);
        EXPECT_EQ(rin, 0.0);
        EXPECT_EQ(rinside, 0.0);
        EXPECT_EQ(ebar, -5.0) << "not written";
        EXPECT_EQ(emin, -6.0) << "not written";
    }
}

// Without charge on one partner the orbit far out is a straight line: its
// turning point is the centrifugal one, E = c l^2/(2 r^2), r = l sqrt(c/(2E))
// (the Rutherford formula in the limit Z_a Z_A -> 0).  Beyond R + 15 no search.
TEST_F(TurningTest, UnchargedPartnerTurnsAtTheCentrifugalDistance)
{
    const double e = 50.0;
    setup({"16O+208X (uncharged)", 8, 16, 0, 208}, e);
    const double c = 41.80260751476114 * (16.0 + 208.0) / (16.0 * 208.0);
    for (double l : {200.0, 400.0}) {
        double rin = -1, rinside = -1, rout = 0, ebar = -5, emin = -6;
        int s = constants_current;
        turnp_s(l, rin, rinside, rout, ebar, emin, s);
        const double expected = l * std::sqrt(c / (2.0 * e));
        EXPECT_EQ(s, -1) << "l = " << l << ", rout = " << rout;
        EXPECT_NEAR(rout, expected, 1e-12 * expected) << "l = " << l;
        EXPECT_EQ(ebar, -5.0) << "not written";
    }
    EXPECT_EQ(take_output(), "");
}

// Below the barrier, with E above the pocket: all three turning points, in
// order, each a root of E = U_eff, around the pocket and the barrier.
TEST_F(TurningTest, TurningPointsBelowTheBarrier)
{
    const double e = 70.0;
    setup(o16_pb208, e);
    double rin = 0, rinside = 0, rout = 0, ebar = 0, emin = 0;
    int s = constants_current;
    turnp_s(0.0, rin, rinside, rout, ebar, emin, s);
    ASSERT_EQ(s, 0);
    EXPECT_LT(0.001, rin);
    EXPECT_LT(rin, rinside);
    EXPECT_LT(rinside, rout);
    EXPECT_LT(emin, e);
    EXPECT_GT(ebar, e);
    for (double r : {rin, rinside, rout}) EXPECT_NEAR(u_eff(0.0, r) - e, 0.0, 1e-3) << "r = " << r;
    double eb = 0, rb = 0;
    int sb = constants_current;
    ebar_s(eb, rb, sb);
    EXPECT_NEAR(ebar, eb, 1e-8) << "barrier of turnp_s at l = 0";
    EXPECT_LT(rinside, rb);
    EXPECT_LT(rb, rout);
}

// Where the nuclear tail is negligible at the outer turning point it is the
// Coulomb head-on distance Z_a Z_A e^2/E; here the pocket bottom (51.2 MeV)
// lies above E, so there are no inner turning points.
TEST_F(TurningTest, OuterTurningPointApproachesTheCoulombDistance)
{
    const double e = 50.0;
    setup(o16_pb208, e);
    double rin = -1, rinside = -1, rout = 0, ebar = 0, emin = 0;
    int s = constants_current;
    turnp_s(0.0, rin, rinside, rout, ebar, emin, s);
    ASSERT_EQ(s, 0);
    EXPECT_GT(emin, e);
    EXPECT_EQ(rin, 0.0);
    EXPECT_EQ(rinside, 0.0);
    EXPECT_NEAR(rout, 8 * 82 * 1.4397 / e, 1e-3);
}

// A pocket bottom above E: no inner turning points, status still 0.
TEST_F(TurningTest, PocketAboveTheEnergyLeavesInnerTurningPointsZero)
{
    setup(o16_pb208, 70.0);
    // l = 50: pocket bottom about 94.7 MeV, barrier top about 103.9 MeV
    double rin = -1, rinside = -1, rout = 0, ebar = 0, emin = 0;
    int s = constants_current;
    turnp_s(50.0, rin, rinside, rout, ebar, emin, s);
    ASSERT_EQ(s, 0);
    EXPECT_GT(emin, 70.0);
    EXPECT_GT(ebar, emin);
    EXPECT_EQ(rin, 0.0);
    EXPECT_EQ(rinside, 0.0);
    EXPECT_NEAR(u_eff(50.0, rout), 70.0, 1e-3);
}

TEST_F(TurningTest, EnergyAboveTheBarrierGivesStatusThree)
{
    setup(o16_pb208, 90.0);
    double rin = -1, rinside = -1, rout = 0, ebar = 0, emin = 0;
    int s = constants_current;
    turnp_s(10.0, rin, rinside, rout, ebar, emin, s);
    ASSERT_EQ(s, 3);
    EXPECT_LT(ebar, 90.0);
    EXPECT_LT(emin, ebar);
    EXPECT_EQ(rin, 0.0);
    EXPECT_NEAR(u_eff(10.0, rout), 90.0, 1e-3);
    EXPECT_LT(rout, model::rec.parm.rsum) << "the orbit reaches inside the nuclear radius";
}

// Above the critical angular momentum the pocket is gone.  16O+208Pb at
// 150 MeV (independent evaluation): for l = 74 to 128 U_eff has inflection
// points near 10.2 and 12.4 fm but no barrier top between them (status 2);
// only rout is searched, in [0.001, 50] fm.
TEST_F(TurningTest, BeyondTheCriticalAngularMomentumThereIsNoBarrierTop)
{
    const double e = 150.0;
    setup(o16_pb208, e);
    for (double l : {80.0, 120.0}) {
        double rin = -1, rinside = -1, rout = 0, ebar = -3, emin = -4;
        int s = constants_current;
        turnp_s(l, rin, rinside, rout, ebar, emin, s);
        EXPECT_EQ(s, 2) << "l = " << l;
        EXPECT_EQ(rin, 0.0) << "l = " << l;
        EXPECT_EQ(rinside, 0.0) << "l = " << l;
        EXPECT_EQ(ebar, -3.0) << "no barrier top written, l = " << l;
        EXPECT_EQ(emin, -4.0) << "no pocket minimum written, l = " << l;
        EXPECT_NEAR(u_eff(l, rout), e, 1e-3) << "l = " << l << ", rout = " << rout;
    }
    EXPECT_EQ(take_output(), "");
}

// At high l the centrifugal term keeps U_eff convex over [R, R + 1]: no
// inflection point there (16O+208Pb, l = 150: d2U_eff/dr2 = 21.3 and 2.7
// MeV/fm^2 at R and R + 1, independent evaluation), status 4 without a
// message, and only rout, searched in [0.001, 50] fm.
TEST_F(TurningTest, WithoutInflectionPointOnlyTheOuterTurningPointIsFound)
{
    const double e = 400.0;
    const double l = 150.0;
    setup(o16_pb208, e);
    const double rsum = model::rec.parm.rsum;
    ASSERT_GT(d2u_eff(l, rsum), 0.0);
    ASSERT_GT(d2u_eff(l, rsum + 1.0), 0.0);
    double rin = -1, rinside = -1, rout = 0, ebar = -3, emin = -4;
    int s = constants_current;
    turnp_s(l, rin, rinside, rout, ebar, emin, s);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(rin, 0.0);
    EXPECT_EQ(rinside, 0.0);
    EXPECT_EQ(ebar, -3.0) << "not written";
    EXPECT_EQ(emin, -4.0) << "not written";
    EXPECT_GT(rout, 0.001);
    EXPECT_LT(rout, 50.0);
    EXPECT_NEAR(u_eff(l, rout), e, 1e-3) << "rout = " << rout;
    EXPECT_EQ(take_output(), "");
}

// Without Coulomb repulsion (Z_A = 0) dU_eff/dr(0, r) = dU_N/dr stays positive
// up to R + 20: the scan finds a rising slope but the barrier-top search has
// no sign change.  The routine then reports no barrier: status 2, rbar = R and
// ebar = U_eff(0, R) = U_N(R) = -V0/2.
TEST_F(TurningTest, RisingSlopeWithoutBarrierTopCountsAsNoBarrier)
{
    setup({"16O+208X (uncharged)", 8, 16, 0, 208});
    const double rsum = model::rec.parm.rsum;
    ASSERT_GT(du_eff(0.0, rsum + 20.0), 0.0);
    double ebar = 0, rbar = 0;
    int s = constants_current;
    ebar_s(ebar, rbar, s);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(rbar, rsum);
    EXPECT_DOUBLE_EQ(ebar, -model::rec.parm.vdepth / 2.0);
    EXPECT_EQ(take_output(), "");
}

TEST_F(TurningTest, NegativeAngularMomentumIsTakenAsZero)
{
    setup(o16_pb208, 50.0);
    double r0[3], e0[2], r1[3], e1[2];
    int s = constants_current;
    turnp_s(0.0, r0[0], r0[1], r0[2], e0[0], e0[1], s);
    EXPECT_EQ(take_output(), "");
    int s1 = constants_current;
    turnp_s(-3.0, r1[0], r1[1], r1[2], e1[0], e1[1], s1);
    EXPECT_EQ(take_output(), "  l was lt. 0 in turnp_s. Have put l = 0\n");
    EXPECT_EQ(s1, s);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r1[i], r0[i]);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(e1[i], e0[i]);
}

TEST_F(TurningTest, MissingEnergyOrAccuracyIsAnError)
{
    setup(o16_pb208, 50.0);
    double a = 0, b = 0, c = 0, d = 0, e = 0;
    model::rec.ecm.ecm = 0.0;
    int s = constants_current;
    turnp_s(0.0, a, b, c, d, e, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(take_output(), "  Error: ecm was le. 0 in turnp_s\n");

    model::rec.ecm.ecm = 50.0;
    model::rec.vdr.accur = 0.0;
    const std::string line = "  specify accuracy in akyuz\n";
    s = constants_current;
    turnp_s(0.0, a, b, c, d, e, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(take_output(), line);
    s = constants_current;
    ebar_s(a, b, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(take_output(), line);
    s = constants_current;
    elbar_s(10.0, a, b, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(take_output(), line);
    s = constants_current;
    ecrit_s(a, b, c, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(take_output(), line);

    model::rec.vdr.accur = -1e-4; // only elbar_s refuses a negative accuracy
    s = constants_current;
    elbar_s(10.0, a, b, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(take_output(), line);
}

// Status on entry other than 1 recomputes the constants before the search.
TEST_F(TurningTest, BarrierSearchRecomputesStaleConstants)
{
    setup(o16_pb208);
    model::rec.ecm.ecm = 100.0; // stale: constants still of reduction factor 1
    double e_stale = 0, r_stale = 0;
    int s = constants_current;
    ebar_s(e_stale, r_stale, s);
    EXPECT_NEAR(e_stale, 76.5055, 1e-4);
    double e_fresh = 0, r_fresh = 0;
    s = 0;
    ebar_s(e_fresh, r_fresh, s);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(e_fresh, 76.5750, 1e-3) << "reduced depth at 100 MeV (independent evaluation)";
}

// A search nested inside another search's root function leaves both
// results intact: (1) the angular momentum whose outer turning point lies at
// a given radius, each evaluation running the searches of turnp_s; checked
// against the defining condition E = U_eff(l, r).  (2) An outer turning
// point found with fuk of one l while every evaluation runs turnp_s for
// another l; both agree with the stand-alone results.
TEST_F(TurningTest, NestedSearchesKeepTheirOwnAngularMomentum)
{
    const double e = 100.0;
    setup(o16_pb208, e);
    auto outer_point = [](double l) {
        double rin = 0, rinside = 0, rout = 0, eb = 0, em = 0;
        int s = constants_current;
        turnp_s(l, rin, rinside, rout, eb, em, s);
        return rout;
    };
    const double eps = 1e-8;

    // (1) l with rout(l) = 13 fm; U_eff(l, r) = E gives l^2 = 2 r^2 (E - U_N - Z Z e^2/r)/c.
    const double r_target = 13.0;
    double l_found = 0.0;
    int ifail = 0;
    nag::c05adf(10.0, 60.0, eps, 0.0, [&](double l) { return outer_point(l) - r_target; }, l_found, ifail);
    ASSERT_EQ(ifail, 0);
    int su = constants_current;
    const double un = unuc(r_target, su);
    const double l_closed =
        std::sqrt(2.0 * r_target * r_target * (e - un - coulomb_strength() / r_target) / centrifugal_coefficient());
    EXPECT_NEAR(l_found, l_closed, 1e-5) << "r_target = " << r_target;

    // (2) The outer search of l = 40 with a nested turnp_s of l = 10 in its
    // root function.
    const double l_outer = 40.0, l_inner = 10.0;
    const double alone_outer = outer_point(l_outer);
    const double alone_inner = outer_point(l_inner);
    double nested_inner = 0.0;
    double r_found = 0.0;
    nag::c05adf(alone_outer - 1.0, alone_outer + 1.0, eps, 0.0,
                [&](double r) {
                    nested_inner = outer_point(l_inner);
                    return fuk(l_outer, r);
                },
                r_found, ifail);
    ASSERT_EQ(ifail, 0);
    EXPECT_NEAR(r_found, alone_outer, 1e-6) << "l = " << l_outer;
    EXPECT_NEAR(nested_inner, alone_inner, 1e-12) << "l = " << l_inner;
}

// The root functions stop the program when the potential refuses r.
TEST_F(TurningTest, RootFunctionsStopOnRefusedRadius)
{
    setup(o16_pb208, 50.0);
    struct Case {
        const char* name;
        double (*f)(double);
        const char* line;
    };
    const Case cases[] = {
        {"fuk", [](double r) { return fuk(0.0, r); }, " Error in fuk\n"},
        {"eforce", [](double r) { return eforce(0.0, r); }, " Error in eforce\n"},
        {"e2force", [](double r) { return e2force(0.0, r); }, " Error in e2force\n"},
        {"fun", fun, " Error in fun\n"},
    };
    for (const auto& c : cases) {
        take_output();
        EXPECT_THROW(c.f(-1.0), rt::ProgramStop) << c.name;
        const std::string out = take_output();
        EXPECT_NE(out.find(c.line), std::string::npos) << c.name << " wrote: " << out;
    }
}

} // namespace
