// Standard descriptors, signal handling and the lock of the working directory.
#include "runtime/process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace rt {
namespace {

// Set by the handler, read by the job: the only thing the handler does.
volatile std::sig_atomic_t received_signal = 0;

// Keeps only the first signal received, so the exit status and message name that one even if more
// arrive before the job checks.
extern "C" void note_signal(int sig)
{
    if (received_signal == 0) received_signal = sig;
}

const char* signal_name(int sig)
{
    switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
    }
}

// The lock held by this process: its descriptor and the directory it locks.
struct JobLock {
    // A descriptor of -1 means no lock is held; the device and inode identify the locked
    // directory, so a call after changing directory takes a new lock.
    int fd {-1};
    dev_t dev {0};
    ino_t ino {0};
};

JobLock held_lock;

} // namespace

void guard_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        // Only a descriptor that is really closed (EBADF) is filled; an open one, or any other
        // fcntl failure, is left as it is.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() returns the lowest free descriptor, which is this one.
        const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // If a lower descriptor was free after all, the file is moved onto this one with dup2 and
        // the extra descriptor is closed.
        if (got != -1 && got != fd) {
            ::dup2(got, fd);
            ::close(got);
        }
    }
}

void install_signal_handlers()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction sa {};
    sa.sa_handler = note_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a read of standard input returns at once
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void stop_if_signalled()
{
    // Read once, so the test and the message use the same value.
    const int sig = received_signal;
    if (sig == 0) return;
    // For example, SIGINT (2) ends the job with status 130.
    stop(exit_signal_base + sig, "velmora_9: stopped by " + std::string(signal_name(sig)) + " (signal " + std::to_string(sig) +
                        "); the output files are complete up to this point");
}

void lock_job_directory()
{
    struct stat here {};
    if (::stat(".", &here) != 0)
        stop(exit_platform, "velmora_9: cannot use the working directory: " + std::string(std::strerror(errno)));
    // Same device and inode as the held lock: this directory is already locked.
    if (held_lock.fd >= 0 && held_lock.dev == here.st_dev && held_lock.ino == here.st_ino) return;
    // Another directory: the old lock is released by closing its descriptor before a new one is
    // taken.
    if (held_lock.fd >= 0) ::close(held_lock.fd);
    held_lock = {};
    std::error_code ec;
    // The error_code form does not throw; the path is only used in messages.
    const std::string dir = std::filesystem::current_path(ec).string();
    const int fd = open_without_link(job_lock_file, O_RDWR | O_CREAT, 0644);
    if (fd < 0) {
        refuse_unusable_name(job_lock_file, "the lock file " + std::string(job_lock_file) + " in " + dir);
        stop(exit_platform, "velmora_9: cannot create the lock file " + std::string(job_lock_file) + " in " + dir +
                                ": " + std::strerror(errno));
    }
    // LOCK_NB fails at once instead of waiting; EWOULDBLOCK then means another process holds the
    // lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved first because close may change it.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            stop(exit_platform, "velmora_9: another job is running in " + dir +
                                    " (it holds " + job_lock_file + "); run one job per directory");
        stop(exit_platform, "velmora_9: cannot lock " + std::string(job_lock_file) + " in " + dir + ": " +
                                std::strerror(err));
    }
    // Recorded only on success, so a failure leaves held_lock empty.
    held_lock = {fd, here.st_dev, here.st_ino};
}

} // namespace rt
