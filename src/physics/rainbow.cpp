#include "physics/rainbow.hpp"

#include <algorithm>
#include <cmath>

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
constexpr double inaccurate_factor = 10.0; // |dPhi/drho| above this times accur: warning

using rt::say;

// Phi [rad] and its first three l-derivatives at one l.
struct Phis {
    double phi {0.0};
    double d1 {0.0};
    double d2 {0.0};
    double d3 {0.0};
};

// Which derivative a search drives to zero.
enum class Target { slope, curvature };

// State of one rainbow_s call: every bracket mark starts at 0.
class RainbowSearch {
public:
    explicit RainbowSearch(double acc) : acc_(acc) {}

    // Derivatives at l; false (after the error line) when scatangleder_s
    // fails.  Its integrations run soft: a failure there (next to an orbiting
    // angular momentum, where the deflection function has a spike) means no
    // rainbow found, not the end of the program.
    bool derivatives(double l, Phis& p)
    {
        int s = constants_current;
        scatangleder_s(l, p.phi, p.d1, p.d2, p.d3, s, nag::soft_noisy);
        if (s == scatangle_error) return failed();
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

    double acc() const { return acc_; }

private:
    bool failed()
    {
        say("error in rainbow_s");
        return false;
    }

    double acc_;
};

// Normal regime: the one rainbow between the grazing l and a point 4 fm
// outside the grazing radius.
int one_rainbow(RainbowSearch& rs, double l_gr, double r_gr, double& thC, double& thN, double& lC)
{
    double lpos = 0.0;
    double l = 0.0;
    if (!rs.l_of_r(r_gr + grazing_outer_offset, lpos) || !rs.l_of_r(r_gr + grazing_inner_offset, l))
        return rainbow_error;
    double lneg = l_gr + rs.acc();
    Phis p;
    if (!rs.search(Target::slope, l, lneg, lpos, one_rainbow_steps, l, p)) return rainbow_error;
    lC = l;
    thN = 0.0;
    double aux = 0.0;
    double theta = 0.0;
    double dphi = 0.0;
    int s = constants_current;
    scatangle_s(lC, aux, theta, dphi, s);
    if (s == scatangle_error) {
        say("error in rainbow_s");
        return rainbow_error;
    }
    if (std::abs(dphi) > inaccurate_factor * rs.acc())
        rt::write_free(rt::unit_stdout, {" dthet = ", dphi, " rainbow not accurate"});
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
        r += coulomb_scan_step;
        if (r > rsum + scan_limit) return finish(rainbow_none);
        m.lpos2 = l;
        if (p.d1 > 0.0) m.lposC = l;
        if (!rs.l_of_r(r, l) || !rs.derivatives(l, p)) return finish(rainbow_error);
    }
    m.lmax = l;
    if (m.lposC == 0.0) m.lposC = l;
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

// Above the critical energy or without barrier: nuclear and Coulomb rainbows.
int two_rainbows(RainbowSearch& rs, int regime, double& thC, double& thN, double& lC, double& lN)
{
    const double rsum = model::rec.parm.rsum;
    const Turning head_on = turning_points(0.0);
    if (head_on.status == turnp_error) return rainbow_error;
    const double rturn = head_on.rout;
    const bool no_barrier = regime == lgraz_no_barrier;
    if (no_barrier && rturn > rsum) return rainbow_none;
    double r = rsum - nuclear_start_offset;
    if (no_barrier ? r < rturn : r <= rturn) r = rturn + rs.acc();

    Marks m;
    if (const Stage s = coulomb_side(rs, m); s.done) return s.status;

    // Scan outwards from r for the side of the nuclear rainbow.
    bool nuclear = false;
    for (;;) {
        double l = 0.0;
        Phis p;
        if (!rs.l_of_r(r, l) || !rs.derivatives(l, p)) return rainbow_error;
        if (p.d1 < 0.0) {
            m.lneg = l;
            nuclear = m.lposN >= rs.acc();
            break;
        }
        if (p.d2 > 0.0) {
            m.lposN = l;
            r += nuclear_scan_step;
            if (p.d3 >= 0.0 && r > rsum + nuclear_scan_step + scan_rounding) return rainbow_none;
            if (r > rsum + scan_limit) return rainbow_none;
            continue;
        }
        m.lneg2 = l;
        if (m.lpos2 > rs.acc()) {
            m.l2 = 0.5 * (m.lneg2 + m.lpos2);
        } else if (const Stage s = curvature_bracket(rs, m, l); s.done) {
            return s.status;
        }
        if (const Stage s = inflection(rs, m, l); s.done) return s.status;
        nuclear = true;
        break;
    }

    Phis p;
    if (nuclear) {
        double l = 0.5 * (m.lneg + m.lposN);
        if (!rs.search(Target::slope, l, m.lneg, m.lposN, search_steps, 0.0, p) || !rs.angle_at(l, thN))
            return rainbow_error;
        lN = l;
    }
    double l = 0.5 * (m.lneg + m.lposC);
    if (!rs.search(Target::slope, l, m.lneg, m.lposC, search_steps, 0.0, p) || !rs.angle_at(l, thC))
        return rainbow_error;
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
