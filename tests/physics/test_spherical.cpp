// Spherical harmonics at the equator and the factorial ratios behind them.
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "physics/deflection.hpp"
#include "physics/gammalaw.hpp"
#include "physics/spherical.hpp"
#include "runtime/io.hpp"

namespace {

using std::numbers::pi;

TEST(FactorialRatio, ClosedFormsOfDoubleFactorials)
{
    EXPECT_DOUBLE_EQ(physics::facrat(0), 1.0);
    EXPECT_DOUBLE_EQ(physics::facrat(-3), 1.0);
    EXPECT_DOUBLE_EQ(physics::facrat(2), std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(physics::facrat(4), std::sqrt(3.0 / 8.0));
    EXPECT_DOUBLE_EQ(physics::facrat(3), physics::facrat(4));
    EXPECT_DOUBLE_EQ(physics::facrat(10), std::sqrt(945.0 / 3840.0)); // 9!!/10!!
    for (int n = -2; n < 30; ++n) EXPECT_EQ(physics::facrat(n), physics::facratt(n)) << n;
}

// Y_lm(pi/2, 0) from the associated Legendre functions of the standard
// library: std::sph_legendre(l, |m|, theta) is Y_l|m|(theta, 0) with the
// Condon-Shortley phase, and Y_l,-m = (-1)^m Y_lm at phi = 0.
double ylm_reference(int l, int m)
{
    const double y = std::sph_legendre(static_cast<unsigned>(l), static_cast<unsigned>(std::abs(m)), pi / 2);
    return m < 0 && (-m) % 2 == 1 ? -y : y;
}

TEST(SphericalHarmonics, AgreeWithLegendreFunctionsAndEachOther)
{
    for (int l = 0; l <= 12; ++l) {
        for (int m = -l; m <= l; ++m) {
            int s1 = 0, s2 = 0;
            double y = -99.0;
            physics::ylm_s(y, l, m, s1);
            const double y2 = physics::ylm(l, m, s2);
            EXPECT_EQ(s1, 0);
            EXPECT_EQ(s2, 0);
            EXPECT_NEAR(y, ylm_reference(l, m), 1e-14) << "l=" << l << " m=" << m;
            EXPECT_EQ(y, y2) << "l=" << l << " m=" << m;
        }
    }
    int s = 0;
    double y = 0.0;
    physics::ylm_s(y, 1, 1, s);
    EXPECT_DOUBLE_EQ(y, -std::sqrt(3.0 / (8.0 * pi)));
    physics::ylm_s(y, 2, 0, s);
    EXPECT_DOUBLE_EQ(y, -std::sqrt(5.0 / (4.0 * pi)) / 2.0);
}

TEST(SphericalHarmonics, MagneticNumberAboveLIsRefused)
{
    std::string out;
    rt::capture_stdout(&out);
    int s1 = 0, s2 = 0;
    double y = 7.0;
    physics::ylm_s(y, 2, 3, s1);
    const double y2 = physics::ylm(2, -3, s2);
    rt::capture_stdout(nullptr);
    EXPECT_EQ(s1, physics::ylm_s_bad_m);
    EXPECT_EQ(y, 7.0);
    EXPECT_EQ(s2, physics::ylm_bad_m);
    EXPECT_EQ(y2, 0.0);
    EXPECT_EQ(out, "  abs(m).gt.l in ylm_s\n  abs(m).gt.l in ylm\n");
}

TEST(OutputHook, MovesTheNextOutputPointOutOfReach)
{
    double xsol = -3.5;
    physics::f_out(xsol);
    EXPECT_EQ(xsol, 96.5);
    physics::f_out4(xsol);
    EXPECT_EQ(xsol, 196.5);
}

} // namespace
