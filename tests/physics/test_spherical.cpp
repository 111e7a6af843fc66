// Spherical harmonics at the equator and the factorial ratios behind them;
// 3j, Clebsch-Gordan and 6j coefficients and Wigner's small d-function.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "physics/deflection.hpp"
#include "physics/gammalaw.hpp"
#include "physics/spherical.hpp"
#include "runtime/format.hpp"
#include "runtime/io.hpp"

#include "output_support.hpp"

namespace {

using output_test::captured;
using std::numbers::pi;

TEST(FactorialRatio, ClosedFormsOfDoubleFactorials)
{
    // facrat(n) is compared with square roots of double-factorial quotients: facrat(2) =
    // sqrt(1!!/2!!) = sqrt(1/2), facrat(4) = sqrt(3!!/4!!) = sqrt(3/8), while zero and negative n
    // both give 1.
    EXPECT_DOUBLE_EQ(physics::facrat(0), 1.0);
    EXPECT_DOUBLE_EQ(physics::facrat(-3), 1.0);
    EXPECT_DOUBLE_EQ(physics::facrat(2), std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(physics::facrat(4), std::sqrt(3.0 / 8.0));
    // The odd argument 3 gives the same value as the even 4 above it, so the quotient for 3 is
    // taken at 4.
    EXPECT_DOUBLE_EQ(physics::facrat(3), physics::facrat(4));
    EXPECT_DOUBLE_EQ(physics::facrat(10), std::sqrt(945.0 / 3840.0)); // 9!!/10!!
    // facratt must match facrat exactly, not within a tolerance, for every n from -2 to 29,
    // including the odd and negative ones.
    for (int n = -2; n < 30; ++n) EXPECT_EQ(physics::facrat(n), physics::facratt(n)) << n;
}

// Y_lm(pi/2, 0) from the associated Legendre functions of the standard
// library: std::sph_legendre(l, |m|, theta) is Y_l|m|(theta, 0) with the
// Condon-Shortley phase, and Y_l,-m = (-1)^m Y_lm at phi = 0.
double ylm_reference(int l, int m)
{
    const double y = std::sph_legendre(static_cast<unsigned>(l), static_cast<unsigned>(std::abs(m)), pi / 2);
    // Only odd negative m flip the sign: m = -1 gives -Y_11, while m = -2 gives Y_22 unchanged.
    return m < 0 && (-m) % 2 == 1 ? -y : y;
}

TEST(SphericalHarmonics, AgreeWithLegendreFunctionsAndEachOther)
{
    // Every (l, m) with |m| <= l up to l = 12 goes through both entry points: ylm_s, which writes
    // its result and a status through references, and ylm, which returns the value.
    for (int l = 0; l <= 12; ++l) {
        for (int m = -l; m <= l; ++m) {
            int s1 = 0, s2 = 0;
            // y starts at -99 so that a call which leaves its output unwritten fails the reference
            // comparison.
            double y = -99.0;
            physics::ylm_s(y, l, m, s1);
            const double y2 = physics::ylm(l, m, s2);
            EXPECT_EQ(s1, 0);
            EXPECT_EQ(s2, 0);
            EXPECT_NEAR(y, ylm_reference(l, m), 1e-14) << "l=" << l << " m=" << m;
            // The two entry points must agree bit for bit, not just within the 1e-14 of the
            // reference.
            EXPECT_EQ(y, y2) << "l=" << l << " m=" << m;
        }
    }
    int s = 0;
    double y = 0.0;
    physics::ylm_s(y, 1, 1, s);
    // At the equator Y_11 = -sqrt(3/(8 pi)) sin(pi/2); the minus sign is the Condon-Shortley
    // phase.
    EXPECT_DOUBLE_EQ(y, -std::sqrt(3.0 / (8.0 * pi)));
    physics::ylm_s(y, 2, 0, s);
    // Y_20 = sqrt(5/(4 pi)) (3 cos^2 theta - 1)/2, and cos(pi/2) = 0 leaves -sqrt(5/(4 pi))/2.
    EXPECT_DOUBLE_EQ(y, -std::sqrt(5.0 / (4.0 * pi)) / 2.0);
}

TEST(SphericalHarmonics, MagneticNumberAboveLIsRefused)
{
    int s1 = 0, s2 = 0;
    double y = 7.0, y2 = 7.0;
    // Both calls run inside one capture, so their two messages must appear in this order: ylm_s
    // first, then ylm.
    const std::string out = captured([&] {
        physics::ylm_s(y, 2, 3, s1);
        y2 = physics::ylm(2, -3, s2);
    });
    EXPECT_EQ(s1, physics::ylm_s_bad_m);
    // On a refused m, ylm_s leaves its output at the caller's 7.0, while ylm returns 0.0; each
    // reports its own status code.
    EXPECT_EQ(y, 7.0);
    EXPECT_EQ(s2, physics::ylm_bad_m);
    EXPECT_EQ(y2, 0.0);
    EXPECT_EQ(out, "  abs(m).gt.l in ylm_s\n  abs(m).gt.l in ylm\n");
}

// ---- angular-momentum algebra ---------------------------------------------

struct ThreejCase {
    // Each j and m is stored doubled, so half-integer momenta stay exact integers: tj1 = 3 means
    // j1 = 3/2.
    int tj1, tm1, tj2, tm2, tj3, tm3;
    double value;
};
// Doubled like the 3j fields; the included reference file fills the arrays threej_reference and
// sixj_reference with these two types, so both must be declared before the include.
struct SixjCase {
    int tj1, tj2, tj3, tl2, tl3;
    double value;
};
#include "angular_reference.inc"

TEST(FactorialTable, MantissaAndExponentOfScaledFactorials)
{
    std::array<double, 200> b {};
    std::array<int, 200> e {};
    // fac_a splits (k-1)!/85^(k-1) into a mantissa b[k-1] and a power of ten e[k-1], so that
    // factorials far beyond the double range can be held in scaled form.
    physics::fac_a(85.0, b, e);
    // The first entry is 0!/85^0 = 1, which needs no exponent.
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(e[0], 0);
    for (int k = 1; k <= 200; ++k) {
        // log10((k-1)!/85^(k-1)) from ln Gamma; the exponent is its integer part.
        const double lg = (std::lgamma(k) - (k - 1) * std::log(85.0)) / std::log(10.0);
        // The exponent is the log truncated toward zero, so below 1 a log of -3.7 gives e = -3 and
        // a mantissa of 10^-0.7, between 0.1 and 1.
        EXPECT_EQ(e[k - 1], static_cast<int>(lg)) << "k=" << k;
        EXPECT_NEAR(std::log10(b[k - 1]) + e[k - 1], lg, 1e-12) << "k=" << k;
    }
    physics::fac_a(1.0, b, e);
    // With scale 1 the entries are plain factorials: b[10] times 10^e[10] is 10!.
    EXPECT_NEAR(b[10] * std::pow(10.0, e[10]), 3628800.0, 1e-6); // 10!
}

// Racah's alternating sum cancels more digits the larger the momenta: the
// tolerance grows with j1 + j2 + j3 (measured: 3e-11 relative at 90, 1.3e-5
// at 180).
double threej_tolerance(const ThreejCase& c)
{
    // The fields hold 2j, so half their sum is j1 + j2 + j3.
    const int jsum = (c.tj1 + c.tj2 + c.tj3) / 2;
    const double scale = std::fabs(c.value);
    // Up to 50 the tolerance is absolute; above that it is relative to the exact value, so a value
    // of 1e-3 at a sum of 80 allows 1e-12.
    if (jsum <= 50) return 1e-14;
    if (jsum <= 100) return 1e-9 * scale;
    return 3e-5 * scale;
}

TEST(ThreeJ, AgreesWithExactRacahValues)
{
    for (const ThreejCase& c : threej_reference) {
        int s = 1;
        // The doubled integers are halved back into the double j and m that threej takes.
        const double v = physics::threej(c.tj1 / 2.0, c.tm1 / 2.0, c.tj2 / 2.0, c.tm2 / 2.0, c.tj3 / 2.0,
                                         c.tm3 / 2.0, s);
        EXPECT_EQ(s, physics::angalg_ok);
        EXPECT_NEAR(v, c.value, threej_tolerance(c)) << "2j,2m = " << c.tj1 << ' ' << c.tm1 << ' ' << c.tj2 << ' ' << c.tm2
                                       << ' ' << c.tj3 << ' ' << c.tm3;
    }
}

// Sum over m1, m2 of (2j3 + 1) (j1 j2 j3; m1 m2 m3)(j1 j2 j3'; m1 m2 m3')
// = delta(j3 j3') delta(m3 m3'), and the same for the Clebsch-Gordan
// coefficients summed over j, m.
TEST(ThreeJ, OrthogonalityOfThreeJAndClebschGordan)
{
    // The pairs (2j1, 2j2) cover j = 1/2 with 1/2, 1 with 3/2, 2 with 2, and 7/2 with 5, so
    // integer and half-integer mixes are both tested.
    for (const auto& [tj1, tj2] : {std::pair {1, 1}, std::pair {2, 3}, std::pair {4, 4}, std::pair {7, 10}}) {
        // 2j runs over the triangle range from |2j1 - 2j2| to 2j1 + 2j2 in steps of 2, which keeps
        // j1 + j2 + j within the integers.
        for (int tj = std::abs(tj1 - tj2); tj <= tj1 + tj2; tj += 2) {
            for (int tjp = std::abs(tj1 - tj2); tjp <= tj1 + tj2; tjp += 2) {
                for (int tm = -tj; tm <= tj; tm += 2) {
                    double sum = 0.0;
                    for (int tm1 = -tj1; tm1 <= tj1; tm1 += 2) {
                        // m2 is chosen so that m1 + m2 + m3 = 0, the only case in which a 3j
                        // symbol can be nonzero.
                        const int tm2 = -tm - tm1;
                        int s = 0;
                        // The factor (2j + 1) = tj + 1 turns the 3j products into an orthonormal
                        // sum.
                        sum += (tj + 1) * physics::threej(tj1 / 2.0, tm1 / 2.0, tj2 / 2.0, tm2 / 2.0, tj / 2.0,
                                                          tm / 2.0, s) *
                               physics::threej(tj1 / 2.0, tm1 / 2.0, tj2 / 2.0, tm2 / 2.0, tjp / 2.0,
                                               tm / 2.0, s);
                    }
                    EXPECT_NEAR(sum, tj == tjp ? 1.0 : 0.0, 1e-13)
                        << "2j1=" << tj1 << " 2j2=" << tj2 << " 2j=" << tj << " 2j'=" << tjp << " 2m=" << tm;
                }
            }
        }
        for (int tm1 = -tj1; tm1 <= tj1; tm1 += 2) {
            for (int tm1p = -tj1; tm1p <= tj1; tm1p += 2) {
                for (int tm2 = -tj2; tm2 <= tj2; tm2 += 2) {
                    const int tm2p = tm1 + tm2 - tm1p;
                    if (std::abs(tm2p) > tj2) continue;
                    double sum = 0.0;
                    for (int tj = std::abs(tj1 - tj2); tj <= tj1 + tj2; tj += 2) {
                        int s = 0;
                        // tm is already the actual m, not doubled, and it goes to clebsch
                        // unhalved.
                        const double tm = (tm1 + tm2) / 2.0;
                        sum += physics::clebsch(tj1 / 2.0, tm1 / 2.0, tj2 / 2.0, tm2 / 2.0, tj / 2.0, tm, s) *
                               physics::clebsch(tj1 / 2.0, tm1p / 2.0, tj2 / 2.0, tm2p / 2.0, tj / 2.0, tm, s);
                    }
                    EXPECT_NEAR(sum, tm1 == tm1p ? 1.0 : 0.0, 1e-13)
                        << "2j1=" << tj1 << " 2j2=" << tj2 << " 2m1=" << tm1 << " 2m1'=" << tm1p << " 2m2=" << tm2;
                }
            }
        }
    }
}

TEST(ClebschGordan, TabulatedCouplings)
{
    // Two spins 1/2 and spin 1 with spin 1/2 (Condon-Shortley phases).
    struct Case {
        double j1, m1, j2, m2, j, m, value;
    };
    // These are shorthands for the coefficients sqrt(1/2), sqrt(1/3) and sqrt(2/3) in the table
    // below.
    const double r2 = std::sqrt(0.5), r3 = std::sqrt(1.0 / 3.0), r23 = std::sqrt(2.0 / 3.0);
    // The last case follows <j m j -m|0 0> = (-1)^(j-m)/sqrt(2j+1): for j = 2 and m = 1 it gives
    // -1/sqrt(5) = -sqrt(0.2).
    const Case cases[] = {
        {0.5, 0.5, 0.5, -0.5, 1.0, 0.0, r2},   {0.5, -0.5, 0.5, 0.5, 1.0, 0.0, r2},
        {0.5, 0.5, 0.5, -0.5, 0.0, 0.0, r2},   {0.5, -0.5, 0.5, 0.5, 0.0, 0.0, -r2},
        {0.5, 0.5, 0.5, 0.5, 1.0, 1.0, 1.0},   {1.0, 1.0, 0.5, -0.5, 1.5, 0.5, r3},
        {1.0, 0.0, 0.5, 0.5, 1.5, 0.5, r23},   {1.0, 1.0, 0.5, -0.5, 0.5, 0.5, r23},
        {1.0, 0.0, 0.5, 0.5, 0.5, 0.5, -r3},   {1.0, -1.0, 0.5, 0.5, 0.5, -0.5, -r23},
        {2.0, 1.0, 2.0, -1.0, 0.0, 0.0, -std::sqrt(0.2)},
    };
    for (const Case& c : cases) {
        int s = 1;
        EXPECT_NEAR(physics::clebsch(c.j1, c.m1, c.j2, c.m2, c.j, c.m, s), c.value, 1e-14)
            << c.j1 << ' ' << c.m1 << ' ' << c.j2 << ' ' << c.m2 << ' ' << c.j << ' ' << c.m;
        EXPECT_EQ(s, physics::angalg_ok);
    }
}

TEST(ThreeJ, RefusesWrongInputAndTooLargeMomenta)
{
    // The four cases below are a negative j1, a half-integer m1 with integer j1, and two with a
    // half-integer sum j1 + j2 + j3 (0.5+1+1 and 1+1+0.5).
    struct Case {
        double j1, m1, j2, m2, j3, m3;
    };
    // Negative j, m half-whole with j whole, half-whole sum of the j's.
    for (const Case& c : {Case {-1.0, 0.0, 1.0, 0.0, 0.0, 0.0}, Case {1.0, 0.5, 1.0, -0.5, 0.0, 0.0},
                          Case {0.5, 0.5, 1.0, -0.5, 1.0, 0.0}, Case {1.0, 0.0, 1.0, 0.0, 0.5, 0.0}}) {
        int s = 0;
        double v = 1.0, cg = 1.0;
        const std::string out = captured([&] {
            v = physics::threej(c.j1, c.m1, c.j2, c.m2, c.j3, c.m3, s);
            int s2 = 0;
            // clebsch is given -m3 as its coupled m, which corresponds to the same 3j symbol, and
            // its refusal is written under threej's message, so the captured text holds that line
            // twice.
            cg = physics::clebsch(c.j1, c.m1, c.j2, c.m2, c.j3, -c.m3, s2);
            EXPECT_EQ(s2, physics::angalg_failed);
        });
        EXPECT_EQ(out, "  wrong input in threej\n  wrong input in threej\n") << c.j1 << ' ' << c.m1 << ' ' << c.j2;
        EXPECT_EQ(s, physics::angalg_failed) << c.j1 << ' ' << c.m1 << ' ' << c.j2;
        EXPECT_EQ(v, 0.0);
        EXPECT_EQ(cg, 0.0);
    }
    // Beyond 199! (j1 + j2 + j3 = 201); 198 is still inside.
    int s = 0;
    double v = 1.0;
    // Here j1 + j2 + j3 = 201 needs (j1+j2+j3+1)! = 202!, beyond the 199! limit; the message is
    // followed by the j values in free format.
    const std::string out = captured([&] { v = physics::threej(67.0, 0.0, 67.0, 0.0, 67.0, 0.0, s); });
    EXPECT_EQ(out, " error - factorials exceeded in threej\n" +
                       rt::format_free({"j1=", 67.0, "j2=", 67.0, "j3=", 67.0}) + "\n");
    EXPECT_EQ(s, physics::angalg_failed);
    EXPECT_EQ(v, 0.0);
    // s is reset to 1 so that angalg_ok can only come from the call with sum 198, just inside the
    // limit.
    s = 1;
    physics::threej(66.0, 1.0, 66.0, -1.0, 66.0, 0.0, s);
    EXPECT_EQ(s, physics::angalg_ok);
}

TEST(SixJ, AgreesWithRacahsGeneralSum)
{
    for (const SixjCase& c : sixj_reference) {
        int s = 1;
        // sixj1 takes five momenta, all passed halved from the doubled reference fields, and the
        // whole table must agree within 1e-14.
        const double v = physics::sixj1(c.tj1 / 2.0, c.tj2 / 2.0, c.tj3 / 2.0, c.tl2 / 2.0, c.tl3 / 2.0, s);
        EXPECT_EQ(s, physics::angalg_ok);
        EXPECT_NEAR(v, c.value, 1e-14) << "2j = " << c.tj1 << ' ' << c.tj2 << ' ' << c.tj3 << " 2l = " << c.tl2
                                       << ' ' << c.tl3;
    }
}

TEST(SixJ, NoTriangleGivesZeroAndWrongArgumentsAreRefused)
{
    // (3 1 1) and (1/2 1 1) are no triads: the symbol vanishes.
    for (const auto& [j1, j2, j3] : {std::array {3.0, 1.0, 1.0}, std::array {0.5, 1.0, 1.0}}) {
        // l2 and l3 take j3 and j2 shifted by a half either way; a broken triad makes the symbol
        // zero but still counts as angalg_ok, not as an error.
        for (const double l2 : {j3 - 0.5, j3 + 0.5}) {
            for (const double l3 : {j2 - 0.5, j2 + 0.5}) {
                int s = 1;
                EXPECT_EQ(physics::sixj1(j1, j2, j3, l2, l3, s), 0.0) << j1 << ' ' << j2 << ' ' << j3 << ' ' << l2;
                EXPECT_EQ(s, physics::angalg_ok);
            }
        }
    }
    // Argument sets that sixj1 refuses: l3 = 1/2 with all else 1, l2 = 5/2 with l3 = 1/2, and a
    // negative l2; each is answered with a message, angalg_failed and 0.
    for (const auto& a : {std::array {1.0, 1.0, 1.0, 1.0, 0.5}, std::array {1.0, 1.0, 1.0, 2.5, 0.5},
                          std::array {0.5, 0.5, 0.0, -0.5, 0.0}}) {
        int s = 0;
        double v = 1.0;
        const std::string out = captured([&] { v = physics::sixj1(a[0], a[1], a[2], a[3], a[4], s); });
        EXPECT_EQ(out, "  Error in input in sixj1\n") << a[3] << ' ' << a[4];
        EXPECT_EQ(s, physics::angalg_failed);
        EXPECT_EQ(v, 0.0);
    }
}

TEST(DFunction, FactorialQuotient)
{
    // The cases fit duxfct(n, m) = (m!/n!) 60^(n-m), so equal arguments give 1.
    EXPECT_EQ(physics::duxfct(5, 5), 1.0);
    // 5!/2! = 3·4·5 = 60, scaled by 60^(2-5).
    EXPECT_NEAR(physics::duxfct(2, 5), 60.0 / std::pow(60.0, 3), 1e-18);      // 5!/2! 60^-3
    EXPECT_NEAR(physics::duxfct(5, 2), std::pow(60.0, 3) / 60.0, 1e-9);       // 2!/5! 60^3
    // 60^30/30! = 8.3e20: the inverse of a product far below 1e-20.
    const double big = std::exp(30.0 * std::log(60.0) - std::lgamma(31.0));
    EXPECT_NEAR(physics::duxfct(30, 0), big, 1e-12 * big);
    // Swapping the arguments inverts the quotient, so the product must be 1.
    EXPECT_NEAR(physics::duxfct(30, 0) * physics::duxfct(0, 30), 1.0, 1e-13);
}

TEST(DFunction, ClosedFormsForSpinHalfAndOne)
{
    struct Case {
        double j, m1, m2;
        double (*d)(double);
    };
    // The signs follow d^{1/2}_{1/2,-1/2} = -sin(theta/2), and the off-diagonal entries change
    // sign under swapping m1 and m2.
    const Case cases[] = {
        {0.5, 0.5, 0.5, [](double t) { return std::cos(t / 2); }},
        {0.5, 0.5, -0.5, [](double t) { return -std::sin(t / 2); }},
        {0.5, -0.5, 0.5, [](double t) { return std::sin(t / 2); }},
        {0.5, -0.5, -0.5, [](double t) { return std::cos(t / 2); }},
        {1.0, 1.0, 1.0, [](double t) { return (1 + std::cos(t)) / 2; }},
        {1.0, 1.0, 0.0, [](double t) { return -std::sin(t) / std::sqrt(2.0); }},
        {1.0, 1.0, -1.0, [](double t) { return (1 - std::cos(t)) / 2; }},
        {1.0, 0.0, 1.0, [](double t) { return std::sin(t) / std::sqrt(2.0); }},
        {1.0, 0.0, 0.0, [](double t) { return std::cos(t); }},
        {1.0, 0.0, -1.0, [](double t) { return -std::sin(t) / std::sqrt(2.0); }},
        {1.0, -1.0, 1.0, [](double t) { return (1 - std::cos(t)) / 2; }},
        {1.0, -1.0, 0.0, [](double t) { return std::sin(t) / std::sqrt(2.0); }},
        {1.0, -1.0, -1.0, [](double t) { return (1 + std::cos(t)) / 2; }},
        {2.0, 0.0, 0.0, [](double t) { return 1.5 * std::cos(t) * std::cos(t) - 0.5; }},
        {1.5, 1.5, -1.5, [](double t) { return -std::pow(std::sin(t / 2), 3); }},
    };
    for (const Case& c : cases) {
        // The angles include both ends, 0 and pi, where the sines vanish.
        for (const double theta : {0.0, 0.3, 1.0, pi / 2, 2.5, pi}) {
            int s = 0;
            EXPECT_NEAR(physics::ddfunc(c.j, c.m1, c.m2, theta, s), c.d(theta), 1e-14)
                << "j=" << c.j << " m1=" << c.m1 << " m2=" << c.m2 << " theta=" << theta;
            EXPECT_EQ(s, 0);
        }
    }
}

// d^l_m0(theta) = sqrt(4 pi/(2l + 1)) Y_lm(theta, 0).
TEST(DFunction, ColumnZeroIsASphericalHarmonic)
{
    for (int l = 0; l <= 25; l += 5) {
        for (int m = 0; m <= l; ++m) {
            for (const double theta : {0.2, 1.1, 2.9}) {
                int s = 0;
                // std::sph_legendre already includes the normalization of Y_lm, so multiplying by
                // sqrt(4 pi/(2l+1)) gives d^l_m0.
                const double ref = std::sqrt(4.0 * pi / (2 * l + 1)) *
                                   std::sph_legendre(static_cast<unsigned>(l), static_cast<unsigned>(m), theta);
                EXPECT_NEAR(physics::ddfunc(l, m, 0.0, theta, s), ref, 1e-12)
                    << "l=" << l << " m=" << m << " theta=" << theta;
            }
        }
    }
}

// The rows of d^j(theta) are orthonormal, up to j = 20 (where the
// factorial quotients span 40 factors).
TEST(DFunction, MatrixIsOrthogonal)
{
    // 2j = 31 and 40 mean j = 15.5 and j = 20, where the factorial quotients are largest.
    for (const int tj : {1, 4, 7, 20, 31, 40}) {
        const double theta = 1.234;
        for (int ta = -tj; ta <= tj; ta += 2) {
            for (int tb = -tj; tb <= tj; tb += 2) {
                double sum = 0.0;
                for (int tc = -tj; tc <= tj; tc += 2) {
                    int s = 0;
                    sum += physics::ddfunc(tj / 2.0, ta / 2.0, tc / 2.0, theta, s) *
                           physics::ddfunc(tj / 2.0, tb / 2.0, tc / 2.0, theta, s);
                }
                EXPECT_NEAR(sum, ta == tb ? 1.0 : 0.0, 1e-12) << "2j=" << tj << " 2m1=" << ta << " 2m2=" << tb;
            }
        }
    }
}

TEST(DFunction, EdgeCases)
{
    int s = 0;
    // An m outside -j..j gives 0 and leaves the status at 0; it is not treated as wrong input.
    EXPECT_EQ(physics::ddfunc(1.0, 2.0, 0.0, 0.4, s), 0.0); // |m1| > j
    EXPECT_EQ(physics::ddfunc(1.0, 0.0, -2.0, 0.4, s), 0.0);
    EXPECT_EQ(s, 0);
    // At theta = 0 the d-matrix is the identity: 1 on the diagonal and 0 off it.
    EXPECT_NEAR(physics::ddfunc(3.0, 2.0, 2.0, 0.0, s), 1.0, 1e-15); // identity at theta = 0
    EXPECT_NEAR(physics::ddfunc(3.0, 2.0, 1.0, 0.0, s), 0.0, 1e-15);
    // j and m differ by a half-integer in both sets, so both are refused with a message and
    // angalg_failed, even though |m2| > j in the second.
    for (const auto& a : {std::array {1.0, 0.5, 0.0}, std::array {0.5, 0.5, 1.0}}) {
        double v = 1.0;
        s = 0;
        const std::string out = captured([&] { v = physics::ddfunc(a[0], a[1], a[2], 0.4, s); });
        EXPECT_EQ(out, "  Error in input in ddfunc\n") << a[0] << ' ' << a[1] << ' ' << a[2];
        EXPECT_EQ(s, physics::angalg_failed);
        EXPECT_EQ(v, 0.0);
    }
}

TEST(OutputHook, MovesTheNextOutputPointOutOfReach)
{
    double xsol = -3.5;
    // Each hook shifts the point by 100: -3.5 becomes 96.5, then f_out4 turns 96.5 into 196.5.
    physics::f_out(xsol);
    EXPECT_EQ(xsol, 96.5);
    physics::f_out4(xsol);
    EXPECT_EQ(xsol, 196.5);
}

} // namespace
