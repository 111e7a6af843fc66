// Monotone interpolation on grids and the safeguarded zero search.
//
// References: exactness of the cubic Hermite interpolant on linear data,
// the monotonicity theorem of Fritsch and Carlson (monotone data give a
// monotone interpolant), symmetry under reversal of the data, and hand
// traces of the Newton-bisection step.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/interpolate.hpp"
#include "runtime/io.hpp"

namespace {

using namespace physics;

// SetUp points the runtime's standard output at out_, so each test can compare the exact text
// printed during it. TearDown passes nullptr to detach the capture before out_ goes away.
class InterpolateTest : public ::testing::Test {
protected:
    void SetUp() override { rt::capture_stdout(&out_); }
    void TearDown() override { rt::capture_stdout(nullptr); }
    std::string out_;
};

// The output buffers start at -7.0 and the status at -1. An entry that still holds -7.0 was never
// written, which tells it apart from the zeros the routine writes when it clears entries.
struct Grid {
    std::vector<double> xg, yg, dyg;
    int status {-1};
    explicit Grid(int n) : xg(n, -7.0), yg(n, -7.0), dyg(n, -7.0) {}
};

// The data count given to the routine is x.size(). nred is both the length of the three buffers
// and the limit the routine checks, so the two always agree.
Grid on_grid(const std::vector<double>& x, const std::vector<double>& y, double xmin, double xmax, double dx,
             int nred = 40)
{
    Grid g(nred);
    interpolateder_s(x, y, static_cast<int>(x.size()), xmin, xmax, dx, g.xg, g.yg, g.dyg, nred, g.status);
    return g;
}

TEST_F(InterpolateTest, LinearDataAreReproducedWithTheirSlope)
{
    const std::vector<double> x {0.0, 0.7, 1.5, 2.0, 3.1, 4.0};
    std::vector<double> y;
    for (double xi : x) y.push_back(2.0 - 0.5 * xi);
    const Grid g = on_grid(x, y, 0.25, 3.75, 0.25);
    ASSERT_EQ(g.status, interp_done);
    // (3.75 - 0.25)/0.25 + 1 = 15 grid points, at indices 0 to 14.
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE("grid point " + std::to_string(i));
        EXPECT_DOUBLE_EQ(g.xg[i], 0.25 + 0.25 * i);
        EXPECT_NEAR(g.yg[i], 2.0 - 0.5 * g.xg[i], 1e-14);
        EXPECT_NEAR(g.dyg[i], -0.5, 1e-13);
    }
    // entries beyond the grid are cleared
    EXPECT_EQ(g.xg[15], 0.0);
    // The buffers are cleared through the last entry, index nred - 1 = 39, and not only just past
    // the grid.
    EXPECT_EQ(g.dyg[39], 0.0);
}

TEST_F(InterpolateTest, MonotoneDataGiveAMonotoneInterpolant)
{
    // steps and plateaus: a spline would overshoot here
    const std::vector<double> x {0, 1, 2, 3, 4, 5, 6};
    const std::vector<double> y {0, 0, 0.1, 5, 5.2, 5.2, 9};
    const Grid g = on_grid(x, y, 0.0, 6.0, 0.2);
    ASSERT_EQ(g.status, interp_done);
    // The grid has 31 points, 0 to 30, and points 0 and 30 sit on the ends of the data. Ends get
    // zero, which would spoil the difference test, so only the pairs from 1 to 29 are compared.
    for (int i = 1; i < 29; ++i) { // inner points only
        SCOPED_TRACE("x = " + std::to_string(g.xg[i]));
        EXPECT_GE(g.yg[i + 1] - g.yg[i], -1e-14);
        EXPECT_GE(g.dyg[i], -1e-14);
    }
}

// Ends of the data get yg = dyg = 0; the rest, also the first point of a
// grid that starts inside the data, the value at its own abscissa; reversed
// data give the same; 9.995/1 + 1.01 still counts 11 points.
TEST_F(InterpolateTest, GridEdgeCases)
{
    // y = x^2 on a grid from 1 to 7 with step 0.5 gives 13 points. Indices 0 and 12 fall on the
    // data ends and index 2 on the data point x = 2.
    const std::vector<double> x {1.0, 2.0, 4.0, 7.0};
    const std::vector<double> y {1.0, 4.0, 16.0, 49.0};
    const Grid ends = on_grid(x, y, 1.0, 7.0, 0.5);
    ASSERT_EQ(ends.status, interp_done);
    EXPECT_EQ(ends.yg[0], 0.0);
    EXPECT_EQ(ends.dyg[0], 0.0);
    EXPECT_EQ(ends.yg[12], 0.0);
    EXPECT_EQ(ends.dyg[12], 0.0);
    EXPECT_DOUBLE_EQ(ends.yg[2], 4.0); // data point inside
    EXPECT_GT(ends.yg[1], 1.0);

    // Grid points are matched by abscissa. inside starts at x = 2, so its index 1 is x = 2.5,
    // which is ends index 3. shifted starts at x = 1.5, which is ends index 1.
    const Grid inside = on_grid(x, y, 2.0, 7.0, 0.5);
    const Grid shifted = on_grid(x, y, 1.5, 7.0, 0.5);
    EXPECT_DOUBLE_EQ(inside.yg[0], 4.0);
    EXPECT_NEAR(inside.yg[1], ends.yg[3], 1e-14);
    EXPECT_NEAR(shifted.yg[0], ends.yg[1], 1e-14);
    EXPECT_NEAR(shifted.dyg[0], ends.dyg[1], 1e-14);

    // Reversed data must give bit-identical values, so EXPECT_EQ is used rather than a tolerance.
    const std::vector<double> xr(x.rbegin(), x.rend());
    const std::vector<double> yr(y.rbegin(), y.rend());
    const Grid rev = on_grid(xr, yr, 1.0, 7.0, 0.5);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(rev.yg[i], ends.yg[i]) << "i = " << i;
        EXPECT_EQ(rev.dyg[i], ends.dyg[i]) << "i = " << i;
    }

    // 9.995/1 + 1.01 gives 11 points. The last point is xmax itself, 9.995, not xmin + 10 dx =
    // 10.0, and entry 11 is cleared.
    const Grid eleven = on_grid({0.0, 20.0}, {0.0, 1.0}, 0.0, 9.995, 1.0);
    EXPECT_EQ(eleven.xg[10], 9.995);
    EXPECT_EQ(eleven.xg[11], 0.0);
}

TEST_F(InterpolateTest, RefusedInputGivesStatusAndMessage)
{
    struct Case {
        std::vector<double> x;
        double xmin, xmax, dx;
        int nred;
        const char* message;
    };
    // In order, the cases fail because: 21 points exceed nred 10; 2001 points exceed 1000; dx = 0
    // makes the count unbounded; xmin > xmax makes it negative; and the repeated abscissa 1 is
    // refused by the interpolation library with ifail 2.
    const std::vector<Case> cases {
        {{0, 1, 2}, 0.0, 2.0, 0.1, 10, "  nred less than dimension of rex in interpolateder\n"},
        {{0, 1, 2}, 0.0, 2000.0, 1.0, 3000, "  nre or nso.gt.1000 in interpolateder_s\n"},
        {{0, 1, 2}, 0.0, 2.0, 0.0, 3000, "  nre or nso.gt.1000 in interpolateder_s\n"},
        {{0, 1, 2}, 2.0, 0.0, 0.1, 3000, "  nre or nso.lt.0 in interpolateder_s\n"},
        {{0, 1, 1}, 0.0, 1.0, 0.1, 20, "  problem in E01BEF in interpolateder, ifail =            2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        out_.clear();
        // The abscissas serve as ordinates too, so only x shapes each case.
        const Grid g = on_grid(c.x, c.x, c.xmin, c.xmax, c.dx, c.nred);
        EXPECT_EQ(g.status, interp_error);
        EXPECT_EQ(out_, c.message);
    }
}

TEST_F(InterpolateTest, GridFromTheSmallestToTheLargestAbscissa)
{
    // The data come in descending order. The grid still runs upward, from the smallest abscissa
    // 0.5 to the largest 3.0, which gives 6 points. Since y = 2x, the interpolant must reproduce
    // 2x exactly.
    const std::vector<double> x {3.0, 2.0, 0.5};
    const std::vector<double> y {6.0, 4.0, 1.0};
    std::vector<double> xg(1000, -1.0), yg(1000, -1.0);
    int status = -1;
    interpolate_s(x, y, 3, xg, yg, 0.5, status);
    ASSERT_EQ(status, interp_done);
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(xg[i], 0.5 + 0.5 * i);
        EXPECT_NEAR(yg[i], 2.0 * xg[i], 1e-14) << "x = " << xg[i];
    }
    EXPECT_EQ(xg[6], 0.0);
    EXPECT_EQ(yg[999], 0.0);
    std::vector<double> xs(6), ys(6);
    interpolatex_s(x, y, 3, xs, ys, 0.5, status);
    EXPECT_EQ(status, interp_done);
    EXPECT_DOUBLE_EQ(ys[3], yg[3]);
    // 1001 data points pass the limit of 1000 named in the message.
    std::vector<double> big(1001, 0.0);
    interpolatex_s(big, big, 1001, xs, ys, 0.5, status);
    EXPECT_EQ(status, interp_error);
    EXPECT_EQ(out_, "  nre.or.nso.gt.1000 in interpolatex_s\n");
}

// One call of zero_s from a given state: the state after it.
struct ZeroCase {
    const char* what;
    // f and df are the function and its slope at x. f is negative at xneg and positive at xpos. n
    // counts the steps taken so far and nmax caps them.
    double f, df, xneg, xpos, x;
    int n, nmax;
    // expected
    int status;
    double xneg_out, xpos_out, x_out;
    int n_out;
    const char* message;
};

TEST_F(InterpolateTest, ZeroStepCases)
{
    const double nan = std::nan("");
    // Traces with eps 1e-6: f = -0.5 at x = 1.25 moves xneg to 1.25. The Newton point 1.25 + 0.5/2
    // = 1.5 lies in (1.25, 2), so it is taken. With df = 0.1 the Newton point is 6.25, which is
    // outside, so the midpoint 1.625 is used. A NaN f leaves the bracket alone and bisects [1, 2]
    // to 1.5.
    const ZeroCase cases[] = {
        {"x within eps of xneg", 5.0, 1.0, 1.0, 2.0, 1.0 + 1e-9, 0, 20, zero_converged, 1.0, 2.0, 1.0 + 1e-9, 0, ""},
        {"x within eps of xpos", 5.0, 1.0, 1.0, 2.0, 2.0 - 1e-9, 0, 20, zero_converged, 1.0, 2.0, 2.0 - 1e-9, 0, ""},
        {"Newton point inside", -0.5, 2.0, 1.0, 2.0, 1.25, 0, 20, zero_evaluate, 1.25, 2.0, 1.5, 1, ""},
        {"descending bracket", 0.5, -2.0, 2.0, 1.0, 1.25, 3, 20, zero_evaluate, 2.0, 1.25, 1.5, 4, ""},
        {"Newton point outside: midpoint", -0.5, 0.1, 1.0, 2.0, 1.25, 0, 20, zero_evaluate, 1.25, 2.0, 1.625, 1, ""},
        {"df = 0: midpoint", -0.5, 0.0, 1.0, 2.0, 1.25, 0, 20, zero_evaluate, 1.25, 2.0, 1.625, 1, ""},
        {"f not a number: midpoint", nan, 1.0, 1.0, 2.0, 1.25, 0, 20, zero_evaluate, 1.0, 2.0, 1.5, 1, ""},
        {"short Newton step", -1e-9, 1.0, 1.0, 2.0, 1.25, 0, 20, zero_converged, 1.25, 2.0, 1.25 + 1e-9, 1, ""},
        {"x outside", 1.0, 1.0, 1.0, 2.0, 2.5, 0, 20, zero_failed, 1.0, 2.0, 2.5, 0,
         "  Error in zero_s: x outside interval\n"},
        {"xneg = xpos", 1.0, 1.0, 1.0, 1.0, 1.5, 0, 20, zero_failed, 1.0, 1.0, 1.5, 0,
         "  Error in zero_s: xneg=xpos\n"},
        {"step limit", -0.5, 0.1, 1.0, 2.0, 1.25, 3, 3, zero_failed, 1.25, 2.0, 1.625, 4,
         " Error in zero_s: zero not found after    3 iterations\n Check whether func(xneg)<0 and func(xpos)>0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        out_.clear();
        double xneg = c.xneg, xpos = c.xpos, x = c.x;
        int n = c.n;
        int status = -1;
        zero_s(c.f, c.df, xneg, xpos, x, n, c.nmax, 1e-6, status);
        EXPECT_EQ(status, c.status);
        EXPECT_DOUBLE_EQ(xneg, c.xneg_out);
        EXPECT_DOUBLE_EQ(xpos, c.xpos_out);
        EXPECT_DOUBLE_EQ(x, c.x_out);
        EXPECT_EQ(n, c.n_out);
        EXPECT_EQ(out_, c.message);
    }
}

// The whole iteration by reverse communication finds sqrt(2).
TEST_F(InterpolateTest, ZeroSearchConverges)
{
    // f(0) = -2 < 0 and f(3) = 7 > 0 bracket sqrt(2). The loop feeds back x^2 - 2 and 2x at each
    // new x for as long as zero_s asks for another evaluation.
    double xneg = 0.0, xpos = 3.0, x = 2.9;
    int n = 0;
    int status = zero_evaluate;
    while (status == zero_evaluate) zero_s(x * x - 2.0, 2.0 * x, xneg, xpos, x, n, 50, 1e-12, status);
    EXPECT_EQ(status, zero_converged);
    EXPECT_NEAR(x, std::sqrt(2.0), 1e-12);
}

} // namespace
