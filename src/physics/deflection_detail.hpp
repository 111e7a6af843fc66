// Helpers of the deflection-function routines shared between their source
// files and with the angle with delayed energy loss of the job types: the
// Coulomb orbit of an angular momentum (coulomb_orbit.hpp), the tolerance,
// the circle around the turning point and the switch to an exit channel.
#pragma once

#include <complex>

#include "model/records.hpp"
#include "physics/coulomb_orbit.hpp"
#include "physics/turning.hpp"

namespace physics {

// Tolerance of the angle integrations: a hundredth of the accuracy.
double scatangle_accuracy();

// Turning points and barrier of l (`turnp_s` with the constants current).
struct Turning {
    double rin {0.0};     // inner turning point [fm]
    double rinside {0.0}; // inside turning point [fm]
    double rout {0.0};    // outer turning point [fm]
    double ebar {0.0};    // barrier top [MeV]
    double emin {0.0};    // pocket minimum [MeV]
    int status {0};       // TurnpStatus
};
Turning turning_points(double l);

// Energy regime and grazing orbit (`lgraz_s` with the constants current).
struct Grazing {
    double ecrit {0.0}; // critical energy [MeV]
    double lcrit {0.0}; // critical angular momentum [hbar]
    double ebar {0.0};  // s-wave barrier [MeV]
    double l_gr {0.0};  // grazing angular momentum [hbar]
    double r_gr {0.0};  // grazing radius [fm]
    int status {0};     // LgrazStatus
};
Grazing grazing();

// The circle around the turning point rturn [fm] of l on which the angle
// integrals pass the branch point of the square root.
//
// circle_clear: true when the circle of radius rad [fm] encloses no zero of
// t = 1 - U_eff(l, r)/E but rturn, so that the root continued along the
// circle stays on one sheet.
bool circle_clear(double l, double rturn, double rad);
// circle_radius: the radius for the turning points tp of l, starting from
// rad1 [fm]: inside R when the energy lies just above the barrier (a turning
// point beyond R keeps rad1), half the way to the inside turning point below
// it, then halved until clear (at most 8 times).
double circle_radius(double l, const Turning& tp, double rad1);

// The start of every orbit integral of l: its Rutherford orbit and its
// turning points.  `scatangleloc` takes the orbit's impact parameter (rho)
// and, where there is one, the outer turning point (rturn).
struct OrbitStart {
    Coulomb orbit {};
    Turning tp {}; // tp.rout the turning point
    bool found() const { return tp.status != turnp_error; }
};
OrbitStart orbit_start(double l);

// The largest radius of the circle around the turning point, in units of
// the diffuseness a = 1/ainv.
inline constexpr double circle_diffuseness = 0.5;

// The path of the angle integrals of the orbit of l, which the deflection
// function's derivatives (scatangleder_s) and the entrance part of every
// angle with delayed energy loss follow: the real branch r(w) = rturn + rad
// + a (cosh w - 1) in from w = -w_up, the circle of radius rad around the
// turning point rturn, the real branch out again.  From the orbit's start,
// the circle's largest radius rad1 = share a (a = 1/ainv), its radius
// (circle_radius), w_up = 1 - ln(acc)/3 and the integrations' tolerance
// acc (rad1/rad)^2, for the accuracy acc.  `scatangleloc` takes l (al) and
// what orbit_start gives it, and where the turning point is found the
// circle's radius (rad); without one the path ends at the orbit's start.
struct OrbitPath : OrbitStart {
    double rad1 {0.0}; // the circle's largest radius [fm]
    double rad {0.0};  // its radius [fm]
    double w_up {0.0}; // the real branch starts at r(-w_up)
    double tol {0.0};  // tolerance of the integrations
};
OrbitPath orbit_path(double l, double acc, double share = circle_diffuseness);
// A point of the circle of `scatangleloc` (radius `rad` around `rturn`, for
// the angular momentum `al`) at the angle ang: r = rturn + rad e^(i ang),
// the tangent dr/dang, t = 1 - U_eff(l, r)/E and its root v continued along
// the circle from -sqrt(t) on the positive real axis (opposite to the outer
// path), so that it ends on the sheet of that path.  Near the turning point
// t = (r - rturn) g(r) with g free of zeros inside the circle, so
// v = -sqrt(r - rturn) sqrt(g) with sqrt(r - rturn) = sqrt(rad) e^(i ang/2)
// is continuous in ang.  (Choosing the root by the sign of its imaginary part
// is the same while arg t stays within (0, pi) on the upper half circle, but
// flips the sheet where t touches the positive real axis, as it does when a
// complex pair of turning points lies just outside the circle, next to an
// orbiting l.)
struct CirclePoint {
    std::complex<double> r {};       // point [fm]
    std::complex<double> tangent {}; // dr/dang [fm]
    std::complex<double> t {};       // kinetic factor 1 - U_eff/E
    std::complex<double> v {};       // its root along the circle
};
// False when the potential refuses the point (after its message).
bool circle_point(double ang, CirclePoint& p);

// The entrance channel (energy and partners) kept on construction and
// restored, with its potential constants, when the object goes.
class ChannelSwitch {
public:
    ChannelSwitch() : ecm_(model::rec.ecm.ecm), za_(model::rec.za) {}
    ChannelSwitch(const ChannelSwitch&) = delete;
    ChannelSwitch& operator=(const ChannelSwitch&) = delete;
    ~ChannelSwitch();

    // Exit channel: energy change de [MeV], nucleons da and charges dz moved
    // from the target to the projectile.  The constants are not recomputed.
    void to_exit(double de, double da, double dz);

private:
    double ecm_; // entrance-channel energy [MeV]
    model::Za za_;
};

// The partners za after da nucleons and dz charges moved from the target to
// the projectile.
inline model::Za exit_partners(const model::Za& za, double da, double dz)
{
    return {za.za + dz, za.aa + da, za.zaa - dz, za.aaa - da};
}

} // namespace physics
