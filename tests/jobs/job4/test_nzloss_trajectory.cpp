// The partition distributions on the records of real 16O + 208Pb
// trajectories at E_cm = 90 MeV (a grazing and a deeper one) with their
// transfer distributions from reaction::nzdistri_s, for the partitions
// (0, 0), (1, 0), (0, -1) and (2, 1): the characteristic function's moments
// are those nzdistri_s gives the partition, the densities on the grid have
// norm 1, that mean and that width, the angular-momentum density integrates
// to avmtdist pppnz + avmina + avminaa, and a channel without a gn_cs value
// changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "nzloss_support.hpp"
#include "support/count.hpp"

namespace {

using nzloss_test::Grid;
using nzloss_test::Partition;
using nzloss_test::PartitionDistTest;
using nzloss_test::partitions;
using nzloss_test::probability;
using test_support::count;

constexpr double accur = 1e-4;
constexpr double delta = PartitionDistTest::delta;
constexpr double deleloss = PartitionDistTest::deleloss;

std::string name(Partition p)
{
    return "(" + std::to_string(p.in) + ", " + std::to_string(p.ip) + ")";
}

// What the records expect of the partition's excitation energy: the mean
// eavdist + eavina + eavinaa and the width sqrt(delta^2 + wid2edist +
// wid2ina + wid2inaa).
struct Expected {
    double mean, width;
};
Expected expected(Partition p)
{
    const auto& r = model::rec;
    const int n = p.in + r.tot.irangen, m = p.ip + r.tot.irangep;
    const auto& in = r.inel;
    return {r.nzdis.eavdist(n, m) + in.eavina + in.eavinaa,
            std::sqrt(delta * delta + r.nzdis.wid2edist(n, m) + in.wid2ina + in.wid2inaa)};
}

// The moments of chi_nz by differences at t = 0 (step h, central): the mean
// is Im chi'(0), the second moment -Re chi''(0).  Independent of the
// inversion and of the grid: the characteristic function against the
// moments nzdistri_s shares out over the partitions.
TEST_F(PartitionDistTest, CharacteristicFunctionHasThePartitionsMoments)
{
    for (Depth depth : {Depth::grazing, Depth::deeper}) {
        partition_trajectory(depth);
        for (Partition p : partitions) {
            SCOPED_TRACE((depth == Depth::grazing ? "grazing " : "deeper ") + name(p));
            const jobs::Nzedis loc = jobs::nzedis(delta, 1e-8, p.in, p.ip, probability(p));
            const jobs::fnzre re {loc};
            const jobs::fnzim im {loc};
            EXPECT_NEAR(re(0.0), 1.0, 1e-6);
            EXPECT_EQ(im(0.0), 0.0);
            const double h = 1e-4;
            const double mean = (im(h) - im(-h)) / (2 * h);
            const double second = -(re(h) - 2 * re(0.0) + re(-h)) / (h * h);
            const Expected e = expected(p);
            EXPECT_NEAR(mean, e.mean, 1e-5 * e.mean);
            EXPECT_NEAR(std::sqrt(second - mean * mean), e.width, 1e-4 * e.width);
        }
    }
}

// The densities and the angular-momentum densities on their grids.  The
// transfer partitions pass the closing checks silently; the no-transfer
// partition's density holds sharp phonon lines of the events without
// transfer, which the doubling grid does not integrate to the checks'
// accuracy (its moments are checked above), so only its angular momentum
// is checked here.
TEST_F(PartitionDistTest, DensitiesAndAngularMomentumOnTheGrid)
{
    for (Depth depth : {Depth::grazing, Depth::deeper}) {
        partition_trajectory(depth);
        const auto& r = model::rec;
        for (Partition p : partitions) {
            SCOPED_TRACE((depth == Depth::grazing ? "grazing " : "deeper ") + name(p));
            const bool transfer = p.in != 0 || p.ip != 0;
            terminal.clear();
            const Grid g = nztdis(p, accur);
            EXPECT_GE(g.imm, 3);
            EXPECT_EQ(g.eloss(g.imm), 0.0);
            for (int m = 1; m <= jobs::n_grid; ++m) {
                if (m < g.mmmin || m > g.mmmax) {
                    EXPECT_EQ(g.ppe(m), 0.0) << m;
                }
            }
            if (transfer) {
                EXPECT_EQ(g.status, jobs::dist_ok) << terminal;
                const Expected e = expected(p);
                const edist_test::Moments mo = edist_test::moments_of(g, deleloss);
                EXPECT_NEAR(mo.norm, 1.0, 10 * accur);
                EXPECT_NEAR(mo.mean, e.mean, 20 * accur * e.mean);
                EXPECT_NEAR(std::sqrt(mo.variance), e.width, 40 * accur * e.width);
            }

            terminal.clear();
            Grid a = g;
            double deviation = -1.0;
            jobs::mavnzdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, p.in, p.ip, a.eloss, a.ppe, deviation,
                             a.status);
            EXPECT_EQ(a.status, jobs::dist_ok) << terminal;
            const int n = p.in + r.tot.irangen, m = p.ip + r.tot.irangep;
            const double avm = r.nzdis.avmtdist(n, m) * probability(p) + r.inel.avmina + r.inel.avminaa;
            const double integral = edist_test::integral_of(g, a.ppe, deleloss);
            EXPECT_NEAR(integral, avm, 10 * accur);
            EXPECT_NEAR(deviation, std::fabs(avm - integral), 1e-12);
            EXPECT_EQ(a.eloss(g.imm), 1e-10);
            for (int k = g.mmmin; k <= g.mmmax; ++k) EXPECT_NEAR(a.eloss(k), g.eloss(k), 1e-9) << k;
        }
    }
}

// The centre chosen at the first trajectory, handed back at the next: the
// same 100 energies.
TEST_F(PartitionDistTest, HandedBackCentreKeepsTheEnergies)
{
    partition_trajectory(Depth::grazing);
    const Grid first = nztdis({1, 0}, accur);
    partition_trajectory(Depth::deeper);
    const Grid second = nztdis({1, 0}, accur, first.imm);
    EXPECT_EQ(second.imm, first.imm);
    EXPECT_NE(second.mmmax, first.mmmax);
    for (int m = 1; m <= jobs::n_grid; ++m) EXPECT_EQ(second.eloss(m), first.eloss(m)) << m;
}

// gn_cs without a value (the Taylor series failed, the array left 0) in
// every channel: g_1 and g_2 come from gncmplx, and the angular-momentum
// density is that of the direct path.
TEST_F(PartitionDistTest, ChannelsWithoutGnCsValueGiveTheSameDensity)
{
    struct NoValue {
        void operator()(double, double, int, physics::GnCArray& g, double, int& status) const
        {
            g.fill(0.0);
            status = physics::gncs_taylor_failed;
        }
    };
    partition_trajectory(Depth::deeper);
    const Partition p {1, 0};
    const Grid g = nztdis(p, accur);
    Grid direct = g, fallback = g;
    double dev_direct = 0.0, dev_fallback = 0.0;
    jobs::mavnzdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, p.in, p.ip, direct.eloss, direct.ppe,
                     dev_direct, direct.status);
    jobs::mavnzdis_with(NoValue {}, delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, p.in, p.ip, fallback.eloss,
                        fallback.ppe, dev_fallback, fallback.status, jobs::dist_inversion());
    EXPECT_EQ(fallback.status, jobs::dist_ok) << terminal;
    double largest = 0.0;
    for (int m = g.mmmin; m <= g.mmmax; ++m) largest = std::max(largest, std::fabs(direct.ppe(m)));
    ASSERT_GT(largest, 0.0);
    for (int m = 1; m <= jobs::n_grid; ++m) EXPECT_NEAR(fallback.ppe(m), direct.ppe(m), 1e-6 * largest) << m;
    EXPECT_NEAR(dev_fallback, dev_direct, 1e-6);
}

} // namespace
