// A whole job of the program run in-process from a replayed dialogue (a
// rerun file's text), with its wall and processor times and the energy
// profile the program keeps (capture searches, barrier distributions,
// energies).  The caller makes the working directory and VELMORA_DIR ready
// (bench::Scratch, bench::data_directory), or names a subdirectory of the
// scratch directory to work in.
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

struct JobRun {
    double total {0.0};               // wall time of the job [s]
    double cpu {0.0};                 // processor time of the job, user and system [s]
    program::EnergyProfile profile {}; // the program's own profile of the job (wall times)
    int status {-1};                  // exit status (2: the answers ran out)
};

// The job in the working directory; its files are closed within its time
// (their last block is part of the cost).
inline JobRun replay_job(const std::string& dialogue)
{
    std::string terminal; // the job starts from its reset state, the profile at 0
    rt::set_stdin_text(dialogue);
    rt::capture_stdout(&terminal);
    JobRun t;
    const double c0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    try {
        t.status = program::velmora_9();
    } catch (const rt::ProgramStop& s) {
        t.status = s.status;
    }
    rt::close_range(0, 999);
    t.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.cpu = cpu_seconds() - c0;
    rt::capture_stdout(nullptr);
    t.profile = program::energy_profile();
    return t;
}

// The job with its files in the subdirectory `dir` of the scratch
// directory: jobs compared with each other each work in their own (see
// work_in).
inline JobRun replay_job(const Scratch& scratch, const std::string& dialogue, const std::string& dir)
{
    work_in(scratch, dir);
    return replay_job(dialogue);
}

} // namespace bench
