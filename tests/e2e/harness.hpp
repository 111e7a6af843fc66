// Runs the built program in a scratch directory, the way a user or a script
// does: answers on standard input, numbered files in the working directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"
#include "support/script.hpp"

namespace e2e {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) { return test_support::read_file(p); }
inline void spit(const fs::path& p, const std::string& text) { test_support::write_file(p, text); }
using test_support::count;
using test_support::Script;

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
    std::string file(const std::string& name) const { return slurp(dir_ / name); }
    bool has(const std::string& name) const { return fs::exists(dir_ / name); }

    // Runs the program with `input` on standard input; VELMORA_DIR names the
    // data copy unless `velmora_dir` says otherwise.
    Result run(const std::string& input, const std::string* velmora_dir = nullptr) const
    {
        spit(dir_ / "stdin.txt", input);
        const std::string vdir = velmora_dir ? *velmora_dir : data().string();
        const std::string cmd = "cd '" + dir_.string() + "' && VELMORA_DIR='" + vdir + "' '" +
                                std::string(VELMORA_BINARY) + "' < stdin.txt > stdout.txt 2> stderr.txt";
        const int rc = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = slurp(dir_ / "stdout.txt");
        r.err = slurp(dir_ / "stderr.txt");
        fs::remove(dir_ / "stdin.txt");
        fs::remove(dir_ / "stdout.txt");
        fs::remove(dir_ / "stderr.txt");
        return r;
    }

private:
    test_support::ScratchDir scratch_;
    const fs::path& dir_ {scratch_.path()};
};

// Masks what legitimately changes from run to run: the date and time of the
// job, processor times.
inline std::string mask(std::string text)
{
    static const std::regex date(R"(This output generated on : .*)");
    static const std::regex header_date(R"(Date: [0-9]{1,2}-[A-Z][a-z]{2}-[0-9]{4} at [0-9 :]{5})");
    static const std::regex job_cpu(R"(CPU time for this job was .*)");
    static const std::regex run_cpu(R"(CPU-time for this run was .*)");
    text = std::regex_replace(text, date, "This output generated on : <date>");
    text = std::regex_replace(text, header_date, "Date: <date>");
    text = std::regex_replace(text, job_cpu, "CPU time for this job was <cpu>");
    text = std::regex_replace(text, run_cpu, "CPU-time for this run was <cpu>");
    return text;
}

} // namespace e2e
