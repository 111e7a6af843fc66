// The far incoming leg of a capture trajectory in closed form, held against
// the coupled equations of motion integrated from the same start at rest
// (tightly), for fast and slow modes, damped giant resonances, one nucleus
// held still, and against the Rutherford orbit's own closed forms; and the
// capture search that starts its trajectories through it, against the same
// search integrating every trajectory from its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "numlib/ode.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "reaction/capture.hpp"
#include "reaction/coulomb_leg.hpp"
#include "reaction/funcap.hpp"
#include "reaction/qvaletc.hpp"
#include "reaction_support.hpp"
#include "runtime/clock.hpp"

namespace {

using reaction_test::ReactionTest;
namespace rx = reaction;
using State = std::array<double, rx::capture_state_size>;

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
        energy(s.e);
        double rmin = 0, ala = 0, smin = 0, alcapt = 0, ecapt = 0, phid = 0, theta = 0;
        rx::ComponentArray amp2 {};
        rx::CouplingArray rdur {};
        model::ModeArray almode {}, emode {};
        int status = -1;
        std::string out;
        rt::capture_stdout(&out);
        rx::capture_s(s.ipoint, rx::capture_search, 20.0, 12.0, 0.0, rmin, ala, smin, alcapt, ecapt, amp2, phid,
                      rdur, theta, almode, emode, 1, 1, 0, s.inelas, status);
        rt::capture_stdout(nullptr);
        EXPECT_NE(status, rx::capture_error) << out;
        return status == rx::capture_ok ? alcapt : -ecapt;
    }

private:
    StoppedClock clock_;
};

// The start at rest at w0 on the orbit, as the search starts a trajectory.
State start_at_rest(const rx::RutherfordOrbit& o, double kk, double w0)
{
    State y {};
    const double r = o.r(w0);
    y[0] = y[5] = o.t(w0);
    y[1] = y[6] = r;
    y[2] = y[7] = -std::sqrt(2.0 * (o.e - physics::coulomb_strength() / r) / kk - (o.al / r) * (o.al / r));
    y[3] = y[8] = o.phi(w0);
    y[4] = y[9] = o.al;
    return y;
}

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
    search(s, 1.0e-4);
    auto& loc = rx::captureloc();
    loc.ifinal = 0;
    loc.iin = 0;
    loc.al = s.al;
    const double zz = physics::coulomb_strength(), kk = model::rec.constant.hb2amu / loc.redmas;
    loc.hbarv = std::sqrt(2.0 * s.e * kk);
    const rx::RutherfordOrbit orbit(zz, s.e, s.al, loc.hbarv);
    const double r0 = std::sqrt(zz / loc.hbarv / 1.0e-6) / 10.0;
    const double w0 = -std::acosh((r0 / orbit.a - 1.0) / orbit.eps);
    double w1 = w0;
    while (rx::beyond_nuclear_reach(orbit.r(w1 + 0.2))) w1 += 0.2;
    ASSERT_GT(w1 - w0, 1.0) << "a leg of some length";

    State ode = start_at_rest(orbit, kk, w0);
    State leg = ode;
    const int nmo = loc.nmax - loc.nmin + 1;
    const int neq = rx::capture_neq_without_amplitudes(nmo);
    std::array<double, nag::d02bbf_work_per_equation * rx::capture_state_size> work {};
    double w = w0, tol = 1e-11;
    int ifail = nag::hard;
    nag::d02bbf(w, w1, neq, std::span<double>(ode), tol, nag::d02bbf_mixed, rx::funcap, [](double& xs) { xs += 100.0; },
                std::span<double>(work), ifail);
    rx::coulomb_leg(orbit, kk, w0, w1, leg.data());

    // The modes, block by block and multipolarity by multipolarity: the
    // largest deviation of a component relative to the largest component of
    // its mode.
    double largest_mode = 0.0, mode_deviation = 0.0;
    for (int b = 0; b < 2 * nmo; ++b) {
        for (const auto& [first, last] : {std::pair {1, 6}, std::pair {7, 14}}) {
            double scale = 0.0;
            for (int k = first; k <= last; ++k) scale = std::max(scale, std::abs(ode[16 + 14 * b + k - 1]));
            largest_mode = std::max(largest_mode, scale);
            for (int k = first; k <= last; ++k) {
                const int slot = 16 + 14 * b + k - 1;
                if (scale > 0.0) mode_deviation = std::max(mode_deviation, std::abs(leg[slot] - ode[slot]) / scale);
                else EXPECT_EQ(leg[slot], 0.0) << "a mode held still or absent, block " << b << " slot " << k;
            }
        }
    }
    EXPECT_GT(largest_mode, 0.0) << "the modes move";
    EXPECT_LT(mode_deviation, s.mode_tolerance);
    // The coupled orbit: its point (t, r, phi), angular momentum and radial
    // wave number.
    auto deviation = [&](int k) { return std::abs(leg[k] - ode[k]) / std::abs(ode[k]); };
    for (int k : {0, 1, 3}) EXPECT_LT(deviation(k), 1e-7) << "slot " << k + 1;
    EXPECT_LT(deviation(2), 3e-8) << "radial wave number";
    EXPECT_LT(deviation(4), 1e-10) << "angular momentum";
    // The reference orbit: the Rutherford orbit, which the integration
    // follows to its tolerance.
    for (int k = 5; k < 10; ++k) EXPECT_LT(deviation(k), 1e-9) << "slot " << k + 1;
    EXPECT_DOUBLE_EQ(leg[6], orbit.a * (orbit.eps * std::cosh(w1) + 1.0));
    EXPECT_EQ(leg[9], s.al);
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


// The capture search through the closed form against the same search with
// every trajectory integrated from its start at rest, for slow and fast
// modes near, below and above the barrier: the capture angular momentum
// within the search's own resolution, 5 max(l, 10) acc, and below the
// barrier the capture energy within acc of itself.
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

} // namespace
