// The plot matrix: a file of a function of two equally spaced variables x
// and y, for plotting programs.  Job type 2 writes the partition cross
// sections and their logarithms in it; job type 4 writes its
// cross-section maps in the same layout.
//
// Layout:
//   1. one header record, (1x,6e12.4): xmin, xmax, dx, ymin, ymax, dy;
//   2. for y = ymin, ymin + dy, ..., ymax in this order, one group of records
//      holding the values at x = xmin, xmin + dx, ..., xmax in this order,
//      eight values per record: (1x,1p8e10.2) for values, (1x,8f10.5) for
//      logarithms.  A group of k values takes ceil(k/8) records, the last
//      one shorter; there is no separator between groups.
// With ymax below ymin (no row) the file holds the header alone.
//
// Use (the caller's cells are any callable of the column and row index,
// both counted from 0):
//
//     const jobs::PlotAxes axes {{xmin, xmax, 1.0}, {ymin, ymax, 1.0}};
//     jobs::write_plot_matrix(unit, axes, ncols, nrows,
//                             [&](int i, int j) { return sig(imin + i, jmin + j); });
//     jobs::write_plot_matrix(unit_log, axes, ncols, nrows, log_cell, jobs::PlotCells::logarithms);
//
// The counts of columns and rows are given as integers, not derived from
// the header reals, so that an axis of any step (an energy axis of 100 bins)
// writes exactly the groups the caller holds.  The writer neither opens nor
// closes the unit.
#pragma once

#include <span>
#include <vector>

namespace jobs {

// One axis of a plot matrix: first value, last value and step.
struct PlotAxis {
    double first {0.0};
    double last {0.0};
    double step {1.0};
};

struct PlotAxes {
    PlotAxis x; // along a group (columns)
    PlotAxis y; // from group to group (rows)
};

// What the cells hold, which chooses their layout.
enum class PlotCells {
    values,     // (1x,1p8e10.2)
    logarithms, // (1x,8f10.5)
};

// The header record of a plot matrix on `unit`.
void write_plot_header(int unit, const PlotAxes& axes);

// One group of a plot matrix on `unit`: the values of one row, eight to a
// record.  An empty row writes nothing.
void write_plot_row(int unit, std::span<const double> row, PlotCells cells = PlotCells::values);

// The whole plot matrix: the header, then `nrows` groups of `ncols` values,
// cell(i, j) for column i = 0..ncols-1 of row j = 0..nrows-1.  A negative
// count writes no group.
template <class Cell>
void write_plot_matrix(int unit, const PlotAxes& axes, int ncols, int nrows, Cell cell,
                       PlotCells cells = PlotCells::values);

} // namespace jobs

// ---- implementation of the template -------------------------------------------

namespace jobs {

template <class Cell>
void write_plot_matrix(int unit, const PlotAxes& axes, int ncols, int nrows, Cell cell, PlotCells cells)
{
    write_plot_header(unit, axes);
    if (ncols <= 0) return;
    std::vector<double> row(static_cast<std::size_t>(ncols));
    for (int j = 0; j < nrows; ++j) {
        for (int i = 0; i < ncols; ++i) row[static_cast<std::size_t>(i)] = cell(i, j);
        write_plot_row(unit, row, cells);
    }
}

} // namespace jobs
