// Gamma-law distributions: ln Gamma, Gamma, the incomplete gamma functions,
// the tail probability and the density table.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/gammalaw.hpp"
#include "runtime/format.hpp"
#include "runtime/io.hpp"

#include "output_support.hpp"
#include "support/poisson.hpp"

namespace {

using std::numbers::pi;

using output_test::captured;

using test_support::q_whole;

// Gamma density of mean eav and variance sig2 at e > 0, from its definition.
double density(double eav, double sig2, double e)
{
    const double nu = eav * eav / sig2, alpha = eav / sig2;
    return std::exp(nu * std::log(alpha) + (nu - 1.0) * std::log(e) - alpha * e - std::lgamma(nu));
}

TEST(GammaLaw, LogGammaAndGammaAtKnownPoints)
{
    struct Case {
        double x, lng;
    };
    for (const Case& c : {Case {1.0, 0.0}, Case {0.5, 0.5 * std::log(pi)}, Case {10.0, std::log(362880.0)},
                          Case {2.5, std::log(0.75 * std::sqrt(pi))}}) {
        int s = 0;
        EXPECT_NEAR(physics::aloggamma(c.x, s), c.lng, 1e-14) << "x=" << c.x;
        EXPECT_EQ(s, physics::aloggamma_ok) << "x=" << c.x;
    }
    struct GCase {
        double x, g;
    };
    for (const GCase& c : {GCase {5.0, 24.0}, GCase {0.5, std::sqrt(pi)}, GCase {-0.5, -2.0 * std::sqrt(pi)},
                           GCase {-1.5, 4.0 * std::sqrt(pi) / 3.0}}) {
        int s = 1;
        EXPECT_NEAR(physics::gamma(c.x, s), c.g, 1e-13 * std::fabs(c.g)) << "x=" << c.x;
        EXPECT_EQ(s, physics::gamma_ok) << "x=" << c.x;
    }
}

TEST(GammaLaw, LogGammaRefusesNonPositiveArguments)
{
    for (const double x : {0.0, -2.5}) {
        int s = 0;
        double v = 1.0;
        const std::string out = captured([&] { v = physics::aloggamma(x, s); });
        EXPECT_EQ(out, "  Error: argument in loggamma .le. 0\n") << "x=" << x;
        EXPECT_EQ(v, 0.0) << "x=" << x;
        EXPECT_EQ(s, physics::aloggamma_failed) << "x=" << x;
    }
}

TEST(GammaLaw, GammaFailuresAddTheirLine)
{
    struct Case {
        double x;
        const char* line;
    };
    for (const Case& c : {Case {200.0, "  Too large argument in gamma\n"},
                          Case {-1000.5, "  Too large negative argument in gamma\n"},
                          Case {0.0, "  Argument in gamma too close to 0\n"},
                          Case {-3.0, "  Argument in gamma is negative integer\n"}}) {
        int s = 0;
        const std::string out = captured([&] { physics::gamma(c.x, s); });
        EXPECT_EQ(s, physics::gamma_failed) << "x=" << c.x;
        // The library's noisy lines come first, ours last.
        EXPECT_NE(out.find("NAG soft failure"), std::string::npos) << "x=" << c.x << "\n" << out;
        ASSERT_GE(out.size(), std::string(c.line).size()) << "x=" << c.x;
        EXPECT_EQ(out.substr(out.size() - std::string(c.line).size()), c.line) << "x=" << c.x << "\n" << out;
    }
}

// Q(1, x) = exp(-x), Q(1/2, x) = erfc(sqrt x) and Q(n, x) for whole n; the
// unnormalised Gamma(a, x) = Gamma(a) Q(a, x).
TEST(GammaLaw, TailsAgreeWithClosedForms)
{
    struct Case {
        double a, x, q;
    };
    std::vector<Case> cases;
    for (const double x : {0.0, 0.01, 0.5, 1.0, 3.0, 10.0, 30.0}) {
        cases.push_back({1.0, x, std::exp(-x)});
        cases.push_back({0.5, x, std::erfc(std::sqrt(x))});
        cases.push_back({2.0, x, q_whole(2, x)});
        cases.push_back({7.0, x, q_whole(7, x)});
        cases.push_back({30.0, x, q_whole(30, x)});
    }
    for (const Case& c : cases) {
        int s = -5;
        const double q = physics::chidist(c.a, c.x, s);
        EXPECT_EQ(s, physics::chidist_ok) << "a=" << c.a << " x=" << c.x;
        EXPECT_NEAR(q, c.q, 1e-8) << "a=" << c.a << " x=" << c.x;
        int sg = 0;
        const double g = physics::gammainc(c.a, c.x, sg);
        EXPECT_EQ(sg, 0) << "a=" << c.a << " x=" << c.x;
        EXPECT_NEAR(g, std::tgamma(c.a) * c.q, 1e-8 * std::tgamma(c.a)) << "a=" << c.a << " x=" << c.x;
    }
}

TEST(GammaLaw, IntegrandsAreTheGammaKernel)
{
    const physics::Locchi chi {2.5, std::lgamma(2.5)};
    const physics::Locgam gam {2.5};
    for (const double t : {0.1, 1.0, 4.0, 40.0}) {
        const double kernel = std::pow(t, 1.5) * std::exp(-t);
        EXPECT_NEAR(physics::funna(t, gam), kernel, 1e-14 * kernel) << "t=" << t;
        EXPECT_NEAR(physics::funnb(t, chi), kernel / std::tgamma(2.5), 1e-14 * kernel) << "t=" << t;
    }
}

TEST(GammaLaw, IncompleteGammaRefusesLargeShapes)
{
    int s = 0;
    double g = 1.0;
    const std::string out = captured([&] { g = physics::gammainc(33.5, 1.0, s); });
    EXPECT_EQ(out, " too large argument in gammaincompl.\n");
    EXPECT_EQ(s, physics::gammainc_failed);
    EXPECT_EQ(g, 0.0);
    s = 0;
    EXPECT_NEAR(physics::gammainc(33.0, 0.0, s), std::tgamma(33.0), 1e-8 * std::tgamma(33.0));
    EXPECT_EQ(s, 0);
}

TEST(GammaLaw, TailProbability)
{
    struct Case {
        double eav, sig2, e, p, tol;
    };
    const Case cases[] = {
        {10.0, 4.0, 0.0, 1.0, 0.0},                         // no integration at e <= 0: exactly 1
        {10.0, 4.0, -3.0, 1.0, 0.0},
        {5.0, 25.0, 2.0, std::exp(-0.4), 1e-9},             // nu = 1: exponential law
        {5.0, 25.0, 12.0, std::exp(-2.4), 1e-9},
        {20.0, 1.0, 20.0, q_whole(400, 400.0), 1e-8},       // nu = 400: near the median, 0.4934
        {20.0, 40.0, 26.0, q_whole(10, 13.0), 1e-9},        // nu = 10, alpha = 0.5
        {4.0, 32.0, 1.0, std::erfc(std::sqrt(0.125)), 1e-9}, // nu = 1/2, alpha = 1/8
    };
    for (const Case& c : cases) {
        double p = -1.0;
        int s = -1;
        physics::prob_s(c.eav, c.sig2, c.e, p, s);
        EXPECT_EQ(s, physics::gammalaw_ok) << "eav=" << c.eav << " sig2=" << c.sig2 << " e=" << c.e;
        EXPECT_NEAR(p, c.p, c.tol) << "eav=" << c.eav << " sig2=" << c.sig2 << " e=" << c.e;
    }
    double p = 0.0;
    int s = 0;
    physics::prob_s(20.0, 1.0, 20.0, p, s);
    EXPECT_NEAR(p, 0.5, 0.01);
}

// prob_s takes the incomplete gamma function where chidist integrates: the
// two agree to the integral's tolerance over the shapes and arguments of the
// mass correction (shapes from below 1, where the density diverges at 0, to
// 60; arguments from far below the mean to far in the tail).
TEST(GammaLaw, TailProbabilityAgreesWithTheTailIntegral)
{
    for (const double nu : {0.3, 0.8, 1.0, 1.7, 4.0, 11.0, 25.0, 60.0})
        for (const double r : {1e-4, 0.01, 0.1, 0.4, 0.8, 1.0, 1.25, 2.0, 3.5}) {
            const double eav = 20.0, sig2 = eav * eav / nu, e = r * eav;
            double p = -1.0;
            int s = -1;
            physics::prob_s(eav, sig2, e, p, s);
            int sq = -1;
            const double q = physics::chidist(nu, nu * r, sq);
            EXPECT_EQ(s, physics::gammalaw_ok) << "nu=" << nu << " e/eav=" << r;
            ASSERT_EQ(sq, physics::chidist_ok) << "nu=" << nu << " e/eav=" << r;
            EXPECT_NEAR(p, q, physics::gamma_tail_eps) << "nu=" << nu << " e/eav=" << r;
        }
}

// Narrow laws (large shapes) far below their mean: all of the law lies
// beyond e, so P(E > e) is 1 to rounding; the tail integral over [x,
// infinity) misses the narrow peak there and reports nearly 0 without a
// failure.  Against the Poisson sum of whole shapes.
TEST(GammaLaw, TailProbabilityOfNarrowLawsFarBelowTheMean)
{
    for (const int nu : {150, 400})
        for (const double r : {1e-4, 0.01, 0.1, 0.4, 0.9, 1.0, 1.2}) {
            const double eav = 20.0, sig2 = eav * eav / nu, e = r * eav;
            double p = -1.0;
            int s = -1;
            physics::prob_s(eav, sig2, e, p, s);
            EXPECT_EQ(s, physics::gammalaw_ok) << "nu=" << nu << " e/eav=" << r;
            EXPECT_NEAR(p, q_whole(nu, nu * r), 1e-13) << "nu=" << nu << " e/eav=" << r;
        }
}

TEST(GammaLaw, TailProbabilityReportsAFailedShape)
{
    // A zero mean has shape 0: ln Gamma(0) is refused.
    double p = -1.0;
    int s = 0;
    const std::string out = captured([&] { physics::prob_s(0.0, 1.0, 1.0, p, s); });
    EXPECT_EQ(out, "  Error: argument in loggamma .le. 0\n Error in prob_s\n");
    EXPECT_EQ(s, physics::gammalaw_failed);
    EXPECT_EQ(p, 0.0);
}

// Checks a table against the density and the stopping rule: the last point
// is the first at or beyond the mean with a density at most accur/eav.
void expect_valid_table(const std::array<double, 200>& p, double eav, double sig2, double e0, double dele,
                        double accur)
{
    int last = -1;
    for (int n = 1; n <= 200 && last < 0; ++n) {
        const double e = e0 + n * dele;
        if (e >= eav && p[n - 1] <= accur / eav) last = n;
    }
    ASSERT_GT(last, 0) << "eav=" << eav << " sig2=" << sig2;
    for (int n = 1; n <= last; ++n) {
        const double e = e0 + n * dele;
        // Densities below exp(-72) are written as 0.
        const double ref = e < 0.0 || density(eav, sig2, e) < std::exp(-72.0) ? 0.0 : density(eav, sig2, e);
        EXPECT_NEAR(p[n - 1], ref, 1e-12 * ref) << "eav=" << eav << " sig2=" << sig2 << " n=" << n;
    }
    for (int n = last + 1; n <= 100; ++n) EXPECT_EQ(p[n - 1], 0.0) << "eav=" << eav << " n=" << n;
}

TEST(GammaLaw, DensityTableOfANarrowLawStopsBehindTheMean)
{
    std::array<double, 200> p;
    p.fill(-7.0);
    int s = -1;
    const double eav = 20.0, sig2 = 4.0, dele = 2.0, accur = 1e-4;
    physics::probdtab_s(eav, sig2, 0.0, dele, p, accur, s);
    EXPECT_EQ(s, physics::gammalaw_ok);
    expect_valid_table(p, eav, sig2, 0.0, dele, accur);
    // Points every 2 MeV of a law of width 2 MeV: the table ends within a
    // handful of widths behind the mean, and sums to 1.
    int last = 0;
    double sum = 0.0;
    for (int n = 1; n <= 100; ++n) {
        if (p[n - 1] != 0.0) last = n;
        sum += p[n - 1] * dele;
    }
    EXPECT_GE(last, 11);
    EXPECT_LE(last, 17);
    EXPECT_NEAR(sum, 1.0, 1e-3);
}

TEST(GammaLaw, DensityTableWithShapeBelowOneIsValid)
{
    std::array<double, 200> p;
    p.fill(-7.0);
    int s = -1;
    const double eav = 2.0, sig2 = 8.0, e0 = -1.05, dele = 0.2, accur = 1e-2; // nu = 1/2
    physics::probdtab_s(eav, sig2, e0, dele, p, accur, s);
    EXPECT_EQ(s, physics::gammalaw_shape_below_1);
    expect_valid_table(p, eav, sig2, e0, dele, accur);
    EXPECT_EQ(p[0], 0.0); // negative energies
}

TEST(GammaLaw, DensityTableOfAWideLawOverflows)
{
    std::array<double, 200> p;
    p.fill(-7.0);
    int s = -1;
    const double eav = 50.0, sig2 = 400.0, dele = 0.2;
    const std::string out = captured([&] { physics::probdtab_s(eav, sig2, 0.0, dele, p, 1e-3, s); });
    EXPECT_EQ(s, physics::gammalaw_table_full);
    EXPECT_EQ(out, "  Number of steps in probdtab_s exceeds dimension\n" +
                       rt::format_free({"   dele = ", dele, " eav = ", eav, " sig2 = ", sig2}) + "\n");
    for (int n = 1; n <= 200; ++n) {
        EXPECT_NEAR(p[n - 1], density(eav, sig2, n * dele), 1e-12 * density(eav, sig2, n * dele)) << "n=" << n;
    }
}

TEST(GammaLaw, DensityTableRefusesBadInput)
{
    struct Case {
        double eav, sig2, dele, accur;
        const char* values;
    };
    const Case cases[] = {
        {1.0, 2.0, 0.5, 0.0, " 0.10000000000E+01 0.20000000000E+01 0.50000000000E+00 0.00000000000E+00"},
        {1.0, 2.0, 0.5, 2.0, " 0.10000000000E+01 0.20000000000E+01 0.50000000000E+00 0.20000000000E+01"},
        {10.0, 0.01, 0.5, 0.1, " 0.10000000000E+02 0.10000000000E-01 0.50000000000E+00 0.10000000000E+00"},
        {10.0, 2.0, 0.01, 0.1, " 0.10000000000E+02 0.20000000000E+01 0.10000000000E-01 0.10000000000E+00"},
        {-10.0, 2.0, 0.5, 0.1, "-0.10000000000E+02 0.20000000000E+01 0.50000000000E+00 0.10000000000E+00"},
    };
    for (const Case& c : cases) {
        std::array<double, 200> p;
        p.fill(-7.0);
        int s = 0;
        const std::string out =
            captured([&] { physics::probdtab_s(c.eav, c.sig2, 0.0, c.dele, p, c.accur, s); });
        EXPECT_EQ(out, std::string(" wrong input in probdtab_s\n eav,sig2,dele,accur = ") + c.values + "\n")
            << "eav=" << c.eav << " sig2=" << c.sig2 << " dele=" << c.dele << " accur=" << c.accur;
        EXPECT_EQ(s, physics::gammalaw_failed) << "eav=" << c.eav;
    }
}

TEST(GammaLaw, DensityTableReportsADivergentDensity)
{
    // Mean 1e-33 MeV and width 1e-34 MeV: the density near the mean is
    // about 4e33/MeV, beyond exp(72).
    std::array<double, 200> p;
    int s = 0;
    const std::string out = captured([&] { physics::probdtab_s(1e-33, 1e-68, 0.0, 1e-34, p, 1e-70, s); });
    EXPECT_EQ(out, "  probability diverges in probdtab_s\n");
    EXPECT_EQ(s, physics::gammalaw_failed);
}

TEST(GammaLaw, DensityAtAPoint)
{
    struct Case {
        double eav, sig2, e;
        int status;
    };
    const Case cases[] = {{20.0, 4.0, 18.0, physics::gammalaw_ok},
                          {20.0, 4.0, 0.0, physics::gammalaw_ok},
                          {2.0, 8.0, 0.3, physics::gammalaw_shape_below_1},
                          {2.0, 8.0, -1.0, physics::gammalaw_shape_below_1},
                          {3.0, 9.0, 1.5, physics::gammalaw_ok}};
    for (const Case& c : cases) {
        double p = -1.0;
        int s = -1;
        physics::probd_s(c.eav, c.sig2, c.e, p, s);
        const double ref = c.e <= 0.0 ? 0.0 : density(c.eav, c.sig2, c.e);
        EXPECT_NEAR(p, ref, 1e-12 * ref) << "eav=" << c.eav << " sig2=" << c.sig2 << " e=" << c.e;
        EXPECT_EQ(s, c.status) << "eav=" << c.eav << " sig2=" << c.sig2 << " e=" << c.e;
    }
    // nu = 1: the exponential density exp(-e/eav)/eav.
    double p = 0.0;
    int s = 0;
    physics::probd_s(3.0, 9.0, 1.5, p, s);
    EXPECT_NEAR(p, std::exp(-0.5) / 3.0, 1e-15);
}

// ---- the law's mass in bins --------------------------------------------------------

// One law in 99 bins from the reference table.
struct BinsCase {
    const char* what;
    double eav, sig2, e0, de;
    std::array<double, 99> masses; // bins 1..99
    std::array<double, 100> tails; // beyond edges 0..99
};

const BinsCase bins_cases[] = {
#include "gamma_bins_reference.inc"
};

// Every bin of laws from a shape below 1 to 281, from bins below 0 and at 0
// through the peak to far in the upper tail, and bins as wide as the law,
// agrees with the integral of the density between its edges (mpmath, at 40
// digits) to 1e-13 of its mass or 1e-16 of the law's mass above the first
// edge; the bins and the tail hold that mass to 1e-13 (all of them share
// the rounding of the law's normalisation); where the work stops
// early the tail beyond is below the share asked and at least its own
// reference.
TEST(GammaLaw, BinMassesAgreeWithTheIntegralOfTheDensity)
{
    constexpr double negligible = 1e-18;
    for (const BinsCase& c : bins_cases) {
        SCOPED_TRACE(c.what);
        std::array<double, 99> masses {};
        int count = -1;
        double tail = -1.0;
        ASSERT_TRUE(physics::gamma_bin_masses(c.eav, c.sig2, c.e0, c.de, masses, negligible, count, tail));
        ASSERT_GE(count, 1);
        ASSERT_LE(count, 99);
        const double kept = c.tails[0];
        double sum = tail;
        for (int k = 1; k <= count; ++k) {
            const double want = c.masses[static_cast<std::size_t>(k - 1)];
            EXPECT_NEAR(masses[static_cast<std::size_t>(k - 1)], want, 1e-13 * want + 1e-16 * kept) << "bin " << k;
            sum += masses[static_cast<std::size_t>(k - 1)];
        }
        EXPECT_NEAR(sum, kept, 1e-13 * kept);
        const double beyond = c.tails[static_cast<std::size_t>(count)];
        if (count < 99) {
            EXPECT_GE(tail, beyond) << "a bound of the tail";
            EXPECT_LE(tail, negligible * (kept - beyond));
        } else {
            EXPECT_NEAR(tail, beyond, 1e-13 * beyond);
        }
    }
}

// The exponential law (shape 1) in closed form: bin k from x to x + h holds
// e^(-x) (1 - e^(-h)); and bins wholly below 0 hold nothing.
TEST(GammaLaw, BinMassesOfTheExponentialLawAndBelowZero)
{
    const double mean = 8.0, w = 0.5;
    std::array<double, 40> masses {};
    int count = 0;
    double tail = 0.0;
    ASSERT_TRUE(physics::gamma_bin_masses(mean, mean * mean, 3.0, w, masses, 1e-18, count, tail));
    for (int k = 1; k <= count; ++k) {
        const double x = (3.0 + (k - 1) * w) / mean;
        const double want = std::exp(-x) * -std::expm1(-w / mean);
        EXPECT_NEAR(masses[static_cast<std::size_t>(k - 1)], want, 1e-14 * want) << "bin " << k;
    }
    ASSERT_TRUE(physics::gamma_bin_masses(mean, mean * mean, -10.0, w, masses, 1e-18, count, tail));
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(masses[static_cast<std::size_t>(k - 1)], 0.0) << "bin " << k;
    EXPECT_NEAR(masses[20], -std::expm1(-w / mean), 1e-14) << "the bin from 0";
}

} // namespace
