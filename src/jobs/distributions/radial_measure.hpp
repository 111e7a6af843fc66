// The radial measure of the Wilczynski tables: the cross section per unit of
// the distance of closest approach r that each trajectory of an energy
// stands for, over 2 pi [mb/fm].  Job type 3 and sub-job 4 weigh a
// trajectory's probabilities per loss bin with it, and the table integrates
// the products over r (wilsh.hpp), so that the table holds the flux the
// trajectories span.
//
//   - Steps in r share one potential (the user's radius shift): the measure
//     is its Jacobian S(r)/(2 pi) = d(10 pi rho^2)/dr/(2 pi)
//       = 10 r (E - Z_a Z_A e^2/(2r) - U_N(r) - r U_N'(r)/2)/E,
//     rho(r) the impact parameter of the orbit turning at r
//     (trajweight.hpp).
//   - Steps in l each take their own radius shift, which places the barrier
//     of their l, so their turning points r(l) follow no one potential and
//     S(r) of a trajectory's own potential is not the cross section per unit
//     r of the sequence.  Their measure is that of the strips in l along the
//     energy's own sequence:
//       d(10 pi l^2/k^2)/dr/(2 pi) = (10 l/k^2) dl/dr,
//     dl/dr the derivative of the monotone interpolant (PCHIP) through the
//     (r, l) points of the l steps.  Integrated over r, the l steps thus span
//     10 pi (l_last^2 - l_first^2)/k^2 mb, the area of their strips.
//
// How a routine uses it: at every trajectory, after S(r)/(2 pi) of the
// trajectory (cross_section_per_r), `note_trajectory`; at the end of the
// energy `radial_measure` over r of the trajectories, with the energy's k.
#pragma once

#include "jobs/distributions/wilsh.hpp"

namespace jobs {

// The trajectories of an energy as the measure needs them (r is the
// routine's own `rstep`).
struct RadialSteps {
    WilshRadii l {};          // l of each trajectory [hbar]
    WilshRadii s_over_2pi {}; // S(r)/(2 pi) of the trajectory's own potential [mb/fm]
    int n {0};                // trajectories noted: 1..n
    int lsteps {0};           // trajectories 1..lsteps are steps in l
};

// Notes the current trajectory (`leg.istep`, `leg.al`; an l step while
// `leg.irstep` is at most 1, the last l step included) with S(r)/(2 pi) of
// its own potential [mb/fm].  The first trajectory of an energy starts the
// energy's notes afresh.
void note_trajectory(RadialSteps& steps, double s_over_2pi);

// The measure of trajectories 1..steps.n into measure(i) [mb/fm], r(i) their
// distances of closest approach [fm], k the wave number of the energy
// [1/fm]: (10 l/k^2) dl/dr for the l steps, dl/dr from the PCHIP through
// the (r, l) points of each stretch of l steps whose r increases strictly;
// S(r)/(2 pi) for the r steps and for an l step that stands alone in such a
// stretch.  Entries beyond steps.n are 0.
void radial_measure(const WilshRadii& r, const RadialSteps& steps, double k, WilshRadii& measure);

} // namespace jobs
