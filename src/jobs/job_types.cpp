#include "jobs/job_types.hpp"

#include "jobs/job12/leg1.hpp"
#include "jobs/job12/leg2.hpp"
#include "jobs/job3/leg3.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "jobs/job4/leg4.hpp"

namespace jobs {

namespace {

using JobTypeRoutines = RoutineTable<first_leg_type, last_leg_type>;

// The weight a job type's routine keeps in its state.
template <auto State>
Trajweight& weight_of()
{
    return State().weight;
}

// Routines are code, not state of a job: a slot changed by a test holds for
// the process until it is set again.  Job type 4's weight is its driver's,
// which its sub-jobs share.
JobTypeRoutines& table()
{
    static constinit JobTypeRoutines routines({
        {.routine = leg1_s, .weight = &weight_of<&leg1_state>},
        {.routine = leg2_s, .weight = &weight_of<&leg2_state>},
        {.routine = leg3_s, .weight = &weight_of<&leg3_state>},
        {.routine = leg4_s, .before_energy = &leg4_before_energy, .weight = &weight_of<&leg4_state>},
    });
    return routines;
}

} // namespace

LegRoutine leg_routine(int jobtype) { return table().routine(jobtype); }

LegRoutine set_leg_routine(int jobtype, LegRoutine routine) { return table().set(jobtype, routine); }

void call_leg(int jobtype, int nestep, int& status) { table().call(jobtype, nestep, status); }

void leg_before_energy(int jobtype, int nestep) { table().before_energy(jobtype, nestep); }

Trajweight* leg_weight(int jobtype) { return table().weight(jobtype); }

} // namespace jobs
