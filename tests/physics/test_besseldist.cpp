// Difference-of-Poisson distributions against the Skellam law: the closed
// form with I_n from the standard library, the moments (mean x - y,
// variance x + y), the exchange symmetry, the generating function
// sum_n P(n) s^n = exp(x (s - 1) + y (1/s - 1)) for complex means, and the
// Poisson law when one mean vanishes.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "physics/besseldist.hpp"
#include "runtime/io.hpp"

namespace {

using cd = std::complex<double>;
using physics::dist_entry;

// Skellam probability from std::cyl_bessel_i (independent of the code).
double skellam(double x, double y, int n)
{
    const double z = 2.0 * std::sqrt(x * y);
    return std::exp(-(x + y)) * std::pow(x / y, 0.5 * n) * std::cyl_bessel_i(static_cast<double>(std::abs(n)), z);
}

// Working in logarithms keeps mean^m and m! from overflowing for large m; for m = 0 it gives
// exp(-mean), so callers pass a positive mean and handle a zero mean themselves.
double poisson(double mean, int m) { return std::exp(-mean + m * std::log(mean) - std::lgamma(m + 1.0)); }

// status starts at -7 so that a call which never sets it cannot pass as success; out receives
// whatever the routine prints.
struct Real {
    physics::DistTable P {};
    int nmin = 0, nmax = 0, status = -7;
    std::string out;
};

// Capture is switched off before returning, so the capture target never points at the local result
// once the function has left.
Real real_table(double x, double y, double eps)
{
    Real r;
    rt::capture_stdout(&r.out);
    physics::besseldist_s(x, y, r.nmin, r.nmax, r.P, eps, r.status);
    rt::capture_stdout(nullptr);
    return r;
}

struct Means { double x, y; };

// For each pair the table must match the Skellam law entry by entry, sum to 1 and have mean x - y
// and variance x + y, with the range closing where the law has fallen below eps.
TEST(Besseldist, AgreesWithSkellamLawAndItsMoments)
{
    const double eps = 1e-9;
    const Means cases[] = {{0.3, 0.1}, {2.5, 1.2}, {1.0, 1.0}, {0.05, 3.0}, {12.0, 7.0},
                           {30.0, 35.0}, {0.002, 0.001}, {0.04, 0.05}, {6.0, 0.5}, {45.0, 20.0}};
    for (const Means& c : cases) {
        const Real r = real_table(c.x, c.y, eps);
        ASSERT_EQ(r.status, physics::besseldist_done) << "x=" << c.x << " y=" << c.y << r.out;
        EXPECT_EQ(r.out, "") << "x=" << c.x << " y=" << c.y;
        EXPECT_LE(r.nmin, 0);
        EXPECT_GE(r.nmax, 1);
        double sum = 0.0, mean = 0.0, second = 0.0;
        for (int n = r.nmin; n <= r.nmax; ++n) {
            const double p = r.P(dist_entry(n));
            // The tolerance is relative for large p and has a floor for tiny p: p = 0.2 allows
            // 2e-9, while p = 1e-6 allows 1e-11.
            EXPECT_NEAR(p, skellam(c.x, c.y, n), 1e-8 * std::max(p, 1e-3))
                << "x=" << c.x << " y=" << c.y << " n=" << n;
            sum += p;
            mean += n * p;
            second += n * n * p;
        }
        EXPECT_NEAR(sum, 1.0, 1e-7) << "x=" << c.x << " y=" << c.y;
        EXPECT_NEAR(mean, c.x - c.y, 1e-6 * (1 + c.x + c.y)) << "x=" << c.x << " y=" << c.y;
        // Variance is the second moment minus the square of the mean; both tolerances grow with x
        // + y because larger means spread the table over more entries.
        EXPECT_NEAR(second - mean * mean, c.x + c.y, 1e-6 * (1 + c.x + c.y)) << "x=" << c.x << " y=" << c.y;
        // Beyond the range the distribution is negligible.
        EXPECT_LT(skellam(c.x, c.y, r.nmax + 1), eps) << "x=" << c.x << " y=" << c.y;
        EXPECT_LT(skellam(c.x, c.y, r.nmin - 1), eps) << "x=" << c.x << " y=" << c.y;
    }
}

// Swapping gains and losses reflects n to -n, so the range [nmin, nmax] of one call must be
// [-nmax, -nmin] of the other.
TEST(Besseldist, ExchangingTheMeansMirrorsTheTable)
{
    const Means cases[] = {{3.0, 3.0}, {0.7, 0.7}, {4.0, 9.0}, {20.0, 11.0}};
    for (const Means& c : cases) {
        const Real a = real_table(c.x, c.y, 1e-9);
        const Real b = real_table(c.y, c.x, 1e-9);
        ASSERT_EQ(a.status, 0);
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(a.nmin, -b.nmax) << "x=" << c.x << " y=" << c.y;
        EXPECT_EQ(a.nmax, -b.nmin) << "x=" << c.x << " y=" << c.y;
        for (int n = a.nmin; n <= a.nmax; ++n)
            EXPECT_NEAR(a.P(dist_entry(n)), b.P(dist_entry(-n)), 1e-9 * a.P(dist_entry(n))) << "x=" << c.x << " y=" << c.y << " n=" << n;
    }
}

// With losses of mean 1e-9 nothing below -1 reaches eps, so the range stops at -1 and every entry
// from -100 to -2 is written as exact zero; the rest is the Poisson law of the gains to 1e-9.
TEST(Besseldist, NegligibleLossesEndTheRangeAtMinusOne)
{
    const Real r = real_table(5.0, 1e-9, 1e-7);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.nmin, -1);
    for (int n = -100; n <= -2; ++n) EXPECT_EQ(r.P(dist_entry(n)), 0.0) << n;
    EXPECT_NEAR(r.P(dist_entry(3)), poisson(5.0, 3), 1e-9);
    // A loss mean of exactly 0 gives the same range end, with P(-1) zero and the Poisson law of 2
    // on n >= 0.
    const Real g = real_table(2.0, 0.0, 1e-7); // no losses at all
    EXPECT_EQ(g.status, 0);
    EXPECT_EQ(g.nmin, -1);
    EXPECT_EQ(g.P(dist_entry(-1)), 0.0);
    for (int n = 0; n <= g.nmax; ++n) EXPECT_NEAR(g.P(dist_entry(n)), poisson(2.0, n), 1e-12) << n;
}

TEST(Besseldist, NoGainsGiveThePoissonLawOfLosses)
{
    struct Case { double y; int nmin; };
    // nmin: the first m above y with y^m e^-y/m! below eps/10 = 1e-8
    // (m = 1 for y = 0; y = 0.5: 5.9e-8 at m = 8, 3.3e-9 at 9; y = 3: 1.8e-8
    // at m = 17, 3.0e-9 at 18).
    const Case cases[] = {{0.0, -1}, {0.5, -9}, {3.0, -18}};
    for (const Case& c : cases) {
        const Real r = real_table(0.0, c.y, 1e-7);
        EXPECT_EQ(r.status, 0) << "y=" << c.y;
        EXPECT_EQ(r.nmax, 1) << "y=" << c.y;
        EXPECT_EQ(r.nmin, c.nmin) << "y=" << c.y;
        for (int n = 1; n <= 100; ++n) EXPECT_EQ(r.P(dist_entry(n)), 0.0) << "y=" << c.y << " n=" << n;
        for (int m = 0; m <= 30; ++m) {
            // A zero mean is a point mass at 0; it is handled here because poisson() takes the log
            // of its mean.
            const double expected = c.y == 0.0 ? (m == 0 ? 1.0 : 0.0) : poisson(c.y, m);
            EXPECT_NEAR(r.P(dist_entry(-m)), expected, 1e-14) << "y=" << c.y << " m=" << m;
        }
    }
}

// Every entry is preset to -3 so that any write by the refused call shows up.
TEST(Besseldist, MeansAboveTheLimitAreRefusedWithTheTableUntouched)
{
    Real r;
    r.P.fill(-3.0);
    rt::capture_stdout(&r.out);
    physics::besseldist_s(40.0, 30.5, r.nmin, r.nmax, r.P, 1e-7, r.status);
    rt::capture_stdout(nullptr);
    EXPECT_EQ(r.status, physics::besseldist_failed);
    EXPECT_EQ(r.out, "  x and y out of range in besdist_s\n");
    for (double p : r.P) EXPECT_EQ(p, -3.0);
}

// ---- complex means --------------------------------------------------------------

TEST(BesseldisCs, RealMeansAgreeWithTheRealTable)
{
    // A real mean passed as complex must reproduce the real table, with an imaginary part below
    // 1e-14.
    const Means cases[] = {{2.5, 1.2}, {0.05, 3.0}, {12.0, 7.0}, {0.3, 0.1}};
    for (const Means& c : cases) {
        const Real r = real_table(c.x, c.y, 1e-10);
        for (int n = r.nmin; n <= r.nmax; ++n) {
            cd x = c.x, y = c.y, p = -1.0;
            int status = -7;
            physics::besseldis_cs(x, y, n, p, status);
            EXPECT_EQ(status, 0);
            EXPECT_NEAR(p.real(), r.P(dist_entry(n)), 1e-10) << "x=" << c.x << " y=" << c.y << " n=" << n;
            EXPECT_NEAR(p.imag(), 0.0, 1e-14) << "x=" << c.x << " y=" << c.y << " n=" << n;
        }
    }
}

// sum over n of P(n) s^n against exp(x (s - 1) + y (1/s - 1)), from both
// complex routines.
TEST(BesseldisCs, GeneratingFunctionOfComplexMeans)
{
    // The sum stops at |n| = 40, so for these means and s the terms beyond must lie below the
    // 1e-12 tolerance; s = 1 checks normalisation, and cos 0.7 + i sin 0.7 puts s on the unit
    // circle.
    struct Case { cd x, y, s; };
    const Case cases[] = {
        {{1.5, 0.8}, {0.7, -0.4}, {1.0, 0.0}},
        {{1.5, 0.8}, {0.7, -0.4}, {0.9, 0.3}},
        {{3.0, -2.0}, {2.0, 1.5}, {std::cos(0.7), std::sin(0.7)}},
        {{0.02, 0.01}, {0.5, 0.3}, {1.2, -0.1}},
        {{8.0, 3.0}, {6.0, -4.0}, {1.1, 0.2}},
    };
    for (const Case& c : cases) {
        physics::DistTableC table {};
        int status = -7;
        physics::besseldist_cs(c.x, c.y, -100, 100, table, status);
        ASSERT_EQ(status, 0);
        cd from_table = 0.0, from_single = 0.0, mean = 0.0;
        for (int n = -40; n <= 40; ++n) {
            cd x = c.x, y = c.y, p = 0.0;
            physics::besseldis_cs(x, y, n, p, status);
            ASSERT_EQ(status, 0) << n;
            from_single += p * std::pow(c.s, n);
            from_table += table(dist_entry(n)) * std::pow(c.s, n);
            // The mean is accumulated from the single-entry routine only; it should equal x - y
            // for complex means as well.
            mean += static_cast<double>(n) * p;
        }
        const cd expected = std::exp(c.x * (c.s - 1.0) + c.y * (1.0 / c.s - 1.0));
        EXPECT_LT(std::abs(from_table - expected), 1e-12 * std::max(1.0, std::abs(expected)))
            << "x=" << c.x << " y=" << c.y << " s=" << c.s << " sum=" << from_table << " expected " << expected;
        EXPECT_LT(std::abs(from_single - expected), 1e-12 * std::max(1.0, std::abs(expected)))
            << "x=" << c.x << " y=" << c.y << " s=" << c.s << " sum=" << from_single << " expected " << expected;
        EXPECT_LT(std::abs(mean - (c.x - c.y)), 1e-11) << "x=" << c.x << " y=" << c.y << " mean=" << mean;
    }
}

// besseldis_cs takes its power series for |n| + 1 > 10 |z|^2, |z|^2 =
// 4 |x y|, and the Bessel form otherwise; the table takes the Bessel sweep
// throughout.  Means a hair either side of the switch give the table's values.
TEST(BesseldisCs, EitherSideOfTheSeriesSwitchAgreesWithTheTable)
{
    for (int k = 0; k <= 3; ++k) {
        // With n = k the switch |n| + 1 = 10 |z|^2 = 40 |x y| falls at |x y| = (k + 1)/40, for
        // example 0.025 for k = 0. |x0| = 0.5 and |y0| = 2 product side give |x0 y0| = product
        // times side.
        const double product = (k + 1) / 40.0; // |x y| on the switch
        // The factors 1 ± 1e-9 put the point just either side of the switch, and 1 ± 1e-3 a little
        // further off.
        for (double side : {1.0 - 1e-9, 1.0 + 1e-9, 1.0 - 1e-3, 1.0 + 1e-3}) {
            const cd x0 = std::polar(0.5, 0.4), y0 = std::polar(2.0 * product * side, -1.1);
            physics::DistTableC table {};
            int status = -7;
            physics::besseldist_cs(x0, y0, -k, k, table, status);
            ASSERT_EQ(status, 0);
            for (int n : {k, -k}) {
                cd x = x0, y = y0, p = 0.0;
                physics::besseldis_cs(x, y, n, p, status);
                ASSERT_EQ(status, 0);
                const cd expected = table(dist_entry(n));
                // The relative tolerance of 1e-13 requires the series and the Bessel form to agree
                // almost to rounding on both sides.
                EXPECT_LT(std::abs(p - expected), 1e-13 * std::abs(expected))
                    << "n=" << n << " side=" << side << " P=" << p << " table " << expected;
            }
        }
    }
}

TEST(BesseldistCs, WritesOnlyTheRequestedEntries)
{
    physics::DistTableC table {};
    // The sentinel marks entries the call leaves alone. Requesting -3..5 must write exactly the
    // nine entries 98..106, so dist_entry(n) is n + 101 and the table counts from 1.
    table.fill(cd(-9.0, 9.0));
    int status = -7;
    physics::besseldist_cs(cd(1.2, 0.3), cd(0.8, -0.2), -3, 5, table, status);
    EXPECT_EQ(status, 0);
    for (int k = 1; k <= physics::dist_entries; ++k) {
        const bool written = k >= 98 && k <= 106;
        EXPECT_EQ(table(k) != cd(-9.0, 9.0), written) << "entry " << k;
    }
    // Ranges above and below 0 use the orders |nmin|..|nmax| alone.
    physics::DistTableC up {}, down {};
    physics::besseldist_cs(cd(1.2, 0.3), cd(0.8, -0.2), 2, 5, up, status);
    physics::besseldist_cs(cd(1.2, 0.3), cd(0.8, -0.2), -5, -2, down, status);
    for (int n = 2; n <= 5; ++n) {
        EXPECT_LT(std::abs(up(dist_entry(n)) - table(dist_entry(n))), 1e-15) << n;
        // The full table covers only -3..-1 below zero, so the downward range is compared only for
        // n = 2 and 3.
        if (n <= 3) {
            EXPECT_LT(std::abs(down(dist_entry(-n)) - table(dist_entry(-n))), 1e-15) << -n;
        }
    }
}

TEST(BesseldistCs, AVanishingMeanGivesThePoissonLawAndLeavesTheMeans)
{
    struct Case { cd x, y; };
    // Each case has one mean equal to 0: a real loss mean, a real gain mean, and a complex loss
    // mean.
    const Case cases[] = {{0.0, {2.0, 0.0}}, {{1.5, 0.0}, 0.0}, {0.0, {1.0, 0.5}}};
    for (const Case& c : cases) {
        physics::DistTableC table {};
        int status = -7;
        cd x = c.x, y = c.y;
        physics::besseldist_cs(x, y, -10, 10, table, status);
        EXPECT_EQ(status, 0);
        // Unlike besseldis_cs, the table routine leaves the caller's means as they were.
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        for (int n = -10; n <= 10; ++n) {
            // One mean is 0: the Poisson law of the other on its own side.
            const cd mine = n >= 0 ? c.x : c.y, other = n >= 0 ? c.y : c.x;
            const int k = std::abs(n);
            cd expected = k == 0 ? std::exp(-other) : 0.0;
            if (std::abs(mine) > 0.0) expected = std::exp(-mine - other) * std::pow(mine, k) / std::tgamma(k + 1.0);
            EXPECT_LT(std::abs(table(dist_entry(n)) - expected), 1e-14)
                << "x=" << c.x << " y=" << c.y << " n=" << n << " P=" << table(dist_entry(n));
        }
    }
}

TEST(BesseldisCs, TinyMeanIsRaisedInTheCallersVariable)
{
    // A zero gain mean is replaced in the caller's own variable by 1e-30, and P(-3) still equals
    // the Poisson probability of 3 losses of mean 2.
    cd x = 0.0, y = 2.0, p = 0.0;
    int status = -7;
    physics::besseldis_cs(x, y, -3, p, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(x, cd(1e-30));
    EXPECT_EQ(y, cd(2.0));
    EXPECT_NEAR(p.real(), poisson(2.0, 3), 1e-15);
}

TEST(BesseldisCs, FailuresAreReportedWithStatusOne)
{
    std::string out;
    rt::capture_stdout(&out);
    // With x = y = 6e4, z = 2 sqrt(x y) = 1.2e5.
    cd x = 6.0e4, y = 6.0e4, p = 0.0; // |z| = 1.2e5: beyond the Bessel sweep
    int s1 = -7, s2 = -7, s3 = -7, s4 = -7;
    physics::besseldis_cs(x, y, 2, p, s1);
    physics::DistTableC table {};
    physics::besseldist_cs(x, y, -2, 2, table, s2);
    // A request for orders 3..101 is refused with the range message instead of being filled in
    // part.
    physics::besseldist_cs(x, y, 3, 101, table, s3);
    cd big_x = cd(-90.0, 0.0), small_y = 1e-3; // series with ln P near +107
    physics::besseldis_cs(big_x, small_y, 5, p, s4);
    rt::capture_stdout(nullptr);
    EXPECT_EQ(s1, physics::besseldist_failed);
    EXPECT_EQ(s2, physics::besseldist_failed);
    EXPECT_EQ(s3, physics::besseldist_failed);
    EXPECT_EQ(s4, physics::besseldist_failed);
    // The messages appear in the order of the four calls, and every status is set to failed.
    EXPECT_EQ(out, "  Error in besseldis_cs, ifail=           4 in S18DEF\n"
                   "  Error in Besseldist_cs\n"
                   "  nmin or nmax outside range in besseldist_cs\n"
                   "  Overflow in besseldis_cs\n");
}

// ---- I_n of real argument -------------------------------------------------------

TEST(Ibessel, AgreesWithTheStandardLibraryWhereItIsStable)
{
    // The order is passed by reference and comes back as |n|, so the case n = -4 checks both the
    // returned order and I_4(9).
    struct Case { int n; double x; };
    // Series for x^2 < n, upward recurrence from I0 and I1 only for n <= x.
    const Case cases[] = {{0, 0.5}, {1, 3.0}, {2, 0.8}, {5, 1.5}, {12, 3.0}, {2, 4.0},
                          {5, 10.0}, {10, 20.0}, {15, 30.0}, {-4, 9.0}};
    for (const Case& c : cases) {
        int n = c.n, status = -7;
        double value = 0.0;
        physics::ibessel_s(value, n, c.x, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(n, std::abs(c.n));
        const double expected = std::cyl_bessel_i(static_cast<double>(std::abs(c.n)), c.x);
        // The relative tolerance of 1e-9 holds only where the chosen method is stable, the regions
        // listed in the comment above the cases.
        EXPECT_NEAR(value, expected, 1e-9 * expected) << "n=" << c.n << " x=" << c.x;
    }
}

} // namespace
