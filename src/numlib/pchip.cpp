// Monotone piecewise cubic Hermite interpolation: derivatives (the SLATEC
// PCHIM rule) and evaluation of the Hermite cubics.
//
// References:
//   F. N. Fritsch and R. E. Carlson, SIAM J. Numer. Anal. 17 (1980) 238.
//   F. N. Fritsch and J. Butland, SIAM J. Sci. Stat. Comput. 5 (1984) 300.
#include "numlib/pchip.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace nag {
namespace {

// -1, 0 or +1 by the sign of a*b, without forming the product.
int sign_product(double a, double b)
{
    const int sa = (a > 0.0) - (a < 0.0);
    const int sb = (b > 0.0) - (b < 0.0);
    return sa * sb;
}

// Three-point end derivative of the interval pair (h1, del1), (h2, del2),
// h1 and del1 belonging to the end interval, limited to keep the shape.
double end_derivative(double h1, double h2, double del1, double del2)
{
    const double hsum = h1 + h2;
    const double w1 = (h1 + hsum) / hsum;
    const double w2 = -h1 / hsum;
    double d = w1 * del1 + w2 * del2;
    if (sign_product(d, del1) <= 0) {
        d = 0.0;
    } else if (sign_product(del1, del2) < 0) {
        // The data turn: the derivative must not overshoot.
        const double dmax = 3.0 * del1;
        if (std::abs(d) > std::abs(dmax)) d = dmax;
    }
    return d;
}

bool strictly_increasing(std::span<const double> x, int n)
{
    for (int i = 1; i < n; ++i) {
        if (!(x[static_cast<std::size_t>(i)] > x[static_cast<std::size_t>(i - 1)])) return false;
    }
    return true;
}

// Checks shared by the evaluation routines; returns 0 or the error code.
int check_evaluation(int n, std::span<const double> x, std::span<const double> f, std::span<const double> d, int m,
                     std::span<const double> px, std::size_t out1, std::size_t out2)
{
    const auto un = static_cast<std::size_t>(std::max(n, 0));
    const auto um = static_cast<std::size_t>(std::max(m, 0));
    if (n < 2 || m < 1 || x.size() < un || f.size() < un || d.size() < un || px.size() < um || out1 < um
        || out2 < um) {
        return e01b_bad_size;
    }
    if (!strictly_increasing(x, n)) return e01b_not_increasing;
    return 0;
}

// Evaluates the Hermite cubics at px: values into pf, derivatives into pd
// (when pd is not empty).  Returns true when some point lies outside the
// data range.
bool evaluate(int n, std::span<const double> x, std::span<const double> f, std::span<const double> d, int m,
              std::span<const double> px, std::span<double> pf, std::span<double> pd)
{
    const auto un = static_cast<std::size_t>(n);
    const double* xb = x.data();
    const double* xe = x.data() + un;
    bool outside = false;
    for (std::size_t k = 0; k < static_cast<std::size_t>(m); ++k) {
        const double t = px[k];
        if (t < x[0] || t > x[un - 1]) outside = true;
        // Interval i with x[i] <= t < x[i+1], clamped to the end intervals.
        const auto pos = static_cast<std::size_t>(std::upper_bound(xb, xe, t) - xb);
        const std::size_t i = std::clamp<std::size_t>(pos, 1, un - 1) - 1;
        const double h = x[i + 1] - x[i];
        const double del = (f[i + 1] - f[i]) / h;
        const double c2 = (3.0 * del - 2.0 * d[i] - d[i + 1]) / h;
        const double c3 = (d[i] + d[i + 1] - 2.0 * del) / (h * h);
        const double s = t - x[i];
        pf[k] = f[i] + s * (d[i] + s * (c2 + s * c3));
        if (!pd.empty()) pd[k] = d[i] + s * (2.0 * c2 + 3.0 * s * c3);
    }
    return outside;
}

const char* size_message = "On entry, N < 2 or M < 1, or an array is too short";
const char* order_message = "On entry, X is not strictly increasing";
const char* outside_message = "Warning: some points PX lie outside [X(1), X(N)]; their values are extrapolated";

void report(int& ifail, int code, const char* routine)
{
    switch (code) {
    case 0: succeed(ifail); break;
    case e01b_bad_size: fail(ifail, code, routine, size_message); break;
    case e01b_not_increasing: fail(ifail, code, routine, order_message); break;
    default: fail(ifail, code, routine, outside_message); break;
    }
}

} // namespace

void e01bef(int n, std::span<const double> x, std::span<const double> f, std::span<double> d, int& ifail)
{
    const auto un = static_cast<std::size_t>(std::max(n, 0));
    if (n < 2 || x.size() < un || f.size() < un || d.size() < un) {
        report(ifail, e01b_bad_size, "E01BEF");
        return;
    }
    if (!strictly_increasing(x, n)) {
        report(ifail, e01b_not_increasing, "E01BEF");
        return;
    }

    double h1 = x[1] - x[0];
    double del1 = (f[1] - f[0]) / h1;
    if (n == 2) {
        // Two points: the straight line.
        d[0] = del1;
        d[1] = del1;
        succeed(ifail);
        return;
    }
    double h2 = x[2] - x[1];
    double del2 = (f[2] - f[1]) / h2;
    d[0] = end_derivative(h1, h2, del1, del2);

    for (std::size_t i = 1; i + 1 < un; ++i) {
        if (i > 1) {
            h1 = h2;
            h2 = x[i + 1] - x[i];
            del1 = del2;
            del2 = (f[i + 1] - f[i]) / h2;
        }
        if (sign_product(del1, del2) > 0) {
            // Weighted harmonic mean of the two slopes (Brodlie's weights).
            const double hsum3 = 3.0 * (h1 + h2);
            const double w1 = (h1 + h2 + h1) / hsum3;
            const double w2 = (h1 + h2 + h2) / hsum3;
            const double dmax = std::max(std::abs(del1), std::abs(del2));
            const double dmin = std::min(std::abs(del1), std::abs(del2));
            const double drat1 = del1 / dmax, drat2 = del2 / dmax;
            d[i] = dmin / (w1 * drat1 + w2 * drat2);
        } else {
            // Local extremum or flat piece of the data.
            d[i] = 0.0;
        }
    }
    d[un - 1] = end_derivative(h2, h1, del2, del1);
    succeed(ifail);
}

void e01bff(int n, std::span<const double> x, std::span<const double> f, std::span<const double> d, int m,
            std::span<const double> px, std::span<double> pf, int& ifail)
{
    int code = check_evaluation(n, x, f, d, m, px, pf.size(), pf.size());
    if (code == 0 && evaluate(n, x, f, d, m, px, pf, {})) code = e01b_extrapolated;
    report(ifail, code, "E01BFF");
}

void e01bgf(int n, std::span<const double> x, std::span<const double> f, std::span<const double> d, int m,
            std::span<const double> px, std::span<double> pf, std::span<double> pd, int& ifail)
{
    int code = check_evaluation(n, x, f, d, m, px, pf.size(), pd.size());
    if (code == 0 && evaluate(n, x, f, d, m, px, pf, pd)) code = e01b_extrapolated;
    report(ifail, code, "E01BGF");
}

} // namespace nag
