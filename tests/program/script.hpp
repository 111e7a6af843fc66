// Answers that carry a run of the dialogue to its end, for tests of the
// frame around it.
#pragma once

#include <string>

#include "support/count.hpp"
#include "support/script.hpp"

namespace test_script {

using test_support::count;
using test_support::Script;

// A standard run of 16O + 208Pb with low-lying modes and job type 0 at
// E_cm = 100 MeV, which ends at the new-run question.
inline std::string quit_run() { return Script().run(); }

} // namespace test_script
