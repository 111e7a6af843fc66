// The processor clock and the wall clock, behind one small interface that
// tests can replace.
#pragma once

#include <ctime>

namespace rt {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double cpu_seconds() = 0;   // processor time used so far [s]
    virtual std::tm local_time() = 0;   // local date and time of day
};

// The clock in use (the system clock unless a test installed another).
Clock& clock();
// Install a replacement clock; nullptr restores the system clock.  The caller
// keeps ownership.
void set_clock(Clock* c);

// Processor time of the process [s] for the profiles that benchmarks read,
// read past the installed clock (whose readings the job's own processor-time
// lines count).
inline double profile_cpu_seconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

} // namespace rt
