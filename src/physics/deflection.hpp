// Deflection function of classical trajectories.
//
// The scattering angle is theta = pi - Phi, Phi the angle swept by the radius
// vector between the asymptotes:
//   Phi = 2 int_rturn^inf (rho/r^2) / sqrt(1 - U_eff(l, r)/E) dr,  rho = l/k.
#pragma once

namespace physics {

// f_out, f_out4: output hooks for the trajectory integrations.  They move the
// next requested output point 100 units further on, so that the integrator
// runs from start to end without intermediate output.  f_out serves the
// deflection angles and the coupled trajectories; f_out4, the same, the
// angle with delayed energy loss.
inline void f_out(double& xsol) { xsol += 100.0; }
inline void f_out4(double& xsol) { xsol += 100.0; }

} // namespace physics
