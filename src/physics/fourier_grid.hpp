// Fourier inversion of one characteristic function at many energies at once:
// the samples of g(t) on a uniform grid of t, taken once, and one sum per
// energy.
//
// For a density p(E) with resolution, g(t) = int exp(i t x) p(x) dx carries
// the Gaussian factor exp(-delta^2 t^2/2) and g(-t) is the conjugate of
// g(t), so that (as physics::fourier_s computes it point by point)
//
//   p(E) = (1/pi) int_0^inf [Re g(t) cos(E t) + Im g(t) sin(E t)] dt.
//
// The trapezoidal rule of step h on t = k h, k = 0 .. n,
//
//   p_h(E) = (h/pi) [ Re g(0)/2 + sum_k Re( g(k h) exp(-i E k h) ) ],
//
// is by Poisson's summation formula the sum of p(E + m W) over all m with
// the period W = 2 pi/h, less the tail of the integral beyond n h.  So:
//   - the tail: n h = T where the Gaussian factor is below 1e-17 (with
//     room for a prefactor of the characteristic function), T = 8.84/delta;
//   - the aliases p(E + m W), m != 0: negligible when the density is
//     negligible outside an interval [lo, hi] (its support) and W exceeds
//     hi - lo; every energy in (hi - W, lo + W) is then alias-free.
// A support comes from a Chernoff bound (`chernoff_support`): for a positive
// measure mu whose density is p = G_delta * mu, G_delta the Gaussian of
// sigma delta, and every real s,
//
//   p(a) <= exp(-s a) M(s) / (sqrt(2 pi) delta),   M(s) = g(-i s),
//
// the moment generating function with the resolution factor exp(delta^2
// s^2/2), because exp(s u) G_delta(u) <= exp(delta^2 s^2/2)/(sqrt(2 pi)
// delta).  The quadrature error of the trapezoidal rule itself is
// exponentially small for such smooth, fast-decaying g.
//
// The sum over the samples runs with the rotation exp(-i E h) applied step
// by step, set afresh from sincos every 64 steps.
//
// References:
//   J. A. C. Weideman and L. N. Trefethen, The exponentially convergent
//     trapezoidal rule, SIAM Review 56 (2014) 385 (the Poisson summation
//     view of its error).
//   H. Chernoff, Ann. Math. Stat. 23 (1952) 493 (the exponential bound).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>

#include "physics/constants.hpp"

namespace physics {

// ---- the support of a density ------------------------------------------------------

// An interval [lo, hi] [MeV] outside which a density is below the tolerance
// it was made for; `found` false when no bound was finite.
struct DensitySupport {
    double lo {0.0};
    double hi {0.0};
    bool found {false};
};

// The trial values of s [1/MeV] of the Chernoff bound, on each side: a
// geometric sequence of ratio 1.5 from 0.002 (widths of hundreds of MeV)
// to 60 (the tail of a resolution peak of 0.1 MeV).
inline constexpr double chernoff_first = 0.002;
inline constexpr double chernoff_ratio = 1.5;
inline constexpr int chernoff_trials = 26;

// chernoff_support: the interval outside which p(a) < tol for the density of
// a positive measure whose logarithmic moment generating function (the
// resolution factor included) is log_m(s); delta > 0 the resolution [MeV].
// log_m may return +infinity or NaN where M(s) is not finite or not known:
// those s give no bound.  The best bound on each side over the trial values
// of s.
template <class LogM>
DensitySupport chernoff_support(LogM&& log_m, double delta, double tol)
{
    const double level = std::log(tol * math::sqrt_2pi * delta);
    DensitySupport sup;
    double hi = std::numeric_limits<double>::infinity();
    double lo = -std::numeric_limits<double>::infinity();
    double s = chernoff_first;
    for (int k = 0; k < chernoff_trials; ++k, s *= chernoff_ratio) {
        const double up = log_m(s);
        if (std::isfinite(up)) hi = std::min(hi, (up - level) / s);
        const double down = log_m(-s);
        if (std::isfinite(down)) lo = std::max(lo, (down - level) / -s);
    }
    sup.found = std::isfinite(lo) && std::isfinite(hi) && lo < hi;
    sup.lo = lo;
    sup.hi = hi;
    return sup;
}

// ---- the sampling plan -------------------------------------------------------------

// Most samples of one characteristic function; a plan that needs more is
// not made (the point-by-point inversion is then the cheaper one).
inline constexpr int fourier_grid_max_samples = 4096;

// delta t at the end of the samples: exp(-8.84^2/2) = 1e-17.
inline constexpr double fourier_grid_tail = 8.84;

// The samples of one characteristic function: step h [1/MeV], the last index
// n, and the energies whose aliases are negligible.
struct FourierPlan {
    double h {0.0};
    int n {0};
    double alias_lo {0.0}; // [MeV]
    double alias_hi {0.0}; // [MeV]
    bool ok {false};       // false: no plan within fourier_grid_max_samples (or no support, no resolution)
};

// The plan for the resolution delta [MeV] and the support sup: the period
// is the support's length with a margin of 4 delta or 10 % (the larger) at
// each end, so that the energies within the support widened by twice that
// margin are alias-free.
FourierPlan fourier_plan(double delta, const DensitySupport& sup);

// ---- the samples and the sums ------------------------------------------------------

class SampledFourier {
public:
    // Samples g (a callable of one real t returning std::complex<double>) at
    // t = k h, k = 0 .. n, of the plan.
    template <class G>
    void sample(const FourierPlan& plan, G&& g)
    {
        h_ = plan.h;
        n_ = plan.n;
        for (int k = 0; k <= n_; ++k) g_[static_cast<std::size_t>(k)] = Sample::of(g(k * h_));
    }

    // Samples two characteristic functions at once where one evaluation
    // gives both: g2(t, ga, gb) sets ga into a's samples and gb into b's,
    // at t = k h, k = 0 .. n, of the plan.
    template <class G2>
    static void sample_pair(const FourierPlan& plan, SampledFourier& a, SampledFourier& b, G2&& g2)
    {
        a.h_ = b.h_ = plan.h;
        a.n_ = b.n_ = plan.n;
        for (int k = 0; k <= plan.n; ++k) {
            const auto i = static_cast<std::size_t>(k);
            std::complex<double> ga, gb;
            g2(k * plan.h, ga, gb);
            a.g_[i] = Sample::of(ga);
            b.g_[i] = Sample::of(gb);
        }
    }

    // The largest |g| among the last two samples: where the tail was cut.
    double tail() const
    {
        return n_ < 1 ? 0.0 : std::max(g_[static_cast<std::size_t>(n_)].abs(),
                                       g_[static_cast<std::size_t>(n_ - 1)].abs());
    }
    int samples() const { return n_ + 1; }

    // p_h(E) of the samples.
    double density(double e) const;
    // The mean of p_h over [lo, hi] [MeV] (lo < hi): the samples times the
    // box's factor sin(t w)/(t w), w = (hi - lo)/2, at the box's centre.
    double mean(double lo, double hi) const;

private:
    // One sample g(k h), as two plain reals: an array of std::complex
    // would be cleared at construction (its constructor sets 0), 64 KiB a
    // distribution routine would clear for nothing.
    struct Sample {
        double re;
        double im;
        static Sample of(std::complex<double> v) { return {v.real(), v.imag()}; }
        double abs() const { return std::abs(std::complex<double>(re, im)); }
    };

    double h_ {0.0};
    int n_ {-1};
    // Written by sample() up to n_ before any read; left unset at
    // construction.
    std::array<Sample, fourier_grid_max_samples + 1> g_;
};

} // namespace physics
