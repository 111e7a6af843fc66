// Test support: what a call writes on the terminal (unit 6).
#pragma once

#include <string>

#include "runtime/io.hpp"

namespace output_test {

// Runs f with unit 6 captured; returns what was written.
template <class F>
std::string captured(F&& f)
{
    std::string out;
    rt::capture_stdout(&out);
    f();
    rt::capture_stdout(nullptr);
    return out;
}

} // namespace output_test
