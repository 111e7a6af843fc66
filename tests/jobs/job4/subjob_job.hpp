// Whole jobs of job type 4 with one sub-job installed (job_fixture::RoutineJob
// with the driver and sub-job K's routine for the life of the test).
#pragma once

#include <filesystem>
#include <string>

#include "../routine_job.hpp"
#include "support/script.hpp"

namespace leg4_test {

template <int K, jobs::LegRoutine Routine>
class SubjobJob : public job_fixture::RoutineJob<4, &jobs::leg4_s, K, Routine> {
protected:
    using job_fixture::FrameTest::dir_;
    bool has(const char* name) const { return std::filesystem::exists(dir_ / name); }
    // 16O + 208Pb, standard parameters, low-lying modes, E_cm = 90 MeV, job
    // type 4 with an excitation function (step and end energy, then the
    // allowed time) or none, up to the sub-job's own questions.
    static test_support::Script up_to_subjob(const std::string& excitation = "0 0", const std::string& minutes = "")
    {
        test_support::Script s =
            test_support::Script().opening().partners().standard().no_output().inelastic(1).energy("90").job_type(4);
        s.excitation(excitation);
        if (!minutes.empty()) s.allowed_time(minutes);
        return s.results_system().subjob(K);
    }
};

} // namespace leg4_test
