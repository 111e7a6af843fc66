// The N-Z table of an energy: the blocks of ten columns with a shorter last
// block and the rows from the highest dZ down, line for line (the lines
// written out by hand from (a,10i7) and (i7,10f7.2)), for a fragment whose
// numbers fall as dN and dZ grow (a recoil of 208Pb).
#include <gtest/gtest.h>

#include <string>

#include "jobs/common/nz_table.hpp"
#include "support/unit_files.hpp"

namespace {

using Files = test_support::UnitFilesTest;

// The recoil of 208Pb: N = 126 - dN, Z = 82 - dZ.
struct LeadRecoil {
    int neutrons(int dn) const { return 126 - dn; }
    int charge(int dz) const { return 82 - dz; }
};

TEST_F(Files, NzTableWritesBlocksOfTenColumnsAndRowsDownward)
{
    // dN = -1..10: a block of ten and one of two; dZ = 1 above dZ = 0.
    const model::TransferRanges b {-1, 10, 0, 1};
    jobs::write_nz_table(98, " Z/N = ", b, LeadRecoil {}, [](int dn, int dz) { return dn + 0.5 * dz; });
    EXPECT_EQ(file(98),
              " Z/N =     127    126    125    124    123    122    121    120    119    118\n"
              "     81  -0.50   0.50   1.50   2.50   3.50   4.50   5.50   6.50   7.50   8.50\n"
              "     82  -1.00   0.00   1.00   2.00   3.00   4.00   5.00   6.00   7.00   8.00\n"
              " Z/N =     117    116\n"
              "     81   9.50  10.50\n"
              "     82   9.00  10.00\n");
}

TEST_F(Files, NzTableOfOneColumnAndOneRow)
{
    jobs::write_nz_table(98, " Z\\N = ", {0, 0, 0, 0}, LeadRecoil {}, [](int, int) { return 12.25; });
    EXPECT_EQ(file(98), " Z\\N =     126\n     82  12.25\n");
}

} // namespace
