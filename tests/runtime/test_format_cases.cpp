// The gfortran reference table (tests/fixtures/cases.tsv, recorded with
// gfortran 12.2, default options) replayed through the engines: formatted
// writes column for column, list-directed writes for what is fixed whatever
// the number layout, list-directed reads, and formatted reads of numbers.
// One test per case, named by its id.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "format_case_table.hpp"
#include "runtime/format.hpp"
#include "runtime/listread.hpp"

namespace {

using format_cases::Case;

std::string joined(const std::vector<std::string>& records)
{
    std::string s;
    for (const auto& r : records) s += r + "|\n";
    return s;
}

std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.id; }

bool same_double(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0; // the sign of zero counts
}

TEST(CaseTable, HoldsEveryKind)
{
    EXPECT_GE(format_cases::load("W").size(), 200u) << "table " << format_cases::table_path();
    EXPECT_GE(format_cases::load("LW").size(), 20u);
    EXPECT_GE(format_cases::load("LR").size(), 30u);
    EXPECT_GE(format_cases::load("R").size(), 9u);
}

// ---- formatted writes: every record exactly ------------------------------------

class FormattedWrite : public testing::TestWithParam<Case> {};

TEST_P(FormattedWrite, MatchesGfortranRecords)
{
    const Case& c = GetParam();
    const auto list = format_cases::output_list(c.items);
    const auto expected = format_cases::marked_lines(c.expected);
    const auto got = rt::format_records(c.format, list.items);
    EXPECT_EQ(joined(got), joined(expected)) << "case " << c.id << "  format " << c.format << "\n  items " << c.items;
}

INSTANTIATE_TEST_SUITE_P(Table, FormattedWrite, testing::ValuesIn(format_cases::load("W")), case_name);

// ---- list-directed writes ----------------------------------------------------------

// What a list-directed record must show whatever the number layout: a leading
// blank, the items in order, texts as they stand (adjacent texts without
// separator, a text after a number after at least one blank), numbers that
// read back to the same value; blanks only after the last item.  Returns the
// first fault, empty when there is none.
std::string free_record_fault(const std::string& got, const std::vector<rt::Item>& items)
{
    if (items.empty()) return got.find_first_not_of(' ') == std::string::npos ? "" : "no items but text written";
    if (got.empty() || got[0] != ' ') return "no leading blank";
    std::size_t p = 1;
    bool after_number = false;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const rt::Item& it = items[k];
        const std::string where = " (item " + std::to_string(k + 1) + ")";
        if (it.kind() == rt::Item::Kind::text) {
            std::size_t at = p;
            if (after_number) {
                at = got.find(it.text(), p + 1);
                if (at == std::string::npos || got.find_first_not_of(' ', p) < at || at == p)
                    return "text after a number not found after a blank" + where;
            } else if (got.compare(p, it.text().size(), it.text()) != 0) {
                return "text not written as it stands" + where;
            }
            p = at + it.text().size();
            after_number = false;
            continue;
        }
        const std::size_t start = got.find_first_not_of(' ', p);
        if (start == std::string::npos) return "number missing" + where;
        const std::size_t end = std::min(got.find(' ', start), got.size());
        const std::string token = got.substr(start, end - start);
        p = end;
        after_number = true;
        if (it.kind() == rt::Item::Kind::integer) {
            int v = 0;
            rt::LineRecords src({token});
            if (rt::parse_list(src, {v}) != rt::ReadStatus::ok || v != it.integer())
                return "integer " + token + " does not read back" + where;
        } else if (!std::isfinite(it.real())) {
            const char* word = std::isnan(it.real()) ? "NaN" : (it.real() > 0 ? "Infinity" : "-Infinity");
            if (token != word) return "non-finite value written as " + token + where;
        } else {
            double v = 0.0;
            rt::LineRecords src({token});
            if (rt::parse_list(src, {v}) != rt::ReadStatus::ok || !same_double(v, it.real()))
                return "real " + token + " does not read back" + where;
        }
    }
    if (got.find_first_not_of(' ', p) != std::string::npos) return "text after the last item";
    return "";
}

class ListDirectedWrite : public testing::TestWithParam<Case> {};

TEST_P(ListDirectedWrite, KeepsLeadingBlankItemsAndValues)
{
    const Case& c = GetParam();
    const auto list = format_cases::output_list(c.items);
    const std::string got = rt::format_free(list.items);
    const std::string fault = free_record_fault(got, list.items);
    EXPECT_EQ(fault, "") << "case " << c.id << "  items " << c.items << "\n  got      \"" << got << "\""
                         << "\n  gfortran " << c.expected;
}

// The layout we chose is gfortran's own: the records agree column for column.
TEST_P(ListDirectedWrite, FollowsGfortranLayout)
{
    const Case& c = GetParam();
    const auto list = format_cases::output_list(c.items);
    const auto expected = format_cases::marked_lines(c.expected);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(rt::format_free(list.items) + "|", expected[0] + "|") << "case " << c.id << "  items " << c.items;
}

INSTANTIATE_TEST_SUITE_P(Table, ListDirectedWrite, testing::ValuesIn(format_cases::load("LW")), case_name);

// ---- reads -----------------------------------------------------------------------

// Outcomes where the program deliberately differs from gfortran: a number
// question takes no words, so inf is unreadable and x keeps its value.
const std::map<std::string, std::string>& own_outcomes()
{
    static const std::map<std::string, std::string> m {{"LR29", "error: x=-99.0"}};
    return m;
}

// Runs a read case through `read` and compares status and every variable.
template <class Read>
void check_read_case(const Case& c, Read read)
{
    auto vars = format_cases::variables(c.items);
    std::vector<rt::Target> targets;
    for (auto& v : vars) {
        if (v.integer)
            targets.emplace_back(v.i);
        else
            targets.emplace_back(v.x);
    }
    const auto it = own_outcomes().find(c.id);
    const auto want = format_cases::outcome(it != own_outcomes().end() ? it->second : c.expected);
    const auto status = format_cases::with_targets(targets, read);
    std::ostringstream got;
    got << format_cases::status_name(status) << ":";
    bool same = status == want.status && want.values.size() == vars.size();
    for (std::size_t k = 0; k < vars.size(); ++k) {
        got << (k ? " | " : " ") << vars[k].name << "=";
        if (vars[k].integer) {
            got << vars[k].i;
            same = same && k < want.values.size() && std::to_string(vars[k].i) == want.values[k];
        } else {
            got << vars[k].x;
            same = same && k < want.values.size() && same_double(vars[k].x, format_cases::real_constant(want.values[k]));
        }
    }
    EXPECT_TRUE(same) << "case " << c.id << "  format " << c.format << "  variables " << c.items << "\n  input    "
                      << c.input << "\n  got      " << got.str() << "\n  expected "
                      << (it != own_outcomes().end() ? it->second : c.expected);
}

class ListDirectedRead : public testing::TestWithParam<Case> {};

TEST_P(ListDirectedRead, MatchesExpectedValues)
{
    const Case& c = GetParam();
    check_read_case(c, [&](rt::Targets t) {
        rt::LineRecords src(format_cases::marked_lines(c.input));
        return rt::parse_list(src, t);
    });
}

INSTANTIATE_TEST_SUITE_P(Table, ListDirectedRead, testing::ValuesIn(format_cases::load("LR")), case_name);

// Formatted reads of numbers (the word reads with (a) belong to the units).
std::vector<Case> numeric_formatted_reads()
{
    std::vector<Case> out;
    for (auto& c : format_cases::load("R"))
        if (c.items.find("character") == std::string::npos) out.push_back(c);
    return out;
}

class FormattedRead : public testing::TestWithParam<Case> {};

TEST_P(FormattedRead, MatchesExpectedValues)
{
    const Case& c = GetParam();
    const auto lines = format_cases::marked_lines(c.input);
    ASSERT_EQ(lines.size(), 1u) << c.id;
    check_read_case(c, [&](rt::Targets t) { return rt::read_formatted(lines[0], c.format, t); });
}

INSTANTIATE_TEST_SUITE_P(Table, FormattedRead, testing::ValuesIn(numeric_formatted_reads()), case_name);

} // namespace
