// The reference table of Fortran edit-descriptor cases (tests/fixtures/
// cases.tsv, recorded with gfortran 12.2) and its small parsers.  Column
// meanings are in the comment header of the table.
#pragma once

#include <cstdlib>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/io.hpp"

namespace format_cases {

struct Case {
    std::string id, kind, format, items, input, expected;
};

// gtest prints a parameter with this.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.id; }

inline std::string table_path() { return std::string(VELMORA_SOURCE_DIR) + "/tests/fixtures/cases.tsv"; }

// Every case of one kind (W, LW, R, LR), in table order; empty when the table
// cannot be read (a separate test then fails).
inline std::vector<Case> load(const std::string& kind)
{
    std::vector<Case> out;
    std::ifstream in(table_path());
    std::string line;
    bool header_seen = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (!header_seen) { // the column names
            header_seen = true;
            continue;
        }
        std::vector<std::string> col;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            col.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        col.resize(7);
        if (col[1] == kind) out.push_back({col[0], col[1], col[2], col[3], col[4], col[5]});
    }
    return out;
}

// \n, \t and \\ of the table's text columns.
inline std::string unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out.push_back(c == 'n' ? '\n' : (c == 't' ? '\t' : c));
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Lines each followed by the marker '|', joined by \n; "(none)" is no line.
inline std::vector<std::string> marked_lines(const std::string& column)
{
    std::vector<std::string> out;
    if (column == "(none)" || column.empty()) return out;
    const std::string s = unescape(column);
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = s.find('\n', start);
        std::string l = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (l.empty() || l.back() != '|') throw std::runtime_error("line without its | marker: " + l);
        l.pop_back();
        out.push_back(l);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// A real constant of the table: 1.5d0, 4.9406564584124654d-324, NaN, +Inf,
// -Inf, or (read results) the shortest decimal of a double.
inline double real_constant(std::string s)
{
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "+Inf") return std::numeric_limits<double>::infinity();
    if (s == "-Inf") return -std::numeric_limits<double>::infinity();
    for (char& c : s)
        if (c == 'd' || c == 'D') c = 'e';
    return std::strtod(s.c_str(), nullptr);
}

// The output list of a W or LW case; the texts live here, the items view them.
struct OutputList {
    std::deque<std::string> texts;
    std::vector<rt::Item> items;
};

inline OutputList output_list(const std::string& column)
{
    OutputList list;
    std::size_t i = 0;
    while (i < column.size()) {
        while (i < column.size() && column[i] == ' ') ++i;
        if (i == column.size()) break;
        if (column[i] == '\'') { // 'text', '' is one quote
            std::string t;
            for (++i;; ++i) {
                if (i >= column.size()) throw std::runtime_error("unterminated text in " + column);
                if (column[i] == '\'') {
                    if (i + 1 < column.size() && column[i + 1] == '\'') {
                        t.push_back('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.push_back(column[i]);
            }
            list.texts.push_back(t);
            list.items.emplace_back(std::string_view(list.texts.back()));
        } else {
            const std::size_t end = std::min(column.find(" | ", i), column.size());
            const std::string tok = column.substr(i, end - i);
            i = end;
            const bool real = tok.find_first_of(".dDIN") != std::string::npos;
            if (real)
                list.items.emplace_back(real_constant(tok));
            else
                list.items.emplace_back(static_cast<long>(std::strtol(tok.c_str(), nullptr, 10)));
        }
        while (i < column.size() && column[i] == ' ') ++i;
        if (i < column.size()) {
            if (column[i] != '|') throw std::runtime_error("expected | in " + column);
            ++i;
        }
    }
    return list;
}

// One variable of a read case, with its value before the read (-99 / -99.0).
struct Variable {
    std::string name;
    bool integer {true};
    bool text {false};
    int i {-99};
    double x {-99.0};
};

inline std::vector<Variable> variables(const std::string& column)
{
    std::vector<Variable> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = column.find(" | ", start);
        const std::string decl = column.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        const std::size_t blank = decl.rfind(' ');
        Variable v;
        v.name = decl.substr(blank + 1);
        const std::string type = decl.substr(0, blank);
        v.integer = type == "integer";
        v.text = type.rfind("character", 0) == 0;
        out.push_back(v);
        if (bar == std::string::npos) break;
        start = bar + 3;
    }
    return out;
}

// The expected outcome of a read case: status and the value of each variable.
struct Outcome {
    rt::ReadStatus status {rt::ReadStatus::ok};
    std::vector<std::string> values; // in the order of the variables
};

inline Outcome outcome(const std::string& column)
{
    Outcome o;
    const std::size_t colon = column.find(':');
    const std::string st = column.substr(0, colon);
    o.status = st == "ok" ? rt::ReadStatus::ok : (st == "eof" ? rt::ReadStatus::eof : rt::ReadStatus::error);
    std::size_t start = colon + 1;
    for (;;) {
        const std::size_t bar = column.find(" | ", start);
        const std::string pair = column.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        o.values.push_back(pair.substr(pair.find('=') + 1));
        if (bar == std::string::npos) break;
        start = bar + 3;
    }
    return o;
}

inline const char* status_name(rt::ReadStatus s)
{
    switch (s) {
    case rt::ReadStatus::ok: return "ok";
    case rt::ReadStatus::error: return "error";
    case rt::ReadStatus::eof: return "eof";
    }
    return "?";
}

// Calls f with an initializer list of the targets (the readers take a braced
// list; the tables have at most six variables).
template <class F>
rt::ReadStatus with_targets(const std::vector<rt::Target>& t, F f)
{
    switch (t.size()) {
    case 1: return f({t[0]});
    case 2: return f({t[0], t[1]});
    case 3: return f({t[0], t[1], t[2]});
    case 4: return f({t[0], t[1], t[2], t[3]});
    case 5: return f({t[0], t[1], t[2], t[3], t[4]});
    case 6: return f({t[0], t[1], t[2], t[3], t[4], t[5]});
    default: throw std::invalid_argument("with_targets: 1 to 6 targets");
    }
}

} // namespace format_cases
