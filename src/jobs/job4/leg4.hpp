// Job type 4: cross sections and distributions resolved by fragment
// partition (dN, dZ), the net numbers of neutrons and protons gained by the
// projectile-like fragment (the ejectile); the target-like fragment (the
// recoil) has N_A - dN neutrons and Z_A - dZ protons.
//
// The driver `leg4_s` is the routine of job type 4 (protocol of
// jobs/common/legs.hpp).  At every trajectory it does what the five
// sub-jobs share, then hands the call on to the sub-job of the run:
//   1. the trajectory's neutron and proton transfer distributions and their
//      ranges (`nzdistri_s` into `nzdis` and rec.leg4.nmin4 .. zmax4);
//   2. the probability of every partition, rec.leg4.pnz = P0n(dN) P0z(dZ),
//      with the elastic events taken out of (0,0);
//   3. one record of each transfer-probability trace: l and P0n(dN) for
//      dN = 0..8 on FOR065.DAT, l and P0z(dZ) for dZ = 0..-8 on FOR066.DAT
//      (open until the end of the job, whatever the sub-job);
//   4. the excitation energy of the (0,0) partition without elastic events:
//      both fragments in rec.nztdis, each fragment alone without its
//      ground-state events in rec.inel (eava00, wid2a00, eavaa00, wid2aa00);
//   5. the cross section of every partition, rec.leg4.dsig = pnz dsigcl
//      (and dsiglab in the laboratory);
//   6. at the first trajectory of the first energy of a run, the sub-job
//      menu (the dialogue of the run, jobs/common/leg_sequence.hpp); the
//      choice holds for the run (rec.leg4.ileg4);
//   7. the call of the chosen sub-job, whose status it returns.
//
// Sub-jobs: one routine each, with the signature and protocol of a job-type
// routine (`leg41_s` .. `leg45_s`), in the fixed table of sub-jobs
// (`subjob_routine`).  The driver calls it with (nestep, status) after steps
// 1-5 at every trajectory; it follows the sequence of a job-type routine,
// weighing the trajectory with the driver's `Trajweight`
// (`leg4_state().weight`: one sub-job runs per run, so they share it).  A
// sub-job whose slot is empty answers " This option is not implemented" at
// the menu, which is asked again.
//
// Before an energy the driver hands the step of legs.hpp on to the sub-job
// of the run (`leg4_before_energy`; sub-job 2 has one).
//
// Endings: menu answer 0 ends the job with exit status 0 (the user's
// choice); the sixth unreadable menu answer in a row gives the run's menu
// up: the energy is finished and, with no sub-job chosen, so is every later
// energy of the run (AfterGivenUp::run_ends); a failed `nzdistri_s` is
// fatal.
#pragma once

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"

namespace jobs {

// The sub-jobs of job type 4 (values of rec.leg4.ileg4).
enum Leg4Subjob : int {
    subjob_mass_corrected = 1, // cross sections per fragment corrected for actual masses (leg41_s)
    subjob_evaporation = 2,    // the same after neutron evaporation (leg42_s)
    subjob_excitation = 3,     // excitation-energy distributions of selected partitions (leg43_s)
    subjob_kinetic = 4,        // total-kinetic-energy distributions of selected partitions (leg44_s)
    subjob_tke_table = 5,      // total kinetic energy versus the ejectile mass (leg45_s)
};
inline constexpr int first_subjob = subjob_mass_corrected;
inline constexpr int last_subjob = subjob_tke_table;

// The routine of sub-job k (1..5); nullptr when its slot is empty or k is
// outside 1..5.
LegRoutine subjob_routine(int ileg4);

// Puts a routine into the slot of sub-job k (1..5; nullptr empties it) and
// returns the one it replaces (tests; the table starts with the program's).
LegRoutine set_subjob_routine(int ileg4, LegRoutine routine);

// Everything `leg4_s` keeps between calls (zero at the start of the job).
struct Leg4State {
    dialogue::OwnCount icheck {}; // unreadable menu answers in a row
    RunDialogue run {};           // the run's menu given up
    Trajweight weight {};         // the trajectory weight of the run's sub-job
};

// The driver's kept state (model::job_state).
Leg4State& leg4_state();

// What the steps of every sub-job share in the sequence of a job-type
// routine (jobs/common/leg_sequence.hpp): the sub-job's kept state, the
// driver's weight, and the finish rule, a trajectory elastic within the
// accuracy.
template <class State>
struct SubjobSteps : LegStepsBase {
    State& s;

    RunDialogue& run() { return s.run; }
    Trajweight& weight() { return leg4_state().weight; }
    bool finished() const { return elastic_within_accuracy(); }
};

// leg4_s: the routine of job type 4 (protocol of legs.hpp).
void leg4_s(int nestep, int& status);

// leg4_before_energy: the step of job type 4 before an energy (protocol of
// legs.hpp): that of the sub-job chosen in the run, if it has one; none
// where the run's menu was given up.
void leg4_before_energy(int nestep);

// The steps 2 to 5 of one call, on the distributions and ranges that
// `nzdistri_s` left in `nzdis` and rec.leg4 (for tests and the benchmark).
void leg4_partitions();      // pnz
void leg4_traces();          // one record on FOR065.DAT and FOR066.DAT
void leg4_moments00();       // nztdis, inel.eava00 .. wid2aa00
void leg4_cross_sections();  // spare1, spare2, dsig, dsiglab

} // namespace jobs
