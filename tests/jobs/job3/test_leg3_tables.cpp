// The two file formats of job type 3 that sub-job 4 shares: the trajectory
// table block (staged and written by leg3's tables over the trajectories of
// an energy) and the energy totals file, line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "jobs/distributions/energy_totals.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

using model::rec;
using test_support::read_file;

// Splits on newlines, dropping them; a last line without a newline still counts, and empty text
// gives no lines.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Each test runs in a scratch directory with stdout captured; the record's pi is set because the
// angular test reads it back for its exact value.
class Leg3Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::reset_units();
        scratch_.enter();
        rt::capture_stdout(&terminal_);
        rec.constant.pi = std::numbers::pi;
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        rt::reset_units();
        scratch_.leave();
    }
    // Closes the unit before reading its default-named file whole; the unit is left closed
    // afterwards.
    std::string file(int unit)
    {
        const std::string name = rt::default_file_name(unit);
        rt::close(unit);
        return read_file(scratch_.path() / name);
    }

    // An energy of n trajectories of option 1 with edist tabulated: the
    // range of trajectory i is 1 .. 5 + i/10, so the energy's highest index
    // grows from block to block.
    void energy_of(int n)
    {
        jobs::Leg3State& s = jobs::leg3_state();
        s.option = jobs::leg3_kinetic_loss;
        s.tres = 2.0;
        s.scatmin = 20.0;
        s.leg3out = 1;
        s.outleg3[0] = jobs::Quantity::edist;
        s.ntab = 1;
        // Loss grid: m = 1 gives -1.0, m = 2 gives -0.5, m = 7 gives 2.0, the first column of the
        // rows checked below.
        for (int m = 1; m <= jobs::leg3_bins; ++m) s.eloss(m) = 0.5 * (m - 3);
        // For trajectory i: r = 10 + 0.1 i, theta = 100 - i, dsigreacl = 0.01 i, and mmmax = 5 +
        // i/10 by integer division (5 for i < 10, 6 for 10..19, 7 from 20). For example i = 21
        // gives r 12.10, theta 79.00 and 0.210E+00.
        for (int i = 1; i <= n; ++i) {
            rec.leg.istep = i;
            rec.leg.r = 10.0 + 0.1 * i;
            rec.leg.thetaeldg = 100.0 - i;
            rec.leg.dsigreacl = 0.01 * i;
            s.mmmin = 2;
            s.mmmax = 5 + i / 10;
            s.mmaxmax = std::max(s.mmaxmax, s.mmmax);
            // Probabilities i + 0.01 m identify their cell: trajectory 21 at m = 2 shows 21.02; m
            // = 1 is never set.
            for (int m = s.mmmin; m <= s.mmmax; ++m) s.ppe(m) = i + 0.01 * m;
            jobs::leg3_tabulate(s);
        }
        // Writes what the trajectories left unwritten, such as the partial block of trajectories
        // 21 to 23.
        jobs::leg3_last_blocks(s);
    }

    std::string terminal_;
    test_support::ScratchDir scratch_ {"leg3files"};
};

// Where each block starts (its r record) and how many rows it has.
struct Block {
    // The number of data columns, from the r record's length: a 10-character label then 11
    // characters per column, e.g. 43 characters give 3.
    std::size_t columns;
    int rows;
    // Whether the block is closed by a dash line; the partial block at the end of an energy is
    // not.
    bool dashes;
};

// Finds each r record and counts the rows after its five header records, up to the next r record,
// a dash line or the end.
std::vector<Block> blocks_of(const std::vector<std::string>& lines)
{
    std::vector<Block> blocks;
    const std::string dash_line = " " + std::string(64, '-');
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // rfind at position 0 tests whether the line starts with the r label.
        if (lines[k].rfind("      r   ", 0) != 0) continue;
        Block b {(lines[k].size() - 10) / 11, 0, false};
        std::size_t j = k + 5; // r, theta, dsig_r/dl, two empty records
        for (; j < lines.size() && lines[j].rfind("      r   ", 0) != 0 && lines[j] != dash_line; ++j) ++b.rows;
        b.dashes = j < lines.size() && lines[j] == dash_line;
        blocks.push_back(b);
    }
    return blocks;
}

// 23 trajectories give blocks of 10, 10 and 3. Rows reach the highest index so far: 6 after
// trajectory 10 (mmaxmax 6) and 7 after trajectory 20.
TEST_F(Leg3Files, TwentyThreeTrajectoriesGiveTwoFullBlocksAndOneOfThreeColumns)
{
    energy_of(23);
    const std::vector<std::string> lines = lines_of(file(21));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " Distributions in total kinetic energy loss for each trajectory");
    EXPECT_EQ(lines[1], "     with   2.000 MeV energy resolution (FWHM)");
    EXPECT_EQ(lines[2], "     and elastic scattering angles >   20.00 degrees");
    EXPECT_EQ(lines[3], std::string(64, '-'));
    const std::vector<Block> b = blocks_of(lines);
    ASSERT_EQ(b.size(), 3u);
    // Rows run from index 1 to the highest index of the energy so far.
    EXPECT_EQ(b[0].columns, 10u);
    EXPECT_EQ(b[0].rows, 6);
    EXPECT_TRUE(b[0].dashes);
    EXPECT_EQ(b[1].columns, 10u);
    EXPECT_EQ(b[1].rows, 7);
    EXPECT_TRUE(b[1].dashes);
    EXPECT_EQ(b[2].columns, 3u);
    EXPECT_EQ(b[2].rows, 7);
    EXPECT_FALSE(b[2].dashes);

    // The last block: trajectories 21 to 23, index 1 outside every range.
    const auto at = std::find(lines.begin(), lines.end(), "      r         12.10      12.20      12.30");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(at[1], "    theta       79.00      78.00      77.00");
    EXPECT_EQ(at[2], "  dsig_r/dl  0.210E+00  0.220E+00  0.230E+00");
    EXPECT_EQ(at[3], "");
    EXPECT_EQ(at[4], "");
    // Row 1 (loss -1.0) is zero in every column because probabilities start at m = 2; at[11] is
    // row 7, loss 2.0.
    EXPECT_EQ(at[5], "    -1.000    0.00000    0.00000    0.00000");
    EXPECT_EQ(at[6], "    -0.500   21.02000   22.02000   23.02000");
    EXPECT_EQ(at[11], "     2.000   21.07000   22.07000   23.07000");
    EXPECT_EQ(test_support::count(terminal_, " nn =           21\n"), 1);
}

// Ten trajectories fill exactly one block, so leg3_last_blocks adds no block of fewer columns.
TEST_F(Leg3Files, AnEnergyEndingWithAFullBlockWritesNoPartOfOne)
{
    energy_of(10);
    const std::vector<Block> b = blocks_of(lines_of(file(21)));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].columns, 10u);
    EXPECT_TRUE(b[0].dashes);
}

// The double-differential form writes 4.0e5 as 0.400E+06 and ends without a dash line
// (block_partial); the fixed form cannot fit it and fills the field with asterisks, then ends with
// the dash line (block_full).
TEST_F(Leg3Files, DoubleDifferentialCrossSectionsAreWrittenWithExponents)
{
    jobs::TableBlock b;
    b.head(2, jobs::head_r) = 11.5;
    b.head(2, jobs::head_theta) = 90.0;
    b.head(2, jobs::head_dsigr) = 2.5e-3;
    b.table(1, 1) = 1.5;
    b.table(2, 1) = 4.0e5;
    jobs::write_table_block(40, b, 2, 1, 1, jobs::BlockValues::double_differential, jobs::block_partial);
    jobs::write_table_block(40, b, 2, 1, 1, jobs::BlockValues::fixed, jobs::block_full);
    EXPECT_EQ(lines_of(file(40)), (std::vector<std::string> {
                                       "      r         11.50", "    theta       90.00", "  dsig_r/dl  0.250E-02", "", "",
                                       "     1.500  0.400E+06", "      r         11.50", "    theta       90.00",
                                       "  dsig_r/dl  0.250E-02", "", "", "     1.500***********",
                                       " " + std::string(64, '-')}));
}

// Each kind of row has its own layout: the loss row writes 6.3153D-02, the excitation row
// 0.3300D-06 and the partition row 3.3000D-07. The angle 81.29556 prints as 81.30, and the target
// heading's column line differs from the projectile's by one space.
TEST_F(Leg3Files, EnergyTotalsRecordsOfEveryKind)
{
    using namespace jobs;
    const int u = model::unit_energy_totals;
    write_totals_heading({u}, TotalsVariable::kinetic_loss, 2.0, 81.29556, totals_columns(TotalsVariable::kinetic_loss));
    write_loss_row({u}, -5.4, 6.3153e-2);
    write_totals_heading({u}, TotalsVariable::projectile_excitation, 1.0, 25.0,
                         totals_columns(TotalsVariable::projectile_excitation));
    write_excitation_row({u}, 12.5, 3.3e-7);
    write_totals_heading({u}, TotalsVariable::target_excitation, 1.0, 25.0,
                         totals_columns(TotalsVariable::target_excitation));
    write_wilczynski_notice(u, TableFrame::lab, 2.0, 81.29556, "FOR058.DAT");
    write_partition_row({u}, 12.5, 3.3e-7, 0.0);
    EXPECT_EQ(lines_of(file(u)), (std::vector<std::string> {
                                      " Total kinetic energy loss cross section",
                                      "     with   2.000 MeV energy resolution (FWHM)",
                                      "     and scattering angles larger than    81.30 degrees",
                                      " teloss MeV      sig mb/MeV",
                                      "   -5.4     6.3153D-02",
                                      " Excitation energy total cross section of projectile",
                                      "     with   1.000 MeV energy resolution (FWHM)",
                                      "     and scattering angles larger than    25.00 degrees",
                                      " eloss MeV  sig mb/MeV",
                                      "    12.5     0.3300D-06",
                                      " Excitation energy total cross section of target",
                                      "     with   1.000 MeV energy resolution (FWHM)",
                                      "     and scattering angles larger than    25.00 degrees",
                                      " eloss MeV   sig mb/MeV",
                                      " The differential cross section in the laboratory as function",
                                      "  of total kinetic energy loss and angle (Wilczynski plot)",
                                      "     with   2.000 MeV energy resolution (FWHM)",
                                      "     and scattering angles larger than    81.30 degrees",
                                      "  is stored in FOR058.DAT ready for plotting",
                                      "   12.5     3.3000D-07     0.0000D+00"}));
}

TEST_F(Leg3Files, AngularIntegralGivesTheFirstColumnNoInterval)
{
    // 1 mb/sr from 70 to 130 degrees: 2 pi (cos 70 - cos 130) mb, whatever
    // the first column holds (no interval reaches down to 0 degrees).
    jobs::WilshAngles angtet, angdis;
    // Angles of 70 to 130 degrees in steps of 1, 61 points, at 1 mb/sr each.
    for (int n = 1; n <= 61; ++n) {
        angtet(n) = 69.0 + n;
        angdis(n) = 1.0;
    }
    const double pi = rec.constant.pi;
    const double exact = 2.0 * pi * (std::cos(70.0 * pi / 180.0) - std::cos(130.0 * pi / 180.0));
    EXPECT_NEAR(jobs::wilsh_total(angtet, angdis), exact, 0.01 * exact);
    // Raising only the first value leaves the total unchanged, since the first column adds no
    // interval.
    angdis(1) = 1000.0;
    EXPECT_NEAR(jobs::wilsh_total(angtet, angdis), exact, 0.01 * exact);
}

TEST_F(Leg3Files, FilesLeftOpenByAnotherJobTypeStartAfresh)
{
    // Sub-job 4 of job type 4 left the totals and a table open; job type 3
    // claims its units at the start of an energy and writes them from their
    // start, while what it left open itself goes on accumulating.
    const int totals = model::unit_energy_totals, table = model::unit_table(1);
    // Units claimed under another routine's name and written once before job type 3 starts.
    rt::claim_unit(totals, "leg44_s");
    rt::claim_unit(table, "leg44_s");
    rt::write_free(totals, {"of sub-job 4"});
    rt::write_free(table, {"of sub-job 4"});
    jobs::Leg3State& s = jobs::leg3_state();
    s.option = jobs::leg3_wilczynski;
    s.leg3out = 1;
    s.ntab = 1;
    for (int energy = 1; energy <= 2; ++energy) {
        // Both energies write after leg3_start_energy: at the first, sub-job 4's line is dropped;
        // at the second, leg3_s's own first line is kept, giving two lines per file.
        jobs::leg3_start_energy(s);
        rt::write_free(totals, {"of leg3_s"});
        rt::write_free(table, {"of leg3_s"});
        rt::write_free(model::unit_wilczynski_cm, {"of leg3_s"});
    }
    for (int unit : {totals, table, model::unit_wilczynski_cm})
        EXPECT_EQ(file(unit), " of leg3_s\n of leg3_s\n") << unit;
}

} // namespace
