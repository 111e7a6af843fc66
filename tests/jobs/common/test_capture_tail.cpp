// The capture of the partial waves past the last trajectory of an energy
// that ends while the stepping is still in l, against the partial-wave sum
// (10 pi/k^2) sum (2l + 1) P_l mb of a sharp capture barrier, which
// captures every partial wave whose barrier lies below the energy whole and
// none beyond.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "jobs/common/capture_tail.hpp"
#include "jobs/common/legs.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "runtime/io.hpp"
#include "support/capture_barrier.hpp"

namespace {

using model::rec;

constexpr double e_c = 60.0;    // barrier of l = 0 [MeV]
constexpr double r_capt = 10.0; // [fm]

class CaptureTail : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::capture_stdout(&terminal_);
        rec.constant.pi = physics::phys::pi;
        rec.constant.hb2amu = physics::phys::hb2amu;
        rec.za.za = 8.0, rec.za.aa = 16.0, rec.za.zaa = 82.0, rec.za.aaa = 208.0;
        rec.vdr.accur = 1e-3;
        rec.leg.wavek = 2.0;
        rec.leg2.sigcapt = 7.0;
        test_support::sharp_capture_barrier(e_c, r_capt);
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        model::reset_job();
    }

    // The energy whose barrier lies halfway between those of l_top and
    // l_top + 1: the partial waves up to l_top are captured whole.
    static void energy_capturing_up_to(int l_top)
    {
        const double c = physics::centrifugal_coefficient() / (2.0 * r_capt * r_capt);
        rec.ecm.ecm = e_c + c * (l_top + 0.5) * (l_top + 0.5);
    }

    // 10 pi/k^2 times the sum of 2l + 1 over l = from..to [mb].
    static double partial_waves(int from, int to)
    {
        const double k = rec.leg.wavek;
        return 10.0 * std::numbers::pi * ((to + 1.0) * (to + 1.0) - from * from) / (k * k);
    }

    std::string terminal_;
};

// Past the last l step the partial waves add their capture, each l step
// standing for l - 1 and l, up to the last wave captured; the accuracy the
// capture probability is computed with is the user's again afterwards.
TEST_F(CaptureTail, LStepsPastTheLastTrajectoryAddThePartialWavesCaptured)
{
    struct Case {
        double last_l; // of the last trajectory
        int l_top;     // the last partial wave captured
    };
    for (const Case c : {Case {2.0, 20}, Case {2.0, 21}, Case {14.0, 40}, Case {30.0, 12}}) {
        SCOPED_TRACE("last l " + std::to_string(c.last_l) + ", captured up to " + std::to_string(c.l_top));
        energy_capturing_up_to(c.l_top);
        rec.leg.al = c.last_l;
        rec.leg.irstep = 0;
        rec.leg2.sigcapt = 7.0;
        ASSERT_TRUE(jobs::add_capture_past_last_trajectory());
        const int from = static_cast<int>(c.last_l) + 1;
        // The l steps are even: an odd l_top lies in the strip of l_top + 1,
        // which is not captured whole.
        const int to = c.l_top % 2 == 0 ? c.l_top : c.l_top - 1;
        const double expected = to >= from ? partial_waves(from, to) : 0.0;
        EXPECT_NEAR(rec.leg2.sigcapt - 7.0, expected, 1e-12 * (1.0 + expected));
        EXPECT_EQ(rec.vdr.accur, 1e-3);
    }
    EXPECT_EQ(terminal_, "");
}

// Once the stepping is in r, the capture probability of the partial waves
// left is below a thousandth of the accuracy: nothing is added.
TEST_F(CaptureTail, NothingIsAddedOnceTheSteppingIsInR)
{
    energy_capturing_up_to(40);
    rec.leg.al = 10.0;
    for (int irstep : {1, 2, 15}) {
        rec.leg.irstep = irstep;
        ASSERT_TRUE(jobs::add_capture_past_last_trajectory());
        EXPECT_EQ(rec.leg2.sigcapt, 7.0);
    }
}

// A barrier distribution that does not integrate to 1: the line of the
// stepping's own failure, nothing added, and the job is to end.
TEST_F(CaptureTail, ACaptureProbabilityThatCannotBeComputedEndsTheJob)
{
    energy_capturing_up_to(40);
    rec.probbar.bdens(1) = 1.5;
    rec.leg.al = 10.0;
    rec.leg.irstep = 0;
    EXPECT_FALSE(jobs::add_capture_past_last_trajectory());
    EXPECT_EQ(rec.leg2.sigcapt, 7.0);
    EXPECT_EQ(rec.vdr.accur, 1e-3);
    EXPECT_NE(terminal_.find(" Error in transm for l = al\n"), std::string::npos) << terminal_;
}

} // namespace
