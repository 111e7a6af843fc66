// Cost of one scattering angle (16O + 208Pb, E_cm 90 MeV, l = 60) on the
// complex contour around the turning point.
//
// The angle takes some hundreds of right-hand sides; each is one complex
// effective potential (`ueff_c`) and a few complex operations, so the goal is
// a right-hand side within 5 times one `ueff_c` call.  For information the
// time of a direct adaptive quadrature of the real integrand (substituted
// r = rturn + u^2, QUADPACK QAGI to the same tolerance) is printed too: it
// needs tens of real values, so no goal is set against it.  Counted by
// callgrind (bench_count.hpp), each call on one sweep of its arguments
// after a first sweep; without valgrind, the best time per call.

#include <cmath>
#include <complex>
#include <cstdio>

#include "bench_constants.hpp"
#include "bench_count.hpp"
#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/ode.hpp"
#include "numlib/quadrature.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"

namespace {

constexpr double l_bench = 60.0;
constexpr double rhs_goal = 5.0; // right-hand side / ueff_c

double angle(double l)
{
    double aux = 0.0, theta = 0.0, dphi = 0.0;
    int s = physics::constants_current;
    physics::scatangle_s(l, aux, theta, dphi, s);
    return theta;
}

// Direct quadrature of Phi on the real axis; `calls` counts the integrand.
double direct_phi(double l, double rturn, long& calls)
{
    const double e = model::rec.ecm.ecm;
    const double rho = l / std::sqrt(2.0 * e / physics::centrifugal_coefficient());
    auto g = [&](double u) {
        ++calls;
        const double r = rturn + u * u;
        int s = physics::constants_current;
        const double t = 1.0 - physics::ueff(l, r, s) / e;
        return 4.0 * u * rho / (r * r * std::sqrt(t));
    };
    double phi = 0.0, err = 0.0;
    int ifail = nag::soft_silent;
    const double tol = model::rec.vdr.accur / 100.0;
    nag::d01amf(g, 0.0, nag::d01amf_from_bound, tol, tol, phi, err, 4000, 1000, ifail);
    return phi;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    bench::constants_16o_208pb(90.0);
    double sink = 0.0;

    // One angle, and its contour left in the shared record.
    const bench::Sweep per_angle {1, 2000, 5, l_bench, l_bench};
    const double t_angle = bench::cost_per_call(angle, sink, per_angle);
    const auto loc = model::rec.scatangleloc;

    // Right-hand sides of one angle: the same integration, counted.
    const double acc = model::rec.vdr.accur / 100.0;
    const double wup = std::sqrt(std::log(0.5 / acc)) + 0.5;
    long n_rhs = 0;
    {
        std::array<double, 4> y {0.0, 0.0, 0.0, 0.0};
        std::array<double, 4 * nag::d02bbf_work_per_equation> w {};
        double x = -wup, tol = acc;
        int ifail = nag::hard;
        auto counted = [&n_rhs](double t, const double* yy, double* f) {
            ++n_rhs;
            physics::d2phidw(t, yy, f);
        };
        nag::d02bbf(x, wup, 4, y, tol, nag::d02bbf_mixed, counted, physics::f_out, w, ifail);
    }

    // One right-hand side against one complex potential along the contour.
    const bench::Sweep contour {1000, 400, 5, -wup, wup};
    double f[4] = {};
    const double y0[4] = {};
    const double t_rhs = bench::cost_per_call(
        [&](double t) {
            physics::d2phidw(t, y0, f);
            return f[0];
        },
        sink, contour);
    const double t_ueff = bench::cost_per_call(
        [&](double t) {
            const double g = loc.al * std::exp(-t * t);
            const std::complex<double> r = loc.rturn + 0.65 * (std::cosh(std::complex<double>(t, g)) - 1.0);
            std::complex<double> u;
            int s = physics::constants_current;
            physics::ueff_c({loc.rad, 0.0}, r, u, s);
            return u.real();
        },
        sink, contour);

    // Direct quadrature for information.
    double rin = 0, rinside = 0, rturn = 0, ebar = 0, emin = 0;
    int st = physics::constants_current;
    physics::turnp_s(l_bench, rin, rinside, rturn, ebar, emin, st);
    long n_direct = 0;
    direct_phi(l_bench, rturn, n_direct);
    const double t_direct = bench::cost_per_call(
        [&](double l) {
            long c = 0;
            return direct_phi(l, rturn, c);
        },
        sink, per_angle);

    const double ratio = t_rhs / t_ueff;
    std::printf("%s\n", bench::measure_name());
    std::printf("scatangle_s, l = 60       %s per angle, %ld right-hand sides\n", bench::shown(t_angle).c_str(), n_rhs);
    std::printf("d2phidw                   %s per call\n", bench::shown(t_rhs).c_str());
    std::printf("ueff_c                    %s per call\n", bench::shown(t_ueff).c_str());
    std::printf("right-hand side / ueff_c  %10.2f   (goal <= %.0f: %s)\n", ratio, rhs_goal,
                ratio <= rhs_goal ? "met" : "NOT met");
    std::printf("direct quadrature         %s per angle, %ld real values; scatangle_s/direct %.1f (information)\n",
                bench::shown(t_direct).c_str(), n_direct, t_angle / t_direct);
    std::printf("(checksum %g)\n", sink);
    return ratio <= rhs_goal ? 0 : 1;
}
