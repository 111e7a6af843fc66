// Capture probability transm_s on hand-filled barrier distributions: the
// sharp-barrier limit (a Gaussian distribution through a step gives the
// normal distribution function), the Hill-Wheeler limit (a narrow
// distribution gives 1/(1 + exp(2 pi (B - E)/hbar omega))), the mean shift
// of the flux that is not captured, and the normalisation check.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "model/records.hpp"
#include "physics/potential.hpp"
#include "reaction/transm.hpp"

#include "../physics/potential_support.hpp"

namespace {

using reaction::transm_s;

constexpr double pi = std::numbers::pi;

class TransmTest : public potential_test::PotentialTest {
protected:
    void SetUp() override
    {
        PotentialTest::SetUp();
        setup(potential_test::o16_pb208, 80.0);
    }

    // A Gaussian of width sigma centred at 0 on 481 points over +-8 sigma,
    // its density normalised analytically (not by the sum).
    static void gaussian_table(double sigma)
    {
        auto& pb = model::rec.probbar;
        pb.bstep = 16.0 * sigma / (model::n_barrier - 1);
        for (int k = 1; k <= model::n_barrier; ++k) {
            const double x = (k - 241) * pb.bstep;
            pb.bshift(k) = x;
            pb.bdens(k) = std::exp(-0.5 * x * x / (sigma * sigma)) / (sigma * std::sqrt(2 * pi));
        }
    }

    struct Out {
        double p {0.0}, s {0.0};
        int status {-1};
    };
    static Out call(double l, double e, double r_capt, double l_capt, double e_c)
    {
        Out o;
        transm_s(l, e, r_capt, l_capt, e_c, o.p, o.s, o.status);
        return o;
    }
};

TEST_F(TransmTest, SharpBarrierGivesTheGaussianDistributionFunction)
{
    // With hbar omega = 0, P = Phi((E - B)/sigma) and the shift of the
    // reflected flux is the mean of x over x > E - B:
    // with u = (E - B)/sigma, s = sigma phi(u)/(1 - Phi(u)).
    model::rec.trans.homegg = 0.0;
    const double sigma = 1.5;
    gaussian_table(sigma);
    for (double ec : {76.0, 79.0, 80.0, 81.5, 84.0}) {
        const Out o = call(0.0, 80.0, 12.0, 0.0, ec);
        const double u = (80.0 - ec) / sigma;
        const double phi_cap = 0.5 * std::erfc(-u / std::sqrt(2.0));
        const double dens = std::exp(-0.5 * u * u) / std::sqrt(2 * pi);
        // The step falls between grid points: half a step of density.
        const double step_tol = model::rec.probbar.bstep * dens / sigma;
        EXPECT_NEAR(o.p, phi_cap, step_tol) << "E_c = " << ec;
        EXPECT_NEAR(o.s, sigma * dens / (1.0 - phi_cap), 0.05 * sigma) << "E_c = " << ec;
        EXPECT_EQ(o.status, reaction::transm_ok);
    }
}

TEST_F(TransmTest, NarrowDistributionGivesHillWheeler)
{
    const double homega = 4.5;
    model::rec.trans.homegg = homega;
    model::rec.vdr.accur = 1e-6;
    gaussian_table(1e-4);
    const double r_capt = 11.0, l_capt = 20.0, e_c = 79.0;
    const double c = physics::centrifugal_coefficient();
    for (double l : {0.0, 20.0, 35.0, 50.0}) {
        const double b = e_c + c * (l * l - l_capt * l_capt) / (2 * r_capt * r_capt);
        const Out o = call(l, 80.0, r_capt, l_capt, e_c);
        const double hw = 1.0 / (1.0 + std::exp(2 * pi * (b - 80.0) / homega));
        EXPECT_NEAR(o.p, hw, 1e-5) << "l = " << l << ", B = " << b;
    }
}

TEST_F(TransmTest, AllCapturedPutsTheScatteredBarrierAboveTheEnergy)
{
    model::rec.trans.homegg = 3.0;
    gaussian_table(1.0);
    const Out o = call(10.0, 80.0, 11.0, 10.0, 60.0); // l = l_capt: B = E_c, far below E
    EXPECT_NEAR(o.p, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(o.s, 80.0 - 60.0 + 0.1);
}

TEST_F(TransmTest, UnnormalisedTableIsReported)
{
    model::rec.trans.homegg = 3.0;
    gaussian_table(1.0);
    for (int k = 1; k <= model::n_barrier; ++k) model::rec.probbar.bdens(k) *= 1.01;
    const Out o = call(0.0, 80.0, 11.0, 0.0, 80.0);
    EXPECT_EQ(o.status, reaction::transm_not_normalised);
    EXPECT_NEAR(o.p, 0.505, 1e-3); // returned all the same
    EXPECT_EQ(take_output(), "  pptot in transm_s differs from 1\n");
}

// The capture probability of the stepping: transm_s at the energy's capture
// point with the accuracy passed, which leaves the shared accuracy alone.
TEST_F(TransmTest, CaptureProbabilityTakesItsAccuracyAsAParameter)
{
    auto& rec = model::rec;
    rec.trans.homegg = 4.0;
    gaussian_table(0.5);
    rec.ecm.ecm = 80.0;
    rec.leg3.r_capt = 11.0;
    rec.leg3.l_capt = 20.0;
    rec.probc.ecapt = 79.0;
    rec.vdr.accur = 1e-2;
    for (double l : {0.0, 20.0, 40.0}) {
        for (double acc : {1e-6, 1e-4, 1e-2}) {
            SCOPED_TRACE("l = " + std::to_string(l) + ", accuracy " + std::to_string(acc));
            double p = -1.0, s = -1.0;
            EXPECT_EQ(reaction::capture_probability(l, acc, p, s), reaction::transm_ok);
            EXPECT_EQ(rec.vdr.accur, 1e-2);
            rec.vdr.accur = acc;
            const Out o = call(l, 80.0, 11.0, 20.0, 79.0);
            rec.vdr.accur = 1e-2;
            EXPECT_EQ(p, o.p);
            EXPECT_EQ(s, o.s);
        }
    }
    // A table 1 % off its normalisation passes at 1e-2 (30 times the
    // accuracy) and not at 1e-4, whatever the shared accuracy.
    for (int k = 1; k <= model::n_barrier; ++k) rec.probbar.bdens(k) *= 1.01;
    double p = 0.0, s = 0.0;
    rec.vdr.accur = 1e-4;
    EXPECT_EQ(reaction::capture_probability(20.0, 1e-2, p, s), reaction::transm_ok);
    rec.vdr.accur = 1e-2;
    EXPECT_EQ(reaction::capture_probability(20.0, 1e-4, p, s), reaction::transm_not_normalised);
    EXPECT_EQ(take_output(), "  pptot in transm_s differs from 1\n");
    EXPECT_EQ(reaction::capped_capture_accuracy(1e-2), 1e-4);
    EXPECT_EQ(reaction::capped_capture_accuracy(1e-6), 1e-6);
}

} // namespace
