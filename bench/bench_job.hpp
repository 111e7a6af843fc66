// A whole job of the program run in-process from a replayed dialogue (a
// rerun file's text), with its wall time and the energy profile the program
// keeps (capture searches, barrier distributions, energies).  The caller
// makes the working directory and VELMORA_DIR ready (bench::Scratch,
// bench::data_directory).
#pragma once

#include <chrono>
#include <string>

#include "program/per_energy.hpp"
#include "program/velmora.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace bench {

struct JobRun {
    double total {0.0};               // wall time of the job [s]
    program::EnergyProfile profile {}; // the program's own profile of the job
    int status {-1};                  // exit status
};

inline JobRun replay_job(const char* dialogue)
{
    std::string terminal; // the job starts from its reset state, the profile at 0
    rt::set_stdin_text(dialogue);
    rt::capture_stdout(&terminal);
    JobRun t;
    const auto t0 = std::chrono::steady_clock::now();
    try {
        t.status = program::velmora_9();
    } catch (const rt::ProgramStop& s) {
        t.status = s.status;
    }
    t.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rt::capture_stdout(nullptr);
    rt::close_range(0, 999);
    t.profile = program::energy_profile();
    return t;
}

} // namespace bench
