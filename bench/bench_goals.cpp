// Speed goals of job types 0 to 4, per energy, as ratios to the figures of
// the program as it stood before its distributions, series and orbit
// kernels were made faster (commit 55a5070), each case one of the stored
// reference jobs (tests/e2e/expected/<case>/answers.txt) run as a whole
// process.
//
// One energy's work is the work of the job less the work of the same job
// stopped at the energy question (its input ends there: start-up, data
// files, reaction set-up), so that every case counts the energy alone,
// first touch of its data included.
//
// Today's figures are instructions per energy counted by callgrind
// (valgrind 3.19, g++ 12, RelWithDebInfo; make_goals_table.sh, which
// printed the table below).  The ratio of a case is measured
//   - where the machine gives the hardware instruction counter to this
//     process (perf_event_open): as the instructions of one energy now over
//     the table's figure (user-mode instructions, the median of three runs);
//   - otherwise: as processor time in alternating pairs against the
//     program of that commit, built by `make bench` (VELMORA_BASELINE names
//     its directory: src/ its sources, build/velmora_9 the program), each
//     run with the answers of its own source tree: the median of the whole
//     jobs now less the median of the stopped ones now, over the same for
//     the program then (medians, not pairwise ratios: an energy of a few
//     milliseconds is of the size of the spread of a process's start).
// A goal met by less than 10 % counts as missed.
//
// The program works in a scratch directory on a copy of the data files;
// VELMORA_DIR is set here.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench_process.hpp"
#include "bench_reaction.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double margin = 0.9; // a goal met by less than 10 % is not met

struct Case {
    const char* name;        // stored reference job
    int prefix_lines;        // answers up to the energy question
    double goal;             // ratio of an energy's work to today's
    long long today;         // instructions per energy at 55a5070
    const char* what;
};

// Made by make_goals_table.sh with the build of 55a5070 (full job less the
// job stopped at the energy question).
const Case cases[] = {
    {"job0_single", 5, 0.85, 25658698, "job type 0, 16O + 208Pb at E_cm 90 MeV"},
    {"job1", 5, 0.75, 276984176, "job type 1, resolution 2 MeV, six tables"},
    {"job2", 5, 0.6, 893842708, "job type 2, three followed partitions"},
    {"job3_option4", 5, 0.25, 33363051556, "job type 3, option 4"},
    {"subjob1_f1", 5, 0.7, 292065242, "job type 4, sub-job 1 (ejectiles)"},
    {"subjob2_f1", 5, 0.7, 296765348, "job type 4, sub-job 2 (ejectiles)"},
    {"subjob4", 5, 0.3, 71627388669, "job type 4, sub-job 4, three partitions"},
    {"ni_subjob4", 6, 0.3, 204744926185, "the same, 58Ni + 208Pb at E_lab 330 MeV"},
};

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first n lines of a text.
std::string first_lines(const std::string& text, int n)
{
    std::size_t pos = 0;
    for (int k = 0; k < n && pos != std::string::npos; ++k) {
        pos = text.find('\n', pos);
        if (pos != std::string::npos) ++pos;
    }
    return pos == std::string::npos ? text : text.substr(0, pos);
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One version of the program with the input files of a case.
struct Version {
    std::string exe;
    std::string full;   // the job's answers
    std::string prefix; // stopped at the energy question
    std::string dir;    // its working directory
};

// Writes the input files of a case for the answers under `source`; false
// when the case has no answers there.
bool prepare(Version& v, const fs::path& source, const Case& c, const fs::path& scratch, const char* tag)
{
    const std::string answers = read_file(source / "tests" / "e2e" / "expected" / c.name / "answers.txt");
    if (answers.empty()) return false;
    const fs::path dir = scratch / (std::string(tag) + "_" + c.name);
    fs::create_directories(dir);
    v.dir = dir.string();
    v.full = (dir / "full.in").string();
    v.prefix = (dir / "prefix.in").string();
    std::ofstream(v.full) << answers;
    std::ofstream(v.prefix) << first_lines(answers, c.prefix_lines);
    return true;
}

// A run that ended as the case's job must: the whole job by the user's
// choice (0), the stopped one at the end of its input (2).
bool ended_well(const bench::ProcessRun& r, bool full) { return r.status == (full ? 0 : 2); }

// One run of a version on one of its inputs, in an empty working directory
// (a job that finds its own files of an earlier run asks more questions).
bench::ProcessRun run(const Version& v, bool full, bool count)
{
    const fs::path dir = fs::path(v.dir) / "run";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return bench::run_process(v.exe, dir.string(), full ? v.full : v.prefix, count);
}

// The ratio by the instruction counter; < 0 when a run failed.
double counted_ratio(const Version& now, const Case& c)
{
    std::vector<double> energies;
    for (int k = 0; k < 3; ++k) {
        const bench::ProcessRun full = run(now, true, true);
        const bench::ProcessRun stop = run(now, false, true);
        if (!ended_well(full, true) || !ended_well(stop, false) || full.instructions < 0) return -1.0;
        energies.push_back(double(full.instructions - stop.instructions));
    }
    return median(energies) / double(c.today);
}

// The ratio by processor time in alternating pairs; < 0 when a run failed
// or an energy came out without work.
double paired_ratio(const Version& now, const Version& then, int pairs)
{
    std::vector<double> full_now, full_then, stop_now, stop_then;
    for (int p = 0; p < pairs; ++p) {
        // Each pair: both whole jobs, then both stopped ones, the order
        // alternating.
        const bool now_first = p % 2 == 0;
        for (bool full : {true, false}) {
            const bench::ProcessRun a = now_first ? run(now, full, false) : run(then, full, false);
            const bench::ProcessRun b = now_first ? run(then, full, false) : run(now, full, false);
            const bench::ProcessRun& r_now = now_first ? a : b;
            const bench::ProcessRun& r_then = now_first ? b : a;
            if (!ended_well(r_now, full) || !ended_well(r_then, full)) return -1.0;
            (full ? full_now : stop_now).push_back(r_now.cpu);
            (full ? full_then : stop_then).push_back(r_then.cpu);
        }
    }
    const double energy_now = median(full_now) - median(stop_now);
    const double energy_then = median(full_then) - median(stop_then);
    return energy_now > 0.0 && energy_then > 0.0 ? energy_now / energy_then : -1.0;
}

} // namespace

int main()
{
    const bench::Scratch scratch("goals");
    bench::data_directory(scratch);
    const fs::path source = VELMORA_SOURCE_DIR;
    const bool counter = bench::instruction_counter_available();
    const char* baseline_env = std::getenv("VELMORA_BASELINE");
    const fs::path baseline = baseline_env ? fs::path(baseline_env) : fs::path();
    const std::string baseline_exe = (baseline / "build" / "velmora_9").string();
    const bool paired = !counter && baseline_env && fs::exists(baseline_exe);

    std::printf("Speed goals per energy, as ratios to the instructions per energy at 55a5070\n");
    if (counter)
        std::printf("measured: user-mode instructions (hardware counter), median of 3 runs\n");
    else if (paired)
        std::printf("measured: processor time in alternating pairs against %s (no hardware counter here)\n",
                    baseline_exe.c_str());
    else
        std::printf("no hardware counter here and no program of 55a5070 (VELMORA_BASELINE): goals not measured\n");
    std::printf("%-14s %-44s %16s %6s %7s  %s\n", "case", "", "today [instr]", "goal", "ratio", "verdict");

    std::vector<std::string> missed;
    for (const Case& c : cases) {
        Version now;
        now.exe = VELMORA_EXE;
        double ratio = -1.0;
        if (!prepare(now, source, c, scratch.path(), "now")) {
            std::printf("%-14s no stored answers\n", c.name);
        } else if (counter) {
            ratio = counted_ratio(now, c);
        } else if (paired) {
            Version then;
            then.exe = baseline_exe;
            if (prepare(then, baseline / "src", c, scratch.path(), "then")) {
                // Pairs enough for some 20e9 instructions of the old
                // program's energies (an energy of a few milliseconds is of
                // the size of the spread of a process's start, and 15 pairs
                // of such a case gave verdicts either way), at least 3 where
                // one run of the old program takes seconds, at most 201.
                const int pairs = int(std::clamp(20e9 / double(c.today), 3.0, 201.0));
                ratio = paired_ratio(now, then, pairs);
            }
        }
        const bool met = ratio >= 0.0 && ratio <= margin * c.goal;
        if (ratio >= 0.0)
            std::printf("%-14s %-44s %16lld %6.2f %7.3f  %s\n", c.name, c.what, c.today, c.goal, ratio,
                        met ? "met" : "MISSED");
        else
            std::printf("%-14s %-44s %16lld %6.2f %7s  MISSED (not measured)\n", c.name, c.what, c.today, c.goal,
                        "-");
        if (!met) missed.push_back(c.name);
    }
    std::printf("(a goal counts as met with a margin of %.0f %%)\n", 100.0 * (1.0 - margin));
    return missed.empty() ? 0 : 1;
}
