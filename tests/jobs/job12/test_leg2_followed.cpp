// The followed partitions of one 16O + 208Pb trajectory near grazing at
// 80 MeV: the laboratory angle and cross section of each against two-body
// kinematics worked out here from the velocities (the centre-of-mass
// velocity and the ejectile's velocity in the exit channel, the solid-angle
// ratio by a finite difference), a partition listed twice, a partition
// without exit channel, and the angle an earlier run left in the slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "jobs/common/legs.hpp"
#include "jobs/common/scatangleavx.hpp"
#include "jobs/job12/leg2.hpp"
#include "model/units.hpp"
#include "program/trajectory.hpp"
#include "program/trajectory_support.hpp"
#include "reaction/nzdistri.hpp"
#include "runtime/io.hpp"
#include "support/capture_barrier.hpp"
#include "support/count.hpp"

namespace {

using model::rec;
using test_support::count;

// The laboratory angle of the ejectile of c.m. angle theta [rad] after an
// energy change de [MeV] with dA nucleons gained, from the velocities
// (units with the nucleon mass 1, energies in MeV).
double lab_angle(double theta, double de, double da)
{
    const double ma = rec.za.aa, mA = rec.za.aaa, e = rec.ecm.ecm;
    const double elab = e * (ma + mA) / mA;
    const double vcm = std::sqrt(2.0 * elab / ma) * ma / (ma + mA);
    const double m3 = ma + da, m4 = mA - da;
    const double vrel = std::sqrt(2.0 * (e + de) * (m3 + m4) / (m3 * m4));
    const double v3 = vrel * m4 / (m3 + m4);
    return std::atan2(v3 * std::sin(theta), vcm + v3 * std::cos(theta));
}

// dOmega_cm/dOmega_lab = sin(theta) dtheta/(sin(theta_lab) dtheta_lab).
double solid_angle_ratio(double theta, double de, double da)
{
    const double h = 1e-5;
    const double dlab = (lab_angle(theta + h, de, da) - lab_angle(theta - h, de, da)) / (2.0 * h);
    return std::sin(theta) / (std::sin(lab_angle(theta, de, da)) * dlab);
}

class Followed : public trajectory_test::SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        rec.scatang = {0.5, 1.0}; // delw, w0: the standard switching
        ASSERT_NO_FATAL_FAILURE(trajectory_with_ranges(grazing_l() + 12.0));
        const auto& t = rec.tot;
        ASSERT_LE(t.inmin, -1);
        ASSERT_GE(t.inmax, 1);
        ASSERT_LE(t.izmin, -1);
        auto& leg = rec.leg;
        leg.istep = 1;
        leg.irstep = 0;
        leg.sig_merg = 0.0;
        leg.delr = 0.2;
        leg.ilab = 2;
        test_support::no_capture_barrier();
    }

    // The trajectory of l at the current energy, with the energy's ranges
    // from it, as the preparation fixes them.
    static void trajectory_with_ranges(double l)
    {
        at_l(l);
        ASSERT_EQ(program::trajectory_s(program::TrajectoryScope::everything), program::TrajectoryOutcome::computed);
        auto& t = rec.tot;
        t.irangen = t.irangep = 0;
        int status = 0;
        t.set_ranges(reaction::nzdistri_s(t.irangen, t.irangep, status));
        ASSERT_NE(status, reaction::nzdistri_fatal);
    }

    // The mean excitation energy of partition (dN, dZ) of the trajectory [MeV].
    static double excitation(int dn, int dz)
    {
        return rec.nzdis.eavdist(jobs::slot_n(dn), jobs::slot_m(dz)) + rec.inel.eavina + rec.inel.eavinaa;
    }
};

TEST_F(Followed, LaboratoryAnglesAndCrossSectionsFollowTwoBodyKinematics)
{
    jobs::Leg2State& s = jobs::leg2_state();
    s.leg2out = 1;
    s.outleg2(1) = "dsig";
    s.lnzmax = 2;
    s.iselectn(1) = 1, s.iselectz(1) = 0;  // neutron pick-up
    s.iselectn(2) = 0, s.iselectz(2) = -1; // proton stripping
    ASSERT_EQ(jobs::leg2_trajectory(s), jobs::leg_next);

    const struct {
        int dn, dz;
        double de;
    } partitions[] = {{1, 0, rec.q.qnp - excitation(1, 0)}, {0, -1, rec.q.qps - excitation(0, -1)}};
    for (const auto& p : partitions) {
        SCOPED_TRACE(std::to_string(p.dn) + "," + std::to_string(p.dz));
        const int n = jobs::slot_n(p.dn), m = jobs::slot_m(p.dz);
        const double theta = s.thetaver(n, m), da = p.dn + p.dz;
        ASSERT_GT(theta, 0.1);
        ASSERT_LT(theta, 3.0);
        EXPECT_NEAR(s.thetavlab(n, m), lab_angle(theta, p.de, da), 1e-12);
        EXPECT_NEAR(s.dsiglab(n, m) / s.dsig(n, m), solid_angle_ratio(theta, p.de, da), 1e-7);
        // The angle moved by the delayed losses, the cross section with it.
        EXPECT_NE(s.dsig(n, m), s.ppnz(n, m) * rec.leg.dsigcl);
    }
}

// The no-transfer partition without its elastic events takes the angle of
// the orbit that loses its own mean kinetic energy and angular momentum,
// the "tav" and "avm" printed for it: on a nearly elastic trajectory (16O +
// 208Pb at 90 MeV, l = 103.2, a loss of 3 MeV) that lies within two degrees
// of the elastic angle; nearer the grazing angle it moves with the loss.
TEST_F(Followed, NoTransferAngleFollowsItsOwnMeanLoss)
{
    const struct {
        const char* what;
        double e, l; // E_cm [MeV] and l [hbar]; l 0: the fixture's trajectory
        bool nearly_elastic;
    } cases[] = {{"80 MeV, 12 above grazing", 80.0, 0.0, false}, {"90 MeV, l = 103.2", 90.0, 103.2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.l > 0.0) {
            energy_and_wave_number(c.e);
            ASSERT_NO_FATAL_FAILURE(trajectory_with_ranges(c.l));
        }
        jobs::Leg2State& s = jobs::leg2_state();
        s.leg2out = 3;
        s.outleg2(1) = "dsig";
        s.outleg2(2) = "tav";
        s.outleg2(3) = "avm";
        s.lnzmax = 1;
        s.iselectn(1) = 0, s.iselectz(1) = 0;
        rec.leg.istep = 1;
        jobs::leg2_prepare_energy(s);
        ASSERT_EQ(jobs::leg2_trajectory(s), jobs::leg_next);
        const double tav = s.tabpr(5), avm = s.tabpr(6); // the printed columns
        const double theta = s.thetaver(jobs::slot_n(0), jobs::slot_m(0));

        double ph = 0.0, dph = 0.0, rturn = 0.0, w0 = rec.scatang.w0;
        int status = 0;
        jobs::scatangleavx_s(rec.leg.al, ph, dph, rturn, -tav, -avm, 0.0, 0.0, w0, rec.scatang.delw, status);
        ASSERT_EQ(status, jobs::scatangleavx_ok);
        EXPECT_NEAR(theta, rec.constant.pi - ph, 1e-12);
        const double degrees = 180.0 / rec.constant.pi;
        if (c.nearly_elastic) {
            EXPECT_LT(tav, 5.0);
            EXPECT_NEAR(theta * degrees, rec.leg.thetaeldg, 2.0);
        }
    }
}

TEST_F(Followed, DuplicateClosedAndStaleEntries)
{
    jobs::Leg2State& s = jobs::leg2_state();
    s.leg2out = 1;
    s.outleg2(1) = "dsig";
    s.ntab = 1;
    s.lnzmax = 3;
    s.iselectn(1) = 1, s.iselectz(1) = 0;
    s.iselectn(2) = -1, s.iselectz(2) = 0;
    s.iselectn(3) = 1, s.iselectz(3) = 0; // (1, 0) again
    // Neutron stripping that costs 1000 MeV: (-1, 0) has no exit channel.
    rec.q.qns = -1000.0;
    // Stale angle of an earlier run kept: the slots of (-1, 0) hold an angle
    // of another run, which a partition without a new angle keeps.
    const int n = jobs::slot_n(-1), m = jobs::slot_m(0);
    s.thetaver(n, m) = 1.0;
    s.thetavlab(n, m) = 0.5;
    jobs::leg2_prepare_energy(s);
    ASSERT_EQ(jobs::leg2_trajectory(s), jobs::leg_next);
    rt::flush_all();
    const std::string main = test_support::read_file("FOR098.DAT");

    // The closed channel: the failed-angle line; cross sections unconverted.
    EXPECT_EQ(count(main, " Mean scattering angle for i = -1j =  0 could not be found\n"), 1) << main;
    EXPECT_EQ(s.thetaver(n, m), 1.0);
    EXPECT_EQ(s.thetavlab(n, m), 0.5);
    EXPECT_EQ(s.dsig(n, m), s.ppnz(n, m) * rec.leg.dsigcl);
    EXPECT_EQ(count(terminal(), " thetav =  57.30,  dsig( -1  0)= "), 1) << terminal();
    EXPECT_EQ(count(terminal(), " thetlab =  28.65 dsiglab( -1  0)= "), 1);

    // The duplicate: one angle, one line pair, the row in the table of its
    // last entry (unit 22), none in that of its first (unit 20).
    EXPECT_EQ(count(terminal(), ",  dsig(  1  0)= "), 1);
    EXPECT_FALSE(rt::is_open(model::unit_partition_table(1)));
    EXPECT_TRUE(rt::is_open(model::unit_partition_table(2)));
    EXPECT_TRUE(rt::is_open(model::unit_partition_table(3)));
    const std::string table = test_support::read_file("FOR022.DAT");
    EXPECT_EQ(count(table, "   r     l    thetav   dsig   \n"), 1) << table;
    EXPECT_EQ(test_support::split_lines(table).size(), 2u);
}

// Twenty names (dsig and nineteen chosen): the header continues on a
// second record of ten names; the row of 23 values on records of nine
// after the first thirteen, the last one holding the last name's value.
TEST_F(Followed, TableRowOfTwentyNamesKeepsAllTwentyThreeValues)
{
    jobs::Leg2State& s = jobs::leg2_state();
    const char* chosen[] = {"tav", "eava", "eavaa", "width", "avma", "avmaa", "avm", "sigdrut", "tav", "eava",
                            "eavaa", "width", "avma", "avmaa", "avm", "sigdrut", "tav", "eava", "ww"};
    s.leg2out = 20;
    s.outleg2(1) = "dsig";
    for (int k = 2; k <= 20; ++k) s.outleg2(k) = chosen[k - 2];
    s.ntab = 1;
    s.lnzmax = 1;
    s.iselectn(1) = 1, s.iselectz(1) = 0;
    jobs::leg2_prepare_energy(s);
    ASSERT_EQ(jobs::leg2_trajectory(s), jobs::leg_next);
    rt::flush_all();
    const auto lines = test_support::split_lines(test_support::read_file("FOR020.DAT"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 30), "   r     l    thetav   dsig   ");
    EXPECT_EQ(lines[0].size(), 21u + 10 * 9);
    std::string second;
    for (int k = 9; k < 19; ++k) second += "  " + (std::string(chosen[k]) + "       ").substr(0, 7);
    EXPECT_EQ(lines[1], second);
    EXPECT_EQ(lines[2].size(), 6u + 6 + 7 + 10 + 9 * 9);
    EXPECT_EQ(lines[3].size(), 9u * 9);
    char last[16];
    std::snprintf(last, sizeof last, "%9.2f", rec.leg.ww);
    EXPECT_EQ(lines[4], last);
}

// A variance sum below zero (here made so by the inelastic variances) has
// no width: the full widths of the ejectile, the recoil and the pair are 0.
TEST_F(Followed, NegativeVarianceSumsGiveZeroWidths)
{
    jobs::Leg2State& s = jobs::leg2_state();
    s.leg2out = 4;
    s.outleg2(1) = "dsig";
    s.outleg2(2) = "widtha";
    s.outleg2(3) = "widthaa";
    s.outleg2(4) = "width";
    s.lnzmax = 1;
    s.iselectn(1) = 1, s.iselectz(1) = 0;
    rec.inel.wid2ina = rec.inel.wid2inaa = -1e6;
    jobs::leg2_prepare_energy(s);
    ASSERT_EQ(jobs::leg2_trajectory(s), jobs::leg_next);
    for (int c = 5; c <= 7; ++c) EXPECT_EQ(s.tabpr(c), 0.0) << c;
    EXPECT_EQ(count(terminal(), " Fluctuation in excitation energy(FWHM) of ejectile =   0.00 MeV\n"), 1) << terminal();
    EXPECT_EQ(count(terminal(), " Fluctuation in excitation energy(FWHM) of recoil =   0.00 MeV\n"), 1);
    EXPECT_EQ(count(terminal(), " Fluctuation in excitation energy(FWHM) =   0.00 MeV\n"), 1);
}

TEST_F(Followed, FailedDistributionsOrWeightAreFatalBeforeAnythingIsAdded)
{
    jobs::Leg2State& s = jobs::leg2_state();
    s.sig(jobs::slot_n(0), jobs::slot_m(0)) = 7.0;
    const double sig_reac = rec.leg.sig_reac = 3.0;
    const auto f0 = rec.f0;
    // A thousand neutrons exchanged: the distribution cannot be formed.
    rec.f0.f0_ns = rec.f0.f0_np = 500.0;
    EXPECT_EQ(jobs::leg2_trajectory(s), jobs::leg_fatal);
    // A later r step at a distance the potential refuses.
    rec.f0 = f0;
    rec.leg.irstep = 2;
    rec.leg.r = -1.0;
    EXPECT_EQ(jobs::leg2_trajectory(s), jobs::leg_fatal);
    EXPECT_EQ(s.sig(jobs::slot_n(0), jobs::slot_m(0)), 7.0);
    EXPECT_EQ(rec.leg.sig_reac, sig_reac);
    EXPECT_EQ(rec.leg.istep, 1);
    EXPECT_EQ(rec.leg.irstep, 2);
}

} // namespace
