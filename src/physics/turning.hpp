// Landmarks of the effective potential U_eff(l, r) for the current partners
// and energy E = ecm: turning points, pocket and barrier of a partial wave,
// the s-wave barrier and the critical point at which the pocket disappears.
//
// Every routine takes the status convention of the potential routines on
// entry (`constants_current` = 1: constants current, otherwise `constant_s`
// runs first) and hands status 1 to the potential routines it calls.  Every
// root search runs `c05adf` with EPS = accur/100 and ETA = 0.
#pragma once

namespace physics {

// turnp_s: turning points of angular momentum l (a negative l is taken as 0,
// with a warning line).
//   rin, rinside  inner and inside turning points: the two roots of
//                 E = U_eff left and right of the pocket minimum; 0 unless found
//   rout          outer turning point [fm]
//   ebar, emin    U_eff at the barrier top and at the pocket minimum [MeV],
//                 written only when found
// Status out: -1 no nuclear influence (rout is the Coulomb turning point),
// 0 normal, 1 error, 2 no barrier top between the inflection points,
// 3 energy above the barrier, 4 fewer than two inflection points.
void turnp_s(double l, double& rin, double& rinside, double& rout, double& ebar, double& emin, int& status);

// ebar_s: height ebar [MeV] and radius rbar [fm] of the s-wave barrier.
// Status out: 0 found, 1 error, 2 no barrier (rbar = R, ebar = U_eff(0, R)).
void ebar_s(double& ebar, double& rbar, int& status);

// elbar_s: barrier of angular momentum l.  Status out: 0 found, 1 error,
// 2 root search failed (rbar = R, ebar = U_eff(l, R)).
void elbar_s(double l, double& ebar, double& rbar, int& status);

// ecrit_s: critical energy [MeV], angular momentum [hbar] and radius [fm].
// Status out: 0 found, 1 error, 2 no real critical angular momentum
// (rcrit = R; ecrit and lcrit not written).  A failed root search stops the
// program after the numerical library's message lines.
void ecrit_s(double& ecrit, double& lcrit, double& rcrit, int& status);

// Root functions of the searches above (called by the zero finder with r
// alone; l comes from the current `turnp_s` or `elbar_s` call).  `fuk`,
// `eforce`, `e2force` and `fun` stop the program after a one-line message
// when the potential refuses r.
double fuk(double r);     // E - U_eff(l, r), l of turnp_s
double eforce(double r);  // dU_eff/dr (l, r), l of turnp_s
double e2force(double r); // d2U_eff/dr2 (l, r), l of turnp_s
double force(double r);   // dU_eff/dr (0, r)
double forcel(double r);  // dU_eff/dr (l, r), l of elbar_s
// d2U_N/dr2 + (3/r) dU_N/dr - 2 Z_a Z_A e^2/r^3: zero at the critical radius.
// The Coulomb term carries the factor 2 of the model's definition of the
// critical point, so there d2U_eff/dr2 = Z_a Z_A e^2/r^3 rather than 0.
double fun(double r);

} // namespace physics
