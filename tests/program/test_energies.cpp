// The energies of a run at function level: the energy regime with the
// grazing values, the excitation-function questions and checks of the job
// types that follow trajectories, the energy stepping with its time limit,
// and what the capture point of a run without inelastic modes depends on.
#include <cmath>
#include <limits>
#include <vector>

#include "dialogue/conventions.hpp"
#include "job_fixture.hpp"
#include "model/job.hpp"
#include "physics/constants.hpp"
#include "physics/turning.hpp"
#include "program/excitation.hpp"
#include "program/per_energy.hpp"
#include "program/run.hpp"

namespace {

using job_fixture::FrameTest;
using job_fixture::SteppingClock;
using model::rec;
using test_support::count;
using test_support::Script;
using test_support::read_file;

constexpr double none = std::numeric_limits<double>::quiet_NaN(); // no reference value

// 16O + 208Pb at E_cm with the standard parameters, the potential constants
// and the barrier and critical point of that energy.
void oxygen_on_lead(double ecm, double accuracy = 1e-4)
{
    model::reset_job();
    rec.za = {8.0, 16.0, 82.0, 208.0};
    rec.iza = {8, 16, 82, 208};
    rec.vdr.accur = accuracy;
    program::run_vars().accur0 = accuracy;
    rec.ecm.ecm = ecm;
    rec.leg.ecm0 = ecm;
    physics::constant_s();
    auto& v = program::run_vars();
    int status = physics::constants_current;
    physics::ebar_s(rec.capt.ebar, rec.capt.rbar, status);
    ASSERT_EQ(status, physics::ebar_found);
    status = physics::constants_current;
    physics::ecrit_s(v.ecr, v.alc, v.rcrit, status);
    ASSERT_EQ(status, physics::ecrit_found);
}

struct RegimeCase {
    double ecm, vb, ecrit; // E_cm, s-wave barrier, critical energy [MeV]
    int regime;
    double l_graz, r_graz; // [hbar], [fm]
};

class Regimes : public FrameTest, public ::testing::WithParamInterface<RegimeCase> {};

// Reference values computed with the potential of each energy (its own
// reduction factor), radius shift 0, accuracy 1e-4.
TEST_P(Regimes, EnergySortedWithItsGrazingValues)
{
    const RegimeCase& c = GetParam();
    oxygen_on_lead(c.ecm);
    rt::capture_stdout(&terminal_);
    program::grazing_and_regime();
    rt::capture_stdout(nullptr);
    const auto& v = program::run_vars();
    const auto expect_near = [&](double value, double reference) {
        if (!std::isnan(reference)) {
            EXPECT_NEAR(value, reference, 1e-3) << "E_cm = " << c.ecm;
        }
    };
    expect_near(rec.capt.ebar, c.vb);
    expect_near(v.ecr, c.ecrit);
    EXPECT_EQ(rec.leg.ireg, c.regime) << "E_cm = " << c.ecm;
    expect_near(rec.trans.l_graz, c.l_graz);
    expect_near(rec.trans.r_graz, c.r_graz);
    if (c.regime == program::regime_below_barrier) {
        EXPECT_EQ(rec.trans.l_graz, 0.0);
        EXPECT_EQ(rec.leg.thrain, 180.0);
        EXPECT_GT(rec.trans.rturn, rec.capt.rbar) << "the central turning point lies outside the barrier";
    }
    if (c.regime == program::regime_above_critical) {
        EXPECT_EQ(rec.trans.r_graz, rec.parm.rsum);
    }
}

INSTANTIATE_TEST_SUITE_P(OxygenOnLead, Regimes,
                         ::testing::Values(RegimeCase {90.0, 76.548, 140.639, 1, 35.374, 11.3087},
                                           RegimeCase {76.0, 76.510, none, 2, none, none},
                                           RegimeCase {77.0, none, none, 1, none, none},
                                           RegimeCase {140.0, none, 138.132, 3, none, none}));

TEST_F(FrameTest, EnergyAtThePotentialOfContactIsTheFifthRegime)
{
    // 208Pb + 208Pb has no s-wave barrier; at E_cm equal to the potential at
    // the sum of radii the nuclei touch with l = 0.
    model::reset_job();
    rec.za = {82.0, 208.0, 82.0, 208.0};
    rec.iza = {82, 208, 82, 208};
    rec.vdr.accur = 1e-4;
    rec.ecm.ecm = 620.0;
    physics::constant_s();
    int status = physics::constants_current;
    physics::ebar_s(rec.capt.ebar, rec.capt.rbar, status);
    ASSERT_EQ(status, physics::ebar_no_barrier);
    rec.ecm.ecm = rec.capt.ebar; // the potential at R of this reduction factor
    rt::capture_stdout(&terminal_);
    program::grazing_and_regime();
    rt::capture_stdout(nullptr);
    EXPECT_EQ(rec.leg.ireg, program::regime_at_potential) << terminal_;
    EXPECT_EQ(rec.trans.l_graz, 0.0);
    EXPECT_NEAR(program::run_vars().potr0, rec.capt.ebar, 1e-9);
    EXPECT_NEAR(rec.trans.rturn, rec.parm.rsum, 1e-3) << "E = U(R): the turning point of l = 0 is R";
    EXPECT_NE(terminal_.find(" No barrier\n Turning point = "), std::string::npos) << terminal_;
}

// ---- excitation functions ------------------------------------------------------

struct CountCase {
    double e0, e_end, de;
    int energies;
};

class EnergyCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(EnergyCount, FromStartToEndInclusive)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(program::energy_count(c.e0, c.e_end, c.de), c.energies)
        << c.e0 << " to " << c.e_end << " in steps of " << c.de;
}

INSTANTIATE_TEST_SUITE_P(Steps, EnergyCount,
                         ::testing::Values(CountCase {100, 120, 5, 5}, CountCase {100, 118, 5, 4},
                                           CountCase {100, 80, -5, 5}, CountCase {100, 124.5, 0.5, 50},
                                           CountCase {100, 125, 0.5, 51}, CountCase {100, 1e12, 1e-3, 1000000000}));

// The energies an excitation function passes, by stepping from E_0.
std::vector<double> stepped_energies(double e0, double de, double e_end, int jobtype = 0)
{
    rec.ecm.ecm = e0;
    rec.leg.ecm0 = e0;
    rec.leg.dele = de;
    program::main_state().ecmm = e_end;
    std::vector<double> e {e0};
    while (program::next_energy(jobtype)) e.push_back(rec.ecm.ecm);
    return e;
}

TEST_F(FrameTest, SteppingEndsWhenTheEndEnergyIsPassed)
{
    oxygen_on_lead(100.0);
    SteppingClock clock(0.001);
    rt::set_clock(&clock);
    rt::capture_stdout(&terminal_);
    EXPECT_EQ(stepped_energies(100, 5, 120), (std::vector<double> {100, 105, 110, 115, 120}));
    EXPECT_EQ(stepped_energies(100, 5, 118), (std::vector<double> {100, 105, 110, 115}));
    EXPECT_EQ(stepped_energies(100, -5, 80), (std::vector<double> {100, 95, 90, 85, 80}));
    // A step pointing away from the end: the first step already passes it.
    EXPECT_EQ(stepped_energies(100, -5, 120), (std::vector<double> {100}));
    rt::capture_stdout(nullptr);
    // The energies follow the step, also the one past the end (95 MeV):
    // E_lab = E_cm (A_a + A_A)/A_A, E_lab/A_a.
    EXPECT_NEAR(rec.elab.elab, 95.0 * 224.0 / 208.0, 1e-12);
    EXPECT_NEAR(program::run_vars().epslab, 95.0 * 224.0 / 208.0 / 16.0, 1e-12);
    EXPECT_EQ(count(terminal_, "\n E_cm =  105.0 Mev\n E_lab =  113.1  MeV\n"), 2);
}

// The excitation-function questions for a job type with interactive answers;
// returns the rerun file.
std::string ask(int jobtype, const std::string& answers, std::string& terminal)
{
    rec.capt.runmode = "inter";
    rec.capt.iread = rt::unit_stdin;
    rec.iee.iee = 1;
    rt::set_stdin_text(answers);
    rt::capture_stdout(&terminal);
    program::excitation_questions(jobtype);
    rt::capture_stdout(nullptr);
    rt::close(model::unit_rerun);
    return job_fixture::read_file("FOR010.DAT");
}

TEST_F(FrameTest, TrajectoryJobsBoundTheNumberOfEnergiesAndAskForTheTime)
{
    oxygen_on_lead(100.0);
    // 51 energies, then a step away from the end, then 50 energies.
    const std::string rerun = ask(1, "0.5 125\n-5 120\n0.5 124.5\n10\n", terminal_);
    EXPECT_EQ(count(terminal_, " Too many steps!\n"), 1);
    EXPECT_EQ(count(terminal_, " Try again\n"), 1);
    EXPECT_EQ(count(terminal_, " Indicate the maximum CPU time you allow (timemax) in minutes\n"), 1);
    EXPECT_EQ(rec.leg.dele, 0.5);
    EXPECT_EQ(program::main_state().ecmm, 124.5);
    EXPECT_EQ(program::run_vars().neestim, 50);
    EXPECT_EQ(program::run_vars().timemax, 10.0);
    EXPECT_NE(rerun.find("   0.5000 124.5000" + dialogue::comment60("      ! Step in E_cm and maximum(or minimum)")),
              std::string::npos)
        << rerun;
    EXPECT_NE(rerun.find(" 10.00" + dialogue::comment60("      ! Allowed time in min. Delete line if Step is 0.")),
              std::string::npos)
        << rerun;
}

// The allowance lies from a hundredth of a minute to 10000 min: 0, a
// negative value, less than the least and more than the most (NaN cannot
// be typed) are refused with one line each and asked again; every answer is
// recorded before its check, the refused ones too, so that a replay meets
// them in the same order.
TEST_F(FrameTest, AllowedTimeOutsideItsRangeIsAskedAgain)
{
    oxygen_on_lead(100.0);
    const std::string rerun = ask(2, "5 120\n0\n-5\n0.004\n10000.5\n1e300\n0.01\n", terminal_);
    EXPECT_EQ(count(terminal_, " The allowed time must lie from 0.01 to 10000 min. Try again\n"), 5) << terminal_;
    EXPECT_EQ(count(terminal_, " Indicate the maximum CPU time you allow (timemax) in minutes\n"), 6);
    EXPECT_EQ(program::run_vars().timemax, 0.01);
    std::string order;
    for (const char* t : {"  0.00", " -5.00", "0.004", "10000.5", "1e+300", "  0.01"}) {
        const std::size_t at = rerun.find(std::string("\n") + t + dialogue::comment60("      ! Allowed time in min. Delete line if Step is 0."));
        order += at == std::string::npos ? "-" : "+";
    }
    EXPECT_EQ(order, "++++++") << rerun;
    for (const char* t : {"10000\n", "30\n"}) {
        oxygen_on_lead(100.0);
        terminal_.clear();
        ask(2, std::string("5 120\n") + t, terminal_);
        EXPECT_EQ(program::run_vars().timemax, std::stod(t));
        EXPECT_EQ(count(terminal_, "Try again"), 0) << t;
    }
}

TEST_F(FrameTest, JobTypeZeroNeitherBoundsNorAsksForTime)
{
    oxygen_on_lead(100.0);
    ask(0, "0.5 125\n", terminal_);
    EXPECT_EQ(count(terminal_, " Too many steps!"), 0);
    EXPECT_EQ(count(terminal_, "timemax"), 0);
    EXPECT_EQ(rec.leg.dele, 0.5);
}

TEST_F(FrameTest, StepBelowTheAccuracyIsNoExcitationFunction)
{
    for (const int jobtype : {0, 2}) {
        oxygen_on_lead(100.0);
        const std::string rerun = ask(jobtype, "0.00004 200\n", terminal_);
        EXPECT_EQ(rec.leg.dele, 0.0) << "job type " << jobtype;
        EXPECT_EQ(program::main_state().ecmm, 200.0) << "the end energy stays as typed";
        // The record keeps the typed step, which 2f9.4 would print as 0.0000.
        EXPECT_NE(rerun.find("4e-05 200" + dialogue::comment60("      ! Step in E_cm and maximum(or minimum)")),
                  std::string::npos)
            << rerun;
        const std::string no_time = "    " + dialogue::comment60("    !If you change to Step.ne.0 enter maxtime(min) here");
        EXPECT_EQ(count(rerun, no_time), jobtype == 0 ? 0 : 1) << rerun;
    }
}

TEST_F(FrameTest, LaboratoryStepsAreConvertedToTheCentreOfMass)
{
    oxygen_on_lead(100.0);
    rec.iee.iee = 2;
    rec.capt.runmode = "inter";
    rec.capt.iread = rt::unit_stdin;
    rt::set_stdin_text("13 130\n");
    rt::capture_stdout(&terminal_);
    program::excitation_questions(0);
    rt::capture_stdout(nullptr);
    EXPECT_NEAR(rec.leg.dele, 13.0 * 208.0 / 224.0, 1e-12);
    EXPECT_NEAR(program::main_state().ecmm, 130.0 * 208.0 / 224.0, 1e-12);
    EXPECT_NE(terminal_.find("  Enter step in laboratory energy decm>0 and Elab_max,"), std::string::npos);
}

TEST_F(FrameTest, AllowedTimesThatWouldNotReadBackAreRecordedInFull)
{
    for (const char* t : {"1000", "0.004"}) {
        oxygen_on_lead(100.0);
        // (0.004 is refused and asked again: 10 answers it.)
        const std::string rerun = ask(3, std::string("5 120\n") + t + "\n10\n", terminal_);
        EXPECT_NE(rerun.find(std::string("\n") + t + dialogue::comment60("      ! Allowed time in min. Delete line if Step is 0.")),
                  std::string::npos)
            << rerun;
    }
}

TEST_F(FrameTest, TimeLimitEndsTheJobAfterTheFirstEnergy)
{
    // First energy done 30 s after the start of the run, 10 energies:
    // estimate 5 min.  An allowance of 7 min (0.7 of it is 4.9) ends the
    // job, with a status of its own and a line saying so, not as a
    // failure; 8 min goes on.
    for (const double allowed : {7.0, 8.0}) {
        oxygen_on_lead(100.0);
        SteppingClock clock(30.0);
        rt::set_clock(&clock);
        program::main_state().tstart = rt::clock().cpu_seconds(); // 0 s
        auto& v = program::run_vars();
        v.neestim = 10;
        v.nestep = 1; // the first energy is done
        v.timemax = allowed;
        rec.leg.dele = 5.0;
        program::main_state().ecmm = 145.0;
        terminal_.clear();
        rt::capture_stdout(&terminal_);
        bool ended = false;
        try {
            EXPECT_TRUE(program::next_energy(4));
        } catch (const dialogue::EndJob& e) {
            ended = true;
            EXPECT_EQ(e.status, rt::exit_time_limit);
            EXPECT_EQ(e.reason, "velmora_9: stopped at the time limit you set: 1 energy of 10 done");
        }
        rt::capture_stdout(nullptr);
        EXPECT_EQ(ended, allowed < 7.5) << "allowed " << allowed << " min";
        EXPECT_NE(terminal_.find(" Estimated time for job =    5.0 min\n"), std::string::npos) << terminal_;
        EXPECT_EQ(count(terminal_, " The job will presumably exceed the time alloted\n"), ended ? 1 : 0);
        // Later energies are not checked again.
        if (!ended) {
            EXPECT_TRUE(program::next_energy(4));
        }
        EXPECT_EQ(count(terminal_, "Estimated time"), 1);
        rt::set_clock(nullptr);
    }
}

// ---- the capture point without inelastic modes -----------------------------------

TEST_F(FrameTest, RunWithoutInelasticModesDoesNotDependOnEarlierRuns)
{
    SteppingClock clock(0.001);
    const Script run_without = Script().partners().standard().no_output().inelastic(-1).energy("80").job0();
    ASSERT_EQ(job(Script().opening() + run_without + Script().end(), clock), 0) << terminal_;
    const auto fresh = rec.probbar;
    ASSERT_EQ(job(Script().opening().run().new_run() + run_without + Script().end(), clock), 0) << terminal_;
    for (int n = 1; n <= model::n_barrier; ++n) {
        EXPECT_EQ(rec.probbar.bshift(n), fresh.bshift(n)) << n;
        EXPECT_EQ(rec.probbar.bdens(n), fresh.bdens(n)) << n;
    }
    // Without modes the capture point is the grazing point of the energy.
    EXPECT_EQ(rec.leg3.l_capt, rec.trans.l_graz);
    EXPECT_EQ(rec.probc.icapm, program::capture_at_lcapt);
    EXPECT_EQ(rec.probc.ecapt, 80.0);
}

TEST_F(FrameTest, PrintoutNamesEndAtNoOrAtTheTwentiethName)
{
    SteppingClock clock(0.001);
    const Script start = Script().opening().partners().standard().additional_output().inelastic(1).energy("80").barrier_table();
    // "no" first: the count stays 1, naming no quantity.
    ASSERT_EQ(job(start + Script().printout().job0().end(), clock), 0) << terminal_;
    EXPECT_EQ(rec.leg.iout, 1);
    EXPECT_EQ(program::run_vars().outgen[0], "no");
    // Twenty names end the list: the next answer is the job type.
    Script twenty = start;
    for (int k = 0; k < 20; ++k) twenty.line(k % 2 ? "qs" : "ej");
    ASSERT_EQ(job(twenty.job0().end(), clock), 0) << terminal_;
    EXPECT_EQ(rec.leg.iout, 20);
    EXPECT_EQ(program::run_vars().outgen[19], "qs");
    EXPECT_EQ(count(terminal_, " wrong spelling"), 0);
}

TEST_F(FrameTest, EveryEnergyEndsWithTheUsersAccuracyAndRadiusShift)
{
    // The rainbow search, the capture search and the barrier distribution
    // get their own accuracy and the barrier distribution its own shift;
    // each energy of an excitation function ends with the user's values.
    SteppingClock clock(0.001);
    const Script run = Script()
                           .opening()
                           .partners()
                           .change({"I", "0.3", "A", "0.01"})
                           .no_output()
                           .inelastic(1)
                           .energy("80")
                           .job_type(0)
                           .excitation("5 85")
                           .end();
    ASSERT_EQ(job(run, clock), 0) << terminal_;
    EXPECT_EQ(rec.vdr.accur, 0.01);
    EXPECT_EQ(rec.vdr.vdr, 0.3);
    EXPECT_EQ(program::run_vars().vdr0, 0.3);
    EXPECT_EQ(count(main_output(), " Sum of nuclear radii in potential changed by  0.30 fm\n"), 1);
}

TEST_F(FrameTest, FusedSystemIsThatOfTheCurrentRun)
{
    // 416 is in neither mass table: no fusion Q-value, so no fused system:
    // no lines, no name, an excitation energy and a proton barrier of 0 (not
    // E_cm, nor the values of the run before), and a yrast table at rest.
    SteppingClock clock(0.001);
    const Script lead = Script().partners("82 208 82 208").standard().no_output().inelastic(1).energy("700").job0();
    ASSERT_EQ(job(Script().opening().run().new_run() + lead + Script().end(), clock), 0) << terminal_;
    EXPECT_EQ(rec.mml.qfus, 0.0);
    EXPECT_EQ(rec.leg1.e_ex, 0.0);
    EXPECT_EQ(program::run_vars().elmc, "");
    EXPECT_EQ(program::run_vars().thbarp, 0.0);
    EXPECT_EQ(count(main_output(), "  Excitation energy of fused system "), 1) << "printed in the first run only";
    const std::string capture = read_file(dir_ / "FOR089.DAT");
    EXPECT_EQ(count(capture, " Excitation energy etc. in fused system      \n"), 1) << capture;
    EXPECT_EQ(count(capture, "\n  0.00  "), 1) << capture;
    EXPECT_EQ(count(capture, "\n700.00"), 0) << capture;
    // The second yrast table: 31 lines at l = 0, E_yrast = 0, with S_n and
    // the barrier of a system without mass (both 0).
    const std::string yrast = read_file(dir_ / "FOR088.DAT");
    const std::string rest = "      0.00      0.00      0.00      0.00\n";
    EXPECT_EQ(count(yrast, rest), 31) << yrast;
}

TEST_F(FrameTest, YrastTableOfAFusedSystemWithoutExcitationEnergyStaysAtRest)
{
    // E_cm = 40 MeV lies below -Q_fus = 46.5 MeV: no angular momentum is
    // reached, and the table says so instead of printing undefined numbers.
    SteppingClock clock(0.001);
    const Script low =
        Script().opening().partners().standard().no_output().inelastic(1).energy("40").confirm().job0().end();
    ASSERT_EQ(job(low, clock), 0) << terminal_;
    ASSERT_LT(rec.leg1.e_ex, 0.0);
    const std::string yrast = read_file(dir_ / "FOR088.DAT");
    EXPECT_EQ(count(yrast, "\n      0.00      0.00"), 31) << yrast;
    EXPECT_EQ(yrast.find("NaN"), std::string::npos);
}

} // namespace
