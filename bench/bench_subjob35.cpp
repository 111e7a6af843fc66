// Cost of sub-jobs 3 and 5 of job type 4 on one trajectory of 16O + 208Pb
// with the low-lying modes (l = 30 at its turning point):
//   1. at E_cm = 90 MeV, `nzedisa_s`, the excitation energy of the ejectile
//      in the partition (1, 0), against job type 3's `edista_s` of the same
//      trajectory on the same grid step and resolution (goal: at most 1.5),
//      with the integrand calls per grid point of both;
//   2. at E_cm = 80 MeV, as bench_trajectory.cpp times the trajectory's
//      quantities (`trajectory_s`), sub-job 5's work per trajectory (its
//      rows and sums on the TKE grid) against them as they cost at fbeb5a4
//      (a fixed yardstick in std::exp calls; goal: at most 0.2); for
//      information the ratio to them as they are now, and the same at 90
//      MeV, where the deep trajectory spreads over some 300 partitions, each
//      a gamma law tabulated on the grid.
// Both compare back-to-back pairs and report the median ratio.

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

#include "bench_job_trajectory.hpp"
#include "bench_timing.hpp"

namespace {

constexpr double e_nzedisa = 90.0; // [MeV]
constexpr double e_subjob5 = 80.0; // [MeV]
constexpr double l_bench = 30.0;
constexpr double accur = 1e-4;
constexpr double delta = 1.0 / 2.35482; // 1 MeV FWHM
constexpr double goal_nzedisa = 1.5;   // nzedisa_s / edista_s
constexpr double goal_subjob5 = 0.2;   // sub-job 5 / trajectory quantities at fbeb5a4
// trajectory_s of the sub-job-5 trajectory at fbeb5a4 in std::exp calls: a
// fixed yardstick (the trajectory has since become cheaper, and against it
// as it is now the ratio would rise without sub-job 5 getting slower).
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

// Sub-job 5's rows and sums per trajectory against trajectory_s: the median ratio.
bench::PairTiming subjob5_timing()
{
    const auto trajectory = [] { program::trajectory_s(program::TrajectoryScope::everything); };
    const auto subjob5 = [] {
        jobs::leg45_rows();
        jobs::leg45_sums(1.0);
    };
    bench::PairTiming t = bench::median_ratio(pairs, bench::repeated(subjob5_per_timing, subjob5), trajectory);
    t.ratio /= subjob5_per_timing;
    t.best_f /= subjob5_per_timing;
    return t;
}

void print_ranges(double e)
{
    const auto& l4 = model::rec.leg4;
    std::printf("16O + 208Pb, E_cm = %.0f MeV, l = %.1f: dN %d..%d, dZ %d..%d\n", e, l_bench, l4.nmin4, l4.nmax4, l4.zmin4,
                l4.zmax4);
}

} // namespace

int main()
{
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
    const bench::PairTiming t1 = bench::median_ratio(pairs, nzedisa, edista);
    const bench::PairTiming t90 = subjob5_timing();
    terminal.clear();
    rt::capture_stdout(nullptr);
    print_ranges(e_nzedisa);
    const bool ok1 = t1.ratio <= goal_nzedisa;
    std::printf("nzedisa_s (1,0) %8.3f ms  %3ld points %6.1f integrand calls/point\n", t1.best_f * 1e3, nz.inversions,
                nz.inversions ? static_cast<double>(nz.integrand_calls) / nz.inversions : 0.0);
    std::printf("edista_s        %8.3f ms  %3ld points %6.1f integrand calls/point\n", t1.best_g * 1e3, ed.inversions,
                ed.inversions ? static_cast<double>(ed.integrand_calls) / ed.inversions : 0.0);
    std::printf("  median ratio %6.3f (goal <= %.1f: %s)\n", t1.ratio, goal_nzedisa, ok1 ? "met" : "NOT met");
    std::printf("sub-job 5 rows and sums %8.2f us   trajectory_s %8.3f ms   median ratio %6.4f (information)\n",
                t90.best_f * 1e6, t90.best_g * 1e3, t90.ratio);

    // 2. Sub-job 5 on the trajectory of bench_trajectory.cpp.
    if (!set_up(scratch, e_subjob5, terminal)) return 1;
    const bench::PairTiming t2 = subjob5_timing();
    // Against the fixed yardstick: trajectory_s of this trajectory as it
    // cost at fbeb5a4, in std::exp calls.
    double exp_sink = 0.0;
    const bench::PairTiming y = bench::median_ratio(
        pairs,
        bench::repeated(subjob5_per_timing,
                        [] {
                            jobs::leg45_rows();
                            jobs::leg45_sums(1.0);
                        }),
        [&exp_sink] {
            for (int i = 0; i < 1000; ++i) exp_sink += std::exp(-(2.0 + 20.0 * i / 1000.0));
        });
    const double against_yardstick = y.ratio * 1000.0 / subjob5_per_timing / trajectory_exps;
    rt::capture_stdout(nullptr);
    print_ranges(e_subjob5);
    const bool ok2 = against_yardstick <= goal_subjob5;
    std::printf("sub-job 5 rows and sums %8.2f us   over trajectory_s at fbeb5a4 %6.4f (goal <= %.1f: %s)\n",
                t2.best_f * 1e6, against_yardstick, goal_subjob5, ok2 ? "met" : "NOT met");
    std::printf("  (information: trajectory_s now %8.3f ms, median ratio %6.4f)\n", t2.best_g * 1e3, t2.ratio);
    if (exp_sink == 0.5) std::printf(" ");
    return ok1 && ok2 ? 0 : 1;
}
