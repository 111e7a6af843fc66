// Monotone interpolation on equidistant grids and the safeguarded zero search.
//
//   interpolateder_s  values and first derivatives of the monotone piecewise
//                     cubic Hermite interpolant (PCHIP) of tabulated data on
//                     the grid xmin, xmin + dx, ..., xmax;
//   interpolatex_s,   values of the interpolant on a grid from the smallest
//   interpolate_s     to the largest data abscissa;
//   zero_s            one step of a Newton iteration kept inside a bracket,
//                     by reverse communication.
//
// The interpolation routines work on private copies of at most
// `interp_max_points` data points sorted by ascending x (data given in
// descending x are reversed) and use `e01bef`, `e01bff`, `e01bgf`.
//
// References:
//   F. N. Fritsch and R. E. Carlson, Monotone piecewise cubic interpolation,
//     SIAM J. Numer. Anal. 17 (1980) 238.
//   W. H. Press et al., Numerical Recipes, 3rd ed., Cambridge (2007),
//     sec. 9.4 (Newton-Raphson safeguarded by bisection).
#pragma once

#include <span>

namespace physics {

// Largest number of data points and of grid points.
inline constexpr int interp_max_points = 1000;

// Statuses of the interpolation routines.
inline constexpr int interp_done = 0;
inline constexpr int interp_error = 1;

// interpolateder_s: the n data (x, y) on the grid xg(i) = xmin + i dx,
// i = 0 .. nre-1, nre = int((xmax - xmin)/dx + 1.01), the last point xmax
// exactly.  xg, yg, dyg (at least nred entries) are cleared over nred
// entries first; grid points not strictly inside the data range keep
// yg = dyg = 0.  Status out: `interp_done`, or `interp_error` after a message
// line (nred < nre, too many or negative points, data the interpolant
// refuses).  Stops the program if the evaluation fails.
void interpolateder_s(std::span<const double> x, std::span<const double> y, int n, double xmin, double xmax,
                      double dx, std::span<double> xg, std::span<double> yg, std::span<double> dyg, int nred,
                      int& status);

// interpolatex_s: values yg of the interpolant on the grid xg from the
// smallest to the largest data abscissa in steps of dx (the last point the
// largest abscissa); clears nre entries of xg and yg first.  Status out:
// `interp_done`, or `interp_error` after a message when there are more than
// `interp_max_points` points.  Stops the program when the interpolant
// refuses the data.
void interpolatex_s(std::span<const double> x, std::span<const double> y, int n, std::span<double> xg,
                    std::span<double> yg, double dx, int& status);

// interpolate_s: the same, clearing all `interp_max_points` entries of xg
// and yg first (its callers hold arrays of that size).
void interpolate_s(std::span<const double> x, std::span<const double> y, int n, std::span<double> xg,
                   std::span<double> yg, double dx, int& status);

// Statuses of the zero search.
enum ZeroStatus : int {
    zero_converged = 0, // x is the zero within eps
    zero_failed = 1,    // after a message line
    zero_evaluate = 2,  // evaluate f and df at the new x and call again
};

// zero_s: one step of the search for a zero of a function with f(xneg) < 0
// and f(xpos) > 0 (either end may be the larger).  f and df are the function
// and its derivative at x.  The bracket is narrowed by the sign of f, x is
// replaced by the Newton point when that lies inside the bracket, else by
// the bracket's midpoint (also when the Newton point is not finite), and the
// step counter n is raised.  Converged when x lies within eps of a bracket
// end on entry or the Newton step is shorter than eps; fails (with message
// lines) when x lies outside the bracket, the bracket has length 0, or n
// exceeds nmax.
void zero_s(double f, double df, double& xneg, double& xpos, double& x, int& n, int nmax, double eps,
            int& status);

namespace detail {

// The step of `zero_s`; `give_up(nmax)` writes the message of an exhausted
// step limit (the routines that share the step write it differently).
void zero_step(double f, double df, double& xneg, double& xpos, double& x, int& n, int nmax, double eps,
               int& status, void (*give_up)(int nmax));

} // namespace detail

} // namespace physics
