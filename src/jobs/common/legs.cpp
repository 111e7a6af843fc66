#include "jobs/common/legs.hpp"

#include <array>

namespace jobs {

namespace {

// Routines by job type 1..4 (slot 0 unused).  Installed routines hold for
// the whole process: they are code, not state of a job.
std::array<LegRoutine, last_leg_type + 1>& table()
{
    static std::array<LegRoutine, last_leg_type + 1> routines {};
    return routines;
}

bool in_range(int jobtype) { return jobtype >= first_leg_type && jobtype <= last_leg_type; }

} // namespace

LegRoutine leg_routine(int jobtype) { return in_range(jobtype) ? table()[jobtype] : nullptr; }

LegRoutine set_leg_routine(int jobtype, LegRoutine routine)
{
    if (!in_range(jobtype)) return nullptr;
    const LegRoutine previous = table()[jobtype];
    table()[jobtype] = routine;
    return previous;
}

void call_leg(int jobtype, int& nestep, int& status)
{
    const LegRoutine routine = leg_routine(jobtype);
    if (routine == nullptr) {
        status = leg_fatal;
        return;
    }
    routine(nestep, status);
}

} // namespace jobs
