// Cost of one energy of job type 2: 16O + 208Pb with the standard
// parameters and the low-lying modes at E_cm = 90 MeV, minimum cross section
// 0.01 mb, angular distributions with four printout names and tables, three
// followed partitions ((0, 0), (1, 0), (0, -1)); the whole program run
// in-process from a replayed dialogue.  Set against one energy of job type 1
// without energy resolution at the same energy (the same trajectories,
// each with one orbit with delayed losses), timed back to back in pairs.
//
// Printed with the counts of the two costly steps of job type 2, the
// transfer distributions of every trajectory (nzdistri_s) and the orbits of
// the followed partitions (scatangleavx_s), and the shares of processor time
// spent in them.
//
// Goal: all the work of the job-type routine but those two steps (the
// partition probabilities and sums, the no-transfer moments, the printout
// and tables, the weight, the end of the energy) under 10 % of the time of
// the energy.
//
// The program works in a scratch directory on a copy of the data files;
// VELMORA_DIR is set here.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench_job.hpp"
#include "bench_reaction.hpp"
#include "bench_timing.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job12/leg1.hpp"
#include "jobs/job12/leg2.hpp"

namespace {

constexpr int n_pairs = 9; // back-to-back pairs; medians are reported
constexpr double goal = 0.10;

// The dialogues as rerun files hold them: job type 2 with followed
// partitions, job type 1 without resolution and without printout names.
const char* const job2_text = "auto\n8 16 82 208\ns\nno\n1\n90\n2\n0 0\ncm\n0.01\nyes\n"
                              "tav\neava\nwidth\navm\nno\ntab\n0 0\n1 0\n0 -1\nno   no   ! more\nno\nno\n";
const char* const job1_text = "auto\n8 16 82 208\ns\nno\n1\n90\n1\n0 0\ncm\n0 0\nno\nno\nno\n";

// Processor time since t0 [s]: the shares are taken in processor time, as
// the routine's profile keeps them, so that they hold on a loaded machine.
double seconds_since(std::clock_t t0) { return double(std::clock() - t0) / CLOCKS_PER_SEC; }

// Processor time inside the job-type routine of job type 2 during one job [s].
double& routine_seconds()
{
    static double s = 0.0;
    return s;
}

void timed_leg2(int nestep, int& status)
{
    const std::clock_t t0 = std::clock();
    jobs::leg2_s(nestep, status);
    routine_seconds() += seconds_since(t0);
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One job-2 energy as measured.
struct Job2Run {
    double total {0.0};   // processor time of the energy (the whole job) [s]
    double routine {0.0}; // of it inside leg2_s [s]
    jobs::Leg2Profile profile;
};

} // namespace

int main()
{
    const bench::Scratch scratch("job2");
    bench::data_directory(scratch);
    jobs::set_leg_routine(1, &jobs::leg1_s);
    jobs::set_leg_routine(2, &timed_leg2);

    std::vector<Job2Run> runs;
    bool failed = false;
    const auto job2 = [&] {
        routine_seconds() = 0.0;
        const std::clock_t t0 = std::clock();
        const bench::JobRun run = bench::replay_job(job2_text);
        failed = failed || run.status != 0;
        runs.push_back({seconds_since(t0), routine_seconds(), jobs::leg2_state().profile});
    };
    int job1_trajectories = 0, job1_orbits = 0;
    const auto job1 = [&] {
        const bench::JobRun run = bench::replay_job(job1_text);
        failed = failed || run.status != 0;
        job1_trajectories = jobs::leg1_state().counts.trajectories;
        job1_orbits = jobs::leg1_state().counts.orbits;
    };
    const bench::PairTiming pair = bench::median_ratio(n_pairs, job2, job1);
    if (failed || runs.empty() || runs.front().profile.trajectories == 0) {
        std::printf("job failed\n");
        return 1;
    }

    std::vector<double> totals, routine, distributions, orbits, own;
    for (const Job2Run& r : runs) {
        totals.push_back(r.total);
        routine.push_back(r.routine / r.total);
        distributions.push_back(r.profile.distribution_seconds / r.total);
        orbits.push_back(r.profile.orbit_seconds / r.total);
        own.push_back((r.routine - r.profile.distribution_seconds - r.profile.orbit_seconds) / r.total);
    }
    const jobs::Leg2Profile& p = runs.front().profile;
    const double share = median(own);
    std::printf("16O + 208Pb at E_cm = 90 MeV: job type 2 with three followed partitions and tables\n");
    std::printf("  trajectories %d, nzdistri_s calls %d, scatangleavx_s calls %d\n", p.trajectories,
                p.distributions, p.orbits);
    std::printf("  job type 1 without resolution: trajectories %d, scatangleavx_s calls %d\n", job1_trajectories,
                job1_orbits);
    std::printf("one job-2 energy            %8.1f ms processor time (median of %d)\n", median(totals) * 1e3,
                n_pairs);
    std::printf("one job-2 energy            %8.1f ms (best wall time)\n", pair.best_f * 1e3);
    std::printf("one job-1 energy            %8.1f ms (best wall time)\n", pair.best_g * 1e3);
    std::printf("ratio job 2/job 1 (median pair) %6.2f\n", pair.ratio);
    std::printf("share in the job-2 routine  %8.1f %%\n", 100.0 * median(routine));
    std::printf("share in nzdistri_s         %8.1f %%\n", 100.0 * median(distributions));
    std::printf("share in scatangleavx_s     %8.1f %%\n", 100.0 * median(orbits));
    std::printf("rest of the job-2 routine   %8.1f %%   goal < %.0f %%: %s\n", 100.0 * share, 100.0 * goal,
                share < goal ? "met" : "MISSED");
    return share < goal ? 0 : 1;
}
