// The Coulomb rainbow angle through whole runs: excitation functions of job
// type 0 in steps of 0.05 MeV, and job type 1 whose minimum angle is
// measured from the rainbow.  Above the barrier the rainbow angle of the
// normal regime falls smoothly with the energy (a few tenths of a degree per
// 0.05 MeV 2 MeV and more above it); at 48Ca + 238U, E_cm = 199.5 MeV, and
// 58Ni + 208Pb, E_cm = 248.3 MeV, the search for it used to end off the
// extremum, 25 and 13 degrees below its neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/files.hpp"

namespace {

using e2e::Script;
using e2e::Workdir;

// The Coulomb rainbow angles [degree] written on the terminal, in order.
std::vector<double> rainbow_angles(const std::string& out)
{
    static const std::regex line(R"( Coulomb rainbow angle = *([-0-9.]+) degrees)");
    std::vector<double> angles;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        angles.push_back(std::stod((*it)[1].str()));
    return angles;
}

// Job type 0 from e0 to e1 [MeV] in steps of 0.05 MeV: every energy lies
// in the normal regime and has its rainbow; neighbouring angles differ by
// at most 3 degrees, and no search ends off the extremum.
TEST(Rainbow, NeighbouringEnergiesOfAnExcitationFunctionHaveNeighbouringAngles)
{
    struct Case {
        const char* partners;
        const char* e0;
        const char* step_and_end;
        int energies;
    };
    for (const Case c : {Case {"20 48 92 238", "198", "0.05 200", 41}, Case {"28 58 82 208", "247.6", "0.05 249", 29}}) {
        SCOPED_TRACE(c.partners);
        Workdir w("rainbow_scan");
        const e2e::Result r = w.run(Script()
                                        .opening()
                                        .partners(c.partners)
                                        .standard()
                                        .no_output()
                                        .inelastic()
                                        .energy(c.e0)
                                        .job_type(0)
                                        .excitation(c.step_and_end)
                                        .end());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(e2e::count(r.out, "rainbow not accurate"), 0);
        EXPECT_EQ(e2e::count(r.out, "Energy below barrier"), 0);
        const std::vector<double> angles = rainbow_angles(r.out);
        ASSERT_EQ(static_cast<int>(angles.size()), c.energies);
        for (std::size_t k = 1; k < angles.size(); ++k)
            EXPECT_LE(std::abs(angles[k] - angles[k - 1]), 3.0) << "energies " << k - 1 << " and " << k;
    }
}

// Job type 1 of 48Ca + 238U at 199, 199.5 and 200 MeV with a resolution and
// the minimum angle 5 degrees forward of each energy's rainbow: the grazing
// cross section of 199.5 MeV lies between its neighbours' (it was 693 mb
// between 115 and 142 mb, its sum cut 25 degrees too far forward).
TEST(Rainbow, GrazingCrossSectionCountedFromTheRainbowFollowsTheEnergy)
{
    Workdir w("rainbow_job1");
    const e2e::Result r = w.run(Script()
                                    .opening()
                                    .partners("20 48 92 238")
                                    .standard()
                                    .no_output()
                                    .inelastic()
                                    .energy("199")
                                    .job_type(1)
                                    .excitation("0.5 200")
                                    .allowed_time("10")
                                    .results_system()
                                    .job1_resolution("2 10")
                                    .job1_minimum_angle("-5")
                                    .job1_no_names()
                                    .end());
    ASSERT_EQ(r.status, 0) << r.err;
    // FOR012.DAT: one record per energy, E_cm and the grazing cross section
    // [mb] in its first and third fields.
    std::vector<double> grazing;
    for (const std::string& line : test_support::split_lines(w.file("FOR012.DAT"))) {
        std::istringstream in(line);
        double e = 0.0, e_rel = 0.0, sigma = 0.0;
        if (in >> e >> e_rel >> sigma) grazing.push_back(sigma);
    }
    ASSERT_EQ(grazing.size(), 3u) << w.file("FOR012.DAT");
    EXPECT_GT(grazing[1], std::min(grazing[0], grazing[2]));
    EXPECT_LT(grazing[1], std::max(grazing[0], grazing[2]));
}

} // namespace
