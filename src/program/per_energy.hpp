// The computations of one energy of a run: reduction factor, barrier,
// grazing quantities and energy regime, rainbow angles, the fused system,
// the capture point with its barrier and the barrier distribution; at the
// first energy of a run also the questions that hold for the whole run
// (barrier table, printout names, job type).  Then the loop over the
// energies of a run.
#pragma once

#include <optional>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "program/velmora.hpp"

namespace program {

// The outer turning point of angular momentum l [fm] with the radius shift
// in use; `status` on entry follows the potential convention (the default
// takes the potential constants as current).  Ends the job on failure.
double outer_turning_point(double l, int status = physics::constants_current);
// The same, or nothing where turnp_s fails (after its own line).
std::optional<double> outer_turning_point_if_any(double l, int status = physics::constants_current);

// The angular momentum whose outer turning point is r [hbar]; `status` on
// entry as for outer_turning_point.  Ends the job on failure.
double l_of_r(double r, int status = physics::constants_current);

// Energy regimes kept in `leg.ireg`.
enum EnergyRegime : int {
    regime_normal = 1,         // grazing angular momentum and radius found
    regime_below_barrier = 2,  // E_cm below the s-wave barrier
    regime_above_critical = 3, // E_cm above the critical energy: no orbiting
    regime_no_barrier = 4,     // no s-wave barrier, E_cm above the potential at R
    regime_at_potential = 5,   // no s-wave barrier, E_cm not above the potential at R
};

// Capture modes kept in `probc.icapm` (model/records.hpp).
using model::CaptureMode;
using model::capture_at_l0;
using model::capture_at_lcapt;

// Where the sequence of one energy goes on.
enum class EnergyExit {
    job_type,         // the job type of the run takes over
    opening_question, // the energy label cannot be formed: back to the opening question
    incomplete,       // a quantity of the energy cannot be found: the energy ends with what it has
};

// The per-energy sequence for the energy in `ecm`, `elab` and `epslab`
// (entered or stepped).  Fatal conditions and a negative job type leave
// through EndJob.
EnergyExit energy_sequence();

// The energy regime of lgraz_s's status, with its lines, grazing values and
// the turning point of central collisions (exposed for tests).
void grazing_and_regime();

// The energies of a run, from the one just entered, through the job type
// and the energy changes or steps, to the end of the run.
RunOutcome energies();

// Where the time of the energies of a job goes (for the benchmarks).
struct EnergyProfile {
    double capture {0.0}; // wall-clock time in the capture searches [s]
    double capture_cpu {0.0}; // processor time in the capture searches [s]
    double probbar {0.0}; // wall-clock time in the barrier distributions [s]
    int energies {0};     // energies computed
};
EnergyProfile& energy_profile();

} // namespace program
