// The probability of a kinetic-energy loss above a cut-off, seen with a
// Gaussian energy resolution, against closed forms and an independent
// quadrature of the smeared distribution.
#include <gtest/gtest.h>

#include <gsl/gsl_integration.h>
#include <gsl/gsl_sf_gamma.h>

#include <cmath>
#include <numbers>
#include <string>

#include "jobs/job12/treslim.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"

namespace {

auto& rec = model::rec;
constexpr double acc = 1e-4;

// A trajectory without transfer and without excited states.
class Treslim : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::capture_stdout(&terminal_);
    }
    void TearDown() override { rt::capture_stdout(nullptr); }
    double probability(double sigma, double elim)
    {
        double p = -1.0;
        int status = -1;
        jobs::treslim_s(sigma, elim, acc, p, status);
        EXPECT_EQ(status, jobs::treslim_ok) << terminal_;
        return p;
    }
    std::string terminal_;
};

// P(N > elim) of a Gaussian of width sigma.
double gaussian_tail(double sigma, double elim) { return 0.5 * std::erfc(elim / (std::sqrt(2.0) * sigma)); }

TEST_F(Treslim, WithoutLossesTheFourierPathGivesTheGaussianTail)
{
    // pel held off 1 forces the inversion although nothing is lost: the
    // step at elim smeared by the resolution alone, with nothing left for
    // the inversion.
    rec.ex.pel = 0.5;
    const struct {
        double sigma, elim;
    } cases[] = {{1.0, 0.0}, {1.0, 2.0}, {0.5, 0.3}, {2.0, -1.5}, {3.0, 8.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("sigma " + std::to_string(c.sigma) + " elim " + std::to_string(c.elim));
        EXPECT_NEAR(probability(c.sigma, c.elim), gaussian_tail(c.sigma, c.elim), 1e-15);
    }
}

TEST_F(Treslim, ElasticTrajectoryIsTheGaussianTailWithoutIntegration)
{
    for (double pel : {1.0, 1.0 - 0.5 * acc}) {
        rec.ex.pel = pel;
        rec.f0in.f0in(1, 2, 1) = 0.3; // ignored: no inversion
        rec.ebe23.e23(1, 2, 1) = 1.0;
        // erfc(0) of the library is 1 to the last bit but one.
        EXPECT_DOUBLE_EQ(probability(1.3, 0.0), 0.5) << pel;
        EXPECT_NEAR(probability(1.3, 2.1), gaussian_tail(1.3, 2.1), 1e-14) << pel;
    }
    EXPECT_EQ(terminal_, "");
}

// P(G + N > elim) for G a gamma law of shape p and scale e (mean p e) and N
// the Gaussian of width sigma: the Gaussian above elim, plus the Gaussian
// below elim times the gamma tail Q(p, (elim - n)/e), integrated by QAGS
// (end-point singularity of the gamma density at n = elim).
double smeared_gamma_tail(double p, double e, double sigma, double elim)
{
    struct Par {
        double p, e, sigma, elim;
    } par {p, e, sigma, elim};
    gsl_function f;
    f.function = [](double n, void* v) {
        const Par& q = *static_cast<Par*>(v);
        const double gauss = std::exp(-0.5 * n * n / (q.sigma * q.sigma)) / (std::sqrt(2.0 * std::numbers::pi) * q.sigma);
        return gauss * gsl_sf_gamma_inc_Q(q.p, (q.elim - n) / q.e);
    };
    f.params = &par;
    gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
    double below = 0.0, err = 0.0;
    gsl_integration_qags(&f, -12.0 * sigma, elim, 1e-12, 1e-10, 1000, w, &below, &err);
    gsl_integration_workspace_free(w);
    return gaussian_tail(sigma, elim) + below;
}

// One low-lying state with the resolution and the cut-off.
struct StateCase {
    int nucleus, lambda;
    double phonons, energy, sigma, elim;
};

// The trajectory with that state alone among the low-lying ones.
void only_state(const StateCase& c)
{
    rec.ex.pel = 0.45;
    rec.f0in = {};
    rec.ebe23 = {};
    rec.f0in.f0in(c.nucleus, c.lambda, 1) = c.phonons;
    rec.ebe23.e23(c.nucleus, c.lambda, 1) = c.energy;
}

std::string trace(const StateCase& c)
{
    return "state " + std::to_string(c.nucleus) + "," + std::to_string(c.lambda) + " sigma " +
           std::to_string(c.sigma) + " elim " + std::to_string(c.elim);
}

TEST_F(Treslim, OneLowLyingStateIsAGammaLawSmearedByTheResolution)
{
    const StateCase cases[] = {
        {1, 2, 0.8, 1.0, 0.5, 0.5},  // projectile 2+
        {1, 2, 0.8, 1.0, 0.5, 0.3},  // a low cut-off: the first cycle of the inversion is long
        {2, 3, 0.8, 2.6, 0.5, 2.5},  // target 3-
        {2, 2, 2.5, 4.1, 1.0, 12.0}, // several phonons, elim above the mean
        {1, 3, 0.05, 6.1, 0.4, 1.0}, // mostly unexcited: the tail is the gamma weight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(trace(c));
        only_state(c);
        rec.f0in.f0in(c.nucleus, c.lambda, 2) = 5.0; // giant resonances are not part of the resolution model
        rec.ebe23.e23(c.nucleus, c.lambda, 2) = 14.0;
        const double reference = smeared_gamma_tail(c.phonons, c.energy, c.sigma, c.elim);
        // Tolerance: the pole shift (acc times the mean excess, a few 1e-4)
        // and the inversion's absolute accuracy.
        EXPECT_NEAR(probability(c.sigma, c.elim), reference, 5e-4) << "reference " << reference;
    }
}

// The same with the pole of the inversion shifted by acc off the real axis,
// as treslim_s takes it: the Gaussian tail, plus the losses above elim of
// the smeared gamma law less those of the Gaussian alone, each loss E
// weighed by exp(-acc (E - elim)).  Over the Gaussian n the weight
// integrates in closed form (a Gaussian shifted by acc sigma^2); the gamma
// variable u by QAGS (its density is singular at u = 0 for p < 1).
double shifted_gamma_tail(double p, double e, double sigma, double elim)
{
    const double shift = acc * sigma * sigma;
    const double scale = std::exp(0.5 * acc * shift);
    const double root2_sigma = std::sqrt(2.0) * sigma;
    struct Par {
        double p, e, elim, shift, scale, root2_sigma;
    } par {p, e, elim, shift, scale, root2_sigma};
    gsl_function f;
    f.function = [](double u, void* v) {
        const Par& q = *static_cast<Par*>(v);
        const double gamma = std::exp((q.p - 1.0) * std::log(u) - u / q.e - std::lgamma(q.p) - q.p * std::log(q.e));
        return gamma * std::exp(-acc * (u - q.elim)) * q.scale * 0.5 *
               std::erfc((q.elim - u + q.shift) / q.root2_sigma);
    };
    f.params = &par;
    gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
    double losses = 0.0, err = 0.0;
    gsl_integration_qags(&f, 0.0, elim + 40.0 * sigma + 80.0 * e, 1e-14, 1e-12, 1000, w, &losses, &err);
    gsl_integration_workspace_free(w);
    const double peak = std::exp(acc * elim) * scale * 0.5 * std::erfc((elim + shift) / root2_sigma);
    return gaussian_tail(sigma, elim) + losses - peak;
}

TEST_F(Treslim, OneLowLyingStateIsTheGammaLawWithThePoleShiftedByTheAccuracy)
{
    const StateCase cases[] = {
        {1, 2, 0.8, 1.0, 0.5, 0.5},   // projectile 2+
        {1, 2, 0.8, 1.0, 0.5, -1.0},  // a cut-off below the peak
        {2, 3, 0.8, 2.6, 0.5, 2.5},   // target 3-
        {2, 2, 2.5, 4.1, 1.0, 12.0},  // several phonons, elim above the mean
        {2, 2, 2.5, 4.1, 2.0, 40.0},  // far in the tail
        {1, 3, 0.05, 6.1, 0.4, 1.0},  // mostly unexcited: the tail is the gamma weight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(trace(c));
        only_state(c);
        const jobs::TreslimLoc loc = jobs::treslim_context(c.sigma, acc);
        ASSERT_TRUE(jobs::treslim_plan(loc, c.elim).ok);
        const double reference = shifted_gamma_tail(c.phonons, c.energy, c.sigma, c.elim);
        EXPECT_NEAR(probability(c.sigma, c.elim), reference, 1e-10) << "reference " << reference;
    }
}

TEST_F(Treslim, StatesBelowTheAccuracyAreLeftOut)
{
    rec.f0in.f0in(1, 2, 1) = acc; // not above acc
    rec.ebe23.e23(1, 2, 1) = 1.0;
    rec.f0in.f0in(2, 3, 1) = 0.2;
    rec.ebe23.e23(2, 3, 1) = 2.6;
    const jobs::TreslimLoc c = jobs::treslim_context(0.5, acc);
    ASSERT_EQ(c.n, 1);
    EXPECT_EQ(c.p[0], 0.2);
    EXPECT_EQ(c.e[0], 2.6);
    EXPECT_EQ(c.epsilon, acc);
    EXPECT_EQ(c.accgn, acc / 1000.0);
}

// Neutron transfer at J = 0 in both channels, hbar omega B = 1 MeV, no Q:
// each transfer loses on average 2 hbar omega B g_2(0)/g_1(0) = sqrt(pi)/2 MeV.
void neutron_transfer(double f_ns, double f_np)
{
    const double g1 = 1.0 / std::sqrt(std::numbers::pi); // i^1 erfc(0)
    rec.ej = {0.0, 0.0, 5.0, 5.0};
    rec.c1 = {f_ns / g1, f_np / g1, 0.0, 0.0};
    rec.q = {0.0, 0.0, 0.0, 0.0};
    rec.bhom.bhomn = 1.0;
    rec.bhom.bhomp = 1.0;
    rec.f0.f0_ns = f_ns;
    rec.f0.f0_np = f_np;
    rec.ex.f0_n = std::min(f_ns + f_np, 80.0); // as the trajectory caps the no-transfer exponent
    rec.ex.pel = std::exp(-rec.ex.f0_n);
}

TEST_F(Treslim, StrengthsAboveTheCapStayNormalised)
{
    // F_n = 100: the no-transfer exponent is capped at 80, the loss
    // distribution is not.  Mean loss 100 sqrt(pi)/2 = 88.6 MeV, variance
    // 6 F g_3(0)/g_1(0) = 100 MeV^2 (width 10 MeV).
    neutron_transfer(60.0, 40.0);
    const double mean = 100.0 * std::sqrt(std::numbers::pi) / 2.0;
    // Far below every loss all is above the cut-off (up to the pole shift,
    // which weighs each loss E by exp(-acc (E - elim))); a capped exponent
    // would give exp(20) = 4.9e8 here.
    EXPECT_NEAR(probability(0.5, mean - 60.0), std::exp(-acc * 60.0), 2e-3);
    // Far above none is.
    EXPECT_NEAR(probability(0.5, mean + 80.0), 0.0, 1e-3);
    // Near-Gaussian (skewness about 0.2): half the losses above the mean.
    EXPECT_NEAR(probability(0.5, mean), 0.5, 0.03);
    // The cap of the no-transfer exponent does not enter.
    const double capped = probability(0.5, mean + 5.0);
    rec.ex.f0_n = 100.0;
    EXPECT_EQ(probability(0.5, mean + 5.0), capped);
}

TEST_F(Treslim, TheSumOnTheRealAxisAndOnALineAboveThePoleAgree)
{
    // Transfer in both neutron channels and a target 3- state.  On the real
    // axis the aliases of the losses below all others carry the pole, on a
    // line above it its residue: the two sums differ by about half the mean
    // loss times acc (some 2e-5), the probabilities must not.
    neutron_transfer(0.3, 0.2);
    rec.f0in.f0in(2, 3, 1) = 0.6;
    rec.ebe23.e23(2, 3, 1) = 2.6;
    for (double elim : {0.7, 4.0}) {
        SCOPED_TRACE("elim " + std::to_string(elim));
        const jobs::TreslimLoc c = jobs::treslim_context(0.6, acc);
        const jobs::TreslimPlan above = jobs::treslim_plan(c, elim);
        ASSERT_TRUE(above.ok);
        ASSERT_GT(above.tilt, acc);
        // On the axis the heavy tail of the losses needs a far longer period.
        jobs::TreslimPlan axis = above;
        axis.tilt = 0.0;
        axis.h = above.h / 8.0;
        axis.n = 8 * above.n;
        double on_line = 0.0, on_axis = 0.0, adaptive = 0.0;
        ASSERT_TRUE(jobs::treslim_sampled(c, elim, above, on_line));
        ASSERT_TRUE(jobs::treslim_sampled(c, elim, axis, on_axis));
        ASSERT_TRUE(jobs::treslim_adaptive(c, elim, 1e-11, adaptive));
        EXPECT_NEAR(on_line, adaptive, 1e-9);
        EXPECT_NEAR(on_axis, adaptive, 1e-9);
    }
}

TEST_F(Treslim, WithoutASampledPlanTheAdaptiveInversionGivesTheProbability)
{
    neutron_transfer(0.3, 0.2);
    rec.f0in.f0in(2, 2, 1) = 0.4;
    rec.ebe23.e23(2, 2, 1) = 4.1;
    const double elim = 3.0;
    // A resolution too narrow for the samples allowed; a negative rate
    // (the losses are then no distribution, and no support is known).
    for (bool narrow : {true, false}) {
        SCOPED_TRACE(narrow ? "narrow resolution" : "negative rate");
        const double sigma = narrow ? 0.01 : 0.8;
        rec.c1.c1np = narrow ? rec.c1.c1np : -0.1;
        const jobs::TreslimLoc c = jobs::treslim_context(sigma, acc);
        ASSERT_FALSE(jobs::treslim_plan(c, elim).ok);
        double losses = 0.0;
        ASSERT_TRUE(jobs::treslim_adaptive(c, elim, acc, losses));
        EXPECT_EQ(probability(sigma, elim), gaussian_tail(sigma, elim) + losses);
    }
}

TEST_F(Treslim, IntegrandIsSmoothAtZeroAndVanishesWhereTheGaussianKillsIt)
{
    neutron_transfer(0.3, 0.2);
    const jobs::TreslimLoc c = jobs::treslim_context(2.0, acc);
    // sigma^2 t^2/2 = 2 t^2 > 60 beyond t = 5.5.
    for (double t : {6.0, 10.0, 100.0}) {
        EXPECT_EQ(jobs::ftlimrere(c, t), 0.0) << t;
        EXPECT_EQ(jobs::ftlimreim(c, t), 0.0) << t;
    }
    // Near t = 0 (well above epsilon) the peak is gone and the rest is
    // -i (F(t) - 1)/t -> the mean loss, 0.5 sqrt(pi)/2 MeV.
    const double mean = 0.5 * std::sqrt(std::numbers::pi) / 2.0;
    EXPECT_NEAR(jobs::ftlimrere(c, 1e-2), mean, 1e-3 * mean);
    EXPECT_NEAR(jobs::ftlimrere(c, 0.0), 0.0, 1e-9);
}

} // namespace
