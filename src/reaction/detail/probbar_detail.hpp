// Internals of probbar_s shared by its two source files: the selection of
// the states treated as Poisson distributions and the Poisson sum on the
// barrier grid.
#pragma once

#include <array>

#include "model/records.hpp"
#include "reaction/probbar.hpp"

namespace reaction::detail {

// Magnetic quantum number that marks a whole mode in a slot.
inline constexpr int whole_mode = 99;
// Poisson mean of an empty slot: it contributes n = 0 only.
inline constexpr double empty_mean = 1e-8;

// One state treated explicitly: a mode (or one magnetic component of it)
// whose phonon number is Poisson distributed, each phonon shifting the
// barrier by eben.
struct ProbbarSlot {
    int iselect {0};          // nucleus (1 projectile, 2 target)
    int lamselect {0};        // multipolarity
    int nselect {0};          // kind (1 low-lying, 2 giant)
    int mselect {0};          // magnetic quantum number, whole_mode for a whole mode
    double alfn {empty_mean}; // Poisson mean
    double eben {0.0};        // energy per phonon [MeV]
    double ecomp {0.0};       // shift -alfn eben that keeps the mean at 0 [MeV]
    double wid2sp {0.0};      // variance per phonon of a whole mode [MeV^2]
};

// Outcome of the selection passes.
struct ProbbarSelection {
    std::array<ProbbarSlot, probbar_slots> slot {}; // slot k at index k - 1
    int lowest {probbar_slots + 1}; // lowest filled slot of the last pass (slots fill from 10 down)
    double w {0.0};                 // remaining Gaussian variance [MeV^2]
    bool whole_modes {false};       // the last pass selected whole modes
    bool raised {false};            // thresholds raised: more candidates than slots
    bool slot10_filled {false};     // slot 10 was filled in some pass
    double esmin {0.4};             // final energy threshold [MeV]
    double probmin {0.001};         // final probability threshold
};

// Kinds of collective modes in use by the inelastic option (kind 1
// low-lying, 2 giant): none, one or the other.
struct KindsInUse {
    int first {1};
    int last {0}; // empty when last < first
};
KindsInUse probbar_kinds(int inel);

// Selection passes of the states for explicit treatment; w0 = widc^2.
ProbbarSelection select_states(KindsInUse kinds, double phid, const ComponentArray& et2, double w0);

// Poisson sum of the selected slots, each term a Gaussian of width
// sqrt(w) (plus the phonon variances of whole modes) folded onto the grid
// of `pb` (bshift set, bdens zero on entry).  Adds the Poisson weights of
// all terms to `total` and counts the folded terms.  Returns false after
// the error line of a Poisson index reaching its limit.
bool poisson_fold(const ProbbarSelection& sel, double w, double acc, model::Probbar& pb, double& total, long& terms);

} // namespace reaction::detail
