// Cost of one evaluation of the effective potential (and of its first and
// second radial derivatives) against one std::exp call.
//
// The potential sits inside every root search, quadrature and trajectory
// integration of the program; a Woods-Saxon evaluation needs one exponential
// (or hyperbolic function), so a ratio of a few is the expected cost.
// Counted by callgrind (bench_count.hpp), each on one sweep of radii after
// a first one; without valgrind, the best time per call.

#include <cmath>
#include <cstdio>

#include "bench_constants.hpp"
#include "bench_count.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    bench::constants_16o_208pb(100.0);

    double sink = 0.0;
    const double t_exp = bench::cost_per_call([](double r) { return std::exp(-0.3 * r); }, sink);
    const double t_ueff = bench::cost_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::ueff(40.0, r, s);
        },
        sink);
    const double t_dueff = bench::cost_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::dueff(40.0, r, s);
        },
        sink);
    const double t_d2ueff = bench::cost_per_call(
        [](double r) {
            int s = physics::constants_current;
            return physics::d2ueff(40.0, r, s);
        },
        sink);

    std::printf("%s\n", bench::measure_name());
    std::printf("std::exp            %s\n", bench::shown(t_exp).c_str());
    std::printf("ueff                %s   ratio to exp %6.2f\n", bench::shown(t_ueff).c_str(), t_ueff / t_exp);
    std::printf("dueff               %s   ratio to exp %6.2f\n", bench::shown(t_dueff).c_str(), t_dueff / t_exp);
    std::printf("d2ueff              %s   ratio to exp %6.2f\n", bench::shown(t_d2ueff).c_str(), t_d2ueff / t_exp);
    std::printf("(checksum %g)\n", sink);
    return 0;
}
