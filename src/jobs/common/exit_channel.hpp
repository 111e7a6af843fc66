// The exit channel of a trajectory and the angle with delayed energy loss.
//
// Contract of every caller of `scatangleavx_s` (jobs/common/scatangleavx.hpp):
//
//  1. Before the call, test the exit channel with `exit_channel_open(dE, dA,
//     dZ)`: the centre-of-mass energy after the loss, E + dE, and the four
//     fragment numbers, Z_a + dZ, A_a + dA, Z_A - dZ, A_A - dA, must all be
//     positive (a NaN counts as closed).  With the channel closed there is no
//     exit orbit: do not call `scatangleavx_s` (its potential set-up would
//     stop the program on a zero charge, and a non-positive energy has no
//     orbit at all).
//  2. After the call, test what it returned with `angle_usable(ph, dph)`:
//     status 0 with a non-finite Phi or dPhi/drho is no angle either.
//
// In both cases the caller takes the path its job type has for an angle that
// cannot be computed:
//   - job types 1 and 2: the failed-angle path (the angle of the previous
//     trajectory is kept);
//   - job type 3 and sub-job 4 of job type 4: the ph = 0 path.
//
//     if (!jobs::exit_channel_open(de, da, dz)) {
//         ... the job type's path ...
//     } else {
//         double w0 = rec.scatang.w0;   // the routine moves its copy
//         int status = 0;
//         jobs::scatangleavx_s(l, ph, dph, rturn2, de, dl, da, dz, w0, rec.scatang.delw, status);
//         if (status == jobs::scatangleavx_ok && !jobs::angle_usable(ph, dph)) {
//             ... the job type's path ...
//         }
//     }
// (what status 1 of `scatangleavx_s` leads to is each job type's own rule.)
#pragma once

#include <cmath>

namespace jobs {

// True when the exit channel after the energy change de [MeV] and the
// transfer of da nucleons and dz charges from the target to the projectile
// exists: E + de > 0 and Z_a + dz, A_a + da, Z_A - dz, A_A - da all > 0, with
// E = `ecm` and the partners of `za` (the entrance channel).
bool exit_channel_open(double de, double da, double dz);

// True when both results of the angle are finite numbers.
inline bool angle_usable(double ph, double dph) { return std::isfinite(ph) && std::isfinite(dph); }

} // namespace jobs
