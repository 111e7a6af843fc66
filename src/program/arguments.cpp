#include "program/arguments.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/stop.hpp"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "unknown"
#endif

namespace program {

namespace {

// An argument ends the program as a cut input does: the job could not start.
constexpr int exit_usage = rt::exit_platform;

constexpr const char* usage =
    "Usage: velmora_9 [--help | --version]\n"
    "\n"
    "velmora_9 takes no arguments.  It asks its questions on standard input\n"
    "(answer OK to the first to answer them yourself, or feed it a rerun file\n"
    "FOR010.DAT of an earlier job to replay that job) and writes its results\n"
    "into numbered files FOR0NN.DAT in the working directory: FOR098.DAT is\n"
    "the main output, FOR010.DAT the rerun file.  Run one job per directory.\n"
    "\n"
    "VELMORA_DIR must name the directory of the data files massexp_2004.dat,\n"
    "mtablex_2004.dat and be23.dat (the data/ folder of the sources).\n"
    "\n"
    "  velmora_9 --help      this text\n"
    "  velmora_9 --version   the version, then this text\n"
    "\n"
    "README.md of the sources tells how to run jobs, replay them and read\n"
    "the files.\n";

} // namespace

std::optional<int> answer_arguments(int argc, const char* const* argv)
{
    if (argc <= 1) return std::nullopt;
    const std::string_view only = argc == 2 ? argv[1] : "";
    if (only == "--version" || only == "--help") {
        // A usage that cannot be written (a full disk, a closed pipe) is a
        // failed write as in a job: status 2 and a line saying so.
        errno = 0;
        const bool written = (only != "--version" || std::fputs("velmora_9 " VELMORA_VERSION "\n\n", stdout) != EOF) &&
                             std::fputs(usage, stdout) != EOF && std::fflush(stdout) == 0;
        if (written) return rt::exit_chosen;
        const int err = errno;
        std::clearerr(stdout);
        std::fprintf(stderr, "velmora_9: cannot write the %s to standard output: %s\n",
                     only == "--help" ? "usage" : "version", err ? std::strerror(err) : "write error");
        return exit_usage;
    }
    std::string given;
    for (int k = 1; k < argc; ++k) given += std::string(k > 1 ? " \"" : "\"") + argv[k] + "\"";
    std::fprintf(stderr, "velmora_9: the program takes no arguments (given: %s)\n\n%s", given.c_str(), usage);
    return exit_usage;
}

} // namespace program
