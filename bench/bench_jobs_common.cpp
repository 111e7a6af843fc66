// Cost of the two pieces every job-type routine adds to a trajectory
// (16O + 208Pb, E_cm 90 MeV):
//   - the angle with delayed energy loss, `scatangleavx_s`, of a peripheral
//     l = 60: three integrations (incoming branch, circle, outgoing branch)
//     and two turning point searches, at a tolerance of the accuracy.  Goal:
//     within 3 times one deflection angle by the contour integration of
//     scatangle_s (one contour integration and one search at a hundredth of
//     the accuracy), for the typical losses of a trajectory and without
//     losses.  That contour integration is a fixed yardstick: scatangle_s
//     now takes most angles by a direct quadrature on the real axis, some 17
//     times cheaper, and against it the ratio would say nothing about
//     scatangleavx_s; the contour's cost is held in units of std::exp, as
//     measured with the program of 1cf6310's parent (the last with the
//     contour for every angle), 29 000 std::exp calls of the sweep below.
//     Printed for information: the ratio to scatangle_s as it is, and the
//     same integrations at a hundredth of the accuracy;
//   - the trajectory weight at an r step (the nuclear potential and its
//     derivative at r) against one turning-point search `turnp_s` of the
//     same trajectory; goal: the weight costs at most a tenth of it.
// Counted by callgrind (bench_count.hpp), each piece once after a first
// run; without valgrind, back-to-back pairs by processor time, the median
// ratio.
#include <cmath>
#include <cstdio>

#include "bench_constants.hpp"
#include "bench_count.hpp"
#include "jobs/common/scatangleavx.hpp"
#include "jobs/common/trajweight.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"

namespace {

constexpr double l_bench = 60.0;
constexpr double angle_goal = 3.0;       // scatangleavx_s / the contour integration of scatangle_s
constexpr double contour_at_c569c87 = 1271407.0; // that contour integration [instructions]
constexpr double contour_exps = 29000.0;          // the same in std::exp calls, timed
constexpr double weight_goal = 0.1; // trajweight / turnp_s
constexpr int angle_pairs = 41;
constexpr int angles_per_timing = 50;
constexpr int weight_pairs = 41;
constexpr int weights_per_timing = 2000;

double sink = 0.0; // keeps the results alive

// One angle of each kind.
void entrance_angle()
{
    double aux = 0.0, theta = 0.0, dphi = 0.0;
    int s = physics::constants_current;
    physics::scatangle_s(l_bench, aux, theta, dphi, s);
    sink += theta;
}

struct Losses {
    double de, dl, da, dz;
};

void delayed_loss_angle(const Losses& c)
{
    double phi = 0.0, dphi = 0.0, rturn2 = 0.0, w0 = model::rec.scatang.w0;
    int s = 0;
    jobs::scatangleavx_s(l_bench, phi, dphi, rturn2, c.de, c.dl, c.da, c.dz, w0, model::rec.scatang.delw, s);
    sink += phi;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    bench::constants_16o_208pb(90.0);
    auto& rec = model::rec;
    rec.scatang = {0.5, 1.0}; // the dialogue's defaults: delw, w0

    // The angles.
    const Losses none {0.0, 0.0, 0.0, 0.0};
    const Losses typical {-8.0, -4.0, 0.5, 0.2}; // a deep-inelastic trajectory near the grazing l
    bool met = true;
    // The yardstick: the contour integration, counted at c569c87, or as so
    // many std::exp calls of this sweep where timed.
    const double contour =
        bench::counting() ? contour_at_c569c87
                          : contour_exps * bench::cost_per_call([](double x) { return std::exp(-x); }, sink,
                                                                 {1000, 4000, 5, 2.0, 22.0});
    std::printf("%s\n", bench::measure_name());
    for (const auto& [name, c] : {std::pair {"without losses", none}, std::pair {"typical losses", typical}}) {
        const bench::Compared t = bench::compare(angle_pairs, bench::repeated(angles_per_timing, [c] { delayed_loss_angle(c); }),
                                                 bench::repeated(angles_per_timing, entrance_angle));
        const double angle = t.f / angles_per_timing;
        const double against_contour = angle / contour;
        const bool ok = against_contour <= angle_goal;
        met = met && ok;
        std::printf("scatangleavx_s, l = 60, %-15s %s   over the contour integration %6.3f (goal <= %.0f: %s)\n", name,
                    bench::shown(angle).c_str(), against_contour, angle_goal, ok ? "met" : "NOT met");
        std::printf("  (information: scatangle_s as it is now %s, ratio %5.2f)\n",
                    bench::shown(t.g / angles_per_timing).c_str(), t.ratio);
    }

    {
        // For information: the same integrations at the tolerance of scatangle_s.
        const double accur = rec.vdr.accur;
        const bench::Compared t = bench::compare(
            angle_pairs,
            bench::repeated(angles_per_timing,
                            [&] {
                                rec.vdr.accur = accur / 100.0;
                                delayed_loss_angle(typical);
                                rec.vdr.accur = accur;
                            }),
            bench::repeated(angles_per_timing, entrance_angle));
        std::printf("  the same at accuracy/100        %s   scatangle_s %s   ratio %5.2f (information)\n",
                    bench::shown(t.f / angles_per_timing).c_str(), bench::shown(t.g / angles_per_timing).c_str(),
                    t.ratio);
    }

    // The weight at an r step against one turning-point search.
    double rin = 0, rinside = 0, rout = 0, ebar = 0, emin = 0;
    auto search = [&] {
        int s = physics::constants_current;
        physics::turnp_s(l_bench, rin, rinside, rout, ebar, emin, s);
        sink += rout;
    };
    search();
    auto& leg = rec.leg;
    leg.wavek = std::sqrt(2.0 * rec.ecm.ecm / physics::centrifugal_coefficient());
    leg.al = l_bench;
    leg.r = rout;
    leg.ppscat = 1.0;
    leg.istep = 40;
    jobs::Trajweight w;
    auto weigh = [&] {
        leg.irstep = 2; // a later r step: no constants recomputed, no doubling
        leg.delr = 0.2;
        jobs::trajweight(w);
        sink += w.factor;
    };
    const bench::Compared t = bench::compare(weight_pairs, bench::repeated(weights_per_timing, weigh),
                                             bench::repeated(weights_per_timing, search));
    const bool ok = t.ratio <= weight_goal;
    met = met && ok;
    std::printf("trajweight at an r step          %s   turnp_s %s   ratio %5.3f (goal <= %.1f: %s)\n",
                bench::shown(t.f / weights_per_timing).c_str(), bench::shown(t.g / weights_per_timing).c_str(), t.ratio,
                weight_goal, ok ? "met" : "NOT met");
    std::printf("(checksum %g)\n", sink);
    return met ? 0 : 1;
}
