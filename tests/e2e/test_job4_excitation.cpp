// Job type 4, sub-job 3 end to end: 16O + 208Pb, standard parameters,
// low-lying modes, E_cm = 90 MeV, the excitation-energy distributions of
// selected partitions, run from the dialogue and replayed from its rerun
// file.  Every file of the two runs must agree (dates and processor times
// masked).  The partition (0,0) holds its events without the elastic ones,
// as sub-job 1 counts them.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "replayed.hpp"

namespace {

using e2e::count;
using e2e::expect_replayed_alike;
using e2e::numbered_files;
using e2e::Pair;
using e2e::Script;

// The dialogue up to the sub-job's own questions.
Script subjob3_at_90(const std::string& excitation = "0 0", const std::string& minutes = "")
{
    return e2e::oxygen_lead_at_90(4, excitation, minutes).subjob(3);
}

// The rows (E*, signzetot) of the final table of the ejectile `name` on
// the terminal.
std::vector<std::pair<double, double>> final_table(const std::string& out, const std::string& name)
{
    std::vector<std::pair<double, double>> rows;
    const std::string head = " Total excitation energy cross section of ejectile " + name;
    std::size_t at = out.rfind(head);
    if (at == std::string::npos) return rows;
    at = out.find("  E*_b MeV  signze mb/MeV  signzeapptot mb/MeV\n", at);
    std::istringstream in(out.substr(out.find('\n', at) + 1));
    std::string line;
    while (std::getline(in, line)) {
        std::string e, sig, app, more;
        std::istringstream fields(line);
        if (!(fields >> e >> sig >> app) || (fields >> more)) break;
        for (char& c : sig)
            if (c == 'D') c = 'E';
        rows.emplace_back(std::stod(e), std::stod(sig));
    }
    return rows;
}

// The integral of a table by trapezoids between its rows, over |E*| <= to.
double integral(const std::vector<std::pair<double, double>>& rows, double to = 1e30)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (std::fabs(rows[k].first) > to) continue;
        const double lo = rows[k == 0 ? k : k - 1].first, hi = rows[k + 1 < rows.size() ? k + 1 : k].first;
        sum += rows[k].second * (hi - lo) / 2.0;
    }
    return sum;
}

// The value in mb after `label` in the terminal output.
double after(const std::string& out, const std::string& label)
{
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(label + R"( *(-?[0-9]+\.[0-9]+))"))) return -1.0;
    return std::stod(m[1]);
}

TEST(JobTypeFourSubjobThree, NoTransferPartitionHoldsItsEventsWithoutTheElasticOnes)
{
    // The ejectile's excitation in the partitions (0,0), (1,0), (0,-1) at a
    // resolution of 1 MeV, against sub-job 1 of the same energy: near E* =
    // 0 the (0,0) table holds the events that leave the projectile
    // unexcited while the target is excited, sub-job 1's "projectile
    // elastic (but target excit.)"; each table integrates to the
    // partition's cross section, sub-job 1's uncorrected sig of its mass
    // number (the trapezoids between the printed rows, to 2%: the phonon
    // lines of 16O near 6 MeV lie on steps of 0.6 MeV, and the points of
    // (0,0) hold the means over their Simpson cells); the norm check of
    // (0,0) holds at every trajectory.
    e2e::Workdir w1("subjob1_for_3");
    const e2e::Result masses =
        w1.run(Script().opening() + e2e::oxygen_lead_at_90(4).subjob(1).fragment(1) + Script().keep_energy().end());
    ASSERT_EQ(masses.status, 0) << masses.err;
    const double target_excited = after(masses.out, " projectile elastic \\(but target excit\\.\\) sig_el =");
    ASSERT_GT(target_excited, 0.0);

    e2e::Workdir w3("subjob3_elastic");
    const e2e::Result r = w3.run(Script().opening() + subjob3_at_90()
                                                          .fragment(1)
                                                          .largest_cross_sections("no")
                                                          .partitions(3)
                                                          .partition(0, 0)
                                                          .partition(1, 0)
                                                          .partition(0, -1)
                                                          .resolution("1")
                                                          .intermediate_results("no")
                                                          .keep_energy()
                                                          .end());
    ASSERT_EQ(r.status, 0) << r.err;
    struct Table {
        const char* ejectile;
        const char* uncorrected; // sub-job 1's line of the ejectile
    };
    for (const Table t : {Table {"16O", " For Z =   8\n(?:.*\n)*? A =  16 Uncorrected: sig ="},
                          Table {"17O", " For Z =   8\n(?:.*\n)*? A =  17 Uncorrected: sig ="},
                          Table {"15N", " For Z =   7\n(?:.*\n)*? A =  15 Uncorrected: sig ="}}) {
        SCOPED_TRACE(t.ejectile);
        const auto rows = final_table(r.out, t.ejectile);
        ASSERT_GT(rows.size(), 10u) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        const double sig = after(masses.out, t.uncorrected);
        ASSERT_GT(sig, 0.0);
        EXPECT_NEAR(integral(rows), sig, 0.02 * sig);
        if (std::string(t.ejectile) == "16O") {
            EXPECT_NEAR(integral(rows, 1.5), target_excited, 0.1 * target_excited);
        }
    }
    const std::string head = "  Calculates distribution in energy of ejectile ";
    int zero_sections = 0;
    for (std::size_t at = r.out.find(head); at != std::string::npos;) {
        const std::size_t next = r.out.find(head, at + 1);
        const std::string section = r.out.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next;
        if (section.find(" for delta N =  0 and delta Z =  0 (of projectile)") == std::string::npos) continue;
        ++zero_sections;
        EXPECT_EQ(section.find(" Total probability in edista_s inaccurate"), std::string::npos) << section;
    }
    EXPECT_GT(zero_sections, 20);
}

TEST(JobTypeFourSubjobThree, EjectileWithIntermediateResultsReplaysAlike)
{
    const Script answers = subjob3_at_90()
                               .fragment(1)
                               .largest_cross_sections("yes")
                               .line("no")
                               .partitions(3)
                               .partition(0, 0)
                               .partition(1, 0)
                               .partition(0, -1)
                               .resolution("1")
                               .intermediate_results("yes")
                               .variable_name("no")
                               .keep_energy()
                               .end();
    const Pair p = e2e::interactive_and_replay(answers);
    expect_replayed_alike(p);
    EXPECT_EQ(numbered_files(p.files_inter),
              (std::set<std::string> {"FOR015.DAT", "FOR041.DAT", "FOR042.DAT", "FOR043.DAT", "FOR061.DAT",
                                      "FOR062.DAT", "FOR063.DAT", "FOR065.DAT", "FOR066.DAT", "FOR098.DAT"}));
    EXPECT_NE(p.rerun.find("\n    1     !  1 = ejectile, 2 = recoil" + std::string(50 - 32, ' ') + "\n"),
              std::string::npos)
        << p.rerun;
    EXPECT_NE(p.rerun.find("\n 1.0000    !energy resolution(FWHM) in MeV" + std::string(50 - 35, ' ') + "\n"),
              std::string::npos)
        << p.rerun;
    EXPECT_NE(p.rerun.find("\nyes    !  intermediate results" + std::string(50 - 27, ' ') + "\n"), std::string::npos);
    EXPECT_NE(p.rerun.find("\nno         !  not implemented, enter no" + std::string(50 - 32, ' ') + "\n"),
              std::string::npos);

    const std::string& main = p.main_inter;
    const int trajectories = count(main, "  Results for l = ") / 2;
    EXPECT_GT(trajectories, 10);
    EXPECT_EQ(count(main, " Elastic scattering angle ="), trajectories);
    EXPECT_EQ(count(main, " Distribution in excitation energy of ejectile 16O  \n"), 1);
    EXPECT_EQ(count(main, " Distribution in excitation energy of ejectile 17O  \n"), 1);
    EXPECT_EQ(count(main, " Distribution in excitation energy of ejectile 15N  \n"), 1);
    EXPECT_EQ(count(main, "  and energy resolution  1.00 Mev\n"), 3 + 3);
    EXPECT_EQ(count(main, " Total excitation energy cross section of ejectile "), 3);
    EXPECT_EQ(count(main, " Total reaction cross section = "), 1);
    // Each partition's trajectory table: its header once, then rows.
    const std::string& t62 = p.files_inter.at("FOR062.DAT");
    EXPECT_EQ(t62.rfind(" Distribution in excitation energy of ejectile 17O  \n  with delta N =  1 and delta Z =  0\n", 0), 0u)
        << t62;
    EXPECT_EQ(count(t62, "      E*_b   P(E*_b)   P(E*_b)  dsig/dO/dE\n"), 1);
    const std::string& f42 = p.files_inter.at("FOR042.DAT");
    EXPECT_EQ(f42.rfind(" Total excitation energy cross section of ejectile 17O  \n  with delta_N =   1 and delta_Z =   0\n"
                        "  and energy resolution  1.00 Mev\n  E*_b MeV  signze mb/MeV  signzeapptot mb/MeV\n",
                        0),
              0u)
        << f42;
    EXPECT_GT(count(f42, "D+"), 3);
    EXPECT_EQ(count(p.inter.out, "   You ordered  3 distributions\n"), 3 * trajectories);
}

TEST(JobTypeFourSubjobThree, RecoilOfSixPartitionsKeepsTablesFiveAndSixOffTheTraces)
{
    Script answers = subjob3_at_90().fragment(2).largest_cross_sections("no").partitions(6);
    for (const auto& [dn, dz] : {std::pair {0, 0}, {1, 0}, {0, -1}, {-1, 0}, {1, -1}, {2, 0}}) answers.partition(dn, dz);
    answers.resolution("0.1").intermediate_results("yes").variable_name("no").keep_energy().end();
    const Pair p = e2e::interactive_and_replay(answers);
    expect_replayed_alike(p);
    EXPECT_EQ(numbered_files(p.files_inter),
              (std::set<std::string> {"FOR015.DAT", "FOR041.DAT", "FOR042.DAT", "FOR043.DAT", "FOR044.DAT",
                                      "FOR045.DAT", "FOR046.DAT", "FOR061.DAT", "FOR062.DAT", "FOR063.DAT",
                                      "FOR064.DAT", "FOR065.DAT", "FOR065T.DAT", "FOR066.DAT", "FOR066T.DAT",
                                      "FOR098.DAT"}));
    EXPECT_EQ(p.files_inter.at("FOR065T.DAT").rfind(" Distribution in excitation energy of recoil ", 0), 0u);
    EXPECT_EQ(p.files_inter.at("FOR066T.DAT").rfind(" Distribution in excitation energy of recoil ", 0), 0u);
    // The traces keep one record per trajectory.
    EXPECT_EQ(count(p.files_inter.at("FOR065.DAT"), "\n"), count(p.main_inter, "  Results for l = ") / 2);
    EXPECT_EQ(count(p.main_inter, " Total excitation energy cross section of recoil 208Pb\n"), 1);
    EXPECT_EQ(count(p.main_inter, " Total excitation energy cross section of recoil "), 6);
    EXPECT_EQ(count(p.inter.out, "   tres will be set equal to .2 for this partition\n"), 1);
}

TEST(JobTypeFourSubjobThree, ExcitationFunctionOfThreeEnergiesReplaysAlike)
{
    const Script answers = subjob3_at_90("5 100", "10")
                               .fragment(1)
                               .largest_cross_sections("no")
                               .partitions(2)
                               .partition(0, 0)
                               .partition(0, -1)
                               .resolution("2")
                               .intermediate_results("no")
                               .end();
    const Pair p = e2e::interactive_and_replay(answers);
    expect_replayed_alike(p);
    EXPECT_EQ(numbered_files(p.files_inter), (std::set<std::string> {"FOR015.DAT", "FOR041.DAT", "FOR042.DAT",
                                                                     "FOR065.DAT", "FOR066.DAT", "FOR098.DAT"}));
    EXPECT_EQ(count(p.main_inter, " Total excitation energy cross section of ejectile "), 2 * 3);
    EXPECT_EQ(count(p.main_inter, " Total reaction cross section = "), 3);
    EXPECT_EQ(count(p.files_inter.at("FOR041.DAT"), " Total excitation energy cross section of ejectile 16O  \n"), 3);
    EXPECT_EQ(count(p.main_inter, "  Results for l = "), 0);
}

} // namespace
