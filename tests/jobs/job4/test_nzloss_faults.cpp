// The partition distributions' own failure paths: a partition of
// probability 0 or outside the slot arrays (a grid without density, no
// division), failed inversions with their retry at 2 accur and the
// resolution-peak fallback, the lines of the angular-momentum routine, a
// centre index above 100 and the fixed-grid routine after it, and the guard
// lines with which the integrands stop the program when a net-transfer
// factor cannot be computed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "nzloss_support.hpp"
#include "runtime/stop.hpp"
#include "support/count.hpp"

namespace {

using nzloss_test::Grid;
using nzloss_test::Partition;
using nzloss_test::PartitionTest;
using test_support::count;

constexpr double accur = 1e-4;
constexpr double delta = 0.8;     // [MeV]
constexpr double deleloss = 0.25; // [MeV]

class PartitionFaultTest : public PartitionTest {
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        phonon(1, 2, 0.4, 2.0, 0.5);
        channel(jobs::tr_ns, 0.4, 0.3);
        channel(jobs::tr_np, 0.2, 0.6);
        channel(jobs::tr_ps, 0.5, 0.25);
        model::rec.bhom.bhomn = 2.5;
        model::rec.bhom.bhomp = 3.0;
        transfer_distributions(0.4);
        terminal.clear();
    }

    // An inversion that fails at every point; the accuracies it was asked for.
    jobs::DistInversion failing()
    {
        jobs::DistInversion inv;
        inv.set_script([this](double, double eps, double& p, int& status) {
            asked.push_back(eps);
            p = 0.0;
            status = physics::fourier_failed;
            return true;
        });
        return inv;
    }
    std::vector<double> asked;
};

// The integrands divide by the partition's probability: a partition that
// never happens (P0z = 0 at its slot) or lies outside the 50 slots keeps the
// grid (the centre chosen or kept, the energies of all 100 points as for
// any partition) but has no density: zeros, an empty range, a line and
// status 2.  The angular-momentum routine refuses a partition outside the
// slots alike, with the deviation |avmina + avminaa|.
TEST_F(PartitionFaultTest, PartitionWithoutProbabilityHasAGridButNoDensity)
{
    const Grid reference = nztdis({1, 0}, delta, deleloss, accur);
    ASSERT_GT(reference.mmmax, reference.mmmin);
    model::rec.nzdis.P0z(3 + model::rec.tot.irangep) = 0.0;
    struct Case {
        Partition p;
        int imm;
        const char* line;
    };
    const Case cases[] = {
        {{1, 3}, 0, " Warning: partition of probability 0 in nztdis_s"},
        {{1, 3}, 12, " Warning: partition of probability 0 in nztdis_s"},
        {{40, 0}, 0, " Warning: partition outside slots 1..50 in nztdis_s"},
        {{0, -21}, 0, " Warning: partition outside slots 1..50 in nztdis_s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p.in << ", " << c.p.ip << ") imm " << c.imm);
        terminal.clear();
        jobs::DistInversion& inv = jobs::dist_inversion();
        inv.reset_counts();
        Grid g = nztdis(c.p, delta, deleloss, accur, c.imm);
        EXPECT_EQ(inv.counts().integrand_calls, 0);
        EXPECT_EQ(g.status, jobs::dist_warned);
        EXPECT_EQ(count(terminal, c.line), 1) << terminal;
        EXPECT_EQ(g.imm, c.imm == 0 ? reference.imm : c.imm);
        EXPECT_EQ(g.mmmin, 1);
        EXPECT_EQ(g.mmmax, 0);
        const Grid same_centre = nztdis({1, 0}, delta, deleloss, accur, g.imm);
        for (int m = 1; m <= jobs::n_grid; ++m) {
            ASSERT_EQ(g.ppe(m), 0.0) << m;
            ASSERT_EQ(g.eloss(m), same_centre.eloss(m)) << m;
        }
    }

    terminal.clear();
    Grid a = reference;
    a.ppe.fill(1.0);
    double deviation = 0.0;
    jobs::mavnzdis_s(delta, deleloss, accur, reference.imm, reference.mmmax, reference.mmmin, 40, 0, a.eloss, a.ppe,
                     deviation, a.status);
    EXPECT_EQ(a.status, jobs::dist_warned);
    EXPECT_EQ(deviation, 0.5);
    for (int m = 1; m <= jobs::n_grid; ++m) ASSERT_EQ(a.ppe(m), 0.0) << m;
    EXPECT_EQ(count(terminal, " Warning: partition outside slots 1..50 in mavnzdis_s"), 1) << terminal;

    // The angular-momentum routine after the empty range of a partition of
    // probability 0: no inversion, zeros, the deviation |A| (A = avmina +
    // avminaa, the transfer part weighed by pppnz = 0) and status 2.
    const Grid empty = nztdis({1, 3}, delta, deleloss, accur);
    terminal.clear();
    jobs::DistInversion& inv = jobs::dist_inversion();
    inv.reset_counts();
    Grid b = empty;
    b.ppe.fill(1.0);
    deviation = 0.0;
    jobs::mavnzdis_s(delta, deleloss, accur, empty.imm, empty.mmmax, empty.mmmin, 1, 3, b.eloss, b.ppe, deviation,
                     b.status);
    EXPECT_EQ(inv.counts().integrand_calls, 0);
    EXPECT_EQ(b.status, jobs::dist_warned);
    EXPECT_EQ(deviation, std::fabs(model::rec.inel.avmina + model::rec.inel.avminaa));
    for (int m = 1; m <= jobs::n_grid; ++m) ASSERT_EQ(b.ppe(m), 0.0) << m;
    EXPECT_EQ(count(terminal, " Warning: no grid points"), 1) << terminal;
}

// Failed inversions: each point once at accur/5, once more at 2 accur;
// then the resolution peak (normalised by accur^2 + delta) where the
// trajectory is nearly elastic (20 accur > 1 - pel), else 0; status 2.
TEST_F(PartitionFaultTest, FailedPointsAreRetriedThenThePeakOrZero)
{
    for (const double pel : {1.0 - 1e-3, 0.5}) {
        SCOPED_TRACE(testing::Message() << "pel " << pel);
        model::rec.ex.pel = pel;
        asked.clear();
        jobs::DistInversion inv = failing();
        Grid g;
        jobs::nztdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, 1, 0, g.eloss, g.ppe, g.status, inv);
        EXPECT_EQ(g.status, jobs::dist_warned);
        ASSERT_FALSE(asked.empty());
        ASSERT_EQ(asked.size() % 2, 0u);
        for (std::size_t k = 0; k < asked.size(); k += 2) {
            EXPECT_EQ(asked[k], accur / 5);
            EXPECT_EQ(asked[k + 1], 2 * accur);
        }
        const double factor = 0.3989422804014327 / (accur * accur + delta);
        for (int m = g.mmmin; m <= g.mmmax; ++m) {
            const double e = g.eloss(m);
            EXPECT_EQ(g.ppe(m), pel > 0.9 ? factor * std::exp(-e * e / (2 * delta * delta)) : 0.0) << m;
        }
    }
}

// The angular-momentum routine: a failed point is retried once at 2 accur
// with its line, then is 0, with the line of a neglected point in the
// downward pass when 10 accur > 1 - pel.
TEST_F(PartitionFaultTest, FailedAngularMomentumPointsWriteTheirLines)
{
    const Grid g = nztdis({1, 0}, delta, deleloss, accur);
    ASSERT_LT(g.mmmin, g.imm);
    const int down = g.imm - g.mmmin, up = g.mmmax - g.imm + 1;
    for (const double pel : {1.0 - 5e-4, 0.5}) {
        SCOPED_TRACE(testing::Message() << "pel " << pel);
        model::rec.ex.pel = pel;
        asked.clear();
        terminal.clear();
        jobs::DistInversion inv = failing();
        Grid a = g;
        double deviation = 0.0;
        jobs::mavnzdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, 1, 0, a.eloss, a.ppe, deviation, a.status,
                         inv);
        EXPECT_EQ(a.status, jobs::dist_warned);
        EXPECT_EQ(asked.size(), 2u * (down + up));
        EXPECT_EQ(count(terminal, " Accuracy in mavnzdis diminished for eloss = "), down + up);
        EXPECT_EQ(count(terminal, " avm neglected in mavnzdis for eloss = "), pel > 0.9 ? down : 0);
        for (int m = 1; m <= jobs::n_grid; ++m) ASSERT_EQ(a.ppe(m), 0.0) << m;
    }
}

// A centre index above 100 has no grid; the angular-momentum routine given
// such a centre returns zeros, the deviation |A| and status 2.
TEST_F(PartitionFaultTest, NoGridAboveCentre100NorForTheAngularMomentumAfterIt)
{
    const double wide = 680.0 * deleloss / std::sqrt(-8.0 * std::log(accur / 100.0)); // centre index about 680
    Grid g = nztdis({1, 0}, wide, deleloss, accur);
    EXPECT_EQ(g.status, jobs::dist_warned);
    EXPECT_EQ(g.imm, 0) << "the next trajectory chooses again";
    EXPECT_EQ(g.mmmin, 1);
    EXPECT_EQ(g.mmmax, 0);
    EXPECT_EQ(count(terminal, " Warning: centre index above 100, no distribution"), 1) << terminal;

    terminal.clear();
    Grid a;
    a.ppe.fill(1.0);
    double deviation = 0.0;
    jobs::mavnzdis_s(wide, deleloss, accur, 680, 700, 660, 0, 0, a.eloss, a.ppe, deviation, a.status);
    EXPECT_EQ(a.status, jobs::dist_warned);
    EXPECT_EQ(deviation, std::fabs(model::rec.inel.avmina + model::rec.inel.avminaa));
    for (int m = 1; m <= jobs::n_grid; ++m) ASSERT_EQ(a.ppe(m), 0.0) << m;
    EXPECT_EQ(count(terminal, " Warning: no grid points"), 1) << terminal;
}

// A net-transfer factor that cannot be computed (amplitudes of 1e20 put
// the Bessel function out of the library's range) stops the program with
// exit status 1 after the integrand's line; fnzim writes the texts of fnzre.
TEST(PartitionGuardLines, IntegrandsStopOnAFailedNetTransferFactor)
{
    std::string terminal;
    rt::capture_stdout(&terminal);
    jobs::Nzedis nz;
    nz.pppnz = 1.0;
    nz.accgn = 1e-6;
    jobs::MavnzdisLoc mav;
    mav.shared.delta = 1.0;
    mav.shared.accgn = 1e-6;
    const auto open = [](jobs::ChannelLoc& ch, int c1, int c2) {
        ch = {};
        ch.ej = {0.5, 0.5, 0.5, 0.5};
        ch.c1[c1] = ch.c1[c2] = 1e20;
    };
    struct Case {
        const char* line;
        bool protons;
        std::function<double()> call;
    };
    const Case cases[] = {
        {" Error in fnzre: gnns,gnnp,in,besn=", false, [&] { return jobs::fnzre {nz}(0.3); }},
        {" Error in fnzre: gnns,gnnp,in,besn=", false, [&] { return jobs::fnzim {nz}(0.3); }},
        {" Error in fnzre: gnps,gnpp,ip,besp=", true, [&] { return jobs::fnzre {nz}(0.3); }},
        {" Error in favnzre: fns,fnp,bndis = ", false, [&] { return jobs::favnzre {mav, {}}(0.3); }},
        {" Error in favnzim: fns,fnp,bndis = ", false, [&] { return jobs::favnzim {mav, {}}(0.3); }},
        {" Error in favnzre: fps,fpp,bpdis = ", true, [&] { return jobs::favnzre {mav, {}}(0.3); }},
        {" Error in favnzim: fps,fpp,bpdis = ", true, [&] { return jobs::favnzim {mav, {}}(0.3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        open(nz.ch, c.protons ? jobs::tr_ps : jobs::tr_ns, c.protons ? jobs::tr_pp : jobs::tr_np);
        open(mav.shared.ch, c.protons ? jobs::tr_ps : jobs::tr_ns, c.protons ? jobs::tr_pp : jobs::tr_np);
        terminal.clear();
        try {
            c.call();
            ADD_FAILURE() << "no stop";
        } catch (const rt::ProgramStop& stop) {
            EXPECT_EQ(stop.status, rt::exit_failed);
        }
        EXPECT_EQ(count(terminal, c.line), 1) << terminal;
    }
    rt::capture_stdout(nullptr);
}

} // namespace
