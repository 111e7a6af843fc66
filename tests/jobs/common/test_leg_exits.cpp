// How the job ends when a job-type routine ends it, through the dispatch
// point of the stepping loop: status 1, a program stop after its line and a
// hard failure of the ODE integrator end the job with exit status 1; an
// ending the routine chooses (EndJob with status 0) ends it with 0 through
// the end block; a dialogue given up (status returned unchanged, 0) ends
// only the energy, and the run goes on.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "dialogue/conventions.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "numlib/ode.hpp"
#include "program/job_fixture.hpp"
#include "runtime/format.hpp"
#include "runtime/stop.hpp"

namespace {

using job_fixture::FrameTest;
using job_fixture::SteppingClock;
using test_support::count;
using test_support::Script;

void fatal(int, int& status) { status = jobs::leg_fatal; }

void stops(int, int&)
{
    rt::say(" Error in dxphidw1 in scatangleavx_s");
    rt::stop(rt::exit_failed);
}

void integrator_fails(int, int&)
{
    double x = 0.0, tol = -1.0; // no tolerance: the integrator refuses
    double y[1] = {1.0}, w[nag::d02bbf_work_per_equation] = {};
    int ifail = nag::hard;
    const auto still = [](double, const double*, double* f) { f[0] = 0.0; };
    const auto no_output = [](double& xsol, const double*) { xsol += 100.0; };
    nag::d02bbf(x, 1.0, 1, std::span<double>(y), tol, nag::d02bbf_mixed, still, no_output, std::span<double>(w),
                ifail);
}

void user_ends(int, int&) { throw dialogue::EndJob {rt::exit_chosen}; }

void gives_up(int, int&) {} // status unchanged (0)

struct ExitCase {
    const char* what;
    jobs::LegRoutine routine;
    int status;
    const char* line;  // the last terminal line before the end, or none
    bool end_block;    // the end block ran (its dashes on the main output)
};

class LegExits : public FrameTest {};

TEST_F(LegExits, DispatchPointEndsTheJobAsTheRoutineSays)
{
    const std::string dashes = std::string(51, '-');
    const ExitCase cases[] = {
        {"status 1", &fatal, rt::exit_failed, nullptr, true},
        {"stop after its line", &stops, rt::exit_failed, " Error in dxphidw1 in scatangleavx_s", false},
        {"hard integrator failure", &integrator_fails, rt::exit_failed, " ** NAG hard failure - execution terminated",
         false},
        {"ending chosen by the routine", &user_ends, rt::exit_chosen, nullptr, true},
        {"dialogue given up", &gives_up, rt::exit_chosen, nullptr, true},
    };
    const std::string answers = Script().opening().partners().standard().no_output().inelastic().energy()
                                    .job_type(1).excitation().results_system().keep_energy().end();
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const jobs::LegRoutine previous = jobs::set_leg_routine(1, c.routine);
        SteppingClock clock(0.001);
        terminal_.clear();
        const int status = job(answers, clock);
        jobs::set_leg_routine(1, previous);
        EXPECT_EQ(status, c.status);
        if (c.line) {
            EXPECT_NE(terminal_.find(std::string(c.line) + "\n"), std::string::npos);
        }
        EXPECT_EQ(count(main_output(), dashes), c.end_block ? 1 : 0);
        // Only a given-up dialogue lets the run go on to the energy question.
        EXPECT_EQ(count(rerun(), "no       ! New energy"), c.routine == &gives_up ? 1 : 0) << rerun();
        model::reset_job();
        rt::reset_units();
    }
}

} // namespace
