// What a run leaves in the shared state: energies, standard values after
// every parameter choice, the error count across runs, and the radius shift
// of an energy.
#include <cmath>

#include "job_fixture.hpp"
#include "program/dialogue.hpp"
#include "program/run.hpp"

namespace {

using job_fixture::FrameTest;
using job_fixture::SteppingClock;
using model::rec;

TEST_F(FrameTest, LaboratoryEnergyGivesTheCentreOfMassEnergy)
{
    SteppingClock clock(0.001);
    ASSERT_EQ(job("OK\n8 16 82 208\ns\nno\n1\n0\n90\nno\n", clock), 0);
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
    const std::string run1 = "8 16 82 208\nc\nC\n1\nG\nB\n0.5\nI\n0.2\nN\nopt\n0.5\nyes\n1\n100\n";
    ASSERT_EQ(job("OK\n" + run1 + "yes\n" + test_script::quit_run() + "no\n", clock), 0);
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
    std::string answers = "OK\n8 16 82 208\ns\n";
    for (int k = 0; k < 5; ++k) answers += "opt\nslow\n";
    EXPECT_EQ(job(answers + "opt\n0.5\nno\n1\n100\nno\n", clock), 0);
    EXPECT_EQ(program::icheck(), 0);
    EXPECT_EQ(job(answers + "opt\nslow\n", clock), rt::exit_failed);
    EXPECT_EQ(test_script::count(terminal_, " your entry was not a number\n"), 5 + 6);
}

TEST_F(FrameTest, InelasticOptionIsLoweredWhenNoLowLyingDataExist)
{
    SteppingClock clock(0.001);
    ASSERT_EQ(job("OK\n5 10 83 208\ns\nno\n2\n60\nno\n", clock), 0);
    EXPECT_EQ(rec.inel.inel, 0);
    ASSERT_EQ(job("OK\n5 10 83 208\ns\nno\n1\n60\nno\n", clock), 0);
    EXPECT_EQ(rec.inel.inel, -1);
}

TEST_F(FrameTest, EachEnergyTakesTheRadiusShiftTheUserEntered)
{
    SteppingClock clock(0.001);
    ASSERT_EQ(job("OK\n8 16 82 208\nc\nI\n0.3\nN\nno\n1\n100\n", clock), rt::exit_platform); // input ends
    EXPECT_EQ(rec.vdr.vdr, 0.3);
    EXPECT_EQ(program::run_vars().vdr0, 0.3);
}

} // namespace
