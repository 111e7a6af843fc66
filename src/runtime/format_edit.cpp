// The editors of single fields of formatted output: Iw.m, Fw.d and Ew.d
// (Dw.d) with a scale factor, as a Fortran runtime (gfortran) writes them
// column for column: right-justified fields, asterisks when a value does
// not fit, the optional leading zero of F and E fields, the minus sign of
// values that round to zero, three-digit exponents without letter outside
// -99..99; and the same fields of the usual sizes built on the stack, for
// the formatted writer.
//
// Rounding: every decimal string is produced once from the exact binary value
// of the double by a correctly rounded conversion (std::to_chars with a
// precision, which converts as printf does; on glibc nearest, exact ties to
// even), never rounded a second time.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/detail/format_fields.hpp"
#include "runtime/detail/format_spec.hpp"
#include "runtime/format.hpp"

namespace rt {

namespace detail {

std::string fit(std::string s, int w)
{
    if (w == 0) return s;
    const auto uw = static_cast<std::size_t>(w);
    if (s.size() > uw) return std::string(uw, '*');
    s.insert(0, uw - s.size(), ' ');
    return s;
}

std::string edit_nonfinite(double v, int w)
{
    const auto stars = [w] { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); };
    const bool negative = std::signbit(v);
    if (w == 0) return std::isnan(v) ? "NaN" : (negative ? "-Inf" : "Inf");
    if (w < 3) return stars();
    if (std::isnan(v)) return fit("NaN", w);
    if (negative) return w == 3 ? stars() : fit(w > 8 ? "-Infinity" : "-Inf", w);
    return fit(w > 7 ? "Infinity" : "Inf", w);
}

} // namespace detail

// ---- single edit descriptors ------------------------------------------------

namespace {

using detail::edit_nonfinite;
using detail::fit;

// Decimals that hold the exact value of any double (2^-1074 has 1074).
constexpr int exact_decimals = 1100;
// Characters of a fixed-form conversion kept on the stack.
constexpr std::size_t short_fixed = 128;

std::string stars(int w) { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); }

// Digits of round(a * 10^n) for finite a >= 0, rounded once from the exact
// binary value (nearest, exact ties to even); no leading zeros ("0" for 0).
std::string scaled_integer(double a, int n)
{
    std::string digits;
    if (n >= 0) {
        // The C library's conversion (std::to_chars with a precision
        // converts as printf's %.*f does), into a buffer on the stack where
        // the digits fit, as they do for every field of a usual width.
        std::array<char, short_fixed> buf;
        auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, n);
        if (res.ec == std::errc {}) {
            digits.assign(buf.data(), res.ptr);
        } else {
            digits.resize(std::numeric_limits<double>::max_exponent10 + 3 + static_cast<std::size_t>(n));
            res = std::to_chars(digits.data(), digits.data() + digits.size(), a, std::chars_format::fixed, n);
            digits.resize(static_cast<std::size_t>(res.ptr - digits.data()));
        }
        if (const auto dot = digits.find('.'); dot != std::string::npos) digits.erase(dot, 1);
    } else {
        // Rounding left of the units (negative scale factor with few
        // decimals): round the exact decimal expansion by hand.
        // Sign, up to 309 integer digits, the point and the decimals.
        std::string full(std::numeric_limits<double>::max_exponent10 + 3 + exact_decimals, '\0');
        const auto res = std::to_chars(full.data(), full.data() + full.size(), a, std::chars_format::fixed, exact_decimals);
        full.resize(static_cast<std::size_t>(res.ptr - full.data()));
        const std::size_t dot = full.find('.');
        const long keep = static_cast<long>(dot) + n; // integer digits kept
        if (keep < 0) return "0";
        digits = full.substr(0, static_cast<std::size_t>(keep));
        std::string rest = full.substr(static_cast<std::size_t>(keep));
        rest.erase(rest.find('.'), 1);
        const bool above_half = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
        const bool tie = rest[0] == '5' && !above_half;
        const bool odd = !digits.empty() && (digits.back() - '0') % 2 == 1;
        if (digits.empty()) digits = "0";
        if (above_half || (tie && odd)) {
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            if (i == 0)
                digits.insert(0, 1, '1');
            else
                ++digits[i - 1];
        }
    }
    const std::size_t nz = digits.find_first_not_of('0');
    return nz == std::string::npos ? "0" : digits.substr(nz);
}

[[noreturn]] void bad_field(const char* what, int w, int d)
{
    throw std::invalid_argument(std::string("Error in edit descriptor: ") + what + " (w = " + std::to_string(w) +
                                ", d = " + std::to_string(d) + ")");
}

// Widths and digit counts the editors accept: those the format parser accepts.
bool field_ok(int w, int d) { return w >= 0 && d >= 0 && w <= detail::max_width && d <= detail::max_width; }

// The body of an F field (sign, digits, point) from the digits of
// round(|v| 10^scale, d decimals), without leading zeros ("0" for zero):
// at least d + 1 digits, the point before the last d, the zero before the
// point dropped only when the field is too narrow and never when it is the
// only digit (Fw.0: "." alone is no number).  `Buf` is std::string or a
// buffer with the same members.
template <class Buf>
void f_body(Buf& out, bool negative, std::string_view digits, int d, int w)
{
    const auto ud = static_cast<std::size_t>(d);
    const std::size_t zeros = digits.size() < ud + 1 ? ud + 1 - digits.size() : 0;
    const std::size_t total = digits.size() + zeros;
    const auto at = [&](std::size_t i) { return i < zeros ? '0' : digits[i - zeros]; };
    if (negative) out.push_back('-');
    const std::size_t lead = out.size();
    for (std::size_t i = 0; i < total - ud; ++i) out.push_back(at(i));
    out.push_back('.');
    for (std::size_t i = total - ud; i < total; ++i) out.push_back(at(i));
    if (w > 0 && ud > 0 && out.size() > static_cast<std::size_t>(w) && out[lead] == '0' && out[lead + 1] == '.')
        out.erase(lead, 1);
}

// The body of an E (D) field from its nsig significant digits and the
// exponent shown: k = scale digits before the point with k > 0, else 0.,
// |k| zeros and the digits; then the exponent, letter, sign and two digits
// within -99..99, sign and three digits without letter up to 999.  False
// when the exponent cannot be written.
template <class Buf>
bool e_body(Buf& out, bool negative, std::string_view digits, int exp10, int scale, char letter, int w)
{
    const int ae = std::abs(exp10);
    if (ae > 999) return false;
    if (negative) out.push_back('-');
    const std::size_t lead = out.size();
    if (scale > 0) {
        const auto us = static_cast<std::size_t>(scale);
        out.append(digits.substr(0, us));
        out.push_back('.');
        out.append(digits.substr(us));
    } else {
        out.append(std::string_view("0."));
        out.append(static_cast<std::size_t>(-scale), '0');
        out.append(digits);
    }
    if (ae <= 99) out.push_back(letter);
    out.push_back(exp10 < 0 ? '-' : '+');
    if (ae > 99) out.push_back(static_cast<char>('0' + ae / 100));
    out.push_back(static_cast<char>('0' + ae / 10 % 10));
    out.push_back(static_cast<char>('0' + ae % 10));
    if (scale <= 0 && w > 0 && out.size() > static_cast<std::size_t>(w)) out.erase(lead, 1);
    return true;
}

// The nsig significant digits of a > 0 into `digits` (cleared first, room
// for nsig + 8 characters) and the exponent shown with scale factor scale:
// a as d.ddd...e+x (printf's %.*e), i.e. 0.dddd 10^(x+1), k digits before
// the point lowering the exponent by k.
template <class Buf>
int e_digits(Buf& digits, double a, int nsig, int scale)
{
    digits.clear();
    digits.append(static_cast<std::size_t>(nsig) + 8, '\0');
    const auto res = std::to_chars(digits.data(), digits.data() + digits.size(), a, std::chars_format::scientific, nsig - 1);
    const std::string_view text(digits.data(), static_cast<std::size_t>(res.ptr - digits.data()));
    const std::size_t e = text.find('e');
    int x = 0;
    std::size_t p = e + 1;
    const bool negative = text[p] == '-';
    if (text[p] == '-' || text[p] == '+') ++p;
    for (; p < text.size(); ++p) x = 10 * x + (text[p] - '0');
    // The digits in place: the point after the first goes.
    std::size_t k = 0;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits[k++] = text[i];
    digits.erase(k, digits.size() - k);
    return (negative ? -x : x) + 1 - scale;
}

} // namespace

std::string edit_i(long v, int w) { return edit_i(v, w, -1); }

std::string edit_i(long v, int w, int m)
{
    if (!field_ok(w, std::max(m, 0))) bad_field("width of I negative or above 1000", w, m);
    const unsigned long mag = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    std::string digits = (m == 0 && v == 0) ? std::string() : std::to_string(mag);
    if (m > 0 && digits.size() < static_cast<std::size_t>(m)) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
    if (v < 0) digits.insert(0, 1, '-');
    return fit(std::move(digits), w);
}

std::string edit_f(double v, int w, int d, int scale)
{
    if (!field_ok(w, d)) bad_field("width or decimals of F negative or above 1000", w, d);
    if (!std::isfinite(v)) return edit_nonfinite(v, w);
    std::string out;
    f_body(out, std::signbit(v), scaled_integer(std::fabs(v), d + scale), d, w);
    return fit(std::move(out), w);
}

std::string edit_e(double v, int w, int d, int scale, char letter)
{
    if (!field_ok(w, d)) bad_field("width or decimals of E negative or above 1000", w, d);
    if (!std::isfinite(v)) return edit_nonfinite(v, w);
    // Significant digits: d with a scale factor k <= 0 (0.00ddd, |k| zeros),
    // d + 1 with k > 0 (k digits before the point).
    const int nsig = scale > 0 ? d + 1 : d + scale;
    if (nsig <= 0 || scale > d + 1) return stars(w);
    const double a = std::fabs(v);
    std::string digits(static_cast<std::size_t>(nsig), '0');
    const int exp10 = a == 0.0 ? 0 : e_digits(digits, a, nsig, scale);
    std::string out;
    if (!e_body(out, std::signbit(v), digits, exp10, scale, letter, w)) return stars(w);
    return fit(std::move(out), w);
}

// ---- the fields of the usual sizes on the stack ---------------------------------

namespace detail {

namespace {

bool fast_sizes(int w, int d, int scale)
{
    return w >= 0 && w <= fast_width && d >= 0 && d <= fast_digits && scale >= -fast_scale && scale <= fast_scale;
}

// The field `body` right-justified in w columns into `out` (w = 0: as it
// stands), asterisks when it does not fit: fit() on the stack.
void fit_into(FastField& out, const FastField& body, int w)
{
    out.clear();
    if (w == 0) {
        out = body;
        return;
    }
    const auto uw = static_cast<std::size_t>(w);
    if (body.size() > uw) {
        out.append(uw, '*');
        return;
    }
    out.append(uw - body.size(), ' ');
    out.append(body.view());
}

} // namespace

// Ew.d (Dw.d) with scale factor scale, as edit_e; false when the field is
// not one of the usual sizes.
bool fast_e(FastField& out, double v, int w, int d, int scale, char letter)
{
    if (!fast_sizes(w, d, scale) || !std::isfinite(v)) return false;
    out.clear();
    const int nsig = scale > 0 ? d + 1 : d + scale;
    if (nsig <= 0 || scale > d + 1) {
        out.append(static_cast<std::size_t>(w), '*');
        return true;
    }
    const double a = std::fabs(v);
    FastField digits;
    digits.append(static_cast<std::size_t>(nsig), '0');
    const int exp10 = a == 0.0 ? 0 : e_digits(digits, a, nsig, scale);
    FastField body;
    if (!e_body(body, std::signbit(v), digits.view(), exp10, scale, letter, w)) {
        out.append(static_cast<std::size_t>(w), '*');
        return true;
    }
    fit_into(out, body, w);
    return true;
}

// Fw.d with scale factor scale, as edit_f; false when the field is not one
// of the usual sizes or rounds left of the units.
bool fast_f(FastField& out, double v, int w, int d, int scale)
{
    if (!fast_sizes(w, d, scale) || !std::isfinite(v) || d + scale < 0) return false;
    // round(|v| * 10^scale, d decimals) as digits, converted once.
    std::array<char, fast_capacity> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::fixed, d + scale);
    if (res.ec != std::errc {}) return false;
    FastField digits;
    for (const char* p = buf.data(); p != res.ptr; ++p)
        if (*p != '.' && (digits.size() > 0 || *p != '0')) digits.push_back(*p);
    if (digits.size() == 0) digits.push_back('0');
    if (std::signbit(v) + std::max<std::size_t>(digits.size(), static_cast<std::size_t>(d) + 1) + 1 > fast_capacity)
        return false;
    FastField body;
    f_body(body, std::signbit(v), digits.view(), d, w);
    fit_into(out, body, w);
    return true;
}

// Iw without a minimum of digits, as edit_i.
bool fast_i(FastField& out, long v, int w)
{
    if (w < 0 || w > fast_width) return false;
    FastField body;
    const auto res = std::to_chars(body.c.data(), body.c.data() + body.c.size(), v);
    body.n = static_cast<std::size_t>(res.ptr - body.c.data());
    fit_into(out, body, w);
    return true;
}

} // namespace detail

} // namespace rt
