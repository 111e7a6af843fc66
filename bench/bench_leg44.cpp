// Cost of one energy of job type 4, sub-job 4: 16O + 208Pb, low-lying
// modes, standard parameters, E_cm = 90 MeV, three partitions (0,0), (1,0)
// and (0,-1) with resolution 1 MeV, the mean angular-momentum loss and the
// angles of every loss bin (names mavdis and scatang), the whole program
// run in-process from a replayed dialogue.
//
// Against one energy of job type 3, option 1, with the same names (the
// distribution of all partitions together, with its angles): the ratio of
// the two jobs, each counted once by callgrind (bench_count.hpp; the same
// start in both); without valgrind, back-to-back pairs by processor time,
// the median ratio.  The sub-job computes more trajectories than job type 3 (its range
// of angles is wider), so the goal scales with them: at most 1.5 per
// partition and trajectory of the sub-job against job type 3 per
// trajectory, i.e. the energies' ratio at most 1.5 x 3 x (its trajectories
// / job type 3's).  The orbit integrations (scatangleavx_s calls),
// distributions and Fourier inversions of each energy are printed.
#include <cstdio>

#include "bench_count.hpp"
#include "bench_job.hpp"
#include "bench_reaction.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/distributions/distgrid.hpp"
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

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("leg44");
    bench::data_directory(scratch);
    jobs::set_leg_routine(3, &jobs::leg3_s);
    jobs::set_leg_routine(4, &jobs::leg4_s);
    jobs::set_subjob_routine(jobs::subjob_kinetic, &jobs::leg44_s);

    const bench::Compared t = bench::compare(n_pairs, run44, run3, false);
    if (failed > 0 || counts44.trajectories == 0 || counts3.trajectories == 0) {
        std::printf("a job of the comparison failed\n");
        return 1;
    }
    const double energy_goal = goal * n_partitions * double(counts44.trajectories) / double(counts3.trajectories);
    const bool met = t.ratio <= energy_goal;
    std::printf("%s\n", bench::measure_name());
    std::printf("job type 4, sub-job 4, 16O + 208Pb at E_cm = 90 MeV, %d partitions (mavdis, scatang): one job %s "
                "(%d trajectories, %ld orbit integrations, %ld distributions, %ld Fourier inversions)\n",
                n_partitions, bench::shown(t.f).c_str(), counts44.trajectories, counts44.angles, counts44.inversions,
                counts44.points);
    std::printf("job type 3, option 1 (mavdis, scatang): one job %s (%d trajectories, %ld orbit integrations, "
                "%ld Fourier inversions)\n",
                bench::shown(t.g).c_str(), counts3.trajectories, counts3.angles, counts3.points);
    std::printf("  sub-job 4 job over job-3 job: %.2f (goal <= %.2f, %.1f per partition and trajectory): %s\n",
                t.ratio, energy_goal, goal, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
