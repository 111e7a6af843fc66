// The sub-job menu of job type 4 in whole jobs, run interactively and
// replayed from the rerun file they wrote: every readable answer recorded
// before its check, a sub-job not yet built refused with its line, 0 ending
// the job with status 0, six unreadable answers abandoning the run's
// dialogue (the energy finishes; later energies call no sub-job), and the
// choice holding for the later energies of the run and asked again by the
// next run.  The replay must end alike, call the same sub-jobs and write the
// same main output and traces.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/conventions.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job4/leg4.hpp"
#include "../routine_job.hpp"
#include "leg4_support.hpp"

namespace {

using job_fixture::SteppingClock;
using leg4_test::SubjobCall;
using leg4_test::Subjobs;
using test_support::count;
using test_support::Script;

const std::string menu_comment = dialogue::comment40("  !leg4 cannot be changed!");
const std::string menu_prompt = " Enter your choice: (exit on 0)\n";

// Job type 4 of a standard run (16O + 208Pb at 100 MeV) up to the menu.
Script up_to_menu(const std::string& ecm = "100")
{
    return Script().partners().standard().no_output().inelastic().energy(ecm).job_type(4).excitation().results_system();
}

std::string lines(const std::string& line, int n)
{
    std::string s;
    for (int k = 0; k < n; ++k) s += line + "\n";
    return s;
}

// The records of the rerun file that carry the menu's comment, in order.
std::vector<std::string> menu_records(const std::string& rerun)
{
    std::vector<std::string> found;
    std::istringstream in(rerun);
    for (std::string l; std::getline(in, l);)
        if (l.size() >= menu_comment.size() && l.compare(l.size() - menu_comment.size(), std::string::npos, menu_comment) == 0)
            found.push_back(l.substr(0, l.size() - menu_comment.size()));
    return found;
}

struct JobRun {
    int status;
    std::string rerun, main, terminal, trace_n, trace_z;
    std::vector<SubjobCall> calls;
};

class Leg4Menu : public job_fixture::RoutineJob<4, &jobs::leg4_s> {
protected:
    JobRun run_job(const std::string& answers)
    {
        SteppingClock clock(0.001);
        terminal_.clear();
        leg4_test::calls().clear();
        JobRun r;
        r.status = job(answers, clock);
        r.rerun = rerun();
        r.main = main_output();
        r.terminal = terminal_;
        r.trace_n = job_fixture::read_file(dir_ / "FOR065.DAT");
        r.trace_z = job_fixture::read_file(dir_ / "FOR066.DAT");
        r.calls = leg4_test::calls();
        // A fresh job for the next run, as a new process would start.
        model::reset_job();
        rt::reset_units();
        for (const char* f : {"FOR010.DAT", "FOR065.DAT", "FOR066.DAT", "FOR098.DAT"}) std::filesystem::remove(dir_ / f);
        return r;
    }
};

struct Case {
    const char* what;
    std::initializer_list<int> installed; // sub-jobs built
    std::string answers;                  // after the opening
    int status;
    int menus;                            // menus shown
    std::vector<std::string> records;     // the menu's rerun records, without the comment (the typed
                                          // lines of an abandon among them)
    int not_implemented;
    std::vector<SubjobCall> calls;
    int unreadable;                       // unreadable menu answers, also met by the replay
    int energies;                         // trace records: one per energy (first trajectories only)
};

TEST_F(Leg4Menu, AnswersAreRecordedAndReplayedAlike)
{
    const Script keep_and_end = Script().keep_energy().end();
    const Script second_energy = Script().change_energy().energy("110").keep_energy().end();
    const std::vector<SubjobCall> none;
    const Case cases[] = {
        {"7, -2, 3: sub-job 3 runs", {3}, up_to_menu() + "7\n-2\n3\n" + keep_and_end, 0, 3,
         {"    7", "   -2", "    3"}, 0, {{3, 1, 1, 0}}, 0, 1},
        {"7, -2, 3 without sub-job 3, then 0", {}, up_to_menu() + "7\n-2\n3\n0\n", 0, 4,
         {"    7", "   -2", "    3", "    0"}, 1, none, 0, 1},
        {"0 ends the job", {1, 2, 3, 4, 5}, up_to_menu() + Script().subjob(0), 0, 1, {"    0"}, 0, none, 0, 1},
        {"six unreadable answers finish the energy", {1, 2, 3, 4, 5}, up_to_menu() + lines("x", 6) + keep_and_end, 0,
         6, {"x", "x", "x", "x", "x", "x"}, 0, none, 6, 1},
        {"a later energy after the abandon calls no sub-job", {1, 2, 3, 4, 5},
         up_to_menu() + lines("x", 6) + second_energy, 0, 6, {"x", "x", "x", "x", "x", "x"}, 0, none, 6, 2},
        {"the choice holds for the later energies of the run", {2}, up_to_menu() + Script().subjob(2) + second_energy,
         0, 1, {"    2"}, 0, {{2, 1, 1, 0}, {2, 2, 1, 0}}, 0, 2},
        {"the next run asks again", {2, 4},
         up_to_menu() + Script().subjob(2).keep_energy().new_run() + up_to_menu("105") + Script().subjob(4) +
             keep_and_end,
         0, 2, {"    2", "    4"}, 0, {{2, 1, 1, 0}, {4, 1, 1, 0}}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Subjobs subjobs(c.installed);
        const JobRun inter = run_job(Script().opening() + c.answers);
        EXPECT_EQ(inter.status, c.status) << inter.terminal.substr(inter.terminal.size() - std::min<std::size_t>(1500, inter.terminal.size()));
        EXPECT_EQ(count(inter.terminal, menu_prompt), c.menus);
        EXPECT_EQ(menu_records(inter.rerun), c.records) << inter.rerun;
        EXPECT_EQ(count(inter.terminal, " This option is not implemented\n"), c.not_implemented);
        EXPECT_EQ(count(inter.terminal, " you must provide a number\n"), c.unreadable);
        EXPECT_EQ(inter.calls, c.calls);
        EXPECT_EQ(count(inter.trace_n, "\n"), c.energies);
        EXPECT_EQ(count(inter.trace_z, "\n"), c.energies);

        const JobRun replay = run_job(inter.rerun);
        EXPECT_EQ(replay.status, inter.status);
        EXPECT_EQ(count(replay.terminal, menu_prompt), 0) << "no prompts in replay";
        EXPECT_EQ(count(replay.terminal, " This option is not implemented\n"), c.not_implemented);
        EXPECT_EQ(count(replay.terminal, " you must provide a number\n"), c.unreadable);
        EXPECT_EQ(replay.calls, inter.calls);
        EXPECT_EQ(replay.main, inter.main);
        EXPECT_EQ(replay.trace_n, inter.trace_n);
        EXPECT_EQ(replay.trace_z, inter.trace_z);
        EXPECT_EQ(replay.rerun, "");
    }
}

// Six unreadable answers at the menu of the first energy of a replayed
// excitation function, then the time limit after that energy (a clock of
// 1 s per reading against an allowance of 0.01 min): the line on standard
// error says what stopped the job and names no place in the input, where
// it named the unreadable answers as if they had ended it.
TEST_F(Leg4Menu, TimeLimitAfterAnAbandonedMenuNamesNoPlaceInTheInput)
{
    Subjobs subjobs({1, 2, 3, 4, 5});
    const std::string answers = "auto\n" + Script()
                                               .partners()
                                               .standard()
                                               .no_output()
                                               .inelastic()
                                               .energy("100")
                                               .job_type(4)
                                               .excitation("1 149")
                                               .allowed_time("0.01")
                                               .results_system() +
                                lines("x", 6) + Script().end();
    SteppingClock clock(1.0);
    testing::internal::CaptureStderr();
    const int status = job(answers, clock);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, rt::exit_time_limit) << terminal_.substr(terminal_.size() - std::min<std::size_t>(1500, terminal_.size()));
    EXPECT_EQ(count(terminal_, " you must provide a number\n"), 6);
    EXPECT_EQ(err, "velmora_9: stopped at the time limit you set: 1 energy of 50 done\n");
}

} // namespace
