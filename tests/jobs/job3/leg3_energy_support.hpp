// Whole jobs of job type 3 run in-process (job_fixture::FrameTest), with
// leg3_s as the routine of job type 3 for the test's duration.
#pragma once

#include "jobs/common/legs.hpp"
#include "jobs/job3/leg3.hpp"
#include "jobs/job_types.hpp"
#include "program/job_fixture.hpp"

namespace leg3_energy {

class Leg3Energy : public job_fixture::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        previous_ = jobs::set_leg_routine(3, &jobs::leg3_s);
    }
    void TearDown() override
    {
        jobs::set_leg_routine(3, previous_);
        FrameTest::TearDown();
    }
    jobs::LegRoutine previous_ {nullptr};
};

} // namespace leg3_energy
