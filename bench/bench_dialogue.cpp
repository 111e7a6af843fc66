// Cost of flushing every output unit before each read of standard input,
// measured on the replay of the longest dialogue of the end-to-end tests: the
// same job replayed with the flush and without it, in a scratch directory.
//
// The flush keeps a job's files complete when it is ended while it waits
// for an answer; at dialogue pace it should cost nothing measurable.  Goal:
// the ratio of the two times within 1.1.  Timed, not counted: the cost of a
// flush is the kernel's write, which no count of the program's instructions
// sees.  Processor time (user and system), not the wall clock, which on a
// loaded machine also counts the waits for a processor.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_reaction.hpp"
#include "model/records.hpp"
#include "program/velmora.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace {

// A replay now runs whole energies (capture search, barrier distribution),
// whose time scatters far more than the flushes cost: after a warm-up the
// two variants run in pairs, and the median ratio of the pairs is reported.
constexpr int n_warm_up = 5;
constexpr int n_repeats = 40; // pairs of replays
constexpr double goal = 1.1;

// The change-menu dialogue: every parameter letter, one refused value, one
// misspelt letter, additional output, then job type 0 at one energy.
const std::string answers = "OK\n8 16 82 208\nc\nQ\n5\nQ\n4\nI\n0.1\nR\n1.28\nD\n7 9\nF\n1.1 0.9\n1.2\nP\n2 4\n"
                            "L\n.6 1.1\n8\nB\n0.5\nC\n1\nA\n0.05\n0.0005\nx\nN\nyes\n1\n100\nno\nno\n"
                            "0\n0 0\nno\nno\n";

// Runs one job on `input`; returns its processor time [ms].
double job_ms(const std::string& input)
{
    model::reset_records();
    rt::reset_units();
    rt::set_stdin_text(input);
    std::string terminal;
    rt::capture_stdout(&terminal);
    const double t0 = bench::cpu_seconds();
    try {
        program::velmora_9();
    } catch (const rt::ProgramStop& s) {
        std::fprintf(stderr, "job stopped: %s\n", s.message.c_str());
    }
    rt::reset_units(); // closes the files: their last block is part of the cost
    return 1e3 * (bench::cpu_seconds() - t0);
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

    for (int rep = 0; rep < n_warm_up; ++rep) job_ms(replay);
    // Each repetition times the two variants back to back (alternating which
    // goes first), so both see the same state of the machine; the median of
    // the pairs' ratios is the cost of the flush.
    double with = 1e300, without = 1e300;
    std::vector<double> ratios;
    for (int rep = 0; rep < n_repeats; ++rep) {
        double pair[2] {}; // [0] with the flush, [1] without
        for (const bool flush : {rep % 2 == 0, rep % 2 != 0}) {
            rt::set_flush_before_read(flush);
            pair[flush ? 0 : 1] = job_ms(replay);
        }
        with = std::min(with, pair[0]);
        without = std::min(without, pair[1]);
        ratios.push_back(pair[0] / pair[1]);
    }
    rt::set_flush_before_read(true);
    std::nth_element(ratios.begin(), ratios.begin() + n_repeats / 2, ratios.end());

    const double ratio = ratios[n_repeats / 2];
    std::printf("replay of %zu records\n", static_cast<std::size_t>(std::count(replay.begin(), replay.end(), '\n')));
    std::printf("with flush before each read    %8.3f ms\n", with);
    std::printf("without                        %8.3f ms   median ratio %5.3f (goal <= %.1f)\n", without, ratio, goal);
    return ratio <= goal ? 0 : 1;
}
