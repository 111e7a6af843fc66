// Text utilities: integers as 5-character texts, squeezing blanks out of a
// text, and the date and time texts of the output headers, with the clock
// replaced so that every date and time is fixed.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <string_view>

#include "physics/textutil.hpp"
#include "runtime/clock.hpp"
#include "runtime/fixed.hpp"
#include "runtime/io.hpp"

namespace {

// ---- convert_s -------------------------------------------------------------------

// Runs convert_s on a field that holds `before`; returns the field, the
// status and what went to the terminal.
struct Converted {
    std::string text;
    int ierr;
    std::string terminal;
};

Converted convert(int n, std::string_view before = "#####")
{
    rt::FText<5> text(before);
    // ierr starts at -7, a value convert_s never gives in these tests, so an unwritten status
    // shows up as a failure in both the success (0) and refusal (1) cases.
    int ierr = -7;
    std::string out;
    // Terminal output is gathered into out between the two capture_stdout calls. The nullptr call
    // ends the capture before out, a local, goes out of scope.
    rt::capture_stdout(&out);
    physics::convert_s(n, text, ierr);
    rt::capture_stdout(nullptr);
    return {text.str(), ierr, out};
}

TEST(ConvertS, WritesTheDigitsLeftJustifiedInFiveCharacters)
{
    struct Case { int n; const char* text; };
    // Digits are left-justified and blank-padded to five characters. For example, 10 becomes "10"
    // and three blanks, and -9999 fills all five, so a sign counts as one of the characters.
    const Case cases[] = {
        {0, "0    "},    {9, "9    "},    {10, "10   "},   {100, "100  "},  {1000, "1000 "},
        {1005, "1005 "}, {8123, "8123 "}, {9999, "9999 "},  {-1, "-1   "},  {-42, "-42  "},
        {-100, "-100 "}, {-9999, "-9999"},
    };
    for (const Case& c : cases) {
        const Converted r = convert(c.n);
        EXPECT_EQ(r.text, c.text) << "n = " << c.n;
        EXPECT_EQ(r.ierr, 0) << "n = " << c.n;
        EXPECT_EQ(r.terminal, "") << "n = " << c.n;
    }
}

TEST(ConvertS, RefusesFiveDigitsWithTheMessageAndLeavesTheFieldAlone)
{
    // -2147483647 - 1 is the smallest int, written this way because the literal 2147483648 does
    // not fit in an int.
    for (int n : {10000, -10000, 123456, -2147483647 - 1}) {
        // The field starts as "ab cd" rather than '#', so the test can see that a refusal leaves
        // every character unchanged.
        const Converted r = convert(n, "ab cd");
        EXPECT_EQ(r.ierr, 1) << "n = " << n;
        EXPECT_EQ(r.text, "ab cd") << "n = " << n;
        // Free format: one blank, then the text, which itself begins with one.
        EXPECT_EQ(r.terminal, "  variable.ge.10000 in convert\n") << "n = " << n;
    }
}

// ---- condens_s ---------------------------------------------------------------------

template <std::size_t N>
std::string condensed(std::string_view a, int& n)
{
    // The '#' filler marks positions condens_s might leave unwritten. The expectations show it
    // blanks everything after the last character placed.
    rt::FText<N> b("##########################");
    // n starts at -1 so a count that condens_s never set is caught.
    n = -1;
    physics::condens_s(a, b, n);
    return b.str();
}

TEST(CondensS, KeepsTheFirstCharacterAndDropsLaterBlanksAndCode26)
{
    // sub holds the single character with code 26.
    const std::string sub(1, '\x1a');
    struct Case { std::string a, b; int n; const char* what; };
    // Only the first position is copied unconditionally. For " a b", the leading blank stays, the
    // later blank goes, and the result is " ab" padded to 11 with n = 3.
    const Case cases[] = {
        {"5    -Jan-2026", "5-Jan-2026 ", 10, "date work field"},
        {" a b", " ab        ", 3, "a leading blank stays"},
        {"     ", "           ", 1, "blanks only: the first blank, n = 1"},
        {"x", "x          ", 1, "one character"},
        {"a" + sub + "b c" + sub, "abc        ", 3, "code 26 vanishes after the first position"},
        {sub + "ab", sub + "ab        ", 3, "code 26 in the first position stays"},
    };
    for (const Case& c : cases) {
        int n = 0;
        EXPECT_EQ(condensed<11>(c.a, n), c.b) << c.what;
        EXPECT_EQ(n, c.n) << c.what;
    }
}

TEST(CondensS, OneCharacterFieldTakesTheFirstCharacterOnly)
{
    int n = 0;
    EXPECT_EQ(condensed<1>("ab cd", n), "a");
    EXPECT_EQ(n, 1);
}

TEST(CondensS, NeverWritesBeyondTheField)
{
    int n = 0;
    // Eight digits are available but only five fit, so n counts the characters placed, not those
    // found.
    EXPECT_EQ(condensed<5>("1 2 3 4 5 6 7 8", n), "12345");
    EXPECT_EQ(n, 5) << "the characters placed";
}

// ---- date_s and time_s with a fixed clock ----------------------------------------------

class FixedClock final : public rt::Clock {
public:
    // std::tm counts years from 1900 and months from 0. The remaining fields stay zero from the t_
    // {} initializer.
    FixedClock(int year, int month, int day, int hour, int minute)
    {
        t_.tm_year = year - 1900;
        t_.tm_mon = month - 1;
        t_.tm_mday = day;
        t_.tm_hour = hour;
        t_.tm_min = minute;
    }
    // cpu_seconds is pinned to 0 because these tests only check the date and time texts.
    double cpu_seconds() override { return 0.0; }
    std::tm local_time() override { return t_; }

private:
    std::tm t_ {};
};

struct ClockCase {
    int year, month, day, hour, minute;
    const char* date; // 11 characters
    const char* time; // 5 characters
    const char* what;
};

TEST(DateAndTime, FollowTheReplacedClock)
{
    // The hour has no leading zero, while the minute always has two digits. The time is
    // blank-padded to 5, so 9:05 gives "9:05 ". A one-digit day pads the date to 11.
    const ClockCase cases[] = {
        {2026, 1, 5, 9, 5, "5-Jan-2026 ", "9:05 ", "one-digit day, five past nine"},
        {2026, 1, 15, 12, 30, "15-Jan-2026", "12:30", "two-digit day, half past twelve"},
        {2026, 3, 1, 0, 0, "1-Mar-2026 ", "0:00 ", "first of a month, midnight"},
        {2026, 3, 1, 0, 5, "1-Mar-2026 ", "0:05 ", "five past midnight"},
        {1999, 12, 31, 23, 59, "31-Dec-1999", "23:59", "last minute of a year"},
        {2030, 6, 30, 10, 9, "30-Jun-2030", "10:09", "minute 9 takes the leading zero"},
        {2030, 6, 30, 10, 10, "30-Jun-2030", "10:10", "minute 10 does not"},
    };
    for (const ClockCase& c : cases) {
        FixedClock clock(c.year, c.month, c.day, c.hour, c.minute);
        // The clock is a loop local, so it is unset again before each iteration ends and before
        // the object is destroyed.
        rt::set_clock(&clock);
        rt::FText<11> date("###########");
        rt::FText<5> time("#####");
        physics::date_s(date);
        physics::time_s(time);
        rt::set_clock(nullptr);
        EXPECT_EQ(date.str(), c.date) << c.what;
        EXPECT_EQ(time.str(), c.time) << c.what;
    }
}

TEST(DateAndTime, EveryMonthTakesItsThreeLetters)
{
    const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m) {
        // Day 28 exists in every month, February included, so only the month name varies.
        FixedClock clock(2026, m, 28, 8, 0);
        rt::set_clock(&clock);
        rt::FText<11> date;
        physics::date_s(date);
        rt::set_clock(nullptr);
        EXPECT_EQ(date.str(), std::string("28-") + names[m - 1] + "-2026") << "month " << m;
    }
}

} // namespace
