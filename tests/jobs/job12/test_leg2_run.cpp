// Whole energies of job type 2 for 16O + 208Pb at E_cm = 90 MeV, run
// in-process; after every trajectory the sum rules of the partition
// probabilities are checked on the real trajectory, at the end of the
// energy the partition sums against the reaction sum:
//   - the partitions together hold every non-elastic event:
//     sum P0n(dN) P0z(dZ) - pel = 1 - pel;
//   - the net transfers are differences of Poisson numbers: the mean dN is
//     F0_np - F0_ns, the mean dZ is F0_pp - F0_ps (the charge drift);
//   - summed over the partitions, the cross sections give the reaction
//     sum, and so do the mass and the charge distributions of the ejectile.
// The ranges hold the probabilities above a hundredth (neutrons) or a
// twentieth (protons) of the accuracy, so the rules hold to a few times
// the accuracy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job12/leg2.hpp"
#include "model/records.hpp"
#include "program/job_fixture.hpp"
#include "support/count.hpp"

namespace {

using job_fixture::FrameTest;
using job_fixture::SteppingClock;
using model::rec;
using test_support::count;
using test_support::Script;

constexpr double acc = 1e-4;

// What the checking routine saw.
struct Seen {
    int trajectories {0};
    double norm {0.0}, drift_n {0.0}, drift_z {0.0}; // largest deviations from the sum rules
    int guarded {0};                 // trajectories with pfac - pel below acc^2
    int guarded_excited {0};         // ... while the projectile's excitation energy is not 0
    int not_finite {0};              // moments or angles of (0, 0) that are not finite numbers
    int not_physical {0};            // moments beyond the energy or the angular momentum at hand
    int angles_00 {0};               // trajectories with a new angle for (0, 0)
    bool ended {false};
    double chsigtot {0.0}, sig_reac {0.0};
};

Seen& seen()
{
    static Seen s;
    return s;
}

void checking_leg2(int nestep, int& status)
{
    jobs::Leg2State& s = jobs::leg2_state();
    const int n00 = jobs::slot_n(0), m00 = jobs::slot_m(0);
    const double theta_before = s.thetaver(n00, m00);
    jobs::leg2_s(nestep, status);
    Seen& v = seen();
    ++v.trajectories;
    double sum = 0.0, dn_sum = 0.0, dz_sum = 0.0;
    for (int n = 1; n <= model::n_slots; ++n)
        for (int m = 1; m <= model::n_slots; ++m) {
            sum += s.ppnz(n, m);
            dn_sum += (n - rec.tot.irangen) * s.ppnz(n, m);
            dz_sum += (m - rec.tot.irangep) * s.ppnz(n, m);
        }
    const auto& f = rec.f0;
    v.norm = std::max(v.norm, std::fabs(sum - (1.0 - rec.ex.pel)));
    v.drift_n = std::max(v.drift_n, std::fabs(dn_sum - (f.f0_np - f.f0_ns)));
    v.drift_z = std::max(v.drift_z, std::fabs(dz_sum - (f.f0_pp - f.f0_ps)));
    if (s.leg2out > 0) {
        const jobs::NoTransferMoments& t = s.moments;
        if (t.pfac - rec.ex.pel < acc * acc) {
            ++v.guarded;
            if (rec.inel.eavina > 0.0) ++v.guarded_excited;
        }
        for (double x : {t.eav00, t.wid200, t.avm00, t.eava00, t.eavaa00, t.avma00, t.avmaa00, s.thetaver(n00, m00),
                         s.dsig(n00, m00), s.dsiglab(n00, m00)})
            if (!std::isfinite(x)) ++v.not_finite;
        // No fragment takes up more than the energy or the angular momentum of the collision.
        for (double e : {t.eav00, t.width00, t.eava00, t.widtha00, t.eavaa00, t.widthaa00})
            if (std::fabs(e) > rec.ecm.ecm) ++v.not_physical;
        for (double l : {t.avm00, t.avma00, t.avmaa00})
            if (std::fabs(l) > rec.leg.al + 1.0) ++v.not_physical;
        if (s.thetaver(n00, m00) != theta_before) ++v.angles_00;
    }
    if (status == jobs::leg_energy_done) {
        v.ended = true;
        v.chsigtot = jobs::nz_sums(rec.tot, [&s](int n, int m) { return s.sig(n, m); }).total;
        v.sig_reac = rec.leg.sig_reac;
    }
}

// The sum of the second column of a distribution file.
double column_sum(const std::string& text)
{
    std::istringstream in(text);
    double total = 0.0, x = 0.0, y = 0.0;
    while (in >> x >> y) total += y;
    return total;
}

class Leg2Run : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        seen() = Seen {};
        previous_ = jobs::set_leg_routine(2, &checking_leg2);
    }
    void TearDown() override
    {
        jobs::set_leg_routine(2, previous_);
        FrameTest::TearDown();
    }
    int run(int inelastic, const std::string& leg2_answers)
    {
        SteppingClock clock(0.001);
        const std::string answers = Script().opening().partners().standard().no_output().inelastic(inelastic)
                                        .energy("90").job_type(2).excitation().results_system()
                                    + leg2_answers + Script().keep_energy().end();
        return job(answers, clock);
    }
    std::string file(const char* name) const { return test_support::read_file(dir_ / name); }
    jobs::LegRoutine previous_ {nullptr};
};

TEST_F(Leg2Run, PartitionsObeyTheSumRulesOfTheTransferDistributions)
{
    ASSERT_EQ(run(1, "0.01\nyes\ntav\neava\nwidth\navm\nno\nno\n0 0\n1 0\n0 -1\nno no\n"), 0);
    const Seen& v = seen();
    ASSERT_TRUE(v.ended);
    EXPECT_GT(v.trajectories, 20);
    // Measured: 5e-6, 8e-6 and 3e-5.
    EXPECT_LT(v.norm, acc);
    EXPECT_LT(v.drift_n, acc);
    EXPECT_LT(v.drift_z, acc);
    // The check line: the partitions add up to the reaction sum (measured
    // 4e-5 relative: the probabilities outside the trajectories' ranges).
    EXPECT_NEAR(v.chsigtot, v.sig_reac, 2e-4 * v.sig_reac);
    EXPECT_EQ(count(terminal_, " Sum of cross sections ="), 1);
    // The distributions show the sums above a ten-thousandth of a millibarn.
    const double shown = 40 * 0.01 / 100.0;
    EXPECT_NEAR(column_sum(file("FOR091.DAT")), v.chsigtot, shown);
    EXPECT_NEAR(column_sum(file("FOR092.DAT")), v.chsigtot, shown);
    // Far out no excitation is forced while its energy stays: guarded, finite.
    EXPECT_GT(v.guarded_excited, 0);
    EXPECT_EQ(v.not_finite, 0);
    EXPECT_EQ(v.not_physical, 0);
}

TEST_F(Leg2Run, WithoutInelasticModesTheNoTransferPartitionKeepsFiniteAngles)
{
    ASSERT_EQ(run(-1, "0.01\nyes\nwidth\navm\nno\nno\n0 0\nno no\n"), 0);
    const Seen& v = seen();
    ASSERT_TRUE(v.ended);
    EXPECT_GT(v.guarded, 0);
    EXPECT_EQ(v.not_finite, 0);
    EXPECT_EQ(v.not_physical, 0);
    EXPECT_GT(v.angles_00, v.trajectories / 2);
    const std::string main = main_output();
    for (const char* bad : {"NaN", "Infinity", "****"}) EXPECT_EQ(count(main, bad), 0) << bad;
}

} // namespace
