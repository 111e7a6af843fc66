// Complex division inline, with the results of the run-time library's
// complex division (Smith's scaled formula) to the last bit.
//
// The compiler sends every `std::complex<double>` quotient to a library
// routine that first guards against overflow and underflow (scaling by
// powers of two, another order of operations for a subnormal ratio) and then
// divides by Smith's formula.  Where every part is zero or of moderate size
// those guards change nothing: their scalings are by powers of two, exact
// there, and Smith's formula is invariant under them.  `divide` evaluates
// Smith's formula in the library's order of operations for such operands,
// and hands every other quotient (a part huge, tiny, infinite or NaN, a
// divisor with a vanishing or tiny part) to the library.
//
// References:
//   R. L. Smith, Algorithm 116: Complex division, Comm. ACM 5 (1962) 435.
//   P. McGehearty, Practical improvement to complex divide (GCC run-time
//     library, 2021).
#pragma once

#include <cmath>
#include <complex>

namespace nag {

namespace detail {

// Parts of this size (or zero) need none of the library's guards.
inline constexpr double cdiv_low = 0x1p-250;
inline constexpr double cdiv_high = 0x1p+250;

inline bool cdiv_moderate(double v)
{
    const double m = std::abs(v);
    return m == 0.0 || (m >= cdiv_low && m <= cdiv_high);
}

} // namespace detail

// n / q, bit for bit the quotient `n / q` of std::complex.
inline std::complex<double> divide(std::complex<double> n, std::complex<double> q)
{
    using namespace detail;
    const double a = n.real(), b = n.imag(), c = q.real(), d = q.imag();
    const double ac = std::abs(c), ad = std::abs(d);
    const bool d_larger = ac < ad;
    const double big = d_larger ? ad : ac, small = d_larger ? ac : ad;
    // The ratio of the divisor's parts must stay above cdiv_low as well.
    if (!(big >= cdiv_low && big <= cdiv_high && small >= big * cdiv_low && cdiv_moderate(a) && cdiv_moderate(b)))
        return n / q;
    if (d_larger) {
        const double ratio = c / d;
        const double denom = c * ratio + d;
        return {(a * ratio + b) / denom, (b * ratio - a) / denom};
    }
    const double ratio = d / c;
    const double denom = d * ratio + c;
    return {(b * ratio + a) / denom, (b - a * ratio) / denom};
}

// x / q for a real x, as std::complex divides it (x taken as x + 0 i).
inline std::complex<double> divide(double x, std::complex<double> q) { return divide(std::complex<double>(x, 0.0), q); }
// x / y of reals, so that code on real or complex values divides alike.
inline double divide(double x, double y) { return x / y; }

} // namespace nag
