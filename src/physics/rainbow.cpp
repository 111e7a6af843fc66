#include "physics/rainbow.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/roots.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/deflection_detail.hpp"
#include "physics/interpolate.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

// Steps in the distance of closest approach [fm].
constexpr double grazing_inner_offset = 0.6;  // start of the one-rainbow search outside r_gr
constexpr double grazing_outer_offset = 4.0;  // outer end of its bracket
constexpr double nuclear_start_offset = 0.6;  // inward from R: start of the nuclear scan
constexpr double coulomb_start_offset = 3.0;  // outward from R: start of the Coulomb scan
constexpr double coulomb_scan_step = 1.0;
constexpr double nuclear_scan_step = 0.3;
// Largest distance beyond R the scans go before giving up (no rainbow).
constexpr double scan_limit = 200.0;
// Rounding margin of the scan ends [fm]: R - 0.6 + 3 x 0.3 lands a few ulps
// beyond R + 0.3, and that point must still be looked at.
constexpr double scan_rounding = 1e-9;

constexpr int one_rainbow_steps = 100; // zero_s steps of the one-rainbow search
constexpr int search_steps = 20;       // of every other search
constexpr int bracket_iterations = 20; // c05avf calls of the curvature bracket
constexpr double bracket_divisions = 20.0;
// A rainbow is accepted as an extremum where |dPhi/drho| [1/fm] is at most
// this times accur.
constexpr double inaccurate_factor = 10.0;
// The bracketing search ends where its bracket is shorter than this part of
// the Newton-bisection searches' tolerance (accur times l, with l the
// smaller end of the bracket, at least 1 hbar), so that its zero agrees with
// theirs where they converge, also for a narrow rainbow near the barrier.
constexpr double bracket_length_part = 0.1;

using rt::say;

// Phi [rad] and its first three l-derivatives at one l.
struct Phis {
    double phi {0.0};
    double d1 {0.0};
    double d2 {0.0};
    double d3 {0.0};
};

// The derivatives at one l.
struct Point {
    double l {0.0};
    Phis p;
};

// Which derivative a search drives to zero.
enum class Target { slope, curvature };

// Outcome of a bracketing search for the Coulomb rainbow.
enum class Bracketed {
    found,     // a minimum of Phi with |dPhi/drho| within the bound
    not_found, // no sign change of dPhi/dl, or its zero is not such a minimum
    failed,    // a deflection function could not be computed (line written)
};

// State of one rainbow_s call: every bracket mark starts at 0.
class RainbowSearch {
public:
    explicit RainbowSearch(double acc) : acc_(acc), k_(coulomb_orbit(0.0).k) {}

    // Derivatives at l; false (after the error line) when scatangleder_s
    // fails.  Its integrations run soft: a failure there (next to an orbiting
    // angular momentum, where the deflection function has a spike) means no
    // rainbow found, not the end of the program.
    bool derivatives(double l, Phis& p)
    {
        int s = constants_current;
        scatangleder_s(l, p.phi, p.d1, p.d2, p.d3, s, nag::soft_noisy);
        if (s == scatangle_error) return failed();
        last_ = {l, p};
        return true;
    }

    // The l of distance r; false (after the error line) when alofr fails.
    bool l_of_r(double r, double& l)
    {
        int s = constants_current;
        l = alofr(r, s);
        if (s == alofr_error) return failed();
        return true;
    }

    // zero_s iteration on dPhi/dl (slope) or d2Phi/dl2 (curvature) in
    // [lneg, lpos] from l; tolerance acc times `tol_l`, or times the current
    // l when tol_l is 0.  p holds the derivatives at the last point.
    bool search(Target target, double& l, double& lneg, double& lpos, int nmax, double tol_l, Phis& p)
    {
        int n = 0;
        int st = zero_evaluate;
        while (st == zero_evaluate) {
            if (!derivatives(l, p)) return false;
            const double f = target == Target::slope ? p.d1 : p.d2;
            const double df = target == Target::slope ? p.d2 : p.d3;
            const double tol = acc_ * (tol_l > 0.0 ? tol_l : l);
            zero_s(f, df, lneg, lpos, l, n, nmax, tol, st);
        }
        if (st == zero_failed) return failed();
        return true;
    }

    // pi - Phi at l.
    bool angle_at(double l, double& theta)
    {
        Phis p;
        if (!derivatives(l, p)) return false;
        theta = model::rec.constant.pi - p.phi;
        return true;
    }

    // dPhi/drho = k dPhi/dl [1/fm] of the derivatives p.
    double dphi_drho(const Phis& p) const { return k_ * p.d1; }

    // Largest |dPhi/drho| [1/fm] of a rainbow.
    double bound() const { return inaccurate_factor * acc_; }

    // Whether the derivatives p are those of a Coulomb rainbow: a minimum of
    // Phi (a maximum of theta) where |dPhi/drho| is within the bound.
    bool at_coulomb_rainbow(const Phis& p) const { return p.d2 > 0.0 && std::abs(dphi_drho(p)) <= bound(); }

    // The zero of dPhi/dl between lneg and lpos where it turns from negative
    // to positive, by Brent's bracketing search, which needs no derivative
    // and cannot leave its bracket (c05adf: a sign change at the ends, else
    // not_found).  l and p receive the zero and the derivatives there.
    // The last point evaluated before (the end of the search that failed)
    // narrows the bracket when it lies inside; its derivatives, and those of
    // the ends, are reused, not computed again: next to the grazing l, where
    // the inner end lies, one costs as much as fifty elsewhere.
    Bracketed bracketed(double lneg, double lpos, double& l, Phis& p)
    {
        std::array<Point, 3> known;
        std::size_t n_known = 0;
        const double lo = std::min(lneg, lpos);
        const double hi = std::max(lneg, lpos);
        if (last_.l >= lo && last_.l <= hi) {
            if (last_.l > lo && last_.l < hi) {
                if (last_.p.d1 < 0.0) lneg = last_.l;
                if (last_.p.d1 > 0.0) lpos = last_.l;
            }
            known[n_known++] = last_;
        }
        bool refused = false;
        Phis at_x; // at the last point asked for
        auto slope = [&](double x) {
            if (refused) return std::numeric_limits<double>::quiet_NaN();
            for (std::size_t k = 0; k < n_known; ++k) {
                if (known[k].l == x) {
                    at_x = known[k].p;
                    return at_x.d1;
                }
            }
            refused = !derivatives(x, at_x);
            if (refused) return std::numeric_limits<double>::quiet_NaN();
            if (n_known < known.size()) known[n_known++] = {x, at_x};
            return at_x.d1;
        };
        const double eps = bracket_length_part * acc_ * std::max(std::min(std::abs(lneg), std::abs(lpos)), 1.0);
        double x = 0.0;
        int ifail = nag::soft_silent;
        nag::c05adf(lneg, lpos, eps, 0.0, slope, x, ifail);
        if (refused) return Bracketed::failed;
        // A search that succeeds asks last for its zero.
        if (ifail != 0 || !at_coulomb_rainbow(at_x)) return Bracketed::not_found;
        l = x;
        p = at_x;
        return Bracketed::found;
    }

    // The same with the bracket located first: steps of 0.3 fm inwards from
    // the distance r_out (where dPhi/dl > 0) down to r_in, to the first l
    // where dPhi/dl < 0.
    Bracketed inward(double r_out, double r_in, double& l, Phis& p)
    {
        double lpos = 0.0;
        bool outside = false; // lpos holds a point where dPhi/dl >= 0
        for (double r = r_out; r >= r_in - scan_rounding; r -= nuclear_scan_step) {
            double lr = 0.0;
            Phis q;
            if (!l_of_r(r, lr) || !derivatives(lr, q)) return Bracketed::failed;
            if (q.d1 < 0.0) return outside ? bracketed(lr, lpos, l, p) : Bracketed::not_found;
            lpos = lr;
            outside = true;
        }
        return Bracketed::not_found;
    }

    // The lines of a rainbow that ends off the extremum: its dPhi/drho
    // [1/fm], then what the energy does with it.
    static void not_at_extremum(double dphi)
    {
        rt::write_free(rt::unit_stdout, {" dthet = ", dphi, " rainbow not accurate"});
        say(" No extremum found: the energy goes on with the search's last point as its rainbow");
    }

    double acc() const { return acc_; }

private:
    bool failed()
    {
        say("error in rainbow_s");
        return false;
    }

    double acc_;
    double k_;   // wave number [1/fm]
    Point last_; // the last l whose derivatives were computed
};

// theta [rad] and dPhi/drho [1/fm] at l by the contour integral; false
// (after the error line) when it fails.
bool contour_angle(double l, double& theta, double& dphi)
{
    double aux = 0.0;
    int s = constants_current;
    scatangle_s(l, aux, theta, dphi, s);
    if (s != scatangle_error) return true;
    say("error in rainbow_s");
    return false;
}

// Normal regime: the one rainbow between the grazing l and a point 4 fm
// outside the grazing radius.  The Newton-bisection search may end off the
// extremum: a Newton step from the flat outer side lands within its
// tolerance of the inner end of the bracket, where dPhi/dl falls steeply
// towards the orbiting at l_gr, and counts as converged; near the barrier
// the rainbow is narrower than the tolerance.  There the zero is bracketed
// instead, in the search's last bracket, else in its first one.
int one_rainbow(RainbowSearch& rs, double l_gr, double r_gr, double& thC, double& thN, double& lC)
{
    double lpos0 = 0.0;
    double l = 0.0;
    if (!rs.l_of_r(r_gr + grazing_outer_offset, lpos0) || !rs.l_of_r(r_gr + grazing_inner_offset, l))
        return rainbow_error;
    const double lneg0 = l_gr + rs.acc();
    double lneg = lneg0;
    double lpos = lpos0;
    Phis p;
    if (!rs.search(Target::slope, l, lneg, lpos, one_rainbow_steps, l, p)) return rainbow_error;
    lC = l;
    thN = 0.0;
    double theta = 0.0;
    double dphi = 0.0;
    if (!contour_angle(lC, theta, dphi)) return rainbow_error;
    if (std::abs(dphi) > rs.bound()) {
        double l2 = 0.0;
        Bracketed b = rs.bracketed(lneg, lpos, l2, p);
        if (b == Bracketed::not_found && (lneg != lneg0 || lpos != lpos0)) b = rs.bracketed(lneg0, lpos0, l2, p);
        if (b == Bracketed::failed) return rainbow_error;
        double theta2 = 0.0;
        double dphi2 = 0.0;
        if (b == Bracketed::found && !contour_angle(l2, theta2, dphi2)) return rainbow_error;
        if (b == Bracketed::found && std::abs(dphi2) <= rs.bound()) {
            lC = l2;
            theta = theta2;
        } else {
            RainbowSearch::not_at_extremum(dphi);
        }
    }
    thC = theta;
    return rainbow_one;
}

// Outcome of a stage of the regime-3/4 search: go on, or end with a status.
struct Stage {
    bool done {false};
    int status {rainbow_error};
};
constexpr Stage go_on {false, 0};
Stage finish(int status) { return {true, status}; }

// Marks of the regime-3/4 search [hbar].
struct Marks {
    double lposC {0.0}; // dPhi/dl > 0 beyond the Coulomb rainbow
    double rposC {0.0}; // its distance [fm]
    double lpos2 {0.0}; // d2Phi/dl2 > 0
    double lposN {0.0}; // dPhi/dl >= 0 below the nuclear rainbow
    double lmax {0.0};  // first l of the outer scan with d2Phi/dl2 <= 0
    double lneg {0.0};  // dPhi/dl < 0
    double lneg2 {0.0}; // d2Phi/dl2 <= 0
    double l2 {0.0};    // start of the inflection search
};

// Outward scan from R + 3 fm while the curvature is positive.
Stage coulomb_side(RainbowSearch& rs, Marks& m)
{
    const double rsum = model::rec.parm.rsum;
    double r = rsum + coulomb_start_offset;
    double l = 0.0;
    Phis p;
    if (!rs.l_of_r(r, l) || !rs.derivatives(l, p)) return finish(rainbow_error);
    while (p.d2 > 0.0) {
        m.lpos2 = l;
        if (p.d1 > 0.0) {
            m.lposC = l;
            m.rposC = r;
        }
        r += coulomb_scan_step;
        if (r > rsum + scan_limit) return finish(rainbow_none);
        if (!rs.l_of_r(r, l) || !rs.derivatives(l, p)) return finish(rainbow_error);
    }
    m.lmax = l;
    if (m.lposC == 0.0) {
        m.lposC = l;
        m.rposC = r;
    }
    return go_on;
}

// Sign-change search for positive curvature between l and lmax.
Stage curvature_bracket(RainbowSearch& rs, Marks& m, double l)
{
    double x = 0.5 * (l + m.lmax);
    double h = (m.lmax - l) / bracket_divisions;
    double y = 0.0;
    nag::C05avfWork c {};
    int ind = nag::c05avf_start_with_value;
    for (int iter = 1;; ++iter) {
        Phis p;
        if (!rs.derivatives(x, p)) return finish(rainbow_error);
        if (p.d2 > 0.0) {
            m.lneg2 = l;
            m.lpos2 = x;
            m.l2 = 0.5 * (m.lneg2 + m.lpos2);
            return go_on;
        }
        double fx = p.d2;
        int ifail = nag::soft_noisy;
        nag::c05avf(x, fx, h, l, m.lmax, y, c, ind, ifail);
        if (ifail == nag::c05avf_bad_arguments) {
            rt::write(rt::unit_stdout, "(a,i2,a)", {" ifail = ", ifail, " in C05AVF in rainbow_s"});
            return finish(rainbow_error);
        }
        if (ifail == nag::c05avf_no_sign_change) return finish(rainbow_none);
        if (ifail != 0) rt::write(rt::unit_stdout, "(a,i2,a)", {" ifail = ", ifail, " in C05AVF in rainbow_s"});
        if (ind == nag::c05avf_done) {
            say(" Mystery in rainbow");
            m.lneg2 = l;
            if (p.d3 > 0.0) {
                m.lpos2 = x + h;
                m.l2 = x;
            } else {
                m.lpos2 = std::min(y, x);
                m.l2 = 0.5 * (m.lneg2 + m.lpos2);
            }
            return go_on;
        }
        if (iter > bracket_iterations) return finish(rainbow_none);
    }
}

// Inflection point of Phi between lneg2 and lpos2; below it dPhi/dl must
// have turned negative, else there is no rainbow.
Stage inflection(RainbowSearch& rs, Marks& m, double l_scan)
{
    Phis p;
    if (!rs.search(Target::curvature, m.l2, m.lneg2, m.lpos2, search_steps, 0.0, p)) return finish(rainbow_error);
    if (p.d1 > 0.0) return finish(rainbow_none);
    m.lposN = l_scan;
    m.lneg = m.l2;
    return go_on;
}

// Scan outwards from r for the side of the nuclear rainbow; `nuclear` tells
// whether there is one.
Stage nuclear_side(RainbowSearch& rs, Marks& m, double r, bool& nuclear)
{
    const double rsum = model::rec.parm.rsum;
    for (;;) {
        double l = 0.0;
        Phis p;
        if (!rs.l_of_r(r, l) || !rs.derivatives(l, p)) return finish(rainbow_error);
        if (p.d1 < 0.0) {
            m.lneg = l;
            nuclear = m.lposN >= rs.acc();
            return go_on;
        }
        if (p.d2 > 0.0) {
            m.lposN = l;
            r += nuclear_scan_step;
            if (p.d3 >= 0.0 && r > rsum + nuclear_scan_step + scan_rounding) return finish(rainbow_none);
            if (r > rsum + scan_limit) return finish(rainbow_none);
            continue;
        }
        m.lneg2 = l;
        if (m.lpos2 > rs.acc()) {
            m.l2 = 0.5 * (m.lneg2 + m.lpos2);
        } else if (const Stage s = curvature_bracket(rs, m, l); s.done) {
            return s;
        }
        if (const Stage s = inflection(rs, m, l); s.done) return s;
        nuclear = true;
        return go_on;
    }
}

// The Coulomb rainbow alone, bracketed from the outer mark inwards down to
// r0, where the search for the nuclear one found none: next to an orbiting
// spike of the deflection function that search may lose its inflection
// point, though the outer branch has its extremum all the same.
int coulomb_alone(RainbowSearch& rs, const Marks& m, double r0, double& thC, double& lC)
{
    double l = 0.0;
    Phis p;
    switch (rs.inward(m.rposC, r0, l, p)) {
    case Bracketed::found:
        thC = model::rec.constant.pi - p.phi;
        lC = l;
        return rainbow_coulomb;
    case Bracketed::not_found: return rainbow_none;
    case Bracketed::failed: break;
    }
    return rainbow_error;
}

// Above the critical energy or without barrier: nuclear and Coulomb rainbows.
// The Coulomb search in [lneg, lposC] may end off the extremum, as the one
// of the normal regime does (next to the nuclear rainbow, which is no
// minimum of Phi); there the zero is bracketed instead, in the search's last
// bracket, else from the outer mark inwards.
int two_rainbows(RainbowSearch& rs, int regime, double& thC, double& thN, double& lC, double& lN)
{
    const double rsum = model::rec.parm.rsum;
    const Turning head_on = turning_points(0.0);
    if (head_on.status == turnp_error) return rainbow_error;
    const double rturn = head_on.rout;
    const bool no_barrier = regime == lgraz_no_barrier;
    if (no_barrier && rturn > rsum) return rainbow_none;
    double r0 = rsum - nuclear_start_offset;
    if (no_barrier ? r0 < rturn : r0 <= rturn) r0 = rturn + rs.acc();

    Marks m;
    if (const Stage s = coulomb_side(rs, m); s.done) return s.status;
    bool nuclear = false;
    if (const Stage s = nuclear_side(rs, m, r0, nuclear); s.done)
        return s.status == rainbow_none ? coulomb_alone(rs, m, r0, thC, lC) : s.status;

    Phis p;
    if (nuclear) {
        double l = 0.5 * (m.lneg + m.lposN);
        if (!rs.search(Target::slope, l, m.lneg, m.lposN, search_steps, 0.0, p) || !rs.angle_at(l, thN))
            return rainbow_error;
        lN = l;
    }
    double l = 0.5 * (m.lneg + m.lposC);
    if (!rs.search(Target::slope, l, m.lneg, m.lposC, search_steps, 0.0, p) || !rs.derivatives(l, p))
        return rainbow_error;
    if (!rs.at_coulomb_rainbow(p)) {
        double l2 = 0.0;
        Phis p2;
        Bracketed b = rs.bracketed(m.lneg, m.lposC, l2, p2);
        if (b == Bracketed::not_found) b = rs.inward(m.rposC, r0, l2, p2);
        if (b == Bracketed::failed) return rainbow_error;
        if (b == Bracketed::found) {
            l = l2;
            p = p2;
        } else {
            RainbowSearch::not_at_extremum(rs.dphi_drho(p));
        }
    }
    thC = model::rec.constant.pi - p.phi;
    lC = l;
    return nuclear ? rainbow_both : rainbow_coulomb;
}

} // namespace

void rainbow_s(double& thC, double& thN, double& lC, double& lN, int& status)
{
    refresh_constants(status);
    const Grazing g = grazing();
    RainbowSearch rs(model::rec.vdr.accur);
    switch (g.status) {
    case lgraz_normal: status = one_rainbow(rs, g.l_gr, g.r_gr, thC, thN, lC); return;
    case lgraz_below_barrier: status = rainbow_none; return;
    case lgraz_above_critical:
    case lgraz_no_barrier: status = two_rainbows(rs, g.status, thC, thN, lC, lN); return;
    default:
        say("error in rainbow_s");
        status = rainbow_error;
        return;
    }
}

} // namespace physics
