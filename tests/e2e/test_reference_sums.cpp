// The reference jobs' stored files (tests/e2e/expected/, which
// test_expected.cpp holds equal to a fresh run of each job) against the sums
// and limits their numbers must obey: what one table holds of another's
// cross section, the sign of a cross section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "expected.hpp"
#include "support/wilczynski_table.hpp"

namespace {

namespace ex = e2e::expected;
using test_support::numbers;
using test_support::split_lines;

constexpr double pi = std::numbers::pi;

std::string stored(const std::string& job, const std::string& file)
{
    const std::string text = test_support::read_file(ex::root() / job / file);
    EXPECT_FALSE(text.empty()) << job << "/" << file;
    return text;
}

// ---- Wilczynski tables of job type 3 ------------------------------------------------------

using Wilczynski = test_support::WilczynskiTable;

// The energy totals of job type 3, option 4 (FOR095.DAT of one energy):
// the cross section per MeV integrated over the loss by the trapezoid rule
// [mb], in all and over the losses from `ecut` up.
struct LossSpectrum {
    double total {0.0};
    double above_cut {0.0};

    LossSpectrum(const std::string& text, double ecut)
    {
        std::vector<double> loss, sig;
        for (const std::string& line : split_lines(text)) {
            const std::vector<double> v = numbers(line);
            if (v.size() != 2) continue;
            loss.push_back(v[0]);
            sig.push_back(v[1]);
        }
        for (std::size_t i = 1; i < loss.size(); ++i) {
            const double piece = 0.5 * (sig[i] + sig[i - 1]) * (loss[i] - loss[i - 1]);
            total += piece;
            if (loss[i - 1] >= ecut) above_cut += piece;
        }
    }
};

// The " Total cross section = " of every angular distribution above the loss
// cut in the main output, in the order written [mb].
std::vector<double> angular_totals(const std::string& main)
{
    std::vector<double> totals;
    bool in_distribution = false;
    for (const std::string& line : split_lines(main)) {
        if (line.find(" Angular distribution integrated over energy loss >") == 0) in_distribution = true;
        const std::string text = " Total cross section = ";
        if (in_distribution && line.find(text) == 0) {
            totals.push_back(numbers(line.substr(text.size(), line.find(" mb") - text.size())).at(0));
            in_distribution = false;
        }
    }
    return totals;
}

// The smallest non-zero angle of a per-trajectory angle table [degree].
double smallest_angle(const std::string& table)
{
    double smallest = 360.0;
    for (const std::string& line : split_lines(table)) {
        const std::vector<double> v = numbers(line);
        for (std::size_t i = 1; i < v.size(); ++i)
            if (v[i] != 0.0) smallest = std::min(smallest, v[i]);
    }
    return smallest;
}

// Job type 3, option 4, in both systems (the loss cut 10 MeV: five times the
// resolution of 2 MeV).  Every bin angle lies at or beyond the first column.
// Integrated over solid angle and TKE, the c.m. and the laboratory table
// hold the same cross section, and of the loss spectrum what a smooth
// integral over l of the trajectories' non-capture flux holds of the strip
// weights at their end-point probabilities, which the spectrum sums: 0.872
// for 16O + 208Pb at 90 MeV, 0.937 for 58Ni + 208Pb at 330 MeV.  The
// angular distributions above the cut hold 0.908 and 1.035 of the loss
// spectrum above the cut.
TEST(ReferenceSums, WilczynskiTablesHoldTheLossSpectrum)
{
    const double ecut = 10.0;
    struct Case {
        const char* job;
        double of_spectrum, of_spectrum_above_cut;
    };
    for (const Case c : {Case {"job3_option4", 0.872, 0.908}, Case {"ni_job3_option4", 0.937, 1.035}}) {
        SCOPED_TRACE(c.job);
        const Wilczynski cm(stored(c.job, "FOR057.DAT"));
        const Wilczynski lab(stored(c.job, "FOR058.DAT"));
        EXPECT_LE(lab.first, smallest_angle(stored(c.job, "FOR021.DAT"))); // the laboratory angles of the bins

        const LossSpectrum spectrum(stored(c.job, "FOR095.DAT"), ecut);
        const std::vector<double> angular = angular_totals(stored(c.job, "FOR098.DAT"));
        ASSERT_EQ(angular.size(), 2u);
        EXPECT_NEAR(cm.integral() / spectrum.total, c.of_spectrum, 0.01);
        EXPECT_NEAR(lab.integral() / cm.integral(), 1.0, 1e-3);
        EXPECT_NEAR(angular[0] / spectrum.above_cut, c.of_spectrum_above_cut, 0.01);
        EXPECT_NEAR(angular[1] / angular[0], 1.0, 1e-3);
    }
}

// Sub-job 4, 58Ni + 208Pb at 330 MeV: the Wilczynski tables of the transfer
// partitions (1,0) and (0,-1) have no empty TKE row inside their ridge.
// Every row from the first to the last one holding more than a thousandth
// of the largest row's cross section holds more itself: each loss bin
// takes every stretch of trajectories with an angle in it, also the bulk of
// the ridge beyond a few inner trajectories that stand alone.
TEST(ReferenceSums, PartitionRidgesHaveNoEmptyRow)
{
    for (const std::string file : {"FOR082.DAT", "FOR083.DAT", "FOR084.DAT", "FOR085.DAT"}) {
        SCOPED_TRACE(file);
        const Wilczynski table(stored("ni_subjob4", file));
        const std::vector<double> rows = table.rows();
        const double largest = *std::max_element(rows.begin(), rows.end());
        std::vector<std::size_t> ridge;
        for (std::size_t m = 0; m < rows.size(); ++m)
            if (rows[m] > 1e-3 * largest) ridge.push_back(m);
        ASSERT_GT(ridge.size(), 10u);
        for (std::size_t m = ridge.front(); m <= ridge.back(); ++m)
            EXPECT_GT(rows[m], 1e-3 * largest) << "TKE " << table.tkemin + static_cast<double>(m) * table.tke_step;
    }
}

// Every Wilczynski table of the reference jobs with a column at 0 or 180
// degrees, where sin(theta) vanishes: that column holds a cross section per
// steradian of the size of its neighbour's (the cap of half a step around
// the pole, over which a flat value per degree gives four times the
// neighbour's), not one inflated without bound.
TEST(ReferenceSums, PoleColumnsHoldACrossSectionPerSteradian)
{
    struct Table {
        const char* job;
        const char* file;
    };
    int poles = 0;
    for (const Table t : {Table {"ni_job3_option4", "FOR057.DAT"}, Table {"ni_job3_option4", "FOR058.DAT"},
                          Table {"subjob4", "FOR084.DAT"}, Table {"subjob4", "FOR085.DAT"},
                          Table {"ni_subjob4", "FOR080.DAT"}, Table {"ni_subjob4", "FOR085.DAT"}}) {
        SCOPED_TRACE(std::string(t.job) + "/" + t.file);
        const Wilczynski table(stored(t.job, t.file));
        std::vector<std::pair<int, int>> pole_and_neighbour;
        if (table.first == 0.0) pole_and_neighbour.emplace_back(0, 1);
        if (table.last == 180.0) pole_and_neighbour.emplace_back(table.columns - 1, table.columns - 2);
        ASSERT_FALSE(pole_and_neighbour.empty());
        const std::size_t rows = table.values.size() / static_cast<std::size_t>(table.columns);
        for (const auto& [pole, neighbour] : pole_and_neighbour) {
            int compared = 0;
            for (std::size_t m = 0; m < rows; ++m) {
                const std::size_t row = m * static_cast<std::size_t>(table.columns);
                const double next = table.values[row + static_cast<std::size_t>(neighbour)];
                if (next < 1e-20) continue; // the table's floor
                const double at_pole = table.values[row + static_cast<std::size_t>(pole)];
                EXPECT_LE(at_pole, 10.0 * next) << "row " << m << ", column " << pole;
                ++compared;
            }
            poles += compared > 0;
        }
    }
    EXPECT_GE(poles, 5);
}

// ---- double differential cross sections of sub-job 4 ----------------------------------

// Sub-job 4, partitions (0,0), (1,0), (0,-1): no double differential cross
// section per trajectory is negative, also where a partition's mean
// deflection turns with the loss while the elastic one does not.
TEST(ReferenceSums, DoubleDifferentialCrossSectionsAreNotNegative)
{
    for (const std::string job : {"subjob4", "ni_subjob4"}) {
        int tables = 0;
        for (const auto& entry : std::filesystem::directory_iterator(ex::root() / job)) {
            const std::string text = test_support::read_file(entry.path());
            if (text.rfind(" Double differential cross section for each trajectory", 0) != 0) continue;
            ++tables;
            for (const std::string& line : split_lines(text)) {
                const std::vector<double> row = numbers(line); // the loss, then one value per trajectory
                for (std::size_t i = 1; i < row.size(); ++i)
                    EXPECT_GE(row[i], 0.0) << job << "/" << entry.path().filename().string() << ": " << line;
            }
        }
        EXPECT_EQ(tables, 3) << job;
    }
}

} // namespace
