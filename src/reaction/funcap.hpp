// Coupled equations of motion of the capture search: the relative motion of
// the two nuclei in the reaction plane coupled to the quadrupole and octupole
// surface vibrations of both, with friction, integrated in the orbit
// parameter w of the Rutherford orbit (r = a(eps cosh w + 1),
// t = (a/hbar v)(eps sinh w + w)), so that dt/dw = r/(hbar v).
//
// Units: fm, MeV, hbar; time in hbar/MeV (an energy times a time is a phase);
// radial momenta are wave numbers [1/fm].  K = hb2amu/redmas [MeV fm^2].
//
// State vector y (1-based slot numbers below; the right-hand side receives
// 0-based arrays, slot k at y[k-1]); nmo = number of kinds of mode treated
// (1 or 2), neq = 64 nmo + 16 equations:
//    1..5   t, r, k_r, phi, l of the coupled trajectory
//    6..10  the same of the uncoupled reference trajectory
//   11, 12  angular momentum taken by friction into projectile, target
//   13, 14  energy dissipated by friction in projectile, target
//   15, 16  rotation angles of projectile and target
//   then per block b = (i - 1) nmo + (n - nmin) (i nucleus, n kind):
//     14 mode slots at o = 16 + 14 b: q20 p20 q22c p22c q22s p22s
//                                     q31c p31c q31s p31s q33c p33c q33s p33s
//     4 rate slots at neq1 + 4 b, neq1 = 28 nmo + 17: dissipated angular
//       momentum of the quadrupole, the octupole, dissipated energy of the
//       quadrupole, the octupole
//     14 amplitude slots at neq2 + 14 b, neq2 = 36 nmo + 16: cosine and sine
//       integrals of the first-order amplitudes of mu = +2, 0, -2, +3, +1,
//       -1, -3
//
// `captureloc` carries every input and output of the right-hand side that is
// not in the state vector.  It is private to the capture search and its
// right-hand side; tests read and set it through `captureloc()`.
#pragma once

#include "model/records.hpp"
#include "reaction/modearrays.hpp"
#include "runtime/fixed.hpp"

namespace reaction {

// Amplitudes of the magnetic components c = 1..4 of each mode (i, lambda,
// kind) are held in ComponentArray: lambda 2: mu = +2, 0, -2 (c = 4 unused);
// lambda 3: mu = +3, +1, -1, -3.

// A mode whose mass parameter (or, for the amplitude scale, stiffness) is at
// or above this is absent.
inline constexpr double mode_absent = 50000.0;
// Largest state vector of the capture search (the callers' arrays).
inline constexpr int capture_state_size = 200;

// Number of equations for nmo kinds of mode; while no first-order amplitudes
// are wanted (`ifinal` and `iin` 0) only the first ones, up to the amplitude
// slots, form the system.
constexpr int capture_neq(int nmo) { return 64 * nmo + 16; }
constexpr int capture_neq_without_amplitudes(int nmo) { return 36 * nmo + 16; }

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

// funcap: the derivatives dy/dw of the coupled system at state y (neq entries
// by `nmin`, `nmax` of `captureloc`), into f; while no first-order amplitudes
// are wanted y and f hold only the system without the amplitude slots
// (capture_neq_without_amplitudes), whose derivatives would all be 0.  Also
// follows the smallest distance and surface distance and, on the final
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
// The mode (i, lambda) of the block whose mode slots start after 1-based slot o.
ModeState mode_state(const double* y, int o, int i, int lambda, int n);

// Calls fn(i, lambda, n, b, state) for every mode of the state y treated by
// the search (`nmin` .. `nmax` of `captureloc`), b the block (i - 1) nmo +
// (n - nmin), in the order of the blocks: nucleus, kind, multipolarity.
template <class Fn>
void for_each_mode(const double* y, Fn&& fn)
{
    const Captureloc& loc = captureloc();
    const int nmo = loc.nmax - loc.nmin + 1;
    for (int i = 1; i <= 2; ++i) {
        for (int n = loc.nmin; n <= loc.nmax; ++n) {
            const int b = (i - 1) * nmo + (n - loc.nmin);
            for (int lambda = 2; lambda <= 3; ++lambda) fn(i, lambda, n, b, mode_state(y, 16 + 14 * b, i, lambda, n));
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
