// The trajectory stepping of job types 1 to 4, driven through the job-type
// protocol by the test routine of leg_support.hpp in whole jobs of
// 16O + 208Pb with low-lying modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "dialogue/conventions.hpp"
#include "job_fixture.hpp"
#include "jobs/job12/leg1.hpp"
#include "jobs/job12/leg2.hpp"
#include "jobs/job3/leg3.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg41.hpp"
#include "jobs/job4/leg42.hpp"
#include "jobs/job4/leg43.hpp"
#include "jobs/job4/leg44.hpp"
#include "jobs/job4/leg45.hpp"
#include "jobs/job_types.hpp"
#include "leg_support.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "program/stepping.hpp"
#include "runtime/stop.hpp"
#include "physics/turning.hpp"
#include "program/failure.hpp"
#include "program/per_energy.hpp"
#include "program/run.hpp"
#include "reaction/transm.hpp"
#include "support/count.hpp"
#include "support/scratch.hpp"
#include "support/script.hpp"
#include "trajectory_support.hpp"

namespace {

using job_fixture::FrameTest;
using job_fixture::SteppingClock;
using model::rec;
using test_support::count;

// The run up to the job-type question: standard parameters, no additional
// output, low-lying modes, E_cm in MeV.
std::string run_at(const std::string& ecm, const std::string& choice = "s\n")
{
    return "OK\n8 16 82 208\n" + choice + "no\n1\n" + ecm + "\n";
}
// Job type 1, one energy, c.m. results; no further energy, no new run.
const std::string one_energy = run_at("100") + "1\n0 0\ncm\nno\nno\n";

// The number after `label` in the first line of `text` that holds it.
double value_after(const std::string& text, const std::string& label)
{
    const auto p = text.find(label);
    return p == std::string::npos ? NAN : std::strtod(text.c_str() + p + label.size(), nullptr);
}

// The numbers after every `label` in `text`.
std::vector<double> values_after(const std::string& text, const std::string& label)
{
    std::vector<double> v;
    for (auto p = text.find(label); p != std::string::npos; p = text.find(label, p + label.size()))
        v.push_back(std::strtod(text.c_str() + p + label.size(), nullptr));
    return v;
}

class SteppingTest : public FrameTest {
protected:
    const std::vector<leg_test::Call>& calls() const { return leg_test::state().calls; }
    std::string tail() const { return terminal_.substr(terminal_.size() > 2000 ? terminal_.size() - 2000 : 0); }
    // The calls of the test routine in a job of one energy.
    std::vector<leg_test::Call> plain_calls(rt::Clock& clock)
    {
        leg_test::Installed leg;
        EXPECT_EQ(job(one_energy, clock), 0) << tail();
        return calls();
    }
    // A fresh job of one energy with `routine` (around the test routine) in
    // job type 1's slot: its exit status.
    int fresh_job_with(jobs::LegRoutine routine, rt::Clock& clock)
    {
        model::reset_job();
        rt::reset_units();
        terminal_.clear();
        leg_test::Installed leg;
        jobs::set_leg_routine(1, routine);
        return job(one_energy, clock);
    }
};

TEST_F(SteppingTest, LGridStartsAboveFullCaptureAndSwitchesToR)
{
    leg_test::Installed leg;
    SteppingClock clock(0.001);
    ASSERT_EQ(job(one_energy, clock), 0) << tail();
    const auto& c = calls();
    ASSERT_GT(c.size(), 14u);
    const double k = rec.leg.wavek, pi = std::numbers::pi;
    // The full-capture line, on both units, and the disc it stands for.
    const double l_f = value_after(terminal_, "  Full capture for l < ");
    EXPECT_EQ(value_after(main_output(), "  Full capture for l < "), l_f);
    ASSERT_GT(l_f, 0.0);
    EXPECT_NEAR(c[0].sig_merg, 10.0 * pi * l_f * l_f / (k * k), 1e-9 * c[0].sig_merg);
    // The scan reaches l_f + 2, not fully captured; stepping starts after it.
    EXPECT_DOUBLE_EQ(c[0].al, l_f + 4.0);
    const double acc = 1e-4;
    std::size_t i = 0;
    for (; c[i].irstep == 0; ++i) {
        SCOPED_TRACE("trajectory " + std::to_string(i + 1));
        EXPECT_EQ(c[i].istep, int(i) + 1);
        EXPECT_GE(c[i].ppcapt, acc / 1000.0);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(c[i].al, c[i - 1].al + 2.0);
        }
        EXPECT_NE(c[i].vdr, 0.0) << "l stepping takes the barrier shift of its l";
    }
    // The last l step is the first with negligible capture; then r steps
    // with the user's radius shift, each r the previous one plus delr.
    EXPECT_EQ(c[i].irstep, 1);
    EXPECT_LT(c[i].ppcapt, acc / 1000.0);
    EXPECT_DOUBLE_EQ(c[i].al, c[i - 1].al + 2.0);
    for (std::size_t j = i + 1; j < c.size(); ++j) {
        EXPECT_EQ(c[j].irstep, c[j - 1].irstep + 1);
        EXPECT_NEAR(c[j].r, c[j - 1].r + c[j - 1].delr, 1e-12);
        EXPECT_EQ(c[j].vdr, 0.0);
    }
    // The l grid of the full-capture region: al = l_f + 4 after the scan.
    const int nndl = std::min(int((l_f + 4.0) / 2.0 + 0.1), 11) - 1;
    for (int j = 1; j <= nndl; ++j) {
        EXPECT_NEAR(rec.leg1.algrid(j), (j - 1) * (l_f + 4.0) / nndl, 1e-12);
        EXPECT_NEAR(rec.leg1.dsigcapl(j), 20.0 * pi * rec.leg1.algrid(j) / (k * k), 1e-9);
    }
    // The energy ends where the routine said so.
    EXPECT_LT(std::fabs(1.0 - c.back().pel), acc);
    EXPECT_EQ(count(terminal_, " Total cross sections are calculated with stepwidth =0.200 fm\n"), 1);
    EXPECT_NE(rerun().find("    " + dialogue::comment60("    !If you change to Step.ne.0 enter maxtime(min) here")),
              std::string::npos);
    EXPECT_NE(rerun().find("cm  " + dialogue::comment60("  ! lab=lab, cm=center of mass, both=both system")),
              std::string::npos);
}

TEST_F(SteppingTest, WeightsAreStripsInLAndSimpsonInR)
{
    leg_test::Installed leg;
    SteppingClock clock(0.001);
    ASSERT_EQ(job(one_energy, clock), 0) << tail();
    const auto& c = calls();
    const double k = rec.leg.wavek, pi = std::numbers::pi;
    // Strips in l continue the full-capture disc: sig_merg plus the strips
    // are the partial waves from 0 to the last l step, 10 pi (l + 1)^2/k^2.
    double sum = c[0].sig_merg, l_prev = 0.0;
    std::size_t i = 0;
    for (; c[i].irstep == 0; ++i) {
        sum += c[i].weight;
        l_prev = c[i].al;
    }
    EXPECT_NEAR(sum, 10.0 * pi * (l_prev + 1.0) * (l_prev + 1.0) / (k * k), 1e-9 * sum);
    // Ten r intervals of the first step h, closed by h/3 at the eleventh
    // point: Simpson's rule for the integral of S(r), which is
    // 10 pi Delta[r^2 (1 - V(r)/E)].
    ASSERT_GE(c.size(), i + 12);
    // The first r point is the last l step, computed (and weighed) with the
    // radius shift of its l; the closed form takes the user's shift there.
    const double h = c[i].delr;
    EXPECT_NE(c[i].vdr, 0.0);
    double simpson = h / 3.0 * leg_test::s_of_r(c[i].r);
    for (std::size_t j = i + 1; j < i + 10; ++j) simpson += c[j].weight;
    simpson += h / 3.0 * c[i + 10].s_of_r;
    const double exact = leg_test::disc(c[i + 10].r) - leg_test::disc(c[i].r);
    // Simpson's error is of order h^4 (2e-7 here).
    EXPECT_NEAR(simpson / exact, 1.0, 1e-6) << "h = " << h << ", r = " << c[i].r << " .. " << c[i + 10].r;
    EXPECT_NEAR(c[i + 11].r - c[i + 10].r, 2.0 * h, 1e-12);
}

TEST_F(SteppingTest, NoFullCaptureGivesANegativeDiscAndNoLine)
{
    leg_test::Installed leg;
    SteppingClock clock(0.001);
    ASSERT_EQ(job(run_at("70") + "1\n0 0\ncm\nno\nno\n", clock), 0) << tail();
    const auto& c = calls();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c[0].sig_merg, model::no_full_capture);
    EXPECT_EQ(c[0].al, 2.0);
    // The first trajectory stands for the partial waves 0 to 2.
    const double k = rec.leg.wavek;
    EXPECT_NEAR(c[0].weight, 10.0 * std::numbers::pi * 9.0 / (k * k), 1e-12 * c[0].weight);
    EXPECT_EQ(terminal_.find("Full capture for l <"), std::string::npos);
    EXPECT_EQ(rec.leg1.algrid(1), 0.0);
}

// Light systems at energies where the full-capture disc's edge has just
// risen by 2: the capture probability falls across the five partial waves
// of the first strip, from 1 to nearly 0 for the lightest (10B + 10B at
// 22 MeV: 0.9995 at the edge l = 10, 0.24 at the first trajectory, l = 14;
// 12C + 12C at 29.25 MeV: 0.9991 at l = 14, 0.88 at l = 18).  The first
// trajectory's capture is the partial-wave sum over its strip,
// (10 pi/k^2) sum (2l + 1) P(l) from the edge, each wave at its own capture
// probability (transm_s at the accuracy capped at 1e-4), not the strip at
// the trajectory's probability alone (there 560 mb in place of 180).
TEST_F(SteppingTest, FirstStripOfALightSystemCapturesEachWaveAtItsOwnProbability)
{
    struct Case {
        const char* partners;
        const char* ecm;
        double edge; // l_f of the disc at that energy
    };
    const Case cases[] = {
        {"5 10 5 10", "22", 10.0}, {"7 14 7 14", "31", 16.0}, {"6 12 6 12", "29.25", 14.0}, {"8 16 8 16", "46.5", 24.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partners) + " at " + c.ecm + " MeV");
        model::reset_job();
        rt::reset_units();
        terminal_.clear();
        leg_test::Script end_at_first;
        end_at_first.end_at_istep = 1;
        leg_test::Installed leg(end_at_first);
        SteppingClock clock(0.001);
        const std::string answers =
            std::string("OK\n") + c.partners + "\ns\nno\n1\n" + c.ecm + "\n1\n0 0\ncm\nno\nno\n";
        ASSERT_EQ(job(answers, clock), 0) << tail();
        const auto& calls = leg_test::state().calls;
        ASSERT_EQ(calls.size(), 1u);
        const leg_test::Call& first = calls[0];
        const double k = rec.leg.wavek;
        EXPECT_EQ(value_after(terminal_, "  Full capture for l < "), c.edge);
        ASSERT_EQ(first.al, c.edge + 4.0);
        const auto& p = leg_test::state().p_first;
        ASSERT_EQ(p.size(), static_cast<std::size_t>(first.al) + 1);
        EXPECT_EQ(p.back(), first.ppcapt);
        double waves = 0.0;
        for (int l = static_cast<int>(c.edge); l <= static_cast<int>(first.al); ++l)
            waves += 10.0 * std::numbers::pi * (2 * l + 1) / (k * k) * p[static_cast<std::size_t>(l)];
        EXPECT_NEAR(first.captured, waves, 1e-6 * waves);
        EXPECT_GT(p[static_cast<std::size_t>(c.edge)] - first.ppcapt, 0.1) << "the capture falls across the strip";
    }
}

// The index of the first call of the stepping in r (the last l step), or
// the number of calls when there is none.
std::size_t first_r_step(const std::vector<leg_test::Call>& c)
{
    std::size_t i = 0;
    while (i < c.size() && c[i].irstep == 0) ++i;
    return i;
}

// The stepping in r after a last l step l_last captured whole: its first
// step (the trajectory `istep`, call `first`) lies delr beyond the orbit of
// l_last turning with the user's radius shift (0) and is weighed as the
// first r step, closing the strips from l_before (the routine being the
// test's, its strip takes l_last's waves); the next r step follows.
void expect_r_stepping_from_orbit(const std::vector<leg_test::Call>& c, std::size_t first, int istep, double l_last,
                                  double l_before)
{
    ASSERT_GT(c.size(), first + 1);
    const leg_test::Call& first_r = c[first];
    EXPECT_EQ(first_r.istep, istep);
    EXPECT_EQ(first_r.irstep, 1);
    EXPECT_EQ(first_r.vdr, 0.0);
    rec.vdr.vdr = 0.0;
    EXPECT_NEAR(program::l_of_r(first_r.r - first_r.delr, program::status_recompute), l_last, 1e-6)
        << "r = " << first_r.r;
    const double k = rec.leg.wavek, pi = std::numbers::pi;
    EXPECT_NEAR(first_r.weight,
                20.0 * pi * first_r.al * (first_r.al - l_before) / (k * k) + first_r.delr / 3.0 * first_r.s_of_r,
                1e-9 * first_r.weight);
    EXPECT_EQ(c[first + 1].irstep, 2);
    EXPECT_NEAR(c[first + 1].r, first_r.r + first_r.delr, 1e-12);
}

// Job type 1's slot for the test below: the test routine, and after the
// trajectory `unplaceable_after` of the energy the barrier for scattering
// of every later l raised out of reach (descatfac 1e30: far above every
// barrier a potential radius gives l), so that no raise places it and the
// next l step is captured whole.
int unplaceable_after = 0;
void routine_then_unplaceable(int nestep, int& status)
{
    const int istep = rec.leg.istep;
    leg_test::routine(nestep, status);
    if (istep == unplaceable_after) program::step_vars().descatfac = 1e30;
}

// The last l step of an energy (the first l of negligible capture, 66 for
// 16O + 208Pb at 100 MeV) captured whole: it is handed to no routine, its
// line " Full capture for l = " stands, the job goes on, and the stepping
// in r starts from its orbit turning with the user's radius shift (0): the
// first r step lies delr beyond that turning point and is weighed as the
// first r step, closing the strips (here, the routine being the test's,
// its strip takes the waves from the l before: l_last's are in it).
TEST_F(SteppingTest, LastLStepCapturedWholeHandsTheRSteppingItsOrbit)
{
    SteppingClock clock(0.001);
    const std::vector<leg_test::Call> plain = plain_calls(clock);
    const std::size_t last = first_r_step(plain);
    ASSERT_GE(last, 2u);
    ASSERT_LT(last, plain.size());
    const double l_last = plain[last].al, l_before = plain[last - 1].al;

    unplaceable_after = plain[last - 1].istep;
    ASSERT_EQ(fresh_job_with(&routine_then_unplaceable, clock), 0) << tail();
    const auto& c = calls();
    ASSERT_GT(c.size(), last + 1);
    for (std::size_t j = 0; j < last; ++j) {
        EXPECT_EQ(c[j].al, plain[j].al) << j;
        EXPECT_EQ(c[j].irstep, 0) << j;
    }
    EXPECT_EQ(count(terminal_, " Full capture for l = "), 1);
    EXPECT_EQ(value_after(terminal_, " Full capture for l = "), l_last);
    EXPECT_EQ(terminal_.find("no scattering barrier"), std::string::npos);

    expect_r_stepping_from_orbit(c, last, plain[last].istep, l_last, l_before);
    EXPECT_LT(std::fabs(1.0 - c.back().pel), 1e-4) << "the energy ends as usual";
}

// Job type 1's slot for the test below: the test routine, and after the
// trajectory `captured_after` of the energy the factor on the mean shift of
// the barrier for scattering (descatfac) made negative, so that the next
// l's barrier for scattering lies `above_energy` MeV above the energy, far
// below the barrier of that l: its coupled trajectory comes in far enough
// to be captured, and every raise (descatfac by 10 %) puts the barrier
// lower still.  The raises of that l are undone after it; later l's keep
// the factor.
int captured_after = 0;
constexpr double above_energy = 4.0;
void routine_then_captured(int nestep, int& status)
{
    const int istep = rec.leg.istep;
    leg_test::routine(nestep, status);
    if (istep != captured_after) return;
    const double l = rec.leg.al + program::step_vars().delal;
    double p = 0.0, shift = 0.0;
    reaction::capture_probability(l, reaction::capped_capture_accuracy(program::run_vars().accur0), p, shift);
    const double vdr = rec.vdr.vdr;
    rec.vdr.vdr = program::run_vars().vdr0;
    double barrier = 0.0, radius = 0.0;
    int st = program::status_recompute;
    physics::elbar_s(l, barrier, radius, st);
    rec.vdr.vdr = vdr;
    ASSERT_GT(barrier, rec.ecm.ecm + above_energy);
    ASSERT_GT(shift, 0.0);
    program::step_vars().descatfac = (rec.ecm.ecm + above_energy - barrier) / shift;
}

struct CapturedCase {
    const char* name;
    std::size_t before_last; // l steps between it and the last l step
    bool every_raise_placed; // each raise places the barrier (else the far ones cannot be placed)
};

// An l step whose coupled trajectory is captured at every raise of its
// barrier for scattering (16O + 208Pb at 100 MeV): the line " Full capture
// for l = " stands once, on the terminal and in the main output, every
// " Increasing descat" line names that l, no routine is called for it and
// the job goes on.  In the middle of the stepping in l (l = 50, capture
// probability 0.74) the next l step follows, its strip taking the waves
// from the l before (the routine being the test's; the program's own
// weighs the l as captured whole); the last l step (l = 66) hands the
// stepping in r the orbit of l turning with the user's radius shift.
TEST_F(SteppingTest, LStepCapturedAtEveryRaiseIsCapturedWhole)
{
    SteppingClock clock(0.001);
    const std::vector<leg_test::Call> plain = plain_calls(clock);
    const std::size_t last = first_r_step(plain);
    ASSERT_LT(last, plain.size());
    const CapturedCase cases[] = {{"an l step in the middle", 8, true}, {"the last l step", 0, false}};
    for (const CapturedCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        ASSERT_GE(last, cc.before_last + 2);
        const std::size_t i = last - cc.before_last;
        const double l = plain[i].al, l_before = plain[i - 1].al;
        captured_after = plain[i - 1].istep;
        ASSERT_EQ(fresh_job_with(&routine_then_captured, clock), 0) << tail();
        const auto& c = calls();
        ASSERT_GT(c.size(), last + 1);
        for (std::size_t j = 0; j < i; ++j) EXPECT_EQ(c[j].al, plain[j].al) << j;
        for (const leg_test::Call& call : c) EXPECT_NE(call.al, l) << "no routine is called for the l";

        const std::vector<double> captures = values_after(terminal_, " Increasing descat because of capture for l =");
        for (double captured : captures) EXPECT_EQ(captured, l);
        if (cc.every_raise_placed)
            EXPECT_EQ(captures.size(), static_cast<std::size_t>(program::max_barrier_raises));
        else
            EXPECT_GE(captures.size(), 2u);
        EXPECT_EQ(count(terminal_, " Full capture for l = "), 1);
        EXPECT_EQ(value_after(terminal_, " Full capture for l = "), l);
        EXPECT_EQ(value_after(main_output(), " Full capture for l = "), l);
        EXPECT_EQ(terminal_.find("no scattering barrier"), std::string::npos);

        if (i == last) {
            expect_r_stepping_from_orbit(c, last, plain[last].istep, l, l_before);
        } else {
            const leg_test::Call& next = c[i];
            EXPECT_EQ(next.irstep, 0);
            EXPECT_EQ(next.istep, plain[i].istep);
            EXPECT_EQ(next.al, l + program::step_vars().delal);
            const double k = rec.leg.wavek;
            EXPECT_NEAR(next.weight, 20.0 * std::numbers::pi * next.al * (next.al - l_before) / (k * k),
                        1e-9 * next.weight);
            EXPECT_EQ(first_r_step(c), last - 1) << "the stepping in l goes on to its last l step";
            EXPECT_EQ(c[last - 1].al, plain[last].al);
        }
        EXPECT_LT(std::fabs(1.0 - c.back().pel), 1e-4) << "the energy ends as usual";
    }
}

struct BoundCase {
    const char* name;
    leg_test::Script script;
    const char* line;   // the loop's line, or none
    const char* reason; // how standard error begins: the bound, not the last terminal line
};

TEST_F(SteppingTest, BoundsAndBadStatusesEndTheJob)
{
    const std::string passed = "velmora_9: the job failed: the stepping of the energy passed ";
    const std::string before = " before the job-type routine ended the energy (l = ";
    const BoundCase cases[] = {
        {"istep", {.jump_istep_to = 301}, " program stop because istep or irstep >istep_max", "300 trajectories"},
        {"irstep", {.jump_irstep_to = 801}, " program stop because istep or irstep >istep_max", "800 steps in r"},
        {"l above 3111", {.delr_at_r_step = 1e5}, nullptr, "l = 3111"},
        {"unknown status", {.status_at_istep = 3, .status = 7}, " leg outside allowed range", nullptr},
        {"fatal status", {.status_at_istep = 3, .status = 1}, nullptr, nullptr},
    };
    for (const BoundCase& b : cases) {
        SCOPED_TRACE(b.name);
        leg_test::Installed leg(b.script);
        SteppingClock clock(0.001);
        terminal_.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(job(one_energy, clock), rt::exit_failed) << tail();
        const std::string err = testing::internal::GetCapturedStderr();
        for (const char* l : {" program stop because istep or irstep >istep_max", " leg outside allowed range"})
            EXPECT_EQ(count(terminal_, std::string(l) + "\n"), b.line && std::string(l) == b.line ? 1 : 0) << l;
        if (b.reason) {
            EXPECT_EQ(err.rfind(passed + b.reason + before, 0), 0u) << err;
            EXPECT_EQ(count(err, "\n"), 1) << err;
            // Job type 1 has a minimum angle: the l bound says what to change.
            const bool l_bound = b.script.delr_at_r_step > 0.0;
            const std::string advice = "; where the job has a minimum scattering angle, raise it, or enter -5 to "
                                       "measure it from the rainbow angle";
            EXPECT_NE(err.find(l_bound ? " fm)" + advice + "\n" : " fm)\n"), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("the stepping of the energy passed"), std::string::npos) << err;
        }
        if (b.script.delr_at_r_step > 0.0) {
            EXPECT_GT(rec.leg.al, 3111.0);
        }
    }
}

TEST_F(SteppingTest, AnEnergyAfterOneEndedInLSteppingStartsFromTheUserShift)
{
    SteppingClock clock(0.001);
    const std::string shift = " Shift of radius to make capture at this l = ";
    std::string second;
    {
        leg_test::Installed leg({.end_at_istep = 2});
        ASSERT_EQ(job(run_at("100") + "1\n2 102\n100\ncm\nno\n", clock), 0) << tail();
        ASSERT_EQ(calls().size(), 4u);
        EXPECT_NE(calls()[1].vdr, 0.0) << "the first energy ends with the shift of an l";
        EXPECT_EQ(calls()[2].nestep, 2);
        second = terminal_.substr(terminal_.find(shift, terminal_.find(shift) + 1));
    }
    terminal_.clear();
    {
        leg_test::Installed leg({.end_at_istep = 2});
        ASSERT_EQ(job(run_at("102") + "1\n0 0\ncm\nno\nno\n", clock), 0) << tail();
    }
    const std::string direct = terminal_.substr(terminal_.find(shift));
    EXPECT_EQ(second.substr(0, second.find('\n')), direct.substr(0, direct.find('\n')));
}

TEST_F(SteppingTest, ExcitationFunctionQuestionsAndTimeLimit)
{
    leg_test::Installed leg({.end_at_istep = 2});
    SteppingClock clock(1.0);
    // Too many energies, then the wrong direction, then two energies with
    // an allowance the first energy already exhausts.
    EXPECT_EQ(job(run_at("100") + "1\n1 200\n-1 200\n2 102\n0.01\ncm\n", clock), rt::exit_time_limit) << tail();
    EXPECT_EQ(count(terminal_, " Too many steps!\n"), 1);
    EXPECT_EQ(count(terminal_, " Try again\n"), 1);
    EXPECT_EQ(count(terminal_, " The job will presumably exceed the time alloted\n"), 1);
    EXPECT_NE(rerun().find("  0.01" + dialogue::comment60("      ! Allowed time in min. Delete line if Step is 0.")),
              std::string::npos)
        << rerun();
    EXPECT_EQ(calls().size(), 2u) << "only the first energy ran";
}

TEST_F(SteppingTest, RStepAndResultsSystemQuestions)
{
    leg_test::Installed leg({.end_at_istep = 2});
    SteppingClock clock(0.001);
    // Changed parameters (no change made) ask the r step; a wrong word at
    // the results-system question is asked again.
    ASSERT_EQ(job(run_at("100", "c\nN\n") + "1\nx\n0.5\n0 0\nlabo\nboth\nno\nno\n", clock), 0) << tail();
    EXPECT_EQ(count(terminal_, " your entry was not a number\n"), 1);
    EXPECT_EQ(count(terminal_, " Total cross sections are calculated with stepwidth =0.500 fm\n"), 1);
    EXPECT_NE(rerun().find("0.5000" + dialogue::comment60(" ! stepwidth in r for total cross section (0 = default)")),
              std::string::npos)
        << rerun();
    EXPECT_EQ(count(terminal_, " Wrong spelling\n"), 1);
    EXPECT_EQ(rec.leg.ilab, 2);
    EXPECT_NE(rerun().find("both" + dialogue::comment60("  ! lab=lab, cm=center of mass, both=both system")),
              std::string::npos);
}

TEST_F(SteppingTest, EndlessWrongWordsAtTheResultsSystemQuestionEndTheJob)
{
    leg_test::Installed leg({.end_at_istep = 2});
    SteppingClock clock(0.001);
    std::string words;
    for (int i = 0; i < dialogue::max_refused; ++i) words += "labo\n";
    EXPECT_EQ(job(run_at("100") + "1\n0 0\n" + words + "cm\nno\nno\n", clock), rt::exit_failed) << tail();
    EXPECT_EQ(count(terminal_, " Wrong spelling\n"), dialogue::max_refused);
    EXPECT_EQ(count(terminal_, "  Too many refused answers\n"), 1);
}

TEST_F(SteppingTest, SmallRStepAnswersKeepTheDefault)
{
    leg_test::Installed leg({.end_at_istep = 2});
    SteppingClock clock(0.001);
    ASSERT_EQ(job(run_at("100", "c\nN\n") + "1\n0.0005\n0 0\ncm\nno\nno\n", clock), 0) << tail();
    EXPECT_EQ(count(terminal_, " Total cross sections are calculated with stepwidth =0.200 fm\n"), 1);
}

TEST_F(SteppingTest, BarrierPositionLinesOnlyWithOnePrintoutName)
{
    // With additional output, iout is the number of printout names.
    const struct {
        const char* names;
        int lines;
    } cases[] = {{"f0\nno\n", 1}, {"f0\nc0\nej\nno\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        leg_test::Installed leg({.end_at_istep = 2});
        SteppingClock clock(0.001);
        terminal_.clear();
        const std::string answers =
            "OK\n8 16 82 208\ns\nyes\n1\n100\nno\n" + std::string(c.names) + "1\n0 0\ncm\nno\nno\n";
        ASSERT_EQ(job(answers, clock), 0) << tail();
        EXPECT_EQ(count(terminal_, "  Turning point for scattering at barrier = "), 1);
        EXPECT_EQ(count(terminal_, "       Radius for scattering barrier = "), 2 * c.lines);
        EXPECT_EQ(count(terminal_, " Calculating for l = "), 2);
    }
}

TEST_F(SteppingTest, JobTypesWithoutRoutineAreNotImplemented)
{
    // Job type 4 with its slot emptied (job type 1 keeps its routine).
    const jobs::LegRoutine fixed = jobs::set_leg_routine(4, nullptr);
    SteppingClock clock(0.001);
    const int status = job(run_at("100") + "4\n0\n0 0\nno\nno\n", clock);
    jobs::set_leg_routine(4, fixed);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(count(terminal_, " This option is not implemented\n"), 1);
}

// The barrier for scattering of one l is raised (descatfac by 10 %) at most
// 49 times in a row; the 50th call raises nothing and says so, and the
// raises of that l can be undone, those of earlier l's staying.
TEST(CaptureRetry, FiftyRaisesOfOneLAreItsBound)
{
    model::reset_job();
    auto& s = program::step_vars();
    rec.leg.al = 10.0;
    for (int n = 0; n < 10; ++n) EXPECT_TRUE(program::raise_barrier_of_l());
    rec.leg.al = 12.0;
    for (int n = 0; n < program::max_barrier_raises - 1; ++n) EXPECT_TRUE(program::raise_barrier_of_l()) << n;
    EXPECT_NEAR(s.descatfac, std::pow(1.1, 10 + program::max_barrier_raises - 1), 1e-9 * s.descatfac);
    EXPECT_FALSE(program::raise_barrier_of_l());
    EXPECT_NEAR(s.descatfac, std::pow(1.1, 10 + program::max_barrier_raises - 1), 1e-9 * s.descatfac);
    program::undo_raises();
    EXPECT_NEAR(s.descatfac, std::pow(1.1, 10), 1e-12) << "those of l = 10 stay";
    model::reset_job();
}

// An l of the stepping in l captured whole before the energy's first
// trajectory: the full-capture disc grows to hold the partial waves up to
// it, 10 pi (l + 1)^2/k^2, the capture sum starts there, and job type 1's
// l grid reaches the next l, the first trajectory.  After the first
// trajectory the routine's weight takes the partial waves since its
// previous trajectory to capture whole.
TEST(CapturedWhole, BeforeTheFirstTrajectoryTheDiscAfterItTheRoutinesWeight)
{
    model::reset_job();
    std::string out;
    rt::capture_stdout(&out);
    auto& leg = rec.leg;
    rec.constant.pi = std::numbers::pi;
    leg.wavek = 2.0;
    program::step_vars().delal = 2.0;
    program::step_vars().pplim = 1e-7;
    leg.ppscat = 0.01;
    leg.istep = 1;
    leg.irstep = 0;
    leg.al = 12.0;
    program::captured_whole(1);
    EXPECT_NEAR(leg.sig_merg, 10.0 * std::numbers::pi * 13.0 * 13.0 / 4.0, 1e-12 * leg.sig_merg);
    EXPECT_EQ(rec.leg2.sigcapt, leg.sig_merg);
    EXPECT_EQ(program::step_vars().nndl, 6);
    EXPECT_NEAR(rec.leg1.algrid(6), 5.0 * 14.0 / 6.0, 1e-12);
    EXPECT_EQ(count(out, " Full capture for l =    12.0"), 1) << out;

    jobs::Trajweight& w = jobs::leg1_state().weight;
    w.alpr = 16.0;
    leg.istep = 4;
    leg.al = 18.0;
    const double before = rec.leg2.sigcapt;
    program::captured_whole(1);
    EXPECT_NEAR(rec.leg2.sigcapt - before, 10.0 * std::numbers::pi * (17.0 * 2 + 1 + 18.0 * 2 + 1) / 4.0, 1e-9);
    EXPECT_EQ(w.alpr, 18.0);
    EXPECT_EQ(leg.istep, 4);
    rt::capture_stdout(nullptr);
    model::reset_job();
}

} // namespace

namespace {

class PreparationTest : public trajectory_test::SystemTest {};

TEST_F(PreparationTest, AnOutwardBarrierThatNoRaiseMovesEndsTheJob)
{
    // With capture at l_capt and no barrier shift for scattering, a barrier
    // height below that of l_capt needs an outward radius shift at every
    // pass: the raises of descatfac cannot help.
    rec.leg3.l_capt = 20.0;
    rec.probc.icapm = program::capture_at_lcapt;
    auto& s = program::step_vars();
    double rb = 0.0;
    int st = 0;
    physics::elbar_s(rec.leg3.l_capt, s.elba, rb, st);
    s.elba -= 1.0;
    s.descat = 0.0;
    EXPECT_THROW(program::preparation_barrier(rec.leg3.l_capt), dialogue::EndJob);
    EXPECT_GT(s.vdral, 0.0);
    EXPECT_EQ(count(terminal(), " descatfac changed to "), program::max_barrier_raises - 1);
    EXPECT_EQ(count(terminal(), " Error: no scattering barrier for l = "), 1);
}

// The fixed tables hold the program's routines of job types 1 to 4, each
// with the weight it keeps (job type 4's its driver's), and of the five
// sub-jobs; a test may put its own routine into a slot, or empty it, and put
// the fixed one back.
TEST(LegTable, FixedRoutinesOfJobTypes1To4AndSubjobsThatATestMayReplace)
{
    const jobs::LegRoutine job_types[] = {&jobs::leg1_s, &jobs::leg2_s, &jobs::leg3_s, &jobs::leg4_s};
    const jobs::Trajweight* weights[] = {&jobs::leg1_state().weight, &jobs::leg2_state().weight,
                                         &jobs::leg3_state().weight, &jobs::leg4_state().weight};
    for (int jobtype = 1; jobtype <= 4; ++jobtype) {
        EXPECT_EQ(jobs::leg_routine(jobtype), job_types[jobtype - 1]);
        EXPECT_EQ(jobs::leg_weight(jobtype), weights[jobtype - 1]) << jobtype;
    }
    for (int jobtype : {0, 5}) EXPECT_EQ(jobs::leg_weight(jobtype), nullptr) << jobtype;
    const jobs::LegRoutine subjobs[] = {&jobs::leg41_s, &jobs::leg42_s, &jobs::leg43_s, &jobs::leg44_s, &jobs::leg45_s};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(jobs::subjob_routine(k), subjobs[k - 1]);
    for (int k : {0, 6}) EXPECT_EQ(jobs::subjob_routine(k), nullptr) << k;

    const auto mine = [](int, int& status) { status = jobs::leg_fatal; };
    for (int jobtype : {0, 5, -1}) {
        EXPECT_EQ(jobs::set_leg_routine(jobtype, mine), nullptr) << jobtype;
        EXPECT_EQ(jobs::leg_routine(jobtype), nullptr) << jobtype;
    }
    const jobs::LegRoutine fixed = jobs::set_leg_routine(4, mine);
    EXPECT_EQ(fixed, &jobs::leg4_s);
    EXPECT_EQ(jobs::leg_weight(4), nullptr) << "a routine of a test keeps no weight of the table's";
    int status = jobs::leg_energy_done;
    jobs::call_leg(4, 1, status);
    EXPECT_EQ(status, jobs::leg_fatal);
    EXPECT_EQ(jobs::set_leg_routine(4, nullptr), +mine);
    status = jobs::leg_energy_done;
    jobs::call_leg(4, 1, status);
    EXPECT_EQ(status, jobs::leg_fatal) << "without a routine the call fails";
    EXPECT_EQ(jobs::set_leg_routine(4, fixed), nullptr);
    EXPECT_EQ(jobs::leg_routine(4), &jobs::leg4_s);
}

} // namespace

namespace {

struct FullCaptureCase {
    double l_full, al_after; // last fully captured l (-1: none), l after the scan
    int nndl;
    const char* line; // the full-capture line, or none
};

TEST(FullCaptureRegion, DiscGridAndLineFollowTheScan)
{
    const FullCaptureCase cases[] = {
        {4.0, 8.0, 3, "  Full capture for l <    4.00\n"},
        {-1.0, 2.0, 1, nullptr},
        {0.0, 4.0, 1, nullptr},
        {36.0, 40.0, 10, "  Full capture for l <   36.00\n"},
        {56.0, 60.0, 10, "  Full capture for l <   56.00\n"},
    };
    test_support::ScratchDir dir("fullcapture"); // the line goes to FOR098.DAT too
    dir.enter();
    for (const FullCaptureCase& c : cases) {
        SCOPED_TRACE("l_full = " + std::to_string(c.l_full));
        model::reset_job();
        rec.constant.pi = std::numbers::pi;
        rec.leg.wavek = 8.0;
        rec.leg1.algrid(11) = 99.0;
        program::step_vars().delal = 2.0;
        program::step_vars().l_full = c.l_full;
        rec.leg.al = c.al_after;
        std::string out;
        rt::capture_stdout(&out);
        program::full_capture_region();
        rt::capture_stdout(nullptr);
        const double k2 = 64.0;
        EXPECT_DOUBLE_EQ(rec.leg.sig_merg, c.l_full < 0.0 ? -1e-20 : 10.0 * std::numbers::pi * c.l_full * c.l_full / k2);
        EXPECT_EQ(program::step_vars().nndl, c.nndl);
        for (int j = 1; j <= c.nndl; ++j) {
            EXPECT_NEAR(rec.leg1.algrid(j), (j - 1) * c.al_after / c.nndl, 1e-12) << j;
            EXPECT_NEAR(rec.leg1.dsigcapl(j), 20.0 * std::numbers::pi * rec.leg1.algrid(j) / k2, 1e-12) << j;
        }
        EXPECT_EQ(rec.leg1.dsigcapl(11), 0.0);
        EXPECT_EQ(rec.leg1.algrid(11), 99.0) << "slots beyond the grid keep their contents";
        EXPECT_EQ(count(out, "Full capture for l <"), c.line ? 1 : 0) << out;
        rt::close(model::unit_main);
        if (c.line) {
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
            EXPECT_EQ(job_fixture::read_file(dir.path() / "FOR098.DAT"), c.line);
        }
    }
    rt::reset_units();
}

} // namespace
