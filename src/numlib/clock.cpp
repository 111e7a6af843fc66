/*
 * Gives x05baf its processor time in seconds from the runtime clock.
 */
#include "numlib/clock.hpp"

#include "runtime/clock.hpp"

namespace nag {

double x05baf() { return rt::clock().cpu_seconds(); }

} // namespace nag
