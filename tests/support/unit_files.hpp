// A test in a scratch working directory that reads back what its units
// wrote: the job and the units reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/job.hpp"
#include "runtime/io.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace test_support {

class UnitFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.enter();
        model::reset_job();
        rt::reset_units();
    }
    void TearDown() override
    {
        rt::reset_units();
        scratch_.leave();
    }
    // The file of `unit`, closed first.
    std::string file(int unit)
    {
        rt::close(unit);
        return read_file(scratch_.path() / rt::default_file_name(unit));
    }
    ScratchDir scratch_ {"units"};
};

} // namespace test_support
