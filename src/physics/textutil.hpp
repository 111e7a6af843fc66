// Small text utilities: integers as short texts, squeezing blanks out of a
// text, and the date and time of day as the output headers show them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/fixed.hpp"

namespace physics {

// Writes n as left-justified decimal text into the 5-character field `text`
// ("-42  ").  For |n| >= 10000 writes " variable.ge.10000 in convert" on the
// terminal, sets ierr = 1 and leaves `text` unchanged; else ierr = 0.
void convert_s(int n, rt::FText<5>& text, int& ierr);
enum ConvertStatus : int {
    convert_ok = 0,
    convert_too_long = 1, // the number needs more than the field
};

// Copies the first character of `a` and then every later character that is
// neither a blank nor code 26 into `b` (blank-padded, never written beyond
// its length); n = number of characters placed.
void condens_s(std::string_view a, char* b, std::size_t blen, int& n);
template <std::size_t N>
void condens_s(std::string_view a, rt::FText<N>& b, int& n)
{
    char buf[N];
    condens_s(a, buf, N, n);
    b = std::string_view(buf, N);
}

// Today's date as "5-Jan-2026" in 11 characters, blank-padded.
void date_s(rt::FText<11>& date);
// The time of day as "9:05" in 5 characters, blank-padded.
void time_s(rt::FText<5>& time);

} // namespace physics
