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
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "runtime/detail/format_spec.hpp"
#include "runtime/detail/number_text.hpp"
#include "runtime/plainfield.hpp"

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
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // The digits with their point: their value m / 10^fraction, m exact
    // while it holds at most 19 significant digits.
    const std::size_t mantissa_start = i;
    std::uint64_t m = 0;
    int ndigits = 0, significant = 0, fraction = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (is_digit(c)) {
            ++ndigits;
            if (point) ++fraction;
            if (m != 0 || c != '0') ++significant;
            if (significant <= 19) m = m * 10 + static_cast<std::uint64_t>(c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (ndigits == 0) return false;
    const std::string_view mantissa = s.substr(mantissa_start, i - mantissa_start);
    long exponent = 0;
    bool has_exponent = false;
    if (i < s.size()) {
        const char c = s[i];
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D')
            ++i;
        else if (c != '+' && c != '-')
            return false;
        bool exponent_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
        if (i == s.size()) return false;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return false;
            exponent = std::min(exponent * 10 + (s[i] - '0'), exponent_clamp);
        }
        if (exponent_negative) exponent = -exponent;
        has_exponent = true;
    }
    if (!point) exponent -= implied_decimals;
    if (!has_exponent) exponent -= scale;
    // Most numbers: one product or quotient of exact doubles, correctly
    // rounded as the text conversion below would give it.
    if (significant <= 19 && exact_decimal(m, exponent - fraction, negative, value)) return true;

    // The number rewritten as [-]digits.digitse<exp>, converted once.
    std::string text;
    if (negative) text.push_back('-');
    text.append(mantissa);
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

    // Passes over blanks up to the line end (not past it).  After a peek.
    void skip_blanks()
    {
        while (pos_ < record_.size() && blank_char(record_[pos_])) ++pos_;
    }

    // The value that starts at the current character, up to the character
    // that ends it (left unread); a value never runs past its line.  After a
    // peek that found neither a separator nor the end of the file.
    std::string_view value()
    {
        const std::size_t start = pos_;
        while (pos_ < record_.size() && !ends_value_char(record_[pos_])) ++pos_;
        return std::string_view(record_).substr(start, pos_ - start);
    }

    static bool blank_char(char c) { return c == ' ' || c == '\t' || c == '\r'; }
    static bool ends_value_char(char c) { return blank_char(c) || c == ',' || c == '/'; }

private:
    RecordSource& src_;
    std::string record_;
    std::size_t pos_ {0};
    bool have_record_ {false};
};

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == ListStream::line_end; }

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
            in.skip_blanks();
            continue;
        }
        if (c == ',') {
            if (value_may_start) ++t; // null value: the target keeps its value
            value_may_start = true;
            in.advance();
            continue;
        }
        if (c == '/') return ReadStatus::ok; // the rest keep their values

        const std::string_view token = in.value();
        value_may_start = false;
        std::string_view value = token;
        int repeat = 1;
        if (const auto star = token.find('*'); star != std::string_view::npos) {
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

ReadStatus parse_record(std::string_view record, Targets targets)
{
    // Plain values: blank-separated texts without separators or repeat
    // counts in them, as many as the targets or more (the rest of the
    // record is ignored, as parse_list ignores it).
    std::string_view values[8];
    const std::size_t n = targets.size();
    bool plain = n <= std::size(values);
    std::size_t pos = 0;
    for (std::size_t t = 0; plain && t < n; ++t) {
        while (pos < record.size() && ListStream::blank_char(record[pos])) ++pos;
        const std::size_t start = pos;
        for (; pos < record.size() && !ListStream::blank_char(record[pos]); ++pos) {
            const char c = record[pos];
            if (c == ',' || c == '/' || c == '*') plain = false;
        }
        if (pos == start) plain = false; // fewer values than targets: the next record would be read
        values[t] = record.substr(start, pos - start);
    }
    if (plain) {
        for (std::size_t t = 0; t < n; ++t)
            if (!store(targets.begin()[t], values[t])) return ReadStatus::error;
        return ReadStatus::ok;
    }
    LineRecords src({std::string(record)});
    return parse_list(src, targets);
}

// ---- fixed-column input -------------------------------------------------------

namespace {

using detail::FieldStep;
using detail::FormatNode;
using Op = FormatNode::Op;

// The steps of a node list in reading order: groups and repeat counts
// unrolled, so that a record is read by one pass over a flat list.
void flatten(const std::vector<FormatNode>& nodes, std::vector<FieldStep>& steps)
{
    for (const auto& n : nodes) {
        switch (n.op) {
        case Op::group:
            for (int r = 0; r < n.repeat; ++r) flatten(n.nodes, steps);
            break;
        case Op::a:
            // A text field has no variable here: its columns are skipped.
            steps.push_back({n.w == 0 ? FieldStep::Kind::bad_a : FieldStep::Kind::skip, n.w * n.repeat});
            break;
        case Op::x: steps.push_back({FieldStep::Kind::skip, n.w}); break;
        case Op::scale: steps.push_back({FieldStep::Kind::scale, 0, 0, n.k}); break;
        case Op::slash: steps.push_back({FieldStep::Kind::bad_slash}); break;
        case Op::literal: steps.push_back({FieldStep::Kind::bad_literal}); break;
        case Op::i:
            for (int r = 0; r < n.repeat; ++r) steps.push_back({FieldStep::Kind::integer, n.w});
            break;
        default: // f, e, d: read alike
            for (int r = 0; r < n.repeat; ++r) steps.push_back({FieldStep::Kind::real, n.w, n.d});
            break;
        }
    }
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Reads the fields of one record along the steps of a layout.
class FieldReader {
public:
    FieldReader(std::string_view record, std::string_view fmt, Targets targets)
        : record_(record), fmt_(fmt), targets_(targets) {}

    ReadStatus run(const std::vector<FieldStep>& steps)
    {
        using Kind = FieldStep::Kind;
        for (const FieldStep& st : steps) {
            switch (st.kind) {
            case Kind::skip: pos_ += static_cast<std::size_t>(st.w); break;
            case Kind::scale: scale_ = st.k; break;
            case Kind::bad_a: fail("A needs a width");
            case Kind::bad_slash: fail("'/' needs a second record");
            case Kind::bad_literal: fail("a literal cannot be read");
            case Kind::integer:
            case Kind::real:
                if (next_ == targets_.size()) return ReadStatus::ok;
                if (!read_field(st, targets_.begin()[next_])) return ReadStatus::error;
                ++next_;
                break;
            }
        }
        if (next_ < targets_.size()) fail("more variables than fields (a second record would be needed)");
        return ReadStatus::ok;
    }

private:
    // The w columns of the next field without their blanks (a short record
    // is padded with blanks): a view of the record when the field's other
    // characters stand together, as they do in a number, else a copy in
    // `spill`.
    std::string_view take(int w, std::string& spill)
    {
        const std::size_t end = std::min(pos_ + static_cast<std::size_t>(w), record_.size());
        std::size_t first = std::min(pos_, end), last = end;
        pos_ += static_cast<std::size_t>(w);
        while (first < last && blank(record_[first])) ++first;
        while (last > first && blank(record_[last - 1])) --last;
        const std::string_view inner = record_.substr(first, last - first);
        if (std::none_of(inner.begin(), inner.end(), blank)) return inner;
        for (const char c : inner)
            if (!blank(c)) spill.push_back(c);
        return spill;
    }

    // Fast path of the usual numeric field, read in one pass over its
    // columns: blanks, an optional sign, digits (a real's with at most one
    // point), blanks.  Gives the value decode_integer or decode_real would
    // give; false for anything else (left to them).
    bool plain_field(const FieldStep& st, const Target& t) const
    {
        const std::size_t end = std::min(pos_ + static_cast<std::size_t>(st.w), record_.size());
        std::size_t i = std::min(pos_, end);
        while (i < end && blank(record_[i])) ++i;
        if (i == end) return false; // an empty field
        bool negative = false;
        if (record_[i] == '+' || record_[i] == '-') negative = record_[i++] == '-';
        std::uint64_t m = 0;
        int ndigits = 0, fraction = 0;
        bool point = false;
        for (; i < end; ++i) {
            const char c = record_[i];
            if (c >= '0' && c <= '9') {
                m = m * 10 + static_cast<std::uint64_t>(c - '0');
                ++ndigits;
                if (point) ++fraction;
            } else if (c == '.' && !point && st.kind == FieldStep::Kind::real) {
                point = true;
            } else {
                break;
            }
        }
        while (i < end && blank(record_[i])) ++i;
        // At most 15 digits: m stays exact (below 2^53) and in the range of int.
        constexpr int max_digits = 15;
        constexpr int max_int_digits = 9;
        if (i != end || ndigits == 0 || ndigits > max_digits) return false;
        if (st.kind == FieldStep::Kind::integer) {
            if (ndigits > max_int_digits) return false;
            const int v = static_cast<int>(m);
            *t.integer() = negative ? -v : v;
            return true;
        }
        long e = -fraction - scale_;
        if (!point) e -= st.d;
        return detail::exact_decimal(m, e, negative, *t.real());
    }

    bool read_field(const FieldStep& st, const Target& t)
    {
        const bool integer_field = st.kind == FieldStep::Kind::integer;
        if (integer_field != (t.kind() == Target::Kind::integer))
            fail("variable " + std::to_string(next_ + 1) + " does not suit its descriptor");
        if (plain_field(st, t)) {
            pos_ += static_cast<std::size_t>(st.w);
            return true;
        }
        std::string spill;
        const std::string_view s = take(st.w, spill);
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
        return detail::decode_real(s, *t.real(), st.d, scale_);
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

RecordLayout::RecordLayout(std::string_view fmt) : fmt_(fmt)
{
    flatten(detail::parse_format(fmt).nodes, steps_);
    using Kind = FieldStep::Kind;
    for (const FieldStep& st : steps_) {
        if (st.kind != Kind::integer && st.kind != Kind::real && st.kind != Kind::skip) plain_ = false;
        width_ += static_cast<std::size_t>(std::max(st.w, 0));
    }
}

bool RecordLayout::read_plain(std::string_view record, Targets targets) const
{
    using Kind = FieldStep::Kind;
    if (record.size() < width_) return false;
    const char* p = record.data();
    auto t = targets.begin();
    for (const FieldStep& st : steps_) {
        const char* const end = p + st.w;
        if (st.kind == Kind::skip) {
            p = end;
            continue;
        }
        if (t == targets.end()) return true;
        const bool integer_field = st.kind == Kind::integer;
        if (integer_field != (t->kind() == Target::Kind::integer)) return false;
        if (!(integer_field ? plain_integer(p, end, *t->integer()) : plain_real(p, end, st.d, *t->real())))
            return false;
        p = end;
        ++t;
    }
    return t == targets.end();
}

ReadStatus RecordLayout::read(std::string_view record, Targets targets) const
{
    if (plain_ && read_plain(record, targets)) return ReadStatus::ok;
    return read_general(record, targets);
}

ReadStatus RecordLayout::read_general(std::string_view record, Targets targets) const
{
    return FieldReader(record, fmt_, targets).run(steps_);
}

ReadStatus read_formatted(std::string_view record, std::string_view fmt, Targets targets)
{
    return RecordLayout(fmt).read(record, targets);
}

} // namespace rt
