// Scattering angle with delayed energy loss: the angle Phi swept by the
// classical orbit of l (the scattering angle is pi - Phi) and dPhi/drho, when
// the reaction changes the relative motion only after the turning point.
// Along the outgoing branch the energy, the angular momentum and the charges
// and masses of the fragments go over smoothly from their entrance values to
// those of the exit channel.
//
// The orbit integral
//   Phi = int rho_w/(r^2 sqrt(1 - U_w(r)/E_w)) |dr|
// runs on a path in the complex r plane, parametrised with a = 1/ainv the
// diffuseness of the nuclear potential:
//   incoming branch  r(w) = rturn + rad + a (cosh w - 1), w from -w_up to 0,
//                    entrance channel;
//   circle           r(x) = rturn + rad e^(ix), x from 0 to 2 pi, around the
//                    turning point (the branch point of the square root),
//                    the root continued along it;
//   outgoing branch  r(w) as above, w from 0 to w_end, the changes switched
//                    on around w0 in w (energy: 1 - erfc((w - w0)/delw)/2;
//                    l, masses, charges: the same centred at delw + w0/10 and
//                    twice as steep; steps where delw is below the accuracy).
// The Coulomb orbits of the entrance and of the exit channel supply the
// parts beyond both ends in closed form.  `w0` first moves smoothly towards
// the point halfway between the turning points of the two channels; where
// the outgoing branch meets a negative radial kinetic energy the switching
// point moves further out, pass by pass (at most 11 passes).  Of passes 1 to
// 10 only whether they meet it counts: each is given up as soon as that is
// certain.
//
// The right-hand sides read the trajectory from `rec.scatangleloc`; the
// potential constants are those of the entrance channel throughout.
//
// Before calling, test the exit channel (jobs/common/exit_channel.hpp).
//
// References:
//   R. A. Broglia and A. Winther, Heavy Ion Reactions (Benjamin, 1981),
//     ch. III (classical orbits, deflection function).
//   R. H. Merson (1957): Runge-Kutta-Merson integration (numlib/ode.hpp).
#pragma once

#include <array>

namespace jobs {

// Status of scatangleavx_s.
enum ScatangleavxStatus : int {
    scatangleavx_ok = 0,
    scatangleavx_failed = 1, // no turning point, or no Coulomb exit: outputs not set
};

// The path of the orbit integral and the integration of its passes (the
// default is the program's).
struct AvxPath {
    double circle_diffuseness {0.5}; // largest radius of the circle [diffuseness a]
    // A pass of 1 to 10 that certainly meets a zero of the radial kinetic
    // energy is given up at once (false: integrated until the integrator
    // gives up, the same decisions at far greater cost).
    bool give_up_failing_passes {true};
};

// scatangleavx_s: Phi [rad], dPhi/drho [1/fm] and the outer turning point
// of the exit channel rturn_exit [fm] of angular momentum l [hbar] with the
// exit-channel changes de [MeV] (negative for a loss), dl [hbar], da
// [nucleons] and dz [charges] gained by the projectile-like fragment.  w0
// (in/out) is the centre of the switching interval, moved on return; delw
// its width (callers hand over copies of `scatang`).  Messages go to the
// terminal.  On return `za`, `ecm` and the potential constants are those of
// the entrance channel.  Phases 1 and 2 fail hard (the program ends); the
// outgoing integration is silent.  Status out: ScatangleavxStatus.
void scatangleavx_s(double l, double& phi, double& dphidrho, double& rturn_exit, double de, double dl, double da,
                    double dz, double& w0, double delw, int& status, const AvxPath& path = {});

// The entrance channel's part of the orbits of one angular momentum, which
// every exit channel of that l shares: the turning point, the circle's
// radius, the path's ends and tolerance, and the state and working storage
// of the integration at the end of the circle.  A caller that asks for the
// angles of many exit channels at one l, with nothing in between that
// changes the entrance channel (energy, partners, potential, accuracy),
// hands one AvxEntrance to all of those calls: the first one works that
// part out, the others take it as it came out (the same numbers, the same
// message when it failed).  A fresh one, or one of another l or another
// path, works it out anew.
struct AvxEntrance {
    bool filled {false};
    bool ok {false};
    double l {0.0};
    double circle_diffuseness {0.0};
    double a {0.0}, big_l {0.0}, w_up {0.0}, tol {0.0}; // the path
    double rho {0.0}, rturn {0.0}, rad {0.0};           // of the orbit and the circle
    std::array<double, 4> circle_end {};                // the state after the circle
    std::array<double, 28> work {};                     // the integrator's storage then
};

void scatangleavx_s(double l, double& phi, double& dphidrho, double& rturn_exit, double de, double dl, double da,
                    double dz, double& w0, double delw, int& status, AvxEntrance& entrance,
                    const AvxPath& path = {});

// Right-hand sides of the three phases (independent variable, Re and Im of
// Phi and dPhi/drho, their derivatives).  The first two stop the program
// after a message when the potential refuses a point.
// dxphidw1: the incoming branch in the entrance channel;
void dxphidw1(double w, const double* y, double* dy);
// dxphidang: the circle around the turning point;
void dxphidang(double x, const double* y, double* dy);
// dxphidw2: the outgoing branch with the changes switched on; a negative
// radial kinetic energy gives 0 and sets `idimacc` (with a warning the first
// time).
void dxphidw2(double w, const double* y, double* dy);

} // namespace jobs
