// Cost of one capture search: 16O + 208Pb at E_cm = 80 MeV with the
// low-lying modes of both nuclei (80 coupled equations).  Prints the number
// of trajectories and right-hand-side evaluations, the time of the search
// and the time per right-hand side as a ratio to one evaluation of the
// effective potential.
//
// The collective modes come from the data files: the benchmark works in a
// scratch directory on a copy of data/ (the collective-state table may grow).

#include <cmath>
#include <cstdio>
#include <string>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "reaction/capture.hpp"
#include "runtime/io.hpp"

#include "bench_reaction.hpp"

namespace {

constexpr int n_repeats = 5; // best of these searches is reported

// Best time per call [ns] of one ueff evaluation, l = 20, over radii from
// 10 to 30 fm (the range the trajectories cross).
double ueff_ns(double& sink)
{
    return bench::time_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::ueff(20.0, r, s);
        },
        sink, {.lo = 10.0, .hi = 30.0});
}

} // namespace

int main()
{
    const bench::Scratch scratch("capture");
    std::string terminal;
    if (!bench::set_up_16o_208pb_quietly(scratch, 80.0, terminal)) return 1;

    double rmin = 0, ala = 0, smin = 0, alcapt = 0, ecapt = 0, phid = 0, theta = 0;
    reaction::ComponentArray amp2 {};
    reaction::CouplingArray rdur {};
    model::ModeArray almode {}, emode {};
    int status = 0;
    const double best = bench::best_seconds(n_repeats, [&] {
        reaction::capture_s(reaction::capture_both_nuclei, reaction::capture_search, 10.0, 12.5, 0.0, rmin, ala, smin,
                            alcapt, ecapt, amp2, phid, rdur, theta, almode, emode, reaction::capture_call_energy, 1, 0,
                            reaction::inel_low, status);
    });
    double sink = 0.0;
    const double t_ueff = ueff_ns(sink);
    rt::capture_stdout(nullptr);

    const auto& n = reaction::capture_counts();
    const double per_rhs = best * 1e9 / double(n.rhs_calls);
    std::printf("capture search 16O + 208Pb, E_cm = 80 MeV, low-lying modes (status %d, l_capt = %.3f)\n", status,
                alcapt);
    std::printf("trajectories          %8ld\n", n.trajectories);
    std::printf("right-hand sides      %8ld\n", n.rhs_calls);
    std::printf("time of the search    %8.2f ms (best of %d)\n", best * 1e3, n_repeats);
    std::printf("per right-hand side   %8.1f ns   ratio to one ueff %6.1f\n", per_rhs, per_rhs / t_ueff);
    std::printf("ueff                  %8.2f ns\n", t_ueff);
    std::printf("(checksum %g)\n", sink);
    return 0;
}
