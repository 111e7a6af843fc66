// Capture search: classical trajectories of the two nuclei coupled to the
// surface vibrations of both (funcap.hpp), integrated with d02bbf in steps
// of 0.2 of the orbit parameter w from far out on the incoming Rutherford
// orbit of their energy and angular momentum.
//
// Every trajectory starts at rest, the modes undeformed and still, at a
// distance that grows as the accuracy is refined (sqrt(eta/acc)/10 fm).  A
// trajectory of the search that records no amplitudes is carried from there
// in closed form towards the reach of the nuclear potential: the Rutherford
// orbit with each mode's linear response to its Coulomb coupling and the
// conservation of energy and angular momentum (coulomb_leg.hpp), which gives
// what the integration from the start would give, for slow modes as for
// fast ones, up to terms of second order in the couplings; where those
// would exceed the accuracy (the strongest Coulomb couplings, at fine
// accuracies) the integration takes over earlier.
//
// Search mode: the orbital angular momentum that separates captured from
// reflected trajectories at the current energy (bracketing in steps of
// `delalc`, then bisection, then one final trajectory just above the
// smallest reflected l that records the excitation amplitudes at its
// closest approach); below the barrier, when l = 0 is reflected, the energy
// needed for capture (bisection in the kinetic energy, with the potential of
// the entry energy).  Single mode: the one trajectory whose outer turning
// point is a given distance: final l, deflection angle, closest approach and
// the energy and angular momentum taken up by each mode, or its capture.
//
// A trajectory counts as reflected when its surface distance has grown by
// more than 1 fm beyond its smallest value, as captured when the surface
// distance falls below 0 or, after w = 3, below 2 fm (a single trajectory:
// only from w = 3 on), and, at once in either mode, when far inside contact
// the Coulomb energy of the deformed nuclei in the equations turns negative:
// the expansion of the couplings has broken down there, and beyond it the
// orbit would fall into r = 0, where the equations are singular.
//
// Reads `za`, `constant`, `parm`, `vdr` (accuracy), `capt` (`ebar`), `ecm`,
// `cd`, `ebe23`, `giantwid`; runs `constant_s` at entry; changes no shared
// record (`ecm` and `vdr` keep their entry values).
#pragma once

#include <array>

#include "model/records.hpp"
#include "reaction/funcap.hpp"

namespace reaction {

// Argument 1: nuclei whose modes move, plus `capture_point_charge` for
// point-charge Coulomb couplings (Coulomb radii 0 instead of 1.2 A^1/3 fm).
inline constexpr int capture_both_nuclei = 0;
inline constexpr int capture_projectile_only = 1;
inline constexpr int capture_target_only = 2;
inline constexpr int capture_point_charge = 3;

// Argument 2: mode.
inline constexpr int capture_search = 0;
inline constexpr int capture_single = 1;

// Argument 17: which call of the main program.  The first search of a run
// (capture_call_energy at energy pass 1) sets the damping and spin options
// that every later call uses.
inline constexpr int capture_call_energy = 1;
inline constexpr int capture_call_trajectory = 2;

// Status on return.
inline constexpr int capture_ok = 0;
inline constexpr int capture_error = 1;    // alofr, ylm_s or ueff failed, or no decision within the bounds
inline constexpr int capture_too_low = 3;  // search: energy too low for capture (capture energy found)
inline constexpr int capture_captured = 3; // single: the trajectory is captured

// Bounds of a search without end: a trajectory is abandoned when w exceeds
// `max_w` or when its equations of motion have been evaluated
// `max_evaluations` times (a trajectory the integrator can only crawl
// along, as with a radius shift of 10^6 fm), a search after
// `max_trajectories` trajectories (status 1 after " Error in capture_s: no
// decision after ..." naming the bound).
struct CaptureBounds {
    double max_w {100.0};
    long max_evaluations {2000000};
    int max_trajectories {1000};
};
// The bounds in use; tests may lower them (reset_captureloc restores them).
CaptureBounds& capture_bounds();

// How the search's trajectories start: carried in closed form up to the
// nuclear reach (the default), or integrated all the way from the start
// (for tests, which hold the two against each other).  reset_captureloc
// restores the default.
struct CaptureStart {
    bool closed_form_leg {true};
};
CaptureStart& capture_start();

// capture_s: the capture search (mode capture_search) or one coupled
// trajectory (capture_single).
//   ipoint  nuclei with modes (0, 1, 2), plus 3 for point-charge couplings
//   mode    capture_search or capture_single
//   al0     search: start value of l; single: only enters delalc
//   rdel    distance [fm]: delalc = alofr(rdel + 1 fm) - al0, the l step of
//           the bracketing
//   rsingle single: the distance whose outer-turning-point l is followed [fm]
//   rmin    out: smallest distance reached [fm]
//   ala     out: search: l at the smallest surface distance of the last
//           reflected trajectory; single: final l
//   smin    out: smallest surface distance reached [fm]
//   alcapt  out, search: capture angular momentum (0 when the energy is too low)
//   ecapt   out, search with status capture_too_low: the capture energy [MeV]
//   amp2    out, search: squared amplitudes qvib^2 + pvib^2 of each mode
//           component at the closest approach of the final trajectory
//   phid    out, search: angular velocity of the reference orbit there [MeV]
//   rdur    out, search: coupling strengths there [MeV]
//   theta   out, single: deflection angle of the coupled trajectory [rad]
//   almode  out: per mode, vibrational plus dissipated angular momentum [hbar]
//   emode   out: per mode, vibrational plus dissipated energy [MeV]
//   icall   capture_call_energy or capture_call_trajectory
//   ipass   energy pass of the run (1 at the first energy)
//   iout    additional-output switch (not used)
//   inelas  inelastic option: -1 none (only the skip line), 0 giant
//           resonances, 1 low-lying states, 2 both (any other value acts
//           as -1)
//   status  out: capture_ok, capture_error, capture_too_low / capture_captured
// Outputs a call does not compute keep the caller's values; with one kind of
// mode the entries of the other kind are not written.
void capture_s(int ipoint, int mode, double al0, double rdel, double rsingle, double& rmin, double& ala,
               double& smin, double& alcapt, double& ecapt, ComponentArray& amp2, double& phid,
               CouplingArray& rdur, double& theta, model::ModeArray& almode, model::ModeArray& emode, int icall,
               int ipass, int iout, int inelas, int& status);

// One trajectory of the last call: its angular momentum, its energy,
// whether it was captured, and the distance it started from.
struct CaptureStep {
    double al {0.0};   // [hbar]
    double ecm1 {0.0}; // [MeV]
    bool captured {false};
    double rinit {0.0}; // [fm]
};

// Counters of the last call (benchmarks, tests): trajectories, right-hand-side
// evaluations, the first `traced` trajectories of a search in order, and
// the distance [fm] at which a trajectory was last decided captured because
// the Coulomb energy of its equations turned negative (0: none).
struct CaptureCounts {
    static constexpr int traced = 64;
    long trajectories {0};
    long rhs_calls {0};
    std::array<CaptureStep, traced> trace {};
    double coulomb_reversed_at {0.0};
};
const CaptureCounts& capture_counts();

} // namespace reaction
