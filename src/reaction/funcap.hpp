// Coupled equations of motion of the capture search: the relative motion of
// the two nuclei in the reaction plane coupled to the quadrupole and octupole
// surface vibrations of both, with friction, integrated in the orbit
// parameter w of the Rutherford orbit (r = a(eps cosh w + 1),
// t = (a/hbar v)(eps sinh w + w)), so that dt/dw = r/(hbar v).
//
// Units: fm, MeV, hbar; time in hbar/MeV (an energy times a time is a phase);
// radial momenta are wave numbers [1/fm].  K = hb2amu/redmas [MeV fm^2].
//
// The state vector's layout: capture_state.hpp.
//
// `captureloc` carries every input and output of the right-hand side that is
// not in the state vector.  It is private to the capture search and its
// right-hand side; tests read and set it through `captureloc()`.
#pragma once

#include "model/records.hpp"
#include "reaction/capture_state.hpp"
#include "reaction/modearrays.hpp"
#include "runtime/fixed.hpp"

namespace reaction {

// Amplitudes of the magnetic components c = 1..4 of each mode (i, lambda,
// kind) are held in ComponentArray: lambda 2: mu = +2, 0, -2 (c = 4 unused);
// lambda 3: mu = +3, +1, -1, -3.

// A mode whose mass parameter (or, for the amplitude scale, stiffness) is at
// or above this is absent.
inline constexpr double mode_absent = 50000.0;

struct Captureloc {
    double y20 {0.0};      // Y_20(pi/2, 0)
    double y22 {0.0};      // Y_22(pi/2, 0)
    double y31 {0.0};      // Y_31(pi/2, 0)
    double y33 {0.0};      // Y_33(pi/2, 0)
    double redmas {0.0};   // reduced mass number A_a A_A/(A_a + A_A)
    double hbarv {0.0};    // hbar times the asymptotic velocity of the trajectory [MeV fm]
    double al {0.0};       // orbital angular momentum of the current trajectory [hbar]
    double rca {0.0};      // Coulomb radius of the projectile (0: point charge) [fm]
    double rcaa {0.0};     // Coulomb radius of the target [fm]
    double gamma {0.0};    // damping option: friction proportional to the vibrational energy
    double sdamp {0.0};    // damping option: constant friction coefficient
    double dampf {0.0};    // damping option: fraction of critical damping
    double anharm {0.0};   // anharmonicity of the vibrations
    double rigmoma {0.0};  // rigid moment of inertia of the projectile [hbar^2/MeV]
    double rigmomaa {0.0}; // rigid moment of inertia of the target [hbar^2/MeV]
    double spinsw {0.0};   // spin switch: scales the rotation of the nuclei (0: conservation checked)
    double sgna {0.0};     // sign of odd multipoles seen from the projectile (-1)
    double sgnaa {0.0};    // sign of odd multipoles seen from the target (+1)
    double rmin {0.0};     // smallest distance of the coupled trajectory so far [fm]
    double smin {0.0};     // smallest surface distance of the coupled trajectory so far [fm]
    model::ModeArray ampsc {};   // amplitude scale sqrt(e23/(2 c23)) of each mode
    ComponentArray qvib {};  // first component of the amplitudes at the closest approach
    ComponentArray pvib {};  // second component of the same
    CouplingArray rdur {};       // coupling strength ucc - R dU_N/ds at the closest approach [MeV]
    double phid {0.0};           // angular velocity of the reference orbit there [MeV]
    int nmin {0};                // first kind of mode treated (1 low-lying, 2 giant)
    int nmax {0};                // last kind of mode treated
    int ipt {0};                 // nuclei whose modes move: 0 both, 1 projectile, 2 target
    int ifinal {0};              // 1 while the final trajectory of a search runs
    int iin {0};                 // 1 single trajectory, 0 search
    model::ModeArray gamlast {}; // friction coefficient of the last evaluation of each mode

    // The layout of the state for the kinds of mode treated.
    StateLayout layout() const { return {nmin, nmax}; }
    // Whether the trajectory records the first-order amplitudes (a single
    // trajectory, or the final one of a search): only then are their slots
    // part of the system.
    bool records_amplitudes() const { return ifinal != 0 || iin != 0; }
};

// The record of the capture search.
Captureloc& captureloc();
// Back to the state at process start (all zero, options included) with the
// standard search bounds: for tests (defined with the search).
void reset_captureloc();
// The damping and spin options that the first search of a run sets (damping
// proportional to the vibrational energy, a tenth of critical, harmonic
// vibrations, rotating nuclei).  They hold for every later call.
void set_capture_options();

// funcap: the derivatives dy/dw of the coupled system at state y (the
// layout of `captureloc`), into f; while the trajectory records no
// first-order amplitudes y and f hold only the system without their slots.
// Also follows the smallest distance and surface distance and, on the final
// trajectory of a search, takes the closest-approach snapshot.  Allocates
// nothing.
void funcap(double w, const double* y, double* f);

// Whether the nuclei at distance r [fm] (undeformed) lie beyond the reach of
// the nuclear potential, which the equations of motion take as exactly 0
// there: only the Coulomb couplings act on the modes.
bool beyond_nuclear_reach(double r);

// Energies and angular momentum of one mode from the state.
struct ModeState {
    double hpot {0.0};  // potential energy [MeV]
    double hkin {0.0};  // kinetic energy [MeV]
    double alvib {0.0}; // vibrational angular momentum [hbar]
};
// The mode (i, lambda, n) of a state from its block v.
ModeState mode_state(ModeBlock<const double> v, int i, int lambda, int n);

// Calls fn(i, lambda, n, b, state) for every mode of the state y treated by
// the search (`nmin` .. `nmax` of `captureloc`), b its block, in the order
// of the blocks: nucleus, kind, multipolarity.
template <class Fn>
void for_each_mode(const double* y, Fn&& fn)
{
    const Captureloc& loc = captureloc();
    const StateLayout layout = loc.layout();
    for (int i = 1; i <= 2; ++i) {
        for (int n = loc.nmin; n <= loc.nmax; ++n) {
            const int b = layout.block(i, n);
            for (int lambda = quadrupole; lambda <= octupole; ++lambda)
                fn(i, lambda, n, b, mode_state(layout.mode_block(y, b), i, lambda, n));
        }
    }
}

// The coupled potential at the state y: surface distance s [fm] and the
// potential energy U = Coulomb + nuclear + Coulomb couplings of the
// deformations [MeV].
struct CoupledPotential {
    double s {0.0};
    double u {0.0};
    double coulomb {0.0}; // its Coulomb part: the point Coulomb potential and the couplings [MeV]
};
CoupledPotential coupled_potential(const double* y);

} // namespace reaction
