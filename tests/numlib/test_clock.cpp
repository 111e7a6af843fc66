// The processor clock of the numerical layer reads the program's clock.
#include <gtest/gtest.h>

#include "numlib/clock.hpp"
#include "runtime/clock.hpp"

namespace {

class FixedClock final : public rt::Clock {
public:
    double cpu_seconds() override { return 12.5; }
    std::tm local_time() override { return {}; }
};

TEST(X05baf, ReturnsTheProcessorTimeOfTheProgramClock)
{
    FixedClock fixed;
    // With the fixed clock installed, x05baf must return its 12.5 exactly.
    rt::set_clock(&fixed);
    EXPECT_EQ(nag::x05baf(), 12.5);
    // After clearing the clock the readings are only checked for being non-negative and
    // non-decreasing.
    rt::set_clock(nullptr);
    const double t0 = nag::x05baf();
    EXPECT_GE(t0, 0.0);
    // volatile keeps the loop from being optimised away, so processor time really passes between
    // the readings.
    volatile double sink = 0.0;
    for (int i = 0; i < 2000000; ++i) sink = sink + 1.0 / (1.0 + i);
    EXPECT_GE(nag::x05baf(), t0) << "processor time never runs backwards";
}

} // namespace
