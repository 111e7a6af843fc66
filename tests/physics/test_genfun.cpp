// Repeated error-function integrals and generating functions: closed forms,
// reference values made offline (genfun_reference.inc, generator beside it),
// agreement of the three methods and of the real and complex routines, the
// reflection, the fallbacks and the refusals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>

#include "model/records.hpp"
#include "physics/genfun.hpp"
#include "runtime/io.hpp"

#include "genfun_extremes.inc"
#include "genfun_reference.inc"

namespace {

using cplx = std::complex<double>;
using namespace physics;

constexpr double sqrt_pi = 1.7724538509055160;

class GenfunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_records();
        rt::capture_stdout(&out_);
    }
    void TearDown() override { rt::capture_stdout(nullptr); }
    std::string out_;
};

// The upward recurrence in the order amplifies the error of g_0 by about
// 2 z^2 per order once |z| > 1 (it grows the other solution, g_n(-z)); the
// reference points of orders 2 and above are checked for |z| <= 1 only.
bool recurrence_stable(int n, double abs_z) { return n <= 1 || abs_z <= 1.0; }

// The bits of v as the table keeps them; NaNs of any sign and payload alike.
bool same_bits(double v, std::uint64_t stored)
{
    const double w = std::bit_cast<double>(stored);
    if (std::isnan(v) && std::isnan(w)) return true;
    return std::bit_cast<std::uint64_t>(v) == stored;
}

TEST_F(GenfunTest, ExtremeArgumentsDecidedAsWhenEveryTestTookTheModulus)
{
    // The convergence and overflow tests of the methods compare squared
    // moduli; at huge, tiny, infinite and NaN arguments and accuracies every
    // method, fallback, status and value is still the one of the routines
    // whose tests took std::abs (the table, made by that build).
    for (const GenfunExtreme& c : genfun_extremes) {
        SCOPED_TRACE(::testing::Message() << c.text << ": z = (" << c.x << ", " << c.y << "), eps = " << c.eps);
        int status = gn_auto;
        const cplx v = gncmplx(c.x, c.y, 1, c.eps, status);
        EXPECT_EQ(status, c.c_status);
        EXPECT_TRUE(same_bits(v.real(), c.c_re) && same_bits(v.imag(), c.c_im)) << "gncmplx " << v;
        GnCArray g {};
        status = gncs_auto;
        gn_cs(c.x, c.y, 2, g, c.eps, status);
        EXPECT_EQ(status, c.cs_status);
        EXPECT_TRUE(same_bits(g[2].real(), c.cs_re) && same_bits(g[2].imag(), c.cs_im)) << "gn_cs " << g[2];
        GnArray gs {};
        status = gn_auto;
        gn_s(c.x, 1, gs, c.eps, status);
        EXPECT_EQ(status, c.s_status);
        EXPECT_TRUE(same_bits(gs[1], c.s_g1)) << "gn_s " << gs[1];
    }
}

TEST_F(GenfunTest, NaNArgumentsEndWithoutAValue)
{
    // A NaN argument goes to the asymptotic series, whose tests a NaN never
    // passes: it gives way after its last term, and so does every fallback.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (cplx z : {cplx(nan, 0.0), cplx(0.0, nan)}) {
        int status = gn_auto;
        const cplx v = gncmplx(z.real(), z.imag(), 1, 1e-7, status);
        EXPECT_TRUE(std::isnan(v.real())) << z;
        EXPECT_NE(status, gn_auto) << z;
        GnCArray g {};
        status = gncs_auto;
        gn_cs(z.real(), z.imag(), 2, g, 1e-7, status);
        EXPECT_NE(status, gncs_ok) << z;
    }
    // An infinite part beside the NaN ends at once (its terms vanish), without a value.
    int s = gn_auto;
    EXPECT_TRUE(std::isnan(gncmplx(std::numeric_limits<double>::infinity(), nan, 1, 1e-7, s).real()));
    GnArray g {};
    int status = gn_auto;
    gn_s(nan, 1, g, 1e-7, status);
    EXPECT_TRUE(std::isnan(g[1]));
    EXPECT_NE(status, gn_auto);
    // A vanishing accuracy far out: the series runs out of terms.
    status = gn_asymptotic;
    gncmplx(1e10, 0.0, 0, 0.0, status);
    EXPECT_EQ(status, gn_asymptotic);
}

TEST_F(GenfunTest, IerfcClosedFormsOfOrdersZeroAndOne)
{
    for (double x : {-4.0, -1.0, 0.0, 0.3, 1.0, 2.5, 6.0}) {
        EXPECT_NEAR(ierfc(0, x), std::erfc(x), 1e-15) << "x = " << x;
        const double i1 = std::exp(-x * x) / sqrt_pi - x * std::erfc(x);
        EXPECT_NEAR(ierfc(1, x), i1, 1e-14 * std::max(1.0, std::abs(i1)) + 1e-16) << "x = " << x;
    }
    // i^n erfc(0) = 1/(2^n Gamma(n/2 + 1)).
    for (int n = 0; n <= 10; ++n)
        EXPECT_NEAR(ierfc(n, 0.0), 1.0 / (std::pow(2.0, n) * std::tgamma(n / 2.0 + 1.0)), 1e-15) << "n = " << n;
}

TEST_F(GenfunTest, IerfcMatchesReferenceValues)
{
    for (const auto& r : ierfc_reference) {
        if (!recurrence_stable(r.n, std::abs(r.x))) continue;
        EXPECT_NEAR(ierfc(r.n, r.x), r.value, 1e-12 * std::abs(r.value) + 1e-300)
            << "n = " << r.n << ", x = " << r.x;
    }
}

TEST_F(GenfunTest, RealAndComplexGeneratingFunctionsMatchReferenceValues)
{
    constexpr double eps = 1e-12;
    for (const auto& r : gn_reference) {
        const cplx ref(r.re, r.im);
        const double abs_z = std::abs(cplx(r.x, r.y));
        if (!recurrence_stable(r.n, abs_z)) continue;
        const double tol = 1e-9 * std::abs(ref);
        int s = gn_auto;
        const cplx g = gncmplx(r.x, r.y, r.n, eps, s);
        EXPECT_NEAR(std::abs(g - ref), 0.0, tol) << "gncmplx n = " << r.n << ", z = " << r.x << " + i " << r.y
                                                << ", got " << g << ", status " << s;
        GnCArray gc {};
        int sc = gncs_auto;
        gn_cs(r.x, r.y, r.n, gc, eps, sc);
        EXPECT_NEAR(std::abs(gc[r.n] - ref), 0.0, tol) << "gn_cs n = " << r.n << ", z = " << r.x << " + i " << r.y
                                                      << ", got " << gc[r.n] << ", status " << sc;
        if (r.y == 0.0) {
            GnArray gr {};
            int sr = gn_auto;
            gn_s(r.x, r.n, gr, eps, sr);
            EXPECT_NEAR(gr[r.n], r.re, tol) << "gn_s n = " << r.n << ", x = " << r.x << ", status " << sr;
        }
    }
}

TEST_F(GenfunTest, EveryMethodGivesTheSameValueWhereItConverges)
{
    struct Case {
        cplx z;
        int methods[3];
    };
    // Values of |z| where the named methods all converge at eps 1e-12.
    const Case cases[] = {
        {{2.5, 0.0}, {gn_taylor, gn_fraction, gn_fraction}},
        {{-2.5, 1.0}, {gn_taylor, gn_fraction, gn_fraction}},
        {{7.0, 2.0}, {gn_fraction, gn_asymptotic, gn_asymptotic}},
        {{-6.0, -5.0}, {gn_fraction, gn_asymptotic, gn_asymptotic}},
    };
    int s = gn_auto;
    for (const auto& c : cases) {
        s = gn_auto;
        const cplx ref = gncmplx(c.z.real(), c.z.imag(), 1, 1e-13, s);
        for (int m : c.methods) {
            s = m;
            const cplx g = gncmplx(c.z.real(), c.z.imag(), 1, 1e-13, s);
            EXPECT_NEAR(std::abs(g - ref), 0.0, 1e-10 * std::abs(ref)) << "z = " << c.z << ", method " << m
                                                                       << ", status " << s;
        }
    }
}

TEST_F(GenfunTest, ReflectionOfNegativeRealParts)
{
    // g_0(z) + g_0(-z) = 2 exp(z^2), whatever the method.
    for (cplx z : {cplx(-0.8, 0.3), cplx(-4.0, 1.0), cplx(-12.0, 0.5)}) {
        for (int m : {gn_auto, gn_fraction, gn_taylor}) {
            int s1 = m, s2 = m;
            const cplx sum = gncmplx(z.real(), z.imag(), 0, 1e-13, s1) + gncmplx(-z.real(), -z.imag(), 0, 1e-13, s2);
            EXPECT_NEAR(std::abs(sum - 2.0 * std::exp(z * z)), 0.0, 1e-9 * std::abs(std::exp(z * z)))
                << "z = " << z << ", method " << m;
        }
    }
}

TEST_F(GenfunTest, ZeroArgumentAndFallbacks)
{
    int s = gn_auto;
    EXPECT_DOUBLE_EQ(gncmplx(0.0, 0.0, 0, 1e-8, s).real(), 1.0);
    EXPECT_EQ(s, gn_auto);

    // At z = 0 the fraction has no denominator and the asymptotic series no
    // first term: both pass on, and the Taylor series gives g_0 = 1.
    s = gn_fraction;
    EXPECT_DOUBLE_EQ(gncmplx(0.0, 0.0, 0, 1e-8, s).real(), 1.0);
    EXPECT_EQ(s, gn_fraction);
    s = gn_asymptotic;
    EXPECT_DOUBLE_EQ(gncmplx(0.0, 0.0, 0, 1e-8, s).real(), 1.0);
    EXPECT_EQ(s, gn_fraction);

    // Near the imaginary axis at |z| = 9.5 the Taylor terms pass 1e28 long
    // before they fall off, the fraction converges: status 3 with the
    // fraction's value.
    s = gn_taylor;
    const cplx far = gncmplx(0.5, 9.5, 0, 1e-8, s);
    EXPECT_EQ(s, gn_taylor);
    int s_auto = gn_auto;
    EXPECT_NEAR(std::abs(far - gncmplx(0.5, 9.5, 0, 1e-8, s_auto)), 0.0, 1e-7 * std::abs(far));

    // A negative tolerance that no method can meet: each method is tried
    // once, and the status names the last passage (no endless passages).
    struct Chain {
        int start, status;
    };
    for (Chain c : {Chain {gn_asymptotic, gn_fraction}, Chain {gn_taylor, gn_taylor}, Chain {gn_fraction, gn_fraction}}) {
        s = c.start;
        gncmplx(2.0, 1.0, 0, -1.0, s);
        EXPECT_EQ(s, c.status) << "start " << c.start;
        GnArray g {};
        s = c.start;
        gn_s(2.0, 0, g, -1.0, s);
        EXPECT_EQ(s, c.status) << "gn_s, start " << c.start;
    }
}

TEST_F(GenfunTest, GnSRefusals)
{
    GnArray g {};
    g.fill(7.0);
    for (int n : {-1, 11}) {
        int s = gn_auto;
        gn_s(0.5, n, g, 1e-8, s);
        EXPECT_EQ(s, gn_refused) << "n = " << n;
    }
    int s = gn_auto;
    gn_s(-9.0, 1, g, 1e-8, s);
    EXPECT_EQ(s, gn_refused);
    s = 5;
    gn_s(0.5, 1, g, 1e-8, s);
    EXPECT_EQ(s, gn_refused);
    EXPECT_EQ(g[0], 7.0); // nothing computed
    EXPECT_EQ(out_, "  wrong input in gn_s\n  wrong input in gn_s\n overflow in gn_s\n"
                    "  ierr.eq.1.or.gt.3 in input in gn_s\n");
    out_.clear();
    s = 1;
    EXPECT_EQ(gncmplx(0.5, 0.0, 1, 1e-8, s), cplx(0.0));
    EXPECT_EQ(s, gn_refused);
    EXPECT_EQ(out_, "  ierr.eq.1.or.gt.3 in gn_c\n");
}

TEST_F(GenfunTest, GnCsForcedMethodsAndLimits)
{
    GnCArray g {};
    int s = gncs_force_taylor;
    gn_cs(7.0, 0.0, 3, g, 1e-8, s);
    EXPECT_EQ(s, gncs_taylor_failed);
    for (const auto& v : g) EXPECT_EQ(v, cplx(0.0));

    s = gncs_force_fraction;
    gn_cs(0.0005, 0.0, 3, g, 1e-8, s);
    EXPECT_EQ(s, gncs_fraction_gave_way);
    s = gncs_force_asymptotic;
    gn_cs(0.0, 0.001, 3, g, 1e-8, s);
    EXPECT_EQ(s, gncs_asymptotic_gave_way);
    s = 4;
    gn_cs(1.0, 0.0, 3, g, 1e-8, s);
    EXPECT_EQ(s, gncs_refused);
    EXPECT_EQ(out_, "  ierr.gt.3 in gn_cs\n");
    out_.clear();

    // |z| = 15 with n = 1: gn_cs takes the fraction (15 <= 20), gncmplx the
    // asymptotic series; a forced asymptotic series at |z| = 2 is
    // insufficient, says so and passes to the fraction.
    s = gncs_auto;
    gn_cs(15.0, 0.0, 1, g, 1e-10, s);
    EXPECT_EQ(s, gncs_ok);
    int sc = gn_auto;
    // (g_1 = 1/sqrt(pi) - z g_0 loses a factor 2 z^2 = 450 of relative accuracy.)
    EXPECT_NEAR(std::abs(g[1] - gncmplx(15.0, 0.0, 1, 1e-10, sc)), 0.0, 1e-6 * std::abs(g[1]));
    s = gncs_force_asymptotic;
    gn_cs(2.0, 0.0, 0, g, 1e-10, s);
    EXPECT_EQ(s, gncs_asymptotic_gave_way);
    EXPECT_EQ(out_.rfind("  Accuracy in assymptotic expansion insufficient: abserr =", 0), 0u) << out_;
    sc = gn_auto;
    EXPECT_NEAR(std::abs(g[0] - gncmplx(2.0, 0.0, 0, 1e-10, sc)), 0.0, 1e-9);
    // Entries above n are 0.
    for (int k = 1; k <= gn_max_order; ++k) EXPECT_EQ(g[k], cplx(0.0)) << "k = " << k;
}

TEST_F(GenfunTest, PrincipalRootWithNonNegativeImaginaryPart)
{
    EXPECT_EQ(sqrt_c(cplx(0.0, -2.0)), cplx(-1.0, 1.0));
    EXPECT_EQ(sqrt_c(cplx(4.0, 0.0)), cplx(2.0, 0.0));
    EXPECT_EQ(sqrt_c(cplx(-4.0, 0.0)), cplx(0.0, 2.0));
    const cplx w = sqrt_c(cplx(-3.0, -4.0));
    EXPECT_NEAR(std::abs(w * w - cplx(-3.0, -4.0)), 0.0, 1e-14);
    EXPECT_GE(w.imag(), 0.0);
}

TEST_F(GenfunTest, Ein2BranchByBranch)
{
    int s = 0;
    // Large argument: the closed form.
    EXPECT_DOUBLE_EQ(ein2(20.0, s), std::log(20.0) - 1.0 + 1.0 / 20.0 + 0.5772156649);
    // Series: its terms summed directly, down to the first below 1e-7.
    for (double x : {-25.0, -3.0, 0.5, 4.0, 15.0}) {
        double sum = 0.0, term = 0.0, fact = 1.0, power = 1.0;
        int n = 1;
        do {
            power *= x;
            fact *= (n + 1);
            term = (n % 2 == 1 ? 1.0 : -1.0) * power / (n * fact);
            sum += term;
            ++n;
        } while (std::abs(term) >= 1e-7);
        EXPECT_NEAR(ein2(x, s), sum, 1e-12 * std::max(1.0, std::abs(sum))) << "x = " << x;
    }
    EXPECT_EQ(s, 0);
    EXPECT_EQ(ein2(0.0, s), 0.0);
    // Beyond the series: refused.
    EXPECT_EQ(ein2(-25.5, s), 0.0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(out_, " Too large argument in ein2\n");
}

TEST_F(GenfunTest, BarrierFunctionsOfTheGaussianSpreadParabola)
{
    model::rec.vdr.accur = 1e-6;
    // With s g_0 = sqrt(pi/2) exp(z^2) erfc(z), z = (-x + 2 i a)/sqrt(2):
    const double a = 0.7, x = 0.4;
    const cplx z = cplx(-x, 2 * a) / std::sqrt(2.0);
    int sr = gn_auto;
    const cplx sg = 1.2533141373155 * gncmplx(z.real(), z.imag(), 0, 1e-12, sr);
    const cplx sh = sg + cplx(0.0, 1.0 / (2 * a));
    int s = 7;
    EXPECT_NEAR(gfunc(a, x, s), std::exp(-x * x) * std::norm(sg), 1e-6);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(efunc(a, x, s), std::exp(-x * x) * (2 * a * std::norm(sh) - 1 / (2 * a)), 1e-5);
    EXPECT_NEAR(sfunc(-a, x, s), 0.0 + std::exp(-x * x / 2) * 2 * a *
                                        std::abs(1.2533141373155 * gncmplx(-x / std::sqrt(2.0), -2 * a / std::sqrt(2.0), 0, 1e-12, sr) -
                                                 cplx(0.0, 1.0 / (2 * a))),
                1e-5);
    EXPECT_EQ(s, 0);
}

} // namespace
