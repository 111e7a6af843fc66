// Sub-job 1 of job type 4: the cross section of every ejectile or every
// recoil, integrated over the trajectories, before and after the correction
// for the actual masses of the fragments.
//
// `leg41_s` follows the protocol of a job-type routine (legs.hpp), called by
// the driver `leg4_s` after it has filled the partition probabilities
// rec.leg4.pnz and the trajectory's ranges:
//   - at the first trajectory of the run: the fragment choice (fragments.hpp);
//   - at the first trajectory of every energy: the mass tables of both
//     fragments and cleared sums;
//   - at every trajectory: the mass correction (enzcor.hpp), the weight w
//     (the driver's Trajweight) and the sums over the partitions of the
//     narrowed ranges, sig += w ppscat pnz and sigcor += w ppscat pnzcor,
//     and of the no-transfer events in which only the other fragment is
//     excited, sigtar += w ppscat (pela - pel), sigproj += w ppscat
//     (pelaa - pel);
//   - when the trajectory is elastic within the accuracy: per fragment
//     charge and mass number both cross sections and their totals, on the
//     terminal and in FOR098.DAT; the energy is finished.
#pragma once

#include "jobs/job4/fragments.hpp"
#include "jobs/job4/partition_array.hpp"

namespace jobs {

// Everything sub-job 1 keeps between its calls (reset by the job reset):
// what it shares with sub-job 2, and the uncorrected sums.
struct Leg41State : FragmentRun {
    PartitionArray sig {}; // uncorrected cross section of the partition, this energy [mb]
};

// Sub-job 1's kept state (model::job_state).
Leg41State& leg41_state();

// leg41_s: sub-job 1 (protocol of legs.hpp).  A dialogue given up ends the
// energy; the later energies of the run go on with the fragment in force
// (AfterGivenUp::answers_in_force).
void leg41_s(int nestep, int& status);

// The end-of-energy output of sub-job 1 (for tests).
void leg41_totals();

} // namespace jobs
