// The parsed form of a Fortran format text, made by the parser
// (format_parse.cpp) and shared by the formatted writer (format.cpp) and the
// formatted reader of fixed-column records (listread.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt::detail {

// Limits of a format text.  No format of the program comes near them; they
// keep a malformed or hostile format from taking unbounded time, memory or
// stack.  The editors accept the same widths and digit counts.
inline constexpr int max_width = 1000;   // w, d, m of a field, columns of X, k of kP
inline constexpr int max_repeat = 10000; // repeat count of a descriptor or group
inline constexpr int max_depth = 8;      // groups nested in groups

// One edit descriptor or group of a format, with its repeat count.
struct FormatNode {
    enum class Op {
        a,       // text; w = 0: the item's own length
        i,       // integer, w columns, at least m digits (m < 0: no minimum)
        f,       // fixed point, w.d
        e,       // exponent form, w.d, letter E
        d,       // exponent form, w.d, letter D
        x,       // move w columns on
        slash,   // end the record
        literal, // quoted text of the format itself
        scale,   // kP: scale factor k for the later f, e and d fields
        group    // parenthesised list of nodes
    };
    Op op {Op::a};
    int repeat {1};
    int w {0};
    int d {0};
    int m {-1};
    int k {0};
    std::string text;               // literal
    std::vector<FormatNode> nodes;  // group
};

// A whole format: its top-level nodes and where reversion restarts (the last
// top-level group, or the beginning when there is none).
struct ParsedFormat {
    std::vector<FormatNode> nodes;
    std::size_t reversion {0};
};

// Parses a format text with its parentheses, e.g. "(a,2(f8.3/))"; blanks
// outside literals and the case of the letters do not matter.  Throws
// std::invalid_argument naming the text and the column of the fault.
ParsedFormat parse_format(std::string_view fmt);

// True for a descriptor that takes an item of the list (a, i, f, e, d).
inline bool takes_item(FormatNode::Op op)
{
    using Op = FormatNode::Op;
    return op == Op::a || op == Op::i || op == Op::f || op == Op::e || op == Op::d;
}

// True when the nodes from `first` on hold a descriptor that takes an item.
bool has_item_descriptor(const std::vector<FormatNode>& nodes, std::size_t first = 0);

} // namespace rt::detail
