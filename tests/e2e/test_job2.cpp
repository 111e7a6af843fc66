// Job type 2 end to end: 16O + 208Pb, standard parameters, low-lying modes,
// E_cm = 90 MeV, run from the dialogue and replayed from its rerun file.
// Every file of the two runs must agree (dates and processor times masked).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "harness.hpp"

namespace {

using e2e::count;
using e2e::Pair;
using e2e::Script;

// The dialogue up to job type 2's own questions, with the excitation
// function given (step and end energy, then the allowed time) or none.
Script job2_at_90(const std::string& excitation = "0 0", const std::string& minutes = "")
{
    Script s = Script().partners().standard().no_output().inelastic(1).energy("90").job_type(2).excitation(excitation);
    if (!minutes.empty()) s.line(minutes);
    return s.results_system();
}

// aminmb 0.01, angular distributions with four names and tables, three
// followed partitions.
const std::string followed = "0.01\nyes\ntav\neava\nwidth\navm\nno\ntab\n0 0\n1 0\n0 -1\nno no\n";

// The numbered files of a run (the data copy and the lock left out).
std::set<std::string> numbered_files(const e2e::Files& files)
{
    std::set<std::string> names;
    for (const auto& [name, text] : files)
        if (name.rfind("FOR0", 0) == 0) names.insert(name);
    return names;
}

void expect_replayed_alike(const Pair& p)
{
    EXPECT_EQ(p.inter.status, 0) << p.inter.out.substr(p.inter.out.size() > 2000 ? p.inter.out.size() - 2000 : 0);
    EXPECT_EQ(p.replay.status, 0) << p.replay.err;
    EXPECT_EQ(p.file_differences(), "");
    EXPECT_FALSE(p.replay_wrote_rerun);
    EXPECT_EQ(count(p.inter.out, " This option is not implemented"), 0);
}

TEST(JobTypeTwo, FollowedPartitionsTablesAndPlotFilesReplayAlike)
{
    const Pair p = e2e::interactive_and_replay(job2_at_90() + followed + Script().keep_energy().end());
    expect_replayed_alike(p);
    EXPECT_EQ(numbered_files(p.files_inter),
              (std::set<std::string> {"FOR012.DAT", "FOR020.DAT", "FOR021.DAT", "FOR022.DAT", "FOR090.DAT",
                                      "FOR091.DAT", "FOR092.DAT", "FOR093.DAT", "FOR098.DAT"}));
    const std::string& main = p.main_inter;
    // Trajectory lines, totals, followed partitions with their mean distance,
    // the N/Z table and both distributions.
    EXPECT_GT(count(main, "    Results for l= "), 20);
    EXPECT_EQ(count(main, " Total transfer cross section = "), 1);
    EXPECT_EQ(count(main, " sig(  0,  0) = "), 1);
    EXPECT_EQ(count(main, " sig(  1,  0) = "), 1);
    EXPECT_EQ(count(main, " sig(  0, -1) = "), 1);
    EXPECT_EQ(count(main, " Mean distance of closest approach for this partition = "), 3);
    EXPECT_EQ(count(main, " Total cross sections in mbarn for given N and Z\n"), 1);
    EXPECT_EQ(count(main, "     A distribution of ejectile in mbarn\n"), 1);
    EXPECT_EQ(count(main, "     Z distribution of ejectile in mbarn\n"), 1);
    EXPECT_EQ(count(p.files_inter.at("FOR012.DAT"), "\n"), 1);
    EXPECT_EQ(p.files_inter.at("FOR012.DAT").size(), 2 * 10 + 4 * 12 + 1u) << "six columns";
    EXPECT_EQ(p.files_inter.at("FOR020.DAT").rfind("   r     l    thetav   dsig     tav      eava     width    avm    \n", 0),
              0u);
    EXPECT_EQ(count(p.inter.out, "  is stored in       FOR022.DAT"), 1);
    EXPECT_EQ(count(p.inter.out, " You have asked for  3 angular distributions\n"), 1);
}

TEST(JobTypeTwo, WithoutAngularDistributionsOnlyTotalsTablesAndDistributions)
{
    const Pair p = e2e::interactive_and_replay(job2_at_90() + "0.01\nno\n" + Script().keep_energy().end());
    expect_replayed_alike(p);
    EXPECT_EQ(numbered_files(p.files_inter), (std::set<std::string> {"FOR012.DAT", "FOR090.DAT", "FOR091.DAT",
                                                                     "FOR092.DAT", "FOR093.DAT", "FOR098.DAT"}));
    EXPECT_EQ(count(p.main_inter, "    Results for l= "), 0);
    EXPECT_EQ(count(p.main_inter, " sig("), 0);
    EXPECT_EQ(count(p.inter.out, " Angular distributions for delta N"), 0);
    EXPECT_EQ(count(p.main_inter, " Total cross sections in mbarn for given N and Z\n"), 1);
    EXPECT_EQ(count(p.rerun, "!angular distributions?"), 1);
    EXPECT_EQ(count(p.rerun, "!quantities for printout"), 0);
}

TEST(JobTypeTwo, ExcitationFunctionKeepsOneRecordPerEnergyAndTheLastTables)
{
    const Pair p = e2e::interactive_and_replay(job2_at_90("5 100", "10") + followed + Script().end());
    expect_replayed_alike(p);
    const std::string& summary = p.files_inter.at("FOR012.DAT");
    EXPECT_EQ(count(summary, "\n"), 3) << summary;
    EXPECT_EQ(summary.rfind("   90.0000", 0), 0u);
    EXPECT_EQ(count(summary, "\n   95.0000"), 1);
    EXPECT_EQ(count(summary, "\n  100.0000"), 1);
    // The tables and plot files start afresh at every energy: one header each.
    for (const char* f : {"FOR020.DAT", "FOR021.DAT", "FOR022.DAT"})
        EXPECT_EQ(count(p.files_inter.at(f), "thetav"), 1) << f;
    EXPECT_EQ(count(p.main_inter, " Total cross sections in mbarn for given N and Z\n"), 3);
    std::size_t headers = 0; // (1x,6e12.4): 73 columns, which no group record has
    for (const std::string& line : test_support::split_lines(p.files_inter.at("FOR090.DAT")))
        if (line.size() == 73) ++headers;
    EXPECT_EQ(headers, 1u);
}

} // namespace
