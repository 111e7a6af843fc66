#include "jobs/common/scatangleavx.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <type_traits>

#include "model/records.hpp"
#include "model/units.hpp"
#include "numlib/ifail.hpp"
#include "numlib/ode.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/deflection_detail.hpp"
#include "physics/genfun.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace jobs {

namespace {

using cplx = std::complex<double>;
using rt::say;

constexpr int n_state = detail::orbit_state_size; // Re, Im of Phi and dPhi/drho
using State = decltype(detail::EntranceState::circle_end);
using Work = decltype(detail::EntranceState::work);

constexpr int max_further_passes = 10;      // passes with a later switching point
constexpr double switch_point_growth = 1.1; // of the switching point per further pass
constexpr int max_enlargements = 30;        // of the outgoing branch's end
constexpr double end_growth = 1.2;          // of the outgoing branch's end per enlargement

// The real branches of the path: r(w) = rturn + rad + a (cosh w - 1), and
// the tangent handed to the integrands, -a sinh w (the branches are counted
// from the outside in, and out again).  Both from one e^w - 1 = m:
// cosh w - 1 = m^2/(2 (1 + m)), sinh w = m (2 + m)/(2 (1 + m)).  Near
// w = 0 they keep an absolute error of an ulp, a relative one of
// ulp/|w|: r to far below an ulp of its fm, the tangent as small as w.
struct BranchPoint {
    double r {0.0};       // [fm]
    double tangent {0.0}; // dr/dw with the sign of the integrands [fm]
};
BranchPoint branch_point(double w)
{
    const auto& loc = model::rec.scatangleloc;
    const double a = 1.0 / model::rec.parm.ainv;
    const double m = std::exp(w) - 1.0;
    const double half_over = 0.5 / (1.0 + m);
    return {loc.rturn + loc.rad + a * (m * m * half_over), -a * (m * (2.0 + m) * half_over)};
}
double branch_r(double w) { return branch_point(w).r; }

// The Phi and dPhi/drho integrands on a real branch at r with tangent d,
// kinetic factor t and root v; the impact parameters rho (angle) and
// rho_ang (of the dPhi/drho term).
void real_integrands(double r, double d, double t, double v, double rho, double rho_ang, double* dy)
{
    const double r2 = r * r;
    dy[0] = d * rho / (v * r2);
    dy[1] = 0.0;
    dy[2] = d * ((rho_ang / r) * (rho_ang / r) + t) / (v * v * v * r2);
    dy[3] = 0.0;
}

// Switches of the outgoing branch: energy, and the other changes
// (angular momentum, masses, charges).
struct Switches {
    double energy {0.0};
    double others {0.0};
};

// A width below the accuracy makes the switches steps.
bool step_switches(double delw) { return delw < model::rec.vdr.accur; }

// The switches at w for the centre and width in `scatangleloc`.
Switches switches_at(double w)
{
    const auto& loc = model::rec.scatangleloc;
    const double others_centre = loc.delw + loc.w0 / 10.0;
    if (step_switches(loc.delw)) return {w > loc.w0 ? 1.0 : 0.0, w > others_centre ? 1.0 : 0.0};
    return {1.0 - physics::ierfc(0, (w - loc.w0) / loc.delw) / 2.0,
            1.0 - physics::ierfc(0, 2.0 * (w - others_centre) / loc.delw) / 2.0};
}

// A point of the outgoing branch with the switches sw: the exit channel
// blended in, on the nuclear potential of the entrance channel.
struct OutgoingPoint {
    BranchPoint b;
    double rho_w {0.0}; // impact parameter of the blended channel [fm]
    double t {0.0};     // radial kinetic energy over the energy, (E_w - U_w)/E_w
};
OutgoingPoint outgoing_point(double w, Switches sw)
{
    const auto& loc = model::rec.scatangleloc;
    const auto& za = model::rec.za;
    const auto& c = model::rec.constant;
    const double e_w = model::rec.ecm.ecm + sw.energy * loc.delecm;
    const double l_w = loc.al + sw.others * loc.dell;
    const model::Za z_w = physics::exit_partners(za, sw.others * loc.drifta, sw.others * loc.driftz);
    const double mu_w = z_w.aa * z_w.aaa / (z_w.aa + z_w.aaa); // reduced mass [u]
    OutgoingPoint p;
    p.rho_w = l_w / std::sqrt(2.0 * mu_w * e_w / c.hb2amu);
    p.b = branch_point(w);
    const double r = p.b.r;
    int s = physics::constants_current;
    const double u_w = physics::unuc(r, s) + z_w.za * z_w.zaa * c.e2 / r + l_w * l_w * c.hb2amu / (2.0 * mu_w * r * r);
    p.t = (e_w - u_w) / e_w;
    return p;
}

// Whether the orbit can pass a point with kinetic factor t: only where the
// radial kinetic energy is positive (a NaN counts as not).
bool passable(double t) { return t > 0.0; }

// The outgoing integrands at w with the switches sw.  A negative radial
// kinetic energy sets `idimacc` (the first time with a warning) and gives 0.
void outgoing_integrands(double w, Switches sw, double* dy)
{
    auto& loc = model::rec.scatangleloc;
    const OutgoingPoint p = outgoing_point(w, sw);
    if (!passable(p.t)) {
        if (loc.idimacc == 0) say(" Warning: diminished accuracy in scatangleavx_s");
        loc.idimacc = 1;
        std::fill(dy, dy + n_state, 0.0);
        return;
    }
    real_integrands(p.b.r, p.b.tangent, p.t, -std::sqrt(p.t), p.rho_w, loc.rho, dy);
}

// Watches the integration of an outgoing branch that is only asked whether
// it meets a zero of the radial kinetic energy (passes 1 to 10: such a pass
// is repeated with a later switching point, and nothing else of it counts),
// and ends it as soon as the answer is certain, instead of following the
// integrator's ever smaller steps towards the zero, where the integrand
// grows like t^(-3/2).
//
// The answer is certain once a sample has met the zero (`idimacc`), or once
// the branch ahead holds a stretch [b, e] with t <= 0 at every point of a
// fine grid that the integrator can no longer step over.  A Merson step of
// length s samples its start and s/3, s/2 and s beyond it, so it passes a
// stretch of width W without a sample in it only if s > 2 W.  From the
// point x reached it tries no step longer than the one it will try next,
// h, or five times the last step it took, which is at most 5 (b - x) while
// it stays short of b.  Once max(h, 5 (b - x)) <= 2 W, a sample lands in
// the stretch, or the integration never gets past b and gives up short of
// its end: the branch meets the zero either way.  A stretch that reaches
// the end of the integration is met by its last sample.
//
// The stretch is looked for only when the branch has taken more
// evaluations than a branch that passes ever needs, and looked for again
// at every doubling of them when none was found.  t_of(w) is the kinetic
// factor that the integrands see at w.
template <class Kinetic>
class ZeroAhead {
public:
    ZeroAhead(Kinetic t_of, double end) : t_of_(t_of), end_(end) {}

    // One evaluation of the integrands.
    void evaluated() { ++evaluations_; }

    // After a step to x, with h the step to try next: true when the branch
    // certainly meets the zero.
    bool operator()(double x, double h)
    {
        if (model::rec.scatangleloc.idimacc != 0) return true;
        if (!found_) {
            if (evaluations_ < next_search_) return false;
            next_search_ = 2 * evaluations_;
            found_ = find_stretch(x);
            if (!found_) return false;
        }
        if (!(x < b_)) return false;
        if (e_ == end_) return true;
        return std::max(h, 5.0 * (b_ - x)) <= safety * 2.0 * (e_ - b_);
    }

private:
    static constexpr long first_search = 400; // evaluations
    static constexpr int scan_points = 64;    // over the branch ahead
    static constexpr int bisections = 40;     // for the start of the stretch
    static constexpr int grid_points = 64;    // over the stretch
    static constexpr double safety = 0.75;    // of the bound 2 W
    static constexpr double min_width = 1e-9; // of the branch ahead: no stretch narrower is used

    // The first stretch with t <= 0 ahead of x, into b_ and e_: its start
    // found by bisection, its end the last point of the scan with t <= 0
    // in a row; false when the scan finds none or the grid a point with
    // t > 0.
    bool find_stretch(double x)
    {
        const double span = end_ - x;
        if (!(span > 0.0)) return false;
        auto at = [&](int k) { return k == scan_points ? end_ : x + span * k / scan_points; };
        int k = 1;
        while (k <= scan_points && passable(t_of_(at(k)))) ++k;
        if (k > scan_points) return false;
        // t(x) > 0: x is a point the integrator has sampled.
        double a = at(k - 1), b = at(k);
        for (int i = 0; i < bisections; ++i) {
            const double m = 0.5 * (a + b);
            (passable(t_of_(m)) ? a : b) = m;
        }
        int j = k;
        while (j < scan_points && !passable(t_of_(at(j + 1)))) ++j;
        const double e = at(j);
        if (!(b < e) || !(b < end_ - min_width * span)) return false;
        for (int i = 1; i < grid_points; ++i) {
            if (passable(t_of_(b + (e - b) * i / grid_points))) return false;
        }
        b_ = b;
        e_ = e;
        return true;
    }

    Kinetic t_of_;
    double end_;
    long evaluations_ {0};
    long next_search_ {first_search};
    bool found_ {false};
    double b_ {0.0}, e_ {0.0};
};

// w0 moved smoothly towards max(w0, w_turn): w0 + (delw/2) i1erfc((w0 - w_turn)/delw),
// in the limit of a step where the switches are steps.
double moved_centre(double w0, double w_turn, double delw)
{
    if (step_switches(delw)) return std::max(w0, w_turn);
    return w0 + delw / 2.0 * physics::ierfc(1, (w0 - w_turn) / delw);
}

// The outgoing branch from w = 0 to w_end, silent: the failure code of the
// integrator (0 on success), y at the point reached.  Step switches are
// integrated piece by piece between their jumps, each piece with its
// constant switches, so that no step of the integrator straddles a jump.
// A branch that is only `asked` whether it meets a zero of the radial
// kinetic energy ends as soon as it certainly does (ZeroAhead), with a
// failure code.
int outgoing_branch(State& y, double w_end, double tol, Work& work, bool asked)
{
    const auto& loc = model::rec.scatangleloc;
    double x = 0.0;
    // One integration to `end` with the switches sw_of(w).
    auto run = [&](double end, auto sw_of) {
        double t = tol; // a fresh copy for every integration
        int ifail = nag::soft_silent;
        auto rhs = [sw_of](double w, const double*, double* dy) { outgoing_integrands(w, sw_of(w), dy); };
        if (!asked) {
            nag::d02bbf(x, end, n_state, y, t, nag::d02bbf_mixed, rhs, physics::f_out4, work, ifail);
            return ifail;
        }
        ZeroAhead watch([sw_of](double w) { return outgoing_point(w, sw_of(w)).t; }, end);
        auto counted = [&](double w, const double* v, double* dy) {
            watch.evaluated();
            rhs(w, v, dy);
        };
        nag::d02bbf(x, end, n_state, y, t, nag::d02bbf_mixed, counted, physics::f_out4, work, ifail, watch);
        return ifail;
    };
    if (!step_switches(loc.delw)) return run(w_end, switches_at);
    std::array<double, 3> ends {loc.w0, loc.delw + loc.w0 / 10.0, w_end};
    std::sort(ends.begin(), ends.end() - 1);
    for (double end : ends) {
        end = std::min(end, w_end);
        if (end <= x) continue;
        const Switches sw = switches_at(0.5 * (x + end));
        const int code = run(end, [sw](double) { return sw; });
        if (code != 0) return code;
    }
    return 0;
}

} // namespace

void dxphidw1(double w, const double* y, double* dy)
{
    (void)y;
    const auto& loc = model::rec.scatangleloc;
    const BranchPoint b = branch_point(w);
    const double e = model::rec.ecm.ecm;
    int s = physics::constants_current;
    const double t = (e - physics::ueff(loc.al, b.r, s)) / e;
    if (s != physics::potential_ok) {
        say(" Error in dxphidw1 in scatangleavx_s");
        rt::stop(rt::exit_failed);
    }
    real_integrands(b.r, b.tangent, t, std::sqrt(t), loc.rho, loc.rho, dy);
}

void dxphidang(double x, const double* y, double* dy)
{
    (void)y;
    physics::CirclePoint p;
    if (!physics::circle_point(x, p)) {
        say(" Error in dnphidang in scatangleavx_s");
        rt::stop(rt::exit_failed);
    }
    const double rho = model::rec.scatangleloc.rho;
    const cplx r2 = p.r * p.r;
    const cplx phi = rho * p.tangent / (p.v * r2);
    const cplx dphi = ((rho / p.r) * (rho / p.r) + p.t) * p.tangent / (p.v * p.v * p.v * r2);
    dy[0] = phi.real();
    dy[1] = phi.imag();
    dy[2] = dphi.real();
    dy[3] = dphi.imag();
}

void dxphidw2(double w, const double* y, double* dy)
{
    (void)y;
    outgoing_integrands(w, switches_at(w), dy);
}

namespace {

// The exit channel's outer turning point [fm] for l + dl with that
// channel's constants, into rte; false after its line when there is none.
bool exit_turning_point(double l, const ExitChanges& x, double& rte)
{
    int exit_status = 0;
    {
        physics::ChannelSwitch channel;
        channel.to_exit(x.de, x.da, x.dz);
        double rin = 0.0, rinside = 0.0, ebar = 0.0, emin = 0.0;
        physics::turnp_s(l + x.dl, rin, rinside, rte, ebar, emin, exit_status);
    }
    if (exit_status == physics::turnp_error) {
        say(" Error in turnp in scatangleav");
        return false;
    }
    return true;
}

// The entrance channel at l on the orbit's path (physics::orbit_path, at
// the accuracy itself): the turning point and the circle's radius (into
// `scatangleloc` and `p`), the path's ends and the tolerance; its Coulomb
// orbit into `orbit`.  False after its line when the turning point cannot
// be found.
bool entrance_path(double l, const AvxPath& path, detail::EntranceState& p, physics::Coulomb& orbit)
{
    const auto& rec = model::rec;
    const double acc = rec.vdr.accur;
    const physics::OrbitPath o = physics::orbit_path(l, acc, path.circle_diffuseness);
    orbit = o.orbit;
    p.a = 1.0 / rec.parm.ainv;
    p.rho = o.orbit.rho;
    p.big_l = -std::log(acc);
    p.w_up = o.w_up;
    if (!o.found()) {
        say(" error in second turnp in scatangle");
        return false;
    }
    p.rturn = o.tp.rout;
    p.rad = o.rad;
    p.tol = o.tol;
    return true;
}

// Phases 1 and 2: the Coulomb orbit to r(-w_up), the incoming branch and
// the circle; the state at the end of the circle.  Both fail hard.
State incoming_and_circle(const detail::EntranceState& p, const physics::Coulomb& orbit, Work& work)
{
    const double r_init = branch_r(-p.w_up);
    State y {orbit.tail(r_init), 0.0, orbit.tail_drho(r_init), 0.0};
    double x = -p.w_up;
    double tol1 = p.tol;
    int ifail = nag::hard;
    nag::d02bbf(x, 0.0, n_state, y, tol1, nag::d02bbf_mixed, dxphidw1, physics::f_out4, work, ifail);
    x = 0.0;
    double tol2 = p.tol;
    ifail = nag::hard;
    nag::d02bbf(x, 2.0 * model::rec.constant.pi, n_state, y, tol2, nag::d02bbf_mixed, dxphidang, physics::f_out4, work,
                ifail);
    return y;
}

// The switching point: w where r(w) reaches the mean of the two turning
// points (0 when the exit channel's lies within the circle's reach).
double switching_point(double rte, double a)
{
    const auto& loc = model::rec.scatangleloc;
    if (rte >= loc.rturn + 2.0 * loc.rad) return std::acosh(((rte - loc.rturn) / 2.0 - loc.rad) / a + 1.0);
    return 0.0;
}

// What the orbit with the exit channel's changes gives.
struct ExitAngle {
    double phi {0.0};      // Phi [rad]
    double dphidrho {0.0}; // dPhi/drho [1/fm]
    double w0 {0.0};       // the centre of the switching interval used
};

// Phase 3: the outgoing branch, again from the end of the circle at every
// pass, and the Coulomb orbit of the exit channel beyond it.  A pass that
// meets a negative radial kinetic energy moves the switching point out (at
// most 10 further passes); an end of the branch still inside the exit
// channel's Coulomb turning point is moved out (at most 30 times).  False
// after its line when no Coulomb exit is reached.
bool outgoing_passes(double l, const ExitChanges& x, double w0, double delw, double w_turn,
                     const detail::EntranceState& p, Work& work, bool give_up_early, ExitAngle& out)
{
    auto& rec = model::rec;
    auto& loc = rec.scatangleloc;
    constexpr int terminal = model::unit_terminal;
    const double e = rec.ecm.ecm;
    const physics::Coulomb exit_orbit =
        physics::coulomb_orbit(l + x.dl, e + x.de, physics::exit_partners(rec.za, x.da, x.dz));
    loc.idimacc = 0;
    double w_fin = p.w_up;
    double centre = w0;
    int passes = 0;
    int enlargements = 0;
    bool move_centre = true;
    for (;;) {
        if (move_centre) {
            centre = moved_centre(centre, w_turn, delw);
            ++passes;
            move_centre = false;
        }
        loc.w0 = centre;
        loc.delw = delw;
        const double w_end = std::max({w_fin, centre + std::sqrt(p.big_l) * delw, centre + 3.0 * delw});
        const double r_fin = branch_r(w_end);
        if (!std::isfinite(r_fin)) break; // no Coulomb exit within reach
        State y = p.circle_end;
        // Of passes 1 to 10 only whether they meet a zero of the radial
        // kinetic energy counts; the eleventh is accepted as it ends.
        const bool asked = give_up_early && passes <= max_further_passes;
        const int code = outgoing_branch(y, w_end, p.tol, work, asked);
        if (code != 0 && loc.idimacc == 0) {
            // The branch stopped short of w_end.  It does so where the radial
            // kinetic energy of the blended channel falls to 0: the dPhi/drho
            // integrand grows like t^(-3/2) there, the steps shrink towards
            // the zero without ever sampling beyond it, and the state reached
            // holds a large part of a divergent integral.  That is the same
            // event as a negative kinetic energy met on the branch (and a
            // branch given up because it certainly meets one).
            say(" Warning: diminished accuracy in scatangleavx_s");
            loc.idimacc = 1;
        }
        if (loc.idimacc == 1) {
            loc.idimacc = 0;
            w_turn *= switch_point_growth;
            if (passes <= max_further_passes) {
                move_centre = true;
                continue;
            }
            if (code != 0) rt::write(terminal, "(a,i2,a)", {" ifail = ", code, " in 3.integration in scatangleavx"});
            rt::write_free(terminal, {"   nn>10        for tloss = ", -x.de});
        }
        const double u = (exit_orbit.rho * exit_orbit.rho / exit_orbit.a / r_fin + 1.0) / exit_orbit.eps;
        if (u > 1.0) {
            // r_fin is still inside the exit channel's Coulomb turning point.
            if (enlargements == max_enlargements) break;
            ++enlargements;
            w_fin *= end_growth;
            continue;
        }
        out.phi = y[0] + exit_orbit.tail(r_fin);
        out.dphidrho = y[2] + exit_orbit.tail_drho(r_fin);
        out.w0 = centre;
        return true;
    }
    say(" Warning: no Coulomb exit in scatangleavx_s");
    return false;
}

} // namespace

namespace detail {

OrbitContext OrbitContext::current()
{
    const auto& rec = model::rec;
    return {rec.ecm, rec.za, rec.parm, rec.constant, rec.vdr};
}

bool OrbitContext::operator==(const OrbitContext& other) const
{
    static_assert(std::is_trivially_copyable_v<OrbitContext>);
    return std::memcmp(this, &other, sizeof(OrbitContext)) == 0;
}

} // namespace detail

const detail::EntranceState& OrbitEntrance::state()
{
    auto& loc = model::rec.scatangleloc;
    const detail::OrbitContext now = detail::OrbitContext::current();
    if (filled_ && context_ == now) {
        loc.al = l_;
        loc.rho = state_.rho;
        if (!state_.ok) {
            say(" error in second turnp in scatangle");
        } else {
            loc.rturn = state_.rturn;
            loc.rad = state_.rad;
        }
        return state_;
    }
    filled_ = true;
    context_ = now;
    state_ = {};
    physics::Coulomb orbit;
    if (!entrance_path(l_, path_, state_, orbit)) return state_;
    state_.circle_end = incoming_and_circle(state_, orbit, state_.work);
    state_.ok = true;
    return state_;
}

void scatangleavx_s(double l, double& phi, double& dphidrho, double& rturn_exit, double de, double dl, double da,
                    double dz, double& w0, double delw, int& status, const AvxPath& path)
{
    OrbitEntrance entrance(l, path);
    scatangleavx_s(entrance, {de, dl, da, dz}, phi, dphidrho, rturn_exit, w0, delw, status);
}

void scatangleavx_s(OrbitEntrance& entrance, const ExitChanges& exit, double& phi, double& dphidrho,
                    double& rturn_exit, double& w0, double delw, int& status)
{
    auto& loc = model::rec.scatangleloc;
    const double l = entrance.l();
    loc.delecm = exit.de;
    loc.dell = exit.dl;
    loc.drifta = exit.da;
    loc.driftz = exit.dz;
    status = scatangleavx_failed;

    double rte = 0.0;
    if (!exit_turning_point(l, exit, rte)) return;
    const detail::EntranceState& p = entrance.state();
    if (!p.ok) return;
    Work work = p.work; // the integration goes on from the storage it had after the circle
    const double w_turn = switching_point(rte, p.a);
    ExitAngle angle;
    if (!outgoing_passes(l, exit, w0, delw, w_turn, p, work, entrance.path().give_up_failing_passes, angle)) return;
    phi = angle.phi;
    dphidrho = angle.dphidrho;
    rturn_exit = rte;
    w0 = angle.w0;
    status = scatangleavx_ok;
}

} // namespace jobs
