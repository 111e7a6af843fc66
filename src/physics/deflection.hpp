// Deflection function of classical trajectories.
//
// The scattering angle is theta = pi - Phi, Phi the angle swept by the radius
// vector between the asymptotes:
//   Phi = 2 int_rturn^inf (rho/r^2) / sqrt(1 - U_eff(l, r)/E) dr,  rho = l/k,
// k = sqrt(2E/c) the wave number.  The integrand is singular at the turning
// point rturn, so the integral runs along a path in the complex r plane
// around it (integrated with `d02bbf`), and the Coulomb tail beyond the
// path's ends is added in closed form:
//   T(r) = asin((rho^2/(a r) + 1)/eps) - asin(1/eps),
// a = Z_a Z_A e^2/(2E), eps = sqrt(1 + (l/eta)^2), eta the Sommerfeld
// parameter.  A distant collision (|U_N(rturn)| below the accuracy times E)
// is a Rutherford orbit, theta = 2 asin(1/eps).
//
// The tolerance of the integrations is acc = accur/100.  The right-hand
// sides read the current trajectory from `rec.scatangleloc` and stop the
// program after a message line when the potential refuses a point.
//
// References:
//   R. A. Broglia and A. Winther, Heavy Ion Reactions (Benjamin, 1981),
//     ch. III (classical deflection function, rainbow and orbiting).
//   H. Goldstein, Classical Mechanics, 2nd ed. (Addison-Wesley, 1980),
//     sec. 3.10 (Rutherford orbit).
#pragma once

#include "numlib/ifail.hpp"

namespace physics {

// Statuses of the deflection routines on return.
enum ScatangleStatus : int {
    scatangle_normal = 0,
    scatangle_error = 1,
    scatangle_inside = 2, // normal, but the turning point lies inside R
};

// Status on entry of scatangle_s that asks for the turning point in `aux`
// (and runs `constant_s` first); 1 (`constants_current`) keeps the constants,
// any other value runs `constant_s`; both return the Rutherford angle in aux.
inline constexpr int scatangle_want_rturn = 2;

// scatangle_s: scattering angle theta [rad] and dphi = dPhi/drho [1/fm] of
// angular momentum l [hbar] (a negative l is taken as 0 after a warning);
// aux is the turning point [fm] or the Rutherford angle [rad] (see
// `scatangle_want_rturn`).  Status out: ScatangleStatus.
void scatangle_s(double l, double& aux, double& theta, double& dphi, int& status);

// scatangleder_s: Phi [rad] and its first three derivatives with respect to
// l.  Status in: the potential convention (1 constants current); status out:
// ScatangleStatus.  ifail is the failure mode of the two integrations
// (numlib/ifail.hpp): hard by default (a failure ends the program); in a soft
// mode a failed integration returns status 1 with the outputs unchanged.
void scatangleder_s(double l, double& phi, double& dphi1, double& dphi2, double& dphi3, int& status,
                    int ifail = nag::hard);

// Right-hand sides of the angle integrations (independent variable, solution,
// derivatives), on 0-based arrays:
// d2phidw: Re and Im of Phi and dPhi/drho along the contour of scatangle_s;
void d2phidw(double w, const double* y, double* f);
// dnphidw2: Phi and its first three rho-derivatives (Re, Im pairs, Im 0)
// along the real outer path of scatangleder_s;
void dnphidw2(double w, const double* y, double* f);
// dnphidang: the same along the circle around the turning point.
void dnphidang(double ang, const double* y, double* f);

// f_out, f_out4: output hooks for the trajectory integrations.  They move the
// next requested output point 100 units further on, so that the integrator
// runs from start to end without intermediate output.  f_out serves the
// deflection angles and the coupled trajectories; f_out4, the same, the
// angle with delayed energy loss.
inline void f_out(double& xsol) { xsol += 100.0; }
inline void f_out4(double& xsol) { xsol += 100.0; }

// ---- Inversion of the deflection function and channel averages -------------

// Statuses of rhoftheta_s: the classical branches that reach the angle.
enum RhothetaStatus : int {
    rhotheta_two = 0,         // one rainbow above theta: middle and Coulomb branches
    rhotheta_error = 1,       // a search failed
    rhotheta_coulomb = 2,     // no rainbow: Coulomb branch only
    rhotheta_three = 3,       // theta between nuclear and Coulomb rainbow: all three
    rhotheta_beyond = 4,      // theta beyond the one rainbow: no branch (outputs 0)
    rhotheta_below_nuc = 5,   // theta below the nuclear rainbow: Coulomb branch
    rhotheta_above_coul = 6,  // theta above the Coulomb rainbow: inner branch
};

// tofrho: root function of the angle inversion at impact parameter rho [fm]:
// f = theta(rho k) - theta_target, df = dtheta/drho, for the target and k
// of the current rhoftheta_s call.  Status out 0, or 1 after a message.
void tofrho(double rho, double& f, double& df, int& status);

// rhoftheta_s: turning points r [fm] and angular momenta l [hbar] of the
// Coulomb (outer), middle and inner branches that reach the angle theta
// [rad]; the branches not found are 0.  Status out: RhothetaStatus.
void rhoftheta_s(double theta, double& rC, double& rM, double& rI, double& lC, double& lM, double& lI,
                 int& status);

// zero: the step of `zero_s` (physics/interpolate.hpp) with its own
// give-up message.
void zero(double f, double df, double& xneg, double& xpos, double& x, int& n, int nmax, double eps, int& status);

// scatangleav_s: mean angle theta and dphi of the entrance channel (l1;
// theta1, dphi1 computed first when |theta1| < 1e-20) and the exit channel
// after the transfer of dA nucleons, dZ charges, energy change dE [MeV] and
// l change dl; rturn2 the exit-channel turning point.  Restores the energy
// and the partners.  Status out: ScatangleStatus.
void scatangleav_s(double l1, double& theta1, double& dphi1, double dA, double dZ, double dE, double dl,
                   double& theta, double& dphi, double& rturn2, int& status);

// scatangleaver_s: the same at a fixed distance of closest approach r [fm]
// with dN neutrons and dZ protons transferred; dl = l1 - l2.  Status out 0,
// 1 error, 2 r below the exit-channel barrier (half the entrance values).
void scatangleaver_s(double r, double dN, double dZ, double dE, double& theta, double& dphi, double& dl,
                     int& status);

} // namespace physics
