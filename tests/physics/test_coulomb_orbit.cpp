// The Coulomb orbit: the orbit of the deflection function (from the
// partners) and that of the capture search (from hbar v) are one orbit, and
// its path in the orbit parameter against the laws of the motion: the energy
// at the turning point, the time as the integral of r/(hbar v), the angle
// between the asymptotes, and the deflection function's Coulomb tail.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/coulomb_orbit.hpp"
#include "physics/potential.hpp"
#include "potential_support.hpp"

namespace {

using potential_test::PotentialTest;
using potential_test::System;

class CoulombOrbitTest : public PotentialTest {};

double relative(double a, double b) { return std::abs(a - b) / std::abs(b); }

TEST_F(CoulombOrbitTest, OneOrbitEitherWayInAndItsPath)
{
    struct Case {
        System system;
        double e, l; // [MeV], [hbar]
    };
    const Case cases[] = {
        {potential_test::o16_pb208, 90.0, 40.0},
        {potential_test::pb208_pb208, 1000.0, 300.0},
        {potential_test::ca40_ca40, 60.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system.name) + " l = " + std::to_string(c.l));
        setup(c.system, c.e);
        const auto& za = model::rec.za;
        const double kk = model::rec.constant.hb2amu * (za.aa + za.aaa) / (za.aa * za.aaa); // hbar^2/mu
        const double zz = physics::coulomb_strength();
        const double hbarv = std::sqrt(2.0 * c.e * kk);
        const physics::Coulomb o = physics::coulomb_orbit(c.l);
        const physics::Coulomb v = physics::coulomb_orbit(c.l, c.e, zz, hbarv);
        EXPECT_EQ(v.e, o.e);
        EXPECT_EQ(v.l, o.l);
        struct Member {
            const char* name;
            double by_velocity, by_partners;
        };
        const Member members[] = {{"k", v.k, o.k},       {"hbarv", v.hbarv, o.hbarv}, {"rho", v.rho, o.rho},
                                  {"eps", v.eps, o.eps}, {"se", v.se, o.se},          {"theta_c", v.theta_c, o.theta_c},
                                  {"a", v.a, o.a}};
        for (const Member& m : members) EXPECT_LT(relative(m.by_velocity, m.by_partners), 1e-14) << m.name;

        // At the turning point (w = 0) the kinetic energy is that of the
        // angular motion alone.
        const double r0 = o.r(0.0);
        EXPECT_LT(relative(zz / r0 + kk * c.l * c.l / (2.0 * r0 * r0), c.e), 1e-14);
        EXPECT_EQ(o.t(0.0), 0.0);
        EXPECT_NEAR(o.w_out(o.r(1.3)), 1.3, 1e-12);
        // dt/dw = r/(hbar v).
        for (double w : {-4.0, -0.5, 0.7}) {
            const double h = 1e-4;
            EXPECT_LT(relative((o.t(w + h) - o.t(w - h)) / (2.0 * h), o.r(w) / o.hbarv), 1e-8) << "w = " << w;
        }
        // From asymptote to asymptote the orbit turns by pi less the
        // Rutherford angle; from r on the way out to the outgoing asymptote
        // by the Coulomb tail of the deflection function.
        const double far = 40.0;
        EXPECT_NEAR(o.phi(far) - o.phi(-far), physics::math::pi - o.theta_c, 1e-12);
        for (double r : {1.5 * r0, 20.0 * r0})
            EXPECT_NEAR(o.phi(far) - o.phi(o.w_out(r)), o.tail(r), 1e-12) << "r = " << r;
    }
}

} // namespace
