// Speed goals of the job types per energy, each case a reference job of
// tests/e2e/expected (or one of them with an answer changed) run as a whole
// process:
//   - the goals of this speed order, against main as it stood at fbeb5a4
//     (the program `make bench` builds as the baseline);
//   - the goals of the earlier speed order, against 55a5070.
//
// One energy's work is the work of the job less the work of the same job
// stopped at the energy question (its input ends there: start-up, data
// files, reaction set-up), so that every case counts the energy alone,
// first touch of its data included.
//
// The measure is instructions per energy, both sides of every ratio
// counted by the same counter:
//   - by callgrind (valgrind on the PATH; deterministic to a few
//     instructions, whatever else the machine does), against the table
//     below, counted by callgrind 3.19 with the build of fbeb5a4 (g++ 12,
//     RelWithDebInfo; printed by `bench_goals --table PROGRAM SOURCE_DIR`);
//     under another version of valgrind, against the baseline program
//     counted by it (VELMORA_BASELINE names its directory: src/ its
//     sources, build/velmora_9 the program, each run with the answers of
//     its own source tree);
//   - where the machine gives this process the hardware instruction counter
//     (perf_event_open; user-mode instructions, median of 3), by it, against
//     the baseline program counted by it: a hardware count is not a
//     callgrind count (the emulated processor picks other library variants),
//     so it is not set against the table;
//   - without a counter, by processor time in alternating pairs against the
//     baseline program: the median of the whole jobs now less the median of
//     the stopped ones now, over the same for the baseline.  On a loaded
//     machine that ratio moves by more than many goals lie from their
//     figures; it decides only where nothing counts.
// A goal against 55a5070 is measured as the ratio against fbeb5a4 times the
// table's ratio of fbeb5a4 to 55a5070.  A goal met by less than 10 % counts
// as missed; a goal that waits for another item is printed as pending and
// counts as missed until it is met.
//
// Callgrind runs the program some fifty times slower: the bench takes
// minutes, most of it in the sub-job 4 cases.
//
// The program works in a scratch directory on a copy of the data files;
// VELMORA_DIR is set here.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench_process.hpp"
#include "bench_reaction.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double margin = 0.9;              // a goal met by less than 10 % is not met
constexpr const char* table_valgrind = "valgrind-3.19"; // the counter the table was made with
constexpr const char* baseline_name = "fbeb5a4";

// The answers of a case from a stored reference job's: the job's name and
// an edit of its lines.
using Edit = std::function<std::vector<std::string>(std::vector<std::string>)>;

std::vector<std::string> unchanged(std::vector<std::string> lines) { return lines; }

// The accuracy asked instead of the standard parameters (answer "a" and the
// accuracy in place of "s").
Edit accuracy(const char* acc)
{
    return [acc](std::vector<std::string> lines) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k] == "s") {
                lines[k] = "a";
                lines.insert(lines.begin() + static_cast<long>(k) + 1, acc);
                break;
            }
        }
        return lines;
    };
}

// The answer after the line `after` (its first occurrence) replaced by
// `with` (several lines may follow in `with`, split at line ends), the
// `drop` lines after it removed.
Edit replace_after(const char* after, std::vector<std::string> with, int drop)
{
    return [after, with, drop](std::vector<std::string> lines) {
        const auto at = std::find(lines.begin(), lines.end(), after);
        if (at == lines.end()) return lines;
        const auto from = at + 1;
        lines.erase(from, from + drop);
        lines.insert(at + 1, with.begin(), with.end());
        return lines;
    };
}

struct Goal {
    double ratio {0.0};            // at most this, 0: no goal
    const char* pending {nullptr}; // the item it waits for
};

struct Case {
    const char* name;    // of the case
    const char* job;     // stored reference job whose answers it takes
    Edit edit;           // and how it changes them
    int prefix_lines;    // answers up to the energy question (after the edit)
    long long at_fbeb;   // instructions per energy at fbeb5a4
    long long at_55a;    // instructions per energy at 55a5070 (0: no goal of that order)
    Goal now_goal;       // against fbeb5a4
    Goal old_goal;       // against 55a5070
    const char* what;
};

// Instructions per energy: at fbeb5a4 made by `bench_goals --table` with the
// build of fbeb5a4; at 55a5070 by make_goals_table.sh with the build of
// 55a5070 (the earlier order's table).
const Case cases[] = {
    {"job0", "job0_single", unchanged, 5, 17936079, 25658698, {0.7}, {0.85}, "job type 0, 16O + 208Pb at E_cm 90 MeV"},
    {"job0_acc6", "job0_single", accuracy("0.000001"), 6, 109427891, 0, {0.5}, {}, "the same at accuracy 1e-6"},
    {"job1", "job1", unchanged, 5, 91478770, 276984176, {}, {0.75}, "job type 1, resolution 2 MeV, six tables"},
    {"job1_nores", "job1", replace_after("cm", {"0 0"}, 2), 5, 137523689, 0, {0.7}, {},
     "job type 1 without resolution"},
    {"job2", "job2", unchanged, 5, 167831718, 893842708, {}, {0.6}, "job type 2, three followed partitions"},
    {"job2_six", "job2", replace_after("0 -1", {"-1 0", "0 1", "2 0"}, 0), 5, 1230847688, 0, {0.4}, {},
     "job type 2, partitions (0 0) (1 0) (0 -1) (-1 0) (0 1) (2 0)"},
    {"job3_option4", "job3_option4", unchanged, 5, 920437797, 33363051556, {}, {0.25},
     "job type 3, option 4, resolution 2 MeV"},
    {"job3_opt4_res1", "job3_option4", replace_after("4", {"1"}, 1), 5, 995897173, 0, {0.6}, {},
     "the same with resolution 1 MeV"},
    {"ni_job3_opt4_res1", "ni_job3_option4", replace_after("4", {"1"}, 1), 6, 3326699881, 0, {0.6}, {},
     "the same, 58Ni + 208Pb at E_lab 330 MeV"},
    {"subjob1_f1", "subjob1_f1", unchanged, 5, 146604552, 292065242, {}, {0.7}, "job type 4, sub-job 1 (ejectiles)"},
    {"subjob2_f1", "subjob2_f1", unchanged, 5, 149897166, 296765348, {}, {0.7}, "job type 4, sub-job 2 (ejectiles)"},
    {"subjob4", "subjob4", unchanged, 5, 4452919056, 71627388669, {0.5}, {0.3},
     "job type 4, sub-job 4, three partitions"},
    {"ni_subjob4", "ni_subjob4", unchanged, 6, 8571224037, 204744926185, {0.65}, {0.3},
     "the same, 58Ni + 208Pb at E_lab 330 MeV"},
};

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string join(const std::vector<std::string>& lines, std::size_t n)
{
    std::string out;
    for (std::size_t k = 0; k < std::min(n, lines.size()); ++k) out += lines[k] + "\n";
    return out;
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
    const std::string answers = read_file(source / "tests" / "e2e" / "expected" / c.job / "answers.txt");
    if (answers.empty()) return false;
    const std::vector<std::string> lines = c.edit(split_lines(answers));
    const fs::path dir = scratch / (std::string(tag) + "_" + c.name);
    fs::create_directories(dir);
    v.dir = dir.string();
    v.full = (dir / "full.in").string();
    v.prefix = (dir / "prefix.in").string();
    std::ofstream(v.full) << join(lines, lines.size());
    std::ofstream(v.prefix) << join(lines, static_cast<std::size_t>(c.prefix_lines));
    return true;
}

// A run that ended as the case's job must: the whole job by the user's
// choice (0), the stopped one at the end of its input (2).
bool ended_well(const bench::ProcessRun& r, bool full) { return r.status == (full ? 0 : 2); }

// The directory of one run, emptied (a job that finds its own files of an
// earlier run asks more questions).
std::string fresh_run_dir(const Version& v)
{
    const fs::path dir = fs::path(v.dir) / "run";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir.string();
}

bench::ProcessRun run(const Version& v, bool full, bool count)
{
    return bench::run_process(v.exe, fresh_run_dir(v), full ? v.full : v.prefix, count);
}

// How now's instructions are counted.
enum class Counter { hardware, callgrind, none };

// Instructions per energy of a version; < 0 when a run failed.
double counted_energy(const Version& v, Counter counter, const std::string& valgrind)
{
    if (counter == Counter::callgrind) {
        const bench::ProcessRun full = bench::run_counted_by_callgrind(valgrind, v.exe, fresh_run_dir(v), v.full);
        const bench::ProcessRun stop = bench::run_counted_by_callgrind(valgrind, v.exe, fresh_run_dir(v), v.prefix);
        if (!ended_well(full, true) || !ended_well(stop, false) || full.instructions < 0 || stop.instructions < 0)
            return -1.0;
        return double(full.instructions - stop.instructions);
    }
    std::vector<double> energies;
    for (int k = 0; k < 3; ++k) {
        const bench::ProcessRun full = run(v, true, true);
        const bench::ProcessRun stop = run(v, false, true);
        if (!ended_well(full, true) || !ended_well(stop, false) || full.instructions < 0) return -1.0;
        energies.push_back(double(full.instructions - stop.instructions));
    }
    return median(energies);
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

// Whether `valgrind` is the version the table was counted with.
bool table_counter(const std::string& valgrind)
{
    std::string version;
    if (FILE* p = ::popen((valgrind + " --version").c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, p)) version = line;
        ::pclose(p);
    }
    return version.rfind(table_valgrind, 0) == 0;
}

// `bench_goals --table PROGRAM SOURCE_DIR`: instructions per energy of every
// case by callgrind with that program and the answers of that tree.
int print_table(const std::string& exe, const fs::path& source, const bench::Scratch& scratch)
{
    const std::string valgrind = bench::find_on_path("valgrind");
    if (valgrind.empty()) {
        std::printf("no valgrind on the PATH\n");
        return 1;
    }
    for (const Case& c : cases) {
        Version v;
        v.exe = exe;
        if (!prepare(v, source, c, scratch.path(), "table")) {
            std::printf("%-18s no stored answers\n", c.name);
            continue;
        }
        std::printf("%-18s %14.0f\n", c.name, counted_energy(v, Counter::callgrind, valgrind));
        std::fflush(stdout);
    }
    return 0;
}

// The verdict of a goal for a measured ratio (< 0: not measured); true when met.
bool verdict(const char* against, const Goal& g, double ratio, std::vector<std::string>& missed, const Case& c)
{
    const bool met = ratio >= 0.0 && ratio <= margin * g.ratio;
    char measured[32];
    if (ratio >= 0.0) std::snprintf(measured, sizeof measured, "%7.3f", ratio);
    else std::snprintf(measured, sizeof measured, "%7s", "-");
    std::string word = met ? "met" : ratio < 0.0 ? "MISSED (not measured)" : "MISSED";
    if (!met && g.pending) word += std::string(" (pending ") + g.pending + ")";
    std::printf("    against %-8s goal %5.2f ratio %s  %s\n", against, g.ratio, measured, word.c_str());
    if (!met) missed.push_back(std::string(c.name) + " against " + against);
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    const bench::Scratch scratch("goals");
    bench::data_directory(scratch);
    if (argc == 4 && std::strcmp(argv[1], "--table") == 0) return print_table(argv[2], argv[3], scratch);

    const fs::path source = VELMORA_SOURCE_DIR;
    const char* baseline_env = std::getenv("VELMORA_BASELINE");
    const fs::path baseline = baseline_env ? fs::path(baseline_env) : fs::path();
    const std::string baseline_exe = (baseline / "build" / "velmora_9").string();
    const bool has_baseline = baseline_env && fs::exists(baseline_exe);
    const std::string valgrind = bench::find_on_path("valgrind");
    const Counter counter = bench::instruction_counter_available() ? Counter::hardware
                            : !valgrind.empty()                  ? Counter::callgrind
                                                                 : Counter::none;
    // Against the table where it was counted alike, else against the
    // baseline program counted (or timed) now.
    const bool against_table = counter == Counter::callgrind && table_counter(valgrind);

    std::printf("Speed goals per energy, as ratios to the instructions per energy at %s (and at 55a5070)\n",
                baseline_name);
    std::printf("measured: %s\n",
                counter == Counter::hardware ? "user-mode instructions (hardware counter), median of 3 runs, against "
                                               "the baseline program counted alike"
                : against_table              ? "instructions under callgrind, against the table (callgrind 3.19)"
                : counter == Counter::callgrind
                    ? "instructions under callgrind, against the baseline program counted alike (not valgrind 3.19)"
                    : "no instruction counter here: processor time in alternating pairs against the baseline "
                      "program");

    std::vector<std::string> missed;
    for (const Case& c : cases) {
        Version now;
        now.exe = VELMORA_EXE;
        if (!prepare(now, source, c, scratch.path(), "now")) {
            std::printf("%-18s no stored answers\n", c.name);
            continue;
        }
        Version then;
        then.exe = baseline_exe;
        const bool then_ready = has_baseline && prepare(then, baseline / "src", c, scratch.path(), "then");
        double ratio = -1.0;
        const char* how = "";
        if (counter != Counter::none) {
            const double energy = counted_energy(now, counter, valgrind);
            const double energy_then = against_table ? double(c.at_fbeb)
                                       : then_ready  ? counted_energy(then, counter, valgrind)
                                                     : -1.0;
            if (energy > 0.0 && energy_then > 0.0) ratio = energy / energy_then;
            how = "instructions";
        } else if (then_ready) {
            // Pairs enough for some 20e9 instructions of the baseline's
            // energies, at least 3 where a run takes seconds, at most 201.
            const double size = c.at_fbeb > 0 ? double(c.at_fbeb) : 2e9;
            const int pairs = int(std::clamp(20e9 / size, 3.0, 201.0));
            ratio = paired_ratio(now, then, pairs);
            how = "paired processor time";
        }
        std::printf("%-18s %s\n", c.name, c.what);
        if (ratio >= 0.0) std::printf("    against %s: %s %.3f\n", baseline_name, how, ratio);
        else std::printf("    against %s: not measured\n", baseline_name);
        if (c.now_goal.ratio > 0.0) verdict(baseline_name, c.now_goal, ratio, missed, c);
        if (c.old_goal.ratio > 0.0) {
            const double old = ratio >= 0.0 ? ratio * double(c.at_fbeb) / double(c.at_55a) : -1.0;
            verdict("55a5070", c.old_goal, old, missed, c);
        }
        std::fflush(stdout);
    }
    std::printf("(a goal counts as met with a margin of %.0f %%)\n", 100.0 * (1.0 - margin));
    if (!missed.empty()) {
        std::printf("missed:");
        for (const std::string& m : missed) std::printf(" %s;", m.c_str());
        std::printf("\n");
    }
    return missed.empty() ? 0 : 1;
}
