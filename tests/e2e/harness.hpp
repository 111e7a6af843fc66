// Runs the built program in a scratch directory, the way a user or a script
// does: answers on standard input, numbered files in the working directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>

#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"
#include "support/script.hpp"

namespace e2e {

namespace fs = std::filesystem;

using test_support::count;
using test_support::read_file;
using test_support::Script;
using test_support::write_file;

struct Result {
    int status {-1};
    std::string out; // standard output
    std::string err; // standard error
};

// A fresh working directory with its own copy of the data files.
class Workdir {
public:
    explicit Workdir(const std::string& tag) : scratch_("e2e_" + tag, test_support::ScratchDir::Data::copy) {}

    const fs::path& path() const { return scratch_.path(); }
    fs::path data() const { return scratch_.data(); }
    std::string file(const std::string& name) const { return read_file(path() / name); }
    bool has(const std::string& name) const { return fs::exists(path() / name); }

    // Runs the program with `input` on standard input; VELMORA_DIR names the
    // data copy unless `velmora_dir` says otherwise.
    Result run(const std::string& input, const std::string* velmora_dir = nullptr) const
    {
        const fs::path& dir = path();
        write_file(dir / "stdin.txt", input);
        const std::string vdir = velmora_dir ? *velmora_dir : data().string();
        const std::string cmd = "cd '" + dir.string() + "' && VELMORA_DIR='" + vdir + "' '" +
                                std::string(VELMORA_BINARY) + "' < stdin.txt > stdout.txt 2> stderr.txt";
        const int rc = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = read_file(dir / "stdout.txt");
        r.err = read_file(dir / "stderr.txt");
        fs::remove(dir / "stdin.txt");
        fs::remove(dir / "stdout.txt");
        fs::remove(dir / "stderr.txt");
        return r;
    }

private:
    test_support::ScratchDir scratch_;
};

// Masks what legitimately changes from run to run: the date and time of the
// job, processor times.  The job's CPU line is written only above 0.01 s, so
// on a loaded machine one of two runs may have it and the other not: it is
// dropped whole.  The other processor-time lines (" CPU time for capture=",
// " time for probbar_s =", " CPU time for  1. energy distribution =", ...)
// keep their text and lose their value.
inline std::string mask(std::string text)
{
    static const std::regex date(R"(This output generated on : .*)");
    static const std::regex header_date(R"(Date: [0-9]{1,2}-[A-Z][a-z]{2}-[0-9]{4} at [0-9 :]{5})");
    static const std::regex job_cpu(R"( CPU time for this job was .*\n)");
    static const std::regex run_cpu(R"(CPU-time for this run was .*)");
    static const std::regex part_cpu(R"(((?:CPU )?time for [^=\n]*=) *[0-9]+\.[0-9]+)");
    text = std::regex_replace(text, date, "This output generated on : <date>");
    text = std::regex_replace(text, header_date, "Date: <date>");
    text = std::regex_replace(text, job_cpu, "");
    text = std::regex_replace(text, run_cpu, "CPU-time for this run was <cpu>");
    text = std::regex_replace(text, part_cpu, "$1 <cpu>");
    return text;
}

// Every file a run left in its directory (the data copy included), by path
// relative to it, masked; the rerun file is left out.
using Files = std::map<std::string, std::string>;

inline Files files_of(const Workdir& w)
{
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(w.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), w.path()).generic_string();
        if (name == "FOR010.DAT") continue;
        files[name] = mask(read_file(entry.path()));
    }
    return files;
}

// A job run interactively on `answers` (after the opening "OK") and the
// replay of the rerun file it wrote, in a second directory.
struct Pair {
    Result inter, replay;
    std::string rerun, main_inter, main_replay; // main outputs masked
    // The tables of job type 0 and the barrier table.
    std::string yrast_inter, yrast_replay, capture_inter, capture_replay, bartab_inter, bartab_replay;
    bool replay_wrote_rerun {false};
    Files files_inter, files_replay; // every file but the rerun file, masked

    // The files that differ between the two runs (one line each, with the
    // first differing line), or that only one run wrote; empty when every
    // file is the same.
    std::string file_differences() const
    {
        std::string diff;
        const auto first_difference = [](const std::string& a, const std::string& b) {
            std::size_t line = 1, i = 0;
            for (; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
                if (a[i] == '\n') ++line;
            return " from line " + std::to_string(line);
        };
        for (const auto& [name, text] : files_inter) {
            const auto it = files_replay.find(name);
            if (it == files_replay.end())
                diff += name + ": only in the interactive run\n";
            else if (it->second != text)
                diff += name + ": differs" + first_difference(text, it->second) + "\n";
        }
        for (const auto& [name, text] : files_replay)
            if (!files_inter.count(name)) diff += name + ": only in the replay\n";
        return diff;
    }
};

inline Pair interactive_and_replay(const std::string& answers)
{
    Pair p;
    Workdir a("inter"), b("replay");
    p.inter = a.run(Script().opening() + answers);
    p.rerun = a.file("FOR010.DAT");
    p.main_inter = mask(a.file("FOR098.DAT"));
    p.yrast_inter = a.file("FOR088.DAT");
    p.capture_inter = a.file("FOR089.DAT");
    p.bartab_inter = a.file("FOR011.DAT");
    p.files_inter = files_of(a);
    p.replay = b.run(p.rerun);
    p.main_replay = mask(b.file("FOR098.DAT"));
    p.yrast_replay = b.file("FOR088.DAT");
    p.capture_replay = b.file("FOR089.DAT");
    p.bartab_replay = b.file("FOR011.DAT");
    p.replay_wrote_rerun = b.has("FOR010.DAT");
    p.files_replay = files_of(b);
    return p;
}

} // namespace e2e
