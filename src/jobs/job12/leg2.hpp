// Job type 2: the cross section of every neutron-proton partition, integrated
// over excitation energy and transferred angular momentum.
//
// A partition (dN, dZ) is the pair of net numbers of neutrons and protons
// gained by the projectile-like fragment (the ejectile); (0, 0) is the
// channel without net transfer.  Partition (dN, dZ) lives in slot
// (n, m) = (dN + irangen, dZ + irangep) of every 50 x 50 array, the origins
// fixed for the energy in `tot`.  Two pairs of ranges are in use: the
// energy's (`tot`: the N/Z table, the plot files and the choice of the
// partitions that get an angle) and the trajectory's (returned by
// `nzdistri_s` at every trajectory: probabilities and sums).
//
// `leg2_s` is called once per trajectory (jobs/common/legs.hpp):
//   - at the first trajectory of the first energy of a run: the dialogue
//     (minimum cross section of the N/Z table; optionally angular
//     distributions with printout names, tables and up to ten followed
//     partitions), answers kept for the run;
//   - at the first trajectory of every energy: the names of the files and
//     nuclides, the sums cleared;
//   - every trajectory: the partition probabilities P0n(dN) P0z(dZ) (the
//     elastic probability taken out of (0, 0)), with angular distributions
//     the moments of the no-transfer partition without its elastic events,
//     the cross sections per steradian, the mean angle of each followed
//     partition from the orbit with the partition's delayed losses, its
//     laboratory angle and cross section, the printout and the table rows;
//     then the weight and the partition sums;
//   - when the elastic probability reaches 1 within the accuracy: the totals,
//     the summary record, the N/Z table, the plot files and the mass and
//     charge distributions of the ejectile (leg_energy_done).
//
// Files: FOR098.DAT and the terminal; FOR012.DAT (one record per energy,
// jobs/job12/tables.hpp); the table of followed partition l on unit 19 + l
// (FOR020.DAT ..); plot matrices of the cross sections and their log10 on
// units 90 and 93 (jobs/common/plot_matrix.hpp); mass and charge
// distributions on units 91 and 92.  Tables and plot files hold the last
// energy; unit 12 gathers every energy of the job.
#pragma once

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/nz_table.hpp"
#include "jobs/common/trajweight.hpp"
#include "jobs/job12/tables.hpp"
#include "model/records.hpp"
#include "runtime/fixed.hpp"

namespace jobs {

// The job-type routine of job type 2: (energy counter of the run, status)
// -> LegStatus.  A dialogue given up ends the energy; the later energies of
// the run go on with the answers in force (AfterGivenUp::answers_in_force).
void leg2_s(int nestep, int& status);

// ---- kept state and the pieces of leg2_s (tests reach them here) ------------

inline constexpr int max_partitions = 10;             // followed partitions
inline constexpr int max_quantities = 20;             // printout names, "dsig" included
inline constexpr int table_row_values = max_quantities + 3; // r, l, angle, dsig and 19 names
inline constexpr int n_plot_files = 4;                // units 90 .. 93
inline constexpr std::size_t quantity_name_length = 7;

using Partitions = model::Nzdis::Partitions; // (n, m) slots of the partitions
using QuantityName = rt::FText<quantity_name_length>;

// The moments of the no-transfer partition (0, 0) without its elastic
// events, for both fragments and for each alone.  With pfac = P0n(0) P0z(0)
// the events of (0, 0) that are not elastic (not ground state of the
// fragment) have the probability pfac - pel (pfac - p0tr p0ina for the
// ejectile, pfac - p0tr p0inaa for the recoil); the moments of all (0, 0)
// events are scaled up by pfac over it.
struct NoTransferMoments {
    double pfac {0.0};      // P0n(0) P0z(0)
    double fact {0.0};      // pfac/(pfac - pel)
    double facta {0.0};     // pfac/(pfac - p0tr p0ina)
    double factaa {0.0};    // pfac/(pfac - p0tr p0inaa)
    double eav00 {0.0};     // mean total excitation energy [MeV]
    double wid200 {0.0};    // its variance [MeV^2]
    double width00 {0.0};   // its full width at half maximum [MeV]
    double eava00 {0.0};    // mean excitation energy of the ejectile [MeV]
    double wid2a00 {0.0};   // its variance [MeV^2]
    double widtha00 {0.0};  // FWHM [MeV]
    double eavaa00 {0.0};   // mean excitation energy of the recoil [MeV]
    double wid2aa00 {0.0};  // its variance [MeV^2]
    double widthaa00 {0.0}; // FWHM [MeV]
    double avma00 {0.0};    // mean angular momentum of the ejectile [hbar]
    double avmaa00 {0.0};   // mean angular momentum of the recoil [hbar]
    double avm00 {0.0};     // mean total angular-momentum loss [hbar]
};

// The work of the current energy in the two costly steps of a trajectory,
// for the benchmarks.  Processor time (std::clock), so that the shares stay
// true on a loaded machine; it is not the job's processor time of the
// messages and the time limit, which the program's clock keeps.
struct Leg2Profile {
    int trajectories {0};               // trajectories weighed
    int distributions {0};              // transfer distributions formed (nzdistri_s)
    int orbits {0};                     // orbits with delayed losses integrated (scatangleavx_s)
    double distribution_seconds {0.0};  // processor time in nzdistri_s [s]
    double orbit_seconds {0.0};         // processor time in scatangleavx_s [s]
};

struct Leg2State {
    // Answers of the run's dialogue, kept for every energy of the run.
    double aminmbb {0.0};                                  // minimum summed cross section of the N/Z table [mb]
    int leg2out {0};                                       // printout names; 0: angular distributions off
    rt::FArray<QuantityName, max_quantities> outleg2 {};   // the names, "dsig" first
    int ntab {0};                                          // 1: tables of the followed partitions
    int lnzmax {0};                                        // followed partitions
    rt::FArray<int, max_partitions> iselectn {};           // dN of followed partition l
    rt::FArray<int, max_partitions> iselectz {};           // dZ of followed partition l
    dialogue::OwnCount icheck;                             // unreadable minimum cross sections in a row
    RunDialogue run;                                       // the run's dialogue given up

    // Names of the energy.
    rt::FArray<rt::FText<5>, max_partitions> elem1 {};     // ejectile of followed partition l
    rt::FArray<rt::FText<5>, max_partitions> elem2 {};     // recoil of followed partition l
    rt::FArray<rt::FText<table_name_length>, n_plot_files> plot_names {}; // units 90 .. 93
    rt::FArray<rt::FText<table_name_length>, max_partitions> table_names {}; // unit 19 + l

    // The trajectory's ranges of dN and dZ (from nzdistri_s).
    int inmin {0}, inmax {0}, izmin {0}, izmax {0};

    // Sums of the energy.
    Partitions sig {}; // cross section of each partition [mb]
    Partitions rav {}; // the same weighted with the distance of closest approach [mb fm]

    // The current trajectory.
    Partitions ppnz {};      // probability of each partition, the elastic one taken out of (0, 0)
    Partitions dsig {};      // cross section per steradian, c.m. [mb/sr]
    Partitions dsiglab {};   // the same in the laboratory [mb/sr]
    Partitions thetaver {};  // mean c.m. angle of a followed partition [rad]; never cleared
    Partitions thetavlab {}; // its laboratory angle [rad]; never cleared
    Partitions widdist {};   // spread of the total excitation energy of the partition [MeV]
    rt::FArray<double, table_row_values> tabpr {}; // the row of a partition table
    NoTransferMoments moments;

    Trajweight weight;
    Leg2Profile profile; // of the current energy
};

// The routine's kept state (model::job_state).
Leg2State& leg2_state();

// The slot of net transfers dN, dZ in the energy's origins of `tot`.
inline int slot_n(int dn) { return dn + model::rec.tot.irangen; }
inline int slot_m(int dz) { return dz + model::rec.tot.irangep; }

// The dialogue of a run: answered, or given up at the sixth unreadable
// minimum cross section in a row (the earlier answers stay in force).
DialogueOutcome leg2_dialogue(Leg2State& s);

// The start of an energy: file and nuclide names, claims on the table and
// plot units, the sums cleared (`leg.sig_reac` too).
void leg2_prepare_energy(Leg2State& s);

// One trajectory of an energy that has started (the shared records
// filled): its quantities, printout and tables, its weight and sums, the
// counters and the finish rule; LegStatus.
int leg2_trajectory(Leg2State& s);

// The moments of (0, 0) without its elastic events from `nzdis`, `ex` and
// `inel`, with the warnings of negative variances on the terminal.  A
// denominator pfac - pel below acc^2 (acc^2 for the ejectile's, acc^2/10
// for the recoil's) leaves its moments 0: weakly transferring trajectories
// whose inelastic excitation is switched off would otherwise divide by zero.
NoTransferMoments no_transfer_moments(double acc);

// The cross sections per steradian of the trajectory's partitions and the
// angles of the followed ones (each partition inside the energy's ranges
// and listed, by its first entry).
void partition_angles(Leg2State& s);

// ---- the end of an energy --------------------------------------------------

// The N/Z table: its sums and bounds (the threshold aminmbb) are those of
// jobs/common/nz_table.hpp.

// The slots of the plot matrices: from the origin outwards up to the first
// sum below toler (each end the slot before it).
struct PlotRange {
    int imin {0}, imax {0}, jmin {0}, jmax {0};
};
PlotRange plot_range(const NzSums& sums, const model::Tot& tot, double toler);

// The totals, summary record, followed partitions, N/Z table, plot files and
// distributions of the energy; the plot and table units are closed.
void leg2_energy_end(Leg2State& s);

} // namespace jobs
