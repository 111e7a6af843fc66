/*
 * Implements the replaceable clock: a system clock reading process CPU time and local time,
 * reached through one pointer that clock() dereferences and set_clock() swaps.
 */
#include "runtime/clock.hpp"

#include <ctime>

namespace rt {
namespace {

class SystemClock final : public Clock {
public:
    double cpu_seconds() override
    {
        timespec ts {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
    }
    std::tm local_time() override
    {
        const std::time_t now = std::time(nullptr);
        std::tm t {};
        localtime_r(&now, &t);
        return t;
    }
};

SystemClock system_clock;
// Starts at the system clock, so clock() is usable before any set_clock call.
Clock* current = &system_clock;

} // namespace

Clock& clock() { return *current; }

void set_clock(Clock* c) { current = c ? c : &system_clock; }

} // namespace rt
