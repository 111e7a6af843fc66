// Difference-of-Poisson distributions: the distribution of the net number
// n = N1 - N2 of nucleons transferred when N1 and N2 are independent Poisson
// numbers with means x (gained) and y (lost),
//
//   P(n) = exp(-(x + y)) (x/y)^(n/2) I_|n|(2 sqrt(x y))
//        = exp(-(x + y)) sum_k x^(n+k) y^k / ((n+k)! k!)      (n >= 0),
//
// and the same with x and y exchanged and |n| for n < 0 (the Skellam
// distribution; its mean is x - y, its variance x + y).
//
//   besseldist_s   real means, the whole table n = -100..100 and the range
//                  of n where P is significant (series at a start index,
//                  then the downward recurrence P(n-1) = (n P(n) + y P(n+1))/x)
//   besseldis_cs   complex means, one n (the characteristic functions of the
//                  fragment distributions continue the means into the
//                  complex plane)
//   besseldist_cs  complex means, a run of n from one sweep of Bessel orders
//   ibessel_s      I_n(x) of real x by series or upward recurrence
//
// Tables have 201 entries, 1-based: P(n) at entry n + 101 (dist_entry).
//
// Messages go to the terminal (unit 6) in free format, except the
// four-line consistency message of besseldist_s.
//
// References:
//   J. G. Skellam, The frequency distribution of the difference between two
//     Poisson variates belonging to different populations, J. R. Stat. Soc.
//     109 (1946) 296.
//   M. Abramowitz, I. A. Stegun, Handbook of Mathematical Functions (1964),
//     9.6.10 (series of I_n) and 9.6.26 (recurrence).
//   D. E. Amos, ACM TOMS 12 (1986) 265 (I_nu of complex argument, s18def).
#pragma once

#include <complex>

#include "runtime/fixed.hpp"

namespace physics {

// Net transfer numbers of the tables.
inline constexpr int dist_nlow = -100;
inline constexpr int dist_nhigh = 100;
inline constexpr int dist_entries = dist_nhigh - dist_nlow + 1; // 201

// Entry (1-based) of the net number n in a table.
constexpr int dist_entry(int n) { return n - dist_nlow + 1; }

using DistTable = rt::FArray<double, dist_entries>;
using DistTableC = rt::FArray<std::complex<double>, dist_entries>;

// Statuses of the four routines.
enum BesseldistStatus : int {
    besseldist_done = 0,
    besseldist_failed = 1, // message written (range, convergence, consistency, overflow, Bessel failure)
};

// Largest x + y that besseldist_s accepts: beyond it the terms of the
// series outgrow the exponent range of the start index.
inline constexpr double besseldist_max_mean_sum = 70.0;

// besseldist_s: P(n) for n = -100..100 into every entry of P, and the
// significant range nmin..nmax (P(n) < eps/10 beyond it on the far side of
// the mean), for real means x, y >= 0 and the relative accuracy eps.  For
// x + y > 70 it writes " x and y out of range in besdist_s" and returns
// besseldist_failed with P untouched.  x = 0 gives the Poisson distribution
// of -N2 in closed form, nmax = 1.  Failures (no convergence of the series,
// disagreement of the two passes) write their message and return
// besseldist_failed.
void besseldist_s(double x, double y, int& nmin, int& nmax, DistTable& P, double eps, int& status);

// besseldis_cs: P(n) for complex means.  The power series is taken when
// |2 sqrt(x y)| < 1e-10 or |n| + 1 > 10 |2 sqrt(x y)|^2; there a mean of
// modulus below 1e-30 is replaced by 1e-30 in the caller's variable.
// Otherwise the exponentially scaled I_|n| of s18def.  P = 0 when ln P lies
// below -50 (series) or -75 (Bessel); above +50 (+75) it writes " Overflow in
// besseldis_cs" and returns besseldist_failed, as after a failure of s18def
// (line " Error in besseldis_cs, ifail=", the code, "in S18DEF").
void besseldis_cs(std::complex<double>& x, std::complex<double>& y, int n, std::complex<double>& P,
                  int& status);

// besseldist_cs: P(n) for complex means and n = nmin..nmax into the entries
// dist_entry(nmin)..dist_entry(nmax) of P, the others unchanged.  Writes " nmin
// or nmax outside range in besseldist_cs" unless -100 <= nmin <= nmax <= 100,
// and " Error in Besseldist_cs" when s18def fails; both return
// besseldist_failed.  A mean of modulus below 1e-30 takes the power series
// of besseldis_cs for every entry (on copies: x and y stay unchanged).
void besseldist_cs(std::complex<double> x, std::complex<double> y, int nmin, int nmax, DistTableC& P,
                   int& status);

// ibessel_s: I_n(x) for real x; a negative n is replaced by |n| in the
// caller's variable.  I_0 and I_1 from s18aef and s18aff; for n >= 2 the
// power series when x^2/n < 1, otherwise the upward recurrence
// I_(k+1) = I_(k-1) - (2k/x) I_k, which loses accuracy for n well above |x|.
// status 0.
void ibessel_s(double& result, int& n, double x, int& status);

} // namespace physics
