// Special functions of the numerical layer: Gamma and ln Gamma, the
// regularised incomplete gamma functions, the complementary error function,
// the modified Bessel functions I0 and I1 of real argument, and the modified
// Bessel functions I_n of complex argument for a run of consecutive orders.
//
// Every routine ends with the failure switch `ifail` of numlib/ifail.hpp
// (0 hard, 1 soft silent, -1 soft noisy on entry; 0 or the error code on
// return).  The real functions come from GSL (erfc from the C library); the
// complex-argument Bessel sweep is our own (numlib/bessel_complex.cpp).
#pragma once

#include <cmath>
#include <complex>
#include <span>

namespace nag {

// ---- Gamma family -----------------------------------------------------------

// Error codes of s14aaf.
inline constexpr int s14aaf_too_large = 1;          // Gamma(x) overflows; value = DBL_MAX
inline constexpr int s14aaf_too_large_negative = 2; // x < -170.567 and |Gamma(x)| below DBL_MIN; value = 0
inline constexpr int s14aaf_too_close_to_zero = 3;  // 1/x overflows; value = +-DBL_MAX
inline constexpr int s14aaf_negative_integer = 4;   // pole; value = DBL_MAX

// Gamma(x).  Fails with the codes above (x = 0 counts as too close to 0).
double s14aaf(double x, int& ifail);

// Error code of s14abf: every failure (x <= 0, or ln Gamma(x) overflows for
// x above about 2.55e305); value 0 for x <= 0, DBL_MAX on overflow.
inline constexpr int s14abf_failed = 2;

// ln Gamma(x) for x > 0.
double s14abf(double x, int& ifail);

// Error codes of s14baf; p and q are 0 on a failure.
inline constexpr int s14baf_shape_not_positive = 1; // a <= 0 (or not a number)
inline constexpr int s14baf_negative_argument = 2;  // x < 0 (or not a number)
inline constexpr int s14baf_no_convergence = 3;     // the series or continued fraction failed

// The regularised incomplete gamma functions P(a, x) = gamma(a, x)/Gamma(a)
// and Q(a, x) = Gamma(a, x)/Gamma(a) = 1 - P(a, x), for a > 0, x >= 0
// (the upper one is the tail of the gamma law of shape a and rate 1 beyond
// x).  The smaller of the two is computed to full precision (P below the
// shape, Q from it on) and the other is 1 minus it.  Unlike the library's
// routine there is no tolerance argument: the values are to machine
// precision.
void s14baf(double a, double x, double& p, double& q, int& ifail);

// ---- error function ---------------------------------------------------------

// erfc(x) = 1 - erf(x); underflows gracefully to 0 for large x.  No failure:
// ifail is always 0 on return.  From the C library (within an ulp, also at
// the infinities), inline: the orbits with delayed losses take two in
// every right-hand side.
inline double s15adf(double x, int& ifail)
{
    ifail = 0;
    return std::erfc(x);
}

// ---- modified Bessel functions, real argument --------------------------------

// Error code of s18aef and s18aff: |x| so large that the value overflows
// (|x| above about 713.98); value DBL_MAX (s18aff: with the sign of x).
inline constexpr int s18ae_af_too_large = 1;

double s18aef(double x, int& ifail); // I0(x)
double s18aff(double x, int& ifail); // I1(x)

// ---- modified Bessel functions, complex argument ------------------------------

// Error codes of s18def.
inline constexpr int s18def_bad_argument = 1;   // fnu < 0 or not whole, n < 1, cy too short,
                                                // scale not U/S, z not finite
inline constexpr int s18def_overflow = 2;       // unscaled: some |I| overflows (cy holds the
                                                // scaled values)
inline constexpr int s18def_too_large = 4;      // |z| or the top order above s18def_max_size;
                                                // nothing computed

// Largest |z| and largest order fnu + n - 1 that s18def accepts: the
// recurrence runs over about |z| + order terms.
inline constexpr double s18def_max_size = 1.0e5;

// I_nu(z) for nu = fnu, fnu + 1, ..., fnu + n - 1 into cy[0..n-1].
// scale 'U' (or 'u'): unscaled; 'S' (or 's'): each value times exp(-|Re z|).
// fnu must be a whole number (the orders of the program's distributions).
// nz returns the number of values set to zero because they underflow.
void s18def(double fnu, std::complex<double> z, int n, char scale,
            std::span<std::complex<double>> cy, int& nz, int& ifail);

} // namespace nag
