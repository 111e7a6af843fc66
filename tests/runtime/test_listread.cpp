// List-directed and fixed-column reads beyond the gfortran reference table:
// words and out-of-range values (unreadable by the program's rule), integer
// limits, repeat counts, exponent forms, records consumed per read, and the
// fields of formatted input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "format_case_table.hpp"
#include "runtime/listread.hpp"

namespace {

using format_cases::status_name;

// One real read from one record: expected status and value (the value before
// the read is -99).  References: the decimal value of the text, converted
// exactly; words and overflow are unreadable by the program's rule.
struct RealCase {
    const char* input;
    rt::ReadStatus status;
    double value;
};

TEST(ListRead, RealForms)
{
    const RealCase cases[] = {
        {"nan", rt::ReadStatus::error, -99.0},
        {"NaN", rt::ReadStatus::error, -99.0},
        {"infinity", rt::ReadStatus::error, -99.0},
        {"-Inf", rt::ReadStatus::error, -99.0},
        {"1e999", rt::ReadStatus::error, -99.0},
        {"-1.8D308", rt::ReadStatus::error, -99.0},
        {"1.7976931348623157e308", rt::ReadStatus::ok, 1.7976931348623157e308},
        {"1e-400", rt::ReadStatus::ok, 0.0},             // below the range: zero
        {"4.9406564584124654e-324", rt::ReadStatus::ok, 4.9406564584124654e-324},
        {"0.1500+124", rt::ReadStatus::ok, 1.5e123},    // E field with a 3-digit exponent
        {"-0.1000-100", rt::ReadStatus::ok, -1e-101},
        {"1.5d+2", rt::ReadStatus::ok, 150.0},
        {"+.5", rt::ReadStatus::ok, 0.5},
        {"-0", rt::ReadStatus::ok, -0.0},
        {"0x10", rt::ReadStatus::error, -99.0},
        {".", rt::ReadStatus::error, -99.0},
        {"-", rt::ReadStatus::error, -99.0},
        {"1.2.3", rt::ReadStatus::error, -99.0},
        {"1e", rt::ReadStatus::error, -99.0},
        {"1e+", rt::ReadStatus::error, -99.0},
        {"e5", rt::ReadStatus::error, -99.0},
        {"1.5e2x", rt::ReadStatus::error, -99.0},
        {"0.1", rt::ReadStatus::ok, 0.1},
        {"123456789012345678901234567890", rt::ReadStatus::ok, 123456789012345678901234567890.0},
    };
    for (const auto& c : cases) {
        double x = -99.0;
        rt::LineRecords src({c.input});
        const auto st = rt::parse_list(src, {x});
        EXPECT_EQ(st, c.status) << "input \"" << c.input << "\" gave " << status_name(st);
        EXPECT_EQ(std::memcmp(&x, &c.value, sizeof x), 0) << "input \"" << c.input << "\" read " << x << ", expected "
                                                         << c.value;
    }
}

struct IntCase {
    const char* input;
    rt::ReadStatus status;
    int value;
};

TEST(ListRead, IntegerForms)
{
    const IntCase cases[] = {
        {"2147483647", rt::ReadStatus::ok, 2147483647},
        {"-2147483648", rt::ReadStatus::ok, -2147483647 - 1},
        {"2147483648", rt::ReadStatus::error, -99},
        {"-2147483649", rt::ReadStatus::error, -99},
        {"+7", rt::ReadStatus::ok, 7},
        {"007", rt::ReadStatus::ok, 7},
        {"5.", rt::ReadStatus::error, -99},
        {"1d2", rt::ReadStatus::error, -99},
        {"nan", rt::ReadStatus::error, -99},
        {"3*", rt::ReadStatus::ok, -99}, // three null values: unchanged
    };
    for (const auto& c : cases) {
        int i = -99;
        rt::LineRecords src({c.input});
        const auto st = rt::parse_list(src, {i});
        EXPECT_EQ(st, c.status) << "input \"" << c.input << "\" gave " << status_name(st);
        EXPECT_EQ(i, c.value) << "input \"" << c.input << "\"";
    }
}

TEST(ListRead, RepeatCounts)
{
    double x = -99, y = -99, z = -99;
    rt::LineRecords a({"2*1.5, 3"});
    EXPECT_EQ(rt::parse_list(a, {x, y, z}), rt::ReadStatus::ok);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 1.5);
    EXPECT_EQ(z, 3.0);
    // More repeats than variables: the surplus is not used.
    int i = 0, j = 0;
    rt::LineRecords b({"5*4"});
    EXPECT_EQ(rt::parse_list(b, {i, j}), rt::ReadStatus::ok);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(j, 4);
    // A count must be a positive integer.
    for (const char* bad : {"*5", "0*5", "-1*5", "1.0*5", "2**5"}) {
        int k = -99;
        rt::LineRecords c({bad});
        EXPECT_EQ(rt::parse_list(c, {k}), rt::ReadStatus::error) << bad;
        EXPECT_EQ(k, -99) << bad;
    }
}

// Each read starts at a new record: what a read leaves of its last record is
// never seen by the next one.
TEST(ListRead, EachReadStartsAtTheNextRecord)
{
    rt::LineRecords src({"1 2", "3 4", "5", "", "  6 / 7"});
    int i = 0, j = 0, k = 0;
    EXPECT_EQ(rt::parse_list(src, {i, j, k}), rt::ReadStatus::ok);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(rt::parse_list(src, {i}), rt::ReadStatus::ok);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(rt::parse_list(src, {i, j}), rt::ReadStatus::ok);
    EXPECT_EQ(i, 6);
    EXPECT_EQ(j, 2) << "the slash leaves j unchanged";
    EXPECT_EQ(rt::parse_list(src, {i}), rt::ReadStatus::eof);
}

TEST(ListRead, SlashOnALaterLineAndNullsAcrossLines)
{
    int i = -99, j = -99, k = -99;
    rt::LineRecords a({"1", "/"});
    EXPECT_EQ(rt::parse_list(a, {i, j}), rt::ReadStatus::ok);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, -99);
    i = j = -99;
    rt::LineRecords b({"1,", ",3"}); // the comma opening line 2 follows a comma: null
    EXPECT_EQ(rt::parse_list(b, {i, j, k}), rt::ReadStatus::ok);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, -99);
    EXPECT_EQ(k, 3);
}

TEST(ListRead, ErrorKeepsValuesAlreadyRead)
{
    int i = -99;
    double x = -99.0, y = -99.0;
    rt::LineRecords src({"4 2.5 yes"});
    EXPECT_EQ(rt::parse_list(src, {i, x, y}), rt::ReadStatus::error);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, -99.0);
}

// ---- fixed-column input ---------------------------------------------------------

// Expected values follow from the Fortran rules of formatted input: blanks
// ignored, D implied decimals without a point, kP divides a value without
// exponent by 10^k, columns of aN and nX skipped.
// One record read on its own reads as parse_list reads it from a source
// holding only that record: values, partial values before an error, and
// status, for plain records (taken the quick way) and every other form.
TEST(ListRead, OneRecordReadsAsTheStreamReadsIt)
{
    const char* records[] = {
        "          10           4           2   3.368030      0.5294327E-02",
        "  82 208 2 4.0854 0.318 trailing words", "82\t208\t2\t4.0854\t0.318\r", "82 208 2 4.0854",
        "82 208 2 4.0854 x", "82 208.5 2 4.0854 0.318", "82,208,2,4.0854,0.318", "82 208 2 / 0.318",
        "82 2*208 4.0854 0.318", "82 208 2 4.0854 1e999", "", "   ", "82 208 2 4.0854 0.318+1",
        "+82 -208 2 -0 .5", "82 208 2 4.0854,, 0.318", "99999999999 1 2 3 4",
    };
    for (const char* r : records) {
        int a1 = -9, z1 = -9, l1 = -9, a2 = -9, z2 = -9, l2 = -9;
        double e1 = -9.0, b1 = -9.0, e2 = -9.0, b2 = -9.0;
        rt::LineRecords src({r});
        const rt::ReadStatus stream = rt::parse_list(src, {a1, z1, l1, e1, b1});
        const rt::ReadStatus one = rt::parse_record(r, {a2, z2, l2, e2, b2});
        EXPECT_EQ(one, stream) << "\"" << r << "\"";
        EXPECT_EQ(a2, a1) << r;
        EXPECT_EQ(z2, z1) << r;
        EXPECT_EQ(l2, l1) << r;
        EXPECT_EQ(std::memcmp(&e2, &e1, sizeof e1), 0) << r;
        EXPECT_EQ(std::memcmp(&b2, &b1, sizeof b1), 0) << r;
    }
}

TEST(FormattedRead, FieldForms)
{
    int i = -99;
    double x = -99.0;
    EXPECT_EQ(rt::read_formatted("xx 42", "(2x,i3)", {i}), rt::ReadStatus::ok);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(rt::read_formatted("abcd 43", "(a4,i3)", {i}), rt::ReadStatus::ok);
    EXPECT_EQ(i, 43);
    EXPECT_EQ(rt::read_formatted("    1.5e2 ", "(f10.2)", {x}), rt::ReadStatus::ok);
    EXPECT_EQ(x, 150.0);
    EXPECT_EQ(rt::read_formatted("   1234567", "(f10.2)", {x}), rt::ReadStatus::ok);
    EXPECT_EQ(x, 12345.67);
    EXPECT_EQ(rt::read_formatted("   125e1", "(f8.2)", {x}), rt::ReadStatus::ok);
    EXPECT_EQ(x, 12.5) << "implied decimals apply before the exponent";
    EXPECT_EQ(rt::read_formatted("   3.25", "(1p,f7.2)", {x}), rt::ReadStatus::ok);
    EXPECT_EQ(x, 0.325);
    EXPECT_EQ(rt::read_formatted(" 3.25e0", "(1p,f7.2)", {x}), rt::ReadStatus::ok);
    EXPECT_EQ(x, 3.25) << "a value with exponent is not scaled";
    EXPECT_EQ(rt::read_formatted("  -1.5D-3", "(e9.2)", {x}), rt::ReadStatus::ok);
    EXPECT_EQ(x, -1.5e-3);
    EXPECT_EQ(rt::read_formatted("   -    ", "(i8)", {i}), rt::ReadStatus::error);
    EXPECT_EQ(rt::read_formatted(" 1.0 ", "(i5)", {i}), rt::ReadStatus::error);
    EXPECT_EQ(rt::read_formatted("  inf", "(f5.1)", {x}), rt::ReadStatus::error);
    EXPECT_EQ(rt::read_formatted(" 1e999", "(f6.1)", {x}), rt::ReadStatus::error);
}

// Records of the mass tables' layouts read in one pass where every field is
// plain, by the general reader where one is not (blanks inside or after a
// number, a tab, an empty field, a short record): the same values and
// statuses either way.
TEST(FormattedRead, PlainAndUnusualRecordsOfOneLayoutReadAlike)
{
    // The record as its four fields of 5, 5, 5 and 10 columns.
    struct Case {
        std::string record;
        rt::ReadStatus status;
        int z, n, a;
        double excess;
    };
    const Case cases[] = {
        {"   82" "  126" "  208" "    -21.75", rt::ReadStatus::ok, 82, 126, 208, -21.75},
        {"   82" "  126" "  208" "     -2175", rt::ReadStatus::ok, 82, 126, 208, -21.75}, // implied decimals
        {"  82 " " 126 " "208  " "  -21.75  ", rt::ReadStatus::ok, 82, 126, 208, -21.75}, // blanks after
        {"   82" "\t 126" " 208" "    -21.75", rt::ReadStatus::ok, 82, 126, 208, -21.75},   // a tab
        {"  8 2" "  126" "  208" "   -21 .75", rt::ReadStatus::ok, 82, 126, 208, -21.75}, // blanks inside
        {"     " "  126" "  208" "        .5", rt::ReadStatus::ok, 0, 126, 208, 0.5},     // an empty field is 0
        {"   +1" "   -0" "    1" "       -0.", rt::ReadStatus::ok, 1, 0, 1, -0.0},
        {"   82" "  126" "  208" "    -2", rt::ReadStatus::ok, 82, 126, 208, -0.02}, // short: padded, 2 decimals implied
        {"   82" "  126" "  208" "   -21.7x", rt::ReadStatus::error, 82, 126, 208, 0.0},
        {"   82" "  1.6" "  208" "    -21.75", rt::ReadStatus::error, 82, 0, 0, 0.0},
        {"   82" "  126" "  208" "     1.2.3", rt::ReadStatus::error, 82, 126, 208, 0.0},
    };
    const rt::RecordLayout layout("(3i5,1f10.2)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        int z = 0, n = 0, a = 0;
        double excess = 0.0;
        EXPECT_EQ(layout.read(c.record, {z, n, a, excess}), c.status);
        EXPECT_EQ(z, c.z);
        if (c.status != rt::ReadStatus::ok) continue;
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(excess, c.excess);
        EXPECT_EQ(std::signbit(excess), std::signbit(c.excess));
    }
}

// Fixed-point fields of up to 20 digits, with and without a point, with
// implied decimals and a scale factor, read as the C library converts the
// same number written with an exponent (correctly rounded); a layout parsed
// once reads them alike.
TEST(FormattedRead, FixedPointFieldsAreCorrectlyRounded)
{
    std::mt19937_64 gen(20240611);
    const rt::RecordLayout layout("(1p,f24.3)");
    for (int k = 0; k < 20000; ++k) {
        const int ndigits = 1 + static_cast<int>(gen() % 20);
        std::string digits;
        for (int d = 0; d < ndigits; ++d) digits.push_back(static_cast<char>('0' + gen() % 10));
        const bool negative = gen() % 2 == 0;
        const bool point = gen() % 3 != 0;
        const int at = point ? static_cast<int>(gen() % (ndigits + 1)) : ndigits;
        const std::string field = (negative ? "-" : "") + digits.substr(0, at) + (point ? "." : "") + digits.substr(at);
        // Its value: the digits times 10^e, e = -(digits after the point or the
        // 3 implied decimals) - the scale factor 1.
        const int e = -(point ? ndigits - at : 3) - 1;
        const double expected = std::strtod(((negative ? "-" : "") + digits + "e" + std::to_string(e)).c_str(), nullptr);
        double x = 0.0, y = 0.0;
        const std::string record = std::string(24 - field.size(), ' ') + field;
        ASSERT_EQ(rt::read_formatted(record, "(1p,f24.3)", {x}), rt::ReadStatus::ok) << record;
        ASSERT_EQ(layout.read(record, {y}), rt::ReadStatus::ok) << record;
        ASSERT_EQ(x, expected) << record;
        ASSERT_EQ(std::signbit(x), std::signbit(expected)) << record;
        ASSERT_EQ(y, x) << record;
    }
}

// List-directed reals with exponents in every written form (E, e, D, d, a
// bare sign), up to 20 digits and exponents beyond the exact powers of ten,
// read as the C library converts the same number.
TEST(ListRead, RealsWithExponentsAreCorrectlyRounded)
{
    std::mt19937_64 gen(20240612);
    const char* const marks[] = {"E", "e", "D", "d", ""};
    for (int k = 0; k < 20000; ++k) {
        const int ndigits = 1 + static_cast<int>(gen() % 20);
        std::string digits;
        for (int d = 0; d < ndigits; ++d) digits.push_back(static_cast<char>('0' + gen() % 10));
        const int at = static_cast<int>(gen() % (ndigits + 1));
        const int e = static_cast<int>(gen() % 81) - 40;
        const std::string mark = marks[gen() % 5];
        const std::string sign = e < 0 ? "-" : (mark.empty() || gen() % 2 ? "+" : "");
        const std::string text = digits.substr(0, at) + "." + digits.substr(at) + mark + sign + std::to_string(std::abs(e));
        const double expected =
            std::strtod((digits + "e" + std::to_string(e - (ndigits - at))).c_str(), nullptr);
        double x = 0.0;
        rt::LineRecords src({"  " + text + "  "});
        ASSERT_EQ(rt::parse_list(src, {x}), rt::ReadStatus::ok) << text;
        ASSERT_EQ(x, expected) << text;
    }
}

TEST(FormattedRead, RepeatedFieldsAndGroups)
{
    int a = 0, b = 0, c = 0;
    double x = 0.0;
    EXPECT_EQ(rt::read_formatted("  1  2  3   4.5", "(3i3,f6.1)", {a, b, c, x}), rt::ReadStatus::ok);
    EXPECT_EQ(a + b + c, 6);
    EXPECT_EQ(x, 4.5);
    EXPECT_EQ(rt::read_formatted("  7  8", "(2(i3))", {a, b}), rt::ReadStatus::ok);
    EXPECT_EQ(a * b, 56);
}

TEST(FormattedRead, FormatsThatNeedAnotherRecordOrOtherVariablesAreRefused)
{
    int i = 0, j = 0;
    double x = 0.0;
    EXPECT_THROW(rt::read_formatted("1", "(i5,/,i5)", {i, j}), std::invalid_argument);
    EXPECT_THROW(rt::read_formatted("1", "(i5)", {i, j}), std::invalid_argument);
    EXPECT_THROW(rt::read_formatted("1", "(f5.1)", {i}), std::invalid_argument);
    EXPECT_THROW(rt::read_formatted("1", "(i5)", {x}), std::invalid_argument);
    EXPECT_THROW(rt::read_formatted("1", "(a,i5)", {i}), std::invalid_argument);
    EXPECT_THROW(rt::read_formatted("1", "('x',i5)", {i}), std::invalid_argument);
}

} // namespace
