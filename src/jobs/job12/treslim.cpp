#include "jobs/job12/treslim.hpp"

#include <cmath>
#include <numbers>

#include "model/records.hpp"
#include "physics/fourier.hpp"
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

cplx ftlim(const TreslimLoc& c, double t, bool imaginary)
{
    // One real argument for all four channels: the neutron scale also for
    // the two proton channels.
    const TransferChannels& tc = c.ch;
    const double x = -t * tc.bhomn / 2.0;
    cplx s {0.0, 0.0};
    for (int ch = 0; ch < n_transfer; ++ch) {
        if (tc.c1[ch] == 0.0) continue; // a switched-off channel adds nothing
        int status = physics::gn_auto;
        const cplx g = physics::gncmplx(tc.ej[ch], x, 1, c.accgn, status);
        if (status == physics::gn_refused) generating_function_failed(imaginary, ch, tc.ej[ch], x, g);
        s += tc.c1[ch] * g * std::polar(1.0, -t * tc.q[ch]);
    }
    const double resolution = -0.5 * c.sigma * c.sigma * t * t;
    s -= c.strength - resolution;
    // The loss distribution and the step without losses; neither counts
    // where its exponent is below the floor.  |exp(S)| <= exp(resolution),
    // so beyond the floor of the Gaussian both are 0.
    cplx f {0.0, 0.0};
    if (s.real() >= exponent_floor) {
        f = std::exp(s);
        for (int j = 0; j < c.n; ++j) f *= std::pow(cplx(1.0, -t * c.e[j]), -c.p[j]);
    }
    const double f0 = resolution >= exponent_floor ? std::exp(resolution) : 0.0;
    return cplx(0.0, -1.0) * (f - f0) / cplx(t, -c.epsilon);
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
    int fourier = physics::fourier_done;
    double losses = 0.0;
    physics::fourier_s(
        losses, [&c](double t) { return ftlimrere(c, t); }, [&c](double t) { return ftlimreim(c, t); }, elim, acc,
        fourier);
    if (fourier != physics::fourier_done) {
        probability = 0.0;
        status = treslim_failed;
        return;
    }
    probability = gaussian_tail + losses;
    status = treslim_ok;
}

} // namespace jobs
