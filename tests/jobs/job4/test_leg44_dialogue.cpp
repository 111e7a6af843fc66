// The dialogue of sub-job 4 of job type 4, asked interactively and then
// replayed from the rerun records it wrote: the replay must end with the
// same answers, refuse the same answers with the same messages and give up
// at the same place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jobs/job4/leg44.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"
#include "support/script.hpp"

namespace {

using model::rec;
using test_support::count;
using test_support::Script;

struct Answers {
    bool answered {false};
    bool wilczynski {false}, scatout {false}, mavtout {false};
    std::vector<std::string> list;
    bool ntab {false};
    int lout {0};
    int lnzmax {0};
    double tres {0.0}, ecut {0.0}, scatmin {0.0};
    std::string rerun, terminal;

    // Compares only the dialogue's answers and leaves out rerun and terminal, so a replay can
    // equal the interactive run although it writes no records and may print fewer refusal
    // messages.
    bool operator==(const Answers& o) const
    {
        return answered == o.answered && wilczynski == o.wilczynski && scatout == o.scatout && mavtout == o.mavtout &&
               list == o.list && ntab == o.ntab && lout == o.lout && lnzmax == o.lnzmax && tres == o.tres &&
               ecut == o.ecut && scatmin == o.scatmin;
    }
};

// Gives gtest a readable form of the answers for failure messages; the three flags print as one
// run of 0/1 digits in the order wilczynski, scatout, mavtout.
std::ostream& operator<<(std::ostream& os, const Answers& a)
{
    os << (a.answered ? "answered" : "given up") << " flags " << a.wilczynski << a.scatout << a.mavtout << " ntab "
       << a.ntab << " lout " << a.lout << " lnzmax " << a.lnzmax << " tres " << a.tres << " ecut " << a.ecut
       << " scatmin " << a.scatmin << " list";
    for (const auto& n : a.list) os << ' ' << n;
    return os;
}

// The messages of refused answers, which both modes write.
constexpr const char* refusals[] = {" Try again!",           " Wrong spelling, try again!",
                                    " There is only room for 10 quantities!", " you must provide two numbers",
                                    " you must provide a number", " Try again"};

// Each test runs in its own scratch directory. TearDown drops the stdout capture and resets the
// units before leaving it, so a failed expectation cannot leave later tests writing into a dead
// string.
class Leg44Dialogue : public ::testing::Test {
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
        // Resets the job and the units on every call, so the replay starts from the same state as
        // the interactive run it is compared with.
        model::reset_job();
        rt::reset_units();
        // The mode text is five characters wide, so the automatic mode carries a trailing blank.
        rec.capt.runmode = interactive ? "inter" : "auto ";
        rec.leg.thrain = thrain;
        rec.leg.ilab = ilab;
        // The fixed inputs are 16O + 208Pb, charge and neutron ranges of 25 and accuracy 1e-4;
        // only thrain and ilab vary between cases.
        rec.leg.delr = 0.2;
        rec.vdr.accur = 1e-4;
        rec.tot.irangen = 25;
        rec.tot.irangep = 25;
        rec.iza.iza = 8;
        rec.iza.iaa = 16;
        rec.iza.izaa = 82;
        rec.iza.iaaa = 208;
        // The answers come in as standard input. The capture covers only the dialogue call, so the
        // terminal text holds the prompts and refusals of this dialogue alone.
        rt::set_stdin_text(answers);
        Answers a;
        rt::capture_stdout(&a.terminal);
        jobs::Leg44State& s = jobs::leg44_state();
        const jobs::DialogueOutcome outcome = jobs::leg44_dialogue(s);
        rt::capture_stdout(nullptr);
        // Any fatal outcome fails the test; every other outcome other than answered counts as
        // given up.
        EXPECT_NE(outcome, jobs::DialogueOutcome::fatal);
        a.answered = outcome == jobs::DialogueOutcome::answered;
        a.wilczynski = s.wilczynski;
        a.scatout = s.scatout;
        a.mavtout = s.mavtout;
        // Only the first leg44out entries of outleg4 are in use. They are turned into names so
        // that the cases can list the expected quantities as text.
        for (int j = 0; j < s.leg4out; ++j) a.list.emplace_back(jobs::quantity_name(s.outleg4[static_cast<std::size_t>(j)]));
        a.ntab = s.ntab;
        a.lout = s.lout;
        a.lnzmax = s.lnzmax;
        a.tres = s.tres;
        a.ecut = s.ecut;
        a.scatmin = s.scatmin;
        // Closes the files before FOR010.DAT is read, so that the records written so far are in
        // it.
        rt::close_files();
        const auto rerun = scratch_.path() / "FOR010.DAT";
        if (std::filesystem::exists(rerun)) {
            a.rerun = test_support::read_file(rerun);
            // Removed, so the next call of the same case, the replay, starts without the
            // interactive records; its rerun then stays empty unless it writes records of its own.
            std::filesystem::remove(rerun);
        }
        return a;
    }

    test_support::ScratchDir scratch_ {"leg44dialogue"};
};

// Pads a record comment with blanks to 60 columns, the width the records are matched at; the text
// must be at most 60 characters.
std::string c60(const std::string& text) { return text + std::string(60 - text.size(), ' '); }
const std::string names_comment = c60("      !additional quantities");
const std::string angle_comment = c60("   !minimum scattering angle i degrees");
const std::string resolution_comment = c60("    !energy resolution(FWHM)and cutoff in MeV");
const std::string tables_comment = c60("    !tables of quantities specified?");

// The partition answers: the listing declined (interactive only), then the
// pairs.
Script pairs(std::initializer_list<std::pair<int, int>> ps)
{
    Script s;
    s.largest_cross_sections("no").partitions(static_cast<int>(ps.size()));
    for (const auto& [dn, dz] : ps) s.partition(dn, dz);
    return s;
}

// Builds the expected answers in field order; rerun and terminal stay empty, which is harmless
// because operator== ignores them.
Answers expect(bool answered, bool wil, bool scat, bool mavt, std::vector<std::string> list, bool ntab, int lout,
               int lnzmax, double tres, double ecut, double scatmin)
{
    Answers a;
    a.answered = answered;
    a.wilczynski = wil;
    a.scatout = scat;
    a.mavtout = mavt;
    a.list = std::move(list);
    a.ntab = ntab;
    a.lout = lout;
    a.lnzmax = lnzmax;
    a.tres = tres;
    a.ecut = ecut;
    a.scatmin = scatmin;
    return a;
}

// Gives n copies of one answer, each ended by a newline; lines("x", 6) yields the six unreadable
// answers after which a question is given up.
std::string lines(const std::string& line, int n)
{
    std::string s;
    for (int k = 0; k < n; ++k) s += line + "\n";
    return s;
}

// rerun_has entries are matched as whole records, each ended by a newline. refused holds counts in
// the order of the refusals array.
struct Case {
    const char* what;
    double thrain;
    int ilab;
    std::string answers;
    Answers expected;
    std::vector<std::string> rerun_has; // whole records
    std::vector<int> refused;           // the count of each message of `refusals`
    int w_retries {0};                  // refused Wilczynski answers (only the accepted one is recorded)
};

TEST_F(Leg44Dialogue, ReplayEndsWithTheSameAnswersAndRefusesAlike)
{
    const auto zero = pairs({{0, 0}});
    const auto three = pairs({{0, 0}, {1, 0}, {0, -1}});
    const auto one = pairs({{1, 0}});
    const Case cases[] = {
        {"the standard case: cut -20 in its shortest exact form", 60.0, 0,
         Script().leg44_wilczynski().leg44_output().leg44_names({"mavdis", "scatang", "dsigde"}).leg44_tables().text() +
             three + Script().leg44_resolution("1 -20").leg44_minimum_angle("-10"),
         expect(true, true, true, true, {"edist", "mavdis", "scatang", "dsigde"}, true, 4, 3, 1.0, -20.0, 50.0),
         {"yes" + c60("       !wilczynski plot?"), "1 -20" + resolution_comment, " -10.000" + angle_comment,
          "dsigde " + names_comment, "no     " + names_comment, "yes" + tables_comment},
         {0, 0, 0, 0, 0, 0}},
        {"ilab 1: scatang becomes scatlab, recorded as typed", 60.0, 1,
         Script().leg44_wilczynski("no").leg44_output("no").leg44_names({"scatang"}).leg44_tables("no").text() + one +
             Script().leg44_resolution("0.5 -10"),
         expect(true, false, true, false, {"scatlab"}, false, 0, 1, 0.5, -10.0, 0.0),
         {"no " + c60("       !wilczynski plot?"), "scatang" + names_comment, "0.5 -10" + resolution_comment},
         {0, 0, 0, 0, 0, 0}},
        {"ilab 2: two entries per name, a sixth tabled name gets no table", 60.0, 2,
         Script().leg44_wilczynski("no").leg44_output().leg44_names({"scatang", "dsigde", "mavdis"}).leg44_tables().text() +
             one + Script().leg44_resolution("1 -20"),
         expect(true, false, true, true, {"edist", "scatlab", "scatang", "dsiglab", "dsigde", "mavdis"}, true, 5, 1, 1.0,
                -20.0, 0.0),
         {}, {0, 0, 0, 0, 0, 0}},
        {"misspelt name, W and T retried", 60.0, 0,
         "maybe\n" + Script().leg44_wilczynski("no").leg44_output().text() + "mavdiss\n" +
             Script().leg44_names({"mavdis"}).text() + "perhaps\n" + Script().leg44_tables("no").text() + one +
             Script().leg44_resolution("1 -20"),
         expect(true, false, false, true, {"edist", "mavdis"}, false, 0, 1, 1.0, -20.0, 0.0),
         {"mavdiss" + names_comment, "per" + tables_comment, "no " + tables_comment}, {2, 1, 0, 0, 0, 0}, 1},
        {"no output and no names: no table question", 60.0, 0,
         Script().leg44_wilczynski("no").leg44_output("no").leg44_names().text() + one + Script().leg44_resolution("1 -20"),
         expect(true, false, false, false, {}, false, 0, 1, 1.0, -20.0, 0.0), {}, {0, 0, 0, 0, 0, 0}},
        {"an eleventh name", 60.0, 0,
         Script().leg44_wilczynski("no").leg44_output().text() + lines("mavdis", 9) + "dsigde\n" +
             Script().leg44_names().leg44_tables("no").text() + one + Script().leg44_resolution("1 -20"),
         expect(true, false, false, true, {"edist", "mavdis", "mavdis", "mavdis", "mavdis", "mavdis", "mavdis", "mavdis",
                                           "mavdis", "mavdis"},
                false, 0, 1, 1.0, -20.0, 0.0),
         {"dsigde " + names_comment}, {0, 0, 1, 0, 0, 0}},
        {"a negative resolution, then 0", 60.0, 0,
         Script().leg44_wilczynski("no").leg44_output("no").leg44_names().text() + zero +
             Script().leg44_resolution("-1 -20").leg44_resolution("0 -20").leg44_minimum_angle("70"),
         expect(true, false, false, false, {}, false, 0, 1, 0.0, -20.0, 60.0), {"  70.000" + angle_comment},
         {0, 0, 0, 0, 0, 1}},
        {"angle 0 is measured from the rainbow", 60.0, 0,
         Script().leg44_wilczynski("no").leg44_output("no").leg44_names().text() + zero +
             Script().leg44_resolution("1 -20").leg44_minimum_angle("0"),
         expect(true, false, false, false, {}, false, 0, 1, 1.0, -20.0, 60.0), {}, {0, 0, 0, 0, 0, 0}},
        {"rainbow above 130", 135.0, 0,
         Script().leg44_wilczynski("no").leg44_output("no").leg44_names().text() + zero +
             Script().leg44_resolution("1 -20").leg44_minimum_angle("-10"),
         expect(true, false, false, false, {}, false, 0, 1, 1.0, -20.0, 100.0), {" -10.000" + angle_comment},
         {0, 0, 0, 0, 0, 0}},
        {"a derived angle below acc", 60.0, 0,
         Script().leg44_wilczynski("no").leg44_output("no").leg44_names().text() + zero +
             Script().leg44_resolution("1 -20").leg44_minimum_angle("-70"),
         expect(true, false, false, false, {}, false, 0, 1, 1.0, -20.0, -10.0), {" -70.000" + angle_comment},
         {0, 0, 0, 0, 0, 0}},
        {"abandoned at the minimum angle", 60.0, 0,
         Script().leg44_wilczynski("no").leg44_output("no").leg44_names().text() + zero +
             Script().leg44_resolution("1 -20").text() + lines("x", 6),
         expect(false, false, false, false, {}, false, 0, 1, 1.0, -20.0, 0.0), {lines("x" + angle_comment, 5) + "x" + angle_comment},
         {0, 0, 0, 0, 6, 0}},
        {"unreadable resolutions, then one", 60.0, 0,
         Script().leg44_wilczynski("no").leg44_output("no").leg44_names().text() + one + lines("x", 3) +
             Script().leg44_resolution("2 -5"),
         expect(true, false, false, false, {}, false, 0, 1, 2.0, -5.0, 0.0), {"2 -5" + resolution_comment},
         {0, 0, 0, 3, 0, 0}},
    };
    // Each case runs twice: first interactively, checked against its expected answers and records,
    // then in automatic mode on the records just written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answers inter = dialogue(c.answers, true, c.thrain, c.ilab);
        EXPECT_EQ(inter, c.expected) << inter.terminal;
        // Each listed record must appear exactly once. The abandoned case lists six "x" records in
        // a row as one entry, so they must follow one another.
        for (const std::string& record : c.rerun_has)
            EXPECT_EQ(count(inter.rerun, record + "\n"), 1) << record << "\n" << inter.rerun;

        const Answers replay = dialogue(inter.rerun, false, c.thrain, c.ilab);
        EXPECT_EQ(replay, inter) << replay.terminal;
        EXPECT_EQ(replay.rerun, "");
        // Refusals are counted one message at a time, each message with its trailing newline, in
        // both the interactive and the replayed terminal.
        for (std::size_t k = 0; k < std::size(refusals); ++k) {
            SCOPED_TRACE(refusals[k]);
            EXPECT_EQ(count(inter.terminal, std::string(refusals[k]) + "\n"), c.refused[k]);
            // Unreadable numbers before a readable one leave no record.
            const bool unrecorded = inter.answered && (k == 3 || k == 4);
            // Refused Wilczynski answers are not recorded. For example, in the misspelt case " Try
            // again!" appears twice interactively ("maybe" and "perhaps"), but only the "per"
            // record replays it: 2 - 1 = 1.
            const int replayed = unrecorded ? 0 : c.refused[k] - (k == 0 ? c.w_retries : 0);
            EXPECT_EQ(count(replay.terminal, std::string(refusals[k]) + "\n"), replayed);
        }
    }
}

// Checks messages that the comparison of answers cannot see: the resolution notices and the table
// limit.
TEST_F(Leg44Dialogue, MessagesOfResolutionAndTables)
{
    const Answers zero_res = dialogue(Script().leg44_wilczynski("no").leg44_output().leg44_names({"mavdis", "scatang"})
                                              .leg44_tables()
                                              .text() +
                                          pairs({{0, 0}, {1, 0}}) + Script().leg44_resolution("0 -20").leg44_minimum_angle("-10"),
                                      true, 60.0, 2);
    // A resolution of 0 prints no resolution line. Of the two partitions, only (0, 0) gets the
    // note that tres becomes 0.2, so it appears once.
    EXPECT_EQ(count(zero_res.terminal, " Energy distributions are calculated with resolution"), 0);
    EXPECT_EQ(count(zero_res.terminal, "   tres will be set equal to .2 for this partition\n"), 1);
    // With ilab 2 the three names become six entries, scatang and dsigde each taking a lab
    // partner. A table has room for 5, so the last, mavdis, is named as left without one.
    const Answers six = dialogue(Script().leg44_wilczynski("no").leg44_output().leg44_names({"scatang", "dsigde", "mavdis"})
                                         .leg44_tables()
                                         .text() +
                                     pairs({{1, 0}}) + Script().leg44_resolution("1 -20"),
                                 true, 60.0, 2);
    EXPECT_EQ(count(six.terminal, " No table for mavdis: only room for 5\n"), 1);
    // A resolution above 0 prints both values in fixed-point form, three decimals each, on two
    // lines.
    EXPECT_EQ(count(six.terminal, " Energy distributions are calculated with resolution =   1.000\n"
                                  "  and cut-off in kinetic energy loss -20.000\n"),
              1);
}

} // namespace
