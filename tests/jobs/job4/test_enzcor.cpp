// Mass correction of a trajectory's partitions: nothing moves when exact and
// approximate masses agree, the lost flux of a corner splits by the
// neighbours' survival, a row partition below the threshold moves whole,
// flux is conserved, the bins hold the part of the law the mass difference
// leaves, renormalised to the corrected probability (closed form of an
// exponential law), a bin width of 0 falls back for one trajectory only, and
// no bins of an earlier trajectory stay behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "jobs/job4/enzcor.hpp"
#include "jobs/job4/evap.hpp"
#include "jobs/job4/fragments.hpp"
#include "jobs/job4/fragment.hpp"
#include "leg4_support.hpp"
#include "model/records.hpp"
#include "physics/gammalaw.hpp"
#include "support/count.hpp"

namespace {

using jobs::EnergyBins;
using jobs::PartitionArray;
using model::rec;

constexpr int ejectile = jobs::fragment_number(jobs::Fragment::ejectile);
constexpr int recoil = jobs::fragment_number(jobs::Fragment::recoil);
constexpr int n0 = 20, m0 = 25; // slot origins of the tests

// The mass chain's arguments cannot be swapped: the fragment is no number,
// one fragment's tables are not both fragments', the ranges are one object.
static_assert(!std::is_convertible_v<int, jobs::Fragment>);
static_assert(!std::is_convertible_v<const jobs::MassTables&, const jobs::FragmentMasses&>);
static_assert(!std::is_invocable_v<decltype(&jobs::enzcor_s), const jobs::FragmentMasses&, int,
                                   const model::PartitionWindow&, PartitionArray&, double&, EnergyBins&, int&>);
constexpr double acc = 1e-4;

class Enzcor : public leg4_test::ScratchJob {
protected:
    void SetUp() override
    {
        ScratchJob::SetUp();
        rec.vdr.accur = acc;
        rec.nzdis = {};
        rec.inel = {};
        rec.ex = {};
    }
    void set_range(int nmin, int nmax, int zmin, int zmax)
    {
        nmin4 = nmin, nmax4 = nmax, zmin4 = zmin, zmax4 = zmax;
    }
    // Every partition's fragments excited alike: transfer energy loss
    // 2 e_half (half to each fragment) with variance v_frag per fragment.
    void excite(double e_half, double v_frag)
    {
        for (int m = zmin4; m <= zmax4; ++m)
            for (int n = nmin4; n <= nmax4; ++n) {
                rec.nzdis.eavdist(n + n0, m + m0) = 2 * e_half;
                rec.nzdis.wid2eadist(n + n0, m + m0) = v_frag;
            }
        rec.inel.eava00 = rec.inel.eavaa00 = e_half;
        rec.inel.wid2a00 = rec.inel.wid2aa00 = v_frag;
    }
    // The ejectile's exact mass d above its approximate one at (dn, dz).
    void mass_difference(int dn, int dz, double d) { amass(dn + n0, dz + m0) = amassapp(dn + n0, dz + m0) + d; }
    // The correction for fragment 1 (ejectiles) or 2 (recoils).
    int call(int fragment)
    {
        int status = jobs::enzcor_ok;
        jobs::enzcor_s(masses, jobs::fragment_of(fragment).value(), {n0, m0, {nmin4, nmax4, zmin4, zmax4}}, pnzcor,
                       delex, evapdis, status);
        return status;
    }
    double p(int dn, int dz) const { return pnzcor(dn + n0, dz + m0); }
    double bin(int dn, int dz, int k) const { return evapdis(dn + n0, dz + m0, k); }
    double& P0n(int dn) { return rec.nzdis.P0n(dn + n0); }
    double& P0z(int dz) { return rec.nzdis.P0z(dz + m0); }

    jobs::FragmentMasses masses {};
    PartitionArray& amass = masses.ejectile.exact;
    PartitionArray& amassapp = masses.ejectile.approx;
    PartitionArray& aamass = masses.recoil.exact;
    PartitionArray& aamassapp = masses.recoil.approx;
    PartitionArray pnzcor {};
    double delex {0.0};
    EnergyBins evapdis {};
    int nmin4 {0}, nmax4 {0}, zmin4 {0}, zmax4 {0};
};

// The ejectile's mass difference d whose survival prob_s(mean, var, d) is s.
double difference_for_survival(double mean, double var, double s)
{
    double lo = 0.0, hi = mean + 40 * std::sqrt(var);
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        double q = 0.0;
        int status = 0;
        physics::prob_s(mean, var, mid, q, status);
        (q > s ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

TEST_F(Enzcor, NothingMovesWhenExactAndApproximateMassesAgree)
{
    // 3 x 3 partitions of probability 0.2, 0.6, 0.2 each way; the ejectile
    // (recoil) of (0,0) is in its ground state with probability 0.3 (0.25).
    set_range(-1, 1, -1, 1);
    for (int d = -1; d <= 1; ++d) P0n(d) = P0z(d) = d == 0 ? 0.6 : 0.2;
    rec.ex.pela = 0.3;
    rec.ex.pelaa = 0.25;
    excite(10.0, 4.0);
    for (int fragment : {ejectile, recoil}) {
        SCOPED_TRACE(fragment);
        delex = 0.0;
        terminal_.clear();
        EXPECT_EQ(call(fragment), jobs::enzcor_ok) << terminal_;
        const double pe = fragment == ejectile ? 0.3 : 0.25;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dn = -1; dn <= 1; ++dn)
                EXPECT_DOUBLE_EQ(p(dn, dz), P0n(dn) * P0z(dz) - (dn == 0 && dz == 0 ? pe : 0.0)) << dn << " " << dz;
        // Twice the mean plus three standard deviations in 100 bins.
        EXPECT_DOUBLE_EQ(delex, 2 * (10.0 + 3 * 2.0) / 100);
        EXPECT_EQ(terminal_, "");
    }
}

TEST_F(Enzcor, LostFluxOfACornerSplitsByTheNeighboursSurvival)
{
    // Corner (-1,-1) with survival 0.3, its neighbour (0,-1) in dN 0.9 and
    // (-1,0) in dZ 0.6 (the recoil's masses agree, so survival is 2a/(1 + a)
    // with a the ejectile's); (0,0) keeps what it receives.  70 % of the
    // corner moves inward, split 0.6 : 0.4, and the neighbours then move
    // their own losses on to (0,0).
    set_range(-1, 0, -1, 0);
    P0n(-1) = P0z(-1) = 0.3;
    P0n(0) = P0z(0) = 0.7;
    rec.ex.pela = 0.2;
    const double mean = 6.0, var = 9.0;
    excite(mean, var);
    const auto d_for = [&](double ppc) { return difference_for_survival(mean, var, ppc / (2 - ppc)); };
    mass_difference(-1, -1, d_for(0.3));
    mass_difference(0, -1, d_for(0.9));
    mass_difference(-1, 0, d_for(0.6));
    call(ejectile);
    const double corner = 0.09, side = 0.21, origin = 0.49 - 0.2;
    constexpr double tol = 1e-9;
    EXPECT_NEAR(p(-1, -1), 0.3 * corner, tol);
    EXPECT_NEAR(p(0, -1), 0.9 * (side + 0.7 * corner * 0.6), tol);
    EXPECT_NEAR(p(-1, 0), 0.6 * (side + 0.7 * corner * 0.4), tol);
    EXPECT_NEAR(p(0, 0), origin + 0.1 * (side + 0.7 * corner * 0.6) + 0.4 * (side + 0.7 * corner * 0.4), tol);
    // No partition lost flux to two neighbours of survival 0: the corrected
    // probabilities and the ground state hold it all.
    EXPECT_NEAR(p(-1, -1) + p(0, -1) + p(-1, 0) + p(0, 0) + rec.ex.pela, 1.0, tol);
}

TEST_F(Enzcor, FluxIsConservedOverAWideRangeOfMassDifferences)
{
    // 5 x 5 partitions, mass differences of either sign and up to many widths
    // (survival from 1 down to near 0, never exactly 0 as no fragment is
    // missing): every lost part reaches (0,0) in the end.
    set_range(-2, 2, -2, 2);
    const double pn[] = {0.05, 0.2, 0.5, 0.2, 0.05}, pz[] = {0.1, 0.2, 0.4, 0.2, 0.1};
    for (int d = -2; d <= 2; ++d) {
        P0n(d) = pn[d + 2];
        P0z(d) = pz[d + 2];
    }
    rec.ex.pela = 0.1;
    excite(5.0, 6.0);
    for (int dz = -2; dz <= 2; ++dz)
        for (int dn = -2; dn <= 2; ++dn) {
            mass_difference(dn, dz, 3.0 * dn - 2.5 * dz + 1.5 * dn * dz);
            aamass(dn + n0, dz + m0) = aamassapp(dn + n0, dz + m0) + 0.5 * (dz - dn);
        }
    call(ejectile);
    double sum = rec.ex.pela;
    for (int dz = -2; dz <= 2; ++dz)
        for (int dn = -2; dn <= 2; ++dn) {
            EXPECT_GE(p(dn, dz), 0.0);
            sum += p(dn, dz);
        }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_LT(p(2, 2), 0.5 * 0.05 * 0.1) << "the outer corner, 7 MeV above its approximate mass, loses flux";
}

TEST_F(Enzcor, RowPartitionBelowTheThresholdMovesInwardWhole)
{
    // (-1,0) lies below pc = 10 acc: it keeps the survival last stored for it
    // (none in a fresh job, 0) and hands all of its probability to (0,0).
    set_range(-1, 0, 0, 0);
    P0z(0) = 1.0;
    P0n(-1) = 5e-4;
    P0n(0) = 1.0 - 5e-4;
    rec.ex.pela = 0.4;
    excite(8.0, 4.0);
    call(ejectile);
    EXPECT_EQ(p(-1, 0), 0.0);
    EXPECT_NEAR(p(0, 0), 1.0 - 0.4, 1e-12);
}

TEST_F(Enzcor, BinsHoldTheKeptPartOfTheShiftedLawRenormalisedToTheCorrectedProbability)
{
    // The (0,0) partition alone (it keeps all of its flux), probability
    // p = 1 - 0.4; the ejectile's excitation an exponential law (gamma of
    // shape 1), mean 8 MeV; the bin width 0.5 MeV given.  The law has no
    // memory: E - d above d is again exponential with mean 8 MeV, whatever
    // d >= 0, so that every such partition holds the same bins, bin k the
    // mass in [(k - 1) w, k w) of an exponential from E* = 0 (closed form),
    // the last bin everything above 99 w.  Below its approximate mass
    // (d < 0) the fragment has at least -d.
    set_range(0, 0, 0, 0);
    P0n(0) = P0z(0) = 1.0;
    rec.ex.pela = 0.4;
    const double mean = 8.0, w = 0.5, pr = 0.6;
    excite(mean, mean * mean);
    // P(E* >= x) for E* = E - d above 0, E exponential of the mean.
    const auto kept_tail = [&](double d, double x) {
        const auto q = [&](double e) { return std::exp(-std::max(e, 0.0) / mean); };
        return q(d + x) / q(d);
    };
    struct Case {
        const char* what;
        double d; // exact minus approximate [MeV]
    };
    const Case cases[] = {
        {"d = 0", 0.0},
        {"0 < d < w", 0.3 * w},
        {"d = 2.5 widths", 2.5 * w},
        {"d of 200 widths, far in the tail", 200 * w},
        {"d = -1.5 widths: bins 1 and half of 2 empty", -1.5 * w},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delex = w;
        amass.fill(0.0);
        mass_difference(0, 0, c.d);
        call(ejectile);
        EXPECT_EQ(delex, w) << "a width once fixed stays";
        double sum = 0.0;
        for (int k = 1; k <= jobs::n_energy_bins; ++k) {
            const double upper = k < jobs::n_energy_bins ? kept_tail(c.d, k * w) : 0.0;
            const double want = pr * (kept_tail(c.d, (k - 1) * w) - upper) / w;
            ASSERT_NEAR(bin(0, 0, k), want, 1e-9 * pr / w) << "bin " << k;
            sum += bin(0, 0, k) * w;
        }
        EXPECT_NEAR(sum, pr, 1e-12) << "the bins carry the corrected probability";
    }
    // Beyond the range of doubles either way the regime still holds: all
    // at the threshold, or all in the open last bin.
    for (const double d : {1e300, -1e300}) {
        amass.fill(0.0);
        mass_difference(0, 0, d);
        call(ejectile);
        const int k = d > 0 ? 1 : jobs::n_energy_bins;
        EXPECT_DOUBLE_EQ(bin(0, 0, k), pr / w) << d;
    }
}

TEST_F(Enzcor, ZeroBinWidthFallsBackForOneTrajectoryOnly)
{
    // First trajectory of an energy: the only partition lies 8 MeV, its whole
    // mean excitation, above its approximate mass, so no corrected
    // excitation is positive, and no variance was remembered: the width
    // would be 0.  This trajectory bins with 0.1 MeV and says so; delex
    // stays 0.
    set_range(0, 0, 0, 0);
    P0n(0) = P0z(0) = 1.0;
    rec.ex.pela = 0.4;
    const double mean = 8.0, var = 4.0, pr = 0.6;
    excite(mean, var);
    mass_difference(0, 0, mean);
    delex = 0.0;
    call(ejectile);
    EXPECT_EQ(delex, 0.0);
    EXPECT_EQ(test_support::count(terminal_, "  Warning: bin width 0, 0.1 MeV used for this trajectory\n"), 1)
        << terminal_;
    const auto bin_sum = [&](double width) {
        double sum = 0.0;
        for (int k = 1; k <= jobs::n_energy_bins; ++k) sum += bin(0, 0, k) * width;
        return sum;
    };
    EXPECT_NEAR(bin_sum(0.1), pr, 1e-12);

    // The next trajectory, 0.05 MeV below its approximate mass, fixes the
    // width from its own corrected excitation.
    terminal_.clear();
    amass.fill(0.0);
    mass_difference(0, 0, -0.05);
    call(ejectile);
    EXPECT_DOUBLE_EQ(delex, 2 * (3 * 2.0 + mean + 0.05) / 100);
    EXPECT_EQ(test_support::count(terminal_, "bin width"), 0) << terminal_;
    EXPECT_NEAR(bin_sum(delex), pr, 1e-12);
}

TEST_F(Enzcor, ATrajectoryLeavesNoBinsOfTheTrajectoriesBefore)
{
    // A wide trajectory whose bins the evaporation cascade moves on (into
    // dN = -3 as well, the fragment beyond the range that only receives),
    // then a narrower one: its bins are those a fresh array gets, and every
    // other bin is 0 again, although the array clears only the slots
    // written since its last clear.
    set_range(-2, 1, -1, 1);
    for (int d = -2; d <= 1; ++d) P0n(d) = d == 0 ? 0.55 : 0.15;
    for (int d = -1; d <= 1; ++d) P0z(d) = d == 0 ? 0.6 : 0.2;
    rec.ex.pela = 0.2;
    excite(6.0, 9.0);
    mass_difference(-1, 0, 1.5);
    mass_difference(0, -1, -0.7);
    delex = 0.3;
    call(ejectile);
    const auto pnzevap = std::make_unique<PartitionArray>();
    int status = jobs::evap_ok;
    jobs::evap_s(masses, jobs::Fragment::ejectile, {n0, m0, {nmin4, nmax4, zmin4, zmax4}}, *pnzevap, delex, evapdis,
                 status);
    double received = 0.0;
    for (int k = 1; k <= jobs::n_energy_bins; ++k) received += bin(-3, 0, k);
    ASSERT_GT(received, 0.0) << "the cascade wrote beyond the range";

    set_range(0, 1, 0, 0);
    call(ejectile);
    const auto fresh = std::make_unique<EnergyBins>();
    const auto fresh_p = std::make_unique<PartitionArray>();
    double fresh_delex = delex;
    jobs::enzcor_s(masses, jobs::Fragment::ejectile, {n0, m0, {0, 1, 0, 0}}, *fresh_p, fresh_delex, *fresh, status);
    int differing = 0;
    for (int k = 1; k <= jobs::n_energy_bins; ++k)
        for (int m = jobs::partition_slots.lo; m <= jobs::partition_slots.hi; ++m)
            for (int n = jobs::partition_slots.lo; n <= jobs::partition_slots.hi; ++n)
                if (evapdis(n, m, k) != (*fresh)(n, m, k)) ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(bin(1, 0, 1) + bin(0, 0, 1), 0.0) << "the narrower trajectory has bins of its own";
}

// A run without a fragment (its question given up before any answer) or
// with a number that names none: the trajectory's mass correction refuses
// it and the job ends.
TEST_F(Enzcor, NoFragmentOfTheRunEndsTheJob)
{
    auto& l4 = rec.leg4;
    l4.set_ranges({0, 0, 0, 0});
    rec.tot.set_ranges({0, 0, 0, 0});
    rec.tot.irangen = n0;
    rec.tot.irangep = m0;
    const auto corrected = std::make_unique<jobs::CorrectedPartitions>();
    for (const std::optional<jobs::Fragment> ievap : {std::optional<jobs::Fragment>(), jobs::fragment_of(3)}) {
        terminal_.clear();
        EXPECT_EQ(jobs::corrected_trajectory(masses, *corrected, ievap), jobs::enzcor_failed);
        EXPECT_EQ(terminal_, "  wrong input in enzcor_s, ievap.ne.1 or 2\n");
    }
}

} // namespace
