// Sine and cosine of two arguments at once, against the run-time library:
// within two units in the last place of 1 over the range of the phases of
// the equations of motion, exactly the library's values beyond it and for
// infinities and NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "numlib/sincos_pair.hpp"

namespace {

constexpr double eps = std::numeric_limits<double>::epsilon();

void expect_close(double x0, double x1)
{
    const nag::SinCosPair sc = nag::sincos(nag::DoublePair {x0, x1});
    const double x[2] = {x0, x1};
    for (int k = 0; k < 2; ++k) {
        // Relative near a zero of the sine at the origin, absolute elsewhere.
        const double scale = std::max(std::min(1.0, std::abs(x[k])), std::numeric_limits<double>::min());
        EXPECT_NEAR(sc.sin[k], std::sin(x[k]), 2.0 * eps * scale) << "x = " << x[k];
        EXPECT_NEAR(sc.cos[k], std::cos(x[k]), 2.0 * eps) << "x = " << x[k];
    }
}

TEST(SinCosPair, AgreesWithTheLibraryOverThePhases)
{
    std::mt19937_64 gen(44);
    for (double range : {1e-8, 0.7, 4.0, 100.0, 3000.0, 9e5}) {
        std::uniform_real_distribution<double> u(-range, range);
        for (int k = 0; k < 20000; ++k) expect_close(u(gen), u(gen));
    }
    // Next to the multiples of pi/4 the reduction changes quadrant or the
    // remainder its sign.
    for (int m = -400; m <= 400; ++m) {
        const double x = m * std::numbers::pi / 4.0;
        expect_close(std::nextafter(x, -1e9), std::nextafter(x, 1e9));
        expect_close(x, x + 1e-12);
    }
}

TEST(SinCosPair, ZerosLargeAndSpecialArguments)
{
    const nag::SinCosPair z = nag::sincos(nag::DoublePair {0.0, -0.0});
    EXPECT_EQ(z.sin[0], 0.0);
    EXPECT_EQ(z.sin[1], 0.0);
    EXPECT_EQ(z.cos[0], 1.0);
    EXPECT_EQ(z.cos[1], 1.0);
    // Beyond 10^6 (for either argument), infinite or NaN: the library's.
    const double inf = std::numeric_limits<double>::infinity();
    for (double big : {1.1e6, 1e12, -3e300, inf, std::numeric_limits<double>::quiet_NaN()}) {
        const nag::SinCosPair s = nag::sincos(nag::DoublePair {0.5, big});
        EXPECT_EQ(s.sin[0], std::sin(0.5));
        EXPECT_EQ(s.cos[0], std::cos(0.5));
        if (std::isnan(std::sin(big))) {
            EXPECT_TRUE(std::isnan(s.sin[1]));
            EXPECT_TRUE(std::isnan(s.cos[1]));
        } else {
            EXPECT_EQ(s.sin[1], std::sin(big));
            EXPECT_EQ(s.cos[1], std::cos(big));
        }
    }
}

} // namespace
