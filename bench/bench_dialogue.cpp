// Cost of flushing every output unit before each read of standard input,
// measured on the replay of the longest dialogue of the end-to-end tests: the
// same job replayed with the flush and without it, in a scratch directory.
//
// The flush keeps a job's files complete when it is ended while it waits
// for an answer; at dialogue pace it should cost nothing measurable.  Goal:
// the ratio of the two times within 1.1.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_reaction.hpp"
#include "model/records.hpp"
#include "program/velmora.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace {

constexpr int n_repeats = 15; // best of these measurements is reported
constexpr double goal = 1.1;

// The change-menu dialogue: every parameter letter, one refused value, one
// misspelt letter, additional output, then job type 0 at one energy.
const std::string answers = "OK\n8 16 82 208\nc\nQ\n5\nQ\n4\nI\n0.1\nR\n1.28\nD\n7 9\nF\n1.1 0.9\n1.2\nP\n2 4\n"
                            "L\n.6 1.1\n8\nB\n0.5\nC\n1\nA\n0.05\n0.0005\nx\nN\nyes\n1\n100\nno\nno\n"
                            "0\n0 0\nno\nno\n";

// Runs one job on `input`; returns its wall time [ms].
double job_ms(const std::string& input)
{
    model::reset_records();
    rt::reset_units();
    rt::set_stdin_text(input);
    std::string terminal;
    rt::capture_stdout(&terminal);
    const auto t0 = std::chrono::steady_clock::now();
    try {
        program::velmora_9();
    } catch (const rt::ProgramStop& s) {
        std::fprintf(stderr, "job stopped: %s\n", s.message.c_str());
    }
    rt::reset_units(); // closes the files: their last block is part of the cost
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

std::string read_file(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

int main()
{
    const bench::Scratch scratch("dialogue");
    bench::data_directory(scratch);

    job_ms(answers); // interactive: writes the rerun file
    const std::string replay = read_file(scratch.path() / "FOR010.DAT");

    double with = 1e300, without = 1e300;
    for (int rep = 0; rep < n_repeats; ++rep) {
        rt::set_flush_before_read(true);
        with = std::min(with, job_ms(replay));
        rt::set_flush_before_read(false);
        without = std::min(without, job_ms(replay));
    }
    rt::set_flush_before_read(true);

    const double ratio = with / without;
    std::printf("replay of %zu records\n", static_cast<std::size_t>(std::count(replay.begin(), replay.end(), '\n')));
    std::printf("with flush before each read    %8.3f ms\n", with);
    std::printf("without                        %8.3f ms   ratio %5.3f (goal <= %.1f)\n", without, ratio, goal);
    return ratio <= goal ? 0 : 1;
}
