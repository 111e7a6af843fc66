// Fortran-style formatted output and list-directed output.
//
// Formatted output reproduces the layout of a Fortran runtime (gfortran)
// column for column: right-justified fields, asterisks when a value does not
// fit, the optional leading zero of F and E fields, the minus sign of values
// that round to zero, three-digit exponents without letter outside -99..99,
// the scale factor kP that stays in force for the whole statement (reversion
// included), and the control flow of a format: repeat counts, groups,
// slashes, literals, the stop at the first data descriptor without an item
// and reversion to the last top-level group.
//
// Rounding: every decimal string is produced once from the exact binary value
// of the double by a correctly rounded conversion (std::to_chars with a
// precision in the edit descriptors, which converts as printf does, and
// printf in list-directed output; on glibc nearest, exact ties to even),
// never rounded a second time.
//
// List-directed ("free format") output follows gfortran's layout too: a record
// starts with one blank; an integer takes 12 columns (a blank and 11 for the
// digits, 21 for values beyond 4-byte range); a real takes 26 columns with 17
// significant digits, in fixed form for 0.1 <= |x| < 1e17 and for zero
// (right-justified in 21 columns, then 5 blanks, where an exponent would
// stand) and as d.dddddddddddddddddE+ddd otherwise; NaN and infinities are
// right-justified words.  Seventeen significant digits always read back to
// the same double.  Texts are written as they stand, without separator
// between adjacent texts and with one blank before a text that follows a
// number.
#include "runtime/format.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "runtime/detail/format_spec.hpp"

namespace rt {

// ---- parser of format texts --------------------------------------------------

namespace detail {
namespace {

// Limits of a format text.  No format of the program comes near them; they
// keep a malformed or hostile format from taking unbounded time, memory or
// stack.
constexpr int max_width = 1000;   // w, d, m of a field, columns of X, k of kP
constexpr int max_repeat = 10000; // repeat count of a descriptor or group
constexpr int max_depth = 8;      // groups nested in groups

// True when the nodes hold a descriptor that takes an item or moves the
// position (X, /): a repeated group without one writes only literals, over
// and over.
bool has_data_or_position(const std::vector<FormatNode>& nodes)
{
    for (const FormatNode& n : nodes) {
        if (takes_item(n.op) || n.op == FormatNode::Op::x || n.op == FormatNode::Op::slash) return true;
        if (n.op == FormatNode::Op::group && has_data_or_position(n.nodes)) return true;
    }
    return false;
}

class FormatParser {
public:
    explicit FormatParser(std::string_view fmt) : original_(fmt) { normalise(); }

    ParsedFormat parse()
    {
        if (peek() != '(') fail("a format begins with '('");
        ++pos_;
        ParsedFormat pf;
        pf.nodes = parse_list();
        if (!at_end()) fail("text after the closing parenthesis");
        for (std::size_t i = 0; i < pf.nodes.size(); ++i)
            if (pf.nodes[i].op == FormatNode::Op::group) pf.reversion = i;
        return pf;
    }

private:
    // Drops blanks outside literals and lowers the case of the letters,
    // remembering the column of every kept character for messages.
    void normalise()
    {
        char quote = 0;
        for (std::size_t i = 0; i < original_.size(); ++i) {
            const char c = original_[i];
            if (quote == 0) {
                if (c == ' ' || c == '\t') continue;
                if (c == '\'' || c == '"') quote = c;
                text_.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            } else {
                if (c == quote) quote = 0; // a doubled quote reopens at once
                text_.push_back(c);
            }
            column_.push_back(i + 1);
        }
    }

    [[noreturn]] void fail(const char* what) const
    {
        const std::size_t col = pos_ < column_.size() ? column_[pos_] : original_.size() + 1;
        throw std::invalid_argument("Error in format: " + std::string(what) + " in \"" + std::string(original_) +
                                    "\" at column " + std::to_string(col));
    }

    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[pos_]; }

    // Unsigned decimal number; false (nothing consumed) when there is none.
    bool read_number(int& v)
    {
        if (!std::isdigit(static_cast<unsigned char>(peek()))) return false;
        long n = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            n = n * 10 + (text_[pos_] - '0');
            if (n > INT_MAX / 10) fail("number too large");
            ++pos_;
        }
        v = static_cast<int>(n);
        return true;
    }

    // The text of a quoted literal; the opening quote is already consumed.
    std::string read_literal(char quote)
    {
        std::string s;
        for (;;) {
            if (at_end()) fail("unterminated literal");
            const char c = text_[pos_++];
            if (c != quote) {
                s.push_back(c);
            } else if (peek() == quote) {
                s.push_back(quote);
                ++pos_;
            } else {
                return s;
            }
        }
    }

    // Nodes up to and including the closing parenthesis of the current list.
    std::vector<FormatNode> parse_list()
    {
        using Op = FormatNode::Op;
        std::vector<FormatNode> out;
        for (;;) {
            if (at_end()) fail("missing ')'");
            char c = peek();
            if (c == ',') {
                ++pos_;
                continue;
            }
            if (c == ')') {
                ++pos_;
                return out;
            }
            FormatNode n;
            int count = 0;
            bool negative = false;
            bool have_count = false;
            if (c == '-' || c == '+') {
                negative = c == '-';
                ++pos_;
                if (!read_number(count) || peek() != 'p') fail("a sign is allowed only on a scale factor");
                have_count = true;
            } else {
                have_count = read_number(count);
            }
            if (at_end()) fail("missing edit descriptor");
            c = text_[pos_++];
            const int repeat = have_count ? count : 1;
            switch (c) {
            case 'p':
                if (!have_count) fail("P needs a scale factor");
                n.op = Op::scale;
                n.k = negative ? -count : count;
                break;
            case 'x':
                n.op = Op::x;
                n.w = repeat;
                break;
            case '/':
                n.op = Op::slash;
                n.repeat = repeat;
                break;
            case '(':
                if (++depth_ > max_depth) fail("groups nested too deep");
                n.op = Op::group;
                n.repeat = repeat;
                n.nodes = parse_list();
                --depth_;
                if (n.repeat > 1 && !has_data_or_position(n.nodes))
                    fail("a repeated group holds no data or position descriptor");
                break;
            case '\'':
            case '"':
                if (have_count) fail("a literal takes no repeat count");
                n.op = Op::literal;
                n.text = read_literal(c);
                break;
            case 'a':
                n.op = Op::a;
                n.repeat = repeat;
                read_number(n.w);
                break;
            case 'i':
                n.op = Op::i;
                n.repeat = repeat;
                if (!read_number(n.w)) fail("I needs a width");
                if (peek() == '.') {
                    ++pos_;
                    if (!read_number(n.m)) fail("I w.m needs m");
                }
                break;
            case 'f':
            case 'e':
            case 'd':
                n.op = c == 'f' ? Op::f : (c == 'e' ? Op::e : Op::d);
                n.repeat = repeat;
                if (!read_number(n.w)) fail("F, E and D need a width");
                if (peek() != '.') fail("F, E and D need w.d");
                ++pos_;
                if (!read_number(n.d)) fail("F, E and D need w.d");
                break;
            default:
                --pos_;
                fail("unknown edit descriptor");
            }
            if (n.repeat <= 0) fail("a repeat count must be positive");
            if (n.repeat > max_repeat) fail("a repeat count above 10000");
            if (n.w > max_width || n.d > max_width || n.m > max_width || std::abs(n.k) > max_width)
                fail("a width or number of digits above 1000");
            out.push_back(std::move(n));
        }
    }

    std::string_view original_;
    std::string text_;
    std::vector<std::size_t> column_;
    std::size_t pos_ {0};
    int depth_ {0}; // groups open at the current position
};

} // namespace

ParsedFormat parse_format(std::string_view fmt) { return FormatParser(fmt).parse(); }

bool has_item_descriptor(const std::vector<FormatNode>& nodes, std::size_t first)
{
    for (std::size_t i = first; i < nodes.size(); ++i) {
        if (takes_item(nodes[i].op)) return true;
        if (nodes[i].op == FormatNode::Op::group && has_item_descriptor(nodes[i].nodes)) return true;
    }
    return false;
}

} // namespace detail

// ---- single edit descriptors ------------------------------------------------

namespace {

// Decimals that hold the exact value of any double (2^-1074 has 1074).
constexpr int exact_decimals = 1100;
// Characters of a fixed-form conversion kept on the stack.
constexpr std::size_t short_fixed = 128;

std::string stars(int w) { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); }

// Right-justifies `s` in `w` columns, asterisks when it does not fit; w = 0
// is the minimal width.
std::string fit(std::string s, int w)
{
    if (w == 0) return s;
    const auto uw = static_cast<std::size_t>(w);
    if (s.size() > uw) return stars(w);
    s.insert(0, uw - s.size(), ' ');
    return s;
}

// NaN and infinities in an F, E or D field: right-justified words, the long
// word "Infinity" only when it fits with room for a sign column.
std::string edit_nonfinite(double v, int w)
{
    const bool negative = std::signbit(v);
    if (w == 0) return std::isnan(v) ? "NaN" : (negative ? "-Inf" : "Inf");
    if (w < 3) return stars(w);
    if (std::isnan(v)) return fit("NaN", w);
    if (negative) return w == 3 ? stars(w) : fit(w > 8 ? "-Infinity" : "-Inf", w);
    return fit(w > 7 ? "Infinity" : "Inf", w);
}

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

namespace {

// A field of the formatted writer built on the stack: widths up to
// fast_width and digits up to fast_digits, scale factors up to fast_scale,
// finite values.  Every other field takes the editors above.  The steps are
// those of the editors, on characters instead of strings.
constexpr int fast_width = 64;
constexpr int fast_digits = 40;
constexpr int fast_scale = 20;
constexpr std::size_t fast_capacity = 128;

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

} // namespace

// ---- formatted output -------------------------------------------------------

namespace {

using detail::FormatNode;
using Op = FormatNode::Op;

// Runs a parsed format over an item list, collecting the records.
class FormatWriter {
public:
    FormatWriter(std::string_view fmt, std::span<const Item> items) : fmt_(fmt), items_(items) {}

    std::vector<std::string> run(const detail::ParsedFormat& pf)
    {
        std::size_t start = 0;
        for (;;) {
            for (std::size_t i = start; i < pf.nodes.size(); ++i)
                if (!exec(pf.nodes[i])) {
                    end_record();
                    return std::move(records_);
                }
            // End of the format: the record ends; items left revert to the
            // last top-level group (or the beginning), scale factor kept.
            end_record();
            if (next_ == items_.size()) return std::move(records_);
            if (!detail::has_item_descriptor(pf.nodes, pf.reversion))
                throw std::invalid_argument("Error in format_records: items left but no data descriptor in \"" +
                                            std::string(fmt_) + "\"");
            start = pf.reversion;
        }
    }

private:
    // Executes one node; false when output stops (a data descriptor without
    // an item).
    bool exec(const FormatNode& n)
    {
        switch (n.op) {
        case Op::group:
            for (int r = 0; r < n.repeat; ++r)
                for (const auto& child : n.nodes)
                    if (!exec(child)) return false;
            return true;
        case Op::slash:
            for (int r = 0; r < n.repeat; ++r) end_record();
            return true;
        case Op::x:
            pos_ += static_cast<std::size_t>(n.w);
            return true;
        case Op::literal:
            put(n.text);
            return true;
        case Op::scale:
            scale_ = n.k;
            return true;
        default:
            break;
        }
        for (int r = 0; r < n.repeat; ++r) {
            if (next_ == items_.size()) return false;
            put_field(n, items_[next_]);
            ++next_;
        }
        return true;
    }

    // Writes the field of one item: the usual fields from the stack, the
    // others through edit().
    void put_field(const FormatNode& n, const Item& item)
    {
        const Item::Kind kind = item.kind();
        if (n.op == Op::a && kind == Item::Kind::text) {
            const std::string_view s = item.text();
            const auto w = static_cast<std::size_t>(n.w);
            if (n.w == 0) {
                put(s);
            } else if (s.size() >= w) {
                put(s.substr(0, w));
            } else {
                put_blanks(w - s.size());
                put(s);
            }
            return;
        }
        FastField f;
        bool done = false;
        if (n.op == Op::i && kind == Item::Kind::integer && n.m < 0) {
            done = fast_i(f, item.integer(), n.w);
        } else if ((n.op == Op::f || n.op == Op::e || n.op == Op::d) && kind != Item::Kind::text) {
            const double v = kind == Item::Kind::real ? item.real() : static_cast<double>(item.integer());
            done = n.op == Op::f ? fast_f(f, v, n.w, n.d, scale_)
                                 : fast_e(f, v, n.w, n.d, scale_, n.op == Op::e ? 'E' : 'D');
        }
        if (done)
            put(f.view());
        else
            put(edit(n, item));
    }

    // The field of one item under a data descriptor.
    std::string edit(const FormatNode& n, const Item& item) const
    {
        const bool text = item.kind() == Item::Kind::text;
        if ((n.op == Op::a) != text) mismatch(n);
        if (n.op == Op::a) {
            const std::string_view s = item.text();
            const auto w = static_cast<std::size_t>(n.w);
            if (n.w == 0) return std::string(s);
            if (s.size() >= w) return std::string(s.substr(0, w));
            return std::string(w - s.size(), ' ') + std::string(s);
        }
        if (n.op == Op::i) {
            if (item.kind() != Item::Kind::integer) mismatch(n);
            return edit_i(item.integer(), n.w, n.m);
        }
        // An integer item under F, E or D is written as its real value.
        const double v = item.kind() == Item::Kind::real ? item.real() : static_cast<double>(item.integer());
        if (n.op == Op::f) return edit_f(v, n.w, n.d, scale_);
        return edit_e(v, n.w, n.d, scale_, n.op == Op::e ? 'E' : 'D');
    }

    [[noreturn]] void mismatch(const FormatNode& n) const
    {
        static const char* const kind_name[] = {"a text", "an integer", "a real"};
        static const char* const op_name = "AIFED"; // order of FormatNode::Op
        throw std::invalid_argument("Error in format_records: item " + std::to_string(next_ + 1) + " is " +
                                    kind_name[static_cast<int>(items_[next_].kind())] + " but its descriptor is " +
                                    op_name[static_cast<int>(n.op)] + " in \"" + std::string(fmt_) + "\"");
    }

    // Writes at the current column; columns skipped by nX become blanks only
    // now, so nX at the end of a record writes nothing.
    void put(std::string_view s)
    {
        if (pos_ == record_.size()) {
            record_.append(s);
            pos_ += s.size();
            return;
        }
        if (pos_ > record_.size()) record_.append(pos_ - record_.size(), ' ');
        record_.replace(pos_, std::min(s.size(), record_.size() - pos_), s);
        pos_ += s.size();
    }

    // k blanks at the current column, as put() of k blanks.
    void put_blanks(std::size_t k)
    {
        if (pos_ == record_.size()) {
            record_.append(k, ' ');
            pos_ += k;
            return;
        }
        put(std::string(k, ' '));
    }

    void end_record()
    {
        records_.push_back(std::move(record_));
        record_.clear();
        pos_ = 0;
    }

    std::string_view fmt_;
    std::span<const Item> items_;
    std::size_t next_ {0};
    std::vector<std::string> records_;
    std::string record_;
    std::size_t pos_ {0};
    int scale_ {0};
};

// ---- list-directed output -----------------------------------------------------

constexpr int free_int_width = 11;       // digits and sign of a 4-byte integer
constexpr int free_long_width = 20;      // and of an 8-byte one
constexpr int free_real_width = 25;      // a real after its separating blank
constexpr int free_real_digits = 17;     // significant digits: reads back exactly
constexpr int free_fixed_trailing = 5;   // blanks where an exponent would stand
constexpr int free_fixed_max_exp = 16;   // fixed form while |x| < 1e17
constexpr int free_fixed_min_exp = -1;   // and |x| >= 0.1

std::string free_integer(long v)
{
    const bool small = v >= INT_MIN && v <= INT_MAX;
    return fit(std::to_string(v), small ? free_int_width : free_long_width);
}

std::string free_real(double v)
{
    if (!std::isfinite(v)) return edit_nonfinite(v, free_real_width);
    const double a = std::fabs(v);
    const char* sign = std::signbit(v) ? "-" : "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", free_real_digits - 1, a);
    const char* e = std::strchr(buf, 'e');
    const int x = std::atoi(e + 1);
    if (a == 0.0 || (x >= free_fixed_min_exp && x <= free_fixed_max_exp)) {
        const int decimals = a == 0.0 ? free_real_digits - 1 : free_real_digits - 1 - x;
        char fixed[64];
        std::snprintf(fixed, sizeof fixed, "%s%.*f%s", sign, decimals, a, decimals == 0 ? "." : "");
        return fit(fixed, free_real_width - free_fixed_trailing) + std::string(free_fixed_trailing, ' ');
    }
    char out[64];
    std::snprintf(out, sizeof out, "%s%.*sE%c%03d", sign, static_cast<int>(e - buf), buf, x < 0 ? '-' : '+',
                  std::abs(x));
    return fit(out, free_real_width);
}

} // namespace

namespace {

// The parsed forms of the format texts met last: a program writes the same
// few formats over and over.  Keyed by the text itself; the oldest entry
// makes room.
constexpr std::size_t parsed_cache_size = 32;

struct ParsedEntry {
    std::string text;
    detail::ParsedFormat pf;
    bool used {false};
};

const detail::ParsedFormat& parsed(std::string_view fmt)
{
    thread_local std::array<ParsedEntry, parsed_cache_size> cache;
    thread_local std::size_t next = 0;
    for (const ParsedEntry& e : cache)
        if (e.used && e.text == fmt) return e.pf;
    // Parsed first: a format that fails to parse leaves the cache as it was.
    detail::ParsedFormat pf = detail::parse_format(fmt);
    ParsedEntry& e = cache[next];
    next = (next + 1) % parsed_cache_size;
    e.text.assign(fmt);
    e.pf = std::move(pf);
    e.used = true;
    return e.pf;
}

} // namespace

std::vector<std::string> format_records(std::string_view fmt, std::span<const Item> items)
{
    return FormatWriter(fmt, items).run(parsed(fmt));
}

std::string format_free(std::span<const Item> items)
{
    std::string out;
    if (items.empty()) return out; // an empty record
    out.push_back(' ');
    bool first = true;
    Item::Kind previous = Item::Kind::text;
    for (const Item& item : items) {
        switch (item.kind()) {
        case Item::Kind::text:
            if (!first && previous != Item::Kind::text) out.push_back(' ');
            out.append(item.text());
            break;
        case Item::Kind::integer:
            if (!first) out.push_back(' ');
            out.append(free_integer(item.integer()));
            break;
        case Item::Kind::real:
            if (!first) out.push_back(' ');
            out.append(free_real(item.real()));
            break;
        }
        first = false;
        previous = item.kind();
    }
    return out;
}

} // namespace rt
