// Cost of one energy of job type 3, option 4 (the Wilczynski tables with
// every per-bin quantity): 16O + 208Pb, low-lying modes, standard
// parameters, E_cm = 90 MeV, resolution 2 MeV, minimum angle 5 degrees
// inside the rainbow, the whole program run in-process from a replayed
// dialogue; counted by callgrind (bench_count.hpp), one job after one to
// warm up.
//
// The energy (the job less the same job stopped at the energy question) is
// made of the trajectories' quantities (trajectory_s), their distributions
// (Fourier inversions), the orbits with delayed losses of their loss bins,
// and at its end the Wilczynski tables (wilsh_s).  It is set against those
// parts: after each trajectory (left out of the job's cost) its tdistri_s,
// driftnztdis_s and mavtdist_s are called again directly on the trajectory,
// inverting as the job does (one sampling of each characteristic function
// on a grid), and the angles of its loss bins are computed again by bare
// scatangleavx_s calls, set up as the job makes them (one entrance part of
// the orbit for all bins of the trajectory); the trajectories' quantities
// and the tables are the job's own calls, counted inside it.  Goal: the
// energy within 1.3 times the sum of its parts: the routine's own work,
// its bins, records and table rows, adds at most 30 %.
// (The bare angles once took a fresh entrance part for every bin, which
// made them some 2.7 times dearer than the job's: the comparison then left
// out the trajectories and tables and still passed.  The adaptive point
// inversions these routines made before their grid inversion are no longer
// what the job does either.)  Printed with it: the integrand evaluations per
// inversion of the job and the cost of one evaluation of chi_T in units of
// std::exp.  Without valgrind the best of two jobs by processor time is set
// against the bare calls alone (the parts counted inside the job need
// callgrind).
//
// Then, for information, one job of option 2 (the excitation energy of the
// projectile-like fragment with its approximate law) against one job of
// type 1 with the same resolution (cut-off 10 MeV, six tables), counted
// (or timed in back-to-back pairs, the median ratio).
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_count.hpp"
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
constexpr int n_repeats = 2; // best of these jobs is reported (counted: the first warms up)
constexpr double goal = 1.3;

// The dialogues of the jobs, as rerun files hold them: job type 3 options 4
// and 2, and job type 1 with the same resolution, cut-off 10 MeV and six
// tables.
const char* const start_text = "auto\n8 16 82 208\ns\nno\n1\n";
const std::string option4 = std::string(start_text) + "90\n3\n0 0\ncm\n4\n2\n-5\nno\nno\nno\n";
const char* const option2 = "auto\n8 16 82 208\ns\nno\n1\n90\n3\n0 0\ncm\n2\n2\n-5\nno\nno\n";
const char* const job1 = "auto\n8 16 82 208\ns\nno\n1\n90\n1\n0 0\ncm\n2 10\n-5\nyes\n"
                         "thet\npreac\nsigreac\ndsigcap\nyrast\nchanger\nno\ntab\nno\nno\n";
constexpr int n_pairs = 5; // back-to-back pairs of the option-2 energy and the job-1 energy

// What the job's trajectories cost, in the routine and bare [the measure].
struct Costs {
    double routine {0.0};       // in leg3_s
    double bare_routines {0.0}; // the same distribution routines called directly
    double bare_angles {0.0};   // the same angles as bare calls
    double bench {0.0};         // all the benchmark does after each trajectory
    long calls {0};             // distribution routines called bare
    long angles {0};
    long inversions {0};        // points the job's routines inverted
    long evaluations {0};       // their integrand evaluations
    double chi_cost {0.0};      // one chi_T evaluation
    double exp_cost {0.0};      // one std::exp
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
    c.bare_routines += bench::cost([&] {
        jobs::tdistri_s(delta, step, accur, imm, mmmax, mmmin, eloss, ppe, st);
        jobs::driftnztdis_s(delta, step, accur, imm, mmmax, mmmin, eloss, dn, dz, st);
        jobs::mavtdist_s(delta, step, accur, imm, mmmax, mmmin, eloss, avm, deviation, st);
    });
    c.calls += 3;
    if (c.chi_cost == 0.0) {
        const jobs::SearchPolicy tpol = jobs::search_policy(jobs::SearchMember::tdistri, delta, accur, r.ex.pel);
        const jobs::TdisLoc tloc = jobs::tdisloc(tpol.acc / 10.0, delta);
        double sink = 0.0;
        const bench::Sweep t_range {200, 50, 5, 0.0, 5.0};
        c.chi_cost = bench::cost_per_call(jobs::ftre {tloc}, sink, t_range);
        c.exp_cost = bench::cost_per_call([](double t) { return std::exp(-t); }, sink, t_range);
    }
}

// The angles of the trajectory's loss bins (as leg3_s left them) by bare
// calls, set up as the job makes them: one entrance part of the orbit for
// all bins of the trajectory.
void bare_angles(Costs& c)
{
    const jobs::Leg3State& s = jobs::leg3_state();
    const auto& r = model::rec;
    const double c0 = bench::reading();
    jobs::OrbitEntrance entrance(r.leg.al);
    for (int m = s.mmmin; m <= s.mmmax; ++m) {
        const double de = -s.eloss(m), da = s.driftndis(m) + s.driftzdis(m), dz = s.driftzdis(m);
        if (s.eloss(m) >= r.ecm.ecm || !jobs::exit_channel_open(de, da, dz)) continue;
        double ph = 0.0, dph = 0.0, rturn = 0.0, w0 = r.scatang.w0;
        int st = 0;
        jobs::scatangleavx_s(entrance, {de, -s.avmtdis(m), da, dz}, ph, dph, rturn, w0, r.scatang.delw, st);
        ++c.angles;
    }
    c.bare_angles += bench::reading() - c0;
}

// leg3_s timed, and its trajectory's calls again bare.
void timed_leg3(int nestep, int& status)
{
    Costs& c = costs();
    jobs::dist_inversion().reset_counts();
    c.routine += bench::cost([&] { jobs::leg3_s(nestep, status); });
    c.inversions += jobs::dist_inversion().counts().inversions;
    c.evaluations += jobs::dist_inversion().counts().integrand_calls;
    c.bench += bench::cost([&] {
        bare_angles(c);
        bare_distributions(c);
    });
}

// The parts of the energy counted inside the job (bench::watch).
int trajectory_watch = -1, tables_watch = -1;

struct Job {
    double seconds {0.0};   // the energy, the bare calls left out [the measure]
    double trajectories_cost {0.0}; // of it in the trajectories' quantities
    double tables_cost {0.0};       // and in the Wilczynski tables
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
    bench::JobRun run, start;
    const double t0 = bench::inside(trajectory_watch), w0 = bench::inside(tables_watch);
    const double job = bench::cost([&] { run = bench::replay_job(option4); });
    Job j;
    j.trajectories_cost = bench::inside(trajectory_watch) - t0;
    j.tables_cost = bench::inside(tables_watch) - w0;
    j.costs = costs();
    j.trajectories = jobs::leg3_state().istmax - 1;
    const double stopped = bench::cost([&] { start = bench::replay_job(start_text); });
    j.status = start.status == 2 ? run.status : -1;
    j.seconds = job - stopped - j.costs.bench;
    return j;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("leg3");
    bench::data_directory(scratch);
    jobs::set_leg_routine(3, &timed_leg3);
    trajectory_watch = bench::watch("program::trajectory_s(");
    tables_watch = bench::watch("jobs::wilsh_s(");

    Job best;
    best.seconds = 1e300;
    for (int rep = 0; rep < n_repeats; ++rep) {
        const Job j = one_job();
        if (j.status != 0) {
            std::printf("job failed: status %d\n", j.status);
            return 1;
        }
        if (j.seconds < best.seconds || bench::counting()) best = j;
    }
    const Costs& c = best.costs;
    const double bare = c.bare_routines + c.bare_angles + best.trajectories_cost + best.tables_cost;
    const double ratio = best.seconds / bare;
    std::printf("job type 3, option 4, 16O + 208Pb at E_cm = 90 MeV, %s: %d trajectories, %s (%s in leg3_s)\n",
                bench::measure_name(), best.trajectories, bench::shown(best.seconds).c_str(),
                bench::shown(c.routine).c_str());
    std::printf("  %6ld distribution routines called bare  %s (%s each)\n", c.calls,
                bench::shown(c.bare_routines).c_str(),
                bench::shown(c.calls > 0 ? c.bare_routines / double(c.calls) : 0.0).c_str());
    std::printf("  %6ld angles as bare scatangleavx_s calls   %s (%s each)\n", c.angles,
                bench::shown(c.bare_angles).c_str(),
                bench::shown(c.angles > 0 ? c.bare_angles / double(c.angles) : 0.0).c_str());
    std::printf("  %6ld inversions of the job: %.1f integrand evaluations each; one chi_T evaluation %s = %.1f "
                "std::exp\n",
                c.inversions, double(c.evaluations) / double(std::max(c.inversions, 1L)),
                bench::shown(c.chi_cost).c_str(), c.chi_cost / c.exp_cost);
    if (bench::counting())
        std::printf("  the trajectories' quantities %s, the Wilczynski tables %s (in the job)\n",
                    bench::shown(best.trajectories_cost).c_str(), bench::shown(best.tables_cost).c_str());
    std::printf("  energy over its parts %5.3f (goal <= %.1f): %s\n", ratio, goal, ratio <= goal ? "met" : "MISSED");

    // One option-2 energy against one job-1 energy, back to back.
    jobs::set_leg_routine(3, &jobs::leg3_s);
    jobs::set_leg_routine(1, &jobs::leg1_s);
    int failed = 0;
    const auto run = [&failed](const char* dialogue) {
        model::reset_job();
        rt::reset_units();
        failed += bench::replay_job(dialogue).status != 0 ? 1 : 0;
    };
    const bench::Compared t = bench::compare(n_pairs, [&] { run(option2); }, [&] { run(job1); }, false);
    if (failed > 0) {
        std::printf("a job of the comparison failed\n");
        return 1;
    }
    std::printf("job type 3, option 2 (resolution 2 MeV): %s; job type 1 (resolution 2 MeV, cut-off 10 MeV): "
                "%s; ratio %.2f (information)\n",
                bench::shown(t.f).c_str(), bench::shown(t.g).c_str(), t.ratio);
    return ratio <= goal ? 0 : 1;
}
