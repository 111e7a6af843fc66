// Rainbow angles: extrema of the deflection function at the current energy.
//
// A rainbow is an angular momentum where dPhi/dl = 0, Phi = pi - theta the
// swept angle.  Between the s-wave barrier and the critical energy there is
// one (Coulomb) rainbow just outside the grazing radius; above the critical
// energy, or without barrier, a nuclear rainbow at small l (a maximum of Phi,
// most negative theta) and a Coulomb rainbow at larger l (a minimum of Phi),
// or only the Coulomb one; below the barrier none.  Every search is a
// Newton-bisection (`zero_s`) on the l-derivatives of Phi from
// `scatangleder_s`, with tolerance accur times l; the bracket for an
// inflection point may come from a sign-change search (`c05avf`).  A
// Coulomb rainbow is a minimum of Phi where |dPhi/drho| is at most 10 accur;
// where the Newton-bisection ends elsewhere, Brent's bracketing search
// (`c05adf`) finds the zero of dPhi/dl, and only where that finds none
// either does the energy keep the point, with a line saying so.
//
// References:
//   R. A. Broglia and A. Winther, Heavy Ion Reactions (Benjamin, 1981),
//     ch. III (rainbow and orbiting in heavy-ion scattering).
//   R. P. Brent, Algorithms for Minimization without Derivatives
//     (Prentice-Hall, 1973), ch. 4 (the bracketing zero search).
#pragma once

namespace physics {

// Statuses of rainbow_s.
enum RainbowStatus : int {
    rainbow_one = 0,     // normal regime: one rainbow (thC, lC; thN = 0)
    rainbow_error = 1,
    rainbow_none = 2,    // no rainbow (nothing written)
    rainbow_both = 3,    // nuclear (thN, lN) and Coulomb (thC, lC) rainbows
    rainbow_coulomb = 4, // Coulomb rainbow only (thC, lC)
};

// rainbow_s: rainbow angles thC, thN [rad] and their angular momenta lC, lN
// [hbar] at E = ecm, with the accuracy accur of `vdr` as passed.  Status in:
// the potential convention (1 constants current); status out: RainbowStatus.
void rainbow_s(double& thC, double& thN, double& lC, double& lN, int& status);

} // namespace physics
