// The end of an energy of job type 2 on synthetic partition cross sections:
// the columns and rows of the N/Z table and the ranges of the plot files as
// one table of cases (the expected ranges worked out by hand from the rules:
// the first sum above aminmb with two margin columns and one margin row
// below, the first sum below it with one margin above, strict comparisons;
// the plot from the origin outwards to the first sum below aminmb/100),
// then the files and lines of whole ends of energies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jobs/job12/leg2.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

using model::rec;
using test_support::count;
using test_support::read_file;
using test_support::split_lines;

struct Entry {
    int dn, dz;
    double sig; // [mb]
};

// Ranges in dN and dZ (not slots).
struct Ranges {
    int nmin, nmax, zmin, zmax;
    bool operator==(const Ranges&) const = default;
};

struct RangeCase {
    const char* what;
    model::Tot tot; // irangen, irangep, inmin, inmax, izmin, izmax
    std::vector<Entry> sig;
    double aminmb;     // [mb]; the plot threshold is a hundredth of it
    Ranges table;      // columns and rows of the N/Z table
    Ranges plot;       // x and y of the plot matrices
};

std::ostream& operator<<(std::ostream& o, const Ranges& r)
{
    return o << "dN " << r.nmin << ".." << r.nmax << ", dZ " << r.zmin << ".." << r.zmax;
}

jobs::Partitions partitions(const model::Tot& t, const std::vector<Entry>& entries)
{
    jobs::Partitions sig {};
    for (const Entry& e : entries) sig(e.dn + t.irangen, e.dz + t.irangep) += e.sig;
    return sig;
}

// The slot ends: every (dN, 0) and (0, dZ), dN and dZ 0..47, carries 1 mb
// with the origins at slot 1, so the table's margins lie outside the arrays.
std::vector<Entry> edge_to_edge()
{
    std::vector<Entry> e;
    for (int k = 0; k <= 47; ++k) e.push_back({k, 0, 1.0});
    for (int k = 1; k <= 47; ++k) e.push_back({0, k, 1.0});
    return e;
}

const RangeCase range_cases[] = {
    {"every sum below aminmb: the margins around the origin", {25, 25, -3, 3, -2, 2},
     {{0, 0, 0.5}, {1, 0, 0.2}}, 1.0, {-1, 2, 0, 2}, {0, 1, 0, 0}},
    {"a sum equal to aminmb neither opens nor closes the table", {25, 25, -3, 3, -2, 2},
     {{-3, 0, 1.0}, {-2, 0, 2.0}, {0, 0, 5.0}, {1, 0, 1.0}, {2, 0, 0.5}}, 1.0, {-4, 3, -1, 2}, {0, 2, 0, 0}},
    {"a negative (0, 0) counts by its size", {25, 25, -3, 3, -2, 2},
     {{0, 0, -0.5}, {0, -1, 3.0}, {1, 0, 2.0}}, 0.1, {-2, 3, -2, 2}, {0, 1, -1, 0}},
    {"rows dZ = 0 and -1 below the threshold: no plot row", {25, 25, -3, 3, -2, 2},
     {{0, 1, 5.0}, {0, -2, 5.0}}, 1.0, {-2, 2, -3, 3}, {0, 0, 0, -1}},
    {"ranges at the slot ends", {1, 1, 0, 47, 0, 47}, edge_to_edge(), 0.5, {-2, 49, -1, 49}, {0, 47, 0, 47}},
};

TEST(Leg2Ranges, TableAndPlotRangesFollowTheirRules)
{
    for (const RangeCase& c : range_cases) {
        SCOPED_TRACE(c.what);
        const jobs::Partitions sig = partitions(c.tot, c.sig);
        const jobs::NzSums sums = jobs::nz_sums(c.tot, [&sig](int n, int m) { return sig(n, m); });
        const model::TransferRanges t = jobs::nz_table_bounds(sums, c.tot, c.aminmb);
        EXPECT_EQ((Ranges {t.nmin, t.nmax, t.zmin, t.zmax}), c.table);
        const jobs::PlotRange p = jobs::plot_range(sums, c.tot, c.aminmb / 100.0);
        const int n0 = c.tot.irangen, m0 = c.tot.irangep;
        EXPECT_EQ((Ranges {p.imin - n0, p.imax - n0, p.jmin - m0, p.jmax - m0}), c.plot);
        double signed_sum = 0.0;
        for (const Entry& e : c.sig) signed_sum += e.sig;
        EXPECT_DOUBLE_EQ(sums.total, signed_sum);
    }
}

// A whole end of an energy of 16O + 208Pb on given cross sections.
class EnergyEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.enter();
        model::reset_job();
        rt::reset_units();
        rec.iza = {8, 16, 82, 208};
        rec.ecm.ecm = 90.0;
        rec.capt.ebar_nominal = 76.5;
        rt::capture_stdout(&terminal_);
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        rt::reset_units();
        scratch_.leave();
    }
    // The end of the energy for the sums; the reaction sum is their total.
    jobs::Leg2State& end_of_energy(const model::Tot& tot, const std::vector<Entry>& entries, double aminmb)
    {
        rec.tot = tot;
        jobs::Leg2State& s = jobs::leg2_state();
        s.aminmbb = aminmb;
        jobs::leg2_prepare_energy(s);
        s.sig = partitions(tot, entries);
        for (const Entry& e : entries) rec.leg.sig_reac += e.sig;
        rec.leg2.sigcapt = 100.0;
        jobs::leg2_energy_end(s);
        return s;
    }
    std::string file(const char* name) const
    {
        rt::flush_all();
        return read_file(scratch_.path() / name);
    }

    test_support::ScratchDir scratch_ {"leg2end"};
    std::string terminal_;
};

TEST_F(EnergyEnd, NegativeNoTransferCrossSectionIsShownSignedAndLogged)
{
    end_of_energy({25, 25, -3, 3, -2, 2}, {{0, 0, -0.5}, {0, -1, 3.0}, {1, 0, 2.0}}, 0.1);
    // Transfer: the reaction sum (4.5 mb) less the signed (0, 0).
    EXPECT_EQ(count(terminal_, " Total transfer cross section =    5.000  mbarn\n"), 1) << terminal_;
    EXPECT_EQ(count(terminal_, " Sum of cross sections =     4.500\n"), 1);
    // Plot x = dN 0..1, y = dZ -1..0: the row dZ = 0 holds (0, 0) and (1, 0).
    EXPECT_EQ(file("FOR090.DAT"),
              "   0.0000E+00  0.1000E+01  0.1000E+01 -0.1000E+01  0.0000E+00  0.1000E+01\n"
              "   3.00E+00  0.00E+00\n"
              "  -5.00E-01  2.00E+00\n");
    EXPECT_EQ(file("FOR093.DAT"),
              "   0.0000E+00  0.1000E+01  0.1000E+01 -0.1000E+01  0.0000E+00  0.1000E+01\n"
              "    0.47712 -25.00000\n"
              "  -25.00000   0.30103\n");
    // The N/Z table: dN -2..3 (N 6..11), dZ 2 down to -2 (Z 10..6), signed.
    const std::string main = file("FOR098.DAT");
    EXPECT_EQ(count(main, " Z/N =       6      7      8      9     10     11\n"), 1) << main;
    EXPECT_EQ(count(main, "      8   0.00   0.00  -0.50   2.00   0.00   0.00\n"), 1);
    EXPECT_EQ(count(main, "      7   0.00   0.00   3.00   0.00   0.00   0.00\n"), 1);
    // Mass and charge distributions: signed sums above a hundredth of aminmb.
    EXPECT_EQ(split_lines(file("FOR091.DAT")).size(), 2u); // A = 15 (3 mb), 17 (2 mb); A = 16 is below 0
    EXPECT_EQ(split_lines(file("FOR092.DAT")).size(), 2u); // Z = 7 (3 mb), 8 (1.5 mb)
    EXPECT_EQ(count(main, "        15     3.00000\n"), 1);
    EXPECT_EQ(count(main, "         8     1.50000\n"), 1);
    EXPECT_EQ(file("FOR012.DAT"), "   90.0000   13.5000  4.5000E+00  1.0000E+02  5.0000E+00  1.0450E+02\n");
}

TEST_F(EnergyEnd, TableMarginsBeyondTheSlotsShowNothing)
{
    // Columns dN -2..49 and rows dZ -1..49 reach slots -1..50 and 0..50:
    // the cells outside the arrays print 0.00 (bounds-checked arrays abort
    // on any read outside them).
    end_of_energy({1, 1, 0, 47, 0, 47}, edge_to_edge(), 0.5);
    const std::string main = file("FOR098.DAT");
    // The first block: N = 6..15, rows Z = 57 (dZ = 49, slot 50) down to 7
    // (dZ = -1, slot 0).
    EXPECT_EQ(count(main, " Total cross sections in mbarn for given N and Z\n"
                          " Z/N =       6      7      8      9     10     11     12     13     14     15\n"
                          "     57   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00\n"),
              1)
        << main;
    EXPECT_EQ(count(main, "\n      9   0.00   0.00   1.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00\n"
                          "      8   0.00   0.00   1.00   1.00   1.00   1.00   1.00   1.00   1.00   1.00\n"
                          "      7   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00\n"),
              1);
    // The last block: N = 56, 57 (dN = 48, 49: slots 49 and 50, beyond the
    // trajectories' slots 1..48).
    EXPECT_EQ(count(main, " Z/N =      56     57\n"), 1);
    EXPECT_EQ(count(main, "\n      8   0.00   0.00\n"), 1);
}

TEST_F(EnergyEnd, FilesNameTheirUnitsAndTheTablesAreAnnounced)
{
    jobs::Leg2State& s = jobs::leg2_state();
    s.ntab = 1;
    s.lnzmax = 2;
    s.iselectn(1) = 1, s.iselectz(1) = 0;
    s.iselectn(2) = 0, s.iselectz(2) = -1;
    end_of_energy({25, 25, -3, 3, -2, 2}, {{0, 0, 1.0}}, 0.1);
    EXPECT_EQ(count(terminal_, "             sig_NZ    are stored in FOR090.DAT" + std::string(24, ' ') + "\n"), 1)
        << terminal_;
    EXPECT_EQ(count(terminal_, "        log_10(sig_NZ) are stored in FOR093.DAT"), 1);
    EXPECT_EQ(count(terminal_, " Angular distributions for delta N =   1 and delta Z =   0\n"
                               "  i.e. for the partition 17O   + 207Pb\n"
                               "  is stored in       FOR020.DAT" + std::string(24, ' ') + "\n"),
              1);
    EXPECT_EQ(count(terminal_, "  i.e. for the partition 15N   + 209Bi\n  is stored in       FOR021.DAT"), 1);
}

TEST_F(EnergyEnd, TableAndPlotUnitsLeftOpenByAnotherJobTypeStartAfresh)
{
    // An earlier run's job type 3 left its table on unit 21 open, job type
    // 4 a plot matrix on unit 93.
    rt::claim_unit(21, "leg3_s");
    rt::write(21, "(a)", {" a row of job type 3"});
    rt::claim_unit(93, "leg42_s");
    rt::write(93, "(a)", {" a plot of job type 4"});
    jobs::leg2_prepare_energy(jobs::leg2_state());
    EXPECT_EQ(rt::unit_owner(21), "");
    rt::write(21, "(a)", {" a row of job type 2"});
    EXPECT_EQ(file("FOR021.DAT"), " a row of job type 2\n");
    EXPECT_EQ(file("FOR093.DAT"), " a plot of job type 4\n") << "closed, not yet written again";
    EXPECT_FALSE(rt::is_open(93));
}

} // namespace
