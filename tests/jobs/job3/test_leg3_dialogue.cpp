// The dialogue of job type 3, asked interactively and then replayed from the
// rerun records it wrote: the replay must end with the same answers, refuse
// the same answers with the same messages and give up at the same place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jobs/job3/leg3.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

using model::rec;
using test_support::count;

// What the dialogue left.
struct Answers {
    // True only when leg3_dialogue returns answered; false means it gave up, as in the case of six
    // unreadable numbers.
    bool answered {false};
    int option {0};
    double tres {0.0};
    double scatmin {0.0};
    // The names of the first leg3out entries of outleg3, in order, turned back into text by
    // quantity_name.
    std::vector<std::string> list;
    int ntab {0};
    bool driftout {false}, mavtout {false}, scatout {false};
    // The text of FOR010.DAT written during the dialogue (empty if none) and all captured stdout;
    // neither takes part in the comparison below.
    std::string rerun, terminal;

    // Compares only the dialogue's results, so a replay whose terminal text and rerun file differ
    // from the interactive run can still equal it.
    bool operator==(const Answers& o) const
    {
        // tres and scatmin are compared exactly, so the rerun record must give back the same
        // double: an entry of 0.0004 is recorded as 4e-04, where f8.3 would have rounded it.
        return answered == o.answered && option == o.option && tres == o.tres && scatmin == o.scatmin &&
               list == o.list && ntab == o.ntab && driftout == o.driftout && mavtout == o.mavtout &&
               scatout == o.scatout;
    }
};

// Used by gtest in failure messages; the three flags print as adjacent 0/1 digits, e.g. "111" for
// option 4.
std::ostream& operator<<(std::ostream& os, const Answers& a)
{
    os << (a.answered ? "answered" : "given up") << " option " << a.option << " tres " << a.tres << " scatmin "
       << a.scatmin << " ntab " << a.ntab << " flags " << a.driftout << a.mavtout << a.scatout << " list";
    for (const auto& n : a.list) os << ' ' << n;
    return os;
}

// The messages about refused answers, which both modes write.
constexpr const char* refusals[] = {" your choice must be 1,2,3 or 4!", " Wrong spelling, try again!",
                                    " There is only room for 10 quantities!", " you must provide a number",
                                    " edist is automatically chosen", " Try again!"};

// Each test runs in its own scratch directory, so the FOR010.DAT of each dialogue lands there;
// TearDown ends capture and resets the units before leaving it.
class Leg3Dialogue : public ::testing::Test {
protected:
    void SetUp() override { scratch_.enter(); }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        rt::reset_units();
        scratch_.leave();
    }

    // The dialogue on `answers` at the first energy of a fresh job, with the
    // rainbow angle thrain [degree] and the results system ilab.
    Answers dialogue(const std::string& answers, bool interactive, double thrain, int ilab)
    {
        // Job and units are reset on every call, so the interactive run and its replay start from
        // the same fresh job.
        model::reset_job();
        rt::reset_units();
        // The interactive mode writes rerun records; the other mode replays answers and, as the
        // test checks, writes none.
        rec.capt.runmode = interactive ? "inter" : "auto ";
        rec.leg.thrain = thrain;
        rec.leg.ilab = ilab;
        rec.leg.delr = 0.2;
        rec.vdr.accur = 1e-4;
        // Interactively this is the typed answers, one per line; on replay it is the rerun text,
        // each answer followed by its 60-column comment.
        rt::set_stdin_text(answers);
        Answers a;
        rt::capture_stdout(&a.terminal);
        jobs::Leg3State& s = jobs::leg3_state();
        // leg3_state returns the job's shared state, which the dialogue fills in; it is read after
        // the call, and the second test relies on it persisting between dialogues.
        a.answered = jobs::leg3_dialogue(s) == jobs::DialogueOutcome::answered;
        rt::capture_stdout(nullptr);
        a.option = s.option;
        a.tres = s.tres;
        a.scatmin = s.scatmin;
        for (int j = 0; j < s.leg3out; ++j) a.list.emplace_back(jobs::quantity_name(s.outleg3[static_cast<std::size_t>(j)]));
        a.ntab = s.ntab;
        a.driftout = s.driftout;
        a.mavtout = s.mavtout;
        a.scatout = s.scatout;
        // The rerun unit is closed before its file is read; the file is then removed, so the
        // replay's rerun comes out empty unless the replay itself writes one.
        rt::close(model::unit_rerun);
        const auto rerun = scratch_.path() / "FOR010.DAT";
        if (std::filesystem::exists(rerun)) {
            a.rerun = test_support::read_file(rerun);
            std::filesystem::remove(rerun);
        }
        return a;
    }

    test_support::ScratchDir scratch_ {"leg3dialogue"};
};

// Pads text with spaces to 60 characters, the comment field of a rerun record: "    7" +
// option_comment is a 65-character record.
std::string c60(const std::string& text) { return text + std::string(60 - text.size(), ' '); }
const std::string option_comment = c60("   !options for leg3, cannot be changed to or from 1!");
const std::string angle_comment = c60("   !minimum scattering angle i degrees");
const std::string name_comment = c60("      !additional quantities");

// Repeats line n times, each ended by a newline; n of 0 gives an empty string.
std::string lines(const std::string& line, int n)
{
    std::string s;
    for (int k = 0; k < n; ++k) s += line + "\n";
    return s;
}

struct Case {
    const char* what;
    double thrain;
    int ilab;
    std::string answers;
    Answers expected;                   // answered .. scatout
    std::vector<std::string> rerun_has; // whole records
    std::vector<int> refused;           // the count of each message of `refusals`
};

// The expected Answers leave rerun and terminal empty, which is harmless because operator==
// ignores them.
Answers expect(bool answered, int option, double tres, double scatmin, std::vector<std::string> list, int ntab,
               bool drift, bool mavt, bool scat)
{
    Answers a;
    a.answered = answered;
    a.option = option;
    a.tres = tres;
    a.scatmin = scatmin;
    a.list = std::move(list);
    a.ntab = ntab;
    a.driftout = drift;
    a.mavtout = mavt;
    a.scatout = scat;
    return a;
}

TEST_F(Leg3Dialogue, ReplayEndsWithTheSameAnswersAndRefusesAlike)
{
    // With edist already first (option 1), these nine names fill the ten places, so any further
    // name is refused as too many.
    const std::string nine_names = lines("driftn", 5) + lines("mavdis", 4);
    // Traced examples: "7" is refused once (message 0) before option 2; resolution 0.5 ends as
    // tres 1.0 and is recorded as " 1.0000", the value used; angle -5 with thrain 30 gives scatmin
    // 25; with ilab 1 dsigde is listed as dsiglab; under option 4 the tenth name becomes edist
    // instead of scatang; "maybe" to the tables question is refused once with " Try again!".
    const Case cases[] = {
        {"option 7, resolution 0.5", 30.0, 0, "7\n2\n0.5\n-5\n", expect(true, 2, 1.0, 25.0, {"edist"}, 1, false, false, false),
         {"    7" + option_comment, "    2" + option_comment, " 1.0000" + c60("    !energy resolution in MeV"),
          "  -5.000" + angle_comment},
         {1, 0, 0, 0, 0, 0}},
        {"rainbow above 130", 140.0, 0, "3\n2\n5\n", expect(true, 3, 2.0, 100.0, {"edist"}, 1, false, false, false),
         {"   5.000" + angle_comment}, {0, 0, 0, 0, 0, 0}},
        {"entry above the rainbow", 30.0, 0, "3\n2\n40\n", expect(true, 3, 2.0, 30.0, {"edist"}, 1, false, false, false),
         {"  40.000" + angle_comment}, {0, 0, 0, 0, 0, 0}},
        {"entry below the rainbow", 30.0, 0, "3\n2\n20\n", expect(true, 3, 2.0, 20.0, {"edist"}, 1, false, false, false),
         {"  20.000" + angle_comment}, {0, 0, 0, 0, 0, 0}},
        {"negative angle in use", 10.0, 0, "2\n2\n-15\n",
         expect(true, 2, 2.0, -5.0, {"edist"}, 1, false, false, false), {" -15.000" + angle_comment}, {0, 0, 0, 0, 0, 0}},
        {"an entry that f8.3 would round: its shortest exact form", 30.0, 0, "2\n2\n0.0004\n",
         expect(true, 2, 2.0, 0.0004, {"edist"}, 1, false, false, false), {"4e-04" + angle_comment}, {0, 0, 0, 0, 0, 0}},
        {"ilab 2: scatang takes scatlab before it", 30.0, 2, "1\n2\n-5\nno\nscatang\nno\nyes\n",
         expect(true, 1, 2.0, 25.0, {"scatlab", "scatang"}, 1, false, false, true),
         {"scatang" + name_comment, "no     " + name_comment, "no " + c60("    !additional output?"),
          "yes" + c60("    !tables of quantities specified?")},
         {0, 0, 0, 0, 0, 0}},
        {"ilab 1: dsigde becomes dsiglab", 30.0, 1, "1\n2\n-5\nyes\ndsigde\nno\nmaybe\nno\n",
         expect(true, 1, 2.0, 25.0, {"edist", "dsiglab"}, 0, false, false, true),
         {"dsigde " + name_comment, "may" + c60("    !tables of quantities specified?")}, {0, 0, 0, 0, 0, 1}},
        {"unknown words, edist typed", 30.0, 0, "4\n2\n-5\ndriftx\nedist\nmavdis\nno\n",
         expect(true, 4, 2.0, 25.0, {"mavdis", "edist"}, 1, true, true, true), {"driftx " + name_comment},
         {0, 1, 0, 0, 1, 0}},
        {"option 4 without names", 30.0, 0, "4\n2\n-5\nno\n", expect(true, 4, 2.0, 25.0, {}, 0, true, true, true), {},
         {0, 0, 0, 0, 0, 0}},
        {"an eleventh name", 30.0, 0, "1\n2\n-5\nyes\n" + nine_names + "driftz\nno\nno\n",
         expect(true, 1, 2.0, 25.0,
                {"edist", "driftn", "driftn", "driftn", "driftn", "driftn", "mavdis", "mavdis", "mavdis", "mavdis"}, 0,
                true, true, false),
         {"driftz " + name_comment}, {0, 0, 1, 0, 0, 0}},
        {"option 4 keeps the last entry for edist", 30.0, 2, "4\n2\n-5\n" + nine_names + "scatang\nno\n",
         expect(true, 4, 2.0, 25.0,
                {"driftn", "driftn", "driftn", "driftn", "driftn", "mavdis", "mavdis", "mavdis", "mavdis", "edist"}, 1,
                true, true, true),
         {"scatang" + name_comment}, {0, 0, 1, 0, 0, 0}},
        {"two entries with one free", 30.0, 2, "1\n2\n-5\nyes\n" + lines("driftn", 8) + "dsigde\nno\nno\n",
         expect(true, 1, 2.0, 25.0,
                {"edist", "driftn", "driftn", "driftn", "driftn", "driftn", "driftn", "driftn", "driftn"}, 0, true,
                false, false),
         {"dsigde " + name_comment}, {0, 0, 1, 0, 0, 0}},
        {"six unreadable numbers", 30.0, 0, "2\n" + lines("x", 6),
         expect(false, 2, 0.0, 0.0, {}, 0, false, false, false),
         {"    2" + option_comment + "\n" + lines("x" + c60("    !energy resolution in MeV"), 5) + "x" +
          c60("    !energy resolution in MeV")},
         {0, 0, 0, 6, 0, 0}},
        {"five unreadable, then a number", 30.0, 0, lines("x", 5) + "2\n2\n-5\n",
         expect(true, 2, 2.0, 25.0, {"edist"}, 1, false, false, false), {"    2" + option_comment}, {0, 0, 0, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The interactive run fixes both the expected answers and the rerun text that the replay
        // will use.
        const Answers inter = dialogue(c.answers, true, c.thrain, c.ilab);
        EXPECT_EQ(inter, c.expected) << inter.terminal;
        // Each expected record must appear exactly once, newline included, so a whole record is
        // matched and not just a prefix.
        for (const std::string& record : c.rerun_has)
            EXPECT_EQ(count(inter.rerun, record + "\n"), 1) << record << "\n" << inter.rerun;
        // edist is never recorded, even when it was typed, as in the "unknown words" case.
        EXPECT_EQ(count(inter.rerun, "edist"), 0) << "typed edist is not recorded";

        // The replay feeds the recorded text back in the other mode with the same thrain and ilab.
        const Answers replay = dialogue(inter.rerun, false, c.thrain, c.ilab);
        EXPECT_EQ(replay, inter);
        EXPECT_EQ(replay.rerun, "");
        for (std::size_t k = 0; k < std::size(refusals); ++k) {
            SCOPED_TRACE(refusals[k]);
            // The unreadable answers before a readable one leave no record.
            const int unrecorded = inter.answered && k == 3 ? c.refused[k] : 0;
            EXPECT_EQ(count(inter.terminal, std::string(refusals[k]) + "\n"), c.refused[k]);
            // A typed edist leaves no record either.
            const int replayed = k == 4 ? 0 : c.refused[k] - unrecorded;
            EXPECT_EQ(count(replay.terminal, std::string(refusals[k]) + "\n"), replayed);
        }
    }
}

TEST_F(Leg3Dialogue, OptionOneWithoutYesOrNoStartsFromAnEmptyList)
{
    // The second dialogue of the job (a new run) keeps nothing of the first
    // run's list when the additional-output answer is neither yes nor no.
    dialogue("1\n2\n-5\nyes\ndriftn\nno\nyes\n", true, 30.0, 0);
    jobs::Leg3State& s = jobs::leg3_state();
    ASSERT_EQ(s.leg3out, 2);
    // The second run answers "maybe" to the additional-output question itself, unlike the ilab 1
    // case where "maybe" went to the tables question.
    rt::set_stdin_text("1\n2\n-5\nmaybe\nno\n");
    std::string terminal;
    rt::capture_stdout(&terminal);
    EXPECT_EQ(jobs::leg3_dialogue(s), jobs::DialogueOutcome::answered);
    rt::capture_stdout(nullptr);
    // The list, the table count and the drift flag all start over empty, not from the first run's
    // values.
    EXPECT_EQ(s.leg3out, 0);
    EXPECT_EQ(s.ntab, 0);
    EXPECT_FALSE(s.driftout);
}

// From the cases: a negative entry is added to thrain (30 and -5 give 25; 10 and -15 give -5)
// except above 130 degrees, where 140 gives 100 whatever the entry; a positive entry above thrain
// gives thrain (40 gives 30); 20 stays 20; 0 gives thrain, yet 1e-4 stays 1e-4.
TEST(MinimumAngle, RuleOfTheRainbow)
{
    struct {
        double thrain, entry, expected;
    } const cases[] = {
        {140.0, 5.0, 100.0}, {140.0, -5.0, 100.0}, {130.0, -5.0, 125.0}, {30.0, -5.0, 25.0}, {30.0, 40.0, 30.0},
        {30.0, 20.0, 20.0},  {30.0, 0.0, 30.0},    {30.0, 1e-4, 1e-4},   {10.0, -15.0, -5.0},
    };
    // The third argument, 1e-4, equals the vdr.accur the dialogue runs with.
    for (const auto& c : cases)
        EXPECT_EQ(jobs::minimum_angle(c.thrain, c.entry, 1e-4), c.expected) << c.thrain << " " << c.entry;
}

} // namespace
