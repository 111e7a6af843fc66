// The far incoming leg of a capture trajectory in closed form.
//
// A trajectory of the capture search starts at rest far out on the incoming
// branch of its Rutherford orbit (capture.hpp).  Until the nuclei come within
// the reach of the nuclear potential, which the equations of motion take as
// exactly 0 beyond it (funcap.hpp), only the Coulomb couplings act on the
// modes, and the state of the coupled system follows from the orbit alone:
//   - the reference trajectory is the Rutherford orbit itself;
//   - each mode component is a driven oscillator, D q'' + gamma q' + C q =
//     F(t), forced by its Coulomb coupling along that orbit, F ~ r^-3 (the
//     quadrupole) or r^-4 (the octupole) times cos or sin of m phi; started at
//     rest, its coordinate and momentum are Duhamel integrals of F with the
//     oscillator's response function.  This holds for modes of any frequency
//     against the rate at which the coupling changes: a fast mode comes out
//     following the coupling with the free vibration that the start at rest
//     excites, a slow one with the impulse the coupling has given it;
//   - the coupled orbit passes the same point at the same w, with the
//     angular momentum and the energy that the modes have taken up given back
//     by the conservation of both.
// Two things are left out, each changing the state by a fraction of second
// order in the couplings: the shift of the coupled orbit's position by the
// energy the modes take from it, and the friction of the low-lying modes,
// which the standard damping law makes proportional to their vibrational
// energy (the rotation of the nuclei that friction drives is of higher order
// still and stays 0).  Both are followed along the leg, and the leg ends
// before they would exceed a given tolerance: for the strongest Coulomb
// couplings (238U + 238U, whose soft 2+ states take up the most energy) at
// fine accuracies the integration then takes over farther out.
// The integrals are taken piece by piece (pieces of 0.2 in w), the smooth
// factor of each integrand replaced by its interpolating polynomial in time
// and its product with the mode's exponential integrated exactly, so that
// their cost does not grow with the number of vibrations a fast mode makes
// on the way: some hundred evaluations of the orbit at the finest
// accuracies, where the integrator would evaluate the equations of motion
// some thousands of times to follow the same vibrations.
//
// Holds for the damping laws of the capture search whose friction far out is
// linear in the mode's momentum with a constant coefficient (the giant
// resonances' widths, a constant or critical-fraction friction) or of the
// size of the vibrational energy (the standard law of the low-lying states);
// for contradictory options the leg is left to the integrator.
//
// References: the response of a driven damped oscillator, e.g. L. D. Landau
// and E. M. Lifshitz, Mechanics (3rd ed., 1976), sections 22 and 26;
// L. N. G. Filon, Proc. R. Soc. Edinburgh 49 (1928) 38, for the integrals.
#pragma once

#include "physics/coulomb_orbit.hpp"

namespace reaction {

// Whether the incoming leg between two points of the orbit can be carried in
// closed form under the damping options of the search in use.
bool coulomb_leg_holds();

// The state y of the capture search (capture_state.hpp, without the
// amplitude slots), started at rest at w0 on the Rutherford orbit (t, r,
// phi of the orbit there, radial wave number of its kinetic energy, every
// other slot 0), carried towards w1 (w0 < w1 < 0), where the undeformed
// nuclei still lie beyond the reach of the nuclear potential, in pieces of
// about 0.2 in w.  The leg ends
// at the last piece's end up to which what it leaves out stays within
// `tolerance`; returns the w where it ends (w0: the state is left as it
// was).  kk = hbar^2/(amu times the reduced mass number) [MeV fm^2].
double coulomb_leg(const physics::Coulomb& orbit, double kk, double w0, double w1, double tolerance, double* y);

} // namespace reaction
