// Coupled trajectories and the capture search, checked against the Rutherford
// orbit, conservation laws, an independent quadrature of the deflection
// integral and the classical capture limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>

#include "numlib/ode.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "reaction/capture.hpp"
#include "reaction/capture_search.hpp"
#include "reaction/capture_state.hpp"
#include "reaction/qvaletc.hpp"
#include "reaction_support.hpp"
#include "runtime/clock.hpp"

namespace {

using reaction_test::ReactionTest;
namespace rx = reaction;
using S = rx::StateSlot;

class StoppedClock final : public rt::Clock {
public:
    double cpu_seconds() override { return 3.0; }
    std::tm local_time() override { return {}; }
};

// Outputs of one capture_s call.
struct Result {
    double rmin {-7.0}, ala {-7.0}, smin {-7.0}, alcapt {-7.0}, ecapt {-7.0}, phid {-7.0}, theta {-7.0};
    rx::ComponentArray amp2 {};
    rx::CouplingArray rdur {};
    model::ModeArray almode {}, emode {};
    int status {-7};
};

class CaptureTest : public ReactionTest {
protected:
    void SetUp() override
    {
        ReactionTest::SetUp();
        rx::reset_captureloc();
        rt::set_clock(&clock_);
        partners(8, 16, 82, 208);
        model::rec.vdr.accur = 1.0e-4;
        ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_low), reaction::qvaletc_ok);
        energy(80.0);
    }
    void TearDown() override
    {
        rt::set_clock(nullptr);
        ReactionTest::TearDown();
    }

    // Every collective mode absent: the trajectory feels only the potential.
    static void no_modes()
    {
        model::rec.cd.c23.fill(100000.0);
        model::rec.cd.d23.fill(100000.0);
    }

    Result call(int mode, double al0, double rdel, double rsingle, int inelas = reaction::inel_low, int icall = 1,
                int ipass = 1, int ipoint = rx::capture_both_nuclei)
    {
        Result o;
        capture_out_.clear();
        rt::capture_stdout(&capture_out_);
        rx::capture_s(ipoint, mode, al0, rdel, rsingle, o.rmin, o.ala, o.smin, o.alcapt, o.ecapt,
                      o.amp2, o.phid, o.rdur, o.theta, o.almode, o.emode, icall, ipass, 0, inelas, o.status);
        lines = reaction_test::split_lines(capture_out_);
        return o;
    }

    bool printed(const std::string& text) const
    {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    StoppedClock clock_;
    std::string capture_out_;
};

double coulomb() { return physics::coulomb_strength(); }

// Without modes and without the nuclear potential the coupled equations
// reduce to the Rutherford orbit r = a(eps cosh w + 1),
// t = (a/hbar v)(eps sinh w + w), with constant l.
TEST_F(CaptureTest, WithoutModesTheOrbitIsRutherfords)
{
    no_modes();
    model::rec.parm.vdepth = 0.0;
    auto& loc = rx::captureloc();
    rx::set_capture_options();
    loc.redmas = 16.0 * 208.0 / 224.0;
    loc.nmin = loc.nmax = 1;
    loc.y20 = 0.3;
    loc.y22 = 0.4;
    loc.y31 = 0.3;
    loc.y33 = 0.4;
    loc.rigmoma = loc.rigmomaa = 1.0;
    const double e = 80.0, kk = model::rec.constant.hb2amu / loc.redmas;
    for (const double l : {0.0, 20.0, 60.0}) {
        loc.hbarv = std::sqrt(2.0 * e * kk);
        const double eta = coulomb() / loc.hbarv, eps = std::sqrt(1.0 + (l / eta) * (l / eta));
        const double a = coulomb() / (2.0 * e), se = std::sqrt(eps * eps - 1.0);
        auto r_of = [&](double w) { return a * (eps * std::cosh(w) + 1.0); };
        auto t_of = [&](double w) { return a / loc.hbarv * (eps * std::sinh(w) + w); };
        auto phi_of = [&](double w) {
            return std::asin(std::sinh(w) * se / (eps * std::cosh(w) + 1.0)) + std::asin(se / eps);
        };
        double w = -3.0;
        std::array<double, rx::capture_state_size> y {};
        const double r0 = r_of(w);
        const double kr = -std::sqrt(2.0 * (e - coulomb() / r0) / kk - (l / r0) * (l / r0));
        y[S::t] = y[S::t_u] = t_of(w);
        y[S::r] = y[S::r_u] = r0;
        y[S::kr] = y[S::kr_u] = kr;
        y[S::phi] = y[S::phi_u] = phi_of(w);
        y[S::l] = y[S::l_u] = l;
        loc.rmin = loc.smin = 1000.0;
        std::array<double, 7 * rx::capture_state_size> work {};
        double tol = 1.0e-9;
        int ifail = nag::hard;
        nag::d02bbf(w, 3.0, rx::capture_neq_without_amplitudes(1), std::span<double>(y), tol, nag::d02bbf_mixed, rx::funcap,
                    [](double& xs) { xs += 100.0; }, std::span<double>(work), ifail);
        EXPECT_NEAR(y[S::r], r_of(3.0), 1e-5 * r_of(3.0)) << "l = " << l;
        EXPECT_NEAR(y[S::t], t_of(3.0), 1e-5 * std::abs(t_of(3.0))) << "l = " << l;
        EXPECT_NEAR(y[S::phi], phi_of(3.0), 1e-6) << "l = " << l;
        EXPECT_EQ(y[S::l], l) << "l = " << l;
        EXPECT_NEAR(loc.rmin, a * (eps + 1.0), 1e-3) << "closest approach, l = " << l;
    }
}

// A single trajectory far outside the nuclear range: Rutherford deflection
// 2 asin(1/eps) and the angular momentum it started with.
TEST_F(CaptureTest, FarTrajectoryHasTheRutherfordDeflection)
{
    no_modes();
    rx::set_capture_options();
    const double r = 60.0;
    const Result o = call(rx::capture_single, 0.0, 12.0, r);
    ASSERT_EQ(o.status, rx::capture_ok);
    int st = physics::constants_current;
    const double l = physics::alofr(r, st);
    const double kk = physics::centrifugal_coefficient();
    const double eta = coulomb() / std::sqrt(2.0 * 80.0 * kk);
    const double eps = std::sqrt(1.0 + (l / eta) * (l / eta));
    EXPECT_NEAR(o.theta, 2.0 * std::asin(1.0 / eps), 1e-4) << "l = " << l;
    EXPECT_NEAR(o.ala, l, 1e-9 * l);
    EXPECT_NEAR(o.rmin, r, 1e-3);
}

// Deflection angle of the uncoupled trajectory with outer turning point r0,
// by direct quadrature of theta = pi - 2 int_r0^inf l/(r^2 k(r)) dr,
// k(r) = sqrt(2 (E - U_eff(l, r))/K), on r = r0/(1 - u^2) (u in [0, 1),
// integrand regular at both ends), with the midpoint rule.
double quadrature_deflection(double l, double r0, double e)
{
    const double kk = physics::centrifugal_coefficient();
    constexpr int n = 20000;
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
        const double u = (j + 0.5) / n;
        const double d = 1.0 - u * u;
        const double r = r0 / d;
        int st = physics::constants_current;
        const double k = std::sqrt(2.0 * (e - physics::ueff(l, r, st)) / kk);
        sum += l / (r * r * k) * 2.0 * r0 * u / (d * d);
    }
    return std::numbers::pi - 2.0 * sum / n;
}

TEST_F(CaptureTest, UncoupledDeflectionAgreesWithTheDeflectionIntegral)
{
    no_modes();
    rx::set_capture_options();
    for (const double r0 : {13.5, 15.0, 20.0}) {
        const Result o = call(rx::capture_single, 0.0, 12.0, r0);
        ASSERT_EQ(o.status, rx::capture_ok) << "r0 = " << r0;
        int st = physics::constants_current;
        const double l = physics::alofr(r0, st);
        EXPECT_NEAR(o.theta, quadrature_deflection(l, r0, 80.0), 1e-5) << "r0 = " << r0 << " l = " << l;
        EXPECT_NEAR(o.ala, l, 1e-6 * l) << "r0 = " << r0;
    }
}

// With the modes coupled (80 equations for the low-lying states, 144 with
// the giant resonances) and the nuclei not rotating, the energy and angular
// momentum of orbit, vibrations and friction stay constant.
TEST_F(CaptureTest, CoupledTrajectoryConservesEnergyAndAngularMomentum)
{
    struct Case {
        int inelas;
        double r0;
    };
    for (const Case c : {Case {reaction::inel_low, 13.0}, Case {reaction::inel_low, 14.5},
                         Case {reaction::inel_both, 13.5}}) {
        if (c.inelas != reaction::inel_low) {
            partners(8, 16, 82, 208);
            ASSERT_EQ(run(reaction::qopt_fermi, 0, c.inelas), reaction::qvaletc_ok);
            energy(80.0);
        }
        rx::set_capture_options();
        rx::captureloc().spinsw = 0.0;
        model::rec.vdr.accur = 1.0e-5; // warnings beyond 1e-4 of the energy or l
        const Result o = call(rx::capture_single, 0.0, 12.0, c.r0, c.inelas);
        ASSERT_EQ(o.status, rx::capture_ok) << "r0 = " << c.r0;
        EXPECT_FALSE(printed("Warning: Bad")) << "r0 = " << c.r0 << ": " << (lines.empty() ? "" : lines[0]);
        int st = physics::constants_current;
        const double l = physics::alofr(c.r0, st);
        double lmodes = 0.0, emodes = 0.0;
        for (int i = 1; i <= 2; ++i)
            for (int lam = 2; lam <= 3; ++lam)
                for (int n = 1; n <= 2; ++n) {
                    lmodes += o.almode(i, lam, n);
                    emodes += o.emode(i, lam, n);
                }
        EXPECT_GT(emodes, 1e-3) << "the modes take up energy, r0 = " << c.r0;
        EXPECT_NEAR(o.ala + lmodes, l, 1e-4 * l) << "r0 = " << c.r0 << " inelastic option " << c.inelas;
    }
}

// Below the barrier without modes, the capture energy is the barrier height.
TEST_F(CaptureTest, UncoupledCaptureEnergyIsTheBarrier)
{
    no_modes();
    energy(model::rec.capt.ebar - 2.0);
    const double ebar = model::rec.capt.ebar; // of the potential at this energy
    const Result o = call(rx::capture_search, 10.0, 12.5, 0.0);
    ASSERT_EQ(o.status, rx::capture_too_low);
    EXPECT_EQ(o.alcapt, 0.0);
    EXPECT_NEAR(o.ecapt, ebar, 1e-3 * ebar);
    EXPECT_TRUE(printed(" Energy too low for capture"));
    EXPECT_EQ(lines.back(), "  CPU time for capture=    0.00 sec.");
}

// A component whose frequency Omega = E - 2 phid vanishes exactly at the
// closest approach gets a finite amplitude.
TEST_F(CaptureTest, ResonantComponentHasAFiniteAmplitude)
{
    auto& loc = rx::captureloc();
    model::rec.constant.hb2amu = 2.0; // K = 2 with redmas 1: phid = K l/r^2 exactly
    loc.redmas = 1.0;
    loc.hbarv = 1.0;
    loc.nmin = loc.nmax = 1;
    loc.ifinal = 1;
    loc.iin = rx::capture_search;
    loc.y20 = loc.y22 = loc.y31 = loc.y33 = 0.5;
    loc.rigmoma = loc.rigmomaa = 1.0;
    loc.ampsc(1, 2, 1) = 0.1;
    loc.rmin = loc.smin = 1000.0;
    model::rec.ebe23.e23(1, 2, 1) = 1.0;
    std::array<double, rx::capture_state_size> y {}, f {};
    y[S::r] = y[S::r_u] = 2.0; // r = r_u = 2 fm
    y[S::l] = y[S::l_u] = 1.0; // l = l_u = 1: phid = 2 * 1/4 = 0.5
    rx::funcap(0.0, y.data(), f.data());
    ASSERT_EQ(loc.phid, 0.5);
    EXPECT_TRUE(std::isfinite(loc.qvib(1, 2, 1, 3))) << loc.qvib(1, 2, 1, 3);
    EXPECT_TRUE(std::isfinite(loc.pvib(1, 2, 1, 3))) << loc.pvib(1, 2, 1, 3);
    EXPECT_TRUE(std::isfinite(loc.qvib(1, 2, 1, 1)));
}

// Without modes, the capture angular momentum is the classical one: the l
// whose barrier top equals the energy (the grazing l of lgraz_s).
TEST_F(CaptureTest, UncoupledCaptureAngularMomentumIsTheBarrierTopL)
{
    no_modes();
    double ecrit = 0, lcrit = 0, ebar = 0, lgr = 0, rgr = 0;
    int st = physics::constants_current;
    physics::lgraz_s(ecrit, lcrit, ebar, lgr, rgr, st);
    ASSERT_EQ(st, physics::lgraz_normal);
    const Result o = call(rx::capture_search, lgr / 2.0, rgr, 0.0);
    ASSERT_EQ(o.status, rx::capture_ok);
    EXPECT_NEAR(o.alcapt, lgr, 0.02 * lgr) << "l_gr = " << lgr;
    EXPECT_TRUE(printed("Calculating capture angular momentum"));
}

// With coupling, more energy above the barrier captures more partial waves.
TEST_F(CaptureTest, CaptureAngularMomentumGrowsWithEnergy)
{
    double last = -1.0;
    for (const double e : {78.0, 85.0, 95.0}) {
        energy(e);
        const Result o = call(rx::capture_search, 10.0, 12.5, 0.0);
        ASSERT_EQ(o.status, rx::capture_ok) << "E = " << e;
        EXPECT_GT(o.alcapt, last) << "E = " << e;
        last = o.alcapt;
        EXPECT_EQ(lines.back(), "  CPU time for capture=    0.00 sec.") << "E = " << e;
    }
}

TEST_F(CaptureTest, NoInelasticModesOnlyPrintsTheSkipLine)
{
    const Result o = call(rx::capture_search, 10.0, 12.5, 0.0, reaction::inel_none);
    EXPECT_EQ(o.status, rx::capture_ok);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "  Capture_s skipped: no inelastic modes");
    const Result untouched;
    EXPECT_EQ(o.alcapt, untouched.alcapt);
    EXPECT_EQ(o.rmin, untouched.rmin);
    EXPECT_EQ(o.ala, untouched.ala);
}

TEST_F(CaptureTest, SearchStopsAfterItsTrajectoryBound)
{
    rx::capture_bounds().max_trajectories = 2;
    const Result o = call(rx::capture_search, 10.0, 12.5, 0.0);
    EXPECT_EQ(o.status, rx::capture_error);
    ASSERT_GE(lines.size(), 2u);
    // The error line comes last: a failed job names it as its reason.
    EXPECT_EQ(lines[lines.size() - 2], "  CPU time for capture=    0.00 sec.");
    EXPECT_EQ(lines.back(), rt::format_free({" Error in capture_s: no decision after", 2, " trajectories"}));
}

// A trajectory the integrator can only crawl along (giant resonances of
// 10^6 MeV, whose phases the steps must follow, take minutes) ends at the
// bound on the evaluations of its equations, with status 1 and a line naming
// the bound; here the bound is lowered below what one trajectory needs.
TEST_F(CaptureTest, TrajectoryStopsAfterItsEvaluationBound)
{
    const Result o = call(rx::capture_search, 18.0, 11.5, 0.0);
    ASSERT_EQ(o.status, rx::capture_ok);
    const long per_trajectory = rx::capture_counts().rhs_calls / rx::capture_counts().trajectories;
    EXPECT_LT(per_trajectory * 100, rx::capture_bounds().max_evaluations) << "far below the bound in use";
    rx::capture_bounds().max_evaluations = 100;
    const Result slow = call(rx::capture_search, 18.0, 11.5, 0.0);
    EXPECT_EQ(slow.status, rx::capture_error);
    EXPECT_EQ(rx::capture_counts().trajectories, 1);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "  CPU time for capture=    0.00 sec.");
    EXPECT_EQ(lines.back(),
              rt::format_free({" Error in capture_s: no decision after", 100L, " evaluations of the equations of motion"}));
}

TEST_F(CaptureTest, TrajectoryStopsAfterItsStepBound)
{
    rx::set_capture_options();
    rx::capture_bounds().max_w = -1.0; // before the closest approach
    const Result o = call(rx::capture_single, 0.0, 12.0, 14.0);
    EXPECT_EQ(o.status, rx::capture_error);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("  Error in capture_s: no decision after")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" steps")) << lines[0];
}

// A light pair of unequal charge radii, 4He + 40Ca (1.2 A^1/3 fm: 1.90 and
// 4.10 fm) at E_cm = 12.58 MeV, the head-on trajectory (the 40Ca modes
// alone move) at radius shifts the stepping takes at that energy: the
// coupled orbit comes within the charge radius of 40Ca, and the Coulomb
// energy of the equations turns negative, at 1.6 to 2.1 fm.  The trajectory
// is decided there, as captured, wherever that lies within the larger of
// the two radii: at -2.04 and -2.17 fm outside the charge radius of 4He (at
// 2.04 and 2.03 fm), where a decision taken within the smaller radius only
// would follow the orbit on into the reversed Coulomb attraction (to 1.87
// and 1.88 fm).
TEST_F(CaptureTest, LightPairIsDecidedWithinTheLargerChargeRadius)
{
    partners(2, 4, 20, 40);
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_low), reaction::qvaletc_ok);
    energy(12.58);
    rx::set_capture_options();
    const double helium = 1.2 * std::cbrt(4.0), calcium = 1.2 * std::cbrt(40.0);
    const struct {
        double shift; // [fm]
        bool outside_helium;
    } cases[] = {{-1.66, false}, {-2.04, true}, {-2.17, true}, {-2.45, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift);
        model::rec.vdr.vdr = c.shift;
        // A distance inside the grazing radius: the orbit of l = 0.
        const Result o = call(rx::capture_single, 0.0, 3.0, 3.0, reaction::inel_low, rx::capture_call_trajectory, 1,
                              rx::capture_target_only);
        EXPECT_EQ(rx::captureloc().al, 0.0);
        EXPECT_NEAR(rx::captureloc().rca, helium, 1e-12);
        EXPECT_NEAR(rx::captureloc().rcaa, calcium, 1e-12);
        EXPECT_EQ(o.status, rx::capture_captured);
        const double r = rx::capture_counts().coulomb_reversed_at;
        EXPECT_GT(r, 1.0);
        EXPECT_LT(r, calcium);
        EXPECT_EQ(r > helium, c.outside_helium) << r;
    }
}

// The l of every trajectory of a search against the decision table: the
// search starts at its start l (captured or reflected), brackets in steps of
// delalc = alofr(r + 1 fm) - l_start from there, bisects the bracket and
// ends with one trajectory at (1 + 100 acc) times the smallest reflected l.
// Each expected l below is the table's row for the outcome before it.
void expect_table_sequence(const rx::CaptureCounts& n, double l_start, double delalc, double acc, double ecm)
{
    const long count = std::min<long>(n.trajectories, rx::CaptureCounts::traced);
    ASSERT_GE(count, 3);
    double l = l_start;
    double captured = -1.0; // largest l captured so far (none)
    double reflected = 0.0; // smallest l reflected so far (none)
    bool final_run = false;
    for (long i = 0; i < count; ++i) {
        const rx::CaptureStep& t = n.trace[static_cast<std::size_t>(i)];
        EXPECT_DOUBLE_EQ(t.al, l) << "trajectory " << i;
        EXPECT_EQ(t.ecm1, ecm) << "trajectory " << i << ": no energy search";
        ASSERT_FALSE(final_run) << "trajectory " << i << " after the final one";
        if (t.captured) {
            captured = t.al;
            // captured, none reflected yet: one step up; else bisect.
            l = reflected == 0.0 ? t.al + delalc : (reflected + t.al) / 2.0;
        } else {
            reflected = t.al;
            // reflected, none captured yet: one step down; else bisect.
            l = captured < 0.0 ? std::max(t.al - delalc, 0.0) : (t.al + captured) / 2.0;
        }
        // l test: a bracket within 5 max(l, 10) acc is converged.
        if (captured >= 0.0 && reflected > 0.0 && i + 1 < count &&
            !(reflected - captured > 5.0 * std::max(reflected, 10.0) * acc)) {
            l = (1.0 + 100.0 * acc) * reflected;
            EXPECT_EQ(i + 2, count) << "one final trajectory follows convergence";
            final_run = true;
            ++i;
            EXPECT_DOUBLE_EQ(n.trace[static_cast<std::size_t>(i)].al, l) << "the final trajectory";
        }
    }
    EXPECT_TRUE(final_run);
}

// 16O + 208Pb at 80 MeV from the grazing l (captured): the bracketing steps
// up from l_graz, not from 0.
TEST_F(CaptureTest, SearchFromACapturedStartLStepsUpFromIt)
{
    double ecrit = 0, lcrit = 0, ebar = 0, lgr = 0, rgr = 0;
    int st = physics::constants_current;
    physics::lgraz_s(ecrit, lcrit, ebar, lgr, rgr, st);
    ASSERT_EQ(st, physics::lgraz_normal);
    st = physics::constants_current;
    const double delalc = physics::alofr(rgr + 1.0, st) - lgr;
    const Result o = call(rx::capture_search, lgr, rgr, 0.0);
    ASSERT_EQ(o.status, rx::capture_ok);
    const auto& n = rx::capture_counts();
    ASSERT_TRUE(n.trace[0].captured);
    EXPECT_DOUBLE_EQ(n.trace[1].al, lgr + delalc);
    expect_table_sequence(n, lgr, delalc, 1e-4, 80.0);
    // Twelve trajectories bracket and bisect, the thirteenth is the final one.
    EXPECT_EQ(n.trajectories, 13);
    EXPECT_NEAR(o.alcapt, 24.75, 0.01);
}

// A reflected start l above the capture angular momentum (l = 30 at 80 MeV,
// with the turning point of l = 30 for delalc, as the stepping passes it)
// steps down in l: the energy is far above the barrier, so the energy search
// must not start, and the capture l agrees with the search from l_graz.
TEST_F(CaptureTest, SearchFromAReflectedStartLStepsDownInL)
{
    const double l_start = 30.0;
    double rin = 0, rinside = 0, rturn = 0, etop = 0, emin = 0;
    int st = physics::constants_current;
    physics::turnp_s(l_start, rin, rinside, rturn, etop, emin, st);
    st = physics::constants_current;
    const double delalc = physics::alofr(rturn + 1.0, st) - l_start;
    const Result o = call(rx::capture_search, l_start, rturn, 0.0);
    ASSERT_EQ(o.status, rx::capture_ok);
    EXPECT_FALSE(printed(" Energy too low for capture"));
    const auto& n = rx::capture_counts();
    ASSERT_FALSE(n.trace[0].captured);
    EXPECT_DOUBLE_EQ(n.trace[1].al, l_start - delalc);
    expect_table_sequence(n, l_start, delalc, 1e-4, 80.0);
    EXPECT_NEAR(o.alcapt, 24.75, 0.05);
}

// A reflected l at or below the accuracy, then l = 0 captured: the tiny
// bracket is bisected and the search ends with a final trajectory.
TEST(CaptureSearch, BracketAtTheAccuracyIsBisected)
{
    rx::CaptureSearch s;
    s.acc = 1e-4;
    s.delalc = 10.0;
    s.al = 5e-5;
    s.ecm1 = s.ecmmin = 80.0;
    EXPECT_EQ(s.reflected(), rx::CaptureSearch::next_trajectory);
    EXPECT_EQ(s.al, 0.0);
    EXPECT_EQ(s.captured(), rx::CaptureSearch::next_trajectory);
    EXPECT_EQ(s.ifinal, 1);
    EXPECT_DOUBLE_EQ(s.al, 5e-5 * (1.0 + 100.0 * 1e-4));
    EXPECT_EQ(s.reflected(), rx::CaptureSearch::final_output);
    EXPECT_DOUBLE_EQ(s.al, s.altemp / 2.0);
}

} // namespace
