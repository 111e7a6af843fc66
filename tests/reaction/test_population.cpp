// Single-particle population tables on unit 19: the layout to the column,
// the occupations against erfc of the standard library, and their limits
// far from the Fermi level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "reaction/population.hpp"
#include "reaction_support.hpp"
#include "runtime/format.hpp"
#include "runtime/io.hpp"

namespace {

using reaction_test::ReactionTest;

class Population : public ReactionTest {
protected:
    std::vector<std::string> tables(int calls)
    {
        for (int i = 0; i < calls; ++i) {
            int status = 1;
            reaction::population_s(status);
            EXPECT_EQ(status, reaction::population_ok);
        }
        rt::close(19);
        return reaction_test::split_lines(test_support::read_file("FOR019.DAT"));
    }
};

const char* const header = " energy above Fermi level, pop_an, pop_ap, pop_An, pop_Ap";

TEST_F(Population, NoPopulationChangeGivesAFilledFermiSea)
{
    auto& r = model::rec;
    r.bhom = {2.0, 2.5};
    r.ej = {0.3, -0.2, 0.5, 0.1};
    const auto lines = tables(1);
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], header);
    EXPECT_EQ(lines[1], "                  -10.0000  1.0000  1.0000  1.0000  1.0000");
    EXPECT_EQ(lines[21], "                    0.0000  1.0000  1.0000  1.0000  1.0000");
    EXPECT_EQ(lines[22], "                    0.0000  0.0000  0.0000  0.0000  0.0000");
    EXPECT_EQ(lines[42], "                   10.0000  0.0000  0.0000  0.0000  0.0000");
}

TEST_F(Population, OccupationsFollowTheComplementaryErrorFunction)
{
    auto& r = model::rec;
    r.pop = {12.0, 0.3, 0.2, 0.25, 0.15};
    r.bhom = {2.5, 3.0};
    r.ej = {0.4, -0.3, 0.7, 0.1}; // ns, np, ps, pp
    const auto lines = tables(2);
    ASSERT_EQ(lines.size(), 86u);
    EXPECT_EQ(lines[43], header);
    // Columns: projectile neutrons (ns), protons (ps); target neutrons (np), protons (pp).
    const double delta[4] = {0.3, 0.2, 0.25, 0.15};
    const double scale[4] = {2.5, 3.0, 2.5, 3.0};
    const double j[4] = {0.4, 0.7, -0.3, 0.1};
    for (int row = 0; row < 42; ++row) {
        const bool below = row <= 20;
        const double eps = below ? 0.5 * row - 10.0 : 0.5 * (row - 21);
        double occ[4];
        for (int k = 0; k < 4; ++k) {
            const double e = std::erfc(eps / scale[k] - j[k]);
            occ[k] = below ? 1.0 - (2.0 - e) * delta[k] : delta[k] * e;
        }
        const std::string expected =
            rt::format_records("(f26.4,4f8.4)", {eps, occ[0], occ[1], occ[2], occ[3]}).at(0);
        EXPECT_EQ(lines[1 + row], expected) << "row " << row;
        EXPECT_EQ(lines[44 + row], expected) << "row " << row << " of the second table";
    }
    // Deep below the Fermi level the levels stay full, far above empty.
    EXPECT_EQ(lines[1], "                  -10.0000  1.0000  1.0000  1.0000  1.0000");
    // At the Fermi level from below: 1 - (2 - erfc(-J)) Delta, erfc(-0.4) = 1.428392,
    // erfc(-0.7) = 1.677801, erfc(0.3) = 0.671373, erfc(-0.1) = 1.112463 (tables).
    EXPECT_EQ(lines[21], "                    0.0000  0.8285  0.9356  0.6678  0.8669");
    EXPECT_EQ(lines[42], "                   10.0000  0.0000  0.0000  0.0000  0.0000");
}

} // namespace
