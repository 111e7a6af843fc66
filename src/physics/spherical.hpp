// Spherical harmonics in the reaction plane and angular-momentum algebra.
//
// The capture search and the barrier distribution weigh the magnetic
// substates of the collective modes with Y_lm(theta = pi/2, phi = 0): zero
// for odd l + m, otherwise
//   Y_lm = (-1)^((l+m)/2) sqrt((2l + 1)/(4 pi)) F(l + m) F(l - m),
// F(n) = sqrt((n - 1)!!/n!!) the factorial ratio (facrat).
//
// The angular-momentum algebra takes its angular momenta as reals holding
// whole or half-whole values, read as the integer part of (slightly more
// than) twice the value.  Phases are those of Condon and Shortley: the 3j
// symbol by Racah's sum, the Clebsch-Gordan coefficient
//   <j1 m1 j2 m2 | j m> = (-1)^(j1-j2+m) sqrt(2j+1) (j1 j2 j; m1 m2 -m),
// Wigner's small d-function d^j_(m1 m2)(theta) = <j m1| exp(-i theta J_y) |j m2>
// through a Jacobi polynomial:
//   d^j_(m1 m2) = (-1)^(m1-m2) sqrt((j+m1)!(j-m1)!/((j+m2)!(j-m2)!))
//                 cos(theta/2)^(m1+m2) sin(theta/2)^(m1-m2)
//                 P_(j-m1)^(m1-m2, m1+m2)(cos theta)   for m1 >= |m2|,
// the other pairs by d_(m1 m2) = d_(-m2 -m1) = (-1)^(m1-m2) d_(m2 m1).
//
// References:
//   G. Racah, Theory of complex spectra II, Phys. Rev. 62 (1942) 438: the
//     sum for the 3j symbol.
//   A. R. Edmonds, Angular Momentum in Quantum Mechanics, Princeton (1957):
//     ch. 3 and 4 (3j symbols, d-functions), table 5 (6j symbols with an
//     argument 1/2).
//   M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions,
//     Dover (1965), 22.7.1: the recurrence of the Jacobi polynomials.
#pragma once

#include <span>

namespace physics {

// Statuses of the spherical harmonics; both routines write a status only on
// error, so callers set it to 0 first.
inline constexpr int ylm_s_bad_m = 1; // |m| > l in ylm_s
inline constexpr int ylm_bad_m = 2;   // |m| > l in ylm

// ylm_s: Y_lm(pi/2, 0) into y.  For |m| > l it writes " abs(m).gt.l in
// ylm_s", sets status to ylm_s_bad_m and leaves y unchanged.
void ylm_s(double& y, int l, int m, int& status);

// ylm: the same value as a function.  For |m| > l it writes " abs(m).gt.l
// in ylm", sets status to ylm_bad_m and returns 0.
double ylm(int l, int m, int& status);

// ---- angular-momentum algebra ---------------------------------------------

// Length of the scaled factorial table of fac_a: 0! ... 199!.
inline constexpr int fac_a_size = 200;

// fac_a: the factorials scaled by a, (k - 1)!/a^(k-1) = b[k-1] 10^e[k-1] for
// k = 1 ... 200, each as a mantissa b and a decimal exponent e (the integer
// part of log10 of the value), so that nothing overflows.
void fac_a(double a, std::span<double, fac_a_size> b, std::span<int, fac_a_size> e);

// Scale of the factorial table of threej.
inline constexpr double threej_fac_scale = 85.0;

// Statuses of the angular-momentum algebra.
inline constexpr int angalg_ok = 0;
inline constexpr int angalg_failed = 1;

// threej: the Wigner 3j symbol (j1 j2 j3; m1 m2 m3), by Racah's sum over
// factorials scaled by 85 (table built once, on first use; the status on
// entry plays no part).  Negative j or a half-whole value where a whole one
// belongs writes " wrong input in threej" and returns 0 with angalg_failed;
// j1 + j2 + j3 > 198 (factorials beyond the table) writes "error - factorials
// exceeded in threej" and the three j, and returns 0 with angalg_failed.  A
// symbol that vanishes by the selection rules is 0 with status angalg_ok.
// The alternating sum cancels digits for large momenta: about 1e-11 relative
// at j1 + j2 + j3 = 90, 1e-5 at 180.
double threej(double j1, double m1, double j2, double m2, double j3, double m3, int& status);

// clebsch: the Clebsch-Gordan coefficient <j1 m1 j2 m2 | j m> from threej;
// the status is that of threej (value 0 on failure).
double clebsch(double j1, double m1, double j2, double m2, double j, double m, int& status);

// sixj1: the 6j symbol {j1 j2 j3; 1/2 l2 l3}, l2 = j3 -+ 1/2 and l3 = j2 -+
// 1/2, in closed form.  Any other l2, l3, or a negative argument, writes
// " Error in input in sixj1" and returns 0 with angalg_failed.  A triad
// (j1 j2 j3) that is no triangle or has a half-whole sum gives 0.
double sixj1(double j1, double j2, double j3, double l2, double l3, int& status);

// duxfct: (k!/i!) 60^(i-k), as a product of abs(i - k) factors near 1
// (1 for i = k).
double duxfct(int i, int k);

// ddfunc: Wigner's small d-function d^j_(m1 m2)(theta), theta [rad]; 0 when
// |m1| or |m2| exceeds j.  When 2j differs in parity from 2 m1 or 2 m2 it
// writes " Error in input in ddfunc" and returns 0 with status angalg_failed
// (the status is written only then).
double ddfunc(double j, double m1, double m2, double theta, int& status);

} // namespace physics
