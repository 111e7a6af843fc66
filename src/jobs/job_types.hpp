// The routines of job types 1 to 4 (`leg1_s` .. `leg4_s`, protocol of
// jobs/common/legs.hpp): the one fixed table through which the stepping loop
// of the main program reaches them, one row per job type with its routine,
// the routine's step before an energy and the trajectory weight it keeps.
// It sits above the folders of the job types, the one place that sees them
// all.
#pragma once

#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"

namespace jobs {

// The routine of a job type; nullptr when its slot is empty or the job type
// is outside 1..4.
LegRoutine leg_routine(int jobtype);

// Puts a routine into the slot of job type 1..4 (nullptr empties it) and
// returns the one it replaces (tests; the table starts with the program's).
LegRoutine set_leg_routine(int jobtype, LegRoutine routine);

// Calls the routine of the job type with (nestep, status); the status of a
// job type without a routine is set to leg_fatal.
void call_leg(int jobtype, int nestep, int& status);

// The trajectory weight the routine of the job type keeps (for job type 4
// its driver's, which the sub-jobs share), where the slot holds the
// program's routine; nullptr otherwise (a routine of a test, an empty slot,
// a job type outside 1..4).
Trajweight* leg_weight(int jobtype);

// Calls the step before an energy of the job type's routine with (nestep),
// where it has one (protocol of legs.hpp): once the energy's transfer
// ranges are fixed, before its first trajectory.
void leg_before_energy(int jobtype, int nestep);

} // namespace jobs
