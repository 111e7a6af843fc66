// Whole jobs of job type 4 with one sub-job installed (job_fixture::FrameTest
// with the driver and sub-job K's routine for the life of the test).
#pragma once

#include <filesystem>

#include "jobs/common/legs.hpp"
#include "jobs/job4/leg4.hpp"
#include "program/job_fixture.hpp"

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

private:
    jobs::LegRoutine previous_leg_ {nullptr}, previous_ {nullptr};
};

} // namespace leg4_test
