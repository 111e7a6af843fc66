// Zeros: the bracketed search c05adf and the sign-change search c05avf.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "numlib/roots.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace {

// One c05adf case: the function, the two ends of the bracket passed as a and b, and the zero the
// result must lie within eps of.
struct RootCase {
    const char* name;
    // A plain function pointer, so every lambda in root_cases is captureless and converts to it
    // implicitly.
    double (*f)(double);
    double a, b;
    double root; // reference zero and where it comes from (below)
};

// Reference zeros: pi/2 (cos); Wallis's cubic x^3 - 2x - 5, the real root
// 2.0945514815423265 (Cardano's formula); the omega constant W(1) =
// 0.5671432904097838 (x = exp(-x)); sqrt(2); ln 10 = 2.302585092994046.
const RootCase root_cases[] = {
    {"cos", [](double x) { return std::cos(x); }, 0.0, 3.0, std::numbers::pi / 2},
    {"wallis cubic", [](double x) { return x * x * x - 2.0 * x - 5.0; }, 2.0, 3.0, 2.0945514815423265},
    {"omega", [](double x) { return std::exp(-x) - x; }, 0.0, 1.0, 0.5671432904097838},
    {"sqrt2 reversed bracket", [](double x) { return x * x - 2.0; }, 2.0, 0.0, std::numbers::sqrt2},
    {"ln10", [](double x) { return std::exp(x) - 10.0; }, -5.0, 5.0, 2.302585092994046},
};

TEST(C05adf, FindsClosedFormZerosWithinEps)
{
    // eps is both the accuracy asked of c05adf and the tolerance of the check, and eta = 0 turns
    // off the |f| test. The "sqrt2 reversed bracket" case passes a > b, so either order of the
    // ends must work.
    constexpr double eps = 1e-10;
    for (const RootCase& c : root_cases) {
        double x = 0.0;
        // With soft_silent a failure only sets ifail, so the loop still runs every case.
        int ifail = nag::soft_silent;
        nag::c05adf(c.a, c.b, eps, 0.0, c.f, x, ifail);
        EXPECT_EQ(ifail, 0) << c.name;
        EXPECT_NEAR(x, c.root, eps) << c.name << ": [" << c.a << ", " << c.b << "] x = " << x << " reference "
                                    << c.root << " tol " << eps;
    }
}

TEST(C05adf, AcceptsAPointWhereAbsFIsBelowEtaAtOnce)
{
    // (x - 1)^3 is below eta = 1e-6 within 0.01 of the zero; with eps = 1e-14
    // only the eta test can end the search early.
    int evaluations = 0;
    // Counts every call c05adf makes to f, through the reference capture.
    auto f = [&evaluations](double x) {
        ++evaluations;
        return std::pow(x - 1.0, 3);
    };
    double x = 0.0;
    int ifail = nag::soft_silent;
    // |(x - 1)^3| < 1e-6 holds for |x - 1| < 0.01, so the eta test can end the search long before
    // x is within eps = 1e-14 of 1.
    nag::c05adf(0.0, 3.0, 1e-14, 1e-6, f, x, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_LT(std::abs(std::pow(x - 1.0, 3)), 1e-6) << "x = " << x;

    // An end point with |f| < eta is the answer without any iteration.
    evaluations = 0;
    // f(0.99) = (-0.01)^3 = -1e-6, below eta = 1e-5 in magnitude, so a is returned after that one
    // evaluation and f(3) is never computed.
    nag::c05adf(0.99, 3.0, 1e-14, 1e-5, f, x, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(x, 0.99);
    EXPECT_EQ(evaluations, 1);
}

TEST(C05adf, RefusesABracketWithoutSignChange)
{
    double x = 42.0;
    int ifail = nag::soft_silent;
    // t^2 + 1 is positive at both ends, so there is no sign change.
    nag::c05adf(-1.0, 1.0, 1e-8, 0.0, [](double t) { return t * t + 1.0; }, x, ifail);
    EXPECT_EQ(ifail, nag::c05adf_bad_arguments);

    // ifail is reset before each call because on input it selects the failure mode and on return
    // it holds the code.
    ifail = nag::soft_silent;
    nag::c05adf(1.0, 1.0, 1e-8, 0.0, [](double t) { return t; }, x, ifail);
    EXPECT_EQ(ifail, nag::c05adf_bad_arguments) << "a = b";

    ifail = nag::soft_silent;
    nag::c05adf(-1.0, 1.0, 0.0, 0.0, [](double t) { return t; }, x, ifail);
    EXPECT_EQ(ifail, nag::c05adf_bad_arguments) << "eps = 0";
}

TEST(C05adf, ReportsAPoleAsCode3)
{
    double x = 0.0;
    int ifail = nag::soft_silent;
    // 1/(t - 1) changes sign across t = 1 without a zero. The bracket closes in on the pole, and
    // c05adf_pole is expected with x within 1e-8 of 1.
    nag::c05adf(0.0, 2.5, 1e-10, 0.0, [](double t) { return 1.0 / (t - 1.0); }, x, ifail);
    EXPECT_EQ(ifail, nag::c05adf_pole) << "x = " << x;
    EXPECT_NEAR(x, 1.0, 1e-8);
}

TEST(C05adf, ReportsAnUnreachableEpsAsCode2)
{
    double x = 0.0;
    int ifail = nag::soft_silent;
    // Near pi/2 doubles are about 2.2e-16 apart, so no bracket can shrink to 1e-300.
    // c05adf_too_accurate is expected, with x still at pi/2 to 1e-14.
    nag::c05adf(1.0, 2.0, 1e-300, 0.0, [](double t) { return std::cos(t); }, x, ifail);
    EXPECT_EQ(ifail, nag::c05adf_too_accurate);
    EXPECT_NEAR(x, std::numbers::pi / 2, 1e-14);
}

TEST(C05adf, ExactZeroAtAnEndPointIsTheAnswer)
{
    double x = 0.0;
    int ifail = nag::soft_silent;
    // f(0) = 0 exactly and f(2) = 6, so the product of the end values is zero rather than
    // negative. The exact zero at a is returned as a success.
    nag::c05adf(0.0, 2.0, 1e-10, 0.0, [](double t) { return t * (t + 1.0); }, x, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(x, 0.0);
}

TEST(C05adf, FunctionTakingItsArgumentByReferenceIsAccepted)
{
    double x = 0.0;
    int ifail = nag::soft_silent;
    // f takes its argument by non-const reference, so c05adf has to call it with an lvalue.
    auto f = [](double& t) { return t - 0.25; };
    nag::c05adf(0.0, 1.0, 1e-12, 0.0, f, x, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_NEAR(x, 0.25, 1e-12);
}

TEST(C05adf, NoisySoftFailureWritesTheMessageLinesAndReturns)
{
    std::string out;
    // Output goes into out until capture_stdout(nullptr) ends the capture.
    rt::capture_stdout(&out);
    double x = 0.0;
    int ifail = nag::soft_noisy;
    nag::c05adf(-1.0, 1.0, 1e-8, 0.0, [](double t) { return t * t + 1.0; }, x, ifail);
    rt::capture_stdout(nullptr);
    EXPECT_EQ(ifail, 1);
    // IFAIL is right-aligned in six columns in the message line.
    EXPECT_NE(out.find(" ** ABNORMAL EXIT from NAG Library routine C05ADF: IFAIL =      1\n"), std::string::npos)
        << out;
    EXPECT_TRUE(out.ends_with(" ** NAG soft failure - control returned\n")) << out;
}

TEST(C05adf, HardFailureStopsWithStatus1AfterTheMessageLines)
{
    std::string out;
    rt::capture_stdout(&out);
    double x = 0.0;
    int ifail = nag::hard;
    int status = -1;
    try {
        // A hard failure prints the message lines and then throws rt::ProgramStop with status 1.
        nag::c05adf(-1.0, 1.0, 1e-8, 0.0, [](double t) { return t * t + 1.0; }, x, ifail);
    } catch (const rt::ProgramStop& s) {
        status = s.status;
    }
    // The capture ends after the try, so it is released whether or not c05adf threw.
    rt::capture_stdout(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.starts_with(" ** ABNORMAL EXIT from NAG Library routine C05ADF: IFAIL =      1\n")) << out;
    EXPECT_TRUE(out.ends_with(" ** NAG hard failure - execution terminated\n")) << out;
}

TEST(C05adf, ProgramStopInTheFunctionLeavesTheGslSolverCleanly)
{
    int calls = 0;
    auto stopping = [&calls](double t) {
        // rt::stop throws ProgramStop from inside f on the fifth call. The exception must pass
        // through c05adf with its status and message unchanged.
        if (++calls == 5) rt::stop(0, "stopped by the root function");
        return std::cos(t);
    };
    double x = 0.0;
    int ifail = nag::soft_silent;
    try {
        nag::c05adf(0.0, 3.0, 1e-12, 0.0, stopping, x, ifail);
        // Reached only if c05adf returned normally.
        ADD_FAILURE() << "no stop";
    } catch (const rt::ProgramStop& s) {
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(s.message, "stopped by the root function");
    }
    EXPECT_EQ(calls, 5) << "the function was called again after it stopped the program";
    // The solver pool is intact: the next search works.
    nag::c05adf(0.0, 3.0, 1e-12, 0.0, [](double t) { return std::cos(t); }, x, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_NEAR(x, std::numbers::pi / 2, 1e-12);
}

// ---- c05avf ------------------------------------------------------------------

struct SearchResult {
    // x and y are the ends of the interval found. evaluations includes the first call of f, made
    // before the loop.
    double x, y;
    int ifail, evaluations;
};

// Drives c05avf to its end on f, as a caller does (the failure mode passed
// afresh at every call).
template <class F>
SearchResult run_search(F f, double x, double h, double lo, double hi, int max_evaluations = 100)
{
    // Value-initialized state that c05avf carries between calls. The same object must reach every
    // call of one search, as DetectsAWorkArrayChangedBetweenCalls checks.
    nag::C05avfWork c {};
    double fx = f(x), y = 0.0;
    // f(x) is already known, so the search starts with c05avf_start_with_value.
    int ind = nag::c05avf_start_with_value, ifail = nag::soft_silent, evaluations = 1;
    for (;;) {
        ifail = nag::soft_silent;
        // c05avf moves x and sets ind. Until ind is c05avf_done, the caller evaluates f at the new
        // x and calls again.
        nag::c05avf(x, fx, h, lo, hi, y, c, ind, ifail);
        // max_evaluations caps the loop; at the cap, ifail is whatever the last call returned.
        if (ind == nag::c05avf_done || evaluations >= max_evaluations) break;
        fx = f(x);
        ++evaluations;
    }
    return {x, y, ifail, evaluations};
}

TEST(C05avf, FindsASignChangeOnEitherSide)
{
    struct Case {
        const char* name;
        double zero, x0, h, lo, hi;
    } cases[] = {
        {"upper side", 3.3, 0.0, 1.0, -10.0, 10.0},
        {"lower side", -7.5, 0.0, 1.0, -10.0, 10.0},
        {"step against the side", 3.3, 0.0, -0.5, -10.0, 10.0},
        {"only the bound brackets", 9.99, 0.0, 1.0, -10.0, 10.0},
        {"start at the lower bound", 2.2, -1.0, 0.25, -1.0, 4.0},
    };
    for (const Case& k : cases) {
        // Linear, with its only zero at k.zero. In "only the bound brackets", 9.99 lies between
        // the last step and hi = 10.
        auto f = [&k](double t) { return t - k.zero; };
        const SearchResult r = run_search(f, k.x0, k.h, k.lo, k.hi);
        EXPECT_EQ(r.ifail, 0) << k.name;
        // <= 0 also accepts an end point that lands exactly on the zero.
        EXPECT_LE(f(r.x) * f(r.y), 0.0) << k.name << ": x = " << r.x << " y = " << r.y;
        EXPECT_GE(std::min(r.x, r.y), k.lo) << k.name;
        EXPECT_LE(std::max(r.x, r.y), k.hi) << k.name;
    }
}

TEST(C05avf, ReportsCode4WhenNoSignChangeLiesWithinTheBounds)
{
    // A search over [l, lmax] from the middle with h = (lmax - l)/20 ends
    // within 20 evaluations.
    const SearchResult r = run_search([](double t) { return t * t + 1.0; }, 5.0, 0.5, 0.0, 10.0);
    // t^2 + 1 >= 1 everywhere, so there is never a sign change.
    EXPECT_EQ(r.ifail, nag::c05avf_no_sign_change);
    EXPECT_LE(r.evaluations, 20);
}

// The rainbow search passes IFAIL = -1 at every call and takes any non-zero
// IFAIL on return as the end of the search: every intermediate return
// (ind = 2) must report 0, silently, and only the last one the code.
TEST(C05avf, IntermediateReturnsReportSuccessSilently)
{
    std::string out;
    rt::capture_stdout(&out);
    nag::C05avfWork c {};
    const double lo = 10.0, hi = 50.0;
    // x = 30 and h = 40/20 = 2, the setting described above.
    double x = 0.5 * (lo + hi), h = (hi - lo) / 20.0, y = 0.0;
    int ind = nag::c05avf_start_with_value, calls = 0, last_ifail = 0;
    std::vector<int> intermediate_codes;
    for (; calls < 30; ++calls) {
        // Computed at the current x, which c05avf moves. On [10, 50] it runs from -1.1 to -1.5.
        double fx = -1.0 - 0.01 * x; // negative everywhere: no sign change
        // soft_noisy is passed afresh at each call, so any message at an intermediate return would
        // show up in out.
        int ifail = nag::soft_noisy;
        nag::c05avf(x, fx, h, lo, hi, y, c, ind, ifail);
        if (ind == nag::c05avf_done) {
            last_ifail = ifail;
            break;
        }
        intermediate_codes.push_back(ifail);
    }
    rt::capture_stdout(nullptr);
    EXPECT_EQ(last_ifail, nag::c05avf_no_sign_change);
    EXPECT_LE(calls, 20) << "the search ends before the caller's limit of 20 iterations";
    for (std::size_t k = 0; k < intermediate_codes.size(); ++k)
        EXPECT_EQ(intermediate_codes[k], 0) << "IFAIL after intermediate return " << k + 1;
    EXPECT_EQ(out.find(" ** ABNORMAL EXIT"), out.rfind(" ** ABNORMAL EXIT")) << "one message, at the end:\n" << out;
    EXPECT_TRUE(out.ends_with(" ** NAG soft failure - control returned\n")) << out;
    EXPECT_EQ(x, 30.0) << "x and y are the starting point after code 4";
    EXPECT_EQ(y, 30.0);
}

TEST(C05avf, ZeroAtTheStartEndsAtOnce)
{
    // f(1) = 0, so the first call ends the search; the only evaluation is the one run_search makes
    // before the loop.
    const SearchResult r = run_search([](double t) { return t - 1.0; }, 1.0, 0.5, 0.0, 10.0);
    EXPECT_EQ(r.ifail, 0);
    EXPECT_EQ(r.x, 1.0);
    EXPECT_EQ(r.y, 1.0);
    EXPECT_EQ(r.evaluations, 1);
}

TEST(C05avf, StartWithoutValueAsksForItFirst)
{
    nag::C05avfWork c {};
    double x = 2.0, fx = 0.0, h = 1.0, y = 0.0;
    int ind = nag::c05avf_start, ifail = nag::soft_silent;
    // Without a value, the first call returns c05avf_evaluate and leaves x at 2, so the caller
    // computes f(2) next.
    nag::c05avf(x, fx, h, 0.0, 10.0, y, c, ind, ifail);
    EXPECT_EQ(ind, nag::c05avf_evaluate);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(x, 2.0);
}

TEST(C05avf, RefusesBadArguments)
{
    struct Case {
        const char* name;
        double x, h, lo, hi;
        int ind;
    } cases[] = {
        {"bounds reversed", 1.0, 0.1, 2.0, 0.0, -1},
        {"x outside", 3.0, 0.1, 0.0, 2.0, -1},
        {"h zero", 1.0, 0.0, 0.0, 2.0, -1},
        {"ind invalid", 1.0, 0.1, 0.0, 2.0, 5},
    };
    for (const Case& k : cases) {
        nag::C05avfWork c {};
        // The -777 sentinel shows that y is set to x on a refusal.
        double x = k.x, fx = 1.0, h = k.h, y = -777.0;
        int ind = k.ind, ifail = nag::soft_silent;
        nag::c05avf(x, fx, h, k.lo, k.hi, y, c, ind, ifail);
        EXPECT_EQ(ifail, nag::c05avf_bad_arguments) << k.name;
        EXPECT_EQ(ind, nag::c05avf_done) << k.name;
        EXPECT_EQ(y, x) << k.name << ": the caller goes on with x and y";
    }
}

TEST(C05avf, DetectsAWorkArrayChangedBetweenCalls)
{
    nag::C05avfWork c {};
    double x = 0.0, fx = 1.0, h = 1.0, y = -777.0;
    int ind = nag::c05avf_start_with_value, ifail = nag::soft_silent;
    nag::c05avf(x, fx, h, -10.0, 10.0, y, c, ind, ifail);
    ASSERT_EQ(ind, nag::c05avf_evaluate);
    // Wipes the state between the first call and the second, which must then report
    // c05avf_work_changed and end the search.
    c.fill(0.0);
    ifail = nag::soft_silent;
    nag::c05avf(x, fx, h, -10.0, 10.0, y, c, ind, ifail);
    EXPECT_EQ(ifail, nag::c05avf_work_changed);
    EXPECT_EQ(ind, nag::c05avf_done);
    EXPECT_EQ(y, x) << "the caller goes on with x and y";
}

} // namespace
