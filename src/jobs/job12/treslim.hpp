// Probability that the measured total kinetic-energy loss of a trajectory
// exceeds a cut-off E_lim, for a measurement with a Gaussian energy
// resolution of width sigma.
//
// The loss distribution of the trajectory is known through its
// characteristic function F(t) = <exp(i t E)>:
//
//   F(t) = exp(S(t)) prod_j (1 - i t E_j)^(-P_j),
//   S(t) = sum_c c1_c g_1(J_c + i x) exp(-i t Q_c) - F_n - F_p - sigma^2 t^2/2,
//
// with x = -t hbar omega_n B_n/2 for all four one-nucleon transfer channels
// c = ns, np, ps, pp (Poisson numbers of transfers, each loss with the
// generating function g_1 of the channel), one gamma-law factor per
// low-lying 2+ or 3- state of projectile or target with the mean phonon
// number P_j above the accuracy and the energy E_j, and the Gaussian of the
// resolution.  At t = 0 the transfer sum is F_n + F_p (c1 g_1(J) is the
// strength F0 of the channel), so F(0) = 1.  The strengths subtracted are
// the sums of the channel strengths themselves, not the no-transfer
// exponents that the trajectory caps at 80: with the capped ones F(0) would
// be exp(F_n - 80) and every probability that large.
//
// The probability of a loss above E_lim is the Fourier inversion of
//
//   G(t) = -i F(t)/(t - i epsilon),   epsilon = the accuracy [1/MeV],
//
// the transform of the step at E_lim with the pole shifted off the real
// axis:  P(E > E_lim) = (1/pi) int_0^inf [Re G cos(E_lim t) + Im G sin(E_lim t)] dt.
// Near t = 0, G is a peak of height 1/epsilon and width epsilon that holds
// the weight of the whole distribution; an oscillatory rule that samples a
// long first cycle coarsely can step over it and return nothing (every
// cut-off below about 0.8 MeV would).  So the peak is taken out in closed
// form: G_0 = -i exp(-sigma^2 t^2/2)/(t - i epsilon), the same step for a
// trajectory that loses nothing, inverts to the Gaussian tail
// erfc(E_lim/(sqrt 2 sigma))/2, and only the smooth rest
//
//   G(t) - G_0(t) = -i (F(t) - exp(-sigma^2 t^2/2))/(t - i epsilon)
//
// (finite at t = 0: the mean loss) is inverted.  A trajectory that is
// elastic within the accuracy has only the Gaussian tail, so the two cases
// join continuously.
//
// The inversion of the rest, Q(E_lim), is a sum over samples (the adaptive
// integral of `fourier_s`, which took a thousand and more evaluations of the
// integrand per probability, stays as the reference and the fallback).
// G - G_0 is the transform of D(E) = int_{x > E} nu(dx) exp(-epsilon (x - E)),
// nu the losses' distribution less the Gaussian, and G(-t) is the conjugate
// of G(t) on the real axis.  Three steps:
//   - a line above the axis: the integrand is analytic above the real axis
//     but for the pole at i epsilon (F is a transform of a positive measure:
//     the gamma laws' branch points lie below the axis), so the integral may
//     run on Im t = y > epsilon, plus the residue H(i epsilon) exp(epsilon
//     E_lim), H = F - exp(-sigma^2 t^2/2).  On the line the losses are
//     weighed by exp(-y x): the heavy upper tails (a gamma law falls only as
//     exp(-x/E_j)) shrink and the period below needs far fewer samples.
//     The tilt y is the steepest of a ladder for which the samples stay
//     below treslim_max_growth and the transfer exponent stays within its
//     value at t = 0 (the generating functions are evaluated to a relative
//     accuracy, and their errors grow with it);
//   - the midpoint rule of step h on the line, t_k = (k + 1/2) h + i y: by
//     Poisson's summation formula its error is the sum of the images
//     (-1)^m exp(-m W y) D_y(E_lim + m W), W = 2 pi/h.  The period W puts the
//     images beyond the support of the tilted losses (a Chernoff bound from
//     the moment generating function M(s) = F(-i s), as physics/
//     fourier_grid.hpp), except for their exact part: below all losses
//     D_y(E') = -H(i epsilon) exp(epsilon E'), whose images sum in closed
//     form.  The samples end where the resolution's Gaussian has made them
//     negligible;
//   - where no plan fits (a rate that is not positive, no support, more
//     than treslim_max_samples samples) or the samples did not decay, the
//     adaptive inversion takes the probability.
// On the real trajectories of the tests the two agree within 1e-8.
//
// Numerical library: d01asf (QUADPACK QAWFE) through `fourier_s`; s15adf
// (erfc) through `ierfc`; the generating function g_1 of complex argument
// through `gncmplx`, of real argument (for the bounds) through `gn_s`.
//
// References:
//   R. Piessens et al., QUADPACK, Springer (1983): QAWFE.
//   J. A. C. Weideman and L. N. Trefethen, The exponentially convergent
//     trapezoidal rule, SIAM Review 56 (2014) 385.
//   H. Chernoff, Ann. Math. Stat. 23 (1952) 493.
#pragma once

#include <array>
#include <complex>

#include "jobs/common/transfer_channels.hpp"

namespace jobs {

enum TreslimStatus : int {
    treslim_ok = 0,
    treslim_failed = 1, // the Fourier inversion failed: the probability is not usable
};

// Room for the gamma-law factors of the low-lying states (at most four:
// 2+ and 3- of projectile and target).
inline constexpr int treslim_max_states = 8;

// Context of the integrands (record `treslimloc`): the resolution, the
// regularisation and the trajectory's characteristic function, written by
// `treslim_s` before the inversion.
struct TreslimLoc {
    double accgn {0.0};                     // accuracy handed to gncmplx (acc/1000)
    double sigma {0.0};                     // Gaussian sigma of the resolution [MeV]
    double epsilon {0.0};                   // shift of the pole off the real t axis [1/MeV]
    std::array<double, treslim_max_states> p {}; // mean phonon numbers of the kept states
    std::array<double, treslim_max_states> e {}; // their energies [MeV]
    int n {0};                              // number of kept states
    TransferChannels ch {};                 // the transfer channels (ns, np, ps, pp)
    double strength {0.0};                  // F_n + F_p, the channel strengths summed (not capped)
};

// The context of the current trajectory (records ej, c1, q, bhom, f0, f0in,
// ebe23) for the resolution sigma [MeV] and the accuracy acc.
TreslimLoc treslim_context(double sigma, double acc);

// G(t) - G_0(t) of the context (t in 1/MeV): 0 where the exponent of both
// characteristic functions is below -60.  A generating function that cannot
// be evaluated stops the program after the line of the integrand
// (`imaginary` chooses the texts of ftlimreim, else those of ftlimrere).
std::complex<double> ftlim(const TreslimLoc& c, double t, bool imaginary);

// Real and imaginary part: the cosine and the sine integrand.
inline double ftlimrere(const TreslimLoc& c, double t) { return ftlim(c, t, false).real(); }
inline double ftlimreim(const TreslimLoc& c, double t) { return ftlim(c, t, true).imag(); }

// ---- the sampled inversion ----------------------------------------------------------

// The tilts y tried: a geometric ladder [1/MeV].
inline constexpr double treslim_first_tilt = 0.05;
inline constexpr double treslim_tilt_ratio = 1.5;
inline constexpr double treslim_max_tilt = 2.0;
// Largest size of the samples on the tilted line, relative to the
// probability: the rounding of the sum grows with it.
inline constexpr double treslim_max_growth = 100.0;
// Density of the tilted losses outside their support [1/MeV], times
// exp(-y E_lim); the margin of the period beyond it, in sigma.
inline constexpr double treslim_support_tol = 1e-13;
inline constexpr double treslim_margin = 4.0;
// Most samples of a plan (beyond it the adaptive inversion is cheaper);
// largest size of the last two samples.
inline constexpr int treslim_max_samples = 2000;
inline constexpr double treslim_tail_max = 1e-13;

// The samples of the sampled inversion: the line Im t = tilt, the step h
// and the last index n of t_k = (k + 1/2) h + i tilt.
struct TreslimPlan {
    double tilt {0.0}; // [1/MeV]
    double h {0.0};    // [1/MeV]
    int n {0};
    bool ok {false}; // false: no plan (a rate not positive, no support, too many samples)
};

// The plan for the context c and the cut-off elim [MeV].
TreslimPlan treslim_plan(const TreslimLoc& c, double elim);

// The losses' part of the probability (the inversion of G - G_0 at elim)
// by the sampled sum of the plan; false (losses untouched) when there is
// no plan or the samples did not decay.  A generating function that cannot
// be evaluated stops the program as in ftlim (the texts of ftlimrere).
bool treslim_sampled(const TreslimLoc& c, double elim, const TreslimPlan& plan, double& losses);

// The same by the adaptive inversion to the absolute accuracy acc: the
// reference, and the fallback of treslim_s; false after the lines of the
// failed inversion.
bool treslim_adaptive(const TreslimLoc& c, double elim, double acc, double& losses);

// treslim_s: the probability that the kinetic-energy loss of the current
// trajectory, measured with the Gaussian resolution sigma [MeV], exceeds
// elim [MeV]; acc is the overall accuracy.  Status treslim_failed (after the
// lines of the Fourier inversion) when the inversion failed; the
// probability is then 0 and not usable.
void treslim_s(double sigma, double elim, double acc, double& probability, int& status);

} // namespace jobs
