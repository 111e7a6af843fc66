// The measure of the in-process benchmarks: the instructions a piece of
// work executes, counted by callgrind (valgrind's instruction counter), or,
// where valgrind is missing, its processor time.
//
// Processor time moves with the load of the machine by more than many goals
// lie from their figures: on a machine shared with builds the same figure
// swings by tens of per cent between runs, and a goal is then met or missed
// by chance.  Callgrind counts the same instructions on every run to a few
// in millions, whatever else the machine does, so a verdict by counts is the
// same on every run.  What instructions do not see (the kernel's work for
// reads and writes, waits for the disk) is counted otherwise (the write
// calls of bench_dialogue) or timed where a goal is about it.
//
// A benchmark calls rerun_counted(argc, argv) first: outside valgrind it
// runs itself again under callgrind (valgrind on the PATH) and ends with
// that run's status; under callgrind (or without valgrind) it goes on and
// measures with reading(), cost() and compare().  The counts are read from
// callgrind's dumps, one per reading, in a directory of their own that the
// outer process removes at the end.  VELMORA_BENCH_MEASURE=time makes the
// benchmark time itself instead (processor time, for comparison).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

// valgrind's client requests (valgrind installs the header; `make bench`
// installs valgrind).  Without it the benchmarks time themselves.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VELMORA_BENCH_REQUESTS 1
#else
#define VELMORA_BENCH_REQUESTS 0
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_DUMP_STATS
#define CALLGRIND_ZERO_STATS
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench_process.hpp"
#include "bench_timing.hpp"

namespace bench {

namespace detail {

// The prefix of callgrind's dump files, named in the environment of the
// counted run.
inline constexpr const char* dump_variable = "VELMORA_BENCH_CALLGRIND_DUMPS";

inline const char* dump_prefix()
{
    return RUNNING_ON_VALGRIND ? std::getenv(dump_variable) : nullptr;
}

// The instructions callgrind has counted in this process so far: each
// reading dumps the counts since the one before (the dump's summary line)
// and adds them up; the reading's own work (the dump file read) is not
// counted.  The instructions inside watched functions (their calls
// included) are added up from the dumps' call records: a call's inclusive
// count, from a caller that is not the function itself.  A watched function
// must not be running at a reading.
class CallgrindReading {
public:
    explicit CallgrindReading(std::string prefix) : prefix_(std::move(prefix)) {}

    long long read()
    {
        CALLGRIND_DUMP_STATS;
        const std::string file = prefix_ + "." + std::to_string(++part_);
        long long part = -1;
        {
            std::ifstream in(file);
            std::string line, fn, cfn;
            bool inclusive_next = false;
            while (std::getline(in, line)) {
                if (inclusive_next) {
                    inclusive_next = false;
                    for (std::size_t k = 0; k < watched_.size(); ++k) {
                        const Watch& w = watched_[k];
                        if (cfn.rfind(w.callee, 0) == 0 && fn.rfind(w.callee, 0) != 0 &&
                            fn.find(w.caller) != std::string::npos)
                            inside_[k] += std::stoll(line.substr(line.find(' ') + 1));
                    }
                } else if (line.rfind("summary: ", 0) == 0) {
                    part = std::stoll(line.substr(9));
                    if (watched_.empty()) break;
                } else if (line.rfind("fn=", 0) == 0) {
                    fn = line.substr(3);
                } else if (line.rfind("cfn=", 0) == 0) {
                    cfn = line.substr(4);
                } else if (line.rfind("calls=", 0) == 0) {
                    inclusive_next = true;
                }
            }
        }
        std::error_code ec;
        std::filesystem::remove(file, ec);
        CALLGRIND_ZERO_STATS;
        if (part < 0) {
            std::fprintf(stderr, "no count in %s\n", file.c_str());
            std::exit(1);
        }
        total_ += part;
        return total_;
    }

    int watch(const std::string& callee, const std::string& caller)
    {
        read();
        watched_.push_back({callee, caller});
        inside_.push_back(0);
        return static_cast<int>(watched_.size()) - 1;
    }
    long long inside(int k) const { return inside_[static_cast<std::size_t>(k)]; }

private:
    std::string prefix_;
    int part_ {0};
    long long total_ {0};
    struct Watch {
        std::string callee; // the start of its name
        std::string caller; // a part of its callers' names
    };
    std::vector<Watch> watched_;
    std::vector<long long> inside_;
};

inline CallgrindReading* callgrind()
{
    static CallgrindReading* reading = dump_prefix() ? new CallgrindReading(dump_prefix()) : nullptr;
    return reading;
}

} // namespace detail

// Runs this benchmark again under callgrind, unless it runs under valgrind
// already, valgrind (or its header, at the build) is missing, or
// VELMORA_BENCH_MEASURE=time asks for times; returns that run's exit status, or -1 when this process is to
// measure itself.
inline int rerun_counted(int argc, char** argv)
{
    if (!VELMORA_BENCH_REQUESTS || RUNNING_ON_VALGRIND) return -1;
    const char* measure = std::getenv("VELMORA_BENCH_MEASURE");
    if (measure && std::strcmp(measure, "time") == 0) return -1;
    const std::string valgrind = find_on_path("valgrind");
    if (valgrind.empty()) return -1;
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    char dir_template[] = "/tmp/velmora_bench_counts_XXXXXX";
    if (ec || ::mkdtemp(dir_template) == nullptr) return -1;
    const std::string dir = dir_template;
    const std::string prefix = dir + "/callgrind.out";
    // Names in full in the dumps (watch()).
    std::vector<std::string> args {valgrind,       "-q", "--tool=callgrind", "--callgrind-out-file=" + prefix,
                                   "--compress-strings=no", "--compress-pos=no", self};
    for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(detail::dump_variable, prefix.c_str(), 1);
        std::vector<char*> argv_child;
        for (std::string& a : args) argv_child.push_back(a.data());
        argv_child.push_back(nullptr);
        ::execv(valgrind.c_str(), argv_child.data());
        ::_exit(127);
    }
    int ws = 0;
    if (pid < 0 || ::waitpid(pid, &ws, 0) != pid) ws = 127 << 8;
    std::filesystem::remove_all(dir, ec);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

// Whether this process counts instructions (else it times).
inline bool counting() { return detail::callgrind() != nullptr; }

// The measure so far: instructions counted, or processor seconds.
inline double reading()
{
    return counting() ? double(detail::callgrind()->read()) : cpu_seconds();
}

// The cost of f() once, in the measure.
template <class F>
double cost(F&& f)
{
    const double before = reading();
    f();
    return reading() - before;
}

// Counts the instructions inside the function whose (demangled) name
// starts with `callee` (e.g. "reaction::nzdistri_s("), its calls included,
// where it is called by a function whose name contains `caller` (a caller's
// name is that of the function the call lies in after inlining), from here
// on; -1 when this process does not count.  Its count up to the last
// reading is inside(k).
inline int watch(const std::string& callee, const std::string& caller = "")
{
    return counting() ? detail::callgrind()->watch(callee, caller) : -1;
}
inline double inside(int k) { return counting() && k >= 0 ? double(detail::callgrind()->inside(k)) : -1.0; }

// A cost in the measure, as printed: instructions, or milliseconds
// (microseconds below a millisecond).
inline std::string shown(double cost)
{
    char text[48];
    if (counting()) std::snprintf(text, sizeof text, "%10.4g instructions", cost);
    else if (cost < 1e-3) std::snprintf(text, sizeof text, "%10.4f us", 1e6 * cost);
    else std::snprintf(text, sizeof text, "%10.4f ms", 1e3 * cost);
    return text;
}

// The measure as a heading says it.
inline const char* measure_name()
{
    return counting() ? "instructions counted by callgrind" : "processor time (timed, not counted)";
}

// Two pieces of work compared: counted once each after a first run of each
// (the work a first call does once, lazy binding, tables filled, is not
// the work of a call; `warm_up` false skips those runs where that work is
// negligible and the pieces long), or timed in back-to-back pairs
// (median_ratio).
struct Compared {
    double ratio {0.0}; // f over g
    double f {0.0};     // cost of f [the measure]
    double g {0.0};     // cost of g
};

template <class F, class G>
Compared compare(int pairs, F&& f, G&& g, bool warm_up = true)
{
    if (!counting()) {
        const PairTiming t = median_ratio(pairs, f, g);
        return {t.ratio, t.best_f, t.best_g};
    }
    if (warm_up) {
        f();
        g();
    }
    const double cf = cost(f);
    const double cg = cost(g);
    return {cf / cg, cf, cg};
}

// The cost of f(): counted once after a first run, or the best wall time
// of `repeats` runs (best_seconds).
template <class F>
double best_cost(int repeats, F&& f)
{
    if (!counting()) return best_seconds(repeats, f);
    f();
    return cost(f);
}

// The cost of one call of f over the sweep's arguments, in the measure:
// counted on one sweep after a first one, or the best time per call [s].
template <class F>
double cost_per_call(F&& f, double& sink, const Sweep& s = {})
{
    if (!counting()) return 1e-9 * time_per_call(f, sink, s);
    const auto one_sweep = [&] {
        double acc = 0.0;
        for (int i = 0; i < s.points; ++i) acc += f(s.lo + (s.hi - s.lo) * i / s.points);
        sink += acc;
    };
    one_sweep();
    return cost(one_sweep) / s.points;
}

} // namespace bench
