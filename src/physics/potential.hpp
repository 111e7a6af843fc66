// The ion-ion potential: Woods-Saxon nuclear part, point-charge Coulomb
// potential and centrifugal term, with radial derivatives, also at complex
// arguments.
//
//   U_N(r)     = -V0/(1 + e^x),  x = (r - R)/a
//   U_eff(l,r) = U_N(r) + Z_a Z_A e^2/r + c l^2/(2 r^2),  c = hbar^2/(reduced mass)
//
// V0 = parm.vdepth, R = parm.rsum, 1/a = parm.ainv (set by `constant_s`).
//
// Status convention of every routine here: on entry `constants_current` (1)
// means that `constant` and `parm` are current, any other value makes the
// routine run `constant_s` first.  On return the status is 0 (value computed)
// or 1 (argument refused, after a one-line message on the terminal).  A status
// variable that comes back 0 and is passed again therefore recomputes the
// constants.
//
// The routines allocate nothing, keep no state besides the shared records and
// return 0 beyond their cut-offs without evaluating an exponential.
#pragma once

#include <complex>

#include "model/records.hpp"
#include "physics/constants.hpp"

namespace physics {

// Status on return of the potential routines.
enum PotentialStatus : int {
    potential_ok = 0,      // value computed
    potential_refused = 1, // argument refused, after a one-line message
};

// Cut-offs of the nuclear routines, in units of the diffuseness: beyond them
// the Woods-Saxon tail is below double precision relative to V0.
inline constexpr double ws_cut_x = 70.0; // x = (r - R)/a, for U_N and dU_N/dr
inline constexpr double ws_cut_y = 20.0; // y = x/2, for the second and third derivatives
inline constexpr double ws_cut_z = 35.0; // |z|, z = x/2 complex

// Z_a Z_A e^2 of the current partners [MeV fm].
inline double coulomb_strength()
{
    const auto& za = model::rec.za;
    return za.za * za.zaa * model::rec.constant.e2;
}

// Centrifugal coefficient c = hbar^2/(reduced mass) [MeV fm^2].
inline double centrifugal_coefficient()
{
    const auto& za = model::rec.za;
    return model::rec.constant.hb2amu * (za.aa + za.aaa) / (za.aa * za.aaa);
}

// unuc: nuclear potential U_N(r) [MeV]; 0 for x > 70.
double unuc(double r, int& status);
// dunuc: dU_N/dr = V0/(4 a cosh^2(x/2)) [MeV/fm]; 0 for x > 70.
double dunuc(double r, int& status);
// d2unuc: d2U_N/dr2 = -V0 sinh(y)/(4 a^2 cosh^3 y), y = x/2 [MeV/fm^2]; 0 for y > 20.
double d2unuc(double r, int& status);
// d3unuc: d3U_N/dr3 = V0/(8 a^3) (3 sinh^2 y/cosh^4 y - 1/cosh^2 y) [MeV/fm^3]; 0 for y > 20.
double d3unuc(double r, int& status);

// ueff: effective potential U_eff(l, r) [MeV].  Refuses l < 0; a refused r
// (r < 0) gives status 1 with the nuclear part taken as 0.
double ueff(double l, double r, int& status);
// dueff: dU_eff/dr = dU_N/dr - Z_a Z_A e^2/r^2 - c l^2/r^3 [MeV/fm].
double dueff(double l, double r, int& status);
// d2ueff: d2U_eff/dr2 = d2U_N/dr2 + 2 Z_a Z_A e^2/r^3 + 3 c l^2/r^4 [MeV/fm^2].
double d2ueff(double l, double r, int& status);

// unuc_c: U_N and dU_N/dr at complex r; both 0 for |z| > 35, z = (r - R)/(2a).
// Re r < 0 is refused with u and du unchanged.
void unuc_c(std::complex<double> r, std::complex<double>& u, std::complex<double>& du, int& status);
// ueff_c: U_eff at complex l and r; Re l < 0 or a refused r leave u unchanged.
void ueff_c(std::complex<double> l, std::complex<double> r, std::complex<double>& u, int& status);

// unuc_s: U_N and dU_N/dr of a real r in one call; both 0 for x > 70.
// r < 0 is refused with u and du unchanged.
void unuc_s(double r, double& u, double& du, int& status);
// ueff_s: U_eff(l, r) through `unuc_s`; l < 0 or a refused r leave u unchanged.
void ueff_s(double l, double r, double& u, int& status);

} // namespace physics
