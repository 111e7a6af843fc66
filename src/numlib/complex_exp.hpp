// Complex exponential inline, with the run-time library's results to the
// last bit.
//
// The library's complex exponential of a finite z = x + i y whose real part
// cannot overflow is exp(x) cos y + i exp(x) sin y, the cosine and sine from
// one sine-cosine call (for |y| at or below the smallest normal number: cos
// y = 1, sin y = y).  `exp` forms exactly that for such arguments and hands
// every other one (x beyond +-700, a part infinite or NaN) to the library,
// sparing the library routine's classification and rounding-mode guards.
#pragma once

#include <cmath>
#include <complex>
#include <limits>

namespace nag {

inline std::complex<double> exp(std::complex<double> z)
{
    constexpr double x_limit = 700.0; // below the library's overflow threshold (709)
    const double x = z.real(), y = z.imag();
    if (!(std::abs(x) < x_limit && std::isfinite(y))) return std::exp(z);
    double c = 1.0, s = y;
    if (std::abs(y) > std::numeric_limits<double>::min()) {
        c = std::cos(y);
        s = std::sin(y);
    }
    const double e = std::exp(x);
    return {e * c, e * s};
}

} // namespace nag
