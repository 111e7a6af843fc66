// Cost of one evaluation of the effective potential (and of its first and
// second radial derivatives) against one std::exp call.
//
// The potential sits inside every root search, quadrature and trajectory
// integration of the program; a Woods-Saxon evaluation needs one exponential
// (or hyperbolic function), so a ratio of a few is the expected cost.

#include <cmath>
#include <cstdio>

#include "bench_constants.hpp"
#include "bench_timing.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"

int main()
{
    bench::constants_16o_208pb(100.0);

    double sink = 0.0;
    const double t_exp = bench::time_per_call([](double r) { return std::exp(-0.3 * r); }, sink);
    const double t_ueff = bench::time_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::ueff(40.0, r, s);
        },
        sink);
    const double t_dueff = bench::time_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::dueff(40.0, r, s);
        },
        sink);
    const double t_d2ueff = bench::time_per_call(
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
