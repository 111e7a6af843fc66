// Whole jobs of job type 3 (16O + 208Pb, low-lying modes, E_cm = 90 MeV),
// run interactively and replayed from the rerun file: every file written
// must be the same in both runs (dates and processor times masked), and
// each option writes its files: the totals of each energy on FOR095.DAT,
// the per-trajectory tables on FOR021.DAT and up, the Wilczynski tables on
// FOR057.DAT (c.m.) and FOR058.DAT (laboratory).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"
#include "replayed.hpp"

namespace {

using e2e::count;
using e2e::Pair;
using e2e::Script;

Script oxygen_lead(const std::string& accuracy = "") { return e2e::oxygen_lead_to_job_type(3, accuracy); }

// The number of lines of `text` equal to `line`.
int lines_equal(const std::string& text, const std::string& line) { return count("\n" + text, "\n" + line + "\n"); }

const std::string block_dashes = " " + std::string(64, '-');

struct Job3Case {
    const char* name;
    std::string answers; // after the opening answer
    std::set<std::string> files;
    std::vector<std::pair<std::string, std::string>> file_has; // (file, text)
    int energies;                                              // energies of the job
    friend void PrintTo(const Job3Case& c, std::ostream* os) { *os << c.name; }
};

class Job3 : public ::testing::TestWithParam<Job3Case> {};

TEST_P(Job3, FilesOfEachOptionReplayAlike)
{
    const Job3Case& c = GetParam();
    const Pair p = e2e::interactive_and_replay(c.answers);
    ASSERT_EQ(p.inter.status, 0) << p.inter.err << p.inter.out.substr(p.inter.out.size() > 3000 ? p.inter.out.size() - 3000 : 0);
    EXPECT_EQ(p.replay.status, 0) << p.replay.err;
    EXPECT_FALSE(p.replay_wrote_rerun);
    EXPECT_EQ(p.file_differences(), "");
    EXPECT_EQ(e2e::numbered_files(p.files_inter), c.files);
    for (const auto& [file, text] : c.file_has) {
        const auto it = p.files_inter.find(file);
        ASSERT_NE(it, p.files_inter.end()) << file;
        EXPECT_NE(it->second.find(text), std::string::npos) << file << ": " << text;
    }

    // Every energy: its totals on FOR095.DAT, the totals of the cross
    // sections (reaction = capture + grazing) on the main output, a title on
    // each table file.
    const std::string& main = p.files_inter.at("FOR098.DAT");
    const std::string& totals = p.files_inter.at("FOR095.DAT");
    EXPECT_EQ(count(totals, " sig mb/MeV\n"), c.energies);
    EXPECT_EQ(count(main, " Total reaction cross section = "), c.energies);
    std::istringstream in(main);
    for (std::string line; std::getline(in, line);) {
        double grazing = 0.0, capture = 0.0, reaction = 0.0;
        if (std::sscanf(line.c_str(), " Total grazing cross section = %lf", &grazing) != 1) continue;
        std::getline(in, line);
        ASSERT_EQ(std::sscanf(line.c_str(), " Total capture cross section = %lf", &capture), 1) << line;
        std::getline(in, line);
        ASSERT_EQ(std::sscanf(line.c_str(), " Total reaction cross section = %lf", &reaction), 1) << line;
        // Each is printed to four digits (e12.4): half a unit of the last
        // digit is at most 5e-4 of the value.
        EXPECT_NEAR(reaction, grazing + capture, 5e-4 * (grazing + capture + reaction));
    }

    // The Wilczynski tables: per energy one table in each system (its header
    // record "(6e12.4)" is the one line of 72 characters) and its notice.
    int frames = 0;
    for (const char* f : {"FOR057.DAT", "FOR058.DAT"}) {
        const auto it = p.files_inter.find(f);
        if (it == p.files_inter.end()) continue;
        ++frames;
        int headers = 0;
        std::istringstream table(it->second);
        for (std::string line; std::getline(table, line);) headers += line.size() == 72 ? 1 : 0;
        EXPECT_EQ(headers, c.energies) << f;
    }
    EXPECT_EQ(count(totals, " ready for plotting\n"), frames * c.energies);

    // The table blocks: ten trajectories each with the dash line, the last
    // of an energy without it.
    for (const std::string& f : c.files) {
        if (f.rfind("FOR02", 0) != 0) continue;
        SCOPED_TRACE(f);
        const std::string& table = p.files_inter.at(f);
        const int blocks = count(table, "\n      r   ");
        const int full = lines_equal(table, block_dashes);
        const int trajectories = count(main, "   Results for l = ");
        if (c.energies == 1) {
            EXPECT_EQ(full, trajectories / 10);
            EXPECT_EQ(blocks, full + (trajectories % 10 != 0 ? 1 : 0));
        }
        EXPECT_EQ(count(table, "     with   2.000 MeV energy resolution (FWHM)\n"), c.energies);
        EXPECT_GE(blocks, c.energies);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, Job3,
    ::testing::Values(
        Job3Case {"option_2",
                  oxygen_lead().excitation().results_system().leg3(2).keep_energy().end(),
                  {"FOR021.DAT", "FOR095.DAT", "FOR098.DAT"},
                  {{"FOR095.DAT", " Excitation energy total cross section of projectile\n"},
                   {"FOR021.DAT", " Double differential cross sections for projectile excitation\n"},
                   {"FOR098.DAT", " Distribution in projectile excitation energy\n"},
                   {"FOR098.DAT", " Excitation energy distribution of ejectile stored in \n"
                                  "                FOR021.DAT                          \n"},
                   {"FOR098.DAT", " Total energy distribution of ejectile stored in \n    FOR095.DAT"}},
                  1},
        Job3Case {"option_3",
                  oxygen_lead().excitation().results_system().leg3(3).keep_energy().end(),
                  {"FOR021.DAT", "FOR095.DAT", "FOR098.DAT"},
                  {{"FOR095.DAT", " Excitation energy total cross section of target\n"},
                   {"FOR095.DAT", "     and scattering angles larger than    81.30 degrees\n"},
                   {"FOR021.DAT", " Double differential cross sections for target excitation\n"}},
                  1},
        Job3Case {"option_1",
                  oxygen_lead()
                      .excitation()
                      .results_system()
                      .leg3(1)
                      .leg3_output("yes")
                      .leg3_names({"driftn", "mavdis"})
                      .leg3_tables("yes")
                      .keep_energy()
                      .end(),
                  {"FOR021.DAT", "FOR022.DAT", "FOR023.DAT", "FOR095.DAT", "FOR098.DAT"},
                  {{"FOR021.DAT", " Distributions in total kinetic energy loss for each trajectory\n"},
                   {"FOR022.DAT", " Distributions in drift of neutrons for each trajectory\n"},
                   {"FOR023.DAT", " Distributions in transferred ang. momentum for each trajectory\n"},
                   {"FOR095.DAT", " Total kinetic energy loss cross section\n"},
                   {"FOR095.DAT", "\n teloss MeV      sig mb/MeV\n"},
                   {"FOR098.DAT", " Distributions in N for each trajectory are stored in\n"
                                  "                             FOR022.DAT"}},
                  1},
        Job3Case {"option_4_cm",
                  oxygen_lead("0.01").excitation().results_system("cm").leg3(4).leg3_names({"scatang", "dsigde"})
                      .keep_energy().end(),
                  {"FOR021.DAT", "FOR022.DAT", "FOR023.DAT", "FOR057.DAT", "FOR095.DAT", "FOR098.DAT"},
                  {{"FOR021.DAT", " Distributions in cm scattering angle for each trajectory\n"},
                   {"FOR022.DAT", "  in mb/MeV/sr in center of mass\n"},
                   {"FOR023.DAT", " Distributions in total kinetic energy loss for each trajectory\n"},
                   {"FOR095.DAT", "  of total kinetic energy loss and angle (Wilczynski plot)\n"},
                   {"FOR095.DAT", "  is stored in FOR057.DAT ready for plotting\n"},
                   {"FOR098.DAT", " Angular distribution integrated over energy loss >  10.0\n"
                                  "     theta_cm      dsig_cm/dO (mb/sr)\n"}},
                  1},
        Job3Case {"option_4_both",
                  oxygen_lead("0.01").excitation().results_system("both").leg3(4).leg3_names({"scatang", "dsigde"})
                      .keep_energy().end(),
                  {"FOR021.DAT", "FOR022.DAT", "FOR023.DAT", "FOR024.DAT", "FOR025.DAT", "FOR057.DAT", "FOR058.DAT",
                   "FOR095.DAT", "FOR098.DAT"},
                  {{"FOR021.DAT", " Distributions in lab scattering angle for each trajectory\n"},
                   {"FOR022.DAT", " Distributions in cm scattering angle for each trajectory\n"},
                   {"FOR023.DAT", "  in mb/MeV/sr in laboratory system\n"},
                   {"FOR024.DAT", "  in mb/MeV/sr in center of mass\n"},
                   {"FOR095.DAT", "  is stored in FOR057.DAT ready for plotting\n The differential cross section in "
                                  "the laboratory as function\n"},
                   {"FOR095.DAT", "  is stored in FOR058.DAT ready for plotting\n"},
                   {"FOR098.DAT", "     theta_lab    dsig_lab/dO (mb/sr)\n"}},
                  1},
        Job3Case {"excitation_function",
                  oxygen_lead("0.01").excitation("5 100").allowed_time().results_system().leg3(4).leg3_names({"scatang"})
                      .end(),
                  {"FOR021.DAT", "FOR022.DAT", "FOR057.DAT", "FOR095.DAT", "FOR098.DAT"},
                  {{"FOR098.DAT", " E_cm =  100.0 Mev\n"}},
                  3}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The lines of the main output that state an energy's result: its totals
// and the minimum angle printed with them, for the energy whose heading
// " E_cm = " holds `ecm` (as printed, "f6.1").
std::vector<std::string> totals_of_energy(const std::string& main, const std::string& ecm)
{
    std::vector<std::string> lines;
    bool in_energy = false;
    std::istringstream in(main);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(" E_cm = ", 0) == 0) in_energy = line == " E_cm = " + ecm + " Mev";
        if (!in_energy) continue;
        for (const char* key : {" Total grazing cross section = ", " Total capture cross section = ",
                                "     and scattering angles larger than "})
            if (line.rfind(key, 0) == 0) lines.push_back(line);
    }
    return lines;
}

// An excitation function of 16O + 208Pb from 90 to 100 MeV with the minimum
// angle -5 (measured from the rainbow): every energy derives its angle from
// the entry with its own rainbow angle, so that its totals and the angle
// printed with them are those of a run of that energy alone (job type 3,
// option 4, ends an energy by that angle; sub-job 4 prints it with the
// totals of (0,0)).  The rerun file holds the entry, and its replay writes
// the same files.
struct LaterEnergyCase {
    const char* name;
    int job_type;
    std::function<void(Script&)> questions; // the job type's own questions
    friend void PrintTo(const LaterEnergyCase& c, std::ostream* os) { *os << c.name; }
};

class LaterEnergies : public ::testing::TestWithParam<LaterEnergyCase> {};

TEST_P(LaterEnergies, TakeTheMinimumAngleOfTheirOwnRainbow)
{
    const LaterEnergyCase& c = GetParam();
    const auto answers = [&c](const std::string& ecm, const std::string& excitation) {
        Script s;
        s.partners().standard().no_output().inelastic(1).energy(ecm).job_type(c.job_type).excitation(excitation);
        if (excitation != "0 0") s.allowed_time();
        s.results_system("cm");
        c.questions(s);
        if (excitation == "0 0") s.keep_energy();
        return s.end().text();
    };
    const Pair p = e2e::interactive_and_replay(answers("90", "5 100"));
    ASSERT_EQ(p.inter.status, 0) << p.inter.err;
    EXPECT_EQ(p.replay.status, 0) << p.replay.err;
    EXPECT_EQ(p.file_differences(), "");
    EXPECT_NE(p.rerun.find("\n  -5.000   !minimum scattering angle i degrees"), std::string::npos) << p.rerun;
    for (const std::string ecm : {"95", "100"}) {
        SCOPED_TRACE(ecm);
        e2e::Workdir alone("alone");
        ASSERT_EQ(alone.run(Script().opening() + answers(ecm, "0 0")).status, 0);
        const std::string printed = ecm == "95" ? "  95.0" : " 100.0";
        const std::vector<std::string> expected = totals_of_energy(alone.file("FOR098.DAT"), printed);
        EXPECT_EQ(expected.size(), 3u);
        EXPECT_EQ(totals_of_energy(p.main_inter, printed), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ExcitationFunction, LaterEnergies,
    ::testing::Values(LaterEnergyCase {"job_type_3_option_4", 3, [](Script& s) { s.leg3(4, "1", "-5").leg3_names(); }},
                      LaterEnergyCase {"subjob_4", 4,
                                       [](Script& s) {
                                           s.subjob(4).leg44_wilczynski("no").leg44_output("no").leg44_names();
                                           s.largest_cross_sections("no").partitions(1).partition(0, 0);
                                           s.leg44_resolution("1 -20").leg44_minimum_angle("-5");
                                       }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// 12C + 12C at E_cm = 18.4 MeV, accuracy 0.01, minimum angle -25: the
// rainbow lies at 20.3 degrees, so the angle derived from the entry is
// negative and no elastic angle falls below it.  Every option then ends the
// energy by the elastic rule: option 4 as option 1, with its totals.
TEST(Job3, MinimumAngleAtOrBelowZeroLeavesTheEnergyToTheElasticRule)
{
    for (const int option : {4, 1}) {
        SCOPED_TRACE(option);
        Script s;
        s.partners("6 12 6 12").accuracy("0.01").no_output().inelastic(1).energy("18.4").job_type(3).excitation();
        s.results_system("cm").leg3(option, "1", "-25");
        if (option == 1) s.leg3_output("no");
        const std::string answers = s.leg3_names().keep_energy().end().text();
        e2e::Workdir w("carbon");
        const e2e::Result r = w.run(Script().opening() + answers);
        ASSERT_EQ(r.status, 0) << r.err << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        EXPECT_EQ(r.err, "");
        const std::string main = w.file("FOR098.DAT");
        EXPECT_EQ(count(main, "     and scattering angles larger than    -4.69 degrees\n"), 1);
        EXPECT_EQ(count(main, " Total grazing cross section = "), 1);
        EXPECT_LT(count(r.out, "  Calculating distribution in energy for r = "), 10);
    }
}

// 208Pb + 208Pb at E_cm = 700 MeV (eta about 400), option 4: a minimum
// angle of 15 degrees lies below the elastic angles up to l = 3111, where
// the stepping ends the job, and the line says what to change; 16 degrees,
// and -5 measured from the rainbow angle, end the energy.
TEST(Job3, SmallMinimumAngleOfAHeavySystemEndsAtTheLBoundWithAdvice)
{
    const auto run = [](const std::string& angle) {
        Script s;
        s.partners("82 208 82 208").standard().no_output().inelastic(1).energy("700").job_type(3).excitation();
        s.results_system("cm").leg3(4, "2", angle);
        e2e::Workdir w("lead_lead");
        return w.run(Script().opening() + s.leg3_names().keep_energy().end().text());
    };
    const e2e::Result small = run("15");
    EXPECT_EQ(small.status, 1);
    EXPECT_EQ(small.err.rfind("velmora_9: the job failed: the stepping of the energy passed l = 3111 ", 0), 0u) << small.err;
    EXPECT_NE(small.err.find(" fm); where the job has a minimum scattering angle, raise it, or enter -5 to measure it "
                             "from the rainbow angle\n"),
              std::string::npos)
        << small.err;
    for (const char* angle : {"16", "-5"}) {
        const e2e::Result r = run(angle);
        EXPECT_EQ(r.status, 0) << angle << "\n" << r.err;
    }
}

// Job type 3 ends an energy once the elastic angle has fallen below the
// minimum angle, as job type 1 does with a resolution; near the barrier
// (16O + 208Pb at E_cm 80 MeV, option 2, 2 MeV, -5 degrees) that is within
// the l steps, and the partial waves beyond add their capture: the capture
// cross section is that of job type 1 without resolution, 341.21 mb.
TEST(Job3, CaptureOfAnEnergyEndedAtTheMinimumAngleCountsEveryPartialWave)
{
    const auto run = [](int type, const std::string& name) {
        Script s;
        s.partners().standard().no_output().inelastic(1).energy("80").job_type(type).excitation().results_system();
        if (type == 3)
            s.leg3(2, "2", "-5");
        else
            s.job1_resolution("0 0").job1_no_names();
        e2e::Workdir w(name);
        const e2e::Result r = w.run(Script().opening() + s.keep_energy().end());
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string main = w.file("FOR098.DAT");
        const std::string key = " Total capture cross section = ";
        const auto at = main.find(key);
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? 0.0 : std::stod(main.substr(at + key.size(), 12));
    };
    const double job1 = run(1, "capture_job1");
    EXPECT_NEAR(job1, 341.2, 0.05);
    EXPECT_NEAR(run(3, "capture_job3"), job1, 1e-4 * job1);
}

TEST(Job3, DialogueGivenUpEndsEveryEnergyOfTheRunWithoutOutput)
{
    // Six unreadable resolutions: the first energy ends at its first
    // trajectory, and so does the second; nothing of job type 3 is written,
    // in the interactive job and its replay alike.
    const Pair p = e2e::interactive_and_replay(oxygen_lead()
                                                   .excitation("5 95")
                                                   .allowed_time()
                                                   .results_system()
                                                   .line("2")
                                                   .line("x")
                                                   .line("x")
                                                   .line("x")
                                                   .line("x")
                                                   .line("x")
                                                   .line("x")
                                                   .end());
    ASSERT_EQ(p.inter.status, 0) << p.inter.err;
    EXPECT_EQ(p.replay.status, 0) << p.replay.err;
    EXPECT_EQ(p.file_differences(), "");
    EXPECT_EQ(e2e::numbered_files(p.files_inter), (std::set<std::string> {"FOR098.DAT"}));
    const std::string& main = p.files_inter.at("FOR098.DAT");
    EXPECT_EQ(count(main, " E_cm =   95.0 Mev\n"), 1) << "the second energy is reached";
    EXPECT_EQ(count(main, "   Results for l = "), 0);
    EXPECT_EQ(count(main, " Total grazing cross section = "), 0);
    EXPECT_EQ(count(p.inter.out, " you must provide a number\n"), 6);
    EXPECT_EQ(count(p.replay.out, " you must provide a number\n"), 6);
    EXPECT_EQ(count(p.inter.out, "  Calculating distribution in energy for r = "), 0);
}

} // namespace
