// The kept state of `leg3_s` and the steps of one call, one file each:
// the dialogue (leg3_dialogue.cpp), the distributions of a trajectory
// (leg3_trajectory.cpp), the per-trajectory tables (leg3_tables.cpp) and the
// output at the end of an energy (leg3_end.cpp); leg3.cpp runs them in order.
#pragma once

#include <array>
#include <string_view>

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/trajweight.hpp"
#include "jobs/distributions/quantity_names.hpp"
#include "jobs/distributions/radial_measure.hpp"
#include "jobs/distributions/trajtable.hpp"
#include "jobs/distributions/wilsh.hpp"
#include "jobs/job3/leg3.hpp"
#include "model/units.hpp"
#include "physics/constants.hpp"
#include "runtime/io.hpp"

namespace jobs {

inline constexpr int leg3_max_names = model::max_tables; // quantities of the list
inline constexpr int leg3_bins = wilsh_bins;             // points of the energy grid
inline constexpr int leg3_max_istep = wilsh_trajectories; // trajectories of an energy

// Energy step of the kinetic-energy branch [MeV].
inline constexpr double leg3_kinetic_step = 0.1;
using physics::phys::fwhm_per_sigma;

// Everything `leg3_s` keeps between calls (zero at the start of the job).
struct Leg3State {
    // Answers of the dialogue, kept for the run.
    int option {0};          // Leg3Option; 0 before any answer
    double tres {0.0};       // energy resolution, FWHM, at least 1 [MeV]
    double scatminn {0.0};   // minimum angle as entered, and as the rerun file holds it [degree]
    double scatmin {0.0};    // minimum elastic scattering angle of this energy, from scatminn [degree]
    bool driftout {false};   // compute the mean drifts per bin
    bool mavtout {false};    // compute the mean angular-momentum loss per bin
    bool scatout {false};    // compute the mean angles and double-differential cross sections per bin
    std::array<Quantity, leg3_max_names> outleg3 {}; // the listed quantities; entry j on unit 20 + j
    int leg3out {0};         // number of listed quantities
    int ntab {0};            // 1: per-trajectory tables are written
    dialogue::OwnCount icheck {}; // unreadable numeric answers in a row
    RunDialogue run {};      // the run's dialogue given up

    Trajweight weight {};    // the trajectory weight

    // Per energy (reset at its first trajectory).
    double ecut {0.0};       // loss cut of the angular distributions, 5 tres [MeV]
    BinArray sigetot {};     // cross section per grid index [mb/MeV]
    BinArray sigeapptot {};  // the same from the approximate law (options 2, 3) [mb/MeV]
    int mminmin {leg3_bins}; // lowest grid index used by the energy
    int mmaxmax {0};         // highest grid index used by the energy
    int imm {0};             // centre index of the grid (0: the next distribution chooses it)
    int istmax {0};          // trajectory count handed to the Wilczynski table
    WilshTable pscat {};     // (bin, trajectory): ppe ppscat, the density not captured [1/MeV]
    WilshTable thetav {};    // (bin, trajectory): mean c.m. angle [rad]
    WilshTable thetavlab {}; // (bin, trajectory): mean laboratory angle [rad]
    WilshRadii rstep {};     // r of each trajectory [fm]
    RadialSteps radial {};   // l and S(r)/(2 pi) of each trajectory, and its l steps

    // End of the energy (option 4): what the Wilczynski tables integrate.
    WilshRadii measure {};   // radial measure of each trajectory [mb/fm]
    WilshTable dsigr {};     // (bin, trajectory): pscat times the measure [mb/(fm MeV)]

    // Per trajectory.
    double deleloss {0.0};   // grid step [MeV]
    int mmmin {1};           // lowest grid index of the trajectory
    int mmmax {0};           // highest grid index of the trajectory (empty range: below mmmin)
    BinArray eloss {};       // grid energies [MeV]
    BinArray ppe {};         // density of the energy variable [1/MeV]
    BinArray ppapp {};       // density of the approximate law [1/MeV]
    BinArray driftndis {};   // mean drift in N per bin
    BinArray driftzdis {};   // mean drift in Z per bin
    BinArray avmtdis {};     // mean angular-momentum loss per bin [hbar]
    double abserr {0.0};     // deviation of the angular-momentum integral from avm [hbar]
    BinArray dsig {};        // double-differential cross section, c.m. [mb/MeV/sr]
    BinArray dsiglab {};     // the same in the laboratory [mb/MeV/sr]
    double dsigdr {0.0};     // S(r)/(2 pi) of the trajectory's potential [mb/fm]

    // Per-trajectory tables: one block in the making per listed quantity.
    std::array<TableBlock, leg3_max_names> table {};
    int jcol {0};            // column of the current trajectory, 2..11

    long angle_calls {0};    // scatangleavx_s calls of the job (what the angles cost)

    // End of the energy.
    WilshAngles angtet {};   // angles of the angular distribution [degree]
    WilshAngles angdis {};   // cross section per steradian above ecut [mb/sr]
};

// True for the excitation-energy options (2 and 3).
inline bool excitation_option(const Leg3State& s)
{
    return s.option == leg3_projectile_excitation || s.option == leg3_target_excitation;
}

// The state of the job's `leg3_s`.
Leg3State& leg3_state();

// The dialogue at the first trajectory of the first energy of a run:
// answered, or given up at the sixth unreadable number in a row.
DialogueOutcome leg3_dialogue(Leg3State& s);

// The reset of the per-energy state at the first trajectory of an energy.
void leg3_start_energy(Leg3State& s);

// The distributions of the trajectory, their checks and its printout;
// false on a fatal failure (the job ends).
bool leg3_distributions(Leg3State& s);

// The cut of the range at bin m, whose mean values are unphysical: a bin
// below the mean loss `leg.tav` removes every bin up to it, a bin above it
// removes itself and every bin above it (true: the scan stops there), a bin
// at the mean loss nothing.
bool leg3_cut_range(Leg3State& s, int m);

// The scan of the bins of the trajectory's range (as it stands at the
// start) for unphysical mean values: a bin of density 0 is skipped; for the
// others `fails(m)` (which may first turn the bin's density into its mean)
// decides, and a failing bin writes `warning` with its loss and cuts the
// range.
template <class Fails>
void leg3_scan_bins(Leg3State& s, Fails fails, const char* warning)
{
    const int first = s.mmmin, last = s.mmmax;
    for (int m = first; m <= last; ++m) {
        if (s.ppe(m) == 0.0 || !fails(m)) continue;
        rt::write_free(model::unit_terminal, {warning, s.eloss(m)});
        if (leg3_cut_range(s, m)) break;
    }
}

// Per bin of the range, the mean scattering angle of the products with the
// bin's losses switched on after the turning point, c.m. and laboratory,
// and the double-differential cross sections; a bin without exit channel
// or usable angle gets 0.  False when the angle fails fatally.
bool leg3_angles(Leg3State& s, double acc);


// The values of the trajectory in the blocks of the listed quantities, and
// each block of ten written.
void leg3_tabulate(Leg3State& s);
// The last blocks of the energy, when they hold fewer than ten trajectories.
void leg3_last_blocks(Leg3State& s);
// The messages that name the table files.
void leg3_table_messages(const Leg3State& s);

// The output at the end of an energy; false when a Wilczynski table failed
// (the job ends).
bool leg3_end_of_energy(Leg3State& s);

} // namespace jobs
