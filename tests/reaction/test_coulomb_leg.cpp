// The far incoming leg of a capture trajectory in closed form, held against
// the coupled equations of motion integrated from the same start at rest
// (tightly), for fast and slow modes, damped giant resonances, one nucleus
// held still, under-, critically and overdamped modes, and against the
// Rutherford orbit's own closed forms; the capture search that starts its
// trajectories through it, against the same search integrating every
// trajectory from its start; and where those trajectories start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "numlib/ode.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/coulomb_orbit.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "reaction/capture.hpp"
#include "reaction/capture_state.hpp"
#include "reaction/coulomb_leg.hpp"
#include "reaction/funcap.hpp"
#include "reaction/qvaletc.hpp"
#include "reaction_support.hpp"
#include "runtime/clock.hpp"

namespace {

using reaction_test::ReactionTest;
namespace rx = reaction;
using State = std::array<double, rx::capture_state_size>;
using S = rx::StateSlot;

class StoppedClock final : public rt::Clock {
public:
    double cpu_seconds() override { return 3.0; }
    std::tm local_time() override { return {}; }
};

struct System {
    const char* name;
    int za, aa, zaa, aaa;
    int inelas;     // inelastic option
    int ipoint;     // nuclei whose modes move
    double e;       // E_cm [MeV]
    double al;      // l of the leg [hbar]
    double mode_tolerance; // of the modes' components, relative to the largest of their mode
    // A system without an s-wave barrier (238U + 238U): the search starts,
    // as the program starts it there, at the l whose turning point is the
    // sum of the radii.
    bool without_barrier {false};
};

// The span of a leg: its orbit, hbar^2/(amu times the reduced mass number)
// and its ends in w.
struct LegSpan {
    physics::Coulomb orbit;
    double kk {0.0};
    double w0 {0.0}, w1 {0.0};
};

std::string name_of(const testing::TestParamInfo<System>& info) { return info.param.name; }

class CoulombLegTest : public ReactionTest, public testing::WithParamInterface<System> {
protected:
    void SetUp() override
    {
        ReactionTest::SetUp();
        rx::reset_captureloc();
        rt::set_clock(&clock_);
    }
    void TearDown() override
    {
        rx::reset_captureloc();
        rt::set_clock(nullptr);
        ReactionTest::TearDown();
    }

    // The reaction at its energy and one capture search, which leaves the
    // search's record set up as for its trajectories.
    double search(const System& s, double acc)
    {
        partners(s.za, s.aa, s.zaa, s.aaa);
        model::rec.vdr.accur = acc;
        EXPECT_EQ(run(reaction::qopt_fermi, 0, s.inelas), reaction::qvaletc_ok);
        double al0 = 20.0, rdel = 12.0;
        if (s.without_barrier) {
            auto& r = model::rec;
            r.ecm.ecm = s.e;
            physics::constant_s();
            int st = physics::constants_current;
            physics::ebar_s(r.capt.ebar, r.capt.rbar, st);
            EXPECT_EQ(st, physics::ebar_no_barrier);
            rdel = r.parm.rsum;
            st = physics::constants_current;
            al0 = physics::alofr(rdel, st);
            EXPECT_EQ(st, physics::alofr_normal);
        } else {
            energy(s.e);
        }
        double rmin = 0, ala = 0, smin = 0, alcapt = 0, ecapt = 0, phid = 0, theta = 0;
        rx::ComponentArray amp2 {};
        rx::CouplingArray rdur {};
        model::ModeArray almode {}, emode {};
        int status = -1;
        std::string out;
        rt::capture_stdout(&out);
        rx::capture_s(s.ipoint, rx::capture_search, al0, rdel, 0.0, rmin, ala, smin, alcapt, ecapt, amp2, phid,
                      rdur, theta, almode, emode, 1, 1, 0, s.inelas, status);
        rt::capture_stdout(nullptr);
        EXPECT_NE(status, rx::capture_error) << out;
        return status == rx::capture_ok ? alcapt : -ecapt;
    }

    // The reaction of s set up by a search at 1e-4, and the leg of the
    // trajectory of l = s.al from the start distance of accuracy 1e-6.
    LegSpan leg_of(const System& s);

private:
    StoppedClock clock_;
};

// The start at rest at w0 on the orbit, as the search starts a trajectory.
State start_at_rest(const physics::Coulomb& o, double kk, double w0)
{
    State y {};
    const double r = o.r(w0);
    y[S::t] = y[S::t_u] = o.t(w0);
    y[S::r] = y[S::r_u] = r;
    y[S::kr] = y[S::kr_u] = -std::sqrt(2.0 * (o.e - physics::coulomb_strength() / r) / kk - (o.l / r) * (o.l / r));
    y[S::phi] = y[S::phi_u] = o.phi(w0);
    y[S::l] = y[S::l_u] = o.l;
    return y;
}

// The leg of a trajectory of l = captureloc().al at energy e from the start
// distance of accuracy acc to the last step of w before the nuclear reach.
LegSpan leg_span(double e, double acc)
{
    auto& loc = rx::captureloc();
    const double zz = physics::coulomb_strength(), kk = model::rec.constant.hb2amu / loc.redmas;
    loc.hbarv = std::sqrt(2.0 * e * kk);
    LegSpan span {physics::coulomb_orbit(loc.al, e, zz, loc.hbarv), kk};
    const double r0 = std::sqrt(zz / loc.hbarv / acc) / 10.0;
    span.w0 = -std::acosh((r0 / span.orbit.a - 1.0) / span.orbit.eps);
    span.w1 = span.w0;
    while (rx::beyond_nuclear_reach(span.orbit.r(span.w1 + 0.2))) span.w1 += 0.2;
    return span;
}

LegSpan CoulombLegTest::leg_of(const System& s)
{
    search(s, 1.0e-4);
    auto& loc = rx::captureloc();
    loc.ifinal = 0;
    loc.iin = 0;
    loc.al = s.al;
    return leg_span(s.e, 1.0e-6);
}

// The equations of motion integrated tightly (tolerance 1e-11) from w0 to w.
State integrated_to(State y, double w0, double w)
{
    const int neq = rx::captureloc().layout().size(false);
    std::array<double, nag::d02bbf_work_per_equation * rx::capture_state_size> work {};
    double x = w0, tol = 1e-11;
    int ifail = nag::hard;
    nag::d02bbf(x, w, neq, std::span<double>(y), tol, nag::d02bbf_mixed, rx::funcap, [](double& xs) { xs += 100.0; },
                std::span<double>(work), ifail);
    return y;
}

// How far the leg's state lies from the integrated one.
struct Deviations {
    double largest_mode {0.0}; // the largest component of a mode
    // The largest deviation of a mode's component relative to the largest
    // component of its mode (block by block and multipolarity by
    // multipolarity).
    double mode {0.0};
    double point {0.0};  // of the coupled orbit's t, r and phi, relative
    double radial {0.0}; // of its radial wave number, relative
    double l {0.0};      // of its angular momentum, relative
};
Deviations deviations(const State& leg, const State& ode)
{
    using M = rx::ModeSlot;
    const rx::StateLayout layout = rx::captureloc().layout();
    Deviations d;
    for (int b = 0; b < layout.blocks(); ++b) {
        const rx::ModeBlock of_leg = layout.mode_block(leg.data(), b), of_ode = layout.mode_block(ode.data(), b);
        for (int lambda : {rx::quadrupole, rx::octupole}) {
            // The coordinates and momenta of the mode's components.
            const int first = M::q(M::first(lambda)), end = M::q(M::end(lambda));
            double scale = 0.0;
            for (int k = first; k < end; ++k) scale = std::max(scale, std::abs(of_ode[k]));
            d.largest_mode = std::max(d.largest_mode, scale);
            for (int k = first; k < end; ++k) {
                if (scale > 0.0) d.mode = std::max(d.mode, std::abs(of_leg[k] - of_ode[k]) / scale);
                else EXPECT_EQ(of_leg[k], 0.0) << "a mode held still or absent, block " << b << " slot " << k;
            }
        }
    }
    auto relative = [&](int k) { return std::abs(leg[k] - ode[k]) / std::abs(ode[k]); };
    for (int k : {S::t, S::r, S::phi}) d.point = std::max(d.point, relative(k));
    d.radial = relative(S::kr);
    d.l = relative(S::l);
    return d;
}

constexpr double unbounded = std::numeric_limits<double>::infinity();

// From the start distance of accuracy 1e-6 to the last step before the
// nuclear reach, the closed form gives the modes of the equations of motion
// integrated with a tolerance of 1e-11 within what it leaves out: the
// friction of the low-lying modes, proportional to their vibrational energy
// (largest for the soft uranium 2+, some 7e-6 of its mode's largest
// component; at most 1.4e-6 elsewhere), and the shift of the coupled orbit
// by the forces of the deformations, of second order (its point within
// 1e-7, its radial wave number within 3e-8); the angular momentum the modes
// take, and the reference orbit, to the integration's tolerance.
TEST_P(CoulombLegTest, CarriesTheStateAsTheEquationsOfMotion)
{
    const System& s = GetParam();
    const LegSpan span = leg_of(s);
    ASSERT_GT(span.w1 - span.w0, 1.0) << "a leg of some length";

    const State start = start_at_rest(span.orbit, span.kk, span.w0);
    const State ode = integrated_to(start, span.w0, span.w1);
    State leg = start;
    EXPECT_EQ(rx::coulomb_leg(span.orbit, span.kk, span.w0, span.w1, unbounded, leg.data()), span.w1);

    const Deviations d = deviations(leg, ode);
    EXPECT_GT(d.largest_mode, 0.0) << "the modes move";
    EXPECT_LT(d.mode, s.mode_tolerance);
    EXPECT_LT(d.point, 1e-7) << "the coupled orbit's t, r and phi";
    EXPECT_LT(d.radial, 3e-8) << "radial wave number";
    EXPECT_LT(d.l, 1e-10) << "angular momentum";
    // The reference orbit: the Rutherford orbit, which the integration
    // follows to its tolerance.
    for (int k = S::t_u; k <= S::l_u; ++k)
        EXPECT_LT(std::abs(leg[k] - ode[k]) / std::abs(ode[k]), 1e-9) << "slot " << k;
    EXPECT_DOUBLE_EQ(leg[S::r_u], span.orbit.a * (span.orbit.eps * std::cosh(span.w1) + 1.0));
    EXPECT_EQ(leg[S::l_u], s.al);
}

const System systems[] = {
    // 16O + 208Pb: fast low-lying modes (2.6 to 6.9 MeV).
    {"O16_Pb208_fast", 8, 16, 82, 208, reaction::inel_low, rx::capture_both_nuclei, 90.0, 40.0, 1e-7},
    // 48Ca + 238U: the uranium 2+ at 0.045 MeV, far slower than the coupling.
    {"Ca48_U238_slow", 20, 48, 92, 238, reaction::inel_low, rx::capture_both_nuclei, 205.0, 60.0, 2e-5},
    // 16O + 154Sm with the giant resonances, damped by their widths.
    {"O16_Sm154_giant", 8, 16, 62, 154, reaction::inel_both, rx::capture_both_nuclei, 62.0, 15.0, 3e-6},
    // 58Ni + 208Pb with the target held still.
    {"Ni58_Pb208_projectile", 28, 58, 82, 208, reaction::inel_low, rx::capture_projectile_only, 258.0, 70.0, 5e-6},
};

INSTANTIATE_TEST_SUITE_P(Systems, CoulombLegTest, testing::ValuesIn(systems), name_of);

class CoulombLegQuadratureTest : public CoulombLegTest {};

// The leg's own quadrature, for every kind of damping it solves in closed
// form: the low-lying modes with a linear friction of a fraction of the
// critical one (under-, critically and overdamped), so that the leg leaves
// no friction out, and with the Coulomb couplings weakened a hundredfold
// (charge radii a tenth), so that the shift of the orbit, of second order in
// them, falls below 1e-11.  What remains is the quadrature of the Duhamel
// integrals, held to 1e-9 of each mode's largest component (pieces of 0.2
// in w: at most 6.3e-10; pieces of 0.22 or 0.25 in w: 1.3e-9 and 2.8e-9 at
// 1.5 times critical damping).  At critical damping the two roots of the
// response coincide: the leg takes them a little apart, and the difference
// of their integrals keeps its digits (with roots 1e-9 omega0 apart, only
// to 1e-6).
TEST_F(CoulombLegQuadratureTest, HoldsTheModesForEveryDamping)
{
    struct Case {
        System system;
        double dampf; // friction over the critical one
    };
    const Case cases[] = {
        {systems[0], 0.5}, {systems[0], 1.0}, {systems[0], 1.5},
        {systems[1], 0.5}, {systems[1], 1.0}, {systems[1], 1.5},
        {systems[3], 0.5}, {systems[3], 1.0}, {systems[3], 1.5},
    };
    auto& loc = rx::captureloc();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system.name) + " at " + std::to_string(c.dampf) + " of critical damping");
        const LegSpan span = leg_of(c.system);
        loc.gamma = 0.0;
        loc.sdamp = 1.0; // a linear friction: dampf times the critical
        loc.dampf = c.dampf;
        loc.rca /= 10.0;
        loc.rcaa /= 10.0;
        const State start = start_at_rest(span.orbit, span.kk, span.w0);
        State leg = start;
        EXPECT_EQ(rx::coulomb_leg(span.orbit, span.kk, span.w0, span.w1, unbounded, leg.data()), span.w1);
        const Deviations d = deviations(leg, integrated_to(start, span.w0, span.w1));
        EXPECT_GT(d.largest_mode, 0.0) << "the modes move";
        EXPECT_LT(d.mode, 1e-9);
    }
}


// The capture search through the closed form against the same search with
// every trajectory integrated from its start at rest, for slow and fast
// modes near, below and above the barrier, and for the strongest coupling:
// the capture angular momentum within the search's own resolution,
// 5 max(l, 10) acc, and below the barrier the capture energy within acc of
// itself.
struct SearchCase {
    const char* name;
    System system;
    double acc;
};

class CoulombLegSearchTest : public CoulombLegTest {};


TEST_F(CoulombLegSearchTest, GivesTheSearchOfTrajectoriesIntegratedFromTheirStart)
{
    const SearchCase cases[] = {
        {"Ca48_U238_above", {"", 20, 48, 92, 238, reaction::inel_low, 0, 205.0, 0, 0}, 1e-4},
        {"Ca48_U238_above_1e-5", {"", 20, 48, 92, 238, reaction::inel_low, 0, 205.0, 0, 0}, 1e-5},
        {"Ca48_U238_below", {"", 20, 48, 92, 238, reaction::inel_low, 0, 190.0, 0, 0}, 1e-4},
        {"O16_Sm154_near", {"", 8, 16, 62, 154, reaction::inel_low, 0, 62.0, 0, 0}, 1e-4},
        {"O16_Sm154_below", {"", 8, 16, 62, 154, reaction::inel_low, 0, 58.0, 0, 0}, 1e-5},
        {"O16_Pb208_near", {"", 8, 16, 82, 208, reaction::inel_low, 0, 76.0, 0, 0}, 1e-5},
        {"Ni58_Pb208_below", {"", 28, 58, 82, 208, reaction::inel_low, 0, 240.0, 0, 0}, 1e-4},
        // The strongest Coulomb coupling, without an s-wave barrier, just
        // above the energy where capture sets in.
        {"U238_U238_near_1e-5", {"", 92, 238, 92, 238, reaction::inel_low, 0, 794.37, 0, 0, true}, 1e-5},
        {"U238_U238_near_1e-6", {"", 92, 238, 92, 238, reaction::inel_low, 0, 794.37, 0, 0, true}, 1e-6},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        rx::capture_start().closed_form_leg = true;
        const double through_leg = search(c.system, c.acc);
        rx::capture_start().closed_form_leg = false;
        const double integrated = search(c.system, c.acc);
        ASSERT_EQ(through_leg > 0.0, integrated > 0.0) << "both above or both below the capture energy";
        if (integrated > 0.0)
            EXPECT_NEAR(through_leg, integrated, 5.0 * std::max(integrated, 10.0) * c.acc);
        else
            EXPECT_NEAR(through_leg, integrated, c.acc * std::abs(integrated));
    }
}

// Where the closed form would leave out more than it is allowed, it ends
// earlier.  238U + 238U has the strongest Coulomb coupling: over the whole
// leg from the start of accuracy 1e-6 the friction of the soft 2+ states
// (proportional to their vibrational energy), which the closed form leaves
// out, changes them by some 7e-5 (the capture angular momentum by 1.5e-5).
// Given a tolerance, the leg ends where what it leaves out stays within it,
// and its state there agrees with the equations of motion within it (within
// 0.3 to 0.4 of it, measured at 1e-4, 1e-5 and 1e-6); given none, the state
// at the start stays as it is.  A system of fast modes, which
// leaves out little, keeps the whole leg at 1e-6.
class CoulombLegBoundTest : public CoulombLegTest {};

TEST_F(CoulombLegBoundTest, EndsBeforeWhatItLeavesOutExceedsTheTolerance)
{
    const System uranium {"", 92, 238, 92, 238, reaction::inel_low, rx::capture_both_nuclei, 794.37, 81.4, 0, true};
    const LegSpan span = leg_of(uranium);
    const State start = start_at_rest(span.orbit, span.kk, span.w0);

    State leg = start;
    EXPECT_EQ(rx::coulomb_leg(span.orbit, span.kk, span.w0, span.w1, unbounded, leg.data()), span.w1);
    EXPECT_GT(deviations(leg, integrated_to(start, span.w0, span.w1)).mode, 3e-5) << "what is left out unbounded";

    double last = span.w1;
    for (double tolerance : {1e-4, 1e-5, 1e-6}) {
        SCOPED_TRACE(tolerance);
        leg = start;
        const double wend = rx::coulomb_leg(span.orbit, span.kk, span.w0, span.w1, tolerance, leg.data());
        EXPECT_LE(wend, last) << "a finer tolerance ends no later";
        EXPECT_GT(wend - span.w0, 1.0) << "a leg of some length";
        last = wend;
        const Deviations d = deviations(leg, integrated_to(start, span.w0, wend));
        EXPECT_LT(d.mode, tolerance);
        EXPECT_LT(d.point, tolerance) << "the coupled orbit's t, r and phi";
        EXPECT_LT(d.radial, tolerance) << "radial wave number";
        EXPECT_LT(d.l, tolerance) << "angular momentum";
    }
    EXPECT_LT(last, span.w1 - 1.0) << "ends well before the nuclear reach";

    leg = start;
    EXPECT_EQ(rx::coulomb_leg(span.orbit, span.kk, span.w0, span.w1, 0.0, leg.data()), span.w0);
    EXPECT_EQ(leg, start) << "no leg at all";

    const System oxygen {"", 8, 16, 82, 208, reaction::inel_low, rx::capture_both_nuclei, 90.0, 40.0, 0};
    const LegSpan fast = leg_of(oxygen);
    leg = start_at_rest(fast.orbit, fast.kk, fast.w0);
    EXPECT_EQ(rx::coulomb_leg(fast.orbit, fast.kk, fast.w0, fast.w1, 1e-6, leg.data()), fast.w1);
}

// Every trajectory of a search starts at rest on its Rutherford orbit (r =
// a (eps cosh w + 1), a = Z_a Z_A e^2/(2 E), eps = sqrt(1 + (l/eta)^2), eta
// the Sommerfeld parameter) at the first step of w, a multiple of 0.2, that
// lies at or beyond r0 = sqrt(eta/acc)/10 fm, so far out that starting
// further out changes the trajectory by less than the accuracy; where the
// whole orbit lies beyond r0 (low energies, coarse accuracies), one step
// before its turning point.  16O + 208Pb near and below its barrier,
// 48Ca + 238U at 1e-6 (r0 some 600 fm), and 16O + 208Pb below its barrier
// at 0.01 (r0 some 7 fm, inside the turning point).
class CaptureStartTest : public CoulombLegTest {};

TEST_F(CaptureStartTest, TrajectoriesStartAtTheFirstStepOfWBeyondTheStartDistance)
{
    const struct {
        System system;
        double acc;
        bool beyond_turning_point;
    } cases[] = {
        {{"O16_Pb208_90", 8, 16, 82, 208, reaction::inel_low, 0, 90.0, 0, 0}, 1e-4, false},
        {{"O16_Pb208_72", 8, 16, 82, 208, reaction::inel_low, 0, 72.0, 0, 0}, 1e-5, false},
        {{"Ca48_U238_205", 20, 48, 92, 238, reaction::inel_low, 0, 205.0, 0, 0}, 1e-6, false},
        {{"O16_Pb208_70_coarse", 8, 16, 82, 208, reaction::inel_low, 0, 70.0, 0, 0}, 1e-2, true},
    };
    constexpr double step = 0.2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system.name);
        search(c.system, c.acc);
        const rx::CaptureCounts& counts = rx::capture_counts();
        ASSERT_GT(counts.trajectories, 1);
        const double zz = c.system.za * c.system.zaa * model::rec.constant.e2;
        for (long j = 0; j < std::min<long>(counts.trajectories, rx::CaptureCounts::traced); ++j) {
            const rx::CaptureStep& tr = counts.trace[j];
            SCOPED_TRACE("trajectory of l = " + std::to_string(tr.al));
            const double hbarv =
                std::sqrt(2.0 * tr.ecm1 * model::rec.constant.hb2amu / rx::captureloc().redmas);
            const double eta = zz / hbarv, a = zz / (2.0 * tr.ecm1);
            const double eps = std::sqrt(1.0 + (tr.al / eta) * (tr.al / eta));
            auto r = [&](double w) { return a * (eps * std::cosh(w) + 1.0); };
            const double r0 = std::sqrt(eta / c.acc) / 10.0;
            const double w = -std::acosh((tr.rinit / a - 1.0) / eps);
            EXPECT_NEAR(w / step, std::round(w / step), 1e-6) << "a step of w";
            EXPECT_EQ(a * (eps + 1.0) > r0, c.beyond_turning_point) << "the turning point";
            if (c.beyond_turning_point) {
                EXPECT_NEAR(w, -step, 1e-9);
            } else {
                EXPECT_GE(tr.rinit, r0 * (1.0 - 1e-12)) << "at or beyond r0";
                EXPECT_LT(r(w + step), r0) << "the first such step";
            }
        }
    }
}

} // namespace
