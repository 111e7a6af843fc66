// Zeros of a function of one real variable.
//
//   c05adf  zero in a bracket [a, b]: Brent's (Bus-Dekker type) combination of
//           bisection, secant and inverse quadratic interpolation (GSL),
//           tolerance EPS on x, |f| < ETA accepted at once.
//   c05avf  search for a sign change from a point in steps of growing size,
//           by reverse communication (the caller evaluates the function).
//
// Both end with the failure mode/error code `ifail` of numlib/ifail.hpp.
//
// References:
//   R. P. Brent, Algorithms for Minimization without Derivatives,
//     Prentice-Hall (1973), ch. 4.
//   J. C. P. Bus and T. J. Dekker, Two efficient algorithms with guaranteed
//     convergence for finding a zero of a function, ACM TOMS 1 (1975) 330.
#pragma once

#include <array>

#include "numlib/detail/callback.hpp"
#include "numlib/ifail.hpp"

namespace nag {

// ---- c05adf -----------------------------------------------------------------

// Error codes of c05adf.
inline constexpr int c05adf_bad_arguments = 1; // eps <= 0, a = b, or f(a), f(b) of one sign
inline constexpr int c05adf_too_accurate = 2;  // EPS below what the arithmetic can resolve at x
inline constexpr int c05adf_pole = 3;          // sign change at x, but |f| grew: probably a pole

namespace detail {

// The last function evaluation of a root search (to apply the ETA test to
// the iterate without evaluating f again).
struct LastEvaluation {
    double x {0.0};
    double fx {0.0};
    bool valid {false};
};

// The search itself; returns 0 or an error code, or -1 when a callback threw
// (the exception is then pending in `guard`).  `detail` receives the message
// line of an error.
int c05adf_search(double a, double b, double eps, double eta, gsl_function* f, CallbackGuard& guard,
                  const LastEvaluation& last, double& x, const char*& detail);

} // namespace detail

// Zero of f in [a, b] with f(a) and f(b) of opposite signs (or one of them
// zero).  The search ends when the bracket is shorter than eps, or at once
// at a point where |f| < eta (eta = 0: only an exact zero).  x receives the
// zero.  f is called as f(x) with x a double (by value or by reference); it
// may stop the program.
template <class F>
void c05adf(double a, double b, double eps, double eta, F&& f, double& x, int& ifail)
{
    detail::LastEvaluation last;
    auto tracked = [&f, &last](double t) {
        const double v = detail::call_real(f, t);
        last = {t, v, true};
        return v;
    };
    detail::CallbackGuard guard;
    detail::GslFunction<decltype(tracked)> fn(tracked, guard);
    const char* message = "";
    const int code = detail::c05adf_search(a, b, eps, eta, fn.get(), guard, last, x, message);
    guard.rethrow_if_pending();
    if (code == 0) {
        succeed(ifail);
    } else {
        fail(ifail, code, "C05ADF", message);
    }
}

// ---- c05avf -----------------------------------------------------------------

// Work array of c05avf: the whole state of a search lives here, in the
// caller's storage, between the calls.
inline constexpr int c05avf_work_size = 11;
using C05avfWork = std::array<double, c05avf_work_size>;

// Values of `ind`.
inline constexpr int c05avf_start_with_value = -1; // first call, fx = f(x) given
inline constexpr int c05avf_start = 1;             // first call, fx not yet known
inline constexpr int c05avf_evaluate = 2;          // on return: evaluate fx = f(x), call again
inline constexpr int c05avf_done = 0;              // on return: the search has ended

// Error codes of c05avf.
inline constexpr int c05avf_bad_arguments = 1; // ind, bounds, x outside the bounds, h = 0
inline constexpr int c05avf_work_changed = 2;  // the work array or x was changed between calls
inline constexpr int c05avf_no_sign_change = 4; // no sign change between the bounds

// One step of the search for an interval in which f changes sign, starting
// at x with steps of basic size h inside [boundl, boundu].  The steps double
// on each side, alternately in the direction of h and against it, and the
// last point of each side is the bound itself.
//
// Protocol: first call with ind = -1 (fx = f(x)) or 1 (fx not set).  While
// the call returns ind = 2 (with ifail = 0), evaluate fx = f(x) at the x it
// returned and call again, changing nothing else but ifail, which selects the
// failure mode afresh at every call.  On return with ind = 0
// and ifail = 0 the function changes sign between x and y (f(x) = 0 exactly
// gives y = x).  On any failure ind = 0 and ifail holds the code: 1
// arguments refused, 2 work array or x changed between calls (y = x in both),
// 4 no sign change found between the bounds (x and y are then the starting
// point).  h is not changed.
void c05avf(double& x, double& fx, double& h, double boundl, double boundu, double& y, C05avfWork& c,
            int& ind, int& ifail);

} // namespace nag
