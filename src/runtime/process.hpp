// The job's hold on its process: standard descriptors, signals and the lock
// of the working directory.
//
// A job ends on SIGINT, SIGTERM or SIGHUP at the next point where it can stop
// cleanly (the next read of standard input, or a calculation loop that calls
// `stop_if_signalled` at each energy or trajectory), with every unit flushed
// and closed and exit status 128 + the signal number.  SIGPIPE and SIGXFSZ
// are ignored, so that a closed pipe or a file-size limit becomes a write
// error the job reports, instead of ending it with unwritten buffers.
#pragma once

namespace rt {

// Lock file of a job in its working directory.
inline constexpr const char* job_lock_file = "velmora_9.lock";

// Opens /dev/null on any of the descriptors 0, 1 and 2 that is closed, so
// that no file the job opens takes the place of standard input, output or
// error.
void guard_standard_descriptors();

// Installs the handlers described above (once per process; later calls do
// nothing).
void install_signal_handlers();

// Stops the program (status 128 + the signal number, one line on standard
// error) when an ending signal has been received; returns otherwise.
void stop_if_signalled();

// Takes the exclusive lock of the working directory (flock on
// `job_lock_file` there), held until the process ends.  Stops the program
// with exit status 2 and a line naming the directory when another job holds
// it or the lock file cannot be made (also when its name is a symbolic link,
// which is never followed, or a named pipe).  Calling it again in the same
// directory does nothing.
void lock_job_directory();

} // namespace rt
