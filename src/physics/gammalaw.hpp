// Gamma-law energy distributions and the factorial ratios of the spherical
// harmonics.
//
// A fragment's energy loss with mean eav and variance sig2 follows a gamma
// law of shape nu = eav^2/sig2 and rate alpha = eav/sig2, whose density is
//   p(e) = alpha^nu e^(nu-1) exp(-alpha e)/Gamma(nu),  e > 0,
// and whose tail is the regularised upper incomplete gamma function
//   P(E > e) = Q(nu, alpha e),  Q(a, x) = Gamma(a, x)/Gamma(a),
//   Gamma(a, x) = integral from x to infinity of t^(a-1) exp(-t) dt.
//
// Numerical library: s14aaf (Gamma), s14abf (ln Gamma), s14baf (P and Q),
// d01amf (QUADPACK QAGI on [x, infinity)); failure modes of numlib/ifail.hpp.
//
// References:
//   M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions,
//     Dover (1965), ch. 6 (Gamma function, incomplete gamma function).
//   R. Piessens et al., QUADPACK, Springer (1983): QAGI.
//   W. H. Press et al., Numerical Recipes, 3rd ed., Cambridge (2007), 5.2 and
//     6.2 (the modified Lentz method; the continued fraction of Gamma(a, x)).
#pragma once

#include <span>

namespace physics {

// ---- ln Gamma and Gamma ----------------------------------------------------

// Statuses of aloggamma.
inline constexpr int aloggamma_ok = 0;
inline constexpr int aloggamma_failed = 1; // x <= 0, or s14abf failed softly

// aloggamma: ln Gamma(x).  The status on entry is the failure mode handed to
// s14abf (0: hard, the program stops on overflow); on return it is
// aloggamma_failed when s14abf failed, else 0.  For x <= 0 it writes " Error:
// argument in loggamma .le. 0" and returns 0 with status aloggamma_failed.
double aloggamma(double x, int& status);

// Statuses of gamma.
inline constexpr int gamma_ok = 0;
inline constexpr int gamma_failed = 1;

// gamma: Gamma(x) by s14aaf in noisy soft mode; each failure adds a line of
// its own (" Too large argument in gamma", " Too large negative argument in
// gamma", " Argument in gamma too close to 0", " Argument in gamma is
// negative integer") and returns s14aaf's value with status gamma_failed.
double gamma(double x, int& status);

// ---- incomplete gamma functions ---------------------------------------------

// Integrand record of chidist: the shape and its ln Gamma.
struct Locchi {
    double a {0.0};      // shape
    double alngam {0.0}; // ln Gamma(a)
};

// Integrand record of gammainc: the shape.
struct Locgam {
    double a {0.0}; // shape
};

// Tolerances and workspace of the tail integrations: absolute and relative
// 1e-9 (independent of the program's accuracy), 800 reals and 200 integers.
inline constexpr double gamma_tail_eps = 1.0e-9;
inline constexpr int gamma_tail_lw = 800;
inline constexpr int gamma_tail_liw = 200;

// funnb: the normalised gamma integrand t^(a-1) exp(-t)/Gamma(a), as
// exp((a - 1) ln t - t - ln Gamma(a)).
double funnb(double t, const Locchi& loc);

// Statuses of chidist.
inline constexpr int chidist_ok = 0;
inline constexpr int chidist_failed = 1;

// chidist: Q(a, x), the regularised upper incomplete gamma function, by
// integrating funnb over [x, infinity).  A failing integration writes the
// library's lines and gives status chidist_failed with the value as the
// library returned it; a failing ln Gamma(a) gives 0 and chidist_failed.
double chidist(double a, double x, int& status);

// funna: the gamma integrand t^(a-1) exp(-t) without normalisation.
double funna(double t, const Locgam& loc);

// Largest shape gammainc accepts.
inline constexpr double gammainc_max_shape = 33.0;

// Status of gammainc on failure (success leaves the status as it was).
inline constexpr int gammainc_failed = 1;

// gammainc: Gamma(a, x), the upper incomplete gamma function without
// normalisation.  For a > 33 it writes "too large argument in
// gammaincompl." and returns 0 with status gammainc_failed; a failing
// integration (library lines) also returns 0 with gammainc_failed.
double gammainc(double a, double x, int& status);

// ---- the gamma law -------------------------------------------------------------

// Statuses of prob_s, probdtab_s and probd_s.
inline constexpr int gammalaw_ok = 0;
inline constexpr int gammalaw_failed = 1;        // bad input, divergence or ln Gamma failed
inline constexpr int gammalaw_shape_below_1 = 2; // warning: nu < 1, the density diverges at 0
inline constexpr int gammalaw_table_full = 3;    // more points needed than the table holds

// prob_s: p = P(E > e) for the gamma law of mean eav and variance sig2
// (exactly 1 for e <= 0): Q(nu, alpha e) by s14baf, which agrees with the
// tail integral of chidist to that integral's tolerance.  Where s14baf
// cannot take the arguments (a shape that is not positive and finite, a
// failure) chidist integrates; when that fails too it writes "Error in
// prob_s" and returns gammalaw_failed (p holds the value returned), else 0.
void prob_s(double eav, double sig2, double e, double& p, int& status);

// Number of points the density table holds, and the leading entries cleared
// before a table is made.
inline constexpr int probdtab_points = 200;
inline constexpr int probdtab_cleared = 100;

// probdtab_s: the gamma density [1/MeV] at e_n = e0 + n dele, n = 1, 2, ...,
// into p[n - 1], 0 at negative energies and where it is below exp(-72).  It
// stops after the first point at or beyond the mean whose density is at most
// accur/eav; entries after it up to entry 100 are 0.  Statuses:
//   gammalaw_ok, gammalaw_shape_below_1 (a valid table);
//   gammalaw_table_full after " Number of steps in probdtab_s exceeds
//     dimension" and a line with dele, eav, sig2 (all 200 entries filled);
//   gammalaw_failed after " wrong input in probdtab_s" and the four values
//     when accur is not positive or exceeds eav, sig2 or dele, after
//     " probability diverges in probdtab_s" when the density exceeds exp(72),
//     or when ln Gamma(nu) cannot be formed.
void probdtab_s(double eav, double sig2, double e0, double dele, std::span<double, probdtab_points> p,
                double accur, int& status);

// probd_s: p = the gamma density at e [1/MeV] (0 for e <= 0).  Status
// gammalaw_failed when ln Gamma(nu) fails, else gammalaw_shape_below_1 when
// nu < 1, else gammalaw_ok.
void probd_s(double eav, double sig2, double e, double& p, int& status);

// ---- the law's mass in bins -------------------------------------------------------

// gamma_bin_masses: the mass of the gamma law of mean eav [MeV] and
// variance sig2 [MeV^2] in consecutive bins of width de > 0 [MeV] from e0
// [MeV] (any real: the law has no mass below 0), masses[k - 1] =
// P(e0 + (k - 1) de <= E < e0 + k de), computed forward from k = 1 for at
// most n = masses.size() bins.  The work stops after bin k = `count` (at the
// end of a group of bins, below) once the law's mass at or above e0 + k de
// is below `negligible` times the mass of bins 1..k; `tail` is that mass
// (then its upper bound, below that share) or, where the n bins come first,
// the mass above them.  So the bins
// and the tail hold the law's whole mass above e0.  False when a tail
// probability cannot be computed (prob_s has written its lines).
//
// Each bin's mass is an integral of the density, in x = alpha E (shape a,
// rate alpha of prob_s) f(x) = x^(a-1) e^(-x)/Gamma(a), which obeys
// x f'(x) = (a - 1 - x) f(x), and is taken in the first of these ways that
// applies:
//   - for a group of 8 bins (else 4, 2, 1) from the Taylor series of f about
//     the group's centre x_c: with T its half-width and u = (x - x_c)/T,
//     f = f(x_c) sum G_n u^n, where the equation gives
//       G_(n+1) = ((a - 1 - x_c - n) (T/x_c) G_n - T (T/x_c) G_(n-1))/(n + 1),
//     and bin j of the group holds f(x_c) T sum G_n times the integral of
//     u^n over the bin, fixed numbers of the group's shape.  Taken where it
//     converges fast: T/x_c and |a - 1 - x_c| T/x_c small (the singularity
//     of x^(a-1) at 0, and the steepness of the density several bins from
//     its mode); one group's series also gives the density at its upper
//     edge, from which the next group's density at its centre follows;
//   - below the mode where the density rises too steeply for that, and next
//     to 0, as the difference of the series of the lower incomplete gamma
//     function, P(a, x) = x f(x)/a sum over j >= 0 of x^j/((a + 1) .. (a + j));
//   - otherwise (bins as wide as the law far above its mode, and a law whose
//     shape or rate is not representable) as the difference of the tail
//     probabilities at its edges (its continued fraction above a + 1, else
//     prob_s).
// The density's logarithm is taken from the mode x_r = a - 1 (at least 1),
// ln f(x) = ln f(x_r) + (a - 1) ln(1 + (x - x_r)/x_r) - (x - x_r), so that
// its rounding near the peak stays as small as the distance from the mode
// instead of growing with a ln a.  Above the mode the tail is bounded by the
// density at a group's upper edge: Q(a, x) <= f(x) x/(x - a + 1) for
// a >= 1, x > a - 1, and Q(a, x) <= f(x) for a < 1.  The bins agree with the
// integrals of the density between their edges to about 1e-14 of their mass
// (1e-13 for a tail whose density falls or rises by many orders within a
// bin), also far in the tails, where a difference of two tail
// probabilities keeps only its absolute accuracy.
bool gamma_bin_masses(double eav, double sig2, double e0, double de, std::span<double> masses, double negligible,
                      int& count, double& tail);

// ---- factorial ratios ------------------------------------------------------------

// facrat, facratt: sqrt of the product of (i + 1)/(i + 2) over i = 0, 2, 4,
// ... below n, that is sqrt((n - 1)!!/n!!) for even n > 0; 1 for n <= 0; an
// odd n gives the value of n + 1.  The two are the same function under the
// two names the spherical harmonics use.
double facrat(int n);
double facratt(int n);

} // namespace physics
