// Job type 3: cross sections per MeV of one energy variable, summed over
// all neutron-proton partitions and integrated over angles, for every energy
// of a run.  The routine `leg3_s` is called once per trajectory by the
// stepping loop (jobs/common/legs.hpp); per trajectory it computes the
// distribution of the trajectory on a grid of 100 energies, weighs it with
// the trajectory's cross section and adds it, grid point by grid point, to
// the totals of the energy.  The options (asked at the first trajectory of
// the first energy of a run):
//
//   1  total-kinetic-energy loss; per loss bin, when a listed quantity asks
//      for them, the mean drifts in N and Z, the mean angular-momentum loss,
//      the mean scattering angle and the double-differential cross section;
//   2  excitation energy of the projectile-like fragment;
//   3  excitation energy of the target-like fragment;
//   4  total-kinetic-energy loss with every per-bin quantity, and at the end
//      of each energy the Wilczynski tables (cross section versus loss and
//      angle, FOR057.DAT c.m., FOR058.DAT laboratory) with the angular
//      distribution of the losses above 5 times the resolution.
//
// Files: the totals of every energy on FOR095.DAT (kept open for the job),
// the per-trajectory tables of the listed quantities on FOR021.DAT ..
// FOR030.DAT (one per quantity, ten trajectories a block), the printout of
// each trajectory on FOR098.DAT.
//
// An energy ends when the trajectories have passed the minimum scattering
// angle while the deflection angle still grows with the impact parameter,
// or (option 4: only once the elastic angle is below a minimum angle above
// 0) when the elastic probability is 1 within the accuracy, or at the 300th
// trajectory.
#pragma once

#include "jobs/job3/shared_pieces.hpp"

namespace jobs {

// The options of job type 3.
enum Leg3Option : int {
    leg3_kinetic_loss = 1,           // distribution in total kinetic energy
    leg3_projectile_excitation = 2,  // excitation energy of the projectile-like fragment
    leg3_target_excitation = 3,      // excitation energy of the target-like fragment
    leg3_wilczynski = 4,             // kinetic energy with Wilczynski tables
};

// leg3_s: the job-type routine of job type 3 (protocol of legs.hpp).  A
// dialogue given up ends the energy and every later energy of the run at
// its first trajectory (AfterGivenUp::run_ends).
void leg3_s(int nestep, int& status);

} // namespace jobs
