// The dialogue of a job-type routine, run interactively and replayed from
// the rerun file it wrote: numbers on the routine's own count of
// unreadable answers, which gives up at the sixth in a row (the routine
// then returns its status unchanged, or 1), comments of 40 and 50
// characters, a free-format record without comment and a value that its
// record layout would not read back.  The replay must read every record in
// step and end the same way.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "dialogue/questions.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "job_fixture.hpp"
#include "model/job.hpp"
#include "model/records.hpp"

namespace {

using dialogue::Reading;
using job_fixture::FrameTest;
using test_support::count;
using test_support::Script;

constexpr const char* not_a_number = " you must provide a number";
const std::string x_comment = dialogue::comment40("   ! x of the test dialogue");
const std::string n_prompt = " Enter n";

// What the routine does at the sixth unreadable answer in a row.
enum class GiveUp { status_unchanged, fatal };

// The kept state of the test routine: its own count and what it read.
struct Asked {
    dialogue::OwnCount icheck;
    std::vector<std::string> log;
};

GiveUp& give_up()
{
    static GiveUp g = GiveUp::status_unchanged;
    return g;
}

// The value in its shortest exact form.
template <class T>
std::string exact(T v)
{
    char buf[40];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// One number on the routine's count: false when the dialogue gave up.
template <class T, class Record>
bool ask_number(const char* prompt_text, T& v, const std::string& comment, Record record)
{
    Asked& a = model::job_state<Asked>();
    for (dialogue::Refusals refused;; refused.count()) {
        dialogue::prompt("(a)", {prompt_text});
        switch (dialogue::read_values(a.icheck, {v}, not_a_number, comment)) {
        case Reading::given_up: a.log.push_back(std::string("abandoned at") + prompt_text); return false;
        case Reading::unreadable: continue;
        case Reading::read: break;
        }
        record(v);
        a.log.push_back(std::string(prompt_text) + " = " + exact(v));
        return true;
    }
}

// The dialogue at the first trajectory of a run; false when it gave up.
bool dialogue_of_run()
{
    Asked& a = model::job_state<Asked>();
    double x = 0.0;
    int n = 0;
    if (!ask_number(" Enter x", x, x_comment,
                    [](double v) { dialogue::record_numbers("(f8.3,a)", {v}, x_comment); }))
        return false;
    rt::FText<3> yes;
    const bool y = dialogue::yes_no(dialogue::rerun_comment(50), "(a)", {" Enter yes or no"}, yes,
                                    "    ! yes or no of the test dialogue", " Try again!");
    a.log.push_back(y ? "yes" : "no");
    rt::FText<3> tab;
    const std::size_t k = dialogue::word_menu("(a)", {" Enter tab or no"}, {"tab", "no"},
                                              "     !tab = table, no = no table", " Try again!", tab,
                                              dialogue::rerun_comment(40));
    a.log.push_back(k == 0 ? "tab" : "no table");
    return ask_number(n_prompt.c_str(), n, "", [](int v) { dialogue::record_free({v}); });
}

void routine(int nestep, int& status)
{
    if (nestep == 1 && model::rec.leg.istep == 1 && !dialogue_of_run()) {
        if (give_up() == GiveUp::fatal) status = jobs::leg_fatal;
        return;
    }
    status = jobs::leg_energy_done;
}

// Job type 1 of a standard run up to the routine's dialogue.
Script up_to_dialogue()
{
    return Script().partners().standard().no_output().inelastic().energy().job_type(1).excitation().results_system();
}

using job_fixture::repeated;

struct JobRun : job_fixture::Finished {
    std::vector<std::string> log;
};

class JobDialogue : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        previous_ = jobs::set_leg_routine(1, &routine);
    }
    void TearDown() override
    {
        jobs::set_leg_routine(1, previous_);
        give_up() = GiveUp::status_unchanged;
        FrameTest::TearDown();
    }
    JobRun run_job(const std::string& answers)
    {
        JobRun r {finished_job(answers), model::job_state<Asked>().log};
        fresh_job();
        return r;
    }
    jobs::LegRoutine previous_ {nullptr};
};

struct Case {
    const char* what;
    GiveUp give_up;
    std::string answers; // after the opening
    int status;
    std::vector<std::string> log;
    std::vector<std::string> rerun_has; // whole records
    int main_unreadable;                // main-program unreadable answers (asked again)
    int replayed_unreadable;            // the routine's unreadable answers that the replay meets
};

TEST_F(JobDialogue, ReplayReadsEveryRecordInStepAndEndsAlike)
{
    const std::string x_typed = "x" + x_comment;
    const Case cases[] = {
        {"sixth failure, status unchanged", GiveUp::status_unchanged,
         up_to_dialogue() + repeated("x", 6) + Script().keep_energy().end(), 0, {"abandoned at Enter x"},
         {repeated(x_typed, 6) + "no "}, 0, 6},
        {"sixth failure, status 1", GiveUp::fatal, up_to_dialogue() + repeated("x", 6), 1, {"abandoned at Enter x"},
         {repeated(x_typed, 6)}, 0, 6},
        {"abandon, then an unreadable main-program answer", GiveUp::status_unchanged,
         up_to_dialogue() + repeated("x", 6) + Script().keep_energy().new_run().line("x").run().end(), 0,
         {"abandoned at Enter x"}, {repeated(x_typed, 6) + "no "}, 1, 6},
        {"readable after five, every record", GiveUp::status_unchanged,
         up_to_dialogue() + repeated("x", 5) + Script().line("0.0004").line("yes").line("maybe").line("tab").line("3")
             + Script().keep_energy().end(),
         0, {" Enter x = 4e-04", "yes", "tab", " Enter n = 3"},
         {"\n4e-04" + x_comment + "\n",
          "\nyes" + dialogue::comment50("    ! yes or no of the test dialogue") + "\n",
          "\nmay" + dialogue::comment40("     !tab = table, no = no table") + "\n",
          "\ntab" + dialogue::comment40("     !tab = table, no = no table") + "\n", "\n           3\n"},
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        give_up() = c.give_up;
        const JobRun inter = run_job(Script().opening() + c.answers);
        EXPECT_EQ(inter.status, c.status) << inter.terminal.substr(inter.terminal.size() - 1500);
        EXPECT_EQ(inter.log, c.log);
        for (const std::string& record : c.rerun_has) EXPECT_EQ(count(inter.rerun, record), 1) << record << inter.rerun;
        EXPECT_EQ(count(inter.rerun, "\nx\n"), 0) << "no unreadable line stands alone";
        EXPECT_EQ(count(inter.terminal, " your entry was not four numbers\n"), c.main_unreadable);

        give_up() = c.give_up;
        const JobRun replay = run_job(inter.rerun);
        EXPECT_EQ(replay.status, inter.status);
        EXPECT_EQ(replay.log, inter.log);
        EXPECT_EQ(replay.main, inter.main);
        EXPECT_EQ(count(replay.terminal, not_a_number), c.replayed_unreadable);
        EXPECT_EQ(count(replay.terminal, " your entry was not four numbers\n"), 0) << "left out of the rerun file";
        EXPECT_EQ(replay.rerun, "");
    }
}

} // namespace
