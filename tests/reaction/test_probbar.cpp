// Barrier distribution probbar_s for 16O+208Pb at 80 MeV (reaction set up
// by qvaletc_s, collective excitation at capture chosen by hand): without
// modes the distribution is the Gaussian of the transfer width; one selected
// component gives the Poisson mixture of Gaussians; eleven qualifying
// components raise the thresholds; the width floors keep the table finite;
// the capture estimate is the Gaussian average of the geometric cross
// section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "reaction/detail/probbar_detail.hpp"
#include "reaction/probbar.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"

#include "reaction_support.hpp"

namespace {

using reaction::ComponentArray;
using reaction::CouplingArray;
using reaction::probbar_s;

constexpr double pi = 3.141592653589793;
constexpr double e_cm = 80.0;
constexpr double r_capt = 11.5;  // capture distance [fm]
constexpr double l_capt = 30.0;  // capture angular momentum
constexpr double s_min = 1.0;    // smallest surface distance [fm]
constexpr double phid = 0.3;     // angular velocity at the closest approach [MeV]: components

double gauss(double x, double mean, double var) { return std::exp(-0.5 * (x - mean) * (x - mean) / var) / std::sqrt(2 * pi * var); }

// Poisson mixture of Gaussians: n phonons of mean number p, each shifting the
// barrier by eps and adding the variance v, around the variance var; mean 0.
double poisson_mixture(double x, double p, double eps, double var, double v)
{
    double sum = 0.0, pn = std::exp(-p);
    for (int n = 0; n < 30; ++n) {
        sum += pn * gauss(x, (n - p) * eps, var + n * v);
        pn *= p / (n + 1);
    }
    return sum;
}

// Compares the table with a density at every fourth grid point.
template <class Density>
void expect_table(Density density, double tol)
{
    const auto& pb = model::rec.probbar;
    for (int k = 1; k <= model::n_barrier; k += 4)
        EXPECT_NEAR(pb.bdens(k), density(pb.bshift(k)), tol) << "k = " << k << ", x = " << pb.bshift(k);
}

// The Gaussian of a term on the uniform grid, by the recurrence of whole
// modes and by the table of one width, against one exp per point: widths
// from half a grid step to 100 steps, centres off the grid points, the
// window of 8 widths around the centre walked upwards as the fold walks it
// (several re-anchorings of the recurrence in the wide cases).
TEST(ProbbarGaussian, RecurrenceAndTableOnTheGridHoldTwelveDigits)
{
    const double dx = 0.0731; // grid step [MeV]
    const double range = 120 * dx;
    for (const double steps : {0.5, 1.0, 3.7, 20.0, 100.0}) {
        const double sigma = steps * dx;
        const reaction::detail::GaussianRow row(sigma, dx, model::n_barrier);
        for (const double x_c : {0.0, 0.31 * dx, -2.77, 5.5}) {
            reaction::detail::GaussianSteps gauss(x_c, sigma, dx);
            std::vector<double> x, exact;
            for (int k = 1; k <= model::n_barrier; ++k) {
                const double xk = (k - 1) * dx - range; // as the grid is set
                if (xk <= x_c - 8 * sigma) continue;
                if (xk > x_c + 8 * sigma + dx) break;
                const double u = (x_c - xk) / sigma;
                x.push_back(xk);
                exact.push_back(std::exp(-0.5 * u * u));
            }
            ASSERT_FALSE(x.empty());
            std::vector<double> added(x.size(), 0.0);
            row.add(added.data(), static_cast<int>(x.size()), x[0], x_c, 1.0);
            for (std::size_t i = 0; i < x.size(); ++i) {
                ASSERT_NEAR(gauss.at(x[i]) / exact[i], 1.0, 1e-12) << "sigma " << sigma << " x_c " << x_c << " x " << x[i];
                ASSERT_NEAR(added[i] / exact[i], 1.0, 1e-12) << "sigma " << sigma << " x_c " << x_c << " x " << x[i];
            }
        }
    }
}

// The window of a centre held as two places on the padded grid: a term's
// ends (x_c -+ half) are held exactly when a plain search of the grid
// finds the same first and last points.  Centres and terms on grid points,
// one ulp off them, between them, at and beyond both ends of the grid,
// infinite and NaN; windows of one point and of none between two points.
TEST(ProbbarWindow, PlacesHoldExactlyTheEndsOfTheSameWindow)
{
    model::Probbar pb;
    const double dx = 0.0731;
    for (int k = 1; k <= model::n_barrier; ++k) pb.bshift(k) = (k - 1) * dx - 120 * dx;
    const reaction::detail::PaddedGrid padded(pb);
    const double* grid = pb.bshift.data();
    const int n = model::n_barrier;
    // The first grid point at or after `from` above x (n: none).
    auto first_above = [&](int from, double x) {
        int k = from;
        while (k < n && !(grid[k] > x)) ++k;
        return k;
    };
    std::vector<double> centres = {-1e300, -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::infinity(), std::nan(""), 0.0, 1e-300};
    for (const int k : {0, 1, 2, 117, 240, 478, 479, 480}) {
        const double x = grid[k];
        for (const double c : {x, std::nextafter(x, -1e300), std::nextafter(x, 1e300), x + 0.5 * dx, x - 0.3 * dx})
            centres.push_back(c);
    }
    const double halves[] = {0.0, 1e-300, 0.5 * dx, dx, 1.0, 3.3 * dx};
    struct Ends {
        double lower, upper;
        int k, k_end; // first points above them, by the plain search
    };
    std::vector<Ends> ends;
    for (const double c : centres) {
        for (const double half : halves) {
            const double lower = c - half, upper = c + half;
            const int k = first_above(0, lower);
            ends.push_back({lower, upper, k, first_above(k, upper)});
        }
    }
    int windows = 0, one_point = 0;
    for (const Ends& w : ends) {
        if (w.k_end == n) continue; // a window off the grid is not kept
        ++windows;
        if (w.k == w.k_end) ++one_point;
        const auto window = reaction::detail::GridWindow::of(w.k, w.k_end);
        for (const Ends& t : ends) {
            const bool same = t.k == w.k && t.k_end == w.k_end;
            ASSERT_EQ(window.holds(padded, t.lower, t.upper), same)
                << "window " << w.k << " .. " << w.k_end << ", ends " << t.lower << " " << t.upper;
        }
    }
    EXPECT_GT(windows, 100);
    EXPECT_GT(one_point, 10);
}

class ProbbarTest : public reaction_test::ReactionTest {
protected:
    void SetUp() override
    {
        ReactionTest::SetUp();
        partners(8, 16, 82, 208);
        ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_low), reaction::qvaletc_ok);
        auto& r = model::rec;
        r.vdr.accur = 1e-4;
        r.ecm.ecm = e_cm;
        physics::constant_s();
        r.probc.adia = 1.0;
        r.probc.jscale = 1.15;
        r.probc.ecapt = e_cm;
        r.probc.icapm = 1;
        // Round excitation energies of the low-lying modes, so that printed
        // shifts are exact: 16O 2+ 6.9, 3- 6.1; 208Pb 2+ 4.1, 3- 2.6 MeV.
        auto& e23 = r.ebe23.e23;
        e23(1, 2, 1) = 6.9;
        e23(1, 3, 1) = 6.1;
        e23(2, 2, 1) = 4.1;
        e23(2, 3, 1) = 2.6;
        rt::capture_stdout(&out_);
    }

    int call(int inel, int iout = 0)
    {
        int ierr = 1;
        probbar_s(inel, iout, r_capt, l_capt, s_min, rdur, phid, et2, ierr);
        return ierr;
    }

    // No transfer width: the transfer strengths switched off.
    static void no_transfer()
    {
        model::rec.ks.kbarn = 0.0;
        model::rec.ks.kbarp = 0.0;
    }

    static double transfer_variance() { return model::rec.widcns.wid2cn + model::rec.widcns.wid2cp; }

    // Sum of bdens bstep and the mean shift.
    static void moments(double& norm, double& mean)
    {
        const auto& pb = model::rec.probbar;
        norm = mean = 0.0;
        for (int k = 1; k <= model::n_barrier; ++k) {
            norm += pb.bdens(k) * pb.bstep;
            mean += pb.bdens(k) * pb.bshift(k) * pb.bstep;
        }
    }

    std::vector<std::string> lines() const { return reaction_test::split_lines(out_); }

    CouplingArray rdur {};
    ComponentArray et2 {};
    std::string out_;
};

TEST_F(ProbbarTest, WithoutModesTheDistributionIsTheTransferGaussian)
{
    ASSERT_EQ(call(reaction::inel_none), reaction::probbar_ok) << out_;
    const auto& pb = model::rec.probbar;
    const double var = transfer_variance();
    ASSERT_GT(var, 0.0);
    EXPECT_DOUBLE_EQ(model::rec.widcc.widc, std::sqrt(var));
    EXPECT_EQ(model::rec.widcc.widcinel, 0.0);
    EXPECT_EQ(model::rec.probc.widcbar, model::rec.widcc.widc);
    EXPECT_EQ(model::rec.vdr.vdr, 0.0);
    // Grid from -range to 3 range around the centre, range = 120 steps.
    EXPECT_NEAR(pb.bshift(241) - pb.bshift(1), 2 * (pb.bshift(121) - pb.bshift(1)), 1e-9);
    expect_table([&](double x) { return gauss(x, 0.0, var); }, 1e-5 * gauss(0.0, 0.0, var));
    double norm = 0, mean = 0;
    moments(norm, mean);
    EXPECT_NEAR(norm, 1.0, 1e-12);
    EXPECT_NEAR(mean, 0.0, 1e-9);
}

TEST_F(ProbbarTest, OneSelectedComponentGivesThePoissonMixture)
{
    // 208Pb 3-, m = -3: eps = 2.6 + 3 phid = 3.5 MeV, mean phonon number 1.2.
    const double p = 1.2, eps = 3.5;
    et2(2, 3, 1, 1) = p;
    ASSERT_EQ(call(reaction::inel_low, 1), reaction::probbar_ok) << out_;
    const double var = transfer_variance();
    EXPECT_NEAR(model::rec.widcc.widc, std::sqrt(var + p * eps * eps), 1e-12);
    EXPECT_NEAR(model::rec.widcc.widcinel, std::sqrt(p) * eps, 1e-12);
    EXPECT_NEAR(model::rec.widcin.wid2cinm(2, 3, 1), p * eps * eps, 1e-12);

    // Poisson mixture of Gaussians of the transfer variance, centred at
    // (n - p) eps (mean 0).
    auto mixture = [&](double x) { return poisson_mixture(x, p, eps, var, 0.0); };
    expect_table(mixture, 1e-4 * mixture(0.0));

    const auto l = lines();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "  selected m-states for special treatment in probbar_s:");
    EXPECT_EQ(l[1], " i, lam, n, m =  2 3 1-3");
    EXPECT_EQ(l[2], " probability,shift_gs,estep =  1.20000 -4.20000  3.50000");
    EXPECT_EQ(l[3], " Calculating barrier distribution (probbar_s)");
}

// A symmetric system: the same component in both nuclei, each of mean
// phonon number p and shift eps.  The terms of equal phonon sums share their
// Gaussian; the sum of two Poisson numbers of mean p is Poisson of mean 2p,
// so the table is the mixture of mean 2p.
TEST_F(ProbbarTest, EqualComponentsOfBothNucleiGiveThePoissonMixtureOfTheirSum)
{
    model::rec.ebe23.e23(1, 3, 1) = model::rec.ebe23.e23(2, 3, 1);
    const double p = 1.2, eps = 3.5;
    et2(1, 3, 1, 1) = p;
    et2(2, 3, 1, 1) = p;
    ASSERT_EQ(call(reaction::inel_low, 1), reaction::probbar_ok) << out_;
    const double var = transfer_variance();
    auto mixture = [&](double x) { return poisson_mixture(x, 2.0 * p, eps, var, 0.0); };
    expect_table(mixture, 1e-4 * mixture(0.0));
}

TEST_F(ProbbarTest, SlowRotationSelectsWholeModesWithTheirPhononVariance)
{
    // phi' = 0.1 MeV is below esmin/3: the 208Pb 3- mode enters whole, with
    // mean energy eps = sum eps_c P_c / P and a variance per phonon of phi'^2
    // times the variance of the component index c under P_c.
    const double slow = 0.1;
    const double pc[4] = {0.2, 0.3, 0.4, 0.1};
    double p = 0, mean_e = 0, mean_c = 0, mean_c2 = 0;
    for (int c = 1; c <= 4; ++c) {
        et2(2, 3, 1, c) = pc[c - 1];
        const int m = 2 * (c - 1) - 3;
        p += pc[c - 1];
        mean_e += (2.6 - m * slow) * pc[c - 1];
        mean_c += c * pc[c - 1];
        mean_c2 += c * c * pc[c - 1];
    }
    mean_e /= p;
    const double v = slow * slow * (mean_c2 / p - (mean_c / p) * (mean_c / p));
    int ierr = 1;
    probbar_s(reaction::inel_low, 1, r_capt, l_capt, s_min, rdur, slow, et2, ierr);
    ASSERT_EQ(ierr, reaction::probbar_ok) << out_;
    const double var = transfer_variance();
    auto mixture = [&](double x) { return poisson_mixture(x, p, mean_e, var, v); };
    expect_table(mixture, 2e-4 * mixture(-p * mean_e));
    const auto l = lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "  selected states for special treatment in probbar_s:");
    EXPECT_EQ(l[1], " i, lam, n =  2 3 1");
}

TEST_F(ProbbarTest, ElevenQualifyingComponentsRaiseTheThresholds)
{
    // Ten components at 0.5 and one just above the first probability
    // threshold: the second pass, at probmin 0.002, keeps ten.
    int filled = 0;
    for (int i = 1; i <= 2; ++i)
        for (int lam = 2; lam <= 3; ++lam)
            for (int c = 1; c <= lam + 1 && filled < 11; ++c, ++filled) et2(i, lam, 1, c) = filled < 10 ? 0.5 : 0.0015;
    ASSERT_EQ(call(reaction::inel_low), reaction::probbar_warning) << out_;
    const auto l = lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], " Warning: more states need special treatment in probbar_s");
    EXPECT_EQ(l[2], " esmin,probmin increased to  0.400 0.002");
    double norm = 0, mean = 0;
    moments(norm, mean);
    EXPECT_NEAR(norm, 1.0, 1e-12);
    EXPECT_NEAR(mean, 0.0, 1e-9);
}

TEST_F(ProbbarTest, WidthFloorsKeepTheTableFiniteAndNormalised)
{
    struct Case {
        const char* what;
        int inel;
        double p; // mean phonon number of the one excited component
    };
    // All variance in the selected component (W = 0), and no width at all.
    for (Case c : {Case {"remaining variance 0", reaction::inel_low, 1.2}, Case {"no width", reaction::inel_none, 0.0}}) {
        SCOPED_TRACE(c.what);
        no_transfer();
        et2 = {};
        et2(2, 3, 1, 1) = c.p;
        const int ierr = call(c.inel);
        // A Gaussian of half a grid step sums to 1 only within about 1.4 %:
        // the normalisation check may warn, the table is normalised anyway.
        EXPECT_NE(ierr, reaction::probbar_fatal) << out_;
        EXPECT_EQ(out_.find("More than 481"), std::string::npos) << out_;
        out_.clear();
        const auto& pb = model::rec.probbar;
        EXPECT_GT(pb.bstep, 0.0);
        for (int k = 1; k <= model::n_barrier; ++k) ASSERT_TRUE(std::isfinite(pb.bdens(k)) && std::isfinite(pb.bshift(k))) << k;
        double norm = 0, mean = 0;
        moments(norm, mean);
        EXPECT_NEAR(norm, 1.0, 1e-12);
        EXPECT_NEAR(mean, 0.0, 1e-9);
        EXPECT_TRUE(std::isfinite(model::rec.probc.sigcest));
    }
    // Without width the records keep the computed value 0.
    EXPECT_EQ(model::rec.widcc.widc, 0.0);
    EXPECT_EQ(model::rec.probc.widcbar, 0.0);
}

// B_0 = U_N(r_capt) + Z_a Z_A e^2/r_capt of the potential at the entry radius shift.
double capture_barrier()
{
    int s = physics::constants_current;
    return physics::unuc(r_capt, s) + physics::coulomb_strength() / r_capt;
}

TEST_F(ProbbarTest, CaptureEstimateIsTheGaussianAverageOfTheGeometricCrossSection)
{
    ASSERT_EQ(call(reaction::inel_none), reaction::probbar_ok);
    const double w = model::rec.widcc.widc;
    const double b0 = capture_barrier();
    // Simpson rule over B in b0 +- 12 w of 10 pi r^2 max(0, 1 - B/E) N(B; b0, w^2).
    const int n = 4000;
    const double h = 24 * w / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double b = b0 - 12 * w + i * h;
        const double f = 10 * pi * r_capt * r_capt * std::max(0.0, 1 - b / e_cm) * gauss(b, b0, w * w);
        sum += f * (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2));
    }
    EXPECT_NEAR(model::rec.probc.sigcest, sum * h / 3, 1e-6 * sum * h / 3) << "w = " << w << ", B0 = " << b0;
    const auto l = lines();
    // One Gaussian: a single term.
    EXPECT_NE(std::find(l.begin(), l.end(), "  Total number of steps in probbar_s =           1"), l.end()) << out_;
}

TEST_F(ProbbarTest, SharpBarrierCaptureEstimate)
{
    // No width: 10 pi r^2 (1 - B_0/E) above the barrier, 0 below it.
    no_transfer();
    const double b0 = capture_barrier();
    ASSERT_LT(b0, e_cm);
    call(reaction::inel_none);
    EXPECT_NEAR(model::rec.probc.sigcest, 10 * pi * r_capt * r_capt * (1 - b0 / e_cm), 1e-6);
    model::rec.ecm.ecm = b0 - 1.0;
    call(reaction::inel_none);
    EXPECT_NEAR(model::rec.probc.sigcest, 0.0, 1e-12);
}

} // namespace
