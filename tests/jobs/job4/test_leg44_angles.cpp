// The deflection step of sub-job 4 (leg44_angles) on its own, for a
// partition of 16O + 208Pb at E_cm = 90 MeV with three loss bins: with the
// default switching interval every bin gets its angle; with a switching
// width of 10^3 in the path parameter the outgoing branch of the delayed
// losses cannot reach a finite r, so scatangleavx_s finds no angle for any
// bin (status 1, "no Coulomb exit").  Each such bin is named by its loss on
// the terminal and, with no earlier angle in the walk to keep, gets no
// angle and no double-differential cross section, in place of the
// 1/(sin(pi) dPhi/drho) of an angle that was never set.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "jobs/common/scatangleavx.hpp"
#include "jobs/job4/leg44.hpp"
#include "model/records.hpp"
#include "physics/potential_support.hpp"
#include "support/count.hpp"

namespace {

using model::rec;
using namespace potential_test;

constexpr double losses[] = {5.0, 10.0, 15.0}; // kinetic-energy loss of bins 1-3 [MeV]

class Leg44Angles : public PotentialTest {
protected:
    void SetUp() override
    {
        PotentialTest::SetUp();
        setup(o16_pb208, 90.0);
        rec.tot.irangen = 25;
        rec.tot.irangep = 25;
        rec.leg4.isn(1) = 1; // partition (1, 0)
        rec.leg4.isz(1) = 0;
        rec.leg.al = 50.0;
        rec.leg.istep = 1;
        rec.leg.thetael = 1.2;
        rec.leg.dthetadrho = -0.15;
        rec.leg.dsigcl = 10.0;
        rec.scatang.w0 = 1.0;
        rec.scatang.delw = 0.5;
        jobs::PartitionResults& p = part();
        for (int m = 1; m <= 3; ++m) {
            p.tnzloss(m) = losses[m - 1];
            p.avmnztdis(m) = m;
            p.pnze(m) = p.pnzeall(m) = 0.1;
        }
        clear_angles();
    }
    static jobs::PartitionResults& part() { return jobs::leg44_state().part[0]; }
    // What leg44_partition clears before the angles of a trajectory.
    static void clear_angles()
    {
        jobs::PartitionResults& p = part();
        for (int m = 1; m <= 3; ++m) {
            p.dsignz(m) = p.dsignzlab(m) = 0.0;
            p.thetnz(m, 1) = p.thetnzlab(m, 1) = 0.0;
        }
    }
};

// The losses named on the "  Error for tloss = " lines of the terminal (a
// free-format line: one blank, then the text).
std::vector<double> error_losses(const std::string& out)
{
    std::vector<double> named;
    std::istringstream lines(out);
    const std::string head = "   Error for tloss = ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(head, 0) == 0) named.push_back(std::stod(line.substr(head.size())));
    return named;
}

TEST_F(Leg44Angles, NoAngleForAnyBinLeavesTheBinsWithoutAngleAndCrossSection)
{
    jobs::Leg44State& s = jobs::leg44_state();
    jobs::PartitionResults& p = part();

    // The same bins with the default switching interval: an angle each.
    const long calls = s.angle_calls;
    jobs::leg44_angles(s, 1, {1, 3});
    EXPECT_EQ(s.angle_calls - calls, 3);
    EXPECT_TRUE(error_losses(take_output()).empty());
    for (int m = 1; m <= 3; ++m) {
        EXPECT_GT(p.thetnz(m, 1), 0.0) << m;
        EXPECT_GT(p.thetnzlab(m, 1), 0.0) << m;
        EXPECT_TRUE(std::isfinite(p.dsignz(m)) && p.dsignz(m) != 0.0) << m;
        EXPECT_TRUE(std::isfinite(p.dsignzlab(m)) && p.dsignzlab(m) != 0.0) << m;
    }

    clear_angles();
    rec.scatang.delw = 1e3;
    jobs::leg44_angles(s, 1, {1, 3});
    EXPECT_EQ(s.angle_calls - calls, 6) << "every bin tried";
    const std::string out = take_output();
    EXPECT_EQ(error_losses(out), std::vector<double>(std::begin(losses), std::end(losses)));
    EXPECT_EQ(test_support::count(out, "  Warning: no Coulomb exit in scatangleavx_s\n"), 3);
    for (int m = 1; m <= 3; ++m) {
        EXPECT_EQ(p.thetnz(m, 1), 0.0) << m;
        EXPECT_EQ(p.thetnzlab(m, 1), 0.0) << m;
        EXPECT_EQ(p.dsignz(m), 0.0) << m;
        EXPECT_EQ(p.dsignzlab(m), 0.0) << m;
        EXPECT_EQ(p.pnzeall(m), 0.1) << m;   // the bin's distribution is left alone
        EXPECT_EQ(p.tnzloss(m), losses[m - 1]) << m;
    }
    // the entrance channel restored after every failed call
    EXPECT_EQ(rec.ecm.ecm, 90.0);
    EXPECT_EQ(rec.za.za, 8.0);
    EXPECT_EQ(rec.za.aaa, 208.0);
}

} // namespace
