#include "jobs/distributions/gridinversion.hpp"

#include <cmath>
#include <limits>

#include "physics/genfun.hpp"

namespace jobs {

namespace {

constexpr double no_bound = std::numeric_limits<double>::infinity();
constexpr double g_accuracy = 1e-10; // of the real g_1 of the bounds
constexpr double g_argument_min = -8.5; // real g_1 is refused below -sqrt(75): no bound from such s

// The phonon lines' part of log M(s): sum f (exp(s e + s^2 sig^2/2) - 1) +
// (sum f - f0tot).
double phonon_log_m(const PhononLines& ph, double f0tot, double s)
{
    double sum = -f0tot;
    for (int k = 0; k < ph.n; ++k) {
        const PhononLine& l = ph.line[k];
        sum += l.f * std::exp(s * l.e + 0.5 * (s * l.sig) * (s * l.sig));
    }
    return sum;
}

// c1 g_1(J - s hbar omega B/2) exp(-s Q) of channel c (Q only in the
// kinetic-energy loss); +infinity where g_1 is out of the real service's
// range.
double channel_m(const ChannelLoc& ch, int c, double s, bool shifted)
{
    const double b = c < tr_ps ? ch.bhomn : ch.bhomp;
    const double x = ch.ej[c] - 0.5 * s * b;
    if (!(x > g_argument_min)) return no_bound;
    physics::GnArray g {};
    int status = physics::gn_auto;
    physics::gn_s(x, 1, g, g_accuracy, status);
    if (status == physics::gn_refused || !std::isfinite(g[1])) return no_bound;
    return ch.c1[c] * g[1] * (shifted ? std::exp(-s * ch.q[c]) : 1.0);
}

// True when every rate of the model is a non-negative number: the measure
// is positive and its bound holds.
bool positive_model(const ChannelLoc& ch, const PhononLines& ph)
{
    for (int c = 0; c < n_transfer; ++c)
        if (!(ch.c1[c] >= 0.0) || !std::isfinite(ch.ej[c])) return false;
    for (int k = 0; k < ph.n; ++k)
        if (!(ph.line[k].f >= 0.0)) return false;
    return std::isfinite(ch.f0sum);
}

} // namespace

physics::DensitySupport loss_support(LossForm form, const ChannelLoc& ch, const PhononLines& ph, double f0tot,
                                     double delta, double tol, double norm)
{
    if (!positive_model(ch, ph) || !(norm > 0.0)) return {};
    // Only the events' part of the rates was uncapped at t = 0: exp(-F_0)
    // with the uncapped sum keeps the norm of the whole measure at most 1.
    const auto log_m = [&](double s) {
        double sum = phonon_log_m(ph, f0tot, s) - ch.f0sum + 0.5 * delta * delta * s * s - std::log(norm);
        for (int c = 0; c < n_transfer; ++c) {
            if (ch.c1[c] == 0.0) continue;
            // A fragment's share: no more than the whole event above, no
            // less than nothing below.
            if (form == LossForm::fragment && s < 0.0) {
                sum += channel_m(ch, c, 0.0, false);
                continue;
            }
            sum += channel_m(ch, c, s, form == LossForm::kinetic);
        }
        return sum;
    };
    return physics::chernoff_support(log_m, delta, tol);
}

physics::DensitySupport approximate_support(const EdisAppLoc& loc, double tol)
{
    if (!(loc.p0 >= 0.0 && loc.p0 <= 1.0)) return {};
    if (loc.law == TransferLaw::gamma && !(loc.pn > 0.0)) return {};
    for (int k = 0; k < loc.ph.n; ++k)
        if (!(loc.ph.line[k].f >= 0.0)) return {};
    const auto log_m = [&](double s) {
        double transfer = 1.0;
        if (loc.law == TransferLaw::gamma) {
            const double base = 1.0 - loc.gscale * s;
            if (!(base > 0.0)) return no_bound;
            transfer = loc.p0 + (1.0 - loc.p0) * std::pow(base, -loc.pn);
        } else if (loc.law == TransferLaw::sharp) {
            transfer = loc.p0 + (1.0 - loc.p0) * std::exp(s * loc.eavap);
        }
        // Without the events in which nothing happens the rest, renormalised,
        // lies below all events' bound divided by 1 - nothing.
        return std::log(transfer) + phonon_log_m(loc.ph, loc.f0tot, s) + 0.5 * loc.delta * loc.delta * s * s -
               std::log1p(-loc.nothing);
    };
    return physics::chernoff_support(log_m, loc.delta, tol);
}

GridInversion::GridInversion(DistInversion& base, double delta, const physics::DensitySupport& sup)
    : base_(base), plan_(physics::fourier_plan(delta, sup))
{
}

} // namespace jobs
