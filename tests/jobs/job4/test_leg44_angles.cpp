// The deflection step of sub-job 4 (leg44_angles) on its own, for a
// partition of 16O + 208Pb at E_cm = 90 MeV with three loss bins.  Every
// partition of a trajectory takes its orbits' entrance part from the one
// entrance the trajectory hands it.  With the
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
    static jobs::PartitionResults& part(int l = 1) { return jobs::leg44_state().part[static_cast<std::size_t>(l - 1)]; }
    // What leg44_partition clears before the angles of a trajectory.
    static void clear_angles(int l = 1)
    {
        jobs::PartitionResults& p = part(l);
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
    jobs::OrbitEntrance entrance(rec.leg.al);
    jobs::leg44_angles(s, 1, {1, 3}, entrance);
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
    jobs::leg44_angles(s, 1, {1, 3}, entrance);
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

// The entrance part of a trajectory's orbits is shared by every partition:
// two partitions at one trajectory, handed one entrance built on a path of
// its own (a circle of 0.3 diffuseness instead of the program's 0.5), get
// for every bin exactly the angle that path gives, where an entrance of
// their own, on the program's path, would give another.  The one entrance,
// which works its part out at its first use and hands it on, serves every
// bin of both partitions: the reuse its cache exists for.
TEST_F(Leg44Angles, EveryPartitionOfATrajectoryUsesItsOneEntrance)
{
    jobs::Leg44State& s = jobs::leg44_state();
    rec.leg4.isn(2) = 0; // partition (0, -1) beside (1, 0)
    rec.leg4.isz(2) = -1;
    for (int m = 1; m <= 3; ++m) {
        part(2).tnzloss(m) = losses[m - 1];
        part(2).avmnztdis(m) = m;
        part(2).pnze(m) = part(2).pnzeall(m) = 0.1;
    }
    clear_angles(2);
    jobs::AvxPath own_path;
    own_path.circle_diffuseness = 0.3;
    jobs::OrbitEntrance entrance(rec.leg.al, own_path);
    for (int l = 1; l <= 2; ++l) jobs::leg44_angles(s, l, {1, 3}, entrance);
    EXPECT_TRUE(error_losses(take_output()).empty());

    struct Partition {
        int l;
        double da, dz;
    };
    for (const Partition c : {Partition {1, 1.0, 0.0}, Partition {2, -1.0, -1.0}}) {
        for (int m = 1; m <= 3; ++m) {
            SCOPED_TRACE(testing::Message() << "partition " << c.l << ", bin " << m);
            const auto angle = [&](const jobs::AvxPath& path) {
                double ph = 0.0, dph = 0.0, rturn_exit = 0.0, w0 = rec.scatang.w0;
                int status = -1;
                jobs::scatangleavx_s(rec.leg.al, ph, dph, rturn_exit, -losses[m - 1], -m, c.da, c.dz, w0,
                                     rec.scatang.delw, status, path);
                EXPECT_EQ(status, jobs::scatangleavx_ok);
                return rec.constant.pi - ph;
            };
            const double on_own_path = angle(own_path);
            EXPECT_EQ(part(c.l).thetnz(m, 1), on_own_path);
            EXPECT_NE(part(c.l).thetnz(m, 1), angle(jobs::AvxPath {})) << "the paths must give different angles";
        }
    }
}

} // namespace
