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

#include "model/records.hpp"
#include "numlib/ode.hpp"
#include "physics/deflection_detail.hpp"

namespace jobs {

// Status of scatangleavx_s.
enum ScatangleavxStatus : int {
    scatangleavx_ok = 0,
    scatangleavx_failed = 1, // no turning point, or no Coulomb exit: outputs not set
};

// The path of the orbit integral and the integration of its passes (the
// default is the program's).
struct AvxPath {
    double circle_diffuseness {physics::circle_diffuseness}; // largest radius of the circle [diffuseness a]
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
// outgoing integration is silent.  Status out: ScatangleavxStatus.  (One
// exit channel with an entrance part of its own: the call below with a
// fresh OrbitEntrance.)
void scatangleavx_s(double l, double& phi, double& dphidrho, double& rturn_exit, double de, double dl, double da,
                    double dz, double& w0, double delw, int& status, const AvxPath& path = {});

// The changes of the exit channel that the projectile-like fragment gains.
struct ExitChanges {
    double de {0.0}; // energy [MeV], negative for a loss
    double dl {0.0}; // angular momentum [hbar]
    double da {0.0}; // nucleons
    double dz {0.0}; // charges
};

namespace detail {

inline constexpr int orbit_state_size = 4; // Re, Im of Phi and dPhi/drho

// The records the entrance part of an orbit reads: the energy, the partners,
// the potential constants, the physical constants and the accuracy (with the
// radius change).  Two contexts are the same when every byte is.
struct OrbitContext {
    model::Ecm ecm {};
    model::Za za {};
    model::Parm parm {};
    model::Constant constant {};
    model::Vdr vdr {};

    static OrbitContext current();
    bool operator==(const OrbitContext& other) const;
};

// What the entrance part of an orbit leaves for its exit channels.
struct EntranceState {
    bool ok {false};               // the turning point was found
    double rho {0.0};              // impact parameter [fm]
    double rturn {0.0}, rad {0.0}; // turning point and the circle's radius [fm]
    double a {0.0};                // diffuseness [fm]
    double big_l {0.0};            // -ln acc
    double w_up {0.0};             // the incoming branch starts at r(-w_up)
    double tol {0.0};              // tolerance of the integrations
    // The state after the circle and the integrator's storage then.
    std::array<double, orbit_state_size> circle_end {};
    std::array<double, nag::d02bbf_work_per_equation * orbit_state_size> work {};
};

} // namespace detail

// The entrance channel's part of the orbits of one angular momentum l on
// one path, which every exit channel of that l shares: the turning point,
// the circle's radius, the path's ends and tolerance, and the state and
// working storage of the integration at the end of the circle.  Built from
// l and the path, it works that part out at its first use and hands it to
// every later call (the same numbers, the same message when it failed).  It
// keeps the records that part read and works it out anew at a call that
// finds them changed (another energy, other partners, potential or
// accuracy), so that it never gives a part of another context.  A caller
// that asks for the angles of many exit channels at one l builds one for
// them; it is not copied.
class OrbitEntrance {
public:
    explicit OrbitEntrance(double l, const AvxPath& path = {}) : l_(l), path_(path) {}
    OrbitEntrance(const OrbitEntrance&) = delete;
    OrbitEntrance& operator=(const OrbitEntrance&) = delete;

    double l() const { return l_; }
    const AvxPath& path() const { return path_; }

private:
    friend void scatangleavx_s(OrbitEntrance& entrance, const ExitChanges& exit, double& phi, double& dphidrho,
                               double& rturn_exit, double& w0, double delw, int& status);
    // The entrance part for the current records: worked out when there is
    // none yet or the records changed, else as it came out.
    const detail::EntranceState& state();

    double l_;
    AvxPath path_;
    bool filled_ {false};
    detail::OrbitContext context_ {};
    detail::EntranceState state_ {};
};

// scatangleavx_s with the entrance part of `entrance` (its l and path) and
// the exit channel `exit`: the same outputs as the routine above.
void scatangleavx_s(OrbitEntrance& entrance, const ExitChanges& exit, double& phi, double& dphidrho,
                    double& rturn_exit, double& w0, double delw, int& status);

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
