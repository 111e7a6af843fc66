// The memo of values of a function of t (t_memo.hpp): keyed by t to the
// bit, one entry per slot, all entries dropped by a renewal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "jobs/common/t_memo.hpp"

namespace {

// Four slots: of any five t, two share one.
using SmallMemo = jobs::TMemo<int, 2>;

// A t is found with the value kept for it, and nothing is found for a t
// never kept: -0 is not +0, nor is the next double, a NaN of a kept NaN's
// bits is found again.
TEST(TMemo, FindsATOnlyByItsOwnBits)
{
    jobs::TMemo<int, 8> memo;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    memo.keep(0.0, 1);
    memo.keep(0.37, 2);
    memo.keep(nan, 3);
    ASSERT_NE(memo.find(0.0), nullptr);
    EXPECT_EQ(*memo.find(0.0), 1);
    EXPECT_EQ(memo.find(-0.0), nullptr) << "-0 finds the entry of +0";
    ASSERT_NE(memo.find(0.37), nullptr);
    EXPECT_EQ(*memo.find(0.37), 2);
    EXPECT_EQ(memo.find(std::nextafter(0.37, 1.0)), nullptr);
    ASSERT_NE(memo.find(nan), nullptr);
    EXPECT_EQ(*memo.find(nan), 3);
    EXPECT_EQ(memo.find(1.0), nullptr);

    memo.keep(-0.0, 4);
    ASSERT_NE(memo.find(-0.0), nullptr);
    EXPECT_EQ(*memo.find(-0.0), 4);
}

// Two t in one slot: the later one takes it, and the earlier is no longer
// found (never found with the other's value).
TEST(TMemo, TwoTInOneSlotKeepTheLater)
{
    SmallMemo memo;
    const std::vector<double> ts {0.5, 1.25, -3.0, 7.75, 0.001};
    std::vector<int> found_before(ts.size(), 0);
    bool shared_slot = false;
    for (std::size_t i = 0; i < ts.size() && !shared_slot; ++i) {
        memo.keep(ts[i], static_cast<int>(i));
        for (std::size_t j = 0; j < i; ++j) {
            const int* v = memo.find(ts[j]);
            if (v) {
                EXPECT_EQ(*v, static_cast<int>(j)) << "t = " << ts[j] << " found with the value of another t";
                continue;
            }
            // ts[i] took the slot of ts[j].
            shared_slot = true;
            ASSERT_NE(memo.find(ts[i]), nullptr);
            EXPECT_EQ(*memo.find(ts[i]), static_cast<int>(i));
            memo.keep(ts[j], 100);
            EXPECT_EQ(memo.find(ts[i]), nullptr) << "the earlier t back in its slot leaves the later none";
            ASSERT_NE(memo.find(ts[j]), nullptr);
            EXPECT_EQ(*memo.find(ts[j]), 100);
        }
    }
    EXPECT_TRUE(shared_slot) << "five t in four slots, yet none shared a slot";
}

// A renewal drops every entry; the memo fills again afterwards, and a t
// kept again holds its new value.
TEST(TMemo, RenewalDropsEveryEntry)
{
    jobs::TMemo<double, 13> memo;
    const double ts[] = {0.0, -0.0, 0.25, -1.5, 3.0e5, 1e-300};
    for (int round = 1; round <= 3; ++round) {
        for (const double t : ts) EXPECT_EQ(memo.find(t), nullptr) << "round " << round << ", t = " << t;
        for (const double t : ts) memo.keep(t, t + round);
        for (const double t : ts) {
            const double* v = memo.find(t);
            ASSERT_NE(v, nullptr) << "round " << round << ", t = " << t;
            EXPECT_EQ(*v, t + round);
        }
        memo.renew();
    }
}

} // namespace
