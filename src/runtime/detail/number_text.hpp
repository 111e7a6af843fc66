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

// The value of decimal digits m times 10^e when a single product or
// quotient of two exact doubles gives it correctly rounded: m at most 2^53
// and |e| at most 22 (Clinger's fast path); negative gives the negative
// value (-0 for m = 0).  False, value untouched, otherwise.
bool exact_decimal(std::uint64_t m, long e, bool negative, double& value);

} // namespace rt::detail
