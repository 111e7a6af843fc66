// Whole jobs of job types 3 and 4 run in-process (job_fixture::FrameTest)
// with the routines under test installed for the life of each test: the
// routine of job type JobType and, where Subjob is not 0, the routine of
// job type 4's sub-job Subjob; the routines they replaced come back after
// the test.
#pragma once

#include "jobs/common/legs.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job_types.hpp"
#include "program/job_fixture.hpp"

namespace job_fixture {

template <int JobType, jobs::LegRoutine Routine, int Subjob = 0, jobs::LegRoutine SubjobRoutine = nullptr>
class RoutineJob : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        previous_ = jobs::set_leg_routine(JobType, Routine);
        if constexpr (Subjob != 0) previous_subjob_ = jobs::set_subjob_routine(Subjob, SubjobRoutine);
    }
    void TearDown() override
    {
        if constexpr (Subjob != 0) jobs::set_subjob_routine(Subjob, previous_subjob_);
        jobs::set_leg_routine(JobType, previous_);
        FrameTest::TearDown();
    }

private:
    jobs::LegRoutine previous_ {nullptr}, previous_subjob_ {nullptr};
};

} // namespace job_fixture
