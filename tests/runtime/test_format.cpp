// Formatted and list-directed output beyond the gfortran reference table:
// single edit descriptors, format texts the table does not use, faults of
// format and item list, and the read-back property of free-format numbers.
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/listread.hpp"

namespace {

// ---- single edit descriptors ----------------------------------------------------

struct EditCase {
    // Label streamed with a failing comparison, naming the descriptor, the value and the rule it
    // checks.
    const char* what;
    // The field the editor produced, computed while the array is built, so every call runs before
    // the first comparison.
    std::string got;
    const char* expected;
};

// Reference fields worked out by hand from the Fortran rules for F, E, I
// editing (exact binary value, nearest, ties to even).
TEST(EditDescriptors, SingleFieldsMatchHandWorkedValues)
{
    const EditCase cases[] = {
        {"I4.3 of 7: minimum digits", rt::edit_i(7, 4, 3), " 007"},
        {"I4.3 of -7", rt::edit_i(-7, 4, 3), "-007"},
        {"I3.0 of 0: blanks", rt::edit_i(0, 3, 0), "   "},
        {"I0 of -123: minimal width", rt::edit_i(-123, 0), "-123"},
        {"I20 of LONG_MIN", rt::edit_i(LONG_MIN, 20), "-9223372036854775808"},
        {"F0.2 of 2.5: minimal width", rt::edit_f(2.5, 0, 2), "2.50"},
        {"F5.0 of 2.5: tie to even, point kept", rt::edit_f(2.5, 5, 0), "   2."},
        {"F5.0 of 3.5: tie to even", rt::edit_f(3.5, 5, 0), "   4."},
        {"F5.0 of 0.4", rt::edit_f(0.4, 5, 0), "   0."},
        {"F1.0 of 0.3: the only digit would go", rt::edit_f(0.3, 1, 0), "*"},
        {"F2.0 of -0.3: the only digit would go", rt::edit_f(-0.3, 2, 0), "**"},
        {"F2.0 of 0.3", rt::edit_f(0.3, 2, 0), "0."},
        {"F2.1 of 0.3: leading zero dropped", rt::edit_f(0.3, 2, 1), ".3"},
        {"F8.2 with 1P: value times 10", rt::edit_f(3.25, 8, 2, 1), "   32.50"},
        {"F5.0 with -1P of 25: 2.5 ties to 2", rt::edit_f(25.0, 5, 0, -1), "   2."},
        {"F5.0 with -1P of 35: 3.5 ties to 4", rt::edit_f(35.0, 5, 0, -1), "   4."},
        {"F5.0 with -2P of 49.99: 0.4999 rounds down", rt::edit_f(49.99, 5, 0, -2), "   0."},
        {"F5.0 with -2P of 999.9: rounds up to 10", rt::edit_f(999.9, 5, 0, -2), "  10."},
        {"F6.3 of 1e-300 with -2P", rt::edit_f(1e-300, 6, 3, -2), " 0.000"},
        {"F2.1 of NaN: too narrow", rt::edit_f(std::nan(""), 2, 1), "**"},
        {"F3.1 of -Inf: no room for the sign", rt::edit_f(-INFINITY, 3, 1), "***"},
        {"F8.1 of -Inf", rt::edit_f(-INFINITY, 8, 1), "    -Inf"},
        {"F9.1 of -Inf", rt::edit_f(-INFINITY, 9, 1), "-Infinity"},
        {"E10.3 of 1234.5", rt::edit_e(1234.5, 10, 3), " 0.123E+04"},
        {"E10.3 of 1235: exact tie 0.1235 goes to the even 0.124", rt::edit_e(1235.0, 10, 3), " 0.124E+04"},
        {"D10.3 of -0.5", rt::edit_e(-0.5, 10, 3, 0, 'D'), "-0.500D+00"},
        {"E11.3 with -1P: 0.0ddd", rt::edit_e(1234.5, 11, 3, -1), "  0.012E+05"},
        {"E11.3 with 2P: two digits before the point, 1234.5 ties to 1234", rt::edit_e(1234.5, 11, 3, 2), "  12.34E+02"},
        {"E9.3 with 5P: k > d+1 not writable", rt::edit_e(1.0, 9, 3, 5), "*********"},
        {"E8.3 of 1.0: leading zero dropped", rt::edit_e(1.0, 8, 3), ".100E+01"},
        {"E7.3 of 1.0: too narrow", rt::edit_e(1.0, 7, 3), "*******"},
    };
    // A failing case does not stop the loop; each field is checked and reported with its label.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// The digits of F and E fields are those of printf (%.*f, %.*e): the
// correctly rounded conversion of the exact binary value, exact ties to
// even; over magnitudes from the subnormals to the largest double, exact
// binary ties, and fields longer than any usual width.
TEST(EditDescriptors, DigitsAreThoseOfPrintf)
{
    // Zero, exact binary ties (0.125, 0.375, 2.5, 1235), the smallest subnormal, the smallest
    // normal, the largest double, and values with non-terminating binary expansions.
    std::vector<double> values {0.0, 0.125, 0.375, 2.5, 1235.0, 1e23, 5e-324, 2.2250738585072014e-308,
                                1.7976931348623157e308, 123456789.0, 0.1, 2.0 / 3.0};
    // The xorshift steps below (shifts 13, 7, 17) give the same sequence every run, so a failing
    // value can be reproduced.
    std::uint64_t bits = 0x9e3779b97f4a7c15ULL; // a fixed sequence of mantissas (xorshift)
    for (int k = -40; k <= 40; ++k) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        // The top 53 bits scaled by 2^-53 lie in [0, 1); adding 1 puts the mantissa at 1 or just
        // above.
        const double mantissa = 1.0 + static_cast<double>(bits >> 11) * 0x1p-53;
        // k from -40 to 40 scales by 2^-120 up to 2^120 in steps of 2^3, so every exponent stays
        // within two decimal digits.
        values.push_back(std::ldexp(mantissa, 3 * k));
    }
    // Large enough for %.200f of DBL_MAX: about 309 integer digits plus 200 decimals.
    char ref[2048];
    for (double a : values) {
        // Each value and its negation; a = 0.0 also brings in -0.0, whose sign the editors must
        // keep.
        for (double v : {a, -a}) {
            for (int d : {0, 1, 2, 3, 5, 7, 10, 16, 17, 25, 60, 200}) {
                std::snprintf(ref, sizeof ref, "%.*f", d, v);
                // Fortran F keeps the point where printf drops it at zero decimals: %.0f of 2.5
                // gives "2" (tie to even), so F0.0 must give "2.".
                EXPECT_EQ(rt::edit_f(v, 0, d), std::string(ref) + (d == 0 ? "." : "")) << v << " F0." << d;
                // E is compared only for d from 1 to 60; d = 0 would ask printf for -1 decimals.
                if (d == 0 || d > 60) continue;
                // 0.ddd...E+xx from d.dd...e+xx.
                std::snprintf(ref, sizeof ref, "%.*e", d - 1, v);
                // The digits of d.ddd are copied in order with the point dropped and a sign of -0.
                // for negatives, including -0.0.
                std::string mantissa, expected = std::signbit(v) ? "-0." : "0.";
                const char* e = std::strchr(ref, 'e');
                for (const char* c = ref; c != e; ++c)
                    if (std::isdigit(static_cast<unsigned char>(*c))) expected.push_back(*c);
                // Moving the point one place left raises the exponent by one: 1235 with d = 3 is
                // "1.24e+03" (tie to even), giving "0.124" and x = 4; zero keeps exponent 0.
                const int x = v == 0.0 ? 0 : std::atoi(e + 1) + 1;
                char expo[16];
                // Two-digit exponents carry the letter; larger ones drop it for three digits, e.g.
                // 5e-324 gives x = -323 and the suffix "-323".
                if (std::abs(x) <= 99)
                    std::snprintf(expo, sizeof expo, "E%c%02d", x < 0 ? '-' : '+', std::abs(x));
                else
                    std::snprintf(expo, sizeof expo, "%c%03d", x < 0 ? '-' : '+', std::abs(x));
                // w = 0 asks for the minimal width, so the whole field must equal the rebuilt
                // text.
                EXPECT_EQ(rt::edit_e(v, 0, d), expected + expo) << v << " E0." << d;
            }
        }
    }
}

// ---- format texts and control flow ---------------------------------------------

std::string lines(const std::vector<std::string>& recs)
{
    std::string s;
    // Each record ends with "|", so empty records remain visible: "x||y|" is three records with an
    // empty middle one.
    for (const auto& r : recs) s += r + "|";
    return s;
}

TEST(FormatText, CaseAndBlanksOutsideLiteralsDoNotMatter)
{
    // Blanks and letter case outside the quoted literal are ignored; the two blanks inside it are
    // kept.
    EXPECT_EQ(lines(rt::format_records("( A , 2 F8 . 2 , ' x  y ' )", {" v", 1.5, -2.0})),
              lines(rt::format_records("(a,2f8.2,' x  y ')", {" v", 1.5, -2.0})));
    EXPECT_EQ(lines(rt::format_records("(A,F8.2,' x  y ')", {" v", 1.5})), " v    1.50 x  y |");
}

TEST(FormatText, DoubledQuotesInLiterals)
{
    // Inside apostrophes '' stands for one apostrophe, inside quotes "" for one quote.
    EXPECT_EQ(lines(rt::format_records("('it''s ',a,\" \"\"q\"\"\")", {"ok"})), "it's ok \"q\"|");
}

TEST(FormatText, RepeatedSlashAndNestedGroups)
{
    EXPECT_EQ(lines(rt::format_records("(a,2/a)", {"x", "y"})), "x||y|");
    // The outer group runs twice: A, then I2 of each of two integers (" 1", " 2"), then the
    // trailing A of "c".
    EXPECT_EQ(lines(rt::format_records("(2(a,2(i2)),a)", {"a", 1, 2, "b", 3, 4, "c"})), "a 1 2b 3 4c|");
}

TEST(FormatText, IntegerItemUnderFIsWrittenAsItsValue)
{
    // Integer items are converted for F and E: 3 as "    3.00" and -2 as "-0.200E+01".
    EXPECT_EQ(lines(rt::format_records("(f8.2,e10.3)", {3, -2})), "    3.00-0.200E+01|");
}

TEST(FormatText, MinusScaleFactorAndSignedP)
{
    // -1P moves one digit behind the point and raises the exponent; +0P resets the scale for the
    // second field.
    EXPECT_EQ(lines(rt::format_records("(-1p,e11.3,+0p,e10.3)", {1234.5, 1234.5})), "  0.012E+05 0.123E+04|");
}

TEST(FormatText, FaultyTextsAreRefusedWithTheirColumn)
{
    const char* bad[] = {"a,i5",  "(a",     "(a))",   "(q5)",   "(f8)",    "(f8.)",  "(i)",
                         "(2'x')", "(0a)",  "(-1x)",  "(p)",    "('open)", "(e12.4e3)"};
    for (const char* f : bad) {
        try {
            rt::format_records(f, {1});
            // ADD_FAILURE records the failure but continues, so every text is tried.
            ADD_FAILURE() << "format " << f << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::strstr(e.what(), "column"), nullptr) << f << ": " << e.what();
        }
    }
}

TEST(EditDescriptors, ManyDigitsKeepTheWholeExponent)
{
    const std::string e68 = rt::edit_e(1.5e100, 68, 58);
    EXPECT_EQ(e68.size(), 68u) << e68;
    // 1.5e100 is not exact in binary; its exact value starts 1.49999..., which 58 digits expose.
    EXPECT_EQ(e68.substr(0, 12), "    0.149999") << "the exact binary value";
    // Exponent 101 needs three digits, so the letter is dropped and the field still fills all 68
    // columns.
    EXPECT_EQ(e68.substr(64), "+101") << e68;
    // A field that cannot hold the value is all asterisks, one per column of its width.
    EXPECT_EQ(rt::edit_e(1.0, 1, 77, 0, 'D'), "*");
    const std::string e1000 = rt::edit_e(1.0 / 3.0, 1000, 994);
    EXPECT_EQ(e1000.substr(0, 24), "0.3333333333333333148296") << "the exact binary value";
    // "0." plus 994 digits fill 996 columns and the exponent the last four, so the field has no
    // leading blank.
    EXPECT_EQ(e1000.substr(996), "E+00");
    // Widths and digit counts above 1000 are refused rather than truncated.
    EXPECT_THROW(rt::edit_e(1.0, 1002, 1001), std::invalid_argument);
    EXPECT_THROW(rt::edit_f(1.0, 1001, 2), std::invalid_argument);
}

// The writer builds the fields of the usual sizes on the stack and takes
// the single editors for the others: every field it writes must be the
// editor's, over values of every kind (zeros of both signs, ties, values
// that round up a digit, subnormals, huge ones, non-finite ones) and every
// kind of descriptor, scale factor and width, those beyond the stack's
// sizes included.
TEST(FormatText, FieldsOfTheWriterAreThoseOfTheSingleEditors)
{
    std::vector<double> values {0.0, -0.0, 0.5, -0.5, 0.125, 2.5, 9.9995, 99.95, -0.00049, 1.0e-5, 123456.789,
                                9.99999e99, 1.0e100, 1.0e-100, 4.9e-324, 1.7e308, -2.2e-308, 0.015625,
                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (int k = 0; k < 400; ++k) {
        // A 64-bit linear congruential step; the top 53 bits become a mantissa in [0, 1).
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
        // (state >> 3) % 41 - 20 gives decimal exponents from -20 to 20; the sign alternates with
        // k.
        const int exponent = static_cast<int>((state >> 3) % 41) - 20;
        values.push_back((k % 2 ? -1.0 : 1.0) * mantissa * std::pow(10.0, exponent));
    }
    struct Descriptor {
        char op;
        int w, d, scale;
    };
    // Widths up to 80, scale factors from -3 to 6 ({'e', 12, 4, 6} has k > d + 1, the unwritable
    // case), zero widths and fields too narrow for most values.
    const Descriptor descriptors[] = {
        {'e', 12, 4, 0},  {'e', 11, 3, 1},  {'e', 9, 2, 0},    {'e', 14, 5, -2}, {'d', 12, 4, 0},  {'e', 0, 3, 0},
        {'e', 8, 4, 0},   {'e', 30, 17, 0}, {'e', 12, 4, 3},   {'e', 12, 4, 6},  {'e', 70, 50, 0}, {'e', 10, 2, -3},
        {'f', 8, 3, 0},   {'f', 10, 2, 2},  {'f', 5, 0, 0},    {'f', 6, 4, 0},   {'f', 0, 3, 0},   {'f', 12, 3, -2},
        {'f', 10, 1, -3}, {'f', 25, 10, 0}, {'f', 80, 45, 0},  {'f', 4, 2, 0},   {'f', 3, 1, 0}};
    for (const Descriptor& ds : descriptors) {
        char fmt[40];
        // Builds texts such as "(0pe12.4)" or "(-2pe14.5)", so the scale factor goes through the
        // parser.
        std::snprintf(fmt, sizeof fmt, "(%dp%c%d.%d)", ds.scale, ds.op, ds.w, ds.d);
        for (const double v : values) {
            const std::string expected = ds.op == 'f' ? rt::edit_f(v, ds.w, ds.d, ds.scale)
                                                      : rt::edit_e(v, ds.w, ds.d, ds.scale, ds.op == 'd' ? 'D' : 'E');
            const auto recs = rt::format_records(fmt, {v});
            // A wrong record count ends the test here instead of indexing past recs.
            ASSERT_EQ(recs.size(), 1u);
            EXPECT_EQ(recs[0], expected) << fmt << " of " << v;
        }
    }
    struct IntegerDescriptor {
        int w, m; // m < 0: Iw, no minimum of digits
    };
    const IntegerDescriptor integer_descriptors[] = {
        {0, -1}, {1, -1}, {3, -1}, {5, -1}, {12, -1}, {21, -1}, {70, -1},
        {5, 0}, // Iw.0: a zero prints as blanks
        {5, 3}, {3, 3}};
    // Includes the int limits and LONG_MAX, whose 19 digits overflow every narrow width.
    for (const long v : {0L, 7L, -7L, 12345L, -12345L, 2147483647L, -2147483648L, 9223372036854775807L})
        for (const IntegerDescriptor& ds : integer_descriptors) {
            const std::string fmt =
                "(i" + std::to_string(ds.w) + (ds.m < 0 ? std::string() : "." + std::to_string(ds.m)) + ")";
            const std::string expected = ds.m < 0 ? rt::edit_i(v, ds.w) : rt::edit_i(v, ds.w, ds.m);
            EXPECT_EQ(rt::format_records(fmt, {v})[0], expected) << fmt << " of " << v;
        }
    EXPECT_EQ(rt::format_records("(i5.0)", {0L})[0], "     ");
}

TEST(FormatText, FormatsBeyondTheLimitsAreRefusedAndThoseAtThemAccepted)
{
    // Widths and digits up to 1000, repeat counts up to 10000, groups nested
    // 8 deep; a repeated group must hold a data or position descriptor.
    const std::string deep8 = "(((((((((a)))))))))", deep9 = "(" + deep8 + ")"; // groups inside the format's own parentheses
    // Digits, width, minimum digits, position and scale over 1000, repeats over 10000, nine nested
    // groups, and repeated groups holding only literals.
    const std::string bad[] = {"(f0.99999999)", "(f1001.2)", "(e12.1001)", "(i5.1001)", "(1001x)", "(1001p,f5.1)",
                               "(10001a)", "(10001(a))", deep9, "(3(2('ab')),a)", "(a,2(('x')))"};
    for (const std::string& f : bad) {
        try {
            rt::format_records(f, {"v"});
            ADD_FAILURE() << "format " << f << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::strstr(e.what(), "column"), nullptr) << f << ": " << e.what();
        }
        double x = 0.0;
        // The reader parses the same texts and refuses them before reading anything.
        EXPECT_THROW(rt::read_formatted("1", f, {x}), std::invalid_argument) << f;
    }
    EXPECT_EQ(lines(rt::format_records(deep8, {"v"})), "v|");
    // A repeated group is accepted once it holds a position descriptor such as 1X, giving "x x "
    // before the A field.
    EXPECT_EQ(lines(rt::format_records("(2('x',1x),a)", {"v"})), "x x v|");
    // With one item the format stops after the first A, so 10000 repeats still give one record.
    EXPECT_EQ(rt::format_records("(10000(a))", {"v"}).size(), 1u);
    EXPECT_EQ(rt::format_records("(f1000.2)", {1.0}).front().size(), 1000u);
}

TEST(FormatText, ItemsLeftWithoutDataDescriptorAreRefused)
{
    EXPECT_THROW(rt::format_records("(/)", {1}), std::invalid_argument);
    // Literals and positions alone cannot take an item, so one left over is an error, not silently
    // dropped.
    EXPECT_THROW(rt::format_records("('x',3x)", {"t"}), std::invalid_argument);
}

TEST(FormatText, ItemNotSuitingItsDescriptorIsRefused)
{
    EXPECT_THROW(rt::format_records("(i5)", {1.5}), std::invalid_argument);
    EXPECT_THROW(rt::format_records("(i5)", {"12"}), std::invalid_argument);
    EXPECT_THROW(rt::format_records("(a)", {5}), std::invalid_argument);
    EXPECT_THROW(rt::format_records("(f8.2)", {"1.5"}), std::invalid_argument);
}

TEST(FormatText, InternalWriteFillsTheFieldWithBlanks)
{
    rt::FText<10> name;
    // "FOR0" + I2 of 61 + ".DAT" fill exactly the ten characters.
    rt::write_internal(name, "(a4,i2,a4)", {"FOR0", 61, ".DAT"});
    EXPECT_EQ(name.view(), "FOR061.DAT");
    rt::FText<12> longer;
    rt::write_internal(longer, "(a4,i2,a4)", {"FOR0", 5, ".DAT"});
    // I2 of 5 is " 5"; the two columns after ".DAT" are filled with blanks.
    EXPECT_EQ(longer.view(), "FOR0 5.DAT  ");
    rt::FText<4> shorter;
    rt::write_internal(shorter, "(a,/,a)", {"abcdef", "second"});
    // Only the first record's first four characters fit; the record after / is dropped.
    EXPECT_EQ(shorter.view(), "abcd");
}

// The text without its trailing blanks, for every length of text in a long
// field and a short one (blanks inside and in front kept, a tab is no blank).
TEST(FormatText, TrimmedDropsExactlyTheTrailingBlanks)
{
    // Lengths on both sides of the wide field's 4096 and texts longer than the narrow field's 11.
    const std::string texts[] = {"", " ", "a", " a b ", "path/to/data file", std::string(4095, 'x'),
                                 std::string(4096, 'y'), "tab\t", std::string(13, ' ') + "z"};
    for (const auto& t : texts) {
        const rt::FText<4096> wide(t);
        const std::string_view v(t);
        const auto end = v.find_last_not_of(' ');
        // The expected view ends at the last non-blank, or is empty for an all-blank text; tabs
        // count as non-blank.
        const std::string_view expected = end == std::string_view::npos ? v.substr(0, 0) : v.substr(0, end + 1);
        EXPECT_EQ(wide.trimmed(), expected) << "\"" << t.substr(0, 40) << "\"";
        const rt::FText<11> narrow(t);
        const std::string_view nv = narrow.view();
        // The narrow field may have cut the text, so its expected value comes from its own view:
        // 13 blanks and z keep only blanks and trim to empty.
        const auto nend = nv.find_last_not_of(' ');
        EXPECT_EQ(narrow.trimmed(), nend == std::string_view::npos ? nv.substr(0, 0) : nv.substr(0, nend + 1))
            << "\"" << t.substr(0, 40) << "\"";
    }
}

// ---- list-directed output ---------------------------------------------------------

class OneRecord final : public rt::RecordSource {
public:
    explicit OneRecord(std::string r) : r_(std::move(r)) {}
    // Yields its one record on the first call and reports the end on every later call.
    bool next(std::string& record) override
    {
        if (done_) return false;
        record = r_;
        done_ = true;
        return true;
    }

private:
    std::string r_;
    bool done_ {false};
};

// Seventeen significant digits identify every double: each value written in
// free format reads back bit for bit (the rerun file relies on it).
TEST(FreeFormat, EveryRealReadsBackExactly)
{
    // Values around the fixed/exponent border (1e16, 1e17), near 0.1, the smallest subnormal,
    // DBL_MAX and both zeros.
    const double values[] = {0.1,      1.0 / 3.0, std::numbers::pi, -std::numbers::e,     1e-300,   4.9406564584124654e-324,
                             DBL_MAX,  -DBL_MIN,  1e16,    1e17,     9.999999999999999e16, 0.09999999999999999,
                             0.1 + 1e-17, 123456789.123456789, -0.0, 0.0,    2.5e-5,   6.02214076e23};
    for (double v : values) {
        const std::string rec = rt::format_free({v});
        double back = 7.0;
        OneRecord src(rec);
        ASSERT_EQ(rt::parse_list(src, {back}), rt::ReadStatus::ok) << rec;
        // memcmp compares bits, so -0.0 read back as 0.0 fails.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << "value " << v << " written as \"" << rec << "\" reads " << back;
    }
}

TEST(FreeFormat, IntegersReadBackAndWideOnesGetWiderFields)
{
    for (long v : {0L, 1L, -1L, long(INT_MAX), long(INT_MIN)}) {
        const std::string rec = rt::format_free({v});
        // Every value within the int range takes a 12-column field.
        EXPECT_EQ(rec.size(), 12u) << rec;
        int back = 7;
        OneRecord src(rec);
        ASSERT_EQ(rt::parse_list(src, {back}), rt::ReadStatus::ok) << rec;
        EXPECT_EQ(back, v);
    }
    // 2^40 has 13 digits and is written right-aligned in a 21-column field.
    EXPECT_EQ(rt::format_free({1L << 40}), "        1099511627776");
}

TEST(FreeFormat, LayoutBorders)
{
    // Fixed form up to below 1e17, exponent form from there on and below 0.1.
    EXPECT_EQ(rt::format_free({1e17}), "   1.0000000000000000E+017");
    // 0.1 shows its 17 significant digits, left-aligned with trailing blanks.
    EXPECT_EQ(rt::format_free({0.1}), "  0.10000000000000001     ");
    EXPECT_EQ(rt::format_free({5e-324}), "   4.9406564584124654E-324");
    // The record opens with a blank, adjacent texts join with no separator, the integer fills its
    // 12 columns and a blank precedes "c".
    EXPECT_EQ(rt::format_free({"a", "b", 1, "c"}), " ab           1 c");
}

} // namespace
