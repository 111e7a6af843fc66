// Spherical harmonics in the reaction plane and angular-momentum algebra.
//
// The capture search and the barrier distribution weigh the magnetic
// substates of the collective modes with Y_lm(theta = pi/2, phi = 0): zero
// for odd l + m, otherwise
//   Y_lm = (-1)^((l+m)/2) sqrt((2l + 1)/(4 pi)) F(l + m) F(l - m),
// F(n) = sqrt((n - 1)!!/n!!) the factorial ratio (facrat).
#pragma once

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

} // namespace physics
