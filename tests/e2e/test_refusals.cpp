// Runaway input: answers refused without end at any question end the job
// after a hundred in a row, with the reason on the terminal and on standard
// error, status 1 and small output files; refusals the rerun file holds
// replay to the same end.  Absurd answers (a resolution or a loss cut-off
// beyond what is taken) are refused after their record, typed and replayed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"

namespace {

using e2e::count;
using e2e::Script;
using e2e::Workdir;

constexpr const char* too_many = "  Too many refused answers\n";
constexpr const char* too_many_stderr = "velmora_9: Too many refused answers\n";
// More answers than the bound, so that the bound and not the end of the
// input ends the job.
constexpr int endless = 150;

std::string repeated(const std::string& answers, int n = endless)
{
    std::string s;
    for (int k = 0; k < n; ++k) s += answers;
    return s;
}

// The answers up to a question, then the same refused answer (or cycle of
// answers) again and again, like `yes | velmora_9`.
struct RunawayCase {
    const char* question;
    std::string before;
    std::string again;
};

TEST(Refusals, EndlessRefusalsAtAnyQuestionEndTheJob)
{
    const Script partners = Script().opening().partners();
    const RunawayCase cases[] = {
        {"opening", "", "yes\n"},
        {"parameter choice", partners, "yes\n"},
        {"change-menu letter", Script(partners).line("c"), "yes\n"},
        {"additional output", Script(partners).standard(), "y\n"},
        {"populations", Script(partners).standard(), "opt\n1\nmaybe\n"},
        {"partners", Script().opening(), "0 1 82 208\n"},
        {"inelastic option", Script(partners).standard().no_output(), "7\n"},
        {"new run", Script().opening().run(), "y\n"},
        {"collective data", Script().opening().partners("50 100 82 208").standard().no_output().inelastic(1), "x\n"},
        {"collective data confirmation",
         Script().opening().partners("50 100 82 208").standard().no_output().inelastic(1).line("1 1"), "yes?\n"},
        {"job type", Script(partners).standard().no_output().inelastic(1).energy("80"), "7\n"},
        {"barrier table", Script(partners).standard().additional_output().inelastic(1).energy("80"), "maybe\n"},
        {"printout name",
         Script(partners).standard().additional_output().inelastic(1).energy("80").barrier_table(), "HOMEGA\n"},
        {"new energy", Script(partners).standard().no_output().inelastic(1).energy("80").job_type(0).excitation(), "y\n"},
    };
    for (const RunawayCase& c : cases) {
        Workdir w("runaway");
        const auto r = w.run(c.before + repeated(c.again));
        EXPECT_EQ(r.status, 1) << c.question << "\n" << r.err;
        EXPECT_EQ(count(r.out, too_many), 1) << c.question;
        EXPECT_EQ(r.err, too_many_stderr) << c.question;
        EXPECT_LT(w.file("FOR098.DAT").size(), 64u * 1024u) << c.question;
    }
}

TEST(Refusals, RecordedRefusalsReplayToTheSameEnd)
{
    // Refusals the rerun file holds: letters, an integer out of range, a
    // refused population answer; the unreadable numbers among them are left
    // to the six-in-a-row rule and leave no record.  The replay names the
    // first record it refused, with its question.
    const std::string inelastic_refused =
        "record 6 \"   3   !inelastic options\" refused at \"You must include inelastic scattering due to collective "
        "modes.\"";
    const struct {
        const char* what;
        std::string answers;
        std::string first_refused;
    } cases[] = {
        {"parameter choice", Script().partners() + repeated("x\n"),
         "record 3 \"x       !  cannot be changed\" refused at \"If you want to run calculation with standard "
         "parameters\""},
        {"inelastic option", Script().partners().standard().no_output() + repeated("3\n"), inelastic_refused},
        {"unreadable and out of range", Script().partners().standard().no_output() + repeated("x\nx\nx\nx\nx\n3\n"),
         inelastic_refused},
        {"populations", Script().partners().standard() + repeated("opt\n1\nmaybe\n"),
         "record 7 \"may      ! option to calculate populations\" refused at \"If you want to calculate population "
         "of single particle states\""},
    };
    for (const auto& c : cases) {
        const e2e::Pair p = e2e::interactive_and_replay(c.answers);
        EXPECT_EQ(p.inter.status, 1) << c.what << "\n" << p.inter.err;
        EXPECT_EQ(p.replay.status, 1) << c.what << "\n" << p.replay.err;
        EXPECT_EQ(p.inter.err, too_many_stderr) << c.what;
        // The replay names the record of the refused answer that ended it:
        // the last one of the rerun file.
        const long last = count(p.rerun, "\n");
        EXPECT_EQ(p.replay.err, "velmora_9: Too many refused answers (at record " + std::to_string(last) +
                                    " of the input; the first answer the replay refused: " + c.first_refused + ")\n")
            << c.what;
        EXPECT_EQ(count(p.replay.out, too_many), 1) << c.what;
        EXPECT_EQ(p.main_inter, p.main_replay) << c.what;
        EXPECT_EQ(p.file_differences(), "") << c.what;
    }
}

// A dialogue with absurd answers to one question before the answer taken.
struct AbsurdAnswers {
    const char* what;
    std::string answers;
    std::vector<std::string> refused; // the refused answers as their records hold them
};

// Each refused answer is refused with `refusal` after its rerun record, and
// the question comes again, in the typed job and in its replay, which
// refuses the record alike and reads the next one: both end with status 0,
// the same files and no field of stars in the main output.  The typed and
// replayed runs, for further checks.
e2e::Pair expect_refused_after_their_record(const AbsurdAnswers& c, const std::string& refusal)
{
    e2e::Pair p = e2e::interactive_and_replay(c.answers);
    EXPECT_EQ(p.inter.status, 0) << c.what << "\n" << p.inter.err;
    EXPECT_EQ(p.replay.status, 0) << c.what << "\n" << p.replay.err;
    const int refused = static_cast<int>(c.refused.size());
    EXPECT_EQ(count(p.inter.out, refusal), refused) << c.what;
    EXPECT_EQ(count(p.replay.out, refusal), refused) << c.what;
    for (const std::string& record : c.refused)
        EXPECT_EQ(count(p.rerun, "\n" + record + " "), 1) << c.what << ": " << record << "\n" << p.rerun;
    EXPECT_EQ(p.file_differences(), "") << c.what;
    EXPECT_EQ(count(p.main_inter, "*****"), 0) << c.what;
    return p;
}

// 16O + 208Pb at 90 MeV and accuracy 0.01, which keeps the jobs short.
Script short_start() { return Script().partners().accuracy("0.01").no_output().inelastic(1).energy("90"); }

// Job type 4 after short_start, at the sub-job menu's answer.
Script short_job4(int subjob) { return short_start().job_type(4).excitation().results_system().subjob(subjob); }

TEST(Refusals, AbsurdResolutionsAreRefusedAfterTheirRecordAtEveryResolutionQuestion)
{
    // A resolution (FWHM) above 99.99 MeV is refused at every question for
    // one, after its rerun record, and the question comes again; the replay
    // refuses the record alike and reads the next one.  Before, sub-job 3
    // with 2147483648 MeV at accuracy 0.01 overflowed its grid step into a
    // row of stars (status 0), and 1e300 ran for minutes.  The last accepted
    // answer of each is in range.
    const AbsurdAnswers cases[] = {
        {"job type 1", short_start().job_type(1).excitation().results_system().job1_resolution("1e300 0")
                           .job1_resolution("2 10").job1_minimum_angle("-5").job1_no_names().keep_energy().end(),
         {"1e+300 0"}},
        {"job type 3", short_start().job_type(3).excitation().results_system().line("1").resolution("100")
                           .resolution("2").line("-5").leg3_output("no").leg3_names().keep_energy().end(),
         {"100"}},
        {"sub-job 3", short_job4(3).fragment(1).largest_cross_sections().partitions(1).partition(1, 0)
                          .resolution("2147483648").resolution("99.99").intermediate_results().keep_energy().end(),
         {"2147483648"}},
        {"sub-job 4", short_job4(4).leg44_wilczynski("no").leg44_output("no").leg44_names().largest_cross_sections()
                          .partitions(1).partition(1, 0).leg44_resolution("2147483648 -20").leg44_resolution()
                          .keep_energy().end(),
         {"2147483648 -20"}},
        {"sub-job 5", short_job4(5).resolution("1e300").resolution("2").keep_energy().end(), {"1e+300"}},
    };
    const std::string refusal = " The resolution must be at most 99.99 MeV. Try again\n";
    for (const auto& c : cases) expect_refused_after_their_record(c, refusal);
}

TEST(Refusals, AbsurdLossCutsAreRefusedAfterTheirRecord)
{
    // A cut-off in kinetic-energy loss outside -99.99 to 999.99 MeV is
    // refused at both questions for one (job type 1 with its resolution,
    // sub-job 4 with its resolution), after its rerun record.  Before, 1e300
    // or -1e300 ended job type 1 with status 1 after " warning cosine
    // fourier abserr = NaN", and +-1000 printed the cut as stars on the
    // terminal and in FOR098.DAT.  The answer taken at last is an end of the
    // range, which every line that prints the cut holds.
    const AbsurdAnswers job1 {"job type 1",
                              short_start().job_type(1).excitation().results_system().job1_resolution("2 1e300")
                                  .job1_resolution("2 -100").job1_resolution("2 -99.99").job1_minimum_angle("-5")
                                  .job1_no_names().keep_energy().end(),
                              {"2 1e+300", "2 -100"}};
    const AbsurdAnswers subjob4 {"sub-job 4",
                                 short_job4(4).leg44_wilczynski("yes").leg44_output("no").leg44_names()
                                     .largest_cross_sections().partitions(1).partition(1, 0)
                                     .leg44_resolution("1 -1e300").leg44_resolution("1 1000")
                                     .leg44_resolution("1 999.99").leg44_per_radian().keep_energy().end(),
                                 {"1 -1e+300", "1 1000"}};
    const std::string refusal = " The cut-off in energy loss must lie from -99.99 to 999.99 MeV. Try again\n";
    const e2e::Pair p1 = expect_refused_after_their_record(job1, refusal);
    const int trajectories = count(p1.inter.out, " Calculates probability for kinetic energy loss >");
    EXPECT_GT(trajectories, 0);
    EXPECT_EQ(count(p1.inter.out, " Calculates probability for kinetic energy loss > -99.99\n"), trajectories);
    // The totals print the cut in six columns, with one decimal and two.
    for (const char* total : {"  exluding energy loss < -100.0 MeV\n", "  exluding energy loss < -99.99 MeV\n"})
        EXPECT_EQ(count(p1.main_inter, total), 1) << total;
    const e2e::Pair p4 = expect_refused_after_their_record(subjob4, refusal);
    EXPECT_EQ(count(p4.inter.out, "  and cut-off in kinetic energy loss 999.990\n"), 1);
    EXPECT_EQ(count(p4.main_inter, " Angular distribution integrated over energy loss >1000.0\n"), 1);
    for (const e2e::Pair* p : {&p1, &p4}) EXPECT_EQ(count(p->inter.out, "*****"), 0);
}

TEST(Refusals, NinetyNineRefusalsLeaveTheJobAsUsual)
{
    Workdir w("ninetynine");
    const auto r = w.run(Script().opening().partners() + repeated("x\n", 99) +
                         Script().standard().no_output().inelastic(1).energy().job0().end());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, " Try again!\n"), 99);
    EXPECT_EQ(count(r.out, too_many), 0);
    EXPECT_EQ(r.err, "");
}

} // namespace
