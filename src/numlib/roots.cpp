// Zeros of a function of one real variable: bracketed search (c05adf) and
// the reverse-communication sign-change search (c05avf).
//
// References:
//   R. P. Brent, Algorithms for Minimization without Derivatives,
//     Prentice-Hall (1973), ch. 4 (the GSL "brent" solver).
#include "numlib/roots.hpp"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_roots.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace nag {
namespace {

constexpr double machine_eps = std::numeric_limits<double>::epsilon();
// Iterations of the bracketed search before it declares that EPS cannot be
// reached (bisection alone halves any double bracket to a few ulps in ~2100
// steps; Brent needs a small fraction of that).
constexpr int c05adf_max_iterations = 2000;
// A bracket no longer than this many ulps of its end points cannot shrink.
constexpr double unresolvable_ulps = 4.0;

// Brent solvers kept for reuse, so that a search allocates nothing after the
// first; a root function that itself searches a root takes a second solver.
class SolverPool {
public:
    ~SolverPool()
    {
        for (gsl_root_fsolver* s : free_) gsl_root_fsolver_free(s);
    }
    gsl_root_fsolver* acquire()
    {
        if (free_.empty()) return gsl_root_fsolver_alloc(gsl_root_fsolver_brent);
        gsl_root_fsolver* s = free_.back();
        free_.pop_back();
        return s;
    }
    void release(gsl_root_fsolver* s) { free_.push_back(s); }

private:
    std::vector<gsl_root_fsolver*> free_;
};

thread_local SolverPool solver_pool;

class PooledSolver {
public:
    PooledSolver() : s_(solver_pool.acquire()) {}
    ~PooledSolver() { solver_pool.release(s_); }
    PooledSolver(const PooledSolver&) = delete;
    PooledSolver& operator=(const PooledSolver&) = delete;
    gsl_root_fsolver* get() const { return s_; }

private:
    gsl_root_fsolver* s_;
};

bool same_strict_sign(double u, double v) { return (u > 0.0 && v > 0.0) || (u < 0.0 && v < 0.0); }

} // namespace

namespace detail {

int c05adf_search(double a, double b, double eps, double eta, gsl_function* f, CallbackGuard& guard,
                  const LastEvaluation& last, double& x, const char*& message)
{
    constexpr int abandoned = -1;
    install_gsl_quiet_handler();
    if (!(eps > 0.0) || a == b) {
        message = "On entry, EPS <= 0.0 or A = B";
        return c05adf_bad_arguments;
    }

    // End points: an end point where |f| < ETA (or f = 0) is the zero.
    const double fa = GSL_FN_EVAL(f, a);
    if (guard.pending()) return abandoned;
    if (std::abs(fa) < eta || fa == 0.0) {
        x = a;
        return 0;
    }
    const double fb = GSL_FN_EVAL(f, b);
    if (guard.pending()) return abandoned;
    if (std::abs(fb) < eta || fb == 0.0) {
        x = b;
        return 0;
    }
    if (same_strict_sign(fa, fb) || std::isnan(fa) || std::isnan(fb)) {
        message = "On entry, F(A) and F(B) have the same sign";
        return c05adf_bad_arguments;
    }

    const PooledSolver solver;
    gsl_root_fsolver* s = solver.get();
    const double lo0 = std::min(a, b), hi0 = std::max(a, b);
    if (gsl_root_fsolver_set(s, f, lo0, hi0) != GSL_SUCCESS) {
        if (guard.pending()) return abandoned;
        message = "On entry, F(A) and F(B) have the same sign";
        return c05adf_bad_arguments;
    }
    if (guard.pending()) return abandoned;

    const double fmax_ends = std::max(std::abs(fa), std::abs(fb));
    for (int iter = 0; iter < c05adf_max_iterations; ++iter) {
        const int status = gsl_root_fsolver_iterate(s);
        if (guard.pending()) return abandoned;
        const double r = gsl_root_fsolver_root(s);
        const double lo = gsl_root_fsolver_x_lower(s), hi = gsl_root_fsolver_x_upper(s);
        x = r;
        // The solver evaluates f at each new iterate last: the ETA test needs
        // no further evaluation.
        const bool have_fr = last.valid && last.x == r;
        if (have_fr && (std::abs(last.fx) < eta || last.fx == 0.0)) return 0;
        if (status != GSL_SUCCESS) {
            if (last.valid) x = last.x; // where f was not finite
            message = "The function is not finite inside the bracket";
            return c05adf_pole;
        }
        if (gsl_root_test_interval(lo, hi, eps, 0.0) == GSL_SUCCESS) {
            // A sign change where |f| exceeds its values at both ends is
            // a pole rather than a zero.
            const double fr = have_fr ? last.fx : GSL_FN_EVAL(f, r);
            if (guard.pending()) return abandoned;
            if (std::abs(fr) > fmax_ends) {
                message = "Sign change found, but |F| increases towards it: probably a pole";
                return c05adf_pole;
            }
            return 0;
        }
        if (hi - lo <= unresolvable_ulps * machine_eps * std::max(std::abs(lo), std::abs(hi))) {
            message = "Too much accuracy requested: EPS is below the precision of X";
            return c05adf_too_accurate;
        }
    }
    message = "Too much accuracy requested: no convergence to EPS";
    return c05adf_too_accurate;
}

} // namespace detail

// ---- c05avf -------------------------------------------------------------------

namespace {

// Layout of the work array.  Sides: +1 towards BOUNDU, -1 towards BOUNDL.
enum Slot : int {
    s_stage = 0,  // search stage (below)
    s_x0 = 1,     // starting point
    s_f0 = 2,     // f at the starting point
    s_up_x = 3,   // last point evaluated on the upper side
    s_up_f = 4,   // f there
    s_up_off = 5, // offset from x0 of the next upper point; 0: side exhausted
    s_dn_x = 6,   // last point evaluated on the lower side
    s_dn_f = 7,   // f there
    s_dn_off = 8, // offset from x0 of the next lower point; 0: side exhausted
    s_side = 9,   // side of the point handed to the caller
    s_pending = 10 // the point handed to the caller
};

// Stages, stored as exact small integers in the work array.
constexpr double stage_need_f0 = 1.0;   // waiting for f(x0)
constexpr double stage_need_step = 2.0; // waiting for f at a search point

// Growth factor of the step on each side.
constexpr double step_growth = 2.0;

bool sign_change(double f1, double f2) { return (f1 < 0.0 && f2 > 0.0) || (f1 > 0.0 && f2 < 0.0); }

void finish(int& ind, int& ifail, int code, const char* message)
{
    ind = c05avf_done;
    if (code == 0) {
        succeed(ifail);
    } else {
        fail(ifail, code, "C05AVF", message);
    }
}

// Next search point: alternate sides starting from `prefer`; returns false
// when both sides are exhausted.
bool next_point(C05avfWork& c, double boundl, double boundu, double prefer)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const double side = attempt == 0 ? prefer : -prefer;
        const int off_slot = side > 0.0 ? s_up_off : s_dn_off;
        const double off = c[off_slot];
        if (off <= 0.0) continue;
        double p = c[s_x0] + side * off;
        if (side > 0.0 && p >= boundu) {
            p = boundu;
            c[off_slot] = 0.0; // the bound is this side's last point
        } else if (side < 0.0 && p <= boundl) {
            p = boundl;
            c[off_slot] = 0.0;
        } else {
            c[off_slot] = off * step_growth;
        }
        c[s_side] = side;
        c[s_pending] = p;
        return true;
    }
    return false;
}

} // namespace

void c05avf(double& x, double& fx, double& h, double boundl, double boundu, double& y, C05avfWork& c,
            int& ind, int& ifail)
{
    const double direction = h > 0.0 ? 1.0 : -1.0;

    if (ind == c05avf_start || ind == c05avf_start_with_value) {
        if (!(boundl < boundu) || !(x >= boundl && x <= boundu) || h == 0.0 || !std::isfinite(h)) {
            y = x;
            finish(ind, ifail, c05avf_bad_arguments,
                   "On entry, IND is not -1 or 1, BOUNDL >= BOUNDU, X outside [BOUNDL, BOUNDU], or H = 0");
            return;
        }
        c.fill(0.0);
        c[s_x0] = x;
        c[s_up_x] = x;
        c[s_dn_x] = x;
        // A side whose bound is the starting point has nothing to search.
        c[s_up_off] = x < boundu ? std::abs(h) : 0.0;
        c[s_dn_off] = x > boundl ? std::abs(h) : 0.0;
        if (ind == c05avf_start) {
            c[s_stage] = stage_need_f0;
            c[s_pending] = x;
            ind = c05avf_evaluate;
            succeed(ifail);
            return;
        }
        c[s_stage] = stage_need_f0;
        c[s_pending] = x;
    } else if (ind != c05avf_evaluate) {
        y = x;
        finish(ind, ifail, c05avf_bad_arguments, "On entry, IND is not -1, 1 or 2");
        return;
    }

    // A continuation call: the work array must be the one this routine left.
    const double stage = c[s_stage];
    if ((stage != stage_need_f0 && stage != stage_need_step) || x != c[s_pending]) {
        y = x;
        finish(ind, ifail, c05avf_work_changed, "X or the work array C was changed between calls");
        return;
    }

    if (stage == stage_need_f0) {
        c[s_f0] = fx;
        c[s_up_f] = fx;
        c[s_dn_f] = fx;
        if (fx == 0.0) {
            y = x;
            finish(ind, ifail, 0, "");
            return;
        }
    } else {
        // fx is the value at the pending point of side c[s_side]: a sign change
        // against the last point of that side brackets a zero.
        const bool upper = c[s_side] > 0.0;
        const double last_x = c[upper ? s_up_x : s_dn_x];
        const double last_f = c[upper ? s_up_f : s_dn_f];
        if (fx == 0.0 || sign_change(fx, last_f)) {
            y = fx == 0.0 ? x : last_x;
            finish(ind, ifail, 0, "");
            return;
        }
        c[upper ? s_up_x : s_dn_x] = x;
        c[upper ? s_up_f : s_dn_f] = fx;
    }

    // Alternate sides: after a point on one side the other side follows.
    const double prefer = stage == stage_need_f0 ? direction : -c[s_side];
    if (!next_point(c, boundl, boundu, prefer)) {
        x = c[s_x0];
        y = c[s_x0];
        fx = c[s_f0];
        c[s_stage] = 0.0;
        finish(ind, ifail, c05avf_no_sign_change, "No sign change found between BOUNDL and BOUNDU");
        return;
    }
    c[s_stage] = stage_need_step;
    x = c[s_pending];
    ind = c05avf_evaluate;
    // An intermediate return is no failure: callers test IFAIL after every
    // call and take any non-zero value as the end of the search.
    succeed(ifail);
}

} // namespace nag
