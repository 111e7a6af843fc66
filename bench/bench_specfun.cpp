// Speed of the complex-argument Bessel sweep s18def: orders 0..100 at
// |z| = 50 on several phases, against GSL's real-argument array routines for
// the same orders at x = 50, each scaling against its own: the unscaled sweep
// against gsl_sf_bessel_In_array, the scaled one (factor exp(-|Re z|))
// against gsl_sf_bessel_In_scaled_array.  Prints the time per call of each
// and their ratio (target: at most 4).
#include <gsl/gsl_sf_bessel.h>

#include <array>
#include <complex>
#include <cstdio>
#include <numbers>

#include "bench_timing.hpp"
#include "numlib/ifail.hpp"
#include "numlib/specfun.hpp"

namespace {

constexpr int top_order = 100;
constexpr double radius = 50.0;
constexpr int calls = 20000;   // calls per timing
constexpr int repeats = 7;     // timings; the fastest counts

// Fastest time per call [s] of `body` over `repeats` runs of `calls` calls.
template <class Body>
double seconds_per_call(Body body)
{
    const double best = bench::best_seconds(repeats, [&] {
        for (int i = 0; i < calls; ++i) body();
    });
    return best / calls;
}

} // namespace

int main()
{
    nag::install_gsl_quiet_handler();
    constexpr double pi = std::numbers::pi;
    const std::array<double, 6> phases {0.0, pi / 4, pi / 2 - 0.1, pi / 2, 3 * pi / 4, -pi / 3};

    std::array<double, top_order + 1> real_values {};
    double check = 0.0;
    const double t_gsl = seconds_per_call([&] {
        gsl_sf_bessel_In_array(0, top_order, radius, real_values.data());
        check += real_values[top_order];
    });
    const double t_gsl_scaled = seconds_per_call([&] {
        gsl_sf_bessel_In_scaled_array(0, top_order, radius, real_values.data());
        check += real_values[top_order];
    });

    std::array<std::complex<double>, top_order + 1> cy {};
    double ratio_max = 0.0;
    for (char scale : {'U', 'S'}) {
        const double t_ref = scale == 'U' ? t_gsl : t_gsl_scaled;
        for (double phase : phases) {
            const std::complex<double> z = std::polar(radius, phase);
            const double t = seconds_per_call([&] {
                int nz = 0;
                int ifail = nag::hard;
                nag::s18def(0.0, z, top_order + 1, scale, cy, nz, ifail);
                check += cy[top_order].real();
            });
            std::printf(" s18def %c  arg z = %6.3f: %8.3f us per call, ratio to GSL %5.2f\n", scale, phase,
                        1e6 * t, t / t_ref);
            ratio_max = std::max(ratio_max, t / t_ref);
        }
    }
    std::printf(" gsl_sf_bessel_In_array(0..%d, x = %g): %8.3f us per call\n", top_order, radius, 1e6 * t_gsl);
    std::printf(" gsl_sf_bessel_In_scaled_array(0..%d, x = %g): %8.3f us per call\n", top_order, radius,
                1e6 * t_gsl_scaled);
    std::printf(" s18def / GSL, slowest phase: %5.2f (target <= 4)\n", ratio_max);
    std::printf(" (checksum %g)\n", check);
    return 0;
}
