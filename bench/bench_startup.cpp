// Cost of starting a job against the cost of one energy: 16O + 208Pb with
// the low-lying modes of both nuclei, standard parameters, replayed from its
// answers; counted by callgrind (bench_count.hpp).
//   - In-process: a job that ends at the energy question (its input runs
//     out there; the mass tables and the collective-state data are read by
//     then), measured twice: with the mass tables kept by the process from
//     the job before (the common case of a process running job after job),
//     and read afresh (the files touched before each start, as a new process
//     finds them).  Goal: start at most 0.3 of an energy, both ways.  The
//     energy is a fixed yardstick: one energy of the job going on over E_cm
//     70 to 100 MeV in steps of 1 MeV as the baseline program computes it
//     (the program of the commit bench_goals compares with, built by `make
//     bench`; VELMORA_BASELINE names its directory), run as a process under
//     callgrind: (whole job - start) / 31.  Against the energy of the
//     program itself the ratio would rise with every energy made faster,
//     without the start getting slower.  Printed beside it, for
//     information, the start against an energy of the program itself.
//     The instructions of the start are its work on the data files; the
//     kernel's reading of them is not counted (some tens of kilobytes).
//   - Whole process, exec, dynamic loading and exit included: the program
//     run as a command ending at the energy question, net of an empty
//     process (/bin/true) started the same way, against one energy of the
//     same command running the 31 energies, each command counted under
//     callgrind (the kernel's mapping of the process is not counted).
//     Printed for information only: its goal (at most 0.6 of an energy) is
//     retired, as an empty process alone costs several energies of
//     processor time on these machines.
// Without valgrind every measure is processor time: the two jobs (or
// commands) of each measurement run back to back, in alternating order,
// each writing its files in a directory of its own, and the median of 15
// pairs is reported.
//
// The program works in a scratch directory on a copy of the data files;
// VELMORA_DIR is set here.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "bench_baseline.hpp"
#include "bench_count.hpp"
#include "bench_job.hpp"
#include "bench_process.hpp"

namespace {

constexpr int n_warm_up = 2;
constexpr int n_pairs = 15;
constexpr int n_energies = 31; // 70 to 100 MeV in steps of 1 MeV
constexpr double goal_in_process = 0.3;
constexpr double margin = 0.9; // a goal met by less than 10 % is not met

// The answers up to the energy question, and the same job going on over the
// excitation function.
const std::string start_only = "auto\n8 16 82 208\ns\nno\n1\n";
const std::string whole_job = start_only + "70\n0\n1 100\nno\n";

struct Job {
    double seconds {0.0};
    int status {-1};
    int energies {0};
};

// The job on `input`, in this process, in the working directory `dir` of
// the scratch directory.
Job in_process(const bench::Scratch& scratch, const std::string& input, const char* dir)
{
    bench::JobRun r;
    const double cost = bench::cost([&] { r = bench::replay_job(scratch, input, dir); });
    return {cost, r.status, r.profile.energies};
}

// The program (or the baseline program `exe`) as a command reading
// `input_file` in the directory `dir` (the jobs in this process hold the
// lock of the scratch directory), its output thrown away.
Job as_process(const std::string& input_file, const std::string& dir, const std::string& exe = VELMORA_EXE)
{
    // A job that finds its own files of an earlier run asks more questions.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
    const bench::ProcessRun r = bench::run_process(exe, dir, input_file, false);
    return {r.cpu, r.status, 0};
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// A cost as printed: instructions where counted, else milliseconds.
std::string shown(double cost, bool counted)
{
    char text[32];
    if (counted) std::snprintf(text, sizeof text, "%10.4g instr", cost);
    else std::snprintf(text, sizeof text, "%8.3f ms", 1e3 * cost);
    return text;
}

// Start against one energy, in pairs (counted: one pair after one to warm
// up); false when a job did not end as it should.  `floor`, when given, is
// run beside each pair: the start is taken net of it, and it is reported in
// units of an energy.  With a yardstick (one energy of the baseline
// program, in the same measure) the goal is the start against it; without
// one (goal 0) the ratio is information only.
template <class Run>
bool measure(Run run, const char* what, double goal, double yardstick, bool& met, bool counted,
             const std::function<Job()>& floor = {})
{
    std::vector<double> ratios, starts, energies, floors;
    const int warm_up = counted ? 1 : n_warm_up, pairs = counted ? 1 : n_pairs;
    for (int rep = 0; rep < warm_up + pairs; ++rep) {
        Job start, whole;
        if (rep % 2 == 0) {
            start = run(true);
            whole = run(false);
        } else {
            whole = run(false);
            start = run(true);
        }
        // The start ends at the end of its input (status 2); the whole job
        // ends by the user's choice after its energies.
        if (start.status != 2 || whole.status != 0) {
            std::printf("%s: job failed (start status %d, whole status %d)\n", what, start.status, whole.status);
            return false;
        }
        const double empty = floor ? floor().seconds : 0.0;
        if (rep < warm_up) continue;
        const double energy = (whole.seconds - start.seconds) / n_energies;
        starts.push_back(start.seconds - empty);
        energies.push_back(energy);
        ratios.push_back((start.seconds - empty) / energy);
        floors.push_back(empty / energy);
    }
    const double ratio = median(ratios);
    const std::string start = shown(median(starts), counted), energy = shown(median(energies), counted);
    if (goal > 0.0 && yardstick > 0.0) {
        const double against = median(starts) / yardstick;
        met = against <= goal * margin;
        std::printf("%-36s start %s  baseline energy %s  start/energy %6.3f  goal <= %.1f: %s\n", what,
                    start.c_str(), shown(yardstick, counted).c_str(), against, goal, met ? "met" : "MISSED");
        std::printf("%-36s (against an energy of this program, %s: %6.3f)\n", "", energy.c_str(), ratio);
    } else if (goal > 0.0) {
        met = false;
        std::printf("%-36s start %s  energy %s  start/energy %6.3f  goal <= %.1f: MISSED (not measured: "
                    "no baseline program)\n",
                    what, start.c_str(), energy.c_str(), ratio, goal);
    } else {
        met = true;
        std::printf("%-36s start %s  energy %s  start/energy %6.3f  (information; goal retired)\n",
                    what, start.c_str(), energy.c_str(), ratio);
    }
    if (floor) std::printf("%-36s (net of an empty process started alike: /bin/true / energy %6.3f)\n", "",
                           median(floors));
    return true;
}

// Gives the mass tables a new modification time, so that the next job
// reads them afresh.
void touch_mass_tables(const bench::Scratch& scratch)
{
    for (const char* f : {"massexp_2004.dat", "mtablex_2004.dat"}) {
        const auto p = scratch.path() / f;
        std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("startup");
    bench::data_directory(scratch);

    // The whole job's energy count, once.
    const Job check = in_process(scratch, whole_job, "whole");
    if (check.status != 0 || check.energies != n_energies) {
        std::printf("job failed: status %d after %d energies\n", check.status, check.energies);
        return 1;
    }

    const std::string process_start = (scratch.path() / "process_start").string();
    const std::string process_whole = (scratch.path() / "process_whole").string();
    std::filesystem::create_directories(process_start);
    std::filesystem::create_directories(process_whole);
    const std::string start_file = (scratch.path() / "start.in").string();
    const std::string whole_file = (scratch.path() / "whole.in").string();
    std::ofstream(start_file) << start_only;
    std::ofstream(whole_file) << whole_job;

    // The yardstick: one energy of the baseline program, as a process.
    const double yardstick = bench::baseline_energy(scratch, "baseline", start_only, whole_job, n_energies);
    if (yardstick < 0.0) return 1;

    const bool counted = bench::counting();
    std::printf("16O + 208Pb, job type 0, E_cm 70 to 100 MeV in steps of 1 MeV (%d energies); %s\n", n_energies,
                counted ? bench::measure_name() : "processor time, medians of 15 pairs");
    bool met_kept = false, met_fresh = false, met_proc = false;
    auto run = [&](bool start) { return in_process(scratch, start ? start_only : whole_job, start ? "start" : "whole"); };
    if (!measure(run, "in-process, mass tables kept", goal_in_process, yardstick, met_kept, counted)) return 1;
    if (!measure(
            [&](bool start) {
                if (start) touch_mass_tables(scratch);
                return run(start);
            },
            "in-process, mass tables read afresh", goal_in_process, yardstick, met_fresh, counted))
        return 1;
    const std::string process_empty = (scratch.path() / "process_empty").string();
    std::filesystem::create_directories(process_empty);
    if (counted) {
        // Each command once under callgrind: what the loader, the start-up
        // and the exit execute (the kernel's mapping of the process is not
        // counted).
        const std::string valgrind = bench::find_on_path("valgrind");
        const auto counted_run = [&](const std::string& exe, const std::string& input, const std::string& dir) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
            return bench::run_counted_by_callgrind(valgrind, exe, dir, input);
        };
        const bench::ProcessRun empty = counted_run("/bin/true", start_file, process_empty);
        const bench::ProcessRun start = counted_run(VELMORA_EXE, start_file, process_start);
        const bench::ProcessRun whole = counted_run(VELMORA_EXE, whole_file, process_whole);
        if (empty.instructions < 0 || start.status != 2 || whole.status != 0 || start.instructions < 0 ||
            whole.instructions < 0) {
            std::printf("whole process: a command failed (start status %d, whole status %d)\n", start.status,
                        whole.status);
            return 1;
        }
        const double energy = double(whole.instructions - start.instructions) / n_energies;
        const double net = double(start.instructions - empty.instructions);
        std::printf("%-36s start %s  energy %s  start/energy %6.3f  (information; goal retired)\n",
                    "whole process, exec included", shown(net, true).c_str(), shown(energy, true).c_str(),
                    net / energy);
        std::printf("%-36s (net of an empty process started alike: /bin/true / energy %6.3f)\n", "",
                    double(empty.instructions) / energy);
        met_proc = true;
    } else {
        const auto empty_process = [&] {
            const bench::ProcessRun r = bench::run_process("/bin/true", process_empty, start_file, false);
            return Job {r.cpu, r.status, 0};
        };
        if (!measure([&](bool start) { return as_process(start ? start_file : whole_file, start ? process_start : process_whole); },
                     "whole process, exec included", 0.0, 0.0, met_proc, false, empty_process))
            return 1;
    }
    std::printf("(goals count as met with a margin of %.0f %%)\n", 100.0 * (1.0 - margin));
    return met_kept && met_fresh && met_proc ? 0 : 1;
}
