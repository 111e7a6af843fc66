// Checked real-to-int conversion: truncation and rounding as Fortran's INT
// and NINT inside the int range, saturation outside it, the caller's value
// for NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/convert.hpp"

namespace {

constexpr int imin = std::numeric_limits<int>::min();
constexpr int imax = std::numeric_limits<int>::max();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Case {
    double x;
    int truncated, rounded;
};

TEST(CheckedConversion, TruncatesAndRoundsLikeIntAndNint)
{
    const Case cases[] = {
        {0.0, 0, 0},          {2.7, 2, 3},        {-2.7, -2, -3},        {2.5, 2, 3},
        {-2.5, -2, -3},       {0.49999, 0, 0},    {-0.49999, 0, 0},      {1e9, 1000000000, 1000000000},
        {3e9, imax, imax},    {-3e9, imin, imin}, {1e300, imax, imax},   {-1e300, imin, imin},
        {inf, imax, imax},    {-inf, imin, imin}, {2147483646.7, 2147483646, imax},
        {-2147483648.0, imin, imin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::checked_int(c.x, -7), c.truncated) << "x = " << c.x;
        EXPECT_EQ(rt::checked_nint(c.x, -7), c.rounded) << "x = " << c.x;
    }
}

TEST(CheckedConversion, NanGivesTheCallersValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(rt::checked_int(nan, 0), 0);
    EXPECT_EQ(rt::checked_int(nan, -1), -1);
    EXPECT_EQ(rt::checked_nint(nan, 101), 101);
    static_assert(rt::checked_int(-5.9, 0) == -5);
}

// int(x) + k adds inside the range and saturates at its top, where a plain
// int + k would overflow (undefined, caught by the sanitizer build): the bin
// number one past e / dele of a huge e or a tiny dele.
TEST(CheckedConversion, IntPlusSaturatesInsteadOfOverflowing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x;
        int k, expected;
    } cases[] = {
        {2.7, 1, 3},          {-2.7, 1, -1},        {0.0, 0, 0},           {2147483646.0, 1, imax},
        {2147483647.0, 1, imax}, {3e9, 1, imax},    {1e300, 1, imax},      {inf, 5, imax},
        {-3e9, 1, imin + 1},  {2147483640.0, 5, 2147483645},               {2147483641.0, 7, imax},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::checked_int_plus(c.x, c.k, 0), c.expected) << c.x << " + " << c.k;
    EXPECT_EQ(rt::checked_int_plus(nan, 1, 100), 101);
    EXPECT_EQ(rt::checked_int_plus(nan, 1, imax), imax);
    static_assert(rt::checked_int_plus(1e300, 1, 0) == imax);
}

} // namespace
