// Kept state of the job: one instance per struct, rebuilt in place by the
// job reset.  A state of many megabytes (the per-trajectory storage of the
// partition sub-jobs) resets without a temporary copy on the stack, which
// the sanitizer build's small frames would not hold.
#include <gtest/gtest.h>

#include "model/job.hpp"
#include "runtime/fixed.hpp"

namespace {

struct HugeState {
    rt::FArray<double, 1024, 2048> table {}; // 16 MiB
    int passes {3};
    double energy {2.5}; // [MeV]
};

TEST(JobState, SixteenMegabyteStateResetsInPlace)
{
    auto& s = model::job_state<HugeState>();
    EXPECT_EQ(&s, &model::job_state<HugeState>()) << "one instance per struct";
    s.table(1, 1) = 1.0;
    s.table(1024, 2048) = -4.0;
    s.passes = 9;
    s.energy = 90.0;

    model::reset_job();

    EXPECT_EQ(&s, &model::job_state<HugeState>()) << "the reset keeps the instance";
    EXPECT_EQ(s.table(1, 1), 0.0);
    EXPECT_EQ(s.table(1024, 2048), 0.0);
    EXPECT_EQ(s.passes, 3);
    EXPECT_EQ(s.energy, 2.5);
}

} // namespace
