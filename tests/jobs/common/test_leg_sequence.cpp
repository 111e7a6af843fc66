// The sequence of the job-type routines, driven as the stepping loop drives
// a routine: energies of a run one after another (nestep 1, 2, 3), each
// from istep 1 until the routine no longer returns leg_next.  Steps that
// log their calls stand for a routine's own; the tests hold the policies of
// a given-up dialogue (for the later energies of its run and for the next
// run), the order of the steps, where a failed step ends the call, and when
// the step before an energy acts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/potential_support.hpp"
#include "runtime/io.hpp"
#include "support/capture_barrier.hpp"

namespace {

using jobs::AfterGivenUp;
using jobs::DialogueOutcome;
using model::rec;

// What the steps are told to do, and what they did.
struct Script {
    DialogueOutcome dialogue {DialogueOutcome::answered};
    bool start {true};      // start_of_energy succeeds
    bool trajectory {true}; // trajectory succeeds
    bool end {true};        // end_of_energy succeeds
    int finish_at {4};      // the istep (after the advance) from which the finish rule holds
};

struct Log {
    std::vector<std::string> calls;
    std::vector<double> factors; // handed to add
    std::string joined() const
    {
        std::string s;
        for (const auto& c : calls) s += (s.empty() ? "" : " ") + c;
        return s;
    }
};

template <AfterGivenUp Policy, int MaxIstep = 0>
struct LoggingSteps : jobs::LegStepsBase {
    static constexpr AfterGivenUp after_given_up = Policy;
    static constexpr jobs::TrajectoryLimit limit {MaxIstep, " the last trajectory"};
    const Script& script;
    Log& log;
    jobs::RunDialogue& kept;
    jobs::Trajweight& w;

    void on_call() { log.calls.push_back("call"); }
    jobs::RunDialogue& run() { return kept; }
    DialogueOutcome dialogue()
    {
        log.calls.push_back("dialogue");
        return script.dialogue;
    }
    bool start_of_energy()
    {
        log.calls.push_back("start");
        return script.start;
    }
    bool trajectory()
    {
        log.calls.push_back("trajectory " + std::to_string(rec.leg.istep));
        return script.trajectory;
    }
    jobs::Trajweight& weight() { return w; }
    void add(double factor)
    {
        log.calls.push_back("add");
        log.factors.push_back(factor);
    }
    bool finished() const
    {
        log.calls.push_back("finished?");
        return rec.leg.istep >= script.finish_at;
    }
    bool end_of_energy()
    {
        log.calls.push_back("end");
        return script.end;
    }
    void going_on() { log.calls.push_back("going on"); }
    void before_energy() { log.calls.push_back("before"); }
};

// A routine of one policy as the stepping loop sees it, its kept state
// living as long as the object (a job).
template <AfterGivenUp Policy, int MaxIstep = 0>
class Routine {
public:
    Script script;
    Log log;

    // One call with the energy counter nestep; the status returned.
    int call(int nestep)
    {
        LoggingSteps<Policy, MaxIstep> steps {{}, script, log, run_, weight_};
        return jobs::leg_sequence(steps, nestep);
    }

    // The step before an energy with the energy counter nestep.
    void before(int nestep)
    {
        LoggingSteps<Policy, MaxIstep> steps {{}, script, log, run_, weight_};
        jobs::energy_start_sequence(steps, nestep);
    }

    // One energy from its first trajectory: the status that ended it and
    // the calls made.
    int energy(int nestep)
    {
        auto& leg = rec.leg;
        leg.istep = 1;
        leg.irstep = 0;
        log = Log {};
        for (int calls = 0; calls < 20; ++calls) {
            leg.al = 10.0 + 2.0 * calls;
            const int status = call(nestep);
            if (status != jobs::leg_next) return status;
        }
        return -1; // the energy did not end
    }

private:
    jobs::RunDialogue run_;
    jobs::Trajweight weight_;
};

class LegSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::capture_stdout(&terminal_);
        auto& leg = rec.leg;
        // Stepping in l: the weight is the strip 20 pi l (l - l_prev)/k^2,
        // with no potential involved.
        leg.wavek = 1.0;
        leg.sig_merg = 0.0;
        leg.ppscat = 1.0;
        rec.vdr.accur = 1e-4;
        rec.ex.pel = 0.5;
        rec.constant.pi = physics::phys::pi;
        // A capture barrier far above the energy: the partial waves past
        // an energy's last trajectory add no capture.
        rec.constant.hb2amu = physics::phys::hb2amu;
        rec.za.za = 8.0, rec.za.aa = 16.0, rec.za.zaa = 82.0, rec.za.aaa = 208.0;
        rec.ecm.ecm = 90.0;
        test_support::sharp_capture_barrier(1000.0, 10.0);
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        model::reset_job();
    }

    std::string terminal_;
};

// The calls of an energy of three trajectories that runs through.
const std::string full_energy = "call start trajectory 1 add finished? going on "
                                "call trajectory 2 add finished? going on "
                                "call trajectory 3 add finished? end";

// A dialogue given up at the first energy of run 1 ends that energy with
// leg_energy_done and nothing else done; energies 2 and 3 of the run then
// run with the answers in force, or end at their first trajectory with
// nothing done, as the routine's policy says; the first energy of the next
// run asks again, and an answered dialogue there lets it run.
TEST_F(LegSequence, GivenUpDialogueInRunOneAndTheLaterEnergiesAsEachPolicySays)
{
    const auto run_one = [](auto& r, const std::string& later) {
        r.script.dialogue = DialogueOutcome::given_up;
        EXPECT_EQ(r.energy(1), jobs::leg_energy_done);
        EXPECT_EQ(r.log.joined(), "call dialogue");
        EXPECT_EQ(rec.leg.istep, 1) << "the counters are not advanced";
        for (int nestep : {2, 3}) {
            SCOPED_TRACE("energy " + std::to_string(nestep));
            EXPECT_EQ(r.energy(nestep), jobs::leg_energy_done);
            EXPECT_EQ(r.log.joined(), later);
        }
        // Run 2: the dialogue is asked again and answered.
        r.script.dialogue = DialogueOutcome::answered;
        EXPECT_EQ(r.energy(1), jobs::leg_energy_done);
        EXPECT_EQ(r.log.joined(), "call dialogue " + full_energy.substr(5));
        EXPECT_EQ(r.energy(2), jobs::leg_energy_done);
        EXPECT_EQ(r.log.joined(), full_energy);
    };
    {
        SCOPED_TRACE("answers in force");
        Routine<AfterGivenUp::answers_in_force> r;
        run_one(r, full_energy);
    }
    {
        SCOPED_TRACE("run ends");
        Routine<AfterGivenUp::run_ends> r;
        run_one(r, "call");
    }
}

// The dialogue is asked at the first trajectory of the first energy of a
// run only, whatever the counters of later calls say.
TEST_F(LegSequence, DialogueOnlyAtTheFirstTrajectoryOfARun)
{
    Routine<AfterGivenUp::run_ends> r;
    EXPECT_EQ(r.energy(1), jobs::leg_energy_done);
    EXPECT_EQ(r.log.joined(), "call dialogue " + full_energy.substr(5));
    rec.leg.istep = 2;
    r.log = Log {};
    r.script.finish_at = 100;
    EXPECT_EQ(r.call(1), jobs::leg_next);
    EXPECT_EQ(r.log.joined(), "call trajectory 2 add finished? going on");
}

// A fatal dialogue ends the job before anything else.
TEST_F(LegSequence, FatalDialogueEndsTheJob)
{
    Routine<AfterGivenUp::answers_in_force> r;
    r.script.dialogue = DialogueOutcome::fatal;
    EXPECT_EQ(r.energy(1), jobs::leg_fatal);
    EXPECT_EQ(r.log.joined(), "call dialogue");
}

// The step before an energy acts at the energies after the first of a run
// only (the first asks the run's dialogue at its first trajectory), and
// after a dialogue given up only where the answers stay in force.
TEST_F(LegSequence, StepBeforeAnEnergyAtTheLaterEnergiesOfARunAsThePolicySays)
{
    const auto run = [](auto& r, DialogueOutcome outcome, const std::string& later) {
        r.before(1);
        EXPECT_EQ(r.log.joined(), "") << "the first energy of a run";
        r.script.dialogue = outcome;
        r.energy(1);
        for (int nestep : {2, 3}) {
            r.log = Log {};
            r.before(nestep);
            EXPECT_EQ(r.log.joined(), later) << "energy " << nestep;
        }
    };
    {
        SCOPED_TRACE("answered");
        Routine<AfterGivenUp::run_ends> r;
        run(r, DialogueOutcome::answered, "before");
    }
    {
        SCOPED_TRACE("given up, answers in force");
        Routine<AfterGivenUp::answers_in_force> r;
        run(r, DialogueOutcome::given_up, "before");
    }
    {
        SCOPED_TRACE("given up, the run ends");
        Routine<AfterGivenUp::run_ends> r;
        run(r, DialogueOutcome::given_up, "");
    }
}

// The step before an energy and the weight belong to the fixed routine of
// their slot: a routine put into the slot has neither, and the fixed one
// put back has them again; a slot outside the table, an empty step and a
// routine without a weight of its own give nothing.
int starts_of_slot_one = 0;
jobs::Trajweight weight_of_slot_one;
void slot_one(int, int& status) { status = jobs::leg_energy_done; }
void slot_two(int, int& status) { status = jobs::leg_energy_done; }
void start_of_slot_one(int nestep) { starts_of_slot_one += nestep; }
jobs::Trajweight& slot_one_weight() { return weight_of_slot_one; }

using TwoSlots = jobs::RoutineTable<1, 2>;
// One row per slot, or the table does not compile.
static_assert(std::is_constructible_v<TwoSlots, const jobs::LegRow (&)[2]>);
static_assert(!std::is_constructible_v<TwoSlots, const jobs::LegRow (&)[1]>, "a slot without its row");
static_assert(!std::is_constructible_v<TwoSlots, const jobs::LegRow (&)[3]>, "a row without its slot");
// A row is written with its routine, a function: no null routine converts.
static_assert(!std::is_convertible_v<std::nullptr_t, jobs::FixedRoutine>, "a row without its routine");
static_assert(!std::is_convertible_v<jobs::LegRoutine, jobs::FixedRoutine>, "a routine that may be null");

TEST(RoutineTables, StepBeforeAnEnergyAndWeightOfTheFixedRoutineOnly)
{
    TwoSlots table({
        {.routine = slot_one, .before_energy = &start_of_slot_one, .weight = &slot_one_weight},
        {.routine = slot_two},
    });
    starts_of_slot_one = 0;
    table.before_energy(1, 2);
    EXPECT_EQ(starts_of_slot_one, 2);
    EXPECT_EQ(table.weight(1), &weight_of_slot_one);
    const jobs::LegRoutine fixed = table.set(1, &slot_two);
    table.before_energy(1, 3);
    EXPECT_EQ(starts_of_slot_one, 2) << "another routine in the slot";
    EXPECT_EQ(table.weight(1), nullptr) << "another routine in the slot";
    table.set(1, fixed);
    table.before_energy(1, 3);
    EXPECT_EQ(starts_of_slot_one, 5);
    EXPECT_EQ(table.weight(1), &weight_of_slot_one);
    table.before_energy(2, 3);
    table.before_energy(3, 3);
    EXPECT_EQ(starts_of_slot_one, 5);
    for (int k : {0, 2, 3}) EXPECT_EQ(table.weight(k), nullptr) << k;
}

// The weight of every trajectory reaches the routine's sums: the strip of
// stepping in l, 20 pi l (l - l_prev)/k^2; at the first trajectory, above
// an empty full-capture disc, the partial waves 0 to l, 10 pi (l + 1)^2/k^2.
TEST_F(LegSequence, RoutineSumsGetTheTrajectoryWeight)
{
    Routine<AfterGivenUp::answers_in_force> r;
    ASSERT_EQ(r.energy(2), jobs::leg_energy_done);
    ASSERT_EQ(r.log.factors.size(), 3u);
    const double pi = rec.constant.pi;
    EXPECT_DOUBLE_EQ(r.log.factors[0], 10.0 * pi * 11.0 * 11.0);
    EXPECT_DOUBLE_EQ(r.log.factors[1], 20.0 * pi * 12.0 * 2.0);
    EXPECT_DOUBLE_EQ(r.log.factors[2], 20.0 * pi * 14.0 * 2.0);
    EXPECT_EQ(rec.leg.istep, 4);
}

struct FailureCase {
    const char* what;
    Script script;
    const char* calls;
    int status;
};

// A failed step ends the call with leg_fatal where it failed: nothing
// after it runs, and the counters are not advanced before the weight.
TEST_F(LegSequence, FailedStepsEndTheCallWhereTheyFail)
{
    const FailureCase cases[] = {
        {"start of the energy", {.start = false}, "call start", jobs::leg_fatal},
        {"trajectory", {.trajectory = false}, "call start trajectory 1", jobs::leg_fatal},
        {"end of the energy", {.end = false, .finish_at = 2}, "call start trajectory 1 add finished? end",
         jobs::leg_fatal},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        Routine<AfterGivenUp::answers_in_force> r;
        r.script = c.script;
        EXPECT_EQ(r.energy(2), c.status);
        EXPECT_EQ(r.log.joined(), c.calls);
    }
}

// An energy that ends while the stepping is in l: the partial waves past
// its last trajectory add their capture before the routine's end of the
// energy (with the capture barrier just above that of l = 30: the waves 15
// to 30 past the last trajectory, l = 14, whole); a capture probability that
// cannot be computed ends the job there, before the end of the energy.  The
// disc reaches the first trajectory, l = 10, whose strip is its own wave
// alone (no capture probability of a wave below it is asked for).
TEST_F(LegSequence, AnEnergyEndedInTheLStepsAddsTheCaptureOfThePartialWavesPastIt)
{
    const double c = physics::centrifugal_coefficient() / (2.0 * 10.0 * 10.0);
    test_support::sharp_capture_barrier(rec.ecm.ecm - c * 30.5 * 30.5, 10.0);
    Routine<AfterGivenUp::answers_in_force> r;
    rec.leg.sig_merg = 10.0 * std::numbers::pi * 10.0 * 10.0;
    rec.leg2.sigcapt = 0.0;
    ASSERT_EQ(r.energy(2), jobs::leg_energy_done);
    EXPECT_EQ(r.log.joined(), full_energy);
    EXPECT_EQ(rec.leg.al, 14.0);
    EXPECT_NEAR(rec.leg2.sigcapt, 10.0 * std::numbers::pi * (31.0 * 31.0 - 15.0 * 15.0), 1e-9);

    rec.probbar.bdens(1) = 2.0;
    EXPECT_EQ(r.energy(2), jobs::leg_fatal);
    EXPECT_EQ(r.log.joined(), full_energy.substr(0, full_energy.size() - 4));
    EXPECT_NE(terminal_.find(" Error in transm for l = al\n"), std::string::npos);
}

// A routine with a limit of trajectories ends the energy at its last one
// with the limit's line, before the counters advance and without asking
// the finish rule.
TEST_F(LegSequence, LimitEndsTheEnergyAtItsLastTrajectory)
{
    Routine<AfterGivenUp::run_ends, 2> r;
    r.script.finish_at = 100;
    EXPECT_EQ(r.energy(2), jobs::leg_energy_done);
    EXPECT_EQ(r.log.joined(), "call start trajectory 1 add finished? going on call trajectory 2 add end");
    EXPECT_EQ(rec.leg.istep, 2);
    EXPECT_EQ(terminal_, "  the last trajectory\n");
}

// The finish rules of the routines.
TEST(FinishRules, ElasticWithinTheAccuracyAndBelowTheMinimumAngle)
{
    model::reset_job();
    rec.vdr.accur = 1e-4;
    rec.ex.pel = 1.0 - 0.5e-4;
    EXPECT_TRUE(jobs::elastic_within_accuracy());
    rec.ex.pel = 1.0 - 2e-4;
    EXPECT_FALSE(jobs::elastic_within_accuracy());

    auto& leg = rec.leg;
    leg.thetaeldg = 5.0;
    leg.dthetadrho = 0.1; // growing with the impact parameter
    EXPECT_TRUE(jobs::below_minimum_angle(6.0));
    EXPECT_FALSE(jobs::below_minimum_angle(4.0));
    leg.dthetadrho = -0.1; // the other branch: later trajectories lie at larger angles
    EXPECT_FALSE(jobs::below_minimum_angle(6.0));
    model::reset_job();
}

// A weight the potential refuses (an r step at a distance below 0) ends
// the job: nothing is added and the counters stay.
class LegSequenceWeight : public potential_test::PotentialTest {};

TEST_F(LegSequenceWeight, RefusedWeightEndsTheJobBeforeTheSums)
{
    setup(potential_test::o16_pb208, 90.0);
    auto& leg = rec.leg;
    leg.istep = 5;
    leg.irstep = 3;
    leg.r = -1.0;
    leg.delr = 0.2;
    Routine<AfterGivenUp::answers_in_force> r;
    EXPECT_EQ(r.call(2), jobs::leg_fatal);
    EXPECT_EQ(r.log.joined(), "call trajectory 5");
    EXPECT_EQ(leg.istep, 5);
    EXPECT_EQ(leg.irstep, 3);
}

} // namespace
