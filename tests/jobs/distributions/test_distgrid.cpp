// The distribution grid and its engine: the worked example of the grid, the
// exactness of its weights, and the frame's rules (centre, passes, stops,
// lower-bound raise, elastic exception, retries and fallback, messages)
// driven by scripted densities in place of the Fourier inversion.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "edist_support.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/gridinversion.hpp"
#include "support/count.hpp"
#include "support/files.hpp"

namespace {

using edist_test::DistTest;
using edist_test::normal;
using jobs::GridArray;
using jobs::SearchMember;
using test_support::count;

// Never called: the scripts decide every point.
const auto no_integrand = [](double) { return 0.0; };

// A scripted inversion that returns density(e) at every point.
template <class F>
jobs::DistInversion scripted(F density)
{
    jobs::DistInversion inv;
    inv.set_script([density](double e, double, double& p, int& status) {
        p = density(e);
        status = physics::fourier_done;
        return true;
    });
    return inv;
}

struct Searched {
    edist_test::Grid g;
    bool warned {false};
};

template <class F>
Searched run_search(SearchMember member, double delta, double accur, double pel, int imm, double deleloss, F density,
               jobs::Expected expected = {})
{
    Searched r;
    r.g.imm = imm;
    jobs::DistInversion inv = scripted(density);
    const jobs::SearchPolicy pol = jobs::search_policy(member, delta, accur, pel);
    r.warned = jobs::search_grid(pol, expected, inv, no_integrand, no_integrand, deleloss, r.g.imm, r.g.mmmax,
                                 r.g.mmmin, r.g.eloss, r.g.ppe);
    return r;
}

// The worked example: centre 10, step 1 MeV.
TEST_F(DistTest, GridOfTheWorkedExample)
{
    const Searched r = run_search(SearchMember::edista, 1.0, 1e-4, 0.0, 10, 1.0, [](double e) { return normal(e, 3, 1); },
                             {3.0, 3.0, 1.0});
    const double energies[19] = {-8, -6, -5, -4, -3, -2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2, 3, 4, 5, 6, 8};
    for (int m = 1; m <= 19; ++m) EXPECT_EQ(r.g.eloss(m), energies[m - 1]) << "point " << m;
    EXPECT_EQ(r.g.eloss(26), 22.0);
    EXPECT_EQ(r.g.eloss(34), 54.0);
    EXPECT_EQ(r.g.eloss(100), 20470.0);

    const double weights[19] = {8. / 3, 1, 4. / 3, 2. / 3, 4. / 3, 1. / 2, 2. / 3, 1. / 3, 2. / 3, 1. / 3,
                                2. / 3, 1. / 3, 2. / 3, 1. / 2, 4. / 3, 2. / 3, 4. / 3, 1,      8. / 3};
    std::vector<double> w(101, 0.0);
    jobs::GridWalk down(1.0), up(1.0);
    for (int m = 9; m >= 1; --m) w[m] = down.weight(10 - m);
    for (int m = 10; m <= 100; ++m) w[m] = up.weight(m - 10);
    for (int m = 1; m <= 19; ++m) EXPECT_DOUBLE_EQ(w[m], weights[m - 1]) << "point " << m;
    EXPECT_DOUBLE_EQ(w[26], 2.0);
    EXPECT_DOUBLE_EQ(w[34], 4.0);
}

// Composite Simpson with doubling steps integrates cubics exactly over full
// panels: from a point at even distance below the centre to one at even
// distance above it, junctions included, once the two end points carry the
// end weight h/3 of their last interval h instead of the inner weight.
TEST(DistGrid, WeightsIntegrateCubicsAcrossTheDoublingJunctions)
{
    const double deleloss = 0.6;
    const auto f = [](double x) { return 0.3 * x * x * x - 1.2 * x * x + 2.0 * x - 5.0; };
    const auto antiderivative = [](double x) { return 0.075 * x * x * x * x - 0.4 * x * x * x + x * x - 5.0 * x; };
    struct Span { int below, above; };
    const Span spans[] = {{2, 4}, {4, 8}, {6, 10}, {8, 16}, {16, 24}, {24, 40}, {40, 2}, {10, 56}};
    for (const Span& s : spans) {
        double sum = 0.0, x_lo = 0.0, x_hi = 0.0, w_lo = 0.0, w_hi = 0.0, h_lo = 0.0, h_hi = 0.0;
        jobs::GridWalk down(deleloss), up(deleloss);
        for (int d = 1; d <= s.below; ++d) {
            h_lo = down.step();
            x_lo -= h_lo;
            w_lo = down.weight(d);
            sum += w_lo * f(x_lo);
        }
        for (int d = 0; d <= s.above; ++d) {
            if (d > 0) {
                h_hi = up.step();
                x_hi += h_hi;
            }
            w_hi = up.weight(d);
            sum += w_hi * f(x_hi);
        }
        sum -= (w_lo - h_lo / 3.0) * f(x_lo) + (w_hi - h_hi / 3.0) * f(x_hi);
        const double exact = antiderivative(x_hi) - antiderivative(x_lo);
        EXPECT_NEAR(sum, exact, 1e-9 * std::fabs(exact)) << "from d = -" << s.below << " to " << s.above;
    }
}

TEST(DistGrid, SimpsonCellsTileTheAxisWithThePointsWeights)
{
    // Outward from the centre on both sides, each point's cell is as long
    // as its Simpson weight and starts where the cell of the point inward
    // of it ends: the cells tile the axis, so that the Simpson sum of the
    // means over them is the integral.  An energy between points has none.
    const double deleloss = 0.6;
    for (const double side : {1.0, -1.0}) {
        jobs::GridWalk walk(deleloss);
        double x = 0.0, edge = side * deleloss / 6.0; // the centre's cell ends a third of the first step out
        for (int d = 0; d < 60; ++d) {
            const double w = walk.weight(d);
            const jobs::SimpsonCell c = jobs::simpson_cell(side * x, deleloss);
            EXPECT_NEAR(c.hi - c.lo, w, 1e-12 * (1.0 + x)) << "d = " << d;
            EXPECT_LE(c.lo, side * x);
            EXPECT_GE(c.hi, side * x);
            if (d > 0) {
                EXPECT_NEAR(side > 0.0 ? c.lo : c.hi, edge, 1e-9 * (1.0 + x)) << "d = " << d;
            }
            edge = side > 0.0 ? c.hi : c.lo;
            x += walk.step();
        }
    }
    const jobs::SimpsonCell between = jobs::simpson_cell(0.1, deleloss);
    EXPECT_EQ(between.lo, between.hi);
}

// The points two distributions of one trajectory hold together: the
// smallest range holding both, an empty one adding nothing.
TEST(DistGrid, UnionOfTwoRangesOfPoints)
{
    struct Case {
        jobs::BinRange a, b, both;
    };
    const Case cases[] = {
        {{40, 60}, {45, 70}, {40, 70}}, // overlapping
        {{10, 20}, {80, 90}, {10, 90}}, // apart: the points between count too
        {{1, 0}, {30, 50}, {30, 50}},   // an empty one
        {{30, 50}, {60, 40}, {30, 50}},
        {{1, 0}, {5, 4}, {5, 4}},       // both empty: empty
    };
    // Every empty range alike.
    const auto points = [](jobs::BinRange r) { return r.empty() ? std::pair(1, 0) : std::pair(r.first, r.last); };
    for (const Case& c : cases) {
        EXPECT_EQ(points(jobs::range_union(c.a, c.b)), points(c.both));
        EXPECT_EQ(points(jobs::range_union(c.b, c.a)), points(c.both)) << "symmetric";
    }
}

// A density that never falls below the threshold: both passes run to the
// ends of the grid with the member's warnings (below 1 on the terminal
// and, but for edistapp_s, the main output file; above on the terminal).
TEST_F(DistTest, PassesThatRunToTheEndsOfTheGridWarn)
{
    struct Case {
        SearchMember member;
        const char* name;
        bool below_on_main;
        int mmmax;
    };
    const Case cases[] = {
        {SearchMember::edista, "edista_s", true, 100},   {SearchMember::nzedisa, "edista_s", true, 100},
        {SearchMember::tdistri, "tdistri_s", true, 99},  {SearchMember::edistapp, "edistapp_s", false, 100},
        {SearchMember::nztdis, "nztdis_s", true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.clear();
        rt::close(model::unit_main);
        std::filesystem::remove("FOR098.DAT");
        const Searched r = run_search(c.member, 1.0, 1e-4, 0.0, 30, 1.0, [](double) { return 1e-2; });
        rt::close(model::unit_main);
        EXPECT_TRUE(r.warned);
        EXPECT_EQ(r.g.mmmin, 1);
        EXPECT_EQ(r.g.mmmax, c.mmmax);
        EXPECT_EQ(r.g.ppe(1), 1e-2);
        EXPECT_EQ(r.g.ppe(100), c.mmmax == 100 ? 1e-2 : 0.0);
        const std::string below = std::string(" Warning: Attempt to calculate below 1 in ") + c.name + "\n";
        const std::string above = std::string(" Warning: Attempt to calculate above ienergy in ") + c.name + "\n";
        EXPECT_EQ(count(terminal, below), 1) << terminal;
        EXPECT_EQ(count(terminal, above), 1);
        EXPECT_EQ(count(test_support::read_file("FOR098.DAT"), below), c.below_on_main ? 1 : 0);
    }
}

// A density well inside the grid: both passes stop at the member's tests,
// nothing is written, the density is 0 outside the range and the energies
// there go on by the grid rule.
TEST_F(DistTest, PassesStopInsideTheGridSilently)
{
    const auto peak = [](double e) { return normal(e, 3, 2); };
    const Searched r = run_search(SearchMember::edista, 1.0, 1e-4, 0.0, 0, 0.5, peak, {3.0, 3.0, 2.0});
    EXPECT_FALSE(r.warned);
    EXPECT_EQ(terminal, "");
    EXPECT_EQ(r.g.imm, 20); // int(sqrt(-8 ln 1e-5) 1/0.5) + 1
    EXPECT_LE(r.g.eloss(r.g.mmmin), 3.0 - 2 * 2.0);
    EXPECT_GE(r.g.eloss(r.g.mmmax), 3.0 + 2 * 2.0);
    for (int m = 1; m <= 100; ++m) {
        if (m < r.g.mmmin || m > r.g.mmmax) {
            EXPECT_EQ(r.g.ppe(m), 0.0) << m;
        }
    }
    const Searched ref = run_search(SearchMember::edista, 1.0, 1e-4, 0.0, 20, 0.5, [](double) { return 1e-2; });
    for (int m = 1; m <= 100; ++m) EXPECT_EQ(r.g.eloss(m), ref.g.eloss(m)) << m;
    // The frame's checks in their own terms: norm, mean and width.
    const edist_test::Moments mo = edist_test::moments_of(r.g, 0.5);
    EXPECT_NEAR(mo.norm, 1.0, 10 * 1e-4);
    EXPECT_NEAR(mo.mean, 3.0, 3.0 * 20 * 1e-4);
    EXPECT_NEAR(std::sqrt(mo.variance), 2.0, 2.0 * 40 * 1e-4);
}

// tdistri_s drops the point where its upward pass stops; at a doubling
// point the energies above still follow the grid rule.
TEST_F(DistTest, TdistriDropsItsStopPointAndKeepsTheGrid)
{
    // Most of the loss below 0, nothing from 2 MeV on: the upward pass
    // stops at distance 4, a doubling point.
    const Searched r = run_search(SearchMember::tdistri, 1.0, 1e-4, 0.0, 10, 1.0,
                             [](double e) { return e < 1.9 ? normal(e, -1, 1) : 0.0; });
    EXPECT_EQ(r.g.mmmax, 13);
    EXPECT_EQ(r.g.ppe(14), 0.0);
    EXPECT_GT(r.g.ppe(13), 0.0);
    const Searched ref = run_search(SearchMember::tdistri, 1.0, 1e-4, 0.0, 10, 1.0, [](double) { return 1e-2; });
    for (int m = 1; m <= 100; ++m) EXPECT_EQ(r.g.eloss(m), ref.g.eloss(m)) << m;
}

// Upward points whose running integral is still below accur raise the
// lower end of the range (not in edistapp_s); the points below it are 0.
TEST_F(DistTest, NegligibleLowerPointsLeaveTheRange)
{
    const auto far_peak = [](double e) { return e < 5.0 ? 0.0 : normal(e, 10, 1); };
    const Searched r = run_search(SearchMember::edista, 1.0, 1e-4, 0.0, 10, 1.0, far_peak, {10.0, 10.0, 1.0});
    EXPECT_GT(r.g.mmmin, 10);
    EXPECT_LT(r.g.eloss(r.g.mmmin), 10.0 - 2.0);
    for (int m = 1; m < r.g.mmmin; ++m) EXPECT_EQ(r.g.ppe(m), 0.0) << m;
    const Searched app = run_search(SearchMember::edistapp, 1.0, 1e-4, 0.0, 10, 1.0, far_peak, {10.0, 10.0, 1.0});
    EXPECT_EQ(app.g.mmmin, 9);
}

// While the trajectory is elastic within the accuracy, the upward tests
// wait until the terms are a hundred times below the threshold.
TEST_F(DistTest, ElasticPeakIsPassedBeforeTheUpwardStop)
{
    const double sigma = 0.3;
    const auto peak = [sigma](double e) { return normal(e, 0, sigma); };
    // Same threshold (accur/10) in both: |1 - pel| below 0.1.
    const Searched elastic = run_search(SearchMember::edista, sigma, 1e-4, 1.0 - 2e-5, 10, 1.0, peak);
    const Searched inelastic = run_search(SearchMember::edista, sigma, 1e-4, 0.95, 10, 1.0, peak);
    EXPECT_EQ(inelastic.g.mmmax, 13);
    EXPECT_EQ(elastic.g.mmmax, 14);
}

// The centre: chosen by the formula (at least 3) or given; tdistri_s takes
// 25 and keeps a given 1, whose downward pass is empty.
TEST_F(DistTest, CentreChosenOrGiven)
{
    const auto peak = [](double e) { return normal(e, 0, 0.2); };
    EXPECT_EQ(run_search(SearchMember::edista, 1.0, 1e-4, 0.0, 0, 0.5, peak).g.imm, 20);
    EXPECT_EQ(run_search(SearchMember::edista, 0.01, 1e-4, 0.0, 0, 0.5, peak).g.imm, 3);
    EXPECT_EQ(run_search(SearchMember::edista, 1.0, 1e-4, 0.0, 1, 0.5, peak).g.imm, 3);
    EXPECT_EQ(run_search(SearchMember::edistapp, 1.0, 1e-4, 0.0, 2, 0.5, peak).g.imm, 3);
    EXPECT_EQ(run_search(SearchMember::tdistri, 1.0, 1e-4, 0.0, 0, 0.5, peak).g.imm, 25);
    terminal.clear();
    const Searched one = run_search(SearchMember::tdistri, 1.0, 1e-4, 0.0, 1, 0.5, peak);
    EXPECT_EQ(one.g.imm, 1);
    EXPECT_EQ(one.g.mmmin, 1);
    EXPECT_EQ(one.g.eloss(1), 0.0);
    EXPECT_EQ(count(terminal, " Warning: Attempt to calculate below 1 in tdistri_s"), 1);
}

// A centre index above 100 has no grid: the warning, an empty range,
// zeros; a computed index goes back to 0, a given one stays.
TEST_F(DistTest, CentreAbove100HasNoGrid)
{
    const double a = 1e-5; // edista_s with pel = 0: acc/10
    const double delta = 679.5 / std::sqrt(-8.0 * std::log(a));
    for (int given : {0, 680}) {
        SCOPED_TRACE(given);
        terminal.clear();
        Searched r;
        r.g.imm = given;
        r.g.eloss.fill(7.0);
        r.g.ppe.fill(7.0);
        jobs::DistInversion inv;
        const jobs::SearchPolicy pol = jobs::search_policy(SearchMember::edista, delta, 1e-4, 0.0);
        r.warned = jobs::search_grid(pol, {}, inv, no_integrand, no_integrand, 1.0, r.g.imm, r.g.mmmax, r.g.mmmin,
                                     r.g.eloss, r.g.ppe);
        EXPECT_TRUE(r.warned);
        EXPECT_EQ(r.g.imm, given);
        EXPECT_EQ(r.g.mmmin, 1);
        EXPECT_EQ(r.g.mmmax, 0);
        EXPECT_EQ(inv.counts().inversions, 0);
        for (int m = 1; m <= 100; ++m) ASSERT_EQ(r.g.eloss(m) + r.g.ppe(m), 0.0) << m;
        EXPECT_EQ(count(terminal, " Warning: centre index above 100, no distribution\n"), 1);
    }
    rt::close(model::unit_main);
    EXPECT_EQ(count(test_support::read_file("FOR098.DAT"), "centre index above 100"), 2);
}

// A failed inversion is retried at ten times the accuracy (nztdis_s: from
// accur/5 to 2 accur); after failed retries the point takes the Gaussian
// resolution peak where the trajectory is nearly elastic, else 0.
TEST_F(DistTest, FailedPointsAreRetriedThenFallBack)
{
    struct Case {
        SearchMember member;
        double pel;
        std::vector<double> eps; // accuracies of one point's tries
        bool gauss;              // value after failed retries
    };
    const double accur = 1e-4;
    const Case cases[] = {
        {SearchMember::edista, 0.0, {1e-4, 1e-3}, false},
        {SearchMember::edista, 1.0 - 5e-4, {1e-5, 1e-4}, true}, // 100 acc > 1 - pel
        {SearchMember::tdistri, 0.0, {1e-4, 1e-3}, false},
        {SearchMember::tdistri, 1.0 - 5e-4, {1e-5, 1e-4}, true}, // 10 accur > 1 - pel
        {SearchMember::edistapp, 0.5, {1e-4, 1e-3}, false},
        {SearchMember::edistapp, 1.0 - 5e-4, {1e-4, 1e-3}, true},
        {SearchMember::nztdis, 0.0, {2e-5, 2e-4}, false},
        {SearchMember::nztdis, 1.0 - 1e-3, {2e-5, 2e-4}, true}, // 20 accur > 1 - pel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "member " << int(c.member) << " pel " << c.pel);
        std::vector<double> seen; // the tries of the first point
        double first = 0.0;
        jobs::DistInversion inv;
        inv.set_script([&](double e, double eps, double& p, int& status) {
            if (seen.empty()) first = e;
            if (e == first) seen.push_back(eps);
            p = 0.0;
            status = physics::fourier_failed;
            return true;
        });
        const double delta = 0.5;
        const jobs::SearchPolicy pol = jobs::search_policy(c.member, delta, accur, c.pel, false);
        GridArray eloss, ppe;
        int imm = 10, mmmax = 0, mmmin = 0;
        EXPECT_TRUE(jobs::search_grid(pol, {}, inv, no_integrand, no_integrand, 0.5, imm, mmmax, mmmin, eloss, ppe));
        ASSERT_EQ(seen.size(), c.eps.size());
        for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_NEAR(seen[k], c.eps[k], 1e-9 * c.eps[k]);
        // The centre is never a shortcut point: it shows the fallback.
        const double gauss = pol.gauss_factor;
        EXPECT_DOUBLE_EQ(ppe(imm), c.gauss ? gauss : 0.0);
    }
}

// A point whose retry succeeds keeps the retried value; the call warns.
TEST_F(DistTest, RetriedPointKeepsItsValue)
{
    jobs::DistInversion inv;
    inv.set_script([](double e, double eps, double& p, int& status) {
        const bool fails = eps < 5e-4;
        p = fails ? 0.0 : normal(e, 3, 2);
        status = fails ? physics::fourier_failed : physics::fourier_done;
        return true;
    });
    const jobs::SearchPolicy pol = jobs::search_policy(SearchMember::edista, 1.0, 1e-4, 0.0);
    GridArray eloss, ppe;
    int imm = 20, mmmax = 0, mmmin = 0;
    EXPECT_TRUE(jobs::search_grid(pol, {3.0, 3.0, 2.0}, inv, no_integrand, no_integrand, 0.5, imm, mmmax, mmmin,
                                  eloss, ppe));
    for (int m = mmmin; m <= mmmax; ++m) EXPECT_EQ(ppe(m), normal(eloss(m), 3, 2)) << m;
    EXPECT_EQ(inv.counts().failures * 2, inv.counts().inversions);
    EXPECT_EQ(terminal, ""); // the scripted failures write nothing, the checks pass
}

// The fixed-grid walk: only the points of [mmmin, mmmax], the weights of the
// grid, the energies rebuilt from the centre (0, or 1e-10 for the partition
// grid) or kept.
TEST(DistGrid, FixedGridWalkVisitsTheRangeWithTheGridWeights)
{
    struct Case {
        jobs::FixedMember member;
        bool rebuilt;
        double centre;
    };
    const Case cases[] = {{jobs::FixedMember::driftnztdis, false, 0.0},
                          {jobs::FixedMember::mavtdist, true, 0.0},
                          {jobs::FixedMember::mavnzdis, true, 1e-10}};
    for (const Case& c : cases) {
        const jobs::FixedPolicy pol = jobs::fixed_policy(c.member, 1e-4, 0.0);
        GridArray eloss;
        eloss.fill(-99.0);
        std::vector<int> visited;
        double sum = 0.0;
        jobs::walk_fixed_grid(pol, 1.0, 10, 6, 15, eloss, [&](int m, double e, double fact, bool downward) {
            visited.push_back(m);
            EXPECT_EQ(downward, m < 10);
            EXPECT_EQ(e, eloss(m));
            sum += fact;
        });
        EXPECT_EQ(visited, (std::vector<int> {9, 8, 7, 6, 10, 11, 12, 13, 14, 15}));
        // weights of points 6..15 of the worked example
        EXPECT_NEAR(sum, 1. / 2 + 2. / 3 + 1. / 3 + 2. / 3 + 1. / 3 + 2. / 3 + 1. / 3 + 2. / 3 + 1. / 2 + 4. / 3,
                    1e-14);
        if (c.rebuilt) {
            EXPECT_EQ(eloss(10), c.centre);
            EXPECT_EQ(eloss(6), c.centre - 2.0);
            EXPECT_EQ(eloss(15), c.centre + 3.0);
            EXPECT_EQ(eloss(5), -99.0); // outside the range: untouched
        } else {
            EXPECT_EQ(eloss(10), -99.0);
        }
    }
}

// The fixed-grid point rule: 0 for an elastic trajectory; retries with the
// row's line; 0 after failed retries, with the row's line downward only.
TEST_F(DistTest, FixedGridPointsRetryAndNeglect)
{
    jobs::DistInversion failing;
    failing.set_script([](double, double, double& p, int& status) {
        p = 0.0;
        status = physics::fourier_failed;
        return true;
    });
    bool warned = false;
    const jobs::FixedPolicy nearly_elastic = jobs::fixed_policy(jobs::FixedMember::mavtdist, 1e-4, 1.0 - 5e-4);
    EXPECT_EQ(jobs::fixed_point(nearly_elastic, failing, no_integrand, no_integrand, -1.5, true, warned), 0.0);
    EXPECT_TRUE(warned);
    EXPECT_EQ(count(terminal, " Accuracy in mavtdist diminished for eloss = "), 1);
    EXPECT_EQ(count(terminal, " avm neglected in mavtdist for eloss = "), 1);
    terminal.clear();
    jobs::fixed_point(nearly_elastic, failing, no_integrand, no_integrand, 1.5, false, warned);
    EXPECT_EQ(count(terminal, " avm neglected"), 0);
    EXPECT_EQ(failing.counts().inversions, 4); // accur/10, then accur, at each point

    const jobs::FixedPolicy elastic = jobs::fixed_policy(jobs::FixedMember::mavnzdis, 1e-4, 1.0 - 5e-5);
    failing.reset_counts();
    EXPECT_EQ(jobs::fixed_point(elastic, failing, no_integrand, no_integrand, 1.5, true, warned), 0.0);
    EXPECT_EQ(failing.counts().inversions, 0);

    const jobs::FixedPolicy drift = jobs::fixed_policy(jobs::FixedMember::driftnztdis, 1e-4, 0.0);
    terminal.clear();
    jobs::fixed_point(drift, failing, no_integrand, no_integrand, -1.5, true, warned);
    EXPECT_EQ(failing.counts().inversions, 2);
    EXPECT_EQ(terminal, "");
}

// A grid that leads its twin samples both characteristic functions from one
// evaluation: both grids then give every density, and count every sample,
// to the bit as each sampling alone does, whichever of the two is asked
// first; the twin's function is not evaluated on its own.  The pair: two
// Gaussians of sigma 1 MeV about 5 and -3 MeV, the second times 2.
TEST(DistGrid, LedTwinGivesTheDensitiesOfItsOwnSampling)
{
    constexpr double delta = 1.0;
    const physics::DensitySupport sup {-12.0, 14.0, true};
    const auto g = [](double t, double mu, double f) {
        return f * std::exp(std::complex<double>(-0.5 * delta * delta * t * t, mu * t));
    };
    struct Part {
        double mu, f;
        int* calls;
        std::complex<double> whole(double t) const
        {
            ++*calls;
            return f * std::exp(std::complex<double>(-0.5 * delta * delta * t * t, mu * t));
        }
        double operator()(double t) const { return whole(t).real(); }
    };
    int calls_a = 0, calls_b = 0, calls_both = 0;
    const Part a {5.0, 1.0, &calls_a}, b {-3.0, 2.0, &calls_b};
    const auto both = [&](double t, std::complex<double>& ga, std::complex<double>& gb) {
        ++calls_both;
        ga = g(t, 5.0, 1.0);
        gb = g(t, -3.0, 2.0);
    };
    const double energies[] = {-4.0, -3.0, 0.5, 5.0, 7.25};
    for (const bool twin_first : {false, true}) {
        SCOPED_TRACE(twin_first ? "twin asked first" : "leader asked first");
        jobs::DistInversion alone_inv, pair_inv;
        jobs::GridInversion alone_a(alone_inv, delta, sup), alone_b(alone_inv, delta, sup);
        jobs::GridInversion lead_a(pair_inv, delta, sup), twin_b(pair_inv, delta, sup);
        lead_a.lead(twin_b, both);
        calls_a = calls_b = calls_both = 0;
        for (const double e : energies) {
            double pa = 0.0, pb = 0.0, qa = 0.0, qb = 0.0;
            int st = 0;
            if (twin_first) {
                twin_b(qb, b, b, e, 1e-6, st);
                lead_a(qa, a, a, e, 1e-6, st);
            } else {
                lead_a(qa, a, a, e, 1e-6, st);
                twin_b(qb, b, b, e, 1e-6, st);
            }
            alone_a(pa, a, a, e, 1e-6, st);
            alone_b(pb, b, b, e, 1e-6, st);
            EXPECT_EQ(st, physics::fourier_done);
            EXPECT_EQ(qa, pa) << e;
            EXPECT_EQ(qb, pb) << e;
            EXPECT_NEAR(pb, 2.0 * std::exp(-0.5 * (e + 3.0) * (e + 3.0)) / std::sqrt(2.0 * std::numbers::pi), 1e-12) << e;
        }
        EXPECT_EQ(pair_inv.counts().integrand_calls, alone_inv.counts().integrand_calls);
        EXPECT_EQ(pair_inv.counts().inversions, alone_inv.counts().inversions);
        const int samples = static_cast<int>(alone_inv.counts().integrand_calls / 2);
        if (twin_first) {
            EXPECT_EQ(calls_both, 0);
            EXPECT_EQ(calls_a, 2 * samples);
            EXPECT_EQ(calls_b, 2 * samples);
        } else {
            EXPECT_EQ(calls_both, samples);
            EXPECT_EQ(calls_a, samples);
            EXPECT_EQ(calls_b, samples);
        }
    }
}

} // namespace
