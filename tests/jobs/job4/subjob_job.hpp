// Whole jobs of job type 4 with one sub-job installed (job_fixture::FrameTest
// with the driver and sub-job K's routine for the life of the test).
#pragma once

#include <filesystem>
#include <string>

#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job4/leg4.hpp"
#include "program/job_fixture.hpp"
#include "support/script.hpp"

namespace leg4_test {

template <int K, jobs::LegRoutine Routine>
class SubjobJob : public job_fixture::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        previous_leg_ = jobs::set_leg_routine(4, &jobs::leg4_s);
        previous_ = jobs::set_subjob_routine(K, Routine);
    }
    void TearDown() override
    {
        jobs::set_subjob_routine(K, previous_);
        jobs::set_leg_routine(4, previous_leg_);
        FrameTest::TearDown();
    }
    bool has(const char* name) const { return std::filesystem::exists(dir_ / name); }
    // 16O + 208Pb, standard parameters, low-lying modes, E_cm = 90 MeV, job
    // type 4 with an excitation function (step and end energy, then the
    // allowed time) or none, up to the sub-job's own questions.
    static test_support::Script up_to_subjob(const std::string& excitation = "0 0", const std::string& minutes = "")
    {
        test_support::Script s =
            test_support::Script().opening().partners().standard().no_output().inelastic(1).energy("90").job_type(4);
        s.excitation(excitation);
        if (!minutes.empty()) s.allowed_time(minutes);
        return s.results_system().subjob(K);
    }

private:
    jobs::LegRoutine previous_leg_ {nullptr}, previous_ {nullptr};
};

} // namespace leg4_test
