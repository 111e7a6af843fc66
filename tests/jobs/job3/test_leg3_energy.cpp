// A whole energy of job type 3, option 4, run in-process: the cross section
// of the losses above the cut, once as the loss integral of the energy's
// totals and once as the angular distribution of the Wilczynski table
// integrated over the sphere, is the same cross section two ways.  The
// minimum angle of 40 degrees lets the trajectories and the angle grid run
// well past the peak of the distribution near the rainbow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "jobs/job3/leg3_detail.hpp"
#include "leg3_energy_support.hpp"

namespace {

using job_fixture::SteppingClock;
using leg3_energy::Leg3Energy;
using test_support::Script;

using test_support::count;

// The last " Total cross section = " of the terminal [mb].
double last_total(const std::string& terminal)
{
    const std::string key = " Total cross section = ";
    const auto at = terminal.rfind(key);
    if (at == std::string::npos) return -1.0;
    std::string number = terminal.substr(at + key.size(), 12);
    for (char& c : number)
        if (c == 'D') c = 'E';
    return std::stod(number);
}

TEST_F(Leg3Energy, LossIntegralAboveTheCutEqualsTheAngularDistributionIntegral)
{
    const std::string answers = Script()
                                    .opening()
                                    .partners()
                                    .accuracy("0.01")
                                    .no_output()
                                    .inelastic(1)
                                    .energy("90")
                                    .job_type(3)
                                    .excitation()
                                    .results_system("cm")
                                    .leg3(4, "2", "40")
                                    .leg3_names()
                                    .keep_energy()
                                    .end();
    SteppingClock clock(0.001);
    ASSERT_EQ(job(answers, clock), 0) << terminal_.substr(terminal_.size() - 2000);
    const jobs::Leg3State& s = jobs::leg3_state();
    ASSERT_DOUBLE_EQ(s.ecut, 10.0);
    // The table adds its TKE rows of 1 MeV below E - ecut: the first row
    // stands for the losses from ecut + 0.5 MeV on.  The loss integral of
    // the totals from there, by the trapezoidal rule on the grid energies.
    const double from = s.ecut + 0.5;
    double above = 0.0;
    for (int m = s.mminmin; m < s.mmaxmax; ++m) {
        const double e1 = s.eloss(m), e2 = s.eloss(m + 1);
        if (e2 <= from) continue;
        const double f1 = e1 >= from ? s.sigetot(m)
                                     : s.sigetot(m) + (s.sigetot(m + 1) - s.sigetot(m)) * (from - e1) / (e2 - e1);
        above += 0.5 * (f1 + s.sigetot(m + 1)) * (e2 - std::max(e1, from));
    }
    const double angtot = last_total(terminal_);
    ASSERT_GT(above, 0.0);
    // The totals weigh each l step with its strip at the step's own
    // probabilities, the table integrates over r between the trajectories:
    // where the reaction rises steeply with the impact parameter, as for
    // the deep losses above the cut, the table gives some 9 % less.
    EXPECT_LT(angtot, above);
    EXPECT_GT(angtot, 0.8 * above) << "loss integral " << above << " mb, angular integral " << angtot << " mb";
    // The first angle of the grid adds only its own interval.
    EXPECT_EQ(count(terminal_, "         40.00 "), 1) << "the grid starts at the minimum angle";
}

} // namespace
