// Cost of one energy of job type 1 with an energy resolution: 16O + 208Pb
// with the standard parameters and the low-lying modes at E_cm = 90 MeV,
// resolution 2 MeV (FWHM), cut-off 10 MeV, minimum angle 5 degrees below
// the rainbow, tables of six quantities; the whole program run in-process
// from a replayed dialogue, counted by callgrind (bench_count.hpp).  The
// energy (the job less the same job stopped at the energy question) is set
// against the capture search of the same energy in the same run (the
// slowest step of job type 0), with the counts of trajectories, orbits with
// delayed losses (scatangleavx_s) and resolution integrals (treslim_s).
// Without valgrind: processor times, the median of nine runs.
//
// Goal: one job-1 energy within 40 capture searches, so that an excitation
// function of 50 energies takes seconds.
//
// The program works in a scratch directory on a copy of the data files;
// VELMORA_DIR is set here.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_count.hpp"
#include "bench_job.hpp"
#include "bench_reaction.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job12/leg1.hpp"

namespace {

constexpr int n_runs = 9; // the median ratio of these runs is reported
constexpr double goal = 40.0;

// The dialogue of case (b), as a rerun file holds it.
const char* const start_text = "auto\n8 16 82 208\ns\nno\n1\n";
const std::string rerun_text = std::string(start_text) + "90\n1\n0 0\ncm\n2 10\n-5\nyes\n"
                               "thet\npreac\nsigreac\ndsigcap\nyrast\nchanger\nno\ntab\nno\nno\n";

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("job1");
    bench::data_directory(scratch);
    jobs::set_leg_routine(1, &jobs::leg1_s);
    const bool counted = bench::counting();
    // The energy's capture search: its call from the energy's sequence, not
    // the single captures of the trajectories.
    const int capture_watch = bench::watch("reaction::capture_s(", "program::energy_sequence");

    std::vector<double> ratios, energies, captures;
    jobs::Leg1Counts counts;
    const int runs = counted ? 2 : n_runs; // counted: the first warms up
    for (int k = 0; k < runs; ++k) {
        bench::JobRun run, start;
        const double c0 = bench::inside(capture_watch);
        const double whole = bench::cost([&] { run = bench::replay_job(rerun_text); });
        const double capture = counted ? bench::inside(capture_watch) - c0 : run.profile.capture_cpu;
        counts = jobs::leg1_state().counts;
        const double stopped = bench::cost([&] { start = bench::replay_job(start_text); });
        if (run.status != 0 || start.status != 2 || counts.trajectories == 0 || capture <= 0.0) {
            std::printf("job failed: status %d after %d trajectories\n", run.status, counts.trajectories);
            return 1;
        }
        if (counted && k == 0) continue;
        ratios.push_back((whole - stopped) / capture);
        energies.push_back(whole - stopped);
        captures.push_back(capture);
    }
    const double ratio = median(ratios);
    std::printf("16O + 208Pb, job type 1 at E_cm = 90 MeV, tres = 2 MeV, telim = 10 MeV, six tables; %s\n",
                counted ? bench::measure_name() : "processor time, medians of 9 runs");
    std::printf("  trajectories %d, scatangleavx_s calls %d, treslim_s calls %d\n", counts.trajectories,
                counts.orbits, counts.resolutions);
    std::printf("one job-1 energy       %s\n", bench::shown(median(energies)).c_str());
    std::printf("capture search         %s (the same energy and run)\n", bench::shown(median(captures)).c_str());
    std::printf("ratio                  %8.2f   goal <= %.0f: %s\n", ratio, goal, ratio <= goal ? "met" : "MISSED");
    return ratio <= goal ? 0 : 1;
}
