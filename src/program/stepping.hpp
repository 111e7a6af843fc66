// The trajectories of one energy for job types 1 to 4.
//
// Per energy: the r step (asked at the first energy of a run when the
// parameters were changed), a preparation trajectory at the capture angular
// momentum that fixes the neutron and proton ranges of the energy, the
// excitation-function questions (first energy), a scan over l = 0, 2, 4, ...
// for the region of full capture, the results-system question (first
// energy), then the trajectories: in steps of 2 in l while capture is not
// negligible, then in steps of `leg.delr` in the distance of closest
// approach r.  Each trajectory gets the radius shift that puts the barrier
// of its l at the mean barrier for scattering (l stepping) or the user's
// shift (r stepping), its quantities (trajectory.hpp) and the call of the
// job-type routine (jobs/common/legs.hpp), whose status decides between the
// next trajectory, the end of the energy and the end of the job.  A captured
// coupled trajectory is computed again with the barrier for scattering of
// its l raised; an l of the stepping in l that no raise lets out is
// captured whole (captured_whole) and the stepping goes on.
//
// Weights: the job-type routines weigh the trajectories; the loop supplies
// the full-capture cross section `leg.sig_merg` below the first trajectory,
// 10 pi (l_f/k)^2 mb for the last fully captured l = l_f of the scan (the
// mark model::no_full_capture when not even l = 0 is fully captured), grown
// to hold the l steps captured whole before the first trajectory
// (captured_whole).
#pragma once

#include "jobs/common/legs.hpp"

namespace program {

// Bounds of the stepping: trajectories of an energy, r steps, and l.
inline constexpr int max_istep = 300;
inline constexpr int max_irstep = 800;
inline constexpr double max_l = jobs::max_l;
// Passes of the barrier-for-scattering raise, or captures of one l, after
// which no scattering barrier is taken to exist.
inline constexpr int max_barrier_raises = 50;

// The main program's own state of the stepping, kept for the job.
struct StepVars {
    double descat {0.0};    // mean shift of the barrier for scattering [MeV]
    double descatfac {1.0}; // factor on descat (1 at every energy, raised by 10 % at a time)
    double delal {0.0};     // l step [hbar]
    double dllr {0.0};      // answer to the r-step question [fm]
    double delrinit {0.0};  // r step fixed at the first energy of the run [fm]
    double pplim {0.0};     // threshold on the capture and scattering probabilities
    double ebarscat {0.0};  // mean barrier for scattering of the current l [MeV]
    double vdral {0.0};     // radius shift that puts the barrier of l at ebarscat [fm]
    double rcal {0.0};      // radius of that barrier [fm]
    double homal {0.0};     // hbar omega of that barrier [MeV]
    double rtur {0.0};      // turning point of the current l [fm]
    int ieprep {0};         // 1 while the preparation trajectory is computed
    int nndl {0};           // points of the l grid of full capture
    double l_full {-1.0};   // last fully captured l of the scan (-1: none) [hbar]
    double ppcapbar {0.0};  // capture probability at l_capt
    double elba {0.0};      // barrier height of the preparation's l (l_capt) [MeV]
    double rba {0.0};       // barrier radius of the preparation's l [fm]
    double ebaral {0.0};    // barrier height of the current l [MeV]
    double rbaral {0.0};    // barrier radius of the current l [fm]
    double retry_l {-1.0};  // l of the latest captured trajectory [hbar]
    int retries {0};        // captures of that l in a row
    double descatfac_before {1.0}; // descatfac before the raises of that l
};

StepVars& step_vars();

// The trajectories of the current energy for the job type (1 to 4), from
// the r step to the energy's end (the job-type routine's status 0).  Every
// fatal condition ends the job through EndJob.
void trajectories_of_energy(int jobtype);

// Parts of the stepping, in their order (exposed for tests).
void r_step_question();
// The radius shift `vdral` that puts the barrier of the preparation's l
// (l_capt, or an l above it) at the mean barrier for scattering `elba` +
// `descat`; with capture at l_capt the shift must not be outward, and the
// barrier shift is raised (descatfac by 10 %) until it is not, at most
// max_barrier_raises times.  False when that barrier lies above every
// barrier a potential radius gives l (barrierpos_out_of_reach): the
// preparation then goes on with the next l, as the full-capture scan does
// with an l captured whole.
bool preparation_barrier(double l);
void preparation(int jobtype);
void full_capture_scan();
// From the scan's last fully captured l (`l_full`, -1 for none) and the l
// after the scan in `leg.al`: the full-capture cross section `sig_merg`
// with its line, and the l grid of the full-capture region in `leg1`.
void full_capture_region();
// The disc of the partial waves below l_edge captured whole (none for
// l_edge < 0), 10 pi l_edge^2/k^2 into `sig_merg` and the start of the
// capture sum `leg2.sigcapt`, and job type 1's l grid of the full-capture
// region from 0 to the first trajectory's l_first.
void full_capture_disc(double l_edge, double l_first);
void results_system_question();
// Raises the barrier for scattering of the l in `leg.al` (descatfac by
// 10 %) before its set-up is repeated, for a captured coupled trajectory or
// a barrier that cannot be placed, and is true; the max_barrier_raises-th
// call for the same l in a row raises nothing and is false.
bool raise_barrier_of_l();
// After an l that no raise let out: descatfac as before its raises.
void undo_raises();
// An l of the stepping in l captured whole: its coupled trajectory stays
// captured however far its barrier for scattering is raised, or that
// barrier cannot be placed at any height it is raised to (far in the tail
// of the barrier distribution, above every barrier a potential radius
// gives l).  It is taken as the full-capture scan takes an l whose capture
// is full (with the line " Full capture for l = "): its partial waves are
// captured whole.  The last l step captured whole hands the stepping in r
// the orbit of l turning with the user's radius shift.  Before
// the energy's first trajectory the full-capture disc grows to hold the
// partial waves up to l (sig_merg 10 pi (l + 1)^2/k^2), the next l being
// the first trajectory; after it, the job type's routine weighs them as
// captured whole (jobs::weigh_captured_whole; where a test has replaced
// the routine, the next trajectory's strip takes them).  The stepping goes
// on with the next l.
void captured_whole(int jobtype);

} // namespace program
