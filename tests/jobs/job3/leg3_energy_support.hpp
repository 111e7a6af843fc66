// Whole jobs of job type 3 run in-process, with leg3_s as the routine of
// job type 3 for the test's duration.
#pragma once

#include "../routine_job.hpp"
#include "jobs/job3/leg3.hpp"

namespace leg3_energy {

using Leg3Energy = job_fixture::RoutineJob<3, &jobs::leg3_s>;

} // namespace leg3_energy
