// Cost of flushing every output unit before each read of standard input,
// measured on the replay of the longest dialogue of the end-to-end tests: the
// same job replayed with the flush and without it, in a scratch directory.
//
// The flush keeps a job's files complete when it is ended while it waits
// for an answer; at dialogue pace it should cost nothing measurable.  Its
// cost has two parts, both counted: the program's own instructions,
// counted by callgrind (bench_count.hpp), each variant once after a first
// run, and the kernel's, the write system calls it adds (the process's
// count of them, /proc/self/io, in a run of this bench outside valgrind,
// under which the program's output makes other calls), which no
// instruction count sees and whose time depends on the machine (tens of
// microseconds each on a loaded virtual machine, a few on a bare one).  Goals: the instructions with the
// flush within 1.1 times those without, and at most one added write per
// answer read.  Without valgrind the instructions' part is processor time
// (user and system) in 40 back-to-back pairs after 5 replays to warm up,
// the median ratio.

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench_count.hpp"
#include "bench_reaction.hpp"
#include "model/records.hpp"
#include "program/velmora.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace {

constexpr int n_warm_up = 5;  // where timed
constexpr int n_repeats = 40; // pairs of replays, where timed
constexpr double goal = 1.1;

// The change-menu dialogue: every parameter letter, one refused value, one
// misspelt letter, additional output, then job type 0 at one energy.
const std::string answers = "OK\n8 16 82 208\nc\nQ\n5\nQ\n4\nI\n0.1\nR\n1.28\nD\n7 9\nF\n1.1 0.9\n1.2\nP\n2 4\n"
                            "L\n.6 1.1\n8\nB\n0.5\nC\n1\nA\n0.05\n0.0005\nx\nN\nyes\n1\n100\nno\nno\n"
                            "0\n0 0\nno\nno\n";

// The write system calls of this process so far, -1 where the system does
// not say.
long write_calls()
{
    std::ifstream in("/proc/self/io");
    std::string key;
    long value = 0;
    while (in >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

struct Replay {
    double cost {0.0}; // [the measure]
    long writes {-1};  // write system calls
};

// Runs one job on `input`.
Replay replay(const std::string& input)
{
    model::reset_records();
    rt::reset_units();
    rt::set_stdin_text(input);
    std::string terminal;
    rt::capture_stdout(&terminal);
    Replay r;
    long before = -1, after = -1;
    r.cost = bench::cost([&] {
        before = write_calls();
        try {
            program::velmora_9();
        } catch (const rt::ProgramStop& s) {
            std::fprintf(stderr, "job stopped: %s\n", s.message.c_str());
        }
        rt::reset_units(); // closes the files: their last block is part of the cost
        after = write_calls();
    });
    r.writes = before >= 0 && after >= 0 ? after - before : -1;
    return r;
}

Replay replay(const std::string& input, bool flush)
{
    rt::set_flush_before_read(flush);
    const Replay r = replay(input);
    rt::set_flush_before_read(true);
    return r;
}

std::string read_file(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The write calls of a replay with and without the flush, after one of
// each: printed by `bench_dialogue --write-calls`.
void print_write_calls(const std::string& rerun)
{
    replay(rerun, true);
    replay(rerun, false);
    const long with = replay(rerun, true).writes;
    const long without = replay(rerun, false).writes;
    std::printf("%ld %ld\n", with, without);
}

// The same from a run of this bench (`self`) outside valgrind; false when
// it gave none.
bool native_write_calls(const std::string& self, long& with, long& without)
{
    const std::string command = "VELMORA_BENCH_MEASURE=time '" + self + "' --write-calls";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return false;
    const bool read = std::fscanf(p, "%ld %ld", &with, &without) == 2;
    return ::pclose(p) == 0 && read;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const bench::Scratch scratch("dialogue");
    bench::data_directory(scratch);

    replay(answers); // interactive: writes the rerun file
    const std::string rerun = read_file(scratch.path() / "FOR010.DAT");
    const long records = static_cast<long>(std::count(rerun.begin(), rerun.end(), '\n'));
    if (argc == 2 && std::strcmp(argv[1], "--write-calls") == 0) {
        print_write_calls(rerun);
        return 0;
    }

    double with = 0.0, without = 0.0, ratio = 0.0;
    long writes_with = -1, writes_without = -1;
    if (bench::counting()) {
        const bench::Compared c = bench::compare(0, [&] { replay(rerun, true); }, [&] { replay(rerun, false); });
        with = c.f;
        without = c.g;
        ratio = c.ratio;
        if (!native_write_calls(self, writes_with, writes_without)) writes_with = writes_without = -1;
    } else {
        // Each repetition times the two variants back to back (alternating
        // which goes first), so both see the same state of the machine; the
        // median of the pairs' ratios is the cost of the flush.
        for (int rep = 0; rep < n_warm_up; ++rep) replay(rerun);
        with = without = 1e300;
        std::vector<double> ratios;
        for (int rep = 0; rep < n_repeats; ++rep) {
            Replay pair[2]; // [0] with the flush, [1] without
            for (const bool flush : {rep % 2 == 0, rep % 2 != 0}) pair[flush ? 0 : 1] = replay(rerun, flush);
            with = std::min(with, pair[0].cost);
            without = std::min(without, pair[1].cost);
            writes_with = pair[0].writes;
            writes_without = pair[1].writes;
            ratios.push_back(pair[0].cost / pair[1].cost);
        }
        std::nth_element(ratios.begin(), ratios.begin() + n_repeats / 2, ratios.end());
        ratio = ratios[n_repeats / 2];
    }
    const bool writes_known = writes_with >= 0 && writes_without >= 0;
    const long added = writes_with - writes_without;
    const bool met_cost = ratio <= goal;
    const bool met_writes = writes_known && added <= records;
    std::printf("replay of %ld records; %s\n", records, bench::measure_name());
    std::printf("with flush before each read    %s   %3ld write calls\n", bench::shown(with).c_str(), writes_with);
    std::printf("without                        %s   %3ld write calls\n", bench::shown(without).c_str(),
                writes_without);
    std::printf("ratio %5.3f (goal <= %.1f): %s\n", ratio, goal, met_cost ? "met" : "MISSED");
    if (writes_known)
        std::printf("added write calls %ld, per answer read %5.3f (goal <= 1): %s\n", added,
                    double(added) / double(records), met_writes ? "met" : "MISSED");
    else
        std::printf("added write calls: MISSED (not measured)\n");
    return met_cost && met_writes ? 0 : 1;
}
