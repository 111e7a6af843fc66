// Shared records: start values, reset, array layout and bounds checking.
#include "model/records.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <numbers>

namespace {

using model::rec;

// Fresh records for every test: the instance is process-wide.
class Records : public ::testing::Test {
protected:
    // Resetting before each test means values written by an earlier test can never make an
    // expectation here pass or fail.
    void SetUp() override { model::reset_records(); }
    // Resetting again on the way out leaves the process-wide records at their start values for
    // whatever runs next.
    void TearDown() override { model::reset_records(); }
};

// Scribble over members of every kind (scalar, integer, text, arrays) in
// records of all groups.
void write_everywhere()
{
    rec.vers.vers = "unix ";
    rec.velmora_files.massfile = "/data/massexp_2004.dat";
    rec.capt.iread = 5;
    rec.capt.runmode = "inter";
    rec.char_.namea = "16O";
    rec.vdr.vdr = 0.3;
    rec.vdr.accur = 1e-4;
    rec.ecm.ecm = 120.0;
    rec.iee.iee = 2;
    rec.head.head = "16O_208Pb_80";
    rec.leg1.dsigcapl(11) = 5.0;
    rec.tot.irangen = 26;
    // Multi-index writes land away from the first slot, so a reset that cleared only the start of
    // an array would be caught.
    rec.f0muin.f0muin(2, 3, 2, 5) = 1.5;
    rec.inel.inel = 2;
    rec.leg.istep = 300;
    rec.leg.rhoimp = 9.0;
    rec.constant.pi = std::numbers::pi;
    rec.scatangleloc.idimacc = 1;
    rec.mml.S_l = 0.2;
    rec.g_0.g0paa = 4.0;
    rec.cd.d23(1, 2, 1) = 7.0;
    rec.giantwid.gwsig(3) = 2.5;
    rec.probbar.bdens(481) = 0.1;
    rec.nzdis.wid2eadist(50, 50) = 3.0;
    rec.nzdis.wid2dist00 = -1.0;
    rec.nztdis.wid200 = 2.0;
}

TEST_F(Records, ResetRestoresZeroAndBlankAfterWrites)
{
    write_everywhere();
    // No other call comes between the writes and the reset, so each expectation below checks
    // reset_records alone.
    model::reset_records();

    // Text members come back as blanks of their full declared width, not as empty strings: a
    // five-character field reads as five spaces.
    EXPECT_EQ(rec.vers.vers.view(), "     ");
    // The expected width is taken from a default-constructed VelmoraFiles, so the check follows
    // whatever width massfile is declared with.
    EXPECT_EQ(rec.velmora_files.massfile.view(),
              std::string(model::VelmoraFiles {}.massfile.length, ' '));
    EXPECT_EQ(rec.capt.iread, 0);
    EXPECT_EQ(rec.capt.runmode.view(), "     ");
    EXPECT_EQ(rec.char_.namea.view(), "     ");
    EXPECT_EQ(rec.vdr.vdr, 0.0);
    EXPECT_EQ(rec.vdr.accur, 0.0);
    EXPECT_EQ(rec.ecm.ecm, 0.0);
    EXPECT_EQ(rec.iee.iee, 0) << "before the first energy the entry mode is 0";
    EXPECT_EQ(rec.head.head.view(), std::string(16, ' '));
    EXPECT_EQ(rec.leg1.dsigcapl(11), 0.0);
    EXPECT_EQ(rec.tot.irangen, 0);
    EXPECT_EQ(rec.f0muin.f0muin(2, 3, 2, 5), 0.0);
    EXPECT_EQ(rec.inel.inel, 0);
    EXPECT_EQ(rec.leg.istep, 0);
    EXPECT_EQ(rec.leg.rhoimp, 0.0);
    // Even a constant such as pi goes back to zero, so code that needs it must set it again after
    // every reset.
    EXPECT_EQ(rec.constant.pi, 0.0);
    EXPECT_EQ(rec.scatangleloc.idimacc, 0);
    EXPECT_EQ(rec.mml.S_l, 0.0);
    EXPECT_EQ(rec.g_0.g0paa, 0.0);
    EXPECT_EQ(rec.cd.d23(1, 2, 1), 0.0);
    EXPECT_EQ(rec.giantwid.gwsig(3), 0.0);
    EXPECT_EQ(rec.probbar.bdens(481), 0.0);
    EXPECT_EQ(rec.nzdis.wid2eadist(50, 50), 0.0);
    EXPECT_EQ(rec.nzdis.wid2dist00, 0.0);
    EXPECT_EQ(rec.nztdis.wid200, 0.0);
}

TEST_F(Records, ResetLeavesEveryArrayElementZero)
{
    rec.nzdis.eavdist.fill(1.0);
    rec.ebe23.e23.fill(2.0);
    rec.probbar.bshift.fill(-3.0);
    model::reset_records();
    // ASSERT stops at the first nonzero element instead of reporting every element of the array.
    for (double v : rec.nzdis.eavdist) ASSERT_EQ(v, 0.0);
    for (double v : rec.ebe23.e23) ASSERT_EQ(v, 0.0);
    for (double v : rec.probbar.bshift) ASSERT_EQ(v, 0.0);
}

// Mode arrays (nucleus, lambda, kind) are stored with the first index
// varying fastest: flat position of (i, j, k) is i + 2 (j - 1) + 6 (k - 1).
TEST_F(Records, ModeArrayIsColumnMajor)
{
    // Worked case: (1, 3, 2) gives 1 + 2·2 + 6·1 = 11, and (2, 3, 1) gives 2 + 2·2 + 0 = 6.
    struct Case { int i, j, k, flat; };
    // Reference positions worked out by hand from the column-major rule.
    const Case cases[] = {
        {1, 1, 1, 1}, {2, 1, 1, 2}, {1, 2, 1, 3}, {2, 3, 1, 6},
        {1, 1, 2, 7}, {2, 2, 2, 10}, {1, 3, 2, 11}, {2, 3, 2, 12},
    };
    static_assert(model::ModeArray::size == 12);
    for (const Case& c : cases) {
        // Each case starts from zeroed records, so exactly one element holds 1.0 and a write that
        // lands elsewhere cannot pass.
        model::reset_records();
        rec.ebe23.e23(c.i, c.j, c.k) = 1.0;
        EXPECT_EQ(rec.ebe23.e23.flat(c.flat), 1.0)
            << "(i,j,k) = (" << c.i << "," << c.j << "," << c.k << ") expected at flat " << c.flat;
        const double* base = rec.ebe23.e23.data();
        // flat positions count from 1, so the element's offset from data() must be flat - 1; this
        // checks the real storage address, not just the flat accessor.
        EXPECT_EQ(&rec.ebe23.e23(c.i, c.j, c.k) - base, static_cast<std::ptrdiff_t>(c.flat - 1));
    }
}

// Partition arrays (n, m): n fastest, so slot (n, m) sits at n + 50 (m - 1).
TEST_F(Records, PartitionArrayIsColumnMajor)
{
    // Worked case: (26, 27) sits at 26 + 50·26 = 1326.
    rec.nzdis.eavdist(26, 27) = 4.0;
    EXPECT_EQ(rec.nzdis.eavdist.flat(26 + 50 * 26), 4.0);
}

using RecordsDeathTest = Records;

TEST_F(RecordsDeathTest, OutOfBoundsIndexAbortsInCheckedBuild)
{
#ifdef VELMORA_BOUNDS_CHECK
    // The threadsafe style re-runs the test binary for each death statement instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Indices run from 1, so both 0 and one past the upper end must abort, each with a message
    // naming the allowed range.
    EXPECT_DEATH(rec.nzdis.P0n(51) = 1.0, "index 51 outside 1..50");
    EXPECT_DEATH(rec.ebe23.e23(1, 4, 1) = 1.0, "index 4 outside 1..3");
    EXPECT_DEATH(rec.probbar.bshift(0) = 1.0, "index 0 outside 1..481");
#else
    GTEST_SKIP() << "bounds checks are compiled out (VELMORA_BOUNDS_CHECK not defined)";
#endif
}

} // namespace
