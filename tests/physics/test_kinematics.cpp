// Two-body kinematics against the closed forms of the transformation to
// the laboratory system (Goldstein, sec. 3.11):
//   tan theta_lab = sin theta/(tau + cos theta),
//   dOmega_cm/dOmega_lab = d(cos theta)/d(cos theta_lab)
//                        = (1 + tau^2 + 2 tau cos theta)^(3/2)/|1 + tau cos theta|,
// the Jacobian also checked by central differences of cos theta_lab.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "physics/kinematics.hpp"

namespace {

using physics::lab_conversion;

constexpr double acc = 1e-4;

// The closed form of dOmega_cm/dOmega_lab.
double jacobian_closed(double theta, double tau)
{
    const double c = std::cos(theta);
    return std::pow(1.0 + tau * tau + 2.0 * tau * c, 1.5) / std::fabs(1.0 + tau * c);
}

// d(cos theta)/d(cos theta_lab) by central differences.
double jacobian_differences(double theta, double tau)
{
    const double h = 1e-6;
    const auto cos_lab = [&](double t) { return std::cos(lab_conversion(t, tau, acc).theta_lab); };
    return std::fabs((std::cos(theta + h) - std::cos(theta - h)) / (cos_lab(theta + h) - cos_lab(theta - h)));
}

struct LabCase {
    double theta, tau;
};

TEST(LabConversion, AnglesAndSolidAnglesTransformAsTheKinematicsSay)
{
    const LabCase cases[] = {{0.3, 16.0 / 208.0}, {1.2, 16.0 / 208.0}, {2.9, 16.0 / 208.0}, {0.5, 1.0},
                             {2.0, 1.0},           {3.0, 1.0},           {0.4, 0.5},           {2.5, 0.5}};
    for (const LabCase& c : cases) {
        SCOPED_TRACE("theta = " + std::to_string(c.theta) + ", tau = " + std::to_string(c.tau));
        const physics::LabConversion lab = lab_conversion(c.theta, c.tau, acc);
        EXPECT_NEAR(lab.theta_lab, std::atan2(std::sin(c.theta), c.tau + std::cos(c.theta)), 1e-14);
        EXPECT_NEAR(lab.jacobian / jacobian_differences(c.theta, c.tau), 1.0, 1e-6);
        if (c.tau == 1.0) {
            EXPECT_NEAR(lab.theta_lab, c.theta / 2.0, 1e-14);
            EXPECT_NEAR(lab.jacobian, 4.0 * std::cos(c.theta / 2.0), 1e-12);
        }
    }
}

TEST(LabConversion, FastCentreOfMassFoldsTheAnglesForwards)
{
    // tau > 1 (a light fragment slowed down, or a heavy one): every c.m.
    // angle from 0 to 180 degrees goes forwards, up to asin(1/tau), where
    // the factor diverges.  Away from that point the finite differences
    // hold; everywhere the closed form holds.
    for (const double tau : {1.5, 3.0, 208.0 / 16.0}) {
        for (int deg = 1; deg < 180; ++deg) {
            const double theta = deg * std::numbers::pi / 180.0;
            SCOPED_TRACE("theta = " + std::to_string(deg) + " deg, tau = " + std::to_string(tau));
            const physics::LabConversion lab = lab_conversion(theta, tau, acc);
            EXPECT_GE(lab.theta_lab, 0.0);
            EXPECT_LE(lab.theta_lab, std::asin(1.0 / tau) + 1e-14);
            EXPECT_NEAR(lab.theta_lab, std::atan2(std::sin(theta), tau + std::cos(theta)), 1e-14);
            EXPECT_NEAR(lab.jacobian / jacobian_closed(theta, tau), 1.0, 1e-12);
            if (std::fabs(1.0 + tau * std::cos(theta)) > 0.05) {
                EXPECT_NEAR(lab.jacobian / jacobian_differences(theta, tau), 1.0, 1e-5);
            }
        }
    }
}

TEST(LabConversion, BelowTheAccuracyInSineTheFactorIsItsLimit)
{
    // |sin theta| < acc: (1 + tau)^2 forwards, (1 - tau)^2 backwards, the
    // limits of the closed form, which the factor meets just above acc
    // (within O(acc): for tau = 1 it is 4 cos(theta/2)).
    for (const double tau : {0.25, 1.0, 3.0}) {
        SCOPED_TRACE("tau = " + std::to_string(tau));
        const double forward = (1.0 + tau) * (1.0 + tau), backward = (1.0 - tau) * (1.0 - tau);
        EXPECT_EQ(lab_conversion(0.0, tau, acc).jacobian, forward);
        EXPECT_EQ(lab_conversion(0.5 * acc, tau, acc).jacobian, forward);
        EXPECT_EQ(lab_conversion(std::numbers::pi, tau, acc).jacobian, backward);
        EXPECT_EQ(lab_conversion(std::numbers::pi - 0.5 * acc, tau, acc).jacobian, backward);
        EXPECT_NEAR(lab_conversion(2.0 * acc, tau, acc).jacobian, forward, 10.0 * acc);
        EXPECT_NEAR(lab_conversion(std::numbers::pi - 2.0 * acc, tau, acc).jacobian, backward, 10.0 * acc);
        EXPECT_EQ(lab_conversion(0.0, tau, acc).theta_lab, 0.0);
    }
}

TEST(LabConversion, NoInfinityOrNanReachesTheFactor)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(lab_conversion(nan, 0.5, acc).jacobian, 0.0);
    EXPECT_EQ(lab_conversion(1.0, inf, acc).jacobian, 0.0);
    EXPECT_EQ(lab_conversion(1.0, nan, acc).jacobian, 0.0);
}

TEST(VelocityRatio, ElasticIsTheMassRatioAndALossSlowsTheFragment)
{
    EXPECT_DOUBLE_EQ(physics::velocity_ratio(90.0, 0.0, 16.0, 208.0, 0.0), 16.0 / 208.0);
    // Half the energy lost: the fragment's c.m. velocity drops by sqrt(2).
    EXPECT_DOUBLE_EQ(physics::velocity_ratio(90.0, -45.0, 16.0, 208.0, 0.0), std::sqrt(2.0) * 16.0 / 208.0);
    // Two nucleons picked up: sqrt((A_a/A_A) (A_a + 2)/(A_A - 2)).
    EXPECT_DOUBLE_EQ(physics::velocity_ratio(90.0, 0.0, 16.0, 208.0, 2.0), std::sqrt(16.0 / 208.0 * 18.0 / 206.0));
}

TEST(CmConversion, RatioOfTheDeflectionJacobiansAndItsGuards)
{
    // The factor is |d(cos theta_el)/d(cos theta)| along rho: with theta(rho)
    // and theta_el(rho) given, |sin(theta_el) theta_el'/(sin(theta) theta')|.
    const double dthdrho = 0.4, dph = 0.25;
    EXPECT_DOUBLE_EQ(physics::cm_conversion(1.0, dthdrho, 1.0, dph, acc), dthdrho / dph);
    EXPECT_DOUBLE_EQ(physics::cm_conversion(0.5, dthdrho, 1.2, dph, acc),
                     std::sin(0.5) * dthdrho / (std::sin(1.2) * dph));
    // A forward elastic angle, and a backward (or negative-sine) reaction
    // angle below the accuracy: without the sine ratio.
    EXPECT_DOUBLE_EQ(physics::cm_conversion(0.5 * acc, dthdrho, 1.2, dph, acc), dthdrho / dph);
    EXPECT_DOUBLE_EQ(physics::cm_conversion(-0.3, dthdrho, 1.2, dph, acc), dthdrho / dph);
    EXPECT_DOUBLE_EQ(physics::cm_conversion(0.5, dthdrho, std::numbers::pi, dph, acc), dthdrho / dph);
    EXPECT_DOUBLE_EQ(physics::cm_conversion(0.5, dthdrho, 0.0, dph, acc), dthdrho / dph);
    // Where one deflection turns and the other does not (slopes of opposite
    // signs), or the reaction angle is negative, the flux through the solid
    // angle is the same: the factor's absolute value.
    EXPECT_DOUBLE_EQ(physics::cm_conversion(0.5, -dthdrho, 1.2, dph, acc),
                     physics::cm_conversion(0.5, dthdrho, 1.2, dph, acc));
    EXPECT_DOUBLE_EQ(physics::cm_conversion(1.0, dthdrho, 1.0, -dph, acc), dthdrho / dph);
    EXPECT_DOUBLE_EQ(physics::cm_conversion(0.5 * acc, -dthdrho, 1.2, dph, acc), dthdrho / dph);
    EXPECT_DOUBLE_EQ(physics::cm_conversion(0.5, dthdrho, -0.2, dph, acc),
                     std::sin(0.5) * dthdrho / (std::sin(0.2) * dph));
}

} // namespace
