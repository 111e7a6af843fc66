// The offset array of the sub-jobs' partition tables: slots -1..50 in each
// direction, margins zero until written, column-major storage as the shared
// records, and an index outside its bounds stops the checked builds.
#include <gtest/gtest.h>

#include "jobs/job4/partition_array.hpp"

namespace {

using jobs::Bounds;
using jobs::OffsetArray;
using jobs::PartitionArray;

TEST(PartitionArray, HoldsSlotsMinusOneToFiftyWithZeroMargins)
{
    static PartitionArray a {};
    EXPECT_EQ(PartitionArray::size, 52u * 52u);
    for (int m : {-1, 0})
        for (int n = -1; n <= 50; ++n) EXPECT_EQ(a(n, m), 0.0);
    a(-1, -1) = 1.0;
    a(50, 50) = 2.0;
    a(0, 1) = 3.0;
    // Column-major: the first index varies fastest.
    EXPECT_EQ(a.data()[0], 1.0);
    EXPECT_EQ(a.data()[PartitionArray::size - 1], 2.0);
    EXPECT_EQ(a.data()[1 + 2 * 52], 3.0);
}

TEST(PartitionArray, ThirdDimensionFollowsItsOwnBounds)
{
    static OffsetArray<double, jobs::partition_slots, jobs::partition_slots, Bounds {1, 100}> bins {};
    bins(-1, -1, 1) = 1.0;
    bins(-1, -1, 100) = 2.0;
    bins(2, -1, 1) = 3.0;
    EXPECT_EQ(bins.data()[0], 1.0);
    EXPECT_EQ(bins.data()[99 * 52 * 52], 2.0);
    EXPECT_EQ(bins.data()[3], 3.0);
}

#ifdef VELMORA_BOUNDS_CHECK
TEST(PartitionArrayDeathTest, IndexOutsideItsBoundsStops)
{
    static PartitionArray a {};
    EXPECT_DEATH(a(-2, 1) = 1.0, "index -2 outside -1..50");
    EXPECT_DEATH(a(1, 51) = 1.0, "index 51 outside -1..50");
}
#endif

} // namespace
