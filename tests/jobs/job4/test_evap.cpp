// The neutron evaporation cascade: the regimes of the number of bins a
// neutron takes (table of separation energies, down to huge and negative
// ones), the ladder of a fragment chain with one separation energy, where
// k neutrons leave exactly the flux whose excitation energy lies in
// [k j delex, (k + 1) j delex), with flux and energy (excitation plus the
// neutrons' share) conserved, the recoil direction, the lines of missing
// masses and the check sum.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "jobs/job4/evap.hpp"
#include "leg4_support.hpp"
#include "model/records.hpp"
#include "support/count.hpp"

namespace {

using jobs::EnergyBins;
using jobs::PartitionArray;
using model::rec;
using test_support::count;

constexpr int bins = jobs::n_energy_bins;
constexpr int n0 = 35; // slot origins of the fixture
constexpr int m0 = 10;

// Partition arrays of the fixture, on the heap (the bins are 2 MB).
struct Tables {
    std::unique_ptr<jobs::FragmentMasses> masses = std::make_unique<jobs::FragmentMasses>();
    std::unique_ptr<PartitionArray> pnzevap = std::make_unique<PartitionArray>();
    std::unique_ptr<EnergyBins> evapdis = std::make_unique<EnergyBins>();

    double& bin(int dn, int dz, int k) { return (*evapdis)(dn + n0, dz + m0, k); }
    double p(int dn, int dz) const { return (*pnzevap)(dn + n0, dz + m0); }

    // Exact masses (minus binding) of one fragment's chain over dN =
    // lo..hi at charge dz with the separation energy sn between
    // neighbours: ejectiles lose a neutron toward lower dN, recoils toward
    // higher dN.
    void chain(bool recoil, int dz, int lo, int hi, double sn)
    {
        PartitionArray& exact = recoil ? masses->recoil.exact : masses->ejectile.exact;
        for (int dn = lo; dn <= hi; ++dn) exact(dn + n0, dz + m0) = -1000.0 + (recoil ? dn : -dn) * sn;
    }

    // The cascade of fragment 1 (ejectiles) or 2 (recoils).
    int run(int fragment, int nmin4, int nmax4, int zmin4, int zmax4, double delex)
    {
        int status = jobs::evap_ok;
        jobs::evap_s(*masses, jobs::fragment_of(fragment).value(), {n0, m0, {nmin4, nmax4, zmin4, zmax4}}, *pnzevap,
                     delex, *evapdis, status);
        return status;
    }
};

class Evaporation : public leg4_test::ScratchJob {
protected:
    void SetUp() override
    {
        ScratchJob::SetUp();
        rec.iza = {28, 58, 82, 208};
        rec.vdr.accur = 1e-4;
        rec.ex.p0tr = 0.0; // the check sum counts the fragments alone
    }
};

// A parent of probability 1 spread unevenly over its bins (bin k weighs
// k^2, so that every shift shows).
void fill_parent(Tables& t, int dn, int dz, double delex)
{
    double sum = 0.0;
    for (int k = 1; k <= bins; ++k) sum += double(k) * k;
    for (int k = 1; k <= bins; ++k) t.bin(dn, dz, k) = double(k) * k / (sum * delex);
}

TEST_F(Evaporation, TheSeparationEnergyChoosesHowFarTheBinsMove)
{
    constexpr double delex = 0.5;
    constexpr double huge = std::numeric_limits<double>::max();
    struct Case {
        double sn;  // [delex]
        int j;      // bins a neutron takes
    };
    const Case cases[] = {
        {10.0, 11},  {0.5, 1},     {0.0, 1},        {-0.5, 0},        {-1.5, 0},  {-2.5, -1},
        {-7.2, -6},  {99.5, 100},  {100.0, 101},    {huge, 101},      {-99.0, -98}, {-101.5, -100},
        {-huge, -101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Sn = " + std::to_string(c.sn) + " delex");
        const int j = jobs::evaporation_shift(c.sn * delex, delex);
        if (std::fabs(c.sn) < 1e300) {
            EXPECT_EQ(j, c.j);
        } else {
            EXPECT_EQ(j > bins, c.j > bins);
            EXPECT_EQ(j <= -bins, c.j <= -bins);
        }
        Tables t;
        t.chain(false, 0, -1, 0, c.sn * delex);
        fill_parent(t, 0, 0, delex);
        double before[bins + 1] {};
        for (int k = 1; k <= bins; ++k) before[k] = t.bin(0, 0, k);
        const int status = t.run(1, 0, 0, 0, 0, delex);

        // The daughter's bin k holds the parent's bin k + j, where both exist.
        double kept = 0.0, moved = 0.0;
        for (int k = 1; k <= bins; ++k) {
            const bool moves = j > -bins && j < bins && k + j >= 1 && k + j <= bins;
            const double expected = moves ? before[k + j] : 0.0;
            ASSERT_DOUBLE_EQ(t.bin(-1, 0, k), expected) << k;
            moved += expected;
            if (j >= 0 && (k <= j || j >= bins)) kept += before[k];
        }
        EXPECT_NEAR(t.p(0, 0), kept * delex, 1e-14);
        EXPECT_NEAR(t.p(-1, 0), moved * delex, 1e-14);
        // Flux is lost only where the daughter is left hotter than the parent.
        const bool lost = j < 0;
        EXPECT_EQ(status, lost ? jobs::evap_warning : jobs::evap_ok);
        EXPECT_EQ(count(terminal_, " Warning: pnzevaptot = "), lost ? 1 : 0);
        terminal_.clear();
    }
}

TEST_F(Evaporation, KNeutronsCarryTheFluxOfTheKthBandOfExcitation)
{
    // One charge, a chain of 34 ejectiles from dN = 3 down to -30 (and -31,
    // which only receives) with Sn = 2.5 delex: a neutron takes j = 3 bins.
    constexpr double delex = 0.4;
    constexpr int top = 3, nmin4 = -30, j = 3;
    Tables t;
    t.chain(false, 1, nmin4 - 1, top, 2.5 * delex);
    fill_parent(t, top, 1, delex);
    double energy_before = 0.0;
    double band[bins] {}; // flux of the parent that k neutrons should carry off
    for (int b = 1; b <= bins; ++b) {
        energy_before += (b - 1) * delex * t.bin(top, 1, b) * delex;
        band[(b - 1) / j] += t.bin(top, 1, b) * delex;
    }
    EXPECT_EQ(t.run(1, nmin4, top, 1, 1, delex), jobs::evap_ok);

    double flux = 0.0, energy_after = 0.0;
    for (int dn = nmin4 - 1; dn <= top; ++dn) {
        const int k = top - dn; // neutrons emitted
        SCOPED_TRACE("dN = " + std::to_string(dn));
        EXPECT_NEAR(t.p(dn, 1), band[k], 1e-15);
        flux += t.p(dn, 1);
        for (int b = 1; b <= bins; ++b) energy_after += ((b - 1) + k * j) * delex * t.bin(dn, 1, b) * delex;
    }
    EXPECT_NEAR(flux, 1.0, 1e-13);
    EXPECT_NEAR(energy_after, energy_before, 1e-12);
    EXPECT_EQ(t.p(nmin4 - 1, 1), 0.0) << "the top bin reaches dN = -30 only";
    EXPECT_EQ(count(terminal_, " pnzevapt = "), 1);
    EXPECT_EQ(count(terminal_, " for Z = "), 1);
    EXPECT_EQ(terminal_.substr(terminal_.size() - 3), "29\n");
}

TEST_F(Evaporation, RecoilsLoseNeutronsTowardHigherDnWithoutTraceLines)
{
    constexpr double delex = 1.0;
    Tables t;
    double before[2][bins + 1] {};
    // Recoils of dZ = -1 and 0, dN = -2..0; Sn = 4.2 delex (j = 5).
    for (int dz = -1; dz <= 0; ++dz) {
        t.chain(true, dz, -2, 1, 4.2 * delex);
        fill_parent(t, -2, dz, delex);
        for (int k = 1; k <= bins; ++k) before[dz + 1][k] = t.bin(-2, dz, k) /= 2.0;
    }
    EXPECT_EQ(t.run(2, -2, 0, -1, 0, delex), jobs::evap_ok);
    for (int dz = -1; dz <= 0; ++dz) {
        double band[4] {};
        for (int b = 1; b <= bins; ++b) band[std::min((b - 1) / 5, 3)] += before[dz + 1][b] * delex;
        double total = 0.0;
        for (int dn = -2; dn <= 1; ++dn) {
            EXPECT_NEAR(t.p(dn, dz), band[dn + 2], 1e-15) << dn;
            total += t.p(dn, dz);
        }
        EXPECT_NEAR(total, 0.5, 1e-13);
        EXPECT_GT(t.p(1, dz), 0.0) << "dN = nmax4 + 1 received the fourth neutron";
        EXPECT_EQ(t.p(-3, dz), 0.0);
    }
    EXPECT_EQ(count(terminal_, " pnzevapt = "), 0);
}

TEST_F(Evaporation, MissingExactMassesAreNamedAndTheApproximateOnesUsed)
{
    constexpr double delex = 1.0;
    Tables t;
    // Ejectile (dN, dZ) = (0, 0) is 58Ni (N = 30, Z = 28), missing; its
    // daughter 57Ni is known.  The approximate tables give Sn = 0.5 (j = 1).
    t.masses->ejectile.exact(-1 + n0, m0) = -480.0;
    t.masses->ejectile.approx(n0, m0) = -500.0;
    t.masses->ejectile.approx(-1 + n0, m0) = -499.5;
    fill_parent(t, 0, 0, delex);
    const double bin1 = t.bin(0, 0, 1);
    t.run(1, 0, 0, 0, 0, delex);
    EXPECT_EQ(count(terminal_, " Exact mass not available for N =  30 Z =  28\n"), 1);
    EXPECT_EQ(count(terminal_, "Exact mass not available"), 1);
    EXPECT_DOUBLE_EQ(t.p(0, 0), bin1 * delex);

    // A recoil missing both: 208Pb (N = 126) and 207Pb.
    terminal_.clear();
    Tables r;
    fill_parent(r, 0, 0, delex);
    r.run(2, 0, 0, 0, 0, delex);
    EXPECT_EQ(count(terminal_, " Exact mass not available for N = 126 Z =  82\n"
                               " Exact mass not available for N = 125 Z =  82\n"),
              1);
}

TEST_F(Evaporation, CheckSumCountsTheUnexcitedNoTransferShare)
{
    // The fragments hold 0.9; the ejectile leaves unexcited without
    // transfer with p0tr p0ina = 0.1, the recoil with p0tr p0inaa = 0.05.
    constexpr double delex = 1.0;
    rec.ex.p0tr = 0.5;
    rec.inel.p0ina = 0.2;
    rec.inel.p0inaa = 0.1;
    for (int fragment : {1, 2}) {
        Tables t;
        t.chain(fragment == 2, 0, -1, 1, 50.0);
        fill_parent(t, 0, 0, delex);
        for (int k = 1; k <= bins; ++k) t.bin(0, 0, k) *= 0.9;
        terminal_.clear();
        EXPECT_EQ(t.run(fragment, 0, 0, 0, 0, delex), fragment == 1 ? jobs::evap_ok : jobs::evap_warning);
        EXPECT_EQ(count(terminal_, " Warning: pnzevaptot = "), fragment == 1 ? 0 : 1);
    }
}

} // namespace
