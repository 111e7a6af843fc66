// Scattering angle with delayed energy loss, and the exit-channel check its
// callers make first.
//
// References: the deflection function of the entrance channel
// (`scatangle_s`, itself checked against a direct real-axis quadrature), the
// Rutherford angle 2 arctan(eta/l), and Kepler's conic arcs of a Coulomb
// orbit in closed form (Goldstein, Classical Mechanics, sec. 3.10):
// from r to infinity a repulsive orbit of eccentricity eps and
// semi-latus rectum p = rho^2/a sweeps asin((p/r + 1)/eps) - asin(1/eps).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "jobs/common/exit_channel.hpp"
#include "jobs/common/scatangleavx.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/genfun.hpp"
#include "physics/potential.hpp"
#include "physics/potential_support.hpp"
#include "physics/deflection_support.hpp"
#include "support/count.hpp"

namespace {

using namespace potential_test;

constexpr double deg = 180.0 / std::numbers::pi;

// The default switching interval of the dialogue.
constexpr double w0_default = 1.0;
constexpr double delw_default = 0.5;

// Changes of the exit channel.
using Changes = jobs::ExitChanges;

struct Avx {
    double phi {0.0}, dphi {0.0}, rturn2 {0.0}, w0 {w0_default};
    int status {-1};
    double theta() const { return std::numbers::pi - phi; }
};

Avx avx(double l, Changes c = {}, double w0 = w0_default, double delw = delw_default, jobs::AvxPath path = {})
{
    Avx a;
    a.w0 = w0;
    jobs::scatangleavx_s(l, a.phi, a.dphi, a.rturn2, c.de, c.dl, c.da, c.dz, a.w0, delw, a.status, path);
    return a;
}

// The same with the entrance part kept in `entrance`.
Avx avx(jobs::OrbitEntrance& entrance, Changes c, double w0 = w0_default, double delw = delw_default)
{
    Avx a;
    a.w0 = w0;
    jobs::scatangleavx_s(entrance, c, a.phi, a.dphi, a.rturn2, a.w0, delw, a.status);
    return a;
}

// Both calls gave the same, to the bit.
void expect_same_angle(const Avx& a, const Avx& b)
{
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.phi, b.phi);
    EXPECT_EQ(a.dphi, b.dphi);
    EXPECT_EQ(a.rturn2, b.rturn2);
    EXPECT_EQ(a.w0, b.w0);
}

struct Angle {
    double rturn {0.0}, theta {0.0}, dphi {0.0};
};

Angle entrance_angle(double l)
{
    Angle a;
    int s = physics::scatangle_want_rturn;
    physics::scatangle_s(l, a.rturn, a.theta, a.dphi, s);
    return a;
}

// Wave number, Coulomb length a = Z Z e^2/(2E) and Sommerfeld parameter of
// the current channel.
double wave_number() { return std::sqrt(2.0 * model::rec.ecm.ecm / physics::centrifugal_coefficient()); }
double coulomb_length() { return physics::coulomb_strength() / (2.0 * model::rec.ecm.ecm); }

class ScatangleavxTest : public PotentialTest {
protected:
    // What the routine must leave as it found it.
    struct Channel {
        double ecm;
        model::Za za;
        model::Parm parm;
    };
    static Channel channel() { return {model::rec.ecm.ecm, model::rec.za, model::rec.parm}; }
    static void expect_same(const Channel& a, const Channel& b)
    {
        EXPECT_EQ(a.ecm, b.ecm);
        EXPECT_EQ(a.za.za, b.za.za);
        EXPECT_EQ(a.za.aa, b.za.aa);
        EXPECT_EQ(a.za.zaa, b.za.zaa);
        EXPECT_EQ(a.za.aaa, b.za.aaa);
        EXPECT_EQ(a.parm.rsum, b.parm.rsum);
        EXPECT_EQ(a.parm.vdepth, b.parm.vdepth);
        EXPECT_EQ(a.parm.ainv, b.parm.ainv);
    }
};

// Without changes the orbit is the entrance channel's: the angle and
// dPhi/drho of scatangle_s (peripheral l and l turning inside the pocket),
// the exit turning point equal to the entrance one, and w0 moved by
// (delw/2) i1erfc(w0/delw) only, the turning points being closer than the
// circle's diameter.
TEST_F(ScatangleavxTest, ZeroChangesGiveTheEntranceDeflection)
{
    setup(o16_pb208, 90.0);
    for (double l : {10.0, 20.0, 35.0, 40.0, 50.0, 60.0, 80.0}) {
        SCOPED_TRACE("l = " + std::to_string(l));
        const Channel before = channel();
        const Avx a = avx(l);
        ASSERT_EQ(a.status, jobs::scatangleavx_ok);
        expect_same(channel(), before);
        const Angle e = entrance_angle(l);
        EXPECT_NEAR(a.theta() * deg, e.theta * deg, 0.01);
        EXPECT_NEAR(a.dphi, e.dphi, 2e-3 * (1.0 + std::abs(e.dphi)));
        EXPECT_NEAR(a.rturn2, e.rturn, 1e-8);
        EXPECT_DOUBLE_EQ(a.w0, w0_default + delw_default / 2.0 * physics::ierfc(1, w0_default / delw_default));
    }
    EXPECT_EQ(take_output(), "");
}

// Next to an orbiting l (16O+208Pb just above the critical energy) a
// complex pair of turning points comes within a few tenths of a fm of the
// real one; the root continued along a circle kept clear of them stays on
// its sheet through the spike of the deflection function: the angle of the
// direct real-axis quadrature.
TEST_F(ScatangleavxTest, ZeroChangesThroughAnOrbitingSpike)
{
    struct Case {
        double e, l;
    };
    const Case cases[] = {{139.0, 72.94}, {139.0, 72.97}, {140.0, 73.39}, {140.0, 73.44}, {140.0, 73.50}};
    for (const Case& c : cases) {
        SCOPED_TRACE("E = " + std::to_string(c.e) + " l = " + std::to_string(c.l));
        setup(o16_pb208, c.e);
        model::rec.vdr.accur = 1e-5;
        const Avx a = avx(c.l);
        ASSERT_EQ(a.status, jobs::scatangleavx_ok);
        EXPECT_NEAR(a.theta(), deflection_test::direct_theta(c.l), 1e-4);
    }
}

// Far outside the nucleus the orbit is Rutherford's: theta = 2 arctan(eta/l),
// to within the accuracy (the integrations' tolerance is the accuracy
// itself).
TEST_F(ScatangleavxTest, RutherfordAngleFarOut)
{
    for (double accuracy : {1e-4, 1e-6}) {
        setup(o16_pb208, 90.0);
        model::rec.vdr.accur = accuracy;
        const double eta = coulomb_length() * wave_number();
        for (double l : {200.0, 300.0, 500.0}) {
            SCOPED_TRACE("l = " + std::to_string(l) + " accuracy " + std::to_string(accuracy));
            const Avx a = avx(l);
            ASSERT_EQ(a.status, jobs::scatangleavx_ok);
            EXPECT_NEAR(a.theta(), 2.0 * std::atan(eta / l), accuracy);
        }
    }
}

// The circle around the turning point only carries the orbit past the branch
// point: its radius changes nothing.  Without changes; and with an energy
// loss switched on in a step at one and the same radius r_s (the path
// r(w) = rturn + rad + a (cosh w - 1) moves with the radius, so w0 is chosen
// to meet r_s).
TEST_F(ScatangleavxTest, IndependentOfTheCircleRadius)
{
    setup(o16_pb208, 90.0);
    const double a_diff = 1.0 / model::rec.parm.ainv;
    const double de = -3.0;
    for (double l : {20.0, 40.0, 60.0}) {
        const Avx ref = avx(l);
        ASSERT_EQ(ref.status, jobs::scatangleavx_ok);
        const double rturn = entrance_angle(l).rturn;
        const double r_s = rturn + 2.0 * a_diff;
        // The loss at r_s with the circle of `fraction` a; false when the
        // turning points force a smaller circle than that.
        auto loss_at_r_s = [&](double fraction, Avx& a) {
            const double w_s = std::acosh((r_s - rturn - fraction * a_diff) / a_diff + 1.0);
            a = avx(l, {de}, w_s, 0.0, {fraction});
            return std::abs(model::rec.scatangleloc.rad - fraction * a_diff) < 1e-12;
        };
        Avx loss_ref;
        const bool free_ref = loss_at_r_s(0.5, loss_ref);
        for (double fraction : {0.25, 0.1}) {
            SCOPED_TRACE("l = " + std::to_string(l) + " circle " + std::to_string(fraction) + " a");
            const Avx a = avx(l, {}, w0_default, delw_default, {fraction});
            ASSERT_EQ(a.status, jobs::scatangleavx_ok);
            EXPECT_NEAR(a.phi, ref.phi, 1e-4);
            EXPECT_NEAR(a.dphi, ref.dphi, 1e-3 * (1.0 + std::abs(ref.dphi)));
            Avx loss;
            if (!free_ref || !loss_at_r_s(fraction, loss)) continue;
            ASSERT_EQ(loss.status, jobs::scatangleavx_ok);
            EXPECT_NEAR(loss.phi, loss_ref.phi, 1e-4);
            EXPECT_NEAR(loss.dphi, loss_ref.dphi, 1e-3 * (1.0 + std::abs(loss_ref.dphi)));
        }
    }
    EXPECT_EQ(take_output(), "");
}

// An energy loss alone, switched on in a narrow interval on a Coulomb orbit:
// the orbit follows the entrance conic from infinity through its turning
// point out to the switching radius r_s, then the exit conic of the lower
// energy (same l) out to infinity.  With delw below the accuracy the switch
// is a step at w0, moved to the midpoint of the two turning points when that
// lies further out; r_s = r(w0) on the path r(w) = rturn + a/2 + a (cosh w - 1).
TEST_F(ScatangleavxTest, NarrowSwitchOnACoulombOrbitJoinsTwoConics)
{
    setup(o16_pb208, 90.0);
    const double l = 300.0;
    const double a_diff = 1.0 / model::rec.parm.ainv;
    // The conic arc from r to infinity at energy e, and the turning point.
    auto arc = [&](double e, double r) {
        const double k = std::sqrt(2.0 * e / physics::centrifugal_coefficient());
        const double a = physics::coulomb_strength() / (2.0 * e);
        const double rho = l / k;
        const double eps = std::sqrt(1.0 + (rho / a) * (rho / a));
        return std::asin((rho * rho / (a * r) + 1.0) / eps) - std::asin(1.0 / eps);
    };
    auto turning = [&](double e) {
        const double k = std::sqrt(2.0 * e / physics::centrifugal_coefficient());
        const double a = physics::coulomb_strength() / (2.0 * e);
        return a + std::hypot(a, l / k);
    };
    struct Case {
        double de, w0, delw, tol;
        bool further_passes;
    };
    // w0 = 2: the switch beyond both turning points.  w0 = 0.5 and a loss
    // of 5 MeV: w0 moves out to w_turn, where r(w) reaches the midpoint of
    // the two turning points; the exit orbit does not reach that far in, so
    // the switching point moves out by 10 % per further pass (one warning
    // each) until it lies beyond the exit turning point.  delw = 1e-3 is
    // smooth but narrow.
    const Case cases[] = {
        {-2.0, 2.0, 0.0, 1e-4, false}, {-5.0, 0.5, 0.0, 1e-4, true}, {-2.0, 2.0, 1e-3, 2e-4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("dE = " + std::to_string(c.de) + " w0 = " + std::to_string(c.w0) + " delw = " +
                     std::to_string(c.delw));
        const double r1 = turning(90.0), r2 = turning(90.0 + c.de);
        auto r_of_w = [&](double w) { return r1 + a_diff / 2.0 + a_diff * (std::cosh(w) - 1.0); };
        const Avx a = avx(l, {c.de}, c.w0, c.delw);
        ASSERT_EQ(a.status, jobs::scatangleavx_ok);
        EXPECT_NEAR(a.rturn2, r2, 1e-6);
        if (c.delw == 0.0) {
            // w_turn: r(w_turn) is the midpoint, or 0 when that lies within the circle
            double w_turn = r2 < r1 + a_diff ? 0.0 : std::acosh(((r2 - r1) / 2.0 - a_diff / 2.0) / a_diff + 1.0);
            int further = 0;
            for (double w = std::max(c.w0, w_turn); r_of_w(w) < r2; w = std::max(w, w_turn)) {
                w_turn *= 1.1;
                ++further;
            }
            EXPECT_EQ(further > 0, c.further_passes);
            EXPECT_NEAR(a.w0, std::max(c.w0, w_turn), 1e-12);
            EXPECT_EQ(test_support::count(take_output(), " Warning: diminished accuracy in scatangleavx_s\n"),
                      further);
        }
        const double r_s = r_of_w(a.w0);
        ASSERT_GT(r_s, r2);
        const double expected = 2.0 * arc(90.0, r1) - arc(90.0, r_s) + arc(90.0 + c.de, r_s);
        EXPECT_NEAR(a.phi, expected, c.tol);
        // slowed down on the way out at the same l, the orbit turns further
        EXPECT_GT(a.phi, 2.0 * arc(90.0, r1) + 10.0 * c.tol);
    }
    EXPECT_EQ(take_output(), "");
}

// 16O+208Pb at E_cm = 90 MeV over the grazing region (through the orbiting
// spike near l = 34 to the Coulomb side), with and without losses of the
// size a deep-inelastic trajectory carries: every angle computed and finite,
// the entrance channel restored; without losses the deflection function of
// scatangle_s; a small loss moves the angle little; on the Coulomb side the
// exit channel acts only beyond its own turning point, which lies further
// out than the entrance one, and from there its conic sweeps more angle to
// infinity than the entrance conic does: the orbit turns further round (a
// smaller angle), with a charge taken over by the light fragment as well
// (at l = 60 with the loss and transfer below, the two conics joined at the
// exit turning point give some 9 degrees less than the entrance orbit).
TEST_F(ScatangleavxTest, GrazingRegionWithAndWithoutLosses)
{
    setup(o16_pb208, 90.0);
    struct Case {
        const char* name;
        Changes c;
        int coulomb_side; // sign of theta - theta(no change) at l >= 60, 0 unchecked
    };
    const Case cases[] = {{"none", {}, 0},
                          {"small loss", {-0.01, -0.005, 0.0, 0.0}, -1},
                          {"loss", {-10.0, -5.0, 0.0, 0.0}, -1},
                          {"loss and transfer", {-15.0, -8.0, 2.0, 1.0}, -1}};
    const Channel before = channel();
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        for (double l = 30.0; l <= 70.0; l += 2.0) {
            SCOPED_TRACE("l = " + std::to_string(l));
            ASSERT_TRUE(jobs::exit_channel_open(cs.c.de, cs.c.da, cs.c.dz));
            const Avx a = avx(l, cs.c);
            ASSERT_EQ(a.status, jobs::scatangleavx_ok);
            ASSERT_TRUE(jobs::angle_usable(a.phi, a.dphi));
            expect_same(channel(), before);
            const double entrance = entrance_angle(l).theta;
            if (cs.c.de == 0.0) {
                EXPECT_NEAR(a.theta(), entrance, 2.0 * model::rec.vdr.accur);
            } else if (std::abs(cs.c.de) < 0.1) {
                EXPECT_NEAR(a.theta() * deg, entrance * deg, 0.05);
            }
            if (l >= 60.0 && cs.coulomb_side != 0) {
                EXPECT_GT(cs.coulomb_side * (a.theta() - entrance), 0.0);
            }
        }
    }
    // the exit turning point of one case, against a search of its own in the
    // exit channel
    const Avx a = avx(50.0, {-15.0, -8.0, 2.0, 1.0});
    model::rec.za = {9.0, 18.0, 81.0, 206.0};
    model::rec.ecm.ecm = 75.0;
    physics::constant_s();
    EXPECT_NEAR(a.rturn2, deflection_test::outer_turning_point(42.0), 1e-6);
}

// A large loss switched on smoothly on the Coulomb side: on the way out the
// radial kinetic energy of the blended channel falls to 0 where the loss
// rises faster than the Coulomb energy falls.  Just before such a zero the
// dPhi/drho integrand grows like t^(-3/2), and the integration of the
// outgoing branch stalls there without ever stepping beyond it.  That
// branch must count as one that met a negative kinetic energy (a warning, a
// later switching point), not as an angle: the stalled state misses the rest
// of Phi and holds a large part of a divergent dPhi/drho.  The angle is then
// that of two conics joined near the exit turning point (r2 = 22.4 fm at
// l = 100 and E' = 71 MeV; the nuclear potential is negligible there), and
// dPhi/drho stays within a percent when the tolerance is tightened a
// thousandfold.
TEST_F(ScatangleavxTest, OutgoingBranchRunningIntoAZeroOfTheKineticEnergyTakesALaterSwitch)
{
    setup(o16_pb208, 90.0);
    const double l = 100.0;
    const Changes c {-19.0, -2.5, 0.0, 0.0};
    auto conic = [](double e, double lc) {
        const double k = std::sqrt(2.0 * e / physics::centrifugal_coefficient());
        const double a = physics::coulomb_strength() / (2.0 * e);
        const double rho = lc / k;
        struct {
            double a, rho, eps, turning;
        } o {a, rho, std::sqrt(1.0 + (rho / a) * (rho / a)), a + std::hypot(a, rho)};
        return o;
    };
    // the arc from r to infinity
    auto arc = [](auto o, double r) { return std::asin((o.rho * o.rho / (o.a * r) + 1.0) / o.eps) - std::asin(1.0 / o.eps); };
    const auto in = conic(90.0, l), out = conic(90.0 + c.de, l + c.dl);
    const double two_conics = 2.0 * arc(in, in.turning) - arc(in, out.turning) + arc(out, out.turning);

    const Avx a = avx(l, c);
    ASSERT_EQ(a.status, jobs::scatangleavx_ok);
    EXPECT_GE(test_support::count(take_output(), " Warning: diminished accuracy in scatangleavx_s\n"), 1);
    EXPECT_NEAR(a.rturn2, out.turning, 1e-3);
    EXPECT_NEAR(a.theta() * deg, (std::numbers::pi - two_conics) * deg, 2.0) << "two conics";
    ASSERT_TRUE(jobs::angle_usable(a.phi, a.dphi));

    model::rec.vdr.accur = 1e-7;
    const Avx fine = avx(l, c);
    ASSERT_EQ(fine.status, jobs::scatangleavx_ok);
    EXPECT_NEAR(fine.phi, a.phi, 1e-3);
    EXPECT_NEAR(fine.dphi, a.dphi, 1e-2 * std::abs(fine.dphi));
}

// Of passes 1 to 10 of the outgoing branch only whether they meet a zero of
// the radial kinetic energy counts, and one that certainly does is given up
// at once.  The orbit comes out as the full integration of every pass gives
// it (the reference): the same number of failing passes (one warning each),
// the same moved switching point, the same angle, dPhi/drho and exit turning
// point to the last bit, and the same lines of an accepted eleventh pass.
// Orbits that fail 0, 1, several and 11 times, with the switching point
// moving out or (the exit turning point within the circle's reach) staying
// put, in 16O + 208Pb and 58Ni + 208Pb, smooth and step switches.
TEST_F(ScatangleavxTest, GivingUpFailingPassesDecidesAsTheFullIntegration)
{
    struct Case {
        const System* system;
        double ecm, l;
        Changes c;
        double w0, delw;
        int failing;      // passes that meet the zero
        double w0_moved; // the switching point ends beyond this
    };
    const System ni58_pb208 {"58Ni+208Pb", 28, 58, 82, 208};
    const Case cases[] = {
        {&o16_pb208, 90.0, 50.0, {-3.0, 0.0, 0.3, 0.1}, 1.0, 0.5, 0, 1.0},
        {&o16_pb208, 90.0, 36.0, {-6.0, 0.0, 0.3, 0.1}, 1.0, 0.5, 1, 1.2},
        {&o16_pb208, 90.0, 34.0, {-5.0, -1.0, 0.3, 0.1}, 1.0, 0.5, 3, 2.5},
        {&o16_pb208, 90.0, 36.0, {-6.0, -8.0, 0.3, 0.1}, 0.3, 0.5, 8, 0.5},
        {&o16_pb208, 90.0, 40.0, {-8.0, -2.0, 1.0, 1.0}, 1.0, 0.5, 11, 3.5},
        {&o16_pb208, 90.0, 38.0, {-6.0, -5.0, 1.0, 1.0}, 1.0, 0.5, 10, 3.0},
        {&o16_pb208, 90.0, 28.0, {-5.0, -1.0, 0.3, 0.1}, 1.0, 0.5, 11, 1.0},
        {&o16_pb208, 90.0, 300.0, {-5.0}, 0.5, 0.0, 5, 0.5},
        {&ni58_pb208, 258.0, 140.0, {-3.0, 0.0, 0.3, 0.1}, 1.0, 0.5, 0, 1.0},
        {&ni58_pb208, 258.0, 80.0, {-12.0, -8.0, 0.3, 0.1}, 0.3, 0.5, 5, 0.4},
        {&ni58_pb208, 258.0, 60.0, {-4.0, -8.0, 0.3, 0.1}, 1.0, 0.5, 11, 1.0},
    };
    jobs::AvxPath reference;
    reference.give_up_failing_passes = false;
    for (const Case& cs : cases) {
        SCOPED_TRACE(std::string(cs.system->name) + " l = " + std::to_string(cs.l) + " dE = " + std::to_string(cs.c.de));
        setup(*cs.system, cs.ecm);
        take_output();
        const Avx a = avx(cs.l, cs.c, cs.w0, cs.delw);
        const std::string lines = take_output();
        const Avx ref = avx(cs.l, cs.c, cs.w0, cs.delw, reference);
        EXPECT_EQ(take_output(), lines);
        EXPECT_EQ(test_support::count(lines, " Warning: diminished accuracy in scatangleavx_s\n"), cs.failing);
        EXPECT_EQ(lines.find("nn>10") != std::string::npos, cs.failing == 11);
        ASSERT_EQ(a.status, jobs::scatangleavx_ok);
        EXPECT_GT(a.w0, cs.w0_moved);
        EXPECT_EQ(ref.status, a.status);
        EXPECT_EQ(ref.phi, a.phi);
        EXPECT_EQ(ref.dphi, a.dphi);
        EXPECT_EQ(ref.rturn2, a.rturn2);
        EXPECT_EQ(ref.w0, a.w0);
    }
}

// Where the outgoing energy is tiny the exit channel's Coulomb orbit turns
// far out (some 10^5 and 10^10 fm here, about Z_a Z_A e^2/E'): the switching point and the end of
// the outgoing branch are pushed out beyond it.  An outgoing branch whose end
// cannot be reached at a finite r (here through a width of 10^3 in w) has no
// Coulomb exit: status 1, the warning, the outputs not set.  The entrance
// channel is restored in every case.
TEST_F(ScatangleavxTest, CoulombExitFarOutOrNotAtAll)
{
    setup(o16_pb208, 90.0);
    const Channel before = channel();
    for (double de : {-89.99, -90.0 + 1e-7}) {
        SCOPED_TRACE("dE = " + std::to_string(de));
        const Avx far = avx(60.0, {de});
        ASSERT_EQ(far.status, jobs::scatangleavx_ok);
        EXPECT_TRUE(jobs::angle_usable(far.phi, far.dphi));
        // head-on distance of the exit channel, Z_a Z_A e^2/E'
        EXPECT_NEAR(far.rturn2 / (physics::coulomb_strength() / (90.0 + de)), 1.0, 1e-3);
        EXPECT_GT(far.w0, 10.0);
        expect_same(channel(), before);
    }
    take_output();
    const Avx none = avx(60.0, {-10.0}, w0_default, 1e3);
    EXPECT_EQ(none.status, jobs::scatangleavx_failed);
    EXPECT_EQ(none.phi, 0.0);
    EXPECT_EQ(none.w0, w0_default);
    EXPECT_EQ(take_output(), "  Warning: no Coulomb exit in scatangleavx_s\n");
    expect_same(channel(), before);
}

// One entrance part shared by the exit channels of one l gives every
// channel's angle, dPhi/drho, exit turning point, moved w0, status and
// lines exactly as a call of its own: channels with and without losses and
// transfer, one whose outgoing branch meets a zero of the kinetic energy,
// one without a Coulomb exit.
TEST_F(ScatangleavxTest, SharedEntrancePartGivesEveryChannelItsOwnCall)
{
    setup(o16_pb208, 90.0);
    struct ExitCase {
        Changes c;
        double delw;
    };
    const ExitCase exits[] = {{{}, delw_default},
                              {{-10.0, -5.0, 0.0, 0.0}, delw_default},
                              {{-15.0, -8.0, 2.0, 1.0}, delw_default},
                              {{-0.01, -0.005, 0.0, 0.0}, 0.1},
                              {{-60.0, -20.0, 0.0, 0.0}, delw_default},
                              {{-10.0}, 1e3},
                              {{-89.99}, delw_default}};
    for (double l : {20.0, 50.0, 80.0}) {
        jobs::OrbitEntrance entrance(l);
        for (int pass = 1; pass <= 2; ++pass) {
            for (const ExitCase& x : exits) {
                SCOPED_TRACE("l = " + std::to_string(l) + ", dE = " + std::to_string(x.c.de) + ", pass " +
                             std::to_string(pass));
                const Avx own = avx(l, x.c, w0_default, x.delw);
                const std::string own_lines = take_output();
                const Avx shared = avx(entrance, x.c, w0_default, x.delw);
                EXPECT_EQ(take_output(), own_lines);
                expect_same_angle(shared, own);
            }
        }
    }
}

// An entrance part kept while its context changes (the energy, the
// partners, the potential's radius, the accuracy) is worked out anew for
// the new one: the call gives what a call of its own gives there, not the
// orbit of the context it was first used in.
TEST_F(ScatangleavxTest, SharedEntrancePartFollowsAChangeOfItsContext)
{
    struct ContextCase {
        const char* what;
        System system;
        double ecm, vdr, accur;
    };
    const ContextCase cases[] = {{"energy", o16_pb208, 95.0, 0.0, accuracy},
                                 {"partners", ca40_ca40, 90.0, 0.0, accuracy},
                                 {"potential radius", o16_pb208, 90.0, 0.3, accuracy},
                                 {"accuracy", o16_pb208, 90.0, 0.0, 1e-6}};
    const Changes loss {-10.0, -5.0, 0.0, 0.0};
    constexpr double l = 50.0;
    for (const ContextCase& c : cases) {
        SCOPED_TRACE(c.what);
        setup(o16_pb208, 90.0);
        jobs::OrbitEntrance entrance(l);
        const Avx first = avx(entrance, loss);
        ASSERT_EQ(first.status, jobs::scatangleavx_ok);
        setup(c.system, c.ecm, c.vdr);
        model::rec.vdr.accur = c.accur;
        const Avx own = avx(l, loss);
        ASSERT_EQ(own.status, jobs::scatangleavx_ok);
        EXPECT_NE(own.phi, first.phi) << "the change must move the angle";
        expect_same_angle(avx(entrance, loss), own);
    }
    EXPECT_EQ(take_output(), "");
}

// The exit channel is open when the energy after the loss and all four
// fragment numbers are positive; anything else, NaN included, is closed and
// the angle is not to be computed.
TEST_F(ScatangleavxTest, ExitChannelCheck)
{
    setup(o16_pb208, 90.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double de, da, dz;
        bool open;
    };
    const Case cases[] = {
        {"no change", 0.0, 0.0, 0.0, true},
        {"deep loss", -89.9, 3.0, 1.0, true},
        {"all energy lost", -90.0, 0.0, 0.0, false},
        {"more than all", -120.0, 0.0, 0.0, false},
        {"projectile charge gone", -10.0, -8.0, -8.0, false},
        {"projectile mass gone", -10.0, -16.0, -7.0, false},
        {"target charge gone", -10.0, 90.0, 82.0, false},
        {"target mass gone", -10.0, 208.0, 70.0, false},
        {"negative target charge", -10.0, 100.0, 83.0, false},
        {"energy NaN", nan, 0.0, 0.0, false},
        {"mass NaN", -10.0, nan, 0.0, false},
        {"charge NaN", -10.0, 0.0, nan, false},
    };
    for (const Case& c : cases) EXPECT_EQ(jobs::exit_channel_open(c.de, c.da, c.dz), c.open) << c.name;
    // Called anyway without an exit energy, the routine itself refuses.
    Avx a = avx(40.0, {-90.0});
    EXPECT_EQ(a.status, jobs::scatangleavx_failed);
    EXPECT_EQ(test_support::count(take_output(), " Error in turnp in scatangleav\n"), 1);
    EXPECT_FALSE(jobs::angle_usable(NAN, 0.0));
    EXPECT_FALSE(jobs::angle_usable(0.0, INFINITY));
    EXPECT_TRUE(jobs::angle_usable(2.0, -0.1));
}

} // namespace
