// Cost of one capture search: 16O + 208Pb at E_cm = 80 MeV with the
// low-lying modes of both nuclei (80 coupled equations).  Prints the number
// of trajectories and right-hand-side evaluations, the time of the search
// and the time per right-hand side (the stepper's work included) as a ratio
// to one evaluation of the effective potential; then, separately:
//   - the right-hand side alone, funcap on states along the orbits the
//     search follows (without the closest-approach amplitudes, as on every
//     trajectory but the final one), against one ueff;
//   - the stepper's own work per right-hand side: d02bbf on 80 equations
//     whose right-hand side costs next to nothing (y_i' = -c_i y_i), less
//     that right-hand side, and its share of the search.
//
// Counted by callgrind (bench_count.hpp), each piece once after a first
// run; without valgrind, best times.
//
// The collective modes come from the data files: the benchmark works in a
// scratch directory on a copy of data/ (the collective-state table may grow).

#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "numlib/ode.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "reaction/capture.hpp"
#include "reaction/funcap.hpp"
#include "runtime/io.hpp"

#include "bench_count.hpp"
#include "bench_reaction.hpp"

namespace {

constexpr int n_repeats = 5; // best of these is reported, where timed
constexpr int n_states = 64; // states the right-hand side is timed on

// The cost of one ueff evaluation, l = 20, over radii from 10 to 30 fm (the
// range the trajectories cross).
double ueff_cost(double& sink)
{
    return bench::cost_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::ueff(20.0, r, s);
        },
        sink, {.lo = 10.0, .hi = 30.0});
}

// States of the coupled system along a trajectory: distance from 10 to 30
// fm, angles and momenta of an orbit, every vibrational slot a small
// amplitude of its own.
std::vector<std::array<double, reaction::capture_state_size>> orbit_states(int neq)
{
    std::vector<std::array<double, reaction::capture_state_size>> states(n_states);
    for (int s = 0; s < n_states; ++s) {
        auto& y = states[s];
        y.fill(0.0);
        const double r = 10.0 + 20.0 * s / n_states;
        y[0] = y[5] = 0.1 * s;        // t
        y[1] = y[6] = r;              // r [fm]
        y[2] = y[7] = -0.5;           // k_r [1/fm]
        y[3] = y[8] = 0.02 * s;       // phi
        y[4] = y[9] = 20.0;           // l
        y[14] = 0.001 * s;            // rotation angles
        y[15] = -0.001 * s;
        for (int k = 16; k < neq; ++k) y[k] = 1e-3 * std::sin(0.7 * k + 0.3 * s);
    }
    return states;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("capture");
    std::string terminal;
    if (!bench::set_up_16o_208pb_quietly(scratch, 80.0, terminal)) return 1;

    double rmin = 0, ala = 0, smin = 0, alcapt = 0, ecapt = 0, phid = 0, theta = 0;
    reaction::ComponentArray amp2 {};
    reaction::CouplingArray rdur {};
    model::ModeArray almode {}, emode {};
    int status = 0;
    const double best = bench::best_cost(n_repeats, [&] {
        reaction::capture_s(reaction::capture_both_nuclei, reaction::capture_search, 10.0, 12.5, 0.0, rmin, ala, smin,
                            alcapt, ecapt, amp2, phid, rdur, theta, almode, emode, reaction::capture_call_energy, 1, 0,
                            reaction::inel_low, status);
    });
    const auto n = reaction::capture_counts();
    double sink = 0.0;
    const double t_ueff = ueff_cost(sink);

    // The right-hand side alone, with the options the search left.
    auto& loc = reaction::captureloc();
    const int neq = reaction::capture_neq(loc.nmax - loc.nmin + 1);
    loc.ifinal = 0;
    loc.iin = reaction::capture_search;
    const auto states = orbit_states(neq);
    std::array<double, reaction::capture_state_size> f {};
    const double t_rhs = bench::cost_per_call(
        [&](double x) {
            const int s = static_cast<int>(x);
            reaction::funcap(0.0, states[s].data(), f.data());
            return f[1] + f[20];
        },
        sink, {.points = n_states, .sweeps = 2000, .repeats = n_repeats, .lo = 0.0, .hi = double(n_states)});

    // The stepper's own work: 80 decaying components over 10 e-foldings of
    // the slowest, at the tolerance of the search.
    std::array<double, 80> c {};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = 1.0 + 0.05 * i;
    auto decay = [&c](double, const double* y, double* fy) {
        for (std::size_t i = 0; i < c.size(); ++i) fy[i] = -c[i] * y[i];
    };
    long decay_calls = 0;
    auto counted = [&](double x, const double* y, double* fy) {
        ++decay_calls;
        decay(x, y, fy);
    };
    std::array<double, 80> y0 {}, w0 {};
    std::vector<double> work(nag::d02bbf_work_per_equation * c.size());
    const double t_ode = bench::best_cost(n_repeats, [&] {
        decay_calls = 0;
        y0.fill(1.0);
        double x = 0.0, tol = 1e-6;
        int ifail = nag::soft_silent;
        nag::d02bbf(x, 10.0, 80, std::span<double>(y0), tol, nag::d02bbf_mixed, counted,
                    [](double& xsol) { xsol += 100.0; }, std::span<double>(work), ifail);
    });
    w0.fill(1.0);
    const double t_decay = bench::cost_per_call(
        [&](double x) {
            w0[0] = x;
            decay(0.0, w0.data(), y0.data());
            return y0[79];
        },
        sink, {.points = 100, .sweeps = 2000, .repeats = n_repeats});
    const double stepper_per_rhs = t_ode / double(decay_calls) - t_decay;
    rt::capture_stdout(nullptr);

    const double per_rhs = best / double(n.rhs_calls);
    std::printf("capture search 16O + 208Pb, E_cm = 80 MeV, low-lying modes (status %d, l_capt = %.3f); %s\n", status,
                alcapt, bench::measure_name());
    std::printf("trajectories          %8ld\n", n.trajectories);
    std::printf("right-hand sides      %8ld\n", n.rhs_calls);
    std::printf("the search            %s\n", bench::shown(best).c_str());
    std::printf("per right-hand side   %s   ratio to one ueff %6.1f   (stepper included)\n",
                bench::shown(per_rhs).c_str(), per_rhs / t_ueff);
    std::printf("right-hand side alone %s   ratio to one ueff %6.1f   (%d equations)\n", bench::shown(t_rhs).c_str(),
                t_rhs / t_ueff, neq);
    std::printf("stepper per rhs call  %s   share of the search %5.1f %%\n", bench::shown(stepper_per_rhs).c_str(),
                100.0 * stepper_per_rhs * double(n.rhs_calls) / best);
    std::printf("ueff                  %s\n", bench::shown(t_ueff).c_str());
    std::printf("(checksum %g)\n", sink);
    return 0;
}
