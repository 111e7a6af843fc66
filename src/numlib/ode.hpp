// Initial-value problems for systems of first-order ordinary differential
// equations: d02bbf, Runge-Kutta-Merson integration with step-size control
// and an output hook.
//
// Method: Merson's five-stage fourth-order formula.  Its embedded estimate
// (2 k1 - 9 k3 + 8 k4 - k5)/30 of the local error is held below TOL times the
// step length times the weight of each component (IRELAB 0: max(1, |y_i|),
// a mixed test; 1: 1, absolute; 2: |y_i|, relative).  Controlling the error
// per unit step makes the global error roughly proportional to TOL.  Steps
// that fail the test are repeated with a smaller step; the next step grows
// or shrinks with the fourth root of the error ratio (safety factor 0.9, at
// most 5 times and at least 1/5 of the last step).
//
// References:
//   R. H. Merson, An operational method for the study of integration
//     processes, Proc. Symp. Data Processing, Weapons Research
//     Establishment, Salisbury (1957).
//   E. Hairer, S. P. Norsett, G. Wanner, Solving Ordinary Differential
//     Equations I, 2nd ed., Springer (1993), sec. II.4 (step-size control,
//     starting step).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "numlib/detail/callback.hpp"
#include "numlib/ifail.hpp"

namespace nag {

// Error codes of d02bbf.
inline constexpr int d02bbf_bad_arguments = 1;  // N <= 0, TOL <= 0, IRELAB not 0-2, Y or W too short
inline constexpr int d02bbf_no_progress = 2;    // the step became too small: TOL too small here
inline constexpr int d02bbf_cannot_start = 3;   // not even a first step could be taken with this TOL
inline constexpr int d02bbf_output_behind = 4;  // the hook set XSOL at or behind the point reached
inline constexpr int d02bbf_watch_ended = 5;    // the caller's watch ended the integration

// Relative-error switch IRELAB.
inline constexpr int d02bbf_mixed = 0;
inline constexpr int d02bbf_absolute = 1;
inline constexpr int d02bbf_relative = 2;

// Workspace per equation.
inline constexpr int d02bbf_work_per_equation = 7;

namespace detail {

const char* d02bbf_message(int code);

// The weight of a component in the error test by IRELAB, from its values a
// and b at the two ends of the step.
inline double error_weight(int irelab, double a, double b)
{
    // The larger of two as std::max takes it, written on values so that the
    // compiler may use a max instruction.
    const auto larger = [](double u, double v) { return v > u ? v : u; };
    const double m = larger(std::abs(a), std::abs(b));
    switch (irelab) {
    case d02bbf_absolute: return 1.0;
    case d02bbf_relative: return larger(m, std::numeric_limits<double>::min());
    default: return larger(1.0, m);
    }
}

// The loops of a Merson step over the n components (stage arguments, the
// solution, the error test), in ode.cpp: entry points compiled twice, for
// the baseline processor and for AVX, one set chosen at the first call.
// Both evaluate the same rounded operations in the same order (AVX has no
// fused multiply-add): only the vector width differs.
struct MersonLoops {
    // y + c k1
    void (*stage)(std::size_t n, double* out, const double* y, double c, const double* k1);
    // y + c (k1 + w2 k2)
    void (*stage_sum)(std::size_t n, double* out, const double* y, double c, const double* k1, const double* k2,
                      double w2);
    // y + c (k1 - 3 k3 + 4 k4)
    void (*stage_last)(std::size_t n, double* out, const double* y, double c, const double* k1, const double* k3,
                       const double* k4);
    // y + c (k1 + 4 k4 + k5)
    void (*solution)(std::size_t n, double* out, const double* y, double c, const double* k1, const double* k4,
                     const double* k5);
    // The error ratio of the step by IRELAB 0-2 (merson_error).
    double (*error[3])(std::size_t n, const double* y, const double* yn, const double* k1, const double* k3,
                       const double* k4, const double* k5, double* e, double* w);
    // The starting step's largest |y_i| / (tol w_i) and |f1_i| / (tol w_i), and
    // largest |f2_i - f1_i| / (tol w_i), by IRELAB 0-2 (merson_sizes, merson_change).
    void (*sizes[3])(std::size_t n, const double* y, const double* f1, double tol, double& d0, double& d1);
    double (*change[3])(std::size_t n, const double* y, const double* f1, const double* f2, double tol);
};
const MersonLoops& merson_loops();
// The baseline set alone (for tests: both sets must agree to the last bit).
const MersonLoops& merson_loops_baseline();

// A watch that never ends an integration.
struct NoWatch {
    constexpr bool operator()(double, double) const { return false; }
};

// One integration from x to `target`, which it reaches exactly; h is the
// step to try first (0: choose one) and on return the step to try next.
// After every accepted step watch(x, h) is asked, with the point reached
// and the step to try next, whether to end the integration there.
// Returns 0 or an error code; x and y hold the point reached.
template <class Fcn, class Watch>
int merson_leg(Fcn& fcn, int n, double& x, double target, double* y, double tol, int irelab, double* w,
               double& h, bool& stepped, Watch& watch)
{
    constexpr double safety = 0.9;
    constexpr double max_growth = 5.0;
    constexpr double max_shrink = 0.2;
    // Error per unit step ~ h^4: the step scales with the fourth root of the
    // error ratio, taken as two square roots.
    auto fourth_root = [](double v) { return std::sqrt(std::sqrt(v)); };
    constexpr double eps = std::numeric_limits<double>::epsilon();
    constexpr double min_step_ulps = 16.0; // a step below this many ulps of x makes no progress

    const auto un = static_cast<std::size_t>(n);
    double* f1 = w;
    double* f2 = w + un; // also the trial point of the starting-step estimate
    double* f3 = w + 2 * un;
    double* f4 = w + 3 * un;
    double* f5 = w + 4 * un;
    double* yt = w + 5 * un; // stage argument
    double* yn = w + 6 * un; // solution at the end of the step

    const double dir = target > x ? 1.0 : -1.0;
    const MersonLoops& loops = merson_loops();

    call_rhs(fcn, x, y, f1, n);
    if (h == 0.0) {
        // Starting step: h0 from the sizes of y and y', then a second
        // estimate from the change of y' over h0 (Hairer et al.).
        double d0 = 0.0, d1 = 0.0;
        loops.sizes[irelab](un, y, f1, tol, d0, d1);
        double h0 = (d0 < 1.0e-5 || d1 < 1.0e-5) ? 1.0e-6 : 0.01 * d0 / d1;
        if (!std::isfinite(h0)) h0 = 1.0e-6; // derivatives not finite: let the step test reject
        h0 = std::min(h0, std::abs(target - x));
        for (std::size_t i = 0; i < un; ++i) yt[i] = y[i] + dir * h0 * f1[i];
        call_rhs(fcn, x + dir * h0, yt, f2, n);
        double d2 = loops.change[irelab](un, y, f1, f2, tol);
        d2 /= h0;
        const double dm = std::max(d1, d2);
        const double h1 = dm <= 1.0e-15 ? std::max(1.0e-6, 1.0e-3 * h0) : fourth_root(0.01 / dm);
        h = std::min(100.0 * h0, h1);
        if (!(h > 0.0 && std::isfinite(h))) h = h0;
    }
    h = std::abs(h);

    // The error test per component: |err_i| <= tol step w_i with the error
    // estimate err_i = hs (2 k1 - 9 k3 + 8 k4 - k5)_i / 30; as |hs| = step,
    // the ratio of the error to its bound is |(2 k1 - 9 k3 + 8 k4 - k5)_i|
    // / (30 tol w_i).
    const double inv_30_tol = 1.0 / (30.0 * tol);

    while (x != target) {
        const double span = std::abs(target - x);
        const double min_step = std::max(min_step_ulps * eps * std::max(std::abs(x), std::abs(target)),
                                         std::numeric_limits<double>::min());
        if (span <= min_step) {
            // Closer to the target than the arithmetic can step: arrived.
            x = target;
            break;
        }
        const bool last = h >= span * (1.0 - 4.0 * eps);
        const double step = last ? span : h;
        if (step < min_step) {
            return stepped ? d02bbf_no_progress : d02bbf_cannot_start;
        }
        const double hs = dir * step;
        const double h2 = hs / 2.0, h3 = hs / 3.0, h6 = hs / 6.0, h8 = hs / 8.0;

        // Merson's stages.
        loops.stage(un, yt, y, h3, f1);
        call_rhs(fcn, x + h3, yt, f2, n);
        loops.stage_sum(un, yt, y, h6, f1, f2, 1.0);
        call_rhs(fcn, x + h3, yt, f3, n);
        loops.stage_sum(un, yt, y, h8, f1, f3, 3.0);
        call_rhs(fcn, x + h2, yt, f4, n);
        loops.stage_last(un, yt, y, h2, f1, f3, f4);
        const double xnew = last ? target : x + hs;
        call_rhs(fcn, xnew, yt, f5, n);
        loops.solution(un, yn, y, h6, f1, f4, f5);
        // The stage argument and k2 are free now: scratch of the error test.
        const double ratio = loops.error[irelab](un, y, yn, f1, f3, f4, f5, yt, f2) * inv_30_tol;

        if (ratio <= 1.0) {
            x = xnew;
            std::copy(yn, yn + un, y);
            stepped = true;
            const double grow = ratio == 0.0 ? max_growth : safety / fourth_root(ratio);
            // A shortened last step says nothing about the step size.
            if (!last || step == h) h = step * std::clamp(grow, max_shrink, max_growth);
            if (watch(x, h)) return d02bbf_watch_ended;
            if (x != target) call_rhs(fcn, x, y, f1, n);
        } else {
            const double shrink = std::isfinite(ratio) ? safety / fourth_root(ratio) : max_shrink;
            h = step * std::clamp(shrink, max_shrink / 2.0, safety);
        }
    }
    return 0;
}

} // namespace detail

// Integrates y' = f(x, y), n equations, from x to xend.
//
// fcn(x, y, f) fills f with the derivatives at (x, y); y and f are
// `const double*` and `double*` (or spans of n entries).  output(xsol, y)
// (or output(xsol)) is called first with xsol = x, the starting point; it
// sets xsol to the next point where it wants the solution.  Each such point
// strictly between the point reached and xend is hit exactly and the hook
// called there again; a point at xend gets the last call; a point beyond
// xend ends the calls (the integration goes on to xend).  A hook that sets
// xsol at or behind the point reached ends the integration there with error
// code 4.
//
// On success x = xend and y the solution there; on any failure x and y hold
// the last point reached and its solution.  w: workspace of at least 7 n
// reals.  tol is not changed.  fcn and output may stop the program.
//
// With a watch: after every accepted step watch(x, h) (x the point reached,
// h the step the integrator will try next) may end the integration there
// (true), with error code 5; a caller that only needs to know whether an
// integration gets through uses it to give up one that it knows cannot.
//
// d02bbf_continued: the same, starting with the step h (0: estimated as by
// d02bbf) and handing back in h the step it would try next, so that a caller
// that integrates one solution in many short calls (one interval between
// two of its looks at the solution each) carries the step size from call to
// call instead of estimating a starting step at every call.
namespace detail {

template <class Fcn, class Out, class Watch>
void d02bbf_from(double& x, double xend, int n, std::span<double> y, double& tol, int irelab, Fcn& fcn, Out& output,
                 std::span<double> w, int& ifail, Watch& watch, double& h)
{
    const auto need = static_cast<std::size_t>(n > 0 ? n : 0);
    if (n <= 0 || !(tol > 0.0) || irelab < d02bbf_mixed || irelab > d02bbf_relative || y.size() < need
        || w.size() < d02bbf_work_per_equation * need) {
        fail(ifail, d02bbf_bad_arguments, "D02BBF", d02bbf_message(d02bbf_bad_arguments));
        return;
    }

    double xsol = x;
    call_output(output, xsol, y.data(), n);
    const double dir = xend > x ? 1.0 : -1.0;
    bool stepped = false;
    while (x != xend) {
        if (!((xsol - x) * dir > 0.0)) {
            fail(ifail, d02bbf_output_behind, "D02BBF", d02bbf_message(d02bbf_output_behind));
            return;
        }
        const bool output_due = (xsol - xend) * dir <= 0.0;
        const double target = output_due ? xsol : xend;
        const int code = merson_leg(fcn, n, x, target, y.data(), tol, irelab, w.data(), h, stepped, watch);
        if (code != 0) {
            fail(ifail, code, "D02BBF", d02bbf_message(code));
            return;
        }
        if (output_due) call_output(output, xsol, y.data(), n);
    }
    succeed(ifail);
}

} // namespace detail

template <class Fcn, class Out, class Watch = detail::NoWatch>
void d02bbf(double& x, double xend, int n, std::span<double> y, double& tol, int irelab, Fcn&& fcn, Out&& output,
            std::span<double> w, int& ifail, Watch&& watch = {})
{
    double h = 0.0;
    detail::d02bbf_from(x, xend, n, y, tol, irelab, fcn, output, w, ifail, watch, h);
}

template <class Fcn, class Out>
void d02bbf_continued(double& x, double xend, int n, std::span<double> y, double& tol, int irelab, Fcn&& fcn,
                      Out&& output, std::span<double> w, int& ifail, double& h)
{
    detail::NoWatch watch;
    detail::d02bbf_from(x, xend, n, y, tol, irelab, fcn, output, w, ifail, watch, h);
}

} // namespace nag
