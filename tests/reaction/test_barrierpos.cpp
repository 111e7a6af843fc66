// Barrier position barrierpos_s: with the radius shift found, the barrier of
// l lies at E (U_eff(l, r_bar) = E and dU_eff/dr = 0 there, checked by an
// independent scan of the shifted potential), hbar omega is the curvature
// there, and the energy, the radius shift and the constants are restored.
#include <gtest/gtest.h>

#include <cmath>

#include "model/records.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "reaction/barrierpos.hpp"

#include "../physics/potential_support.hpp"

namespace {

using potential_test::du_eff;
using potential_test::d2u_eff;
using potential_test::u_eff;
using reaction::barrierpos_s;

class BarrierposTest : public potential_test::PotentialTest {
protected:
    struct Result {
        double shift {0.0}, rbar {0.0}, homega {0.0};
        int status {-1};
    };

    Result place(double l, double e, double corr = 1.0)
    {
        Result r;
        barrierpos_s(l, e, corr, r.shift, r.rbar, r.homega, r.status);
        return r;
    }

    // Outermost maximum of U_eff(l, r): a fine scan inwards from 20 fm up to
    // the first point where the potential falls again.
    static void scan_top(double l, double& r_top, double& u_top)
    {
        r_top = 20.0;
        u_top = u_eff(l, r_top);
        for (double r = r_top - 1e-4; r > 5.0; r -= 1e-4) {
            const double u = u_eff(l, r);
            if (u < u_top) break;
            u_top = u;
            r_top = r;
        }
    }
};

TEST_F(BarrierposTest, BarrierOfLLiesAtTheEnergyAndStateIsRestored)
{
    struct Case {
        double l, e, vdr;
    };
    // Above the s-wave barrier (about 74.5 MeV, normal regime), with a user
    // shift, and below it (the search starts in the sub-barrier regime).
    const Case cases[] = {{20.0, 80.0, 0.0}, {40.0, 90.0, 0.0}, {30.0, 85.0, 0.3}, {10.0, 70.0, 0.0}, {25.0, 68.0, -0.2}};
    for (const auto& c : cases) {
        setup(potential_test::o16_pb208, 80.0, c.vdr);
        model::rec.vdr.accur = 1e-6;
        const double rsum = model::rec.parm.rsum;
        const Result r = place(c.l, c.e);
        SCOPED_TRACE("l = " + std::to_string(c.l) + ", E = " + std::to_string(c.e) + ", vdr = " + std::to_string(c.vdr));
        ASSERT_EQ(r.status, reaction::barrierpos_ok);
        EXPECT_EQ(model::rec.ecm.ecm, 80.0);
        EXPECT_EQ(model::rec.vdr.vdr, c.vdr);
        EXPECT_EQ(model::rec.parm.rsum, rsum);

        // The shifted potential at E, examined independently.
        model::rec.vdr.vdr = c.vdr + r.shift;
        model::rec.ecm.ecm = c.e;
        physics::constant_s();
        double r_top = 0.0, u_top = 0.0;
        scan_top(c.l, r_top, u_top);
        EXPECT_NEAR(u_top, c.e, 2e-3);
        EXPECT_NEAR(u_eff(c.l, r.rbar), c.e, 2e-3);
        EXPECT_NEAR(du_eff(c.l, r.rbar), 0.0, 2e-3);
        EXPECT_NEAR(r.rbar, r_top, 0.05);
        const double hw = std::sqrt(-physics::centrifugal_coefficient() * d2u_eff(c.l, r.rbar));
        EXPECT_NEAR(r.homega, hw, 1e-3 * hw);
    }
}

TEST_F(BarrierposTest, GrazingWaveNeedsNoShiftAndTheCorrectionScalesOmegaSquared)
{
    setup(potential_test::o16_pb208, 80.0);
    double ecrit = 0, lcrit = 0, ebar = 0, l_g = 0, r_g = 0;
    int s = physics::constants_current;
    physics::lgraz_s(ecrit, lcrit, ebar, l_g, r_g, s);
    ASSERT_EQ(s, physics::lgraz_normal);
    const Result r = place(l_g, 80.0);
    EXPECT_EQ(r.status, reaction::barrierpos_ok);
    EXPECT_EQ(r.shift, 0.0);
    EXPECT_EQ(r.rbar, r_g);
    const Result half = place(l_g, 80.0, 0.5);
    EXPECT_NEAR(half.homega, r.homega / std::sqrt(2.0), 1e-12);
    // A flat barrier: hbar omega squared at most 0.1 gives 0.
    const Result flat = place(l_g, 80.0, 0.099 / (r.homega * r.homega));
    EXPECT_EQ(flat.status, reaction::barrierpos_ok);
    EXPECT_EQ(flat.homega, 0.0);
}

TEST_F(BarrierposTest, SWaveBarrierPlacedAtTheEnergy)
{
    // l = 0: the centrifugal energy at the grazing radius falls below
    // acc/100 as the grazing l goes to 0, which ends the search.
    setup(potential_test::o16_pb208, 80.0);
    const Result r = place(0.0, 78.0);
    ASSERT_EQ(r.status, reaction::barrierpos_ok);
    model::rec.vdr.vdr = r.shift;
    model::rec.ecm.ecm = 78.0;
    physics::constant_s();
    double r_top = 0.0, u_top = 0.0;
    scan_top(0.0, r_top, u_top);
    EXPECT_NEAR(u_top, 78.0, 0.05);
}

} // namespace

namespace {

// Light systems near their capture barrier: at the energy E the shifted
// potential passes its critical energy, and there the grazing l jumps from
// the barrier just below it (normal regime) to the smallest l above it (no
// orbiting).  An l between the two has its barrier at the jump, the last
// barrier of the normal regime: the search, which closes its bracket on the
// jump, places it there (16O + 16O at 46 MeV and 12C + 12C at 24.75 MeV
// ended their jobs with " n.gt.30 in barrierpos_s").  The jump is found here
// by bisecting the radius shift on the regime lgraz_s reports.
class BarrierposJump : public potential_test::PotentialTest {};

TEST_F(BarrierposJump, AnLInTheJumpOfTheGrazingLHasItsBarrierAtTheCriticalEnergy)
{
    struct Case {
        potential_test::System system;
        double e, acc;
    };
    const Case cases[] = {
        {{"16O+16O", 8, 16, 8, 16}, 46.0, 1e-4},
        {{"16O+16O", 8, 16, 8, 16}, 46.0, 1e-6},
        {{"12C+12C", 6, 12, 6, 12}, 31.29, 1e-6},
    };
    struct Grazing {
        int regime {0};
        double l {0.0}, r {0.0}, ecrit {0.0};
    };
    const auto grazing = [](double vdr, double e) {
        model::rec.vdr.vdr = vdr;
        model::rec.ecm.ecm = e;
        physics::constant_s();
        Grazing g;
        double lcrit = 0.0, ebar = 0.0;
        g.regime = physics::constants_current;
        physics::lgraz_s(g.ecrit, lcrit, ebar, g.l, g.r, g.regime);
        return g;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system.name) + " at " + std::to_string(c.e) + " MeV, accuracy " + std::to_string(c.acc));
        setup(c.system, c.e);
        model::rec.vdr.accur = c.acc;
        // An inward shift takes the pocket away (above the critical
        // energy), an outward one keeps it (normal regime).
        double below = -1.0, above = 2.0;
        ASSERT_EQ(grazing(below, c.e).regime, physics::lgraz_above_critical);
        ASSERT_EQ(grazing(above, c.e).regime, physics::lgraz_normal);
        for (int n = 0; n < 80; ++n) {
            const double mid = 0.5 * (below + above);
            (grazing(mid, c.e).regime == physics::lgraz_normal ? above : below) = mid;
        }
        const Grazing normal = grazing(above, c.e), beyond = grazing(below, c.e);
        ASSERT_EQ(beyond.regime, physics::lgraz_above_critical);
        ASSERT_GT(normal.l - beyond.l, 4.0 * c.acc * (normal.l + 1.0)) << "a jump wider than the accuracy";
        EXPECT_NEAR(normal.ecrit, c.e, 1e-6 * c.e) << "the jump lies at the critical energy";
        const double l = 0.5 * (normal.l + beyond.l);

        model::rec.vdr.vdr = 0.0;
        model::rec.ecm.ecm = c.e;
        physics::constant_s();
        double shift = 0.0, rbar = 0.0, homega = 0.0;
        int status = -1;
        reaction::barrierpos_s(l, c.e, 1.0, shift, rbar, homega, status);
        ASSERT_EQ(status, reaction::barrierpos_ok);
        EXPECT_EQ(model::rec.vdr.vdr, 0.0);
        EXPECT_NEAR(shift, above, 1e-3 * c.acc);
        EXPECT_NEAR(rbar, normal.r, 1e-3);
    }
}

} // namespace

namespace {

// The lightest pairs, whose barrier distributions are wide against their
// barriers: the barrier for scattering of a partial wave may lie far above
// the barrier of the unshifted potential.  A barrier that an inward shift
// can raise that far is placed, however far the first Newton step
// overshoots it towards the smallest radius the search takes (1.5 fm); one
// that lies above the barrier of l at that radius is out of reach.  (2H +
// 2H at E_cm = 0.22 MeV and 2H + 4He at 0.504 MeV ended the preparation of
// their total cross sections with " Error in barrierpos_s -due-".)
class BarrierposLight : public potential_test::PotentialTest {
protected:
    static constexpr potential_test::System deuterons {"2H+2H", 1, 2, 1, 2};
    static constexpr potential_test::System deuteron_alpha {"2H+4He", 1, 2, 2, 4};
    static constexpr double smallest_radius = 1.5; // [fm]

    // Grazing l and regime of the potential shifted by vdr at e.
    static int grazing(double vdr, double e, double& l_g)
    {
        model::rec.vdr.vdr = vdr;
        model::rec.ecm.ecm = e;
        physics::constant_s();
        double ecrit = 0.0, lcrit = 0.0, ebar = 0.0, r_g = 0.0;
        int s = physics::constants_current;
        physics::lgraz_s(ecrit, lcrit, ebar, l_g, r_g, s);
        return s;
    }
};

TEST_F(BarrierposLight, SWaveBarrierRaisedByAQuarterIsPlacedNearTheSmallestRadius)
{
    setup(deuterons, 0.22);
    const double rsum = model::rec.parm.rsum;
    const double e = 0.2744751; // the s-wave barrier is 0.2217 MeV unshifted
    double shift = 0.0, rbar = 0.0, homega = 0.0;
    int status = -1;
    reaction::barrierpos_s(0.0, e, 1.0, shift, rbar, homega, status);
    ASSERT_EQ(status, reaction::barrierpos_ok);
    EXPECT_EQ(model::rec.ecm.ecm, 0.22);
    EXPECT_EQ(model::rec.vdr.vdr, 0.0);
    EXPECT_EQ(model::rec.parm.rsum, rsum);
    EXPECT_LT(shift, 0.0);
    EXPECT_GE(rsum + shift, smallest_radius);

    // The shifted potential, examined independently: its s-wave barrier
    // lies at E.
    model::rec.vdr.vdr = shift;
    model::rec.ecm.ecm = e;
    physics::constant_s();
    double r_top = 20.0, u_top = u_eff(0.0, r_top);
    for (double r = r_top - 1e-4; r > 2.0; r -= 1e-4) {
        const double u = u_eff(0.0, r);
        if (u < u_top) break;
        u_top = u;
        r_top = r;
    }
    EXPECT_NEAR(u_top, e, 1e-3 * e);
    EXPECT_NEAR(rbar, r_top, 0.05);
}

TEST_F(BarrierposLight, BarrierAboveEveryRadiusIsOutOfReachAndStateIsRestored)
{
    setup(deuteron_alpha, 0.504);
    const double rsum = model::rec.parm.rsum;
    const double l = 0.45094938, e = 0.8884022;
    // At the smallest radius the barrier of l still lies below E: l is
    // below the grazing l there.
    double l_g = 0.0;
    ASSERT_EQ(grazing(smallest_radius - rsum, e, l_g), physics::lgraz_normal);
    ASSERT_GT(l_g, l);
    setup(deuteron_alpha, 0.504);
    double shift = 0.0, rbar = 0.0, homega = 0.0;
    int status = -1;
    reaction::barrierpos_s(l, e, 1.0, shift, rbar, homega, status);
    EXPECT_EQ(status, reaction::barrierpos_out_of_reach);
    EXPECT_EQ(model::rec.ecm.ecm, 0.504);
    EXPECT_EQ(model::rec.vdr.vdr, 0.0);
    EXPECT_EQ(model::rec.parm.rsum, rsum);
    // A lower barrier for scattering of the same l is placed.
    reaction::barrierpos_s(l, 0.6, 1.0, shift, rbar, homega, status);
    EXPECT_EQ(status, reaction::barrierpos_ok);
    EXPECT_GE(rsum + shift, smallest_radius);
}

} // namespace
