// The dialogue of job type 1, answered interactively and replayed from the
// rerun records it wrote: each case must end with the same answers (or be
// given up alike), and the replay must read exactly the records written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/job12/leg1.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

using test_support::count;

auto& rec = model::rec;

constexpr double rainbow = 30.0; // Coulomb rainbow angle of the energy [degree]

// How one dialogue ended.
struct Outcome {
    bool completed {false};
    jobs::Leg1Answers answers;
    std::string terminal, rerun;
    long records_read {0};
};

struct Case {
    const char* name;
    std::vector<std::string> answers;
    bool completed;
    double tres, telim, scatmin;
    std::vector<std::string> names;
    int ntab;
    // Lines the interactive terminal shows that the replay does not (answers
    // refused before they are recorded), and lines both show.
    std::vector<std::pair<std::string, int>> inter_only, both;
};

class Leg1Dialogue : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { dir_.enter(); }
    void TearDown() override
    {
        rt::reset_units();
        dir_.leave();
    }
    Outcome run(const std::string& input, const char* mode)
    {
        model::reset_job();
        rt::reset_units();
        rec.capt.runmode = mode;
        rec.capt.iread = rt::unit_stdin;
        rec.vdr.accur = 1e-4;
        rec.leg.delr = 0.2;
        rec.leg.thrain = rainbow;
        rt::set_stdin_text(input);
        Outcome o;
        rt::capture_stdout(&o.terminal);
        o.completed = jobs::leg1_dialogue() == jobs::DialogueOutcome::answered;
        rt::capture_stdout(nullptr);
        o.records_read = rt::stdin_records_read();
        o.answers = jobs::leg1_state().answers;
        rt::close(model::unit_rerun);
        o.rerun = test_support::read_file(dir_.path() / "FOR010.DAT");
        std::filesystem::remove(dir_.path() / "FOR010.DAT");
        return o;
    }
    test_support::ScratchDir dir_ {"leg1_dialogue"};
};

std::string lines(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

TEST_P(Leg1Dialogue, ReplayEndsAlike)
{
    const Case& c = GetParam();
    const std::string input = lines(c.answers);
    const Outcome inter = run(input, "inter");
    const Outcome replay = run(inter.rerun, "auto ");
    EXPECT_EQ(inter.records_read, static_cast<long>(c.answers.size())) << "every answer read";
    EXPECT_EQ(replay.records_read, count(inter.rerun, "\n")) << "every record read back\n" << inter.rerun;
    EXPECT_EQ(replay.rerun, "") << "a replay records nothing";
    for (const Outcome* o : {&inter, &replay}) {
        SCOPED_TRACE(o == &inter ? "interactive" : "replay");
        EXPECT_EQ(o->completed, c.completed) << o->terminal;
        if (!c.completed) continue;
        const auto& a = o->answers;
        EXPECT_EQ(a.tres, c.tres);
        EXPECT_EQ(a.telim, c.telim);
        if (c.tres > 1e-4) {
            EXPECT_EQ(a.scatmin, c.scatmin);
        }
        ASSERT_EQ(a.leg1out, static_cast<int>(c.names.size()));
        for (std::size_t k = 0; k < c.names.size(); ++k) EXPECT_EQ(a.outleg1[k], c.names[k]) << k;
        EXPECT_EQ(a.ntab, c.ntab);
        for (const auto& [line, n] : c.both) EXPECT_EQ(count(o->terminal, line), n) << line;
    }
    for (const auto& [line, n] : c.inter_only) {
        EXPECT_EQ(count(inter.terminal, line), n) << line;
        EXPECT_EQ(count(replay.terminal, line), 0) << line;
    }
    EXPECT_EQ(count(replay.terminal, " You have the option to obtain elastic scattering"), 0) << "no prompts";
    EXPECT_EQ(count(replay.terminal, " You are calculating total cross sections\n"), 1) << "the introduction";
}

const std::vector<std::string> ten_names = {"thet", "pelas", "ww",  "sigdrut", "ppcapt",
                                            "dsigcap", "yrast", "preac", "thetav", "changer"};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Leg1Dialogue,
    ::testing::Values(
        // A negative width, then a cut-off without width: refused before
        // their record; the minimum angle -5 counts from the rainbow angle.
        Case {"refused_resolutions", {"-1 0", "0 5", "2 10", "-5", "no"}, true, 2.0, 10.0, rainbow - 5.0, {}, 0,
              {{" Try again!\n", 1}, {" tres should not be zero when tlim.ne.0\n", 1}}, {}},
        // A word that is neither yes nor no is recorded and refused again on replay.
        Case {"maybe", {"0 0", "maybe", "no"}, true, 0.0, 0.0, 0.0, {}, 0, {}, {{" Try again!\n", 1}}},
        // A misspelt name is not recorded; "no" as first name skips the tables.
        Case {"misspelt_name", {"0 0", "yes", "Thet", "thet", "no", "tab"}, true, 0.0, 0.0, 0.0, {"thet"}, 1,
              {{" Wrong spelling, try again!\n", 1}}, {}},
        Case {"no_names", {"0 0", "yes", "no"}, true, 0.0, 0.0, 0.0, {}, 0, {}, {}},
        // Ten names end the list without "no"; a wrong table answer is refused alike.
        Case {"ten_names", concat(concat({"1 0", "20", "yes"}, ten_names), {"yes", "no"}), true, 1.0, 0.0, 20.0,
              ten_names, 0, {}, {{" Try again!\n", 1}}},
        // A width 0.0004 that the record layout f8.3 would write as 0: the
        // record holds 0.0004, so the replay asks for the minimum angle too.
        Case {"small_width", {"0.0004 0", "10", "no"}, true, 0.0004, 0.0, 10.0, {}, 0, {}, {}},
        // Six unreadable answers in a row give up the dialogue; the replay
        // meets the six lines and gives up alike.
        Case {"six_unreadable", {"a", "b", "c d", "e", "x", "?"}, false, 0.0, 0.0, 0.0, {}, 0, {},
              {{" you must provide two numbers\n", 6}}},
        Case {"six_unreadable_angles", {"1 2", "a", "b", "c", "d", "e", "f"}, false, 0.0, 0.0, 0.0, {}, 0, {},
              {{" you must provide a number\n", 6}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(Leg1DialogueRecords, LayoutsAndCommentsOfTheRerunRecords)
{
    test_support::ScratchDir dir("leg1_records");
    dir.enter();
    model::reset_job();
    rt::reset_units();
    rec.capt.runmode = "inter";
    rec.capt.iread = rt::unit_stdin;
    rec.vdr.accur = 1e-4;
    rec.leg.thrain = rainbow;
    rt::set_stdin_text("2 10\n-5\nyes\npreac\nno\ntab\n");
    std::string terminal;
    rt::capture_stdout(&terminal);
    EXPECT_EQ(jobs::leg1_dialogue(), jobs::DialogueOutcome::answered);
    rt::capture_stdout(nullptr);
    rt::close(model::unit_rerun);
    EXPECT_EQ(test_support::read_file(dir.path() / "FOR010.DAT"),
              "   2.000  10.000     ! energy resolution and cutt-off   \n"
              "   -5.000   !minimum scattering angle (- if from \n"
              "yes    ! variable for printout             \n"
              "preac       ! variable for printout             \n"
              "no          ! variable for printout             \n"
              "tab     !tab = table, no = no table        \n");
    rt::reset_units();
    dir.leave();
}

} // namespace
