// The parser of Fortran format texts: descriptors, repeat counts, groups,
// literals and the scale factor into the parsed form that the formatted
// writer and the formatted reader run (detail/format_spec.hpp), with the
// column of the first fault in the message of a text it refuses.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/detail/format_spec.hpp"

namespace rt::detail {

namespace {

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

} // namespace rt::detail
