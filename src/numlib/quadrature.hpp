// Quadrature.
//
//   d01amf  integral over an infinite range (QUADPACK QAGI, from GSL).
//   d01asf  Fourier cosine or sine integral over [a, infinity) (QUADPACK
//           QAWFE: the integral over each cycle of the oscillation by QAWO,
//           from GSL, and the epsilon algorithm on the series of cycles).
//   d01gaf  integral of tabulated data (Gill-Miller four-point method),
//           and the weights of its rule on a grid (d01gaf_weights).
//
// Each ends with `ifail` (numlib/ifail.hpp).  The integrands are callables
// f(t) of one real argument (by value or by reference) and may stop the
// program; the stop is carried out of GSL's C frames and rethrown.
//
// References:
//   R. Piessens, E. de Doncker-Kapenga, C. W. Ueberhuber, D. K. Kahaner,
//     QUADPACK, A Subroutine Package for Automatic Integration, Springer
//     (1983): QAGI, QAWO, QAWFE and the epsilon algorithm QELG.
//   P. E. Gill and G. F. Miller, An algorithm for the integration of
//     unequally spaced data, Comput. J. 15 (1972) 80.
#pragma once

#include <span>

#include "numlib/detail/callback.hpp"
#include "numlib/ifail.hpp"

namespace nag {

// ---- d01amf -----------------------------------------------------------------

// Range selector INF of d01amf.
inline constexpr int d01amf_to_bound = -1;   // (-infinity, bound]
inline constexpr int d01amf_from_bound = 1;  // [bound, infinity)
inline constexpr int d01amf_whole_line = 2;  // (-infinity, infinity)

// Error codes of d01amf.
inline constexpr int d01amf_subdivision_limit = 1; // LIMIT subintervals did not suffice
inline constexpr int d01amf_roundoff = 2;          // roundoff prevents the accuracy requested
inline constexpr int d01amf_bad_integrand = 3;     // extremely bad integrand behaviour
inline constexpr int d01amf_divergent = 5;         // divergent or very slowly convergent integral
inline constexpr int d01amf_bad_arguments = 6;     // INF, LW, LIW or the tolerances refused

// ---- d01asf -----------------------------------------------------------------

// Weight selector KEY of d01asf.
inline constexpr int d01asf_cosine = 1;
inline constexpr int d01asf_sine = 2;

// Error codes of d01asf.
inline constexpr int d01asf_cycle_limit = 1;        // LIMLST cycles without the accuracy requested
inline constexpr int d01asf_no_extrapolation = 2;   // the extrapolated series does not converge
inline constexpr int d01asf_bad_cycles = 3;         // the integral over some cycle failed (IERLST)
inline constexpr int d01asf_bad_arguments = 4;      // KEY, EPSABS, LIMLST, LW, LIW or list sizes refused

// Status of one cycle in IERLST: 0 converged, otherwise the QAWO code:
// 1 subdivision limit, 2 roundoff, 3 bad integrand behaviour, 4 the
// extrapolation of the cycle failed, 5 divergent.

// ---- d01gaf -----------------------------------------------------------------

// Error codes of d01gaf.
inline constexpr int d01gaf_too_few_points = 1; // n < 4
inline constexpr int d01gaf_not_monotonic = 2;  // abscissae neither strictly increasing nor decreasing

namespace detail {

int d01amf_integrate(gsl_function* f, CallbackGuard& guard, double bound, int inf, double epsabs,
                     double epsrel, double& result, double& abserr, int lw, int liw, const char*& message);

int d01asf_integrate(gsl_function* g, CallbackGuard& guard, double a, double omega, int key, double epsabs,
                     double& result, double& abserr, int limlst, int& lst, std::span<double> erlst,
                     std::span<double> rslst, std::span<int> ierlst, int lw, int liw, const char*& message);

} // namespace detail

// Integral of f over [bound, infinity) (inf = 1), (-infinity, bound]
// (inf = -1) or the whole line (inf = 2), to max(epsabs, epsrel |I|).
// lw and liw are the sizes of the workspace the caller grants: at most
// min(lw/4, liw) subintervals (lw >= 4, liw >= 1).
template <class F>
void d01amf(F&& f, double bound, int inf, double epsabs, double epsrel, double& result, double& abserr,
            int lw, int liw, int& ifail)
{
    detail::CallbackGuard guard;
    detail::GslFunction<std::remove_reference_t<F>> fn(f, guard);
    const char* message = "";
    const int code = detail::d01amf_integrate(fn.get(), guard, bound, inf, epsabs, epsrel, result, abserr,
                                              lw, liw, message);
    guard.rethrow_if_pending();
    if (code == 0) {
        succeed(ifail);
    } else {
        fail(ifail, code, "D01AMF", message);
    }
}

// Fourier integral of g(t) cos(omega t) (key = 1) or g(t) sin(omega t)
// (key = 2) over [a, infinity), to the absolute accuracy epsabs.  The range
// is cut into cycles of (2 trunc|omega| + 1) pi/|omega|; each cycle is
// integrated by QAWO (at most min(lw/4, liw/2) subintervals, lw >= 4,
// liw >= 2) and the partial sums are extrapolated.  A first cycle longer
// than 64 (a small |omega|) is integrated in pieces [a, a + 1], [a + 1,
// a + 2], [a + 2, a + 4], ..., so that an integrand living near a is not
// missed by rule nodes spread over the whole cycle.  At most limlst (>= 3)
// cycles; lst receives the number used, and erlst, rslst, ierlst (each at
// least limlst long) the error estimate, the integral and the status of
// every cycle.  omega = 0: the cosine integral is the plain integral over
// [a, infinity) (one "cycle"), the sine integral 0.  A negative omega is
// taken by symmetry: cos(-w t) = cos(w t), sin(-w t) = -sin(w t).
template <class G>
void d01asf(G&& g, double a, double omega, int key, double epsabs, double& result, double& abserr, int limlst,
            int& lst, std::span<double> erlst, std::span<double> rslst, std::span<int> ierlst, int lw, int liw,
            int& ifail)
{
    detail::CallbackGuard guard;
    detail::GslFunction<std::remove_reference_t<G>> fn(g, guard);
    const char* message = "";
    const int code = detail::d01asf_integrate(fn.get(), guard, a, omega, key, epsabs, result, abserr, limlst,
                                              lst, erlst, rslst, ierlst, lw, liw, message);
    guard.rethrow_if_pending();
    if (code == 0) {
        succeed(ifail);
    } else {
        fail(ifail, code, "D01ASF", message);
    }
}

// Integral from x[0] to x[n-1] of the function tabulated as y[i] = f(x[i]),
// n >= 4, the abscissae strictly increasing or strictly decreasing.  Each
// interval takes the cubic through four neighbouring points (the first and
// last intervals the cubic through the four end points), so the rule is
// exact for cubics; er estimates the error from the differences between
// neighbouring cubics.  On failure ans = er = 0.
void d01gaf(std::span<const double> x, std::span<const double> y, int n, double& ans, double& er, int& ifail);

// The weights w[0..n-1] of d01gaf's rule on the abscissae x (its answer is
// linear in the tabulated values): w[0] y[0] + ... + w[n-1] y[n-1], summed
// in that order from 0, gives d01gaf's integral to rounding, so that many
// integrands tabulated on one grid cost one dot product each.  The same
// conditions on n and x and the same error codes as d01gaf (w must hold n
// weights); on failure the first n weights (as many as w holds) are 0.
void d01gaf_weights(std::span<const double> x, int n, std::span<double> w, int& ifail);

} // namespace nag
