// Gamma, ln Gamma, I0 and I1 of real argument on top of GSL (erfc, from the
// C library, is inline in specfun.hpp).
//
// GSL supplies the values; this file adds the argument checks and the error
// codes of the failure protocol, and widens GSL's ranges where the value is
// still representable (Gamma between 171 and 171.62, I0 and I1 above |x| = 700).
//
// References:
//   GSL 2.7 reference manual, "Special Functions" (gamma, Bessel I0, I1).
//   The range limits of Gamma in IEEE double precision were computed with
//   mpmath: Gamma(171.6243769563027) = DBL_MAX, |Gamma(-170.5674972726612)| is
//   about DBL_MIN.
#include "numlib/specfun.hpp"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_bessel.h>
#include <gsl/gsl_sf_gamma.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "numlib/ifail.hpp"

namespace nag {

namespace {

constexpr double huge = std::numeric_limits<double>::max();
constexpr double tiny = std::numeric_limits<double>::min(); // smallest normal number

// Gamma(x) overflows above this argument (Gamma(171.6243769563027) = DBL_MAX).
constexpr double gamma_xmax = 171.6243769563027;
// Below this argument |Gamma| drops under the smallest normal number, and
// further out it stays under it except within a few hundredths of the poles:
// there the value is taken from ln|Gamma|, elsewhere refused as underflowing.
constexpr double gamma_xneg = -170.5674972726612;
// For |x| below 1/DBL_MAX, Gamma(x) ~ 1/x overflows.
constexpr double gamma_xsmall = 1.0 / huge;
// GSL's gamma overflows from here on although Gamma itself does not yet.
constexpr double gsl_gamma_xmax = 171.0;
// GSL's I0 and I1 overflow in exp(|x|) before the value does; above this we
// take the scaled function times exp(|x|) in two halves.
constexpr double bessel_exp_safe = 700.0;

// One message line "X = <x>: <what>".
std::string arg_message(const char* name, double x, const char* what)
{
    char line[128];
    std::snprintf(line, sizeof line, "On entry, %s = %13.5e: %s", name, x, what);
    return line;
}

// I0 or I1 by GSL; for large |x| as exp(|x|) times the scaled function, so
// that only a value that really overflows is reported.
double bessel_i01(int order, double x, int& ifail, const char* routine)
{
    install_gsl_quiet_handler();
    gsl_sf_result r;
    const double ax = std::fabs(x);
    if (!(ax > bessel_exp_safe)) {
        if (order == 0) gsl_sf_bessel_I0_e(x, &r);
        else gsl_sf_bessel_I1_e(x, &r);
        succeed(ifail);
        return r.val;
    }
    if (order == 0) gsl_sf_bessel_I0_scaled_e(x, &r);
    else gsl_sf_bessel_I1_scaled_e(x, &r);
    const double half = std::exp(0.5 * ax);
    const double value = r.val * half * half;
    if (!std::isfinite(value)) {
        fail(ifail, s18ae_af_too_large, routine,
             arg_message("X", x, "ABS(X) is too large, the result overflows"));
        return order == 0 ? huge : std::copysign(huge, x);
    }
    succeed(ifail);
    return value;
}

} // namespace

// Gamma(x) by GSL, with the four failure ranges checked first.
double s14aaf(double x, int& ifail)
{
    install_gsl_quiet_handler();
    if (x > gamma_xmax) {
        fail(ifail, s14aaf_too_large, "S14AAF", arg_message("X", x, "X is too large, Gamma(X) overflows"));
        return huge;
    }
    if (std::fabs(x) < gamma_xsmall) {
        fail(ifail, s14aaf_too_close_to_zero, "S14AAF",
             arg_message("X", x, "X is too close to zero, Gamma(X) overflows"));
        return std::copysign(huge, x);
    }
    if (x < 0.0 && x == std::floor(x)) {
        fail(ifail, s14aaf_negative_integer, "S14AAF",
             arg_message("X", x, "X is a negative integer, Gamma(X) has a pole"));
        return huge;
    }
    gsl_sf_result r;
    if (x < gamma_xneg) {
        // Far out on the negative axis |Gamma| is below the smallest normal
        // number except close to the poles; ln|Gamma| with its sign tells.
        double sign = 0.0;
        gsl_sf_lngamma_sgn_e(x, &r, &sign);
        const double value = sign * std::exp(r.val);
        if (std::fabs(value) >= tiny && std::isfinite(value)) {
            succeed(ifail);
            return value;
        }
        fail(ifail, s14aaf_too_large_negative, "S14AAF",
             arg_message("X", x, "X is too large and negative, Gamma(X) underflows"));
        return 0.0;
    }
    if (x > gsl_gamma_xmax) {
        // Gamma(x) = (x - 1) Gamma(x - 1): one step down into GSL's range.
        gsl_sf_gamma_e(x - 1.0, &r);
        r.val *= x - 1.0;
    } else {
        gsl_sf_gamma_e(x, &r);
    }
    succeed(ifail);
    return r.val;
}

// ln Gamma(x) for x > 0 by GSL.
double s14abf(double x, int& ifail)
{
    install_gsl_quiet_handler();
    if (!(x > 0.0)) {
        fail(ifail, s14abf_failed, "S14ABF", arg_message("X", x, "X <= 0, ln Gamma(X) is undefined"));
        return 0.0;
    }
    if (x < tiny) {
        // Subnormal x: ln Gamma(x) = -ln x - gamma_E x + O(x^2), where only
        // the first term counts (GSL refuses these arguments).
        succeed(ifail);
        return -std::log(x);
    }
    gsl_sf_result r;
    gsl_sf_lngamma_e(x, &r);
    if (!std::isfinite(r.val)) {
        fail(ifail, s14abf_failed, "S14ABF", arg_message("X", x, "X is too large, ln Gamma(X) overflows"));
        return huge;
    }
    succeed(ifail);
    return r.val;
}

// P(a, x) and Q(a, x) by GSL, the smaller one directly.
void s14baf(double a, double x, double& p, double& q, int& ifail)
{
    install_gsl_quiet_handler();
    p = 0.0;
    q = 0.0;
    if (!(a > 0.0) || std::isinf(a)) {
        fail(ifail, s14baf_shape_not_positive, "S14BAF", arg_message("A", a, "A <= 0 or not finite"));
        return;
    }
    if (!(x >= 0.0)) {
        fail(ifail, s14baf_negative_argument, "S14BAF", arg_message("X", x, "X < 0"));
        return;
    }
    gsl_sf_result r;
    const bool lower = x < a;
    const int status = lower ? gsl_sf_gamma_inc_P_e(a, x, &r) : gsl_sf_gamma_inc_Q_e(a, x, &r);
    if (status != GSL_SUCCESS || !std::isfinite(r.val)) {
        fail(ifail, s14baf_no_convergence, "S14BAF",
             arg_message("A", a, "the series or continued fraction did not converge"));
        return;
    }
    (lower ? p : q) = r.val;
    (lower ? q : p) = 1.0 - r.val;
    succeed(ifail);
}

double s18aef(double x, int& ifail) { return bessel_i01(0, x, ifail, "S18AEF"); }

double s18aff(double x, int& ifail) { return bessel_i01(1, x, ifail, "S18AFF"); }

} // namespace nag
