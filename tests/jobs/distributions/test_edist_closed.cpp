// The distribution routines through the real Fourier inversion on records
// whose laws are known in closed form: the resolution alone (the normal
// density), Poisson numbers of phonons (series of Gaussians at 0, e, 2e,
// ...; giant resonances with widths sqrt(delta^2 + k gwsig^2)), one
// transfer channel without energy scale (series at the losses -q, -2q,
// ...), and the approximate law against the gamma density smeared by the
// resolution, computed here by quadrature.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "edist_support.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/distributions/edistchi.hpp"
#include "jobs/distributions/edistloss.hpp"
#include "physics/genfun.hpp"

namespace {

using edist_test::DistTest;
using edist_test::Grid;
using edist_test::normal;
using edist_test::poisson;
using jobs::GridArray;

constexpr double accur = 1e-5;

using Law = std::function<double(double)>;

// Every point of the returned range against the law, and the integral
// against that of the law on the same points (the grid's own quadrature
// error cancels: what is left is the inversion's).
void expect_law(const Grid& g, double deleloss, const Law& law, double tol)
{
    ASSERT_LE(g.mmmin, g.imm);
    ASSERT_GE(g.mmmax, g.imm);
    GridArray exact;
    for (int m = 1; m <= jobs::n_grid; ++m) exact(m) = law(g.eloss(m));
    for (int m = g.mmmin; m <= g.mmmax; ++m)
        EXPECT_NEAR(g.ppe(m), exact(m), tol) << "point " << m << " at " << g.eloss(m) << " MeV";
    EXPECT_NEAR(edist_test::integral_of(g, g.ppe, deleloss), edist_test::integral_of(g, exact, deleloss),
                10 * accur);
}

Grid tdistri(double delta, double deleloss)
{
    Grid g;
    jobs::tdistri_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss, g.ppe, g.status);
    return g;
}

Grid edista(jobs::Fragment fragment, double delta, double deleloss)
{
    Grid g;
    jobs::edista_s(fragment, delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss, g.ppe, g.status);
    return g;
}

Grid edistapp(jobs::FragmentChoice fragments, double delta, double eavap, double wid2ap, double p0ap,
              double deleloss)
{
    Grid g;
    jobs::edistapp_s(fragments, delta, eavap, wid2ap, p0ap, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss, g.ppe,
                     g.status);
    return g;
}

Grid edistapp_without_elastic(jobs::FragmentChoice fragments, double delta, double eavap, double wid2ap,
                              double p0ap, double deleloss)
{
    Grid g;
    jobs::edistapp_without_elastic_s(fragments, delta, eavap, wid2ap, p0ap, deleloss, accur, g.imm, g.mmmax, g.mmmin,
                                     g.eloss, g.ppe, g.status);
    return g;
}

// Sum over k of Poisson(k; f) times the normal density at x - k shift with
// the sigma of k events.
double poisson_series(double x, double f, double shift, const std::function<double(int)>& sigma)
{
    double p = 0.0;
    for (int k = 0; k <= 40; ++k) p += poisson(k, f) * normal(x, k * shift, sigma(k));
    return p;
}

TEST_F(DistTest, ResolutionAloneGivesTheNormalDensity)
{
    model::rec.ex.pel = 0.0; // nothing elastic about it: every point inverted
    const double delta = 1.2, deleloss = 0.2;
    const Law gauss = [delta](double e) { return normal(e, 0.0, delta); };
    for (const Grid& g : {tdistri(delta, deleloss), edista(jobs::Fragment::recoil, delta, deleloss)}) {
        expect_law(g, deleloss, gauss, 1e-4);
        EXPECT_NEAR(edist_test::moments_of(g, deleloss).norm, 1.0, 10 * accur);
    }
}

TEST_F(DistTest, LowLyingPhononsGiveAPoissonSeriesOfGaussians)
{
    const double f = 0.7, e = 3.0, delta = 1.0, deleloss = 0.25;
    one_phonon(1, f, e, std::exp(-f));
    const Law series = [=](double x) { return poisson_series(x, f, e, [=](int) { return delta; }); };
    expect_law(tdistri(delta, deleloss), deleloss, series, 1e-4);
    expect_law(edista(jobs::Fragment::ejectile, delta, deleloss), deleloss, series, 1e-4);
    // The target-like fragment has no phonons of its own.
    expect_law(edista(jobs::Fragment::recoil, delta, deleloss), deleloss,
               [=](double x) { return normal(x, 0.0, delta); }, 1e-4);
}

TEST_F(DistTest, GiantResonancesGiveGaussiansWidenedPerPhonon)
{
    const double f = 0.6, e = 12.0, gw = 2.0, delta = 1.0, deleloss = 0.5;
    auto& r = model::rec;
    r.f0in.f0in(2, 3, 2) = f;
    r.ebe23.e23(2, 3, 2) = e;
    r.giantwid.gwsig(3) = gw;
    r.ex.pel = std::exp(-f);
    const Law series = [=](double x) {
        return poisson_series(x, f, e, [=](int k) { return std::sqrt(delta * delta + k * gw * gw); });
    };
    expect_law(tdistri(delta, deleloss), deleloss, series, 1e-4);
    expect_law(edista(jobs::Fragment::recoil, delta, deleloss), deleloss, series, 1e-4);
}

// One channel whose events carry no energy of their own (bhom = 0): each
// event shifts the kinetic-energy loss by -Q; stripping with Q < 0 raises
// it, pick-up with Q > 0 lowers it.
TEST_F(DistTest, TransferWithoutEnergyScaleShiftsTheLossByMinusQ)
{
    struct Case {
        int channel;
        double q;
    };
    const Case cases[] = {{jobs::tr_ns, -5.0}, {jobs::tr_np, 3.0}, {jobs::tr_ps, -4.0}, {jobs::tr_pp, 2.5}};
    const double j = 0.3, c1 = 0.9, delta = 1.0, deleloss = 0.25;
    int status = physics::gn_auto;
    const double g1 = physics::gncmplx(j, 0.0, 1, 1e-12, status).real();
    const double f = c1 * g1; // mean number of events
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        model::reset_job();
        auto& r = model::rec;
        double* ej[] = {&r.ej.ejns, &r.ej.ejnp, &r.ej.ejps, &r.ej.ejpp};
        double* c1s[] = {&r.c1.c1ns, &r.c1.c1np, &r.c1.c1ps, &r.c1.c1pp};
        double* qs[] = {&r.q.qns, &r.q.qnp, &r.q.qps, &r.q.qpp};
        double* f0s[] = {&r.f0.f0_ns, &r.f0.f0_np, &r.f0.f0_ps, &r.f0.f0_pp};
        *ej[c.channel] = j;
        *c1s[c.channel] = c1;
        *qs[c.channel] = c.q;
        *f0s[c.channel] = f;
        r.ex.pel = std::exp(-f);
        const Law series = [=](double x) { return poisson_series(x, f, -c.q, [=](int) { return delta; }); };
        expect_law(tdistri(delta, deleloss), deleloss, series, 1e-4);
    }
}

// The approximate law: no transfer with probability p0, else a gamma law of
// mean eavap and variance wid2ap, smeared by the resolution.
double smeared_gamma(double x, double eavap, double wid2ap, double delta)
{
    const double shape = eavap * eavap / wid2ap, scale = wid2ap / eavap;
    const double hi = eavap + 30.0 * std::sqrt(wid2ap);
    const int n = 20000;
    const double h = hi / n;
    const auto g = [&](double y) {
        if (y <= 0.0) return shape == 1.0 ? normal(x, 0.0, delta) / scale : 0.0;
        return std::exp((shape - 1.0) * std::log(y) - y / scale - std::lgamma(shape) - shape * std::log(scale)) *
               normal(x, y, delta);
    };
    double s = g(0.0) + g(hi);
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * g(i * h);
    return s * h / 3.0;
}

TEST_F(DistTest, ApproximateLawIsTheSmearedGammaLaw)
{
    const double delta = 1.0, deleloss = 0.25;
    struct Case {
        double eavap, wid2ap;
    };
    for (const Case c : {Case {6.0, 12.0}, Case {4.0, 16.0}}) { // shapes 3 and 1 (exponential)
        SCOPED_TRACE(c.wid2ap);
        const Grid g = edistapp(jobs::both_fragments, delta, c.eavap, c.wid2ap, 0.0, deleloss);
        expect_law(g, deleloss, [&](double x) { return smeared_gamma(x, c.eavap, c.wid2ap, delta); }, 1e-4);
    }
    // The exponential law of rate a smeared: (a/2) exp(a^2 delta^2/2 - a x) erfc((a delta^2 - x)/(sqrt 2 delta)).
    const double a = 0.25;
    const Grid g = edistapp(jobs::both_fragments, delta, 1.0 / a, 1.0 / (a * a), 0.0, deleloss);
    expect_law(g, deleloss, [&](double x) {
        return 0.5 * a * std::exp(0.5 * a * a * delta * delta - a * x) *
               std::erfc((a * delta * delta - x) / (std::sqrt(2.0) * delta));
    }, 1e-4);
    // No transfer: the resolution peak at 0.
    const Grid none = edistapp(jobs::both_fragments, delta, 6.0, 12.0, 1.0, deleloss);
    expect_law(none, deleloss, [&](double x) { return normal(x, 0.0, delta); }, 1e-4);
}

// Laws the gamma shape cannot make: no mean (the peak at 0 alone), no
// variance (the sharp line at the mean, the gamma law's limit); no NaN.
TEST_F(DistTest, ApproximateLawWithoutMeanOrVariance)
{
    const double delta = 1.0, deleloss = 0.25, p0 = 0.3, mean = 5.0;
    for (const double wid2 : {0.0, 12.0}) {
        const Grid g = edistapp(jobs::both_fragments, delta, 0.0, wid2, p0, deleloss);
        expect_law(g, deleloss, [&](double x) { return normal(x, 0.0, delta); }, 1e-4);
    }
    const Law sharp = [&](double x) { return p0 * normal(x, 0.0, delta) + (1 - p0) * normal(x, mean, delta); };
    for (const double wid2 : {0.0, -3.0}) {
        expect_law(edistapp(jobs::both_fragments, delta, mean, wid2, p0, deleloss), deleloss, sharp, 1e-4);
        // Its checks expect the width of the line (the variance taken as 0);
        // a resolution of 2 MeV keeps the grid's own quadrature within them.
        terminal.clear();
        Grid g;
        jobs::edistapp_s(jobs::both_fragments, 2.0, mean, wid2, p0, 0.5, 1e-4, g.imm, g.mmmax, g.mmmin, g.eloss, g.ppe,
                         g.status);
        EXPECT_EQ(g.status, jobs::dist_ok) << terminal;
    }
    // A nearly sharp gamma law (shape 2500) lies close to the line.
    expect_law(edistapp(jobs::both_fragments, delta, mean, 0.01, p0, deleloss), deleloss, sharp, 3e-3);
    EXPECT_EQ(terminal.find("NaN"), std::string::npos);
}

// Transfer vanishing on a trajectory with inelastic excitation: the law
// goes over into the phonons' Poisson series of resolution peaks, plus
// (1 - p0) times the smeared gamma law shifted by each phonon number.  Also
// where 1 - p0 lies below the accuracy, nothing-happens has the probability
// p0 exp(-f) only, so no point may be the bare resolution peak.
TEST_F(DistTest, ApproximateLawTendsToThePhononSeriesAsTransferVanishes)
{
    const double delta = 1.0, deleloss = 0.25, f = 0.7, e = 3.0, mean = 5.0, wid2 = 10.0;
    one_phonon(2, f, e, 0.0);
    for (const double p0 : {1.0, 1.0 - 2e-6, 1.0 - 5e-4}) {
        for (const jobs::FragmentChoice fragments : {jobs::both_fragments, jobs::FragmentChoice(jobs::Fragment::recoil)}) {
            SCOPED_TRACE(testing::Message() << "p0 " << p0 << " " << edist_test::fragments_name(fragments));
            const Grid g = edistapp(fragments, delta, mean, wid2, p0, deleloss);
            const Law law = [=](double x) {
                double sum = 0.0;
                for (int k = 0; k <= 8; ++k) {
                    const double transfer = p0 < 1.0 ? smeared_gamma(x - k * e, mean, wid2, delta) : 0.0;
                    sum += poisson(k, f) * (p0 * normal(x, k * e, delta) + (1.0 - p0) * transfer);
                }
                return sum;
            };
            expect_law(g, deleloss, law, 1e-4);
        }
    }
}

// The approximate law without its elastic events, which happen with
// probability p0 exp(-f1 - f2) (no transfer, no phonon of either nucleus:
// the nuclei's phonon numbers are independent): for both fragments and for
// each one alone the law of the other events, norm 1 and mean that of all
// events over 1 - p_el.  Of one fragment a peak at 0 stays (its partner
// excited alone), so that taking out every event without transfer and
// without a phonon of that fragment, p0 exp(-f_i), would give another mean.
TEST_F(DistTest, ApproximateLawWithoutTheElasticEvents)
{
    const double delta = 1.0, deleloss = 0.25, p0 = 0.6, mean = 5.0, wid2 = 10.0;
    const double f1 = 0.7, e1 = 3.0, f2 = 0.9, e2 = 4.0;
    one_phonon(1, f1, e1, 0.0);
    one_phonon(2, f2, e2, 0.0);
    const double p_el = p0 * std::exp(-f1 - f2);
    struct Case {
        jobs::FragmentChoice fragments;
        double phonon_mean; // mean phonon energy of the chosen nuclei [MeV]
    };
    for (const Case c : {Case {jobs::both_fragments, f1 * e1 + f2 * e2}, Case {jobs::Fragment::ejectile, f1 * e1},
                         Case {jobs::Fragment::recoil, f2 * e2}}) {
        SCOPED_TRACE(edist_test::fragments_name(c.fragments));
        terminal.clear();
        const Grid g = edistapp_without_elastic(c.fragments, delta, mean, wid2, p0, deleloss);
        const edist_test::Moments m = edist_test::moments_of(g, deleloss);
        EXPECT_NEAR(m.norm, 1.0, 1e-4);
        // The points hold means over their cells, whose first moments lie
        // off the law's by some 0.1 %; the wrong weight taken out would be
        // 20 % off.
        const double expected_mean = ((1.0 - p0) * mean + c.phonon_mean) / (1.0 - p_el);
        EXPECT_NEAR(m.mean, expected_mean, 3e-3 * expected_mean);
        // Its norm check holds (the mean's may write its line: the cells).
        EXPECT_EQ(terminal.find("Total probability"), std::string::npos) << terminal;
    }
}

} // namespace
