// Job type 1 of the built program: 16O + 208Pb with the standard parameters
// and the low-lying modes at E_cm = 90 MeV, run interactively and replayed
// from its rerun file (every file alike, dates and processor times masked),
// without and with an energy resolution, tables of six quantities, and an
// excitation function of three energies, whose energies end as runs of
// each energy alone do.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/files.hpp"

namespace {

using e2e::count;
using e2e::Pair;
using e2e::Script;
using test_support::split_lines;

// Up to the job type: 16O + 208Pb, standard parameters, no additional
// output, the inelastic option and the energy.
Script oxygen_lead(const std::string& ecm, int inelastic = 1)
{
    return Script().partners().standard().no_output().inelastic(inelastic).energy(ecm);
}

// Job type 1 at one energy without resolution and without printout names.
Script job1_plain(const std::string& ecm, int inelastic = 1)
{
    return oxygen_lead(ecm, inelastic)
        .job_type(1)
        .excitation()
        .results_system()
        .job1_resolution("0 0")
        .job1_no_names()
        .keep_energy()
        .end();
}

// A completed pair whose replay wrote the same files.
Pair completed_and_replayed(const std::string& answers)
{
    Pair p = e2e::interactive_and_replay(answers);
    EXPECT_EQ(p.inter.status, 0) << p.inter.err << p.inter.out.substr(p.inter.out.size() > 3000 ? p.inter.out.size() - 3000 : 0);
    EXPECT_EQ(p.replay.status, p.inter.status) << p.replay.err;
    EXPECT_FALSE(p.replay_wrote_rerun) << "a replay writes no rerun file";
    EXPECT_EQ(p.file_differences(), "");
    return p;
}

const std::string& file(const Pair& p, const std::string& name)
{
    static const std::string none;
    const auto it = p.files_inter.find(name);
    return it == p.files_inter.end() ? none : it->second;
}

// The records of the excitation-function summary file: E_cm, E_cm - barrier,
// reaction sum, capture, total [mb].
struct Summary {
    double ecm, above_barrier, sig_reac, sigcapt, sigtot;
};

std::vector<Summary> summaries(const std::string& text)
{
    static const std::regex layout(R"( {1,4}\d+\.\d{4} {1,4}-?\d+\.\d{4}( [ -]\d\.\d{4}E[+-]\d\d){3})");
    std::vector<Summary> out;
    for (const std::string& line : split_lines(text)) {
        EXPECT_TRUE(std::regex_match(line, layout)) << "(2f10.4,1p3e12.4): [" << line << "]";
        Summary s {};
        std::istringstream(line) >> s.ecm >> s.above_barrier >> s.sig_reac >> s.sigcapt >> s.sigtot;
        out.push_back(s);
    }
    return out;
}

// The numbers of every row of a table after its `header_lines`.
std::vector<std::vector<double>> rows(const std::string& table, std::size_t header_lines)
{
    std::vector<std::vector<double>> out;
    const auto lines = split_lines(table);
    for (std::size_t i = header_lines; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::vector<double> r;
        for (double x; in >> x;) r.push_back(x);
        out.push_back(r);
    }
    return out;
}

TEST(Job1, WithoutResolutionTheEnergyEndsWhereTrajectoriesTurnElastic)
{
    const Pair p = completed_and_replayed(job1_plain("90"));
    EXPECT_NE(p.rerun.find("   1      ! leg,  cannot be changed"), std::string::npos);
    EXPECT_NE(p.rerun.find("\n   0.000   0.000     ! energy resolution and cutt-off   \n"
                           "no     ! variable for printout             \n"),
              std::string::npos)
        << p.rerun;
    EXPECT_EQ(count(p.inter.out, " This option is not implemented"), 0);
    EXPECT_EQ(count(p.inter.out, " You are calculating total cross sections\n"), 1);
    EXPECT_EQ(count(p.inter.out, " Since the total cross section diverges"), 0) << "no minimum angle without resolution";
    EXPECT_EQ(count(p.inter.out, "    Calculates for l = "), count(p.inter.out, " Surface distance increased by ") - 1)
        << "one heading per trajectory (the preparation trajectory has none)";
    const auto s = summaries(file(p, "FOR012.DAT"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].ecm, 90.0);
    EXPECT_NEAR(s[0].sigtot, s[0].sig_reac + s[0].sigcapt, 1e-3 * s[0].sigtot);
    EXPECT_GT(s[0].sig_reac, 0.0);
    EXPECT_GT(s[0].sigcapt, 0.0);
    const std::string& main = file(p, "FOR098.DAT");
    EXPECT_EQ(count(main, "\n Total grazing cross section = "), 1);
    EXPECT_EQ(count(main, " Total capture cross section = "), 1);
    EXPECT_EQ(count(main, " Total reaction cross section = "), 1);
    EXPECT_EQ(count(main, "\"Total"), 0) << "no resolution lines";
    for (const char* table : {"FOR021.DAT", "FOR022.DAT"}) EXPECT_EQ(file(p, table), "") << table;
}

TEST(Job1, ResolutionMinimumAngleAndTablesOfSixQuantities)
{
    const std::string answers = oxygen_lead("90")
                                    .job_type(1)
                                    .excitation()
                                    .results_system()
                                    .job1_resolution("2 10")
                                    .job1_minimum_angle("-5")
                                    .job1_names({"thet", "preac", "sigreac", "dsigcap", "yrast", "changer"})
                                    .keep_energy()
                                    .end();
    const Pair p = completed_and_replayed(answers);
    EXPECT_NE(p.rerun.find("\n   2.000  10.000     ! energy resolution and cutt-off   \n"
                           "   -5.000   !minimum scattering angle (- if from \n"
                           "yes    ! variable for printout             \n"
                           "thet        ! variable for printout             \n"),
              std::string::npos)
        << p.rerun;
    EXPECT_NE(p.rerun.find("\nno          ! variable for printout             \n"
                           "tab     !tab = table, no = no table        \n"),
              std::string::npos)
        << p.rerun;
    // Every chosen name is announced; preac has no table.
    for (const char* n : {"thet   ", "preac  ", "sigreac", "dsigcap", "yrast  ", "changer"})
        EXPECT_EQ(count(p.inter.out, std::string(" A table of ") + n + " will be stored in FOR0"), 1) << n;
    EXPECT_EQ(count(p.inter.out, " will be stored in FOR022.DAT" + std::string(24, ' ') + "\n"), 1);
    EXPECT_FALSE(p.files_inter.count("FOR022.DAT"));
    for (const char* t : {"FOR021.DAT", "FOR023.DAT", "FOR024.DAT", "FOR025.DAT", "FOR026.DAT"})
        EXPECT_TRUE(p.files_inter.count(t)) << t;

    // One row per trajectory in every table.
    const std::string& main = file(p, "FOR098.DAT");
    const int trajectories = count(main, "    Results for l = ");
    ASSERT_GT(trajectories, 5);
    const auto thet = rows(file(p, "FOR021.DAT"), 1);
    EXPECT_EQ(split_lines(file(p, "FOR021.DAT"))[0], "    r        l      Elastic scattering angle in  degrees");
    EXPECT_EQ(static_cast<int>(thet.size()), trajectories);
    EXPECT_EQ(static_cast<int>(rows(file(p, "FOR023.DAT"), 4).size()), trajectories);
    EXPECT_EQ(static_cast<int>(rows(file(p, "FOR026.DAT"), 2).size()), trajectories);

    // The energy ends at the first trajectory whose elastic angle is below
    // the minimum angle (rainbow angle - 5 degrees) on the branch where the
    // angle grows with the impact parameter.
    std::smatch m;
    const std::regex minimum(R"(for scattering angles larger than +([0-9.]+) degrees)");
    ASSERT_TRUE(std::regex_search(main, m, minimum));
    const double scatmin = std::stod(m[1]);
    const std::regex rainbow(R"( Coulomb rainbow angle = +([0-9.]+) degrees)");
    ASSERT_TRUE(std::regex_search(main, m, rainbow));
    EXPECT_NEAR(scatmin, std::stod(m[1]) - 5.0, 0.051);
    EXPECT_LT(thet.back()[2], scatmin);
    for (std::size_t k = 0; k + 1 < thet.size(); ++k) EXPECT_GE(thet[k][2], scatmin - 30.0) << k;

    // The yrast table: its rows against 34.7 l^2/224^(5/3) and that + 8.
    const auto yrast = rows(file(p, "FOR025.DAT"), 3);
    ASSERT_EQ(static_cast<int>(yrast.size()), trajectories);
    for (const auto& r : yrast) {
        const double y = 34.7 * r[0] * r[0] / std::pow(224.0, 5.0 / 3.0);
        EXPECT_NEAR(r[1], y, 1e-6);
        EXPECT_NEAR(r[2], y + 8.0, 1e-6);
        EXPECT_GT(r[3], 0.0);
    }

    // Totals with the resolution, and one summary record.
    EXPECT_EQ(count(main, " \"Total grazing cross section\" = "), 1);
    EXPECT_EQ(count(main, "       and with energy resolution(FWHM) =   2.00 MeV\n"), 1);
    EXPECT_EQ(count(main, "       and with energy resolution =   2.00 MeV\n"), 1);
    EXPECT_EQ(count(p.inter.out, "\n and with energy resolution =   2.00 MeV\n"), 1);
    EXPECT_EQ(summaries(file(p, "FOR012.DAT")).size(), 1u);
    EXPECT_EQ(count(main, "NaN") + count(main, "Infinity"), 0);
}

// Far above the barrier the search that places each trajectory's barrier at
// its energy halves its bracket many times at a fine accuracy: such jobs
// end normally, with every trajectory's barrier placed.
TEST(Job1, FineAccuraciesFarAboveTheBarrierPlaceEveryBarrier)
{
    struct Case {
        const char* ecm;
        const char* accuracy;
    };
    for (const Case& c : {Case {"600", "1e-6"}, Case {"1500", "1e-7"}}) {
        SCOPED_TRACE(std::string("E_cm = ") + c.ecm + " MeV, accuracy " + c.accuracy);
        e2e::Workdir w("fine_accuracy");
        const e2e::Result r = w.run(Script()
                                        .opening()
                                        .partners()
                                        .accuracy(c.accuracy)
                                        .no_output()
                                        .inelastic(1)
                                        .energy(c.ecm)
                                        .confirm()
                                        .job_type(1)
                                        .excitation()
                                        .results_system()
                                        .job1_resolution("0 0")
                                        .job1_no_names()
                                        .keep_energy()
                                        .end());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(count(r.out, "n.gt.30 in barrierpos_s"), 0);
        EXPECT_EQ(count(r.out, "Error in barrierpos"), 0);
        EXPECT_EQ(count(w.file("FOR098.DAT"), " Total reaction cross section = "), 1);
    }
}

TEST(Job1, ExcitationFunctionAddsOneSummaryRecordPerEnergyAndTablesHoldTheLast)
{
    const std::string answers = oxygen_lead("90")
                                    .job_type(1)
                                    .excitation("5 100")
                                    .allowed_time("100")
                                    .results_system()
                                    .job1_resolution("0 0")
                                    .job1_names({"yrast"})
                                    .end();
    const Pair p = completed_and_replayed(answers);
    const auto s = summaries(file(p, "FOR012.DAT"));
    ASSERT_EQ(s.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s[k].ecm, 90.0 + 5.0 * k);
    EXPECT_GT(s[2].sigtot, s[0].sigtot) << "the reaction cross section grows with the energy";
    EXPECT_EQ(count(p.inter.out, " You are calculating total cross sections\n"), 1) << "the dialogue once per run";
    EXPECT_EQ(count(p.inter.out, " A table of yrast   will be stored in FOR021.DAT"), 3);
    const std::string& table = file(p, "FOR021.DAT");
    EXPECT_EQ(count(table, "  Excitation energy of compound nucleus = "), 1) << "the last energy only";
    const std::string& main = file(p, "FOR098.DAT");
    const std::regex excitation(R"(Excitation energy of compound nucleus = +([0-9.]+) MeV)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(table, m, excitation));
    // E* = Q_fus + E_cm: 10 MeV above that of the first energy.
    std::smatch first;
    const std::regex fused(R"(Excitation energy of fused system \S+ +is +([0-9.]+) MeV)");
    ASSERT_TRUE(std::regex_search(main, first, fused)) << "the fused-system line of the first energy";
    EXPECT_NEAR(std::stod(m[1]), std::stod(first[1]) + 10.0, 0.011);
}

// FOR012.DAT's second column is E_cm minus the energy's nominal barrier,
// whichever trajectory ended the energy: job type 1 with a minimum angle ends
// its energies in the l steps, each of whose potentials takes a radius shift
// of its own, job type 2 ends them in the r steps of the unshifted potential.
// At E_lab/A = 5 MeV the energy's mean-field reduction is 1, that of the
// run's " Height of nominal Coulomb barrier" line; at 6 MeV/A it weakens the
// nuclear attraction and raises the energy's barrier a little.
TEST(Job1, SummaryRecordsCountFromTheEnergysNominalBarrierInJobTypesOneAndTwo)
{
    const std::string lead = Script().opening().partners().standard().no_output().inelastic(1).energy_per_nucleon("5");
    const std::string job1 = lead + Script()
                                        .job_type(1)
                                        .excitation("1 6")
                                        .allowed_time()
                                        .results_system()
                                        .job1_resolution("2 10")
                                        .job1_minimum_angle("-5")
                                        .job1_no_names()
                                        .end();
    const std::string job2 =
        lead + Script().job_type(2).excitation("1 6").allowed_time().results_system().line("0.01").line("no").end();
    // The second column of every record, as printed.
    const auto columns = [](const std::string& summary) {
        std::vector<std::string> out;
        for (const std::string& line : split_lines(summary)) out.push_back(line.substr(10, 10));
        return out;
    };
    e2e::Workdir w1("summary_barrier_job1"), w2("summary_barrier_job2");
    const e2e::Result r1 = w1.run(job1), r2 = w2.run(job2);
    ASSERT_EQ(r1.status, 0) << r1.err;
    ASSERT_EQ(r2.status, 0) << r2.err;
    const auto s = summaries(w1.file("FOR012.DAT"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(columns(w1.file("FOR012.DAT")), columns(w2.file("FOR012.DAT")));

    const std::regex nominal(R"( Height of nominal Coulomb barrier = +([0-9.]+) MeV)");
    std::smatch m;
    const std::string main = w1.file("FOR098.DAT");
    ASSERT_TRUE(std::regex_search(main, m, nominal));
    const double barrier = std::stod(m[1]); // printed to 0.01 MeV
    EXPECT_NEAR(s[0].above_barrier, s[0].ecm - barrier, 0.0051) << "E_lab/A = 5 MeV";
    EXPECT_LT(s[1].above_barrier, s[1].ecm - barrier + 0.005) << "E_lab/A = 6 MeV";
    EXPECT_GT(s[1].above_barrier, s[1].ecm - barrier - 0.2) << "E_lab/A = 6 MeV";
}

// The time limit of an excitation function is the user's, not a failure:
// the job ends after the first energy with a status of its own (3) and a
// line saying how far it got, also when replayed.  The least allowance, a
// hundredth of a minute, against fifty energies at the accuracy 1e-6, where
// the first energy takes some 0.3 s (the limit is 0.7 of the allowance over
// fifty energies: 8.4 ms for the first).
TEST(Job1, TimeLimitEndsTheExcitationFunctionWithAStatusOfItsOwn)
{
    const std::string answers = Script()
                                    .partners()
                                    .accuracy("1e-6")
                                    .no_output()
                                    .inelastic(1)
                                    .energy("90")
                                    .job_type(1)
                                    .excitation("1 139")
                                    .allowed_time("0.01")
                                    .results_system()
                                    .job1_resolution("0 0")
                                    .job1_no_names()
                                    .end();
    const Pair p = e2e::interactive_and_replay(answers);
    const std::string line = "velmora_9: stopped at the time limit you set: 1 energy of 50 done";
    EXPECT_EQ(p.inter.status, 3) << p.inter.err;
    EXPECT_EQ(p.inter.err, line + "\n");
    EXPECT_EQ(count(p.inter.out, " The job will presumably exceed the time alloted\n"), 1);
    EXPECT_EQ(summaries(file(p, "FOR012.DAT")).size(), 1u) << "the first energy is complete";
    EXPECT_EQ(p.replay.status, 3) << p.replay.err;
    EXPECT_EQ(p.replay.err, line + "\n") << "the clock stopped the job, not an answer";
}

// An allowance of 0, a negative one, one below a hundredth of a minute (the
// first energy alone would pass it and end the job) or one beyond a week is
// refused and asked again; each is recorded before its check, so that the
// replay refuses the same answers and reads the next record for the time,
// and both runs compute every energy.
TEST(Job1, AllowedTimesOutsideTheirRangeAreAskedAgainInTheReplayToo)
{
    const std::string refused = " The allowed time must lie from 0.01 to 10000 min. Try again\n";
    const Pair p = completed_and_replayed(oxygen_lead("90")
                                              .job_type(1)
                                              .excitation("5 95")
                                              .allowed_time("0")
                                              .allowed_time("-10")
                                              .allowed_time("0.001")
                                              .allowed_time("1e6")
                                              .allowed_time("30")
                                              .results_system()
                                              .job1_resolution("0 0")
                                              .job1_no_names()
                                              .end());
    EXPECT_EQ(count(p.inter.out, refused), 4) << p.inter.out;
    EXPECT_EQ(count(p.replay.out, refused), 4) << p.replay.out;
    EXPECT_EQ(count(p.rerun, "! Allowed time in min."), 5) << p.rerun;
    EXPECT_EQ(count(p.inter.out, " The job will presumably exceed the time alloted"), 0);
    EXPECT_EQ(summaries(file(p, "FOR012.DAT")).size(), 2u) << "90 and 95 MeV";
}

TEST(Job1, EveryEnergyOfAnExcitationFunctionPassesItsCaptureRegionAsASingleRunDoes)
{
    // Resolution 2 MeV above a 10 MeV loss, the minimum angle 5 degrees
    // below the rainbow angle, E_cm = 90, 95, 100 MeV: each energy measures
    // the angle from its own rainbow angle, so that it ends after its
    // capture region as a run of that energy alone does; the capture cross
    // section grows with the energy.
    const auto job1_resolved = [](const std::string& ecm, const std::string& excitation) {
        Script s = oxygen_lead(ecm).job_type(1).excitation(excitation);
        if (excitation != "0 0") s.allowed_time("100");
        return s.results_system().job1_resolution("2 10").job1_minimum_angle("-5").job1_no_names();
    };
    const Pair p = completed_and_replayed(job1_resolved("90", "5 100").end());
    const auto s = summaries(file(p, "FOR012.DAT"));
    ASSERT_EQ(s.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(s[k].ecm);
        if (k > 0) {
            EXPECT_GT(s[k].sigcapt, s[k - 1].sigcapt);
        }
        e2e::Workdir w("job1_single_energy");
        const std::string ecm = std::to_string(90 + 5 * k);
        const e2e::Result r = w.run(Script().opening() + job1_resolved(ecm, "0 0").keep_energy().end());
        ASSERT_EQ(r.status, 0) << r.err;
        const auto single = summaries(w.file("FOR012.DAT"));
        ASSERT_EQ(single.size(), 1u);
        EXPECT_EQ(single[0].ecm, s[k].ecm);
        EXPECT_NEAR(s[k].sigcapt, single[0].sigcapt, 1e-4 * single[0].sigcapt);
        EXPECT_NEAR(s[k].sig_reac, single[0].sig_reac, 1e-4 * single[0].sig_reac);
    }
}

// The capture of an energy does not depend on the minimum angle.  Near and
// below the barrier (16O + 208Pb, E_cm 72 to 80 MeV, 1 MeV above a 5 MeV
// loss) an angle measured 5 or 1 degrees from the rainbow ends the energy
// in its l steps (at 72 to 76 MeV, where the rainbow lies at 180 degrees,
// at the first trajectory, l = 2, whose capture probability is 0.51): the
// partial waves beyond add their capture all the same, and the capture
// cross section is that of a fixed angle of 1 degree and of the job without
// resolution (7.41, 45.03, 131.56, 235.91 and 341.21 mb), while the grazing
// sum keeps the cut.
TEST(Job1, CaptureOfAnEnergyDoesNotDependOnTheMinimumAngle)
{
    const auto excitation_function = [](const std::string& resolution, const std::string& angle) {
        Script s = oxygen_lead("72").job_type(1).excitation("2 80").allowed_time("100").results_system();
        s.job1_resolution(resolution);
        if (!angle.empty()) s.job1_minimum_angle(angle);
        return Script().opening() + s.job1_no_names().end();
    };
    e2e::Workdir plain_dir("job1_capture_plain");
    const e2e::Result plain_run = plain_dir.run(excitation_function("0 0", ""));
    ASSERT_EQ(plain_run.status, 0) << plain_run.err;
    const auto plain = summaries(plain_dir.file("FOR012.DAT"));
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_NEAR(plain[0].sigcapt, 7.4148, 1e-4);
    for (const char* angle : {"-5", "-1", "1"}) {
        SCOPED_TRACE(std::string("minimum angle ") + angle);
        e2e::Workdir w("job1_capture_angle");
        const e2e::Result r = w.run(excitation_function("1 5", angle));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto s = summaries(w.file("FOR012.DAT"));
        ASSERT_EQ(s.size(), plain.size());
        for (std::size_t k = 0; k < s.size(); ++k) {
            SCOPED_TRACE(s[k].ecm);
            EXPECT_NEAR(s[k].sigcapt, plain[k].sigcapt, 1e-4 * plain[k].sigcapt);
            EXPECT_NEAR(s[k].sigtot, s[k].sigcapt + s[k].sig_reac, 1e-4 * s[k].sigtot);
            EXPECT_LE(s[k].sig_reac, plain[k].sig_reac * (1.0 + 1e-4));
        }
        // The angle measured from the rainbow cuts the grazing sum at the
        // first trajectory below the barrier.
        if (std::string(angle) == "-5") {
            EXPECT_LT(s[1].sig_reac, 0.02 * plain[1].sig_reac);
        }
    }
}

TEST(Job1, TotalReactionCrossSectionNearTheGrazingDisc)
{
    // Without inelastic modes the total reaction cross section against the
    // sharp cut-off at the grazing angular momentum that lgraz_s prints,
    // 10 pi (l_gr + 1/2)^2/k^2 with k^2 = 2 mu E/(hbar^2/amu).  Transfer
    // adds reactions beyond l_gr, so the ratio is above 1: measured once at
    // 1.369 (l_gr = 35.37, 865 mb against 632 mb); the tolerance is
    // calibrated on it.
    e2e::Workdir w("job1_sanity");
    const e2e::Result r = w.run(Script().opening() + job1_plain("90", -1));
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    const std::regex grazing(R"( Grazing l-value = +([0-9.]+) hbar)");
    ASSERT_TRUE(std::regex_search(r.out, m, grazing));
    const double l_gr = std::stod(m[1]);
    const double hb2amu = 41.80260751476114; // hbar^2/amu [MeV fm^2]
    const double mu = 16.0 * 208.0 / 224.0;
    const double k2 = 2.0 * mu * 90.0 / hb2amu;
    const double disc = 10.0 * std::numbers::pi * (l_gr + 0.5) * (l_gr + 0.5) / k2;
    const auto s = summaries(w.file("FOR012.DAT"));
    ASSERT_EQ(s.size(), 1u);
    const double ratio = s[0].sigtot / disc;
    EXPECT_GT(ratio, 1.0) << "l_gr " << l_gr << ", disc " << disc << " mb, total " << s[0].sigtot << " mb";
    EXPECT_NEAR(ratio, 1.0, 0.45) << "l_gr " << l_gr << ", disc " << disc << " mb, total " << s[0].sigtot << " mb";
}

// Light systems reach, head on and above the barrier, the region far inside
// contact where the couplings of the deformed nuclei would carry the orbit
// into r = 0: such an orbit is captured there, and every energy from below
// the barrier to five times it ends as the user chose, for light systems as
// for heavier ones (0.9, 1.05, 2 and 5 times the nominal barrier printed by
// the program: 6.13, 20.38, 61.66 and 99.56 MeV).  The first two are the
// reports that ended in the integrator's failure.
TEST(Job1, LightAndHeavySystemsEndAtEveryEnergyUpToFiveTimesTheBarrier)
{
    struct Case {
        const char* partners;
        const char* accuracy; // none: the standard parameters
        const char* ecm;
        bool confirm;         // the energy is so high that the program asks again
        double barrier;       // nominal [MeV]
    };
    const Case cases[] = {
        {"6 12 6 12", nullptr, "6.44", false, 6.13},    {"2 4 82 208", "0.01", "61.1", true, 20.38},
        {"6 12 6 12", nullptr, "5.52", false, 6.13},    {"6 12 6 12", "0.01", "12.26", false, 6.13},
        {"6 12 6 12", nullptr, "30.65", false, 6.13},   {"2 4 82 208", nullptr, "18.34", false, 20.38},
        {"2 4 82 208", nullptr, "21.4", false, 20.38},  {"2 4 82 208", nullptr, "40.76", true, 20.38},
        {"2 4 82 208", nullptr, "101.9", true, 20.38},  {"8 16 62 144", nullptr, "55.49", false, 61.66},
        {"8 16 62 144", nullptr, "64.74", false, 61.66}, {"8 16 62 144", nullptr, "123.32", false, 61.66},
        {"8 16 62 144", nullptr, "308.3", true, 61.66}, {"20 40 40 90", nullptr, "89.6", false, 99.56},
        {"20 40 40 90", nullptr, "104.54", false, 99.56}, {"20 40 40 90", nullptr, "199.12", false, 99.56},
        {"20 40 40 90", nullptr, "497.8", true, 99.56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partners) + " at " + c.ecm + " MeV" + (c.accuracy ? std::string(", accuracy ") + c.accuracy : ""));
        Script answers = Script().opening().partners(c.partners);
        if (c.accuracy)
            answers.accuracy(c.accuracy);
        else
            answers.standard();
        answers.no_output().inelastic(1).energy(c.ecm);
        if (c.confirm) answers.confirm();
        answers.job_type(1).excitation().results_system().job1_resolution("0 0").job1_no_names().keep_energy().end();
        e2e::Workdir w("light");
        const e2e::Result r = w.run(answers);
        ASSERT_EQ(r.status, 0) << r.err << r.out.substr(r.out.size() > 1500 ? r.out.size() - 1500 : 0);
        EXPECT_EQ(r.err, "");
        const std::vector<Summary> s = summaries(w.file("FOR012.DAT"));
        ASSERT_EQ(s.size(), 1u);
        EXPECT_GE(s[0].sigcapt, -1e-19);
        EXPECT_LE(s[0].sigcapt, s[0].sigtot);
        // Above the barrier a good part of the reaction is capture.
        if (s[0].ecm > 1.04 * c.barrier) {
            EXPECT_GT(s[0].sigcapt, 0.3 * s[0].sigtot);
        }
    }
}

// Light systems through the barrier region in excitation functions of job
// type 1 without resolution, at the standard accuracy and at 1e-5 (12C +
// 12C from 14.75 to 27 MeV in steps of 0.25, 16O + 16O from 20 to 60 MeV in
// steps of 1, 12C + 16O from 16 to 40.5 MeV in steps of 0.5): every energy
// ends as the user chose, with a capture that joins its neighbours within
// 2.5 % of their mean (the second differences of these functions stay
// below 0.4 %, below 1.2 % where the first trajectory's probability stood
// for its whole strip).  Among them the energies whose stepping trajectory stayed
// captured until the barrier for scattering could no longer be placed and
// ended the job (12C + 12C at 21.25, 23.75 and 25 MeV; from 14.75 to 20 MeV
// at 1e-5, where partial waves are captured whole), whose capture barrier
// lay at the critical energy (16O + 16O at 46 MeV, 12C + 16O at 40.5 MeV
// and 1e-5) or whose barrier for scattering was placed in a potential
// without grazing quantities (12C + 16O at 19.5 and 20 MeV and 1e-5).
TEST(Job1, LightSystemsEndEveryEnergyOfTheirExcitationFunctions)
{
    struct Case {
        const char* partners;
        const char* accuracy; // none: the standard parameters
        const char* first;
        const char* step_and_end;
        std::size_t energies;
    };
    const Case cases[] = {
        {"6 12 6 12", nullptr, "14.75", "0.25 27", 50}, {"6 12 6 12", "1e-5", "14.75", "0.25 27", 50},
        {"8 16 8 16", nullptr, "20", "1 60", 41},       {"8 16 8 16", "1e-5", "20", "1 60", 41},
        {"6 12 8 16", "1e-5", "16", "0.5 40.5", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partners) + (c.accuracy ? std::string(", accuracy ") + c.accuracy : "") + " from " +
                     c.first);
        Script answers = Script().opening().partners(c.partners);
        if (c.accuracy)
            answers.accuracy(c.accuracy);
        else
            answers.standard();
        answers.no_output().inelastic(1).energy(c.first).job_type(1).excitation(c.step_and_end).allowed_time("100");
        answers.results_system().job1_resolution("0 0").job1_no_names().end();
        e2e::Workdir w("light_sweep");
        const e2e::Result r = w.run(answers);
        ASSERT_EQ(r.status, 0) << r.err << r.out.substr(r.out.size() > 1500 ? r.out.size() - 1500 : 0);
        EXPECT_EQ(r.err, "");
        const std::vector<Summary> s = summaries(w.file("FOR012.DAT"));
        ASSERT_EQ(s.size(), c.energies);
        for (std::size_t k = 0; k < s.size(); ++k) {
            SCOPED_TRACE(s[k].ecm);
            EXPECT_GT(s[k].sigcapt, 0.0);
            EXPECT_LE(s[k].sigcapt, s[k].sigtot);
            if (k > 0 && k + 1 < s.size()) {
                const double mean = 0.5 * (s[k - 1].sigcapt + s[k + 1].sigcapt);
                EXPECT_NEAR(s[k].sigcapt, mean, 0.025 * mean);
            }
        }
    }
}

// The last light pairs that stopped at valid answers, each in a short
// excitation function around the energy that stopped: every energy ends
// as the user chose, with a capture within 2 % of its neighbours' mean.
// 14N + 14N at 34 MeV ended in the integrator's hard failure at its first
// stepping trajectory (its deflection angle just below the barrier top of
// l = 20); 2H + 4He at 0.504 MeV and 2H + 2H at 0.22 MeV ended the
// preparation of the total cross sections with " Error in barrierpos_s
// -due-" (a barrier for scattering above every barrier a potential radius
// gives the capture l, and one that the first Newton step overshot).
TEST(Job1, LightPairsThatStoppedEndEveryEnergyWithACaptureThatJoinsItsNeighbours)
{
    struct Case {
        const char* partners;
        const char* first;
        const char* step_and_end;
        int preparations_moved; // " No barrier for scattering: preparation goes on at l = "
    };
    const Case cases[] = {
        {"7 14 7 14", "33.9", "0.1 34.1", 0},
        {"1 2 2 4", "0.5", "0.004 0.508", 3},
        {"1 2 1 2", "0.218", "0.002 0.222", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partners) + " from " + c.first);
        Script answers = Script().opening().partners(c.partners).standard().no_output().inelastic(1).energy(c.first);
        answers.job_type(1).excitation(c.step_and_end).allowed_time("10").results_system();
        answers.job1_resolution("0 0").job1_no_names().end();
        e2e::Workdir w("light_stopped");
        const e2e::Result r = w.run(answers);
        ASSERT_EQ(r.status, 0) << r.err << r.out.substr(r.out.size() > 1500 ? r.out.size() - 1500 : 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(count(r.out, " No barrier for scattering: preparation goes on at l = "), c.preparations_moved);
        const std::vector<Summary> s = summaries(w.file("FOR012.DAT"));
        ASSERT_EQ(s.size(), 3u);
        const double mean = 0.5 * (s[0].sigcapt + s[2].sigcapt);
        EXPECT_GT(s[1].sigcapt, 0.0);
        EXPECT_NEAR(s[1].sigcapt, mean, 0.02 * mean);
    }
}

// Where the edge of the full-capture disc rises by 2 from one energy to the
// next, the five partial waves of the first trajectory's strip move up by 2
// with it.  Across them the capture probability of a light system falls
// from 1 to nearly 0; counted each at its own probability, they give a
// capture that joins its neighbours within 2 % of their mean (10B + 10B at
// 25, 26 and 27 MeV, the edge at 10, 12 and 12; 14N + 14N at 21, 22 and
// 23 MeV, 10, 10 and 12; 12C + 12C at 29, 29.25 and 29.5 MeV, 12, 14 and
// 12), where the first trajectory's probability alone for the whole strip
// put the middle energy's capture 12 % below, 6 % above and 3 % below it.
TEST(Job1, CaptureOfLightSystemsJoinsItsNeighboursWhereTheFullCaptureDiscGrows)
{
    struct Case {
        const char* partners;
        const char* first;
        const char* step_and_end;
        std::vector<double> edges; // " Full capture for l <" of each energy
    };
    const Case cases[] = {
        {"5 10 5 10", "25", "1 27", {10.0, 12.0, 12.0}},
        {"7 14 7 14", "21", "1 23", {10.0, 10.0, 12.0}},
        {"6 12 6 12", "29", "0.25 29.5", {12.0, 14.0, 12.0}},
    };
    const std::regex disc_edge(R"(  Full capture for l < +([0-9.]+)\n)");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partners) + " from " + c.first + " MeV");
        Script answers = Script().opening().partners(c.partners).standard().no_output().inelastic(1).energy(c.first);
        answers.job_type(1).excitation(c.step_and_end).allowed_time("100");
        answers.results_system().job1_resolution("0 0").job1_no_names().end();
        e2e::Workdir w("light_disc_edge");
        const e2e::Result r = w.run(answers);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<double> edges;
        for (std::sregex_iterator m(r.out.begin(), r.out.end(), disc_edge), end; m != end; ++m)
            edges.push_back(std::stod((*m)[1]));
        EXPECT_EQ(edges, c.edges);
        const std::vector<Summary> s = summaries(w.file("FOR012.DAT"));
        ASSERT_EQ(s.size(), 3u);
        const double mean = 0.5 * (s[0].sigcapt + s[2].sigcapt);
        EXPECT_NEAR(s[1].sigcapt, mean, 0.02 * mean);
    }
}

TEST(Job1, SixUnreadableAnswersEndTheEnergyAndTheRunGoesOn)
{
    // The dialogue is given up: the energy ends without totals and the
    // new-energy question follows; the second energy (no longer the first
    // of the run) asks nothing and runs with the answers in force, no
    // resolution and no names.  The replay meets the six typed lines in the
    // rerun file and does the same.
    const std::string answers = oxygen_lead("90")
                                    .job_type(1)
                                    .excitation()
                                    .results_system()
                                    .line("a")
                                    .line("b")
                                    .line("c")
                                    .line("d")
                                    .line("e")
                                    .line("f")
                                    .change_energy()
                                    .energy("92")
                                    .keep_energy()
                                    .end();
    const Pair p = completed_and_replayed(answers);
    for (const std::string* out : {&p.inter.out, &p.replay.out}) {
        EXPECT_EQ(count(*out, " you must provide two numbers\n"), 6);
        EXPECT_EQ(count(*out, " You are calculating total cross sections\n"), 1);
        EXPECT_EQ(count(*out, " Total reaction cross section = "), 1);
    }
    const auto s = summaries(file(p, "FOR012.DAT"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].ecm, 92.0);
}

} // namespace
