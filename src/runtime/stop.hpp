// Program stops.  A stop is an exception carrying the exit status; main()
// catches it, flushes and closes every unit and returns the status.  Nothing
// throws it through C library frames: callbacks handed to C code catch it at
// their boundary and rethrow after the C call has returned.
#pragma once

#include <string>

namespace rt {

// Exit statuses of the program.
inline constexpr int exit_chosen = 0;   // the user chose the end
inline constexpr int exit_failed = 1;   // the job ended on a fatal condition
inline constexpr int exit_platform = 2; // end of input, missing data file, unreadable data record
inline constexpr int exit_time_limit = 3; // the time limit of an excitation function ended the job
inline constexpr int exit_signal_base = 128; // ended by signal n: status 128 + n

struct ProgramStop {
    int status {exit_failed};
    std::string message; // one line for standard error; empty: none
};

[[noreturn]] inline void stop(int status, std::string message = {})
{
    throw ProgramStop {status, std::move(message)};
}

} // namespace rt
