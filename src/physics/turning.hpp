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

// The radial range of the outer searches: outer turning points are sought
// out to `turning_search_end`, and beyond R + `nuclear_reach` (R the sum of
// the potential radii) the nuclear force counts as vanished.  A potential
// whose reach R + nuclear_reach lies beyond the end of the searches leaves
// no outer turning point to find.
inline constexpr double turning_search_end = 50.0; // [fm]
inline constexpr double nuclear_reach = 15.0;      // [fm]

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
enum TurnpStatus : int {
    turnp_no_nuclear = -1,     // rout is the Coulomb turning point
    turnp_normal = 0,
    turnp_error = 1,
    turnp_no_barrier_top = 2,  // no barrier top between the inflection points
    turnp_above_barrier = 3,   // energy above the barrier
    turnp_few_inflections = 4, // fewer than two inflection points
};

// ebar_s: height ebar [MeV] and radius rbar [fm] of the s-wave barrier.
// Status out: 0 found, 1 error, 2 no barrier (rbar = R, ebar = U_eff(0, R)).
void ebar_s(double& ebar, double& rbar, int& status);
enum EbarStatus : int { ebar_found = 0, ebar_error = 1, ebar_no_barrier = 2 };

// elbar_s: barrier of angular momentum l.  Status out: 0 found, 1 error,
// 2 root search failed (rbar = R, ebar = U_eff(l, R)).
void elbar_s(double l, double& ebar, double& rbar, int& status);
enum ElbarStatus : int { elbar_found = 0, elbar_error = 1, elbar_search_failed = 2 };

// ecrit_s: critical energy [MeV], angular momentum [hbar] and radius [fm].
// Status out: 0 found, 1 error, 2 no real critical angular momentum
// (rcrit = R; ecrit and lcrit not written), 3 no critical radius within
// R + 10 fm (a potential weakened by the mean-field reduction at high
// energies), after a line naming what could not be found (outputs not
// written).
void ecrit_s(double& ecrit, double& lcrit, double& rcrit, int& status);
enum EcritStatus : int { ecrit_found = 0, ecrit_error = 1, ecrit_no_critical = 2, ecrit_not_found = 3 };

// Root functions of the searches above; the searches capture their own l.
// `fuk`, `eforce`, `e2force` and `fun` stop the program after a one-line
// message when the potential refuses r.
double fuk(double l, double r);     // E - U_eff(l, r)
double eforce(double l, double r);  // dU_eff/dr (l, r)
double e2force(double l, double r); // d2U_eff/dr2 (l, r)
double force(double r);             // dU_eff/dr (0, r)
double forcel(double l, double r);  // dU_eff/dr (l, r)
// d2U_N/dr2 + (3/r) dU_N/dr - 2 Z_a Z_A e^2/r^3: zero at the critical radius.
// The Coulomb term carries the factor 2 of the model's definition of the
// critical point, so there d2U_eff/dr2 = Z_a Z_A e^2/r^3 rather than 0.
double fun(double r);

} // namespace physics
