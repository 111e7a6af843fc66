// The trajectory table block: a per-trajectory quantity on the energy grid
// of its distributions, ten trajectories side by side, written by job type 3
// (one table file per listed quantity) and by sub-job 4 of job type 4 (one
// per quantity and partition).
//
// A block holds the trajectories of one group of ten (1-10, 11-20, ...) of
// an energy, one column each, in trajectory order:
//
//       r      the distance of closest approach of each trajectory   (a,10f11.2)
//     theta    its elastic scattering angle [degree]                  (a,10f11.2)
//   dsig_r/dl  its reaction cross section per unit l [mb]             (a,10e11.3)
//              two empty records                                      (/)
//   one row per grid index: the grid energy [MeV], then the value of each
//   trajectory at that energy (0 where it has none)    (f10.3,10f11.5), or
//                                    (f10.3,10e11.3) for the double-
//                                    differential cross sections
//   a line of 64 dashes (free format) after a block of ten; the last block
//   of an energy, written at its end with fewer columns, has none.
//
// How a writer uses it: per table, one `TableBlock` staged trajectory by
// trajectory, cleared at the first trajectory of each group:
//
//     const int c = jobs::block_column(leg.istep);   // 2..11
//     b.head(c, jobs::head_r) = leg.r; ...; b.table(1, m) = eloss(m); b.table(c, m) = value;
//     if (c == jobs::block_last_column)
//         jobs::write_table_block(unit, b, c, 1, mmaxmax, jobs::BlockValues::fixed, jobs::block_full);
//     ... at the end of the energy, when the last column is not 11:
//         jobs::write_table_block(unit, b, c, 1, mmaxmax, jobs::BlockValues::fixed, jobs::block_partial);
#pragma once

#include "jobs/distributions/wilsh.hpp"
#include "runtime/fixed.hpp"

namespace jobs {

inline constexpr int block_trajectories = 10;                    // trajectories of a block
inline constexpr int block_last_column = block_trajectories + 1; // column of the tenth trajectory
inline constexpr int block_rows = wilsh_bins;                    // grid indices of the energy grid

// Header rows of a block.
enum BlockHead : int {
    head_r = 1,      // distance of closest approach [fm]
    head_theta = 2,  // elastic scattering angle [degree]
    head_dsigr = 3,  // reaction cross section per unit l [mb]
};

// One block in the making.
struct TableBlock {
    // (column, grid index): column 1 the grid energy [MeV], 2..11 the
    // values of the trajectories of the group.
    rt::FArray<double, block_last_column, block_rows> table {};
    // (column, header row), columns 2..11.
    rt::FArray<double, block_last_column, 3> head {};

    void clear()
    {
        table.fill(0.0);
        head.fill(0.0);
    }
};

// The column (2..11) of trajectory `istep` (1, 2, ...) in its group.
constexpr int block_column(int istep) { return (istep - 1) % block_trajectories + 2; }

// The layout of the value rows.
enum class BlockValues {
    fixed,               // five decimals: (f10.3,10f11.5)
    double_differential, // the cross sections per MeV and steradian: (f10.3,10e11.3)
};

// Whether the dash line closes the block.
enum BlockEnd : bool {
    block_partial = false, // the last block of an energy, written at its end
    block_full = true,     // a block of ten trajectories
};

// Writes columns 2..last_column (at most 11) of the block on `unit`: the
// three header records, two empty records, the rows of grid indices
// mfirst..mlast (none when mlast < mfirst), and after a full block the line
// of 64 dashes.  Writes nothing when last_column < 2.
void write_table_block(int unit, const TableBlock& b, int last_column, int mfirst, int mlast, BlockValues values,
                       BlockEnd end);

} // namespace jobs
