// The pieces of job type 3 that sub-job 4 of job type 4 asks, derives and
// prints alike: the question of the minimum elastic scattering angle, the
// rule that derives every energy's angle from the entry, and the elastic
// lines of a trajectory's printout.
#pragma once

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"

namespace jobs {

// The minimum elastic scattering angle [degree] of an energy from the angle
// entered, scatminn [degree], and the energy's Coulomb rainbow angle thrain
// [degree]: 100 when the rainbow lies above 130 degrees; otherwise
// minimum_angle_from_rainbow (jobs/common/leg_sequence.hpp).  Job type 3
// and sub-job 4 put the entry through this rule at every energy, each with
// its own rainbow angle, as job type 1 does: every energy of an excitation
// function ends where a run of that energy alone ends.
double minimum_angle(double thrain, double scatminn, double acc);

// The question of the minimum elastic scattering angle (job type 3, and
// the (0,0) partition of sub-job 4 of job type 4), asked until a number is
// read on the routine's own count of unreadable answers (given up at the
// sixth in a row): the entry into scatminn, the angle of this first energy
// (minimum_angle, with its rainbow) into scatmin.  The rerun record holds
// the entry, so that a replay derives every energy's angle alike (a record
// that holds a positive angle, as older rerun files do, is such an entry
// too: capped at each energy's rainbow).
DialogueOutcome minimum_angle_question(dialogue::OwnCount& icheck, double& scatminn, double& scatmin);

// The elastic lines of a trajectory's printout (job type 3 and sub-job 4 of
// job type 4): its elastic angle (laboratory with ilab 1), the elastic cross
// section over Rutherford and the capture probability, main output and
// terminal.
void elastic_printout();

} // namespace jobs
