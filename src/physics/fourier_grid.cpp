#include "physics/fourier_grid.hpp"

#include "physics/fourier.hpp"

namespace physics {

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr int resync_steps = 64; // the rotation is taken afresh from sincos this often

} // namespace

FourierPlan fourier_plan(double delta, const DensitySupport& sup)
{
    FourierPlan plan;
    if (!(delta > 0.0) || !std::isfinite(delta) || !sup.found) return plan;
    const double length = sup.hi - sup.lo;
    const double margin = std::max(4.0 * delta, 0.1 * length);
    const double period = length + 2.0 * margin;
    const double h = two_pi / period;
    const double samples = std::ceil(fourier_grid_tail / delta / h);
    if (!(samples <= fourier_grid_max_samples)) return plan;
    plan.h = h;
    plan.n = static_cast<int>(samples);
    plan.alias_lo = sup.hi - period;
    plan.alias_hi = sup.lo + period;
    plan.ok = true;
    return plan;
}

double SampledFourier::density(double e) const
{
    const double a = -e * h_;
    const std::complex<double> step = std::polar(1.0, a);
    std::complex<double> z = 1.0;
    double sum = 0.5 * g_[0].real();
    for (int k = 1; k <= n_; ++k) {
        z = k % resync_steps == 1 ? std::polar(1.0, a * k) : z * step;
        const std::complex<double> gk = g_[static_cast<std::size_t>(k)];
        sum += gk.real() * z.real() - gk.imag() * z.imag();
    }
    return sum * h_ * fourier_inv_pi;
}

double SampledFourier::mean(double lo, double hi) const
{
    const double c = 0.5 * (lo + hi), w = 0.5 * (hi - lo);
    const double a = -c * h_, b = w * h_;
    const std::complex<double> step = std::polar(1.0, a), box_step = std::polar(1.0, b);
    std::complex<double> z = 1.0, zb = 1.0;
    double sum = 0.5 * g_[0].real();
    for (int k = 1; k <= n_; ++k) {
        const bool resync = k % resync_steps == 1;
        z = resync ? std::polar(1.0, a * k) : z * step;
        zb = resync ? std::polar(1.0, b * k) : zb * box_step;
        const std::complex<double> gk = g_[static_cast<std::size_t>(k)];
        const double box = zb.imag() / (b * k); // sin(k h w)/(k h w)
        sum += (gk.real() * z.real() - gk.imag() * z.imag()) * box;
    }
    return sum * h_ * fourier_inv_pi;
}

} // namespace physics
