// Cost of one energy of job type 1 with an energy resolution: 16O + 208Pb
// with the standard parameters and the low-lying modes at E_cm = 90 MeV,
// resolution 2 MeV (FWHM), cut-off 10 MeV, minimum angle 5 degrees below
// the rainbow, tables of six quantities; the whole program run in-process
// from a replayed dialogue.  The processor time of the job is set against
// the processor time of the capture search of the same energy in the same
// run (the slowest step of job type 0; a loaded machine's waits for a
// processor are no work of either), with the counts of trajectories, orbits
// with delayed losses (scatangleavx_s) and resolution integrals (treslim_s).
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

#include "bench_job.hpp"
#include "bench_reaction.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job12/leg1.hpp"

namespace {

constexpr int n_runs = 9; // the median ratio of these runs is reported
constexpr double goal = 40.0;
constexpr int n_energies_excitation = 50;

// The dialogue of case (b), as a rerun file holds it.
const char* const rerun_text = "auto\n8 16 82 208\ns\nno\n1\n90\n1\n0 0\ncm\n2 10\n-5\nyes\n"
                             "thet\npreac\nsigreac\ndsigcap\nyrast\nchanger\nno\ntab\nno\nno\n";

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    const bench::Scratch scratch("job1");
    bench::data_directory(scratch);
    jobs::set_leg_routine(1, &jobs::leg1_s);

    std::vector<double> ratios, totals, captures;
    jobs::Leg1Counts counts;
    for (int k = 0; k < n_runs; ++k) {
        const bench::JobRun run = bench::replay_job(rerun_text);
        counts = jobs::leg1_state().counts;
        if (run.status != 0 || counts.trajectories == 0 || run.profile.capture_cpu <= 0.0) {
            std::printf("job failed: status %d after %d trajectories\n", run.status, counts.trajectories);
            return 1;
        }
        ratios.push_back(run.cpu / run.profile.capture_cpu);
        totals.push_back(run.cpu);
        captures.push_back(run.profile.capture_cpu);
    }
    const double ratio = median(ratios);
    const double energy = median(totals);
    std::printf("16O + 208Pb, job type 1 at E_cm = 90 MeV, tres = 2 MeV, telim = 10 MeV, six tables\n");
    std::printf("  trajectories %d, scatangleavx_s calls %d, treslim_s calls %d\n", counts.trajectories,
                counts.orbits, counts.resolutions);
    std::printf("one job-1 energy       %8.1f ms processor time (median of %d runs)\n", energy * 1e3, n_runs);
    std::printf("capture search         %8.1f ms processor time (the same energy and run)\n",
                median(captures) * 1e3);
    std::printf("%d-energy excitation function about %.1f s\n", n_energies_excitation,
                n_energies_excitation * energy);
    std::printf("ratio (median run)     %8.2f   goal <= %.0f: %s\n", ratio, goal, ratio <= goal ? "met" : "MISSED");
    return ratio <= goal ? 0 : 1;
}
