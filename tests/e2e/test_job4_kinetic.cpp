// Whole jobs of job type 4, sub-job 4 (16O + 208Pb, low-lying modes,
// E_cm = 90 MeV): the kinetic-energy loss of selected partitions, run
// interactively and replayed from the rerun file in a fresh directory:
// every file written must be the same in both runs (dates and processor
// times masked), and each file holds what it should: the totals of the last
// energy on FOR095.DAT, the per-trajectory tables on FOR021.DAT ...
// FOR053.DAT (unit 10 k + 10 + l), the Wilczynski tables of partition l on
// units 2 l + 78 (c.m.) and 2 l + 79 (laboratory), or their W streams where
// those numbers belong to other files, the angular distributions on
// FOR096.DAT.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "harness.hpp"
#include "replayed.hpp"

namespace {

using e2e::count;
using e2e::Pair;
using e2e::Script;

Script oxygen_lead(const std::string& accuracy = "") { return e2e::oxygen_lead_to_job_type(4, accuracy); }

// Lines of a Wilczynski table's header record "(6e12.4)": one per energy.
int table_headers(const std::string& table)
{
    int n = 0;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) n += line.size() == 72 ? 1 : 0;
    return n;
}

// True when every line of `text` has `width` characters.
bool all_lines(const std::string& text, std::size_t width)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.size() != width) return false;
    return !text.empty();
}

TEST(Job4Kinetic, ThreePartitionsWithEveryOutputReplayAlike)
{
    const std::string answers = oxygen_lead()
                                    .excitation()
                                    .results_system()
                                    .subjob(4)
                                    .leg44_wilczynski("yes")
                                    .leg44_output("yes")
                                    .leg44_names({"mavdis", "scatang", "dsigde"})
                                    .leg44_tables("yes")
                                    .largest_cross_sections("no")
                                    .partitions(3)
                                    .partition(0, 0)
                                    .partition(1, 0)
                                    .partition(0, -1)
                                    .leg44_resolution("1 -20")
                                    .leg44_minimum_angle("-10")
                                    .leg44_per_radian("sr")
                                    .keep_energy()
                                    .end()
                                    .text();
    const Pair p = e2e::interactive_and_replay(answers);
    ASSERT_EQ(p.inter.status, 0) << p.inter.err << p.inter.out.substr(p.inter.out.size() > 3000 ? p.inter.out.size() - 3000 : 0);
    EXPECT_EQ(p.replay.status, 0) << p.replay.err;
    EXPECT_FALSE(p.replay_wrote_rerun);
    EXPECT_EQ(p.file_differences(), "");

    std::set<std::string> expected {"FOR015.DAT", "FOR065.DAT", "FOR066.DAT", "FOR080.DAT", "FOR082.DAT",
                                    "FOR084.DAT", "FOR095.DAT", "FOR096.DAT", "FOR098.DAT"};
    for (int k = 1; k <= 4; ++k)
        for (int l = 1; l <= 3; ++l) expected.insert("FOR0" + std::to_string(10 * k + 10 + l) + ".DAT");
    EXPECT_EQ(e2e::numbered_files(p.files_inter), expected);

    const auto& f = p.files_inter;
    // The cut -20 that f7.4 cannot hold is recorded in its shortest form.
    EXPECT_NE(p.rerun.find("\n1 -20    !energy resolution(FWHM)and cutoff in MeV"), std::string::npos) << p.rerun;
    EXPECT_EQ(count(p.rerun, " Wilczynski plot? sterad or rad"), 1);

    const std::string& main = f.at("FOR098.DAT");
    EXPECT_EQ(count(main, " Total kinetic energy loss cross section\n"), 3);
    EXPECT_EQ(count(main, "     and scattering angles larger than "), 1);
    EXPECT_EQ(count(main, "     theta_cm    dsig_cm/dO (mb/sr)\n"), 3);
    EXPECT_EQ(count(main, " Total kinetic energy distribution stored in \nFOR095.DAT"), 1);
    EXPECT_GT(count(main, "   Results for l = "), 20);
    // Rows only in the totals file and the angular distribution file.
    EXPECT_TRUE(all_lines(f.at("FOR095.DAT"), 37));
    EXPECT_TRUE(all_lines(f.at("FOR096.DAT"), 35));
    for (const char* w : {"FOR080.DAT", "FOR082.DAT", "FOR084.DAT"}) EXPECT_EQ(table_headers(f.at(w)), 1) << w;
    EXPECT_NE(f.at("FOR031.DAT").find(" Distributions in transferred ang. momentum for each trajectory\n"
                                      "  for deln =   0 and delz =   0\n"
                                      "     with   1.000 MeV energy resolution (FWHM)\n"),
              std::string::npos);
    EXPECT_NE(f.at("FOR053.DAT").find("  in mb/MeV/sr in center of mass\n  for deln =   0 and delz =  -1\n"),
              std::string::npos);
    EXPECT_EQ(count(f.at("FOR015.DAT"), "\n"), 12);
}

TEST(Job4Kinetic, TenPartitionsInBothSystemsOverThreeEnergies)
{
    Script s = oxygen_lead("0.01").excitation("5 100").allowed_time().results_system("both").subjob(4);
    s.leg44_wilczynski("yes").leg44_output("no").leg44_names({"scatang"}).leg44_tables("no");
    s.largest_cross_sections("no").partitions(10);
    for (const auto& [dn, dz] : {std::pair {0, 0}, {1, 0}, {0, -1}, {2, 0}, {1, -1}, {0, -2}, {3, 0}, {2, -1},
                                 {-1, 0}, {1, -2}})
        s.partition(dn, dz);
    s.leg44_resolution("1 -20").leg44_minimum_angle("-10");
    s.leg44_per_radian("sr").leg44_per_radian("rad").leg44_per_radian("sr").end();
    const Pair p = e2e::interactive_and_replay(s.text());
    ASSERT_EQ(p.inter.status, 0) << p.inter.err << p.inter.out.substr(p.inter.out.size() > 3000 ? p.inter.out.size() - 3000 : 0);
    EXPECT_EQ(p.replay.status, 0) << p.replay.err;
    EXPECT_EQ(p.file_differences(), "");
    EXPECT_EQ(count(p.rerun, " Wilczynski plot? sterad or rad"), 3);

    // The Wilczynski tables: partitions 1 to 4 and the laboratory table of 9
    // on their units, the others on W streams; three energies each.
    std::set<std::string> expected {"FOR065.DAT", "FOR066.DAT", "FOR095.DAT", "FOR096.DAT", "FOR098.DAT"};
    for (int u = 80; u <= 99; ++u) {
        const bool w = (u >= 88 && u <= 96) || u >= 98;
        const std::string name = "FOR0" + std::to_string(u) + (w ? "W" : "") + ".DAT";
        expected.insert(name);
        if (p.files_inter.count(name)) {
            EXPECT_EQ(table_headers(p.files_inter.at(name)), 3) << name;
        }
    }
    EXPECT_EQ(e2e::numbered_files(p.files_inter), expected);

    const auto& f = p.files_inter;
    EXPECT_TRUE(all_lines(f.at("FOR095.DAT"), 37)); // the totals of the last energy only
    EXPECT_TRUE(all_lines(f.at("FOR096.DAT"), 35));
    const std::string& main = f.at("FOR098.DAT");
    EXPECT_EQ(count(main, " Total kinetic energy loss cross section\n"), 30);
    EXPECT_EQ(count(main, "     theta_cm    dsig_cm/dO (mb/sr)\n"), count(main, "     theta_lab    dsig_lab/dO (mb/sr)\n"));
    EXPECT_EQ(count(main, "     theta_cm    dsig_cm/dO (mb/sr)\n"), 30);
}

} // namespace
