// Fortran-style formatted output and list-directed output.
//
// Formatted output reproduces the layout of a Fortran runtime (gfortran)
// record for record: the control flow of a format (repeat counts, groups,
// slashes, literals, the stop at the first data descriptor without an item
// and reversion to the last top-level group) over the items, and the scale
// factor kP that stays in force for the whole statement (reversion
// included).  The format texts are parsed by format_parse.cpp; each field is
// written by the editors of format_edit.cpp (its layout and rounding are
// described there), those of the usual sizes on the stack.
//
// List-directed ("free format") output follows gfortran's layout too: a record
// starts with one blank; an integer takes 12 columns (a blank and 11 for the
// digits, 21 for values beyond 4-byte range); a real takes 26 columns with 17
// significant digits, in fixed form for 0.1 <= |x| < 1e17 and for zero
// (right-justified in 21 columns, then 5 blanks, where an exponent would
// stand) and as d.dddddddddddddddddE+ddd otherwise; NaN and infinities are
// right-justified words.  Seventeen significant digits always read back to
// the same double (printf's conversion, correctly rounded).  Texts are
// written as they stand, without separator between adjacent texts and with
// one blank before a text that follows a number.
#include "runtime/format.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "runtime/detail/format_fields.hpp"
#include "runtime/detail/format_spec.hpp"

namespace rt {

// ---- formatted output -------------------------------------------------------

namespace {

using detail::FastField;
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
            done = detail::fast_i(f, item.integer(), n.w);
        } else if ((n.op == Op::f || n.op == Op::e || n.op == Op::d) && kind != Item::Kind::text) {
            const double v = kind == Item::Kind::real ? item.real() : static_cast<double>(item.integer());
            done = n.op == Op::f ? detail::fast_f(f, v, n.w, n.d, scale_)
                                 : detail::fast_e(f, v, n.w, n.d, scale_, n.op == Op::e ? 'E' : 'D');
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
    return detail::fit(std::to_string(v), small ? free_int_width : free_long_width);
}

std::string free_real(double v)
{
    if (!std::isfinite(v)) return detail::edit_nonfinite(v, free_real_width);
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
        return detail::fit(fixed, free_real_width - free_fixed_trailing) + std::string(free_fixed_trailing, ' ');
    }
    char out[64];
    std::snprintf(out, sizeof out, "%s%.*sE%c%03d", sign, static_cast<int>(e - buf), buf, x < 0 ? '-' : '+',
                  std::abs(x));
    return detail::fit(out, free_real_width);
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
