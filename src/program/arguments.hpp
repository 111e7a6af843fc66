// The command line.  The program takes no arguments: it reads its answers
// on standard input.  An argument is answered with a short usage before
// anything else happens (no lock, no output file), so that `velmora_9
// --help` in a directory leaves it as it was.
#pragma once

#include <optional>

namespace program {

// The exit status of a command line that holds arguments, after the usage
// (and for --version the version) is written: 0 for --help and --version,
// 2 for anything else, and 2 with a line on standard error when the text of
// --help or --version cannot be written.  No value when there are no
// arguments: the job runs.
std::optional<int> answer_arguments(int argc, const char* const* argv);

} // namespace program
