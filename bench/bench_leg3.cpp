// Cost of one energy of job type 3, option 4 (the Wilczynski tables with
// every per-bin quantity): 16O + 208Pb, low-lying modes, standard
// parameters, E_cm = 90 MeV, resolution 2 MeV, minimum angle 5 degrees
// inside the rainbow, the whole program run in-process from a replayed
// dialogue.
//
// The energy's work is almost all Fourier inversions (the distributions of
// every trajectory) and orbits with delayed losses (the angle of every loss
// bin).  Its time is printed against what those calls cost bare: after each
// trajectory (outside the job's time) its tdistri_s, driftnztdis_s and
// mavtdist_s are called again directly on the trajectory, inverting as the
// job does (one sampling of each characteristic function on a grid), and
// the angles of its loss bins are computed again by bare scatangleavx_s
// calls.  Goal: the energy within 1.3 times the sum of its bare calls.
// (The adaptive point inversions these routines made before their grid
// inversion, which this comparison used to take as the bare calls, are no
// longer what the job does.)  Printed with it: the integrand evaluations
// per inversion of the job and the cost of one evaluation of chi_T in units
// of std::exp.
//
// Then one energy of option 2 (the excitation energy of the projectile-like
// fragment with its approximate law) against one energy of job type 1 with
// the same resolution (cut-off 10 MeV, six tables), run back to back; the
// median ratio of the pairs is printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_job.hpp"
#include "bench_reaction.hpp"
#include "jobs/common/exit_channel.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/common/scatangleavx.hpp"
#include "jobs/job12/leg1.hpp"
#include "jobs/distributions/edistchi.hpp"
#include "jobs/distributions/edistloss.hpp"
#include "jobs/job3/leg3.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"

namespace {

constexpr double accur = 1e-4;
constexpr double tres = 2.0; // resolution, FWHM [MeV]
constexpr int n_repeats = 2; // best of these jobs is reported
constexpr double goal = 1.3;

// The dialogues of the jobs, as rerun files hold them: job type 3 options 4
// and 2, and job type 1 with the same resolution, cut-off 10 MeV and six
// tables.
const char* const option4 = "auto\n8 16 82 208\ns\nno\n1\n90\n3\n0 0\ncm\n4\n2\n-5\nno\nno\nno\n";
const char* const option2 = "auto\n8 16 82 208\ns\nno\n1\n90\n3\n0 0\ncm\n2\n2\n-5\nno\nno\n";
const char* const job1 = "auto\n8 16 82 208\ns\nno\n1\n90\n1\n0 0\ncm\n2 10\n-5\nyes\n"
                         "thet\npreac\nsigreac\ndsigcap\nyrast\nchanger\nno\ntab\nno\nno\n";
constexpr int n_pairs = 5; // back-to-back pairs of the option-2 energy and the job-1 energy

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// What the job's trajectories cost, in the routine and bare.
struct Costs {
    double routine {0.0};       // time in leg3_s [s]
    double bare_routines {0.0}; // the same distribution routines called directly [s]
    double bare_angles {0.0};   // the same angles as bare calls [s]
    double bench {0.0};         // all the benchmark does after each trajectory [s]
    long calls {0};             // distribution routines called bare
    long angles {0};
    long inversions {0};        // points the job's routines inverted
    long evaluations {0};       // their integrand evaluations
    bench::EvaluationCost chi_cost {}; // one chi_T evaluation against std::exp
};

Costs& costs()
{
    static Costs c;
    return c;
}

// The distributions of the trajectory in the records, as option 4 computes
// them, by the routines called directly.
void bare_distributions(Costs& c)
{
    const auto& r = model::rec;
    if (r.leg.ppscat < accur / 10.0) return; // a captured trajectory inverts nothing
    const double delta = tres / jobs::fwhm_per_sigma;
    const double step = jobs::leg3_kinetic_step;
    jobs::BinArray eloss, ppe, dn, dz, avm;
    int imm = 0, mmmax = 0, mmmin = 0, st = 0;
    double deviation = 0.0;
    const auto t0 = Clock::now();
    jobs::tdistri_s(delta, step, accur, imm, mmmax, mmmin, eloss, ppe, st);
    jobs::driftnztdis_s(delta, step, accur, imm, mmmax, mmmin, eloss, dn, dz, st);
    jobs::mavtdist_s(delta, step, accur, imm, mmmax, mmmin, eloss, avm, deviation, st);
    c.bare_routines += since(t0);
    c.calls += 3;
    if (c.chi_cost.ns == 0.0) {
        const jobs::SearchPolicy tpol = jobs::search_policy(jobs::SearchMember::tdistri, delta, accur, r.ex.pel);
        const jobs::TdisLoc tloc = jobs::tdisloc(tpol.acc / 10.0, delta);
        double sink = 0.0;
        c.chi_cost = bench::evaluation_cost(jobs::ftre {tloc}, sink, {200, 50, 5, 0.0, 5.0});
    }
}

// The angles of the trajectory's loss bins (as leg3_s left them) by bare
// calls.
void bare_angles(Costs& c)
{
    const jobs::Leg3State& s = jobs::leg3_state();
    const auto& r = model::rec;
    const auto t0 = Clock::now();
    for (int m = s.mmmin; m <= s.mmmax; ++m) {
        const double de = -s.eloss(m), da = s.driftndis(m) + s.driftzdis(m), dz = s.driftzdis(m);
        if (s.eloss(m) >= r.ecm.ecm || !jobs::exit_channel_open(de, da, dz)) continue;
        double ph = 0.0, dph = 0.0, rturn = 0.0, w0 = r.scatang.w0;
        int st = 0;
        jobs::scatangleavx_s(r.leg.al, ph, dph, rturn, de, -s.avmtdis(m), da, dz, w0, r.scatang.delw, st);
        ++c.angles;
    }
    c.bare_angles += since(t0);
}

// leg3_s timed, and its trajectory's calls again bare.
void timed_leg3(int nestep, int& status)
{
    Costs& c = costs();
    jobs::dist_inversion().reset_counts();
    const auto t0 = Clock::now();
    jobs::leg3_s(nestep, status);
    c.routine += since(t0);
    c.inversions += jobs::dist_inversion().counts().inversions;
    c.evaluations += jobs::dist_inversion().counts().integrand_calls;
    const auto t1 = Clock::now();
    bare_angles(c);
    bare_distributions(c);
    c.bench += since(t1);
}

struct Job {
    double seconds {0.0};   // wall time of the job, the bare calls left out [s]
    Costs costs;
    long inversions {0};    // inversions of the job
    int trajectories {0};
    int status {-1};
};

Job one_job()
{
    model::reset_job();
    rt::reset_units();
    costs() = {};
    const bench::JobRun run = bench::replay_job(option4);
    Job j;
    j.status = run.status;
    j.costs = costs();
    j.seconds = run.total - j.costs.bench;
    j.trajectories = jobs::leg3_state().istmax - 1;
    return j;
}

} // namespace

int main()
{
    const bench::Scratch scratch("leg3");
    bench::data_directory(scratch);
    jobs::set_leg_routine(3, &timed_leg3);

    Job best;
    best.seconds = 1e300;
    for (int rep = 0; rep < n_repeats; ++rep) {
        const Job j = one_job();
        if (j.status != 0) {
            std::printf("job failed: status %d\n", j.status);
            return 1;
        }
        if (j.seconds < best.seconds) best = j;
    }
    const Costs& c = best.costs;
    const double bare = c.bare_routines + c.bare_angles;
    const double ratio = best.seconds / bare;
    std::printf("job type 3, option 4, 16O + 208Pb at E_cm = 90 MeV: %d trajectories, %.2f s (%.2f s in leg3_s)\n",
                best.trajectories, best.seconds, c.routine);
    std::printf("  %6ld distribution routines called bare  %6.2f s (%.3f ms each)\n", c.calls, c.bare_routines,
                c.calls > 0 ? c.bare_routines / c.calls * 1e3 : 0.0);
    std::printf("  %6ld angles as bare scatangleavx_s calls   %6.2f s (%.3f ms each)\n", c.angles, c.bare_angles,
                c.angles > 0 ? c.bare_angles / c.angles * 1e3 : 0.0);
    std::printf("  %6ld inversions of the job: %.1f integrand evaluations each; one chi_T evaluation %.1f ns = %.1f "
                "std::exp\n",
                c.inversions, double(c.evaluations) / double(std::max(c.inversions, 1L)), c.chi_cost.ns,
                c.chi_cost.in_exps());
    std::printf("  time over the bare calls %5.3f (goal <= %.1f): %s\n", ratio, goal, ratio <= goal ? "met" : "MISSED");

    // One option-2 energy against one job-1 energy, back to back.
    jobs::set_leg_routine(3, &jobs::leg3_s);
    jobs::set_leg_routine(1, &jobs::leg1_s);
    int failed = 0;
    const auto run = [&failed](const char* dialogue) {
        model::reset_job();
        rt::reset_units();
        failed += bench::replay_job(dialogue).status != 0 ? 1 : 0;
    };
    const bench::PairTiming t = bench::median_ratio(n_pairs, [&] { run(option2); }, [&] { run(job1); });
    if (failed > 0) {
        std::printf("a job of the comparison failed\n");
        return 1;
    }
    std::printf("job type 3, option 2 (resolution 2 MeV): %.2f s; job type 1 (resolution 2 MeV, cut-off 10 MeV): "
                "%.2f s; median ratio %.2f\n",
                t.best_f, t.best_g, t.ratio);
    return ratio <= goal ? 0 : 1;
}
