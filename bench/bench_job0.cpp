// Cost of one energy of a job-type-0 excitation function: 16O + 208Pb with
// the low-lying modes of both nuclei, standard parameters, E_cm from 70 to
// 100 MeV in steps of 1 MeV (31 energies), the whole program run in-process
// from a replayed dialogue.  Prints the time per energy, the shares of the
// capture search and of the barrier distribution, and the time per energy
// as a multiple of one std::exp call timed in the same run.
//
// Goal: at most 1e6 exp calls per energy (a few ms), the order of what a
// quantal coupled-channels calculation with the same low-lying couplings
// needs per energy.
//
// The program works in a scratch directory on a copy of the data files (the
// collective-state table may grow); VELMORA_DIR is set here.

#include <cstdio>
#include <string>

#include "bench_job.hpp"
#include "bench_reaction.hpp"

namespace {

constexpr int n_repeats = 3;       // best of these runs is reported
constexpr int n_energies = 31;     // 70 to 100 MeV in steps of 1 MeV
constexpr double goal_ratio = 1e6; // most exp calls an energy may cost

// The dialogue of the run, as a rerun file holds it.
const char* const dialogue = "auto\n8 16 82 208\ns\nno\n1\n70\n0\n1 100\nno\n";

} // namespace

int main()
{
    // The program reads its data files from the scratch directory.
    const bench::Scratch scratch("job0");
    bench::data_directory(scratch);

    bench::JobRun best;
    best.total = 1e300;
    for (int rep = 0; rep < n_repeats; ++rep) {
        const bench::JobRun t = bench::replay_job(dialogue);
        if (t.status != 0 || t.profile.energies != n_energies) {
            std::printf("job failed: status %d after %d energies\n", t.status, t.profile.energies);
            return 1;
        }
        if (t.total < best.total) best = t;
    }

    double sink = 0.0;
    const double t_exp = bench::exp_ns(sink);
    const double per_energy = best.total / best.profile.energies;
    const double ratio = per_energy * 1e9 / t_exp;
    std::printf("16O + 208Pb, job type 0, E_cm 70 to 100 MeV in steps of 1 MeV (%d energies)\n", best.profile.energies);
    std::printf("time per energy      %8.3f ms\n", per_energy * 1e3);
    std::printf("  capture search     %8.1f %%\n", 100.0 * best.profile.capture / best.total);
    std::printf("  barrier distrib.   %8.1f %%\n", 100.0 * best.profile.probbar / best.total);
    std::printf("std::exp             %8.2f ns\n", t_exp);
    std::printf("energy / exp         %8.3g   goal <= %.0e: %s\n", ratio, goal_ratio, ratio <= goal_ratio ? "met" : "MISSED");
    std::printf("(checksum %g)\n", sink);
    return ratio <= goal_ratio ? 0 : 1;
}
