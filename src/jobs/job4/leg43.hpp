// Sub-job 3 of job type 4: the excitation-energy distribution of the
// ejectile or of the recoil in up to ten partitions (dN, dZ) chosen by the
// user, integrated over the trajectories of an energy.
//
// `leg43_s` follows the protocol of a job-type routine (legs.hpp), called by
// the driver `leg4_s` after it has filled rec.leg4.pnz:
//   - at the first trajectory of the run: the fragment (ejectile or recoil),
//     the partitions (`selectnz_s`), the resolution tres (FWHM), and whether
//     intermediate results are written for every trajectory;
//   - at every trajectory and selected partition of probability P >= acc^2
//     (for (0,0) without the elastic events): the density of E* by Fourier
//     inversion (`nzedisa_s`) and in the gamma-law approximation
//     (`edistapp_s`, for (0,0) `edistapp_without_elastic_s`) on the
//     partition's grid, fixed for the energy at its
//     first computed trajectory; a partition below acc^2 keeps the
//     densities of its last computed trajectory;
//   - intermediate results: the trajectory's elastic and reaction lines in
//     FOR098.DAT and the rows E*, both densities and pnz P(E*) dsigcl on
//     FOR098.DAT and the partition's unit 60 + l;
//   - the sums signzetot += w pnz ppscat P(E*) (and from the approximate
//     density), w the trajectory weight;
//   - when the trajectory is elastic within the accuracy: the tables of the
//     energy on the terminal, FOR098.DAT and unit 40 + l, and the totals.
//
// Resolution: Gaussian sigma delta = tres/2.35482; the no-transfer
// partition takes at least 0.2 MeV (its peak at E* = 0 would otherwise be
// narrower than the grid), and so does every partition when tres lies below
// the accuracy (a resolution of 0 has no Gaussian fallback).
#pragma once

#include <optional>

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/fragment_choice.hpp"
#include "model/records.hpp"
#include "runtime/fixed.hpp"

namespace jobs {

// Per-partition tables over the grid points i = 1..100.
using PartitionGrid = rt::FArray<double, model::max_selected, n_grid>;

// Everything sub-job 3 keeps between its calls (reset by the job reset).
struct Leg43State {
    dialogue::OwnCount icheck {};  // unreadable answers in a row
    RunDialogue run {};            // the run's dialogue given up: no distributions this run
    std::optional<Fragment> fragment {}; // the fragment of the run (none until chosen)
    double tres {0.0};             // FWHM of the energy resolution [MeV]
    int leg4out {0};               // intermediate results: 0 none, 1 written
    rt::FText<7> outleg4 {};       // answer to the name question ("edist" for "no")
    int lnzmax {0};                // partitions selected (0 or less: none)
    rt::FArray<double, model::max_selected> delel {}; // grid step of partition l [MeV]
    rt::FArray<int, model::max_selected> iml {};      // grid centre of partition l, 0: not chosen yet
    rt::FArray<int, model::max_selected> grid_set {}; // 1 when delel(l) is that of the current energy
    rt::FArray<int, model::max_selected> mnzmax {};   // highest grid point of l's last computed distribution
    PartitionGrid enzloss {};      // grid energies E*_b of l's last computed distribution [MeV]
    PartitionGrid pnze {};         // its numerical density [1/MeV]
    PartitionGrid pnzeapp {};      // its approximate density [1/MeV]
    PartitionGrid signzetot {};    // cross section per E*, numerical, this energy [mb/MeV]
    PartitionGrid signzeapptot {}; // the same from the approximate density [mb/MeV]
};

// Sub-job 3's kept state (model::job_state).
Leg43State& leg43_state();

// leg43_s: sub-job 3 (protocol of legs.hpp).  A dialogue given up ends the
// energy and every later energy of the run at its first trajectory
// (AfterGivenUp::run_ends).
void leg43_s(int nestep, int& status);

// The Gaussian sigma [MeV] of the resolution tres (FWHM) [MeV] for a
// partition (no_transfer: (0,0)) at the accuracy acc.
double leg43_delta(double tres, bool no_transfer, double acc);


// The end-of-energy tables and totals of sub-job 3 (for tests).
void leg43_totals();

} // namespace jobs
