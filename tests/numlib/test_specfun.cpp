// Special functions: Gamma, ln Gamma, erfc, I0, I1 and the complex-argument
// Bessel sweep s18def, against closed forms, symmetries and reference values
// computed offline with mpmath at 40-50 significant digits.
#include <gtest/gtest.h>

#include <gsl/gsl_sf_bessel.h>

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "numlib/ifail.hpp"
#include "numlib/specfun.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"
#include "support/poisson.hpp"

namespace {

using cplx = std::complex<double>;
// Failing routines return this value on overflow and at poles, and the failure tests compare
// against it exactly.
constexpr double huge = std::numeric_limits<double>::max();
constexpr double pi = std::numbers::pi;

// Reference values from mpmath are for the exact double nearest to the
// decimal argument written.

// ---- Gamma --------------------------------------------------------------------

TEST(Gamma, WholeArgumentsGiveFactorials)
{
    // At n = 171 this holds 170!, about 7.26e306: the largest factorial below the double maximum,
    // since 171! is about 1.24e309.
    double factorial = 1.0; // (n-1)!
    for (int n = 1; n <= 171; ++n) {
        // Step n multiplies by n - 1, so n = 4 gives 1 * 1 * 2 * 3 = 6 = 3!. The products are
        // exact only up to about 18!, so the check below uses a relative 2e-14.
        if (n > 1) factorial *= n - 1;
        int ifail = nag::soft_silent;
        const double g = nag::s14aaf(n, ifail);
        EXPECT_EQ(ifail, 0) << "x = " << n;
        EXPECT_NEAR(g, factorial, 2e-14 * factorial) << "Gamma(" << n << ") against (n-1)!";
    }
}

// Half-integer values follow from Gamma(1/2) = sqrt(pi) and Gamma(x) = Gamma(x + 1) / x, e.g.
// Gamma(-0.5) = sqrt(pi) / (-0.5) = -2 sqrt(pi). The last rows sit near overflow, near underflow,
// and at tiny x, where Gamma(x) is about 1/x.
TEST(Gamma, HalfIntegersAndEdgesOfTheRange)
{
    const double sqrt_pi = std::sqrt(pi);
    // `origin` only labels the failure message.
    struct Case { double x, value; const char* origin; };
    const Case cases[] = {
        {0.5, sqrt_pi, "sqrt(pi)"},
        {1.5, sqrt_pi / 2, "sqrt(pi)/2"},
        {-0.5, -2 * sqrt_pi, "-2 sqrt(pi)"},
        {-1.5, 4 * sqrt_pi / 3, "4 sqrt(pi)/3"},
        {-2.5, -8 * sqrt_pi / 15, "-8 sqrt(pi)/15"},
        {171.5, 9.4833675668248e+307, "mpmath"},
        {171.62, 1.7576826789978127e+308, "mpmath"},
        {-170.5, -3.3127395215386074e-308, "mpmath"},
        {-170.0000001, -1.377900341528416e-300, "mpmath"},
        {1e-308, 1e+308, "mpmath"},
    };
    for (const Case& c : cases) {
        int ifail = nag::soft_silent;
        const double g = nag::s14aaf(c.x, ifail);
        EXPECT_EQ(ifail, 0) << "x = " << c.x;
        EXPECT_NEAR(g, c.value, 1e-12 * std::fabs(c.value)) << "Gamma(" << c.x << "), reference " << c.origin;
    }
}

TEST(Gamma, NextToPolesBeyondTheUnderflowLimitValuesAreRepresentable)
{
    // Gamma(-n + eps) = (-1)^n / (n! eps) (1 + eps psi(n + 1) + O(eps^2)),
    // psi(n + 1) = H_n - Euler's gamma.
    for (const int n : {171, 172, 180}) {
        // Both sides of each pole are tried; eps is not what the double x carries, as the next
        // lines show.
        for (const double eps : {-1e-7, 1e-7, -1e-9}) {
            const double x = -n + eps;
            // Near 171 doubles are about 2.8e-14 apart, so -n + 1e-7 rounds by a relative 3e-7 of
            // eps, far above the 1e-10 tolerance. x + n is exact because x and -n lie within a
            // factor of two of each other.
            const double d = x + n; // the exact distance of the double x from the pole
            double harmonic = 0.0;
            for (int k = 1; k <= n; ++k) harmonic += 1.0 / k;
            const double psi = harmonic - std::numbers::egamma;
            // n! overflows for n >= 171 while the quotient can still be representable, so the
            // magnitude is built from logarithms.
            const double magnitude = std::exp(-std::lgamma(n + 1.0) - std::log(std::fabs(d))); // 1 / (n! |eps|)
            // The sign is (-1)^n times the sign of d; it is negative when exactly one of "n odd"
            // and "d < 0" holds. For n = 171 and d > 0 the factor is -1.
            const double value = ((n % 2 == 1) != (d < 0) ? -1.0 : 1.0) * magnitude * (1.0 + d * psi);
            int ifail = nag::soft_silent;
            const double g = nag::s14aaf(x, ifail);
            // Below the smallest normal number the routine must refuse rather than return a value.
            // For n = 171 and |d| = 1e-7, 1/(1.24e309 * 1e-7) is about 8e-303 and is checked. For
            // n = 180 the value is about 5e-324, which expects the failure code.
            if (std::fabs(value) < std::numeric_limits<double>::min()) {
                EXPECT_EQ(ifail, nag::s14aaf_too_large_negative) << "n = " << n << ", eps = " << eps;
                continue;
            }
            EXPECT_EQ(ifail, 0) << "n = " << n << ", eps = " << eps;
            // The dropped O(eps^2) term is of order 1e-13 at eps = 1e-7, well inside the 1e-10
            // relative bound.
            EXPECT_NEAR(g, value, 1e-10 * std::fabs(value)) << "n = " << n << ", eps = " << eps;
        }
    }
}

// Each refusal returns a fixed value. Too large gives huge, too far negative gives 0, near zero
// gives huge with the sign of x, and a negative integer gives +huge.
TEST(Gamma, EachFailureHasItsCodeAndValue)
{
    struct Case { double x; int code; double value; };
    const Case cases[] = {
        {171.7, nag::s14aaf_too_large, huge},
        {1e6, nag::s14aaf_too_large, huge},
        {-170.6, nag::s14aaf_too_large_negative, 0.0},
        {-1000.5, nag::s14aaf_too_large_negative, 0.0},
        {0.0, nag::s14aaf_too_close_to_zero, huge},
        {1e-309, nag::s14aaf_too_close_to_zero, huge},
        {-1e-309, nag::s14aaf_too_close_to_zero, -huge},
        {-1.0, nag::s14aaf_negative_integer, huge},
        {-3.0, nag::s14aaf_negative_integer, huge},
        {-200.0, nag::s14aaf_negative_integer, huge},
    };
    for (const Case& c : cases) {
        int ifail = nag::soft_silent;
        const double g = nag::s14aaf(c.x, ifail);
        EXPECT_EQ(ifail, c.code) << "x = " << c.x;
        // Exact equality, since failure values are constants rather than computed results.
        EXPECT_EQ(g, c.value) << "x = " << c.x;
    }
}

TEST(Gamma, NoisySoftFailureWritesTheMessageLinesAndReturns)
{
    std::string out;
    // Capture starts before the call so that its message lines land in `out`, and it ends before
    // the checks.
    rt::capture_stdout(&out);
    int ifail = nag::soft_noisy;
    nag::s14aaf(-3.0, ifail);
    rt::capture_stdout(nullptr);
    EXPECT_EQ(ifail, nag::s14aaf_negative_integer);
    // The searched text includes the fixed-width spacing before the code, which must be the same
    // code checked on the line above.
    EXPECT_NE(out.find(" ** ABNORMAL EXIT from NAG Library routine S14AAF: IFAIL =      4"), std::string::npos) << out;
    EXPECT_NE(out.find(" ** NAG soft failure - control returned"), std::string::npos) << out;
}

TEST(Gamma, HardFailureStopsTheProgram)
{
    std::string out;
    rt::capture_stdout(&out);
    int ifail = nag::hard;
    // In hard mode the routine writes its message and throws ProgramStop. EXPECT_THROW catches it,
    // so the capture is still switched off on the next line.
    EXPECT_THROW(nag::s14aaf(200.0, ifail), rt::ProgramStop);
    rt::capture_stdout(nullptr);
    EXPECT_NE(out.find(" ** NAG hard failure - execution terminated"), std::string::npos) << out;
}

// ---- ln Gamma -------------------------------------------------------------------

TEST(LogGamma, ClosedFormsAndReferenceValues)
{
    // For tiny x, ln Gamma(x) is about -ln x, which gives the references for the subnormal rows.
    struct Case { double x, value; const char* origin; };
    const Case cases[] = {
        {1.0, 0.0, "ln 0!"},
        {2.0, 0.0, "ln 1!"},
        {5.0, std::log(24.0), "ln 4!"},
        {0.5, 0.5 * std::log(pi), "ln sqrt(pi)"},
        {3.5, std::log(15.0 / 8.0 * std::sqrt(pi)), "ln(15 sqrt(pi)/8)"},
        {101.0, 363.73937555556347, "ln 100!, mpmath"},
        {1e10, 220258509288.81058, "mpmath"},
        {1e-300, 690.7755278982137, "mpmath (-ln x)"},
        {1e-310, -std::log(1e-310), "-ln x (subnormal x)"},
        {std::numeric_limits<double>::denorm_min(), -std::log(std::numeric_limits<double>::denorm_min()), "-ln x"},
        {2.5e305, 1.7555118602376452e+308, "mpmath"},
    };
    for (const Case& c : cases) {
        int ifail = nag::soft_silent;
        const double v = nag::s14abf(c.x, ifail);
        EXPECT_EQ(ifail, 0) << "x = " << c.x;
        // fmax(1, |value|) turns the bound into an absolute 1e-14 where ln Gamma is 0, at x = 1
        // and x = 2.
        EXPECT_NEAR(v, c.value, 1e-14 * std::fmax(1.0, std::fabs(c.value)))
            << "ln Gamma(" << c.x << "), reference " << c.origin;
    }
}

// All refusals share one code. Non-positive x returns 0, and overflow returns huge: near 3e305, x
// ln x - x is about 2.1e308, above the double maximum, while 2.5e305 gives the 1.76e308 checked
// above.
TEST(LogGamma, EveryFailureReportsCodeTwo)
{
    struct Case { double x, value; };
    const Case cases[] = {{0.0, 0.0}, {-1.0, 0.0}, {-0.5, 0.0}, {3e305, huge}};
    for (const Case& c : cases) {
        int ifail = nag::soft_silent;
        const double v = nag::s14abf(c.x, ifail);
        EXPECT_EQ(ifail, nag::s14abf_failed) << "x = " << c.x;
        EXPECT_EQ(v, c.value) << "x = " << c.x;
    }
}

// ---- incomplete gamma functions ---------------------------------------------------

using test_support::p_whole;
using test_support::q_whole;

// Q(1, x) = exp(-x), Q(1/2, x) = erfc(sqrt x) and the Poisson sums for whole
// shapes, on both sides of x = a (where the routine switches between P and
// Q) and far into either tail: the smaller of P and Q to a relative 1e-12,
// the larger to a few ulps.
TEST(IncompleteGamma, ClosedFormsOnBothSidesOfTheShape)
{
    struct Case { double a, x, p, q; };
    std::vector<Case> cases;
    for (const double x : {1e-3, 0.3, 0.99, 1.0, 1.01, 4.0, 25.0, 300.0}) {
        // -expm1(-x) keeps P accurate at x = 1e-3, where 1 - exp(-x) would lose about three digits
        // to cancellation.
        cases.push_back({1.0, x, -std::expm1(-x), std::exp(-x)});
        cases.push_back({0.5, x, std::erf(std::sqrt(x)), std::erfc(std::sqrt(x))});
    }
    // At x = 0, P is exactly 0 and Q exactly 1.
    cases.push_back({3.0, 0.0, 0.0, 1.0});
    for (const int n : {2, 7, 30, 120})
        for (const double r : {0.05, 0.5, 0.9, 1.0, 1.1, 2.0, 4.0}) {
            const double x = r * n, q = q_whole(n, x);
            // Below x = a the reference P comes from its own sum and Q is the larger value; from x
            // = a on, P is taken as 1 - Q, following the switch described above.
            cases.push_back({double(n), x, r < 1.0 ? p_whole(n, x) : 1.0 - q, q});
        }
    for (const Case& c : cases) {
        // Out of range starting values make an output that was never written fail the checks.
        double p = -1.0, q = -1.0;
        int ifail = nag::hard;
        nag::s14baf(c.a, c.x, p, q, ifail);
        EXPECT_EQ(ifail, 0) << "a = " << c.a << " x = " << c.x;
        EXPECT_NEAR(p, c.p, 1e-12 * c.p + 1e-14) << "P, a = " << c.a << " x = " << c.x;
        EXPECT_NEAR(q, c.q, 1e-12 * c.q + 1e-14) << "Q, a = " << c.a << " x = " << c.x;
        // The pair must sum to exactly 1 in doubles. For Q = exp(-300), about 5e-131, this means P
        // must round to 1.
        EXPECT_EQ(p + q, 1.0) << "a = " << c.a << " x = " << c.x;
    }
}

TEST(IncompleteGamma, RefusedArgumentsReportTheirCodes)
{
    struct Case { double a, x; int code; };
    // NaN and infinite shapes count as non-positive, and a NaN argument counts as negative. The
    // outputs must also be set to 0, overwriting the -1 starting values.
    const Case cases[] = {
        {0.0, 1.0, nag::s14baf_shape_not_positive}, {-2.0, 1.0, nag::s14baf_shape_not_positive},
        {NAN, 1.0, nag::s14baf_shape_not_positive}, {INFINITY, 1.0, nag::s14baf_shape_not_positive},
        {2.0, -1e-300, nag::s14baf_negative_argument}, {2.0, NAN, nag::s14baf_negative_argument},
    };
    for (const Case& c : cases) {
        double p = -1.0, q = -1.0;
        int ifail = nag::soft_silent;
        nag::s14baf(c.a, c.x, p, q, ifail);
        EXPECT_EQ(ifail, c.code) << "a = " << c.a << " x = " << c.x;
        EXPECT_EQ(p, 0.0);
        EXPECT_EQ(q, 0.0);
    }
}

// ---- erfc -------------------------------------------------------------------------

TEST(Erfc, ReferenceValuesAndLimits)
{
    struct Case { double x, value; };
    // mpmath at 40 digits; erfc(0) = 1, erfc(+-inf) = 0, 2.
    const Case cases[] = {
        {0.0, 1.0}, {-3.0, 1.9999779095030015}, {-1.0, 1.8427007929497148}, {0.5, 0.4795001221869535},
        {1.0, 0.15729920705028513}, {2.0, 0.004677734981047266}, {5.0, 1.537459794428035e-12},
        {10.0, 2.088487583762545e-45}, {26.0, 5.663192408856143e-296},
        {30.0, 0.0}, {INFINITY, 0.0}, {-INFINITY, 2.0},
    };
    for (const Case& c : cases) {
        int ifail = nag::hard;
        const double v = nag::s15adf(c.x, ifail);
        EXPECT_EQ(ifail, 0) << "x = " << c.x;
        EXPECT_NEAR(v, c.value, 1e-14 * c.value) << "erfc(" << c.x << ")";
    }
}

TEST(Erfc, ReflectionErfcOfMinusXIsTwoMinusErfcOfX)
{
    // One ifail in hard mode serves both calls, since any failure stops the run.
    for (double x = -6.0; x <= 6.0; x += 0.37) {
        int ifail = nag::hard;
        const double sum = nag::s15adf(x, ifail) + nag::s15adf(-x, ifail);
        // Between 1 and 2 doubles are 2.2e-16 apart, so the sum may be 2 or one step below it, but
        // no further.
        EXPECT_NEAR(sum, 2.0, 4e-16) << "x = " << x;
    }
}

// ---- I0 and I1 ----------------------------------------------------------------------

TEST(BesselI01, ReferenceValuesUpToTheOverflowLimit)
{
    // The negative rows check that I0 is even and I1 odd. The 713 rows sit just below overflow,
    // which the next test crosses at 714.
    struct Case { double x, i0, i1; };
    // mpmath at 40 digits.
    const Case cases[] = {
        {0.0, 1.0, 0.0},
        {0.5, 1.0634833707413236, 0.2578943053908963},
        {1.0, 1.2660658777520084, 0.565159103992485},
        {5.0, 27.239871823604446, 24.335642142450528},
        {-5.0, 27.239871823604446, -24.335642142450528},
        {20.0, 43558282.559553534, 42454973.38512777},
        {100.0, 1.0737517071310738e+42, 1.0683693903381625e+42},
        {700.0, 1.5295933476718737e+302, 1.5285003902339006e+302},
        {713.0, 6.705128263670996e+307, 6.700424559186402e+307},
        {-713.0, 6.705128263670996e+307, -6.700424559186402e+307},
    };
    for (const Case& c : cases) {
        int ifail = nag::soft_silent;
        const double i0 = nag::s18aef(c.x, ifail);
        EXPECT_EQ(ifail, 0) << "x = " << c.x;
        const double i1 = nag::s18aff(c.x, ifail);
        EXPECT_EQ(ifail, 0) << "x = " << c.x;
        EXPECT_NEAR(i0, c.i0, 1e-13 * std::fabs(c.i0)) << "I0(" << c.x << ")";
        EXPECT_NEAR(i1, c.i1, 1e-13 * std::fabs(c.i1)) << "I1(" << c.x << ")";
    }
}

TEST(BesselI01, OverflowReportsCodeOne)
{
    for (double x : {714.0, -714.0, 1e4}) {
        int ifail = nag::soft_silent;
        EXPECT_EQ(nag::s18aef(x, ifail), huge) << "x = " << x;
        EXPECT_EQ(ifail, nag::s18ae_af_too_large) << "x = " << x;
        // ifail is in/out: the previous call replaced the mode with its error code, so it is reset
        // before the second routine.
        ifail = nag::soft_silent;
        // I1 is odd, so its overflow value carries the sign of x.
        EXPECT_EQ(nag::s18aff(x, ifail), std::copysign(huge, x)) << "x = " << x;
        EXPECT_EQ(ifail, nag::s18ae_af_too_large) << "x = " << x;
    }
}

// ---- I_n(z), complex z ------------------------------------------------------------------

struct BesselRef {
    // The argument z = re + i im.
    double re, im;
    // The order of the Bessel function.
    int n;
    double value_re, value_im; // I_n(z)
    double modulus_ref;        // I_n(|z|) >= |I_n(z)|
};

// Rows for one z are placed together; the sweep test recomputes only when z changes between
// consecutive rows.
const BesselRef bessel_table[] = {
#include "bessel_reference.inc"
};

// Relative to I_n(|z|) rather than |I_n(z)|, which can be far smaller through cancellation. On the
// imaginary axis, for example, I_n(iy) = i^n J_n(y) has zeros.
constexpr double bessel_tol = 1e-12; // error bound in units of I_n(|z|)
// Absolute floor, so values that underflow near zero are not held to a relative bound.
constexpr double underflow_floor = 1e-300;

// Checks one computed value against a table row; `scale` is 1 or exp(-|Re z|).
void expect_bessel(const BesselRef& r, cplx got, double scale, const char* what)
{
    const cplx ref = cplx(r.value_re, r.value_im) * scale;
    // Both reference and bound are multiplied by the scale, since scaled results equal exp(-|Re
    // z|) I_n(z).
    const double tol = std::fmax(bessel_tol * r.modulus_ref * scale, underflow_floor);
    EXPECT_LE(std::abs(got - ref), tol) << what << ": z = (" << r.re << ", " << r.im << "), n = " << r.n
                                        << ", got " << got << ", mpmath " << ref << ", tolerance " << tol;
}

cplx one_order(const BesselRef& r, char scale)
{
    std::array<cplx, 1> cy {};
    int nz = 0;
    int ifail = nag::soft_silent;
    // One order starting at r.n; nz is not examined here.
    nag::s18def(r.n, cplx(r.re, r.im), 1, scale, cy, nz, ifail);
    EXPECT_EQ(ifail, 0) << "z = (" << r.re << ", " << r.im << "), n = " << r.n;
    return cy[0];
}

TEST(BesselComplex, SingleOrdersMatchTheReferenceTableAtAllPhases)
{
    for (const BesselRef& r : bessel_table) {
        expect_bessel(r, one_order(r, 'U'), 1.0, "unscaled");
        // Lowercase 's' must be accepted as the scaled option, since one_order expects ifail 0.
        expect_bessel(r, one_order(r, 's'), std::exp(-std::fabs(r.re)), "scaled");
    }
}

// One sweep over orders 0..100 and one over 20..100 per table point.
TEST(BesselComplex, SweepsOverManyOrdersMatchTheReferenceTable)
{
    constexpr int top = 100;
    for (int first : {0, 20}) {
        std::array<cplx, top + 1> cy {};
        // Number of orders, first..100: 101 for first = 0, 81 for first = 20.
        const int n = top - first + 1;
        // NaN never compares equal, so the first row always triggers a sweep.
        double last_re = NAN, last_im = NAN;
        for (const BesselRef& r : bessel_table) {
            if (r.re != last_re || r.im != last_im) {
                int nz = 0;
                int ifail = nag::soft_silent;
                nag::s18def(first, cplx(r.re, r.im), n, 'S', cy, nz, ifail);
                // ASSERT stops the test so that stale cy values from the previous z are not
                // compared.
                ASSERT_EQ(ifail, 0) << "z = (" << r.re << ", " << r.im << ")";
                last_re = r.re;
                last_im = r.im;
            }
            // cy[0] holds order `first`, so row order r.n sits at r.n - first; orders below
            // `first` are skipped in the second sweep.
            if (r.n >= first) expect_bessel(r, cy[r.n - first], std::exp(-std::fabs(r.re)), "sweep");
        }
    }
}

// Test points: every phase, series and recurrence ranges.
std::vector<cplx> sample_points()
{
    std::vector<cplx> zs;
    // Radii run from 0.3 to 280. The phases include both imaginary half-axes and the negative real
    // axis.
    for (double r : {0.3, 1.5, 2.5, 7.0, 33.0, 120.0, 280.0})
        for (double phase : {0.0, 0.6, 1.2, std::numbers::pi / 2, 2.2, pi, -0.9, -std::numbers::pi / 2, -2.8})
            zs.push_back(std::polar(r, phase));
    return zs;
}

// Sweep of scaled values of orders 0..nmax at z; nmax beyond the point where
// the terms matter for the sums below.
int sweep(cplx z, std::vector<cplx>& cy)
{
    // Worked through: |z| = 280 gives 280 + 167.3, truncated to 447, plus 40, so 487; |z| = 0.3
    // gives 5 + 40 = 45.
    const int nmax = static_cast<int>(std::abs(z) + 10.0 * std::sqrt(std::abs(z))) + 40;
    cy.assign(nmax + 1, cplx());
    int nz = 0;
    int ifail = nag::soft_silent;
    // nmax + 1 orders fill indices 0..nmax.
    nag::s18def(0.0, z, nmax + 1, 'S', cy, nz, ifail);
    EXPECT_EQ(ifail, 0) << "z = " << z;
    return nmax;
}

// Generating function at t = exp(i theta): exp(z cos theta) = I_0 + 2 sum I_k cos(k theta);
// theta = 0 is the Neumann sum, theta = pi and pi/2 alternate the signs.
TEST(BesselComplex, GeneratingFunctionSumsHold)
{
    std::vector<cplx> cy;
    for (cplx z : sample_points()) {
        const int nmax = sweep(z, cy);
        for (double theta : {0.0, pi / 3, pi / 2, pi}) {
            cplx sum = cy[0];
            // Sum of the magnitudes of all terms, used to bound rounding when the signed sum
            // cancels.
            double size = std::abs(cy[0]);
            for (int k = 1; k <= nmax; ++k) {
                sum += 2.0 * std::cos(k * theta) * cy[k];
                size += 2.0 * std::abs(cy[k]);
            }
            // cy is scaled, so the closed form carries the same factor exp(-|Re z|).
            const cplx expected = std::exp(z * std::cos(theta) - std::fabs(z.real()));
            // For z = -280 and theta = 0 the expected exp(-560) is tiny against terms of ordinary
            // size, so the bound follows `size`.
            const double tol = 1e-13 * std::fmax(size, std::abs(expected));
            EXPECT_LE(std::abs(sum - expected), tol) << "z = " << z << ", theta = " << theta << ", sum " << sum
                                                     << ", expected " << expected << ", tolerance " << tol;
        }
    }
}

TEST(BesselComplex, ThreeTermRecurrenceHolds)
{
    std::vector<cplx> cy;
    for (cplx z : sample_points()) {
        const int nmax = sweep(z, cy);
        // k stops at nmax - 1 so that k + 1 stays in range. The common scale factor cancels, so
        // scaled values obey the same recurrence.
        for (int k = 1; k < nmax; ++k) {
            const cplx middle = (2.0 * k / z) * cy[k];
            const cplx diff = cy[k - 1] - cy[k + 1];
            // The 1e-300 term covers high orders whose values have all underflowed.
            const double tol = 1e-13 * (std::abs(cy[k - 1]) + std::abs(cy[k + 1]) + std::abs(middle)) + 1e-300;
            EXPECT_LE(std::abs(diff - middle), tol) << "z = " << z << ", k = " << k << ", I_(k-1) - I_(k+1) = " << diff
                                                    << ", (2k/z) I_k = " << middle << ", tolerance " << tol;
        }
    }
}

TEST(BesselComplex, ScaledTimesExpOfAbsRealPartIsUnscaled)
{
    for (cplx z : sample_points()) {
        std::array<cplx, 30> scaled {}, unscaled {};
        int nz = 0;
        int ifail = nag::soft_silent;
        // Thirty orders starting at 5.
        nag::s18def(5.0, z, 30, 'S', scaled, nz, ifail);
        ASSERT_EQ(ifail, 0);
        nag::s18def(5.0, z, 30, 'U', unscaled, nz, ifail);
        ASSERT_EQ(ifail, 0);
        // At most exp(280), about 4e121, for these points, so the unscaled values stay finite.
        const double f = std::exp(std::fabs(z.real()));
        for (int j = 0; j < 30; ++j)
            EXPECT_LE(std::abs(scaled[j] * f - unscaled[j]), 1e-14 * std::abs(unscaled[j]) + 1e-300)
                << "z = " << z << ", order " << 5 + j << ", scaled " << scaled[j] << ", unscaled " << unscaled[j];
    }
}

// Far beyond exp overflow the scaled values stay finite; compared with GSL's
// real-argument scaled array (an independent algorithm), reflected for x < 0.
TEST(BesselComplex, LargeRealArgumentsScaledAgreeWithGsl)
{
    constexpr int top = 100;
    for (double x : {750.0, 3000.0, -3000.0}) {
        std::array<double, top + 1> ref {};
        // GSL fills exp(-x) I_k(x) for x >= 0 only; negative x uses I_k(-x) = (-1)^k I_k(x), with
        // the same exp(-|x|) factor.
        gsl_sf_bessel_In_scaled_array(0, top, std::fabs(x), ref.data());
        std::array<cplx, top + 1> cy {};
        int nz = 0;
        int ifail = nag::soft_silent;
        nag::s18def(0.0, cplx(x, 0.0), top + 1, 'S', cy, nz, ifail);
        ASSERT_EQ(ifail, 0) << "x = " << x;
        for (int k = 0; k <= top; ++k) {
            const double expected = (x < 0 && k % 2 != 0) ? -ref[k] : ref[k];
            EXPECT_NEAR(cy[k].real(), expected, 1e-12 * ref[k]) << "x = " << x << ", k = " << k;
            // On the real axis the imaginary part must be exactly 0.
            EXPECT_EQ(cy[k].imag(), 0.0) << "x = " << x << ", k = " << k;
        }
    }
}

TEST(BesselComplex, UnscaledValuesJustBelowOverflowAreReturned)
{
    // I_n(710), mpmath at 40 digits: exp(710) alone would overflow.
    struct Case { int n; double value; };
    // I_n(710) is about exp(710) / sqrt(2 pi 710) for small n, which fits below the double
    // maximum.
    const Case cases[] = {{0, 3.345334558619656e+306}, {1, 3.3429778585097626e+306},
                          {50, 5.74928953272967e+305}, {100, 2.9438647053832837e+303}};
    for (const Case& c : cases) {
        std::array<cplx, 1> cy {};
        int nz = 0;
        int ifail = nag::soft_silent;
        nag::s18def(c.n, cplx(710.0, 0.0), 1, 'U', cy, nz, ifail);
        EXPECT_EQ(ifail, 0) << "n = " << c.n;
        EXPECT_NEAR(cy[0].real(), c.value, 1e-12 * c.value) << "I_" << c.n << "(710)";
    }
}

TEST(BesselComplex, UnscaledOverflowReportsCodeTwo)
{
    std::array<cplx, 3> cy {};
    int nz = 0;
    int ifail = nag::soft_silent;
    // |Re z| = 800, so unscaled values near exp(800) cannot be represented; only the code is
    // checked.
    nag::s18def(0.0, cplx(-800.0, 5.0), 3, 'U', cy, nz, ifail);
    EXPECT_EQ(ifail, nag::s18def_overflow);
}

TEST(BesselComplex, ZeroArgumentGivesOneForOrderZeroOnly)
{
    std::array<cplx, 4> cy {};
    // Starting at -1 shows that nz is written. It must be 0: the exact zeros at z = 0 are not
    // counted as underflow.
    int nz = -1;
    int ifail = nag::soft_silent;
    nag::s18def(0.0, cplx(0.0, 0.0), 4, 'U', cy, nz, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(nz, 0);
    EXPECT_EQ(cy[0], cplx(1.0, 0.0));
    for (int k = 1; k < 4; ++k) EXPECT_EQ(cy[k], cplx(0.0, 0.0)) << "order " << k;
}

// For tiny |z|, I_0 = 1 and I_1 = z/2 to rounding; the rest underflow.
TEST(BesselComplex, TinyArgumentsGiveTheLeadingSeriesTerms)
{
    // For -3e-320, 1e-15 * |z| itself underflows to 0, so I_1 must equal z / 2 exactly. I_2, about
    // z^2 / 8, underflows at each point and is the one counted in nz.
    for (cplx z : {cplx(0.0, 1e-200), cplx(-3e-320, 0.0), cplx(1e-310, -1e-310)}) {
        std::array<cplx, 3> cy {};
        int nz = 0;
        int ifail = nag::soft_silent;
        nag::s18def(0.0, z, 3, 'U', cy, nz, ifail);
        EXPECT_EQ(ifail, 0) << "z = " << z;
        EXPECT_EQ(cy[0], cplx(1.0, 0.0)) << "z = " << z;
        EXPECT_LE(std::abs(cy[1] - 0.5 * z), 1e-15 * std::abs(z)) << "z = " << z << ", I_1 = " << cy[1];
        EXPECT_EQ(cy[2], cplx(0.0, 0.0)) << "z = " << z;
        EXPECT_EQ(nz, 1) << "z = " << z;
    }
}

// At |z| = 1e-3 the high orders fall below the smallest subnormal number
// (about 10^-323.3): they are 0, counted in nz, and they are exactly the top
// orders, starting where (z/2)^k / k! crosses that limit.
TEST(BesselComplex, UnderflowedHighOrdersAreZeroAndCounted)
{
    std::array<cplx, 101> cy {};
    int nz = 0;
    int ifail = nag::soft_silent;
    nag::s18def(0.0, cplx(0.0, 1e-3), 101, 'U', cy, nz, ifail);
    EXPECT_EQ(ifail, 0);
    ASSERT_GT(nz, 0);
    // The underflowed orders must be exactly the top nz entries.
    const int first_zero = 101 - nz;
    for (int k = 0; k <= 100; ++k) EXPECT_EQ(cy[k] == cplx(0.0, 0.0), k >= first_zero) << "order " << k;
    // log10 of (|z|/2)^k / k! with |z|/2 = 5e-4.
    auto log10_leading = [](int k) { return k * std::log10(5e-4) - std::lgamma(k + 1.0) / std::log(10.0); };
    // The bracket admits only a first zero at 69. The leading term is about 10^-320.9 at k = 68
    // and 10^-326.0 at k = 69.
    EXPECT_LT(log10_leading(first_zero), -323.0) << "first zero order " << first_zero;
    EXPECT_GT(log10_leading(first_zero - 1), -324.0) << "first zero order " << first_zero;
}

TEST(BesselComplex, RefusedArgumentsReportTheirCodes)
{
    std::array<cplx, 3> cy {};
    // `size` is the length of CY seen by the routine; the "CY too short" row asks for 3 orders
    // with 2 entries.
    struct Case { double fnu; cplx z; int n; char scale; std::size_t size; int code; const char* what; };
    const Case cases[] = {
        {0.0, {1.0, 1.0}, 0, 'U', 3, nag::s18def_bad_argument, "N = 0"},
        {-1.0, {1.0, 1.0}, 1, 'U', 3, nag::s18def_bad_argument, "FNU < 0"},
        {1.5, {1.0, 1.0}, 1, 'U', 3, nag::s18def_bad_argument, "FNU not whole"},
        {0.0, {1.0, 1.0}, 1, 'X', 3, nag::s18def_bad_argument, "SCALE X"},
        {0.0, {1.0, 1.0}, 3, 'S', 2, nag::s18def_bad_argument, "CY too short"},
        {0.0, {NAN, 1.0}, 1, 'S', 3, nag::s18def_bad_argument, "Z not a number"},
        {0.0, {2e5, 0.0}, 1, 'S', 3, nag::s18def_too_large, "|Z| too large"},
        {2e5, {1.0, 0.0}, 1, 'S', 3, nag::s18def_too_large, "order too large"},
    };
    for (const Case& c : cases) {
        int nz = -1;
        int ifail = nag::soft_silent;
        // first(c.size) narrows the span without changing the array.
        nag::s18def(c.fnu, c.z, c.n, c.scale, std::span<cplx>(cy).first(c.size), nz, ifail);
        EXPECT_EQ(ifail, c.code) << c.what;
    }
}

TEST(BesselComplex, HardFailureStopsTheProgram)
{
    std::string out;
    rt::capture_stdout(&out);
    std::array<cplx, 1> cy {};
    int nz = 0;
    int ifail = nag::hard;
    // 'Q' is not a scale option, so hard mode prints the message for code 1 and throws.
    EXPECT_THROW(nag::s18def(0.0, cplx(1.0, 0.0), 1, 'Q', cy, nz, ifail), rt::ProgramStop);
    rt::capture_stdout(nullptr);
    EXPECT_NE(out.find(" ** ABNORMAL EXIT from NAG Library routine S18DEF: IFAIL =      1"), std::string::npos) << out;
    EXPECT_NE(out.find(" ** NAG hard failure - execution terminated"), std::string::npos) << out;
}

// The real-axis sweep agrees with the real-argument routines.
TEST(BesselComplex, RealAxisAgreesWithI0AndI1)
{
    for (double x : {0.7, 2.5, 9.0, 45.0, -45.0}) {
        std::array<cplx, 2> cy {};
        int nz = 0;
        // ifail is in hard mode and is reused by all three calls.
        int ifail = nag::hard;
        nag::s18def(0.0, cplx(x, 0.0), 2, 'U', cy, nz, ifail);
        const double i0 = nag::s18aef(x, ifail), i1 = nag::s18aff(x, ifail);
        EXPECT_NEAR(cy[0].real(), i0, 1e-13 * i0) << "x = " << x;
        // The x = -45 point checks that I1 keeps its odd sign in both routines.
        EXPECT_NEAR(cy[1].real(), i1, 1e-13 * std::fabs(i1)) << "x = " << x;
    }
}

} // namespace
