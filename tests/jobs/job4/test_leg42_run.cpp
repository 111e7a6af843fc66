// Sub-job 2 in whole jobs run in-process: the fragment dialogue run
// interactively and replayed from its rerun file (the accepted answer
// recorded as the number alone), and the sums of an energy, where the
// cascade keeps the flux the mass correction binned: the cross sections
// after evaporation add up to the corrected ones.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg42.hpp"
#include "model/records.hpp"
#include "../routine_job.hpp"
#include "support/count.hpp"

namespace {

using job_fixture::Finished;
using job_fixture::repeated;
using test_support::count;
using test_support::Script;

class Leg42Run : public job_fixture::RoutineJob<4, &jobs::leg4_s, jobs::subjob_evaporation, &jobs::leg42_s> {
protected:
    // The job on `answers` (after the opening) and its replay in a fresh job.
    std::pair<Finished, Finished> inter_and_replay(const std::string& answers)
    {
        fresh_job();
        const Finished inter = finished_job(Script().opening() + answers);
        fresh_job();
        const Finished replay = finished_job(inter.rerun);
        return {inter, replay};
    }
    // A fresh job in a directory without the per-charge files of the last
    // one (which would stop it).
    void fresh_job()
    {
        FrameTest::fresh_job();
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename().string().find("_Z") != std::string::npos) std::filesystem::remove(entry.path());
    }
};

// 16O + 208Pb at E_cm = 90 MeV up to the fragment question.
Script up_to_fragment(const std::string& partners = "8 16 82 208", const std::string& ecm = "90")
{
    return Script().partners(partners).standard().no_output().inelastic(1).energy(ecm).job_type(4).excitation().results_system().subjob(
        jobs::subjob_evaporation);
}

TEST_F(Leg42Run, FragmentDialogueReplaysAlike)
{
    struct Case {
        const char* what;
        std::string answers;
        std::optional<jobs::Fragment> ievap; // kept
        int refusals;        // " you must provide a number"
        int replay_refusals; // the same in the replay (refused answers are recorded only when given up)
        const char* record;  // the accepted answer's record, "" when none
    };
    const Case cases[] = {
        {"ejectiles", "1\n", jobs::Fragment::ejectile, 0, 0, "\n           1\n"},
        {"recoils after a number out of range", "3\n2\n", jobs::Fragment::recoil, 0, 0, "\n           2\n"},
        {"an unreadable answer first", "two\n2\n", jobs::Fragment::recoil, 1, 0, "\n           2\n"},
        {"six unreadable answers", repeated("x", 6), std::nullopt, 6, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [inter, replay] = inter_and_replay(up_to_fragment() + c.answers + Script().keep_energy().end());
        EXPECT_EQ(inter.status, 0) << inter.terminal.substr(inter.terminal.size() - 1500);
        EXPECT_EQ(jobs::leg42_state().ievap, c.ievap) << "after the replay";
        EXPECT_EQ(count(inter.terminal, " you must provide a number\n"), c.refusals);
        EXPECT_EQ(count(replay.terminal, " you must provide a number\n"), c.replay_refusals);
        EXPECT_EQ(count(inter.terminal, " Do you want energy distribution of ejectiles or recoils?\n"),
                  !c.ievap ? 6 : 1 + (c.answers.size() > 2 ? 1 : 0));
        EXPECT_EQ(count(replay.terminal, " Do you want energy distribution"), 0);
        EXPECT_EQ(count(inter.terminal, " and Z integrated over L, after evaporation\n"), 1);
        if (*c.record) {
            EXPECT_EQ(count(inter.rerun, c.record), 1) << inter.rerun;
            EXPECT_EQ(count(inter.rerun, "1 = ejectile"), 0) << "no comment";
        }
        EXPECT_EQ(replay.status, inter.status);
        EXPECT_EQ(replay.main, inter.main);
        EXPECT_EQ(replay.rerun, "");
    }
}

// The check sums a trajectory reports on the terminal: " Warning: <name> = "
// and the value.
std::vector<double> check_sums(const std::string& terminal, const std::string& name)
{
    std::vector<double> values;
    const std::string key = " Warning: " + name + " = ";
    for (std::size_t at = terminal.find(key); at != std::string::npos; at = terminal.find(key, at + 1))
        values.push_back(std::stod(terminal.substr(at + key.size())));
    return values;
}

TEST_F(Leg42Run, EvaporationKeepsTheFluxTheMassCorrectionBinned)
{
    // 58Ni + 208Pb at E_lab = 330 MeV.  Every trajectory: the probabilities
    // after evaporation add up to what the bins held (both checks warn
    // alike, to rounding).  The energy: for both fragments the yields after
    // evaporation, with the fragments one neutron beyond the range, add up
    // to the corrected cross sections within 20 times the accuracy of the
    // reaction cross section, the bins holding the corrected probabilities.
    for (int fragment : {1, 2}) {
        SCOPED_TRACE(fragment);
        fresh_job();
        const Finished f = finished_job(Script().opening() +
                                        Script().partners("28 58 82 208").standard().no_output().inelastic(1).lab_energy("330").job_type(4).excitation().results_system().subjob(
                                            jobs::subjob_evaporation) +
                                        std::to_string(fragment) + "\n" + Script().keep_energy().end());
        ASSERT_EQ(f.status, 0);
        const std::vector<double> binned = check_sums(f.terminal, "pnzcorttot");
        const std::vector<double> evaporated = check_sums(f.terminal, "pnzevaptot");
        ASSERT_EQ(evaporated.size(), binned.size());
        for (std::size_t k = 0; k < binned.size(); ++k) EXPECT_NEAR(evaporated[k], binned[k], 1e-14) << k;

        const jobs::Leg42State& s = jobs::leg42_state();
        double sigcor = 0.0, sigevap = 0.0;
        for (int m = jobs::partition_slots.lo; m <= jobs::partition_slots.hi; ++m)
            for (int n = jobs::partition_slots.lo; n <= jobs::partition_slots.hi; ++n) {
                sigcor += s.sigcor(n, m);
                sigevap += s.sigevap(n, m);
            }
        EXPECT_NEAR(sigevap, sigcor, 20 * model::rec.vdr.accur * model::rec.leg.sig_reac);
    }
}

} // namespace
