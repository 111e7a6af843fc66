/*
 * Writes one staged block of up to ten trajectories: three header rows taken from columns
 * 2..last_column, two empty records, then one row per grid index with the grid energy from column
 * 1.
 */
#include "jobs/distributions/trajtable.hpp"

#include <string>
#include <vector>

#include "runtime/io.hpp"

namespace jobs {

namespace {

const std::string dashes(64, '-');

} // namespace

void write_table_block(int unit, const TableBlock& b, int last_column, int mfirst, int mlast, BlockValues values,
                       BlockEnd end)
{
    // Column 1 holds only grid energies, so below 2 there is no trajectory to write.
    if (last_column < 2) return;
    // The clamp keeps the items within the ten repeats of each format.
    if (last_column > block_last_column) last_column = block_last_column;
    std::vector<rt::Item> items;
    items.reserve(block_last_column);

    const auto header = [&](const char* text, BlockHead row, const char* fmt) {
        items.clear();
        items.emplace_back(text);
        for (int c = 2; c <= last_column; ++c) items.emplace_back(b.head(c, row));
        rt::write(unit, fmt, items);
    };
    header("      r   ", head_r, "(a,10f11.2)");
    header("    theta ", head_theta, "(a,10f11.2)");
    header("  dsig_r/dl", head_dsigr, "(a,10e11.3)");
    rt::write(unit, "(/)", {});

    // Double-differential values need exponent form.
    const char* row_fmt = values == BlockValues::double_differential ? "(f10.3,10e11.3)" : "(f10.3,10f11.5)";
    for (int m = mfirst; m <= mlast; ++m) {
        items.clear();
        for (int c = 1; c <= last_column; ++c) items.emplace_back(b.table(c, m));
        rt::write(unit, row_fmt, items);
    }
    if (end == block_full) rt::write_free(unit, {dashes});
}

} // namespace jobs
