// One energy of a job as the baseline program computes it (the program of
// the commit bench_goals compares with, built by `make bench`;
// VELMORA_BASELINE names its directory, build/velmora_9 the program): a
// fixed yardstick of the benchmarks, against which a figure does not rise
// with every energy of this program made faster.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench_count.hpp"
#include "bench_process.hpp"
#include "bench_reaction.hpp"

namespace bench {

// The baseline program, or "" when VELMORA_BASELINE names none.
inline std::string baseline_program()
{
    const char* dir = std::getenv("VELMORA_BASELINE");
    if (!dir) return {};
    const std::filesystem::path exe = std::filesystem::path(dir) / "build" / "velmora_9";
    return std::filesystem::exists(exe) ? exe.string() : std::string();
}

// One energy of the baseline program's job on `whole` (its answers), run as
// a process: the whole job less the same job on `start` (stopped at the
// energy question), over its `energies`; in the measure of bench_count.hpp
// (counted by callgrind, or the medians of 15 pairs of processor times
// after 2 to warm up).  0 without a baseline program, < 0 when a run
// failed (with a line).  The runs work in subdirectories `tag`_start and
// `tag`_whole of the scratch directory.
inline double baseline_energy(const Scratch& scratch, const std::string& tag, const std::string& start,
                              const std::string& whole, int energies)
{
    const std::string exe = baseline_program();
    if (exe.empty()) return 0.0;
    namespace fs = std::filesystem;
    const fs::path start_dir = scratch.path() / (tag + "_start"), whole_dir = scratch.path() / (tag + "_whole");
    const std::string start_file = (scratch.path() / (tag + "_start.in")).string();
    const std::string whole_file = (scratch.path() / (tag + "_whole.in")).string();
    std::ofstream(start_file) << start;
    std::ofstream(whole_file) << whole;
    // A job that finds its own files of an earlier run asks more questions.
    const auto run = [&](const fs::path& dir, const std::string& input) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        return counting() ? run_counted_by_callgrind(find_on_path("valgrind"), exe, dir.string(), input)
                          : run_process(exe, dir.string(), input, false);
    };
    const auto cost = [](const ProcessRun& r) { return counting() ? double(r.instructions) : r.cpu; };
    std::vector<double> starts, wholes;
    const int warm_up = counting() ? 0 : 2, pairs = counting() ? 1 : 15;
    for (int rep = 0; rep < warm_up + pairs; ++rep) {
        const ProcessRun a = run(start_dir, start_file);
        const ProcessRun b = run(whole_dir, whole_file);
        if (a.status != 2 || b.status != 0 || cost(a) < 0.0 || cost(b) < 0.0) {
            std::printf("baseline program: job failed (start status %d, whole status %d)\n", a.status, b.status);
            return -1.0;
        }
        if (rep < warm_up) continue;
        starts.push_back(cost(a));
        wholes.push_back(cost(b));
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    return (median(wholes) - median(starts)) / energies;
}

} // namespace bench
