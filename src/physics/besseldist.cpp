#include "physics/besseldist.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "model/units.hpp"
#include "numlib/complex_modulus.hpp"
#include "numlib/ifail.hpp"
#include "numlib/specfun.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

using cd = std::complex<double>;

constexpr int top_start = 99;        // highest start index of the series (P(100) is the last entry)
constexpr int no_upper_end = 0;      // the sweep has not yet found where P becomes negligible
constexpr int series_terms = 400;    // terms of the series at the start index before giving up
constexpr double tiny_mean = 1e-30;  // smallest modulus of a complex mean in the power series
constexpr double series_tail = 1e-14; // last term of the complex power series
constexpr double series_cut = 50.0;  // |ln P| bound of the complex power series
constexpr double bessel_cut = 75.0;  // |ln P| bound of the complex Bessel form
constexpr double ibessel_tail = 1e-10; // smallest term of the series of I_n

double& at(DistTable& t, int n) { return t(dist_entry(n)); }

// Start index of the series: a little above the mean a - b, by d, where
// the terms of the distribution are still large; never above 99, and 0
// rather than negative when the mean is negative.
int start_index(double a, double b, double d)
{
    int ne = std::min(static_cast<int>(a - b + d), top_start);
    if (ne < 0 && a - b < 0.0) ne = 0;
    return ne;
}

// One pass over n >= -1 for the means (a, b): the series at the start index
// ne gives W(ne) and W(ne + 1), the downward recurrence
// W(n - 1) = (n W(n) + b W(n + 1))/a the values below.  While no n above the
// mean with W(n) < eps/10 has been met, the start index is raised and the
// new stretch swept down to the old start.  Returns false after " No
// convergence in besseldist_s"; `upper` receives the upper end of the range.
bool poisson_pass(double a, double b, int ne, double eps, double sum, DistTable& W, int& upper)
{
    const double lneps = std::log(eps);
    const double decay = std::exp(-a - b);
    int nlow = 0;
    upper = no_upper_end;
    for (;;) {
        // Leading terms a^ne/ne! and a^(ne+1)/(ne+1)!; lower the start
        // index while they underflow.
        double s = 0.0, s1 = 0.0;
        for (;;) {
            s = 1.0;
            for (int i = 1; i <= ne; ++i) s *= a / i;
            s1 = s * a / (ne + 1);
            if (s1 != 0.0) break;
            ne = static_cast<int>(ne - 0.2 * ne);
        }
        double S = s, S1 = s1;
        bool converged = false;
        for (int k = 1; k <= series_terms && !converged; ++k) {
            const double c = (b / k) * a;
            s = s * c / (k + ne);
            s1 = s1 * c / (k + ne + 1);
            S += s;
            S1 += s1;
            converged = s <= eps * S && s1 <= eps * S1;
        }
        if (!converged) {
            rt::write_free(model::unit_terminal, {" No convergence in besseldist_s"});
            return false;
        }
        at(W, ne) = S * decay;
        at(W, ne + 1) = S1 * decay;

        for (int n = ne; n >= nlow; --n) {
            at(W, n - 1) = (n * at(W, n) + b * at(W, n + 1)) / a;
            if (at(W, n + 1) < eps / 10 && n + 1 > a - b) upper = n + 1;
        }
        if (upper != no_upper_end && upper != dist_nhigh) return true;

        if (ne == top_start) {
            rt::write_free(model::unit_terminal, {" range in besdist_s is too small"});
            upper = dist_nhigh;
            return true;
        }
        const double e = -0.1 * lneps * std::sqrt(sum);
        if (e < 0.2) {
            upper = dist_nhigh;
            return true;
        }
        nlow = ne + 1;
        ne = std::min(static_cast<int>(ne + std::max(e, 2.001)), top_start);
    }
}

// The distribution for x = 0: only losses, a Poisson law in -n.
void poisson_of_losses(double y, int& nmin, int& nmax, DistTable& P, double eps)
{
    P.fill(0.0);
    double p = std::exp(-y);
    at(P, 0) = p;
    nmin = 0;
    for (int m = 1; m <= dist_nhigh; ++m) {
        p *= y / m;
        at(P, -m) = p;
        if (nmin == 0 && m > y && p < eps / 10) nmin = -m;
    }
    if (nmin == 0) nmin = dist_nlow;
    nmax = 1;
}

// ln k! as the sum of ln i.
double ln_factorial(int k)
{
    double s = 0.0;
    for (int i = 2; i <= k; ++i) s += std::log(static_cast<double>(i));
    return s;
}

// r^k for k >= 0 by repeated squaring.
cd integer_power(cd r, int k)
{
    cd result = 1.0, square = r;
    for (;;) {
        if (k & 1) result *= square;
        k >>= 1;
        if (k == 0) return result;
        square *= square;
    }
}

// Moduli against bounds on their squares, with the decisions of std::abs
// (numlib/complex_modulus.hpp).
using nag::modulus_above;
using nag::modulus_below;

void raise_to_tiny(cd& m)
{
    if (modulus_below(m, tiny_mean)) m = tiny_mean;
}

// Whether besseldis_cs takes the power series, k + 1 > 10 |z|^2 with
// |z|^2 = 4 |x| |y|, decided without the square roots of x and y where the
// product of the squared moduli is a normal number and the test is not
// within rounding of its bound; false sends the caller to the exact test.
bool series_certain(cd x, cd y, int k)
{
    constexpr double square_margin = 1e-6; // far beyond the rounding of the squares and their root
    const double nx = std::norm(x), ny = std::norm(y), p = nx * ny;
    constexpr double lo = std::numeric_limits<double>::min(), hi = std::numeric_limits<double>::max();
    if (!(nx >= lo && ny >= lo && p >= lo && p <= hi)) return false;
    return 40.0 * std::sqrt(p) * (1.0 + square_margin) < k + 1;
}

// P = exp(E) times the factor, 0 when Re E lies below -cut; above +cut the
// probability would overflow: message and besseldist_failed.
void from_logarithm(cd E, cd factor, double cut, cd& P, int& status)
{
    status = besseldist_done;
    if (E.real() < -cut) {
        P = 0.0;
    } else if (E.real() > cut) {
        rt::write_free(model::unit_terminal, {" Overflow in besseldis_cs"});
        status = besseldist_failed;
    } else {
        P = std::exp(E) * factor;
    }
}

// The power series of P(n) for complex means whose moduli are at least
// tiny_mean: exp(E) times the sum of t_j, t_j = t_(j-1) x y/(j (k + j)).
void poisson_series(cd x, cd y, int n, cd& P, int& status)
{
    const int k = std::abs(n);
    const cd xy = x * y;
    cd t = 1.0, T = 1.0;
    for (int j = 1; modulus_above(t, series_tail); ++j) {
        t *= xy / static_cast<double>(j * (k + j));
        T += t;
    }
    const cd power = k == 0 ? cd(0.0) : static_cast<double>(k) * std::log(n >= 0 ? x : y); // ln of x^k or y^k
    const cd E = power - x - y - ln_factorial(k);
    from_logarithm(E, T, series_cut, P, status);
}

} // namespace

void besseldist_s(double x, double y, int& nmin, int& nmax, DistTable& P, double eps, int& status)
{
    if (x + y > besseldist_max_mean_sum) {
        rt::write_free(model::unit_terminal, {" x and y out of range in besdist_s"});
        status = besseldist_failed;
        return;
    }
    status = besseldist_done;
    if (x == 0.0) {
        poisson_of_losses(y, nmin, nmax, P, eps);
        return;
    }
    P.fill(0.0);
    DistTable W {};
    const double lneps = std::log(eps);
    const double sum = x + y;
    const bool small = sum < 0.1;

    // Gains: P(n) for n >= -1.
    int upper = no_upper_end;
    if (!poisson_pass(x, y, start_index(x, y, small ? lneps / std::log(eps + x) : -0.3 * lneps * std::sqrt(sum)),
                      eps, sum, W, upper)) {
        status = besseldist_failed;
        return;
    }
    nmax = upper;
    const double wm1 = at(W, -1), w0 = at(W, 0);
    for (int n = -1; n <= dist_nhigh; ++n) at(P, n) = at(W, n);
    if (wm1 < eps && x >= y) {
        nmin = -1;
        return;
    }

    // Losses: the same with the means exchanged, W(m) = P(-m).
    W.fill(0.0);
    if (!poisson_pass(y, x, start_index(y, x, small ? lneps / std::log(y) : -0.3 * lneps * std::sqrt(sum)), eps,
                      sum, W, upper)) {
        status = besseldist_failed;
        return;
    }
    if (std::abs(at(W, 1) - wm1) > eps || std::abs(at(W, 0) - w0) > eps) {
        rt::write(model::unit_terminal, "(4(a,d14.8,/))",
                  {" trouble: besdisx_(-1) = ", at(W, 1), "           besdis_(-1) = ", wm1,
                   "             besdisx_0 = ", at(W, 0), "              besdis_0 = ", w0});
        status = besseldist_failed;
        return;
    }
    nmin = -upper;
    for (int m = 1; m <= dist_nhigh; ++m) at(P, -m) = at(W, m);
}

void besseldis_cs(cd& x, cd& y, int n, cd& P, int& status)
{
    const int k = std::abs(n);
    const auto series = [&] {
        raise_to_tiny(x);
        raise_to_tiny(y);
        poisson_series(x, y, n, P, status);
    };
    if (series_certain(x, y, k)) {
        series();
        return;
    }
    const cd sx = std::sqrt(x), sy = std::sqrt(y);
    const cd z = 2.0 * sx * sy;
    // The rule of the power series: k + 1 > 10 |z|^2, or |z| < 1e-10 (z
    // too small for the Bessel form).  |z| < 1e-10 makes the first test
    // true already; the second, kept as the rule states it, is evaluated
    // only when the first fails.
    if (k + 1 > 10.0 * std::norm(z) || std::abs(z) < 1e-10) {
        series();
        return;
    }
    std::array<cd, 1> c {};
    int nz = 0, ifail = nag::soft_silent;
    nag::s18def(k, z, 1, 's', c, nz, ifail);
    if (ifail != 0) {
        rt::write_free(model::unit_terminal, {" Error in besseldis_cs, ifail=", ifail, "in S18DEF"});
        status = besseldist_failed;
        return;
    }
    const cd ratio_power = n == 0 ? cd(0.0) : static_cast<double>(n) * std::log(sx / sy); // ln (x/y)^(n/2)
    const cd E = ratio_power - x - y + std::abs(z.real());
    from_logarithm(E, c[0], bessel_cut, P, status);
}

void besseldist_cs(cd x, cd y, int nmin, int nmax, DistTableC& P, int& status)
{
    if (nmin < dist_nlow || nmax > dist_nhigh || nmax < nmin) {
        rt::write_free(model::unit_terminal, {" nmin or nmax outside range in besseldist_cs"});
        status = besseldist_failed;
        return;
    }
    // A vanishing mean makes x/y or y/x infinite: the series on copies
    // raised to the smallest modulus gives the limit.
    if (std::abs(x) < tiny_mean || std::abs(y) < tiny_mean) {
        raise_to_tiny(x);
        raise_to_tiny(y);
        for (int n = nmin; n <= nmax; ++n) {
            poisson_series(x, y, n, P(dist_entry(n)), status);
            if (status != besseldist_done) return;
        }
        return;
    }

    const cd sx = std::sqrt(x), sy = std::sqrt(y);
    const cd z = 2.0 * sx * sy;
    const cd r = sx / sy;
    const cd f = std::exp(-x - y + std::abs(z.real()));

    // One sweep of consecutive orders |n| covering nmin..nmax.
    int lowest = 0, count = 0;
    if (nmin > 0) {
        lowest = nmin;
        count = nmax - nmin + 1;
    } else if (nmax < 0) {
        lowest = -nmax;
        count = nmax - nmin + 1;
    } else {
        count = std::max(-nmin, nmax) + 1;
    }
    std::array<cd, dist_nhigh + 1> c {};
    int nz = 0, ifail = nag::soft_silent;
    nag::s18def(lowest, z, count, 's', std::span<cd>(c.data(), static_cast<std::size_t>(count)), nz, ifail);
    if (ifail != 0) {
        rt::write_free(model::unit_terminal, {" Error in Besseldist_cs"});
        status = besseldist_failed;
        return;
    }
    // P(n) = f r^n c_|n|: the powers of r by products, up the gains from
    // the lowest non-negative n and up the losses from the lowest |n| of
    // them, so that a run of a few orders costs a few products (a complex
    // pow per entry would cost a logarithm and an exponential each).
    if (nmax >= 0) {
        const int first = std::max(nmin, 0);
        cd rn = integer_power(r, first);
        for (int n = first; n <= nmax; ++n) {
            if (n > first) rn *= r;
            P(dist_entry(n)) = f * rn * c[static_cast<std::size_t>(n - lowest)];
        }
    }
    if (nmin < 0) {
        const int first = std::max(-nmax, 1);
        cd rn = integer_power(r, first);
        for (int k = first; k <= -nmin; ++k) {
            if (k > first) rn *= r;
            P(dist_entry(-k)) = f * c[static_cast<std::size_t>(k - lowest)] / rn;
        }
    }
    status = besseldist_done;
}

void ibessel_s(double& result, int& n, double x, int& status)
{
    if (n < 0) n = -n;
    int ifail = nag::hard;
    status = 0;
    if (n == 0) {
        result = nag::s18aef(x, ifail);
    } else if (n == 1) {
        result = nag::s18aff(x, ifail);
    } else if (x * x / n < 1.0) {
        // (x/2)^n/n! times the sum of c_j, c_j = c_(j-1) (x^2/4)/(j (n + j)).
        double lead = 1.0;
        for (int i = 1; i <= n; ++i) lead *= 0.5 * x / i;
        const double q = 0.25 * x * x;
        double c = 1.0, sum = 0.0;
        for (int j = 1; c >= ibessel_tail; ++j) {
            sum += c;
            c *= q / (static_cast<double>(j) * (n + j));
        }
        result = lead * sum;
    } else {
        double below = nag::s18aef(x, ifail);
        double here = nag::s18aff(x, ifail);
        for (int k = 1; k < n; ++k) {
            const double above = below - (2.0 * k / x) * here;
            below = here;
            here = above;
        }
        result = here;
    }
}

} // namespace physics
