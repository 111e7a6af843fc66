// The distribution routines on the records of real 16O + 208Pb trajectories
// at E_cm = 90 MeV: their closing checks hold as identities of the model
// (norms 1, the fragment's mean 0.5 eavtr + eavina and variance wid2etr/3 +
// wid2ina + delta^2, drift integrals f0_np - f0_ns and f0_pp - f0_ps, the
// angular-momentum integral avm) and stay silent; the fixed-grid routines
// work on the grid tdistri_s has just fixed; a caller that hands back the
// centre gets the same energies at every trajectory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "edist_support.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/distributions/edistloss.hpp"
#include "support/count.hpp"

namespace {

using edist_test::Grid;
using edist_test::TrajectoryDistTest;
using test_support::count;

constexpr double accur = 1e-4;
constexpr double delta = TrajectoryDistTest::delta;
constexpr double deleloss = TrajectoryDistTest::deleloss;

// No closing check of any routine has written its lines.
void expect_no_check_lines(const std::string& terminal)
{
    for (const char* line : {"Total probability", "Mean energy", "Spread", "not reproduced"})
        EXPECT_EQ(count(terminal, line), 0) << terminal;
}

Grid tdistri(int imm = 0)
{
    Grid g;
    g.imm = imm;
    jobs::tdistri_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss, g.ppe, g.status);
    return g;
}

TEST_F(TrajectoryDistTest, LossGridWithDriftsAndAngularMomentum)
{
    for (Depth depth : {Depth::grazing, Depth::deeper}) {
        SCOPED_TRACE(depth == Depth::grazing ? "grazing" : "deeper");
        trajectory(depth);
        const auto& r = model::rec;
        const Grid g = tdistri();
        EXPECT_EQ(g.imm, 25);
        EXPECT_NEAR(edist_test::moments_of(g, deleloss).norm, 1.0, 10 * accur);
        EXPECT_EQ(count(terminal, "Attempt to calculate"), 0) << terminal;
        // Its dropped stop point lies outside the range.
        EXPECT_EQ(g.ppe(g.mmmax + 1), 0.0);

        Grid drift = g;
        jobs::GridArray driftzdis;
        jobs::driftnztdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss, drift.ppe, driftzdis,
                            drift.status);
        EXPECT_EQ(drift.status, jobs::dist_ok) << terminal;
        const auto& f = r.f0;
        EXPECT_NEAR(edist_test::integral_of(g, drift.ppe, deleloss), f.f0_np - f.f0_ns, 10 * accur);
        EXPECT_NEAR(edist_test::integral_of(g, driftzdis, deleloss), f.f0_pp - f.f0_ps, 10 * accur);
        for (int m = 1; m <= jobs::n_grid; ++m) {
            if (m >= g.mmmin && m <= g.mmmax) continue;
            EXPECT_EQ(drift.ppe(m), 0.0) << m;
            EXPECT_EQ(driftzdis(m), 0.0) << m;
        }

        Grid avm = g;
        double deviation = -1.0;
        jobs::mavtdist_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, avm.eloss, avm.ppe, deviation, avm.status);
        EXPECT_EQ(avm.status, jobs::dist_ok) << terminal;
        const double integral = edist_test::integral_of(g, avm.ppe, deleloss);
        EXPECT_NEAR(integral, r.leg.avm, 10 * accur);
        EXPECT_NEAR(deviation, std::fabs(r.leg.avm - integral), 1e-12);
        for (int m = 1; m <= jobs::n_grid; ++m) EXPECT_EQ(avm.eloss(m), g.eloss(m)) << m;
        expect_no_check_lines(terminal);
        terminal.clear();
    }
}

TEST_F(TrajectoryDistTest, FragmentExcitationMoments)
{
    for (Depth depth : {Depth::grazing, Depth::deeper}) {
        trajectory(depth);
        const auto& r = model::rec;
        for (const jobs::Fragment fragment : {jobs::Fragment::ejectile, jobs::Fragment::recoil}) {
            SCOPED_TRACE(testing::Message() << (depth == Depth::grazing ? "grazing" : "deeper") << " "
                                            << edist_test::fragments_name(fragment));
            Grid g;
            jobs::edista_s(fragment, delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss, g.ppe, g.status);
            EXPECT_EQ(g.status, jobs::dist_ok) << terminal;
            const double eavin = fragment == jobs::Fragment::ejectile ? r.inel.eavina : r.inel.eavinaa;
            const double wid2in = fragment == jobs::Fragment::ejectile ? r.inel.wid2ina : r.inel.wid2inaa;
            const double mean = 0.5 * r.eav.eavtr + eavin;
            const double variance = r.wid.wid2etr / 3.0 + wid2in + delta * delta;
            const edist_test::Moments mo = edist_test::moments_of(g, deleloss);
            EXPECT_NEAR(mo.norm, 1.0, 10 * accur);
            EXPECT_NEAR(mo.mean, mean, 20 * accur * mean);
            EXPECT_NEAR(std::sqrt(mo.variance), std::sqrt(variance), 40 * accur * std::sqrt(variance));
        }
    }
    expect_no_check_lines(terminal);
}

// The centre chosen at the first trajectory, handed back at the next: the
// same 100 energies.
TEST_F(TrajectoryDistTest, HandedBackCentreKeepsTheEnergies)
{
    trajectory(Depth::grazing);
    const Grid loss = tdistri();
    Grid exc;
    const jobs::Fragment ejectile = jobs::Fragment::ejectile;
    jobs::edista_s(ejectile, delta, deleloss, accur, exc.imm, exc.mmmax, exc.mmmin, exc.eloss, exc.ppe, exc.status);
    trajectory(Depth::deeper);
    const Grid loss2 = tdistri(loss.imm);
    Grid exc2;
    exc2.imm = exc.imm;
    jobs::edista_s(ejectile, delta, deleloss, accur, exc2.imm, exc2.mmmax, exc2.mmmin, exc2.eloss, exc2.ppe,
                   exc2.status);
    EXPECT_EQ(loss2.imm, loss.imm);
    EXPECT_EQ(exc2.imm, exc.imm);
    EXPECT_NE(loss2.mmmax, loss.mmmax);
    for (int m = 1; m <= jobs::n_grid; ++m) {
        EXPECT_EQ(loss2.eloss(m), loss.eloss(m)) << m;
        EXPECT_EQ(exc2.eloss(m), exc.eloss(m)) << m;
    }
}

// Strengths above the cap of 80 (F_n = 100): the loss density still has
// norm 1.  The neutron channels of the deeper trajectory are made about 30
// times stronger, each event carrying a 30 times smaller energy and
// Q-value, so that the loss stays about as broad as there (a loss spread
// over hundreds of MeV is more than the Fourier integrals of a grid point
// resolve: the norm check reports it).
TEST_F(TrajectoryDistTest, LossDensityNormalisedAboveTheStrengthCap)
{
    trajectory(Depth::deeper);
    auto& r = model::rec;
    const double s = 100.0 / (r.f0.f0_ns + r.f0.f0_np);
    r.c1.c1ns *= s, r.c1.c1np *= s, r.f0.f0_ns *= s, r.f0.f0_np *= s;
    r.bhom.bhomn /= s, r.q.qns /= s, r.q.qnp /= s;
    r.ex.f0_n = 80.0;
    r.ex.pel = r.ex.p0tr = 0.0;
    const Grid g = tdistri();
    EXPECT_NEAR(edist_test::moments_of(g, deleloss).norm, 1.0, 10 * accur);
    EXPECT_EQ(count(terminal, "Total probability"), 0) << terminal;
}

// The approximate law on far trajectories, where transfer is almost absent
// but the fragments are still excited: with the job-type-3 caller's moments
// (mean and variance of the transfer part, 0 below 1 - p0tr = 1e-5) and in
// the limit p0tr = 1, where the law is the fragment's phonons smeared by
// the resolution, with the mean eavin and the variance wid2in + delta^2.
TEST_F(TrajectoryDistTest, ApproximateLawNormalisedWhereTransferVanishes)
{
    constexpr double step = tres / 10.0; // the grid step of job type 3's excitation branch
    for (const double above : {20.0, 70.0}) {
        at_l(grazing_l() + above);
        ASSERT_EQ(program::trajectory_s(program::TrajectoryScope::everything),
                  program::TrajectoryOutcome::computed);
        const auto& r = model::rec;
        const double p0tr = r.ex.p0tr;
        double eavap = 0.0, wid2ap = 0.0;
        if (1.0 - p0tr > 1e-5) {
            eavap = 0.5 * r.eav.eavtr / (1.0 - p0tr);
            wid2ap = r.wid.wid2etr / 3.0 / (1.0 - p0tr) - p0tr * eavap * eavap;
        }
        for (const jobs::Fragment fragment : {jobs::Fragment::ejectile, jobs::Fragment::recoil}) {
            const double eavin = fragment == jobs::Fragment::ejectile ? r.inel.eavina : r.inel.eavinaa;
            const double wid2in = fragment == jobs::Fragment::ejectile ? r.inel.wid2ina : r.inel.wid2inaa;
            for (const double p0 : {p0tr, 1.0}) {
                SCOPED_TRACE(testing::Message() << "l above grazing " << above << " "
                                                << edist_test::fragments_name(fragment) << " p0 " << p0);
                terminal.clear();
                Grid g;
                jobs::edistapp_s(fragment, delta, eavap, wid2ap, p0, step, accur, g.imm, g.mmmax, g.mmmin, g.eloss,
                                 g.ppe, g.status);
                const edist_test::Moments mo = edist_test::moments_of(g, step);
                EXPECT_NEAR(mo.norm, 1.0, 10 * accur);
                EXPECT_EQ(count(terminal, "Total probability"), 0) << terminal;
                if (p0 < 1.0) continue;
                EXPECT_NEAR(mo.mean, eavin, 10 * accur);
                EXPECT_NEAR(mo.variance, wid2in + delta * delta, 100 * accur * (wid2in + delta * delta));
            }
        }
    }
}

} // namespace
