// Cost of one evaluation of the effective potential (and of its first and
// second radial derivatives) against one std::exp call.
//
// The potential sits inside every root search, quadrature and trajectory
// integration of the program; a Woods-Saxon evaluation needs one exponential
// (or hyperbolic function), so a ratio of a few is the expected cost.

#include <chrono>
#include <cmath>
#include <cstdio>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"

namespace {

constexpr int n_points = 1000;     // radii per sweep, 2 to 22 fm
constexpr int n_sweeps = 4000;     // sweeps per measurement
constexpr int n_repeats = 5;       // best of these measurements is reported

// Best time per call [ns] of f over the sweeps; `sink` keeps the results alive.
template <class F>
double time_per_call(F&& f, double& sink)
{
    double best = 1e300;
    for (int rep = 0; rep < n_repeats; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        double acc = 0.0;
        for (int sweep = 0; sweep < n_sweeps; ++sweep) {
            for (int i = 0; i < n_points; ++i) {
                const double r = 2.0 + 20.0 * (i + 0.5 * (sweep & 1)) / n_points;
                acc += f(r);
            }
        }
        const auto t1 = std::chrono::steady_clock::now();
        sink += acc;
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(n_sweeps) * n_points);
        if (ns < best) best = ns;
    }
    return best;
}

} // namespace

int main()
{
    // 16O + 208Pb at 100 MeV.
    model::rec.za = {8.0, 16.0, 82.0, 208.0};
    model::rec.ecm.ecm = 100.0;
    model::rec.vdr.accur = 1e-4;
    physics::constant_s();

    double sink = 0.0;
    const double t_exp = time_per_call([](double r) { return std::exp(-0.3 * r); }, sink);
    const double t_ueff = time_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::ueff(40.0, r, s);
        },
        sink);
    const double t_dueff = time_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::dueff(40.0, r, s);
        },
        sink);
    const double t_d2ueff = time_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::d2ueff(40.0, r, s);
        },
        sink);

    std::printf("std::exp            %8.2f ns\n", t_exp);
    std::printf("ueff                %8.2f ns   ratio to exp %6.2f\n", t_ueff, t_ueff / t_exp);
    std::printf("dueff               %8.2f ns   ratio to exp %6.2f\n", t_dueff, t_dueff / t_exp);
    std::printf("d2ueff              %8.2f ns   ratio to exp %6.2f\n", t_d2ueff, t_d2ueff / t_exp);
    std::printf("(checksum %g)\n", sink);
    return 0;
}
