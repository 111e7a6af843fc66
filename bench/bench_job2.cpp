// Cost of one energy of job type 2: 16O + 208Pb with the standard
// parameters and the low-lying modes at E_cm = 90 MeV, minimum cross section
// 0.01 mb, angular distributions with four printout names and tables, three
// followed partitions ((0, 0), (1, 0), (0, -1)); the whole program run
// in-process from a replayed dialogue, counted by callgrind
// (bench_count.hpp).  The energy is the job less the same job stopped at
// the energy question (start-up, data files, reaction set-up).
//
// Printed with the counts of the two costly steps of job type 2, the
// transfer distributions of every trajectory (nzdistri_s) and the orbits of
// the followed partitions (scatangleavx_s), and the shares of the energy
// spent in them (their calls from the job-type routine), and, for
// information, the energy against one energy of job type 1 without energy
// resolution at the same energy (the same trajectories, each with one orbit
// with delayed losses).
//
// Goal: all the work of the job-type routine but those two steps (the
// partition probabilities and sums, the no-transfer moments, the printout
// and tables, the weight, the end of the energy) under 10 % of the energy.
// The count leaves out the kernel's part of that work, the opening and
// writing of the files.  Timed, the rest came out at 17 to 25 % of the
// energy on a loaded machine, of which the kernel took about half: the
// files of the job before truncated at their opening (a cost of the bench
// running job after job in one directory), the writes, and the clock reads
// of the routine's own profile (two processor-time reads around every
// nzdistri_s and scatangleavx_s call, system calls on that machine).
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
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job12/leg1.hpp"
#include "jobs/job12/leg2.hpp"

namespace {

constexpr int n_pairs = 9; // back-to-back pairs where timed; medians are reported
constexpr double goal = 0.10;

// The dialogues as rerun files hold them: job type 2 with followed
// partitions, the same stopped at the energy question, and job type 1
// without resolution and without printout names.
const char* const start_text = "auto\n8 16 82 208\ns\nno\n1\n";
const std::string job2_text = std::string(start_text) + "90\n2\n0 0\ncm\n0.01\nyes\n"
                              "tav\neava\nwidth\navm\nno\ntab\n0 0\n1 0\n0 -1\nno   no   ! more\nno\nno\n";
const std::string job1_text = std::string(start_text) + "90\n1\n0 0\ncm\n0 0\nno\nno\nno\n";

// What the job-type routine of job type 2 cost during one job, in the
// measure: the routine, and its calls of the two costly steps.
struct RoutineCost {
    double routine {0.0};
    double distributions {0.0};
    double orbits {0.0};
};

RoutineCost& routine_cost()
{
    static RoutineCost c;
    return c;
}

int distributions_watch = -1, orbits_watch = -1; // the steps' counts (bench::watch)

void measured_leg2(int nestep, int& status)
{
    RoutineCost& c = routine_cost();
    const double r0 = bench::reading();
    const double d0 = bench::inside(distributions_watch), o0 = bench::inside(orbits_watch);
    jobs::leg2_s(nestep, status);
    c.routine += bench::reading() - r0;
    c.distributions += bench::inside(distributions_watch) - d0;
    c.orbits += bench::inside(orbits_watch) - o0;
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One job-2 energy as measured.
struct Job2Run {
    double energy {0.0}; // the energy (the job less its start) [the measure]
    RoutineCost cost;    // of it in the routine
    jobs::Leg2Profile profile;
};

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("job2");
    bench::data_directory(scratch);
    jobs::set_leg_routine(1, &jobs::leg1_s);
    jobs::set_leg_routine(2, &measured_leg2);
    distributions_watch = bench::watch("reaction::nzdistri_s(");
    orbits_watch = bench::watch("jobs::scatangleavx_s(");

    bool failed = false;
    const auto start = [&] { failed = bench::replay_job(start_text).status != 2 || failed; };
    std::vector<Job2Run> runs;
    const auto job2 = [&] {
        routine_cost() = {};
        const double whole = bench::cost([&] { failed = bench::replay_job(job2_text).status != 0 || failed; });
        runs.push_back({whole, routine_cost(), jobs::leg2_state().profile});
    };
    int job1_trajectories = 0, job1_orbits = 0;
    const auto job1 = [&] {
        failed = bench::replay_job(job1_text).status != 0 || failed;
        job1_trajectories = jobs::leg1_state().counts.trajectories;
        job1_orbits = jobs::leg1_state().counts.orbits;
    };
    start();
    const bench::Compared pair = bench::compare(n_pairs, job2, job1);
    // The start, to take from the whole job: counted once, or the median of
    // as many runs as the pairs.
    std::vector<double> starts;
    for (int k = 0; k < (bench::counting() ? 1 : n_pairs); ++k) starts.push_back(bench::cost(start));
    const double start_cost = median(starts);
    for (Job2Run& r : runs) r.energy -= start_cost;
    if (failed || runs.empty() || runs.back().profile.trajectories == 0) {
        std::printf("job failed\n");
        return 1;
    }
    // Counted: the last run (the first ones warm up); timed: the medians.
    if (bench::counting()) runs.erase(runs.begin(), runs.end() - 1);
    std::vector<double> energies, routine, distributions, orbits, own;
    for (const Job2Run& r : runs) {
        // Without counts the steps' shares are the routine's own processor
        // times of them.
        const double d = bench::counting() ? r.cost.distributions : r.profile.distribution_seconds;
        const double o = bench::counting() ? r.cost.orbits : r.profile.orbit_seconds;
        energies.push_back(r.energy);
        routine.push_back(r.cost.routine / r.energy);
        distributions.push_back(d / r.energy);
        orbits.push_back(o / r.energy);
        own.push_back((r.cost.routine - d - o) / r.energy);
    }
    const jobs::Leg2Profile& p = runs.back().profile;
    const double share = median(own);
    std::printf("16O + 208Pb at E_cm = 90 MeV: job type 2 with three followed partitions and tables; %s\n",
                bench::measure_name());
    std::printf("  trajectories %d, nzdistri_s calls %d, scatangleavx_s calls %d\n", p.trajectories,
                p.distributions, p.orbits);
    std::printf("  job type 1 without resolution: trajectories %d, scatangleavx_s calls %d\n", job1_trajectories,
                job1_orbits);
    std::printf("one job-2 energy            %s\n", bench::shown(median(energies)).c_str());
    std::printf("whole job 2 / whole job 1   %6.2f (information)\n", pair.ratio);
    std::printf("share in the job-2 routine  %8.1f %%\n", 100.0 * median(routine));
    std::printf("share in nzdistri_s         %8.1f %%\n", 100.0 * median(distributions));
    std::printf("share in scatangleavx_s     %8.1f %%\n", 100.0 * median(orbits));
    std::printf("rest of the job-2 routine   %8.1f %%   goal < %.0f %%: %s\n", 100.0 * share, 100.0 * goal,
                share < goal ? "met" : "MISSED");
    return share < goal ? 0 : 1;
}
