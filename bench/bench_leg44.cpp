// Cost of one energy of job type 4, sub-job 4: 16O + 208Pb, low-lying
// modes, standard parameters, E_cm = 90 MeV, three partitions (0,0), (1,0)
// and (0,-1) with resolution 1 MeV, the mean angular-momentum loss and the
// angles of every loss bin (names mavdis and scatang), the whole program
// run in-process from a replayed dialogue.
//
// Against one energy of job type 3, option 1, with the same names (the
// distribution of all partitions together, with its angles), run back to
// back; the median ratio of the pairs is scaled to the time per trajectory
// and partition of the sub-job over the time per trajectory of job type 3.
// Goal: at most 1.5.  The orbit integrations (scatangleavx_s calls) and
// Fourier inversions per trajectory of the sub-job are printed.
#include <cstdio>

#include "bench_job.hpp"
#include "bench_reaction.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job3/distgrid.hpp"
#include "jobs/job3/leg3.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg44.hpp"
#include "model/job.hpp"
#include "runtime/io.hpp"

namespace {

constexpr int n_partitions = 3;
constexpr int n_pairs = 3; // back-to-back pairs
constexpr double goal = 1.5;

const char* const subjob4 = "auto\n8 16 82 208\ns\nno\n1\n90\n4\n0 0\ncm\n4\nno\nno\nmavdis\nscatang\nno\nno\n"
                            "3\n0 0\n1 0\n0 -1\n1 -20\n-10\nno\nno\n";
const char* const job3 = "auto\n8 16 82 208\ns\nno\n1\n90\n3\n0 0\ncm\n1\n1\n-5\nno\nmavdis\nscatang\nno\nno\nno\nno\n";

struct Counts {
    int trajectories {0};
    long angles {0};
    long inversions {0};
    long points {0};
};

int failed = 0;
Counts counts44, counts3;

void run44()
{
    model::reset_job();
    rt::reset_units();
    failed += bench::replay_job(subjob4).status != 0 ? 1 : 0;
    const jobs::Leg44State& s = jobs::leg44_state();
    counts44 = {s.last_istep, s.angle_calls, s.inversions, jobs::dist_inversion().counts().inversions};
}

void run3()
{
    model::reset_job();
    rt::reset_units();
    failed += bench::replay_job(job3).status != 0 ? 1 : 0;
    const jobs::Leg3State& s = jobs::leg3_state();
    counts3 = {s.istmax, s.angle_calls, 0, jobs::dist_inversion().counts().inversions};
}

} // namespace

int main()
{
    const bench::Scratch scratch("leg44");
    bench::data_directory(scratch);
    jobs::set_leg_routine(3, &jobs::leg3_s);
    jobs::set_leg_routine(4, &jobs::leg4_s);
    jobs::set_subjob_routine(jobs::subjob_kinetic, &jobs::leg44_s);

    const bench::PairTiming t = bench::median_ratio(n_pairs, run44, run3);
    if (failed > 0 || counts44.trajectories == 0 || counts3.trajectories == 0) {
        std::printf("a job of the comparison failed\n");
        return 1;
    }
    const double per_partition = t.ratio * counts3.trajectories / (double(n_partitions) * counts44.trajectories);
    std::printf("job type 4, sub-job 4, 16O + 208Pb at E_cm = 90 MeV, %d partitions (mavdis, scatang): %d "
                "trajectories, %.2f s\n",
                n_partitions, counts44.trajectories, t.best_f);
    std::printf("  per trajectory: %.1f orbit integrations, %.1f distributions, %.1f Fourier inversions\n",
                double(counts44.angles) / counts44.trajectories, double(counts44.inversions) / counts44.trajectories,
                double(counts44.points) / counts44.trajectories);
    std::printf("job type 3, option 1 (mavdis, scatang): %d trajectories, %.2f s; per trajectory %.1f orbit "
                "integrations, %.1f Fourier inversions\n",
                counts3.trajectories, t.best_g, double(counts3.angles) / counts3.trajectories,
                double(counts3.points) / counts3.trajectories);
    std::printf("  time per trajectory and partition over job type 3's time per trajectory: %.2f (median of %d "
                "pairs; goal <= %.1f)\n",
                per_partition, n_pairs, goal);
    return per_partition <= goal ? 0 : 1;
}
