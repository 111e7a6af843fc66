// Fortran-style formatted output: the edit descriptors a, aN, iN, fW.D,
// eW.D, dW.D, kP, nX, '/', quoted literals, repeat counts, one level of
// groups, reversion and asterisks on overflow, with the layout of a Fortran
// runtime (gfortran) to the column; and list-directed ("free format") output.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fixed.hpp"

namespace rt {

// One item of an output list: a text, an integer or a real.
class Item {
public:
    enum class Kind { text, integer, real };

    Item(std::string_view s) : kind_(Kind::text), text_(s) {}
    Item(const char* s) : kind_(Kind::text), text_(s) {}
    Item(const std::string& s) : kind_(Kind::text), text_(s) {}
    template <std::size_t N>
    Item(const FText<N>& t) : kind_(Kind::text), text_(t.view()) {}
    Item(int v) : kind_(Kind::integer), int_(v) {}
    Item(long v) : kind_(Kind::integer), int_(v) {}
    Item(double v) : kind_(Kind::real), real_(v) {}

    Kind kind() const { return kind_; }
    std::string_view text() const { return text_; }
    long integer() const { return int_; }
    double real() const { return real_; }

private:
    Kind kind_;
    std::string_view text_ {};
    long int_ {0};
    double real_ {0.0};
};

using Items = std::initializer_list<Item>;

// Formats `items` with the format text `fmt` (e.g. "(a,f8.2,a)", with its
// parentheses); returns the records written, without line ends.  Throws
// std::invalid_argument for a format it cannot parse, for items left over when
// the format has no data descriptor to revert to, and for an item that does
// not suit its descriptor (a number under A, a text or real under I, a text
// under F, E or D); an integer item under F, E or D is written as its real
// value.
std::vector<std::string> format_records(std::string_view fmt, std::span<const Item> items);
inline std::vector<std::string> format_records(std::string_view fmt, Items items)
{
    return format_records(fmt, std::span<const Item>(items.begin(), items.size()));
}

// List-directed output: one blank, then the items (texts as they stand,
// numbers so that reading them back gives the same value).  Layout (that of
// gfortran): texts without separator between adjacent texts and one blank
// before a text that follows a number; an integer in 12 columns (a blank,
// then 11); a real in 26 columns with 17 significant digits, fixed form for
// 0.1 <= |x| < 1e17 and zero (followed by 5 blanks), else d.ddd...E+ddd; NaN,
// Infinity, -Infinity right-justified.  No items: an empty record.
std::string format_free(std::span<const Item> items);
inline std::string format_free(Items items)
{
    return format_free(std::span<const Item>(items.begin(), items.size()));
}

// Single edit descriptors, for callers that build a field by hand.  A width
// of 0 is the minimal width; m is the minimum number of digits of Iw.m.
std::string edit_i(long v, int w);
std::string edit_i(long v, int w, int m);
std::string edit_f(double v, int w, int d, int scale = 0);
std::string edit_e(double v, int w, int d, int scale = 0, char letter = 'E');

// Internal write: the first record of the formatted items into the text
// field, blank-padded (Fortran write to a character variable).
template <std::size_t N>
void write_internal(FText<N>& dest, std::string_view fmt, Items items)
{
    const auto recs = format_records(fmt, items);
    dest = recs.empty() ? std::string_view {} : std::string_view(recs.front());
}

} // namespace rt
