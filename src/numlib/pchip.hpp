// Monotone piecewise cubic Hermite interpolation (PCHIP).
//
//   e01bef  derivatives at the data points that keep the interpolant
//           monotone wherever the data are monotone;
//   e01bff  values of the interpolant;
//   e01bgf  values and first derivatives.
//
// Interior derivatives are the weighted harmonic mean of the two adjacent
// slopes (zero at a local extremum of the data); the end derivatives come
// from the three-point formula, limited to keep the shape (zero when of the
// wrong sign, at most three times the end slope when the data turn).
// Points outside [x_1, x_n] are extrapolated with the end cubic and flagged
// with the warning code 3 (the values are computed in any case).
//
// References:
//   F. N. Fritsch and R. E. Carlson, Monotone piecewise cubic interpolation,
//     SIAM J. Numer. Anal. 17 (1980) 238.
//   F. N. Fritsch and J. Butland, A method for constructing local monotone
//     piecewise cubic interpolants, SIAM J. Sci. Stat. Comput. 5 (1984) 300.
#pragma once

#include <span>

#include "numlib/ifail.hpp"

namespace nag {

// Error codes of the PCHIP routines.
inline constexpr int e01b_bad_size = 1;       // n < 2 (e01bff, e01bgf: or m < 1), arrays too short
inline constexpr int e01b_not_increasing = 2; // x not strictly increasing
inline constexpr int e01b_extrapolated = 3;   // some px outside [x_1, x_n] (values extrapolated)

// Derivatives d[0..n-1] of the monotone interpolant of (x[i], f[i]).  On
// failure d is not written.
void e01bef(int n, std::span<const double> x, std::span<const double> f, std::span<double> d, int& ifail);

// Values pf[0..m-1] at px[0..m-1] of the interpolant given by x, f, d.
void e01bff(int n, std::span<const double> x, std::span<const double> f, std::span<const double> d, int m,
            std::span<const double> px, std::span<double> pf, int& ifail);

// Values pf and first derivatives pd at px of the interpolant.
void e01bgf(int n, std::span<const double> x, std::span<const double> f, std::span<const double> d, int m,
            std::span<const double> px, std::span<double> pf, std::span<double> pd, int& ifail);

} // namespace nag
