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

} // namespace detail

// |z| against one bound b, the band's squares taken once (a bound tested in
// a loop).  Real values are compared as they are.
class ModulusBound {
public:
    explicit ModulusBound(double b)
        : b_(b), usable_(b >= 0.0 && b * b >= detail::modulus_square_low && b * b <= detail::modulus_square_high),
          hi_(b * b * (1.0 + detail::modulus_band)), lo_(b * b * (1.0 - detail::modulus_band))
    {
    }
    // std::abs(z) > b.
    bool above(std::complex<double> z) const
    {
        const int s = side(z);
        return s != 0 ? s > 0 : std::abs(z) > b_;
    }
    // std::abs(z) < b.
    bool below(std::complex<double> z) const
    {
        const int s = side(z);
        return s != 0 ? s < 0 : std::abs(z) < b_;
    }
    // std::abs(z) <= b.
    bool at_most(std::complex<double> z) const
    {
        const int s = side(z);
        return s != 0 ? s < 0 : std::abs(z) <= b_;
    }
    bool above(double x) const { return std::abs(x) > b_; }
    bool below(double x) const { return std::abs(x) < b_; }
    bool at_most(double x) const { return std::abs(x) <= b_; }

private:
    int side(std::complex<double> z) const
    {
        if (!usable_) return 0;
        const double n = detail::squared_modulus(z);
        if (n > hi_) return 1;
        if (n < lo_) return -1;
        return 0;
    }
    double b_;
    bool usable_;
    double hi_, lo_; // b^2 at the band's edges
};

// |u| against c |w| for one factor c (a relative test in a loop).  Real
// values are compared as they are.
class ScaledModulusBound {
public:
    explicit ScaledModulusBound(double c)
        : c_(c), usable_(c >= 0.0), c2_(c * c), hi_(c * c * (1.0 + detail::modulus_band)),
          lo_(c * c * (1.0 - detail::modulus_band))
    {
    }
    // std::abs(u) < c * std::abs(w).
    bool below(std::complex<double> u, std::complex<double> w) const
    {
        const int s = side(u, w);
        return s != 0 ? s < 0 : std::abs(u) < c_ * std::abs(w);
    }
    // std::abs(u) <= c * std::abs(w).
    bool at_most(std::complex<double> u, std::complex<double> w) const
    {
        const int s = side(u, w);
        return s != 0 ? s < 0 : std::abs(u) <= c_ * std::abs(w);
    }
    bool below(double u, double w) const { return std::abs(u) < c_ * std::abs(w); }
    bool at_most(double u, double w) const { return std::abs(u) <= c_ * std::abs(w); }

private:
    int side(std::complex<double> u, std::complex<double> w) const
    {
        if (!usable_) return 0;
        const double nw = detail::squared_modulus(w);
        const double b2 = c2_ * nw;
        if (!(b2 >= detail::modulus_square_low && b2 <= detail::modulus_square_high)) return 0;
        const double n = detail::squared_modulus(u);
        if (n > hi_ * nw) return 1;
        if (n < lo_ * nw) return -1;
        return 0;
    }
    double c_;
    bool usable_;
    double c2_, hi_, lo_; // c^2, and at the band's edges
};

// The same tests with a bound of their own.
inline bool modulus_above(std::complex<double> z, double b) { return ModulusBound(b).above(z); }
inline bool modulus_below(std::complex<double> z, double b) { return ModulusBound(b).below(z); }
inline bool modulus_at_most(std::complex<double> z, double b) { return ModulusBound(b).at_most(z); }
inline bool modulus_below_scaled(std::complex<double> u, double c, std::complex<double> w)
{
    return ScaledModulusBound(c).below(u, w);
}
inline bool modulus_at_most_scaled(std::complex<double> u, double c, std::complex<double> w)
{
    return ScaledModulusBound(c).at_most(u, w);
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
// The same of reals, so that code on real or complex values tests alike.
inline bool moduli_sum_above(double a, double b, double m) { return std::abs(a) + std::abs(b) > m; }

} // namespace nag
