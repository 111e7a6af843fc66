// The excitation energy of one fragment in one partition (nzedisa_s): on
// real 16O + 208Pb trajectories at E_cm = 90 MeV its density integrates to 1
// with the partition's mean 0.5 eavdist + eavina (eavinaa) and variance
// wid2eadist + wid2ina (wid2inaa) + delta^2 (for (0,0) those of its events
// without the elastic ones), and writes no check lines; without transfer
// it is the Poisson series of Gaussian phonon peaks without the elastic
// one; the
// two forms of the channel terms meet at their switch; a proton energy scale
// of 0 stays finite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jobs/distributions/edist_support.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/job4/nzedisa.hpp"
#include "model/records.hpp"
#include "reaction/nzdistri.hpp"
#include "support/count.hpp"

namespace {

using edist_test::DistTest;
using edist_test::Grid;
using edist_test::TrajectoryDistTest;
using test_support::count;

constexpr double accur = 1e-4;
constexpr double delta = 2.0;    // resolution sigma of the moment checks [MeV]
constexpr double deleloss = 0.5; // their grid step [MeV]

// The fragment of number iq (1 ejectile, 2 recoil), as the dialogue
// numbers them.
jobs::Fragment fragment(int iq) { return jobs::fragment_of(iq).value(); }

Grid nzedisa(int iq, int dn, int dz, double sigma, double step, int imm = 0)
{
    Grid g;
    g.imm = imm;
    jobs::nzedisa_s(fragment(iq), sigma, step, accur, g.imm, g.mmmax, g.mmmin, dn, dz, g.eloss, g.ppe, g.status);
    return g;
}

// The trajectory's transfer distributions with origins chosen afresh.
void distributions()
{
    auto& tot = model::rec.tot;
    tot.irangen = tot.irangep = 0;
    int status = 0;
    reaction::nzdistri_s(tot.irangen, tot.irangep, status);
    ASSERT_NE(status, reaction::nzdistri_fatal);
}

TEST_F(TrajectoryDistTest, PartitionDensitiesHaveThePartitionsNormMeanAndWidth)
{
    for (Depth depth : {Depth::grazing, Depth::deeper}) {
        trajectory(depth);
        distributions();
        const auto& r = model::rec;
        struct Case {
            int iq, dn, dz;
        };
        for (const Case c : {Case {1, 0, 0}, Case {2, 0, 0}, Case {1, 1, 0}, Case {2, 1, 0}, Case {1, 0, -1},
                             Case {2, 0, -1}, Case {1, -1, 0}}) {
            SCOPED_TRACE(std::string(depth == Depth::grazing ? "grazing" : "deeper") + " iq " +
                         std::to_string(c.iq) + " (" + std::to_string(c.dn) + "," + std::to_string(c.dz) + ")");
            const int n = c.dn + r.tot.irangen, m = c.dz + r.tot.irangep;
            // The partition's moments by hand: half the transfer excitation
            // of both fragments, plus the fragment's own phonons.
            const double eavin = c.iq == 1 ? r.inel.eavina : r.inel.eavinaa;
            const double wid2in = c.iq == 1 ? r.inel.wid2ina : r.inel.wid2inaa;
            double mean = 0.5 * r.nzdis.eavdist(n, m) + eavin;
            double var = r.nzdis.wid2eadist(n, m) + wid2in + delta * delta;
            const jobs::Expected e = jobs::nzedisa_expected(fragment(c.iq), n, m, delta);
            EXPECT_DOUBLE_EQ(e.eavch, mean);
            EXPECT_DOUBLE_EQ(e.widech, std::sqrt(var));

            // chi(0) is the partition's probability: the density's integral is 1.
            const bool no_transfer = c.dn == 0 && c.dz == 0;
            const jobs::NzedisLoc loc =
                jobs::nzedisloc(fragment(c.iq), c.dn, c.dz, accur / 10.0, delta,
                                no_transfer ? jobs::DescribedEvents::without_elastic : jobs::DescribedEvents::all);
            EXPECT_NEAR(jobs::fnzare {loc}(0.0), 1.0, accur / 100);
            EXPECT_EQ(jobs::fnzaim {loc}(0.0), 0.0);
            if (no_transfer) {
                // Without its elastic events, a part `elastic` of all at
                // E* = 0: the moments of the others.
                const double all = loc.pppnz + loc.elastic;
                const double m2 = (mean * mean + var - delta * delta) * all / loc.pppnz;
                mean *= all / loc.pppnz;
                var = m2 - mean * mean + delta * delta;
            }

            // On a grid fine for the resolution, the integral is 1, and the
            // mean and width are the partition's.  The no-transfer partition
            // of the ejectile keeps the multi-phonon lines of 16O, narrower
            // than the doubled outer steps: its quadrature is good to 1%.
            const Grid g = nzedisa(c.iq, c.dn, c.dz, delta, deleloss);
            const edist_test::Moments mo = edist_test::moments_of(g, deleloss);
            EXPECT_NEAR(mo.norm, 1.0, no_transfer ? 0.01 : 10 * accur);
            EXPECT_NEAR(mo.mean, mean, 0.01 * std::sqrt(var));
            EXPECT_NEAR(std::sqrt(mo.variance), std::sqrt(var), 0.01 * std::sqrt(var));
            if (!no_transfer) {
                EXPECT_EQ(g.status, jobs::dist_ok) << terminal;
            }
            // One line before each inverted point, one after every point.
            EXPECT_GE(count(terminal, " ppe = "), g.mmmax - g.mmmin + 1);
            EXPECT_EQ(count(terminal, " mm = "), count(terminal, " ppe = "));
            terminal.clear();

            // A caller that hands back the centre gets the same energies.
            const Grid again = nzedisa(c.iq, c.dn, c.dz, delta, deleloss, g.imm);
            EXPECT_EQ(again.imm, g.imm);
            for (int k = 1; k <= jobs::n_grid; ++k) EXPECT_EQ(again.eloss(k), g.eloss(k)) << k;
            terminal.clear();
        }
    }
}

// The weight of a returned density below E* = 0, by the grid's weights.
double below_zero(const Grid& g)
{
    jobs::GridArray below {};
    for (int m = 1; m <= jobs::n_grid; ++m) below(m) = g.eloss(m) < 0.0 ? g.ppe(m) : 0.0;
    return edist_test::integral_of(g, below, deleloss);
}

// The last trajectory of an energy (elastic within the accuracy, l = 75
// above grazing) against its inner neighbour (l = 70 above, 1 - pel = 8e-4):
// a transfer partition's density holds no elastic events, so it is
// inverted at every point of both and integrates to 1 with the same weight
// below E* = 0 (the resolution's share, 0.07), where the resolution peak
// of elastic events would put 0.5 more.  The no-transfer partition, which
// holds the elastic events, keeps the peak and its norm.
TEST_F(TrajectoryDistTest, LastTrajectoryOfAnEnergyDrawsNoElasticPeakIntoATransferPartition)
{
    const double l_graz = grazing_l();
    struct Case {
        int iq, dn, dz;
    };
    for (const Case c : {Case {1, 1, 0}, Case {2, 1, 0}, Case {1, 0, -1}, Case {2, 0, -1}, Case {1, 0, 0}}) {
        SCOPED_TRACE("iq " + std::to_string(c.iq) + " (" + std::to_string(c.dn) + "," + std::to_string(c.dz) + ")");
        at_l(l_graz + 70.0);
        ASSERT_EQ(program::trajectory_s(program::TrajectoryScope::everything), program::TrajectoryOutcome::computed);
        ASSERT_GT(1.0 - model::rec.ex.pel, accur);
        distributions();
        const Grid inner = nzedisa(c.iq, c.dn, c.dz, delta, deleloss);

        at_l(l_graz + 75.0);
        ASSERT_EQ(program::trajectory_s(program::TrajectoryScope::everything), program::TrajectoryOutcome::computed);
        ASSERT_LT(1.0 - model::rec.ex.pel, accur);
        distributions();
        terminal.clear();
        const Grid last = nzedisa(c.iq, c.dn, c.dz, delta, deleloss);
        EXPECT_NEAR(edist_test::moments_of(last, deleloss).norm, 1.0, 10 * accur);
        if (c.dn == 0 && c.dz == 0) {
            EXPECT_EQ(count(terminal, " mm = "), count(terminal, " ppe = ") - (last.imm - last.mmmin)); // the peak below 0
            continue;
        }
        EXPECT_EQ(last.status, jobs::dist_ok) << terminal;
        EXPECT_NEAR(below_zero(last), below_zero(inner), 0.01);
    }
}

// A trajectory with one open channel of each kind and phonons on both
// nuclei, the no-transfer partition at slot (25, 25).
class NzedisaSynthetic : public DistTest {
protected:
    void SetUp() override
    {
        DistTest::SetUp();
        auto& r = model::rec;
        r.vdr.accur = accur;
        r.tot.irangen = r.tot.irangep = 25;
        r.nzdis.P0n(25) = 1.0;
        r.nzdis.P0z(25) = 1.0;
    }
    static void channels()
    {
        auto& r = model::rec;
        r.ej = {0.8, 1.1, 0.9, 1.3};
        r.c1 = {0.02, 0.05, 0.01, 0.03};
        r.bhom = {3.0, 4.0};
    }
};

TEST_F(NzedisaSynthetic, WithoutTransferThePoissonSeriesOfGaussianPeaksWithoutTheElasticOne)
{
    // No transfer and one mode of mean phonon number f on the fragment's
    // nucleus: the events of (0,0) are the Poisson series of Gaussian peaks
    // at nph e; its weight pnz counts them without the elastic ones (no
    // phonon, at E* = 0), and so does its density: the series from nph = 1,
    // divided by 1 - P(0), each point the mean over its Simpson cell.
    const double f = 0.7, e = 2.6, sigma = 1.0, step = 0.2;
    // The mean of the normal density of centre mu and width sigma over a cell.
    const auto cell_mean = [sigma](const jobs::SimpsonCell& c, double mu) {
        const double s = std::sqrt(2.0) * sigma;
        return 0.5 * (std::erf((c.hi - mu) / s) - std::erf((c.lo - mu) / s)) / (c.hi - c.lo);
    };
    for (int iq : {1, 2}) {
        model::reset_job();
        SetUp();
        one_phonon(iq, f, e, 0.3);
        const Grid g = nzedisa(iq, 0, 0, sigma, step);
        const double inelastic = 1.0 - edist_test::poisson(0, f);
        for (int k = g.mmmin; k <= g.mmmax; ++k) {
            const jobs::SimpsonCell cell = jobs::simpson_cell(g.eloss(k), step);
            ASSERT_GT(cell.hi, cell.lo) << k;
            double expected = 0.0;
            for (int nph = 1; nph < 30; ++nph)
                expected += edist_test::poisson(nph, f) * cell_mean(cell, nph * e) / inelastic;
            EXPECT_NEAR(g.ppe(k), expected, 1e-4 * (1.0 + expected)) << "iq " << iq << " E* = " << g.eloss(k);
        }
        EXPECT_NEAR(edist_test::moments_of(g, step).mean, f * e / inelastic, 0.01);
        // The Simpson sum of the cell means is the integral; their width is
        // the law's only to the square of the cells (0.5% here).
        EXPECT_NEAR(edist_test::moments_of(g, step).norm, 1.0, 1e-4);
        EXPECT_EQ(count(terminal, " Total probability in edista_s inaccurate"), 0) << terminal;
    }
}

TEST_F(NzedisaSynthetic, ChannelFormsMeetAtTheSwitchAndNoProtonScaleStaysFinite)
{
    channels();
    auto& r = model::rec;
    r.nzdis.P0n(26) = 0.2; // partition (1, -1)
    r.nzdis.P0z(24) = 0.1;
    for (int iq : {1, 2}) {
        const jobs::NzedisLoc loc = jobs::nzedisloc(fragment(iq), 1, -1, accur / 10.0, 0.3);
        EXPECT_DOUBLE_EQ(loc.pppnz, 0.02);
        const double t_switch = 2.0 * loc.xi_switch / r.bhom.bhomn; // |xi_n| at the switch
        for (double side : {1.0, -1.0}) {
            const double below = side * t_switch * (1.0 - 1e-9), above = side * t_switch * (1.0 + 1e-9);
            const jobs::fnzare re {loc};
            const jobs::fnzaim im {loc};
            EXPECT_NEAR(re(below), re(above), 2e-4 * std::fabs(re(below))) << iq;
            EXPECT_NEAR(im(below), im(above), 2e-4 * std::fabs(re(below))) << iq;
        }
        const jobs::fnzaim im {loc};
        EXPECT_EQ(im(0.0), 0.0);
    }
    r.bhom.bhomp = 0.0;
    const jobs::NzedisLoc loc = jobs::nzedisloc(jobs::Fragment::ejectile, 1, -1, accur / 10.0, 0.3);
    const jobs::fnzare re {loc};
    const jobs::fnzaim im {loc};
    for (double t : {0.0, 0.05, 0.5, 3.0}) {
        EXPECT_TRUE(std::isfinite(re(t))) << t;
        EXPECT_TRUE(std::isfinite(im(t))) << t;
    }
    // A partition of probability 0 has the density 0.
    r.nzdis.P0z(24) = 0.0;
    const jobs::NzedisLoc none = jobs::nzedisloc(jobs::Fragment::ejectile, 1, -1, accur / 10.0, 0.3);
    EXPECT_EQ(jobs::fnzare {none}(0.2), 0.0);
}

} // namespace
