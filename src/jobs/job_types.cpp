#include "jobs/job_types.hpp"

#include <cstddef>

#include "jobs/job12/leg1.hpp"
#include "jobs/job12/leg2.hpp"
#include "jobs/job3/leg3.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "jobs/job4/leg4.hpp"

namespace jobs {

namespace {

using JobTypeRoutines = RoutineTable<first_leg_type, last_leg_type>;

constexpr JobTypeRoutines::Routines fixed_routines {&leg1_s, &leg2_s, &leg3_s, &leg4_s};

// Routines are code, not state of a job: a slot changed by a test holds for
// the process until it is set again.
JobTypeRoutines& table()
{
    static constinit JobTypeRoutines routines(fixed_routines, {nullptr, nullptr, nullptr, &leg4_before_energy});
    return routines;
}

} // namespace

LegRoutine leg_routine(int jobtype) { return table().routine(jobtype); }

LegRoutine set_leg_routine(int jobtype, LegRoutine routine) { return table().set(jobtype, routine); }

void call_leg(int jobtype, int nestep, int& status) { table().call(jobtype, nestep, status); }

void leg_before_energy(int jobtype, int nestep) { table().before_energy(jobtype, nestep); }

Trajweight* leg_weight(int jobtype)
{
    if (!JobTypeRoutines::holds(jobtype)) return nullptr;
    if (table().routine(jobtype) != fixed_routines[static_cast<std::size_t>(jobtype - first_leg_type)]) return nullptr;
    switch (jobtype) {
    case 1: return &leg1_state().weight;
    case 2: return &leg2_state().weight;
    case 3: return &leg3_state().weight;
    default: return &leg4_state().weight;
    }
}

} // namespace jobs
