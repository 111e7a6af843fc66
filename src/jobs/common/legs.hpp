// The one place where the stepping loop of the main program reaches the
// routines of job types 1 to 4 (`leg1_s` .. `leg4_s`).
//
// Protocol (the caller's side): once per trajectory, after the trajectory's
// quantities are in the shared records, the loop calls the routine of its
// job type with the energy counter of the run (1 at the first energy) and a
// status of 0.  The routine asks its own questions at the first trajectory
// of the first energy of a run, weighs the trajectory into its sums
// (`leg.sig_reac`, `leg2.sigcapt`), doubles `leg.delr` where its weighting
// rule says so, raises `leg.irstep` by 1 if it is not 0 and then `leg.istep`
// by 1, and returns one of the LegStatus values.  A routine that gives up
// its dialogue returns the status it received (0).
//
// A job type has no routine until one is installed; the main program then
// answers that the option is not implemented.  Tests install routines of
// their own.
#pragma once

namespace jobs {

// Status returned by a job-type routine.
enum LegStatus : int {
    leg_energy_done = 0, // the energy is finished, its totals printed
    leg_fatal = 1,       // fatal: the job ends
    leg_next = 4,        // go on with the next trajectory
};

inline constexpr int first_leg_type = 1; // job types with a routine: 1 to 4
inline constexpr int last_leg_type = 4;

// A job-type routine: (energy counter of the run, status).
using LegRoutine = void (*)(int& nestep, int& status);

// The routine of a job type; nullptr when none is installed or the job
// type is outside 1..4.
LegRoutine leg_routine(int jobtype);

// Installs the routine of a job type 1..4 (nullptr removes it) and returns
// the one it replaces.
LegRoutine set_leg_routine(int jobtype, LegRoutine routine);

// Calls the routine of the job type with (nestep, status); the status of a
// job type without a routine is set to leg_fatal.
void call_leg(int jobtype, int& nestep, int& status);

} // namespace jobs
