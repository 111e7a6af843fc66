// Barrier position: the change of the ion-ion potential radius that puts the
// barrier of a partial wave l at a given energy E, so that with the shifted
// potential l is exactly the grazing angular momentum at E.
//
// The search moves the radius shift `vdr` by Newton steps on the grazing
// angular momentum (normal regime), on the barrier top of l (below the
// s-wave barrier), on the energy at the potential radius (no s-wave
// barrier) or on the turning point (above the critical energy), and bisects
// as soon as a trial shift on each side of the solution is known.
//
// During the call `ecm` holds E and `vdr` the trial shift; on every return
// both hold their entry values again and `constant_s` has run with them.
#pragma once

namespace reaction {

// Statuses of barrierpos_s.
enum BarrierposStatus : int {
    barrierpos_ok = 0,         // barrier of l placed at E
    barrierpos_failed = 1,     // no solution (message line for most causes)
    barrierpos_no_barrier = 2, // the shifted potential has no barrier: the turning point
                               // or the angular momentum at R matched instead
    barrierpos_out_of_reach = 3, // the barrier of l lies below E even at the smallest
                                 // potential radius accepted (1.5 fm): no shift places it
};

// Most trial shifts (evaluations of lgraz_s) of one search at the standard
// accuracy (1e-4) or a coarser one.
inline constexpr int barrierpos_max_iterations = 30;
// Trial shifts allowed in addition for each decade the accuracy lies below
// the standard one: once the solution is bracketed the search halves the
// bracket, and each decade of accuracy costs it up to eight halvings far
// above the barrier (16O + 208Pb at 1500 MeV: 46 trials at 1e-7).
inline constexpr int barrierpos_iterations_per_decade = 10;

// The most trial shifts of one search at the accuracy acc.
int barrierpos_iteration_limit(double acc);

// barrierpos_s: places the barrier of angular momentum l at the energy e.
//   corr    factor applied to the square of hbar omega (barrier-penetration correction)
//   shift   on return: the change of the radius shift found, relative to the
//           entry `vdr` [fm] (status 1: its previous content minus the entry
//           `vdr`; not to be used)
//   rbar    barrier radius [fm]: the grazing radius of the shifted potential
//           (below the s-wave barrier: the s-wave barrier radius), or the
//           potential radius R when there is no barrier
//   homega  hbar omega of the barrier [MeV]; 0 without barrier or when its
//           square is at most 0.1 MeV^2
//   status  BarrierposStatus
void barrierpos_s(double l, double e, double corr, double& shift, double& rbar, double& homega, int& status);

} // namespace reaction
