// Speed of the complex-argument Bessel sweep s18def: orders 0..100 at
// |z| = 50 on several phases, against GSL's real-argument array routines for
// the same orders at x = 50, each scaling against its own: the unscaled sweep
// against gsl_sf_bessel_In_array, the scaled one (factor exp(-|Re z|))
// against gsl_sf_bessel_In_scaled_array.  Prints the cost per call of each,
// counted by callgrind (bench_count.hpp; without valgrind, the best time
// per call), and their ratio (target: at most 4).
#include <gsl/gsl_sf_bessel.h>

#include <array>
#include <complex>
#include <cstdio>
#include <numbers>

#include "bench_count.hpp"
#include "numlib/ifail.hpp"
#include "numlib/specfun.hpp"

namespace {

constexpr int top_order = 100;
constexpr double radius = 50.0;
constexpr int calls = 20000;   // calls per timing, where timed
constexpr int repeats = 7;     // timings; the fastest counts

// The cost of one call of `body`: counted once after a first call, or the
// fastest time per call over `repeats` runs of `calls` calls.
template <class Body>
double seconds_per_call(Body body)
{
    const int n = bench::counting() ? 1 : calls;
    return bench::best_cost(repeats, [&] {
               for (int i = 0; i < n; ++i) body();
           }) /
           n;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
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
            std::printf(" s18def %c  arg z = %6.3f: %s per call, ratio to GSL %5.2f\n", scale, phase,
                        bench::shown(t).c_str(), t / t_ref);
            ratio_max = std::max(ratio_max, t / t_ref);
        }
    }
    std::printf(" gsl_sf_bessel_In_array(0..%d, x = %g): %s per call\n", top_order, radius,
                bench::shown(t_gsl).c_str());
    std::printf(" gsl_sf_bessel_In_scaled_array(0..%d, x = %g): %s per call\n", top_order, radius,
                bench::shown(t_gsl_scaled).c_str());
    std::printf(" (%s)\n", bench::measure_name());
    std::printf(" s18def / GSL, slowest phase: %5.2f (target <= 4)\n", ratio_max);
    std::printf(" (checksum %g)\n", check);
    return 0;
}
