// The per-trajectory work of the job-type-4 driver: partition probabilities
// that factorise into the neutron and proton distributions with the elastic
// events taken out of (0,0), the moments of the (0,0) partition checked
// against an explicit mixture of events summed directly, the cross sections
// per partition, the transfer traces line by line, and the hand-over to the
// sub-job.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jobs/job4/leg4.hpp"
#include "leg4_support.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "reaction/transfer_channels.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"

namespace {

using leg4_test::ScratchJob;
using leg4_test::SubjobCall;
using leg4_test::Subjobs;
using model::rec;
using test_support::count;

using transfer_channels::Means;

// A trajectory with the mean transfer numbers f (channel totals of compound
// Poisson processes), at the first call of an energy: the origins are
// chosen anew.
void set_driver_trajectory(const Means& f)
{
    transfer_channels::set_trajectory(f);
    rec.tot.irangen = 0;
    rec.tot.irangep = 0;
    rec.leg.al = 20.0;
    rec.leg.dsigcl = 3.7;
    rec.leg.dsigcllab = 4.1;
}

using Driver = ScratchJob;

TEST_F(Driver, PartitionsFactoriseWithTheElasticEventsOutOfNoTransfer)
{
    const Means cases[] = {{0.8, 1.3, 0.4, 0.25}, {2.5, 0.3, 0.05, 1.1}, {6.0, 7.5, 1.2, 0.9}};
    for (const Means& f : cases) {
        SCOPED_TRACE(std::to_string(f.ns) + " " + std::to_string(f.np));
        Subjobs subjobs({3});
        leg4_test::subjob_status() = jobs::leg_next;
        set_driver_trajectory(f);
        auto& l4 = rec.leg4;
        l4.ileg4 = 3;
        rec.leg.istep = 2;
        l4.spare1.fill(9.0);
        l4.dsig.fill(9.0);
        l4.dsiglab.fill(9.0);
        int nestep = 1, status = 0;
        jobs::leg4_s(nestep, status);

        EXPECT_EQ(status, jobs::leg_next) << "the sub-job's status";
        EXPECT_EQ(leg4_test::calls(), (std::vector<SubjobCall> {{3, 1, 2, 0}}));
        const int n0 = rec.tot.irangen, m0 = rec.tot.irangep;
        ASSERT_GT(n0, 0);
        ASSERT_GT(m0, 0);
        double sum_pnz = 0.0, sum_n = 0.0, sum_z = 0.0;
        for (int n = l4.nmin4 + n0; n <= l4.nmax4 + n0; ++n) sum_n += rec.nzdis.P0n(n);
        for (int m = l4.zmin4 + m0; m <= l4.zmax4 + m0; ++m) sum_z += rec.nzdis.P0z(m);
        for (int m = 1; m <= model::n_slots; ++m) {
            for (int n = 1; n <= model::n_slots; ++n) {
                const bool inside = n >= l4.nmin4 + n0 && n <= l4.nmax4 + n0 && m >= l4.zmin4 + m0 && m <= l4.zmax4 + m0;
                if (!inside) {
                    ASSERT_EQ(l4.pnz(n, m), 0.0) << n << " " << m;
                }
                sum_pnz += l4.pnz(n, m);
                ASSERT_EQ(l4.dsig(n, m), l4.pnz(n, m) * 3.7);
                ASSERT_EQ(l4.dsiglab(n, m), l4.pnz(n, m) * 4.1);
            }
        }
        EXPECT_NEAR(sum_pnz + rec.ex.pel, sum_n * sum_z, 1e-13);
        EXPECT_EQ(l4.pnz(n0, m0), rec.nzdis.P0n(n0) * rec.nzdis.P0z(m0) - rec.ex.pel);
        for (int k = 1; k <= model::n_slots; ++k) EXPECT_EQ(l4.spare1(k), 0.0);
    }
}

TEST_F(Driver, FailedDistributionsEndTheJobBeforeThePartitions)
{
    Subjobs subjobs({3});
    set_driver_trajectory({400.0, 400.0, 0.2, 0.2});
    rec.leg4.ileg4 = 3;
    rec.leg.istep = 2;
    rec.leg4.pnz.fill(9.0);
    int nestep = 1, status = 0;
    jobs::leg4_s(nestep, status);
    EXPECT_EQ(status, jobs::leg_fatal);
    EXPECT_EQ(rec.leg4.pnz(1, 1), 9.0);
    EXPECT_TRUE(leg4_test::calls().empty());
    EXPECT_EQ(file("FOR065.DAT"), "") << "no trace record";
}

TEST_F(Driver, WithoutASubjobOfTheRunEveryEnergyEndsAtItsFirstTrajectory)
{
    // The menu of the run was abandoned: ileg4 stays 0.
    Subjobs subjobs({1, 2, 3, 4, 5});
    set_driver_trajectory({0.8, 1.3, 0.4, 0.25});
    rec.leg.istep = 1;
    int nestep = 2, status = 0;
    jobs::leg4_s(nestep, status);
    EXPECT_EQ(status, jobs::leg_energy_done);
    EXPECT_TRUE(leg4_test::calls().empty());
    EXPECT_EQ(count(file("FOR065.DAT"), "\n"), 1) << "the trace goes on";
}

TEST_F(Driver, AbandonedMenuFinishesTheEnergyWhateverTheDistributionsSaid)
{
    // Without any transfer the (0,0) partition holds only no-transfer
    // events: nzdistri_s warns (status 2), the driver goes on.  The last
    // run's choice does not survive the abandon.
    Subjobs subjobs({2});
    set_driver_trajectory({0.0, 0.0, 0.0, 0.0});
    rec.capt.runmode = "inter";
    rec.capt.iread = model::unit_input;
    rec.leg4.ileg4 = 2;
    rec.leg.istep = 1;
    rt::set_stdin_text("a\nb\nc\nd\ne\nf\n");
    int nestep = 1, status = 0;
    jobs::leg4_s(nestep, status);
    EXPECT_EQ(status, jobs::leg_energy_done);
    EXPECT_EQ(count(terminal_, "  eavdist00 can not be calculated\n"), 1);
    EXPECT_EQ(count(terminal_, "  you must provide a number\n"), 6);
    EXPECT_EQ(rec.leg4.ileg4, 0);
    EXPECT_TRUE(leg4_test::calls().empty());
    nestep = 2;
    status = 0;
    jobs::leg4_s(nestep, status);
    EXPECT_EQ(status, jobs::leg_energy_done);
    EXPECT_TRUE(leg4_test::calls().empty()) << "no sub-job for the rest of the run";
}

TEST_F(Driver, SubjobStatusIsReturnedUnchanged)
{
    for (int st : {jobs::leg_fatal, jobs::leg_energy_done, jobs::leg_next}) {
        Subjobs subjobs({5});
        leg4_test::subjob_status() = st;
        set_driver_trajectory({0.8, 1.3, 0.4, 0.25});
        rec.leg4.ileg4 = 5;
        rec.leg.istep = 7;
        int nestep = 3, status = 0;
        jobs::leg4_s(nestep, status);
        EXPECT_EQ(status, st);
        EXPECT_EQ(leg4_test::calls(), (std::vector<SubjobCall> {{5, 3, 7, 0}}));
    }
}

// ---- the (0,0) partition on a synthetic nzdis ---------------------------------

// One kind of event of the (0,0) partition: probability, excitation energy
// of the ejectile and of the recoil [MeV].
struct Event {
    double w, ea, eA;
};

// The events of a (0,0) partition of probability p00 with no-transfer
// probability p0tr and probabilities p0ina, p0inaa that projectile and
// target stay unexcited: elastic events at E = 0, one or both fragments
// excited without transfer, and net-zero transfers.
std::vector<Event> events(double p00, double p0tr, double p0ina, double p0inaa)
{
    const double target_only = p0tr * p0ina * (1 - p0inaa);
    const double projectile_only = p0tr * (1 - p0ina) * p0inaa;
    const double transfer = p00 - p0tr;
    return {{p0tr * p0ina * p0inaa, 0.0, 0.0},
            {target_only / 2, 0.0, 1.5},
            {target_only / 2, 0.0, 4.0},
            {projectile_only / 2, 2.0, 0.0},
            {projectile_only / 2, 6.0, 0.0},
            {p0tr * (1 - p0ina) * (1 - p0inaa), 3.0, 2.5},
            {0.3 * transfer, 8.0, 5.0},
            {0.7 * transfer, 12.0, 9.5}};
}

// Mean and variance of an energy over the events that `keep` selects.
template <class Energy, class Keep>
std::pair<double, double> moments(const std::vector<Event>& ev, Energy energy, Keep keep)
{
    double w = 0, s1 = 0, s2 = 0;
    for (const Event& e : ev) {
        if (!keep(e)) continue;
        w += e.w;
        s1 += e.w * energy(e);
        s2 += e.w * energy(e) * energy(e);
    }
    return {s1 / w, s2 / w - (s1 / w) * (s1 / w)};
}

// The records of a (0,0) partition whose events are `ev`: P0n(0) P0z(0) =
// p00 and the moments over all its events split into the transfer part of
// `nzdis` and the inelastic part of `inel`.
void set_partition00(const std::vector<Event>& ev, double p00, double p0tr, double p0ina, double p0inaa)
{
    auto& nz = rec.nzdis;
    auto& in = rec.inel;
    rec.vdr.accur = 1e-4;
    rec.tot.irangen = 12;
    rec.tot.irangep = 31;
    rec.leg4.nmin4 = rec.leg4.nmax4 = rec.leg4.zmin4 = rec.leg4.zmax4 = 0;
    nz.P0n(12) = p00 / 0.8;
    nz.P0z(31) = 0.8;
    rec.ex.p0tr = p0tr;
    rec.ex.pel = ev.front().w;
    in.p0ina = p0ina;
    in.p0inaa = p0inaa;
    const auto all = [](const Event&) { return true; };
    const auto [e_tot, v_tot] = moments(ev, [](const Event& e) { return e.ea + e.eA; }, all);
    const auto [e_a, v_a] = moments(ev, [](const Event& e) { return e.ea; }, all);
    const auto [e_A, v_A] = moments(ev, [](const Event& e) { return e.eA; }, all);
    const double d = 0.4 * e_tot;
    nz.eavdist(12, 31) = d;
    in.eavina = e_a - d / 2;
    in.eavinaa = e_A - d / 2;
    const double c = 0.1 * std::min(v_a, v_A);
    nz.wid2eadist(12, 31) = c;
    in.wid2ina = v_a - c;
    in.wid2inaa = v_A - c;
    nz.wid2edist(12, 31) = v_tot - in.wid2ina - in.wid2inaa;
}

TEST_F(Driver, NoTransferMomentsAreThoseOfTheEventsOutsideTheGroundState)
{
    struct Case {
        double p00, p0tr, p0ina, p0inaa;
    } cases[] = {{0.6, 0.4, 0.7, 0.5}, {0.9, 0.85, 0.95, 0.9}, {0.3, 0.05, 0.2, 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p00);
        const std::vector<Event> ev = events(c.p00, c.p0tr, c.p0ina, c.p0inaa);
        set_partition00(ev, c.p00, c.p0tr, c.p0ina, c.p0inaa);
        jobs::leg4_partitions();
        jobs::leg4_moments00();
        const auto both = moments(ev, [](const Event& e) { return e.ea + e.eA; },
                                  [](const Event& e) { return e.ea + e.eA > 0; });
        const auto ejectile = moments(ev, [](const Event& e) { return e.ea; }, [&](const Event& e) {
            return !(e.ea == 0 && (&e - ev.data()) < 3); // the ejectile's ground state without transfer
        });
        const auto recoil = moments(ev, [](const Event& e) { return e.eA; }, [&](const Event& e) {
            const auto k = &e - ev.data();
            return !(k == 0 || k == 3 || k == 4); // the recoil's ground state without transfer
        });
        EXPECT_NEAR(rec.nztdis.eav00, both.first, 1e-12 * both.first);
        EXPECT_NEAR(rec.nztdis.wid200, both.second, 1e-11 * both.second);
        EXPECT_NEAR(rec.inel.eava00, ejectile.first, 1e-12 * ejectile.first);
        EXPECT_NEAR(rec.inel.wid2a00, ejectile.second, 1e-11 * ejectile.second);
        EXPECT_NEAR(rec.inel.eavaa00, recoil.first, 1e-12 * recoil.first);
        EXPECT_NEAR(rec.inel.wid2aa00, recoil.second, 1e-11 * recoil.second);
        EXPECT_EQ(terminal_, "");
    }
}

TEST_F(Driver, NoTransferEdgeCases)
{
    // P00 = 0.4; E = 6 + 1 + 2 MeV for both fragments, 3 + 1 and 3 + 2 MeV
    // for each.  The factor P00/p is used as it comes: just above its
    // threshold it is huge and the variance of both fragments negative.
    const double acc2 = 1e-8; // the accuracy squared
    struct Case {
        const char* what;
        double pel, p0tr_p0ina, p0tr_p0inaa; // probabilities
        double wid2edist, wid2eadist;         // [MeV^2]
        bool pnz00_zero, ejectile_zero, recoil_zero, wid200_negative;
        const char* warnings;
    } cases[] = {
        {"normal", 0.1, 0.3, 0.2, 40.0, 60.0, false, false, false, false, ""},
        {"elastic within acc^2 of P00", 0.4 - acc2 / 2, 0.3, 0.2, 40.0, 60.0, true, false, false, false, ""},
        {"elastic just outside acc^2 of P00", 0.4 - 2 * acc2, 0.3, 0.2, 40.0, 60.0, false, false, false, true,
         "  Warning: wid200.lt.0\n"},
        {"ejectile above acc^2, recoil below its tenth", 0.1, 0.4 - 2 * acc2, 0.4 - acc2 / 20, 40.0, 60.0, false,
         false, true, false, "  Warning: wid2a00.lt.0\n"},
        {"ejectile below acc^2", 0.1, 0.4 - acc2 / 2, 0.2, 40.0, 60.0, false, true, false, false, ""},
        {"negative variances", 0.1, 0.3, 0.2, -50.0, -50.0, false, false, false, true,
         "  Warning: wid200.lt.0\n  Warning: wid2a00.lt.0\n  Warning: wid2aa00.lt.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model::reset_records();
        terminal_.clear();
        rec.vdr.accur = 1e-4;
        rec.tot.irangen = 3;
        rec.tot.irangep = 4;
        auto& l4 = rec.leg4;
        l4.nmin4 = -1, l4.nmax4 = 1, l4.zmin4 = -1, l4.zmax4 = 0;
        rec.nzdis.P0n(3) = 0.5;
        rec.nzdis.P0z(4) = 0.8;
        rec.nzdis.eavdist(3, 4) = 6.0;
        rec.nzdis.wid2edist(3, 4) = c.wid2edist;
        rec.nzdis.wid2eadist(3, 4) = c.wid2eadist;
        rec.ex.pel = c.pel;
        rec.ex.p0tr = 0.5;
        rec.inel.p0ina = c.p0tr_p0ina / 0.5;
        rec.inel.p0inaa = c.p0tr_p0inaa / 0.5;
        rec.inel.eavina = 1.0;
        rec.inel.eavinaa = 2.0;
        rec.leg.dsigcl = 5.0;
        jobs::leg4_partitions();
        jobs::leg4_moments00();
        jobs::leg4_cross_sections();
        EXPECT_EQ(l4.pnz(3, 4) == 0.0, c.pnz00_zero);
        EXPECT_EQ(l4.dsig(3, 4), 5.0 * l4.pnz(3, 4));
        EXPECT_EQ(rec.nztdis.eav00 == 0.0, c.pnz00_zero);
        EXPECT_EQ(rec.nztdis.wid200 == 0.0, c.pnz00_zero);
        EXPECT_EQ(rec.nztdis.wid200 < 0.0, c.wid200_negative) << "kept as computed, with its warning";
        EXPECT_EQ(rec.inel.eava00 == 0.0, c.ejectile_zero);
        EXPECT_EQ(rec.inel.eavaa00 == 0.0, c.recoil_zero);
        if (c.ejectile_zero) {
            EXPECT_EQ(rec.inel.wid2a00, 0.0);
        }
        if (c.recoil_zero) {
            EXPECT_EQ(rec.inel.wid2aa00, 0.0);
        }
        EXPECT_GE(rec.inel.wid2a00, 0.0) << "a single fragment's variance is never negative";
        EXPECT_GE(rec.inel.wid2aa00, 0.0);
        EXPECT_EQ(terminal_, c.warnings);
    }
}

TEST_F(Driver, TracesHoldTheFirstNineNetTransfersOrLAlone)
{
    rec.tot.irangen = 10;
    rec.tot.irangep = 20;
    const double p0n[] = {0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002, 0.0001, 0.00005};
    for (int k = 0; k < 13; ++k) rec.nzdis.P0n(10 + k) = p0n[k];
    const double p0z[] = {0.6, 0.3, 0.07, 0.004};
    for (int k = 0; k < 4; ++k) rec.nzdis.P0z(20 - k) = p0z[k];
    auto& l4 = rec.leg4;
    rec.leg.al = 12.5;
    l4.nmax4 = 12;
    l4.zmin4 = -3;
    jobs::leg4_traces();
    rec.leg.al = 14.5;
    l4.nmax4 = -1;
    l4.zmin4 = 1;
    jobs::leg4_traces();
    EXPECT_EQ(file("FOR065.DAT"), "  12.5  5.000E-01  2.000E-01  1.000E-01  5.000E-02  2.000E-02  1.000E-02  5.000E-03"
                                  "  2.000E-03  1.000E-03\n"
                                  "  14.5\n");
    EXPECT_EQ(file("FOR066.DAT"), "  12.5  6.000E-01  3.000E-01  7.000E-02  4.000E-03\n"
                                  "  14.5\n");
}

} // namespace
