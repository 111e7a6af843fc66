// The plot-matrix layout, line for line.  The expected lines are written
// out by hand from the edit descriptors ((1x,6e12.4), (1x,1p8e10.2),
// (1x,8f10.5)).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/common/plot_matrix.hpp"
#include "support/unit_files.hpp"

namespace {

using Files = test_support::UnitFilesTest;

TEST_F(Files, PlotMatrixWritesGroupsOfEightWithAShorterLastRecord)
{
    // Two rows of ten values: each group is one record of eight and one of two.
    const jobs::PlotAxes axes {{-3.0, 6.0, 1.0}, {-1.0, 0.0, 1.0}};
    const auto cell = [](int i, int j) { return (i + 1) * (j == 0 ? 1.0 : -0.25); };
    jobs::write_plot_matrix(90, axes, 10, 2, cell);
    EXPECT_EQ(file(90),
              "  -0.3000E+01  0.6000E+01  0.1000E+01 -0.1000E+01  0.0000E+00  0.1000E+01\n"
              "   1.00E+00  2.00E+00  3.00E+00  4.00E+00  5.00E+00  6.00E+00  7.00E+00  8.00E+00\n"
              "   9.00E+00  1.00E+01\n"
              "  -2.50E-01 -5.00E-01 -7.50E-01 -1.00E+00 -1.25E+00 -1.50E+00 -1.75E+00 -2.00E+00\n"
              "  -2.25E+00 -2.50E+00\n");
}

TEST_F(Files, LogarithmicPlotMatrixHoldsFixedPointCells)
{
    const jobs::PlotAxes axes {{0.0, 2.0, 1.0}, {0.0, 0.0, 1.0}};
    const double logs[] = {-25.0, 1.5, -0.25};
    jobs::write_plot_matrix(93, axes, 3, 1, [&](int i, int) { return logs[i]; }, jobs::PlotCells::logarithms);
    EXPECT_EQ(file(93),
              "   0.0000E+00  0.2000E+01  0.1000E+01  0.0000E+00  0.0000E+00  0.1000E+01\n"
              "  -25.00000   1.50000  -0.25000\n");
}

TEST_F(Files, PlotMatrixWithoutRowsHoldsTheHeaderAlone)
{
    // ymax below ymin: no group.
    const jobs::PlotAxes axes {{-1.0, 1.0, 1.0}, {0.0, -1.0, 1.0}};
    jobs::write_plot_matrix(90, axes, 3, 0, [](int, int) { return 1.0; });
    EXPECT_EQ(file(90), "  -0.1000E+01  0.1000E+01  0.1000E+01  0.0000E+00 -0.1000E+01  0.1000E+01\n");
}

} // namespace
