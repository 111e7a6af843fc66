// Checks shared by the end-to-end pairs of the job types: the numbered
// files a run left, and a replay that ended and wrote alike.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "harness.hpp"

namespace e2e {

// The numbered files of a run (the data copy and the lock left out).
inline std::set<std::string> numbered_files(const Files& files)
{
    std::set<std::string> names;
    for (const auto& [name, text] : files)
        if (name.rfind("FOR0", 0) == 0) names.insert(name);
    return names;
}

// 16O + 208Pb, standard parameters (or only the accuracy given), low-lying
// modes, E_cm = 90 MeV, up to and including the choice of job type `type`.
inline Script oxygen_lead_to_job_type(int type, const std::string& accuracy = "")
{
    Script s;
    s.partners();
    if (accuracy.empty())
        s.standard();
    else
        s.accuracy(accuracy);
    return s.no_output().inelastic(1).energy("90").job_type(type);
}

// 16O + 208Pb, standard parameters, low-lying modes, E_cm = 90 MeV, job
// type `type` with an excitation function (step and end energy, then the
// allowed time) or none, up to the job type's own questions.
inline Script oxygen_lead_at_90(int type, const std::string& excitation = "0 0", const std::string& minutes = "")
{
    Script s = Script().partners().standard().no_output().inelastic(1).energy("90").job_type(type).excitation(excitation);
    if (!minutes.empty()) s.allowed_time(minutes);
    return s.results_system();
}

// Both runs ended with status 0, wrote the same files, the replay no rerun
// file, and no job type or sub-job was missing.
inline void expect_replayed_alike(const Pair& p)
{
    EXPECT_EQ(p.inter.status, 0) << p.inter.out.substr(p.inter.out.size() > 3000 ? p.inter.out.size() - 3000 : 0);
    EXPECT_EQ(p.replay.status, 0) << p.replay.err;
    EXPECT_EQ(p.file_differences(), "");
    EXPECT_FALSE(p.replay_wrote_rerun);
    EXPECT_EQ(count(p.inter.out, " This option is not implemented"), 0);
}

} // namespace e2e
