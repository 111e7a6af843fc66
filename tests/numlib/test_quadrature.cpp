// Quadrature: QAGI (d01amf), Fourier integrals (d01asf) and tabulated data
// (d01gaf and the weights of its rule).
#include <gtest/gtest.h>

#include <gsl/gsl_sf_dawson.h>
#include <gsl/gsl_sf_expint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "numlib/quadrature.hpp"
#include "runtime/stop.hpp"

namespace {

constexpr double pi = std::numbers::pi;

// ---- d01amf ------------------------------------------------------------------

// Upper incomplete gamma function Gamma(a, x) in closed form for the shapes
// used: a = 1/2: sqrt(pi) erfc(sqrt(x)); a = 1: exp(-x); a = 2: (x + 1)
// exp(-x); a = 3: (x^2 + 2x + 2) exp(-x) (repeated integration by parts).
double upper_gamma(double a, double x)
{
    if (a == 0.5) return std::sqrt(pi) * std::erfc(std::sqrt(x));
    if (a == 1.0) return std::exp(-x);
    if (a == 2.0) return (x + 1.0) * std::exp(-x);
    return (x * x + 2.0 * x + 2.0) * std::exp(-x);
}

TEST(D01amf, RegularisedUpperIncompleteGammaMatchesClosedForms)
{
    constexpr double tol = 1e-9; // EPSABS = EPSREL of the callers
    const double shapes[] = {0.5, 1.0, 2.0, 3.0};
    const double lower[] = {0.0, 0.3, 1.0, 4.5, 20.0};
    for (double a : shapes) {
        for (double x : lower) {
            const double lg = std::lgamma(a);
            auto integrand = [a, lg](double t) { return std::exp((a - 1.0) * std::log(t) - t - lg); };
            double q = 0.0, err = 0.0;
            int ifail = nag::soft_silent;
            nag::d01amf(integrand, x, nag::d01amf_from_bound, tol, tol, q, err, 800, 200, ifail);
            const double ref = upper_gamma(a, x) / std::tgamma(a);
            EXPECT_EQ(ifail, 0) << "a = " << a << " x = " << x;
            EXPECT_NEAR(q, ref, 10 * tol * std::max(1.0, ref))
                << "Q(" << a << ", " << x << ") = " << q << " reference " << ref << " estimate " << err;
        }
    }
}

TEST(D01amf, OtherRangesOfIntegration)
{
    struct Case {
        const char* name;
        double (*f)(double);
        double bound;
        int inf;
        double ref;
    } cases[] = {
        {"gaussian over the line = sqrt(pi)", [](double t) { return std::exp(-t * t); }, 0.0, nag::d01amf_whole_line,
         std::sqrt(pi)},
        {"exp(t) up to 0 = 1", [](double t) { return std::exp(t); }, 0.0, nag::d01amf_to_bound, 1.0},
        {"1/t^2 from 1 = 1", [](double t) { return 1.0 / (t * t); }, 1.0, nag::d01amf_from_bound, 1.0},
        {"1/(1+t^2) from 0 = pi/2", [](double t) { return 1.0 / (1.0 + t * t); }, 0.0, nag::d01amf_from_bound,
         pi / 2},
    };
    for (const Case& c : cases) {
        double r = 0.0, e = 0.0;
        int ifail = nag::soft_silent;
        nag::d01amf(c.f, c.bound, c.inf, 1e-10, 1e-10, r, e, 800, 200, ifail);
        EXPECT_EQ(ifail, 0) << c.name;
        EXPECT_NEAR(r, c.ref, 1e-9) << c.name << ": " << r << " estimate " << e;
    }
}

TEST(D01amf, DivergentIntegralFails)
{
    double r = 0.0, e = 0.0;
    int ifail = nag::soft_silent;
    nag::d01amf([](double t) { return 1.0 / t; }, 1.0, nag::d01amf_from_bound, 1e-9, 1e-9, r, e, 800, 200, ifail);
    EXPECT_NE(ifail, 0) << "integral of 1/t from 1 to infinity returned " << r;
}

TEST(D01amf, RefusesBadArguments)
{
    double r = 0.0, e = 0.0;
    int ifail = nag::soft_silent;
    nag::d01amf([](double t) { return std::exp(-t); }, 0.0, 0, 1e-9, 1e-9, r, e, 800, 200, ifail);
    EXPECT_EQ(ifail, nag::d01amf_bad_arguments) << "INF = 0";
    ifail = nag::soft_silent;
    nag::d01amf([](double t) { return std::exp(-t); }, 0.0, 1, 1e-9, 1e-9, r, e, 3, 200, ifail);
    EXPECT_EQ(ifail, nag::d01amf_bad_arguments) << "LW = 3";
}

TEST(D01amf, ProgramStopInTheIntegrandLeavesGslCleanly)
{
    int calls = 0;
    auto stopping = [&calls](double t) {
        if (++calls == 40) rt::stop(1, "integrand stopped");
        return std::exp(-t);
    };
    double r = 0.0, e = 0.0;
    int ifail = nag::soft_silent;
    EXPECT_THROW(nag::d01amf(stopping, 0.0, 1, 1e-9, 1e-9, r, e, 800, 200, ifail), rt::ProgramStop);
    EXPECT_EQ(calls, 40) << "the integrand was called again after it stopped the program";
    nag::d01amf([](double t) { return std::exp(-t); }, 0.0, 1, 1e-9, 1e-9, r, e, 800, 200, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_NEAR(r, 1.0, 1e-9);
}

// ---- d01asf ------------------------------------------------------------------

struct FourierOutcome {
    double result, abserr;
    int ifail, lst;
};

template <class G>
FourierOutcome fourier(G g, double a, double omega, int key, double epsabs)
{
    constexpr int limlst = 50;
    std::array<double, limlst> erlst {}, rslst {};
    std::array<int, limlst> ierlst {};
    FourierOutcome out {};
    out.ifail = nag::soft_silent;
    nag::d01asf(g, a, omega, key, epsabs, out.result, out.abserr, limlst, out.lst, erlst, rslst, ierlst, 2000, 1000,
                out.ifail);
    return out;
}

// Closed forms (w the frequency):
//   int_0^inf exp(-t) cos(w t) dt = 1/(1 + w^2), sin: w/(1 + w^2);
//   int_0^inf exp(-t^2) cos(w t) dt = (sqrt(pi)/2) exp(-w^2/4), sin: D(w/2),
//     D the Dawson integral (GSL's Chebyshev fit, not a quadrature);
//   int_0^inf cos(w t)/(1 + t^2) dt = (pi/2) exp(-|w|), sin (w > 0):
//     (exp(-w) Ei(w) - exp(w) Ei(-w))/2 (Abramowitz-Stegun 5.2.13 and
//     Gradshteyn-Ryzhik 3.723.1).
double exact(int integrand, int key, double w)
{
    const double s = w < 0.0 ? -1.0 : 1.0; // the sine transform is odd in w
    const double aw = std::abs(w);
    switch (integrand) {
    case 0: return key == 1 ? 1.0 / (1.0 + w * w) : w / (1.0 + w * w);
    case 1: return key == 1 ? std::sqrt(pi) / 2 * std::exp(-w * w / 4) : s * gsl_sf_dawson(aw / 2);
    default:
        if (key == 1) return pi / 2 * std::exp(-aw);
        if (aw == 0.0) return 0.0;
        return s * (std::exp(-aw) * gsl_sf_expint_Ei(aw) - std::exp(aw) * gsl_sf_expint_Ei(-aw)) / 2;
    }
}

TEST(D01asf, FourierIntegralsMatchClosedFormsAtAllFrequencies)
{
    double (*integrands[])(double) = {
        [](double t) { return std::exp(-t); },
        [](double t) { return std::exp(-t * t); },
        [](double t) { return 1.0 / (1.0 + t * t); },
    };
    const char* names[] = {"exp(-t)", "exp(-t^2)", "1/(1+t^2)"};
    // Small frequencies: the first cycle (2l + 1) pi/w is far longer than
    // the range where the integrand lives (1e10 pi at w = 1e-10), yet the
    // integral is that of w = 0 to within w; rule nodes spread over the
    // whole cycle would all miss the integrand and report 0 with no error.
    const double omegas[] = {0.0, 0.5, 1.0, 2.5, 7.0, 30.0, -1.0, -2.5, 1e-10, -1e-10, 1e-6, 1e-3, 0.02};
    constexpr double epsabs = 1e-7;
    for (int i = 0; i < 3; ++i) {
        for (int key = 1; key <= 2; ++key) {
            for (double w : omegas) {
                const FourierOutcome r = fourier(integrands[i], 0.0, w, key, epsabs);
                const double ref = exact(i, key, w);
                EXPECT_EQ(r.ifail, 0) << names[i] << " key " << key << " w " << w;
                EXPECT_NEAR(r.result, ref, 10 * epsabs)
                    << names[i] << (key == 1 ? " cos" : " sin") << " w = " << w << ": " << r.result << " reference "
                    << ref << " estimate " << r.abserr << " cycles " << r.lst;
            }
        }
    }
}

// At a small frequency (see the table above) a narrow integrand away from
// the lower limit a = 2 is found as well: int exp(-100 (t - 3)^2) = sqrt(pi/100).
TEST(D01asf, SmallFrequencySeesANarrowIntegrand)
{
    const auto narrow = [](double t) { return std::exp(-(t - 3.0) * (t - 3.0) * 100.0); };
    const FourierOutcome r = fourier(narrow, 2.0, 1e-9, nag::d01asf_cosine, 1e-10);
    EXPECT_NEAR(r.result, std::sqrt(pi / 100.0), 1e-9);
}

TEST(D01asf, LowerLimitAboveZero)
{
    // int_a^inf exp(-t) exp(i w t) dt = exp((-1 + i w) a)/(1 - i w).
    const double a = 1.5, w = 2.0;
    const double c = std::exp(-a) * (std::cos(w * a) - w * std::sin(w * a)) / (1 + w * w);
    const double s = std::exp(-a) * (std::sin(w * a) + w * std::cos(w * a)) / (1 + w * w);
    auto g = [](double t) { return std::exp(-t); };
    const FourierOutcome rc = fourier(g, a, w, nag::d01asf_cosine, 1e-9);
    const FourierOutcome rs = fourier(g, a, w, nag::d01asf_sine, 1e-9);
    EXPECT_EQ(rc.ifail, 0);
    EXPECT_EQ(rs.ifail, 0);
    EXPECT_NEAR(rc.result, c, 1e-8) << "cosine from a = 1.5";
    EXPECT_NEAR(rs.result, s, 1e-8) << "sine from a = 1.5";
}

TEST(D01asf, ZeroFrequencySineIsZeroWithoutEvaluating)
{
    int calls = 0;
    auto g = [&calls](double t) {
        ++calls;
        return std::exp(-t);
    };
    const FourierOutcome r = fourier(g, 0.0, 0.0, nag::d01asf_sine, 1e-8);
    EXPECT_EQ(r.ifail, 0);
    EXPECT_EQ(r.result, 0.0);
    EXPECT_EQ(calls, 0);
}

TEST(D01asf, NonDecayingIntegrandFails)
{
    // 1 + cos(t^2) does not decay: the cycle integrals neither shrink nor
    // form a series the extrapolation can sum.  (Integrands whose cycle
    // integrals form an alternating geometric or power series, such as
    // exp(t/4) or t, are summed to their analytic continuation, as the
    // epsilon algorithm does; only decaying integrands have a meaning here.)
    auto g = [](double t) { return 1.0 + std::cos(t * t); };
    for (int key = 1; key <= 2; ++key) {
        for (double w : {0.5, 1.0, 3.0}) {
            const FourierOutcome r = fourier(g, 0.0, w, key, 1e-6);
            EXPECT_NE(r.ifail, 0) << "key " << key << " w " << w << ": result " << r.result << " estimate "
                                  << r.abserr << " cycles " << r.lst;
        }
    }
}

TEST(D01asf, RefusesBadArguments)
{
    auto g = [](double t) { return std::exp(-t); };
    EXPECT_EQ(fourier(g, 0.0, 1.0, 3, 1e-8).ifail, nag::d01asf_bad_arguments) << "KEY = 3";
    EXPECT_EQ(fourier(g, 0.0, 1.0, 1, 0.0).ifail, nag::d01asf_bad_arguments) << "EPSABS = 0";
    double r = 0.0, e = 0.0;
    int lst = 0, ifail = nag::soft_silent;
    std::array<double, 2> erl {}, rsl {};
    std::array<int, 2> ierl {};
    nag::d01asf(g, 0.0, 1.0, 1, 1e-8, r, e, 2, lst, erl, rsl, ierl, 2000, 1000, ifail);
    EXPECT_EQ(ifail, nag::d01asf_bad_arguments) << "LIMLST = 2";
}

TEST(D01asf, ProgramStopInTheIntegrandLeavesGslCleanly)
{
    int calls = 0;
    auto stopping = [&calls](double t) {
        if (++calls == 100) rt::stop(1, "integrand stopped");
        return std::exp(-t);
    };
    EXPECT_THROW(fourier(stopping, 0.0, 1.0, nag::d01asf_cosine, 1e-9), rt::ProgramStop);
    EXPECT_EQ(calls, 100);
    const FourierOutcome r = fourier([](double t) { return std::exp(-t); }, 0.0, 1.0, nag::d01asf_cosine, 1e-9);
    EXPECT_EQ(r.ifail, 0);
    EXPECT_NEAR(r.result, 0.5, 1e-8);
}

// ---- d01gaf ------------------------------------------------------------------

double cubic(double x) { return ((2.0 * x - 1.0) * x + 3.0) * x - 1.0; }
// Antiderivative of the cubic above.
double cubic_integral(double x) { return ((0.5 * x - 1.0 / 3.0) * x + 1.5) * x * x - x; }

// Unequal steps, increasing and decreasing, four points and more.
const std::vector<std::vector<double>> unequal_grids = {
    {0.0, 0.3, 1.0, 1.1, 2.0, 3.7, 4.0},
    {-1.0, -0.2, 0.5, 2.0},
    {5.0, 4.1, 2.0, 1.9, -0.5},
};

TEST(D01gaf, ExactOnCubicsWithUnequalSpacingInBothDirections)
{
    for (const auto& x : unequal_grids) {
        std::vector<double> y;
        for (double t : x) y.push_back(cubic(t));
        double ans = 0.0, er = 0.0;
        int ifail = nag::soft_silent;
        nag::d01gaf(x, y, static_cast<int>(x.size()), ans, er, ifail);
        const double ref = cubic_integral(x.back()) - cubic_integral(x.front());
        EXPECT_EQ(ifail, 0);
        EXPECT_NEAR(ans, ref, 1e-12 * std::max(1.0, std::abs(ref)))
            << "from " << x.front() << " to " << x.back() << ": " << ans << " reference " << ref;
        EXPECT_LT(er, 1e-10) << "the error estimate of a cubic";
    }
}

TEST(D01gaf, SmoothFunctionWithAnHonestErrorEstimate)
{
    // int_0^pi sin = 2 on 41 equal steps.
    std::vector<double> x, y;
    for (int i = 0; i <= 40; ++i) {
        x.push_back(pi * i / 40);
        y.push_back(std::sin(x.back()));
    }
    double ans = 0.0, er = 0.0;
    int ifail = nag::soft_silent;
    nag::d01gaf(x, y, 41, ans, er, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_NEAR(ans, 2.0, 5e-6);
    EXPECT_GE(er, std::abs(ans - 2.0) / 10) << "estimate " << er << " error " << ans - 2.0;
    EXPECT_LT(er, 1e-4);
}

TEST(D01gaf, FailsBelowFourPointsAndOnUnorderedAbscissae)
{
    const std::vector<double> x3 = {0.0, 1.0, 2.0}, y3 = {1.0, 1.0, 1.0};
    double ans = 5.0, er = 5.0;
    int ifail = nag::soft_silent;
    nag::d01gaf(x3, y3, 3, ans, er, ifail);
    EXPECT_EQ(ifail, nag::d01gaf_too_few_points);
    EXPECT_EQ(ans, 0.0);

    const std::vector<double> xu = {0.0, 1.0, 1.0, 2.0, 3.0}, yu = {1.0, 1.0, 1.0, 1.0, 1.0};
    ifail = nag::soft_silent;
    nag::d01gaf(xu, yu, 5, ans, er, ifail);
    EXPECT_EQ(ifail, nag::d01gaf_not_monotonic);
}

// ---- the weights of d01gaf's rule ---------------------------------------------

// sum w[k] y[k] in the order of k, from 0.
double dot(const std::vector<double>& w, const std::vector<double>& y)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < y.size(); ++k) sum += w[k] * y[k];
    return sum;
}

// The size of the rounding of the rule on y, either way it is summed: the
// rule with every term of every cubic taken by its modulus, sum over the
// intervals of h/2 (|L_i(t1)| + |L_i(t2)|) |y_i| with the Lagrange basis
// L_i of the interval's cubic at its two Gauss nodes.  On grids whose steps
// change sharply the basis values are large and cancel, in the weights
// and in d01gaf's sums alike.
double rounding_scale(const std::vector<double>& x, const std::vector<double>& y)
{
    const int n = static_cast<int>(x.size());
    double scale = 0.0;
    for (int j = 0; j + 1 < n; ++j) {
        const int s = std::clamp(j - 1, 0, n - 4);
        const double h = x[j + 1] - x[j], mid = 0.5 * (x[j] + x[j + 1]);
        for (const double t : {mid - h / (2.0 * std::sqrt(3.0)), mid + h / (2.0 * std::sqrt(3.0))}) {
            for (int i = s; i < s + 4; ++i) {
                double l = 1.0;
                for (int k = s; k < s + 4; ++k)
                    if (k != i) l *= (t - x[k]) / (x[i] - x[k]);
                scale += std::abs(0.5 * h * l * y[i]);
            }
        }
    }
    return scale;
}

// Fine grids as the Wilczynski smoothing builds them: points r_k with
// random gaps, each gap cut into 1 to 100 equal steps, up to 1000 points;
// every fourth grid is run backwards.
std::vector<double> random_fine_grid(std::mt19937_64& rng, int index)
{
    std::uniform_real_distribution<double> gap(0.01, 0.8);
    std::uniform_int_distribution<int> steps(1, 100), coarse(3, 40);
    std::vector<double> x;
    for (;;) {
        x = {8.0 + gap(rng)};
        const int points = coarse(rng);
        for (int k = 1; k < points; ++k) {
            const double from = x.back(), h = gap(rng);
            const int mult = index % 3 == 0 ? 1 : steps(rng);
            for (int s = 1; s < mult; ++s) x.push_back(from + s * (h / mult));
            x.push_back(from + h);
        }
        if (x.size() >= 4 && x.size() <= 1000) break;
    }
    if (index % 4 == 3) std::reverse(x.begin(), x.end());
    return x;
}

// Integrands on a grid: the smoothing's Gaussian in an angle that falls
// with r times a cross section that is positive; random values of both
// signs; values spread over 300 decades.
std::vector<double> random_integrand(std::mt19937_64& rng, const std::vector<double>& x, int kind)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> y(x.size());
    const double theta0 = 180.0 * u(rng), fall = 5.0 + 60.0 * u(rng), width = 1.0 + 5.0 * u(rng);
    const double grid_angle = 180.0 * u(rng), r0 = x.front();
    for (std::size_t k = 0; k < x.size(); ++k) {
        switch (kind) {
        case 0: {
            const double z = (grid_angle - theta0 * std::exp(-(x[k] - r0) / fall * 10.0)) / width;
            y[k] = std::exp(-0.5 * z * z) * (0.1 + 10.0 * u(rng));
            break;
        }
        case 1: y[k] = 2.0 * u(rng) - 1.0; break;
        default: y[k] = std::exp(-690.0 * u(rng)); break;
        }
    }
    return y;
}

// d01gaf itself is the reference: on random fine grids and integrands the
// weighted sums give its integral to rounding: both sum some n terms in
// turn, so the difference grows like sqrt(n) units of eps times the rule on
// |y| with every term by its modulus (observed at most 0.58 sqrt(n) of them
// over these 1800 integrals, 2 sqrt(n) allowed).
TEST(D01gafWeights, ReproduceD01gafOnRandomFineGridsAndIntegrands)
{
    constexpr double eps = std::numeric_limits<double>::epsilon();
    constexpr double allowed = 2.0; // sqrt(n) units of eps * rounding_scale
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    std::mt19937_64 rng(20261214);
    std::vector<double> w;
    for (int index = 0; index < 600; ++index) {
        const std::vector<double> x = random_fine_grid(rng, index);
        const int n = static_cast<int>(x.size());
        w.assign(x.size() + 3, -1.0);
        int ifail = nag::soft_silent;
        nag::d01gaf_weights(x, n, w, ifail);
        ASSERT_EQ(ifail, 0);
        EXPECT_EQ(w[x.size()], -1.0) << "beyond the n weights nothing is written";
        for (int kind = 0; kind < 3; ++kind) {
            const std::vector<double> y = random_integrand(rng, x, kind);
            double ans = 0.0, er = 0.0;
            ifail = nag::soft_silent;
            nag::d01gaf(x, y, n, ans, er, ifail);
            ASSERT_EQ(ifail, 0);
            // Below the normal range a rounding is absolute, at most half
            // the smallest subnormal; some 8n roundings in either sum.
            const double sum = dot(w, y);
            const double bound = allowed * std::sqrt(n) * eps * rounding_scale(x, y) + 8.0 * n * tiny;
            EXPECT_LE(std::abs(sum - ans), bound)
                << "grid " << index << " (" << n << " points), integrand " << kind << ": " << sum << " against " << ans;
        }
    }
}

// Independent of d01gaf: the rule is exact for cubics, so the weights sum
// to the length of the range (signed, as the grid runs) and integrate a
// cubic.
TEST(D01gafWeights, IntegrateOneAndCubicsExactly)
{
    for (const auto& x : unequal_grids) {
        std::vector<double> w(x.size());
        int ifail = nag::soft_silent;
        nag::d01gaf_weights(x, static_cast<int>(x.size()), w, ifail);
        ASSERT_EQ(ifail, 0);
        std::vector<double> one(x.size(), 1.0), y;
        for (double t : x) y.push_back(cubic(t));
        EXPECT_NEAR(dot(w, one), x.back() - x.front(), 1e-14);
        const double ref = cubic_integral(x.back()) - cubic_integral(x.front());
        EXPECT_NEAR(dot(w, y), ref, 1e-12 * std::max(1.0, std::abs(ref)));
    }
}

TEST(D01gafWeights, FailAsD01gafWithZeroWeights)
{
    std::vector<double> w(5, 7.0);
    int ifail = nag::soft_silent;
    nag::d01gaf_weights(std::vector<double> {0.0, 1.0, 2.0}, 3, w, ifail);
    EXPECT_EQ(ifail, nag::d01gaf_too_few_points);
    EXPECT_EQ(w, (std::vector<double> {0.0, 0.0, 0.0, 7.0, 7.0}));

    w.assign(5, 7.0);
    ifail = nag::soft_silent;
    nag::d01gaf_weights(std::vector<double> {0.0, 1.0, 1.0, 2.0, 3.0}, 5, w, ifail);
    EXPECT_EQ(ifail, nag::d01gaf_not_monotonic);
    EXPECT_EQ(w, std::vector<double>(5, 0.0));

    std::vector<double> short_w(4, 7.0);
    ifail = nag::soft_silent;
    nag::d01gaf_weights(std::vector<double> {0.0, 1.0, 2.0, 3.0, 4.0}, 5, short_w, ifail);
    EXPECT_EQ(ifail, nag::d01gaf_too_few_points) << "room for fewer than n weights";
    EXPECT_EQ(short_w, std::vector<double>(4, 0.0));

}

} // namespace
