// A whole job of the program run in this process from its answers, as a
// rerun file replays it, timed in processor time (user and system) and wall
// time, with the program's own profile of its energies.
#pragma once

#include <chrono>
#include <string>

#include "bench_reaction.hpp"
#include "bench_timing.hpp"
#include "program/per_energy.hpp"
#include "program/velmora.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace bench {

struct ReplayedJob {
    double cpu {0.0};     // processor time of the job [s]
    double wall {0.0};    // wall time of the job [s]
    double capture {0.0}; // wall time in the capture searches [s]
    double probbar {0.0}; // wall time in the barrier distributions [s]
    int energies {0};     // energies computed
    int status {-1};      // exit status (2: the answers ran out)
};

// The job on `answers`, its files written in the subdirectory `dir` of the
// scratch directory (jobs compared with each other each in their own), its
// terminal output thrown away.  The job starts from its reset state.
inline ReplayedJob replay_job(const Scratch& scratch, const std::string& answers, const std::string& dir)
{
    work_in(scratch, dir);
    std::string terminal;
    rt::set_stdin_text(answers);
    rt::capture_stdout(&terminal);
    ReplayedJob j;
    const double c0 = cpu_seconds();
    const auto w0 = std::chrono::steady_clock::now();
    try {
        j.status = program::velmora_9();
    } catch (const rt::ProgramStop& s) {
        j.status = s.status;
    }
    rt::close_range(0, 999); // the files closed: their last block is part of the cost
    j.cpu = cpu_seconds() - c0;
    j.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    rt::capture_stdout(nullptr);
    const auto& p = program::energy_profile();
    j.capture = p.capture;
    j.probbar = p.probbar;
    j.energies = p.energies;
    return j;
}

} // namespace bench
