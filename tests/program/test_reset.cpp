// The one job reset puts every piece of kept state back to its start: the
// shared records, the units' files, the run variables, the main state and
// the unreadable-answer count, and state registered by any layer.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogue/conventions.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "program/run.hpp"
#include "program/velmora.hpp"
#include "runtime/io.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

// State of a later layer, registered through job_state.
struct LaterState {
    double energy {2.5}; // [MeV]
    int steps {0};
};

TEST(JobReset, EveryKeptStateReturnsToItsStart)
{
    test_support::ScratchDir dir("reset");
    dir.enter();
    model::reset_job();
    rt::reset_units();

    model::rec.ecm.ecm = 100.0;
    model::rec.capt.runmode = "inter";
    program::run_vars().iopt = 4;
    program::run_vars().epslab = 6.0;
    program::main_state().out = "yes";
    program::main_state().tinit = 3.0;
    dialogue::icheck() = 5;
    model::job_state<LaterState>().energy = 7.0;
    model::job_state<LaterState>().steps = 3;
    rt::map_unit_file(97, "renamed.dat");
    rt::write(97, "(a)", {"kept"});
    ASSERT_TRUE(rt::is_open(97));

    model::reset_job();

    EXPECT_EQ(model::rec.ecm.ecm, 0.0);
    EXPECT_FALSE(model::interactive_mode());
    EXPECT_EQ(program::run_vars().iopt, program::RunVars {}.iopt);
    EXPECT_EQ(program::run_vars().epslab, 0.0);
    EXPECT_EQ(program::main_state().out, "   ");
    EXPECT_EQ(program::main_state().tinit, 0.0);
    EXPECT_EQ(dialogue::icheck(), 0);
    EXPECT_EQ(model::job_state<LaterState>().energy, 2.5);
    EXPECT_EQ(model::job_state<LaterState>().steps, 0);
    EXPECT_FALSE(rt::is_open(97));
    EXPECT_EQ(rt::default_file_name(97), "FOR097.DAT") << "the mapping is forgotten";
    EXPECT_EQ(test_support::read_file(dir.path() / "renamed.dat"), "kept\n") << "the file was closed whole";
    rt::reset_units();
}

} // namespace
