// Checked conversion of a computed real to an integer (an index, a count, a
// number of grid steps).  A plain cast of a real outside the range of int is
// undefined; these conversions saturate at the ends of that range, so a huge
// value keeps its sign and regime, and a NaN gives the value the caller names.
#pragma once

#include <cmath>
#include <limits>

namespace rt {

// int(x), truncated toward zero as Fortran's INT, saturated at the int range;
// `if_nan` for a NaN.
constexpr int checked_int(double x, int if_nan)
{
    constexpr double lo = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<int>::max());
    if (x != x) return if_nan;
    if (x <= lo) return std::numeric_limits<int>::min();
    if (x >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(x);
}

// int(x) + k for k >= 0 (a bin number one past a truncated ratio, a count
// of steps plus its first point), saturated at the top of the int range so
// that the addition cannot overflow; `if_nan` + k (saturated alike) for a
// NaN.
constexpr int checked_int_plus(double x, int k, int if_nan)
{
    const int i = checked_int(x, if_nan);
    return i > std::numeric_limits<int>::max() - k ? std::numeric_limits<int>::max() : i + k;
}

// nint(x), the nearest integer with halves away from zero as Fortran's NINT,
// saturated at the int range; `if_nan` for a NaN.
inline int checked_nint(double x, int if_nan)
{
    if (std::isnan(x)) return if_nan;
    return checked_int(std::round(x), if_nan);
}

} // namespace rt
