// The probability of a kinetic-energy loss above a cut-off, seen with a
// Gaussian energy resolution, against closed forms and an independent
// quadrature of the smeared distribution.
#include <gtest/gtest.h>

#include <gsl/gsl_integration.h>
#include <gsl/gsl_sf_gamma.h>

#include <cmath>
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
        const double gauss = std::exp(-0.5 * n * n / (q.sigma * q.sigma)) / (std::sqrt(2.0 * M_PI) * q.sigma);
        return gauss * gsl_sf_gamma_inc_Q(q.p, (q.elim - n) / q.e);
    };
    f.params = &par;
    gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
    double below = 0.0, err = 0.0;
    gsl_integration_qags(&f, -12.0 * sigma, elim, 1e-12, 1e-10, 1000, w, &below, &err);
    gsl_integration_workspace_free(w);
    return gaussian_tail(sigma, elim) + below;
}

TEST_F(Treslim, OneLowLyingStateIsAGammaLawSmearedByTheResolution)
{
    rec.ex.pel = 0.45;
    const struct {
        int nucleus, lambda;
        double phonons, energy, sigma, elim;
    } cases[] = {
        {1, 2, 0.8, 1.0, 0.5, 0.5},  // projectile 2+
        {1, 2, 0.8, 1.0, 0.5, 0.3},  // a low cut-off: the first cycle of the inversion is long
        {2, 3, 0.8, 2.6, 0.5, 2.5},  // target 3-
        {2, 2, 2.5, 4.1, 1.0, 12.0}, // several phonons, elim above the mean
        {1, 3, 0.05, 6.1, 0.4, 1.0}, // mostly unexcited: the tail is the gamma weight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.nucleus) + "," + std::to_string(c.lambda) + " elim " +
                     std::to_string(c.elim));
        rec.f0in = {};
        rec.ebe23 = {};
        rec.f0in.f0in(c.nucleus, c.lambda, 1) = c.phonons;
        rec.ebe23.e23(c.nucleus, c.lambda, 1) = c.energy;
        rec.f0in.f0in(c.nucleus, c.lambda, 2) = 5.0; // giant resonances are not part of the resolution model
        rec.ebe23.e23(c.nucleus, c.lambda, 2) = 14.0;
        const double reference = smeared_gamma_tail(c.phonons, c.energy, c.sigma, c.elim);
        // Tolerance: the pole shift (acc times the mean excess, a few 1e-4)
        // and the inversion's absolute accuracy.
        EXPECT_NEAR(probability(c.sigma, c.elim), reference, 5e-4) << "reference " << reference;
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
    const double g1 = 1.0 / std::sqrt(M_PI); // i^1 erfc(0)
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
    const double mean = 100.0 * std::sqrt(M_PI) / 2.0;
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
    const double mean = 0.5 * std::sqrt(M_PI) / 2.0;
    EXPECT_NEAR(jobs::ftlimrere(c, 1e-2), mean, 1e-3 * mean);
    EXPECT_NEAR(jobs::ftlimrere(c, 0.0), 0.0, 1e-9);
}

} // namespace
