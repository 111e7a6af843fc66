// velmora_9: semiclassical calculator for collisions of two heavy nuclei
// near the Coulomb barrier.
#include <cstdio>
#include <exception>
#include <string>

#include "jobs/common/legs.hpp"
#include "jobs/job12/leg1.hpp"
#include "jobs/job12/leg2.hpp"
#include "jobs/job3/leg3.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg41.hpp"
#include "jobs/job4/leg42.hpp"
#include "jobs/job4/leg44.hpp"
#include "jobs/job4/leg43.hpp"
#include "jobs/job4/leg45.hpp"
#include "program/arguments.hpp"
#include "program/velmora.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

int main(int argc, char** argv)
{
    // An argument gets the usage before any file is touched.
    if (const auto status = program::answer_arguments(argc, argv)) return *status;

    // The routines of the job types that follow trajectories, and the
    // sub-jobs of job type 4 as they are built
    // (jobs::set_subjob_routine(k, &jobs::leg4k_s) for sub-job k).
    jobs::set_leg_routine(1, &jobs::leg1_s);
    jobs::set_leg_routine(2, &jobs::leg2_s);
    jobs::set_leg_routine(3, &jobs::leg3_s);
    jobs::set_leg_routine(4, &jobs::leg4_s);
    jobs::set_subjob_routine(1, &jobs::leg41_s);
    jobs::set_subjob_routine(2, &jobs::leg42_s);
    jobs::set_subjob_routine(jobs::subjob_kinetic, &jobs::leg44_s);
    jobs::set_subjob_routine(3, &jobs::leg43_s);
    jobs::set_subjob_routine(5, &jobs::leg45_s);

    int status = rt::exit_chosen;
    std::string message; // the one line on standard error
    try {
        status = program::velmora_9();
    } catch (const rt::ProgramStop& s) {
        status = s.status;
        message = s.message;
    } catch (const std::exception& e) {
        status = rt::exit_failed;
        message = std::string("velmora_9: internal error: ") + e.what();
    }
    // Whatever ended the job, every unit is flushed and closed; output that
    // cannot be stored makes a job that had succeeded a failed one.
    const std::string lost = rt::close_all_units();
    if (!lost.empty() && status == rt::exit_chosen) {
        status = rt::exit_platform;
        message = lost;
    }
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    return status;
}
