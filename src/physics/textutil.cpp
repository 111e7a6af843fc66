/*
 * Formats small integers as left-justified text, squeezes blanks out of text, and builds the date
 * and time strings for the output headers from the runtime clock. date_s and time_s join the
 * blank-padded fields from convert_s into a work string, then pass it through condens_s to remove
 * the padding between the parts.
 */
#include "physics/textutil.hpp"

#include <cstdlib>
#include <cstring>

#include "runtime/clock.hpp"
#include "runtime/io.hpp"

namespace physics {

void convert_s(int n, rt::FText<5>& text, int& ierr)
{
    // Taking the magnitude as long keeps the negation of the most negative int from overflowing.
    const long m = std::labs(static_cast<long>(n));
    if (m > 9999) {
        rt::write_free(rt::unit_stdout, {" variable.ge.10000 in convert"});
        ierr = convert_too_long;
        return;
    }
    // Thousands, hundreds, tens, units; leading zero positions are dropped,
    // the units digit is always written.
    const int digits[4] = {static_cast<int>(m / 1000), static_cast<int>(m / 100 % 10),
                           static_cast<int>(m / 10 % 10), static_cast<int>(m % 10)};
    std::string s;
    if (n < 0) s.push_back('-');
    bool leading = true;
    for (int k = 0; k < 4; ++k) {
        // The k < 3 test keeps the units digit, so 0 gives "0". Zeros after the first nonzero
        // digit stay: -305 gives "-305".
        if (leading && digits[k] == 0 && k < 3) continue;
        leading = false;
        s.push_back(static_cast<char>('0' + digits[k]));
    }
    text = s;
    ierr = convert_ok;
}

void condens_s(std::string_view a, char* b, std::size_t blen, int& n)
{
    constexpr char substitute = 26; // end-of-file mark of old text files
    std::memset(b, ' ', blen);
    n = 1;
    // n is 1 even for an empty b, and the first character is copied even when it is a blank.
    if (blen == 0) return;
    b[0] = a.empty() ? ' ' : a[0];
    for (std::size_t i = 1; i < a.size(); ++i) {
        const char c = a[i];
        if (c == ' ' || c == substitute) continue;
        if (static_cast<std::size_t>(n) >= blen) break; // never write beyond b
        b[n] = c;
        ++n;
    }
}

void date_s(rt::FText<11>& date)
{
    static constexpr std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::tm t = rt::clock().local_time();
    rt::FText<5> day, year;
    int ierr = convert_ok;
    convert_s(t.tm_mday, day, ierr);
    convert_s(t.tm_year + 1900, year, ierr);
    std::string work;
    // tm_mon runs 0 to 11 and picks the three letters at offset 3 tm_mon.
    work.append(day.view()).append("-").append(months.substr(3 * static_cast<std::size_t>(t.tm_mon), 3));
    work.append("-").append(year.view());
    work.resize(50, ' ');
    int n = 0;
    // The blanks after each 5-character field vanish here: "5    -Jan-2026 " becomes "5-Jan-2026".
    condens_s(work, date, n);
}

void time_s(rt::FText<5>& time)
{
    const std::tm t = rt::clock().local_time();
    rt::FText<5> hour, minute;
    int ierr = convert_ok;
    convert_s(t.tm_hour, hour, ierr);
    convert_s(t.tm_min, minute, ierr);
    std::string work(hour.view().substr(0, 3));
    work.append(":");
    // Only the minutes get a leading zero (9:05); the hour is left unpadded.
    if (t.tm_min <= 9) work.append("0");
    work.append(minute.view().substr(0, 3));
    work.resize(10, ' ');
    int n = 0;
    condens_s(work, time, n);
}

} // namespace physics
