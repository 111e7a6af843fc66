// Physical constants, potential parameters and the ion-ion potential.
//
// Reference values marked "independent evaluation" were computed with a
// separate Python transcription of the Akyuz-Winther formulas (double
// precision); the others are closed forms, limits and symmetries.

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "potential_support.hpp"
#include "runtime/stop.hpp"

namespace {

using namespace physics;
using namespace potential_test;
using cplx = std::complex<double>;

// Relative difference scaled by the larger magnitude, with the denominator floored at 1e-300 so
// that two zeros give 0 rather than 0/0; for example a = 1, b = 1.001 gives 0.001/1.001 ≈ 9.99e-4.
double rel_diff(double a, double b) { return std::abs(a - b) / std::max({std::abs(a), std::abs(b), 1e-300}); }

TEST_F(PotentialTest, ConstantsHoldTheProgramValues)
{
    setup(o16_pb208);
    const auto& c = model::rec.constant;
    EXPECT_EQ(c.pi, std::numbers::pi);
    EXPECT_EQ(c.hbarc, 197.33);
    EXPECT_EQ(c.amu, 931.5);
    EXPECT_EQ(c.e2, 1.4397);
    // 197.33² = 38939.1289, and divided by 931.5 this gives 41.8026075…, the value the next line
    // checks against the product to within rounding.
    EXPECT_EQ(c.hb2amu, 41.80260751476114);
    EXPECT_LT(rel_diff(c.hb2amu, c.hbarc * c.hbarc / c.amu), 1e-15) << "hbar^2/amu = (hbar c)^2/amu";
}

// 16O+208Pb at reduction factor 1: R = 9.953801083925384 fm, V0 =
// 64.97056362726917 MeV (independent evaluation).
TEST_F(PotentialTest, ParametersOfOxygenOnLeadAtUnreducedEnergy)
{
    setup(o16_pb208);
    const auto& p = model::rec.parm;
    EXPECT_NEAR(p.rsum, 9.953801083925384, 1e-12);
    EXPECT_NEAR(p.vdepth, 64.97056362726917, 1e-11);
    EXPECT_NEAR(p.aa13, std::cbrt(16.0), 1e-14);
    EXPECT_NEAR(p.aaa13, std::cbrt(208.0), 1e-14);
    // 1.2·cbrt(16) − 0.09 ≈ 2.93381 fm and 1.2·cbrt(208) − 0.09 ≈ 7.01999 fm; their sum, 9.95380,
    // matches the expected rsum above.
    EXPECT_NEAR(p.ra, 1.2 * std::cbrt(16.0) - 0.09, 1e-13);
    EXPECT_NEAR(p.raa, 1.2 * std::cbrt(208.0) - 0.09, 1e-13);
    // 1/cbrt(16) + 1/cbrt(208) ≈ 0.39685 + 0.16878 = 0.56563, so ainv ≈ 1.17·1.29978 ≈ 1.5208 per
    // fm, a diffuseness of about 0.658 fm.
    EXPECT_NEAR(p.ainv, 1.17 * (1 + 0.53 * (1 / std::cbrt(16.0) + 1 / std::cbrt(208.0))), 1e-14);
}

// The reduction factor is exp(-0.008 (E (1/A_a + 1/A_A) - 5)), 1 at E = 5 A_a A_A/(A_a + A_A).
TEST_F(PotentialTest, DepthFollowsTheMeanFieldReductionFactor)
{
    setup(o16_pb208);
    // Depth from the call without an energy, which the ratios below divide by.
    const double v_unreduced = model::rec.parm.vdepth;
    for (double e : {30.0, 100.0, 500.0}) {
        setup(o16_pb208, e);
        // At E = 30: 30·0.0673077 − 5 = −2.9808, so the factor is exp(0.02385) ≈ 1.0241 and the
        // depth grows. It is 1 at E = 5·16·208/224 ≈ 74.29 MeV.
        const double zeta = std::exp(-0.008 * (e * (1.0 / 16 + 1.0 / 208) - 5.0));
        EXPECT_LT(rel_diff(model::rec.parm.vdepth / v_unreduced, zeta), 1e-13) << "E = " << e;
    }
}

// For N = Z partners gamma = 0.95, so V0 = 0.95 * 16 pi a R0_a R0_A/(R0_a + R0_A).
TEST_F(PotentialTest, SymmetricNEqualsZSystemHasUnreducedSurfaceCoefficient)
{
    setup(ca40_ca40);
    const double r0 = 1.2 * std::cbrt(40.0) - 0.09;
    const double a = 1.0 / (1.17 * (1.0 + 0.53 * 2.0 / std::cbrt(40.0)));
    // a·r0·r0/(2·r0) reduces to a·r0/2 for equal radii and is kept in the general product form.
    const double expected = 0.95 * 16.0 * std::numbers::pi * a * r0 * r0 / (2.0 * r0);
    EXPECT_LT(rel_diff(model::rec.parm.vdepth, expected), 1e-13) << model::rec.parm.vdepth << " vs " << expected;
}

TEST_F(PotentialTest, RadiusShiftMovesOnlyTheRadius)
{
    setup(o16_pb208);
    const auto before = model::rec.parm;
    for (double shift : {0.7, -1.3}) {
        // An energy of −1.0 must leave the depth as in the default call, as the exact comparison
        // of vdepth below requires.
        setup(o16_pb208, -1.0, shift);
        const auto& p = model::rec.parm;
        EXPECT_NEAR(p.rsum - before.rsum, shift, 1e-13) << "vdr = " << shift;
        EXPECT_EQ(p.vdepth, before.vdepth);
        EXPECT_EQ(p.ainv, before.ainv);
        // An unchanged ratio ra/raa means the shift is split between the two radii in proportion
        // to their sizes.
        EXPECT_NEAR(p.ra / p.raa, before.ra / before.raa, 1e-14) << "shift shared in proportion to the radii";
    }
}

TEST_F(PotentialTest, MassNumberBelowOneIsRaisedWithWarning)
{
    // The second member is the projectile mass number, here 0.5; once raised to 1, its cube root
    // aa13 is exactly 1.
    model::rec.za = {2.0, 0.5, 82.0, 208.0};
    model::rec.ecm.ecm = 10.0;
    constant_s();
    EXPECT_EQ(model::rec.za.aa, 1.0);
    EXPECT_EQ(model::rec.parm.aa13, 1.0);
    EXPECT_EQ(take_output(), "  Warning aa.lt.1 in constant_s\n");

    // Each call's output is taken separately, so only the target's warning may appear here.
    model::rec.za = {2.0, 4.0, 1.0, 0.0};
    constant_s();
    EXPECT_EQ(model::rec.za.aaa, 1.0);
    EXPECT_EQ(take_output(), "  Warning aaa.lt.1 in constant_s\n");
}

TEST_F(PotentialTest, ZeroProjectileChargeStopsAfterItsLine)
{
    model::rec.za = {0.0, 16.0, 82.0, 208.0};
    // The output is checked after the catch: the line must be written before the stop is thrown.
    try {
        constant_s();
        FAIL() << "constant_s returned with Z_a = 0";
    } catch (const rt::ProgramStop& stop) {
        EXPECT_EQ(stop.status, rt::exit_failed);
    }
    EXPECT_EQ(take_output(), " Needs data for constant_s\n");
}

// U_N = -V0/(1 + e^x) up to x = 70 and exactly 0 beyond; the second and third
// derivatives are cut at y = x/2 = 20.
TEST_F(PotentialTest, NuclearPotentialVanishesBeyondItsCutoffs)
{
    setup(o16_pb208);
    const auto& p = model::rec.parm;
    const double eps = 1e-6;
    int s = 0;
    // For this system x = 70 lies at r ≈ 9.954 + 70/1.5208 ≈ 55.98 fm; eps puts r_in and r_out on
    // either side of it.
    const double r_in = p.rsum + (70.0 - eps) / p.ainv;
    const double r_out = p.rsum + (70.0 + eps) / p.ainv;
    const double x_in = (r_in - p.rsum) * p.ainv;
    EXPECT_LT(rel_diff(unuc(r_in, s), -p.vdepth / (1.0 + std::exp(x_in))), 1e-12);
    EXPECT_NE(dunuc(r_in, s), 0.0);
    EXPECT_EQ(unuc(r_out, s), 0.0);
    EXPECT_EQ(dunuc(r_out, s), 0.0);
    // Seeded with 1.0 so that a zero written by unuc_s shows.
    double u = 1.0, du = 1.0;
    unuc_s(r_out, u, du, s);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(du, 0.0);

    const double r2_in = p.rsum + (40.0 - eps) / p.ainv;
    const double r2_out = p.rsum + (40.0 + eps) / p.ainv;
    EXPECT_NE(d2unuc(r2_in, s), 0.0);
    EXPECT_NE(d3unuc(r2_in, s), 0.0);
    EXPECT_EQ(d2unuc(r2_out, s), 0.0);
    EXPECT_EQ(d3unuc(r2_out, s), 0.0);
    // Starting from 0, every call recomputes its constants and must return 0.
    EXPECT_EQ(s, 0);
    EXPECT_EQ(take_output(), "");
}

// The cut-offs are strict: at x = 70 (y = 20) exactly the formula still
// holds.  r is nudged to the double at which x evaluates to the cut-off.
double radius_at_x(double x_target)
{
    const auto& p = model::rec.parm;
    // The first guess may land a few ulps off because of rounding in (r − rsum)·ainv. The loop
    // steps one representable double at a time towards the target, for at most 64 steps, and
    // returns the last r even on a miss; the ASSERTs after each call catch that case.
    double r = p.rsum + x_target / p.ainv;
    for (int i = 0; i < 64; ++i) {
        const double x = (r - p.rsum) * p.ainv;
        if (x == x_target) break;
        r = std::nextafter(r, x < x_target ? 1e9 : -1e9);
    }
    return r;
}

TEST_F(PotentialTest, NuclearPotentialAtItsCutoffsKeepsTheFormula)
{
    setup(o16_pb208);
    const auto& p = model::rec.parm;
    const double r70 = radius_at_x(70.0);
    ASSERT_EQ((r70 - p.rsum) * p.ainv, 70.0) << "no double with x = 70 near r = " << r70;
    // constants_current makes the routines use the constants stored by setup.
    int s = constants_current;
    const double u_ref = -p.vdepth / (1.0 + std::exp(70.0));
    // d/dr of −V/(1+e^x) is V·ainv·e^x/(1+e^x)² = V·ainv/(4cosh²(x/2)); at x = 70 this is
    // cosh(35).
    const double du_ref = p.vdepth * p.ainv / (4.0 * std::cosh(35.0) * std::cosh(35.0));
    EXPECT_LT(rel_diff(unuc(r70, s), u_ref), 1e-14) << "r = " << r70 << ", U_N " << unuc(r70, s) << ", ref " << u_ref;
    EXPECT_LT(rel_diff(dunuc(r70, s), du_ref), 1e-14) << "r = " << r70;
    double u = 0.0, du = 0.0;
    unuc_s(r70, u, du, s);
    EXPECT_LT(rel_diff(u, u_ref), 1e-14);
    EXPECT_LT(rel_diff(du, du_ref), 1e-14);

    const double r40 = radius_at_x(40.0); // y = 20
    ASSERT_EQ((r40 - p.rsum) * p.ainv, 40.0) << "no double with x = 40 near r = " << r40;
    const double ch = std::cosh(20.0), sh = std::sinh(20.0);
    // Differentiating V·ainv/(4cosh²y) with y = x/2 and dy/dr = ainv/2 gives −V·ainv²·sinh
    // y/(4cosh³y).
    const double d2_ref = -p.vdepth * p.ainv * p.ainv * sh / (4.0 * ch * ch * ch);
    const double d3_ref = p.vdepth * std::pow(p.ainv, 3) / 8.0 * (3.0 * sh * sh / std::pow(ch, 4) - 1.0 / (ch * ch));
    EXPECT_LT(rel_diff(d2unuc(r40, s), d2_ref), 1e-13) << "r = " << r40;
    EXPECT_LT(rel_diff(d3unuc(r40, s), d3_ref), 1e-12) << "r = " << r40;
    EXPECT_EQ(s, 0);
    EXPECT_EQ(take_output(), "");
}

// The routines' refusal lines differ in spacing, so each line is compared in full.
struct Refusal {
    const char* routine;
    double (*f)(double, int&);
    const char* line;
};

TEST_F(PotentialTest, NegativeRadiusIsRefusedWithTheRoutinesLine)
{
    setup(o16_pb208);
    const Refusal cases[] = {
        {"unuc", unuc, "  Error  r.lt.0  in unuc \n"},
        {"dunuc", dunuc, "  Error r.lt.0 in dunuc \n"},
        {"d2unuc", d2unuc, " Error r.lt.0 in d2unuc \n"},
        {"d3unuc", d3unuc, " Error r.lt.0 in d3unuc \n"},
    };
    for (const auto& c : cases) {
        int s = constants_current;
        EXPECT_EQ(c.f(-0.1, s), 0.0) << c.routine;
        EXPECT_EQ(s, 1) << c.routine;
        EXPECT_EQ(take_output(), c.line) << c.routine;
        s = constants_current;
        // The refusal is strict: r = 0 is accepted and gives a non-zero value.
        EXPECT_NE(c.f(0.0, s), 0.0) << c.routine << " at r = 0";
        EXPECT_EQ(s, 0) << c.routine;
        EXPECT_EQ(take_output(), "") << c.routine;
    }
}

// Each derivative against a central difference of the function below it.
TEST_F(PotentialTest, DerivativesMatchCentralDifferences)
{
    setup(o16_pb208, 90.0);
    const double rsum = model::rec.parm.rsum;
    const double h = 1e-4;
    // With h = 1e-4 the truncation error is about h²·f'''/6 ≈ 1e-9 of the derivative's scale; the
    // tolerance, taken relative to the depth (≈ 65 MeV here), leaves room for rounding.
    const double tol = 1e-6; // O(h^2) truncation, relative to the size of the derivative
    auto diff = [h](auto f, double r) { return (f(r + h) - f(r - h)) / (2 * h); };
    for (double r : {rsum - 3.0, rsum - 0.4, rsum, rsum + 1.5, rsum + 4.0}) {
        int s = constants_current;
        auto u = [&](double x) { return unuc(x, s); };
        auto du = [&](double x) { return dunuc(x, s); };
        auto d2u = [&](double x) { return d2unuc(x, s); };
        const double scale = model::rec.parm.vdepth;
        EXPECT_NEAR(dunuc(r, s), diff(u, r), tol * scale) << "r = " << r;
        EXPECT_NEAR(d2unuc(r, s), diff(du, r), tol * scale) << "r = " << r;
        EXPECT_NEAR(d3unuc(r, s), diff(d2u, r), tol * scale) << "r = " << r;
        for (double l : {0.0, 35.0}) {
            auto ue = [&](double x) { return ueff(l, x, s); };
            auto due = [&](double x) { return dueff(l, x, s); };
            EXPECT_NEAR(dueff(l, r, s), diff(ue, r), tol * scale) << "l = " << l << ", r = " << r;
            EXPECT_NEAR(d2ueff(l, r, s), diff(due, r), tol * scale) << "l = " << l << ", r = " << r;
            // Calls made with status 0 after a success still leave 0.
            EXPECT_EQ(s, 0);
        }
    }
}

// Far outside the nuclear range only Coulomb and centrifugal terms remain:
// U_eff = Z_a Z_A e^2/r + hbar^2 l^2/(2 mu r^2), mu = A_a A_A/(A_a + A_A) amu.
TEST_F(PotentialTest, EffectivePotentialReducesToCoulombAndCentrifugalFarOut)
{
    setup(o16_pb208);
    // 8·82·1.4397 = 944.4432 MeV fm.
    const double zze2 = 8.0 * 82.0 * 1.4397;
    // 16·208/224·931.5 ≈ 13839.4 MeV.
    const double mu = 16.0 * 208.0 / 224.0 * 931.5;
    const double hbarc = 197.33;
    // At r = 60, x ≈ (60 − 9.954)·1.52 ≈ 76 > 70, so the nuclear term is exactly zero there.
    for (double r : {60.0, 120.0}) {
        for (double l : {0.0, 10.0, 80.0}) {
            int s = 0;
            // The centrifugal term uses l², not l(l+1).
            const double expected = zze2 / r + hbarc * hbarc * l * l / (2.0 * mu * r * r);
            const double dexpected = -zze2 / (r * r) - hbarc * hbarc * l * l / (mu * r * r * r);
            const double d2expected = 2 * zze2 / (r * r * r) + 3 * hbarc * hbarc * l * l / (mu * r * r * r * r);
            EXPECT_LT(rel_diff(ueff(l, r, s), expected), 1e-13) << "l = " << l << ", r = " << r;
            EXPECT_LT(rel_diff(dueff(l, r, s), dexpected), 1e-13) << "l = " << l << ", r = " << r;
            EXPECT_LT(rel_diff(d2ueff(l, r, s), d2expected), 1e-13) << "l = " << l << ", r = " << r;
        }
    }
}

TEST_F(PotentialTest, SWaveEffectivePotentialIsNuclearPlusCoulomb)
{
    setup(o16_pb208);
    for (double r : {2.0, 9.0, 12.0}) {
        int s = constants_current;
        const double un = unuc(r, s);
        // Exact equality: the Coulomb term must come out with the same rounding as 8·82·1.4397/r
        // written here.
        EXPECT_EQ(ueff(0.0, r, s), un + 8.0 * 82.0 * 1.4397 / r) << "r = " << r;
    }
}

// Exchanging projectile and target leaves the potential unchanged.
TEST_F(PotentialTest, PotentialIsSymmetricInThePartners)
{
    const double e = 95.0;
    const double rs[] = {5.0, 10.0, 11.5, 14.0};
    // Indexed [partner order][radius][l].
    double u[2][4][2], du[2][4][2], d2u[2][4][2];
    const System order[] = {o16_pb208, pb208_o16};
    for (int k = 0; k < 2; ++k) {
        setup(order[k], e);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 2; ++j) {
                const double l = 30.0 * j;
                int s = constants_current;
                u[k][i][j] = ueff(l, rs[i], s);
                du[k][i][j] = dueff(l, rs[i], s);
                d2u[k][i][j] = d2ueff(l, rs[i], s);
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_LT(rel_diff(u[0][i][j], u[1][i][j]), 1e-13) << "r = " << rs[i] << ", l = " << 30 * j;
            EXPECT_LT(rel_diff(du[0][i][j], du[1][i][j]), 1e-13) << "r = " << rs[i] << ", l = " << 30 * j;
            // The second derivative gets a looser bound than the first two.
            EXPECT_LT(rel_diff(d2u[0][i][j], d2u[1][i][j]), 1e-12) << "r = " << rs[i] << ", l = " << 30 * j;
        }
    }
}

// On the real axis the complex routines agree with the real ones; off it, U_N
// is analytic, so dU is the complex derivative (complex-step and central
// difference in the complex plane).
TEST_F(PotentialTest, ComplexPotentialIsTheAnalyticContinuation)
{
    setup(o16_pb208, 90.0);
    for (double r : {6.0, 10.0, 12.5}) {
        int s = constants_current;
        cplx u {}, du {};
        unuc_c(cplx(r, 0.0), u, du, s);
        EXPECT_EQ(s, 0);
        int s2 = constants_current;
        EXPECT_LT(std::abs(u.real() - unuc(r, s2)), 1e-12) << "r = " << r;
        EXPECT_LT(std::abs(du.real() - dunuc(r, s2)), 1e-12) << "r = " << r;
        // On the real axis the imaginary part must be exactly zero, not merely small.
        EXPECT_EQ(u.imag(), 0.0);

        // complex step: Im U(r + i h)/h = dU/dr to O(h^2)
        const double h = 1e-8;
        cplx uh {}, duh {};
        unuc_c(cplx(r, h), uh, duh, s);
        // No difference of nearby values is taken, so h can be tiny without cancellation; the
        // error is O(h²).
        EXPECT_NEAR(uh.imag() / h, dunuc(r, s2), 1e-9) << "r = " << r;

        cplx ue {};
        ueff_c(cplx(40.0, 0.0), cplx(r, 0.0), ue, s);
        EXPECT_LT(rel_diff(ue.real(), ueff(40.0, r, s2)), 1e-13) << "r = " << r;
    }
    // complex derivative at a complex point
    const cplx z0(10.5, 0.7);
    const double h = 1e-5;
    // dummy takes the output that each call does not need.
    cplx up {}, um {}, d0 {}, dummy {};
    int s = constants_current;
    unuc_c(z0 + h, up, dummy, s);
    unuc_c(z0 - h, um, dummy, s);
    unuc_c(z0, dummy, d0, s);
    // Agreement of a real-direction difference with d0 off the real axis holds only for an
    // analytic function.
    EXPECT_LT(std::abs((up - um) / (2 * h) - d0), 1e-7);
}

TEST_F(PotentialTest, ComplexPotentialVanishesBeyondItsCutoff)
{
    setup(o16_pb208);
    const auto& p = model::rec.parm;
    // z = (r - R) ainv/2
    const cplx r(p.rsum + 30.0 / p.ainv, 55.0 / p.ainv); // z = 15 + 27.5i, |z| = 31.3: inside
    int s = constants_current;
    cplx u {}, du {};
    unuc_c(r, u, du, s);
    EXPECT_NE(std::abs(u), 0.0);
    const cplx far(p.rsum + 50.0 / p.ainv, 50.0 / p.ainv); // z = 25 + 25i, |z| = 35.36: beyond
    unuc_c(far, u, du, s);
    EXPECT_EQ(u, cplx(0.0, 0.0));
    EXPECT_EQ(du, cplx(0.0, 0.0));
    EXPECT_EQ(s, 0);
}

TEST_F(PotentialTest, CombinedRealRoutinesAgreeWithTheSingleOnes)
{
    setup(o16_pb208, 90.0);
    for (double r : {3.0, 10.0, 13.0}) {
        int s = constants_current;
        double u = 0.0, du = 0.0, ue = 0.0;
        unuc_s(r, u, du, s);
        EXPECT_EQ(s, 0);
        // Reset before each call because the call leaves 0, and 0 would recompute the constants.
        s = constants_current;
        EXPECT_LT(rel_diff(u, unuc(r, s)), 1e-14) << "r = " << r;
        EXPECT_LT(rel_diff(du, dunuc(r, s)), 1e-14) << "r = " << r;
        s = constants_current;
        ueff_s(25.0, r, ue, s);
        EXPECT_EQ(s, 0);
        s = constants_current;
        EXPECT_LT(rel_diff(ue, ueff(25.0, r, s)), 1e-14) << "r = " << r;
    }
}

TEST_F(PotentialTest, RefusedArgumentsOfCombinedRoutinesLeaveOutputsUnchanged)
{
    setup(o16_pb208);
    int s = constants_current;
    double u = 7.0, du = 8.0;
    // The line of unuc_s differs in spacing from unuc's own ("  Error  r.lt.0  in unuc \n"), so
    // the exact line shows which routine refused.
    unuc_s(-1.0, u, du, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(u, 7.0);
    EXPECT_EQ(du, 8.0);
    EXPECT_EQ(take_output(), " Error r.lt.0 in unuc\n");

    s = constants_current;
    ueff_s(-1.0, 10.0, u, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(u, 7.0);
    EXPECT_EQ(take_output(), " error l.lt.0 in ueff\n");

    s = constants_current;
    // ueff_s refuses a negative r with the line of unuc_s, not with one of its own.
    ueff_s(10.0, -1.0, u, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(u, 7.0);
    EXPECT_EQ(take_output(), " Error r.lt.0 in unuc\n");

    cplx cu(1.0, 2.0), cdu(3.0, 4.0);
    s = constants_current;
    // A negative real part is refused even with a non-zero imaginary part.
    unuc_c(cplx(-0.5, 1.0), cu, cdu, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(cu, cplx(1.0, 2.0));
    EXPECT_EQ(cdu, cplx(3.0, 4.0));
    EXPECT_EQ(take_output(), " Error rx.lt.0 in unuc_c\n");

    s = constants_current;
    ueff_c(cplx(-2.0, 0.0), cplx(10.0, 0.0), cu, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(cu, cplx(1.0, 2.0));
    EXPECT_EQ(take_output(), " error lx.lt.0 in ueff\n");

    s = constants_current;
    ueff_c(cplx(2.0, 0.0), cplx(-10.0, 0.0), cu, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(cu, cplx(1.0, 2.0));
    EXPECT_EQ(take_output(), " Error rx.lt.0 in unuc_c\n");
}

TEST_F(PotentialTest, NegativeAngularMomentumIsRefused)
{
    setup(o16_pb208);
    struct Case {
        const char* routine;
        double (*f)(double, double, int&);
        const char* line;
    };
    const Case cases[] = {
        {"ueff", ueff, " error l.lt.0 in ueff\n"},
        {"dueff", dueff, " error l.lt.0 in ueff\n"},
        {"d2ueff", d2ueff, " error l.lt.0 in d2ueff\n"},
    };
    for (const auto& c : cases) {
        int s = constants_current;
        EXPECT_EQ(c.f(-1.0, 10.0, s), 0.0) << c.routine;
        EXPECT_EQ(s, 1) << c.routine;
        EXPECT_EQ(take_output(), c.line) << c.routine;
    }
}

// A refused r gives status 1 but the Coulomb and centrifugal sum is returned.
TEST_F(PotentialTest, EffectivePotentialAtNegativeRadiusKeepsTheLongRangeTerms)
{
    setup(o16_pb208);
    const double zze2 = 8.0 * 82.0 * 1.4397;
    int s = constants_current;
    // The refused nuclear part contributes 0 and l = 0 adds no centrifugal term, so the result is
    // −944.4432/2 = −472.2216 MeV.
    EXPECT_DOUBLE_EQ(ueff(0.0, -2.0, s), -zze2 / 2.0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(take_output(), "  Error  r.lt.0  in unuc \n");
}

// Status 1 on entry uses the stored constants; any other value recomputes
// them, and the status comes back 0.
TEST_F(PotentialTest, StatusOnEntrySelectsStoredOrFreshConstants)
{
    setup(o16_pb208);
    int s = constants_current;
    const double u_unreduced = unuc(10.0, s);
    // The stored constants are not touched until a call recomputes them.
    model::rec.ecm.ecm = 300.0; // constants now stale
    s = constants_current;
    // The status is 0 on return, so the next call recomputes.
    EXPECT_EQ(unuc(10.0, s), u_unreduced) << "status 1 keeps the stored depth";
    EXPECT_EQ(s, 0);
    const double u_reduced = unuc(10.0, s); // s = 0: recompute
    // At 300 MeV: 300·0.0673077 − 5 = 15.192, giving exp(−0.12154) ≈ 0.8856.
    const double zeta = std::exp(-0.008 * (300.0 * (1.0 / 16 + 1.0 / 208) - 5.0));
    EXPECT_LT(rel_diff(u_reduced, zeta * u_unreduced), 1e-13);
    EXPECT_EQ(s, 0);

    // A refused call returns 1, which then skips the recomputation.
    model::rec.ecm.ecm = 30.0;
    s = 0;
    // The constants are recomputed at 30 MeV before the radius is checked.
    unuc(-1.0, s); // recomputes at 30 MeV, then refuses
    EXPECT_EQ(s, 1);
    model::rec.ecm.ecm = 600.0;
    const double v_at_30 = model::rec.parm.vdepth;
    // s is still 1 from the refusal, so the depth stays at its 30 MeV value although ecm is now
    // 600.
    unuc(10.0, s);
    EXPECT_EQ(model::rec.parm.vdepth, v_at_30);
    // Clears the refusal line of the call at r = −1.
    take_output();
}

} // namespace
