// Comparisons of complex moduli on their squares, with the decisions of
// `std::abs` to the last bit.
//
// `std::abs` of a std::complex<double> is hypot(re, im): a library call that
// guards against overflow and underflow, some forty instructions.  The
// convergence and overflow tests of the series and continued fractions only
// compare a modulus with a bound, and the squared modulus re^2 + im^2 (three
// instructions) decides such a comparison wherever it lies clearly on one
// side of the squared bound.  Each test here first compares the squares;
// only when they fall within a narrow band around the bound (a few units in
// the last place), or when a square is out of the range where its rounding
// is relative (a bound that is huge, tiny, infinite or NaN, a part that is
// NaN), does it take the moduli themselves, in the very expression the test
// stands for.  So every decision is that of the expression with `std::abs`,
// also for arguments that are huge, tiny, infinite or NaN.
//
// Why the band is wide enough: re^2 + im^2 is within 2.5 ulp of |z|^2,
// hypot within 1 ulp of |z| (2 ulp of its square), a squared bound c^2
// |w|^2 within 5 ulp and the product c |w| of the expression within 2 ulp;
// a squared modulus outside 16 ulp of the squared bound therefore lies on
// the same side as the expression's modulus of its bound.
#pragma once

#include <cmath>
#include <complex>
#include <limits>

namespace nag {

namespace detail {

// Relative half-width of the band in which the squares do not decide.
inline constexpr double modulus_band = 16.0 * std::numeric_limits<double>::epsilon();
// Squared bounds in this range leave the band far above the subnormal
// numbers and below overflow.
inline constexpr double modulus_square_low = 0x1p-1000;
inline constexpr double modulus_square_high = 0x1p+1000;

// +1 when the squared modulus n lies clearly above the squared bound b2, -1
// clearly below it, 0 when the squares do not decide (within the band, b2
// out of range, or n NaN).  n may be +infinity (an infinite part, or a
// square that overflowed): both mean a modulus above every bound in range.
inline int squared_side(double n, double b2)
{
    if (!(b2 >= modulus_square_low && b2 <= modulus_square_high)) return 0;
    if (n > b2 * (1.0 + modulus_band)) return 1;
    if (n < b2 * (1.0 - modulus_band)) return -1;
    return 0;
}

inline double squared_modulus(std::complex<double> z) { return z.real() * z.real() + z.imag() * z.imag(); }

// The side of |z| against the bound b (0 also for a negative or NaN bound,
// whose square would stand for another one).
inline int bound_side(std::complex<double> z, double b)
{
    if (!(b >= 0.0)) return 0;
    return squared_side(squared_modulus(z), b * b);
}

// The side of |u| against c |w| (0 also for a negative or NaN c, whose
// bound has no square to compare).
inline int scaled_side(std::complex<double> u, double c, std::complex<double> w)
{
    if (!(c >= 0.0)) return 0;
    return squared_side(squared_modulus(u), c * c * squared_modulus(w));
}

} // namespace detail


// std::abs(z) > b.
inline bool modulus_above(std::complex<double> z, double b)
{
    const int side = detail::bound_side(z, b);
    return side != 0 ? side > 0 : std::abs(z) > b;
}

// std::abs(z) < b.
inline bool modulus_below(std::complex<double> z, double b)
{
    const int side = detail::bound_side(z, b);
    return side != 0 ? side < 0 : std::abs(z) < b;
}

// std::abs(z) <= b.
inline bool modulus_at_most(std::complex<double> z, double b)
{
    const int side = detail::bound_side(z, b);
    return side != 0 ? side < 0 : std::abs(z) <= b;
}

// std::abs(u) < c * std::abs(w).
inline bool modulus_below_scaled(std::complex<double> u, double c, std::complex<double> w)
{
    const int side = detail::scaled_side(u, c, w);
    return side != 0 ? side < 0 : std::abs(u) < c * std::abs(w);
}

// std::abs(u) <= c * std::abs(w).
inline bool modulus_at_most_scaled(std::complex<double> u, double c, std::complex<double> w)
{
    const int side = detail::scaled_side(u, c, w);
    return side != 0 ? side < 0 : std::abs(u) <= c * std::abs(w);
}

// std::abs(a) + std::abs(b) > m: with s = |a|^2 + |b|^2 the sum of the
// moduli lies between sqrt(s) and sqrt(2 s).
inline bool moduli_sum_above(std::complex<double> a, std::complex<double> b, double m)
{
    if (m >= 0.0) {
        const double s = detail::squared_modulus(a) + detail::squared_modulus(b);
        if (detail::squared_side(s, m * m) > 0) return true;
        if (detail::squared_side(2.0 * s, m * m) < 0) return false;
    }
    return std::abs(a) + std::abs(b) > m;
}

} // namespace nag
