// The N-Z table of an energy: the cross sections of one fragment by its
// neutron number (columns, in blocks of ten) and its charge (rows, from the
// highest down), for the terminal and the main output file.  Job type 2
// writes the ejectiles' table; sub-job 2 of job type 4 writes that of the
// fragment it follows after evaporation.
//
// The sums.  Over the partitions of the energy's ranges (rec.tot), the sums
// of |sigma| over dZ by neutron slot and over dN by proton slot, and the
// signed sum of sigma (`nz_sums`).  Each caller's plot ranges are read
// from the same sums.
//
// The bounds (`nz_table_bounds`), from those sums and a threshold, every
// comparison strict:
//   - lowest dN: the first dN from the range's lowest up to 0 whose sum
//     lies above the threshold, less two columns of margin; -1 when there
//     is none;
//   - highest dN: the first dN from 1 up to the range's highest whose sum
//     lies below the threshold, plus one; the highest plus 2 when there is
//     none;
//   - dZ alike with one row of margin below (0 when there is none).
// The margins may reach beyond the partitions of the 50-slot arrays: the
// caller's cells say what stands there.
//
// The layout (`write_nz_table`), per block of up to ten columns dN = first
// .. first + 9: a header record, (a,10i7): the corner text and the
// fragment's neutron numbers; then one record per dZ from the highest down,
// (i7,10f7.2): the fragment's charge and the cells.  The title above the
// table is the caller's.
//
//     const jobs::NzSums sums = jobs::nz_sums(rec.tot, [&](int n, int m) { return sig(n, m); });
//     const model::TransferRanges b = jobs::nz_table_bounds(sums, rec.tot, threshold);
//     jobs::write_nz_table(unit, " Z/N = ", b, labels, [&](int dn, int dz) { return cell(dn, dz); });
//
// `labels` is any object with neutrons(dN) and charge(dZ), the fragment's
// numbers of a partition.
#pragma once

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "runtime/fixed.hpp"
#include "runtime/io.hpp"

namespace jobs {

// A sum per neutron (or proton) slot of the 50-slot partition arrays.
using SlotSums = rt::FArray<double, model::n_slots>;

// The sums over the partitions of an energy's ranges.
struct NzSums {
    SlotSums by_n {};   // |sigma| summed over dZ, by neutron slot n [mb]
    SlotSums by_m {};   // |sigma| summed over dN, by proton slot m [mb]
    double total {0.0}; // sigma summed over both, signed [mb]
};

// The sums of cell(n, m), the cross section of the partition at slots (n,
// m), over the ranges of `t` at its origins.
template <class Cell>
NzSums nz_sums(const model::Tot& t, Cell cell);

// The bounds of the table for the sums over the ranges of `t` and the
// threshold (see the top of this file): its columns dN = nmin..nmax and its
// rows dZ = zmin..zmax.
model::TransferRanges nz_table_bounds(const NzSums& sums, const model::Tot& t, double threshold);

// Columns of one block of the table.
inline constexpr int nz_table_columns = 10;

// The table on `unit`: its blocks over the bounds, the header's corner text
// `corner`, the fragment's neutron numbers and charges from `labels`, the
// values cell(dN, dZ).
template <class Labels, class Cell>
void write_nz_table(int unit, std::string_view corner, const model::TransferRanges& b, const Labels& labels,
                    Cell cell);

} // namespace jobs

// ---- implementation of the templates ---------------------------------------------

namespace jobs {

template <class Cell>
NzSums nz_sums(const model::Tot& t, Cell cell)
{
    NzSums s;
    for (int dn = t.inmin; dn <= t.inmax; ++dn)
        for (int dz = t.izmin; dz <= t.izmax; ++dz) {
            const int n = dn + t.irangen, m = dz + t.irangep;
            const double v = cell(n, m);
            s.by_n(n) += std::abs(v);
            s.by_m(m) += std::abs(v);
            s.total += v;
        }
    return s;
}

template <class Labels, class Cell>
void write_nz_table(int unit, std::string_view corner, const model::TransferRanges& b, const Labels& labels,
                    Cell cell)
{
    std::vector<rt::Item> items;
    items.reserve(1 + nz_table_columns);
    for (int first = b.nmin; first <= b.nmax; first += nz_table_columns) {
        const int last = std::min(first + nz_table_columns - 1, b.nmax);
        items.assign(1, rt::Item(corner));
        for (int dn = first; dn <= last; ++dn) items.emplace_back(labels.neutrons(dn));
        rt::write(unit, "(a,10i7)", items);
        for (int dz = b.zmax; dz >= b.zmin; --dz) {
            items.assign(1, rt::Item(labels.charge(dz)));
            for (int dn = first; dn <= last; ++dn) items.emplace_back(cell(dn, dz));
            rt::write(unit, "(i7,10f7.2)", items);
        }
    }
}

} // namespace jobs
