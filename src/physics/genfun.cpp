#include "physics/genfun.hpp"

#include <cmath>

#include "model/records.hpp"
#include "numlib/complex_divide.hpp"
#include "numlib/complex_modulus.hpp"
#include "numlib/ifail.hpp"
#include "numlib/specfun.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

using cplx = std::complex<double>;

constexpr double two_over_sqrt_pi = 1.1283791670955126;
constexpr double two_over_sqrt_pi_ierfc = 1.128379167095513; // as the repeated integrals use it
constexpr double one_over_sqrt_pi = 0.5641895835477563;
constexpr double sqrt_pi = 1.772453850905516;
constexpr double sqrt_half_pi = 1.2533141373155;            // sqrt(pi/2)
constexpr double euler_gamma = 0.5772156649;

// Limits of the three methods for g_0.
constexpr double taylor_term_max = 1e28;  // a larger term: the series is hopeless
constexpr int taylor_terms_max = 301;
constexpr double fraction_size_max = 1e29; // |A| + |B| beyond this: the convergents overflow
constexpr double fraction_denominator_min = 1e-30;
constexpr int fraction_steps_max = 100;
// The asymptotic series reaches its smallest term near m = |z|^2 and stops
// there at the latest; with a positive accuracy and a finite z, terms that
// shrink past 1e-300 end it long before this many.  Only a NaN (or a
// non-positive accuracy) would keep it going.
constexpr int asymptotic_terms_max = 1000;

// Bounds on |z| of the automatic choice.
constexpr double taylor_radius = 3.0;
constexpr double fraction_radius = 10.0;
constexpr double gncs_taylor_refuse = 7.0; // forced Taylor series refused from here on
constexpr double gncs_tiny_z = 0.001;      // forced fraction or asymptotic series refused up to here

// Largest x^2 of a negative real argument in gn_s: 2 exp(x^2) swamps g_0.
constexpr double gn_s_square_max = 75.0;

using rt::say;

// The tests of the methods on |z| and its likes: plain comparisons of real
// values, and for complex values the squared moduli with the decisions of
// std::abs (numlib/complex_modulus.hpp), since a modulus (hypot) per test
// and term would be most of the cost of a complex g_0.  Each series takes
// its bounds' squares once.  Quotients are nag::divide's (the complex ones
// inline, to the library's last bit).
using nag::ModulusBound;
using nag::ScaledModulusBound;

// One attempt of a method on g_0: the value (the last estimate when the
// method failed), whether it converged and, for the messages of gn_cs, why
// the Taylor series failed and the size of the last asymptotic term.
template <class T>
struct Attempt {
    T value {};
    bool ok {false};
    bool too_many_terms {false}; // Taylor series: ran out of terms (not a huge term)
    double last_term {0.0};      // asymptotic series: |s_(m-1)/z| at the failure
};

// Taylor series g_0 = exp(z^2) - (2/sqrt(pi)) sum z (2z^2)^k/(2k+1)!!.
template <class T>
Attempt<T> taylor(T z, double eps)
{
    Attempt<T> a;
    const T ez2 = std::exp(z * z);
    const T z2x2 = 2.0 * z * z;
    T term = -two_over_sqrt_pi * z;
    T sum = term;
    const ModulusBound huge(taylor_term_max), small(eps);
    const ScaledModulusBound relative(eps);
    for (int k = 1;; ++k) {
        if (huge.above(term)) break;
        const T prev = term;
        term *= z2x2 / double(2 * k + 1);
        sum += term;
        if (k == taylor_terms_max) {
            a.too_many_terms = true;
            break;
        }
        if (small.below(prev) || relative.below(prev, ez2 + sum)) {
            a.ok = true;
            break;
        }
    }
    a.value = ez2 + sum;
    return a;
}

// Laplace continued fraction sqrt(pi) g_0 = 1/(z + (1/2)/(z + 1/(z + (3/2)/(z + ...)))),
// the tail F = A_j/B_j from the three-term recurrences of the convergents.
template <class T>
Attempt<T> fraction(T z, double eps)
{
    Attempt<T> a;
    T a2 = 1.0, a1 = 0.0, b2 = 0.0, b1 = 1.0; // A_(j-2), A_(j-1), B_(j-2), B_(j-1)
    T f_prev = 0.0;
    const ModulusBound vanishing(fraction_denominator_min);
    const ScaledModulusBound relative(eps);
    for (int j = 1; j <= fraction_steps_max; ++j) {
        if (nag::moduli_sum_above(a1, b1, fraction_size_max)) break;
        const double half_j = 0.5 * j;
        const T aj = z * a1 + half_j * a2;
        const T bj = z * b1 + half_j * b2;
        if (vanishing.at_most(bj)) break;
        const T f = nag::divide(aj, bj);
        a2 = a1;
        a1 = aj;
        b2 = b1;
        b1 = bj;
        const bool done = relative.at_most(f - f_prev, z + f);
        f_prev = f;
        if (done) {
            a.ok = true;
            break;
        }
    }
    a.value = one_over_sqrt_pi / (z + f_prev);
    return a;
}

// Asymptotic series sqrt(pi) z g_0 = 1 + sum (-1)^m (2m-1)!!/(2z^2)^m, cut
// before the first term below eps of the sum; fails when the terms start to
// grow before that, or after asymptotic_terms_max terms.
template <class T>
Attempt<T> asymptotic(T z, double eps)
{
    Attempt<T> a;
    const T minus_2z2 = -2.0 * z * z;
    T s = 1.0;
    T sum = 1.0;
    const ModulusBound one(1.0);
    const ScaledModulusBound relative(eps);
    for (int m = 1;; ++m) {
        const T q = double(2 * m - 1) / minus_2z2;
        if (one.above(q) || m > asymptotic_terms_max) {
            a.last_term = std::abs(s / z);
            break;
        }
        s *= q;
        if (relative.below(s, sum)) {
            a.ok = true;
            break;
        }
        sum += s;
    }
    a.value = sum / (sqrt_pi * z);
    return a;
}

template <class T>
Attempt<T> run_method(int method, T z, double eps)
{
    switch (method) {
    case gn_taylor: return taylor(z, eps);
    case gn_fraction: return fraction(z, eps);
    default: return asymptotic(z, eps);
    }
}

// The method that takes over when `method` fails.
int fallback_of(int method) { return method == gn_fraction ? gn_taylor : gn_fraction; }

// The method of the automatic choice by |z|.
template <class T>
int automatic_method(T z, double fraction_limit)
{
    if (ModulusBound(taylor_radius).at_most(z)) return gn_taylor;
    if (ModulusBound(fraction_limit).at_most(z)) return gn_fraction;
    return gn_asymptotic;
}

bool negative_side(double x) { return x < 0.0; }
bool negative_side(cplx z) { return z.real() < 0.0; }

// g_0(z) with the fallbacks of gn_s and gncmplx: each method at most once;
// the status names the last passage (0 when the first method converged).
template <class T>
T g0_with_fallbacks(T z, int method, double eps, int& status)
{
    const bool reflect = negative_side(z);
    const T w = reflect ? -z : z;
    bool tried[5] {};
    status = gn_auto;
    Attempt<T> a = run_method(method, w, eps);
    tried[method] = true;
    while (!a.ok) {
        const int next = fallback_of(method);
        if (tried[next]) break;
        status = method; // the failing method names the passage
        method = next;
        tried[method] = true;
        a = run_method(method, w, eps);
    }
    return reflect ? 2.0 * std::exp(z * z) - a.value : a.value;
}

// g_1 .. g_n from g_-1 and g_0 by the upward recurrence, with z itself.
template <class T, class Out>
void raise_orders(T z, T g0, int n, Out out)
{
    T gm2 = two_over_sqrt_pi;
    T gm1 = g0;
    out(0, g0);
    for (int k = 1; k <= n; ++k) {
        const T gk = (0.5 * gm2 - z * gm1) / double(k);
        out(k, gk);
        gm2 = gm1;
        gm1 = gk;
    }
}

bool valid_switch(int status)
{
    return status == gn_auto || status == gn_asymptotic || status == gn_taylor || status == gn_fraction;
}

// s g_0(z) + i/(2a) of the barrier functions, and the status of gncmplx.
bool barrier_g0(double a, double x, double eps, cplx& g, int& status)
{
    const cplx z = cplx(-x, 2.0 * a) / std::sqrt(2.0);
    status = gn_auto;
    g = sqrt_half_pi * gncmplx(z.real(), z.imag(), 0, eps, status);
    if (status == gn_refused) return false;
    status = 0;
    return true;
}

} // namespace

double detail::ierfc_raised(int n, double x, double erfc_x)
{
    double i0 = erfc_x;
    double im1 = two_over_sqrt_pi_ierfc * std::exp(-x * x);
    for (int k = 1; k <= n; ++k) {
        const double ik = (0.5 * im1 - x * i0) / k;
        im1 = i0;
        i0 = ik;
    }
    return i0;
}

void gn_s(double x, int n, GnArray& g, double eps, int& status)
{
    if (!valid_switch(status)) {
        say(" ierr.eq.1.or.gt.3 in input in gn_s");
        status = gn_refused;
        return;
    }
    if (n < 0 || n > gn_max_order) {
        say(" wrong input in gn_s");
        status = gn_refused;
        return;
    }
    if (x < 0.0 && x * x > gn_s_square_max) {
        say("overflow in gn_s");
        status = gn_refused;
        return;
    }
    const int method = status == gn_auto ? automatic_method(x, fraction_radius) : status;
    const double g0 = g0_with_fallbacks(x, method, eps, status);
    raise_orders(x, g0, n, [&](int k, double v) { g[k] = v; });
}

std::complex<double> gncmplx(double x, double y, int n, double eps, int& status)
{
    if (!valid_switch(status)) {
        say(" ierr.eq.1.or.gt.3 in gn_c");
        status = gn_refused;
        return 0.0;
    }
    const cplx z(x, y);
    const int method = status == gn_auto ? automatic_method(z, fraction_radius) : status;
    const cplx g0 = g0_with_fallbacks(z, method, eps, status);
    cplx gn = g0;
    raise_orders(z, g0, n, [&](int, cplx v) { gn = v; });
    return gn;
}

void gn_cs(double x, double y, int n, GnCArray& g, double eps, int& status)
{
    g.fill(0.0);
    const cplx z(x, y);
    int method = 0;
    switch (status) {
    case gncs_auto: method = automatic_method(z, fraction_radius * (n + 1)); break;
    case gncs_force_taylor:
        if (std::abs(z) >= gncs_taylor_refuse) {
            status = gncs_taylor_failed;
            return;
        }
        method = gn_taylor;
        break;
    case gncs_force_fraction:
        if (std::abs(z) <= gncs_tiny_z) {
            status = gncs_fraction_gave_way;
            return;
        }
        method = gn_fraction;
        break;
    case gncs_force_asymptotic:
        if (std::abs(z) <= gncs_tiny_z) {
            status = gncs_asymptotic_gave_way;
            return;
        }
        method = gn_asymptotic;
        break;
    default:
        say(" ierr.gt.3 in gn_cs");
        status = gncs_refused;
        return;
    }

    const bool reflect = z.real() < 0.0;
    const cplx w = reflect ? -z : z;
    status = gncs_ok;
    Attempt<cplx> a;
    if (method == gn_asymptotic) {
        a = asymptotic(w, eps);
        if (a.ok) method = 0;
        else {
            rt::write_free(rt::unit_stdout, {" Accuracy in assymptotic expansion insufficient: abserr =", a.last_term});
            status = gncs_asymptotic_gave_way;
            method = gn_fraction;
        }
    }
    if (method == gn_fraction) {
        a = fraction(w, eps);
        if (a.ok) method = 0;
        else {
            status = gncs_fraction_gave_way;
            method = gn_taylor;
        }
    }
    if (method == gn_taylor) {
        a = taylor(w, eps);
        if (!a.ok) {
            if (a.too_many_terms) say(" No convergence in Taylor expansion of gn_cs");
            status = gncs_taylor_failed;
            return;
        }
    }
    const cplx g0 = reflect ? 2.0 * std::exp(z * z) - a.value : a.value;
    raise_orders(z, g0, n, [&](int k, cplx v) { g[k] = v; });
}

std::complex<double> sqrt_c(std::complex<double> z)
{
    const cplx w = std::sqrt(z);
    return w.imag() < 0.0 ? -w : w;
}

double ein2(double x, int& status)
{
    if (x > 15.0) return std::log(x) - 1.0 + 1.0 / x + euler_gamma;
    if (x < -25.0) {
        say("Too large argument in ein2");
        status = 1;
        return 0.0;
    }
    constexpr double last_term = 1e-7;
    double term = 0.5 * x;
    double sum = term;
    for (int n = 2; std::abs(term) >= last_term; ++n) {
        term *= -x * (n - 1) / (double(n) * (n + 1));
        sum += term;
    }
    return sum;
}

double gfunc(double a, double x, int& status)
{
    cplx g;
    if (!barrier_g0(a, x, model::rec.vdr.accur / 10.0, g, status)) return 0.0;
    return std::exp(-x * x) * std::norm(g);
}

double efunc(double a, double x, int& status)
{
    cplx g;
    if (!barrier_g0(a, x, model::rec.vdr.accur, g, status)) return 0.0;
    const cplx shifted = g + cplx(0.0, 1.0 / (2.0 * a));
    return std::exp(-x * x) * (2.0 * a * std::norm(shifted) - 1.0 / (2.0 * a));
}

double sfunc(double a, double x, int& status)
{
    cplx g;
    if (!barrier_g0(a, x, model::rec.vdr.accur, g, status)) return 0.0;
    const cplx shifted = g + cplx(0.0, 1.0 / (2.0 * a));
    return std::exp(-0.5 * x * x) * std::abs(2.0 * a) * std::abs(shifted);
}

} // namespace physics
