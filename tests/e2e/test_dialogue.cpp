// Whole jobs of the built program: the dialogue in interactive mode, the
// rerun file it writes, and the replay of that file, which must give the
// same main output file (dates and processor times masked).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

using e2e::count;
using e2e::Script;
using e2e::mask;
using e2e::Workdir;
namespace fs = std::filesystem;

std::string c60(const std::string& text)
{
    std::string c = text.substr(0, 60);
    c.resize(60, ' ');
    return c;
}

// Runs `answers` interactively, then replays the rerun file it wrote in a
// second directory; both must end alike and write the same main output and
// the same tables.
using e2e::Pair;

Pair interactive_and_replay(const std::string& answers)
{
    Pair p = e2e::interactive_and_replay(answers);
    EXPECT_FALSE(p.replay_wrote_rerun) << "a replay writes no rerun file";
    return p;
}

void expect_same_job(const Pair& p)
{
    EXPECT_EQ(p.inter.status, p.replay.status);
    EXPECT_EQ(p.file_differences(), "");
    EXPECT_EQ(p.files_inter.count("FOR098.DAT"), 1u);
    EXPECT_EQ(p.files_inter.count("data/be23.dat"), 1u);
    EXPECT_EQ(p.main_inter, p.main_replay);
    EXPECT_EQ(p.yrast_inter, p.yrast_replay);
    EXPECT_EQ(p.capture_inter, p.capture_replay);
    EXPECT_EQ(p.bartab_inter, p.bartab_replay);
    EXPECT_FALSE(p.main_inter.empty());
}

// A job that ends with status 0 and replays to the same output.
Pair completed_and_replayed(const std::string& answers)
{
    const Pair p = interactive_and_replay(answers);
    EXPECT_EQ(p.inter.status, 0) << p.inter.err;
    expect_same_job(p);
    return p;
}

TEST(Harness, FileDifferencesNameEveryFileThatDiffers)
{
    Pair p;
    p.files_inter = {{"A", "x\ny\n"}, {"B", "1\n"}, {"D", "same"}};
    p.files_replay = {{"A", "x\nz\n"}, {"C", "2\n"}, {"D", "same"}};
    EXPECT_EQ(p.file_differences(), "A: differs from line 2\nB: only in the interactive run\nC: only in the replay\n");
}

TEST(Dialogue, StandardRunRecordsEveryAnswerAndReplaysToTheSameOutput)
{
    const Pair p = completed_and_replayed(Script().run().end());
    const std::string expected = "auto\n"
                                 "    8   16   82  208      ! Z_a,A_a,Z_A,A_A \n"
                                 "s " + c60("      !  cannot be changed") + "\n" +
                                 c60("     !except if you change to a and enter accuracy here") + "\n" +
                                 "no  " + c60("     !additional output, special options, don`t change") + "\n" +
                                 "   1" + c60("   !inelastic options") + "\n" +
                                 " 100.00000" + c60("      ! Center of mass energy") + "\n" +
                                 "   0" + c60("      ! leg,  cannot be changed") + "\n" +
                                 "   0.0000   0.0000" + c60("      ! Step in E_cm and maximum(or minimum)") + "\n" +
                                 "no " + c60("      ! New energy") + "\n" +
                                 "no " + c60("      ! new run enters at Z_a,A_aetc") + "\n";
    EXPECT_EQ(p.rerun, expected);
    // The terminal of the replay shows no prompt; the comment-only record
    // after "s" is read by the additional-output question, which says so.
    EXPECT_EQ(p.replay.out.find("Enter projectile charge"), std::string::npos);
    EXPECT_EQ(count(p.replay.out, " Try again\n"), 1);
    for (const char* line : {" Projectile is 16O  , Target is 208Pb\n",
                             " Projectile charge and mass no. Za =  8 , Aa =  16\n",
                             " Target charge and mass no. ZA = 82 , AA = 208\n", " Overall accuracy = 0.1E-03\n",
                             " General information for low energy (zeta=1)\n", " E_cm =  100.0 Mev\n",
                             "   16O   + 208Pb at  107.7 Mev lab. Date: ",
                             " Q-values as difference between Fermi levels\n", " General r-independent information\n"})
        EXPECT_NE(p.inter.out.find(line), std::string::npos) << line;
    EXPECT_NE(p.main_inter.find(" Standard parameters overall\n"), std::string::npos);
    // No parameter differs from its standard value.
    EXPECT_EQ(p.main_inter.find("has been changed"), std::string::npos);
}

TEST(Dialogue, ChangeMenuLettersAreRecordedAndReplayed)
{
    const std::string answers = Script()
                                    .partners()
                                    .change({"Q", "5", "Q", "4", // 5 is out of range: asked again without a message
                                             "I", "0.1", "R", "1.28", "D", "7 9", "F", "1.1 0.9", "1.2", "P", "2 4",
                                             "L", ".6 1.1", "8", "B", "0.5", "C", "1", "A", "0.05", "0.0005", "x"})
                                    .additional_output()
                                    .inelastic(1)
                                    .energy("100")
                                    .barrier_table()
                                    .printout()
                                    .job0()
                                    .end();
    const Pair p = completed_and_replayed(answers);
    EXPECT_EQ(count(p.inter.out, " Accuracy must be less than .01\n"), 1);
    EXPECT_EQ(count(p.inter.out, " Wrong spelling, try again!\n"), 1);
    EXPECT_EQ(count(p.replay.out, " Wrong spelling, try again!\n"), 1);
    for (const char* line : {" Coulomb excitation included for all impact parameters\n", " Experimental Q-values\n",
                             " Sum of nuclear radii in potential changed by  0.10 fm\n",
                             " Nuclear radius parameter has been changed to  1.28 fm\n",
                             " The level density parameter a has been changed to\n 7.00 for neutron and  9.00 for protons\n",
                             " Entered correction factor for overall strength\n   cckn = 1.100 for neutrons  and cckp = 0.900 for protons\n",
                             " The factor M_l in formfactor has been changed to\n    M_l = 1.92\n",
                             " Overall accuracy = 0.5E-03\n", " Nonstandard parameters \n"})
        EXPECT_NE(p.main_inter.find(line), std::string::npos) << line;
    EXPECT_NE(p.rerun.find("    5" + c60("      ! Q-value option") + "\n"), std::string::npos);
    EXPECT_NE(p.rerun.find("0.0500000000000" + c60("      ! overall accuracy") + "\n"), std::string::npos);
}

TEST(Dialogue, TwoRunsResetTheParametersOfTheFirst)
{
    // Run 1 changes parameters and asks for the giant-resonance values (G);
    // run 2 takes the standard parameters and asks nothing of the sort.
    const std::string run1 = Script()
                                 .partners()
                                 .change({"G", "F", "1.1 0.9", "1.2", "I", "0.1", "A", "0.0005"})
                                 .no_output()
                                 .inelastic(2)
                                 .giant("60 94", ".8 .4", "2.5 6.0")
                                 .energy("100")
                                 .job0();
    const std::string run2 = Script().partners().standard().no_output().inelastic(2).energy("100").job0();
    const Pair p = completed_and_replayed(run1 + Script().new_run() + run2 + Script().end());
    const std::size_t second = p.main_inter.find(" Standard parameters overall");
    ASSERT_NE(second, std::string::npos);
    const std::string run2_main = p.main_inter.substr(second);
    EXPECT_EQ(run2_main.find("changed"), std::string::npos) << run2_main;
    EXPECT_EQ(run2_main.find("cckn"), std::string::npos);
    EXPECT_NE(run2_main.find(" Overall accuracy = 0.1E-03"), std::string::npos);
    EXPECT_NE(p.main_inter.substr(0, second).find("cckn = 1.100"), std::string::npos);
    // The giant-resonance questions come once, in run 1, and their answers
    // are recorded in free format without comment.
    EXPECT_EQ(count(p.inter.out, " The parameters for the giant resonances are calculated from:"), 1);
    EXPECT_EQ(count(p.rerun, "\n   60.000000000000000        94.000000000000000     \n"), 1) << p.rerun;
    const std::string dashes = " " + std::string(62, '-') + "\n";
    EXPECT_EQ(count(p.main_inter, dashes + dashes), 1);
}

TEST(Dialogue, RefusedPopulationsAnswerReplaysTheSamePath)
{
    // "both", 0.5, "maybe": refused, the additional-output question again.
    const std::string answers = Script()
                                    .partners()
                                    .standard()
                                    .special_options("0.5", "maybe", "both")
                                    .special_options("0.5", "yes", "both")
                                    .inelastic(1)
                                    .energy("100")
                                    .barrier_table()
                                    .printout()
                                    .job0()
                                    .end();
    const Pair p = completed_and_replayed(answers);
    EXPECT_EQ(count(p.inter.out, " Try again!\n"), 1);
    EXPECT_EQ(count(p.replay.out, " Try again!\n"), 1);
    EXPECT_NE(p.rerun.find("may" + c60("      ! option to calculate populations") + "\n"), std::string::npos);
}

TEST(Dialogue, UnreadableAnswersThatGoBackAreRecordedAndReplayedAlike)
{
    // An unreadable adiabaticity after "opt" and unreadable second answers
    // of the letters F and L.
    const std::string answers = Script()
                                    .partners()
                                    .change({"F", "1 1", "none", "1 1", "1", "L", ".5 1", "six", ".5 1", "6"})
                                    .line("opt")
                                    .line("slow") // unreadable: back to the additional-output question
                                    .special_options("1", "no")
                                    .inelastic(1)
                                    .energy("100")
                                    .job0()
                                    .end();
    const Pair p = completed_and_replayed(answers);
    EXPECT_EQ(count(p.inter.out, " your entry was not a number\n"), 3);
    EXPECT_EQ(count(p.replay.out, " your entry was not a number\n"), 3);
    EXPECT_NE(p.rerun.find("slow" + c60("      ! adiabaticity parameter") + "\n"), std::string::npos);
    EXPECT_NE(p.rerun.find("none" + c60("      ! corrections to M_l in formfactor") + "\n"), std::string::npos);
}

TEST(Dialogue, ValuesTheRecordCannotHoldAreRecordedInFull)
{
    // k_n = 12 overflows f6.4, an adiabaticity of 0.00004 rounds to 0.0000.
    const std::string answers =
        Script().partners().change({"F", "12 1", "1"}).special_options("0.00004", "no").inelastic(1).energy("100").job0().end();
    const Pair p = completed_and_replayed(answers);
    EXPECT_NE(p.rerun.find("\n12 1" + c60("      ! transfer formfactor corrections to  k_n,k_p") + "\n"),
              std::string::npos)
        << p.rerun;
    EXPECT_NE(p.rerun.find("\n4e-05" + c60("      ! adiabaticity parameter") + "\n"), std::string::npos);
    EXPECT_NE(p.main_inter.find(" Program running as diffusion with artificial adia = 0.000040\n"), std::string::npos);
}

TEST(Dialogue, ValuesThatWouldDivideByZeroAreRefused)
{
    const std::string answers = Script()
                                    .partners("1 1 82 208")
                                    .partners()
                                    .change({"D", "0 8", "8 8"})
                                    .line("opt")
                                    .line("0") // refused: the adiabaticity alone is asked again
                                    .line("1")
                                    .line("no")
                                    .inelastic(1)
                                    .energy("100")
                                    .job0()
                                    .end();
    const Pair p = completed_and_replayed(answers);
    EXPECT_EQ(count(p.inter.out, " The projectile is unknown!\n"), 1);
    EXPECT_EQ(count(p.inter.out, " Try again!\n"), 2);
    EXPECT_EQ(count(p.inter.out, " Try again\n"), 0) << "the adiabaticity alone is asked again";
    EXPECT_EQ(p.main_inter.find("adia ="), std::string::npos);
}

TEST(Dialogue, SmoothingWidthThatIsNotPositiveIsRefusedAfterItsRecord)
{
    // Letter L: a smoothing width of 0 would divide by zero in the
    // Wilczynski tables; it is recorded, refused, and the letter asked again.
    const std::string answers =
        Script().partners().change({"L", ".5 1", "0", ".5 1", "-3", ".5 1", "6"}).no_output().inelastic(1).energy("100").job0().end();
    const Pair p = completed_and_replayed(answers);
    const std::string comment = c60("      !deltet for smoothing scattering angle");
    EXPECT_EQ(count(p.rerun, "\n  0.00" + comment + "\n"), 1) << p.rerun;
    EXPECT_EQ(count(p.rerun, "\n -3.00" + comment + "\n"), 1) << p.rerun;
    EXPECT_EQ(count(p.rerun, "\n  6.00" + comment + "\n"), 1) << p.rerun;
    EXPECT_EQ(count(p.inter.out, " Try again!\n"), 2);
    EXPECT_EQ(count(p.replay.out, " Try again!\n"), 2);
}

TEST(Dialogue, RefusedAnswersAtTheNewEnergyAndNewRunQuestionsGetTheirMessage)
{
    // "0 0" (a step and end energy given one question too late) at the
    // question for another energy, "y" at the question for a new run: each
    // is recorded as typed, as before, and now answered " Try again!"
    // before the question comes again, in the typed job and its replay.
    const std::string answers = Script()
                                    .partners()
                                    .standard()
                                    .no_output()
                                    .inelastic()
                                    .energy()
                                    .job_type(0)
                                    .excitation()
                                    .line("0 0")
                                    .keep_energy()
                                    .line("y")
                                    .end();
    const Pair p = completed_and_replayed(answers);
    EXPECT_EQ(count(p.rerun, "\n0 0      ! New energy"), 1) << p.rerun;
    EXPECT_EQ(count(p.rerun, "\nno       ! New energy"), 1) << p.rerun;
    EXPECT_EQ(count(p.rerun, "\ny        ! new run enters at Z_a,A_aetc"), 1) << p.rerun;
    for (const std::string* out : {&p.inter.out, &p.replay.out}) {
        EXPECT_EQ(count(*out, " Do you want to change the energy? yes or no\n  Try again!\n"),
                  out == &p.inter.out ? 1 : 0);
        EXPECT_EQ(count(*out, " Try again!\n"), 2);
    }
}

TEST(Dialogue, PartnersWithoutProtonsAreRefusedAfterTheirRecord)
{
    const struct {
        const char* partners;
        const char* record;
        const char* refusal;
    } cases[] = {
        {"0 1 82 208", "    0    1   82  208", " The projectile is unknown!\n"},
        {"8 16 0 1", "    8   16    0    1", " The target is unknown!\n"},
        {"-8 16 82 208", "   -8   16   82  208", " The projectile is unknown!\n"},
    };
    for (const auto& c : cases) {
        const Pair p = interactive_and_replay(Script().partners(c.partners).run().end());
        EXPECT_EQ(p.inter.status, 0) << c.partners << "\n" << p.inter.err;
        expect_same_job(p);
        EXPECT_EQ(count(p.inter.out, c.refusal), 1) << c.partners;
        EXPECT_EQ(count(p.replay.out, c.refusal), 1) << c.partners;
        EXPECT_EQ(count(p.rerun, "auto\n" + std::string(c.record) + "      ! Z_a,A_a,Z_A,A_A \n"), 1) << c.partners << "\n" << p.rerun;
        EXPECT_EQ(p.inter.out.find("Needs data"), std::string::npos) << c.partners;
    }
}

TEST(Dialogue, LaboratoryEnergyIsConvertedToTheCentreOfMass)
{
    Workdir w("elab");
    const auto r = w.run(Script().opening().partners().standard().no_output().inelastic(1).lab_energy("90").job0().end());
    EXPECT_EQ(r.status, 0) << r.err;
    // 90 MeV x 208/224 = 83.5714 MeV.
    EXPECT_NE(r.out.find(" E_lab =   90.0  MeV\n E_cm =   83.6 Mev\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("E_lab/A"), std::string::npos);
    const auto r3 = w.run(Script().opening().partners().standard().no_output().inelastic(1).energy_per_nucleon("6").job0().end());
    EXPECT_NE(r3.out.find(" E_lab/A =    6.0  MeV/A\n E_lab =   96.0  MeV\n"), std::string::npos) << r3.out;
}

TEST(Dialogue, LowEnergyAsksForConfirmationAndRecordsTheAnswer)
{
    const Pair p = completed_and_replayed(
        Script().partners().standard().no_output().inelastic(1).energy("40").confirm("Yes").confirm("no").energy("100").job0().end());
    EXPECT_EQ(count(p.inter.out, " Bombarding energy very low (pure Coulomb scattering)\n"), 1);
    EXPECT_EQ(count(p.replay.out, " Try again!\n"), 1);
    EXPECT_NE(p.rerun.find("Yes" + c60("      ! Do you really want this energy?")), std::string::npos);
}

TEST(Dialogue, SystemWithoutCriticalAngularMomentumSaysSo)
{
    Workdir w("nocrit");
    const auto r = w.run(Script().opening().partners("50 115 82 208").standard().no_output().inelastic(-1).energy("-1"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" No critical angular momentum for this system\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Critical energy ="), std::string::npos);
    EXPECT_NE(w.file("FOR098.DAT").find(" No critical angular momentum for this system\n"), std::string::npos);
}

TEST(ExitStatus, EndsChosenByTheUserReturnZero)
{
    Workdir w("exit0");
    EXPECT_EQ(w.run(Script().opening().partners().exit_choice()).status, 0);
    const auto r = w.run(Script().opening().partners().standard().no_output().inelastic(1).energy("-1"));
    EXPECT_EQ(r.status, 0);
    // The negative energy is recorded, and the main output gets its two empty lines.
    EXPECT_NE(w.file("FOR010.DAT").find("  -1.00000" + c60("      ! Center of mass energy")), std::string::npos);
    EXPECT_NE(w.file("FOR098.DAT").find(" " + std::string(51, '-') + "\n"), std::string::npos);
}

TEST(ExitStatus, SixthUnreadableAnswerEndsTheJobWithStatusOne)
{
    Workdir w("exit1");
    const auto five = w.run(Script().opening().line("a").line("b").line("c").line("d").line("e").partners().exit_choice());
    EXPECT_EQ(five.status, 0);
    EXPECT_EQ(count(five.out, " your entry was not four numbers\n"), 5);
    const auto six = w.run(Script().opening().line("a").line("b").line("c").line("d").line("e").line("f"));
    EXPECT_EQ(six.status, 1);
    EXPECT_EQ(count(six.out, " your entry was not four numbers\n"), 6);
    EXPECT_NE(six.out.find(" " + std::string(51, '-') + "\n"), std::string::npos);
}

TEST(ExitStatus, CutInputStopsWithStatusTwoAndKeepsTheFiles)
{
    Workdir w("cut");
    const auto r = w.run(Script().opening().partners().standard());
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line on standard error";
    // What was written before the stop is all there.
    EXPECT_NE(w.file("FOR010.DAT").find("     !except if you change to a"), std::string::npos);
    EXPECT_NE(w.file("FOR098.DAT").find(" Standard parameters overall"), std::string::npos);
}

// Where the input ran out: the question left without an answer, by its
// first prompt line, and in a replay the last answer read (refused or not)
// or the answer the input ends in, by record and text.
TEST(ExitStatus, EndOfInputNamesTheQuestionAndInAReplayTheLastAnswer)
{
    const std::string eoi = "velmora_9: end of input: no answer left on standard input for the question ";
    const std::string partners_line = "8 16 82 208";
    const struct {
        const char* what;
        std::string input;
        std::string err;
    } cases[] = {
        {"empty input", "", eoi + "\"Write OK if this is OK\"\n"},
        {"interactive", Script().opening().partners(),
         eoi + "\"If you want to run calculation with standard parameters\"\n"},
        {"replay", Script().opening("auto").partners(),
         eoi + "\"If you want to run calculation with standard parameters\" (the last answer read is at record 2 of "
               "the input: \"" + partners_line + "\")\n"},
        // The inelastic option 3 is out of range: refused, the question
        // asked again, and nothing left.
        {"replay, refused", Script().opening("auto").partners().standard().no_output().line("3   ! option"),
         eoi + "\"You must include inelastic scattering due to collective modes.\" (the last answer read, at record "
               "5 of the input, was refused: \"3   ! option\")\n"},
        {"replay, inside an answer", Script().opening("auto").line("8 16"),
         eoi + "\"Enter projectile charge and mass numbers Z_a, A_a (integers)\" (the input ends inside the answer "
               "that begins at record 2: \"8 16\")\n"},
    };
    for (const auto& c : cases) {
        Workdir w("eoi");
        const auto r = w.run(c.input);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

// Any argument gets a short usage and ends the program before it creates a
// file (the lock included) or reads an answer: --help and --version (which
// also names the version) with status 0, anything else with status 2.  A
// usage that cannot be written (standard output on a full disk) is a failed
// write as in a job: status 2 and one line on standard error.
TEST(ExitStatus, ArgumentsGetTheUsageAndCreateNoFile)
{
    const struct {
        std::string args;
        int status;
        std::string first_line; // of standard output (status 0) or standard error
        const char* out_to {nullptr}; // standard output: a file, or this device
    } cases[] = {
        {"--help", 0, "Usage: velmora_9 [--help | --version]"},
        {"--version", 0, "velmora_9 " VELMORA_VERSION},
        {"-h", 2, "velmora_9: the program takes no arguments (given: \"-h\")"},
        {"--help --version", 2, "velmora_9: the program takes no arguments (given: \"--help\" \"--version\")"},
        {"FOR010.DAT", 2, "velmora_9: the program takes no arguments (given: \"FOR010.DAT\")"},
        {"--help", 2, "velmora_9: cannot write the usage to standard output: No space left on device", "/dev/full"},
        {"--version", 2, "velmora_9: cannot write the version to standard output: No space left on device",
         "/dev/full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out_to ? c.args + " > " + c.out_to : c.args);
        test_support::ScratchDir job("arguments"), captured("arguments_output");
        e2e::write_file(captured.path() / "stdin.txt", Script().opening().run().end());
        const std::string out_to = c.out_to ? std::string(c.out_to) : captured.file("out.txt");
        const std::string cmd = "cd '" + job.path().string() + "' && VELMORA_DIR='" +
                                test_support::data_source().string() + "' '" + VELMORA_BINARY + "' " + c.args + " < '" +
                                captured.file("stdin.txt") + "' > '" + out_to + "' 2> '" + captured.file("err.txt") + "'";
        const int rc = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, c.status) << c.args;
        EXPECT_TRUE(fs::is_empty(job.path())) << c.args << ": a file was created";
        const std::string err = e2e::read_file(captured.file("err.txt"));
        if (c.out_to) {
            EXPECT_EQ(err, c.first_line + "\n");
            continue;
        }
        const std::string out = e2e::read_file(captured.file("out.txt"));
        const std::string& usage = c.status == 0 ? out : err;
        EXPECT_EQ(usage.substr(0, usage.find('\n')), c.first_line) << c.args;
        EXPECT_EQ(c.status == 0 ? err : out, "") << c.args;
        for (const char* must : {"standard input", "FOR098.DAT", "VELMORA_DIR", "README.md"})
            EXPECT_NE(usage.find(must), std::string::npos) << c.args << ": " << must;
    }
}

TEST(ExitStatus, MissingDataDirectoryStopsWithStatusTwoNamingThePath)
{
    Workdir w("nodata");
    const std::string nowhere = (w.path() / "nowhere").string();
    const auto r = w.run(Script().opening().run().end(), &nowhere);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(nowhere + "/"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("VELMORA_DIR"), std::string::npos) << r.err;
}

TEST(Dialogue, WithoutLowLyingDataTheRunDropsThoseModes)
{
    // Neither 10B nor 208Bi has low-lying collective data: option 2 becomes
    // option 0 for the rest of the run, in the interactive job and its replay
    // alike (the replay passes the option raised by 2 and asks nothing).
    const Pair p = completed_and_replayed(Script().partners("5 10 83 208").standard().no_output().inelastic(2).energy("60").job0().end());
    EXPECT_NE(p.inter.out.find("  No low-lying data were found\n    so low-lying modes not included, and capture is "
                               "unrealistic\n"),
              std::string::npos)
        << p.inter.out;
    EXPECT_NE(p.replay.out.find("   so low-lying modes not included"), std::string::npos);
}

// Whole jobs of job type 0, interactive and replayed: the per-energy lines in
// the main output file, the capture table (FOR089.DAT) and the yrast table
// (FOR088.DAT).
struct Job0Case {
    const char* name;
    std::string answers;                // after the opening answer
    int capture_lines;                  // lines of FOR089.DAT, its two header lines included
    int yrast_lines;                    // lines of FOR088.DAT, its two header lines included
    std::vector<std::string> main_has;  // lines of the main output file
    std::vector<std::string> main_lacks;
    bool confirmation;                  // the energy asks " Do you really want this?"
    friend void PrintTo(const Job0Case& c, std::ostream* os) { *os << c.name; }
};

// Standard runs up to the energy: 16O + 208Pb and 208Pb + 208Pb with low-lying modes.
Script oxygen_lead(const std::string& ecm) { return Script().partners().standard().no_output().inelastic(1).energy(ecm); }
Script lead_lead(const std::string& ecm)
{
    return Script().partners("82 208 82 208").standard().no_output().inelastic(1).energy(ecm);
}

class JobTypeZero : public ::testing::TestWithParam<Job0Case> {};

TEST_P(JobTypeZero, TablesAndMainOutputReplayAlike)
{
    const Job0Case& c = GetParam();
    const Pair p = interactive_and_replay(c.answers);
    EXPECT_EQ(p.inter.status, 0) << p.inter.out << p.inter.err;
    expect_same_job(p);
    EXPECT_EQ(count(p.capture_inter, "\n"), c.capture_lines) << p.capture_inter;
    EXPECT_EQ(count(p.yrast_inter, "\n"), c.yrast_lines);
    for (const auto& line : c.main_has) EXPECT_NE(p.main_inter.find(line), std::string::npos) << line;
    for (const auto& line : c.main_lacks) EXPECT_EQ(p.main_inter.find(line), std::string::npos) << line;
    EXPECT_EQ(count(p.inter.out, " Do you really want this? (yes or no)"), c.confirmation ? 1 : 0);
    EXPECT_EQ(p.capture_inter.substr(p.capture_inter.find('\n') + 1, 63),
              "  E_ex   l_capt  r_capt l_at_r  l_graz  r_graz widcbar sigcest\n");
}

const std::string dashes49 = " " + std::string(49, '-') + "\n";

std::string case_name(const ::testing::TestParamInfo<Job0Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Energies, JobTypeZero,
    ::testing::Values(
        Job0Case {"one_energy", oxygen_lead("80").job0().end(), 3, 33,
                  {" Mean field reduction factor zeta = 0.997\n", " Grazing l-value =  18.16 hbar\n",
                   " Grazing radius =  11.51 fm\n", " Coulomb rainbow angle =",
                   "  Excitation energy of fused system 224Th is  33.52 MeV\n", " Capture angular momentum =",
                   " Shift of radius to make capture at this l =",
                   " You get a printout of quantities relevant for capture\n   in the FOR088.DAT and FOR089.DAT files\n"},
                  {dashes49},
                  false},
        Job0Case {"excitation_function", oxygen_lead("80").job_type(0).excitation("5 100").end(), 7, 33,
                  {"\n E_cm =   85.0 Mev\n E_lab =   91.5  MeV\n", "\n E_cm =  100.0 Mev\n",
                   " Grazing l-value =  35.37 hbar\n", " Grazing radius =  11.31 fm\n",
                   dashes49 + " CPU-time for this run was <cpu>"},
                  {" E_cm =  105.0 Mev"},
                  false},
        Job0Case {"below_barrier", oxygen_lead("76").job0().end(), 2, 33,
                  {"  Energy below barrier\n", "   Turning point for central collisions = "},
                  {" Coulomb rainbow angle", " Grazing l-value"},
                  false},
        Job0Case {"above_critical", oxygen_lead("145").job0().end(), 3, 33,
                  {"  Energy above E_critical: No orbiting\n", " Coulomb rainbow angle =  37.8 degrees\n"},
                  {" Grazing l-value"},
                  false},
        Job0Case {"confirmed_high_energy", oxygen_lead("150").confirm().job0().end(), 3, 33,
                  {"  Energy above E_critical: No orbiting\n"}, {}, true},
        Job0Case {"no_swave_barrier", lead_lead("700").job0().end(), 3, 33,
                  {" No Coulomb barrier for this system\n",
                   " No barrier even for central collisions\n Minimum safe distance = 14.04 fm, minimum l = "},
                  {"  Excitation energy of fused system"},
                  false},
        Job0Case {"below_potential_at_contact", lead_lead("600").job0().end(), 2, 33,
                  {"  Energy below barrier\n", "  No classical capture at this low energy\n",
                   " Shift of radius to make capture at this energy ="},
                  {}, false},
        Job0Case {"energy_changed", oxygen_lead("80").job_type(0).excitation().change_energy().energy("90").keep_energy().end(), 4, 64,
                  {" " + std::string(62, '-') + "\n", " Grazing l-value =  35.37 hbar\n"}, {}, false},
        Job0Case {"label_too_large", oxygen_lead("10000").confirm().opening() + oxygen_lead("80").job0().end(), 3, 33,
                  {" Mean field reduction factor zeta = 0.005\n"}, {}, true}),
    case_name);

// Just above the critical energy (138.1 MeV at this energy's reduction
// factor) the nuclear rainbow sits on the orbiting spike of the deflection
// function.
INSTANTIATE_TEST_SUITE_P(
    NearCritical, JobTypeZero,
    ::testing::Values(Job0Case {"above_critical", oxygen_lead("140").job0().end(), 3, 33,
                                {"  Energy above E_critical: No orbiting\n",
                                 " Minimum safe distance =  9.95 fm, minimum l =   73.39\n",
                                 " Coulomb rainbow angle =  39.8 degrees\n Rainbow angular momentum =   86.1 hbar\n",
                                 " Nuclear rainbow angle =-19", " Nuclear rainbow distance = 10.0"},
                                {" Grazing l-value", " Could not find rainbow angle"},
                                false},
                      Job0Case {"just_above_critical", oxygen_lead("139").job0().end(), 3, 33,
                                {"  Energy above E_critical: No orbiting\n",
                                 " Coulomb rainbow angle =  40.2 degrees\n Rainbow angular momentum =   85.4 hbar\n",
                                 " Nuclear rainbow angle =-2"},
                                {" Grazing l-value", " Could not find rainbow angle"},
                                false}),
    case_name);

TEST(Dialogue, EnergyTooLargeForTheLabelGoesBackToTheOpeningQuestion)
{
    const Pair p = interactive_and_replay(oxygen_lead("10000").confirm().opening() + oxygen_lead("-1"));
    EXPECT_EQ(p.inter.status, 0) << p.inter.err;
    expect_same_job(p);
    EXPECT_EQ(count(p.inter.out, "  variable.ge.10000 in convert\n"), 1);
    EXPECT_EQ(count(p.inter.out, "  Write OK if this is OK\n"), 2);
    EXPECT_EQ(count(p.rerun, "auto\n"), 2) << "the second OK is recorded too";
    EXPECT_EQ(count(p.replay.out, "  variable.ge.10000 in convert\n"), 1);
}

TEST(Dialogue, RecordsThatWouldNotReadBackAreWrittenInFull)
{
    // Job type 12345 is refused; a step of 0.00004 MeV (below the accuracy,
    // so no excitation function) and an end of 1e5 MeV do not fit 2f9.4.
    const Pair p = completed_and_replayed(oxygen_lead("80").job_type(12345).job_type(0).excitation("0.00004 100000").keep_energy().end());
    EXPECT_NE(p.rerun.find("\n12345" + c60("      ! leg,  cannot be changed") + "\n"), std::string::npos) << p.rerun;
    EXPECT_NE(p.rerun.find("\n4e-05 1e+05" + c60("      ! Step in E_cm and maximum(or minimum)") + "\n"),
              std::string::npos)
        << p.rerun;
    EXPECT_EQ(count(p.inter.out, " This option is not implemented\n"), 1);
    EXPECT_EQ(count(p.replay.out, " This option is not implemented\n"), 1);
    EXPECT_EQ(count(p.inter.out, " Do you want to change the energy? yes or no"), 1);
}

TEST(ExitStatus, NegativeJobTypeEndsTheJobWithStatusZero)
{
    Workdir w("leg");
    const auto r = w.run(Script().opening() + oxygen_lead("80").job_type(-1));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(w.file("FOR010.DAT").find("  -1" + c60("      ! leg,  cannot be changed")), std::string::npos);
    const auto six = w.run(Script().opening() + oxygen_lead("80").line("a").line("b").line("c").line("d").line("e").line("f"));
    EXPECT_EQ(six.status, 1);
    EXPECT_EQ(count(six.out, " your entry was not a number\n"), 6);
}

TEST(Dialogue, BarrierTableIsWrittenAtEveryEnergyOfEveryRunUntilAskedAgain)
{
    // Run 1 with additional output asks for the barrier table ("yes") and the
    // printout names (one misspelt); its two energies and the one energy of
    // run 2, which has no additional output and so keeps the choice, all
    // append their tables to FOR011.DAT.
    const Script run1 = Script()
                            .partners()
                            .standard()
                            .additional_output()
                            .inelastic(1)
                            .energy("80")
                            .barrier_table("yes")
                            .printout({"homega", "HOMEGA", "dta"})
                            .job_type(0)
                            .excitation("5 85");
    const Pair p = completed_and_replayed(run1 + Script().new_run() + oxygen_lead("90").job0().end());
    EXPECT_EQ(count(p.inter.out, " Barrier distribution stored in FOR011.DAT" + std::string(25, ' ') + "\n"), 3);
    EXPECT_EQ(count(p.main_inter, " Inelastic widths (MeV) at capture for low-lying states:\n 2+ proj. widc_2a = "), 3);
    EXPECT_EQ(count(p.main_inter, " Widths (MeV) at capture for transfer of\n  neutrons widc_n = "), 3);
    // Each table runs upwards in the barrier shift; a new one starts lower.
    int tables = 0;
    double previous = 1e300;
    std::istringstream lines(p.bartab_inter);
    for (double shift, density; lines >> shift >> density; previous = shift) {
        if (shift < previous) ++tables;
        EXPECT_GT(density, 1e-5) << "only densities above a tenth of the accuracy are listed";
    }
    EXPECT_EQ(tables, 3);
    EXPECT_EQ(count(p.inter.out, " wrong spelling, try again!\n"), 1);
    EXPECT_EQ(count(p.replay.out, " wrong spelling, try again!\n"), 0) << "a refused name is not recorded";
    for (const char* name : {"homega ", "dta    ", "no     "})
        EXPECT_NE(p.rerun.find(name + c60("      !  variable for printout, no = no more")), std::string::npos) << name;
    EXPECT_NE(p.rerun.find("yes" + c60("      !  printout of barrier distribution")), std::string::npos);
}

// The values of the lines of `text` that start with `head`, in order.
std::vector<double> values_after(const std::string& text, const std::string& head)
{
    std::vector<double> found;
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
        found.push_back(std::stod(text.substr(at + head.size())));
    return found;
}

TEST(Dialogue, BarrierTableIsPlacedOnTheEnergyAxisByTheMeanBarrierPrintedAfterIt)
{
    // 16O + 208Pb at 75 MeV (above the lowest capture energy, 74.21 MeV: the
    // capture barrier placed at l_capt) and 73 MeV (below it: at l = 0).  The
    // line after " Barrier distribution stored in" names the mean capture
    // barrier B0 of the s-wave, in the terminal and in FOR098.DAT.  Each
    // table is centred (mean 0) and, put at B0, gives the capture
    // probability of l = 0 that the full-capture scan finds (1 - ppscat of
    // its first l): sum D(x) T(B0 + x - E) dx, T the Hill-Wheeler
    // transmission with the energy's inverse barrier frequency.
    const Script answers = Script()
                               .partners()
                               .standard()
                               .additional_output()
                               .inelastic(1)
                               .energy("75")
                               .barrier_table("yes")
                               .printout()
                               .job_type(1)
                               .excitation()
                               .results_system()
                               .job1_resolution()
                               .job1_no_names()
                               .change_energy()
                               .energy("73")
                               .keep_energy()
                               .end();
    const Pair p = completed_and_replayed(answers);
    const std::string head = " Mean capture barrier for l = 0, the zero of FOR011.DAT =";
    const std::vector<double> b0 = values_after(p.inter.out, head);
    ASSERT_EQ(b0.size(), 2u);
    EXPECT_EQ(values_after(p.main_inter, head), b0);
    EXPECT_EQ(count(p.inter.out, "FOR011.DAT" + std::string(25, ' ') + "\n" + head), 2);
    EXPECT_NEAR(b0[1], 74.21, 0.005) << "below the lowest capture energy B0 is that energy";
    const std::vector<double> homega = values_after(p.inter.out, "  Inverse barrier frequency =");
    ASSERT_EQ(homega.size(), 2u);
    // The first ppscat after each table is that of l = 0.
    std::vector<double> p0;
    for (std::size_t at = p.inter.out.find(head); at != std::string::npos; at = p.inter.out.find(head, at + 1)) {
        const std::string ppscat = " ppscat ==";
        p0.push_back(1.0 - std::stod(p.inter.out.substr(p.inter.out.find(ppscat, at) + ppscat.size())));
    }
    std::vector<std::vector<std::pair<double, double>>> tables;
    std::istringstream lines(p.bartab_inter);
    double previous = 1e300;
    for (double x, d; lines >> x >> d; previous = x) {
        if (x < previous) tables.emplace_back();
        tables.back().emplace_back(x, d);
    }
    ASSERT_EQ(tables.size(), 2u);
    const double energy[] = {75.0, 73.0};
    for (std::size_t k = 0; k < 2; ++k) {
        const auto& t = tables[k];
        const double step = (t.back().first - t.front().first) / static_cast<double>(t.size() - 1);
        double norm = 0.0, mean = 0.0, captured = 0.0;
        for (const auto& [x, d] : t) {
            norm += d * step;
            mean += x * d * step;
            captured += d * step / (1.0 + std::exp(2.0 * std::numbers::pi * (b0[k] + x - energy[k]) / homega[k]));
        }
        EXPECT_NEAR(norm, 1.0, 1e-3) << energy[k];
        EXPECT_NEAR(mean, 0.0, 1e-3) << energy[k];
        EXPECT_GT(p0[k], 0.05) << energy[k];
        EXPECT_LT(p0[k], 0.95) << energy[k];
        EXPECT_NEAR(captured, p0[k], 1e-3) << energy[k] << " MeV: B0 = " << b0[k];
    }
}

} // namespace

TEST(Dialogue, JobTypeFourAsksForTheSubjobAndEndsOnZero)
{
    // An answer outside 0..5 is recorded, refused without a line and the
    // menu asked again; 0 ends the job with status 0 after the first
    // trajectory's transfer traces.
    const Pair p = completed_and_replayed(oxygen_lead("100").job_type(4).excitation().results_system().subjob(7).subjob(0));
    const std::string comment40 = "  !leg4 cannot be changed!" + std::string(14, ' ');
    EXPECT_NE(p.rerun.find("\n    7" + comment40 + "\n    0" + comment40 + "\n"), std::string::npos) << p.rerun;
    EXPECT_EQ(count(p.inter.out, " Enter your choice: (exit on 0)\n"), 2);
    EXPECT_EQ(count(p.inter.out, " This option is not implemented\n"), 0);
    EXPECT_EQ(count(p.replay.out, " This option is not implemented\n"), 0);
    for (const char* trace : {"FOR065.DAT", "FOR066.DAT"}) {
        ASSERT_EQ(p.files_inter.count(trace), 1u) << trace;
        EXPECT_EQ(count(p.files_inter.at(trace), "\n"), 1) << trace << ": one trajectory";
    }
}

// Energies the user confirms far from the barrier end as energies, never the
// job: far above it the weakened potential has no critical point and the
// energy ends after saying so; far below it the whole Coulomb orbit lies
// beyond the start of the capture trajectories and no capture is found.
TEST(Dialogue, ConfirmedEnergiesFarFromTheBarrierEndTheEnergyNotTheJob)
{
    const std::string too_high = " No critical energy: this energy ends here\n";
    const std::string too_low = " No classical capture at this low energy\n";
    struct Case {
        const char* partners;
        const char* energy;
        bool high; // far above the barrier: the energy ends early
    };
    const Case cases[] = {
        {"8 16 82 208", "2600", true},   {"8 16 82 208", "9999", true}, {"82 208 82 208", "5000", true},
        {"92 238 92 238", "8000", true}, {"6 12 50 120", "1", false},   {"2 4 82 208", "1", false},
        {"82 208 82 208", "5", false},
    };
    for (const Case& c : cases) {
        const Script head = Script().partners(c.partners).standard().no_output().inelastic(1).energy(c.energy).confirm();
        // An early end asks none of the run's questions: the energy question follows.
        const Script tail = c.high ? Script().keep_energy() : Script().job0();
        const Pair p = completed_and_replayed(head + tail + Script().end());
        const std::string& expected = c.high ? too_high : too_low;
        EXPECT_EQ(count(p.inter.out, expected), 1) << c.partners << " at " << c.energy << "\n" << p.inter.out;
        EXPECT_EQ(count(p.main_inter, expected), 1) << c.partners << " at " << c.energy;
        EXPECT_EQ(p.inter.out.find("ABNORMAL EXIT"), std::string::npos) << c.partners << " at " << c.energy;
        EXPECT_EQ(count(p.inter.out, "Enter which type you want"), c.high ? 0 : 1) << c.partners << " at " << c.energy;
    }
}

TEST(Dialogue, AfterAnEnergyThatEndedEarlyTheNextEnergyIsTheFirstOfTheRun)
{
    const Pair p = completed_and_replayed(Script()
                                              .partners()
                                              .standard()
                                              .no_output()
                                              .inelastic(1)
                                              .energy("3000")
                                              .confirm()
                                              .change_energy()
                                              .energy("80")
                                              .job0()
                                              .end());
    EXPECT_EQ(count(p.inter.out, "Enter which type you want"), 1);
    EXPECT_EQ(count(p.capture_inter, " Excitation energy etc. in fused system 224Th\n"), 1) << p.capture_inter;
    EXPECT_EQ(count(p.capture_inter, "\n"), 3) << p.capture_inter;
}

TEST(Dialogue, ExcitationFunctionGoesOnPastAnEnergyThatEndedEarly)
{
    const Pair p = completed_and_replayed(
        Script().partners().standard().no_output().inelastic(1).energy("2000").confirm().job_type(0).excitation("500 3500").end());
    EXPECT_EQ(count(p.inter.out, " No critical energy: this energy ends here\n"), 2);
    for (const char* e : {" E_cm = 2500.0 Mev\n", " E_cm = 3000.0 Mev\n", " E_cm = 3500.0 Mev\n"})
        EXPECT_EQ(count(p.main_inter, e), 1) << e;
    EXPECT_NE(p.main_inter.find(" CPU-time for this run was"), std::string::npos);
    // The two energies with a capture point have their lines.
    EXPECT_EQ(count(p.capture_inter, "\n"), 4) << p.capture_inter;
}

// Answers that are readable but leave nothing to compute are refused at
// their question, after their rerun record, and the question is asked
// again; the replay refuses them alike.  An accuracy below the floor
// (0 left every search without a tolerance and ended later with " specify
// accuracy in akyuz"; 1e-300 in the numerical library's hard failure); a
// radius shift that makes the radii 0 or less (-100 fm: " Error r.lt.0 in
// unuc") or moves the potential beyond the range of the trajectories (1e6
// fm: the library's hard failure); a downward excitation function that
// would reach E_cm = 0 (" Error: ecm was le. 0 in turnp_s").
TEST(Dialogue, AbsurdAnswersAreRefusedAtTheirQuestionAndAskedAgain)
{
    const std::string floor = " Accuracy must be at least 1.0E-07: below it the searches and integrations fail\n";
    const std::string radii = " The radii would be 0 or less: vdr must lie above  -9.95 fm\n";
    const std::string reach = " The potential would reach beyond 50 fm: vdr must be at most  25.04 fm\n";
    const std::string below_zero = " The final energy must be above 0 for a negative step. Try again\n";
    const std::string accuracy_prompt = "   entering new overall accuracy < .01\n";
    const std::string shift_prompt = " Enter: vdr in fm. (0 if no change)\n";
    const std::string step_prompt = "  or dele<0 and Ecm_min.        If not enter 0 0\n";
    const auto accuracy = [](const char* refused) {
        return Script().partners().accuracy(refused).line("0.0002").no_output().inelastic(1).energy("80").job0().end();
    };
    const auto shift = [](const char* refused) {
        return Script().partners().change({"I", refused, "0.1"}).no_output().inelastic(1).energy("80").job0().end();
    };
    const auto job0_step = [](const char* refused) {
        return Script().partners().standard().no_output().inelastic(1).energy("80").job_type(0).excitation(refused)
            .excitation("-10 70").end();
    };
    const auto job1_step = [](const char* refused) {
        return Script().partners().standard().no_output().inelastic(1).energy("80").job_type(1).excitation(refused)
            .excitation().results_system().job1_resolution("0 0").job1_no_names().keep_energy().end();
    };
    struct Case {
        const char* answer;
        std::string answers;
        const std::string& refusal;
        const std::string& prompt;
        const char* comment; // of the question's rerun records
        const char* after;   // in the main output: the answer taken next
    };
    const char* const accuracy_comment = "      ! overall accuracy";
    const char* const shift_comment = "      ! change in ion-ion potential radius";
    const char* const step_comment = "      ! Step in E_cm and maximum(or minimum)";
    const char* const accuracy_taken = " Overall accuracy = 0.2E-03\n";
    const char* const shift_taken = " Sum of nuclear radii in potential changed by  0.10 fm\n";
    const Case cases[] = {
        {"0", accuracy("0"), floor, accuracy_prompt, accuracy_comment, accuracy_taken},
        {"-0.001", accuracy("-0.001"), floor, accuracy_prompt, accuracy_comment, accuracy_taken},
        {"1e-300", accuracy("1e-300"), floor, accuracy_prompt, accuracy_comment, accuracy_taken},
        {"9e-8", accuracy("9e-8"), floor, accuracy_prompt, accuracy_comment, accuracy_taken},
        {"-100", shift("-100"), radii, shift_prompt, shift_comment, shift_taken},
        {"-9.96", shift("-9.96"), radii, shift_prompt, shift_comment, shift_taken},
        {"25.05", shift("25.05"), reach, shift_prompt, shift_comment, shift_taken},
        {"1e6", shift("1e6"), reach, shift_prompt, shift_comment, shift_taken},
        {"1e300", shift("1e300"), reach, shift_prompt, shift_comment, shift_taken},
        {"-10 0", job0_step("-10 0"), below_zero, step_prompt, step_comment, " E_cm =   70.0 Mev\n"},
        {"-40 0", job0_step("-40 0"), below_zero, step_prompt, step_comment, " E_cm =   70.0 Mev\n"},
        {"-10 -50", job0_step("-10 -50"), below_zero, step_prompt, step_comment, " E_cm =   70.0 Mev\n"},
        {"-10 0, job type 1", job1_step("-10 0"), below_zero, step_prompt, step_comment, " E_cm =   80.0 Mev\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const Pair p = completed_and_replayed(c.answers);
        EXPECT_EQ(count(p.inter.out, c.refusal), 1);
        EXPECT_EQ(count(p.replay.out, c.refusal), 1);
        EXPECT_EQ(count(p.inter.out, c.prompt), 2) << "asked again";
        EXPECT_EQ(count(p.rerun, c60(c.comment) + "\n"), 2) << p.rerun;
        EXPECT_NE(p.main_inter.find(c.after), std::string::npos);
        EXPECT_EQ(p.inter.out.find("specify accuracy"), std::string::npos);
    }
}
