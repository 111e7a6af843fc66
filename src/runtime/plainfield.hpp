// The usual form of a numeric field of a fixed-column record, read in one
// pass over its columns: blanks, an optional sign, then digits (a real's
// with at most one point among them) up to the field's last column.  A field
// in this form reads as the general fixed-column reader (read_formatted)
// reads it, to the bit; anything else (an empty field, an exponent, blanks
// inside or after the number, too many digits) is refused, the value left
// untouched, for the general reader to decide.  Inline, so that a reader of
// records with fields at fixed columns (the mass tables) gets code for its
// own widths.
#pragma once

#include <cstdint>

#include "runtime/detail/number_text.hpp"

namespace rt {

namespace detail {

// Most digits of a plain field: an int holds 9, a double exactly 15.
inline constexpr long plain_integer_digits = 9;
inline constexpr long plain_real_digits = 15;

// Passes over the blanks and the sign at the start of [p, end).
inline const char* plain_sign(const char* p, const char* end, bool& negative)
{
    while (p != end && *p == ' ') ++p;
    negative = false;
    if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    return p;
}

// Appends the decimal digits from p on to m; returns the first non-digit.
inline const char* plain_digits(const char* p, const char* end, std::uint64_t& m)
{
    while (p != end && static_cast<unsigned>(*p - '0') <= 9) m = m * 10 + static_cast<unsigned>(*p++ - '0');
    return p;
}

} // namespace detail

// An integer field [p, end) in the plain form (at most 9 digits).
inline bool plain_integer(const char* p, const char* end, int& value)
{
    bool negative = false;
    p = detail::plain_sign(p, end, negative);
    std::uint64_t m = 0;
    const char* const first = p;
    p = detail::plain_digits(p, end, m);
    const long digits = p - first;
    if (p != end || digits == 0 || digits > detail::plain_integer_digits) return false;
    const int v = static_cast<int>(m);
    value = negative ? -v : v;
    return true;
}

// A real field [p, end) in the plain form (at most 15 digits); without a
// point its last `implied_decimals` digits are decimals (the d of Fw.d).
inline bool plain_real(const char* p, const char* end, int implied_decimals, double& value)
{
    bool negative = false;
    p = detail::plain_sign(p, end, negative);
    std::uint64_t m = 0;
    const char* const first = p;
    p = detail::plain_digits(p, end, m);
    long digits = p - first, fraction = 0;
    bool point = false;
    if (p != end && *p == '.') {
        point = true;
        const char* const after = ++p;
        p = detail::plain_digits(p, end, m);
        fraction = p - after;
        digits += fraction;
    }
    if (p != end || digits == 0 || digits > detail::plain_real_digits) return false;
    return detail::exact_decimal(m, -fraction - (point ? 0 : implied_decimals), negative, value);
}

} // namespace rt
