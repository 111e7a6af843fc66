// How the main program ends the job when a routine it calls fails: every
// called routine reports failure with status 1 after its own lines, and the
// job then leaves through the end block with exit status 1.
#pragma once

#include <string>
#include <utility>

#include "dialogue/conventions.hpp"
#include "runtime/stop.hpp"

namespace program {

// The failure status of every routine the main program calls.
inline constexpr int status_failed = 1;
// A status on entry of the potential convention that makes the routine
// bring the potential constants up to date first (any value but
// `physics::constants_current`).
inline constexpr int status_recompute = 0;

// Ends the job through the end block with exit status 1.
[[noreturn]] inline void end_job_failed() { throw dialogue::EndJob {rt::exit_failed}; }

// Ends the job through the end block with `status` and `reason` as its line
// on standard error (in place of the last terminal line), for an end whose
// terminal line does not say why, or says nothing.
[[noreturn]] inline void end_job_because(int status, std::string reason)
{
    throw dialogue::EndJob {status, std::move(reason)};
}

// Ends the job when a called routine reports failure (its own lines said why).
inline void end_on_failure(int status)
{
    if (status == status_failed) end_job_failed();
}

} // namespace program
