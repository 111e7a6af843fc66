// Job type 1: total cross sections, summed over neutron and proton numbers
// and integrated over excitation energy and transferred angular momentum.
//
// `leg1_s` is the job-type routine of job type 1 (jobs/common/legs.hpp): the
// stepping loop calls it once per trajectory.  At the first trajectory of
// the first energy of a run it asks for an energy resolution with a cut-off
// in kinetic-energy loss, a minimum scattering angle, printout names and
// tables; at the first trajectory of every energy it starts the sums, takes
// the minimum angle from the energy's rainbow and announces the tables; at every trajectory it forms the trajectory's
// quantities (elastic probability seen with the resolution, elastic and
// reaction cross sections per solid angle, the mean scattering angle of the
// reaction products with delayed losses and its laboratory value, capture
// cross section per unit l, a yrast estimate), prints the chosen ones, adds
// a row to each chosen table and weighs the trajectory; and it ends the
// energy when the trajectory is elastic within the accuracy or, with a
// resolution, when the elastic angle has fallen below the minimum angle on
// a branch where it grows with the impact parameter.  The end of an energy
// prints the reaction, capture and total cross sections and adds one record
// to the excitation-function summary file (unit 12).
//
// With a resolution, the elastic probability of a trajectory is 1 minus the
// probability that the measured kinetic-energy loss exceeds the cut-off
// (treslim.hpp), and a second reaction sum `crossres` collects the reaction
// cross section seen with that resolution and cut-off.
#pragma once

#include <array>
#include <iterator>
#include <optional>

#include "dialogue/conventions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/trajweight.hpp"
#include "runtime/fixed.hpp"

namespace jobs {

// ---- printout names -----------------------------------------------------------

// The quantities a user may name for the printout and the tables, in the
// order of the menu.
enum class Leg1Quantity {
    thet, pelas, ww, sigdrut, ppcapt, dsigcap, yrast, preac, thetav, sigreac,
    drift, wida, eav, eavin, tav, wide, avma, avm, pinelas, changer,
};
inline constexpr int n_leg1_quantities = static_cast<int>(Leg1Quantity::changer) + 1;

// One row per quantity, in the order of the enumeration: its keyword, as
// the user names it, and its line of the menu after the keyword.
struct Leg1QuantityRow {
    Leg1Quantity quantity;
    const char* keyword;
    const char* meaning;
};
inline constexpr Leg1QuantityRow leg1_quantity_rows[] = {
    {Leg1Quantity::thet, "thet", "(elastic scattering angle)"},
    {Leg1Quantity::pelas, "pelas", "(elastic probability)"},
    {Leg1Quantity::ww, "ww", "(absorptive potential)"},
    {Leg1Quantity::sigdrut, "sigdrut", "(elastic divided by Rutherford)"},
    {Leg1Quantity::ppcapt, "ppcapt", "(capture probability)"},
    {Leg1Quantity::dsigcap, "dsigcap", "(l-distribution of capture)"},
    {Leg1Quantity::yrast, "yrast", "(approximate yrast-line for compound nucleus)"},
    {Leg1Quantity::preac, "preac", "(reaction probability)"},
    {Leg1Quantity::thetav, "thetav", "(average scattering angle for reactions)"},
    {Leg1Quantity::sigreac, "sigreac", "(reaction cross section)"},
    {Leg1Quantity::drift, "drift", "(mass and charge drift)"},
    {Leg1Quantity::wida, "wida", "(mass and charge spread)"},
    {Leg1Quantity::eav, "eav", "(mean excitation energy of recoil and ejectile)"},
    {Leg1Quantity::eavin, "eavin", "(inelastic excitation energy of recoil and ejectile)"},
    {Leg1Quantity::tav, "tav", "(mean total kinetic energy)"},
    {Leg1Quantity::wide, "wide", "(fluctuation in excitation energy)"},
    {Leg1Quantity::avma, "avma", "(mean angular momentum of ejectile and recoil)"},
    {Leg1Quantity::avm, "avm", "(mean total angular momentum loss)."},
    {Leg1Quantity::pinelas, "pinelas", "(inelastic \"probabilities\")."},
    {Leg1Quantity::changer, "changer", "(mean change in distance of closest approach)"},
};

// Every quantity has its row, at the index of its value.
constexpr bool leg1_rows_in_order()
{
    for (int k = 0; k < n_leg1_quantities; ++k)
        if (leg1_quantity_rows[k].quantity != static_cast<Leg1Quantity>(k)) return false;
    return true;
}
static_assert(std::size(leg1_quantity_rows) == n_leg1_quantities, "one row per quantity of job type 1");
static_assert(leg1_rows_in_order(), "the rows of job type 1's quantities in the order of the enumeration");

// Most printout names of a run.
inline constexpr int max_leg1_names = 10;

using Leg1Name = rt::FText<8>;

// The keyword of a quantity ("thet", "pelas", ...).
constexpr const char* keyword(Leg1Quantity q) { return leg1_quantity_rows[static_cast<int>(q)].keyword; }

// The quantity a name stands for: the keyword followed by blanks (eight
// characters, case kept); none for any other name ("no" included).
std::optional<Leg1Quantity> leg1_quantity(const Leg1Name& name);

// ---- kept state -----------------------------------------------------------------

// The answers of the run's dialogue, kept for all its energies.
struct Leg1Answers {
    double tres {0.0};     // energy resolution, FWHM [MeV]; below the accuracy: none
    double telim {0.0};    // cut-off in kinetic-energy loss [MeV]
    double scatminn {0.0}; // minimum scattering angle as entered (0 or less: from the rainbow angle) [degree]
    double scatmin {0.0};  // minimum elastic angle of the finish rule at this energy [degree]
    std::array<Leg1Name, max_leg1_names> outleg1 {}; // chosen printout names
    int leg1out {0};       // number of chosen names, 0 .. 10
    int ntab {0};          // 1: a table of every chosen name, 0: none
};

// The quantities of the current trajectory; the angle quantities keep the
// previous trajectory's values when its delayed-loss angle is not found.
struct Leg1Trajectory {
    double pelas {0.0};       // elastic probability used: pel, or 1 - prelim with a resolution
    double prelim {0.0};      // probability of a kinetic-energy loss above the cut-off
    double wweff {0.0};       // effective absorptive potential with the resolution [MeV]
    double widea0 {0.0};      // width of the ejectile excitation energy without its unexcited events [MeV]
    double wideaa0 {0.0};     // the same of the recoil [MeV]
    double drifta0 {0.0};     // mass drift without elastic events [nucleons]
    double driftz0 {0.0};     // charge drift without elastic events [protons]
    double tavs0 {0.0};       // mean kinetic-energy loss without elastic events [MeV]
    double preac {0.0};       // reaction probability, 1 - pelas
    double sigdrut {0.0};     // elastic cross section over Rutherford, with pelas
    double sigreac {0.0};     // reaction cross section per steradian at the elastic angle [mb/sr]
    double dsigreac {0.0};    // reaction cross section per steradian at the mean reaction angle [mb/sr]
    double dsigreaclab {0.0}; // the same in the laboratory [mb/sr]
    double thetav {0.0};      // mean scattering angle of the reaction products, c.m. [rad]
    double thetavdg {0.0};    // the same [degree]
    double thetrlab {0.0};    // laboratory angle of the ejectile [rad]
    double thetrlabdg {0.0};  // the same [degree]
    double taua {0.0};        // velocity ratio of the laboratory conversion of the ejectile
    double dsigcapt {0.0};    // capture cross section per unit l [mb]
    double yrast {0.0};       // yrast energy of the compound nucleus at l [MeV]
    double ppel {0.0};        // elastic probability of the emerging trajectory, (1 - ppcapt) pelas
    double ppra {0.0};        // reaction probability of the emerging trajectory, (1 - ppcapt) preac
    double delecm {0.0};      // energy change of the exit channel, -tavs0 [MeV]
    double dell {0.0};        // angular-momentum change of the exit channel, -avm0 [hbar]
    double ph {0.0};          // angle swept by the orbit with delayed losses [rad]
    double dph {0.0};         // its derivative by the impact parameter [1/fm]
    double rtex {0.0};        // outer turning point of the exit channel [fm]
    double changer {0.0};     // change of the distance of closest approach the orbit with delayed losses sees, rtex - r [fm]
};

// What the current energy has cost so far.
struct Leg1Counts {
    int trajectories {0}; // trajectories weighed
    int orbits {0};       // orbits with delayed losses integrated (scatangleavx_s)
    int resolutions {0};  // loss probabilities above the cut-off inverted (treslim_s)
};

// All that job type 1 keeps between its calls, reset by the job reset.
struct Leg1State {
    Leg1Answers answers;
    Leg1Trajectory traj;
    double crossres {0.0};          // reaction sum of the energy with the resolution and cut-off [mb]
    dialogue::OwnCount unreadable;  // unreadable numeric answers in a row in the dialogue (`icheck`)
    RunDialogue run;                // the run's dialogue given up
    Trajweight weight;              // the weight of the trajectory and its kept state
    Leg1Counts counts;              // of the current energy
};

Leg1State& leg1_state();

// ---- the routine ----------------------------------------------------------------

// leg1_s: the job-type routine of job type 1 (protocol of
// jobs/common/legs.hpp).  Returns leg_next, leg_energy_done (totals
// printed), or leg_fatal when the resolution integral or the weight failed.
// A dialogue given up after the sixth unreadable number in a row ends the
// energy; the later energies of the run go on with the answers in force
// (AfterGivenUp::answers_in_force).
void leg1_s(int nestep, int& status);

// Parts of leg1_s, in their order (exposed for tests).

// The dialogue of the run: answered, or given up at the sixth unreadable
// number in a row.
DialogueOutcome leg1_dialogue();

// At the first trajectory of every energy: the sums start (`sig_reac` 0,
// `sigcapt` at the full-capture cross section), the minimum angle is taken
// from the energy's own rainbow angle (minimum_angle_from_rainbow), and the
// chosen tables are claimed (a table another job type left open starts
// afresh) and announced.
void leg1_start_of_energy();
// The trajectory's quantities, all that the printout and the tables show;
// false when the resolution integral failed.
bool leg1_quantities();
// Part of them: the mean scattering angle of the reaction products with
// delayed losses and its cross sections (c.m. and laboratory).  Where the
// exit channel is closed or its orbit is not found, one line on the
// terminal and the angle quantities of the previous trajectory stay.
void leg1_delayed_loss_angle();
// The angle quantities of the reaction products deflected to pi - ph by the
// orbit with delayed losses (ph [rad], dph = dPhi/drho [1/fm], rtex the
// exit channel's turning point [fm]), with `sigreac`, `delecm` and
// `drifta0` of the trajectory already formed.
void leg1_reaction_angle(double ph, double dph, double rtex);
// The heading line and the printout passes of the chosen names.
void leg1_printout();
// The announcement of each chosen table.
void leg1_announce_tables();
// One row in each chosen table, after its header at the first trajectory of
// an energy.
void leg1_table_rows();
// The totals of the energy, its summary record, and the tables closed.
void leg1_totals();

// The estimate of the yrast line of the compound nucleus, 34.7 l^2/A^(5/3)
// MeV with A = A_a + A_A, and the shift of the line printed beside it.
double yrast_energy(double l);
inline constexpr double leg1_yrast_offset = 8.0; // [MeV]

} // namespace jobs
