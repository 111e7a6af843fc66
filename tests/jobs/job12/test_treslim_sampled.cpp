// The sampled inversion of the probability of a kinetic-energy loss above a
// cut-off against the adaptive inversion, on the records of real
// trajectories of three systems (16O + 208Pb at E_cm = 90 MeV, 40Ca + 208Pb
// at 215 MeV, 58Ni + 208Pb at 258 MeV; one trajectory outside grazing, one
// well inside), over resolutions and cut-offs on both sides of the elastic
// peak and deep into the losses.
#include <gtest/gtest.h>

#include <string>

#include "../../program/trajectory_support.hpp"
#include "jobs/job12/treslim.hpp"
#include "physics/constants.hpp"

namespace {

constexpr double acc = 1e-4; // as the fixture sets it
// The adaptive reference: the tightest of these accuracies it reaches.
constexpr double reference_accuracies[] = {1e-10, 1e-9};
// Agreement asked: a thousandth of the accuracy.
constexpr double tolerance = 1e-3 * acc;
// The adaptive inversion takes a thousand and more integrand evaluations.
constexpr int samples_max = 700;

using TreslimSampled = trajectory_test::GrazingSystemTest;

TEST_P(TreslimSampled, WithinAThousandthOfTheAccuracyOfTheAdaptiveInversion)
{
    int trajectories = 0;
    for (double dl : {GetParam().dl_outer, GetParam().dl_inner}) {
        if (!grazing_trajectory(dl)) continue;
        ++trajectories;
        for (double fwhm : {1.0, 2.0, 4.0}) {
            for (double elim : {-2.0, 0.5, 2.0, 10.0, 25.0}) {
                SCOPED_TRACE("l_graz + " + std::to_string(dl) + ", FWHM " + std::to_string(fwhm) + " MeV, elim " +
                             std::to_string(elim) + " MeV");
                const jobs::TreslimLoc c = jobs::treslim_context(fwhm / physics::phys::fwhm_per_sigma, acc);
                const jobs::TreslimPlan plan = jobs::treslim_plan(c, elim);
                ASSERT_TRUE(plan.ok);
                EXPECT_LE(plan.n, samples_max) << "tilt " << plan.tilt << ", step " << plan.h;
                double sampled = 0.0;
                ASSERT_TRUE(jobs::treslim_sampled(c, elim, plan, sampled));
                double reference = 0.0;
                bool reached = false;
                for (double eps : reference_accuracies)
                    if ((reached = jobs::treslim_adaptive(c, elim, eps, reference))) break;
                ASSERT_TRUE(reached);
                EXPECT_NEAR(sampled, reference, tolerance) << "tilt " << plan.tilt << ", " << plan.n + 1 << " samples";
            }
        }
    }
    EXPECT_EQ(trajectories, 2);
}

INSTANTIATE_TEST_SUITE_P(Systems, TreslimSampled, ::testing::ValuesIn(trajectory_test::grazing_systems),
                         [](const auto& param_info) { return std::to_string(param_info.param.aa) + "_208"; });

} // namespace
