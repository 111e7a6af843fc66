// Set-up shared by the benchmarks of one trajectory of job types 1 to 4:
// 16O + 208Pb with the low-lying modes (bench_reaction.hpp), the settings of
// the main program's run for the trajectory, the wave number of the energy,
// and the trajectory of angular momentum l at its turning point, not
// captured, in `leg`.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "model/records.hpp"
#include "physics/turning.hpp"
#include "program/run.hpp"
#include "program/trajectory.hpp"
#include "runtime/io.hpp"

#include "bench_reaction.hpp"

namespace bench {

// As set_up_16o_208pb_quietly, then the trajectory l [hbar] in `leg`;
// returns its turning point [fm] in r_turn.  False when the set-up fails.
inline bool set_up_trajectory_quietly(const Scratch& scratch, double e_cm, double l, std::string& terminal,
                                      double& r_turn)
{
    if (!set_up_16o_208pb_quietly(scratch, e_cm, terminal)) return false;
    auto& r = model::rec;
    auto& v = program::run_vars();
    v.accur0 = r.vdr.accur;
    v.nestep = 1;
    r.inel.inel = reaction::inel_low;
    const double mu = r.za.aa * r.za.aaa / (r.za.aa + r.za.aaa);
    r.leg.wavek = std::sqrt(2.0 * mu * r.ecm.ecm / r.constant.hb2amu);
    double rin = 0, rinside = 0, etop = 0, emin = 0;
    int status = 0;
    physics::turnp_s(l, rin, rinside, r_turn, etop, emin, status);
    r.leg.al = l;
    r.leg.r = r_turn;
    r.leg.ppcapt = 0.0;
    return true;
}

// As set_up_trajectory_quietly, then the trajectory's quantities
// (program::trajectory_s); false, with a line on standard output, when the
// set-up fails or the trajectory is captured.
inline bool computed_trajectory_quietly(const Scratch& scratch, double e_cm, double l, std::string& terminal,
                                        double& r_turn)
{
    if (!set_up_trajectory_quietly(scratch, e_cm, l, terminal, r_turn)) return false;
    if (program::trajectory_s(program::TrajectoryScope::everything) == program::TrajectoryOutcome::computed)
        return true;
    rt::capture_stdout(nullptr);
    std::printf("the trajectory l = %.1f was captured\n", l);
    return false;
}

} // namespace bench
