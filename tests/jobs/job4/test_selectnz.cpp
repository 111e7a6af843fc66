// The partition selection of sub-jobs 3 and 4: the listing of the largest
// cross sections with ties, the number of partitions and the pairs with
// their rerun records (refused answers recorded, so a replay refuses
// alike), the fragment names, and the announcements on the terminal and in
// the partition index file, with the tables of partitions 5 and 6 on their
// own files beside the transfer traces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogue/conventions.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/selectnz.hpp"
#include "leg4_support.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"
#include "support/script.hpp"

namespace {

using jobs::Fragment;
using jobs::QuantityName;
using model::rec;
using test_support::count;
using test_support::Script;

// Each number the replay reads is followed in the rerun record by this comment, as
// dialogue::comment50 forms it; the expected records put the answer right-aligned in five columns
// before it, for example "    0" for no partitions.
const std::string number_comment = dialogue::comment50("    ! number of selected partitions");
const std::string pair_comment = dialogue::comment50("    !  selected partition: delta_N  delta_Z");
const std::string blanks30(30, ' ');

// The starting values -1 and -99 are left in place if selectnz_s never writes its outputs, so such
// a run cannot pass for a valid selection.
struct Selection {
    int status {-1};
    int lnzmax {-99};
    std::string terminal, rerun, index;
};

// The quantities of a caller: base units and names.
struct Quantities {
    std::vector<int> istore {60};
    std::vector<QuantityName> xname {QuantityName("edis")};
    int lout {1};
};

// 16O + 208Pb with origins 10 and 12 and a trajectory of dN, dZ = -1..1
// whose cross sections hold a tie (3.0 at (-1,0) and (0,-1)), a negative
// value, one below the threshold 1e-4 and a zero.
void set_trajectory()
{
    // The charge and mass of the projectile come first, then those of the target. A partition (dN,
    // dZ) occupies slot (dN + 10, dZ + 12) of the partition arrays.
    rec.iza = {8, 16, 82, 208};
    rec.vdr.accur = 1e-4;
    rec.tot.irangen = 10;
    rec.tot.irangep = 12;
    auto& l4 = rec.leg4;
    l4.nmin4 = -1, l4.nmax4 = 1, l4.zmin4 = -1, l4.zmax4 = 1;
    // Row dN + 1, column dZ + 1. (-1,0) and (0,-1) both hold 3.0, (-1,1) holds -2.0, (0,1) holds
    // 0.00005 (below accur), and (1,0) holds 0.0.
    const double dsig[3][3] = {{0.5, 3.0, -2.0}, {3.0, 10.0, 0.00005}, {1.0, 0.0, 0.25}}; // [dN][dZ]
    for (int dn = -1; dn <= 1; ++dn)
        for (int dz = -1; dz <= 1; ++dz) l4.dsig(dn + 10, dz + 12) = dsig[dn + 1][dz + 1];
}

class Selectnz : public leg4_test::ScratchJob {
protected:
    void SetUp() override
    {
        ScratchJob::SetUp();
        set_trajectory();
    }
    // One selection on `answers`, its files read (and closed) after it.
    Selection select(const std::string& answers, bool interactive, jobs::FragmentChoice mode = Fragment::ejectile,
                     const Quantities& q = {})
    {
        // runmode is a five-character field, hence the trailing blank in "auto ". Only "inter"
        // asks questions and prints the listing.
        rec.capt.runmode = interactive ? "inter" : "auto ";
        rec.capt.iread = model::unit_input;
        rt::set_stdin_text(answers);
        terminal_.clear();
        Selection s;
        jobs::selectnz_s(s.lnzmax, q.istore, q.xname, q.lout, rec.vdr.accur, mode, s.status);
        s.terminal = terminal_;
        s.rerun = file("FOR010.DAT");
        s.index = file("FOR015.DAT");
        // Both files are removed after reading so that the next select() call in the same test
        // starts from empty files.
        for (const char* f : {"FOR010.DAT", "FOR015.DAT"}) std::filesystem::remove(scratch_.path() / f);
        return s;
    }
};

TEST_F(Selectnz, ListsTheLargestCrossSectionsOnceEachFirstOfATieOnly)
{
    // "maybe" is not accepted as an answer, so the question is asked a second time. The first
    // "yes" shows five values, the second "yes" shows what is left, and 0 selects no partition.
    const Selection s = select(Script().line("maybe").largest_cross_sections("yes").line("yes").partitions(0), true);
    const std::string first_question = " You must now specify the values of delta N and delta Z\n"
                                       "  (of the ejectile) for which you want the energy distribution\n"
                                       " In order to decide you might want to see the five largest\n"
                                       "  cross sections, yes or no!\n";
    // The expected order is 10, 3, -2, 1, 0.5, then 0.25, so values are ranked by magnitude.
    // (0,-1) ties with (-1,0) at 3.0 and does not appear. The 0.00005 and 0.0 entries are never
    // listed, so the second page has a single line.
    EXPECT_EQ(s.terminal, first_question + first_question +
                              " dsig(  0  0) =   10.000 mbarn/sterad\n"
                              " dsig( -1  0) =    3.000 mbarn/sterad\n"
                              " dsig( -1  1) =   -2.000 mbarn/sterad\n"
                              " dsig(  1 -1) =    1.000 mbarn/sterad\n"
                              " dsig( -1 -1) =    0.500 mbarn/sterad\n"
                              " You might want to see the next five largest cross sections,\n"
                              " yes or no\n"
                              "\n"
                              " dsig(  1  1) =    0.250 mbarn/sterad\n"
                              " Now, first enter number of cases to be calculated\n");
    EXPECT_EQ(s.rerun, "    0" + number_comment + "\n") << "the listing's answers are not recorded";
    EXPECT_EQ(s.status, jobs::selectnz_ok);
    EXPECT_EQ(s.lnzmax, 0);
}

TEST_F(Selectnz, WithoutCrossSectionsAboveTheThresholdNothingIsListed)
{
    // The only nonzero value left, 0.00009, is below the threshold 1e-4. The listing is therefore
    // empty and the "next five" question is never asked.
    rec.leg4.dsig.fill(0.0);
    rec.leg4.dsig(10, 12) = 0.00009;
    const Selection s = select(Script().largest_cross_sections("yes").partitions(0), true);
    EXPECT_EQ(count(s.terminal, " dsig("), 0);
    EXPECT_EQ(count(s.terminal, "next five"), 0);
    EXPECT_EQ(count(s.terminal, " Now, first enter number of cases to be calculated\n"), 1);
}

TEST_F(Selectnz, NumberAndPairsAreRecordedAsReadAndStored)
{
    struct Case {
        const char* what;
        bool interactive;
        std::string answers;
        Quantities q;
        int lnzmax;
        std::vector<int> isn, isz;
        std::string rerun;
        std::string terminal_has; // a line, with its count
        int terminal_count;
    } cases[] = {
        {"replay: no listing, no prompts, nothing announced", false, "2\n1 0\n-1 1\n", {{}, {}, 0}, 2, {1, -1}, {0, 1},
         "", "", 0},
        {"12 then 2", true, Script().largest_cross_sections("no").partitions(12).partitions(2).partition(1, 0)
                                .partition(0, -1),
         {{}, {}, 0}, 2, {1, 0}, {0, -1},
         "   12" + number_comment + "\n    2" + number_comment + "\n   1   0" + pair_comment + "\n   0  -1" +
             pair_comment + "\n",
         " Maximum number is  10\n", 1},
        {"none", true, Script().largest_cross_sections("no").partitions(0), {}, 0, {0}, {0}, "    0" + number_comment + "\n",
         " Enter", 0},
        {"out of the arrays", true,
         Script().largest_cross_sections("no").partitions(1).partition(-11, 0).partition(0, 39).partition(1, 0),
         {{}, {}, 0}, 1, {1}, {0},
         "    1" + number_comment + "\n -11   0" + pair_comment + "\n   0  39" + pair_comment + "\n   1   0" +
             pair_comment + "\n",
         "  Partition outside the 50 by 50 arrays, try again\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes isn, isz and the element names into the shared records, so the records
        // are reset and the trajectory rebuilt before the next case.
        model::reset_records();
        set_trajectory();
        const Selection s = select(c.answers, c.interactive, Fragment::ejectile, c.q);
        EXPECT_EQ(s.status, jobs::selectnz_ok);
        EXPECT_EQ(s.lnzmax, c.lnzmax);
        for (std::size_t l = 0; l < c.isn.size(); ++l) {
            EXPECT_EQ(rec.leg4.isn(static_cast<int>(l) + 1), c.isn[l]);
            EXPECT_EQ(rec.leg4.isz(static_cast<int>(l) + 1), c.isz[l]);
        }
        EXPECT_EQ(s.rerun, c.rerun);
        EXPECT_EQ(s.index, "") << "lout 0: no index record";
        EXPECT_EQ(rec.element.elem1(1), "") << "nor fragment names";
        if (!c.terminal_has.empty()) {
            EXPECT_EQ(count(s.terminal, c.terminal_has), c.terminal_count) << s.terminal;
        }
        if (!c.interactive) {
            EXPECT_EQ(s.terminal, "");
        }

        // The replay reads the records alike and refuses what was refused.
        if (!c.interactive) continue;
        model::reset_records();
        set_trajectory();
        // Feeding the rerun record back in auto mode must give the same selection and the same
        // refusal messages, and it writes no rerun record of its own.
        const Selection r = select(s.rerun, false, Fragment::ejectile, c.q);
        EXPECT_EQ(r.lnzmax, c.lnzmax);
        EXPECT_EQ(rec.leg4.isn(1), c.isn[0]);
        EXPECT_EQ(rec.leg4.isz(1), c.isz[0]);
        EXPECT_EQ(r.rerun, "");
        if (!c.terminal_has.empty()) {
            EXPECT_EQ(count(r.terminal, c.terminal_has), c.terminal_count) << r.terminal;
        }
    }
}

TEST_F(Selectnz, SixthUnreadableAnswerInARowGivesUp)
{
    // In the pair case, "x y" is the first of the six unreadable lines and six.substr(2) supplies
    // the other five, b to f. Each of the six is recorded with the comment of the question it
    // answered.
    const std::string six = "a\nb\nc\nd\ne\nf\n";
    struct Case {
        const char* what;
        std::string answers, message, comment;
    } cases[] = {
        {"number", Script().largest_cross_sections("no") + six, "  you must provide a number\n", number_comment},
        {"pair", Script().largest_cross_sections("no").partitions(1) + "x y\n" + six.substr(2),
         "  you must provide two numbers\n", pair_comment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Selection s = select(c.answers, true);
        EXPECT_EQ(s.status, jobs::selectnz_given_up);
        EXPECT_EQ(count(s.terminal, c.message), 6);
        EXPECT_EQ(count(s.rerun, c.comment + "\n"), 6)
            << "the six typed lines for the replay" << s.rerun;
    }
}

TEST_F(Selectnz, FragmentsAreNamedAndTheirTablesAnnouncedInEveryMode)
{
    // 16O + 208Pb, partition (1, 0): 17O and 207Pb; three runs of one job
    // append their index records.
    const std::string line1 = "  edis    distribution for delta N =   1 and delta Z =   0\n";
    const std::string file61 = "FOR061.DAT" + blanks30;
    struct Case {
        jobs::FragmentChoice mode;
        std::string terminal;
    } cases[] = {
        {Fragment::ejectile, line1 + "  i.e. for 17O   is stored in " + file61 + "\n"},
        {Fragment::recoil, line1 + "  i.e. for 207Pb is stored in " + file61 + "\n"},
        {jobs::both_fragments, line1 + "  i.e. for the partition 17O   + 207Pb\n  is stored in " + file61 + "\n"},
    };
    // selectnz_s is called directly here rather than through select(), so FOR015.DAT is not
    // removed between modes. The three index records therefore accumulate in the order the modes
    // are run.
    for (const Case& c : cases) {
        rec.capt.runmode = "auto ";
        rec.capt.iread = model::unit_input;
        rt::set_stdin_text("1\n1 0\n");
        terminal_.clear();
        int lnzmax = 0, status = -1;
        const Quantities q;
        jobs::selectnz_s(lnzmax, q.istore, q.xname, q.lout, rec.vdr.accur, c.mode, status);
        EXPECT_EQ(status, jobs::selectnz_ok);
        EXPECT_EQ(terminal_, c.terminal);
    }
    EXPECT_EQ(rec.element.elem1(1), "17O");
    EXPECT_EQ(rec.element.elem2(1), "207Pb");
    // Each record holds the quantity name, dN and dZ, the fragment names the mode chooses, and the
    // table file. The ejectile name is padded to five columns ("17O  ").
    EXPECT_EQ(file("FOR015.DAT"), "edis     1  017O  " + file61 + "\n" + "edis     1  0207Pb" + file61 + "\n" +
                                      "edis     1  017O  207Pb" + file61 + "\n");
}

TEST_F(Selectnz, TablesOfPartitionsFiveAndSixKeepOffTheTraces)
{
    // Sub-job 3's table of partition l on unit 60 + l; sub-job 4's five
    // quantities k on units 10 k + 10 + l.  Six partitions, the fifth
    // (1, 1) and the sixth (-1, -1).
    const std::string answers = "6\n1 0\n0 1\n-1 0\n0 -1\n1 1\n-1 -1\n";
    struct Case {
        const char* what;
        Quantities q;
        jobs::FragmentChoice mode;
        int records;
        std::string fifth; // the index record of the table on unit 65
    } cases[] = {
        {"sub-job 3", {}, Fragment::ejectile, 6, "edis     1  118F  FOR065T.DAT"},
        {"sub-job 4",
         {{20, 30, 40, 50, 60},
          {QuantityName("q1"), QuantityName("q2"), QuantityName("q3"), QuantityName("q4"), QuantityName("q5")},
          5},
         jobs::both_fragments, 30, "q5       1  118F  206TlFOR065T.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Selection s = select(answers, false, c.mode, c.q);
        ASSERT_EQ(s.status, jobs::selectnz_ok);
        EXPECT_EQ(count(s.index, "\n"), c.records);
        EXPECT_EQ(count(s.index, c.fifth + blanks30.substr(1) + "\n"), 1) << s.index;
        EXPECT_EQ(count(s.index, "FOR066T.DAT"), 1);
        EXPECT_EQ(count(s.index, "FOR065.DAT"), 0);
        EXPECT_EQ(count(s.index, "FOR066.DAT"), 0);
        EXPECT_EQ(count(s.terminal, "is stored in FOR065T.DAT"), 1);
    }

    // A table of partition 5 written while the traces go on: each file whole.
    rec.leg4.nmax4 = -1;
    rec.leg4.zmin4 = 1;
    const int table = jobs::partition_table_unit(65);
    // Trace lines and table lines are written alternately, and each file must end up holding only
    // its own two lines, complete and in order.
    for (double l : {10.0, 12.0}) {
        rec.leg.al = l;
        jobs::leg4_traces();
        rt::write(table, "(a,f6.1)", {" table line at l =", l});
    }
    EXPECT_EQ(file("FOR065.DAT"), "  10.0\n  12.0\n");
    EXPECT_EQ(file("FOR065T.DAT"), " table line at l =  10.0\n table line at l =  12.0\n");
    EXPECT_EQ(jobs::partition_table_unit(61), 61);
}

TEST_F(Selectnz, FragmentThatCannotBeNamedKeepsItsBlankField)
{
    // dZ = -9 leaves the ejectile 16O a charge of -1.
    rec.tot.irangep = 20;
    const Selection s = select("1\n0 -9\n", false, jobs::both_fragments);
    EXPECT_EQ(s.status, jobs::selectnz_ok);
    EXPECT_EQ(count(s.terminal, " iz less than 0 in element_s\n"), 1);
    EXPECT_EQ(rec.element.elem1(1).view(), "     ");
    EXPECT_EQ(rec.element.elem2(1), "217Pa");
    EXPECT_EQ(s.index, "edis     0 -9     217PaFOR061.DAT" + blanks30 + "\n");
    EXPECT_EQ(s.index.find('\0'), std::string::npos);
}

} // namespace
