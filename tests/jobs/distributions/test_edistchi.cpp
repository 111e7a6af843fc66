// The integrand pairs on the records of a real trajectory: what they are at
// t = 0 (real characteristic functions, norm 1 with the uncapped strength
// sums), the cut of the angular-momentum pair, the two forms of the
// fragment's channel terms across their switch and their limit without a
// proton energy scale, and g_1, g_2 from gncmplx where gn_cs has no value.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "edist_support.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/distributions/edistchi.hpp"

namespace {

using edist_test::TrajectoryDistTest;
using cplx = std::complex<double>;

constexpr double accgn = 1e-6;
constexpr double delta = TrajectoryDistTest::delta;

// The approximate law with the trajectory's moments, as job type 3 forms them.
jobs::EdisAppLoc approximate_law()
{
    const auto& r = model::rec;
    const double p0 = r.ex.p0tr;
    const double eavap = 0.5 * r.eav.eavtr / (1.0 - p0);
    const double wid2ap = r.wid.wid2etr / 3.0 / (1.0 - p0) - p0 * eavap * eavap;
    const jobs::EdisAppLoc loc = jobs::edisapploc(jobs::both_fragments, delta, eavap, wid2ap, p0, 1e-4);
    EXPECT_EQ(loc.law, jobs::TransferLaw::gamma);
    return loc;
}

TEST_F(TrajectoryDistTest, IntegrandsAtTimeZero)
{
    for (Depth depth : {Depth::grazing, Depth::deeper}) {
        trajectory(depth);
        const auto& r = model::rec;
        const jobs::TdisLoc t = jobs::tdisloc(accgn, delta);
        const jobs::MavtdisLoc mt = jobs::mavtdisloc(accgn, delta);
        const jobs::EdisLoc a = jobs::edisloc(jobs::Fragment::ejectile, accgn, delta);
        const jobs::EdisAppLoc app = approximate_law();
        // Every "im" integrand is 0: the characteristic functions are real at 0.
        EXPECT_EQ(jobs::ftim {t}(0.0), 0.0);
        EXPECT_EQ(jobs::fdntim {t}(0.0), 0.0);
        EXPECT_EQ(jobs::fdztim {t}(0.0), 0.0);
        EXPECT_EQ((jobs::favmtim {mt, {}}(0.0)), 0.0);
        EXPECT_EQ(jobs::faim {a}(0.0), 0.0);
        EXPECT_EQ(jobs::fapim {app}(0.0), 0.0);
        // Norms and the integrals of the drift densities: the channels'
        // strengths c1 g_1(J) are the trajectory's F0 of each channel.
        const auto& f = r.f0;
        const double tol = 10 * accgn * (f.f0_ns + f.f0_np + f.f0_ps + f.f0_pp);
        EXPECT_NEAR(jobs::ftre {t}(0.0), 1.0, tol);
        EXPECT_NEAR(jobs::fare {a}(0.0), 1.0, tol);
        EXPECT_NEAR(jobs::fdntre {t}(0.0), f.f0_np - f.f0_ns, tol);
        EXPECT_NEAR(jobs::fdztre {t}(0.0), f.f0_pp - f.f0_ps, tol);
        EXPECT_NEAR((jobs::favmtre {mt, {}}(0.0)), r.leg.avm, 1e-5 * std::fabs(r.leg.avm));
        EXPECT_NEAR(jobs::fapre {app}(0.0), 1.0, 1e-12); // no phonon number below the cut
    }
}

// Strengths above the cap of 80: the norm stays 1 with the uncapped sums.
TEST_F(TrajectoryDistTest, NormAboveTheStrengthCap)
{
    trajectory(Depth::deeper);
    auto& r = model::rec;
    const double s = 100.0 / (r.f0.f0_ns + r.f0.f0_np);
    r.c1.c1ns *= s, r.c1.c1np *= s, r.f0.f0_ns *= s, r.f0.f0_np *= s;
    r.ex.f0_n = 80.0; // the trajectory's capped value
    const jobs::TdisLoc t = jobs::tdisloc(accgn, delta);
    EXPECT_NEAR(jobs::ftre {t}(0.0), 1.0, 1e-3);
}

TEST_F(TrajectoryDistTest, AngularMomentumPairIsCutBeyond100OverDelta)
{
    trajectory(Depth::deeper);
    const jobs::MavtdisLoc mt = jobs::mavtdisloc(accgn, delta);
    const double cut = 100.0 / delta;
    for (double t : {cut * (1 + 1e-12), -cut * (1 + 1e-12), 2 * cut, 1e6}) {
        EXPECT_EQ((jobs::favmtre {mt, {}}(t)), 0.0) << t;
        EXPECT_EQ((jobs::favmtim {mt, {}}(t)), 0.0) << t;
    }
    EXPECT_NE((jobs::favmtre {mt, {}}(0.5)), 0.0);
}

// Across |xi_n| = accgn^(1/3) the fragment's characteristic function goes
// on continuously: the midpoint form and the difference quotient agree to
// about accgn^(2/3).
TEST_F(TrajectoryDistTest, FragmentChannelFormsAgreeAcrossTheirSwitch)
{
    trajectory(Depth::deeper);
    const jobs::EdisLoc a = jobs::edisloc(jobs::Fragment::ejectile, accgn, delta);
    ASSERT_GT(a.ch.bhomn, 0.0);
    const double t_switch = 2.0 * a.xi_switch / a.ch.bhomn;
    const double c1sum = a.ch.c1[0] + a.ch.c1[1] + a.ch.c1[2] + a.ch.c1[3];
    const double tol = 10.0 * std::pow(accgn, 2.0 / 3.0) * c1sum;
    for (const double side : {1.0, -1.0}) {
        const double below = side * t_switch * (1 - 1e-9), above = side * t_switch * (1 + 1e-9);
        const cplx lo(jobs::fare {a}(below), jobs::faim {a}(below));
        const cplx hi(jobs::fare {a}(above), jobs::faim {a}(above));
        EXPECT_LT(std::abs(hi - lo), tol * std::abs(lo)) << "t = " << above;
    }
    // The two forms side by side at the switch, channel by channel.
    std::array<cplx, jobs::n_transfer> mid, quotient;
    jobs::fragment_channels(a.ch, t_switch, accgn, 1e300, a.g0_at_j, jobs::guards::fare_at_xi, mid);
    jobs::fragment_channels(a.ch, t_switch, accgn, 0.0, a.g0_at_j, jobs::guards::fare_at_xi, quotient);
    for (int c = 0; c < jobs::n_transfer; ++c)
        EXPECT_LT(std::abs(mid[c] - quotient[c]), 10.0 * std::pow(accgn, 2.0 / 3.0) * std::abs(mid[c])) << c;
}

// Without a proton energy scale (bhomp = 0) the proton channels take the
// quotient's limit g_1(J): the value with those channels written as
// constants in the exponent.
TEST_F(TrajectoryDistTest, NoProtonEnergyScaleGivesTheLimit)
{
    trajectory(Depth::deeper);
    jobs::EdisLoc a = jobs::edisloc(jobs::Fragment::ejectile, accgn, delta);
    a.ch.bhomp = 0.0;
    jobs::EdisLoc constant = a; // proton channels closed, their terms folded into the norm
    for (int c : {jobs::tr_ps, jobs::tr_pp}) {
        int status = physics::gn_auto;
        constant.ch.f0sum -= a.ch.c1[c] * physics::gncmplx(a.ch.ej[c], 0.0, 1, accgn, status).real();
        constant.ch.c1[c] = 0.0;
    }
    for (double t : {0.7, 1.5, -2.0, 4.0}) {
        ASSERT_GT(std::fabs(a.ch.xi(jobs::tr_ns, t)), a.xi_switch) << "the neutron channels take the quotient";
        const cplx v(jobs::fare {a}(t), jobs::faim {a}(t));
        const cplx limit(jobs::fare {constant}(t), jobs::faim {constant}(t));
        ASSERT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag())) << t;
        EXPECT_NEAR(std::abs(v - limit), 0.0, 1e-12 + 1e-9 * std::abs(limit)) << t;
    }
}

// gn_cs without a value (the Taylor series failed, the array left 0): the
// channel's g_1 and g_2 come from gncmplx, and the angular-momentum pair is
// what it is with the direct values.
TEST_F(TrajectoryDistTest, ChannelsWithoutGnCsValueTakeGncmplx)
{
    trajectory(Depth::deeper);
    struct NoValue {
        void operator()(double, double, int, physics::GnCArray& g, double, int& status) const
        {
            g.fill(0.0);
            status = physics::gncs_taylor_failed;
        }
    };
    const jobs::MavtdisLoc mt = jobs::mavtdisloc(accgn, delta);
    const jobs::FavmtPart<jobs::Reim::re, NoValue> re_fallback {mt, {}};
    const jobs::FavmtPart<jobs::Reim::im, NoValue> im_fallback {mt, {}};
    for (double t : {0.0, 0.3, -0.8, 2.5}) {
        const cplx direct(jobs::favmtre {mt, {}}(t), jobs::favmtim {mt, {}}(t));
        const cplx fallback(re_fallback(t), im_fallback(t));
        EXPECT_NEAR(std::abs(fallback - direct), 0.0, 1e-5 * (1e-3 + std::abs(direct))) << t;
    }
    cplx g1, g2;
    jobs::channel_g1_g2(NoValue {}, 0.4, -3.0, accgn, "text", g1, g2);
    int status = physics::gn_auto;
    EXPECT_EQ(g1, physics::gncmplx(0.4, -3.0, 1, accgn, status));
    EXPECT_EQ(g2, physics::gncmplx(0.4, -3.0, 2, accgn, status));
}

} // namespace
