// Speed of the Fourier-integral wrapper d01asf against GSL's own QAWF on
// the same integrand, frequencies and tolerance, both set up alike: the
// moment table of each frequency is set once for the cycle length that QAWF
// integrates over, (2 floor(omega) + 1) pi/omega, as the wrapper sets it,
// and both may take as many subintervals per cycle as there are cycles.
// Prints both costs, counted by callgrind (bench_count.hpp; without
// valgrind, the best of seven runs), and their ratio (the
// wrapper should stay within 1.2 times GSL).
#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "bench_count.hpp"
#include "numlib/quadrature.hpp"

namespace {

// Real part of the characteristic function of a Gaussian energy loss of mean
// 3 MeV and width 1.5 MeV: the kind of integrand the Fourier inversion sees.
double characteristic(double t) { return std::exp(-0.5 * 1.5 * 1.5 * t * t) * std::cos(3.0 * t); }

double characteristic_gsl(double t, void*) { return characteristic(t); }

constexpr int frequencies = 400;  // energies of one distribution
constexpr double epsabs = 1e-8;   // absolute accuracy of each integral
constexpr int limlst = 50;        // cycles
// Workspace of d01asf: at most min(lw/4, liw/2) = limlst subintervals per
// cycle, the bound that QAWF's one limit sets for cycles and subintervals.
constexpr int lw = 4 * limlst, liw = 2 * limlst;
constexpr int repetitions = 7;    // the best of these runs counts, where timed
constexpr double goal_ratio = 1.2; // d01asf may take at most this multiple of GSL's time

double frequency(int k) { return 0.05 + 0.05 * k; }

// The length of one cycle of QAWF at frequency omega > 0.
double cycle_length(double omega) { return (2.0 * std::trunc(omega) + 1.0) * std::numbers::pi / omega; }

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    gsl_set_error_handler_off();
    std::array<double, frequencies> via_gsl {}, via_wrapper {};

    // GSL directly: workspaces and the moment table allocated once.
    gsl_integration_workspace* cycles = gsl_integration_workspace_alloc(limlst);
    gsl_integration_workspace* inner = gsl_integration_workspace_alloc(limlst);
    gsl_integration_qawo_table* table = gsl_integration_qawo_table_alloc(1.0, 1.0, GSL_INTEG_COSINE, 50);
    gsl_function fn {&characteristic_gsl, nullptr};
    const double best_gsl = bench::best_cost(repetitions, [&] {
        for (int k = 0; k < frequencies; ++k) {
            double r = 0.0, e = 0.0;
            gsl_integration_qawo_table_set(table, frequency(k), cycle_length(frequency(k)), GSL_INTEG_COSINE);
            gsl_integration_qawf(&fn, 0.0, epsabs, limlst, cycles, inner, table, &r, &e);
            via_gsl[static_cast<std::size_t>(k)] = r;
        }
    });
    gsl_integration_qawo_table_free(table);
    gsl_integration_workspace_free(inner);
    gsl_integration_workspace_free(cycles);

    int failures = 0;
    const double best_wrapper = bench::best_cost(repetitions, [&] {
        failures = 0;
        for (int k = 0; k < frequencies; ++k) {
            std::array<double, limlst> erlst {}, rslst {};
            std::array<int, limlst> ierlst {};
            double r = 0.0, e = 0.0;
            int lst = 0, ifail = nag::soft_silent;
            nag::d01asf(characteristic, 0.0, frequency(k), nag::d01asf_cosine, epsabs, r, e, limlst, lst, erlst,
                        rslst, ierlst, lw, liw, ifail);
            if (ifail != 0) ++failures;
            via_wrapper[static_cast<std::size_t>(k)] = r;
        }
    });

    double worst = 0.0;
    for (int k = 0; k < frequencies; ++k)
        worst = std::max(worst, std::abs(via_gsl[static_cast<std::size_t>(k)] - via_wrapper[static_cast<std::size_t>(k)]));

    std::printf("d01asf benchmark: %d cosine integrals, EPSABS = %.0e; %s\n", frequencies, epsabs,
                bench::measure_name());
    std::printf("  GSL qawf directly : %s\n", bench::shown(best_gsl).c_str());
    std::printf("  nag::d01asf       : %s  (%d failures)\n", bench::shown(best_wrapper).c_str(), failures);
    std::printf("  largest difference of the results: %.2e\n", worst);
    const double ratio = best_wrapper / best_gsl;
    std::printf("  ratio d01asf / GSL (both with cycle-length tables): %.3f (goal <= %.1f): %s\n", ratio, goal_ratio,
                ratio <= goal_ratio ? "met" : "MISSED");
    return ratio <= goal_ratio ? 0 : 1;
}
