#include "jobs/common/trajweight.hpp"

#include <cmath>

#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "reaction/transm.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

// Every this many r steps the Simpson panels end and the r step doubles.
constexpr int panels_per_step = 10;

// The partial waves of the first strip below its trajectory's l: their
// weight, and their capture with each wave's own capture probability.
struct WavesBelow {
    double weight {0.0};   // [mb]
    double captured {0.0}; // [mb]
};

// The partial waves from the disc's edge l_e (a whole number) up to below
// the first trajectory's l into b; false when a capture probability cannot
// be computed (after its line).
bool waves_below(double edge, double l, double k, WavesBelow& b)
{
    for (double wave_l = std::round(edge); wave_l < l; wave_l += 1.0) {
        double p = 0.0;
        if (!wave_capture_probability(wave_l, p)) return false;
        const double wave = partial_waves(wave_l, wave_l, k);
        b.weight += wave;
        b.captured += capture_share(wave, reaction::not_captured(p));
    }
    return true;
}

} // namespace

double partial_waves(double l_from, double l_to, double k)
{
    return 10.0 * model::rec.constant.pi * ((l_to + 1.0) * (l_to + 1.0) - l_from * l_from) / (k * k);
}

double strip_weight(double l_prev, double l, double k)
{
    return 20.0 * model::rec.constant.pi * l * (l - l_prev) / (k * k);
}

double l_step_weight(double l_prev, double l, double k, double acc)
{
    const double w = strip_weight(l_prev, l, k);
    return l_prev < acc ? w / 2.0 : w;
}

double capture_share(double weight, double ppscat) { return (1.0 - ppscat) * weight; }

bool wave_capture_probability(double l, double& p)
{
    double shift = 0.0;
    const double acc = reaction::capped_capture_accuracy(model::rec.vdr.accur);
    if (reaction::capture_probability(l, acc, p, shift) == reaction::transm_ok) return true;
    rt::write_free(model::unit_terminal, {" Error in transm for l = al"});
    return false;
}

double full_capture_edge()
{
    const auto& rec = model::rec;
    return rec.leg.wavek * std::sqrt(rec.leg.full_capture() / (10.0 * rec.constant.pi));
}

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
    const double k = leg.wavek;
    const double l = leg.al;
    const bool first = leg.istep == 1;
    if (first) w.alpr = full_capture_edge();
    // The first trajectory stands for the partial waves from the edge l_e of
    // the full-capture disc, which holds the waves below it (l_e = 0 without
    // one), to its own l.  Its capture takes each of those below its l at the
    // wave's own capture probability: the probability falls across the strip
    // (from 1 to 0 within it for light systems), and the trajectory's alone
    // for the whole strip would make its capture hang on where the scan put
    // l_e (10B + 10B at 22 MeV: 180 mb in place of 560).
    const double strip = first ? partial_waves(w.alpr, l, k) : strip_weight(w.alpr, l, k);
    WavesBelow below;
    if (first && !waves_below(w.alpr, l, k, below)) return trajweight_failed;

    w.s_of_r = 0.0;
    if (leg.irstep == 0) {
        w.factor = first ? strip : l_step_weight(w.alpr, l, k, rec.vdr.accur);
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
    rec.leg2.sigcapt += capture_share(w.factor - below.weight, leg.ppscat) + below.captured;
    return trajweight_ok;
}

void weigh_captured_whole(Trajweight& w)
{
    auto& rec = model::rec;
    const double l = rec.leg.al;
    rec.leg2.sigcapt += capture_share(l_step_weight(w.alpr, l, rec.leg.wavek, rec.vdr.accur), 0.0);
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
