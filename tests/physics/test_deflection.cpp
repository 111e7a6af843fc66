// Deflection function: scattering angle and its l-derivatives.
//
// References: the direct real-axis quadrature of deflection_support.hpp
// (an independent route to the same integral), the table values of
// 16O+208Pb at E_cm 90 MeV computed with that quadrature, finite
// differences of the angle itself, and the Rutherford orbit in closed form.

#include <cmath>
#include <numbers>
#include <string>

#include "deflection_support.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "potential_support.hpp"
#include "runtime/stop.hpp"

namespace {

using namespace physics;
using namespace potential_test;
using deflection_test::direct_theta;

constexpr double deg = 180.0 / std::numbers::pi;

class DeflectionTest : public PotentialTest {};

struct Angle {
    double aux {0.0}, theta {0.0}, dphi {0.0};
    int status {constants_current};
};

Angle angle(double l, int status = constants_current)
{
    Angle a;
    a.status = status;
    scatangle_s(l, a.aux, a.theta, a.dphi, a.status);
    return a;
}

struct Derivatives {
    double phi {0.0}, d1 {0.0}, d2 {0.0}, d3 {0.0};
    int status {constants_current};
};

Derivatives derivatives(double l, int ifail = nag::hard)
{
    Derivatives d;
    scatangleder_s(l, d.phi, d.d1, d.d2, d.d3, d.status, ifail);
    return d;
}

int turnp_status(double l)
{
    double rin = 0, rinside = 0, rout = 0, ebar = 0, emin = 0;
    int s = constants_current;
    turnp_s(l, rin, rinside, rout, ebar, emin, s);
    return s;
}

// 16O+208Pb at E_cm 90 MeV: theta(l) [deg] from the direct quadrature, the
// turning-point status of l and the status of scatangle_s.  l = 10 and 20
// turn inside the pocket (E above their barriers), 40 and 60 outside.
TEST_F(DeflectionTest, AngleAgreesWithDirectQuadrature)
{
    struct Case {
        double l, theta_deg;
        int turnp, status;
    };
    const Case cases[] = {
        {10, 134.383, 3, scatangle_inside},
        {20, 91.316, 3, scatangle_inside},
        {40, 86.255, 0, scatangle_normal},
        {60, 69.650, 0, scatangle_normal},
    };
    setup(o16_pb208, 90.0);
    for (const auto& c : cases) {
        SCOPED_TRACE("l = " + std::to_string(c.l));
        EXPECT_EQ(turnp_status(c.l), c.turnp);
        const Angle a = angle(c.l);
        EXPECT_EQ(a.status, c.status);
        EXPECT_NEAR(a.theta * deg, c.theta_deg, 1e-3);
        EXPECT_NEAR(a.theta * deg, direct_theta(c.l) * deg, 1e-3);
    }
}

// Inside the pocket of other systems (E above the barrier of l, turning
// point inside R): the angle against the direct quadrature.
TEST_F(DeflectionTest, InsideThePocketOfOtherSystems)
{
    struct Case {
        System sys;
        double e, l;
    };
    const Case cases[] = {
        {ca40_ca40, 70.0, 10.0},
        {ca40_ca40, 90.0, 25.0},
        {pb208_o16, 90.0, 15.0},
        {o16_pb208, 120.0, 30.0},
    };
    for (const auto& c : cases) {
        setup(c.sys, c.e);
        SCOPED_TRACE(std::string(c.sys.name) + " E = " + std::to_string(c.e) + " l = " + std::to_string(c.l));
        EXPECT_EQ(turnp_status(c.l), 3);
        const Angle a = angle(c.l);
        EXPECT_EQ(a.status, scatangle_inside);
        EXPECT_NEAR(a.theta * deg, direct_theta(c.l) * deg, 1e-3);
    }
}

// The angle at the accuracy 1e-4 against the angle at 1e-9, and its slope
// dPhi/drho against central differences of the accurate angle, over the
// angular momenta of three systems: the direct quadrature where the turning
// point is a clear simple zero, the contour near orbiting and in the pocket.
TEST_F(DeflectionTest, AngleAndSlopeAgreeWithAccurateDifferences)
{
    struct Case {
        System sys;
        double e, l_max;
    };
    const Case cases[] = {{o16_pb208, 90.0, 80.0}, {ca40_ca40, 70.0, 45.0}, {sn115_pb208, 480.0, 260.0}};
    auto& accur = model::rec.vdr.accur;
    for (const Case& c : cases) {
        setup(c.sys, c.e);
        const double k = std::sqrt(2.0 * c.e / centrifugal_coefficient());
        for (double l = 1.3; l < c.l_max; l += c.l_max / 23.0) {
            SCOPED_TRACE(std::string(c.sys.name) + " l = " + std::to_string(l));
            accur = 1e-4;
            const Angle a = angle(l);
            accur = 1e-9;
            const Angle reference = angle(l);
            constexpr double h = 1e-3;
            const double slope = (angle(l + h).theta - angle(l - h).theta) / (2.0 * h); // dtheta/dl
            EXPECT_NEAR(a.theta, reference.theta, 1e-6);
            EXPECT_NEAR(-a.dphi / k, slope, 1e-5 * (1.0 + std::abs(slope)));
        }
    }
}

// Phi and its l-derivatives against scatangle_s and central differences.
TEST_F(DeflectionTest, DerivativesAgreeWithFiniteDifferences)
{
    setup(o16_pb208, 90.0);
    const double dl = 0.01;
    for (double l : {10.0, 20.0, 45.0, 60.0, 80.0}) {
        SCOPED_TRACE("l = " + std::to_string(l));
        const Derivatives d = derivatives(l);
        EXPECT_EQ(d.status, l < 30 ? scatangle_inside : scatangle_normal);
        const Angle a = angle(l);
        EXPECT_NEAR(d.phi, std::numbers::pi - a.theta, 2e-5);
        const Derivatives m = derivatives(l - dl);
        const Derivatives p = derivatives(l + dl);
        const double tm = std::numbers::pi - angle(l - dl).theta;
        const double tp = std::numbers::pi - angle(l + dl).theta;
        EXPECT_NEAR(d.d1, (tp - tm) / (2 * dl), 1e-3 * (1 + std::abs(d.d1)));
        EXPECT_NEAR(d.d1, (p.phi - m.phi) / (2 * dl), 1e-3 * (1 + std::abs(d.d1)));
        EXPECT_NEAR(d.d2, (p.d1 - m.d1) / (2 * dl), 1e-3 * (1 + std::abs(d.d2)));
        EXPECT_NEAR(d.d3, (p.d2 - m.d2) / (2 * dl), 1e-3 * (1 + std::abs(d.d3)));
        // dphi of scatangle_s is dPhi/drho = k dPhi/dl
        const double k = std::sqrt(2.0 * 90.0 / centrifugal_coefficient());
        EXPECT_NEAR(a.dphi, k * d.d1, 1e-3 * (1 + std::abs(a.dphi)));
    }
}

// Next to an orbiting l (16O+208Pb just above the critical energy) theta(l)
// has a spike below -180 degrees and a complex pair of turning points comes
// within a few tenths of a fm of the real one.  Through the spike Phi agrees
// with scatangle_s and the direct quadrature, dPhi/dl with dPhi/drho / k.
TEST_F(DeflectionTest, DerivativesThroughAnOrbitingSpike)
{
    struct Case {
        double e, l;
    };
    const Case cases[] = {{139.0, 72.94}, {139.0, 72.95}, {139.0, 72.97}, {140.0, 73.39},
                          {140.0, 73.42}, {140.0, 73.44}, {140.0, 73.46}, {140.0, 73.50}};
    for (const auto& c : cases) {
        SCOPED_TRACE("E = " + std::to_string(c.e) + " l = " + std::to_string(c.l));
        setup(o16_pb208, c.e);
        model::rec.vdr.accur = 1e-3;
        const Derivatives d = derivatives(c.l);
        ASSERT_NE(d.status, scatangle_error);
        const Angle a = angle(c.l);
        EXPECT_NEAR(d.phi, std::numbers::pi - a.theta, 2e-5);
        EXPECT_NEAR(std::numbers::pi - d.phi, direct_theta(c.l), 1e-4);
        const double k = std::sqrt(2.0 * c.e / centrifugal_coefficient());
        EXPECT_NEAR(a.dphi, k * d.d1, 1e-3 * (1 + std::abs(a.dphi)));
    }
}

// Just below the barrier top of l (near orbiting) the contour crosses the
// real axis between the two turning points, close to the top, where
// dU_eff/dr changes sign: there 1 - U_eff/E crosses the negative real axis
// on either side of the crossing as well, and the root must not turn over
// with it.  14N + 14N at E_cm 34 MeV, l = 20, with the potential shifted
// so that the barrier of l lies delta above the energy (the stepping of
// job type 1 placed it 0.0034 MeV above and ended in the integrator's hard
// failure): the angle agrees with the direct quadrature.
TEST_F(DeflectionTest, AngleJustBelowTheBarrierTopOfL)
{
    const System n14_n14 {"14N+14N", 7, 14, 7, 14};
    constexpr double e = 34.0, l = 20.0;
    const auto barrier_of_l = [&](double vdr) {
        setup(n14_n14, e, vdr);
        double rin = 0.0, rinside = 0.0, rout = 0.0, top = 0.0, bottom = 0.0;
        int s = constants_current;
        turnp_s(l, rin, rinside, rout, top, bottom, s);
        return top;
    };
    for (double delta : {0.0005, 0.001, 0.0034363, 0.01, 0.03, 0.1}) {
        SCOPED_TRACE("barrier of l at E + " + std::to_string(delta) + " MeV");
        // The radius shift that puts the barrier of l there (it rises as the
        // radius shrinks).
        double inward = -0.25, outward = -0.15;
        ASSERT_GT(barrier_of_l(inward), e + delta);
        ASSERT_LT(barrier_of_l(outward), e + delta);
        for (int n = 0; n < 60; ++n) {
            const double mid = 0.5 * (inward + outward);
            (barrier_of_l(mid) > e + delta ? inward : outward) = mid;
        }
        barrier_of_l(outward);
        ASSERT_EQ(turnp_status(l), 0);
        const Angle a = angle(l);
        EXPECT_EQ(a.status, scatangle_normal);
        EXPECT_NEAR(a.theta, direct_theta(l), 1e-4);
    }
}

// The integrations fail at an accuracy they cannot reach: by default that
// ends the program; in a soft mode status 1, the outputs untouched.
TEST_F(DeflectionTest, FailedIntegrationHardOrSoft)
{
    setup(o16_pb208, 140.0);
    model::rec.vdr.accur = 1e-10;
    try {
        derivatives(73.39);
        ADD_FAILURE() << "no stop";
    } catch (const rt::ProgramStop& stop) {
        EXPECT_EQ(stop.status, rt::exit_failed);
    }
    EXPECT_NE(take_output().find(" ** NAG hard failure - execution terminated"), std::string::npos);
    Derivatives d = derivatives(73.39, nag::soft_silent);
    EXPECT_EQ(d.status, scatangle_error);
    EXPECT_EQ(d.phi, 0.0);
    EXPECT_EQ(take_output(), "");
}

// Far outside the nucleus the Rutherford values hold exactly; a head-on
// collision goes straight back.
TEST_F(DeflectionTest, RutherfordLimitAndHeadOnCollision)
{
    setup(o16_pb208, 90.0);
    const double a = coulomb_strength() / (2.0 * 90.0);
    const double k = std::sqrt(2.0 * 90.0 / centrifugal_coefficient());
    const double eta = a * k;
    for (double l : {300.0, 500.0}) {
        SCOPED_TRACE("l = " + std::to_string(l));
        const double rho = l / k;
        const double eps = std::sqrt(1.0 + (l / eta) * (l / eta));
        const Angle t = angle(l);
        EXPECT_EQ(t.status, scatangle_normal);
        EXPECT_DOUBLE_EQ(t.theta, 2.0 * std::asin(1.0 / eps));
        EXPECT_DOUBLE_EQ(t.aux, t.theta);
        EXPECT_DOUBLE_EQ(t.dphi, 2.0 * a / (rho * rho + a * a));
        const Derivatives d = derivatives(l);
        const double s2 = a * a + rho * rho;
        EXPECT_DOUBLE_EQ(d.phi, std::numbers::pi - t.theta);
        EXPECT_DOUBLE_EQ(d.d1, 2.0 * a / (s2 * k));
        EXPECT_DOUBLE_EQ(d.d2, -4.0 * rho * a / (s2 * s2 * k * k));
        EXPECT_DOUBLE_EQ(d.d3, 4.0 * a * (3.0 * rho * rho - a * a) / (s2 * s2 * s2 * k * k * k));
    }
    // below the barrier at l = 0 (Coulomb dominated): theta -> pi
    setup(o16_pb208, 70.0);
    EXPECT_NEAR(angle(0.0).theta, std::numbers::pi, 1e-6);
    EXPECT_NEAR(derivatives(0.0).phi, 0.0, 1e-6);
}

TEST_F(DeflectionTest, AuxiliaryOutputAndNegativeL)
{
    setup(o16_pb208, 90.0);
    const Angle r = angle(60.0, scatangle_want_rturn);
    EXPECT_NEAR(r.aux, deflection_test::outer_turning_point(60.0), 1e-5);
    const Angle c = angle(60.0, 0);
    EXPECT_EQ(c.status, scatangle_normal);
    EXPECT_DOUBLE_EQ(c.theta, r.theta);
    const double eta = coulomb_strength() / (2.0 * 90.0) * std::sqrt(2.0 * 90.0 / centrifugal_coefficient());
    EXPECT_DOUBLE_EQ(c.aux, 2.0 * std::asin(1.0 / std::sqrt(1.0 + (60.0 / eta) * (60.0 / eta))));
    take_output();
    const Angle n = angle(-3.0);
    EXPECT_EQ(take_output(), "  l was lt. 0 in scatangle_s. Have put l = 0\n");
    EXPECT_DOUBLE_EQ(n.theta, angle(0.0).theta);
    derivatives(-3.0);
    EXPECT_EQ(take_output(), "  l was lt. 0 in scatangleder_s. Have put l = 0\n");
    model::rec.vdr.accur = 0.0;
    EXPECT_EQ(angle(40.0).status, scatangle_error);
    EXPECT_NE(take_output().find(" specify accuracy in akyuz"), std::string::npos);
}

} // namespace
