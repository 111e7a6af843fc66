// The quantities of one 16O + 208Pb trajectory against the laws they stand
// for: Poisson numbers of transfers, the split of a distribution into its
// elastic and non-elastic parts, the closed form of the angular-momentum
// transfer and Rutherford scattering far out.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "physics/angularmom.hpp"
#include "physics/potential.hpp"
#include "program/trajectory.hpp"
#include "trajectory_support.hpp"

namespace {

using program::TrajectoryOutcome;
using program::TrajectoryScope;
using trajectory_test::SystemTest;
using model::rec;

// i^n erfc(x) = (2/sqrt(pi)) int_x^inf (t - x)^n/n! exp(-t^2) dt by
// Simpson's rule (independent of the library's recurrences).
double ierfc_quadrature(int n, double x)
{
    constexpr int m = 4000;
    const double len = 14.0, h = len / m;
    double fact = 1.0;
    for (int k = 2; k <= n; ++k) fact *= k;
    const auto f = [&](double t) { return std::pow(t - x, n) / fact * std::exp(-t * t); };
    const double a = std::max(x, -14.0);
    double s = f(a) + f(a + len);
    for (int i = 1; i < m; ++i) s += (i % 2 ? 4.0 : 2.0) * f(a + i * h);
    return 2.0 / std::sqrt(std::numbers::pi) * s * h / 3.0;
}

class TrajectoryTest : public SystemTest {
protected:
    // A trajectory outside the grazing one (the coupled trajectories of the
    // first ten l above it are captured at 80 MeV): transfer and excitation
    // both well above zero, not captured.
    void near_grazing()
    {
        at_l(grazing_l() + 12.0);
        ASSERT_EQ(program::trajectory_s(TrajectoryScope::everything), TrajectoryOutcome::computed);
    }
};

TEST_F(TrajectoryTest, TransfersArePoissonNumbers)
{
    near_grazing();
    const auto& f = rec.f0;
    const auto& ex = rec.ex;
    const double fn = f.f0_ns + f.f0_np, fp = f.f0_ps + f.f0_pp;
    SCOPED_TRACE("l = " + std::to_string(rec.leg.al) + ", r = " + std::to_string(rec.leg.r));
    ASSERT_GT(fn, 1e-3);
    ASSERT_GT(fp, 1e-4);
    ASSERT_GT(f.f0_ina, 1e-3);
    // No transfer at all: the product of the zero-count probabilities.
    EXPECT_NEAR(ex.p0tr, std::exp(-fn - fp), 1e-14);
    EXPECT_NEAR(ex.pel, ex.p0tr * std::exp(-f.f0_ina - f.f0_inaa), 1e-14);
    EXPECT_NEAR(ex.pela, ex.p0tr * rec.inel.p0ina, 1e-14);
    // Net transfer = gains - losses of independent Poisson numbers: mean
    // the difference, variance the sum of the means.
    EXPECT_NEAR(rec.leg.drifta, (f.f0_np - f.f0_ns) + (f.f0_pp - f.f0_ps), 1e-14);
    EXPECT_NEAR(rec.leg.driftz, f.f0_pp - f.f0_ps, 1e-14);
    EXPECT_NEAR(rec.leg.wida * rec.leg.wida, fn + fp, 1e-12);
    EXPECT_NEAR(rec.leg.widz * rec.leg.widz, fp, 1e-12);
    // Phonons of each mode: E/e of them, variance E e.
    const auto& e23 = rec.ebe23.e23;
    const auto& t = program::trajectory_vars();
    for (int i = 1; i <= 2; ++i)
        for (int lambda = 2; lambda <= 3; ++lambda) {
            EXPECT_NEAR(rec.f0in.f0in(i, lambda, 1) * e23(i, lambda, 1), t.hvt(i, lambda, 1), 1e-12);
            EXPECT_NEAR(rec.widin.widin(i, lambda, 1), t.hvt(i, lambda, 1) * e23(i, lambda, 1), 1e-12);
            EXPECT_EQ(rec.f0in.f0in(i, lambda, 2), 0.0) << "giant resonances are not treated with option 1";
        }
}

TEST_F(TrajectoryTest, EnergyLossMomentsFollowTheRepeatedErfcIntegrals)
{
    near_grazing();
    const auto& t = program::trajectory_vars();
    const double f0[4] = {rec.f0.f0_ns, rec.f0.f0_np, rec.f0.f0_ps, rec.f0.f0_pp};
    const double eav[4] = {rec.eav.eavns, rec.eav.eavnp, rec.eav.eavps, rec.eav.eavpp};
    const double wid[4] = {rec.wid.wid2ns, rec.wid.wid2np, rec.wid.wid2ps, rec.wid.wid2pp};
    for (int c = 0; c < 4; ++c) {
        const double j = t.ch[c].ej;
        const double hb = c < 2 ? rec.bhom.bhomn : rec.bhom.bhomp;
        SCOPED_TRACE("channel " + std::to_string(c) + ", J = " + std::to_string(j));
        ASSERT_LE(std::fabs(j), 8.0);
        const double i1 = ierfc_quadrature(1, j), i2 = ierfc_quadrature(2, j), i3 = ierfc_quadrature(3, j);
        // The generating functions are computed to acc/1000 = 1e-7.
        EXPECT_NEAR(t.ch[c].g[1] / i1, 1.0, 1e-6);
        EXPECT_NEAR(eav[c] / (2.0 * hb * f0[c] * i2 / i1), 1.0, 2e-6);
        EXPECT_NEAR(wid[c] / (6.0 * hb * hb * f0[c] * i3 / i1), 1.0, 2e-6);
    }
}

TEST_F(TrajectoryTest, NonElasticMomentsRecombineToTheWholeDistribution)
{
    near_grazing();
    // A distribution p delta(0) + (1 - p) g with g of mean m0 and variance
    // w0 has the mean (1 - p) m0 and the variance (1 - p) w0 + p (1 - p) m0^2.
    struct Case {
        const char* name;
        double p, mean, var, mean0, var0;
    };
    const Case cases[] = {
        {"total", rec.ex.pel, rec.eav.eavtot, rec.wid.wid2tot, rec.eav.eav0, rec.wid.wid20},
        {"ejectile", rec.ex.pela, rec.leg.eava, rec.wid.wid2a, rec.eav.eava0, rec.wid.wid2a0},
        {"recoil", rec.ex.pelaa, rec.leg.eavaa, rec.wid.wid2aa, rec.eav.eavaa0, rec.wid.wid2aa0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.p, 1.0 - 1e-3);
        EXPECT_NEAR(c.mean, (1.0 - c.p) * c.mean0, 1e-12 * c.mean);
        EXPECT_NEAR(c.var, (1.0 - c.p) * c.var0 + c.p * (1.0 - c.p) * c.mean0 * c.mean0, 1e-10 * c.var);
    }
    EXPECT_NEAR(rec.leg.avm, (1.0 - rec.ex.pel) * rec.mav.avm0, 1e-12);
}

TEST_F(TrajectoryTest, AngularMomentumTransferHasItsClosedFormForMirroredQValues)
{
    // With Q(pick-up) = -Q(stripping) the exponents of a pair are opposite,
    // and i^0erfc(J) + i^0erfc(-J) = 2, i^1erfc(J) - i^1erfc(-J) = -2J turn the
    // sum of the eight channel terms into 2 k e^L (avmr + avmk J).
    rec.q.qnp = -rec.q.qns;
    rec.q.qpp = -rec.q.qps;
    near_grazing();
    const auto& t = program::trajectory_vars();
    EXPECT_NEAR(t.ch[0].ej, -t.ch[1].ej, 1e-12);
    EXPECT_NEAR(t.ch[2].ej, -t.ch[3].ej, 1e-12);
    const double total = rec.mav.avmatr + rec.mav.avmaatr;
    EXPECT_GT(std::fabs(total), 1e-3);
    EXPECT_NEAR(total, t.avmch, 1e-10 * std::fabs(total));
    EXPECT_EQ(terminal().find("Warning: avmtr"), std::string::npos) << terminal();
}

TEST_F(TrajectoryTest, DistantTrajectoryIsARutherfordOrbit)
{
    int st = physics::constants_current;
    const double l = physics::alofr(40.0, st);
    at_l(l);
    ASSERT_EQ(program::trajectory_s(TrajectoryScope::everything), TrajectoryOutcome::computed);
    const auto& leg = rec.leg;
    // Rutherford: tan(theta/2) = d/(2b), d = Z_a Z_A e^2/E, b = l/k.
    const double d = physics::coulomb_strength() / rec.ecm.ecm;
    const double theta = 2.0 * std::atan(d / (2.0 * leg.rhoimp));
    const double ruth = 10.0 * std::pow(d / 4.0, 2) / std::pow(std::sin(theta / 2.0), 4);
    SCOPED_TRACE("l = " + std::to_string(l) + ", r = " + std::to_string(leg.r));
    EXPECT_NEAR(leg.rhoimp, l / leg.wavek, 1e-12);
    EXPECT_NEAR(leg.thetael, theta, 1e-5);
    EXPECT_NEAR(leg.thetcouldg, theta * 180.0 / std::numbers::pi, 1e-3);
    EXPECT_NEAR(leg.dsigruth / ruth, 1.0, 1e-5);
    EXPECT_NEAR(leg.dsigcl / ruth, 1.0, 1e-3);
    EXPECT_NEAR(leg.sigdrut, 1.0, 1e-3);
    EXPECT_NEAR(rec.ex.pel, 1.0, 1e-4);
    EXPECT_EQ(leg.preacnc, 0.0);
}

// The laboratory angle and cross sections of a trajectory's elastic orbit
// against the two-body kinematics of elastic scattering, velocity ratio
// tau = A_a/A_A (Goldstein, Classical Mechanics, sec. 3.11):
//   tan theta_lab = sin theta/(tau + cos theta),
//   dOmega_cm/dOmega_lab = (1 + tau^2 + 2 tau cos theta)^(3/2)/|1 + tau cos theta|,
// the reaction cross section turned with the same factor; for 16O + 208Pb
// and in inverse kinematics, 208Pb + 16O (tau = 13: every laboratory angle
// below 4.4 degrees), at a distant, an intermediate and a near-grazing
// trajectory.
TEST_F(TrajectoryTest, LaboratoryCrossSectionsFollowTheTwoBodyJacobian)
{
    struct Partners {
        int za, aa, zaa, aaa;
    };
    for (const Partners& p : {Partners {8, 16, 82, 208}, Partners {82, 208, 8, 16}}) {
        system(p.za, p.aa, p.zaa, p.aaa);
        energy_and_wave_number(80.0);
        const double tau = static_cast<double>(p.aa) / p.aaa;
        int st = physics::constants_current;
        for (const double l : {physics::alofr(40.0, st), physics::alofr(20.0, st), grazing_l() + 12.0}) {
            SCOPED_TRACE("A_a = " + std::to_string(p.aa) + ", l = " + std::to_string(l));
            at_l(l);
            ASSERT_EQ(program::trajectory_s(TrajectoryScope::everything), TrajectoryOutcome::computed);
            const auto& leg = rec.leg;
            const double theta = leg.thetael, c = std::cos(theta);
            ASSERT_GT(std::sin(theta), 1e-3);
            const double theta_lab = std::atan2(std::sin(theta), tau + c);
            const double jacobian = std::pow(1.0 + tau * tau + 2.0 * tau * c, 1.5) / std::fabs(1.0 + tau * c);
            EXPECT_NEAR(leg.thetaellabdg, theta_lab * 180.0 / std::numbers::pi, 1e-9);
            EXPECT_NEAR(leg.dsigcllab, jacobian * leg.dsigcl, 1e-12 * jacobian * leg.dsigcl);
            EXPECT_NEAR(leg.dsigreaclab, leg.preacnc * jacobian * leg.dsigcl, 1e-12 * jacobian * leg.dsigcl);
        }
    }
}

TEST_F(TrajectoryTest, WithoutModesTheSurfaceDistanceIsThatOfTheOrbit)
{
    rec.inel.inel = reaction::inel_none;
    rec.vdr.vdr = 0.3;
    near_grazing();
    const auto& t = program::trajectory_vars();
    physics::constant_s();
    EXPECT_NEAR(t.smin, rec.leg.r - rec.parm.rsum, 1e-12);
    EXPECT_EQ(rec.f0.f0_ina + rec.f0.f0_inaa, 0.0);
    EXPECT_EQ(rec.ex.p0in, 1.0);
    EXPECT_EQ(rec.inel.p0ina, 1.0);
    EXPECT_EQ(rec.leg.avmin, 0.0);
}

TEST_F(TrajectoryTest, PreparationStopsAfterTheAngularMomenta)
{
    at_l(grazing_l() + 12.0);
    rec.leg.thetael = -7.0;
    rec.leg.iout = 1;
    program::run_vars().outgen[0] = "f0";
    ASSERT_EQ(program::trajectory_s(TrajectoryScope::transfer), TrajectoryOutcome::computed);
    EXPECT_EQ(rec.leg.thetael, -7.0);
    EXPECT_NE(rec.mav.avmatr, 0.0);
    EXPECT_NE(terminal().find(" Surface distance increased by "), std::string::npos);
    EXPECT_EQ(terminal().find(" Calculating for l = "), std::string::npos);
}

} // namespace

namespace {

std::string fixed(const char* fmt, double a, double b = 0, double c = 0, double d = 0)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

TEST_F(TrajectoryTest, PrintoutLinesFollowTheChosenNames)
{
    rec.leg.iout = 4;
    auto& names = program::run_vars().outgen;
    names[0] = "f0", names[1] = "nosuch", names[2] = "homega", names[3] = "f0";
    near_grazing();
    rt::close(98);
    const std::string out = test_support::read_file("FOR098.DAT");
    const auto& f = rec.f0;
    const std::string f0 =
        fixed(" F0_ns,F0_np,F0_ps,F0_pp =%8.4f%8.4f%8.4f%8.4f\n", f.f0_ns, f.f0_np, f.f0_ps, f.f0_pp) +
        fixed(" F0_in^a, F0_in^A =%7.2f%7.2f\n", f.f0_ina, f.f0_inaa);
    const std::string homega =
        fixed(" homega_n =%5.2f MeV,  homega_p =%5.2f MeV\n", rec.leg1.homega_n, rec.leg1.homega_p);
    EXPECT_NE(out.find(f0 + homega + f0), std::string::npos) << out;
    EXPECT_NE(terminal().find(fixed("\n Calculating for l = %7.2f( r = %7.2f fm)\n", rec.leg.al, rec.leg.r)),
              std::string::npos);
}

} // namespace
