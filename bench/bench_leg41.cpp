// Cost of sub-job 1's own work in a whole energy of job type 4: 16O + 208Pb
// with the standard parameters and the low-lying modes at E_cm = 90 MeV,
// cross sections of the ejectiles corrected for their actual masses, the
// whole program run in-process from a replayed dialogue, the first touch of
// the energy's tables and arrays included.  The processor time inside the
// sub-job's routine (`leg41_s`: the mass correction with its
// excitation-energy bins, the sums over the 50 by 50 slots, the mass tables
// of both fragments once per energy) is set against the rest of the energy
// (the trajectories' quantities, the driver's partitions, the start of the
// energy and its end).  Goal: at most a half.  Counted by callgrind
// (bench_count.hpp), one energy after one to warm up; without valgrind, the
// median of several energies by processor time, each in a fresh job.
//
// The program works in a scratch directory on a copy of the data files;
// VELMORA_DIR is set here.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_job.hpp"
#include "bench_reaction.hpp"
#include "bench_count.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg41.hpp"
#include "model/job.hpp"
#include "runtime/io.hpp"

namespace {

constexpr double goal = 0.5;
constexpr int n_runs = 7;

const char* const start_text = "auto\n8 16 82 208\ns\nno\n1\n";
const std::string subjob1 = std::string(start_text) + "90\n4\n0 0\ncm\n1\n1\nno\nno\n";

// The cost inside leg41_s during one job [the measure].
double& routine_seconds()
{
    static double s = 0.0;
    return s;
}

void timed_leg41(int nestep, int& status)
{
    const double t0 = bench::reading();
    jobs::leg41_s(nestep, status);
    routine_seconds() += bench::reading() - t0;
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("leg41");
    bench::data_directory(scratch);
    jobs::set_subjob_routine(jobs::subjob_mass_corrected, &timed_leg41);

    std::vector<double> ratios, energies, own;
    const int runs = bench::counting() ? 2 : n_runs; // counted: the first warms up
    for (int k = 0; k < runs; ++k) {
        model::reset_job();
        rt::reset_units();
        routine_seconds() = 0.0;
        bench::JobRun run, start;
        const double job = bench::cost([&] { run = bench::replay_job(subjob1); });
        const double own_cost = routine_seconds();
        const double stopped = bench::cost([&] { start = bench::replay_job(start_text); });
        if (run.status != 0 || start.status != 2 || own_cost <= 0.0) {
            std::printf("job failed: status %d\n", run.status);
            return 1;
        }
        if (bench::counting() && k == 0) continue;
        const double energy = job - stopped;
        const double rest = energy - own_cost;
        ratios.push_back(own_cost / rest);
        energies.push_back(energy);
        own.push_back(own_cost);
    }
    const double ratio = median(ratios);
    const bool met = ratio <= goal;
    std::printf("16O + 208Pb, E_cm = 90 MeV, job type 4, sub-job 1 (ejectiles), %s: one energy %s, %s of it in "
                "leg41_s\n",
                bench::measure_name(), bench::shown(median(energies)).c_str(), bench::shown(median(own)).c_str());
    std::printf("sub-job 1's own work over the rest of the energy %6.3f (goal <= %.1f): %s\n", ratio, goal,
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}
