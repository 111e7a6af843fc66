// The distribution routines' own failure paths, with a scripted inversion in
// front of the real one: failed points and their fallback, a clean call
// after a warning, a centre index above 100 and the fixed-grid routines
// after it, the approximate law's shape warning, unknown fragments, and the
// per-point lines of the partition row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "edist_support.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/distributions/edistloss.hpp"
#include "support/count.hpp"

namespace {

using edist_test::DistTest;
using edist_test::Grid;
using edist_test::normal;
using test_support::count;

constexpr double accur = 1e-4;

jobs::DistInversion failing()
{
    jobs::DistInversion inv;
    inv.set_script([](double, double, double& p, int& status) {
        p = 0.0;
        status = physics::fourier_failed;
        return true;
    });
    return inv;
}

// Failed inversions give zeros and status 2; the next call without failures
// is clean again.
TEST_F(DistTest, CleanCallAfterFailedInversions)
{
    const double f = 0.5, e = 2.0, delta = 2.0, deleloss = 0.5;
    one_phonon(1, f, e, std::exp(-f));
    jobs::DistInversion inv = failing();
    Grid bad;
    jobs::edista_s(jobs::Fragment::ejectile, delta, deleloss, accur, bad.imm, bad.mmmax, bad.mmmin, bad.eloss, bad.ppe,
                   bad.status, inv);
    EXPECT_EQ(bad.status, jobs::dist_warned);
    EXPECT_EQ(inv.counts().failures, inv.counts().inversions);
    EXPECT_EQ(inv.counts().inversions % 2, 0); // each point once more at ten times the accuracy
    for (int m = 1; m <= jobs::n_grid; ++m) ASSERT_EQ(bad.ppe(m), 0.0) << m;

    terminal.clear();
    Grid good;
    good.imm = bad.imm;
    jobs::edista_s(jobs::Fragment::ejectile, delta, deleloss, accur, good.imm, good.mmmax, good.mmmin, good.eloss,
                   good.ppe, good.status);
    EXPECT_EQ(good.status, jobs::dist_ok) << terminal;
    EXPECT_EQ(terminal, "");
    double at_0 = 0.0; // the Poisson series of phonon peaks at 0 MeV
    for (int k = 0; k <= 20; ++k) at_0 += edist_test::poisson(k, f) * normal(0.0, k * e, delta);
    EXPECT_NEAR(good.ppe(good.imm), at_0, 1e-4);
}

// A trajectory nearly elastic (10 accur > 1 - pel): failed points of the
// loss density take the resolution peak.
TEST_F(DistTest, FailedPointsOfANearlyElasticLossTakeThePeak)
{
    model::rec.ex.pel = 1.0 - 5e-4;
    const double delta = 0.8;
    jobs::DistInversion inv = failing();
    Grid g;
    jobs::tdistri_s(delta, 0.25, accur, g.imm, g.mmmax, g.mmmin, g.eloss, g.ppe, g.status, inv);
    EXPECT_EQ(g.status, jobs::dist_warned);
    EXPECT_GT(inv.counts().inversions, 0);
    for (int m = g.mmmin; m <= g.mmmax; ++m) {
        const double peak = normal(g.eloss(m), 0, delta);
        EXPECT_NEAR(g.ppe(m), peak, 1e-13 * peak) << m;
    }
}

// A centre index above 100 has no grid, and the fixed-grid routines after
// it return zeros, the deviation |avm| and status 2.
TEST_F(DistTest, NoGridAboveCentre100NorForTheRoutinesAfterIt)
{
    auto& r = model::rec;
    r.ex.pel = 0.0;
    r.leg.avm = -3.5;
    const double deleloss = 0.1, a = accur / 10.0; // the centre formula's a of edista_s with pel = 0
    const double delta = 679.5 * deleloss / std::sqrt(-8.0 * std::log(a));
    Grid g;
    jobs::edista_s(jobs::Fragment::ejectile, delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss, g.ppe, g.status);
    EXPECT_EQ(g.status, jobs::dist_warned);
    EXPECT_EQ(g.imm, 0) << "the next trajectory chooses again";
    EXPECT_EQ(g.mmmin, 1);
    EXPECT_EQ(g.mmmax, 0);
    EXPECT_EQ(count(terminal, " Warning: centre index above 100, no distribution"), 1);

    Grid given;
    given.imm = 680;
    jobs::tdistri_s(delta, deleloss, accur, given.imm, given.mmmax, given.mmmin, given.eloss, given.ppe,
                    given.status);
    EXPECT_EQ(given.status, jobs::dist_warned);
    EXPECT_EQ(given.imm, 680);

    terminal.clear();
    jobs::GridArray dn, dz, avm;
    dn.fill(1.0), dz.fill(1.0), avm.fill(1.0);
    int status = -1;
    jobs::driftnztdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss, dn, dz, status);
    EXPECT_EQ(status, jobs::dist_warned);
    double deviation = 0.0;
    status = -1;
    jobs::mavtdist_s(delta, deleloss, accur, given.imm, given.mmmax, given.mmmin, given.eloss, avm, deviation,
                     status);
    EXPECT_EQ(status, jobs::dist_warned);
    EXPECT_EQ(deviation, 3.5);
    for (int m = 1; m <= jobs::n_grid; ++m) ASSERT_EQ(dn(m) + dz(m) + avm(m), 0.0) << m;
    EXPECT_EQ(count(terminal, " Warning: no grid points"), 2) << terminal;
}

// The approximate law's shape below 1 is reported and kept; a later call
// without it returns 0.
TEST_F(DistTest, ShapeWarningOnlyInItsOwnCall)
{
    const double delta = 1.0, deleloss = 0.25;
    Grid g;
    jobs::edistapp_s(jobs::both_fragments, delta, 1.0, 4.0, 0.0, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss,
                     g.ppe, g.status);
    EXPECT_EQ(g.status, jobs::dist_warned);
    EXPECT_EQ(count(terminal, " Warning: pn in edistapp_s less than 1"), 1);
    terminal.clear();
    jobs::edistapp_s(jobs::both_fragments, delta, 6.0, 12.0, 0.0, deleloss, accur, g.imm, g.mmmax, g.mmmin, g.eloss,
                     g.ppe, g.status);
    EXPECT_EQ(g.status, jobs::dist_ok) << terminal;
}

// A Fragment cast from a number that names neither fragment gets no
// distribution.
TEST_F(DistTest, UnknownFragmentsAreRefused)
{
    Grid g;
    jobs::edista_s(static_cast<jobs::Fragment>(3), 1.0, 0.5, accur, g.imm, g.mmmax, g.mmmin, g.eloss, g.ppe, g.status);
    EXPECT_EQ(g.status, jobs::dist_warned);
    EXPECT_EQ(g.mmmax, 0);
    jobs::edistapp_s(static_cast<jobs::Fragment>(-1), 1.0, 5.0, 4.0, 0.5, 0.5, accur, g.imm, g.mmmax, g.mmmin, g.eloss,
                     g.ppe, g.status);
    EXPECT_EQ(g.status, jobs::dist_warned);
    EXPECT_EQ(count(terminal, " Error in edista"), 2);
}

// The partition row writes " mm = ..." before each inverted point (none at
// the downward shortcut points) and " ppe = ..." after every point.
TEST_F(DistTest, PartitionRowWritesItsPointLines)
{
    const double delta = 0.5;
    jobs::DistInversion inv;
    inv.set_script([delta](double e, double, double& p, int& status) {
        p = normal(e, 1.0, delta);
        status = physics::fourier_done;
        return true;
    });
    const auto none = [](double) { return 0.0; };
    for (const double pel : {0.5, 1.0 - 5e-5}) { // with the downward shortcut: accur > 1 - pel
        terminal.clear();
        inv.reset_counts();
        const jobs::SearchPolicy pol = jobs::search_policy(jobs::SearchMember::nzedisa, delta, accur, pel);
        jobs::GridArray eloss, ppe;
        int imm = 20, mmmax = 0, mmmin = 0;
        jobs::search_grid(pol, {1.0, 1.0, delta}, inv, none, none, 0.25, imm, mmmax, mmmin, eloss, ppe);
        EXPECT_EQ(count(terminal, " mm = "), inv.counts().inversions);
        EXPECT_EQ(count(terminal, " ppe = "), (imm - mmmin) + (mmmax - imm + 1));
        if (pel > 0.9) {
            EXPECT_EQ(inv.counts().inversions, mmmax - imm + 1);
        }
    }
}

} // namespace
