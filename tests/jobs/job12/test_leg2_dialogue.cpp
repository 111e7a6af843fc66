// The dialogue of job type 2, run interactively and replayed from the
// rerun file it wrote: the replay must read every record in step, refuse
// what was refused and end with the same answers.  The routine under test
// holds the dialogue at the first trajectory and then ends the energy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/conventions.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job12/leg2.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "program/job_fixture.hpp"
#include "support/count.hpp"

namespace {

using job_fixture::FrameTest;
using test_support::count;
using test_support::Script;

// The answers the dialogue kept, or that it gave up.
std::vector<std::string>& log()
{
    // A function-local static, because dialogue_only is installed as a plain function pointer and
    // cannot reach the fixture; run clears it before each job.
    static std::vector<std::string> l;
    return l;
}

// Stands in for the job type 2 routine. It acts only on the first call of the first trajectory,
// records the dialogue's answers as one string, and sets leg_energy_done so the energy ends there.
void dialogue_only(int nestep, int& status)
{
    jobs::Leg2State& s = jobs::leg2_state();
    if (nestep != 1 || model::rec.leg.istep != 1) return;
    if (jobs::leg2_dialogue(s) == jobs::DialogueOutcome::given_up) {
        log().push_back("abandoned");
        // A given-up dialogue logs "abandoned" and returns without touching status.
        return; // status unchanged: the energy ends
    }
    // std::to_string prints six decimals, so an aminmb of 0.01 appears as "aminmb 0.010000".
    std::string kept = "aminmb " + std::to_string(s.aminmbb) + ", names";
    for (int k = 1; k <= s.leg2out; ++k) kept += " " + std::string(s.outleg2(k).trimmed());
    kept += ", ntab " + std::to_string(s.ntab) + ", partitions";
    // Each partition is logged as iselectn/iselectz, for example "12345/-1".
    for (int l = 1; l <= s.lnzmax; ++l) kept += " " + std::to_string(s.iselectn(l)) + "/" + std::to_string(s.iselectz(l));
    log().push_back(kept);
    status = jobs::leg_energy_done;
}

Script up_to_dialogue()
{
    // The standard answers that lead from the start of the job to the job type 2 dialogue.
    return Script().partners().standard().no_output().inelastic().energy("90").job_type(2).excitation().results_system();
}

const std::string aminmb_comment = dialogue::comment50("     !Minimum total cross section in mb");
const std::string names_comment = dialogue::comment50("      !quantities for printout");
const std::string partition_comment = dialogue::comment50("      !deltaN,deltaZ to be printed");
// Nineteen names, which together with dsig in slot 1 make 20, the limit, so the list ends without
// a closing "no".
const std::string names19 = "sigdrut\nww\ntav\neava\neavaa\nwidtha\nwidthaa\nwidth\navma\navmaa\navm\n"
                            "sigdrut\nww\ntav\neava\neavaa\nwidtha\nwidthaa\nwidth\n";

using job_fixture::repeated;

struct JobRun : job_fixture::Finished {
    std::vector<std::string> log;
};

class Leg2Dialogue : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Swaps the job type 2 routine for dialogue_only and keeps the previous one, which
        // TearDown puts back.
        previous_ = jobs::set_leg_routine(2, &dialogue_only);
    }
    void TearDown() override
    {
        jobs::set_leg_routine(2, previous_);
        FrameTest::TearDown();
    }
    JobRun run(const std::string& answers)
    {
        log().clear();
        // The log is copied into the result before fresh_job, so the next run starts from a new
        // job while this run's answers are kept.
        JobRun r {finished_job(answers), log()};
        fresh_job();
        return r;
    }
    jobs::LegRoutine previous_ {nullptr};
};

struct Case {
    const char* what;
    std::string answers; // from the aminmb question on
    std::string kept;    // the log of the dialogue
    // Whole records of the rerun file and the times they stand there.
    std::vector<std::pair<std::string, int>> rerun_has; // text, times
    struct Shown {
        std::string text;
        // Separate counts are needed because some messages, such as the wrong-spelling line,
        // appear only in the interactive run.
        int inter, replay; // times on the terminal
    };
    std::vector<Shown> terminal_has;
};

TEST_F(Leg2Dialogue, ReplayReadsEveryRecordInStepAndEndsAlike)
{
    const Case cases[] = {
        {"maybe at both word questions", "0.01\nmaybe\nyes\nno\nmaybe\ntab\nno no\n",
         "aminmb 0.010000, names dsig, ntab 1, partitions",
         {{"\nmay" + dialogue::comment50("       !angular distributions?") + "\n", 1},
          {"\nmay" + dialogue::comment50("      !tab = tables of output,no if not") + "\n", 1},
          {"\nno     " + names_comment + "\n", 1}, {"\nno   no   ! more\n", 1}},
         {{" try again!\n", 1, 1}, {" Try again!\n", 1, 1}, {" You have asked for  0 angular distributions\n", 1, 1}}},
        {"a misspelt name and a partition the record layout cannot hold", "1\nyes\ntav\ntavv\neava\nno\nno\n12345 -1\nno no\n",
         "aminmb 1.000000, names dsig tav eava, ntab 0, partitions 12345/-1",
         {{"tavv", 0}, {"\ntav    " + names_comment + "\n", 1}, {"\n12345 -1" + partition_comment + "\n", 1}},
         {{" Wrong spelling, try again!\n", 1, 0}}},
        {"nineteen names end the list without no", "0.5\nyes\n" + names19 + "tab\nno no\n",
         "aminmb 0.500000, names dsig sigdrut ww tav eava eavaa widtha widthaa width avma avmaa avm sigdrut ww tav "
         "eava eavaa widtha widthaa width, ntab 1, partitions",
         {{names_comment, 19}, {"\nno     " + names_comment, 0}},
         {{" There is only room for 20 quantities!\n", 1, 1}}},
        {"eleven partitions", "0\nyes\nno\nno\n" + std::string("1 0\n2 0\n3 0\n4 0\n5 0\n6 0\n7 0\n8 0\n9 0\n10 0\n11 0\n") + "no no\n",
         "aminmb 0.000000, names dsig, ntab 0, partitions 1/0 2/0 3/0 4/0 5/0 6/0 7/0 8/0 9/0 10/0",
         {{partition_comment, 11}, {"\n  11   0" + partition_comment + "\n", 1}, {"no   no   ! more", 1}},
         {{" There is only room for 10 partitions!\n", 1, 1}, {" You have asked for 10 angular distributions\n", 1, 1}}},
        {"six unreadable minimum cross sections", repeated("x", 6) + "no\n", "abandoned",
         {{"\nx" + aminmb_comment + "\n", 6}},
         {{" you must provide a number\n", 6, 6}, {" Specify aminmb in mb\n", 6, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JobRun inter = run(Script().opening() + up_to_dialogue() + c.answers + Script().keep_energy().end());
        EXPECT_EQ(inter.status, 0) << inter.terminal.substr(inter.terminal.size() - 1500);
        // Exactly one log entry shows that the dialogue ran once, at the first trajectory.
        ASSERT_EQ(inter.log.size(), 1u);
        EXPECT_EQ(inter.log[0], c.kept);
        for (const auto& [text, n] : c.rerun_has) EXPECT_EQ(count(inter.rerun, text), n) << text << "\n" << inter.rerun;
        for (const auto& t : c.terminal_has) EXPECT_EQ(count(inter.terminal, t.text), t.inter) << t.text;

        // The replay reads the interactive run's rerun file as its input. It must end with the
        // same status, log and main output, and write no rerun records of its own.
        const JobRun replay = run(inter.rerun);
        EXPECT_EQ(replay.status, inter.status);
        EXPECT_EQ(replay.log, inter.log);
        EXPECT_EQ(replay.main, inter.main);
        EXPECT_EQ(replay.rerun, "");
        for (const auto& t : c.terminal_has) EXPECT_EQ(count(replay.terminal, t.text), t.replay) << t.text;
    }
}

TEST_F(Leg2Dialogue, PromptsOnlyInteractivelyTheIntroductionAndClosingLineAlways)
{
    const std::string answers = "0.01\nyes\nno\nno\n0 0\nno no\n";
    const JobRun inter = run(Script().opening() + up_to_dialogue() + answers + Script().keep_energy().end());
    const JobRun replay = run(inter.rerun);
    EXPECT_EQ(count(inter.terminal, " Enter  1. selected delta N and delta Z: iselectn,iselectz\n"), 1);
    EXPECT_EQ(count(inter.terminal, " Enter  2. selected delta N and delta Z: iselectn,iselectz\n"), 1);
    // The replay shows none of the prompts, while the introduction and the count of angular
    // distributions appear in both runs.
    EXPECT_EQ(count(replay.terminal, "selected delta N"), 0);
    EXPECT_EQ(count(replay.terminal, " If so enter: yes."), 0);
    for (const JobRun* r : {&inter, &replay}) {
        EXPECT_EQ(count(r->terminal, "\n You have decided to calculate total cross sections\n"
                                     "  for each N and Z,  integrated over excitation energy E*\n"
                                     "  and transferred angular momentum L.\n"
                                     " Stepwidth in r is delr =  0.200 fm\n"),
                  1);
        EXPECT_EQ(count(r->terminal, " You have asked for  1 angular distributions\n"), 1);
    }
}

} // namespace
