// The grid inversion of a characteristic function against densities known
// in closed form: a normal law, and compound Poisson laws of sharp lines
// (clusters of events far apart, the case that aliases a too short period)
// with a Gaussian resolution; the Chernoff support against the exact tail of
// a normal law; the plans that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "physics/fourier_grid.hpp"

namespace {

using std::numbers::pi;
using cplx = std::complex<double>;

double normal(double x, double mu, double s)
{
    const double u = (x - mu) / s;
    return std::exp(-0.5 * u * u) / (std::sqrt(2.0 * pi) * s);
}

// A Poisson number (mean f) of events of energy e, with the resolution
// delta: its characteristic function, moment generating function and density.
struct Lines {
    double f, e, delta;
    cplx chi(double t) const
    {
        return std::exp(f * (std::polar(1.0, e * t) - 1.0) - 0.5 * delta * delta * t * t);
    }
    double log_m(double s) const { return f * (std::exp(s * e) - 1.0) + 0.5 * delta * delta * s * s; }
    double density(double x) const
    {
        double sum = 0.0, pk = std::exp(-f);
        for (int k = 0; k < 60; ++k) {
            sum += pk * normal(x, k * e, delta);
            pk *= f / (k + 1);
        }
        return sum;
    }
};

TEST(FourierGrid, NormalLawOverItsWholeAliasFreeRange)
{
    struct Law {
        double mu, sigma, delta;
    };
    for (const Law& law : {Law {0.0, 0.0, 0.85}, Law {25.0, 6.0, 0.85}, Law {-3.0, 1.0, 0.2}, Law {400.0, 40.0, 2.0}}) {
        const double s2 = law.sigma * law.sigma + law.delta * law.delta;
        const auto log_m = [&](double s) { return law.mu * s + 0.5 * s2 * s * s; };
        const physics::DensitySupport sup = physics::chernoff_support(log_m, law.delta, 1e-12);
        ASSERT_TRUE(sup.found);
        const physics::FourierPlan plan = physics::fourier_plan(law.delta, sup);
        ASSERT_TRUE(plan.ok) << law.mu;
        physics::SampledFourier samples;
        samples.sample(plan, [&](double t) { return std::polar(std::exp(-0.5 * s2 * t * t), law.mu * t); });
        EXPECT_LT(samples.tail(), 1e-13);
        const double sd = std::sqrt(s2);
        for (double x = plan.alias_lo; x < plan.alias_hi; x += 0.1 * sd)
            ASSERT_NEAR(samples.density(x), normal(x, law.mu, sd), 1e-12) << "mu " << law.mu << ", x " << x;
    }
}

TEST(FourierGrid, MeanOverAnIntervalIsTheLawsMassOverItsLength)
{
    // A sharp line beside a broad law, (0.3 N(6.1, 0.42) + 0.7 N(10, 4)):
    // the mean over [lo, hi] against the normal laws' masses there, from
    // intervals far narrower than the line to far wider, off its centre.
    const double d = 0.42;
    const auto chi = [&](double t) {
        return 0.3 * std::polar(std::exp(-0.5 * d * d * t * t), 6.1 * t) +
               0.7 * std::polar(std::exp(-0.5 * (16.0 + d * d) * t * t), 10.0 * t);
    };
    const auto log_m = [&](double s) {
        return std::log(0.3 * std::exp(6.1 * s + 0.5 * d * d * s * s) +
                        0.7 * std::exp(10.0 * s + 0.5 * (16.0 + d * d) * s * s));
    };
    const auto mass = [&](double lo, double hi) {
        const auto cdf = [](double x, double mu, double s) {
            return 0.5 * std::erfc(-(x - mu) / (std::sqrt(2.0) * s));
        };
        const double s2 = std::sqrt(16.0 + d * d);
        return 0.3 * (cdf(hi, 6.1, d) - cdf(lo, 6.1, d)) + 0.7 * (cdf(hi, 10.0, s2) - cdf(lo, 10.0, s2));
    };
    const physics::DensitySupport sup = physics::chernoff_support(log_m, d, 1e-12);
    ASSERT_TRUE(sup.found);
    const physics::FourierPlan plan = physics::fourier_plan(d, sup);
    ASSERT_TRUE(plan.ok);
    physics::SampledFourier samples;
    samples.sample(plan, chi);
    for (const double w : {0.01, 0.2, 0.8, 3.0})
        for (const double c : {0.0, 5.9, 6.1, 6.5, 12.0}) {
            const double lo = c - w / 2.0, hi = c + w / 2.0;
            EXPECT_NEAR(samples.mean(lo, hi), mass(lo, hi) / w, 1e-11) << "[" << lo << ", " << hi << "]";
        }
}

TEST(FourierGrid, PoissonClustersFarApartAreNotAliased)
{
    // Clusters of k events at k e: a small mean puts most weight at 0 and a
    // little far out, where the support (not the width) must reach.
    for (const Lines& law : {Lines {0.01, 40.0, 0.85}, Lines {0.3, 15.0, 0.85}, Lines {3.0, -6.0, 0.5},
                             Lines {20.0, 2.0, 1.0}}) {
        const physics::DensitySupport sup = physics::chernoff_support([&](double s) { return law.log_m(s); },
                                                                      law.delta, 1e-10);
        ASSERT_TRUE(sup.found);
        const physics::FourierPlan plan = physics::fourier_plan(law.delta, sup);
        ASSERT_TRUE(plan.ok);
        physics::SampledFourier samples;
        samples.sample(plan, [&](double t) { return law.chi(t); });
        double worst = 0.0;
        for (double x = plan.alias_lo; x < plan.alias_hi; x += 0.05)
            worst = std::max(worst, std::fabs(samples.density(x) - law.density(x)));
        EXPECT_LT(worst, 2e-10) << "f " << law.f << ", e " << law.e << ", period " << 2 * pi / plan.h;
    }
    // A support that stops short of the one-event cluster at 40 MeV gives a
    // period that folds the cluster onto energies the plan counts as
    // alias-free: the support, not the energies asked for, sets the period.
    const Lines far {0.01, 40.0, 0.85};
    const physics::DensitySupport narrow {-10.0, 10.0, true};
    const physics::FourierPlan plan = physics::fourier_plan(far.delta, narrow);
    physics::SampledFourier samples;
    samples.sample(plan, [&](double t) { return far.chi(t); });
    const double period = 2 * pi / plan.h;
    EXPECT_GT(std::fabs(samples.density(40.0 - period) - far.density(40.0 - period)), 1e-4);
    EXPECT_GT(40.0, plan.alias_hi);
}

TEST(FourierGrid, ChernoffSupportOfANormalLaw)
{
    // A point mass with the resolution delta: the density is the normal one,
    // below tol outside mu +- delta sqrt(2 ln(1/(tol sqrt(2 pi) delta))).
    for (double tol : {1e-6, 1e-12}) {
        const double mu = 5.0, delta = 0.85;
        const physics::DensitySupport sup = physics::chernoff_support(
            [&](double s) { return mu * s + 0.5 * delta * delta * s * s; }, delta, tol);
        const double exact = delta * std::sqrt(2.0 * std::log(1.0 / (tol * std::sqrt(2.0 * pi) * delta)));
        EXPECT_GE(sup.hi, mu + exact);
        EXPECT_LE(sup.hi, mu + 1.1 * exact);
        EXPECT_LE(sup.lo, mu - exact);
        EXPECT_GE(sup.lo, mu - 1.1 * exact);
        EXPECT_LT(normal(sup.hi, mu, delta), tol);
    }
}

TEST(FourierGrid, NoPlanWithoutResolutionSupportOrWithinTheSampleLimit)
{
    const physics::DensitySupport sup {-10.0, 10.0, true};
    EXPECT_FALSE(physics::fourier_plan(0.0, sup).ok);
    EXPECT_FALSE(physics::fourier_plan(std::nan(""), sup).ok);
    EXPECT_FALSE(physics::fourier_plan(1.0, physics::DensitySupport {}).ok);
    // A narrow resolution over a wide support needs too many samples.
    EXPECT_FALSE(physics::fourier_plan(0.001, sup).ok);
    EXPECT_TRUE(physics::fourier_plan(0.5, sup).ok);
    // A generating function that is nowhere finite gives no support.
    EXPECT_FALSE(physics::chernoff_support([](double) { return std::nan(""); }, 1.0, 1e-6).found);
}

} // namespace
