// Two-body kinematics of the scattered fragments: the laboratory angle of a
// c.m. scattering angle with the factor dOmega_cm/dOmega_lab that turns a
// c.m. cross section per steradian into the laboratory one, the velocity
// ratio tau of an exit channel, and the c.m. cross section of reaction
// products deflected by an orbit with delayed losses.
//
// Laboratory conversion: with tau the ratio of the c.m. velocity to the
// fragment's velocity in the c.m. system (A_a/A_A for elastic scattering),
//   tan theta_lab = sin theta/(tau + cos theta),
//   dOmega_cm/dOmega_lab = (sin theta/sin theta_lab)^2/|cos(theta - theta_lab)|
//                        = (1 + tau^2 + 2 tau cos theta)^(3/2)/|1 + tau cos theta|,
// which tends to (1 + tau)^2 forwards and (1 - tau)^2 backwards.  For
// tau > 1 the laboratory angle has a maximum, asin(1/tau), where the factor
// diverges.
//
// References:
//   H. Goldstein, Classical Mechanics, 2nd ed. (Addison-Wesley, 1980),
//     sec. 3.11 (transformation to the laboratory system).
//   R. A. Broglia and A. Winther, Heavy Ion Reactions (Benjamin, 1981),
//     ch. III (classical cross section).
#pragma once

namespace physics {

// Laboratory angle of a c.m. angle and the factor dOmega_cm/dOmega_lab.
struct LabConversion {
    double theta_lab {0.0}; // laboratory angle [rad], 0..pi
    double jacobian {0.0};  // dOmega_cm/dOmega_lab
};

// lab_conversion: the laboratory angle atan(sin theta/(tau + cos theta))
// (plus pi when negative) and the factor of the c.m. angle theta [rad] for
// the velocity ratio tau.  Where |sin theta| < acc the factor is its limit,
// (1 + tau)^2 forwards (cos theta > 0) and (1 - tau)^2 backwards; at the
// divergence of tau > 1 (|cos(theta - theta_lab)| below 1e-300) and for a
// result that is not finite the factor is 0, so that no infinity or NaN
// reaches a sum.
LabConversion lab_conversion(double theta, double tau, double acc);

// Velocity ratio tau of an exit channel: E = `ecm` [MeV], the energy change
// de [MeV] (negative for a loss), the mass numbers aa, aaa of projectile and
// target and the mass drift da to the projectile-like fragment:
//   tau = sqrt(E/(E + de) (aa/aaa) (aa + da)/(aaa - da)).
// For elastic scattering (de = da = 0) this is aa/aaa.  The exit channel
// must be open (E + de > 0, aa + da > 0, aaa - da > 0).
double velocity_ratio(double ecm, double de, double aa, double aaa, double da);

// cm_conversion: the factor that turns the classical elastic cross section
// per steradian of a trajectory (elastic angle theta_el [rad], deflection
// derivative dthetadrho [1/fm]) into the c.m. cross section of its reaction
// products deflected to theta = pi - ph by the orbit with delayed losses,
// dph = dPhi/drho [1/fm]:
//   |sin(theta_el) dthetadrho/(sin(theta) dph)|,
// the ratio of the two Jacobians d(cos theta)/d(rho^2), in absolute value:
// a cross section counts the flux through the solid angle whichever way
// the deflection turns, also where a reaction orbit's deflection turns
// while the elastic one does not.  Without the sine ratio, |dthetadrho/dph|,
// when sin(theta_el) <= acc or |sin theta| < acc (a forward elastic or a
// backward reaction angle, where the ratio of two vanishing sines is not
// resolved).
double cm_conversion(double theta_el, double dthetadrho, double theta, double dph, double acc);

} // namespace physics
