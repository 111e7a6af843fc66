// Cost of sub-job 1's own work in a whole energy of job type 4: 16O + 208Pb
// with the standard parameters and the low-lying modes at E_cm = 90 MeV,
// cross sections of the ejectiles corrected for their actual masses, the
// whole program run in-process from a replayed dialogue, the first touch of
// the energy's tables and arrays included.  The processor time inside the
// sub-job's routine (`leg41_s`: the mass correction with its
// excitation-energy bins, the sums over the 50 by 50 slots, the mass tables
// of both fragments once per energy) is set against the rest of the energy
// (the trajectories' quantities, the driver's partitions, the start of the
// energy and its end).  Goal: at most a half.  Median of several energies,
// each in a fresh job.
//
// The program works in a scratch directory on a copy of the data files;
// VELMORA_DIR is set here.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_job.hpp"
#include "bench_reaction.hpp"
#include "bench_timing.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg41.hpp"
#include "model/job.hpp"
#include "runtime/io.hpp"

namespace {

constexpr double goal = 0.5;
constexpr int n_runs = 7;

const char* const subjob1 = "auto\n8 16 82 208\ns\nno\n1\n90\n4\n0 0\ncm\n1\n1\nno\nno\n";

// Processor time inside leg41_s during one job [s].
double& routine_seconds()
{
    static double s = 0.0;
    return s;
}

void timed_leg41(int nestep, int& status)
{
    const double t0 = bench::cpu_seconds();
    jobs::leg41_s(nestep, status);
    routine_seconds() += bench::cpu_seconds() - t0;
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    const bench::Scratch scratch("leg41");
    bench::data_directory(scratch);
    jobs::set_subjob_routine(jobs::subjob_mass_corrected, &timed_leg41);

    std::vector<double> ratios, energies, own;
    for (int k = 0; k < n_runs; ++k) {
        model::reset_job();
        rt::reset_units();
        routine_seconds() = 0.0;
        const bench::JobRun run = bench::replay_job(subjob1);
        if (run.status != 0 || routine_seconds() <= 0.0) {
            std::printf("job failed: status %d\n", run.status);
            return 1;
        }
        const double rest = run.cpu - routine_seconds();
        ratios.push_back(routine_seconds() / rest);
        energies.push_back(run.cpu);
        own.push_back(routine_seconds());
    }
    const double ratio = median(ratios);
    const bool met = ratio <= goal;
    std::printf("16O + 208Pb, E_cm = 90 MeV, job type 4, sub-job 1 (ejectiles): one energy %.1f ms processor time, "
                "%.1f ms of it in leg41_s (medians of %d)\n",
                1e3 * median(energies), 1e3 * median(own), n_runs);
    std::printf("sub-job 1's own work over the rest of the energy %6.3f (goal <= %.1f): %s\n", ratio, goal,
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}
