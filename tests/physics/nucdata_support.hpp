// Test support for the nuclear data files: a scratch directory, whole-file
// reads and writes, and a fixture that captures unit 6 and restores the
// data-file paths.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "model/records.hpp"
#include "runtime/io.hpp"

namespace nucdata_test {

inline std::string source_path(const std::string& rel) { return std::string(VELMORA_SOURCE_DIR) + "/" + rel; }
inline std::string data_file(const std::string& name) { return source_path("data/" + name); }
inline std::string fixture_file(const std::string& name) { return source_path("tests/fixtures/" + name); }

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh directory under the system's temporary directory, removed with
// its contents at the end of the test.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmora_nucdata_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Captures everything written on unit 6 into `out`; sets the data-file paths
// to the shipped files and restores the previous paths afterwards.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = model::rec.velmora_files;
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
    std::string out;

private:
    model::VelmoraFiles saved_ {};
};

} // namespace nucdata_test
