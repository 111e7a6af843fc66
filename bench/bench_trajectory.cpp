// Cost of the quantities of one trajectory of job types 1 to 4: 16O + 208Pb
// at E_cm = 80 MeV with the low-lying modes, l = 30 at its turning point
// (outside the grazing l, not captured).  The trajectory coupled to the
// surface vibrations dominates; the rest (transfer exponents with their
// generating functions, deflection angle, cross sections) is printed as the
// ratio of the whole to one single coupled trajectory of `capture_s`, set
// up alike, with the count of coupled-ODE right-hand sides of each.
// Counted by callgrind (bench_count.hpp), each once after a first call;
// without valgrind, the best time of 20 calls.

#include <cmath>
#include <cstdio>
#include <string>

#include "model/job.hpp"
#include "model/records.hpp"
#include "program/trajectory.hpp"
#include "reaction/capture.hpp"
#include "runtime/io.hpp"

#include "bench_count.hpp"
#include "bench_job_trajectory.hpp"

namespace {

constexpr int n_repeats = 20; // best of these calls is reported, where timed
constexpr double l_bench = 30.0;

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("trajectory");
    std::string terminal;
    double rout = 0.0;
    if (!bench::set_up_trajectory_quietly(scratch, 80.0, l_bench, terminal, rout)) return 1;
    auto& r = model::rec;

    // One coupled trajectory alone, with the arguments the trajectory uses.
    double rmin = 0, ala = 0, smin = 0, alcapt = 0, ecapt = 0, phid = 0, theta = 0;
    reaction::ComponentArray amp2 {};
    reaction::CouplingArray rdur {};
    model::ModeArray almode {}, emode {};
    const double t_single = bench::best_cost(n_repeats, [&] {
        int st = 0;
        reaction::capture_s(reaction::capture_both_nuclei, reaction::capture_single, l_bench, rout, rout, rmin, ala,
                            smin, alcapt, ecapt, amp2, phid, rdur, theta, almode, emode,
                            reaction::capture_call_trajectory, 1, 0, reaction::inel_low, st);
    });
    const long rhs_single = reaction::capture_counts().rhs_calls;

    program::TrajectoryOutcome outcome = program::TrajectoryOutcome::computed;
    const double t_trajectory =
        bench::best_cost(n_repeats, [&] { outcome = program::trajectory_s(program::TrajectoryScope::everything); });
    const long rhs_trajectory = reaction::capture_counts().rhs_calls;
    rt::capture_stdout(nullptr);

    std::printf("one trajectory of 16O + 208Pb, E_cm = 80 MeV, l = %.1f, r = %.4f fm (%s)\n", l_bench, rout,
                outcome == program::TrajectoryOutcome::computed ? "computed" : "captured");
    std::printf("  pel = %.6f  F0_n = %.5f  F0_p = %.5f  theta = %.3f deg\n", r.ex.pel, r.ex.f0_n, r.ex.f0_p,
                r.leg.thetaeldg);
    std::printf("trajectory quantities  %s  coupled-ODE right-hand sides %6ld\n", bench::shown(t_trajectory).c_str(),
                rhs_trajectory);
    std::printf("capture_s single       %s  coupled-ODE right-hand sides %6ld\n", bench::shown(t_single).c_str(),
                rhs_single);
    std::printf("ratio                  %8.2f (%s)\n", t_trajectory / t_single, bench::measure_name());
    return 0;
}
