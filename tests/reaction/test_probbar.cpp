// Barrier distribution probbar_s for 16O+208Pb at 80 MeV (reaction set up
// by qvaletc_s, collective excitation at capture chosen by hand): without
// modes the distribution is the Gaussian of the transfer width; one selected
// component gives the Poisson mixture of Gaussians; eleven qualifying
// components raise the thresholds; the width floors keep the table finite;
// the capture estimate is the Gaussian average of the geometric cross
// section; the transfer and inelastic widths at capture, and the printed
// full widths, follow their formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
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
using reaction_test::split_lines;

constexpr double pi = std::numbers::pi;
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

    // What the main output file holds so far (the unit closed first).
    static std::string main_output()
    {
        rt::close(model::unit_main);
        return test_support::read_file("FOR098.DAT");
    }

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

// ---- widths at capture against their formulas --------------------------------

// i^1 erfc(x) = exp(-x^2)/sqrt(pi) - x erfc(x), from the C library's erfc
// (the program takes it from the generating function g_1).
double i1erfc(double x) { return std::exp(-x * x) / std::sqrt(pi) - x * std::erfc(x); }

struct TransferAtCapture {
    double wid2cn, wid2cp, bhomn, bhomp;
};

// The variances of the barrier from neutron and proton transfer at capture
// and the energy scales B hbar omega, written out from the transfer model at
// the capture point: the barrier curvature along the transfer coordinate,
// the rotation of the relative motion, the form factors' exponents and the
// four one-nucleon channels, with the radius shift lowered by 0.5 fm.
TransferAtCapture transfer_at_capture(double rc, double lc, double smin)
{
    auto& r = model::rec;
    const double vdr = r.vdr.vdr;
    r.vdr.vdr = vdr - 0.5;
    physics::constant_s();
    const double aa = r.za.aa, aaa = r.za.aaa;
    const double e2 = 1.4397, hb2amu = 197.33 * 197.33 / 931.5;
    const double mu = aa * aaa / (aa + aaa) / hb2amu;
    const auto& pc = r.probc;
    const double zeta = std::exp(-0.008 * (1 / aa + 1 / aaa) * pc.ecapt);
    const double kn = r.cap.slopen / 2, kp = r.cap.slopep / 2;
    int s = 0;
    const double hom2 = -physics::dueff(lc, rc, s) * kn / mu;
    EXPECT_GT(hom2, 0.0) << "the capture point lies outside the lowered barrier";
    const double hwn = std::sqrt(hom2) * pc.adia, hwp = std::sqrt(kp / kn) * hwn;
    double phi = 0.0;
    if (pc.icapm != 2) {
        s = 0;
        phi = std::sqrt((pc.ecapt - physics::unuc(rc, s) - r.za.za * r.za.zaa * e2 / rc) * (2 / mu) / (rc * rc));
    }
    const auto& ba = r.ba;
    const double bn = ba.bn_a + ba.bn_A, bp = ba.bp_a + ba.bp_A;
    const double k = phi * rc / hb2amu, cn = k / kn, cp = k / kp;
    const double an = phi / hwn, ap = phi / hwp;
    const double b_n = std::sqrt(2 * bn * an * an + 1), b_p = std::sqrt(2 * bp * ap * ap + 1);
    const double d_n = bn * r.mml.S_l / 2 + 1, d_p = bp * r.mml.S_l / 2 + 1;
    const double an1 = an / b_n / d_n, ap1 = ap / b_p / d_p;
    TransferAtCapture t {};
    t.bhomn = hwn * b_n;
    t.bhomp = hwp * b_p;
    const double fn = 1 / (std::exp((cn * cn * kn / 4 + r.cap.slopen) * smin) + 1);
    const double fp = 1 / (std::exp((cp * cp * kp / 4 + r.cap.slopep) * smin) + 1);
    const double strength_n = pc.adia * r.ks.kbarn * b_n / std::sqrt(d_n) * zeta * zeta * fn;
    const double strength_p = pc.adia * r.ks.kbarp * b_p / std::sqrt(d_p) * zeta * zeta * fp;
    const auto& q = r.q;
    const double qc = (r.za.za - r.za.zaa) * e2 / rc;
    const double j_ns = (ba.bn_a - ba.bn_A) * cn * an1 - q.qns / t.bhomn;
    const double j_np = (ba.bn_A - ba.bn_a) * cn * an1 - q.qnp / t.bhomn;
    const double j_ps = (ba.bp_a - ba.bp_A) * cp * ap1 - (q.qps - qc) / t.bhomp;
    const double j_pp = (ba.bp_A - ba.bp_a) * cp * ap1 - (qc + q.qpp) / t.bhomp;
    const double dist = r.cap.rrsum + r.vdr.vdr;
    const double c_n = std::exp(cn * cn * (bn / (2 * d_n) - kn * dist / 4));
    const double c_p = std::exp(cp * cp * (bp / (2 * d_p) - kp * dist / 4));
    const double js = pc.jscale;
    t.wid2cn = hwn * hwn / (2 * pi) * c_n * strength_n * (i1erfc(j_ns / js) + i1erfc(j_np / js));
    t.wid2cp = hwp * hwp / (2 * pi) * c_p * strength_p * (i1erfc(j_ps / js) + i1erfc(j_pp / js));
    r.vdr.vdr = vdr;
    physics::constant_s();
    return t;
}

// The transfer variances at capture and B hbar omega, without rotation
// (capture at l = 0 at the capture energy) and with it, follow the transfer
// model; the table's Gaussian has their sum as variance.
TEST_F(ProbbarTest, TransferVariancesAtCaptureFollowTheTransferModel)
{
    for (const int icapm : {1, 2}) {
        SCOPED_TRACE(icapm == 1 ? "rotating" : "no rotation");
        model::rec.probc.icapm = icapm;
        const TransferAtCapture t = transfer_at_capture(r_capt, l_capt, s_min);
        ASSERT_EQ(call(reaction::inel_none), reaction::probbar_ok) << out_;
        const auto& r = model::rec;
        EXPECT_NEAR(r.widcns.wid2cn, t.wid2cn, 1e-6 * t.wid2cn);
        EXPECT_NEAR(r.widcns.wid2cp, t.wid2cp, 1e-6 * t.wid2cp);
        EXPECT_NEAR(r.bhom.bhomn, t.bhomn, 1e-12 * t.bhomn);
        EXPECT_NEAR(r.bhom.bhomp, t.bhomp, 1e-12 * t.bhomp);
        EXPECT_NEAR(r.widcc.widc, std::sqrt(t.wid2cn + t.wid2cp), 1e-6 * r.widcc.widc);
        // Transfer in this system is a fraction of an MeV to a few MeV wide.
        EXPECT_GT(t.wid2cn, 0.01);
        EXPECT_GT(t.wid2cp, 0.01);
        EXPECT_LT(t.wid2cn + t.wid2cp, 10.0);
        EXPECT_EQ(r.vdr.vdr, 0.0);
    }
}

// |Y_lm(pi/2, 0)|^2 in closed form, m = -l, -l + 2, ..., l.
double ylm_squared(int lam, int m)
{
    if (lam == 2) return m == 0 ? 5 / (16 * pi) : 15 / (32 * pi);
    return std::abs(m) == 3 ? 35 / (64 * pi) : 21 / (64 * pi);
}

struct InelasticAtCapture {
    double wid2[3][4] {}; // [nucleus][lambda]
    double sum {0.0};     // of the variances
    double eav {0.0};     // mean radial energy loss [MeV]
};

// Each mode's variance at capture sums over its magnetic components the
// phonon number times the square of the component's energy in the rotating
// frame, E_x - m phi'; the mean radial loss sums (P - (F/eps)^2) eps, the
// form factor F being the zero-point amplitude times Y_lm(pi/2, 0) times the
// coupling strength.
InelasticAtCapture inelastic_at_capture(int kind, const CouplingArray& rdur, double phi, const ComponentArray& et2)
{
    const auto& r = model::rec;
    InelasticAtCapture x;
    for (int i = 1; i <= 2; ++i)
        for (int lam = 2; lam <= 3; ++lam) {
            const double ex = r.ebe23.e23(i, lam, kind);
            for (int m = -lam, c = 1; m <= lam; m += 2, ++c) {
                const double eps = ex - m * phi, p = et2(i, lam, kind, c);
                const double f2 = std::pow(r.zp23.zerop(i, lam, kind) * rdur(i, lam), 2) * ylm_squared(lam, m);
                x.wid2[i][lam] += p * eps * eps;
                x.eav += (p - f2 / (eps * eps)) * eps;
            }
            x.sum += x.wid2[i][lam];
        }
    return x;
}

// The printed widths are full widths at half maximum, 2 sqrt(2 ln 2) sigma.
std::vector<std::string> width_lines(double inelastic, double total, double eav)
{
    const double fwhm = 2 * std::sqrt(2 * std::log(2.0));
    char l2[80], l3[80];
    std::snprintf(l2, sizeof l2, "   From inelastic = %5.2f MeV, Total = %5.2fMeV", fwhm * inelastic, fwhm * total);
    std::snprintf(l3, sizeof l3, " Mean radial energy loss at capture: %6.2f MeV", eav);
    return {" Widths(FWHM) at capture distance:", l2, l3};
}

// Every component of both nuclei excited, none of them treated apart (the
// phonon numbers lie above the limit of explicit treatment or below its
// threshold), with strong couplings: the widths, the mean radial loss and
// their printed lines.  Option 2 takes the low-lying states as option 1
// does and leaves the giant resonances' variances as they were; option 0
// takes the giant resonances alone.
TEST_F(ProbbarTest, InelasticWidthsAtCaptureSumTheirComponents)
{
    auto& r = model::rec;
    const double p_low[2][2][4] = {{{3.0, 0.0005, 2.6}, {0.0002, 3.5, 0.0, 2.8}},
                                   {{0.0, 2.7, 0.0009}, {3.2, 0.0004, 2.9, 0.0}}};
    const double p_giant[2][2][4] = {{{0.0007, 0.0, 0.0003}, {0.0, 0.0002, 0.0006, 0.0008}},
                                     {{0.0001, 0.0009, 0.0004}, {0.0005, 0.0, 0.0003, 0.0007}}};
    const double giant_energy[2][2] = {{22.0, 31.0}, {10.9, 19.5}};
    for (int i = 1; i <= 2; ++i)
        for (int lam = 2; lam <= 3; ++lam) {
            rdur(i, lam) = 10.0 * i + 5.0 * lam;
            r.zp23.zerop(i, lam, 1) = 0.02 * i + 0.03 * lam;
            r.zp23.zerop(i, lam, 2) = 0.01 * i + 0.02 * lam;
            r.ebe23.e23(i, lam, 2) = giant_energy[i - 1][lam - 2];
            for (int c = 1; c <= lam + 1; ++c) {
                et2(i, lam, 1, c) = p_low[i - 1][lam - 2][c - 1];
                et2(i, lam, 2, c) = p_giant[i - 1][lam - 2][c - 1];
            }
        }
    for (const int kind : {1, 2}) {
        const InelasticAtCapture x = inelastic_at_capture(kind, rdur, phid, et2);
        // The couplings move the mean loss by more than a rounding.
        const InelasticAtCapture free = inelastic_at_capture(kind, CouplingArray {}, phid, et2);
        EXPECT_GT(std::abs(free.eav - x.eav), 0.1) << "kind " << kind;
    }

    struct Case {
        int inel, kind;
    };
    for (const Case c : {Case {reaction::inel_low, 1}, Case {reaction::inel_both, 1}, Case {reaction::inel_giant, 2}}) {
        SCOPED_TRACE("option " + std::to_string(c.inel));
        const int other = 3 - c.kind;
        for (int i = 1; i <= 2; ++i)
            for (int lam = 2; lam <= 3; ++lam) r.widcin.wid2cinm(i, lam, other) = -1.0;
        out_.clear();
        const int ierr = call(c.inel, 1);
        ASSERT_NE(ierr, reaction::probbar_fatal) << out_;
        const InelasticAtCapture x = inelastic_at_capture(c.kind, rdur, phid, et2);
        for (int i = 1; i <= 2; ++i)
            for (int lam = 2; lam <= 3; ++lam) {
                EXPECT_NEAR(r.widcin.wid2cinm(i, lam, c.kind), x.wid2[i][lam], 1e-12 * x.sum) << i << " " << lam;
                EXPECT_EQ(r.widcin.wid2cinm(i, lam, other), -1.0) << "kind not in use, " << i << " " << lam;
            }
        const double transfer = transfer_variance();
        EXPECT_NEAR(r.widcc.widcinel, std::sqrt(x.sum), 1e-12 * std::sqrt(x.sum));
        EXPECT_NEAR(r.widcc.widc, std::sqrt(x.sum + transfer), 1e-12 * r.widcc.widc);
        EXPECT_EQ(r.probc.widcbar, r.widcc.widc);
        const auto expected = width_lines(std::sqrt(x.sum), std::sqrt(x.sum + transfer), x.eav);
        for (const auto& text : {lines(), split_lines(main_output())}) {
            const auto at = std::find(text.begin(), text.end(), expected[0]);
            ASSERT_GE(std::distance(at, text.end()), 3) << out_;
            EXPECT_EQ(at[1], expected[1]);
            EXPECT_EQ(at[2], expected[2]);
        }
    }
}

} // namespace
