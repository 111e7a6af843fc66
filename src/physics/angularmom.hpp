// Grazing angular momentum with the energy regime, and the angular momentum
// of a given distance of closest approach.
//
// A partial wave l has its barrier top at the r where dU_eff/dr = 0, with
// c l^2 = r^3 (dU_N/dr - Z_a Z_A e^2/r^2); its height there is
//   B(r) = U_N(r) + (r/2) dU_N/dr + Z_a Z_A e^2/(2r).
// The grazing radius is the r between the critical radius and the s-wave
// barrier where B(r) = E; the grazing angular momentum is the l of that r.
// The angular momentum whose outer turning point is r follows from energy
// conservation: l = r sqrt(2 T/c), T = E - U_N(r) - Z_a Z_A e^2/r.
#pragma once

namespace physics {

// ETA of the grazing-radius search: |ful| below this is accepted as a zero [MeV].
inline constexpr double lgraz_eta = 1.24242e-05;

// Energy regimes returned by lgraz_s.
enum LgrazStatus : int {
    lgraz_normal = 0,        // ebar <= E <= ecrit: grazing radius and l found
    lgraz_error = 1,
    lgraz_below_barrier = 2, // E < ebar
    lgraz_above_critical = 3, // E > ecrit
    lgraz_no_barrier = 4,    // no s-wave barrier
};

// lgraz_s: classifies E = ecm and finds the grazing radius r_gr [fm] and
// angular momentum l_gr [hbar].  ebar is the s-wave barrier height; ecrit and
// lcrit the critical energy and angular momentum (in the no-barrier regime
// ecrit receives the potential at R instead, and lcrit is left alone).  When
// the system has a barrier but no real critical angular momentum, the s-wave
// barrier is the critical energy (ecrit = ebar, lcrit = 0, r_gr = R): every
// E > ebar is above the critical energy.  Outputs that a regime does not
// compute are left unchanged.
void lgraz_s(double& ecrit, double& lcrit, double& ebar, double& l_gr, double& r_gr, int& status);

// ful: B(r) - E, the root function of the grazing radius.  Stops the program
// after "error in ful" when the potential refuses r.
double ful(double r);

// alofr: the angular momentum whose outer turning point is r.
// Status out: 0 normal, 1 error, 2 r lies where U_eff(0, r) > E (result 0;
// a status of 2 on entry suppresses the message), 3 r lies inside the
// grazing radius (normal regime: result 0) or inside the critical radius
// (above the critical energy: the l is returned).
double alofr(double r, int& status);
enum AlofrStatus : int {
    alofr_normal = 0,
    alofr_error = 1,
    alofr_outside_barrier = 2, // U_eff(0, r) > E: result 0
    alofr_inside = 3,          // inside the grazing or critical radius
};

} // namespace physics
