#include "physics/spherical.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "physics/constants.hpp"
#include "physics/gammalaw.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

// Y_lm(pi/2, 0) for |m| <= l with the factorial ratio f.
template <class Ratio>
double ylm_equator(int l, int m, Ratio f)
{
    if ((l + m) % 2 != 0) return 0.0;
    const double sign = ((l + m) / 2) % 2 == 0 ? 1.0 : -1.0;
    return sign * std::sqrt((2.0 * l + 1.0) / (4.0 * math::pi)) * f(l + m) * f(l - m);
}

using rt::say;

// (-1)^n for an integer n of any sign.
double phase(int n) { return n % 2 == 0 ? 1.0 : -1.0; }

// Twice an angular momentum held as a real: the 3j symbol reads it with
// 2.001, the 6j symbol and the d-function with 2.0001 (either way a value
// a little below a half-whole one still counts as that value).
int twice_3j(double x) { return static_cast<int>(2.001 * x); }
int twice(double x) { return static_cast<int>(2.0001 * x); }

// A number as mantissa times 10^exp10 (factorials, terms of a sum).
struct Scaled {
    double mant {1.0};
    int exp10 {0};
};

// Scaled factorials n!/85^n, n = 0 ... 199, built on first use.
struct FactorialTable {
    std::array<double, fac_a_size> b {};
    std::array<int, fac_a_size> e {};
    FactorialTable() { fac_a(threej_fac_scale, b, e); }
    Scaled operator()(int n) const
    {
        return {b[static_cast<std::size_t>(n)], e[static_cast<std::size_t>(n)]};
    }
};

const FactorialTable& threej_factorials()
{
    static const FactorialTable table;
    return table;
}

// Racah's sum for the 3j symbol of doubled arguments that pass the selection
// rules, with j1 + j2 + j3 + 1 within the factorial table.
double racah_3j(int tj1, int tm1, int tj2, int tm2, int tj3, int tm3)
{
    const FactorialTable& f = threej_factorials();
    const int a1 = (tj1 + tj2 - tj3) / 2;
    const int a2 = (tj1 - tj2 + tj3) / 2;
    const int a3 = (-tj1 + tj2 + tj3) / 2;
    const int jsum = (tj1 + tj2 + tj3) / 2;

    // Square root of the triangle coefficient times the six factorials of
    // j +- m; the powers of 85 leave 85^(-1/2) over, taken out at the end.
    Scaled pre;
    for (const int n : {a1, a2, a3, (tj1 + tm1) / 2, (tj1 - tm1) / 2, (tj2 + tm2) / 2, (tj2 - tm2) / 2,
                        (tj3 + tm3) / 2, (tj3 - tm3) / 2}) {
        const Scaled x = f(n);
        pre.mant *= x.mant;
        pre.exp10 += x.exp10;
    }
    const Scaled top = f(jsum + 1);
    pre.mant /= top.mant;
    pre.exp10 -= top.exp10;
    if (pre.exp10 % 2 != 0) {
        pre.mant *= 10.0;
        pre.exp10 -= 1;
    }
    pre.mant = std::sqrt(pre.mant);
    pre.exp10 /= 2;

    // The alternating sum over k, each term 1/(product of six factorials).
    const int b1 = (tj3 - tj2 + tm1) / 2;
    const int b2 = (tj3 - tj1 - tm2) / 2;
    const int c1 = (tj1 - tm1) / 2;
    const int c2 = (tj2 + tm2) / 2;
    const int kmin = std::max({0, -b1, -b2});
    const int kmax = std::min({a1, c1, c2});
    std::array<Scaled, fac_a_size> terms {};
    int emax = 0;
    for (int k = kmin; k <= kmax; ++k) {
        Scaled t;
        for (const int n : {k, b1 + k, b2 + k, a1 - k, c1 - k, c2 - k}) {
            const Scaled x = f(n);
            t.mant *= x.mant;
            t.exp10 += x.exp10;
        }
        t.mant = phase(k) / t.mant;
        t.exp10 = -t.exp10;
        terms[static_cast<std::size_t>(k - kmin)] = t;
        emax = k == kmin ? t.exp10 : std::max(emax, t.exp10);
    }
    double sum = 0.0;
    for (int k = kmin; k <= kmax; ++k) {
        const Scaled& t = terms[static_cast<std::size_t>(k - kmin)];
        sum += t.mant * std::pow(10.0, t.exp10 - emax);
    }
    return phase((tj1 - tj2 - tm3) / 2) * pre.mant * sum * std::pow(10.0, pre.exp10 + emax) /
           std::sqrt(threej_fac_scale);
}

// Whether j1, j2, j3 (doubled) form a triangle with a whole sum.
bool triad(int tj1, int tj2, int tj3)
{
    return (tj1 + tj2 + tj3) % 2 == 0 && tj3 <= tj1 + tj2 && tj3 >= std::abs(tj1 - tj2);
}

// Jacobi polynomial P_n^(alpha, beta)(x) by its three-term recurrence.
double jacobi(int n, int alpha, int beta, double x)
{
    const double a = alpha;
    const double b = beta;
    double p0 = 1.0;
    if (n == 0) return p0;
    double p1 = (a + 1.0) + 0.5 * (a + b + 2.0) * (x - 1.0);
    for (int k = 2; k <= n; ++k) {
        const double c = 2.0 * k + a + b;
        const double p2 = ((c - 1.0) * (c * (c - 2.0) * x + a * a - b * b) * p1 -
                           2.0 * (k + a - 1.0) * (k + b - 1.0) * c * p0) /
                          (2.0 * k * (k + a + b) * (c - 2.0));
        p0 = p1;
        p1 = p2;
    }
    return p1;
}

} // namespace

void ylm_s(double& y, int l, int m, int& status)
{
    if (l < std::abs(m)) {
        rt::write_free(rt::unit_stdout, {" abs(m).gt.l in ylm_s"});
        status = ylm_s_bad_m;
        return;
    }
    y = ylm_equator(l, m, facratt);
}

double ylm(int l, int m, int& status)
{
    if (l < std::abs(m)) {
        rt::write_free(rt::unit_stdout, {" abs(m).gt.l in ylm"});
        status = ylm_bad_m;
        return 0.0;
    }
    return ylm_equator(l, m, facrat);
}

void fac_a(double a, std::span<double, fac_a_size> b, std::span<int, fac_a_size> e)
{
    // h_i = i!/a^i = h_(i-1) i/a, carried as mantissa and exponent.
    b[0] = 1.0;
    e[0] = 0;
    for (std::size_t i = 1; i < fac_a_size; ++i) {
        const double t = b[i - 1] * static_cast<double>(i) / a;
        e[i] = static_cast<int>(static_cast<double>(e[i - 1]) + std::log10(t));
        b[i] = t * std::pow(10.0, e[i - 1] - e[i]);
    }
}

double threej(double j1, double m1, double j2, double m2, double j3, double m3, int& status)
{
    const int tj1 = twice_3j(j1), tj2 = twice_3j(j2), tj3 = twice_3j(j3);
    const int tm1 = twice_3j(m1), tm2 = twice_3j(m2), tm3 = twice_3j(m3);
    const auto odd = [](int n) { return n % 2 != 0; };
    if (j1 < 0.0 || j2 < 0.0 || j3 < 0.0 || odd(tj1 + tm1) || odd(tj2 + tm2) || odd(tj3 + tm3) ||
        odd(tm1 + tm2 + tm3) || odd(tj1 + tj2 + tj3)) {
        say(" wrong input in threej");
        status = angalg_failed;
        return 0.0;
    }
    status = angalg_ok;
    if (tm1 + tm2 + tm3 != 0 || !triad(tj1, tj2, tj3) || std::abs(tm1) > tj1 || std::abs(tm2) > tj2 ||
        std::abs(tm3) > tj3) {
        return 0.0;
    }
    // (j1 + j2 + j3 + 1)! is the largest factorial of the sum.
    if ((tj1 + tj2 + tj3) / 2 + 1 >= fac_a_size) {
        say("error - factorials exceeded in threej");
        rt::write_free(rt::unit_stdout, {"j1=", j1, "j2=", j2, "j3=", j3});
        status = angalg_failed;
        return 0.0;
    }
    return racah_3j(tj1, tm1, tj2, tm2, tj3, tm3);
}

double clebsch(double j1, double m1, double j2, double m2, double j, double m, int& status)
{
    const double w = threej(j1, m1, j2, m2, j, -m, status);
    if (status != angalg_ok) return 0.0;
    const int k = static_cast<int>(std::fabs(j1 - j2 + m) + 1.0e-4);
    return phase(k) * std::sqrt(2.0 * j + 1.0) * w;
}

double sixj1(double j1, double j2, double j3, double l2, double l3, int& status)
{
    const int tj1 = twice(j1), tj2 = twice(j2), tj3 = twice(j3), tl2 = twice(l2), tl3 = twice(l3);
    const bool l2_down = tl2 == tj3 - 1, l2_up = tl2 == tj3 + 1;
    const bool l3_down = tl3 == tj2 - 1, l3_up = tl3 == tj2 + 1;
    if (j1 < 0.0 || j2 < 0.0 || j3 < 0.0 || l2 < 0.0 || l3 < 0.0 || !(l2_down || l2_up) ||
        !(l3_down || l3_up)) {
        say(" Error in input in sixj1");
        status = angalg_failed;
        return 0.0;
    }
    status = angalg_ok;
    // The closed forms hold for a triad (j1 j2 j3); any other symbol is 0.
    if (!triad(tj1, tj2, tj3)) return 0.0;
    const int s = (tj1 + tj2 + tj3) / 2;
    const double a = j1, b = j2, c = j3, sum = s;
    if (l2_down && l3_up) {
        return phase(s) * std::sqrt((a + b - c + 1.0) * (a + c - b) /
                                    ((2.0 * b + 2.0) * (2.0 * b + 1.0) * 2.0 * c * (2.0 * c + 1.0)));
    }
    if (l2_down && l3_down) {
        return phase(s) *
               std::sqrt((b + c - a) * (sum + 1.0) / (2.0 * b * (2.0 * b + 1.0) * 2.0 * c * (2.0 * c + 1.0)));
    }
    if (l2_up && l3_down) {
        return phase(s) * std::sqrt((a + b - c) * (a + c - b + 1.0) /
                                    (2.0 * b * (2.0 * b + 1.0) * (2.0 * c + 1.0) * (2.0 * c + 2.0)));
    }
    return phase(s + 1) * std::sqrt((b + c - a + 1.0) * (sum + 2.0) /
                                    ((2.0 * c + 1.0) * (2.0 * b + 2.0) * (2.0 * b + 1.0) * (2.0 * c + 2.0)));
}

double duxfct(int i, int k)
{
    // (k!/i!) 60^(i-k) for k > i is the product of (i + q)/60, q = 1 ... k - i;
    // for i > k it is the inverse of the product of (k + q)/60.
    const int lo = std::min(i, k);
    double product = 1.0;
    for (int q = 1; q <= std::abs(i - k); ++q) product *= static_cast<double>(lo + q) / 60.0;
    return i > k ? 1.0 / product : product;
}

double ddfunc(double j, double m1, double m2, double theta, int& status)
{
    const int tj = twice(j);
    int ta = twice(m1), tb = twice(m2);
    if ((tj + ta) % 2 != 0 || (tj + tb) % 2 != 0) {
        say(" Error in input in ddfunc");
        status = angalg_failed;
        return 0.0;
    }
    if (std::abs(ta) > tj || std::abs(tb) > tj) return 0.0;
    // Reduce to m1 >= m2, m1 + m2 >= 0: d_(m1 m2) = d_(-m2 -m1), and an
    // exchange of the two costs (-1)^(m1-m2), which cancels the phase of
    // the reduced formula.
    if (ta + tb < 0) {
        const int t = ta;
        ta = -tb;
        tb = -t;
    }
    const bool exchanged = ta < tb;
    if (exchanged) std::swap(ta, tb);
    const int n = (tj - ta) / 2;         // degree j - m1
    const int alpha = (ta - tb) / 2;     // m1 - m2
    const int beta = (ta + tb) / 2;      // m1 + m2
    const double norm = std::sqrt(duxfct((tj + tb) / 2, (tj + ta) / 2) * duxfct((tj - tb) / 2, (tj - ta) / 2));
    const double d = jacobi(n, alpha, beta, std::cos(theta)) * std::pow(std::cos(0.5 * theta), beta) *
                     std::pow(std::sin(0.5 * theta), alpha) * norm;
    return alpha % 2 != 0 && !exchanged ? -d : d;
}

} // namespace physics
