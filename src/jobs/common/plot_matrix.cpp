#include "jobs/common/plot_matrix.hpp"

#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/io.hpp"

namespace jobs {

void write_plot_header(int unit, const PlotAxes& axes)
{
    rt::write(unit, "(1x,6e12.4)",
              {axes.x.first, axes.x.last, axes.x.step, axes.y.first, axes.y.last, axes.y.step});
}

void write_plot_row(int unit, std::span<const double> row, PlotCells cells)
{
    if (row.empty()) return;
    std::vector<rt::Item> items(row.begin(), row.end());
    // The format reverts after eight values: a new record of up to eight.
    const char* fmt = cells == PlotCells::values ? "(1x,1p8e10.2)" : "(1x,8f10.5)";
    rt::write(unit, fmt, items);
}

} // namespace jobs
