// The reference jobs against their stored expected files: every file a job
// writes, its terminal output included, reproduced exactly after masking
// dates and processor times.  A change of any coefficient that moves a
// printed number shows here, with the file, the line and both versions.
//
// The jobs (16O + 208Pb at E_cm = 90 MeV unless named ni_: 58Ni + 208Pb at
// E_lab = 330 MeV; standard parameters, low-lying modes):
//   job0_single       job type 0 at one energy, additional output with the
//                     barrier-distribution table
//   job0_excitation   job type 0, excitation function 90-100 MeV in 5 MeV
//   job1              job type 1, resolution 2 MeV above 10 MeV loss,
//                     minimum angle 5 degrees below the rainbow, six
//                     quantities with their tables
//   job2              job type 2, four angular quantities with tables, the
//                     partitions (0,0), (1,0), (0,-1) followed
//   job3_option1..4   job type 3, resolution 2 MeV, options 1 to 4 (option 1
//                     with per-trajectory tables of two quantities, option 4
//                     in both systems with two quantities and the Wilczynski
//                     tables)
//   subjob1_f1, _f2   sub-job 1 for ejectiles and recoils
//   subjob2_f1, _f2   sub-job 2 for ejectiles and recoils (per-charge files)
//   subjob3_f1, _f2   sub-job 3, three partitions, 1 MeV, intermediate results
//   subjob4           sub-job 4, three partitions, Wilczynski tables, three
//                     quantities with tables, both systems
//   subjob5           sub-job 5, 2 MeV
//   ni_job3_option4, ni_subjob2_f1, ni_subjob2_f2, ni_subjob4: as above for
//                     58Ni + 208Pb.
//   job1_lab          job type 1 in the laboratory system, resolution 2 MeV
//                     with the cut-off close to it (3 MeV loss), the angles,
//                     elastic and reaction quantities with their tables
//   job1_giant        job type 1 with low-lying and giant modes, no
//                     resolution, the inelastic quantities with tables
//   job2_lab          job type 2 in the laboratory system, the partitions
//                     (0,0), (-1,0), (-1,-1) followed (neutron stripping)
//   subjob3_lab       sub-job 3 in the laboratory system, ejectiles, two
//                     partitions, intermediate results
//   c12_job1          a light system, 12C + 12C at E_cm = 7 MeV, just above
//                     its Coulomb barrier (6.13 MeV): job type 1 as job1,
//                     the resolution's cut-off at 3 MeV loss;
//                     its central trajectories fall inside the charge radius
//                     (a turning point near 1.4 fm at l = 2), where the
//                     Coulomb energy of the capture equations turns negative
//                     and the trajectory is decided as captured
//   sm_job0_excitation 16O + 154Sm, job type 0, excitation function 56-66
//                     MeV in 2 MeV across the barrier (the soft 2+ of 154Sm)
//   u_job1            48Ca + 238U at E_cm = 205 MeV, job type 1 without
//                     resolution (the soft 2+ of 238U)
//   c12_captured_whole 12C + 12C at E_cm = 17 MeV and accuracy 1e-5, job
//                     type 1 without resolution, the capture distribution
//                     and probability with their tables: no raise of its
//                     barrier for scattering lets l = 2 out, and it is
//                     captured whole before the energy's first trajectory
//                     (" Full capture for l = "), the full-capture disc
//                     grown to hold it
//   job1_giant_only   job type 1 with the giant resonances only (inelastic
//                     option 0), no resolution, the inelastic
//                     probabilities and excitation energies with tables
//
// The whole set takes about 4 s of processor time in the plain build and
// runs under the sanitizers too (there the slowest job, ni_subjob4, takes
// about 9 s).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "expected.hpp"

namespace {

namespace fs = std::filesystem;
namespace ex = e2e::expected;

struct Job {
    const char* name;
};

const Job jobs[] = {
    {"job0_single"},       {"job0_excitation"},   {"job1"},              {"job2"},
    {"job3_option1"},      {"job3_option2"},      {"job3_option3"},      {"job3_option4"},
    {"subjob1_f1"},        {"subjob1_f2"},        {"subjob2_f1"},        {"subjob2_f2"},
    {"subjob3_f1"},        {"subjob3_f2"},        {"subjob4"},           {"subjob5"},
    {"ni_job3_option4"},   {"ni_subjob2_f1"},     {"ni_subjob2_f2"},     {"ni_subjob4"},
    {"job1_lab"},          {"job1_giant"},        {"job2_lab"},          {"subjob3_lab"},
    {"c12_job1"},          {"sm_job0_excitation"}, {"u_job1"},            {"c12_captured_whole"},
    {"job1_giant_only"},
};

void PrintTo(const Job& job, std::ostream* os) { *os << job.name; }

class Expected : public ::testing::TestWithParam<Job> {};

TEST_P(Expected, EveryFileOfTheJobAsStored)
{
    const Job& job = GetParam();
    const fs::path folder = ex::root() / job.name;
    const std::string answers = test_support::read_file(folder / ex::answers_name);
    ASSERT_FALSE(answers.empty()) << "no answers in " << folder;

    e2e::Workdir w(job.name);
    const e2e::Result r = w.run(answers);
    const e2e::Files run = ex::outputs_of(w, r);
    const e2e::Files stored = ex::stored_in(folder);

    if (ex::rewriting()) {
        std::cout << ex::rewrite(folder, stored, run) << std::flush;
        return;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string diff = ex::differences(stored, run);
    EXPECT_TRUE(diff.empty()) << job.name << ": the run differs from the stored files\n"
                              << diff << "(if the change means to move these results: make expected)";
}

INSTANTIATE_TEST_SUITE_P(Jobs, Expected, ::testing::ValuesIn(jobs),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Every stored folder is one of the jobs above, so that none is forgotten.
TEST(ExpectedFolders, EveryStoredFolderIsAJobOfTheTable)
{
    std::set<std::string> folders, table;
    for (const auto& entry : fs::directory_iterator(ex::root()))
        if (entry.is_directory()) folders.insert(entry.path().filename().string());
    for (const Job& j : jobs) table.insert(j.name);
    EXPECT_EQ(folders, table);
}

// The comparison names the file, the first differing line and both
// versions of it; a file only one side has is named as such.
TEST(ExpectedFolders, ADifferenceNamesTheFileTheLineAndBothVersions)
{
    const e2e::Files stored {{"FOR098.DAT", "a\nb\nc\n"}, {"FOR012.DAT", "x\n"}};
    const e2e::Files run {{"FOR098.DAT", "a\nB\nc\nd\n"}, {"FOR089.DAT", "y\n"}};
    EXPECT_EQ(ex::differences(stored, run), "FOR012.DAT: stored, but the run did not write it\n"
                                            "FOR098.DAT: differs from line 2 (2 lines differ)\n"
                                            "  stored: [b]\n"
                                            "     run: [B]\n"
                                            "FOR089.DAT: written by the run, but not stored\n");
    EXPECT_EQ(ex::differences(stored, stored), "");
    const ex::LineDifference end = ex::first_difference("a\nb", "a\nb\n");
    EXPECT_EQ(end.line, 2u);
    EXPECT_EQ(end.stored, "<no line end>");
}

} // namespace
