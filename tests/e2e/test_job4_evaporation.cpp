// Job type 4, sub-job 2 end to end: 58Ni + 208Pb, standard parameters,
// low-lying modes, E_lab = 330 MeV, ejectiles in a first run and recoils in
// a second, run from the dialogue and replayed from its rerun file; a
// three-energy excitation function; jobs that meet per-charge files of an
// earlier job in their directory, which stop at the start of that energy;
// evaporation keeps the mass-corrected cross section (16O + 208Pb at E_cm =
// 90 MeV and 58Ni + 208Pb at E_lab = 330 MeV, both fragments).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "harness.hpp"

namespace {

using e2e::count;
using e2e::Pair;
using e2e::Script;

const std::string nickel_lead = "28 58 82 208";

// One run of sub-job 2 for fragment 1 (ejectiles) or 2 (recoils), with the
// excitation function given (step and end energy, then the allowed time)
// or none.
Script evaporation_run(int fragment, const std::string& excitation = "0 0")
{
    Script s = Script().partners(nickel_lead).standard().no_output().inelastic(1).lab_energy("330").job_type(4).excitation(
        excitation);
    if (excitation != "0 0") s.allowed_time("10");
    return s.results_system().subjob(2).line(std::to_string(fragment));
}

// The per-charge files of a run.
std::set<std::string> charge_files(const e2e::Files& files)
{
    std::set<std::string> names;
    for (const auto& [name, text] : files)
        if (name.rfind("58Ni208Pb_Z", 0) == 0) names.insert(name);
    return names;
}

std::set<std::string> expected_charge_files(int zlo, int zhi, std::initializer_list<int> energies)
{
    std::set<std::string> names;
    for (int z = zlo; z <= zhi; ++z)
        for (int e : energies) names.insert("58Ni208Pb_Z" + std::to_string(z) + "_" + std::to_string(e) + ".dat");
    return names;
}

// The header records of a plot matrix file: (1x,6e12.4), 73 columns, which
// no group record has.
std::size_t plot_headers(const std::string& text)
{
    std::size_t headers = 0;
    for (const std::string& line : test_support::split_lines(text))
        if (line.size() == 73) ++headers;
    return headers;
}

void expect_replayed_alike(const Pair& p)
{
    EXPECT_EQ(p.inter.status, 0) << p.inter.err;
    EXPECT_EQ(p.replay.status, 0) << p.replay.err;
    EXPECT_EQ(p.file_differences(), "");
    EXPECT_FALSE(p.replay_wrote_rerun);
    EXPECT_EQ(count(p.inter.out, " This option is not implemented"), 0);
}

// The value after `label` in the terminal output (a number in f10.3).
double value_after(const std::string& out, const std::string& label)
{
    std::smatch m;
    const std::regex re(label + R"( *(-?[0-9]+\.[0-9]+))");
    if (!std::regex_search(out, m, re)) return -1.0;
    return std::stod(m[1]);
}

TEST(Evaporation, GrandTotalAfterEvaporationIsTheMassCorrectedOne)
{
    // Neutron evaporation moves flux between fragments and loses none: the
    // grand total after evaporation is the mass-corrected one, for both
    // fragments of both systems.
    struct Case {
        const char* what;
        Script energy; // partners to energy
        int fragment;
    };
    const Script oxygen = Script().partners("8 16 82 208").standard().no_output().inelastic(1).energy("90");
    const Script nickel = Script().partners(nickel_lead).standard().no_output().inelastic(1).lab_energy("330");
    const Case cases[] = {
        {"16O + 208Pb, ejectiles", oxygen, 1},
        {"16O + 208Pb, recoils", oxygen, 2},
        {"58Ni + 208Pb, ejectiles", nickel, 1},
        {"58Ni + 208Pb, recoils", nickel, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::Workdir w("evap_total");
        const e2e::Result r = w.run(Script().opening() + c.energy + Script().job_type(4).excitation().results_system().subjob(2).line(
                                        std::to_string(c.fragment)) +
                                    Script().keep_energy().end());
        ASSERT_EQ(r.status, 0) << r.err;
        const double sigcor = value_after(r.out, " Grand total: sigcor =");
        const double sigevap = value_after(r.out, "\n +sigevap =");
        ASSERT_GT(sigcor, 0.0) << r.out;
        EXPECT_NEAR(sigevap, sigcor, 1e-3 * sigcor);
    }
}

TEST(Evaporation, EjectilesAndRecoilsReplayAlike)
{
    const Pair p = e2e::interactive_and_replay(evaporation_run(1) + Script().keep_energy().new_run() +
                                               evaporation_run(2) + Script().keep_energy().end());
    expect_replayed_alike(p);
    // Ejectiles Z = 21..29, recoils Z = 81..89: the charges of the energy's
    // proton transfers.
    std::set<std::string> expected = expected_charge_files(21, 29, {330});
    expected.merge(expected_charge_files(81, 89, {330}));
    EXPECT_EQ(charge_files(p.files_inter), expected);
    for (const char* f : {"FOR065.DAT", "FOR066.DAT", "FOR093.DAT", "FOR098.DAT"})
        EXPECT_EQ(p.files_inter.count(f), 1u) << f;
    const std::string& main = p.main_inter;
    EXPECT_EQ(count(main, " Total cross sections for ejectiles after evaporation in mbarn\n"), 1);
    EXPECT_EQ(count(main, " Total cross sections for recoils after evaporation in mbarn\n"), 1);
    EXPECT_EQ(count(main, " Grand total: sigcor = "), 2);
    // Each charge's file holds a record per mass number of its lines in the
    // main output.
    const std::size_t from = main.find(" For Z =  28\n"), to = main.find(" Total for Z =  28", from);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(count(main.substr(from, to - from), " A = "), count(p.files_inter.at("58Ni208Pb_Z28_330.dat"), "\n"));
    // The fragment answer is recorded as the number alone.
    EXPECT_EQ(count(p.rerun, "\n           1\n"), 1) << p.rerun;
    EXPECT_EQ(count(p.rerun, "\n           2\n"), 1);
    // The plot matrix is the second run's alone: its unit was closed after
    // the first.
    EXPECT_EQ(plot_headers(p.files_inter.at("FOR093.DAT")), 1u);
}

TEST(Evaporation, ExcitationFunctionWritesChargeFilesPerEnergyAndTheLastPlotMatrix)
{
    const Pair p = e2e::interactive_and_replay(evaporation_run(2, "5 340") + Script().end());
    expect_replayed_alike(p);
    EXPECT_EQ(charge_files(p.files_inter), expected_charge_files(81, 89, {330, 335, 340}));
    EXPECT_EQ(count(p.main_inter, " Total cross sections for recoils after evaporation in mbarn\n"), 3);
    EXPECT_EQ(plot_headers(p.files_inter.at("FOR093.DAT")), 1u);
}

// A per-charge file is never replaced: a job that would write one that
// exists stops at the start of that energy, with exit status 2 and the line
// naming the file; the file stays as it was and nothing of the energy's
// results is written.  At the energies after the first of a run it stops
// before the energy's first trajectory is computed (no trajectory set up,
// sub-job 2 not called); at the first energy of a run, when sub-job 2 meets
// its first trajectory, before it weighs it (the sub-job is chosen only
// then).  A replay of the stopped job stops alike.
TEST(Evaporation, AnEnergyWhoseChargeFileExistsStopsAtItsStart)
{
    struct Case {
        const char* what;
        std::string earlier;  // answers of the earlier job in the directory
        std::string repeated; // answers of the job that meets its files
        const char* file;     // the first per-charge file met
        int energies_done;    // energies of the repeated job completed before the stop
        int calls;            // calls of sub-job 2 at the energy that stops
    };
    const std::string single = Script().opening() + evaporation_run(1) + Script().keep_energy().end();
    const Case cases[] = {
        {"the same job again", single, single, "58Ni208Pb_Z21_330.dat", 0, 1},
        {"an excitation function reaching an energy done before",
         Script().opening().partners(nickel_lead).standard().no_output().inelastic(1).lab_energy("335").job_type(4) +
             Script().excitation().results_system().subjob(2).line("1").keep_energy().end(),
         Script().opening() + evaporation_run(1, "5 340") + Script().end(), "58Ni208Pb_Z21_335.dat", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::Workdir w("evap_again");
        const e2e::Result first = w.run(c.earlier);
        ASSERT_EQ(first.status, 0) << first.err;
        const std::string kept = w.file(c.file);
        const e2e::Result second = w.run(c.repeated);
        EXPECT_EQ(second.status, 2);
        EXPECT_EQ(second.err, std::string("velmora_9: cannot create the evaporation file \"") + c.file +
                                  "\": File exists; an existing file is never replaced\n");
        EXPECT_EQ(w.file(c.file), kept);
        const std::string main = w.file("FOR098.DAT");
        EXPECT_EQ(count(main, " Total cross sections for ejectiles after evaporation in mbarn\n"), c.energies_done);
        // The energy that stopped: its header, no line of its per-charge
        // output, and sub-job 2 called for its first trajectory only, or
        // not at all and no trajectory of the energy set up.
        const std::size_t header = main.rfind(" E_lab =");
        ASSERT_NE(header, std::string::npos);
        EXPECT_EQ(main.find(" For Z = ", header), std::string::npos) << main.substr(header);
        const std::size_t terminal_header = second.out.rfind(" E_lab =");
        ASSERT_NE(terminal_header, std::string::npos);
        const std::string energy_out = second.out.substr(terminal_header);
        EXPECT_EQ(count(energy_out, " p0tr,p0ina,p0inaa = "), c.calls);
        EXPECT_EQ(count(energy_out, "     For l = "), c.calls) << energy_out;
        // Its rerun file, replayed after the same earlier job, stops at the
        // same place and leaves the same files.
        e2e::Workdir r("evap_again_replay");
        ASSERT_EQ(r.run(c.earlier).status, 0);
        const e2e::Result replay = r.run(w.file("FOR010.DAT"));
        EXPECT_EQ(replay.status, 2);
        EXPECT_EQ(replay.err, second.err);
        Pair p;
        p.files_inter = e2e::files_of(w);
        p.files_replay = e2e::files_of(r);
        EXPECT_EQ(p.file_differences(), "");
    }
}

} // namespace
