// The capture of the partial waves beyond the last trajectory of an energy.
//
// A job-type routine may end an energy while the main program still steps
// in l (`leg.irstep` 0 after the counters advanced): job types 1 and 3 with
// a resolution once the elastic angle has fallen below the minimum angle,
// every job type once a trajectory is elastic within the accuracy.  The
// minimum angle bounds the grazing sum, which grows without end towards
// small angles; capture has no such growth, and near and below the barrier
// the partial waves beyond that trajectory still capture (16O + 208Pb at
// E_cm = 74 MeV: the rainbow at 180 degrees, an angle measured 5 degrees
// from it ends the energy at its first trajectory, l = 2, whose capture
// probability is 0.51).  So the l steps past the last trajectory add their
// capture to `leg2.sigcapt` as the stepping in l would have weighed it,
// from their capture probability P(l) alone, without a trajectory: the
// capture share of the l step's weight (trajweight.hpp), P(l) 20 pi l
// (l - l_prev)/k^2 mb, l_prev the l step before, until P falls
// below negligible_capture(acc) (that l, where the stepping in l ends,
// included).  The reaction sums keep the routine's cut.
#pragma once

namespace jobs {

// Adds the capture of the l steps past the current trajectory (`leg.al`)
// when the stepping is still in l; nothing once it is in r.  False when the
// capture probability of an l cannot be computed (after the line " Error in
// transm for l = al"): the routine then ends the job.
bool add_capture_past_last_trajectory();

} // namespace jobs
