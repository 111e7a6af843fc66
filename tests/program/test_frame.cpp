// The frame of a job: data paths, the opening question, the new-run question
// and the end block with its processor-time line, run in-process with a
// replaced clock.
#include "job_fixture.hpp"

namespace {

using job_fixture::FrameTest;
using job_fixture::SteppingClock;
namespace fs = std::filesystem;

TEST_F(FrameTest, DateLineUsesTheJobsStartDateAndTime)
{
    SteppingClock clock(0.001);
    EXPECT_EQ(job(test_support::Script().opening().run().end(), clock), 0);
    EXPECT_EQ(main_output().substr(0, main_output().find('\n')), "  This output generated on : 5-Jan-2026  at 9:05 ");
}

TEST_F(FrameTest, ShortJobPrintsNoProcessorTimeLine)
{
    SteppingClock clock(0.001); // a few readings: well below 0.01 s
    EXPECT_EQ(job(test_support::Script().opening().run().end(), clock), 0);
    const std::string out = main_output();
    EXPECT_NE(out.find(" " + std::string(51, '-') + "\n"), std::string::npos);
    EXPECT_EQ(out.find("CPU time for this job"), std::string::npos);
}

TEST_F(FrameTest, LongJobPrintsMinutesInThreeAndSecondsInTwoColumns)
{
    // 125.7 s per reading: the end block reads the clock after the start-up
    // reading and the run readings, so the job time is a multiple of it.
    class Fixed final : public rt::Clock {
    public:
        double cpu_seconds() override { return n_++ == 0 ? 0.0 : 125.7; }
        std::tm local_time() override { return std::tm {}; }
        int n_ {0};
    } clock;
    EXPECT_EQ(job(test_support::Script().opening().run().end(), clock), 0);
    EXPECT_NE(main_output().find(" CPU time for this job was   2 min  5 sec.\n"), std::string::npos) << main_output();
    EXPECT_NE(terminal_.find(" CPU time for this job was   2 min  5 sec.\n"), std::string::npos);
}

TEST_F(FrameTest, OpeningAnswerMustBeExactlyOkOrAuto)
{
    SteppingClock clock(0.001);
    // Lower case and a longer word are wrong answers.
    EXPECT_EQ(job(test_support::Script().line("ok").line("OKAY").opening().run().end(), clock), 0);
    EXPECT_EQ(test_support::count(terminal_, " wrong input, try again!\n"), 2);
    // The description appears once per question, in both files.
    EXPECT_EQ(test_support::count(main_output(), " This program calculates distributions"), 3);
    EXPECT_EQ(test_support::count(terminal_, "  Write OK if this is OK\n"), 3);
    EXPECT_EQ(rerun().substr(0, 5), "auto\n");
}

TEST_F(FrameTest, BlanksAroundAWordAnswerAreIgnored)
{
    // A blank typed before a word counts no more than one typed after it.
    SteppingClock clock(0.001);
    const test_support::Script blanks = test_support::Script()
                                           .line(" OK")
                                           .partners()
                                           .line("  s")
                                           .line(" no ")
                                           .inelastic()
                                           .energy()
                                           .job_type(0)
                                           .excitation()
                                           .line(" no")
                                           .line("   no");
    EXPECT_EQ(job(blanks, clock), 0) << terminal_;
    EXPECT_EQ(test_support::count(terminal_, " wrong input, try again!\n"), 0);
    EXPECT_EQ(test_support::count(terminal_, "Try again"), 0);
    EXPECT_EQ(rerun().substr(0, 5), "auto\n");
    EXPECT_NE(main_output().find(" Standard parameters overall"), std::string::npos);
}

TEST_F(FrameTest, ReplayModeShowsNoPromptsAndWritesNoRerunFile)
{
    SteppingClock clock(0.001);
    EXPECT_EQ(job(test_support::Script().opening("auto").run().end(), clock), 0);
    EXPECT_EQ(terminal_.find("Do you want make a new run"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "FOR010.DAT"));
}

TEST_F(FrameTest, NewRunQuestionRepeatsSilentlyUntilYesOrNo)
{
    SteppingClock clock(0.001);
    EXPECT_EQ(job(test_support::Script().opening().run().line("YES").line("y").new_run().run().line("no please"), clock), 0);
    const std::string dashes = " " + std::string(62, '-') + "\n";
    EXPECT_EQ(test_support::count(terminal_, dashes + dashes), 1);
    EXPECT_EQ(test_support::count(main_output(), dashes + dashes), 1);
    // Every answer is recorded, the wrong ones as well, with the comment.
    const std::string comment = "      ! new run enters at Z_a,A_aetc" + std::string(24, ' ');
    EXPECT_NE(rerun().find("YES" + comment + "\ny  " + comment + "\nyes" + comment + "\n"), std::string::npos)
        << rerun();
    EXPECT_NE(rerun().find("no " + comment + "\n"), std::string::npos);
}

TEST_F(FrameTest, EndOfInputStopsWithStatusTwoAndKeepsWhatWasWritten)
{
    SteppingClock clock(0.001);
    EXPECT_EQ(job(test_support::Script().opening(), clock), rt::exit_platform);
    EXPECT_NE(main_output().find(" The trajectory is calculated using the Akyuz potential"), std::string::npos);
    EXPECT_EQ(rerun(), "auto\n");
}

struct PathCase {
    std::string value;
    std::string massfile;
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << "VELMORA_DIR=\"" << c.value << "\""; }
};

class DataPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(DataPaths, DirectoryIsTakenWholeBlanksIncluded)
{
    model::reset_records();
    program::form_data_paths(GetParam().value);
    EXPECT_EQ(std::string(model::rec.velmora_files.massfile.trimmed()), GetParam().massfile);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DataPaths,
    ::testing::Values(PathCase {"", "/massexp_2004.dat"}, PathCase {"/opt/data", "/opt/data/massexp_2004.dat"},
                      PathCase {"/opt/my data", "/opt/my data/massexp_2004.dat"},
                      PathCase {" /opt/data", " /opt/data/massexp_2004.dat"},
                      PathCase {"/" + std::string(120, 'd'), "/" + std::string(120, 'd') + "/massexp_2004.dat"}));

} // namespace
