// Cost of sub-jobs 3 and 5 of job type 4 on one trajectory of 16O + 208Pb
// with the low-lying modes (l = 30 at its turning point), counted by
// callgrind (bench_count.hpp):
//   1. at E_cm = 90 MeV, `nzedisa_s`, the excitation energy of the ejectile
//      in the partition (1, 0), against job type 3's `edista_s` of the same
//      trajectory on the same grid step and resolution, per sample of its
//      characteristic function (goal: at most 1.5).  Each routine samples
//      its characteristic function once on a grid of t whose length and
//      step follow from the resolution and from the support of the density
//      (distributions/gridinversion.hpp): the partition's density, divided
//      by the partition's probability, reaches relatively further from its
//      mean than the fragment's and takes some 15 % more samples, as many
//      as the accuracy asks, not a choice of the routine.  Per sample the
//      partition's function carries its two net-transfer factors (some 1.4
//      evaluations of the fragment's), and the routine its sums and search;
//      the goal bounds those.  The whole ratio (some 1.5, which the first
//      form of the goal set against, with nothing left for the routine's
//      own work), the samples and the cost of one evaluation of each are
//      printed;
//   2. at E_cm = 80 MeV, as bench_trajectory.cpp sets it up, sub-job 5's
//      work per trajectory (its rows and sums on the TKE grid) against the
//      trajectory's quantities (`trajectory_s`) as they cost at fbeb5a4: a
//      fixed yardstick, 2 900 057 instructions (counted by callgrind 3.19
//      in fbeb5a4's own bench_subjob35, the build of `make bench`'s
//      baseline; the trajectory has since become cheaper, and against it as
//      it is now the ratio would rise without sub-job 5 getting slower).
//      Goal: at most 0.2.  For information the ratio to the trajectory as
//      it is now, and the same at 90 MeV, where the deep trajectory spreads
//      over some 300 partitions, each a gamma law tabulated on the grid.
// Each piece of work is counted once after a first run of it; without
// valgrind, timed in back-to-back pairs (median ratio).

#include <cmath>
#include <cstdio>
#include <string>

#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg45.hpp"
#include "jobs/job4/nzedisa.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "physics/turning.hpp"
#include "program/trajectory.hpp"
#include "reaction/nzdistri.hpp"
#include "runtime/io.hpp"

#include "bench_count.hpp"
#include "bench_job_trajectory.hpp"

namespace {

constexpr double e_nzedisa = 90.0; // [MeV]
constexpr double e_subjob5 = 80.0; // [MeV]
constexpr double l_bench = 30.0;
constexpr double accur = 1e-4;
constexpr double delta = 1.0 / 2.35482; // 1 MeV FWHM
constexpr double goal_nzedisa = 1.5;   // nzedisa_s / edista_s, per sample
constexpr double goal_subjob5 = 0.2;   // sub-job 5 / trajectory quantities at fbeb5a4
// trajectory_s of the sub-job-5 trajectory at fbeb5a4 [instructions], and
// its time in std::exp calls (the yardstick where timed).
constexpr double trajectory_at_fbeb = 2900057.0;
constexpr double trajectory_exps = 37000.0;
constexpr int pairs = 11;
constexpr int subjob5_per_timing = 10;

// The trajectory at e [MeV], the energy's origins and ranges as the
// preparation step fixes them, the driver's partitions, and sub-job 5's
// grid of the energy; false when the set-up fails.
bool set_up(const bench::Scratch& scratch, double e, std::string& terminal)
{
    model::reset_job();
    double r_turn = 0.0;
    if (!bench::set_up_trajectory_quietly(scratch, e, l_bench, terminal, r_turn)) return false;
    auto& r = model::rec;
    program::trajectory_s(program::TrajectoryScope::everything);
    int status = 0;
    physics::ebar_s(r.capt.ebar, r.capt.rbar, status);
    r.tot.irangen = r.tot.irangep = 0;
    auto& l4 = r.leg4;
    status = 0;
    l4.set_ranges(reaction::nzdistri_s(r.tot.irangen, r.tot.irangep, status));
    r.tot.inmin = l4.nmin4;
    r.tot.inmax = l4.nmax4;
    r.tot.izmin = l4.zmin4;
    r.tot.izmax = l4.zmax4;
    jobs::leg4_partitions();
    jobs::leg4_moments00();
    auto& s = jobs::leg45_state();
    s.tres = 2.0;
    s.dela = 2.0 / 2.35482;
    return jobs::leg45_energy_start() == jobs::EnergyStart::started;
}

void subjob5()
{
    jobs::leg45_rows();
    jobs::leg45_sums(1.0);
}

// Sub-job 5's rows and sums per trajectory against trajectory_s.
bench::Compared subjob5_against_trajectory()
{
    const auto trajectory = [] { program::trajectory_s(program::TrajectoryScope::everything); };
    bench::Compared t = bench::compare(pairs, bench::repeated(subjob5_per_timing, subjob5), trajectory);
    t.ratio /= subjob5_per_timing;
    t.f /= subjob5_per_timing;
    return t;
}

void print_ranges(double e)
{
    const auto& l4 = model::rec.leg4;
    std::printf("16O + 208Pb, E_cm = %.0f MeV, l = %.1f: dN %d..%d, dZ %d..%d\n", e, l_bench, l4.nmin4, l4.nmax4, l4.zmin4,
                l4.zmax4);
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("subjob35");
    std::string terminal;
    if (!set_up(scratch, e_nzedisa, terminal)) return 1;
    int status = 0;

    // 1. One partition against the fragment's whole excitation energy.
    const double step = 0.5;
    jobs::GridArray eloss, ppe;
    int imm = 0, mmmax = 0, mmmin = 0;
    jobs::DistInversion& inv = jobs::dist_inversion();
    const auto nzedisa = [&] {
        imm = 0;
        jobs::nzedisa_s(jobs::Fragment::ejectile, delta, step, accur, imm, mmmax, mmmin, 1, 0, eloss, ppe, status);
    };
    const auto edista = [&] {
        imm = 0;
        jobs::edista_s(jobs::Fragment::ejectile, delta, step, accur, imm, mmmax, mmmin, eloss, ppe, status);
    };
    inv.reset_counts();
    nzedisa();
    const jobs::DistInversion::Counts nz = inv.counts();
    inv.reset_counts();
    edista();
    const jobs::DistInversion::Counts ed = inv.counts();
    const bench::Compared t1 = bench::compare(pairs, nzedisa, edista);
    const bench::Compared t90 = subjob5_against_trajectory();
    // One evaluation of each characteristic function, as the routines make
    // them, over the t of their samples.
    const double pel = model::rec.ex.pel;
    const double nz_acc = jobs::search_policy(jobs::SearchMember::nzedisa, delta, accur, pel, false).acc / 10.0;
    const double ed_acc = jobs::search_policy(jobs::SearchMember::edista, delta, accur, pel).acc / 10.0;
    const jobs::NzedisLoc nzloc =
        jobs::nzedisloc(jobs::Fragment::ejectile, 1, 0, nz_acc, delta, jobs::DescribedEvents::all);
    const jobs::EdisLoc edloc = jobs::edisloc(jobs::Fragment::ejectile, ed_acc, delta);
    double sink = 0.0;
    const bench::Sweep samples_t {200, 50, 5, 0.0, 8.84 / delta};
    const double c_nz = bench::cost_per_call([&](double t) { return jobs::fnzare {nzloc}(t); }, sink, samples_t);
    const double c_ed = bench::cost_per_call([&](double t) { return jobs::fare {edloc}(t); }, sink, samples_t);
    terminal.clear();
    rt::capture_stdout(nullptr);
    print_ranges(e_nzedisa);
    const double per_sample = (t1.f / double(nz.integrand_calls)) / (t1.g / double(ed.integrand_calls));
    const bool ok1 = per_sample <= goal_nzedisa;
    std::printf("nzedisa_s (1,0) %s  %3ld points %5ld samples, one evaluation %s\n", bench::shown(t1.f).c_str(),
                nz.inversions, nz.integrand_calls, bench::shown(c_nz).c_str());
    std::printf("edista_s        %s  %3ld points %5ld samples, one evaluation %s\n", bench::shown(t1.g).c_str(),
                ed.inversions, ed.integrand_calls, bench::shown(c_ed).c_str());
    std::printf("  ratio %6.3f = samples %5.3f x per sample %5.3f (goal <= %.1f: %s; one evaluation %5.3f)\n",
                t1.ratio, double(nz.integrand_calls) / double(ed.integrand_calls), per_sample, goal_nzedisa,
                ok1 ? "met" : "NOT met", c_nz / c_ed);
    std::printf("sub-job 5 rows and sums %s   trajectory_s %s   ratio %6.4f (information)\n",
                bench::shown(t90.f).c_str(), bench::shown(t90.g).c_str(), t90.ratio);

    // 2. Sub-job 5 on the trajectory of bench_trajectory.cpp.
    if (!set_up(scratch, e_subjob5, terminal)) return 1;
    const bench::Compared t2 = subjob5_against_trajectory();
    // Timed, the yardstick is the trajectory's time at fbeb5a4 in std::exp
    // calls.
    double exp_sink = 0.0;
    const double yardstick =
        bench::counting() ? trajectory_at_fbeb
                          : trajectory_exps * bench::cost_per_call([](double x) { return std::exp(-x); }, exp_sink,
                                                                   {1000, 4000, 5, 2.0, 22.0});
    const double against_yardstick = t2.f / yardstick;
    rt::capture_stdout(nullptr);
    print_ranges(e_subjob5);
    const bool ok2 = against_yardstick <= goal_subjob5;
    std::printf("sub-job 5 rows and sums %s   over trajectory_s at fbeb5a4 %6.4f (goal <= %.1f: %s)\n",
                bench::shown(t2.f).c_str(), against_yardstick, goal_subjob5, ok2 ? "met" : "NOT met");
    std::printf("  (information: trajectory_s now %s, ratio %6.4f)\n", bench::shown(t2.g).c_str(), t2.ratio);
    if (exp_sink == 0.5) std::printf(" ");
    return ok1 && ok2 ? 0 : 1;
}
