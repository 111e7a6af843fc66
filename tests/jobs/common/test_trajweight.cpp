// The trajectory weight of the job-type routines, driven as the main
// program's stepping drives it: l in steps of 2, then r in steps of delr
// (doubled after every ten r steps).
//
// References, all independent of the weight's own formulas: the area of
// impact-parameter space between two orbits, 10 pi (rho^2(r2) - rho^2(r1)) mb
// with rho^2(r) = r^2 (1 - V(r)/E) for an orbit turning at r (energy and
// angular-momentum conservation); the partial-wave sum
// sum (10 pi/k^2)(2l + 1) mb; central finite differences.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "jobs/common/trajweight.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "physics/potential_support.hpp"
#include "support/capture_barrier.hpp"

namespace {

using model::rec;
using namespace potential_test;

constexpr double ecm = 90.0;         // [MeV]
constexpr double r_capt = 12.0;      // capture distance of the sharp capture barrier [fm]
constexpr double no_capture = model::no_full_capture; // sig_merg without a full-capture region [mb]

class TrajweightTest : public PotentialTest {
protected:
    void SetUp() override
    {
        PotentialTest::SetUp();
        setup(o16_pb208, ecm);
        k_ = std::sqrt(2.0 * ecm / physics::centrifugal_coefficient());
        auto& leg = rec.leg;
        leg.wavek = k_;
        leg.istep = 1;
        leg.irstep = 0;
        leg.ppscat = 1.0;
        leg.delr = 0.2;
        rec.ex.pel = 0.0;
        test_support::no_capture_barrier(); // the waves of a first strip capture nothing
    }

    // A sharp capture barrier (no tunnelling, no distribution) that captures
    // the partial waves up to l_top whole and none beyond.
    static void capture_up_to(int l_top)
    {
        const double c = physics::centrifugal_coefficient() / (2.0 * r_capt * r_capt);
        test_support::sharp_capture_barrier(ecm - c * (l_top + 0.5) * (l_top + 0.5), r_capt);
    }

    // One call as a job-type routine makes it, at l (and r while stepping in
    // r); the counters advance after a weighed trajectory.
    int weigh(double l, double r = 0.0)
    {
        rec.leg.al = l;
        rec.leg.r = r;
        const int status = jobs::trajweight(w_);
        if (status == jobs::trajweight_ok) jobs::advance_counters(w_);
        return status;
    }

    // 10 pi rho^2(r) [mb]: the disc of impact parameters up to the orbit
    // turning at r, with the full potential.
    static double disc(double r)
    {
        int s = physics::constants_current;
        const double v = physics::coulomb_strength() / r + physics::unuc(r, s);
        return 10.0 * std::numbers::pi * r * r * (1.0 - v / ecm);
    }

    // 10 pi/k^2 (2l + 1) [mb]: one partial wave.
    double partial_wave(int l) const { return 10.0 * std::numbers::pi * (2 * l + 1) / (k_ * k_); }

    double k_ {0.0}; // wave number [1/fm]
    jobs::Trajweight w_;
};

// Far out the nuclear potential is exactly 0 in the program (beyond 70
// diffusenesses), so S(r) is linear in r and Simpson's rule exact: the
// weights of the first r step up to a junction (irstep 11, where the step
// doubles, and 21), the junction counted as the end of its own panels only
// (a third of its weight delr S), sum to the last l strip plus the ring of
// impact parameters between the orbits turning at r_1 and at the junction.
TEST_F(TrajweightTest, SimpsonInRIsExactForALinearS)
{
    const double r1 = 60.0;
    int s = physics::constants_current;
    ASSERT_EQ(physics::unuc(r1, s), 0.0);
    rec.leg.sig_merg = 10.0 * std::numbers::pi * (10.0 / k_) * (10.0 / k_); // full capture up to l = 10
    for (double l : {12.0, 14.0}) ASSERT_EQ(weigh(l), jobs::trajweight_ok);
    const double l1 = 16.0;
    const double strip = 20.0 * std::numbers::pi * l1 * (l1 - 14.0) / (k_ * k_);
    rec.leg.irstep = 1;
    double r = r1, sum = 0.0;
    for (int junction : {11, 21}) {
        while (rec.leg.irstep < junction) {
            ASSERT_EQ(weigh(l1, r), jobs::trajweight_ok);
            sum += w_.factor;
            r += rec.leg.delr;
        }
        SCOPED_TRACE("junction at irstep " + std::to_string(junction));
        rec.leg.r = r;
        const double h = rec.leg.delr;
        const jobs::Trajweight before = w_;
        jobs::Trajweight at = w_;
        ASSERT_EQ(jobs::trajweight(at), jobs::trajweight_ok);
        EXPECT_DOUBLE_EQ(at.factor, h * at.s_of_r);
        EXPECT_DOUBLE_EQ(rec.leg.delr, 2.0 * h);
        EXPECT_NEAR(sum + at.factor / 3.0, strip + disc(r) - disc(r1), 1e-11 * (sum + strip));
        // on from the junction as the stepping goes on
        rec.leg.delr = h;
        w_ = before;
    }
}

// With the nuclear potential, S(r) is the derivative of the disc of impact
// parameters (central differences) at every r step, and the Simpson factors
// follow the r step: 4/3 delr at even irstep, 2/3 delr at odd, delr at the
// junctions (the step doubling after them).
TEST_F(TrajweightTest, SOfRIsTheDerivativeOfTheImpactParameterDisc)
{
    struct Case {
        int irstep;
        double factor_over_delr_s; // weight / (delr S(r))
        double delr_after;         // leg.delr after the call / before
    };
    const Case cases[] = {{2, 4.0 / 3.0, 1.0}, {3, 2.0 / 3.0, 1.0}, {10, 4.0 / 3.0, 1.0}, {11, 1.0, 2.0},
                          {12, 4.0 / 3.0, 1.0}, {21, 1.0, 2.0},      {31, 1.0, 2.0},      {1, 1.0 / 3.0, 1.0}};
    rec.leg.sig_merg = 0.0;
    for (double r : {10.0, 12.0, 13.5, 16.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("r = " + std::to_string(r) + " irstep " + std::to_string(c.irstep));
            rec.leg.istep = 5;
            rec.leg.irstep = c.irstep;
            rec.leg.delr = 0.2;
            w_.alpr = 0.0;
            rec.leg.al = 0.0; // no l strip at the first r step
            rec.leg.r = r;
            ASSERT_EQ(jobs::trajweight(w_), jobs::trajweight_ok);
            const double dr = 1e-4;
            EXPECT_NEAR(w_.s_of_r, (disc(r + dr) - disc(r - dr)) / (2.0 * dr), 1e-6 * std::abs(w_.s_of_r));
            EXPECT_NEAR(w_.factor, c.factor_over_delr_s * 0.2 * w_.s_of_r, 1e-12 * std::abs(w_.factor));
            EXPECT_DOUBLE_EQ(rec.leg.delr, 0.2 * c.delr_after);
        }
    }
}

// In l steps of 2 (as the main program steps) each strip is the sum of the
// two partial waves it stands for, l - 1 and l; the first strip of an energy
// starts at the edge of the full-capture disc, whose 10 pi l0^2/k^2 hold the
// waves below l0.
TEST_F(TrajweightTest, LStripsArePartialWaveSums)
{
    const int l0 = 20;
    rec.leg.sig_merg = 10.0 * std::numbers::pi * l0 * l0 / (k_ * k_);
    for (int l = l0 + 2; l <= l0 + 10; l += 2) {
        SCOPED_TRACE("l = " + std::to_string(l));
        ASSERT_EQ(weigh(l), jobs::trajweight_ok);
        const double first = l == l0 + 2 ? partial_wave(l0) : 0.0;
        EXPECT_NEAR(w_.factor, first + partial_wave(l - 1) + partial_wave(l), 1e-12 * w_.factor);
        EXPECT_EQ(w_.s_of_r, 0.0);
    }
    EXPECT_EQ(rec.leg.istep, 6);
    EXPECT_EQ(rec.leg.irstep, 0);
}

// The weights of an energy's l steps add up to the partial waves they stand
// for, (10 pi/k^2) sum (2l + 1) from l = 0 to the last, with the disc of the
// partial waves captured whole below the first trajectory (10 pi l_f^2/k^2
// for the waves below l_f, the main program's full-capture cross section
// when l_f is the last l its scan found captured whole; the first trajectory
// at l_f + 4): without any wave captured whole (the first trajectory at 2),
// with l = 0 alone captured whole (an empty disc), and with larger discs.
TEST_F(TrajweightTest, WeightsOfAnEnergyAddUpToThePartialWavesFromZero)
{
    struct Case {
        const char* name;
        double sig_merg_l; // l_f of the disc, or below 0 for none
        int first, last;   // l of the first and the last l step
    };
    const Case cases[] = {
        {"no full capture", -1.0, 2, 2},   {"no full capture", -1.0, 2, 12},  {"no full capture", -1.0, 2, 60},
        {"l = 0 captured whole", 0.0, 4, 4}, {"l = 0 captured whole", 0.0, 4, 14}, {"l = 0 captured whole", 0.0, 4, 60},
        {"l up to 2 captured whole", 2.0, 6, 6}, {"l up to 2 captured whole", 2.0, 6, 20},
        {"l up to 8 captured whole", 8.0, 12, 12}, {"l up to 8 captured whole", 8.0, 12, 24},
        {"l up to 20 captured whole", 20.0, 24, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", l " + std::to_string(c.first) + " to " + std::to_string(c.last));
        w_ = {};
        rec.leg.istep = 1;
        rec.leg.irstep = 0;
        const double l_f = c.sig_merg_l;
        rec.leg.sig_merg = l_f < 0.0 ? no_capture : 10.0 * std::numbers::pi * l_f * l_f / (k_ * k_);
        double sum = std::max(rec.leg.sig_merg, 0.0);
        for (int l = c.first; l <= c.last; l += 2) {
            ASSERT_EQ(weigh(l), jobs::trajweight_ok);
            sum += w_.factor;
        }
        double waves = 0.0;
        for (int l = 0; l <= c.last; ++l) waves += partial_wave(l);
        EXPECT_NEAR(sum, waves, 1e-3 * waves);
        EXPECT_NEAR(sum, waves, 1e-12 * waves) << "exactly";
    }
}

// An l step captured whole between trajectories (not handed to the
// routine): its strip goes to the capture sum whole, and the next
// trajectory's strip starts from it, so that the weights, the strips
// captured whole and the disc still add up to the partial waves from 0.
TEST_F(TrajweightTest, AnLCapturedWholeKeepsThePartialWaveSum)
{
    rec.leg.sig_merg = no_capture;
    rec.leg.ppscat = 1.0;
    rec.leg2.sigcapt = 0.0;
    double weights = 0.0;
    for (int l = 2; l <= 20; l += 2) {
        if (l == 8 || l == 10) {
            rec.leg.al = l;
            jobs::weigh_captured_whole(w_);
            continue;
        }
        ASSERT_EQ(weigh(l), jobs::trajweight_ok);
        weights += w_.factor;
    }
    double waves = 0.0, captured = 0.0;
    for (int l = 0; l <= 20; ++l) waves += partial_wave(l);
    for (int l = 7; l <= 10; ++l) captured += partial_wave(l);
    EXPECT_NEAR(rec.leg2.sigcapt, captured, 1e-12 * captured) << "nothing else is captured (ppscat 1)";
    EXPECT_NEAR(weights + rec.leg2.sigcapt, waves, 1e-12 * waves);
    EXPECT_EQ(rec.leg.istep, 9) << "the counters follow the weighed trajectories";
}

// The first trajectories of an energy and the sums, case by case.
TEST_F(TrajweightTest, FirstTrajectoriesAndSums)
{
    const double k2 = k_ * k_;
    struct Case {
        const char* name;
        double sig_merg;
        int irstep;                // of the first trajectory
        double l1, l2;             // the first two trajectories' l
        double weight1, weight2;   // expected weights, the l strips only [mb]
    };
    const double acc = rec.vdr.accur;
    const Case cases[] = {
        // no full capture: the first trajectory stands for the partial waves
        // 0, 1 and 2, the next strip for 3 and 4
        {"sig_merg < 0", no_capture, 0, 2.0, 4.0, 10.0 * std::numbers::pi * 9.0 / k2, 20.0 * std::numbers::pi * 4.0 * 2.0 / k2},
        // full capture of nothing: the same
        {"sig_merg = 0", 0.0, 0, 2.0, 4.0, 10.0 * std::numbers::pi * 9.0 / k2, 20.0 * std::numbers::pi * 4.0 * 2.0 / k2},
        // a later strip from a previous l below the accuracy is halved
        {"l_prev below the accuracy", no_capture, 0, acc / 2.0, 2.0, 10.0 * std::numbers::pi * (1.0 + acc / 2.0) * (1.0 + acc / 2.0) / k2,
         20.0 * std::numbers::pi * 2.0 * (2.0 - acc / 2.0) / k2 / 2.0},
        // already the first r step: the partial waves 0 to 6, plus delr/3 S(r)
        {"first trajectory an r step", no_capture, 1, 6.0, 8.0, 10.0 * std::numbers::pi * 49.0 / k2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w_ = {};
        rec.leg.istep = 1;
        rec.leg.irstep = c.irstep;
        rec.leg.sig_merg = c.sig_merg;
        rec.leg.delr = 0.2;
        const double r = 14.0;
        ASSERT_EQ(weigh(c.l1, r), jobs::trajweight_ok);
        EXPECT_NEAR(w_.factor, c.weight1 + (c.irstep == 1 ? 0.2 / 3.0 * w_.s_of_r : 0.0), 1e-12 * (1.0 + w_.factor));
        if (c.irstep != 0) continue;
        ASSERT_EQ(weigh(c.l2), jobs::trajweight_ok);
        EXPECT_NEAR(w_.factor, c.weight2, 1e-12 * w_.factor);
    }

    // The shares: (1 - pel) ppscat of the weight to the reaction sum,
    // (1 - ppscat) to the capture sum.
    struct Share {
        double pel, ppscat;
    };
    for (const Share s : {Share {0.3, 0.6}, Share {1.0, 0.6}, Share {0.3, 1.0}, Share {0.0, 0.0}}) {
        SCOPED_TRACE("pel " + std::to_string(s.pel) + " ppscat " + std::to_string(s.ppscat));
        rec.leg.sig_reac = 5.0;
        rec.leg2.sigcapt = 7.0;
        rec.ex.pel = s.pel;
        rec.leg.ppscat = s.ppscat;
        rec.leg.istep = 2;
        rec.leg.irstep = 0;
        w_.alpr = 10.0;
        ASSERT_EQ(weigh(12.0), jobs::trajweight_ok);
        EXPECT_DOUBLE_EQ(rec.leg.sig_reac, 5.0 + (1.0 - s.pel) * s.ppscat * w_.factor);
        EXPECT_DOUBLE_EQ(rec.leg2.sigcapt, 7.0 + (1.0 - s.ppscat) * w_.factor);
        if (s.pel == 1.0) {
            EXPECT_EQ(rec.leg.sig_reac, 5.0);
        }
        if (s.ppscat == 1.0) {
            EXPECT_EQ(rec.leg2.sigcapt, 7.0);
        }
    }
}

// The first strip of an energy counts each of its partial waves in the
// capture sum with its own capture probability, (10 pi/k^2)(2l + 1) P(l),
// the trajectory's own wave with the trajectory's (1 - ppscat); its other
// sums take the trajectory's quantities for the whole strip.  With a sharp
// capture barrier, P is 1 up to the last wave captured, l_top, and 0 beyond:
// the strip captures the waves from the disc's edge to l_top.
TEST_F(TrajweightTest, TheFirstStripCapturesEachWaveAtItsOwnProbability)
{
    struct Case {
        const char* name;
        double edge; // l_f of the disc, below 0 for none
        double l1;   // the first trajectory's l
        int irstep;  // of the first trajectory
        int l_top;   // the last partial wave captured
    };
    const Case cases[] = {
        {"the probability falls to 0 within the strip", 10.0, 14.0, 0, 12},
        {"captured up to the edge only", 10.0, 14.0, 0, 9},
        {"captured beyond the strip", 10.0, 14.0, 0, 20},
        {"no disc, l = 0 captured", -1.0, 2.0, 0, 0},
        {"the disc of l = 0 alone", 0.0, 4.0, 0, 1},
        {"the first trajectory already the first r step", 20.0, 24.0, 1, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w_ = {};
        capture_up_to(c.l_top);
        auto& leg = rec.leg;
        leg.istep = 1;
        leg.irstep = c.irstep;
        leg.delr = 0.2;
        leg.sig_merg = c.edge < 0.0 ? no_capture : 10.0 * std::numbers::pi * c.edge * c.edge / (k_ * k_);
        leg.ppscat = c.l1 <= c.l_top ? 0.0 : 1.0; // the trajectory's own wave
        leg.sig_reac = 5.0;
        rec.leg2.sigcapt = 7.0;
        rec.ex.pel = 0.25;
        ASSERT_EQ(weigh(c.l1, 14.0), jobs::trajweight_ok);
        const int from = c.edge < 0.0 ? 0 : static_cast<int>(c.edge);
        double strip = 0.0, captured = 0.0;
        for (int l = from; l <= static_cast<int>(c.l1); ++l) {
            strip += partial_wave(l);
            if (l <= c.l_top) captured += partial_wave(l);
        }
        const double r_part = c.irstep == 1 ? 0.2 / 3.0 * w_.s_of_r : 0.0;
        EXPECT_NEAR(w_.factor, strip + r_part, 1e-12 * w_.factor);
        EXPECT_NEAR(rec.leg2.sigcapt - 7.0, captured + (1.0 - leg.ppscat) * r_part, 1e-12 * w_.factor);
        EXPECT_NEAR(leg.sig_reac - 5.0, 0.75 * leg.ppscat * w_.factor, 1e-12 * w_.factor);
    }
    EXPECT_EQ(take_output(), "");
}

// A capture probability of the first strip that cannot be computed (a
// barrier distribution that does not integrate to 1): the stepping's line,
// nothing added, the counters kept; the routine then ends the job.
TEST_F(TrajweightTest, AFirstStripWithoutCaptureProbabilitiesFailsWithNothingAdded)
{
    rec.probbar.bdens(1) = 1.5;
    rec.leg.sig_merg = 10.0 * std::numbers::pi * 100.0 / (k_ * k_);
    rec.leg.sig_reac = 5.0;
    rec.leg2.sigcapt = 7.0;
    rec.leg.al = 14.0;
    EXPECT_EQ(jobs::trajweight(w_), jobs::trajweight_failed);
    EXPECT_NE(take_output().find(" Error in transm for l = al\n"), std::string::npos);
    EXPECT_EQ(rec.leg.sig_reac, 5.0);
    EXPECT_EQ(rec.leg2.sigcapt, 7.0);
    EXPECT_EQ(rec.leg.istep, 1);
}

// A distance the potential refuses (r < 0): status 1 after the potential's
// message, nothing added; at a junction the step has doubled already.  The
// first r step refuses it as well (its weight would be meaningless).
TEST_F(TrajweightTest, ARefusedDistanceFailsWithNothingAdded)
{
    for (int irstep : {11, 4, 1}) {
        SCOPED_TRACE("irstep " + std::to_string(irstep));
        rec.leg.istep = 7;
        rec.leg.irstep = irstep;
        rec.leg.delr = 0.2;
        rec.leg.sig_reac = 5.0;
        rec.leg2.sigcapt = 7.0;
        rec.leg.ppscat = 0.5;
        rec.leg.al = 30.0;
        rec.leg.r = -1.0;
        take_output();
        EXPECT_EQ(jobs::trajweight(w_), jobs::trajweight_failed);
        EXPECT_NE(take_output().find(" Error  r.lt.0  in unuc"), std::string::npos);
        EXPECT_EQ(rec.leg.sig_reac, 5.0);
        EXPECT_EQ(rec.leg2.sigcapt, 7.0);
        EXPECT_EQ(rec.leg.istep, 7);
        EXPECT_EQ(rec.leg.irstep, irstep);
        EXPECT_DOUBLE_EQ(rec.leg.delr, irstep == 11 ? 0.4 : 0.2);
    }
}

} // namespace
