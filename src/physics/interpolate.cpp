#include "physics/interpolate.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "numlib/ifail.hpp"
#include "numlib/pchip.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

using Table = std::array<double, interp_max_points>;

// Offset that makes a ratio falling just short of an integer still count
// that grid point.
constexpr double grid_offset = 1.01;

using rt::say;

// Number of grid points int(q) for q = span/dx + offset; a ratio that is not
// finite or does not fit counts as too many points.
int grid_count(double q)
{
    if (!(std::abs(q) <= 2.0 * interp_max_points)) return interp_max_points + 1;
    return static_cast<int>(q);
}

// Private copy of the n data points in ascending order of x, with the PCHIP
// derivatives d.
struct SortedData {
    Table x {};
    Table y {};
    Table d {};
    int n {0};
};

void copy_ascending(std::span<const double> x, std::span<const double> y, int n, SortedData& s)
{
    s.n = std::max(n, 0);
    const bool reverse = s.n >= 2 && x[0] > x[s.n - 1];
    for (int i = 0; i < s.n; ++i) {
        const int j = reverse ? s.n - 1 - i : i;
        s.x[i] = x[j];
        s.y[i] = y[j];
    }
}

// interpolatex_s and interpolate_s; `clear` is the number of entries of xg
// and yg cleared when there are not too many points.
void interpolate_grid(std::span<const double> x, std::span<const double> y, int n, std::span<double> xg,
                      std::span<double> yg, double dx, int clear, const char* too_many, int& status)
{
    const double span = n >= 1 ? std::abs(x[n - 1] - x[0]) : 0.0;
    const int nre = grid_count(span / dx + grid_offset);
    const int need = std::max(clear, nre);
    if (nre > interp_max_points || n > interp_max_points || std::ssize(xg) < need || std::ssize(yg) < need) {
        say(too_many);
        status = interp_error;
        return;
    }
    std::fill_n(xg.begin(), std::max(clear, 0), 0.0);
    std::fill_n(yg.begin(), std::max(clear, 0), 0.0);

    SortedData s;
    copy_ascending(x, y, n, s);
    int ifail = nag::hard;
    nag::e01bef(s.n, s.x, s.y, s.d, ifail);

    for (int i = 0; i < nre; ++i) xg[i] = s.x[0] + i * dx;
    if (nre >= 1) xg[nre - 1] = s.x[s.n - 1];
    ifail = nag::hard;
    nag::e01bff(s.n, s.x, s.y, s.d, nre, xg, yg, ifail);
    status = interp_done;
}

void zero_s_give_up(int nmax)
{
    rt::write(rt::unit_stdout, "(a,i5,a/a)",
              {" Error in zero_s: zero not found after", nmax, " iterations",
               " Check whether func(xneg)<0 and func(xpos)>0"});
}

} // namespace

void interpolateder_s(std::span<const double> x, std::span<const double> y, int n, double xmin, double xmax,
                      double dx, std::span<double> xg, std::span<double> yg, std::span<double> dyg, int nred,
                      int& status)
{
    const int nre = grid_count((xmax - xmin) / dx + grid_offset);
    if (nred < nre) {
        say(" nred less than dimension of rex in interpolateder");
        status = interp_error;
        return;
    }
    if (nre > interp_max_points || n > interp_max_points) {
        say(" nre or nso.gt.1000 in interpolateder_s");
        status = interp_error;
        return;
    }
    if (nre < 0 || n < 0) {
        say(" nre or nso.lt.0 in interpolateder_s");
        status = interp_error;
        return;
    }

    std::fill_n(xg.begin(), nred, 0.0);
    std::fill_n(yg.begin(), nred, 0.0);
    std::fill_n(dyg.begin(), nred, 0.0);
    SortedData s;
    copy_ascending(x, y, n, s);

    int ifail = nag::soft_silent;
    nag::e01bef(s.n, s.x, s.y, s.d, ifail);
    if (ifail != 0) {
        rt::write_free(rt::unit_stdout, {" problem in E01BEF in interpolateder, ifail = ", ifail});
        status = interp_error;
        return;
    }

    // Grid; the points strictly inside the data range form one run.
    const double xlo = s.x[0];
    const double xhi = s.x[s.n - 1];
    int first = nre;
    int last = -1;
    for (int i = 0; i < nre; ++i) {
        xg[i] = i == nre - 1 ? xmax : xmin + i * dx;
        if (xg[i] > xlo && xg[i] < xhi) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (last >= first) {
        const auto m = static_cast<std::size_t>(last - first + 1);
        ifail = nag::hard;
        nag::e01bgf(s.n, s.x, s.y, s.d, static_cast<int>(m), xg.subspan(first, m), yg.subspan(first, m),
                    dyg.subspan(first, m), ifail);
    }
    status = interp_done;
}

void interpolatex_s(std::span<const double> x, std::span<const double> y, int n, std::span<double> xg,
                    std::span<double> yg, double dx, int& status)
{
    interpolate_grid(x, y, n, xg, yg, dx, 0, " nre.or.nso.gt.1000 in interpolatex_s", status);
}

void interpolate_s(std::span<const double> x, std::span<const double> y, int n, std::span<double> xg,
                   std::span<double> yg, double dx, int& status)
{
    interpolate_grid(x, y, n, xg, yg, dx, interp_max_points, " nre.or.nso.gt.1000 in interpolate_s", status);
}

namespace detail {

void zero_step(double f, double df, double& xneg, double& xpos, double& x, int& n, int nmax, double eps,
               int& status, void (*give_up)(int nmax))
{
    if (std::abs(x - xneg) < eps || std::abs(x - xpos) < eps) {
        status = zero_converged;
        return;
    }
    if (xneg == xpos) {
        say(" Error in zero_s: xneg=xpos");
        status = zero_failed;
        return;
    }
    const double lo = std::min(xneg, xpos);
    const double hi = std::max(xneg, xpos);
    if (x < lo || x > hi) {
        say(" Error in zero_s: x outside interval");
        status = zero_failed;
        return;
    }

    // Narrow the bracket by the sign of f; take the Newton point when it lies
    // inside the new bracket (a point that is not finite never does).
    const double xold = x;
    const double xn = x - f / df;
    if (f > 0.0) xpos = x;
    if (f < 0.0) xneg = x;
    const double a = std::min(xneg, xpos);
    const double b = std::max(xneg, xpos);
    x = std::isfinite(xn) && a < xn && xn < b ? xn : 0.5 * (xpos + xneg);

    status = zero_evaluate;
    ++n;
    if (n > nmax) {
        give_up(nmax);
        status = zero_failed;
        return;
    }
    if (std::abs(xold - xn) < eps) status = zero_converged;
}

} // namespace detail

void zero_s(double f, double df, double& xneg, double& xpos, double& x, int& n, int nmax, double eps,
            int& status)
{
    detail::zero_step(f, df, xneg, xpos, x, n, nmax, eps, status, zero_s_give_up);
}

} // namespace physics
