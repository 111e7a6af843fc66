// Decoding of numbers typed as text, shared by the list-directed reader and
// the fixed-column reader.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt::detail {

// An optional sign and one or more digits, within the range of int.
bool decode_integer(std::string_view s, int& value);

// A real: optional sign, digits with an optional decimal point (at least one
// digit), optional exponent: a letter E, e, D or d followed by an optionally
// signed integer, or a sign followed by digits ("1.5+3").  No blanks; no
// words (inf, nan).  Without a decimal point the value is divided by
// 10^implied_decimals; without an exponent it is divided by 10^scale (the kP
// factor of formatted input).  Values beyond the range of a double are
// refused; values below it read as zero or subnormals.  The decimal text is
// converted once, with correct rounding.
bool decode_real(std::string_view s, double& value, int implied_decimals = 0, int scale = 0);

// Exact powers of ten of a double (10^22 is the largest).
inline constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr long max_exact_power = 22;
inline constexpr std::uint64_t max_exact_mantissa = std::uint64_t {1} << 53;

// The value of decimal digits m times 10^e when a single product or
// quotient of two exact doubles gives it correctly rounded: m at most 2^53
// and |e| at most 22 (Clinger's fast path); negative gives the negative
// value (-0 for m = 0).  False, value untouched, otherwise.  Inline, for
// the readers of fixed-column records.
inline bool exact_decimal(std::uint64_t m, long e, bool negative, double& value)
{
    if (m > max_exact_mantissa || e < -max_exact_power || e > max_exact_power) return false;
    const double v = static_cast<double>(m);
    const double r = e >= 0 ? v * exact_powers_of_ten[e] : v / exact_powers_of_ten[-e];
    value = negative ? -r : r;
    return true;
}

} // namespace rt::detail
