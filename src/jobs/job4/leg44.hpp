// Sub-job 4 of job type 4: the total-kinetic-energy loss resolved by
// fragment partition.  For up to ten partitions (dN, dZ) chosen by
// `selectnz_s`, `leg44_s` computes at every trajectory the distribution of
// the total kinetic-energy loss of the partition (numerically, `nztdis_s`,
// and by the approximate gamma law, `edistapp_s`, for (0,0) both without
// the elastic events, `edistapp_without_elastic_s`), the radial cross section
// of every loss bin and, on request, per bin the mean angular-momentum loss
// (`mavnzdis_s`), the mean deflection with the bin's losses switched on
// after the turning point (`scatangleavx_s`) and the double-differential
// cross sections in the c.m. and laboratory systems.  It weighs each
// trajectory (`trajweight`) into cross sections per partition and per loss
// bin.
//
// Files:
//   FOR098.DAT and the terminal  the per-trajectory printout and the totals
//   FOR095.DAT   the totals of every partition of the last energy, one row
//                per loss bin (written anew at every energy)
//   tables       quantity k (1..5) of partition l on unit 10 k + 10 + l,
//                named by `selectnz_s` (FOR065T.DAT, FOR066T.DAT for the
//                units of the transfer traces), ten trajectories a block
//   Wilczynski   partition l: c.m. on unit 2 l + 78, laboratory on 2 l + 79,
//                or that unit's W stream where the number is another file's
//                (`model::wilczynski_partition_unit`); all energies
//   FOR096.DAT   the angular distributions of every partition and energy
//
// An energy ends when the elastic probability of a trajectory is 1 within
// the accuracy, or at the 300th trajectory.  A partition stops contributing
// at the first trajectory at which its probability falls below acc^2 (or
// whose slots lie outside the 50 by 50 arrays of that energy); it keeps its
// sums and its place in the output.
#pragma once

#include <array>
#include <string_view>

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/scatangleavx.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/quantity_names.hpp"
#include "jobs/distributions/radial_measure.hpp"
#include "jobs/distributions/trajtable.hpp"
#include "jobs/distributions/wilsh.hpp"
#include "jobs/job4/selectnz.hpp"
#include "model/records.hpp"

namespace jobs {

// leg44_s: the routine of sub-job 4 (the protocol of a job-type routine,
// jobs/common/legs.hpp).  A dialogue given up ends the energy and every
// later energy of the run at its first trajectory (AfterGivenUp::run_ends).
void leg44_s(int nestep, int& status);

inline constexpr int leg44_partitions = model::max_selected; // selected partitions
inline constexpr int leg44_max_names = 10;                   // names of the quantity list
inline constexpr int leg44_max_tables = 5;                   // tabled quantities
inline constexpr int leg44_bins = wilsh_bins;                // loss bins of a partition
inline constexpr int leg44_max_istep = wilsh_trajectories;   // trajectories of an energy

// The smallest resolution (FWHM) of the (0,0) partition, and of every
// partition when the entered one is below the accuracy [MeV].
inline constexpr double leg44_min_res = 0.2;

// Everything kept per selected partition (per energy unless said).
struct PartitionResults {
    static constexpr BinRange no_bins {leg44_bins, 1}; // the widest range before any trajectory

    double delel {0.0};      // grid step, fixed at the first trajectory [MeV]
    int iml {0};             // grid centre (0: the distribution chooses it)
    int irstmax {0};         // last trajectory that contributes (300 while it does)
    BinRange bins {};        // bins of the current trajectory (mnzmin..mnzmax)
    BinRange widest {no_bins}; // widest bin range of the energy (mminmin..mmaxmax): the lowest
                             // first and the highest last bin of every trajectory's bins, of
                             // bins left empty too; empty (no_bins) before the first trajectory
    BinRange sum_bins {};    // bins of both densities of the current trajectory, before the
                             // angular-momentum trim: the energy sums
    BinRange total_rows {};  // every such bin of the energy: the rows of the totals
    BinArray tnzloss {};     // kinetic-energy loss of each bin [MeV]
    BinArray pnze {};        // density from the numerical inversion [1/MeV]; (0,0) without elastic events
    BinArray pnzeall {};     // the same of all events, for (0,0) with the elastic ones: the radial
                             // cross section, the angles and their range [1/MeV]
    BinArray pnzeapp {};     // density from the approximate law [1/MeV]
    BinArray avmnztdis {};   // mean angular-momentum loss [hbar]
    BinArray dsignz {};      // double-differential cross section, c.m. [mb/MeV/sr]
    BinArray dsignzlab {};   // the same in the laboratory [mb/MeV/sr]
    double sig {0.0};        // cross section of the energy [mb]
    BinArray signzetot {};   // cross section per bin [mb/MeV]
    BinArray signzeapptot {}; // the same from the approximate law [mb/MeV]
    WilshTable pscat {};     // (bin, trajectory): pnzeall p ppscat, the density not captured [1/MeV]
    WilshTable thetnz {};    // (bin, trajectory): mean c.m. angle [rad]
    WilshTable thetnzlab {}; // (bin, trajectory): mean laboratory angle [rad]
};

// Everything `leg44_s` keeps between calls (zero at the start of the job;
// about 7 MB, in static storage through model::job_state).
struct Leg44State {
    // Answers of the run's dialogue.
    bool wilczynski {false}; // Wilczynski tables and angular distributions
    bool scatout {false};    // mean angles and double-differential cross sections
    bool mavtout {false};    // mean angular-momentum losses
    std::array<Quantity, leg44_max_names> outleg4 {}; // the quantity list
    int leg4out {0};         // names in the list
    bool ntab {false};       // per-trajectory tables
    int lout {0};            // tabled quantities (at most 5)
    std::array<int, leg44_max_tables> istore {};          // unit base of tabled quantity k, 10 k + 10
    std::array<QuantityName, leg44_max_tables> xname {}; // its name
    int lnzmax {0};          // selected partitions
    double tres {0.0};       // resolution entered, FWHM [MeV]
    double ecut {-20.0};     // loss cut of the angular distributions [MeV]
    double scatminn {0.0};   // minimum angle entered for (0,0), as the rerun file holds it [degree]
    double scatmin {0.0};    // minimum angle derived from it at this energy [degree]
    dialogue::OwnCount icheck {}; // unreadable numbers in a row
    RunDialogue run {};      // the run's dialogue given up

    // Per energy.
    std::array<PartitionResults, leg44_partitions> part {};
    WilshRadii rstep {};     // r of each trajectory [fm]
    RadialSteps radial {};   // l and S(r)/(2 pi) of each trajectory, and its l steps
    int last_istep {0};      // the last trajectory computed

    // Per trajectory.
    double dsigdr {0.0};     // S(r)/(2 pi) of the trajectory's potential [mb/fm]

    // Per-trajectory tables: the block in the making of quantity k, partition l.
    std::array<std::array<TableBlock, leg44_partitions>, leg44_max_tables> table {};

    // Wilczynski work arrays (one partition at a time; the measure for all).
    WilshRadii measure {};   // radial measure of each trajectory [mb/fm]
    WilshTable thav {}, thavlab {};
    WilshTable dsr {};       // (bin, trajectory): pscat times the measure [mb/(fm MeV)]
    WilshRadii rsel {};      // r of the selected trajectories [fm]
    WilshLosses tloss {};
    WilshAngles angt {};     // angles of the angular distribution [degree]
    WilshAngles angd {};     // its cross section [mb/sr, or mb/rad]

    long angle_calls {0};    // scatangleavx_s calls of the job
    long inversions {0};     // distribution routines called (nztdis_s, mavnzdis_s)
};

// The state of the job's `leg44_s`.
Leg44State& leg44_state();

// The resolution (FWHM) used for partition l [MeV]: 0.2 for (0,0) when the
// entered one is below it, 0.2 for every partition when the entered one is
// below the accuracy, else the entered one.  And the one printed: 0.2 for
// (0,0) below 0.2, else the entered one.
double partition_resolution(const Leg44State& s, int l);
double printed_resolution(const Leg44State& s, int l);


// The dialogue at the first trajectory of the first energy of a run:
// answered; given up at the sixth unreadable number in a row; fatal when
// selectnz_s gave up.
DialogueOutcome leg44_dialogue(Leg44State& s);

// The reset of the per-energy state at the first trajectory of an energy.
void leg44_start_energy(Leg44State& s);

// The partition step for partition l at the current trajectory, with its
// timing line: while the partition contributes, its densities on its grid
// (for (0,0) without the elastic events, and of all events), the radial
// cross section of its bins, and as asked the mean angular-momentum losses
// with the bins trimmed where they are unreliable and the angles of the
// bins kept; where its probability falls below acc^2 (or its slots lie
// outside the arrays) it stops contributing for the rest of the energy.
// The angles take the entrance part of the trajectory's orbit from
// `entrance` (one for every partition of the trajectory).
void leg44_partition(Leg44State& s, int l, OrbitEntrance& entrance);

// The trim of the bins of partition p by their mean angular-momentum loss:
// the mean avmtdis/pnzeall of every bin with a density into avmnztdis, and
// the bins kept.  A bin is unreliable where its mean leaves the orbit less
// than 0.1 hbar of the trajectory's l, or where its density is below
// abserr/(l + 1) (abserr, the deviation of the integral of avmtdis);
// below the partition's mean excitation eavp [MeV] (its grid energy eloss)
// it moves the first bin kept past it, above eavp it ends the bins kept
// below it; the means of the bins it leaves out read 0.  The range kept may
// be empty.
BinRange trim_by_angular_momentum(PartitionResults& p, const GridArray& eloss, const GridArray& avmtdis,
                                  double abserr, double eavp, BinRange bins);

// The angles and double-differential cross sections of the bins of
// partition l at the current trajectory, on the entrance part of `entrance`
// (FailedAngle::keeps_the_last).
void leg44_angles(Leg44State& s, int l, BinRange bins, OrbitEntrance& entrance);

// The trajectory's share of the sums of every partition, with the weight
// factor [mb].
void leg44_sums(Leg44State& s, double factor);

// The per-trajectory printout and tables.
void leg44_printout(const Leg44State& s);
void leg44_tabulate(Leg44State& s);

// The end of the energy: last blocks, totals, Wilczynski tables and
// angular distributions, cross sections; units closed.  False when a
// Wilczynski table failed.
bool leg44_end_of_energy(Leg44State& s);

// The first trajectory of the final strictly increasing run of r(1..n)
// (1 when r increases throughout; n for n < 2).
int final_increasing_run(const WilshRadii& r, int n);

// The angular distribution per radian integrated over the angle [mb]: the
// sum over the columns n >= 2 of angd(n) (t_n - t_(n-1)), t in radians.
double total_per_radian(const WilshAngles& angt, const WilshAngles& angd);

} // namespace jobs
