// Barrier distribution at the capture point, once per energy.
//
// The height of the capture barrier at the capture distance is smeared by
// one-nucleon transfer (a Gaussian whose width follows from the transfer
// probabilities at capture) and by the collective modes excited on the way
// in.  Weakly excited modes add Gaussian widths; up to 10 strongly excited
// modes (or magnetic substates of modes) are treated explicitly as Poisson
// distributions of phonon numbers, each phonon shifting the barrier by its
// energy.  The result is a normalised density on 481 barrier shifts with
// mean 0, together with the transfer energy scales `bhom` at the capture
// point, the variances at capture and a first estimate of the capture cross
// section,
//   sigcest = 10 pi r_capt^2 <max(0, 1 - B/E)>,  B Gaussian (mean B_0, sigma widc),
//           = 10 pi r_capt^2 widc/(sqrt(2) E) i^1 erfc((B_0 - E)/(sqrt(2) widc)).
//
// Records written: `probbar`, `widcns`, `widcin` (kinds in use), `widcc`,
// `probc` (widcbar, sigcest), `bhom`.  Read: `za`, `constant`, `cap`, `ba`,
// `ks`, `mml`, `q`, `ebe23`, `zp23`, `probc` (adia, jscale, ecapt, icapm),
// `vdr`, `ecm`.  The energy is left alone; the radius shift is lowered by
// 0.5 fm for the transfer part and restored, except after a failure there.
//
// References:
//   R. A. Broglia and A. Winther, Heavy Ion Reactions (Benjamin, 1981).
#pragma once

#include "model/records.hpp"
#include "reaction/modearrays.hpp"
#include "runtime/fixed.hpp"

namespace reaction {

// Statuses of probbar_s on return.
enum ProbbarStatus : int {
    probbar_ok = 0,
    probbar_fatal = 1,   // gn_s refused, a Poisson index reached its limit, or U_N failed at
                         // the capture distance (a failure of the potential in the transfer
                         // part returns the status as passed in)
    probbar_warning = 2, // more states than slots, or a normalisation check failed
};

// Grid and selection limits.
inline constexpr int probbar_slots = 10;     // states treated as Poisson distributions
inline constexpr int probbar_max_phonons = 24; // highest Poisson index of a slot

// probbar_s: barrier distribution at the capture point.
//   inel    inelastic option: -1 no modes, 0 giant resonances, 1 and 2 low-lying states
//   iout    1 lists the selected states; non-zero prints the widths at capture
//   rcapt   capture distance [fm];  alcapt  capture angular momentum [hbar]
//   smin    smallest surface distance of the capture search [fm]
//   rdur    coupling strength at the closest approach
//   phid    angular velocity of the relative motion at the closest approach [MeV]
//   et2     squared excitation amplitudes (mean phonon numbers) at the closest approach
//   ierr    ProbbarStatus on return
void probbar_s(int inel, int iout, double rcapt, double alcapt, double smin, const CouplingArray& rdur, double phid,
               const ComponentArray& et2, int& ierr);

} // namespace reaction
