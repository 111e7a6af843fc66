// Readers of text records: list-directed input (the answers of the dialogue,
// rerun records, be23.dat records) and fixed-column formatted input (the mass
// tables).
//
// List-directed input follows the Fortran rules with one deliberate
// difference: the words inf, infinity and nan, and values beyond the range of
// a double, are unreadable, since an answer holding letters is not a number.
#include "runtime/listread.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "runtime/detail/format_spec.hpp"
#include "runtime/detail/number_text.hpp"

namespace rt {

// ---- numbers as text ----------------------------------------------------------

namespace detail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exponents beyond this are clamped: they over- or underflow any double.
constexpr long exponent_clamp = 100000;

} // namespace

bool decode_integer(std::string_view s, int& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    long long n = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return false;
        n = n * 10 + (s[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) n = -n;
    if (n < INT_MIN || n > INT_MAX) return false;
    value = static_cast<int>(n);
    return true;
}

bool decode_real(std::string_view s, double& value, int implied_decimals, int scale)
{
    std::size_t i = 0;
    std::string text; // the number rewritten as [-]digits.digitse<exp>
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') text.push_back('-');
        ++i;
    }
    std::size_t ndigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) {
            ++ndigits;
            text.push_back(s[i]);
        } else if (s[i] == '.' && !point) {
            point = true;
            text.push_back('.');
        } else {
            break;
        }
    }
    if (ndigits == 0) return false;
    long exponent = 0;
    bool has_exponent = false;
    if (i < s.size()) {
        const char c = s[i];
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D')
            ++i;
        else if (c != '+' && c != '-')
            return false;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        if (i == s.size()) return false;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return false;
            exponent = std::min(exponent * 10 + (s[i] - '0'), exponent_clamp);
        }
        if (negative) exponent = -exponent;
        has_exponent = true;
    }
    if (!point) exponent -= implied_decimals;
    if (!has_exponent) exponent -= scale;
    text.push_back('e');
    text.append(std::to_string(exponent));
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    if (std::isinf(v)) return false; // beyond the range of a double
    value = v;
    return true;
}

} // namespace detail

// ---- list-directed input ------------------------------------------------------

namespace {

// The records of a source as one stream of characters, a line end counting as
// a blank; records are fetched only when the stream reaches them.
class ListStream {
public:
    static constexpr int end_of_file = -1;
    static constexpr char line_end = '\n';

    explicit ListStream(RecordSource& src) : src_(src) {}

    int peek()
    {
        if (!have_record_) {
            if (!src_.next(record_)) return end_of_file;
            have_record_ = true;
            pos_ = 0;
        }
        return pos_ < record_.size() ? static_cast<unsigned char>(record_[pos_]) : line_end;
    }

    void advance()
    {
        if (pos_ < record_.size())
            ++pos_;
        else
            have_record_ = false;
    }

private:
    RecordSource& src_;
    std::string record_;
    std::size_t pos_ {0};
    bool have_record_ {false};
};

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == ListStream::line_end; }
bool ends_value(int c) { return c == ListStream::end_of_file || is_blank(c) || c == ',' || c == '/'; }

bool store(const Target& t, std::string_view text)
{
    if (t.kind() == Target::Kind::integer) return detail::decode_integer(text, *t.integer());
    return detail::decode_real(text, *t.real());
}

// A repeat count r of r*value: a positive integer.
bool repeat_count(std::string_view s, int& r)
{
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    return detail::decode_integer(s, r) && r > 0;
}

} // namespace

ReadStatus parse_list(RecordSource& src, Targets targets)
{
    ListStream in(src);
    const std::size_t n = targets.size();
    std::size_t t = 0;
    // A comma seen where a value could start gives a null value; true at the
    // start of the read and after each separating comma.
    bool value_may_start = true;
    while (t < n) {
        const int c = in.peek();
        if (c == ListStream::end_of_file) return ReadStatus::eof;
        if (is_blank(c)) {
            in.advance();
            continue;
        }
        if (c == ',') {
            if (value_may_start) ++t; // null value: the target keeps its value
            value_may_start = true;
            in.advance();
            continue;
        }
        if (c == '/') return ReadStatus::ok; // the rest keep their values

        std::string token;
        for (int ch = in.peek(); !ends_value(ch); ch = in.peek()) {
            token.push_back(static_cast<char>(ch));
            in.advance();
        }
        value_may_start = false;
        std::string_view value = token;
        int repeat = 1;
        if (const auto star = token.find('*'); star != std::string::npos) {
            if (!repeat_count(value.substr(0, star), repeat)) return ReadStatus::error;
            value = value.substr(star + 1);
        }
        for (int r = 0; r < repeat && t < n; ++r, ++t) {
            if (value.empty()) continue; // r* alone: r null values
            if (!store(targets.begin()[t], value)) return ReadStatus::error;
        }
    }
    return ReadStatus::ok;
}

// ---- fixed-column input -------------------------------------------------------

namespace {

using detail::FormatNode;
using Op = FormatNode::Op;

// Reads the fields of one record along a parsed format.
class FieldReader {
public:
    FieldReader(std::string_view record, std::string_view fmt, Targets targets)
        : record_(record), fmt_(fmt), targets_(targets) {}

    ReadStatus run(const detail::ParsedFormat& pf)
    {
        for (const auto& node : pf.nodes) {
            const Step s = exec(node);
            if (s != Step::go) return s == Step::error ? ReadStatus::error : ReadStatus::ok;
        }
        if (next_ < targets_.size()) fail("more variables than fields (a second record would be needed)");
        return ReadStatus::ok;
    }

private:
    enum class Step { go, done, error };

    Step exec(const FormatNode& n)
    {
        switch (n.op) {
        case Op::group:
            for (int r = 0; r < n.repeat; ++r)
                for (const auto& child : n.nodes)
                    if (const Step s = exec(child); s != Step::go) return s;
            return Step::go;
        case Op::x:
            pos_ += static_cast<std::size_t>(n.w);
            return Step::go;
        case Op::scale:
            scale_ = n.k;
            return Step::go;
        case Op::a:
            // A text field has no variable here: its columns are skipped.
            if (n.w == 0) fail("A needs a width");
            pos_ += static_cast<std::size_t>(n.w) * static_cast<std::size_t>(n.repeat);
            return Step::go;
        case Op::slash:
            fail("'/' needs a second record");
        case Op::literal:
            fail("a literal cannot be read");
        default:
            break;
        }
        for (int r = 0; r < n.repeat; ++r) {
            if (next_ == targets_.size()) return Step::done;
            if (!read_field(n, targets_.begin()[next_])) return Step::error;
            ++next_;
        }
        return Step::go;
    }

    // The w columns of the next field without their blanks (a short record
    // is padded with blanks).
    std::string take(int w)
    {
        std::string s;
        const std::size_t end = pos_ + static_cast<std::size_t>(w);
        for (std::size_t i = pos_; i < end && i < record_.size(); ++i)
            if (record_[i] != ' ' && record_[i] != '\t') s.push_back(record_[i]);
        pos_ = end;
        return s;
    }

    bool read_field(const FormatNode& n, const Target& t)
    {
        const bool integer_field = n.op == Op::i;
        if (integer_field != (t.kind() == Target::Kind::integer))
            fail("variable " + std::to_string(next_ + 1) + " does not suit its descriptor");
        const std::string s = take(n.w);
        if (integer_field) {
            if (s.empty()) {
                *t.integer() = 0;
                return true;
            }
            return detail::decode_integer(s, *t.integer());
        }
        if (s.empty()) {
            *t.real() = 0.0;
            return true;
        }
        return detail::decode_real(s, *t.real(), n.d, scale_);
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::invalid_argument("Error in read_formatted: " + what + " in \"" + std::string(fmt_) + "\"");
    }

    std::string_view record_;
    std::string_view fmt_;
    Targets targets_;
    std::size_t next_ {0};
    std::size_t pos_ {0};
    int scale_ {0};
};

} // namespace

ReadStatus read_formatted(std::string_view record, std::string_view fmt, Targets targets)
{
    const detail::ParsedFormat pf = detail::parse_format(fmt);
    return FieldReader(record, fmt, targets).run(pf);
}

} // namespace rt
