// Modified Bessel functions I_k(z) of complex argument for a run of
// consecutive whole orders k = nu0 ... nmax, all in one sweep (s18def).
//
// Method:
//  - |z| <= series_radius: the power series
//        I_k(z) = (z/2)^k / k! * sum_j (z^2/4)^j k! / (j! (k + j)!),
//    summed per order; the prefactor is carried up from order to order.
//  - otherwise Miller's algorithm on w = z, or w = -z when Re z < 0
//    (reflection I_k(-w) = (-1)^k I_k(w) keeps exp(w) from being tiny, which
//    would make the normalisation below cancel catastrophically):
//    the backward recurrence p_(k-1) = p_(k+1) + (2k/w) p_k from p_(M+1) = 0,
//    p_M = 1 yields p_k proportional to I_k(w), since I_k is the minimal
//    solution of the recurrence for every w.  The start order M comes from a
//    forward run of the same recurrence from the top order (Gautschi's test):
//    the relative error of Miller's values falls like the inverse square of
//    that forward solution's growth.  The Neumann sum
//        exp(w) = I_0(w) + 2 sum_(k>=1) I_k(w)
//    fixes the constant: I_k(w) = p_k exp(w) / S with S = p_0 + 2 sum p_k.
//    Scaled by exp(-Re w) the factor is exp(i Im w) / S, of modulus 1/|S|, so
//    scaled values cannot overflow; the p_k are rescaled whenever they grow
//    large.  Unscaled values are the scaled ones times exp(|Re z|).
//  - Accuracy: absolute error below about 1e-13 I_k(|z|) (|I_k(z)| <= I_k(|z|)
//    for whole k); relative near the real axis, absolute next to the zeros of
//    I_k on the imaginary axis (where I_k(iy) = i^k J_k(y)).
//
// The sweep allocates nothing: the values go straight into the caller's array.
//
// References:
//   J. C. P. Miller, Bessel Functions Part II, British Association
//     Mathematical Tables vol. X (1952): the backward recurrence.
//   W. Gautschi, "Computational aspects of three-term recurrence relations",
//     SIAM Review 9 (1967) 24-82: minimal solutions, choice of the start.
//   A. Gil, J. Segura, N. M. Temme, Numerical Methods for Special Functions,
//     SIAM (2007), ch. 4.
//   NIST Digital Library of Mathematical Functions, 10.25.2 (series),
//     10.29.1 (recurrence), 10.35.1 (generating function at t = 1: the Neumann sum).
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "numlib/ifail.hpp"
#include "numlib/specfun.hpp"

namespace nag {

namespace {

using cplx = std::complex<double>;

constexpr double eps = std::numeric_limits<double>::epsilon();
// Below this |z| the power series converges within a few terms per order.
constexpr double series_radius = 2.0;
// The forward test stops when its solution has grown by this factor; Miller's
// relative error is then about the inverse square, far below eps.
constexpr double start_test_growth = 1.0e12;
// Backward values above this are multiplied by rescale_factor.
constexpr double rescale_threshold = 1.0e150;
constexpr double rescale_factor = 1.0e-150;
// Beyond this exp(|Re z|) is formed as a product of two halves.
constexpr double exp_safe = 700.0;

// |re| + |im|: a cheap magnitude, within a factor sqrt 2 of the modulus.
inline double norm1(double re, double im) { return std::fabs(re) + std::fabs(im); }

// Scaled-or-unscaled power series for orders nu0 ... nu0 + n - 1, each value
// times `factor`.  Valid for |z| <= series_radius (terms decrease from the
// first one on, so stopping at a term below eps/2 leaves an error of about eps
// times the sum of the moduli, that is eps I_k(|z|)).
void series_sweep(cplx z, int nu0, int n, double factor, std::span<cplx> cy)
{
    const double hr = 0.5 * z.real(), hi = 0.5 * z.imag();     // z/2
    const double qr = hr * hr - hi * hi, qi = 2.0 * hr * hi;     // z^2/4
    // Prefactor c = factor (z/2)^k / k!, carried up one order at a time.
    double cr = factor, ci = 0.0;
    auto step_prefactor = [&](int k) {
        const double tr = cr * hr - ci * hi, ti = cr * hi + ci * hr;
        cr = tr / k;
        ci = ti / k;
    };
    for (int k = 1; k <= nu0; ++k) step_prefactor(k);
    for (int j = 0; j < n; ++j) {
        const int k = nu0 + j;
        if (j > 0) step_prefactor(k);
        double sr = 1.0, si = 0.0, tr = 1.0, ti = 0.0;
        for (int i = 1; norm1(tr, ti) > 0.5 * eps; ++i) {
            const double d = 1.0 / (static_cast<double>(i) * (k + i));
            const double ur = (tr * qr - ti * qi) * d, ui = (tr * qi + ti * qr) * d;
            tr = ur;
            ti = ui;
            sr += tr;
            si += ti;
        }
        cy[j] = cplx(cr * sr - ci * si, cr * si + ci * sr);
    }
}

// Start order of the backward recurrence for top order nmax at 2/w = (qr, qi):
// runs w_(k+1) = w_(k-1) - k (2/w) w_k from w_nmax = 0, w_(nmax+1) = 1 until
// the solution has grown by start_test_growth.  Beyond k = 2|w| each step
// multiplies the dominant solution by about 2k/|w| - 1 >= 3 or more, so the
// loop ends within a few dozen steps past 2|w|; the cap is only a guard.
int start_order(double qr, double qi, int nmax, double modw)
{
    double w0r = 0.0, w0i = 0.0, w1r = 1.0, w1i = 0.0;
    const int cap = nmax + static_cast<int>(2.0 * modw) + 1000;
    int k = nmax + 1;
    while (norm1(w1r, w1i) < start_test_growth && k < cap) {
        const double nr = w0r - k * (qr * w1r - qi * w1i);
        const double ni = w0i - k * (qr * w1i + qi * w1r);
        w0r = w1r;
        w0i = w1i;
        w1r = nr;
        w1i = ni;
        ++k;
    }
    return k;
}

// Miller sweep for |z| > series_radius: values scaled by exp(-|Re z|) for the
// orders nu0 ... nu0 + n - 1 into cy.
void miller_sweep_scaled(cplx z, int nu0, int n, std::span<cplx> cy)
{
    const bool reflect = z.real() < 0.0;
    const cplx w = reflect ? -z : z;
    const int nmax = nu0 + n - 1;
    const double modw2 = std::norm(w);
    const double qr = 2.0 * w.real() / modw2, qi = -2.0 * w.imag() / modw2;   // 2/w
    const int m = start_order(qr, qi, nmax, std::sqrt(modw2));

    double p1r = 0.0, p1i = 0.0;   // p_(k+1)
    double pr = 1.0, pi = 0.0;     // p_k
    double sr = 0.0, si = 0.0;     // sum of p_k over the orders k >= 1 passed
    int stored = n;                // first index of cy written so far
    int live_end = n;              // cy[live_end..n-1] have underflowed to 0
    for (int k = m; k >= 1; --k) {
        if (k <= nmax && k >= nu0) {
            stored = k - nu0;
            cy[stored] = cplx(pr, pi);
        }
        sr += pr;
        si += pi;
        const double tr = k * qr, ti = k * qi;
        const double nr = p1r + (tr * pr - ti * pi);
        const double ni = p1i + (tr * pi + ti * pr);
        p1r = pr;
        p1i = pi;
        pr = nr;
        pi = ni;
        if (norm1(pr, pi) > rescale_threshold) {
            pr *= rescale_factor;
            pi *= rescale_factor;
            p1r *= rescale_factor;
            p1i *= rescale_factor;
            sr *= rescale_factor;
            si *= rescale_factor;
            // Stored values shrink with the rest; those that reach 0 stay 0
            // and are skipped from then on (long runs of high orders).
            for (int j = stored; j < live_end; ++j) cy[j] *= rescale_factor;
            while (live_end > stored && cy[live_end - 1] == cplx(0.0, 0.0)) --live_end;
        }
    }
    if (nu0 == 0) cy[0] = cplx(pr, pi);

    // Normalisation: scaled I_k(w) = p_k exp(i Im w) / S.
    const cplx s(pr + 2.0 * sr, pi + 2.0 * si);
    const cplx phase(std::cos(w.imag()), std::sin(w.imag()));
    const cplx norm = phase / s;
    for (int j = 0; j < n; ++j) {
        const double sign = (reflect && (nu0 + j) % 2 != 0) ? -1.0 : 1.0;
        const cplx v = cy[j];
        cy[j] = cplx(sign * (v.real() * norm.real() - v.imag() * norm.imag()),
                     sign * (v.real() * norm.imag() + v.imag() * norm.real()));
    }
}

// Multiplies the scaled values by exp(a), a = |Re z|; false (values left
// scaled) when the largest would overflow.
bool unscale(double a, int n, std::span<cplx> cy)
{
    if (a == 0.0) return true;
    if (a <= exp_safe) {
        const double f = std::exp(a);
        for (int j = 0; j < n; ++j) cy[j] *= f;
        return true;
    }
    const double half = std::exp(0.5 * a);
    double largest = 0.0;
    for (int j = 0; j < n; ++j)
        largest = std::fmax(largest, std::fmax(std::fabs(cy[j].real()), std::fabs(cy[j].imag())));
    if (!std::isfinite(largest * half * half)) return false;
    for (int j = 0; j < n; ++j) cy[j] = (cy[j] * half) * half;
    return true;
}

std::string message(const char* fmt, double v)
{
    char line[128];
    std::snprintf(line, sizeof line, fmt, v);
    return line;
}

} // namespace

// I_(fnu + j)(z), j = 0 ... n-1, unscaled or scaled by exp(-|Re z|).
void s18def(double fnu, std::complex<double> z, int n, char scale,
            std::span<std::complex<double>> cy, int& nz, int& ifail)
{
    nz = 0;
    const bool scaled = scale == 'S' || scale == 's';
    if (!scaled && scale != 'U' && scale != 'u') {
        fail(ifail, s18def_bad_argument, "S18DEF", std::string("On entry, SCALE = '") + scale +
                                                       "': SCALE must be 'U' or 'S'");
        return;
    }
    if (n < 1) {
        fail(ifail, s18def_bad_argument, "S18DEF", message("On entry, N = %.0f: N must be at least 1", n));
        return;
    }
    if (cy.size() < static_cast<std::size_t>(n)) {
        fail(ifail, s18def_bad_argument, "S18DEF",
             message("On entry, N = %.0f: CY holds fewer than N values", n));
        return;
    }
    if (!(fnu >= 0.0) || fnu != std::floor(fnu)) {
        fail(ifail, s18def_bad_argument, "S18DEF",
             message("On entry, FNU = %13.5e: FNU must be a whole number >= 0", fnu));
        return;
    }
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) {
        fail(ifail, s18def_bad_argument, "S18DEF", "On entry, Z is not finite");
        return;
    }
    const double modz = std::abs(z);
    if (modz > s18def_max_size || fnu + (n - 1) > s18def_max_size) {
        fail(ifail, s18def_too_large, "S18DEF",
             message("On entry, ABS(Z) or FNU+N-1 is too large (above %9.2e): no computation",
                     s18def_max_size));
        return;
    }

    const int nu0 = static_cast<int>(fnu);
    const double a = std::fabs(z.real());
    if (modz <= series_radius) {
        series_sweep(z, nu0, n, scaled ? std::exp(-a) : 1.0, cy);
    } else {
        miller_sweep_scaled(z, nu0, n, cy);
        if (!scaled && !unscale(a, n, cy)) {
            fail(ifail, s18def_overflow, "S18DEF",
                 message("On entry, ABS(Re Z) = %13.5e: the unscaled values overflow", a));
            return;
        }
    }
    if (modz > 0.0)
        for (int j = 0; j < n; ++j)
            if (cy[j] == cplx(0.0, 0.0)) ++nz;
    succeed(ifail);
}

} // namespace nag
