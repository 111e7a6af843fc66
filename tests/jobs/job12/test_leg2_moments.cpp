// The moments of the no-transfer partition without its elastic events on
// synthetic trajectories.  Far out the (0, 0) events are nearly all elastic:
// with the inelastic excitation switched off (option -1) or its no-excitation
// probability forced to 1 while its energy stays, pfac - pel vanishes and
// pfac/(pfac - pel) is unbounded; below acc^2 (acc^2/10 for the recoil)
// those moments are 0, just above the thresholds the scaled moments stand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jobs/job12/leg2.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"

namespace {

using model::rec;
using test_support::count;

constexpr double acc = 1e-4;
constexpr int origin = 25; // slot of dN = 0 and dZ = 0

// The (0, 0) partition and the inelastic parts of a trajectory.
struct Trajectory {
    double pfac;          // P0n(0) P0z(0)
    double p0tr, pel;     // no transfer, elastic
    double p0ina, p0inaa; // no excitation of projectile, target
    double eavina, eavinaa;
};

class Moments : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::capture_stdout(&terminal_);
    }
    void TearDown() override { rt::capture_stdout(nullptr); }

    static jobs::NoTransferMoments moments(const Trajectory& t)
    {
        rec.tot.irangen = origin;
        rec.tot.irangep = origin;
        auto& nz = rec.nzdis;
        nz.P0n(origin) = t.pfac;
        nz.P0z(origin) = 1.0;
        nz.eavdist(origin, origin) = 0.4;
        nz.wid2edist(origin, origin) = 0.3;
        nz.wid2eadist(origin, origin) = 0.1;
        nz.avmadist(origin, origin) = 0.2;
        nz.avmtdist(origin, origin) = 0.5;
        rec.ex.p0tr = t.p0tr;
        rec.ex.pel = t.pel;
        auto& in = rec.inel;
        in.p0ina = t.p0ina;
        in.p0inaa = t.p0inaa;
        in.eavina = t.eavina;
        in.eavinaa = t.eavinaa;
        in.wid2ina = 0.05;
        in.wid2inaa = 0.02;
        in.avmina = 0.3;
        in.avminaa = 0.1;
        rec.leg.avmin = 0.4;
        return jobs::no_transfer_moments(acc);
    }

    std::string terminal_;
};

bool finite(const jobs::NoTransferMoments& m)
{
    for (double v : {m.fact, m.facta, m.factaa, m.eav00, m.wid200, m.width00, m.eava00, m.wid2a00, m.widtha00,
                     m.eavaa00, m.wid2aa00, m.widthaa00, m.avma00, m.avmaa00, m.avm00})
        if (!std::isfinite(v)) return false;
    return true;
}

TEST_F(Moments, WeakTransferWithForcedNoExcitationLeavesTheGuardedMomentsZero)
{
    // Only neutron stripping, strength 1e-9: P(net 0) = p0tr; no inelastic
    // excitation forced (p0in = 1, pel = p0tr) while the projectile's
    // excitation energy stays; the target is not excited.
    const double p0tr = std::exp(-1e-9);
    const jobs::NoTransferMoments m = moments({p0tr, p0tr, p0tr, std::exp(-0.01), 1.0, 0.3, 0.0});
    EXPECT_TRUE(finite(m));
    EXPECT_EQ(m.fact, 0.0);
    EXPECT_EQ(m.eav00, 0.0);
    EXPECT_EQ(m.wid200, 0.0);
    EXPECT_EQ(m.width00, 0.0);
    EXPECT_EQ(m.avm00, 0.0);
    // The projectile is excited in about 1 % of the events: its moments stand.
    EXPECT_NEAR(m.eava00, p0tr / (p0tr * (1.0 - std::exp(-0.01))) * (0.5 * 0.4 + 0.3), 1e-9);
    EXPECT_GT(m.avma00, 0.0);
    // Nothing but elastic events for the target.
    EXPECT_EQ(m.eavaa00, 0.0);
    EXPECT_EQ(m.avmaa00, 0.0);
    EXPECT_EQ(count(terminal_, " Warning: wid200"), 0) << "a guarded moment warns of nothing";
    EXPECT_EQ(count(terminal_, " Warning: wid2aa00"), 0);
}

TEST_F(Moments, WithoutInelasticModesWeakTransferGivesZeroMoments)
{
    // Stripping and pick-up of 1e-5 each: P(net 0) exceeds p0tr by about
    // 1e-10; option -1 leaves no excitation at all.
    const double f = 1e-5, p0tr = std::exp(-2.0 * f);
    const double pfac = p0tr * (1.0 + f * f);
    const jobs::NoTransferMoments m = moments({pfac, p0tr, p0tr, 1.0, 1.0, 0.0, 0.0});
    EXPECT_TRUE(finite(m));
    for (double v : {m.eav00, m.wid200, m.avm00, m.eava00, m.wid2a00, m.avma00, m.eavaa00, m.wid2aa00, m.avmaa00})
        EXPECT_EQ(v, 0.0);
}

TEST_F(Moments, JustAboveTheThresholdsTheScaledMomentsStand)
{
    // pfac - pel = 2 acc^2: both fragments scaled by pfac/(2 acc^2).  The
    // excess over p0tr p0ina (and p0tr p0inaa) is 0.4 acc^2: below the
    // ejectile's threshold, above the recoil's.
    const double pfac = 0.5, excess = 2e-8;
    const double p0tr = 0.5, p0in = 1.0 - 0.2 * excess / pfac;
    const jobs::NoTransferMoments m = moments({pfac, p0tr, pfac - excess, p0in, p0in, 0.3, 0.2});
    EXPECT_DOUBLE_EQ(m.fact, pfac / (pfac - (pfac - excess)));
    EXPECT_DOUBLE_EQ(m.eav00, m.fact * (0.4 + 0.3 + 0.2));
    EXPECT_DOUBLE_EQ(m.avm00, m.fact * (0.5 + 0.4));
    EXPECT_EQ(m.eava00, 0.0) << "ejectile below acc^2";
    EXPECT_EQ(m.avma00, 0.0);
    EXPECT_DOUBLE_EQ(m.factaa, pfac / (pfac - p0tr * p0in));
    EXPECT_DOUBLE_EQ(m.eavaa00, m.factaa * (0.5 * 0.4 + 0.2));
    EXPECT_DOUBLE_EQ(m.avmaa00, m.factaa * (0.5 - 0.2 + 0.1));
    // So large a scale makes the variances negative: warned of, stored, no width.
    EXPECT_LT(m.wid200, 0.0);
    EXPECT_EQ(m.width00, 0.0);
    EXPECT_EQ(count(terminal_, " Warning: wid200 = "), 1) << terminal_;
    EXPECT_EQ(count(terminal_, " Warning: wid2aa00 = "), 1);
    EXPECT_EQ(count(terminal_, " Warning: wid2a00 = "), 0);
}

} // namespace
