#include "jobs/job12/treslim.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/fourier.hpp"
#include "physics/fourier_grid.hpp"
#include "physics/genfun.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace jobs {

namespace {

using cplx = std::complex<double>;

constexpr double exponent_floor = -60.0; // Re S(t) below this: F(t) = 0
constexpr int low_lying = 1;             // kind of the collective modes kept

// The lines of a generating function that cannot be evaluated, by integrand
// and channel (ns, np, ps, pp).
constexpr const char* gn_failure[2][4] = {
    {"Error in ftlimrere: ejns,xim,gnns=", " Error in ftlimrere: ejnp,xim,gnnp=",
     " Error in ftlimrere: ejps,xim,gnps=", " Error in ftlimrere: ejpp,xim,gnpp="},
    {" Error in ftlimreim: ejns,xim,gnns=", " Error in ftlimreim: ejnp,xim,gnnp=",
     " Error inn ftlimreim: ejps,xim,gnps=", " Error in ftlimreim: ejpp,xim,gnpp="},
};

[[noreturn]] void generating_function_failed(bool imaginary, int channel, double j, double x, cplx g)
{
    rt::write_free(rt::unit_stdout, {gn_failure[imaginary ? 1 : 0][channel], j, x, g.real(), g.imag()});
    rt::stop(rt::exit_failed);
}

} // namespace

TreslimLoc treslim_context(double sigma, double acc)
{
    const auto& rec = model::rec;
    TreslimLoc c;
    c.accgn = acc / 1000.0;
    c.sigma = sigma;
    c.epsilon = acc;
    // The low-lying states in the order projectile 2+, 3-, target 2+, 3-.
    for (int nucleus = 1; nucleus <= model::n_nuclei; ++nucleus) {
        for (int lambda = 2; lambda <= 3; ++lambda) {
            const double phonons = rec.f0in.f0in(nucleus, lambda, low_lying);
            if (phonons <= acc) continue;
            c.p[c.n] = phonons;
            c.e[c.n] = rec.ebe23.e23(nucleus, lambda, low_lying);
            ++c.n;
        }
    }
    c.ch = transfer_channel_snapshot();
    const auto& f = c.ch.f0;
    c.strength = f[tr_ns] + f[tr_np] + f[tr_ps] + f[tr_pp];
    return c;
}

namespace {

// G(t) - G_0(t) at t = a + i y (y >= 0: on a line above the real axis).
cplx ftlim_at(const TreslimLoc& c, double a, double y, bool imaginary)
{
    // One argument for all four channels: the neutron scale also for the
    // two proton channels.
    const TransferChannels& tc = c.ch;
    const double x = -a * tc.bhomn / 2.0;
    const double shift = y * tc.bhomn / 2.0;
    cplx s {0.0, 0.0};
    for (int ch = 0; ch < n_transfer; ++ch) {
        if (tc.c1[ch] == 0.0) continue; // a switched-off channel adds nothing
        int status = physics::gn_auto;
        const double j = tc.ej[ch] + shift;
        const cplx g = physics::gncmplx(j, x, 1, c.accgn, status);
        if (status == physics::gn_refused) generating_function_failed(imaginary, ch, j, x, g);
        s += tc.c1[ch] * g * std::polar(std::exp(y * tc.q[ch]), -a * tc.q[ch]);
    }
    const cplx resolution {-0.5 * c.sigma * c.sigma * a * a + 0.5 * c.sigma * c.sigma * y * y,
                           -c.sigma * c.sigma * a * y};
    s += resolution - c.strength;
    // The loss distribution and the step without losses; neither counts
    // where its exponent is below the floor.  |exp(S)| <= exp(Re resolution)
    // on the real axis, so beyond the floor of the Gaussian both are 0.
    cplx f {0.0, 0.0};
    if (s.real() >= exponent_floor) {
        f = std::exp(s);
        for (int j = 0; j < c.n; ++j) f *= std::pow(cplx(1.0 + y * c.e[j], -a * c.e[j]), -c.p[j]);
    }
    const cplx f0 = resolution.real() >= exponent_floor ? std::polar(std::exp(resolution.real()), resolution.imag())
                                                        : cplx(0.0, 0.0);
    return cplx(0.0, -1.0) * (f - f0) / cplx(a, y - c.epsilon);
}

} // namespace

cplx ftlim(const TreslimLoc& c, double t, bool imaginary) { return ftlim_at(c, t, 0.0, imaginary); }

namespace {

// ---- the sampled inversion ----------------------------------------------------------

constexpr double no_bound = std::numeric_limits<double>::infinity();
constexpr double g_bound_accuracy = 1e-10; // of the real g_1 of the bounds
constexpr double g_argument_min = -8.5;    // real g_1 is refused below -sqrt(75): no bound from such s

// True when every rate of the model is a non-negative number, so that the
// losses form a positive measure and its Chernoff bound holds.
bool positive_model(const TreslimLoc& c)
{
    for (int ch = 0; ch < n_transfer; ++ch)
        if (!(c.ch.c1[ch] >= 0.0) || !std::isfinite(c.ch.ej[ch]) || !std::isfinite(c.ch.q[ch])) return false;
    for (int j = 0; j < c.n; ++j)
        if (!(c.p[j] >= 0.0) || !(c.e[j] >= 0.0)) return false;
    return std::isfinite(c.strength) && std::isfinite(c.ch.bhomn) && c.sigma > 0.0 && std::isfinite(c.sigma);
}

// The transfer events' part of log M(s): sum c1 g_1(J - s hbar omega B/2)
// exp(-s Q), the exponent of the transfer sum at t = -i s; +infinity where a
// g_1 is out of the real service's range.
double transfer_exponent(const TreslimLoc& c, double s)
{
    double sum = 0.0;
    for (int ch = 0; ch < n_transfer; ++ch) {
        if (c.ch.c1[ch] == 0.0) continue;
        const double x = c.ch.ej[ch] - 0.5 * s * c.ch.bhomn;
        if (!(x > g_argument_min)) return no_bound;
        physics::GnArray g {};
        int status = physics::gn_auto;
        physics::gn_s(x, 1, g, g_bound_accuracy, status);
        if (status == physics::gn_refused || !std::isfinite(g[1])) return no_bound;
        sum += c.ch.c1[ch] * g[1] * std::exp(-s * c.ch.q[ch]);
    }
    return sum;
}

// log M(s) = log F(-i s) of the losses with the resolution, the transfer
// part given; +infinity where M(s) is not finite or not known.
double log_m(const TreslimLoc& c, double s, double transfer)
{
    double sum = transfer + 0.5 * c.sigma * c.sigma * s * s - c.strength;
    for (int j = 0; j < c.n; ++j) {
        const double base = 1.0 - s * c.e[j];
        if (!(base > 0.0)) return no_bound;
        sum -= c.p[j] * std::log(base);
    }
    return sum;
}

double log_m(const TreslimLoc& c, double s) { return log_m(c, s, transfer_exponent(c, s)); }

// log of the largest |G - G_0| exp(E_lim y) on the line Im t = y, up to the
// factor 1/|t|: exp(E_lim y) max(M(-y), exp(sigma^2 y^2/2)), the transfer
// part of log M(-y) given.
double log_size(const TreslimLoc& c, double elim, double y, double transfer)
{
    return elim * y + std::max(log_m(c, -y, transfer), 0.5 * c.sigma * c.sigma * y * y);
}

// The support of the losses' density and of the Gaussian of the resolution
// together, each tilted by exp(-y E), where their densities are below tol.
physics::DensitySupport support(const TreslimLoc& c, double y, double tol)
{
    physics::DensitySupport losses =
        physics::chernoff_support([&c, y](double s) { return log_m(c, s - y); }, c.sigma, tol);
    const physics::DensitySupport peak = physics::chernoff_support(
        [&c, y](double s) { return 0.5 * c.sigma * c.sigma * (s - y) * (s - y); }, c.sigma, tol);
    if (!losses.found || !peak.found) return {};
    losses.lo = std::min(losses.lo, peak.lo);
    losses.hi = std::max(losses.hi, peak.hi);
    return losses;
}

// H(i epsilon) = F(i epsilon) - exp(sigma^2 epsilon^2/2): the weight of the
// losses less that of the Gaussian, each loss E weighed by exp(-epsilon E),
// from the same generating functions as the integrand (at the real
// argument J + epsilon hbar omega B/2).
double shifted_weight(const TreslimLoc& c)
{
    const TransferChannels& tc = c.ch;
    const double eps = c.epsilon;
    double exponent = -c.strength;
    for (int ch = 0; ch < n_transfer; ++ch) {
        if (tc.c1[ch] == 0.0) continue;
        int status = physics::gn_auto;
        const double j = tc.ej[ch] + 0.5 * eps * tc.bhomn;
        const cplx g = physics::gncmplx(j, 0.0, 1, c.accgn, status);
        if (status == physics::gn_refused) generating_function_failed(false, ch, j, 0.0, g);
        exponent += tc.c1[ch] * g.real() * std::exp(eps * tc.q[ch]);
    }
    for (int j = 0; j < c.n; ++j) exponent -= c.p[j] * std::log1p(eps * c.e[j]);
    return std::exp(0.5 * c.sigma * c.sigma * eps * eps) * std::expm1(exponent);
}

} // namespace

TreslimPlan treslim_plan(const TreslimLoc& c, double elim)
{
    TreslimPlan plan;
    if (!positive_model(c) || !std::isfinite(elim)) return plan;
    // The steepest tilt of the ladder whose samples stay within the growth
    // allowed, and whose transfer exponent stays within its value on the
    // real axis (the generating functions' own errors grow with it).
    const double max_log_size = std::log(treslim_max_growth);
    const double max_transfer = transfer_exponent(c, 0.0);
    double y = 0.0;
    double size = 0.0; // log_size at y
    for (double trial = treslim_first_tilt; trial <= treslim_max_tilt; trial *= treslim_tilt_ratio) {
        const double transfer = transfer_exponent(c, -trial);
        const double trial_size = log_size(c, elim, trial, transfer);
        if (!(transfer <= max_transfer) || !(trial_size <= max_log_size)) break;
        y = trial;
        size = trial_size;
    }
    const physics::DensitySupport sup = support(c, y, treslim_support_tol * std::exp(-y * elim));
    if (!sup.found) return plan;
    // Period: the aliases elim +- W beyond the support, with a margin.
    const double period = std::max(sup.hi - elim, elim - sup.lo) + treslim_margin * c.sigma;
    const double h = physics::math::two_pi / period;
    // Reach: the samples' Gaussian factor down by fourier_grid_tail^2/2 in
    // the exponent below their largest size.
    const double exponent = 0.5 * physics::fourier_grid_tail * physics::fourier_grid_tail +
                            std::max(size, 0.0);
    const double samples = std::ceil(std::sqrt(2.0 * exponent) / c.sigma / h);
    if (!(samples <= treslim_max_samples)) return plan;
    plan.tilt = y;
    plan.h = h;
    plan.n = static_cast<int>(samples);
    plan.ok = true;
    return plan;
}

bool treslim_sampled(const TreslimLoc& c, double elim, const TreslimPlan& plan, double& losses)
{
    if (!plan.ok) return false;
    const double y = plan.tilt;
    const double h = plan.h;
    // The midpoint sum over t_k = (k + 1/2) h + i y, k = 0 .. n, of
    // Re[(G - G_0)(t) exp(-i E_lim t)].
    const double growth = std::exp(elim * y);
    double sum = 0.0;
    double last = 0.0;
    for (int k = 0; k <= plan.n; ++k) {
        const double a = (k + 0.5) * h;
        const cplx g = ftlim_at(c, a, y, false) * growth;
        sum += g.real() * std::cos(elim * a) + g.imag() * std::sin(elim * a);
        if (k >= plan.n - 1) last = std::max(last, std::abs(g));
    }
    if (!(last <= treslim_tail_max)) return false;
    // The pole at i epsilon: its residue where the line passed above it,
    // and the aliases elim - m W (m = 1, 2, ...) below all losses, where
    // the inversion of G - G_0 is H(i epsilon) exp(epsilon (elim - m W)).
    const double pole = shifted_weight(c) * std::exp(c.epsilon * elim);
    const double period = physics::math::two_pi / h;
    const double q = std::exp(-period * std::fabs(y - c.epsilon));
    const double held = y > c.epsilon ? 1.0 / (1.0 + q) : q / (1.0 + q);
    losses = sum * h * physics::fourier_inv_pi + pole * held;
    return true;
}

bool treslim_adaptive(const TreslimLoc& c, double elim, double acc, double& losses)
{
    int fourier = physics::fourier_done;
    physics::fourier_s(
        losses, [&c](double t) { return ftlimrere(c, t); }, [&c](double t) { return ftlimreim(c, t); }, elim, acc,
        fourier);
    return fourier == physics::fourier_done;
}

void treslim_s(double sigma, double elim, double acc, double& probability, int& status)
{
    const TreslimLoc c = treslim_context(sigma, acc);
    // The step at elim smeared by the resolution alone: all of an elastic
    // trajectory, and the peak of every other one.
    const double gaussian_tail = physics::ierfc(0, elim / (std::numbers::sqrt2 * sigma)) / 2.0;
    if (std::fabs(1.0 - model::rec.ex.pel) < acc) {
        probability = gaussian_tail;
        status = treslim_ok;
        return;
    }
    double losses = 0.0;
    if (!treslim_sampled(c, elim, treslim_plan(c, elim), losses) && !treslim_adaptive(c, elim, acc, losses)) {
        probability = 0.0;
        status = treslim_failed;
        return;
    }
    probability = gaussian_tail + losses;
    status = treslim_ok;
}

} // namespace jobs
