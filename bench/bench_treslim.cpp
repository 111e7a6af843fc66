// Cost of one probability of a kinetic-energy loss above a cut-off
// (`treslim_s`, the sampled inversion on a line above the real axis)
// against the adaptive inversion of the same probability
// (`treslim_adaptive`: one d01asf cosine integral and one d01asf sine
// integral of the integrand, with the same accuracy, cycle limit and
// workspace; what treslim_s computed before, and its fallback).  The
// trajectory is that of job type 1 just outside the grazing angular
// momentum of 16O + 208Pb at E_cm = 90 MeV with the low-lying modes;
// resolution 2 MeV (FWHM), cut-off 10 MeV.
//
// The two are counted by callgrind, each once after a first run
// (bench_count.hpp; without valgrind, timed in back-to-back pairs, the
// median ratio).  Goal: at most 0.3.  Printed with it: the integrand
// evaluations of each (the samples of the sampled one), the cost of one
// evaluation in units of std::exp, and the two probabilities.

#include <cmath>
#include <cstdio>
#include <string>

#include "jobs/job12/treslim.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/fourier.hpp"
#include "program/trajectory.hpp"
#include "runtime/io.hpp"

#include "bench_count.hpp"
#include "bench_job_trajectory.hpp"

namespace {

constexpr int n_pairs = 41;        // back-to-back pairs; the median ratio is reported
constexpr int calls_per_time = 20;  // calls per timing, so that one timing is well above the clock's grain
constexpr double goal = 0.3;
constexpr double l_bench = 42.0;    // just outside grazing at 90 MeV: pel about 0.4
constexpr double tres = 2.0;        // FWHM of the resolution [MeV]
constexpr double telim = 10.0;      // cut-off [MeV]
using physics::phys::fwhm_per_sigma;

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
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

    // The adaptive inversion with the Gaussian tail that treslim_s adds.
    const jobs::TreslimLoc c = jobs::treslim_context(sigma, acc);
    const jobs::TreslimPlan plan = jobs::treslim_plan(c, telim);
    const double gaussian_tail = 0.5 * std::erfc(telim / (std::sqrt(2.0) * sigma));
    double p_adaptive = 0.0;
    bool adaptive_ok = true;
    long evaluations = 0;
    const auto adaptive = [&] {
        double losses = 0.0;
        adaptive_ok &= jobs::treslim_adaptive(c, telim, acc, losses);
        p_adaptive = gaussian_tail + losses;
    };
    {
        // The integrand evaluations of one adaptive inversion.
        double losses = 0.0;
        int st = 0;
        physics::fourier_s(
            losses, [&](double t) { ++evaluations; return jobs::ftlimrere(c, t); },
            [&](double t) { ++evaluations; return jobs::ftlimreim(c, t); }, telim, acc, st);
    }

    const auto repeated = [](auto&& f) {
        return [&f] {
            for (int i = 0; i < calls_per_time; ++i) f();
        };
    };
    double sink = 0.0;
    const bench::Sweep t_range {200, 200, 5, 0.0, 10.0};
    const double per_evaluation = bench::cost_per_call([&c](double t) { return jobs::ftlimrere(c, t); }, sink, t_range);
    const double per_exp = bench::cost_per_call([](double t) { return std::exp(-t); }, sink, t_range);
    const bench::Compared timing = bench::compare(n_pairs, repeated(treslim), repeated(adaptive));
    rt::capture_stdout(nullptr);
    const double ratio = timing.ratio;
    std::printf("16O + 208Pb, E_cm = 90 MeV, l = %.1f (pel = %.5f), tres = %.1f MeV, telim = %.1f MeV; %s\n", l_bench,
                r.ex.pel, tres, telim, bench::measure_name());
    std::printf("  kept low-lying states %d; probability above the cut-off %.10f (status %d), adaptive %.10f\n", c.n,
                p_treslim, status, p_adaptive);
    std::printf("treslim_s            %s: %d samples on Im t = %.3f /MeV, step %.4f /MeV\n",
                bench::shown(timing.f / calls_per_time).c_str(), plan.n + 1, plan.tilt, plan.h);
    std::printf("adaptive inversion   %s: %ld integrand evaluations\n",
                bench::shown(timing.g / calls_per_time).c_str(), evaluations);
    std::printf("  one evaluation %s = %.1f std::exp\n", bench::shown(per_evaluation).c_str(), per_evaluation / per_exp);
    std::printf("ratio                %10.3f   goal <= %.1f: %s   (checksum %.3g)\n", ratio, goal,
                ratio <= goal ? "met" : "MISSED", sink);
    return ratio <= goal && status == jobs::treslim_ok && adaptive_ok && plan.ok ? 0 : 1;
}
