// Whole jobs compared with their stored expected files.
//
// Each reference job has a folder tests/e2e/expected/<job>/ holding its
// answers (answers.txt, typed as a user types them, the opening "OK"
// included) and every file the job writes, as it wrote them after masking:
// the numbered files, the per-charge files, the rerun file, the terminal
// output (terminal.txt) and, when the job wrote any, its standard error
// (stderr.txt).  A run of the job must reproduce every stored file exactly,
// and no more files.
//
// Rewriting: with VELMORA_REWRITE_EXPECTED=1 in the environment the tests
// replace the stored files by the run's instead of comparing, and print
// what changed ("make expected").  Only a change that means to move results
// does that, and its commit says what moved and why.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/files.hpp"

namespace e2e::expected {

namespace fs = std::filesystem;

// The stored folders, in the source tree.
inline fs::path root() { return fs::path(VELMORA_SOURCE_DIR) / "tests" / "e2e" / "expected"; }

inline constexpr const char* answers_name = "answers.txt";
inline constexpr const char* terminal_name = "terminal.txt";
inline constexpr const char* stderr_name = "stderr.txt";

// Whether the tests rewrite the stored files instead of comparing.
inline bool rewriting()
{
    const char* v = std::getenv("VELMORA_REWRITE_EXPECTED");
    return v != nullptr && std::string(v) == "1";
}

// What a job left: file name (relative to the working directory) -> masked
// text.  The data copy (unless the job changed a table), the lock file and
// the answers are no output of the job.
inline Files outputs_of(const Workdir& w, const Result& r)
{
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(w.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), w.path()).generic_string();
        if (name == "velmora_9.lock") continue;
        if (name.rfind("data/", 0) == 0) {
            const std::string text = test_support::read_file(entry.path());
            if (text == test_support::read_file(test_support::data_source() / name.substr(5))) continue;
            files[name] = mask(text);
            continue;
        }
        files[name] = mask(test_support::read_file(entry.path()));
    }
    files[terminal_name] = mask(r.out);
    if (!r.err.empty()) files[stderr_name] = mask(r.err);
    return files;
}

// The stored files of a folder (answers.txt left out).
inline Files stored_in(const fs::path& folder)
{
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        if (name == answers_name) continue;
        files[name] = test_support::read_file(entry.path());
    }
    return files;
}

// The first line (1-based) where two texts differ and both versions of it
// ("<none>" past a text's end).
struct LineDifference {
    std::size_t line {0};
    std::string stored, run;
    std::size_t differing_lines {0}; // lines that differ, position by position
};

inline LineDifference first_difference(const std::string& stored, const std::string& run)
{
    const auto a = test_support::split_lines(stored);
    const auto b = test_support::split_lines(run);
    LineDifference d;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool in_a = i < a.size(), in_b = i < b.size();
        if (in_a && in_b && a[i] == b[i]) continue;
        ++d.differing_lines;
        if (d.line == 0) {
            d.line = i + 1;
            d.stored = in_a ? a[i] : "<none>";
            d.run = in_b ? b[i] : "<none>";
        }
    }
    if (d.differing_lines == 0 && stored != run) { // only the last line end differs
        d.line = std::max<std::size_t>(n, 1);
        d.stored = stored.empty() || stored.back() != '\n' ? "<no line end>" : "<line end>";
        d.run = run.empty() || run.back() != '\n' ? "<no line end>" : "<line end>";
        d.differing_lines = 1;
    }
    return d;
}

// Every difference between the stored files and a run's, one paragraph per
// file: the file, the first differing line and both versions of it.  Empty
// when they agree.
inline std::string differences(const Files& stored, const Files& run)
{
    std::ostringstream out;
    for (const auto& [name, text] : stored) {
        const auto it = run.find(name);
        if (it == run.end()) {
            out << name << ": stored, but the run did not write it\n";
            continue;
        }
        if (it->second == text) continue;
        const LineDifference d = first_difference(text, it->second);
        out << name << ": differs from line " << d.line << " (" << d.differing_lines << " lines differ)\n"
            << "  stored: [" << d.stored << "]\n"
            << "     run: [" << d.run << "]\n";
    }
    for (const auto& [name, text] : run)
        if (!stored.count(name)) out << name << ": written by the run, but not stored\n";
    return out.str();
}

// Replaces the stored files of `folder` by a run's; returns what changed,
// one line per file.
inline std::string rewrite(const fs::path& folder, const Files& stored, const Files& run)
{
    std::ostringstream out;
    const std::string job = folder.filename().string();
    for (const auto& [name, text] : stored)
        if (!run.count(name)) {
            fs::remove(folder / name);
            out << "removed   " << job << "/" << name << "\n";
        }
    for (const auto& [name, text] : run) {
        const auto it = stored.find(name);
        if (it != stored.end() && it->second == text) continue;
        fs::create_directories((folder / name).parent_path());
        test_support::write_file(folder / name, text);
        if (it == stored.end()) {
            out << "new       " << job << "/" << name << " (" << test_support::split_lines(text).size() << " lines)\n";
        } else {
            const LineDifference d = first_difference(it->second, text);
            out << "rewritten " << job << "/" << name << ": " << d.differing_lines << " lines differ, the first "
                << d.line << "\n";
        }
    }
    return out.str();
}

} // namespace e2e::expected
