// Capture probability of a partial wave: the Hill-Wheeler transmission
// through a parabolic barrier, folded with the distribution of barrier
// heights at the capture distance (`probbar`, left by probbar_s).
//
//   B(l) = E_c + c (l^2 - l_capt^2)/(2 r_capt^2),  c = hbar^2/(reduced mass)
//   T(y) = 1/(1 + exp(2 pi y/(hbar omega))),  y = B(l) + x - E  for a barrier shifted by x
//   P    = sum_k rho(x_k) T(y_k) dx
//
// T is taken as 0 or 1 once it is within the accuracy of them, so a
// vanishing hbar omega gives the sharp step of a classical barrier.
//
// References:
//   D. L. Hill and J. A. Wheeler, Phys. Rev. 89 (1953) 1102.
#pragma once

#include <algorithm>

namespace reaction {

// Statuses of transm_s.
enum TransmStatus : int {
    transm_ok = 0,
    transm_not_normalised = 1, // the barrier distribution does not integrate to 1 (within 30 accur)
};

// B(l) [MeV], the mean capture barrier of the partial wave l: the barrier of
// l_capt at r_capt, e_c, moved by the difference of the centrifugal energies
// at r_capt.  The barrier distribution (`probbar`) holds the shifts x of the
// barriers around it, with mean 0; B(0) is the mean barrier of the s-wave.
double capture_barrier(double l, double r_capt, double l_capt, double e_c);

// transm_s: capture probability of the partial wave l at the energy e.
//   r_capt, l_capt  capture distance [fm] and capture angular momentum [hbar]
//   e_c             height of the capture barrier of l_capt at r_capt [MeV]
//   p               capture probability of l
//   s               mean barrier shift of the flux that is not captured [MeV];
//                   e - B(l) + 0.1 when nearly everything is captured
//   status          TransmStatus (p and s are returned in both cases)
// Reads `za`, `constant`, `trans.homegg` (hbar omega of the capture barrier),
// `vdr.accur` and `probbar`.
void transm_s(double l, double e, double r_capt, double l_capt, double e_c, double& p, double& s, int& status);

// transm_s at the accuracy acc in place of `vdr.accur`.
void transm_at(double acc, double l, double e, double r_capt, double l_capt, double e_c, double& p, double& s,
               int& status);

// The capture probability of the partial wave l at the energy's capture
// point (`ecm`; `leg3.r_capt`, `leg3.l_capt`, `probc.ecapt`), computed at the
// accuracy acc: p and the mean barrier shift s of the flux that is not
// captured, as transm_s gives them; returns the TransmStatus.  The stepping
// computes every partial wave's at capped_capture_accuracy of the user's
// accuracy, the preparation of an energy at the user's.
int capture_probability(double l, double acc, double& p, double& s);

// The accuracy of the capture probabilities of the stepping: the user's
// accuracy acc, at most capture_accuracy_cap.
inline constexpr double capture_accuracy_cap = 1e-4;
constexpr double capped_capture_accuracy(double acc) { return std::min(acc, capture_accuracy_cap); }

// The probability of not being captured, ppscat, of a partial wave with the
// capture probability p: 1 - p, at least 0 (p may exceed 1 by the
// tolerance of the barrier distribution's normalisation).
constexpr double not_captured(double p) { return std::max(0.0, 1.0 - p); }

} // namespace reaction
