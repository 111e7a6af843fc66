// Answers that carry a run of the dialogue to its end, for tests of the
// frame around it.
#pragma once

#include <string>

namespace test_script {

// After an energy: job type 0, no excitation function, no other energy.
inline std::string job0() { return "0\n0 0\nno\n"; }

// A standard run of 16O + 208Pb with low-lying modes at E_cm = 100 MeV and
// job type 0, which ends at the new-run question.
inline std::string quit_run() { return "8 16 82 208\ns\nno\n1\n100\n" + job0(); }

inline int count(const std::string& hay, const std::string& needle)
{
    int n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

} // namespace test_script
