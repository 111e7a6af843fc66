// Cost of one probability of a kinetic-energy loss above a cut-off
// (`treslim_s`) against the bare inversion it rests on: one d01asf cosine
// integral and one d01asf sine integral of the same integrand (the
// characteristic function of the trajectory without the Gaussian peak),
// with the same accuracy, cycle limit and workspace.  The trajectory is
// that of job type 1 just outside the grazing angular momentum of 16O + 208Pb at
// E_cm = 90 MeV with the low-lying modes; resolution 2 MeV (FWHM), cut-off
// 10 MeV.
//
// The two are timed in back-to-back pairs (bench::median_ratio) and the
// median ratio is reported.  Goal:
// within 1.3 (treslim_s adds its set-up and one erfc to the two integrals).
// Printed with it: the integrand evaluations of the inversion and the cost
// of one evaluation in units of std::exp, the two factors of its time.

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "jobs/job12/treslim.hpp"
#include "model/records.hpp"
#include "numlib/quadrature.hpp"
#include "physics/constants.hpp"
#include "physics/fourier.hpp"
#include "program/trajectory.hpp"
#include "runtime/io.hpp"

#include "bench_job_trajectory.hpp"

namespace {

constexpr int n_pairs = 41;       // back-to-back pairs; the median ratio is reported
constexpr int calls_per_time = 20; // calls per timing, so that one timing is well above the clock's grain
constexpr double goal = 1.3;
constexpr double l_bench = 42.0;   // just outside grazing at 90 MeV: pel about 0.4
constexpr double tres = 2.0;       // FWHM of the resolution [MeV]
constexpr double telim = 10.0;     // cut-off [MeV]
using physics::phys::fwhm_per_sigma;

} // namespace

int main()
{
    const bench::Scratch scratch("treslim");
    std::string terminal;
    double r_turn = 0.0;
    if (!bench::set_up_trajectory_quietly(scratch, 90.0, l_bench, terminal, r_turn)) return 1;
    model::rec.leg.ppscat = 1.0;
    if (program::trajectory_s(program::TrajectoryScope::everything) != program::TrajectoryOutcome::computed) {
        rt::capture_stdout(nullptr);
        std::printf("the trajectory of l = %.1f was captured\n", l_bench);
        return 1;
    }
    auto& r = model::rec;
    const double acc = r.vdr.accur;
    const double sigma = tres / fwhm_per_sigma;

    double p_treslim = 0.0;
    int status = 0;
    const auto treslim = [&] { jobs::treslim_s(sigma, telim, acc, p_treslim, status); };

    // The bare pair, set up as fourier_s sets up each half.
    const jobs::TreslimLoc c = jobs::treslim_context(sigma, acc);
    double p_bare = 0.0;
    int ifail_bare = 0;
    long evaluations = 0;
    const auto bare = [&] {
        std::array<double, physics::fourier_limlst> erlst {}, rslst {};
        std::array<int, physics::fourier_limlst> ierlst {};
        int lst = 0, ifail = nag::soft_silent;
        double cosine = 0.0, sine = 0.0, abserr = 0.0;
        nag::d01asf([&c, &evaluations](double t) { ++evaluations; return jobs::ftlimrere(c, t); }, 0.0, telim,
                    nag::d01asf_cosine, acc, cosine,
                    abserr, physics::fourier_limlst, lst, erlst, rslst, ierlst, physics::fourier_lw,
                    physics::fourier_liw, ifail);
        ifail_bare |= ifail;
        ifail = nag::soft_silent;
        nag::d01asf([&c, &evaluations](double t) { ++evaluations; return jobs::ftlimreim(c, t); }, 0.0, telim,
                    nag::d01asf_sine, acc, sine,
                    abserr, physics::fourier_limlst, lst, erlst, rslst, ierlst, physics::fourier_lw,
                    physics::fourier_liw, ifail);
        ifail_bare |= ifail;
        p_bare = (cosine + sine) * physics::fourier_inv_pi;
    };

    const auto repeated = [](auto&& f) {
        return [&f] {
            for (int i = 0; i < calls_per_time; ++i) f();
        };
    };
    bare();
    const long per_inversion = evaluations;
    double sink = 0.0;
    const bench::EvaluationCost cost =
        bench::evaluation_cost([&c](double t) { return jobs::ftlimrere(c, t); }, sink, {200, 200, 5, 0.0, 10.0});
    const bench::PairTiming timing = bench::median_ratio(n_pairs, repeated(treslim), repeated(bare));
    rt::capture_stdout(nullptr);
    const double ratio = timing.ratio;
    std::printf("16O + 208Pb, E_cm = 90 MeV, l = %.1f (pel = %.5f), tres = %.1f MeV, telim = %.1f MeV\n", l_bench,
                r.ex.pel, tres, telim);
    std::printf("  kept low-lying states %d, probability above the cut-off %.6f (status %d)\n", c.n, p_treslim, status);
    std::printf("treslim_s            %10.1f us (best of %d)\n", timing.best_f / calls_per_time * 1e6, n_pairs);
    std::printf("bare d01asf pair     %10.1f us (ifail %d; the same integral without the Gaussian step %.6f)\n",
                timing.best_g / calls_per_time * 1e6, ifail_bare, p_bare);
    std::printf("  integrand evaluations per inversion %ld; one evaluation %.1f ns = %.1f std::exp (%.1f ns)\n",
                per_inversion, cost.ns, cost.in_exps(), cost.exp_ns);
    std::printf("ratio (median pair)  %10.3f   goal <= %.1f: %s   (checksum %.3g)\n", ratio, goal,
                ratio <= goal ? "met" : "MISSED", sink);
    return ratio <= goal && status == jobs::treslim_ok ? 0 : 1;
}
