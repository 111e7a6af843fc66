// The partition distributions through the real Fourier inversion on
// records whose laws are known in closed form: phonons of both nuclei
// without transfer, or with transfer events that carry no energy (the
// partition's density is then the phonons' Poisson series of Gaussians,
// whatever the partition, also for strengths above the cap of 80), one
// pick-up channel (the density of one event's energy smeared by the
// resolution, computed here by quadrature), the resolution peak of an
// elastic no-transfer partition, and the angular-momentum density of the
// phonons.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "nzloss_support.hpp"
#include "support/count.hpp"

namespace {

using edist_test::normal;
using edist_test::poisson;
using jobs::GridArray;
using nzloss_test::Grid;
using nzloss_test::Partition;
using nzloss_test::PartitionTest;
using test_support::count;

constexpr double accur = 1e-5;
constexpr double delta = 1.0;     // Gaussian sigma of the resolution [MeV]
constexpr double deleloss = 0.25; // grid step [MeV]

using Law = std::function<double(double)>;

// Two low-lying phonons, one of each nucleus.
constexpr double f1 = 0.5, e1 = 1.5, mu1 = 0.8; // projectile: number, energy [MeV], angular momentum [hbar]
constexpr double f2 = 0.3, e2 = 2.6, mu2 = 1.7; // target

// Their Poisson series of Gaussians of sigma delta, shifted by `shift`.
double phonon_series(double e, double shift = 0.0)
{
    double p = 0.0;
    for (int k1 = 0; k1 <= 25; ++k1)
        for (int k2 = 0; k2 <= 25; ++k2)
            p += poisson(k1, f1) * poisson(k2, f2) * normal(e, shift + k1 * e1 + k2 * e2, delta);
    return p;
}

// What a grid point holds: the law's value, or its mean over the point's
// Simpson cell (by Simpson's rule on 800 intervals).
enum class PointHolds { value, cell_mean };

double held(const Law& law, double e, PointHolds holds)
{
    if (holds == PointHolds::value) return law(e);
    const jobs::SimpsonCell cell = jobs::simpson_cell(e, deleloss);
    constexpr int n = 800;
    const double h = (cell.hi - cell.lo) / n;
    double sum = law(cell.lo) + law(cell.hi);
    for (int k = 1; k < n; ++k) sum += (k % 2 == 1 ? 4.0 : 2.0) * law(cell.lo + k * h);
    return sum * h / 3.0 / (cell.hi - cell.lo);
}

// Every point of the range against the law, the centre among them, and the
// integral against that of the law on the same points (the grid's own
// quadrature error and the range's cut cancel: what is left is the
// inversion's).
void expect_law(const Grid& g, const Law& law, double tol, PointHolds holds = PointHolds::value)
{
    ASSERT_LE(g.mmmin, g.imm);
    ASSERT_GE(g.mmmax, g.imm);
    GridArray exact {};
    for (int m = g.mmmin; m <= g.mmmax; ++m) {
        exact(m) = held(law, g.eloss(m), holds);
        EXPECT_NEAR(g.ppe(m), exact(m), tol) << "point " << m << " at " << g.eloss(m) << " MeV";
    }
    EXPECT_NEAR(edist_test::integral_of(g, g.ppe, deleloss), edist_test::integral_of(g, exact, deleloss),
                10 * accur);
}

class PartitionLawTest : public PartitionTest {
protected:
    void phonons()
    {
        phonon(1, 2, f1, e1, mu1);
        phonon(2, 3, f2, e2, mu2);
    }
};

// Transfer events without an energy scale (bhom = 0) leave a partition's
// excitation energy to the phonons: its density is their series for every
// partition (for (0,0) without the elastic events, the means over the
// points' cells), normalised within it, also with neutron strengths of 100
// (above the cap of 80 on f0_n; the norm uses the uncapped sums).  The
// centre lies at e = 0 exactly, where the inversion is a plain integral.
TEST_F(PartitionLawTest, PhononSeriesWhateverThePartition)
{
    struct Case {
        const char* name;
        Partition p;
        double np, ns, pp, ps; // channel strengths F0 (J: 0.2, 0.4, 0.3, 0.5)
        int irangen;
    };
    const Case cases[] = {
        {"no transfer", {0, 0}, 0, 0, 0, 0, 20},
        {"one neutron picked up", {1, 0}, 0.3, 0.1, 0.05, 0.1, 20},
        {"one proton stripped", {0, -1}, 0.3, 0.1, 0.05, 0.1, 20},
        {"two neutrons and a proton picked up", {2, 1}, 0.3, 0.1, 0.05, 0.1, 20},
        {"neutron strengths 100", {40, 0}, 70, 30, 0.05, 0.1, 1},
    };
    // The coefficient c1 that gives channel strength f0 at the exponent J.
    const auto c1_for = [](double ej, double f0) {
        int status = physics::gn_auto;
        return f0 / physics::gncmplx(ej, 0.0, 1, 1e-12, status).real();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::reset_job();
        PartitionTest::SetUp();
        model::rec.tot.irangen = c.irangen;
        phonons();
        channel(jobs::tr_ns, 0.4, c1_for(0.4, c.ns));
        channel(jobs::tr_np, 0.2, c1_for(0.2, c.np));
        channel(jobs::tr_ps, 0.5, c1_for(0.5, c.ps));
        channel(jobs::tr_pp, 0.3, c1_for(0.3, c.pp));
        transfer_distributions(f1 + f2);
        if (c.irangen == 1) {
            EXPECT_NEAR(model::rec.f0.f0_ns + model::rec.f0.f0_np, 100.0, 1e-9);
            EXPECT_EQ(model::rec.ex.f0_n, 80.0);
        }
        partition_moments(c.p, 0.0, 0.0);
        terminal.clear();
        const Grid g = nztdis(c.p, delta, deleloss, accur);
        // The no-transfer partition without its elastic events (no phonon
        // at all, at e = 0): the series from there on, over 1 - P(0), its
        // points the means over their cells.  Their Simpson sum is its
        // integral; their moments are those of the law only to the square
        // of the cells (0.2% of the mean, 0.6% of the width here, above the
        // checks' 20 and 40 accur): the checks of the mean and width speak.
        const bool zero = c.p.in == 0 && c.p.ip == 0;
        if (zero) {
            EXPECT_EQ(count(terminal, " Total probability in nztdis_s inaccurate"), 0) << terminal;
        } else {
            EXPECT_EQ(g.status, jobs::dist_ok) << terminal;
        }
        EXPECT_EQ(g.eloss(g.imm), 0.0);
        const double elastic = zero ? poisson(0, f1) * poisson(0, f2) : 0.0;
        expect_law(
            g, [elastic](double e) { return (phonon_series(e) - elastic * normal(e, 0.0, delta)) / (1.0 - elastic); },
            1e-5, zero ? PointHolds::cell_mean : PointHolds::value);
        EXPECT_NEAR(edist_test::moments_of(g, deleloss).norm, 1.0, 10 * accur);
    }
}

// One pick-up channel: the partition (1, 0) holds exactly one event, whose
// energy E = bhomn u has the density u exp(-u^2 - 2 J u) (the Laplace form
// of g_1 = exp(z^2) i erfc z), smeared by the resolution.  Reference by
// Simpson's rule over u in [0, 8], with the event's moments for the checks.
TEST_F(PartitionLawTest, OneEventOfOnePickUpChannel)
{
    constexpr double ej = 0.3, bhom = 3.0;
    auto& r = model::rec;
    r.bhom.bhomn = bhom;
    channel(jobs::tr_np, ej, 0.9);
    transfer_distributions(0.0);

    constexpr int n = 4000;
    constexpr double umax = 8.0, h = umax / n;
    const auto q = [](double u) { return u * std::exp(-u * u - 2.0 * ej * u); };
    const auto simpson = [&](const std::function<double(double)>& f) {
        double s = f(0.0) + f(umax);
        for (int k = 1; k < n; ++k) s += (k % 2 == 1 ? 4.0 : 2.0) * f(k * h);
        return s * h / 3.0;
    };
    const double z = simpson(q);
    const double mean = bhom * simpson([&](double u) { return u * q(u); }) / z;
    const double second = bhom * bhom * simpson([&](double u) { return u * u * q(u); }) / z;
    partition_moments({1, 0}, mean, second - mean * mean);
    const Law law = [&](double e) { return simpson([&](double u) { return q(u) * normal(e, bhom * u, delta); }) / z; };

    const Grid g = nztdis({1, 0}, delta, deleloss, accur);
    EXPECT_EQ(g.status, jobs::dist_ok) << terminal;
    expect_law(g, law, 1e-5);
}

// The elastic no-transfer partition (accur/10 > 1 - pel) is the resolution
// peak, normalised by accur^2 + delta, without inversion; without
// resolution its limit, finite everywhere.  Other partitions of that
// trajectory are inverted.
TEST_F(PartitionLawTest, ElasticNoTransferPartitionIsTheResolutionPeak)
{
    channel(jobs::tr_np, 0.3, 1e-5);
    transfer_distributions(0.0);
    model::rec.ex.pel = 1.0 - accur / 20.0;
    jobs::DistInversion& inv = jobs::dist_inversion();
    for (const double d : {delta, 0.0}) {
        inv.reset_counts();
        const Grid g = nztdis({0, 0}, d, deleloss, accur);
        EXPECT_EQ(inv.counts().inversions, 0);
        const double factor = 0.3989422804014327 / (accur * accur + d);
        for (int m = 1; m <= jobs::n_grid; ++m) {
            ASSERT_TRUE(std::isfinite(g.ppe(m))) << m;
            const double peak = d > 0.0 ? factor * std::exp(-g.eloss(m) * g.eloss(m) / (2 * d * d))
                                        : (g.eloss(m) == 0.0 ? factor : 0.0);
            if (m >= g.mmmin && m <= g.mmmax) {
                EXPECT_EQ(g.ppe(m), peak) << m;
            }
        }
    }
    inv.reset_counts();
    nztdis({1, 0}, delta, deleloss, accur);
    EXPECT_GT(inv.counts().inversions, 0);
}

// Without transfer the angular-momentum density is that of the phonons,
// sum over the modes of mu_j times the phonon series shifted by the mode's
// energy, at the energies rebuilt from the centre at 1e-10 MeV; its
// integral is avmina + avminaa.
TEST_F(PartitionLawTest, AngularMomentumOfThePhonons)
{
    phonons();
    transfer_distributions(f1 + f2);
    partition_moments({0, 0}, 0.0, 0.0);
    const Grid g = nztdis({0, 0}, delta, deleloss, accur);
    ASSERT_EQ(count(terminal, " Total probability in nztdis_s inaccurate"), 0) << terminal;

    Grid a = g;
    double deviation = -1.0;
    jobs::mavnzdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, 0, 0, a.eloss, a.ppe, deviation, a.status);
    EXPECT_EQ(a.eloss(g.imm), 1e-10);
    EXPECT_EQ(a.eloss(g.imm - 1), 1e-10 - deleloss / 2);
    for (int m = g.mmmin; m <= g.mmmax; ++m) EXPECT_NEAR(a.eloss(m), g.eloss(m), 1e-9) << m;
    // As the density of (0,0) without its elastic events, the means over
    // the points' cells.
    expect_law(
        a, [](double e) { return mu1 * phonon_series(e, e1) + mu2 * phonon_series(e, e2); }, 1e-5,
        PointHolds::cell_mean);
    // Its integral over the loss grid's range, which ends before the
    // shifted phonon peaks do, falls short of A by their cut tails.
    const auto& in = model::rec.inel;
    const double integral = edist_test::integral_of(g, a.ppe, deleloss);
    EXPECT_NEAR(integral, in.avmina + in.avminaa, 1e-3);
    EXPECT_NEAR(deviation, std::fabs(in.avmina + in.avminaa - integral), 1e-12);
}

// An elastic trajectory (accur > 1 - pel): zeros without inversion and the
// deviation |A|, with its lines and status 2.
TEST_F(PartitionLawTest, ElasticTrajectoryHasNoAngularMomentumDensity)
{
    phonons();
    transfer_distributions(f1 + f2);
    const Grid g = nztdis({0, 0}, delta, deleloss, accur);
    model::rec.ex.pel = 1.0 - accur / 2.0;
    jobs::DistInversion& inv = jobs::dist_inversion();
    inv.reset_counts();
    terminal.clear();
    Grid a = g;
    a.ppe.fill(1.0);
    double deviation = 0.0;
    jobs::mavnzdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, 0, 0, a.eloss, a.ppe, deviation, a.status);
    EXPECT_EQ(inv.counts().inversions, 0);
    for (int m = 1; m <= jobs::n_grid; ++m) ASSERT_EQ(a.ppe(m), 0.0) << m;
    EXPECT_EQ(deviation, mu1 + mu2);
    EXPECT_EQ(a.status, jobs::dist_warned);
    EXPECT_EQ(count(terminal, " Mean angular mom. not reproduced in mavnzdis_s"), 1) << terminal;
    EXPECT_EQ(count(terminal, "  integral probability =  0.000000 avm =  2.500000"), 1) << terminal;
}

// The angular-momentum pair is exactly 0 beyond |t| = 100/delta; a delta of
// 0 or NaN is taken as 1e-20 (the cut at 1e22).
TEST_F(PartitionLawTest, AngularMomentumPairIsCutBeyond100OverDelta)
{
    phonons();
    channel(jobs::tr_np, 0.2, 0.6);
    transfer_distributions(f1 + f2);
    const jobs::MavnzdisLoc loc = jobs::mavnzdisloc(delta, accur, 1, 0);
    const double cut = 100.0 / delta;
    for (double t : {cut * (1 + 1e-12), -cut * (1 + 1e-12), 2 * cut}) {
        EXPECT_EQ((jobs::favnzre {loc, {}}(t)), 0.0) << t;
        EXPECT_EQ((jobs::favnzim {loc, {}}(t)), 0.0) << t;
    }
    EXPECT_NE((jobs::favnzre {loc, {}}(1.0)), 0.0);
    EXPECT_EQ((jobs::favnzim {loc, {}}(0.0)), 0.0);
    for (double d : {0.0, std::nan("")}) {
        const jobs::MavnzdisLoc sharp = jobs::mavnzdisloc(d, accur, 1, 0);
        EXPECT_EQ(sharp.shared.delta, 1e-20);
        EXPECT_EQ((jobs::favnzre {sharp, {}}(1.0000001e22)), 0.0);
        EXPECT_NE((jobs::favnzre {sharp, {}}(3.0)), 0.0);
    }
}

// The memo of the shared parts gives every partition's angular-momentum
// pair to the bit as its own evaluation, asked in the order of the job
// (the partitions of one trajectory one after another, each part at the same
// t) and again after another context (another resolution, then the first
// again): a memo bound to a context holds nothing of another.
TEST_F(PartitionLawTest, SharedPartsFromTheMemoGiveEveryPartitionsOwnValues)
{
    phonons();
    channel(jobs::tr_np, 0.2, 0.6);
    channel(jobs::tr_ps, 0.15, 0.4);
    transfer_distributions(f1 + f2);
    jobs::FavnzMemo& memo = jobs::favnz_memo();
    const double ts[] = {0.0, 0.37, -1.25, 2.0, 0.37, 7.5};
    for (const double d : {delta, 0.5, delta}) {
        for (const auto& [in, ip] : {std::pair {0, 0}, std::pair {1, 0}, std::pair {0, -1}, std::pair {-1, 1}}) {
            SCOPED_TRACE("delta " + std::to_string(d) + ", partition " + std::to_string(in) + " " + std::to_string(ip));
            const jobs::MavnzdisLoc loc = jobs::mavnzdisloc(d, accur, in, ip);
            memo.bind(loc.shared);
            const jobs::favnzre re_memo {loc, {}, &memo}, re_own {loc, {}};
            const jobs::favnzim im_memo {loc, {}, &memo}, im_own {loc, {}};
            for (const double t : ts) {
                EXPECT_EQ(re_memo(t), re_own(t)) << t;
                EXPECT_EQ(im_memo(t), im_own(t)) << t;
            }
        }
    }
}

// The memo bound to a context that differs from the last one in a single
// input of the shared part (each input in turn) holds no value of the last
// one: every t is worked out afresh, and the pair from the memo is the
// changed context's own.
TEST_F(PartitionLawTest, MemoRenewsWhenAnyOneInputOfTheSharedPartChanges)
{
    phonons();
    channel(jobs::tr_np, 0.2, 0.6);
    channel(jobs::tr_ps, 0.15, 0.4);
    transfer_distributions(f1 + f2);
    const jobs::MavnzdisLoc base = jobs::mavnzdisloc(delta, accur, 1, 0);
    ASSERT_GE(base.shared.ph.n, 1);
    using Context = jobs::FavnzContext;
    struct Change {
        const char* input;
        void (*apply)(Context&);
    };
    const Change changes[] = {
        {"accgn", [](Context& c) { c.accgn *= 0.5; }},
        {"delta", [](Context& c) { c.delta *= 1.1; }},
        {"f0tot", [](Context& c) { c.f0tot += 0.05; }},
        {"ej of a channel", [](Context& c) { c.ch.ej[jobs::tr_ps] += 0.1; }},
        {"c1 of a channel", [](Context& c) { c.ch.c1[jobs::tr_np] *= 1.2; }},
        {"c1 of a closed channel opened", [](Context& c) { c.ch.c1[jobs::tr_pp] = 0.05; }},
        {"bhomn", [](Context& c) { c.ch.bhomn += 0.5; }},
        {"bhomp", [](Context& c) { c.ch.bhomp += 0.5; }},
        {"f0sum", [](Context& c) { c.ch.f0sum += 0.05; }},
        {"phonon lines: one fewer", [](Context& c) { --c.ph.n; }},
        {"phonon number of a line", [](Context& c) { c.ph.line[0].f *= 1.1; }},
        {"angular momentum of a line", [](Context& c) { c.ph.line[0].fmu += 0.3; }},
        {"energy of a line", [](Context& c) { c.ph.line[0].e += 0.2; }},
        {"width of a line", [](Context& c) { c.ph.line[0].sig += 0.1; }},
    };
    jobs::FavnzMemo& memo = jobs::favnz_memo();
    const double ts[] = {0.0, 0.37, -1.25, 2.0, 7.5};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.input);
        memo.bind(base.shared);
        const jobs::favnzre base_re {base, {}, &memo};
        const jobs::favnzim base_im {base, {}, &memo};
        for (const double t : ts) {
            base_re(t);
            base_im(t);
            ASSERT_NE(memo.find(t), nullptr) << t;
        }
        jobs::MavnzdisLoc changed = base;
        change.apply(changed.shared);
        ASSERT_FALSE(changed.shared == base.shared);
        memo.bind(changed.shared);
        for (const double t : ts) EXPECT_EQ(memo.find(t), nullptr) << "a value of the last context at t = " << t;
        const jobs::favnzre re_memo {changed, {}, &memo}, re_own {changed, {}};
        const jobs::favnzim im_memo {changed, {}, &memo}, im_own {changed, {}};
        for (const double t : ts) {
            EXPECT_EQ(re_memo(t), re_own(t)) << t;
            EXPECT_EQ(im_memo(t), im_own(t)) << t;
        }
    }
    // The same context again keeps what the memo holds.
    memo.bind(base.shared);
    const jobs::favnzre re {base, {}, &memo};
    re(0.37);
    memo.bind(jobs::mavnzdisloc(delta, accur, 0, -1).shared);
    EXPECT_NE(memo.find(0.37), nullptr) << "another partition of the same trajectory renewed the memo";
}

} // namespace
