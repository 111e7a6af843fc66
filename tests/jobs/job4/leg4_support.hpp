// Support of the job-type-4 tests: a scratch working directory with the
// terminal captured, and sub-jobs that log their calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/job4/leg4.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace leg4_test {

// One call of a logging sub-job.
struct SubjobCall {
    int subjob, nestep, istep, status_in;
    bool operator==(const SubjobCall&) const = default;
};

inline std::vector<SubjobCall>& calls()
{
    static std::vector<SubjobCall> log;
    return log;
}

// The status every logging sub-job returns (it finishes the energy at once
// by default).
inline int& subjob_status()
{
    static int status = jobs::leg_energy_done;
    return status;
}

template <int K>
void logging_subjob(int nestep, int& status)
{
    calls().push_back({K, nestep, model::rec.leg.istep, status});
    status = subjob_status();
}

// Installs logging sub-jobs for the given numbers, and nothing for the
// others, for the life of the object.
class Subjobs {
public:
    explicit Subjobs(std::initializer_list<int> installed)
    {
        calls().clear();
        subjob_status() = jobs::leg_energy_done;
        static constexpr jobs::LegRoutine routines[] = {nullptr, &logging_subjob<1>, &logging_subjob<2>,
                                                        &logging_subjob<3>, &logging_subjob<4>, &logging_subjob<5>};
        for (int k = jobs::first_subjob; k <= jobs::last_subjob; ++k) previous_[k] = jobs::set_subjob_routine(k, nullptr);
        for (int k : installed) jobs::set_subjob_routine(k, routines[k]);
    }
    ~Subjobs()
    {
        for (int k = jobs::first_subjob; k <= jobs::last_subjob; ++k) jobs::set_subjob_routine(k, previous_[k]);
    }
    Subjobs(const Subjobs&) = delete;
    Subjobs& operator=(const Subjobs&) = delete;

private:
    jobs::LegRoutine previous_[jobs::last_subjob + 1] {};
};

// A fresh job in a scratch working directory, the terminal captured.
class ScratchJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.enter();
        model::reset_job();
        rt::reset_units();
        rt::capture_stdout(&terminal_);
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        rt::reset_units();
        scratch_.leave();
    }
    // The file of the scratch directory, its units closed first.
    std::string file(const std::string& name)
    {
        rt::close_files();
        return test_support::read_file(scratch_.path() / name);
    }

    test_support::ScratchDir scratch_ {"job4"};
    std::string terminal_;
};

} // namespace leg4_test
