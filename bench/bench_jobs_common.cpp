// Cost of the two pieces every job-type routine adds to a trajectory
// (16O + 208Pb, E_cm 90 MeV):
//   - the angle with delayed energy loss, `scatangleavx_s`, against the
//     deflection angle `scatangle_s` of the same peripheral l = 60: three
//     integrations (incoming branch, circle, outgoing branch) and two turning
//     point searches against one contour integration and one search, at a
//     tolerance of the accuracy rather than a hundredth of it; goal within
//     3 times, for the typical losses of a trajectory and without losses
//     (for information also at the tolerance of scatangle_s, the accuracy
//     divided by 100);
//   - the trajectory weight at an r step (the nuclear potential and its
//     derivative at r) against one turning-point search `turnp_s` of the
//     same trajectory; goal: the weight costs at most a tenth of it.
// Both compare back-to-back pairs and report the median ratio.

#include <cmath>
#include <cstdio>

#include "bench_constants.hpp"
#include "bench_timing.hpp"
#include "jobs/common/scatangleavx.hpp"
#include "jobs/common/trajweight.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"

namespace {

constexpr double l_bench = 60.0;
constexpr double angle_goal = 3.0;  // scatangleavx_s / scatangle_s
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

int main()
{
    bench::constants_16o_208pb(90.0);
    auto& rec = model::rec;
    rec.scatang = {0.5, 1.0}; // the dialogue's defaults: delw, w0

    // The angles.
    const Losses none {0.0, 0.0, 0.0, 0.0};
    const Losses typical {-8.0, -4.0, 0.5, 0.2}; // a deep-inelastic trajectory near the grazing l
    bool met = true;
    for (const auto& [name, c] : {std::pair {"without losses", none}, std::pair {"typical losses", typical}}) {
        const bench::PairTiming t =
            bench::median_ratio(angle_pairs, bench::repeated(angles_per_timing, [c] { delayed_loss_angle(c); }),
                                bench::repeated(angles_per_timing, entrance_angle));
        const bool ok = t.ratio <= angle_goal;
        met = met && ok;
        std::printf("scatangleavx_s, l = 60, %-15s %8.2f us   scatangle_s %8.2f us   "
                    "median ratio %5.2f (goal <= %.0f: %s)\n",
                    name, t.best_f / angles_per_timing * 1e6, t.best_g / angles_per_timing * 1e6, t.ratio, angle_goal,
                    ok ? "met" : "NOT met");
    }

    {
        // For information: the same integrations at the tolerance of scatangle_s.
        const double accur = rec.vdr.accur;
        const bench::PairTiming t = bench::median_ratio(
            angle_pairs,
            bench::repeated(angles_per_timing,
                            [&] {
                                rec.vdr.accur = accur / 100.0;
                                delayed_loss_angle(typical);
                                rec.vdr.accur = accur;
                            }),
            bench::repeated(angles_per_timing, entrance_angle));
        std::printf("  the same at accuracy/100        %8.2f us   scatangle_s %8.2f us   "
                    "median ratio %5.2f (information)\n",
                    t.best_f / angles_per_timing * 1e6, t.best_g / angles_per_timing * 1e6, t.ratio);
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
    const bench::PairTiming t =
        bench::median_ratio(weight_pairs, bench::repeated(weights_per_timing, weigh),
                            bench::repeated(weights_per_timing, search));
    const bool ok = t.ratio <= weight_goal;
    met = met && ok;
    std::printf("trajweight at an r step          %8.3f us   turnp_s     %8.2f us   "
                "median ratio %5.3f (goal <= %.1f: %s)\n",
                t.best_f / weights_per_timing * 1e6, t.best_g / weights_per_timing * 1e6, t.ratio, weight_goal,
                ok ? "met" : "NOT met");
    std::printf("(checksum %g)\n", sink);
    return met ? 0 : 1;
}
