// The pieces of job type 3 that sub-job 4 of job type 4 asks and prints
// alike: the question of the minimum elastic scattering angle and the
// elastic lines of a trajectory's printout.  (The rule of the minimum angle
// itself: leg3.hpp.)
#pragma once

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"

namespace jobs {

// The question of the minimum elastic scattering angle (job type 3, and
// the (0,0) partition of sub-job 4 of job type 4), asked until a number is
// read on the routine's own count of unreadable answers (given up at the
// sixth in a row): the entry into scatminn, the angle in use
// (minimum_angle, with the rainbow of this first energy) into scatmin.  The
// record holds the angle in use, which a replay takes as its entry and
// puts through the same rule; where that would give another angle (an
// angle in use below the accuracy, which the rule measures from the
// rainbow again), the record holds the angle as entered instead.
DialogueOutcome minimum_angle_question(dialogue::OwnCount& icheck, double& scatminn, double& scatmin);

// The elastic lines of a trajectory's printout (job type 3 and sub-job 4 of
// job type 4): its elastic angle (laboratory with ilab 1), the elastic cross
// section over Rutherford and the capture probability, main output and
// terminal.
void elastic_printout();

} // namespace jobs
