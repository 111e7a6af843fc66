// The Wilczynski table, driven on synthetic angle and cross-section tables.
//
// References: the grid rules worked out by hand for each case of the grid
// table; closed forms for the checks of the smoothing (a unit Gaussian in
// angle of FWHM widang integrates to 1, so summing the smoothed values over
// the angle grid returns the integral of |sigma(r)| dr; a run of constant
// angle gives that Gaussian itself, at half height widang/2 from its
// centre); the trapezoid rule over the loss bins for the integral of the
// per-radian table over angle and TKE.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "jobs/distributions/wilsh.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"
#include "support/wilczynski_table.hpp"

namespace {

using namespace jobs;
using model::rec;
using test_support::angle_integral;
using test_support::count;
using test_support::PerAngle;

constexpr double pi = std::numbers::pi;
constexpr double acc = 1e-4;
constexpr double fwhm_per_sigma = 2.35482;
constexpr int table_unit = 57;

double rad(double degrees) { return degrees * pi / 180.0; }

// Everything the caller hands over (the tables are large: on the heap).
struct Call {
    WilshTable theta_cm {};
    WilshTable theta_lab {};
    WilshTable dsigr {};
    WilshRadii rstep {};
    WilshLosses eloss {};
    WilshAngles angtet {};
    WilshAngles angdis {};
    double widang {6.0};
    double ecut {0.0};
    WilshMeasure measure {WilshMeasure::per_steradian};
    int mfirst {1};
    int mlast {1};
    int ntraj {0};
    WilshFrame frame {WilshFrame::cm};
};

std::unique_ptr<Call> new_call() { return std::make_unique<Call>(); }

// Losses `first`, first + step, ... in bins 1..n; r of trajectory k is
// 10 + 0.25 (k - 1) fm.
void set_grid(Call& c, int nbins, double first, double step, int ntraj)
{
    c.mfirst = 1;
    c.mlast = nbins;
    for (int m = 1; m <= nbins; ++m) c.eloss(m) = first + (m - 1) * step;
    c.ntraj = ntraj;
    for (int k = 1; k <= ntraj; ++k) c.rstep(k) = 10.0 + 0.25 * (k - 1);
}

// Bin m: angles in degrees from trajectory `from` on (0: no entry), the same
// cross section per unit r at each.
void set_bin(Call& c, int m, const std::vector<double>& degrees, double sigma, int from = 1)
{
    for (std::size_t j = 0; j < degrees.size(); ++j) {
        const int k = from + static_cast<int>(j);
        c.theta_cm(m, k) = rad(degrees[j]);
        c.dsigr(m, k) = degrees[j] != 0.0 ? sigma : 0.0;
    }
}

// n angles from a to b degrees, evenly spaced.
std::vector<double> linear(double a, double b, int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(a + (b - a) * i / (n - 1));
    return v;
}

// What a call gave: status, terminal, the table file read back.
struct Result {
    int status {-1};
    std::string terminal;
    std::string file;                      // empty when nothing was written
    std::vector<double> header;            // six values
    std::vector<std::vector<double>> rows; // rows[m-1][c-1]

    int columns() const { return header.empty() ? 0 : static_cast<int>(std::lround((header[1] - header[0]) / header[2])) + 1; }
};

std::vector<double> numbers_of(const std::string& line)
{
    std::vector<double> v;
    std::istringstream in(line);
    for (std::string t; in >> t;) v.push_back(std::strtod(t.c_str(), nullptr));
    return v;
}

class WilshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.enter();
        model::reset_job();
        rec.ecm.ecm = 400.0;
        rec.constant.pi = pi;
        rec.vdr.accur = acc;
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        model::reset_job();
        scratch_.leave();
    }

    Result run(Call& c)
    {
        Result r;
        rt::capture_stdout(&r.terminal);
        r.status = wilsh_s({c.theta_cm, c.theta_lab, c.dsigr, c.rstep, c.eloss, c.mfirst, c.mlast, c.ntraj},
                           {c.frame, c.measure, c.widang, c.ecut, table_unit}, c.angtet, c.angdis);
        rt::capture_stdout(nullptr);
        const std::string name = rt::default_file_name(table_unit);
        rt::close(table_unit);
        r.file = test_support::read_file(scratch_.file(name));
        std::filesystem::remove(scratch_.file(name));
        const auto lines = test_support::split_lines(r.file);
        if (lines.empty()) return r;
        r.header = numbers_of(lines[0]);
        std::vector<double> values;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            for (double v : numbers_of(lines[i])) values.push_back(v);
            if (static_cast<int>(values.size()) == r.columns()) {
                r.rows.push_back(values);
                values.clear();
            }
        }
        EXPECT_TRUE(values.empty()) << "a row is cut short";
        return r;
    }

    test_support::ScratchDir scratch_ {"wilsh"};
};

// ---- grids --------------------------------------------------------------------

// The angle grid, the TKE grid and the limit of the fine r grid, each case
// one bin pattern repeated in every bin.
struct GridCase {
    const char* what;
    std::vector<double> degrees; // angles of trajectories 1, 2, ... in every bin
    int nbins;
    double loss_first, loss_step;
    int status;
    std::vector<double> header; // first and last column angle, step, tkemin, tkemax, TKE step
    int rows;
    const char* terminal; // exactly, when not null
};

TEST_F(WilshTest, GridsFollowTheAnglesAndLosses)
{
    const double near_minus_pi = -180.0 + 0.5 * acc * 180.0 / pi; // within acc of -pi (radians)
    std::vector<double> zigzag; // 11 trajectories between 11 and 121 degrees: 901 fine points before the last step
    for (int k = 0; k < 10; ++k) zigzag.push_back(k % 2 == 0 ? 11.0 : 121.0);
    std::vector<double> zigzag_1000 = zigzag, zigzag_1001 = zigzag;
    zigzag_1000.push_back(121.0 - 98.5); // 99 steps: 1000 points
    zigzag_1001.push_back(121.0 - 99.5); // 100 steps: 1001 points

    const std::vector<GridCase> cases = {
        {"angles 5 to 115 degrees: columns 0 to 130", linear(5.0, 115.0, 23), 10, 10.0, 10.0, wilsh_done,
         {0.0, 130.0, 1.0, 300.0, 393.0, 1.0}, 94, nullptr},
        {"angles 31 to 116 degrees: columns 20 (some 3.7 sigma of the smoothing below 31) to 130",
         linear(31.0, 116.0, 18), 10, 10.0, 10.0, wilsh_done, {20.0, 130.0, 1.0, 300.0, 393.0, 1.0}, 94, nullptr},
        {"angles -25 to 125 degrees: folded, 141 columns 0 to 140", linear(-25.0, 125.0, 30), 10, 10.0, 10.0,
         wilsh_done, {0.0, 140.0, 1.0, 300.0, 393.0, 1.0}, 94, nullptr},
        {"smallest angle within acc of -pi: step 2, 181 grid angles", linear(near_minus_pi, 170.0, 36), 10, 10.0,
         10.0, wilsh_done, {0.0, 180.0, 2.0, 300.0, 393.0, 1.0}, 94, nullptr},
        {"losses 6 to 250 MeV at E = 400 MeV: TKE step 2, 124 rows, the last at 397", linear(21.0, 61.0, 5), 62,
         6.0, 4.0, wilsh_done, {10.0, 80.0, 1.0, 150.0, 397.0, 2.0}, 124, nullptr},
        {"1000 fine points are accepted", zigzag_1000, 3, 20.0, 10.0, wilsh_done,
         {0.0, 140.0, 1.0, 360.0, 383.0, 1.0}, 24, nullptr},
        {"1001 fine points are an error", zigzag_1001, 3, 20.0, 10.0, wilsh_error, {}, 0,
         " Error: kk =  1001.gt.1000 for eloss =     20.000\n in wilsh_s\n"},
    };
    for (const GridCase& gc : cases) {
        SCOPED_TRACE(gc.what);
        auto c = new_call();
        set_grid(*c, gc.nbins, gc.loss_first, gc.loss_step, static_cast<int>(gc.degrees.size()));
        for (int m = 1; m <= gc.nbins; ++m) set_bin(*c, m, gc.degrees, 1.0);
        const Result r = run(*c);
        EXPECT_EQ(r.status, gc.status);
        ASSERT_EQ(r.header.size(), gc.header.size());
        for (std::size_t i = 0; i < gc.header.size(); ++i) EXPECT_DOUBLE_EQ(r.header[i], gc.header[i]) << i;
        EXPECT_EQ(static_cast<int>(r.rows.size()), gc.rows);
        if (gc.terminal) {
            EXPECT_EQ(r.terminal, gc.terminal);
        } else {
            EXPECT_EQ(count(r.terminal, "trouble"), 0) << r.terminal.substr(0, 300);
        }
        for (int col = 1; col <= r.columns(); ++col)
            EXPECT_DOUBLE_EQ(c->angtet(col), r.header[0] + (col - 1) * r.header[2]);
    }
}

// The first column of the table lies at the multiple of 10 degrees below
// the smallest angle less the smoothing's margin, z sigma: at the standard
// smoothing (FWHM 6 degrees, sigma 2.548 degrees) and accuracy (1e-4) the
// Gaussian carries 1e-4 of a trajectory's cross section beyond z = 3.7190
// (the normal quantile of 1 - 1e-4, from tables), 9.476 degrees; not below
// 0.  One stretch of five trajectories at a fixed angle, each angle a few
// tenths of a degree from a decade's edge, so that a margin sqrt(2) too
// small (6.70 degrees) or too large (13.40) starts the table a decade off.
TEST_F(WilshTest, FirstColumnLiesTheSmoothingsMarginBelowTheSmallestAngle)
{
    constexpr double margin = 3.7190 * 6.0 / fwhm_per_sigma; // 9.4759 degrees
    struct MarginCase {
        double angle;       // of every trajectory of the stretch [degree]
        double first_angle; // of the table's first column [degree]
    };
    const MarginCase cases[] = {
        {109.3, 90.0}, // 99.82 below the margin
        {109.7, 100.0}, // 100.22
        {113.2, 100.0}, // 103.72
        {19.3, 0.0},   // 9.82
        {19.7, 10.0},  // 10.22
        {38.4, 20.0},  // 28.92
        {8.0, 0.0},    // below 0
    };
    for (const MarginCase& mc : cases) {
        SCOPED_TRACE("angle " + std::to_string(mc.angle) + ", margin below it to " +
                     std::to_string(mc.angle - margin));
        auto c = new_call();
        set_grid(*c, 2, 10.0, 10.0, 5);
        for (int m = 1; m <= 2; ++m) set_bin(*c, m, std::vector<double>(5, mc.angle), 1.0);
        const Result r = run(*c);
        ASSERT_EQ(r.status, wilsh_done) << r.terminal;
        ASSERT_FALSE(r.header.empty());
        EXPECT_DOUBLE_EQ(r.header[0], mc.first_angle);
        EXPECT_DOUBLE_EQ(c->angtet(1), mc.first_angle);
    }
}

TEST_F(WilshTest, FileHasTheHeaderThenRowsOfSevenValuesALine)
{
    auto c = new_call();
    set_grid(*c, 10, 10.0, 10.0, 23);
    for (int m = 1; m <= 10; ++m) set_bin(*c, m, linear(5.0, 115.0, 23), 1.0);
    const Result r = run(*c);
    ASSERT_EQ(r.status, wilsh_done);
    const auto lines = test_support::split_lines(r.file);
    ASSERT_EQ(lines.size(), 1u + 94u * 19u); // 131 values: 18 lines of seven and one of five
    EXPECT_EQ(lines[0], "  0.0000E+00  0.1300E+03  0.1000E+01  0.3000E+03  0.3930E+03  0.1000E+01");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const bool last_of_row = (i - 1) % 19 == 18;
        ASSERT_EQ(lines[i].size(), last_of_row ? 55u : 77u) << "line " << i;
    }
    EXPECT_EQ(lines[1].substr(0, 11), "  1.000E-30"); // the lowest row lies at the last bin's TKE: empty
}

// ---- smoothing: independent checks ------------------------------------------------

// One loss bin among empty ones, angle linear in r from 40 to 100 degrees,
// cross section 2 mb/fm over 5 fm: per radian, its row holds 2 pi times the
// smoothed values, whose sum over the angle grid times the step returns the
// integral of |sigma| dr = 10 (the Gaussian lies far from the grid's ends).
TEST_F(WilshTest, SmoothingConservesTheIntegralOverR)
{
    auto c = new_call();
    set_grid(*c, 5, 10.0, 10.0, 21);                     // TKE 390 .. 350
    set_bin(*c, 1, {5.0, 0.0}, 1.0);                     // an isolated angle: the grid starts at 0
    set_bin(*c, 3, linear(41.0, 101.0, 21), 2.0);        // TKE 370
    c->measure = WilshMeasure::per_radian;
    const Result r = run(*c);
    ASSERT_EQ(r.status, wilsh_done);
    ASSERT_EQ(r.header[0], 0.0);
    ASSERT_EQ(r.header[3], 350.0);
    const std::vector<double>& row = r.rows.at(20); // TKE 370
    EXPECT_NEAR(angle_integral(row, r.header[0], r.header[2], PerAngle::radian) / (2.0 * pi), 10.0,
                5e-3); // four digits a value
}

// Losses 10 .. 210 MeV with cross sections 2 sin^2 of the bin's place (zero
// at both ends): the per-radian table summed over angle and TKE, and the
// angular distribution summed over angle, give 2 pi times the cross section
// summed over the bins (trapezoid rule in the loss).
TEST_F(WilshTest, PerRadianTableIntegratesToTwoPiTimesTheCrossSection)
{
    auto c = new_call();
    set_grid(*c, 21, 10.0, 10.0, 23);
    double weighted = 0.0;
    for (int m = 1; m <= 21; ++m) {
        const double s = 2.0 * std::pow(std::sin(pi * (m - 1) / 20.0), 2);
        set_bin(*c, m, linear(41.0, 101.0, 21), s, 3); // trajectories 3 .. 23, r from 10.5 to 15.5 fm
        weighted += s * 5.0 * 10.0;                    // integral over r times the loss step
    }
    set_bin(*c, 1, {5.0}, 1.0); // an isolated angle of 5 degrees before the run: the grid starts at 0
    c->measure = WilshMeasure::per_radian;
    const Result r = run(*c);
    ASSERT_EQ(r.status, wilsh_done);
    ASSERT_EQ(r.header[5], 2.0); // 204 rows at 1 MeV are too many
    const double table = test_support::WilczynskiTable(r.file).integral(PerAngle::radian);
    EXPECT_NEAR(table / (2.0 * pi * weighted), 1.0, 5e-3);
    std::vector<double> angdis;
    for (int col = 1; col <= r.columns(); ++col) angdis.push_back(c->angdis(col));
    const double angular = angle_integral(angdis, r.header[0], r.header[2], PerAngle::radian);
    EXPECT_NEAR(angular / (2.0 * pi * weighted), 1.0, 5e-3);

    // A cut of 100 MeV keeps the rows below TKE 300: the angular
    // distribution sums the table rows there, times the TKE step.
    c->ecut = 100.0;
    const Result cut = run(*c);
    for (int col = 1; col <= cut.columns(); ++col) {
        double below = 0.0;
        for (std::size_t m = 0; m < cut.rows.size(); ++m)
            if (cut.header[3] + m * cut.header[5] < 300.0) below += cut.rows[m][col - 1];
        EXPECT_NEAR(c->angdis(col), below * cut.header[5], 1e-3 * below * cut.header[5] + 1e-29) << col;
    }
}

// The angle grid reaches far enough beyond the smallest and the largest
// angle that the smoothing keeps the flux of every loss bin: per radian, the
// row of a bin summed over the angle grid returns the integral of |sigma|
// dr within 1e-3 (2 mb/fm over 5 fm, angles rising by 30 degrees).  The
// smallest angles are those of the trajectories of 16O + 208Pb at 90 MeV,
// 40Ca + 208Pb at 210 MeV and 58Ni + 208Pb at 330 MeV, where the first
// column at the multiple of 10 just below them lost part of the Gaussian of
// the trajectories next to it; a resolution of 20 degrees reaches past 10
// degrees at both ends.  Angles up to 179 and from 1 degree: what the
// smoothing carries past 180 and below 0 degrees comes back into the grid.
TEST_F(WilshTest, SmoothingKeepsTheFluxOfEveryBin)
{
    struct EdgeCase {
        const char* what;
        double smallest; // [degree]
        double widang;   // [degree]
    };
    const EdgeCase cases[] = {
        {"16O + 208Pb, c.m.", 67.88, 6.0},  {"40Ca + 208Pb, c.m.", 82.42, 6.0}, {"40Ca + 208Pb, lab", 71.75, 6.0},
        {"58Ni + 208Pb, c.m.", 113.05, 6.0}, {"58Ni + 208Pb, lab", 94.41, 6.0}, {"a resolution of 20 degrees", 45.0, 20.0},
        {"backward, up to 179 degrees", 149.0, 6.0}, {"forward, from 1 degree", 1.0, 6.0},
    };
    for (const EdgeCase& e : cases) {
        SCOPED_TRACE(e.what);
        auto c = new_call();
        set_grid(*c, 3, 10.0, 10.0, 21);
        set_bin(*c, 2, linear(e.smallest, e.smallest + 30.0, 21), 2.0); // TKE 380
        c->measure = WilshMeasure::per_radian;
        c->widang = e.widang;
        const Result r = run(*c);
        ASSERT_EQ(r.status, wilsh_done);
        // A column at 0 or 180 degrees, where the grid folds, counts half.
        const double sum = angle_integral(r.rows.at(10), r.header[0], r.header[2], PerAngle::radian);
        EXPECT_NEAR(sum / (2.0 * pi), 2.0 * 5.0, 1e-3 * 10.0) << "columns from " << r.header[0];
    }
}

// Gaussian of the smoothing in angle, unit area over radians.
double gaussian(double dtheta_deg, double widang)
{
    const double s = rad(widang) / fwhm_per_sigma;
    return std::exp(-0.5 * std::pow(rad(dtheta_deg) / s, 2)) / (std::sqrt(2.0 * pi) * s);
}

// A run of constant angle 50 degrees (cross section 3 mb/fm over 2.5 fm):
// its row is 2 pi times 7.5 times the Gaussian of FWHM widang centred on 50.
TEST_F(WilshTest, ConstantAngleGivesTheGaussianOfTheResolution)
{
    for (double widang : {6.0, 10.0}) {
        SCOPED_TRACE(widang);
        auto c = new_call();
        set_grid(*c, 3, 10.0, 10.0, 11);
        set_bin(*c, 1, {5.0}, 1.0);
        set_bin(*c, 2, std::vector<double>(11, 50.0), 3.0); // TKE 390 - 10 = 380
        c->measure = WilshMeasure::per_radian;
        c->widang = widang;
        const Result r = run(*c);
        ASSERT_EQ(r.status, wilsh_done);
        ASSERT_EQ(r.header[0], 0.0);
        ASSERT_EQ(r.header[3], 370.0);
        const std::vector<double>& row = r.rows.at(10); // TKE 380
        for (int col = 1; col <= r.columns(); ++col) {
            const double angle = r.header[0] + (col - 1) * r.header[2];
            const double expected = 2.0 * pi * 7.5 * gaussian(angle - 50.0, widang);
            if (expected > 1e-20) {
                EXPECT_NEAR(row[col - 1] / expected, 1.0, 2e-3) << angle; // four digits written
            }
        }
        // Half height at widang/2 from the centre (grid angles 47 and 53 for 6).
        if (widang == 6.0) {
            EXPECT_NEAR(row[48 - 1] / row[51 - 1], 0.5, 1e-3);
        }
    }
}

// Folded grid from -180 to 180 degrees in steps of 2 (k0 = 91): a run at
// -10 degrees adds into the column of +10; per steradian 1/sin, and at 0 and
// 180 degrees the mean over the polar cap of half a step (h = 1 degree): the
// value per radian over 2 pi, flat across the cap, gives the cap 2 pi h
// times it, over its solid angle 2 pi (1 - cos h); there the trajectory at
// 1 (179) degrees counts with its mirror image at -1 (181) degrees, twice
// its Gaussian; an empty entry reads 1e-30 in the column at 0 and
// 2e-30 in the columns fed from both sides.
TEST_F(WilshTest, FoldedColumnsAndTheSteradianFactor)
{
    auto c = new_call();
    set_grid(*c, 5, 10.0, 10.0, 11);                        // TKE 390 .. 350
    c->theta_cm(1, 1) = -pi + 0.5 * acc;                      // isolated: the grid starts at -180
    set_bin(*c, 2, std::vector<double>(11, -10.0), 3.0);     // TKE 380
    set_bin(*c, 3, std::vector<double>(11, 1.0), 3.0);       // TKE 370
    set_bin(*c, 4, std::vector<double>(11, 179.0), 3.0);     // TKE 360
    const Result r = run(*c);
    ASSERT_EQ(r.status, wilsh_done);
    ASSERT_EQ(r.columns(), 91);
    ASSERT_EQ(r.header[2], 2.0);
    const double integral = 7.5; // 3 mb/fm over 2.5 fm
    const double relative = 2e-3; // four digits written

    const auto& at_380 = r.rows.at(30);
    EXPECT_NEAR(at_380[5] / ((gaussian(0.0, 6.0) + gaussian(20.0, 6.0)) * integral / std::sin(rad(10.0))), 1.0,
                relative); // column 6: +10 degrees, fed by -10 and +10
    EXPECT_LT(at_380[15], 1e-3 * at_380[5]);  // +30: nothing near
    const double cap = rad(1.0) / (1.0 - std::cos(rad(1.0)));
    const auto& at_370 = r.rows.at(20);
    EXPECT_NEAR(at_370[0] / (2.0 * gaussian(1.0, 6.0) * integral * cap), 1.0, relative); // 0 degrees
    const auto& at_360 = r.rows.at(10);
    EXPECT_NEAR(at_360[90] / (2.0 * gaussian(1.0, 6.0) * integral * cap), 1.0, relative); // 180 degrees

    const auto& at_350 = r.rows.at(0); // the last bin's TKE: empty
    EXPECT_EQ(at_350[0], 1e-30);
    for (int col = 2; col <= 91; ++col) EXPECT_EQ(at_350[col - 1], 2e-30) << col;
}

// ---- runs of trajectories ------------------------------------------------------------

// Bin 2 (TKE 380) takes the pattern of each case; bin 1 holds isolated
// angles at 5 and 101 degrees, so the grid runs from 10 to 120 degrees.
struct RunCase {
    const char* what;
    std::vector<double> degrees;  // bin 2, trajectories 1, 2, ...
    std::vector<double> same_as;  // a pattern that must give the same file (empty: all 1e-30 in the row)
    std::vector<double> rstep {}; // r of the trajectories, when not the regular 10, 10.25, ...
    int trouble_lines {0};        // d01gaf messages
    double last_angle {120.0};
};

TEST_F(WilshTest, RunsOfTrajectories)
{
    const double nan = std::nan("");
    const std::vector<RunCase> cases = {
        {"isolated angles contribute nothing, but the largest widens the grid", {30, 0, 40, 0, 151, 0}, {}, {}, 0,
         170.0},
        {"a run of two contributes nothing", {30, 40, 0, 0}, {}},
        {"a run of three within one degree: two lines per grid angle, zeros", {50.0, 50.3, 50.6, 0}, {}, {}, 2 * 121},
        {"an isolated angle before the run is passed over", {70, 0, 30, 35, 40, 45, 50, 0}, {0, 0, 30, 35, 40, 45, 50, 0}},
        {"a zero ends a stretch of two, and the stretch of three after it contributes", {30, 35, 0, 40, 45, 50, 0, 0},
         {0, 0, 0, 40, 45, 50, 0, 0}},
        {"r reset inside a run: the last strictly increasing stretch", {30, 35, 40, 45, 50, 55, 60, 65},
         {0, 0, 0, 45, 50, 55, 60, 65}, {10.0, 10.5, 11.0, 10.2, 10.7, 11.2, 11.7, 12.2}},
        {"a NaN angle counts as no entry", {30, 35, 40, 45, 50, 55, 60, nan}, {30, 35, 40, 45, 50, 55, 60, 0}},
    };
    for (const RunCase& rc : cases) {
        SCOPED_TRACE(rc.what);
        const auto setup = [&](const std::vector<double>& pattern) {
            auto c = new_call();
            set_grid(*c, 3, 10.0, 10.0, 8);
            set_bin(*c, 1, {5.0, 0.0, 101.0}, 1.0);
            set_bin(*c, 2, pattern, 2.0);
            for (std::size_t k = 0; k < rc.rstep.size(); ++k) c->rstep(static_cast<int>(k) + 1) = rc.rstep[k];
            return c;
        };
        auto c = setup(rc.degrees);
        const Result r = run(*c);
        ASSERT_EQ(r.status, wilsh_done);
        EXPECT_EQ(r.header[1], rc.last_angle);
        EXPECT_EQ(count(r.terminal, " trouble in wilsh_s, ifail =            1\n"), rc.trouble_lines / 2);
        EXPECT_EQ(count(r.terminal, " kkmax =            3 (mm,ii) =           2"), rc.trouble_lines / 2);
        EXPECT_EQ(count(r.file, "NaN"), 0);
        if (rc.same_as.empty()) {
            for (double v : r.rows.at(10)) EXPECT_EQ(v, 1e-30); // TKE 380: nothing
        } else {
            auto ref = setup(rc.same_as);
            const Result expected = run(*ref);
            EXPECT_EQ(r.file, expected.file);
            EXPECT_GT(r.rows.at(10).at(40), 1e-3); // 40 degrees: the run is there
        }
    }
}

// A bin whose angles stop and start again: both stretches contribute, each
// integrated over its own r range, and the bin's row is the sum of the rows
// each stretch gives alone.  Per radian, the row summed over the angle grid
// returns the integral of |sigma| dr of both: 2 mb/fm over 0.75 fm and over
// 0.5 fm.
TEST_F(WilshTest, StretchesOfABinAddUp)
{
    const auto row = [&](const std::vector<double>& pattern) {
        auto c = new_call();
        set_grid(*c, 3, 10.0, 10.0, 8);
        set_bin(*c, 1, {5.0, 0.0, 101.0}, 1.0); // isolated angles: the grid runs from 0 to 120 degrees
        set_bin(*c, 2, pattern, 2.0);
        c->measure = WilshMeasure::per_radian;
        const Result r = run(*c);
        EXPECT_EQ(r.status, wilsh_done);
        EXPECT_EQ(r.header[0], 0.0);
        EXPECT_EQ(r.header[2], 1.0);
        return r.rows.at(10); // TKE 380
    };
    const std::vector<double> both = row({30, 35, 40, 45, 0, 60, 65, 70});
    const std::vector<double> first = row({30, 35, 40, 45, 0, 0, 0, 0});
    const std::vector<double> second = row({0, 0, 0, 0, 0, 60, 65, 70});
    ASSERT_EQ(both.size(), first.size());
    for (std::size_t i = 0; i < both.size(); ++i) {
        const double expected = first[i] + second[i];
        EXPECT_NEAR(both[i], expected, 2e-3 * expected + 2e-30) << "column " << i;
    }
    // Columns from 0 degrees, one degree apart.
    EXPECT_NEAR(angle_integral(both, 0.0, 1.0, PerAngle::radian) / (2.0 * pi), 2.0 * 0.75 + 2.0 * 0.5, 5e-3);
}

// A non-finite cross section counts as 0, a non-finite r as no entry of
// that trajectory in any bin.
TEST_F(WilshTest, NonFiniteCrossSectionOrDistanceCountsAsZero)
{
    const auto setup = [] {
        auto c = new_call();
        set_grid(*c, 3, 10.0, 10.0, 8);
        set_bin(*c, 1, {5.0, 0.0, 101.0}, 1.0);
        set_bin(*c, 2, {30, 35, 40, 45, 50, 55, 60, 65}, 2.0);
        return c;
    };
    auto c = setup();
    c->dsigr(2, 4) = std::nan("");
    auto ref = setup();
    ref->dsigr(2, 4) = 0.0;
    EXPECT_EQ(run(*c).file, run(*ref).file);

    c = setup();
    c->rstep(8) = std::numeric_limits<double>::infinity();
    ref = setup();
    ref->theta_cm(2, 8) = 0.0;
    const Result r = run(*c);
    EXPECT_EQ(r.file, run(*ref).file);
    EXPECT_EQ(count(r.file, "NaN") + count(r.file, "Inf"), 0);
}

TEST_F(WilshTest, NoAngleGivesNoTableAndAZeroDistribution)
{
    const std::vector<std::pair<const char*, double>> cases = {
        {"no angle in any bin", 0.0},
        {"every angle beyond 180 degrees", 185.0},
        {"every angle below -30 degrees: no column from 0", -40.0},
    };
    for (const auto& [what, degrees] : cases) {
        SCOPED_TRACE(what);
        auto c = new_call();
        set_grid(*c, 3, 10.0, 10.0, 5);
        for (int m = 1; m <= 3; ++m) set_bin(*c, m, std::vector<double>(5, degrees), 1.0);
        c->angtet.fill(7.0);
        c->angdis.fill(7.0);
        const Result r = run(*c);
        EXPECT_EQ(r.status, wilsh_done);
        EXPECT_EQ(r.terminal, "  No angles for a Wilczynski table\n");
        EXPECT_TRUE(r.file.empty());
        for (int i = 1; i <= wilsh_columns; ++i) {
            EXPECT_EQ(c->angtet(i), 0.0);
            EXPECT_EQ(c->angdis(i), 0.0);
        }
    }
}

TEST_F(WilshTest, LaboratoryFrameReadsTheLaboratoryAngles)
{
    auto lab = new_call();
    set_grid(*lab, 3, 10.0, 10.0, 8);
    set_bin(*lab, 2, {30, 35, 40, 45, 50, 55, 60, 65}, 2.0);
    lab->theta_lab = lab->theta_cm;
    lab->theta_cm.fill(0.3);
    lab->frame = WilshFrame::lab;
    auto cm = new_call();
    set_grid(*cm, 3, 10.0, 10.0, 8);
    set_bin(*cm, 2, {30, 35, 40, 45, 50, 55, 60, 65}, 2.0);
    const Result r = run(*lab);
    EXPECT_EQ(r.status, wilsh_done);
    EXPECT_FALSE(r.file.empty());
    EXPECT_EQ(r.file, run(*cm).file);
}

// Column angles beyond the table are 0, whatever the caller left there.
TEST_F(WilshTest, AnglesBeyondTheColumnsAreCleared)
{
    auto c = new_call();
    set_grid(*c, 3, 10.0, 10.0, 8);
    set_bin(*c, 2, {31, 36, 41, 46, 51, 56, 61, 66}, 2.0);
    c->angtet.fill(7.0);
    const Result r = run(*c);
    ASSERT_EQ(r.columns(), 61); // 20 .. 80
    EXPECT_EQ(c->angtet(1), 20.0);
    EXPECT_EQ(c->angtet(61), 80.0);
    for (int i = 62; i <= wilsh_columns; ++i) EXPECT_EQ(c->angtet(i), 0.0) << i;
}

// A single loss bin has no TKE stretch to interpolate over: every row lies
// at or beyond its TKE and reads 1e-30.
TEST_F(WilshTest, SingleLossBinGivesAnEmptyTable)
{
    auto c = new_call();
    set_grid(*c, 3, 10.0, 10.0, 8);
    set_bin(*c, 2, {30, 35, 40, 45, 50, 55, 60, 65}, 2.0);
    c->mfirst = c->mlast = 2;
    const Result r = run(*c);
    EXPECT_EQ(r.status, wilsh_done);
    EXPECT_EQ(r.terminal, "");
    ASSERT_EQ(r.header.size(), 6u);
    EXPECT_EQ(r.header[3], 380.0);
    EXPECT_EQ(r.header[4], 383.0);
    ASSERT_EQ(r.rows.size(), 4u);
    for (const auto& row : r.rows)
        for (double v : row) EXPECT_EQ(v, 1e-30);
}

TEST_F(WilshTest, LossesThatDoNotIncreaseEndTheCallWithoutATable)
{
    auto c = new_call();
    set_grid(*c, 3, 10.0, 10.0, 8);
    set_bin(*c, 2, {30, 35, 40, 45, 50, 55, 60, 65}, 2.0);
    c->eloss(3) = c->eloss(2);
    const Result r = run(*c);
    EXPECT_EQ(r.status, wilsh_error);
    EXPECT_EQ(r.terminal, "  problem in E01BEF in interpolateder, ifail =            2\n");
    EXPECT_TRUE(r.file.empty());
}

TEST_F(WilshTest, UnusableArgumentsAreRefused)
{
    struct Bad {
        const char* what;
        void (*spoil)(Call&);
    };
    const std::vector<Bad> cases = {
        {"no smoothing width", [](Call& c) { c.widang = 0.0; }},
        {"a NaN smoothing width", [](Call& c) { c.widang = std::nan(""); }},
        {"first bin 0", [](Call& c) { c.mfirst = 0; }},
        {"last bin beyond 100", [](Call& c) { c.mlast = 101; }},
        {"last bin below the first", [](Call& c) {
             c.mfirst = 3;
             c.mlast = 2;
         }},
        {"more than 300 trajectories", [](Call& c) { c.ntraj = 301; }},
        {"frame switch 2", [](Call& c) { c.frame = static_cast<WilshFrame>(2); }},
        {"a NaN loss", [](Call& c) { c.eloss(2) = std::nan(""); }},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.what);
        auto c = new_call();
        set_grid(*c, 3, 10.0, 10.0, 8);
        set_bin(*c, 2, {30, 35, 40, 45, 50, 55, 60, 65}, 2.0);
        b.spoil(*c);
        const Result r = run(*c);
        EXPECT_EQ(r.status, wilsh_error);
        EXPECT_EQ(r.terminal.rfind("  Error in wilsh_s: ", 0), 0u) << r.terminal;
        EXPECT_EQ(count(r.terminal, "\n"), 1);
        EXPECT_TRUE(r.file.empty());
    }
}

} // namespace
