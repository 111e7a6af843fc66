#include "physics/deflection.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/complex_divide.hpp"
#include "numlib/complex_exp.hpp"
#include "numlib/ode.hpp"
#include "numlib/quadrature.hpp"
#include "numlib/vector_quadrature.hpp"
#include "physics/constants.hpp"
#include "physics/deflection_detail.hpp"
#include "physics/potential.hpp"
#include "physics/angularmom.hpp"
#include "physics/turning.hpp"
#include "runtime/io.hpp"
#include "runtime/process.hpp"
#include "runtime/stop.hpp"

namespace physics {

namespace {

using cplx = std::complex<double>;

// Contour of scatangle_s: r(w) = rturn + scale (cosh z - 1), z = w + i h exp(-w^2).
constexpr double contour_scale = 0.65; // [fm]
constexpr double contour_height = 0.5; // largest h
constexpr int n_contour = 4;           // Re, Im of Phi and dPhi/drho
constexpr int n_derivatives = 8;       // Re, Im of Phi and three rho-derivatives

// A zero kinetic factor on the real outer path (at the turning point itself).
constexpr double tiny_velocity = 1e-10;

using rt::say;

// (Quotients of the integrands, real or complex, are nag::divide's: the
// complex ones inline, to the same last bit as std::complex.)

// e^{i a}, as the complex exponential gives it.
inline cplx unit_phase(double a) { return nag::exp(cplx(0.0, a)); }

// The contour of scatangle_s at w: its point r, tangent dr/dw and
// sinh(z/2), taken from the half angle z/2 = (w + i g)/2 (g = h exp(-w^2)):
// r - rturn = scale (cosh z - 1) = 2 scale sinh^2(z/2) and sinh z =
// 2 sinh(z/2) cosh(z/2), so that one real sinh and one sincos give all three.
struct ContourPoint {
    cplx r;         // [fm]
    cplx drdw;      // [fm]
    cplx half_sinh; // sinh(z/2)
};

ContourPoint contour_point(double w, double h, double rturn)
{
    const double g = h * std::exp(-w * w);
    const double sh = std::sinh(0.5 * w);
    const double ch = std::sqrt(1.0 + sh * sh);
    const double sg = std::sin(0.5 * g), cg = std::cos(0.5 * g);
    const cplx s(sh * cg, ch * sg); // sinh(z/2)
    const cplx c(ch * cg, sh * sg); // cosh(z/2)
    ContourPoint p;
    p.r = rturn + 2.0 * contour_scale * s * s;
    p.drdw = 2.0 * contour_scale * s * c * cplx(1.0, -2.0 * w * g);
    p.half_sinh = s;
    return p;
}

// sqrt(t) of t = 1 - U_eff/E at a contour point, on the sheet that the
// contour follows around the turning point.  t is (r - rturn) G(r) with G
// positive on the real axis from the inside turning point outwards, and
// r - rturn = 2 scale sinh^2(z/2) along the contour, so the root is
// sqrt(2 scale) sinh(z/2) sqrt(G): of the two roots of t the one whose
// quotient by sinh(z/2) has a positive real part.  That is continuous
// wherever the contour keeps clear of the other zeros of t (its height is
// capped for it), and -1 times the principal root on the real path in, +1
// on the way out.  The principal root itself turns over wherever t crosses
// the negative real axis: where the contour crosses the real axis between
// the turning points, and near orbiting, where that crossing lies close to
// the barrier top, also where dU_eff/dr changes sign along the contour on
// either side of it; a root taken by the sign of w (or of Im t) jumps
// there, which the integration cannot pass.
cplx contour_root(cplx t, cplx half_sinh)
{
    const cplx root = std::sqrt(t);
    return root.real() * half_sinh.real() + root.imag() * half_sinh.imag() < 0.0 ? -root : root;
}

// A negative l is taken as 0 after the routine's warning.
double checked_l(double l, const char* warning)
{
    if (l >= 0.0) return l;
    say(warning);
    return 0.0;
}

// Rutherford shortcut: true (with d = U_N(rturn)/E tested) when the nuclear
// potential at the turning point is below acc E; `refused` when unuc refuses.
bool distant_collision(double rturn, double acc, bool& refused)
{
    int s = constants_current;
    const double d = unuc(rturn, s) / model::rec.ecm.ecm;
    refused = s != potential_ok;
    return !refused && std::abs(d) < acc;
}

// ---- the angle by direct quadrature ------------------------------------------------

// Where the turning point r0 is a simple zero of T(r) = 1 - U_eff(l, r)/E
// with a clear slope, r = r0 + u^2 takes the square-root singularity out of
//   Phi/2 = int_0^inf 2 u rho/(r^2 sqrt T) du,
// and its rho-derivative (r0 moving with rho, dr0/drho = -T_rho/T_r at r0,
// T_rho = -2 rho/r^2) is the regular integral
//   dPhi/drho/2 = int_0^inf 2 u/(r^2 sqrt T) (1 - 2 rho r0'/r - rho C/(2 T)) du,
//   C = (T_r(r) - T_r(r0)) r0' + 2 rho u^2 (r + r0)/(r^2 r0^2),
// C = T_r(r) r0' + T_rho(r) written so that it vanishes like u^2 without
// cancelling terms of its own (T_r(r0) in r0' and C is taken at the
// turning point as the search found it, which the Newton steps below move
// only in its last bits, so that C(0) is of that size).  Both are plain
// integrals over [0, inf)
// (QUADPACK QAGI), a few hundred real values where the contour takes
// thousands of complex ones.  Near orbiting the slope T_r(r0) vanishes
// against the curvature T_rr(r0): T is then nearly a square in u over a
// range of u^2 = T_r/|T_rr|, the integrands grow a narrow peak there and
// their cancellations lose the accuracy.  Where that range is below a tenth
// of the diffuseness, and wherever a quadrature fails, the contour is kept.

// T_r/|T_rr| in units of the diffuseness below which the contour is kept.
constexpr double direct_min_slope = 0.1;
// Work granted to each quadrature (subintervals).
constexpr int direct_work = 400;

struct DirectAngle {
    double phi {0.0};  // Phi [rad]
    double dphi {0.0}; // dPhi/drho [1/fm]
    bool ok {false};
};

DirectAngle direct_angle(double l, double rho, double rturn, double acc)
{
    DirectAngle d;
    const double e = model::rec.ecm.ecm;
    int s = constants_current;
    const double slope = -dueff(l, rturn, s) / e; // T_r(r0) [1/fm]
    const double curvature = -d2ueff(l, rturn, s) / e; // T_rr(r0) [1/fm^2]
    if (s != potential_ok || !(slope > direct_min_slope * std::fabs(curvature) / model::rec.parm.ainv)) return d;
    // The turning point to the last bits (Newton steps on T): the integrals
    // lose sqrt(dr) where r0 misses the zero of T by dr.
    double r0 = rturn;
    for (int k = 0; k < 3; ++k) {
        int st = constants_current;
        const double t0 = 1.0 - ueff(l, r0, st) / e;
        const double tr0 = -dueff(l, r0, st) / e;
        if (st != potential_ok || !(tr0 > 0.0)) return d;
        r0 -= t0 / tr0;
    }
    const double r0p = 2.0 * rho / (r0 * r0) / slope; // dr0/drho
    bool refused = false;
    const auto t_at = [&](double r) {
        int st = constants_current;
        const double t = 1.0 - ueff(l, r, st) / e;
        refused = refused || st != potential_ok;
        return t;
    };
    const auto phi_integrand = [&](double u) {
        const double r = r0 + u * u;
        return 2.0 * u * rho / (r * r * std::sqrt(t_at(r)));
    };
    const auto dphi_integrand = [&](double u) {
        const double u2 = u * u;
        const double r = r0 + u2;
        const double t = t_at(r);
        int st = constants_current;
        const double tr = -dueff(l, r, st) / e;
        refused = refused || st != potential_ok;
        const double c = (tr - slope) * r0p + 2.0 * rho * u2 * (r + r0) / (r * r * r0 * r0);
        return 2.0 * u / (r * r * std::sqrt(t)) * (1.0 - 2.0 * rho * r0p / r - 0.5 * rho * c / t);
    };
    const double tol = acc / 10.0;
    double half_phi = 0.0, half_dphi = 0.0, err = 0.0;
    int ifail = nag::soft_silent;
    nag::d01amf(phi_integrand, 0.0, nag::d01amf_from_bound, tol, tol, half_phi, err, 4 * direct_work, direct_work,
                ifail);
    if (ifail != 0 || refused) return d;
    ifail = nag::soft_silent;
    nag::d01amf(dphi_integrand, 0.0, nag::d01amf_from_bound, tol, tol, half_dphi, err, 4 * direct_work,
                direct_work, ifail);
    if (ifail != 0 || refused || !std::isfinite(half_phi) || !std::isfinite(half_dphi)) return d;
    d.phi = 2.0 * half_phi;
    d.dphi = 2.0 * half_dphi;
    d.ok = true;
    return d;
}

} // namespace

double scatangle_accuracy() { return model::rec.vdr.accur / 100.0; }

Turning turning_points(double l)
{
    Turning t;
    t.status = constants_current;
    turnp_s(l, t.rin, t.rinside, t.rout, t.ebar, t.emin, t.status);
    return t;
}

Grazing grazing()
{
    Grazing g;
    g.status = constants_current;
    lgraz_s(g.ecrit, g.lcrit, g.ebar, g.l_gr, g.r_gr, g.status);
    return g;
}

void d2phidw(double w, const double* y, double* f)
{
    (void)y;
    const auto& loc = model::rec.scatangleloc;
    const ContourPoint p = contour_point(w, loc.al, loc.rturn);
    const cplx r = p.r;
    const cplx drdw = p.drdw;
    cplx u;
    int s = constants_current;
    ueff_c(cplx(loc.rad, 0.0), r, u, s);
    if (s != potential_ok) {
        say(" Error in d2phidw");
        rt::stop(rt::exit_failed);
    }
    const cplx v = contour_root(1.0 - u / model::rec.ecm.ecm, p.half_sinh);
    const cplx r2 = r * r;
    const cplx q = nag::divide(loc.rho * loc.rho, r2);
    const cplx dphi = nag::divide(loc.rho * drdw, r2 * v);
    const cplx ddphi = nag::divide(drdw * (v * v + q), r2 * v * v * v);
    f[0] = dphi.real();
    f[1] = dphi.imag();
    f[2] = ddphi.real();
    f[3] = ddphi.imag();
}

void scatangle_s(double l, double& aux, double& theta, double& dphi, int& status)
{
    // Deflection angles come in long series (rainbow searches, angles of
    // every trajectory): a job told to stop ends at the next one.
    rt::stop_if_signalled();
    const bool want_rturn = status == scatangle_want_rturn;
    refresh_constants(status);
    auto& loc = model::rec.scatangleloc;
    l = checked_l(l, " l was lt. 0 in scatangle_s. Have put l = 0");
    loc.rad = l;
    double h = contour_height;
    const double acc = scatangle_accuracy();
    const double wup = std::sqrt(std::log(0.5 / acc)) + 0.5;
    const OrbitStart start = orbit_start(l);
    if (!start.found()) {
        status = scatangle_error;
        return;
    }
    const Coulomb& orbit = start.orbit;
    const Turning& tp = start.tp;
    const double rturn = tp.rout;
    // Keep the contour clear of the inside turning point.
    if (tp.status == turnp_normal) h = std::min(h, std::sqrt((rturn - tp.rinside) / contour_scale));
    loc.al = h;
    aux = want_rturn ? rturn : orbit.theta_c;

    bool refused = false;
    if (distant_collision(rturn, acc, refused)) {
        theta = orbit.theta_c;
        dphi = 2.0 * orbit.a / (orbit.rho * orbit.rho + orbit.a * orbit.a);
        status = scatangle_normal;
        return;
    }
    if (refused) {
        status = scatangle_error;
        return;
    }
    if (!(acc > 0.0)) {
        say(" specify accuracy in akyuz");
        status = scatangle_error;
        return;
    }

    const DirectAngle direct = direct_angle(l, orbit.rho, rturn, acc);
    if (direct.ok) {
        theta = model::rec.constant.pi - direct.phi;
        dphi = direct.dphi;
        status = rturn < model::rec.parm.rsum ? scatangle_inside : scatangle_normal;
        return;
    }

    const double r1 = contour_point(-wup, h, rturn).r.real();
    std::array<double, n_contour> y {orbit.tail(r1), 0.0, orbit.tail_drho(r1), 0.0};
    std::array<double, nag::d02bbf_work_per_equation * n_contour> work {};
    double w = -wup;
    double tol = acc;
    int ifail = nag::hard;
    nag::d02bbf(w, wup, n_contour, y, tol, nag::d02bbf_mixed, d2phidw, f_out, work, ifail);

    const double r2 = contour_point(wup, h, rturn).r.real();
    theta = model::rec.constant.pi - (y[0] + orbit.tail(r2));
    dphi = y[2] + orbit.tail_drho(r2);
    status = rturn < model::rec.parm.rsum ? scatangle_inside : scatangle_normal;
}

namespace {

// The four rho-derivative components of the angle integrand at r with
// kinetic factor t = 1 - U_eff/E and path tangent D.
template <class T>
void derivative_integrands(T r, T d, T t, T v, double rho, double* f)
{
    const T r2 = r * r;
    const T q = nag::divide(rho * rho, r2);
    const T a = q + t;
    const T v2 = v * v;
    const T v3 = v2 * v;
    const T v5 = v3 * v2;
    const T g[4] = {nag::divide(d * rho, r2 * v), nag::divide(d * a, r2 * v3),
                    nag::divide(3.0 * d * a * rho, r2 * r2 * v5),
                    nag::divide(3.0 * d * a * (4.0 * q + a), r2 * r2 * v5 * v2)};
    for (int i = 0; i < 4; ++i) {
        f[2 * i] = std::real(g[i]);
        f[2 * i + 1] = std::imag(g[i]);
    }
}

// Checks of the circle around the turning point.
constexpr int circle_points = 64;          // points of the circle tested
constexpr int circle_panels = 8;           // first panels of the quadratures of scatangleder_s
constexpr int circle_panels_max = 256;     // panels before the Merson integration takes over
constexpr double largest_phase = math::pi / 2; // largest |arg g| on the circle [rad]
constexpr int circle_halvings = 8;         // at most rad / 2^8

} // namespace

// The circle encloses no other zero of t when g = t/(r - rturn) keeps its
// phase within +-pi/2 at every tested point: then sqrt(g) is continuous
// along the circle and the root stays on one sheet.  Next to an orbiting
// angular momentum a complex pair of turning points approaches rturn; a
// circle around it as well would take the root onto the wrong sheet.
bool circle_clear(double l, double rturn, double rad)
{
    if (rturn <= rad) return true; // the circle would reach r <= 0: left to the integration
    const double e = model::rec.ecm.ecm;
    for (int j = 0; j < circle_points; ++j) {
        const cplx circle = rad * unit_phase(2.0 * math::pi * j / circle_points);
        cplx u;
        int s = constants_current;
        ueff_c(cplx(l, 0.0), rturn + circle, u, s);
        if (s != potential_ok) return true; // refused: the integration reports it
        const cplx g = nag::divide(e - u, e * circle);
        if (std::abs(std::arg(g)) > largest_phase) return false;
    }
    return true;
}

double circle_radius(double l, const Turning& tp, double rad1)
{
    const auto& parm = model::rec.parm;
    const double rturn = tp.rout;
    double rad = rad1;
    // Circle inside R above the barrier (a turning point beyond R keeps the
    // full radius: the circle must not reach through the turning point);
    // clear of the inside turning point below it.
    const double inside_r = parm.rsum - rturn;
    if (tp.status == turnp_above_barrier && tp.ebar - model::rec.ecm.ecm < parm.vdepth / 10.0 && inside_r > 0.0
        && inside_r < rad)
        rad = inside_r;
    if (tp.status == turnp_normal && (rturn - tp.rinside) / 2.0 < rad) rad = (rturn - tp.rinside) / 2.0;
    for (int i = 0; i < circle_halvings && !circle_clear(l, rturn, rad); ++i) rad /= 2.0;
    return rad;
}

OrbitStart orbit_start(double l)
{
    auto& loc = model::rec.scatangleloc;
    OrbitStart s;
    s.orbit = coulomb_orbit(l);
    loc.rho = s.orbit.rho;
    s.tp = turning_points(l);
    if (s.found()) loc.rturn = s.tp.rout;
    return s;
}

OrbitPath orbit_path(double l, double acc, double share)
{
    auto& loc = model::rec.scatangleloc;
    OrbitPath p;
    loc.al = l;
    static_cast<OrbitStart&>(p) = orbit_start(l);
    p.rad1 = share * (1.0 / model::rec.parm.ainv);
    p.w_up = 1.0 - std::log(acc) / 3.0;
    if (!p.found()) return p;
    p.rad = circle_radius(l, p.tp, p.rad1);
    p.tol = (p.rad1 / p.rad) * (p.rad1 / p.rad) * acc;
    loc.rad = p.rad;
    return p;
}

void dnphidw2(double w, const double* y, double* f)
{
    (void)y;
    const auto& loc = model::rec.scatangleloc;
    const double ainv = model::rec.parm.ainv;
    const double r = loc.rturn + loc.rad + (std::cosh(w) - 1.0) / ainv;
    const double d = -std::sinh(w) / ainv;
    int s = constants_current;
    const double e = model::rec.ecm.ecm;
    const double t = (e - ueff(loc.al, r, s)) / e;
    if (s != potential_ok) {
        say(" Error in dnphidw2");
        rt::stop(rt::exit_failed);
    }
    double v = std::sqrt(t);
    if (v == 0.0) v = tiny_velocity;
    derivative_integrands(r, d, t, v, loc.rho, f);
}

bool circle_point(double ang, CirclePoint& p)
{
    const auto& loc = model::rec.scatangleloc;
    const cplx circle = loc.rad * unit_phase(ang);
    p.r = loc.rturn + circle;
    p.tangent = cplx(0.0, 1.0) * circle;
    cplx u;
    int s = constants_current;
    ueff_c(cplx(loc.al, 0.0), p.r, u, s);
    if (s != potential_ok) return false;
    const double e = model::rec.ecm.ecm;
    p.t = (e - u) / e;
    const cplx half_turn = std::sqrt(loc.rad) * unit_phase(0.5 * ang);
    p.v = -half_turn * std::sqrt(nag::divide(p.t, circle));
    return true;
}

void dnphidang(double ang, const double* y, double* f)
{
    (void)y;
    CirclePoint p;
    if (!circle_point(ang, p)) {
        say(" Error in dnphidang");
        rt::stop(rt::exit_failed);
    }
    derivative_integrands(p.r, p.tangent, p.t, p.v, model::rec.scatangleloc.rho, f);
}

void scatangleder_s(double l, double& phi, double& dphi1, double& dphi2, double& dphi3, int& status, int ifail)
{
    rt::stop_if_signalled();
    refresh_constants(status);
    const auto& parm = model::rec.parm;
    l = checked_l(l, " l was lt. 0 in scatangleder_s. Have put l = 0");
    const double acc = scatangle_accuracy();
    const OrbitPath path = orbit_path(l, acc);
    if (!path.found()) {
        status = scatangle_error;
        return;
    }
    const Coulomb& orbit = path.orbit;
    const double rturn = path.tp.rout;
    const double rad = path.rad;
    const double wup = path.w_up;
    const double tol = path.tol;

    bool refused = false;
    if (distant_collision(rturn, acc, refused)) {
        const double k = orbit.k;
        const double a = orbit.a;
        const double rho = orbit.rho;
        const double s2 = a * a + rho * rho;
        phi = model::rec.constant.pi - orbit.theta_c;
        dphi1 = 2.0 * a / (s2 * k);
        dphi2 = -4.0 * rho * a / (s2 * s2 * k * k);
        dphi3 = 4.0 * a * (3.0 * rho * rho - a * a) / (s2 * s2 * s2 * k * k * k);
        status = scatangle_normal;
        return;
    }
    if (refused) {
        status = scatangle_error;
        return;
    }

    // Real path in from r1 to rturn + rad, counted for the way in and out.
    const double r1 = rturn + rad + (std::cosh(-wup) - 1.0) / parm.ainv;
    std::array<double, n_derivatives> y {orbit.tail(r1), 0.0, orbit.tail_drho(r1), 0.0, 0.0, 0.0, 0.0, 0.0};
    std::array<double, nag::d02bbf_work_per_equation * n_derivatives> work {};
    const int mode = ifail;
    // One piece of the path from `from` to `to`, its integrals added into y:
    // a plain sum of integrands analytic along it (adaptive Gauss-Kronrod),
    // or the Merson integration where that does not converge.  False when
    // that failed too.
    const auto piece = [&](auto rhs, double from, double to) {
        std::array<double, n_derivatives> sum {};
        if (nag::gauss_kronrod_vector([rhs](double w, double* f) { rhs(w, nullptr, f); }, from, to, tol, sum,
                                      circle_panels, circle_panels_max)) {
            for (std::size_t i = 0; i < sum.size(); ++i) y[i] += sum[i];
            return true;
        }
        double x = from;
        double tol_piece = tol; // each integration gets its own copy of the tolerance
        ifail = mode;
        nag::d02bbf(x, to, n_derivatives, y, tol_piece, nag::d02bbf_mixed, rhs, f_out, work, ifail);
        return ifail == 0;
    };
    if (!piece([](double w, const double* yy, double* f) { dnphidw2(w, yy, f); }, -wup, 0.0)) {
        status = scatangle_error;
        return;
    }
    const std::array<double, 4> p {y[0], y[2], y[4], y[6]};

    // Circle around the turning point.
    if (!piece([](double ang, const double* yy, double* f) { dnphidang(ang, yy, f); }, 0.0,
               2.0 * model::rec.constant.pi)) {
        status = scatangle_error;
        return;
    }

    const double k = orbit.k;
    phi = y[0] + p[0];
    dphi1 = (y[2] + p[1]) / k;
    dphi2 = (y[4] + p[2]) / (k * k);
    dphi3 = (y[6] + p[3]) / (k * k * k);
    status = rturn < parm.rsum ? scatangle_inside : scatangle_normal;
}

} // namespace physics
