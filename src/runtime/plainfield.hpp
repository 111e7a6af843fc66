// The usual form of a numeric field of a fixed-column record, read in one
// pass over its columns: blanks, an optional sign, then digits (a real's
// with at most one point among them) up to the field's last column.  A field
// in this form reads as the general fixed-column reader (read_formatted)
// reads it, to the bit; anything else (an empty field, an exponent, blanks
// inside or after the number, too many digits) is refused, the value left
// untouched, for the general reader to decide.  Inline, so that a reader of
// records with fields at fixed columns (the mass tables) gets code for its
// own widths.
//
// For records of at most 32 columns, the columnar form below (read_columns,
// columnar_form, columnar_integer) finds the classes of all columns at once
// and judges the whole record by them: the commonest plain form only (each
// field blanks, an optional minus sign, digits; a real with its point at the
// column its decimals give), its integers read as plain_integer reads them;
// a record in any other form is left to the plain forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The columns [begin, end) as bits (bit i: column i).
constexpr std::uint32_t column_bits(std::size_t begin, std::size_t end)
{
    return static_cast<std::uint32_t>(((std::uint64_t {1} << (end - begin)) - 1) << begin);
}

// The first `length` columns of a record (16 to 32) at a glance: the
// classes of its columns, one bit a column.
struct ColumnarRecord {
    std::uint32_t blank {0};
    std::uint32_t digit {0};
    std::uint32_t minus {0};
    std::uint32_t point {0};
};

template <std::size_t length>
[[gnu::always_inline]] inline void read_columns(const char* p, ColumnarRecord& r)
{
    static_assert(length >= 16 && length <= 32);
#if defined(__SSE2__)
    // Sixteen columns to a vector: the first sixteen and the last sixteen.
    const auto classes = [](__m128i v, std::uint32_t* out) {
        const __m128i from_0 = _mm_sub_epi8(v, _mm_set1_epi8('0'));
        const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(from_0, _mm_set1_epi8(9)), from_0);
        out[0] = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
        out[1] = static_cast<std::uint32_t>(_mm_movemask_epi8(is_digit));
        out[2] = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
        out[3] = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
    };
    std::uint32_t first[4], last[4];
    classes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), first);
    classes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + length - 16)), last);
    constexpr unsigned shift = length - 16;
    r.blank = first[0] | last[0] << shift;
    r.digit = first[1] | last[1] << shift;
    r.minus = first[2] | last[2] << shift;
    r.point = first[3] | last[3] << shift;
#else
    r = {};
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t bit = std::uint32_t {1} << i;
        if (p[i] == ' ') r.blank |= bit;
        if (static_cast<unsigned>(p[i] - '0') <= 9) r.digit |= bit;
        if (p[i] == '-') r.minus |= bit;
        if (p[i] == '.') r.point |= bit;
    }
#endif
}

// Whether the first `length` columns of a record of fields at fixed
// columns have the commonest plain form: each field blanks, an optional
// minus sign, then digits, with the points of the reals at their columns.
// `field_starts` marks the first column of each field, `points` the points'
// columns and `digits` the columns that must hold digits: the last column
// of each integer and of each real's part before its point, and the
// columns after a point.
template <std::size_t length>
[[gnu::always_inline]] inline bool columnar_form(const ColumnarRecord& r, std::uint32_t field_starts,
                                                 std::uint32_t digits, std::uint32_t points)
{
    constexpr std::uint32_t all = column_bits(0, length);
    // Columns after a column of the same field that is not blank.
    const std::uint32_t after_nonblank = ((all & ~r.blank) << 1) & ~field_starts;
    return ((r.blank | r.digit | r.minus) | points) == (all | points) && (r.point & points) == points &&
           ((r.blank | r.minus) & after_nonblank) == 0 && ((r.minus << 1) & ~r.digit) == 0 &&
           (r.digit & digits) == digits;
}

namespace detail {

// The value of the digits of the field in the columns [begin, end) (at
// most eight, ending in a digit) of the record at p, of the columnar form:
// eight columns to a word, the first in its lowest byte, the columns
// before the first digit cleared, combined by three multiplications.
template <std::size_t begin, std::size_t end>
[[gnu::always_inline]] inline std::uint64_t columnar_digits(const char* p, const ColumnarRecord& r)
{
    static_assert(begin < end && end - begin <= 8 && end <= 32);
    constexpr long low = static_cast<long>(end) - 8; // the column of the word's lowest byte
    std::uint64_t w;
    if constexpr (low >= 0) {
        std::memcpy(&w, p + low, sizeof w);
    } else {
        std::memcpy(&w, p, sizeof w);
        w <<= 8 * -low;
    }
    const long first = __builtin_ctz(r.digit & column_bits(begin, end));
    w &= (~std::uint64_t {0} << 8 * (first - low)) & 0x0F0F0F0F0F0F0F0Fu;
    w = (w * (10 * 256 + 1)) >> 8;
    w = ((w & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
    return ((w & 0x0000FFFF0000FFFFu) * (10000 * 4294967296u + 1)) >> 32;
}

} // namespace detail

// The integer field in the columns [begin, end) of the record at p, of the
// columnar form (its classes `r`), as plain_integer reads it.
template <std::size_t begin, std::size_t end>
[[gnu::always_inline]] inline int columnar_integer(const char* p, const ColumnarRecord& r)
{
    const int v = static_cast<int>(detail::columnar_digits<begin, end>(p, r));
    return (r.minus & column_bits(begin, end)) != 0 ? -v : v;
}

} // namespace rt
