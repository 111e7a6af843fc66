// Processor time: x05baf.
#pragma once

namespace nag {

// Processor time used by the program so far, in seconds.
double x05baf();

} // namespace nag
