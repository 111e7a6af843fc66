// The failure protocol of the numerical layer.
//
// Every routine ends with an integer `ifail`.  On entry it selects what a
// failure does:
//    0  hard: the message lines, then " ** NAG hard failure - execution
//       terminated", and the program stops (exit status 1);
//    1  soft and silent: return with the error code, nothing written;
//   -1  soft and noisy: the message lines, then " ** NAG soft failure -
//       control returned", and return with the error code.
// On return it is 0 on success, otherwise the routine's error code.
#pragma once

#include <string_view>

namespace nag {

inline constexpr int hard = 0;
inline constexpr int soft_silent = 1;
inline constexpr int soft_noisy = -1;

// Reports error `code` of routine `routine` (upper-case library name) under
// the mode held in `ifail`, with `detail` as the explanatory message line.
// Sets ifail = code when it returns; does not return in hard mode.
void fail(int& ifail, int code, std::string_view routine, std::string_view detail);

// Marks success: ifail = 0.
inline void succeed(int& ifail) { ifail = 0; }

// Switches GSL's own error handler off (it would abort the program on an
// expected miss); called once at start-up and by every entry point that
// calls GSL.
void install_gsl_quiet_handler();

} // namespace nag
