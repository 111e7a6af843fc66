// Runge-Kutta-Merson integration d02bbf: exact solutions, the output hook,
// the failure codes and stops from the right-hand side.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "numlib/ode.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace {

constexpr double pi = std::numbers::pi;

// The output hook of the deflection routines: push the next output point
// 100 beyond the current one, so that the integration runs to XEND.
void push_away(double& xsol) { xsol += 100.0; }

// y1' = y2, y2' = -y1: y1 = cos x, y2 = -sin x from (1, 0) at x = 0.
void oscillator(double, const double* y, double* f)
{
    f[0] = y[1];
    f[1] = -y[0];
}

TEST(D02bbf, HarmonicOscillatorFollowsCosine)
{
    const double tols[] = {1e-4, 1e-6, 1e-8};
    for (double tol : tols) {
        std::array<double, 2> y {1.0, 0.0};
        std::array<double, 14> w {};
        double x = 0.0, t = tol;
        int ifail = nag::soft_silent;
        nag::d02bbf(x, 10.0, 2, y, t, nag::d02bbf_mixed, oscillator, push_away, w, ifail);
        EXPECT_EQ(ifail, 0);
        EXPECT_EQ(x, 10.0);
        EXPECT_EQ(t, tol) << "TOL is returned unchanged";
        // Global error: the local tolerance times the number of periods, with margin.
        const double bound = 20 * tol;
        EXPECT_NEAR(y[0], std::cos(10.0), bound) << "tol " << tol;
        EXPECT_NEAR(y[1], -std::sin(10.0), bound) << "tol " << tol;
    }
}

TEST(D02bbf, BackwardIntegrationAndRelativeErrorTest)
{
    // y' = y from y(0) = 1 to x = -5 and to x = +5 with the relative test.
    auto growth = [](double, const double* y, double* f) { f[0] = y[0]; };
    const double ends[] = {-5.0, 5.0};
    for (double xend : ends) {
        std::array<double, 1> y {1.0};
        std::array<double, 7> w {};
        double x = 0.0, tol = 1e-8;
        int ifail = nag::soft_silent;
        auto hook = [xend](double& xsol) { xsol = 2 * xend; };
        nag::d02bbf(x, xend, 1, y, tol, nag::d02bbf_relative, growth, hook, w, ifail);
        EXPECT_EQ(ifail, 0);
        EXPECT_NEAR(y[0] / std::exp(xend), 1.0, 1e-6) << "xend " << xend;
    }
}

TEST(D02bbf, KeplerOrbitConservesEnergyAndCloses)
{
    // GM = 1, semi-major axis 1, eccentricity 0.5: from perihelion r = 0.5
    // with speed sqrt((1 + e)/(1 - e)) = sqrt(3); energy -1/2, period 2 pi.
    auto kepler = [](double, std::span<const double> y, std::span<double> f) {
        const double r3 = std::pow(y[0] * y[0] + y[1] * y[1], 1.5);
        f[0] = y[2];
        f[1] = y[3];
        f[2] = -y[0] / r3;
        f[3] = -y[1] / r3;
    };
    std::array<double, 4> y {0.5, 0.0, 0.0, std::sqrt(3.0)};
    std::array<double, 28> w {};
    double x = 0.0, tol = 1e-9;
    int ifail = nag::soft_silent;
    nag::d02bbf(x, 2 * pi, 4, y, tol, nag::d02bbf_mixed, kepler, push_away, w, ifail);
    EXPECT_EQ(ifail, 0);
    const double energy = 0.5 * (y[2] * y[2] + y[3] * y[3]) - 1.0 / std::hypot(y[0], y[1]);
    EXPECT_NEAR(energy, -0.5, 1e-7);
    EXPECT_NEAR(y[0], 0.5, 1e-6) << "back at perihelion after one period";
    EXPECT_NEAR(y[1], 0.0, 1e-6);
    EXPECT_NEAR(y[3], std::sqrt(3.0), 1e-6);
}

TEST(D02bbf, OutputHookIsCalledAtTheStartAndAtEveryPointItAsksFor)
{
    std::vector<double> points, values;
    auto hook = [&](double& xsol, const double* y) {
        points.push_back(xsol);
        values.push_back(y[0]);
        xsol += 0.5;
    };
    std::array<double, 2> y {1.0, 0.0};
    std::array<double, 14> w {};
    double x = 0.0, tol = 1e-9;
    int ifail = nag::soft_silent;
    nag::d02bbf(x, 2.0, 2, y, tol, 0, oscillator, hook, w, ifail);
    EXPECT_EQ(ifail, 0);
    const std::vector<double> expected = {0.0, 0.5, 1.0, 1.5, 2.0};
    ASSERT_EQ(points, expected) << "a point at XEND gets the last call";
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(values[i], std::cos(points[i]), 1e-7) << "at " << points[i];
}

TEST(D02bbf, HookThatPushesBeyondXendIsCalledOnlyOnce)
{
    int calls = 0;
    auto hook = [&calls](double& xsol) {
        ++calls;
        xsol += 100.0;
    };
    std::array<double, 2> y {1.0, 0.0};
    std::array<double, 14> w {};
    double x = -1.0, tol = 1e-6;
    int ifail = nag::soft_silent;
    nag::d02bbf(x, 1.0, 2, y, tol, 0, oscillator, hook, w, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(x, 1.0);
}

TEST(D02bbf, HookEndingTheIntegrationKeepsThePointReached)
{
    // The hook asks for x = 1.2 and then for a point behind: the integration
    // ends there with code 4, x and y at 1.2.
    auto hook = [](double& xsol) { xsol = xsol == 0.0 ? 1.2 : 0.0; };
    std::array<double, 2> y {1.0, 0.0};
    std::array<double, 14> w {};
    double x = 0.0, tol = 1e-9;
    int ifail = nag::soft_silent;
    nag::d02bbf(x, 5.0, 2, y, tol, 0, oscillator, hook, w, ifail);
    EXPECT_EQ(ifail, nag::d02bbf_output_behind);
    EXPECT_EQ(x, 1.2);
    EXPECT_NEAR(y[0], std::cos(1.2), 1e-7);
    EXPECT_NEAR(y[1], -std::sin(1.2), 1e-7);
}

// The watch is asked after every accepted step, with the point reached and
// the step to try next: a watch that lets everything pass leaves the
// integration exactly as it is without one (every step at most the step
// announced before it), and one that says stop ends the integration at that
// point with code 5, silently in soft mode.
TEST(D02bbf, WatchSeesEveryStepAndMayEndTheIntegration)
{
    struct Step {
        double x, h;
    };
    std::vector<Step> steps;
    auto record = [&](double x, double h) {
        steps.push_back({x, h});
        return false;
    };
    std::array<double, 2> plain {1.0, 0.0}, watched {1.0, 0.0};
    std::array<double, 14> w {};
    double x = 0.0, tol = 1e-8;
    int ifail = nag::soft_silent;
    nag::d02bbf(x, 5.0, 2, plain, tol, 0, oscillator, push_away, w, ifail);
    ASSERT_EQ(ifail, 0);
    x = 0.0;
    ifail = nag::soft_silent;
    nag::d02bbf(x, 5.0, 2, watched, tol, 0, oscillator, push_away, w, ifail, record);
    ASSERT_EQ(ifail, 0);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(watched[0]), std::bit_cast<std::uint64_t>(plain[0]));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(watched[1]), std::bit_cast<std::uint64_t>(plain[1]));
    ASSERT_GT(steps.size(), 5u);
    constexpr double eps = std::numeric_limits<double>::epsilon();
    EXPECT_EQ(steps.back().x, 5.0);
    for (std::size_t k = 1; k < steps.size(); ++k) {
        EXPECT_GT(steps[k].x, steps[k - 1].x);
        // (the point reached is x + h, rounded)
        EXPECT_LE(steps[k].x - steps[k - 1].x, steps[k - 1].h + 4.0 * eps * steps[k].x);
    }

    // Ended at the first step beyond 1.
    double stopped_at = 0.0;
    auto stop_beyond_one = [&](double xs, double) {
        stopped_at = xs;
        return xs > 1.0;
    };
    std::array<double, 2> y {1.0, 0.0};
    x = 0.0;
    ifail = nag::soft_silent;
    std::string out;
    rt::capture_stdout(&out);
    nag::d02bbf(x, 5.0, 2, y, tol, 0, oscillator, push_away, w, ifail, stop_beyond_one);
    rt::capture_stdout(nullptr);
    EXPECT_EQ(out, "");
    EXPECT_EQ(ifail, nag::d02bbf_watch_ended);
    EXPECT_GT(x, 1.0);
    EXPECT_EQ(x, stopped_at);
    EXPECT_NEAR(y[0], std::cos(x), 1e-7);
    EXPECT_NEAR(y[1], -std::sin(x), 1e-7);
}

// An integration in short calls that carry the step size from one to the
// next is the one integration that passes the calls' ends as output points,
// to the last bit; started with step 0 the first call is d02bbf's own.
TEST(D02bbf, ContinuedCallsAreOneIntegrationThroughTheirEnds)
{
    double x = 0.0, tol = 1e-7;
    std::array<double, 2> whole {1.0, 0.0}, pieces {1.0, 0.0}, first {1.0, 0.0};
    std::array<double, 14> w {};
    int ifail = nag::soft_silent;
    auto every_half = [](double& xsol) { xsol += 0.5; };
    nag::d02bbf(x, 3.0, 2, whole, tol, 0, oscillator, every_half, w, ifail);
    ASSERT_EQ(ifail, 0);
    double h = 0.0;
    x = 0.0;
    for (int k = 1; k <= 6; ++k) {
        ifail = nag::hard;
        nag::d02bbf_continued(x, 0.5 * k, 2, pieces, tol, 0, oscillator, push_away, w, ifail, h);
        ASSERT_EQ(x, 0.5 * k);
        ASSERT_GT(h, 0.0);
        if (k == 1) {
            double x1 = 0.0;
            nag::d02bbf(x1, 0.5, 2, first, tol, 0, oscillator, push_away, w, ifail);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(first[0]), std::bit_cast<std::uint64_t>(pieces[0]));
        }
    }
    EXPECT_EQ(std::bit_cast<std::uint64_t>(whole[0]), std::bit_cast<std::uint64_t>(pieces[0]));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(whole[1]), std::bit_cast<std::uint64_t>(pieces[1]));
}

TEST(D02bbf, SingularRightHandSideFailsWithThePointReached)
{
    // y' = 1/sqrt(1 - x), y(0) = 0: y = 2 (1 - sqrt(1 - x)); the derivative
    // is infinite at x = 1 and not a number beyond, so the steps shrink until
    // no progress is possible just below x = 1.
    auto singular = [](double x, const double*, double* f) { f[0] = 1.0 / std::sqrt(1.0 - x); };
    std::array<double, 1> y {0.0};
    std::array<double, 7> w {};
    double x = 0.0, tol = 1e-6;
    int ifail = nag::soft_silent;
    nag::d02bbf(x, 2.0, 1, y, tol, nag::d02bbf_absolute, singular, push_away, w, ifail);
    EXPECT_EQ(ifail, nag::d02bbf_no_progress);
    EXPECT_GT(x, 0.999);
    EXPECT_LT(x, 1.0);
    EXPECT_NEAR(y[0], 2.0 * (1.0 - std::sqrt(1.0 - x)), 1e-4) << "x = " << x;
}

TEST(D02bbf, NotANumberInAnyComponentRejectsTheStep)
{
    // Three decoupled equations y_i' = 1; the derivative of one component
    // is not a number beyond x = 1.  Whichever component it is (the first,
    // the middle or the last in the error test), no step past x = 1 is
    // accepted: the integration stops just below, every value finite.
    for (std::size_t bad = 0; bad < 3; ++bad) {
        auto rhs = [bad](double x, const double*, double* f) {
            for (std::size_t i = 0; i < 3; ++i) f[i] = 1.0;
            if (x > 1.0) f[bad] = std::nan("");
        };
        std::array<double, 3> y {0.0, 0.0, 0.0};
        std::array<double, 21> w {};
        double x = 0.0, tol = 1e-6;
        int ifail = nag::soft_silent;
        nag::d02bbf(x, 2.0, 3, y, tol, nag::d02bbf_mixed, rhs, push_away, w, ifail);
        EXPECT_EQ(ifail, nag::d02bbf_no_progress) << "component " << bad;
        EXPECT_LE(x, 1.0) << "component " << bad;
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(y[i], x, 1e-12) << "component " << bad << ", y" << i;
    }
}

TEST(D02bbf, RefusesBadArguments)
{
    std::array<double, 2> y {1.0, 0.0};
    std::array<double, 14> w {};
    std::array<double, 13> short_w {};
    struct Case {
        const char* name;
        int n;
        double tol;
        int irelab;
        bool short_work;
    } cases[] = {
        {"n = 0", 0, 1e-6, 0, false},
        {"tol = 0", 2, 0.0, 0, false},
        {"tol < 0", 2, -1e-6, 0, false},
        {"irelab = 3", 2, 1e-6, 3, false},
        {"workspace below 7 n", 2, 1e-6, 0, true},
    };
    for (const Case& c : cases) {
        double x = 0.0, tol = c.tol;
        int ifail = nag::soft_silent;
        if (c.short_work) {
            nag::d02bbf(x, 1.0, c.n, y, tol, c.irelab, oscillator, push_away, short_w, ifail);
        } else {
            nag::d02bbf(x, 1.0, c.n, y, tol, c.irelab, oscillator, push_away, w, ifail);
        }
        EXPECT_EQ(ifail, nag::d02bbf_bad_arguments) << c.name;
    }
}

TEST(D02bbf, HardFailureStopsTheProgramAfterTheMessageLines)
{
    std::string out;
    rt::capture_stdout(&out);
    std::array<double, 2> y {1.0, 0.0};
    std::array<double, 14> w {};
    double x = 0.0, tol = -1.0;
    int ifail = nag::hard;
    int status = -1;
    try {
        nag::d02bbf(x, 1.0, 2, y, tol, 0, oscillator, push_away, w, ifail);
    } catch (const rt::ProgramStop& s) {
        status = s.status;
    }
    rt::capture_stdout(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.starts_with(" ** ABNORMAL EXIT from NAG Library routine D02BBF: IFAIL =      1\n")) << out;
    EXPECT_TRUE(out.ends_with(" ** NAG hard failure - execution terminated\n")) << out;
}

TEST(D02bbf, StopInTheRightHandSidePropagates)
{
    auto stopping = [](double x, const double* y, double* f) {
        if (x > 0.5) rt::stop(0, "Error in rhs");
        oscillator(x, y, f);
    };
    std::array<double, 2> y {1.0, 0.0};
    std::array<double, 14> w {};
    double x = 0.0, tol = 1e-8;
    int ifail = nag::soft_silent;
    try {
        nag::d02bbf(x, 1.0, 2, y, tol, 0, stopping, push_away, w, ifail);
        ADD_FAILURE() << "no stop";
    } catch (const rt::ProgramStop& s) {
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(s.message, "Error in rhs");
    }
    EXPECT_LE(x, 0.5 + 1e-12) << "x holds the last point reached before the stop";
    EXPECT_NEAR(y[0], std::cos(x), 1e-7);
}

TEST(D02bbf, StepByStepIntegrationAsTheCaptureSearchDoesIt)
{
    // Repeated calls of one step of 0.2 each, restarting the step control;
    // the right-hand side in the Fortran style (everything by reference).
    auto fortran_style = [](double& w, double* y, double* f) { oscillator(w, y, f); };
    std::array<double, 2> y {1.0, 0.0};
    std::array<double, 14> w {};
    double x = 0.0;
    for (int k = 0; k < 50; ++k) {
        double tol = 1e-8;
        int ifail = nag::hard;
        nag::d02bbf(x, x + 0.2, 2, y, tol, 0, fortran_style, push_away, w, ifail);
    }
    EXPECT_NEAR(x, 10.0, 1e-12);
    EXPECT_NEAR(y[0], std::cos(x), 1e-6);
}

} // namespace

namespace {

// The loops of a Merson step as the integrator runs them (the widest
// instruction set the processor has) and in their baseline form: the same
// numbers to the last bit, the error ratio NaN alike.
TEST(MersonLoops, WidestAndBaselineAgreeToTheLastBit)
{
    const auto& wide = nag::detail::merson_loops();
    const auto& base = nag::detail::merson_loops_baseline();
    std::mt19937_64 gen(18);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    std::uniform_int_distribution<int> ex(-40, 40);
    for (std::size_t n : {1u, 7u, 8u, 80u, 143u}) {
        std::vector<double> y(n), yn(n), k1(n), k3(n), k4(n), k5(n);
        for (auto* v : {&y, &yn, &k1, &k3, &k4, &k5})
            for (double& x : *v) x = std::ldexp(u(gen), ex(gen));
        std::vector<double> a(n), b(n), ea(n), wa(n), eb(n), wb(n);
        const auto same = [&](const char* what) {
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i]))
                    << what << " n = " << n << " i = " << i;
        };
        wide.stage(n, a.data(), y.data(), 0.3, k1.data());
        base.stage(n, b.data(), y.data(), 0.3, k1.data());
        same("stage");
        wide.stage_sum(n, a.data(), y.data(), -0.7, k1.data(), k3.data(), 3.0);
        base.stage_sum(n, b.data(), y.data(), -0.7, k1.data(), k3.data(), 3.0);
        same("stage_sum");
        wide.stage_last(n, a.data(), y.data(), 0.11, k1.data(), k3.data(), k4.data());
        base.stage_last(n, b.data(), y.data(), 0.11, k1.data(), k3.data(), k4.data());
        same("stage_last");
        wide.solution(n, a.data(), y.data(), 1.7, k1.data(), k4.data(), k5.data());
        base.solution(n, b.data(), y.data(), 1.7, k1.data(), k4.data(), k5.data());
        same("solution");
        for (int irelab = 0; irelab <= 2; ++irelab) {
            const double ra = wide.error[irelab](n, y.data(), yn.data(), k1.data(), k3.data(), k4.data(), k5.data(),
                                                 ea.data(), wa.data());
            const double rb = base.error[irelab](n, y.data(), yn.data(), k1.data(), k3.data(), k4.data(), k5.data(),
                                                 eb.data(), wb.data());
            EXPECT_EQ(std::bit_cast<std::uint64_t>(ra), std::bit_cast<std::uint64_t>(rb))
                << "irelab " << irelab << " n = " << n;
        }
        k4[n / 2] = std::numeric_limits<double>::quiet_NaN();
        for (int irelab = 0; irelab <= 2; ++irelab) {
            EXPECT_TRUE(std::isnan(wide.error[irelab](n, y.data(), yn.data(), k1.data(), k3.data(), k4.data(),
                                                      k5.data(), ea.data(), wa.data())));
            EXPECT_TRUE(std::isnan(base.error[irelab](n, y.data(), yn.data(), k1.data(), k3.data(), k4.data(),
                                                      k5.data(), eb.data(), wb.data())));
        }
    }
}

// The reductions of both loop sets against the plain scans they stand for,
// one component after another: the starting step's sizes as std::max takes
// them (a NaN ratio passed over), and the error ratio as the scan "a ratio
// beating the largest so far replaces it" gives it, to the last bit.  Ratios
// of many sizes and near-ties, zeros and NaN components, lengths with and
// without a remainder of the vector groups.
TEST(MersonLoops, ReductionsAgreeWithTheComponentScanToTheLastBit)
{
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    std::mt19937_64 gen(1813);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    std::uniform_int_distribution<int> ex(-30, 30), pick(0, 19);
    for (const auto* loops : {&nag::detail::merson_loops(), &nag::detail::merson_loops_baseline()}) {
        for (std::size_t n : {1u, 2u, 3u, 8u, 9u, 17u, 80u, 143u}) {
            for (int trial = 0; trial < 200; ++trial) {
                std::vector<double> y(n), yn(n), k1(n), k3(n), k4(n), k5(n), f2(n), e(n), w(n);
                for (auto* v : {&y, &yn, &k1, &k3, &k4, &k5, &f2}) {
                    for (double& x : *v) {
                        const int kind = pick(gen);
                        x = kind == 0 ? 0.0 : kind == 1 ? 1.0 : std::ldexp(u(gen), trial % 2 ? ex(gen) : 0);
                    }
                }
                if (trial % 5 == 4) (trial % 10 == 4 ? y : k1)[static_cast<std::size_t>(trial) % n] = NAN;
                const double tol = std::ldexp(1.0, -(trial % 30));
                for (int irelab = 0; irelab <= 2; ++irelab) {
                    double d0 = 0.0, d1 = 0.0, d2 = 0.0, largest = 0.0;
                    for (std::size_t i = 0; i < n; ++i) {
                        const double sc = tol * nag::detail::error_weight(irelab, y[i], y[i]);
                        d0 = std::max(d0, std::abs(y[i]) / sc);
                        d1 = std::max(d1, std::abs(k1[i]) / sc);
                        d2 = std::max(d2, std::abs(f2[i] - k1[i]) / sc);
                        const double ei = std::abs(2.0 * k1[i] - 9.0 * k3[i] + 8.0 * k4[i] - k5[i]);
                        const double wi = nag::detail::error_weight(irelab, y[i], yn[i]);
                        if (ei > largest * wi) largest = ei / wi;
                    }
                    double g0 = -1.0, g1 = -1.0;
                    loops->sizes[irelab](n, y.data(), k1.data(), tol, g0, g1);
                    ASSERT_EQ(bits(g0), bits(d0)) << "n " << n << " trial " << trial << " irelab " << irelab;
                    ASSERT_EQ(bits(g1), bits(d1)) << "n " << n << " trial " << trial << " irelab " << irelab;
                    ASSERT_EQ(bits(loops->change[irelab](n, y.data(), k1.data(), f2.data(), tol)), bits(d2))
                        << "n " << n << " trial " << trial << " irelab " << irelab;
                    const double r = loops->error[irelab](n, y.data(), yn.data(), k1.data(), k3.data(), k4.data(),
                                                          k5.data(), e.data(), w.data());
                    if (trial % 5 == 4) continue; // a NaN component: the ratio is NaN (tested above)
                    ASSERT_EQ(bits(r), bits(largest)) << "n " << n << " trial " << trial << " irelab " << irelab;
                }
            }
        }
    }
}

// The error ratio is the largest |2 k1 - 9 k3 + 8 k4 - k5| / w over the
// components, whichever component holds it.
TEST(MersonLoops, ErrorRatioIsTheLargestComponentRatio)
{
    const auto& loops = nag::detail::merson_loops();
    constexpr std::size_t n = 11;
    for (std::size_t at = 0; at < n; ++at) {
        std::vector<double> y(n, 0.5), yn(n, 0.25), k1(n, 0.0), k3(n, 0.0), k4(n, 0.0), k5(n, 0.0), e(n), w(n);
        for (std::size_t i = 0; i < n; ++i) k5[i] = -0.01 * static_cast<double>(i % 3); // |e| = 0.01 (i mod 3)
        k5[at] = -2.0;                                                                  // e = 2 at component `at`
        y[at] = -4.0; // mixed weight max(1, 4) = 4, relative 4, absolute 1
        EXPECT_EQ(loops.error[nag::d02bbf_mixed](n, y.data(), yn.data(), k1.data(), k3.data(), k4.data(), k5.data(),
                                                 e.data(), w.data()),
                  0.5);
        EXPECT_EQ(loops.error[nag::d02bbf_absolute](n, y.data(), yn.data(), k1.data(), k3.data(), k4.data(), k5.data(),
                                                    e.data(), w.data()),
                  2.0);
        EXPECT_EQ(loops.error[nag::d02bbf_relative](n, y.data(), yn.data(), k1.data(), k3.data(), k4.data(), k5.data(),
                                                    e.data(), w.data()),
                  0.5);
    }
}

} // namespace
