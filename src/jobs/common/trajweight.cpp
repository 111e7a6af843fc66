#include "jobs/common/trajweight.hpp"

#include <algorithm>
#include <cmath>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"

namespace jobs {

namespace {

// l_prev of the first trajectory of an energy when there is no full-capture
// region (a negative value: no partial wave is captured whole).
constexpr double no_full_capture_edge = -1e-20; // [hbar]

// Every this many r steps the Simpson panels end and the r step doubles.
constexpr int panels_per_step = 10;

} // namespace

bool s_of_r(double r, int entry_status, double& s)
{
    const auto& rec = model::rec;
    const double e = rec.ecm.ecm;
    int su = entry_status;
    const double u = physics::unuc(r, su);
    int sd = physics::constants_current; // unuc has brought the constants up to date
    const double du = physics::dunuc(r, sd);
    s = 20.0 * rec.constant.pi * r * (e - physics::coulomb_strength() / (2.0 * r) - u - r * du / 2.0) / e;
    return su == physics::potential_ok && sd == physics::potential_ok;
}

bool cross_section_per_r(double& dsigdr)
{
    double s = 0.0;
    const bool ok = s_of_r(model::rec.leg.r, physics::constants_current, s);
    dsigdr = s / (2.0 * model::rec.constant.pi);
    return ok;
}

int trajweight(Trajweight& w)
{
    auto& rec = model::rec;
    auto& leg = rec.leg;
    const double pi = rec.constant.pi;
    const double k = leg.wavek;
    const double l = leg.al;
    const bool first = leg.istep == 1;
    if (first) w.alpr = leg.sig_merg < 0.0 ? no_full_capture_edge : k * std::sqrt(leg.sig_merg / (10.0 * pi));
    // The first trajectory stands for the partial waves from the edge l_e of
    // the full-capture disc, which holds the waves below it (l_e = 0 without
    // one), to its own l: (10 pi/k^2) sum (2l' + 1) = 10 pi ((l + 1)^2 - l_e^2)/k^2.
    const double edge = std::max(w.alpr, 0.0);
    const double strip = first ? 10.0 * pi * ((l + 1.0) * (l + 1.0) - edge * edge) / (k * k)
                               : 20.0 * pi * l * (l - w.alpr) / (k * k);

    w.s_of_r = 0.0;
    if (leg.irstep == 0) {
        w.factor = strip;
        // A later strip from an l below the accuracy: half of it.
        if (!first && w.alpr < rec.vdr.accur) w.factor /= 2.0;
    } else if (leg.irstep == 1) {
        // The first r step: the constants follow the radius shift of this
        // trajectory's l first.
        w.simp1 = leg.delr / 3.0;
        if (!s_of_r(leg.r, 0, w.s_of_r)) return trajweight_failed;
        w.factor = strip + w.simp1 * w.s_of_r;
    } else {
        const int m = leg.irstep - 1;
        if (m % panels_per_step == 0) {
            w.simp = leg.delr;
            leg.delr *= 2.0;
        } else {
            w.ifact = m % 2 != 0 ? 4 : 2;
            w.simp = leg.delr * w.ifact / 3.0;
        }
        if (!s_of_r(leg.r, physics::constants_current, w.s_of_r)) return trajweight_failed;
        w.factor = w.simp * w.s_of_r;
    }

    leg.sig_reac += (1.0 - rec.ex.pel) * w.factor * leg.ppscat;
    rec.leg2.sigcapt += (1.0 - leg.ppscat) * w.factor;
    return trajweight_ok;
}

void weigh_captured_whole(Trajweight& w)
{
    auto& rec = model::rec;
    const double k = rec.leg.wavek;
    const double l = rec.leg.al;
    rec.leg2.sigcapt += 20.0 * rec.constant.pi * l * (l - w.alpr) / (k * k);
    w.alpr = l;
}

void advance_counters(Trajweight& w)
{
    auto& leg = model::rec.leg;
    if (leg.irstep != 0) ++leg.irstep;
    ++leg.istep;
    w.alpr = leg.al;
}

} // namespace jobs
