// Sub-job 5 of job type 4: cross sections on a grid of the total kinetic
// energy TKE of the fragments, by the mass number and by the charge of the
// ejectile, with an energy resolution.
//
// `leg45_s` follows the protocol of a job-type routine (legs.hpp), called by
// the driver `leg4_s` after it has filled rec.leg4.pnz and rec.nztdis:
//   - at the first trajectory of the run: the resolution tres (FWHM, at
//     least 1 MeV);
//   - at the first trajectory of every energy: the TKE grid of 100 bins
//     T_l = tkemin + (l - 1) delt from 10 int(0.065 ebar) to
//     10 int(0.11 E + 0.1) MeV or, where that lies lower, to the next
//     multiple of 10 MeV above the largest TKE a partition of the energy's
//     ranges reaches (E + Q, unexcited) plus the tail of the resolution the
//     accuracy asks; and the partition threshold accur/nnum, nnum the
//     product of the widths of the energy's dN and dZ ranges;
//   - at every trajectory, for every partition with pnz ppscat above the
//     threshold: the total excitation energy E* as a gamma law of the
//     partition's mean and variance (with the resolution's), placed on the
//     grid by E* = E - S - T, S = -Q the partition's Q-value shift, and
//     added to the row of its mass transfer dA = dN + dZ and of its charge
//     transfer dZ; for (0,0), whose excitation may be a line narrower than
//     a bin, the law's mass in each bin, that of the elastic bin (TKE from
//     its lower end up to E) kept apart as the elastic-bin share; the rows
//     weighed with the trajectory weight;
//   - when the trajectory is elastic within the accuracy: log10 of the
//     cross sections, TKE versus the ejectile mass number on FOR093.DAT
//     (written afresh for each energy) and versus its charge on FOR094.DAT
//     (one table per energy), the cross sections per mass and charge, and
//     the totals.
#pragma once

#include <array>

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/job4/partition_array.hpp"
#include "physics/gammalaw.hpp"

namespace jobs {

inline constexpr int n_tke = 100;       // bins of the TKE grid
inline constexpr int n_mass_rows = 100; // mass rows dA + irangen + irangep
inline constexpr int n_charge_rows = model::n_slots;

// The TKE grid of an energy E [MeV] above a barrier ebar [MeV].
struct TkeGrid {
    double tkemin {0.0}; // T_1 [MeV]
    double tkemax {0.0}; // T_100 [MeV]
    double delt {0.0};   // bin step [MeV]
    int elastic_bin {0}; // the bin of TKE = E: the first l with T_(l+1) > E; 0 when none
    bool usable() const { return tkemax > tkemin; }
    double t(int l) const { return tkemin + (l - 1) * delt; }
};
// The grid of an energy E [MeV] with the nominal barrier ebar [MeV], whose
// partitions reach a TKE up to tke_reached [MeV]: from 10 int(0.065 ebar)
// to the larger of 10 int(0.11 E + 0.1) and the next multiple of 10 MeV at
// or above tke_reached.
TkeGrid tke_grid(double e, double ebar, double tke_reached);

// The largest TKE [MeV] any partition of the energy's ranges (`tot`)
// reaches at E = `ecm`, E - S unexcited, plus the tail of a Gaussian
// resolution of width sigma [MeV] beyond which less than acc of it lies:
// n sigma with exp(-n^2/2) = acc.
double tke_reached(double sigma, double acc);

// S = dN eqns + dZ eqps [MeV], the loss shift of partition (dN, dZ): its
// Q-value is -S, its excitation at TKE T is E* = E - S - T.
double partition_shift(int dn, int dz);

using MassRows = OffsetArray<double, Bounds {1, n_mass_rows}, Bounds {1, n_tke}>;
using ChargeRows = OffsetArray<double, Bounds {1, n_charge_rows}, Bounds {1, n_tke}>;

// Everything sub-job 5 keeps between its calls (reset by the job reset).
struct Leg45State {
    dialogue::OwnCount icheck {}; // unreadable answers in a row
    RunDialogue run {};           // the run's dialogue given up: no tables this run
    double tres {0.0};            // FWHM of the resolution, at least 1 [MeV]
    double dela {0.0};            // its Gaussian sigma [MeV]
    // The energy:
    TkeGrid grid {};
    double tminl {0.0};     // E - tkemax [MeV]
    double tmaxl {0.0};     // E - tkemin [MeV]
    int nnum {0};           // (inmax - inmin)(izmax - izmin)
    double threshold {0.0}; // accur/nnum: smallest accepted pnz ppscat
    int i0amin {-2};        // dA of the first row of the mass table
    int i0amax {2};         // dA of its last row
    MassRows sigtdista {};  // cross section per TKE by mass row [mb/MeV]
    ChargeRows sigtdistz {}; // the same by charge row [mb/MeV]
    std::array<double, n_mass_rows + 1> siga {};      // cross section of the mass row [mb]
    std::array<double, n_charge_rows + 1> sigz {};    // of the charge row [mb]
    double sigdela {0.0}; // elastic-bin share, mass rows [mb]
    double sigdelz {0.0}; // the same, charge rows [mb]
    // From trajectory to trajectory:
    int iamin {0};                                  // lowest dA tested and weighed (kept)
    int iamax {1};                                  // highest dA of this trajectory
    std::array<double, n_mass_rows + 1> ppa {};     // accepted probability of the mass row
    std::array<double, n_mass_rows + 1> dista {};   // check sum of the mass row
    // The trajectory:
    MassRows tdista {};    // probability per MeV by mass row and bin
    ChargeRows tdistz {};  // by charge row and bin
    std::array<double, n_charge_rows + 1> ppz {};
    double probdel {0.0};  // elastic-bin share of (0,0)
};

// Sub-job 5's kept state (model::job_state).
Leg45State& leg45_state();

// leg45_s: sub-job 5 (protocol of legs.hpp).  A dialogue given up ends the
// energy and every later energy of the run at its first trajectory
// (AfterGivenUp::run_ends).
void leg45_s(int nestep, int& status);

// The steps of one energy and one trajectory (for tests): the energy's
// grid and sums (EnergyStart::nothing far below the barrier, where the grid
// has no bin: line written, the energy ends); the trajectory's rows (false:
// a gamma law failed, message written); the weighted sums; the end-of-energy
// tables and totals.
EnergyStart leg45_energy_start();
bool leg45_rows();
void leg45_sums(double factor);
void leg45_tables();

} // namespace jobs
