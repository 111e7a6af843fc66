// What sub-jobs 1 and 2 of job type 4 share: cross sections per fragment
// (ejectile or recoil, chosen once per run) corrected for the actual masses
// of the fragments.
//
//   run:        fragment_dialogue      the choice of the fragment (`ievap`)
//   energy:     energy_mass_tables     exact and approximate masses of both
//                                      fragments over the energy's
//                                      partitions (emass.hpp), fragment
//                                      charges of at least 6
//   trajectory: corrected_trajectory   the trajectory's ranges narrowed to
//                                      the energy's and its mass-corrected
//                                      partitions with their binned
//                                      excitation energy (enzcor.hpp)
//
// The fragment's charge and mass number of a partition: FragmentSide
// (fragment.hpp).
#pragma once

#include <optional>
#include <string_view>

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/job4/enzcor.hpp"
#include "jobs/job4/fragment_masses.hpp"
#include "jobs/job4/partition_array.hpp"

namespace jobs {

// The mass correction of the current trajectory (enzcor.hpp).
struct CorrectedPartitions {
    PartitionArray pnzcor {}; // corrected probability of the partition
    double delex {0.0};       // bin width of the energy, 0 until fixed [MeV]
    EnergyBins evapdis {};    // the chosen fragment's excitation energy per partition and bin [1/MeV]
};

// What sub-jobs 1 and 2 keep alike between their calls.
struct FragmentRun {
    dialogue::OwnCount icheck {};     // unreadable answers in a row
    RunDialogue run {};               // the run's dialogue given up
    std::optional<Fragment> ievap {}; // fragment of the run (none until chosen)
    FragmentMasses masses {};         // of the current energy
    CorrectedPartitions corrected {}; // of the current trajectory
    PartitionArray sigcor {};         // mass-corrected cross section of the partition, this energy [mb]
    double sigtar {0.0};              // no transfer, projectile not excited, target excited [mb]
    double sigproj {0.0};             // no transfer, target not excited, projectile excited [mb]
};

// How the accepted fragment is written to the rerun file.
enum class FragmentRecord {
    with_comment, // "(i5,a40)" with the comment "  ! 1 = ejectile, 2 = recoil" (sub-job 1)
    free_format,  // the number alone (sub-job 2)
};

// The dialogue of the run (nestep 1, istep 1): the introduction, whose
// second line `second_line` names the sub-job's cross sections, in both
// modes; the question until 1 (ejectiles) or 2 (recoils) is read, its
// fragment into `ievap` (other numbers are asked again silently,
// unreadable ones counted on the sub-job's own count `icheck`); its record;
// the line naming the fragment.  Given up after the sixth unreadable answer
// in a row, `ievap` then unchanged.
DialogueOutcome fragment_dialogue(dialogue::OwnCount& icheck, std::optional<Fragment>& ievap,
                                  std::string_view second_line, FragmentRecord how);

// The mass tables of the energy, at its first trajectory: both fragments
// over the trajectory's ranges widened by 2 on each side.  When the
// ejectile's charge range is raised (recoil's lowered) to keep fragment
// charges of at least 6, the energy's and the trajectory's lowest (highest)
// dZ stop at the tables' new bound (never widened), so that every fragment
// of charge 6 or more stays summed.  Returns emass_failed or emass_ok.
int energy_mass_tables(FragmentMasses& t);

// The start of an energy: the mass tables (energy_mass_tables) and the
// shared sums cleared, `leg.sig_reac` with them.  False when the tables
// failed.
bool start_fragment_energy(FragmentRun& f);

// The trajectory's share of the shared sums, ws = w ppscat with the weight
// w [mb]: sigtar and sigproj, sigcor over the trajectory's (narrowed)
// ranges.
void add_fragment_sums(FragmentRun& f, double ws);

// The trajectory's mass correction: the main program's additional
// per-trajectory printout off for the rest of the run (`leg.iout` 0); the
// trajectory's ranges (rec.leg4) narrowed to the energy's (rec.tot);
// `delex` cleared at the first trajectory of an energy; enzcor_s for the
// fragment `ievap`.  Returns enzcor_s's status, or enzcor_failed after the
// line " wrong input in enzcor_s, ievap.ne.1 or 2" when there is no
// fragment (a run whose fragment question was given up before any
// answer).
int corrected_trajectory(const FragmentMasses& t, CorrectedPartitions& c, std::optional<Fragment> ievap);

} // namespace jobs
