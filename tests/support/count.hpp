// Counting occurrences of a text in the tests' captured output.
#pragma once

#include <string>

namespace test_support {

// Occurrences of `needle` in `hay`, overlapping ones included.
inline int count(const std::string& hay, const std::string& needle)
{
    int n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

} // namespace test_support
