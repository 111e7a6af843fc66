// Speed of the Wilczynski table's smoothing: the cross section of every
// loss bin folded with a Gaussian in angle and integrated over the bin's
// fine r grid, at every grid angle.
//
// One table of the size job type 3 writes in its option 4: 40 trajectories,
// 100 loss bins, a deflection function that sweeps 130 degrees, runs that
// shorten with the loss.  Both ways start from the same fine r grids with
// the angle and the cross section interpolated on them (made once, outside
// the timing) and form the same integrand at every point and grid angle:
//   - the reference integrates it by one d01gaf call per grid angle, as
//     the table did before: each call rebuilds the cubics of the grid and
//     an error estimate;
//   - the table's way takes the weights of that rule once per bin
//     (d01gaf_weights) and a dot product per grid angle.
// The two must agree to rounding.  Goal: the weights within 0.15 of the
// reference's cost, counted by callgrind (bench_count.hpp; without
// valgrind, the median of back-to-back pairs by processor time, some 0.09
// on the machine it was written on, where the integrand's exponential is
// most of what remains).  Also shown: one whole wilsh_s call with its table
// written (the kernel's writing of it not counted).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <span>
#include <string>

#include "bench_reaction.hpp"
#include "bench_count.hpp"
#include "jobs/distributions/wilsh.hpp"
#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/pchip.hpp"
#include "numlib/quadrature.hpp"
#include "physics/constants.hpp"
#include "runtime/io.hpp"

namespace {

constexpr double pi = std::numbers::pi;
constexpr int n_traj = 40;
constexpr int n_bins = 100;
constexpr double e_cm = 300.0;    // MeV
constexpr double widang = 6.0;    // FWHM of the smoothing [degree]
constexpr double gaussian_zero_z2 = 1500.0; // exp(-z^2/2) is exactly 0 in double beyond
constexpr int table_unit = 57;
constexpr int n_pairs = 21;
constexpr double goal = 0.15;
constexpr double agreement = 1e-13; // relative, on results in the normal range

struct Tables {
    jobs::WilshTable theta_cm {}, theta_lab {}, dsigr {};
    jobs::WilshRadii rstep {};
    jobs::WilshLosses eloss {};
    jobs::WilshAngles angtet {}, angdis {};
};

// Distance of trajectory k [fm], loss of bin m [MeV], the last trajectory
// that reaches bin m (larger losses come from smaller r), the mean angle of
// bin m at r [degree] and the cross section per unit r [mb/fm].
double r_of(int k) { return 11.0 + 0.15 * (k - 1); }
double loss_of(int m) { return 1.5 * m; }
int last_trajectory(int m) { return n_traj - m / 4; }
double angle_deg(int m, double r) { return 130.0 * std::exp(-(r - 11.0) / 2.0) + 5.0 - 0.2 * m; }
double sigma_of(int m, double r)
{
    const double mean_loss = 120.0 * std::exp(-(r - 11.0) / 2.5);
    return 5.0 * std::exp(-std::pow((loss_of(m) - mean_loss) / 25.0, 2));
}

void fill(Tables& t)
{
    for (int k = 1; k <= n_traj; ++k) t.rstep(k) = r_of(k);
    for (int m = 1; m <= n_bins; ++m) {
        t.eloss(m) = loss_of(m);
        for (int k = 1; k <= last_trajectory(m); ++k) {
            const double th = angle_deg(m, r_of(k)) * pi / 180.0;
            t.theta_cm(m, k) = th != 0.0 ? th : 1e-6;
            t.dsigr(m, k) = sigma_of(m, r_of(k));
        }
    }
}

// Every bin's fine r grid with angle and cross section on it, as the table
// builds them, and the grid angles.
struct FineGrid {
    int kk {0};
    std::array<double, jobs::wilsh_fine_points> r {}, theta {}, sigma {};
};

struct Smoothing {
    std::array<FineGrid, n_bins> bins {};
    std::array<double, jobs::wilsh_columns> grid_angle {}; // [rad]
    int n_angles {0};
    double sigma_theta {widang * pi / 180.0 / physics::phys::fwhm_per_sigma};
    std::array<double, jobs::wilsh_fine_points> y {}, w {}; // integrand, weights
    std::array<std::array<double, jobs::wilsh_columns>, n_bins> reference {}, weighted {};
    long fine_points {0};
};

void make_fine_grids(const Tables& t, Smoothing& s)
{
    std::array<double, jobs::wilsh_trajectories> r {}, th {}, sig {}, d {};
    for (int m = 1; m <= n_bins; ++m) {
        FineGrid& g = s.bins[m - 1];
        const int n = last_trajectory(m);
        for (int j = 0; j < n; ++j) {
            r[j] = t.rstep(j + 1);
            th[j] = t.theta_cm(m, j + 1);
            sig[j] = t.dsigr(m, j + 1);
        }
        int kk = 0;
        g.r[kk++] = r[0];
        for (int j = 1; j < n; ++j) {
            const int mult = std::min(static_cast<int>(std::abs(th[j] - th[j - 1]) * 180.0 / pi + 1.0), 100);
            const double h = (r[j] - r[j - 1]) / mult;
            for (int k = 1; k < mult; ++k) g.r[kk++] = r[j - 1] + k * h;
            g.r[kk++] = r[j];
        }
        g.kk = kk;
        s.fine_points += kk;
        const std::span<const double> rr(r.data(), n), rf(g.r.data(), kk);
        int ifail = nag::soft_silent;
        nag::e01bef(n, rr, th, d, ifail);
        nag::e01bff(n, rr, th, d, kk, rf, g.theta, ifail);
        nag::e01bef(n, rr, sig, d, ifail);
        nag::e01bff(n, rr, sig, d, kk, rf, g.sigma, ifail);
    }
}

// The smoothing integrand at fine point j of grid g and grid angle theta.
double integrand(const FineGrid& g, int j, double theta, double sigma_theta)
{
    const double z = (theta - g.theta[j]) / sigma_theta;
    const double z2 = z * z;
    return z2 > gaussian_zero_z2 ? 0.0 : std::exp(-0.5 * z2) * std::abs(g.sigma[j]);
}

// The reference: one d01gaf call per bin and grid angle.
double per_angle_d01gaf(Smoothing& s)
{
    double sink = 0.0;
    for (int m = 0; m < n_bins; ++m) {
        const FineGrid& g = s.bins[m];
        const std::span<const double> rf(g.r.data(), g.kk);
        for (int ii = 0; ii < s.n_angles; ++ii) {
            for (int j = 0; j < g.kk; ++j) s.y[j] = integrand(g, j, s.grid_angle[ii], s.sigma_theta);
            double ans = 0.0, er = 0.0;
            int ifail = nag::soft_silent;
            nag::d01gaf(rf, s.y, g.kk, ans, er, ifail);
            s.reference[m][ii] = ans;
            sink += ans;
        }
    }
    return sink;
}

// The table's way: the rule's weights once per bin, a dot product per angle.
double weights_once(Smoothing& s)
{
    double sink = 0.0;
    for (int m = 0; m < n_bins; ++m) {
        const FineGrid& g = s.bins[m];
        int ifail = nag::soft_silent;
        nag::d01gaf_weights(std::span<const double>(g.r.data(), g.kk), g.kk, s.w, ifail);
        for (int ii = 0; ii < s.n_angles; ++ii) {
            double ans = 0.0;
            for (int j = 0; j < g.kk; ++j) ans += s.w[j] * integrand(g, j, s.grid_angle[ii], s.sigma_theta);
            s.weighted[m][ii] = ans;
            sink += ans;
        }
    }
    return sink;
}

// Largest relative difference of the two over the results in the normal
// range (below it a rounding is absolute).
double largest_difference(const Smoothing& s)
{
    double worst = 0.0;
    for (int m = 0; m < n_bins; ++m)
        for (int ii = 0; ii < s.n_angles; ++ii) {
            const double ref = s.reference[m][ii];
            if (std::abs(ref) < std::numeric_limits<double>::min()) continue;
            worst = std::max(worst, std::abs(s.weighted[m][ii] - ref) / std::abs(ref));
        }
    return worst;
}

double wilsh_call(Tables& t)
{
    const jobs::WilshInput gathered {t.theta_cm, t.theta_lab, t.dsigr, t.rstep, t.eloss, 1, n_bins, n_traj};
    const jobs::WilshOrder order {jobs::WilshFrame::cm, jobs::WilshMeasure::per_steradian, widang, 7.5, table_unit};
    const int status = jobs::wilsh_s(gathered, order, t.angtet, t.angdis);
    rt::close(table_unit); // the table reaches its file inside the timing
    return status == jobs::wilsh_done ? t.angdis(1) : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("wilsh");
    model::rec.ecm.ecm = e_cm;
    model::rec.constant.pi = pi;
    model::rec.vdr.accur = 1e-4;
    std::string terminal;
    rt::capture_stdout(&terminal);

    static Tables tables;
    static Smoothing smoothing;
    fill(tables);
    double sink = wilsh_call(tables);

    // The grid angles from the table's header (the angles of this data are
    // all positive: no folding, one grid angle per column).
    std::FILE* f = std::fopen((scratch.path() / rt::default_file_name(table_unit)).c_str(), "r");
    double head[6] {};
    const bool read = f && std::fscanf(f, "%lf %lf %lf %lf %lf %lf", &head[0], &head[1], &head[2], &head[3],
                                       &head[4], &head[5]) == 6;
    if (f) std::fclose(f);
    if (!read || !terminal.empty()) {
        rt::capture_stdout(nullptr);
        std::printf("wilsh_s did not write the expected table:\n%s", terminal.c_str());
        return 1;
    }
    Smoothing& s = smoothing;
    s.n_angles = static_cast<int>(std::lround((head[1] - head[0]) / head[2])) + 1;
    for (int ii = 0; ii < s.n_angles; ++ii) s.grid_angle[ii] = (head[0] + ii * head[2]) * pi / 180.0;
    make_fine_grids(tables, s);

    sink += per_angle_d01gaf(s) + weights_once(s); // warm-up, and the results to compare
    const double difference = largest_difference(s);
    const bench::Compared t =
        bench::compare(n_pairs, [&] { sink += weights_once(s); }, [&] { sink += per_angle_d01gaf(s); }, false);
    const double whole = bench::cost([&] { sink += wilsh_call(tables); });
    rt::capture_stdout(nullptr);

    const bool agrees = difference <= agreement;
    const bool met = t.ratio <= goal && agrees;
    std::printf("wilsh_s smoothing benchmark: %d loss bins, %d grid angles, %ld fine r points (all bins)\n", n_bins,
                s.n_angles, s.fine_points);
    std::printf("  %s\n", bench::measure_name());
    std::printf("  per grid angle d01gaf (reference) : %s\n", bench::shown(t.g).c_str());
    std::printf("  weights once, a dot product each  : %s\n", bench::shown(t.f).c_str());
    std::printf("  largest relative difference %.2e (allowed %.0e): %s\n", difference, agreement,
                agrees ? "agree" : "DIFFER");
    std::printf("  ratio %5.3f (goal <= %.2f): %s   (checksum %.6e)\n", t.ratio, goal, met ? "met" : "MISSED", sink);
    std::printf("  one whole wilsh_s call with its table written: %s\n", bench::shown(whole).c_str());
    return met ? 0 : 1;
}
