// The program (or any command) run as a whole process, its input from a
// file and its output thrown away, in a working directory of its own: its
// exit status, its processor time (user and system, as the system accounts
// the finished child) and, where the machine gives the hardware counter to
// this process (perf_event_open), the instructions it executed in user mode
// from its exec on.
#pragma once

#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

struct ProcessRun {
    int status {-1};            // exit status, 128 + n after signal n
    double cpu {0.0};           // processor time, user and system [s]
    long long instructions {-1}; // user-mode instructions, -1 without the counter
};

namespace detail {

inline int instruction_counter(pid_t pid, bool on_exec)
{
    perf_event_attr a {};
    a.type = PERF_TYPE_HARDWARE;
    a.size = sizeof a;
    a.config = PERF_COUNT_HW_INSTRUCTIONS;
    a.disabled = on_exec ? 1 : 0;
    a.enable_on_exec = on_exec ? 1 : 0;
    a.inherit = 1;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    return static_cast<int>(::syscall(SYS_perf_event_open, &a, pid, -1, -1, 0));
}

} // namespace detail

// The command `name` on the PATH, or "".
inline std::string find_on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');) {
        const std::string p = d + "/" + name;
        if (!d.empty() && ::access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

// Whether this machine lets this process count the instructions of a child.
inline bool instruction_counter_available()
{
    const int fd = detail::instruction_counter(0, false);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Runs `exe` (with the arguments `args`) in `dir` with standard input from
// `input` (a file) and its output to /dev/null, its error output to
// `error_file` when one is named; counts its instructions when `count` is
// set and the counter opens.  The environment is this process's.
inline ProcessRun run_process(const std::string& exe, const std::string& dir, const std::string& input, bool count,
                              const std::vector<std::string>& args = {}, const std::string& error_file = {})
{
    ProcessRun r;
    int go[2];
    if (::pipe(go) != 0) return r;
    const pid_t pid = ::fork();
    if (pid < 0) return r;
    if (pid == 0) {
        // The child waits until the counter is attached, then becomes the command.
        ::close(go[1]);
        char c = 0;
        if (::read(go[0], &c, 1) != 1) ::_exit(126);
        ::close(go[0]);
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
        const int err = error_file.empty() ? out : ::open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv {const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(go[0]);
    const int fd = count ? detail::instruction_counter(pid, true) : -1;
    const char c = 'x';
    const bool started = ::write(go[1], &c, 1) == 1;
    ::close(go[1]);
    int ws = 0;
    rusage ru {};
    ::wait4(pid, &ws, 0, &ru);
    r.status = !started ? -1 : WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    auto seconds = [](const timeval& tv) { return double(tv.tv_sec) + 1e-6 * double(tv.tv_usec); };
    r.cpu = seconds(ru.ru_utime) + seconds(ru.ru_stime);
    if (fd >= 0) {
        std::uint64_t n = 0;
        if (::read(fd, &n, sizeof n) == sizeof n) r.instructions = static_cast<long long>(n);
        ::close(fd);
    }
    return r;
}

// The instructions a command executes, counted by callgrind (valgrind's
// instruction counter, repeatable to a few instructions): the run as
// run_process makes it, under `valgrind`, its count read from callgrind's
// summary line.  instructions -1 when the run or the count failed.
inline ProcessRun run_counted_by_callgrind(const std::string& valgrind, const std::string& exe,
                                           const std::string& dir, const std::string& input)
{
    const std::string log = dir + "/callgrind.log";
    ProcessRun r = run_process(valgrind, dir, input, false,
                               {"--tool=callgrind", "--callgrind-out-file=/dev/null", exe}, log);
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find("Collected : ");
        if (at != std::string::npos) r.instructions = std::stoll(line.substr(at + 12));
    }
    return r;
}

} // namespace bench
