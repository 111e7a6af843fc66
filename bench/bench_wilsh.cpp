// Speed of the Wilczynski table against the numerical work it cannot avoid.
//
// One table of the size job type 3 writes in its option 4: 40 trajectories,
// 100 loss bins, a deflection function that sweeps 130 degrees, runs that
// shorten with the loss.  The reference makes the same library calls on the
// same points: per bin the monotone interpolation of angle and cross
// section onto the same fine r grid (e01bef, e01bff twice each), and one
// d01gaf integral over that grid per grid angle, on tabulated values
// computed once per bin.  Both keep their storage outside the timed loop.
// What wilsh_s adds is the Gaussian integrand per angle, the TKE
// interpolation and writing the table.  Goal: within 1.5 times the bare
// calls (median of back-to-back pairs, alternating which goes first).
//
// Note: the reference makes one d01gaf call per grid angle on the same fine
// r grid of a bin, as wilsh_s does, though the rule is linear in the
// integrand and its weights, once per bin, would give the same sums by a
// dot product per angle: a reference with the same redundant work
// flatters.  It is to be reworked with the change of wilsh_s's smoothing to
// those weights (the reference then being the weights once per bin and the
// dot products).

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "bench_reaction.hpp"
#include "jobs/job3/wilsh.hpp"
#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/pchip.hpp"
#include "numlib/quadrature.hpp"
#include "runtime/io.hpp"

namespace {

constexpr double pi = std::numbers::pi;
constexpr int n_traj = 40;
constexpr int n_bins = 100;
constexpr double e_cm = 300.0; // MeV
constexpr int table_unit = 57;
constexpr int n_warm_up = 3;
constexpr int n_pairs = 21;
constexpr double goal = 1.5;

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

// The same library work on the same points, storage set once.
struct Bare {
    std::array<double, jobs::wilsh_trajectories> r {}, th {}, sig {}, d {};
    std::array<double, jobs::wilsh_fine_points> rf {}, thf {}, sigf {}, y {};
    long fine_points {0};
    long d01gaf_calls {0};
    int n_angles {0};
};

double bare_calls(const Tables& t, Bare& b)
{
    double sink = 0.0;
    b.fine_points = 0;
    b.d01gaf_calls = 0;
    for (int m = 1; m <= n_bins; ++m) {
        const int n = last_trajectory(m);
        for (int j = 0; j < n; ++j) {
            b.r[j] = t.rstep(j + 1);
            b.th[j] = t.theta_cm(m, j + 1);
            b.sig[j] = t.dsigr(m, j + 1);
        }
        int kk = 0;
        b.rf[kk++] = b.r[0];
        for (int j = 1; j < n; ++j) {
            const int mult = std::min(static_cast<int>(std::abs(b.th[j] - b.th[j - 1]) * 180.0 / pi + 1.0), 100);
            const double h = (b.r[j] - b.r[j - 1]) / mult;
            for (int s = 1; s < mult; ++s) b.rf[kk++] = b.r[j - 1] + s * h;
            b.rf[kk++] = b.r[j];
        }
        b.fine_points += kk;
        const std::span<const double> rr(b.r.data(), n), rf(b.rf.data(), kk);
        int ifail = nag::soft_silent;
        nag::e01bef(n, rr, b.th, b.d, ifail);
        nag::e01bff(n, rr, b.th, b.d, kk, rf, b.thf, ifail);
        nag::e01bef(n, rr, b.sig, b.d, ifail);
        nag::e01bff(n, rr, b.sig, b.d, kk, rf, b.sigf, ifail);
        for (int j = 0; j < kk; ++j) b.y[j] = std::abs(b.sigf[j]) * b.thf[j];
        for (int ii = 0; ii < b.n_angles; ++ii) {
            double ans = 0.0, er = 0.0;
            ifail = nag::soft_silent;
            nag::d01gaf(rf, b.y, kk, ans, er, ifail);
            sink += ans;
            ++b.d01gaf_calls;
        }
    }
    return sink;
}

double wilsh_call(Tables& t)
{
    int status = jobs::wilsh_cm;
    jobs::wilsh_s(t.theta_cm, t.theta_lab, t.dsigr, t.rstep, t.eloss, 6.0, 7.5, t.angtet, t.angdis, 0, table_unit,
                  1, n_bins, n_traj, status);
    rt::close(table_unit); // the table reaches its file inside the timing
    return status == jobs::wilsh_done ? t.angdis(1) : -1.0;
}

template <class F>
double ms(F&& f, double& sink)
{
    const auto t0 = std::chrono::steady_clock::now();
    sink += f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main()
{
    const bench::Scratch scratch("wilsh");
    model::rec.ecm.ecm = e_cm;
    model::rec.constant.pi = pi;
    model::rec.vdr.accur = 1e-4;
    std::string terminal;
    rt::capture_stdout(&terminal);

    static Tables tables;
    static Bare bare;
    fill(tables);
    double sink = wilsh_call(tables);

    // The grid angles from the table's header (the angles of this data are
    // all positive: no folding, one grid angle per column).
    std::FILE* f = std::fopen((scratch.path() / rt::default_file_name(table_unit)).c_str(), "r");
    double head[6] {};
    const bool read = f && std::fscanf(f, "%lf %lf %lf %lf %lf %lf", &head[0], &head[1], &head[2], &head[3],
                                       &head[4], &head[5]) == 6;
    if (f) std::fclose(f);
    if (!read || head[0] <= 0.0 || !terminal.empty()) {
        rt::capture_stdout(nullptr);
        std::printf("wilsh_s did not write the expected table:\n%s", terminal.c_str());
        return 1;
    }
    bare.n_angles = static_cast<int>(std::lround((head[1] - head[0]) / head[2])) + 1;

    for (int rep = 0; rep < n_warm_up; ++rep) {
        sink += wilsh_call(tables);
        sink += bare_calls(tables, bare);
    }
    std::vector<double> ratios;
    double best_wilsh = 1e300, best_bare = 1e300;
    for (int rep = 0; rep < n_pairs; ++rep) {
        double pair[2] {}; // [0] wilsh_s, [1] the bare calls
        for (const bool wilsh_first : {rep % 2 == 0, rep % 2 != 0}) {
            if (wilsh_first) {
                pair[0] = ms([&] { return wilsh_call(tables); }, sink);
            } else {
                pair[1] = ms([&] { return bare_calls(tables, bare); }, sink);
            }
        }
        best_wilsh = std::min(best_wilsh, pair[0]);
        best_bare = std::min(best_bare, pair[1]);
        ratios.push_back(pair[0] / pair[1]);
    }
    rt::capture_stdout(nullptr);
    std::nth_element(ratios.begin(), ratios.begin() + n_pairs / 2, ratios.end());
    const double ratio = ratios[n_pairs / 2];

    std::printf("wilsh_s benchmark: %d trajectories, %d loss bins, %d grid angles, %ld TKE rows\n", n_traj, n_bins,
                bare.n_angles, static_cast<long>((head[4] - head[3]) / head[5] + 1.001));
    std::printf("  fine r points (all bins) %ld, d01gaf calls %ld\n", bare.fine_points, bare.d01gaf_calls);
    std::printf("  bare e01bef/e01bff/d01gaf calls : %8.3f ms (best)\n", best_bare);
    std::printf("  wilsh_s with its table written  : %8.3f ms (best)\n", best_wilsh);
    std::printf("  median ratio of %d pairs %5.3f (goal <= %.1f): %s   (checksum %.6e)\n", n_pairs, ratio, goal,
                ratio <= goal ? "met" : "MISSED", sink);
    return ratio <= goal ? 0 : 1;
}
