#include "physics/fourier_grid.hpp"

#include "physics/fourier.hpp"

namespace physics {

namespace {

constexpr int resync_steps = 64; // the rotation is taken afresh from sincos this often

} // namespace

FourierPlan fourier_plan(double delta, const DensitySupport& sup)
{
    FourierPlan plan;
    if (!(delta > 0.0) || !std::isfinite(delta) || !sup.found) return plan;
    const double length = sup.hi - sup.lo;
    const double margin = std::max(4.0 * delta, 0.1 * length);
    const double period = length + 2.0 * margin;
    const double h = math::two_pi / period;
    const double samples = std::ceil(fourier_grid_tail / delta / h);
    if (!(samples <= fourier_grid_max_samples)) return plan;
    plan.h = h;
    plan.n = static_cast<int>(samples);
    plan.alias_lo = sup.hi - period;
    plan.alias_hi = sup.lo + period;
    plan.ok = true;
    return plan;
}

namespace {

// h/pi times the sum over the samples g_k of Re(g_k e^{i k a}), g_0 at half
// weight, each term times weight(k, resync) (1 for a density, the box
// factor of a mean); the rotation e^{i k a} by steps, taken afresh every
// resync_steps.
template <class Samples, class Weight>
double rotated_sum(const Samples& g, int n, double h, double a, Weight&& weight)
{
    const std::complex<double> step = std::polar(1.0, a);
    std::complex<double> z = 1.0;
    double sum = 0.5 * g[0].re;
    for (int k = 1; k <= n; ++k) {
        const bool resync = k % resync_steps == 1;
        z = resync ? std::polar(1.0, a * k) : z * step;
        const auto& gk = g[static_cast<std::size_t>(k)];
        sum += (gk.re * z.real() - gk.im * z.imag()) * weight(k, resync);
    }
    return sum * h * fourier_inv_pi;
}

} // namespace

double SampledFourier::density(double e) const
{
    return rotated_sum(g_, n_, h_, -e * h_, [](int, bool) { return 1.0; });
}

double SampledFourier::mean(double lo, double hi) const
{
    const double c = 0.5 * (lo + hi), w = 0.5 * (hi - lo);
    const double b = w * h_;
    const std::complex<double> box_step = std::polar(1.0, b);
    std::complex<double> zb = 1.0;
    return rotated_sum(g_, n_, h_, -c * h_, [&](int k, bool resync) {
        zb = resync ? std::polar(1.0, b * k) : zb * box_step;
        return zb.imag() / (b * k); // sin(k h w)/(k h w)
    });
}

} // namespace physics
