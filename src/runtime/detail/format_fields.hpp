// The pieces of the editors of single fields (format_edit.cpp) that the
// formatted writer and the list-directed writer (format.cpp) use too: the
// right-justification of a field, the words of NaN and the infinities, and
// the fields of the usual sizes built on the stack.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace rt::detail {

// Right-justifies `s` in `w` columns, asterisks when it does not fit; w = 0
// is the minimal width.
std::string fit(std::string s, int w);

// NaN and infinities in an F, E or D field: right-justified words, the long
// word "Infinity" only when it fits with room for a sign column.
std::string edit_nonfinite(double v, int w);

// A field of the formatted writer built on the stack: widths up to
// fast_width and digits up to fast_digits, scale factors up to fast_scale,
// finite values.  Every other field takes the editors (format.hpp).  The
// steps are those of the editors, on characters instead of strings.
inline constexpr int fast_width = 64;
inline constexpr int fast_digits = 40;
inline constexpr int fast_scale = 20;
inline constexpr std::size_t fast_capacity = 128;

struct FastField {
    std::array<char, fast_capacity> c;
    std::size_t n {0};

    // The members of std::string that the field bodies use.
    std::size_t size() const { return n; }
    char* data() { return c.data(); }
    char& operator[](std::size_t i) { return c[i]; }
    char operator[](std::size_t i) const { return c[i]; }
    void clear() { n = 0; }
    void push_back(char ch) { c[n++] = ch; }
    void append(std::string_view s)
    {
        std::memcpy(c.data() + n, s.data(), s.size());
        n += s.size();
    }
    void append(std::size_t k, char ch)
    {
        std::memset(c.data() + n, ch, k);
        n += k;
    }
    void erase(std::size_t i, std::size_t k)
    {
        std::memmove(c.data() + i, c.data() + i + k, n - i - k);
        n -= k;
    }
    std::string_view view() const { return {c.data(), n}; }
};

// Ew.d (Dw.d) with scale factor scale into `out`, as edit_e; false when the
// field is not one of the usual sizes.
bool fast_e(FastField& out, double v, int w, int d, int scale, char letter);
// Fw.d with scale factor scale, as edit_f; false when the field is not one
// of the usual sizes or rounds left of the units.
bool fast_f(FastField& out, double v, int w, int d, int scale);
// Iw without a minimum of digits, as edit_i; false for a width beyond the
// usual sizes.
bool fast_i(FastField& out, long v, int w);

} // namespace rt::detail
