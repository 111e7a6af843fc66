// What a run leaves in the shared state: energies, standard values after
// every parameter choice, the error count across runs, and the radius shift
// of an energy.
#include <cmath>

#include "job_fixture.hpp"
#include "dialogue/conventions.hpp"
#include "program/parameters.hpp"
#include "program/run.hpp"

namespace {

using job_fixture::FrameTest;
using job_fixture::SteppingClock;
using model::rec;
using test_support::Script;

TEST_F(FrameTest, LaboratoryEnergyGivesTheCentreOfMassEnergy)
{
    SteppingClock clock(0.001);
    ASSERT_EQ(job(Script().opening().partners().standard().no_output().inelastic(1).lab_energy("90").job0().end(), clock), 0);
    // Non-relativistic kinematics: E_cm = E_lab A_A / (A_a + A_A).
    EXPECT_NEAR(rec.ecm.ecm, 90.0 * 208.0 / 224.0, 1e-12);
    EXPECT_NEAR(rec.ecm.ecm, 83.5714, 5e-5);
    EXPECT_EQ(rec.iee.iee, 2);
    EXPECT_NEAR(program::run_vars().epslab, 90.0 / 16.0, 1e-12);
}

TEST_F(FrameTest, EveryParameterChoiceStartsFromStandardValues)
{
    SteppingClock clock(0.001);
    // Run 1 changes the Coulomb option, the giant-resonance switch, the
    // penetration correction, the shift, adiabaticity and populations; run 2
    // takes the standard parameters.
    const Script run1 = Script()
                            .partners()
                            .change({"C", "1", "G", "B", "0.5", "I", "0.2"})
                            .special_options("0.5", "yes")
                            .inelastic(1)
                            .energy("100")
                            .job0();
    ASSERT_EQ(job(Script().opening() + run1 + Script().new_run().run().end(), clock), 0);
    const auto& v = program::run_vars();
    EXPECT_EQ(v.icoul, 0);
    EXPECT_EQ(v.iqvalst, 0);
    EXPECT_EQ(v.scale_delta, 0.0);
    EXPECT_EQ(v.corr, 1.0);
    EXPECT_EQ(rec.leg.ipop, 0);
    EXPECT_EQ(rec.probc.adia, 1.0);
    EXPECT_EQ(rec.vdr.vdr, 0.0);
    EXPECT_EQ(rec.probc.jscale, 1.15);
}

TEST_F(FrameTest, WordAnswersDoNotResetTheErrorCount)
{
    SteppingClock clock(0.001);
    // An unreadable adiabaticity sends the dialogue back to the word question
    // of additional output; five such rounds and a sixth end the job, since
    // only an accepted number resets the count.
    Script answers = Script().opening().partners().standard();
    for (int k = 0; k < 5; ++k) answers.line("opt").line("slow");
    EXPECT_EQ(job(answers + Script().special_options("0.5", "no").inelastic(1).energy("100").job0().end(), clock), 0);
    EXPECT_EQ(dialogue::icheck(), 0);
    EXPECT_EQ(job(answers + Script().line("opt").line("slow"), clock), rt::exit_failed);
    EXPECT_EQ(test_support::count(terminal_, " your entry was not a number\n"), 5 + 6);
}

TEST_F(FrameTest, InelasticOptionIsLoweredWhenNoLowLyingDataExist)
{
    SteppingClock clock(0.001);
    ASSERT_EQ(job(Script().opening().partners("5 10 83 208").standard().no_output().inelastic(2).energy("60").job0().end(), clock), 0);
    EXPECT_EQ(rec.inel.inel, 0);
    ASSERT_EQ(job(Script().opening().partners("5 10 83 208").standard().no_output().inelastic(1).energy("60").job0().end(), clock), 0);
    EXPECT_EQ(rec.inel.inel, -1);
}

TEST_F(FrameTest, EachEnergyTakesTheRadiusShiftTheUserEntered)
{
    SteppingClock clock(0.001);
    ASSERT_EQ(job(Script().opening().partners().change({"I", "0.3"}).no_output().inelastic(1).energy("100"), clock), rt::exit_platform); // input ends
    EXPECT_EQ(rec.vdr.vdr, 0.3);
    EXPECT_EQ(program::run_vars().vdr0, 0.3);
}

} // namespace

namespace {

using job_fixture::FrameTest;
using job_fixture::SteppingClock;
using model::rec;
using test_support::count;
using test_support::Script;

TEST_F(FrameTest, SlashKeepsTheQValueOptionInUse)
{
    SteppingClock clock(0.001);
    // Q 3, then Q answered by "/" alone: the option in use (3) stays and is
    // accepted, so the next line is the menu letter N again.
    ASSERT_EQ(job(Script().opening().partners().change({"Q", "3", "Q", "/"}).no_output().inelastic(1).energy("100").job0().end(), clock), 0) << terminal_;
    EXPECT_EQ(program::run_vars().iopt, 3);
    EXPECT_EQ(count(terminal_, " your entry was not a number\n"), 0);
    EXPECT_EQ(count(rerun(), "    3" + dialogue::comment60("      ! Q-value option") + "\n"), 2) << rerun();
    EXPECT_EQ(count(main_output(), " Q-value average between options 1 and 2\n"), 1);
}

TEST_F(FrameTest, EnergyEntrySwitchesFormsAtTheAccuracy)
{
    SteppingClock clock(0.001);
    // E_cm equal to the accuracy asks for E_lab; E_lab -1 goes back to E_cm;
    // E_lab within the accuracy of 0 asks for E_lab/A; E_lab/A 0 goes back
    // to E_cm; E_lab/A 10 is taken without a warning.
    const Script energies =
        Script().energy("0.0001").line("-1").lab_energy("0.00005").line("0").energy_per_nucleon("10");
    const Script start = Script().opening().partners().standard().no_output().inelastic(1);
    ASSERT_EQ(job(start + energies + Script().job0().end(), clock), 0) << terminal_;
    EXPECT_EQ(count(terminal_, " Enter center of mass energy in MeV.\n"), 3);
    EXPECT_EQ(count(terminal_, " Enter laboratory bombarding energy in MeV.\n"), 3);
    EXPECT_EQ(count(terminal_, " Enter laboratory energy per nucleon in MeV.\n"), 2);
    EXPECT_EQ(count(terminal_, "Bombarding energy"), 0);
    EXPECT_EQ(rec.iee.iee, 3);
    // E_lab = 10 x 16 MeV, E_cm = E_lab x 208/224.
    EXPECT_NEAR(rec.elab.elab, 160.0, 1e-12);
    EXPECT_NEAR(rec.ecm.ecm, 160.0 * 208.0 / 224.0, 1e-12);
    // Every number is recorded before its test, the zeros as well.
    EXPECT_EQ(count(rerun(), "! Center of mass energy"), 3);
    EXPECT_EQ(count(rerun(), "! Laboratory energy"), 3);
    EXPECT_NE(rerun().find("   0.00010" + dialogue::comment60("      ! Center of mass energy") + "\n"), std::string::npos);
    EXPECT_NE(rerun().find("  10.00000" + dialogue::comment60("      ! laboratory energy per nucleon") + "\n"), std::string::npos);

    // 10.01 MeV per nucleon is too high: warning and confirmation.
    ASSERT_EQ(job(start + Script().energy_per_nucleon("10.01").confirm().job0().end(), clock), 0) << terminal_;
    EXPECT_EQ(count(terminal_, " Results may be unreliable: Bombarding energy too high!\n"), 1);
    EXPECT_EQ(count(terminal_, " Do you really want this? (yes or no)\n"), 1);
}

TEST_F(FrameTest, LetterERestartsTheRunAndTheStandardValuesReturn)
{
    SteppingClock clock(0.001);
    ASSERT_EQ(job(Script().opening().partners().change_and_exit({"I", "0.3"}).run().end(), clock), 0) << terminal_;
    EXPECT_EQ(count(terminal_, " Enter projectile charge and mass numbers"), 2);
    EXPECT_EQ(rec.vdr.vdr, 0.0);
    EXPECT_EQ(program::run_vars().vdr0, 0.0);
    EXPECT_EQ(main_output().find("Sum of nuclear radii in potential changed"), std::string::npos);
}


// The model parameters of a run, as the menu leaves them and as the next
// run's standard parameters restore them: every letter of the menu changes
// its values in run 1, and run 2 answers "s".  The standard values are the
// model's own (Q-values as the difference of Fermi levels, form-factor
// radius r_0 = 1.27 fm, level-density parameter A/8 per MeV, M_l factor 1.6,
// barrier-distribution divisor 1.15, delayed loss over delw = 0.5 around
// w0 = 1 collision times, 6 degrees of smoothing, accuracy 1e-4); the M_l
// factor is 1.6 times the entered correction.
TEST_F(FrameTest, TheMenuSetsEveryParameterAndTheNextRunRestoresTheStandardValues)
{
    struct Value {
        const char* name;
        double changed, standard;
        double (*now)();
    };
    const Value values[] = {
        {"accuracy", 5e-4, 1e-4, [] { return rec.vdr.accur; }},
        {"accuracy kept for the run", 5e-4, 1e-4, [] { return program::run_vars().accur0; }},
        {"Q-value option", 3, 2, [] { return double(program::run_vars().iopt); }},
        {"radius shift", 0.2, 0.0, [] { return program::run_vars().vdr_entered; }},
        {"r_0", 1.3, 1.27, [] { return rec.salt.r0; }},
        {"a_n", 9.0, 8.0, [] { return rec.salt.alevn; }},
        {"a_p", 10.0, 8.0, [] { return rec.salt.alevp; }},
        {"k_n", 1.1, 1.0, [] { return rec.salt.cckn; }},
        {"k_p", 0.9, 1.0, [] { return rec.salt.cckp; }},
        {"M_l correction", 1.25, 1.0, [] { return program::run_vars().camml; }},
        {"M_l factor", 1.6 * 1.25, 1.6, [] { return rec.salt.aml; }},
        {"ecutod", 2.0, 1.0, [] { return rec.selec.ecutod; }},
        {"pcut", 6.0, 5.0, [] { return rec.selec.pcut; }},
        {"delw", 0.4, 0.5, [] { return rec.scatang.delw; }},
        {"w0", 1.2, 1.0, [] { return rec.scatang.w0; }},
        {"deltet", 8.0, 6.0, [] { return rec.angdis.deltet; }},
        {"sc", 0.5, 0.0, [] { return program::run_vars().scale_delta; }},
        {"Coulomb option", program::coulomb_everywhere, program::coulomb_standard,
         [] { return double(program::run_vars().icoul); }},
        {"giant-resonance questions", 1, 0, [] { return double(program::run_vars().iqvalst); }},
        {"adiabaticity", 0.5, 1.0, [] { return rec.probc.adia; }},
        {"populations", 1, 0, [] { return double(rec.leg.ipop); }},
        {"barrier-distribution divisor", 1.15, 1.15, [] { return rec.probc.jscale; }},
    };
    SteppingClock clock(0.001);
    // Giant resonances asked for (G) with their standard answers; only
    // low-lying modes then take part.
    const Script run1 = Script()
                            .partners()
                            .change({"Q", "3", "I", "0.2", "R", "1.3", "D", "9 10", "F", "1.1 0.9", "1.25", "P", "2 6",
                                     "L", "0.4 1.2", "8", "A", "0.0005", "B", "0.5", "C", "1", "G"})
                            .special_options("0.5", "yes")
                            .inelastic(1)
                            .energy("100")
                            .job0();
    ASSERT_EQ(job(Script().opening() + run1 + Script().end(), clock), 0) << terminal_;
    for (const Value& x : values) EXPECT_NEAR(x.now(), x.changed, 1e-15) << "run 1: " << x.name;

    fresh_job();
    ASSERT_EQ(job(Script().opening() + run1 + Script().new_run().run().end(), clock), 0) << terminal_;
    for (const Value& x : values) EXPECT_NEAR(x.now(), x.standard, 1e-15) << "run 2: " << x.name;
}

} // namespace
