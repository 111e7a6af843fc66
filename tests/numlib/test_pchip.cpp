// Monotone piecewise cubic Hermite interpolation: e01bef, e01bff, e01bgf.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/pchip.hpp"

namespace {

// Returns the slopes e01bef computes for the data, with its code left in ifail. Every slope starts
// at -99 so that one left unwritten stands out, and ifail is set to soft silent so that a failure
// comes back as a code rather than ending the program.
std::vector<double> derivatives(const std::vector<double>& x, const std::vector<double>& f, int& ifail)
{
    std::vector<double> d(x.size(), -99.0);
    ifail = nag::soft_silent;
    nag::e01bef(static_cast<int>(x.size()), x, f, d, ifail);
    return d;
}

TEST(Pchip, ReproducesLinearDataExactly)
{
    const std::vector<double> x = {-2.0, -1.5, 0.0, 0.1, 3.0, 7.5};
    std::vector<double> f;
    for (double t : x) f.push_back(3.0 * t - 2.0);
    int ifail = 0;
    const std::vector<double> d = derivatives(x, f, ifail);
    ASSERT_EQ(ifail, 0);
    for (double di : d) EXPECT_NEAR(di, 3.0, 1e-14);
    // The points include both ends, -2 and 7.5, and lie nowhere outside the data, so ifail must
    // stay 0.
    const std::vector<double> px = {-2.0, -1.9, -0.3, 0.05, 2.0, 7.5};
    std::vector<double> pf(px.size()), pd(px.size());
    nag::e01bgf(6, x, f, d, 6, px, pf, pd, ifail);
    ASSERT_EQ(ifail, 0);
    for (std::size_t k = 0; k < px.size(); ++k) {
        EXPECT_NEAR(pf[k], 3.0 * px[k] - 2.0, 1e-13) << "at " << px[k];
        EXPECT_NEAR(pd[k], 3.0, 1e-13) << "at " << px[k];
    }
}

TEST(Pchip, MonotoneDataGiveAMonotoneInterpolant)
{
    // Fritsch and Carlson's RPN 14 data (1980), which spline interpolation
    // turns into wiggles, and a staircase with flat steps.
    const std::vector<std::vector<double>> xs = {
        {7.99, 8.09, 8.19, 8.7, 9.2, 10.0, 12.0, 15.0, 20.0},
        {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0},
    };
    const std::vector<std::vector<double>> fs = {
        {0.0, 2.76429e-5, 4.37498e-2, 0.169183, 0.469428, 0.943740, 0.998636, 0.999919, 0.999994},
        {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 5.0, 5.0, 5.0},
    };
    // Each set is sampled densely for monotony and then checked at every knot for exact
    // interpolation.
    for (std::size_t s = 0; s < xs.size(); ++s) {
        const auto& x = xs[s];
        const auto& f = fs[s];
        int ifail = 0;
        const std::vector<double> d = derivatives(x, f, ifail);
        ASSERT_EQ(ifail, 0);
        constexpr int m = 2000;
        std::vector<double> px(m), pf(m);
        // 2000 evenly spaced points run from the first abscissa to the last.
        for (int k = 0; k < m; ++k) px[k] = x.front() + (x.back() - x.front()) * k / (m - 1);
        nag::e01bff(static_cast<int>(x.size()), x, f, d, m, px, pf, ifail);
        ASSERT_EQ(ifail, 0);
        // The 1e-15 slack admits rounding-level dips only. Flat stretches, such as the staircase's
        // steps, give equal neighbouring values.
        for (int k = 1; k < m; ++k) EXPECT_GE(pf[k], pf[k - 1] - 1e-15) << "set " << s << " at " << px[k];
        for (std::size_t i = 0; i < x.size(); ++i) {
            std::vector<double> one(1);
            // Each knot is evaluated on its own, so the value returned is the interpolant exactly
            // at x[i].
            nag::e01bff(static_cast<int>(x.size()), x, f, d, 1, std::vector<double> {x[i]}, one, ifail);
            EXPECT_NEAR(one[0], f[i], 1e-14) << "interpolates the data at " << x[i];
        }
    }
}

TEST(Pchip, EndSlopesOnASmallFixture)
{
    // x = 0, 1, 3 and f = 0, 1, 5: the end slopes are those of the parabola
    // f = (x^2 + 2x)/3 through the three points, 2/3 and 8/3; the middle
    // slope is the weighted harmonic mean 1/d = w1/1 + w2/2 with
    // w1 = (h1 + hsum)/(3 hsum) = 4/9, w2 = 5/9: d = 9/7.
    int ifail = 0;
    const std::vector<double> d = derivatives({0.0, 1.0, 3.0}, {0.0, 1.0, 5.0}, ifail);
    ASSERT_EQ(ifail, 0);
    EXPECT_NEAR(d[0], 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(d[1], 9.0 / 7.0, 1e-15);
    EXPECT_NEAR(d[2], 8.0 / 3.0, 1e-15);

    // The parabola through 0, 1, 10 starts with slope -3, against the data:
    // the end slope becomes 0.
    EXPECT_EQ(derivatives({0.0, 1.0, 2.0}, {0.0, 1.0, 10.0}, ifail)[0], 0.0);
    // Data that turn (0, 1, 0 at x = 0, 1, 1.1): the parabola's slope 11 is
    // cut to three times the first secant, 3; the extremum has slope 0.
    const std::vector<double> turn = derivatives({0.0, 1.0, 1.1}, {0.0, 1.0, 0.0}, ifail);
    EXPECT_NEAR(turn[0], 3.0, 1e-14);
    EXPECT_EQ(turn[1], 0.0);
    // Two points: the straight line.
    const std::vector<double> two = derivatives({1.0, 3.0}, {2.0, 3.0}, ifail);
    // The single secant gives the slope at both ends: (3 - 2)/(3 - 1) = 0.5.
    EXPECT_EQ(two[0], 0.5);
    EXPECT_EQ(two[1], 0.5);
}

TEST(Pchip, DerivativesAreThoseOfTheValues)
{
    const std::vector<double> x = {0.0, 0.7, 1.3, 2.0, 3.1};
    const std::vector<double> f = {1.0, 0.2, 0.9, 2.5, 2.0};
    int ifail = 0;
    const std::vector<double> d = derivatives(x, f, ifail);
    // A central difference has truncation error of order h^2 and rounding of about eps/h, near
    // 2e-10 here. Both are far inside the 1e-6 allowed.
    const double h = 1e-6;
    // t runs from 0.05 to about 2.95, so t + h never passes the last abscissa 3.1. No point is
    // extrapolated, and ifail can be asserted 0.
    for (double t = 0.05; t < 3.0; t += 0.1) {
        std::vector<double> pf(3), pd(3);
        nag::e01bgf(5, x, f, d, 3, std::vector<double> {t - h, t, t + h}, pf, pd, ifail);
        ASSERT_EQ(ifail, 0);
        EXPECT_NEAR(pd[1], (pf[2] - pf[0]) / (2 * h), 1e-6) << "at " << t;
    }
}

TEST(Pchip, FlagsExtrapolationButComputesTheValues)
{
    const std::vector<double> x = {0.0, 1.0, 2.0}, f = {1.0, 3.0, 5.0};
    int ifail = 0;
    const std::vector<double> d = derivatives(x, f, ifail);
    std::vector<double> pf(2), pd(2);
    ifail = nag::soft_silent;
    // The data lie on f = 2x + 1, so the end cubics extend the line: f(-1) = -1 and f(3) = 7. The
    // values are filled in even though the code is nonzero.
    nag::e01bff(3, x, f, d, 2, std::vector<double> {-1.0, 3.0}, pf, ifail);
    EXPECT_EQ(ifail, nag::e01b_extrapolated);
    EXPECT_NEAR(pf[0], -1.0, 1e-14);
    EXPECT_NEAR(pf[1], 7.0, 1e-14);
    ifail = nag::soft_silent;
    // One point outside the range is enough to raise the code. Its slope is still the line's, 2.
    nag::e01bgf(3, x, f, d, 2, std::vector<double> {-1.0, 0.5}, pf, pd, ifail);
    EXPECT_EQ(ifail, nag::e01b_extrapolated);
    EXPECT_NEAR(pd[0], 2.0, 1e-14);
}

TEST(Pchip, RefusesTooFewPointsAndUnorderedAbscissae)
{
    // The helper resets ifail on each call, so the checks below need no reset between them.
    int ifail = 0;
    derivatives({1.0}, {2.0}, ifail);
    EXPECT_EQ(ifail, nag::e01b_bad_size);
    derivatives({0.0, 2.0, 1.0}, {0.0, 1.0, 2.0}, ifail);
    EXPECT_EQ(ifail, nag::e01b_not_increasing);
    derivatives({0.0, 1.0, 1.0}, {0.0, 1.0, 2.0}, ifail);
    EXPECT_EQ(ifail, nag::e01b_not_increasing) << "equal abscissae";
    const std::vector<double> x = {0.0, 1.0}, f = {0.0, 1.0}, d = {1.0, 1.0};
    std::vector<double> pf(1);
    // e01bff has no helper, so ifail is set by hand before asking for m = 0 points.
    ifail = nag::soft_silent;
    nag::e01bff(2, x, f, d, 0, std::vector<double> {0.5}, pf, ifail);
    EXPECT_EQ(ifail, nag::e01b_bad_size) << "m = 0";
}

} // namespace
