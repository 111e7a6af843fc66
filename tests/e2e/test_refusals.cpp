// Runaway input: answers refused without end at any question end the job
// after a hundred in a row, with the reason on the terminal and on standard
// error, status 1 and small output files; refusals the rerun file holds
// replay to the same end.
#include <gtest/gtest.h>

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
