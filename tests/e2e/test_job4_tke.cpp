// Job type 4, sub-job 5 end to end: 16O + 208Pb, standard parameters,
// low-lying modes, E_cm = 90 MeV, the tables of the total kinetic energy by
// the ejectile's mass and charge, run from the dialogue and replayed from
// its rerun file.  Every file of the two runs must agree (dates and
// processor times masked).  The tables hold the flux of the partitions
// they accept, for 58Ni + 208Pb at E_lab = 330 MeV too.
#include <gtest/gtest.h>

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
Script subjob5_at_90(const std::string& excitation = "0 0", const std::string& minutes = "")
{
    return e2e::oxygen_lead_at_90(4, excitation, minutes).subjob(5).resolution("2");
}

// The two totals of the line " Total cross section (sum Z) = ... (sum A)= ...".
std::pair<double, double> sums(const std::string& out)
{
    const std::string key = " Total cross section (sum Z) = ";
    const std::size_t at = out.rfind(key);
    std::istringstream in(out.substr(at + key.size()));
    double z = 0.0, a = 0.0;
    std::string label;
    in >> z >> label >> label >> a;
    return {z, a};
}

// The sum of the sig(mb) column of the mass listing: the flux of the
// partitions accepted into the tables [mb].
double accepted_flux(const std::string& out)
{
    const std::string head = "     A     sig(mb)   sumsig(mb)\n";
    const std::size_t from = out.rfind(head) + head.size();
    std::istringstream in(out.substr(from, out.find(" Table of log_10(sig)", from) - from));
    double sum = 0.0, a = 0.0, sig = 0.0, sumsig = 0.0;
    while (in >> a >> sig >> sumsig) sum += sig;
    return sum;
}

TEST(JobTypeFourSubjobFive, TablesHoldTheAcceptedFluxWhateverTheResolution)
{
    // The rows and the elastic-bin share of the no-transfer partition add
    // up to the flux accepted, also where the no-transfer excitation is a
    // line narrower than a TKE bin (58Ni + 208Pb: bins of 1.41 MeV).
    struct Case {
        const char* what;
        Script energy; // partners to the energy
        const char* tres;
    };
    const Script nickel = Script().partners("28 58 82 208").standard().no_output().inelastic(1).lab_energy("330");
    const Script oxygen = Script().partners().standard().no_output().inelastic(1).energy("90");
    const Case cases[] = {
        {"58Ni + 208Pb, 1 MeV", nickel, "1"},
        {"58Ni + 208Pb, 2 MeV", nickel, "2"},
        {"58Ni + 208Pb, 5 MeV", nickel, "5"},
        {"16O + 208Pb, 2 MeV", oxygen, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::Workdir w("tke_flux");
        const e2e::Result r = w.run(Script().opening() + c.energy +
                                    Script().job_type(4).excitation().results_system().subjob(5).resolution(c.tres) +
                                    Script().keep_energy().end());
        ASSERT_EQ(r.status, 0) << r.err;
        const double flux = accepted_flux(r.out);
        const auto [sigchz, sigcha] = sums(r.out);
        ASSERT_GT(flux, 0.0);
        EXPECT_NEAR(sigcha, flux, 1e-3 * flux);
        EXPECT_NEAR(sigchz, flux, 1e-3 * flux);
    }
}

TEST(JobTypeFourSubjobFive, TablesByMassAndChargeReplayAlike)
{
    const Pair p = e2e::interactive_and_replay(subjob5_at_90() + Script().keep_energy().end());
    expect_replayed_alike(p);
    EXPECT_EQ(numbered_files(p.files_inter),
              (std::set<std::string> {"FOR065.DAT", "FOR066.DAT", "FOR093.DAT", "FOR094.DAT", "FOR098.DAT"}));
    EXPECT_NE(p.rerun.find("\n 2.0000    !energy resolution in MeV" + std::string(60 - 29, ' ') + "\n"),
              std::string::npos)
        << p.rerun;
    // Header, then 100 TKE bins of the eleven mass rows (two records each)
    // and of the six charge rows (one record each).  The bins run from
    // 10 int(0.065 E_B) = 40 MeV, E_B = 76.55 MeV the energy's nominal
    // barrier (not the barrier of the first l step's shifted potential,
    // 77.5 MeV, from which they would start at 50 MeV), to 120 MeV, above
    // the 107.5 MeV the pick-up of four neutrons and a proton reaches (Q =
    // 4 x 4.251 + 0.462 MeV) and the 3.6 MeV of the resolution's tail.
    const std::string& a = p.files_inter.at("FOR093.DAT");
    const std::string& z = p.files_inter.at("FOR094.DAT");
    EXPECT_EQ(count(a, "\n"), 1 + 100 * 2);
    EXPECT_EQ(count(z, "\n"), 1 + 100);
    EXPECT_EQ(a.substr(0, 74), "   0.1100E+02  0.2100E+02  0.1000E+01  0.4000E+02  0.1200E+03  0.8081E+00\n");
    EXPECT_EQ(z.substr(0, 74), "   0.4000E+01  0.9000E+01  0.1000E+01  0.4000E+02  0.1200E+03  0.8081E+00\n");
    const std::string& main = p.main_inter;
    EXPECT_EQ(count(main, " Table of log_10(sig) as function of TKE versus A\n is stored in FOR093. Coulomb barrier in FOR018\n"), 1);
    EXPECT_EQ(count(main, " Table of log_10(sig) as function of TKE versus Z\n is stored in FOR094. Coulomb barrier in FOR017\n"), 1);
    EXPECT_EQ(count(main, "     A     sig(mb)   sumsig(mb)\n"), 1);
    EXPECT_EQ(count(main, "     Z     sig(mb)   sumsig(mb)\n"), 1);
    EXPECT_EQ(count(main, " Total reaction cross section = "), 1);
    // Both tables hold the grazing cross section but for partitions below
    // the threshold.
    const auto [sigchz, sigcha] = sums(p.inter.out);
    EXPECT_NEAR(sigchz, sigcha, 1e-6 * sigcha);
    const std::string key = " Total grazing cross section = ";
    const double sig_reac = std::stod(main.substr(main.rfind(key) + key.size()));
    EXPECT_NEAR(sigcha, sig_reac, 1e-3 * sig_reac);
}

// Near the barrier the pick-up partitions, whose Q-values are positive
// (16O + 208Pb: 4.251 MeV a neutron), reach a TKE above E_cm: the grid
// reaches above the largest TKE of the energy's partitions, so that the
// tables hold the grazing cross section (job type 2's, to 1e-4 mb) within
// 1e-3 at every energy from 78 to 90 MeV (the grid's top 10 int(0.11 E +
// 0.1) MeV alone lay at E itself at 80 MeV, where the tables held 0.855 of
// it, and 2 MeV above E at 88 MeV, 0.983).
TEST(JobTypeFourSubjobFive, TablesHoldTheGrazingCrossSectionNearTheBarrier)
{
    const auto excitation_function = [](int type, const std::string& name) {
        Script s = Script().partners().standard().no_output().inelastic(1).energy("78").job_type(type);
        s.excitation("2 90").allowed_time("100").results_system();
        if (type == 4)
            s.subjob(5).resolution("2");
        else
            s.line("0.01").line("no");
        e2e::Workdir w(name);
        const e2e::Result r = w.run(Script().opening() + s.end());
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    std::istringstream tables(excitation_function(4, "tke_near_barrier"));
    std::istringstream grazing(excitation_function(2, "grazing_near_barrier"));
    const std::string key_tables = " Total cross section (sum Z) = ", key_grazing = " Total grazing cross section = ";
    std::vector<double> sums_a, sig_reac;
    for (std::string line; std::getline(tables, line);)
        if (line.rfind(key_tables, 0) == 0) sums_a.push_back(sums(line + "\n").second);
    for (std::string line; std::getline(grazing, line);)
        if (line.rfind(key_grazing, 0) == 0) sig_reac.push_back(std::stod(line.substr(key_grazing.size())));
    ASSERT_EQ(sums_a.size(), 7u);
    ASSERT_EQ(sig_reac.size(), 7u);
    for (std::size_t k = 0; k < sums_a.size(); ++k) {
        SCOPED_TRACE("E_cm = " + std::to_string(78 + 2 * k) + " MeV");
        EXPECT_NEAR(sums_a[k], sig_reac[k], 1e-3 * sig_reac[k]);
    }
}

// Far below the barrier the TKE grid has no bin (at 30 MeV its top, 40 MeV,
// is its bottom): that energy ends with its line, as an energy without
// capture does in every job type, and the excitation function goes on.
TEST(JobTypeFourSubjobFive, EnergyFarBelowTheBarrierEndsAndTheRunGoesOn)
{
    struct Case {
        const char* excitation; // from 30 MeV
        int energies;           // with tables
    };
    const Case cases[] = {{"0 0", 0}, {"5 40", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.excitation);
        Script answers = Script().partners().standard().no_output().inelastic(1).energy("30").confirm().job_type(4).excitation(c.excitation);
        if (std::string(c.excitation) != "0 0") answers.allowed_time("100");
        answers.results_system().subjob(5).resolution("2");
        if (std::string(c.excitation) == "0 0") answers.keep_energy();
        const Pair p = e2e::interactive_and_replay(answers.end());
        expect_replayed_alike(p);
        EXPECT_EQ(p.inter.err, "");
        const std::string line = " No TKE grid: tkemax =   40.0 MeV is not above tkemin =   40.0 MeV; this energy ends here\n";
        EXPECT_EQ(count(p.inter.out, line), 1);
        EXPECT_EQ(count(p.main_inter, line), 1);
        EXPECT_EQ(count(p.main_inter, "     A     sig(mb)   sumsig(mb)\n"), c.energies);
        EXPECT_EQ(count(p.main_inter, " Total reaction cross section = "), c.energies);
    }
}

TEST(JobTypeFourSubjobFive, ExcitationFunctionRewritesTheMassTableAndAppendsChargeTables)
{
    const Pair p = e2e::interactive_and_replay(subjob5_at_90("5 100", "10") + Script().end());
    expect_replayed_alike(p);
    EXPECT_EQ(count(p.main_inter, " Total reaction cross section = "), 3);
    EXPECT_EQ(count(p.main_inter, "     A     sig(mb)   sumsig(mb)\n"), 3);
    // The charge table of every energy, the mass table of the last one.
    const std::string& z = p.files_inter.at("FOR094.DAT");
    EXPECT_EQ(count(z, "  0.1000E+01  0.4000E+02  0.1300E+03  0.9091E+00\n"), 2) << "95 and 100 MeV: tkemax 130";
    EXPECT_EQ(count(z, "  0.1000E+01  0.4000E+02  0.1200E+03  0.8081E+00\n"), 1) << "90 MeV: tkemax 120";
    EXPECT_EQ(count(z, "  0.1000E+01  0.4000E+02  "), 3) << "tkemin 40 from every energy's nominal barrier";
    EXPECT_EQ(count(p.files_inter.at("FOR093.DAT"), "  0.1000E+01  0.4000E+02  "), 1);
    EXPECT_EQ(count(p.files_inter.at("FOR093.DAT"), "  0.4000E+02  0.1300E+03  0.9091E+00\n"), 1);
}

} // namespace
