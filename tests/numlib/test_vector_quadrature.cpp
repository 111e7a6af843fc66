// Adaptive Gauss-Kronrod quadrature of a vector of integrands against
// closed forms: polynomials (exact on one panel up to degree 22 for the
// Kronrod rule), exponential and trigonometric integrals, a narrow peak that
// needs bisection, and the refusals (too few panels, a non-finite value).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "numlib/vector_quadrature.hpp"

namespace {

TEST(GaussKronrodVector, ClosedFormsOfEveryComponent)
{
    // x^9, e^x, sin^2 x, 1/(1 + 100 x^2) over [0, 2 pi].
    const double b = 2.0 * std::numbers::pi;
    long calls = 0;
    auto f = [&calls](double x, double* out) {
        ++calls;
        out[0] = std::pow(x, 9);
        out[1] = std::exp(x);
        out[2] = std::sin(x) * std::sin(x);
        out[3] = 1.0 / (1.0 + 100.0 * x * x);
    };
    std::array<double, 4> r {};
    ASSERT_TRUE(nag::gauss_kronrod_vector(f, 0.0, b, 1e-12, r, 4, 400));
    EXPECT_NEAR(r[0], std::pow(b, 10) / 10.0, 1e-12 * std::pow(b, 10) / 10.0);
    EXPECT_NEAR(r[1], std::exp(b) - 1.0, 1e-12 * std::exp(b));
    EXPECT_NEAR(r[2], std::numbers::pi, 1e-12);
    EXPECT_NEAR(r[3], std::atan(10.0 * b) / 10.0, 1e-12);
    // The peak at 0 needed panels of its own, but far fewer than a uniform rule.
    EXPECT_GT(calls, 4 * 15);
    EXPECT_LT(calls, 100 * 15);
}

TEST(GaussKronrodVector, RefusesWithoutChangingTheResult)
{
    std::array<double, 1> r {42.0};
    auto peak = [](double x, double* out) { out[0] = 1.0 / (1e-6 + x * x); };
    EXPECT_FALSE(nag::gauss_kronrod_vector(peak, -1.0, 1.0, 1e-14, r, 1, 3));
    EXPECT_EQ(r[0], 42.0);
    auto nan = [](double, double* out) { out[0] = std::numeric_limits<double>::quiet_NaN(); };
    EXPECT_FALSE(nag::gauss_kronrod_vector(nan, 0.0, 1.0, 1e-6, r, 2, 100));
    EXPECT_EQ(r[0], 42.0);
}

} // namespace
