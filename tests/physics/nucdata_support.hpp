// Test support for the nuclear data files: a scratch directory, whole-file
// reads and writes, and a fixture that captures unit 6 and restores the
// data-file paths.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/job.hpp"
#include "model/records.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"
#include "runtime/io.hpp"

namespace nucdata_test {

inline std::string source_path(const std::string& rel) { return std::string(VELMORA_SOURCE_DIR) + "/" + rel; }
// A data file of the tests' data directory (VELMORA_DATA, else data/).
inline std::string data_file(const std::string& name) { return (test_support::data_source() / name).string(); }
inline std::string fixture_file(const std::string& name) { return source_path("tests/fixtures/" + name); }

using test_support::read_file;
using test_support::ScratchDir;
using test_support::write_file;

// Captures everything written on unit 6 into `out`; starts a job with the
// data-file paths set to the shipped files and restores the previous paths
// afterwards.  `next_job` starts another job on other mass files.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = model::rec.velmora_files;
        // Each test is a job of its own: the mass files it names are
        // examined (and read if new or changed) at its first lookups.
        model::reset_job();
        rt::reset_units();
        rt::capture_stdout(&out);
        model::rec.velmora_files.massfile = data_file("massexp_2004.dat");
        model::rec.velmora_files.mtabfile = data_file("mtablex_2004.dat");
        model::rec.velmora_files.be23file = data_file("be23.dat");
    }
    void TearDown() override
    {
        rt::reset_units();
        model::rec.velmora_files = saved_;
    }
    static void next_job(const std::string& massfile, const std::string& mtabfile)
    {
        model::reset_job();
        model::rec.velmora_files.massfile = massfile;
        model::rec.velmora_files.mtabfile = mtabfile;
    }
    std::string out;

private:
    model::VelmoraFiles saved_ {};
};

} // namespace nucdata_test
