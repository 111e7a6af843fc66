// Sub-job 1 of job type 4 in the built program: cross sections per fragment
// before and after the correction for actual masses, for ejectiles and for
// recoils, 16O + 208Pb at E_cm = 90 MeV (and an excitation function of three
// energies) and 58Ni + 208Pb at E_lab = 330 MeV, each run interactively and
// replayed from its rerun file (every file alike, dates and processor times
// masked); the fragment question's refusals and its abandonment.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

using e2e::count;
using e2e::Pair;
using e2e::Script;

constexpr double acc = 1e-4; // the standard accuracy
const std::string comment40 = "  !leg4 cannot be changed!" + std::string(14, ' ');
const std::string fragment_comment = "  ! 1 = ejectile, 2 = recoil" + std::string(12, ' ');

Script oxygen_lead(const std::string& ecm = "90", int inelastic = 1)
{
    return Script().partners().standard().no_output().inelastic(inelastic).energy(ecm);
}

Script nickel_lead() { return Script().partners("28 58 82 208").standard().no_output().inelastic(1).lab_energy("330"); }

// Sub-job 1 for `fragment` (1 ejectiles, 2 recoils) at one energy.
Script subjob1(Script head, int fragment)
{
    return head.job_type(4).excitation().results_system().subjob(1).line(std::to_string(fragment)).keep_energy().end();
}

Pair completed_and_replayed(const std::string& answers, int status = 0)
{
    Pair p = e2e::interactive_and_replay(answers);
    EXPECT_EQ(p.inter.status, status) << p.inter.err;
    EXPECT_EQ(p.replay.status, p.inter.status) << p.replay.err;
    EXPECT_FALSE(p.replay_wrote_rerun);
    EXPECT_EQ(p.file_differences(), "");
    for (const char* name : {"FOR098.DAT", "FOR065.DAT", "FOR066.DAT"}) EXPECT_EQ(p.files_inter.count(name), 1u) << name;
    return p;
}

// One energy's table of cross sections per fragment, as printed.
struct Table {
    double sig_reac {0.0};            // " Total reaction cross section = " of its first line [mb]
    std::vector<int> charges;         // the "For Z" blocks, in order
    double sig {0.0}, sigcor {0.0};   // sums of the per-A lines [mb]
    double totals_sig {0.0}, totals_sigcor {0.0}; // sums of the per-Z totals [mb]
    double grand {0.0}, elastic {0.0};            // grand total sigcor, the chosen fragment's elastic part [mb]
    int a_lines {0};
    bool zero_margins {true}; // the two outermost dN of every charge read 0
};

std::vector<Table> tables(const std::string& text, bool recoil)
{
    static const std::regex line_re(
        R"( Total reaction cross section = +([0-9.]+) mbarn\n| For Z = +([0-9]+)\n| A = +[0-9]+ Uncorrected: sig = +([0-9.]+)  sigcor = +([0-9.]+)\n| Total for Z = +[0-9]+ sig = +([0-9.]+) sigcor = +([0-9.]+)\n| Grand total: sigcor = +([0-9.]+) mbarn\n  (?:projectile|target) elastic \(but (?:target|projectile) excit\.\) = +([0-9.]+) mbarn\n)");
    std::vector<Table> result;
    std::vector<std::pair<double, double>> block;
    const auto close_block = [&] {
        if (block.size() < 2) return;
        const auto outer = recoil ? std::vector {block[block.size() - 1], block[block.size() - 2]}
                                  : std::vector {block[0], block[1]};
        for (const auto& [s, c] : outer)
            if (s != 0.0 || c != 0.0) result.back().zero_margins = false;
        block.clear();
    };
    for (std::sregex_iterator it(text.begin(), text.end(), line_re), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            result.push_back({});
            result.back().sig_reac = std::stod(m[1]);
        } else if (result.empty()) {
            continue;
        } else if (m[2].matched) {
            close_block();
            result.back().charges.push_back(std::stoi(m[2]));
        } else if (m[3].matched) {
            result.back().sig += std::stod(m[3]);
            result.back().sigcor += std::stod(m[4]);
            ++result.back().a_lines;
            block.emplace_back(std::stod(m[3]), std::stod(m[4]));
        } else if (m[5].matched) {
            result.back().totals_sig += std::stod(m[5]);
            result.back().totals_sigcor += std::stod(m[6]);
        } else {
            close_block();
            result.back().grand = std::stod(m[7]);
            result.back().elastic = std::stod(m[8]);
        }
    }
    return result;
}

// The sums of one table agree with each other to the rounding of its
// printed numbers; the corrected sums and the chosen fragment's elastic
// part hold what the uncorrected sums hold.
void expect_consistent(const Table& t)
{
    const double rounding = 0.0005 * (t.a_lines + 1);
    EXPECT_NEAR(t.totals_sig, t.sig, rounding);
    EXPECT_NEAR(t.totals_sigcor, t.sigcor, rounding);
    EXPECT_NEAR(t.grand, t.totals_sigcor, rounding);
    EXPECT_NEAR(t.grand + t.elastic, t.sig, 3 * acc * t.sig_reac + rounding) << "the correction moves flux, never loses it";
    EXPECT_TRUE(t.zero_margins) << "no trajectory reaches the two dN beyond the energy's range";
}

TEST(Subjob1, OxygenLeadEjectilesAndRecoilsReplayAlike)
{
    for (int fragment : {1, 2}) {
        SCOPED_TRACE(fragment);
        const bool recoil = fragment == 2;
        const Pair p = completed_and_replayed(subjob1(oxygen_lead(), fragment));
        EXPECT_NE(p.rerun.find("\n    1" + comment40 + "\n    " + std::to_string(fragment) + fragment_comment + "\n"),
                  std::string::npos)
            << p.rerun;
        EXPECT_EQ(count(p.inter.out, " This option is not implemented"), 0);
        const std::string intro = "\n You have decided to calculate total cross sections for each N\n"
                                  " and Z integrated over L, but corrected for actual mass \n"
                                  " Stepwidth in r is delr =  0.200 fm\n"
                                  " Standard output is  sig_reac, sig_merg\n"
                                  " as well as total cross sections sig_NZ.\n";
        const std::string chosen = std::string("\n You are calculating approximate energy distributions\n    of the ") +
                                   (recoil ? "recoils" : "ejectiles") + " after correction for actual masses\n";
        for (const std::string* out : {&p.inter.out, &p.replay.out}) {
            EXPECT_EQ(count(*out, intro), 1);
            EXPECT_EQ(count(*out, chosen), 1);
        }
        EXPECT_EQ(count(p.inter.out, " Do you want energy distribution of ejectiles or recoils?\n"
                                     " Enter: 1 for ejectiles, 2 for recoils\n"),
                  1);
        EXPECT_EQ(count(p.replay.out, " Do you want energy distribution"), 0) << "no prompts in a replay";

        // The table on the terminal and in the main output file.
        const std::string title = recoil ? " Total cross sections for recoils after masscorrection in mbarn\n"
                                         : " Total cross sections for ejectiles after masscorrection in mb\n";
        EXPECT_EQ(count(p.main_inter, "\n " + std::string(47, '-') + "\n"), 1);
        EXPECT_EQ(count(p.main_inter, title), 1);
        EXPECT_EQ(count(p.inter.out, title), 1);
        const std::string elastic_line =
            recoil ? " target elastic (but projectile excit.) sig_el = " : " projectile elastic (but target excit.) sig_el = ";
        EXPECT_EQ(count(p.main_inter, elastic_line), 1) << "inelastic option 1";
        const auto main = tables(p.main_inter, recoil), terminal = tables(p.inter.out, recoil);
        ASSERT_EQ(main.size(), 1u);
        ASSERT_EQ(terminal.size(), 1u);
        const Table& t = main[0];
        EXPECT_EQ(t.charges, terminal[0].charges);
        EXPECT_EQ(t.grand, terminal[0].grand);
        expect_consistent(t);
        EXPECT_GT(t.sigcor, 0.5 * t.sig);
        EXPECT_LT(t.sigcor, t.sig) << "the elastic part of the chosen fragment is out of the corrected sum";
        // Ejectile charges start at 6, the lowest the mass tables hold (16O
        // loses up to two protons within them): the carbon and nitrogen of
        // proton stripping are summed.  The charge 5 ejectiles lie outside
        // the tables; the reaction sum keeps them, a fraction of a per mille.
        if (!recoil) {
            EXPECT_EQ(count(p.inter.out, "  Warning: izmi has been set to           -2  in emass_s\n"), 1);
            ASSERT_FALSE(t.charges.empty());
            EXPECT_EQ(t.charges.front(), 6);
            EXPECT_EQ(count(p.inter.out, "  Calculated mass of 15O   not found: experimental mass used\n"), 1);
        } else {
            EXPECT_EQ(count(p.inter.out, "Warning: izma"), 0);
            ASSERT_FALSE(t.charges.empty());
            // dZ ascending: recoil charges descend, from 84 (the partners of
            // the carbon ejectiles) down to 81.
            EXPECT_EQ(t.charges.front(), 84);
            EXPECT_EQ(t.charges.back(), 81);
        }
        EXPECT_NEAR(t.sig, t.sig_reac, 2e-3 * t.sig_reac);
        EXPECT_EQ(count(p.main_inter, "NaN") + count(p.main_inter, "Infinity"), 0);
    }
}

TEST(Subjob1, WithoutInelasticModesTheElasticLineGoesButItsTotalStays)
{
    e2e::Workdir w("subjob1_no_inel");
    const e2e::Result r = w.run(Script().opening() + subjob1(oxygen_lead("90", -1), 1));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string main = w.file("FOR098.DAT");
    EXPECT_EQ(count(main, " sig_el = "), 0);
    EXPECT_EQ(count(main, "\n  projectile elastic (but target excit.) =      0.000 mbarn\n\n\n Total grazing"), 1)
        << "no projectile excitation without modes";
    const auto t = tables(main, false);
    ASSERT_EQ(t.size(), 1u);
    expect_consistent(t[0]);
}

TEST(Subjob1, NickelLeadSumsHoldTheReactionSum)
{
    // 58Ni + 208Pb at E_lab = 330 MeV: no fragment charge is near the
    // tables' limit, so every partition of the energy is summed: the
    // uncorrected sum and the corrected one with the chosen fragment's
    // elastic part both equal the reaction sum within a few accuracies.
    for (int fragment : {1, 2}) {
        SCOPED_TRACE(fragment);
        const Pair p = completed_and_replayed(subjob1(nickel_lead(), fragment));
        const auto main = tables(p.main_inter, fragment == 2);
        ASSERT_EQ(main.size(), 1u);
        const Table& t = main[0];
        expect_consistent(t);
        EXPECT_NEAR(t.sig, t.sig_reac, 3 * acc * t.sig_reac);
        EXPECT_NEAR(t.grand + t.elastic, t.sig_reac, 3 * acc * t.sig_reac);
        EXPECT_EQ(count(p.inter.out, "Warning: izm"), 0);
    }
}

TEST(Subjob1, ExcitationFunctionOfThreeEnergies)
{
    // E_cm = 90, 95 and 100 MeV: the question once, the mass tables and the
    // table of results at every energy.
    const std::string answers = oxygen_lead("90")
                                    .job_type(4)
                                    .excitation("5 100")
                                    .allowed_time("100")
                                    .results_system()
                                    .subjob(1)
                                    .line("1")
                                    .end();
    const Pair p = completed_and_replayed(answers);
    EXPECT_EQ(count(p.inter.out, " Do you want energy distribution of ejectiles or recoils?\n"), 1);
    EXPECT_EQ(count(p.inter.out, "  Warning: izmi has been set to           -2  in emass_s\n"), 3);
    const auto main = tables(p.main_inter, false);
    ASSERT_EQ(main.size(), 3u);
    for (const Table& t : main) expect_consistent(t);
    EXPECT_GT(main[1].sig_reac, main[0].sig_reac);
    EXPECT_GT(main[2].sig_reac, main[1].sig_reac);
    EXPECT_GT(main[2].grand, main[0].grand) << "the sums start afresh at every energy and grow with it";
}

TEST(Subjob1, FragmentQuestionRefusalsAndAbandon)
{
    {
        // 3 is asked again without a message and leaves no record.
        const Pair p = completed_and_replayed(oxygen_lead()
                                                  .job_type(4)
                                                  .excitation()
                                                  .results_system()
                                                  .subjob(1)
                                                  .line("3")
                                                  .line("2")
                                                  .keep_energy()
                                                  .end());
        EXPECT_EQ(count(p.inter.out, " Enter: 1 for ejectiles, 2 for recoils\n"), 2);
        EXPECT_EQ(count(p.rerun, fragment_comment), 1) << p.rerun;
        EXPECT_NE(p.rerun.find("\n    2" + fragment_comment + "\n"), std::string::npos) << p.rerun;
        EXPECT_EQ(count(p.inter.out, "you must provide"), 0);
    }
    {
        // Six unreadable answers give the run's question up: the energy ends
        // without a table, and the next energy, with no fragment chosen,
        // ends the job in the mass correction (status 1).  The six typed
        // lines stand in the rerun file, so the replay does the same.
        Script answers = oxygen_lead().job_type(4).excitation().results_system().subjob(1);
        for (const char* typed : {"a", "b", "c", "d", "e", "f"}) answers.line(typed);
        const Pair p = completed_and_replayed(answers.change_energy().energy("92"), 1);
        for (const std::string* out : {&p.inter.out, &p.replay.out}) {
            EXPECT_EQ(count(*out, " you must provide a number\n"), 6);
            EXPECT_EQ(count(*out, "  wrong input in enzcor_s, ievap.ne.1 or 2\n"), 1);
            EXPECT_EQ(count(*out, "after masscorrection"), 0);
        }
        EXPECT_EQ(count(p.rerun, fragment_comment), 6);
        EXPECT_NE(p.inter.err.find("wrong input in enzcor_s"), std::string::npos) << p.inter.err;
    }
}

} // namespace
