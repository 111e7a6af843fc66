// Sub-job 2 of job type 4: the cross section of every ejectile or every
// recoil, integrated over the trajectories, after the correction for the
// actual masses and after neutron evaporation.
//
// `leg42_s` follows the protocol of a job-type routine (legs.hpp), called
// by the driver `leg4_s` after it has filled rec.leg4.pnz and the
// trajectory's ranges.  It works as sub-job 1 (leg41.hpp, with the shared
// steps of fragments.hpp) and in addition runs the evaporation cascade
// (evap.hpp) after the mass correction:
//   - at every call: the no-transfer probabilities p0tr, p0ina, p0inaa on
//     the terminal;
//   - at the first trajectory of the run: the fragment choice, its rerun
//     record the number alone;
//   - at the first trajectory of every energy: the mass tables of both
//     fragments and cleared sums;
//   - at every trajectory: the mass correction, the cascade, the weight w
//     and the sums sigcor += w ppscat pnzcor over the narrowed ranges and
//     sigevap += w ppscat pnzevap over those ranges widened by 2 (where the
//     evaporated fragments land), and sigtar, sigproj as in sub-job 1;
//   - when the trajectory is elastic within the accuracy (`leg42_totals`):
//     per fragment charge and mass number both cross sections, each charge
//     also in a file of its own, <projectile><target>_Z<Z>_<E_lab>.dat
//     (`evaporation_file_name`), created only where no file of that name
//     exists; the totals; the table in N and Z after evaporation; the
//     plot matrix of sigevap over (dN, dZ) on FOR093.DAT, which is closed
//     afterwards so that the next energy writes it afresh.
//
// The per-charge output (lines, files, their totals) runs over the
// energy's dN = inmin..inmax: fragments that evaporation carries one
// neutron beyond (dN = inmin - 1 for ejectiles, inmax + 1 for recoils)
// appear in the N-Z table and the plot matrix only.
//
// An existing file of a per-charge name stops the program (exit status 2)
// with a line naming the file and the reason; that file is left as it was,
// and what the energy has printed so far stays.  The names of an energy are
// looked at before its first trajectory is computed (`leg42_before_energy`)
// at the energies after the first of a run, and at its first trajectory
// before it is weighed (`refuse_existing_charge_files`, at the first energy
// of a run the only look: the sub-job is chosen there), so that a repeated
// job stops before it weighs the energy's trajectories; the creation at the
// end of the energy refuses a file that appeared meanwhile.
#pragma once

#include <string>
#include <string_view>

#include "jobs/job4/fragments.hpp"
#include "jobs/job4/partition_array.hpp"

namespace jobs {

// Everything sub-job 2 keeps between its calls (reset by the job reset):
// what it shares with sub-job 1 (the bins of `corrected` moved by the
// evaporation), and the sums after evaporation.
struct Leg42State : FragmentRun {
    PartitionArray pnzevap {}; // probability of the fragment after evaporation, this trajectory
    PartitionArray sigevap {}; // the same cross section after evaporation, this energy [mb]
};

// Sub-job 2's kept state (model::job_state).
Leg42State& leg42_state();

// leg42_s: sub-job 2 (protocol of legs.hpp).  A dialogue given up ends the
// energy; the later energies of the run go on with the fragment in force
// (AfterGivenUp::answers_in_force).
void leg42_s(int nestep, int& status);

// leg42_before_energy: sub-job 2's step before an energy (legs.hpp): at the
// energies after the first of a run, the look at the energy's per-charge
// files over its whole charge range, before its first trajectory.
void leg42_before_energy(int nestep);

// The end-of-energy output of sub-job 2 (for tests).
void leg42_totals();

// At the start of an energy, once its charge range and the fragment are
// known: stops the program (exit status 2), with the
// line the creation of the file would give, when a file or link bears the
// name of one of the energy's per-charge files.
void refuse_existing_charge_files(Fragment fragment);

// The stem of the per-charge file names: the projectile and target names
// and "_Z", every blank and character of code 26 after the first character
// removed; and its length.
struct FileStem {
    std::string text;
    int length {0};

    // The stem as the names use it: its first `length` characters.
    std::string used() const { return text.substr(0, static_cast<std::size_t>(length)); }
};
FileStem evaporation_file_stem(std::string_view namea, std::string_view nameaa);

// The per-charge file of fragment charge z at the laboratory energy elab
// [MeV]: the stem, z in its own digits, "_", the integer part of elab +
// 0.0001 in its own digits (none from 10000 MeV on), ".dat"; at most 40
// characters.
std::string evaporation_file_name(std::string_view stem, int z, double elab);

} // namespace jobs
