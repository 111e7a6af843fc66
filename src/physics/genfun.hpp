// Repeated integrals of the complementary error function and the transfer
// generating functions.
//
//   i^-1 erfc(x) = (2/sqrt(pi)) exp(-x^2),  i^0 erfc(x) = erfc(x),
//   i^n erfc(x)  = integral from x to infinity of i^(n-1) erfc(t) dt,
//   g_n(z)       = exp(z^2) i^n erfc(z)     (real or complex z),
//   g_-1         = 2/sqrt(pi),  g_k = (g_(k-2)/2 - z g_(k-1))/k.
//
// g_0(z) comes from one of three methods: the Taylor series of exp(z^2)
// erf(z) (small |z|), the Laplace continued fraction (moderate |z|) or the
// asymptotic series (large |z|); for Re z < 0 the methods work on -z and
// g_0(z) = 2 exp(z^2) - g_0(-z).  A method that does not converge gives way
// to another one; each method is tried at most once per call.
//
// The transfer probabilities of a trajectory and the capture barrier
// distribution use the real functions; the Fourier integrands of the energy
// distributions the complex ones.  Nothing here allocates or keeps state.
//
// References:
//   M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions
//     (1964), 7.1.5 (series), 7.1.14 (continued fraction), 7.1.23
//     (asymptotic series), 7.2 (repeated integrals).
#pragma once

#include <array>
#include <complex>

#include "numlib/ifail.hpp"
#include "numlib/specfun.hpp"

namespace physics {

// Highest order of the generating-function arrays.
inline constexpr int gn_max_order = 10;

// g_0 .. g_n of a call: entry k holds g_k (entries above n are not written
// by gn_s; gn_cs sets them to 0).
using GnArray = std::array<double, gn_max_order + 1>;
using GnCArray = std::array<std::complex<double>, gn_max_order + 1>;

// Method switch on entry and outcome on return of `gn_s` and `gncmplx`.
enum GnStatus : int {
    gn_auto = 0,          // entry: method by |z| (Taylor <= 3 < fraction <= 10 < asymptotic);
                          // return: the first method converged
    gn_refused = 1,       // return: bad method switch or bad input, no value
    gn_asymptotic = 2,    // entry: asymptotic series; return: it gave way to the fraction
    gn_taylor = 3,        // entry: Taylor series; return: it gave way to the fraction
    gn_fraction = 4,      // entry: continued fraction; return: it gave way to the series
};

// Method switch of `gn_cs` on entry (its own numbering).
inline constexpr int gncs_auto = 0;            // by |z|: Taylor <= 3 < fraction <= 10 (n+1) < asymptotic
inline constexpr int gncs_force_taylor = 1;    // refused (gncs_taylor_failed) for |z| >= 7
inline constexpr int gncs_force_fraction = 2;  // refused (gncs_fraction_gave_way) for |z| <= 0.001
inline constexpr int gncs_force_asymptotic = 3; // refused (gncs_asymptotic_gave_way) for |z| <= 0.001

// Outcome of `gn_cs`.  A refused forced method returns its code with the
// array all 0.
enum GnCsStatus : int {
    gncs_ok = 0,
    gncs_refused = 1,              // unknown method switch
    gncs_asymptotic_gave_way = 2,  // asymptotic series insufficient, the fraction gave the value
    gncs_taylor_failed = 3,        // the Taylor series failed: no value, the array stays 0
    gncs_fraction_gave_way = 4,    // the fraction failed, the Taylor series gave the value
};

namespace detail {
// i^n erfc(x), n >= 1, by upward recurrence from i^-1 and i^0 = erfc(x).
double ierfc_raised(int n, double x, double erfc_x);
} // namespace detail

// ierfc: i^n erfc(x) for n >= 0, by upward recurrence from i^-1 and i^0
// (inline: the switches of the orbits with delayed losses take i^0 erfc in
// every right-hand side).
inline double ierfc(int n, double x)
{
    int ifail = nag::hard;
    const double i0 = nag::s15adf(x, ifail);
    return n == 0 ? i0 : detail::ierfc_raised(n, x, i0);
}

// gn_s: real g_0(x) .. g_n(x) into g[0..n], 0 <= n <= gn_max_order.  eps is
// the absolute and relative tolerance of the methods; status is the method
// switch on entry and the outcome on return (GnStatus).  Refuses, with a
// one-line message and status gn_refused, an unknown switch, n outside
// 0..10, and x < 0 with x^2 > 75 (exp(x^2) would swamp the value).
void gn_s(double x, int n, GnArray& g, double eps, int& status);

// gncmplx: complex g_n(x + i y); status as for gn_s.  An unknown switch
// returns 0 with status gn_refused after a one-line message.
std::complex<double> gncmplx(double x, double y, int n, double eps, int& status);

// gn_cs: complex g_0 .. g_n of z = x + i y into g[0..n] (g first set to 0);
// status with the numbering of GnCsStatus.
void gn_cs(double x, double y, int n, GnCArray& g, double eps, int& status);

// sqrt_c: the square root of z whose imaginary part is not negative.
std::complex<double> sqrt_c(std::complex<double> z);

// ein2: sum over n >= 1 of (-1)^(n+1) x^n/(n (n+1)!) (series, terms down to
// 1e-7), and ln x - 1 + 1/x + Euler's gamma for x > 15.  For x < -25 it
// writes "Too large argument in ein2", sets status to 1 and returns 0;
// otherwise status is left as it is.
double ein2(double x, int& status);

// Transmission-like functions of the parabolic barrier with a Gaussian
// spread, through z = (-x + 2 i a)/sqrt(2) and s = sqrt(pi/2):
//   gfunc = exp(-x^2) |s g_0(z)|^2                         (tolerance accur/10)
//   efunc = exp(-x^2) (2a |s g_0(z) + i/(2a)|^2 - 1/(2a))  (tolerance accur)
//   sfunc = exp(-x^2/2) |2a| |s g_0(z) + i/(2a)|            (tolerance accur)
// Status on return: 0, or gn_refused with the value 0.
double gfunc(double a, double x, int& status);
double efunc(double a, double x, int& status);
double sfunc(double a, double x, int& status);

} // namespace physics
