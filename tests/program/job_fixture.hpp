// A whole job run in-process in a scratch directory, with a replaced clock:
// answers on standard input, the terminal captured, the numbered files read
// back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/job.hpp"
#include "model/records.hpp"
#include "program/velmora.hpp"
#include "runtime/clock.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"
#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"
#include "support/script.hpp"

namespace job_fixture {

namespace fs = std::filesystem;

// A clock whose processor time advances by fixed amounts per reading.
class SteppingClock final : public rt::Clock {
public:
    explicit SteppingClock(double step) : step_(step) {}
    double cpu_seconds() override { return t_ += step_, t_ - step_; }
    std::tm local_time() override
    {
        std::tm t {};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 0;
        t.tm_mday = 5;
        t.tm_hour = 9;
        t.tm_min = 5;
        return t;
    }

private:
    double step_;
    double t_ {0.0};
};

using test_support::read_file;

// What a finished job left: its exit status, rerun file, main output and
// terminal.
struct Finished {
    int status {-1};
    std::string rerun, main, terminal;
};

// `n` copies of an answer line (unreadable answers in a row and the like).
inline std::string repeated(const std::string& line, int n)
{
    std::string s;
    for (int k = 0; k < n; ++k) s += line + "\n";
    return s;
}

// Runs a whole job in a scratch directory on the given answers.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.enter();
        dir_ = scratch_.path();
        model::reset_job();
        rt::reset_units();
        ::setenv("VELMORA_DIR", test_support::data_source().c_str(), 1);
    }
    void TearDown() override
    {
        rt::reset_units();
        rt::set_clock(nullptr);
        scratch_.leave();
    }
    int job(const std::string& answers, rt::Clock& clock)
    {
        rt::set_clock(&clock);
        rt::set_stdin_text(answers);
        rt::capture_stdout(&terminal_);
        int status = -1;
        try {
            status = program::velmora_9();
        } catch (const rt::ProgramStop& s) {
            rt::close_range(0, 999);
            status = s.status;
        }
        rt::capture_stdout(nullptr);
        return status;
    }
    // Runs a job on `answers` with a clock of 1 ms per reading and keeps
    // what it left.
    Finished finished_job(const std::string& answers)
    {
        SteppingClock clock(0.001);
        terminal_.clear();
        Finished f;
        f.status = job(answers, clock);
        f.rerun = rerun();
        f.main = main_output();
        f.terminal = terminal_;
        return f;
    }
    // A fresh job for the next run, as a new process would start (the
    // rerun file removed, so that a replay writes none).
    void fresh_job()
    {
        model::reset_job();
        rt::reset_units();
        fs::remove(dir_ / "FOR010.DAT");
    }
    std::string main_output() const { return read_file(dir_ / "FOR098.DAT"); }
    std::string rerun() const { return read_file(dir_ / "FOR010.DAT"); }

    test_support::ScratchDir scratch_ {"frame"};
    fs::path dir_;
    std::string terminal_;
};

} // namespace job_fixture
