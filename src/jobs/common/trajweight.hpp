// The weight of one trajectory: the area of impact-parameter space, in mb,
// that the trajectory stands for, computed the same way by every job-type
// routine.
//
// The main program steps first in l (by 2) and then in the distance of
// closest approach r; the weight follows it:
//   - stepping in l (`leg.irstep` 0): the strip 20 pi l (l - l_prev)/k^2,
//     l_prev the l of the routine's previous trajectory: in steps of 2 the
//     partial waves l - 1 and l, (10 pi/k^2) sum (2l' + 1); halved when
//     l_prev is below the accuracy.  The first trajectory of an energy
//     stands, at its own probabilities, for the partial waves from the edge
//     l_e = k sqrt(sig_merg/(10 pi)) of the full-capture disc, which holds
//     the waves below l_e (l_e = 0 without one), to its own l:
//     10 pi ((l + 1)^2 - l_e^2)/k^2.  The weights of the l steps and the disc
//     thus add up to the partial waves from 0 to the last l step.  In the
//     capture sum each wave of the first strip below the trajectory's l
//     counts with its own capture probability P(l') (at the accuracy of the
//     stepping's), (10 pi/k^2)(2l' + 1) P(l'), and only the rest of the
//     weight with the trajectory's: across those few waves the probability
//     may fall from 1 to 0 (light systems), and the strip's capture then is
//     their partial-wave sum wherever the scan put the disc's edge.  The
//     strip's other sums take the trajectory's quantities for the whole
//     strip.
//   - stepping in r: Simpson's rule for the integral of
//       S(r) = d/dr [10 pi rho^2(r)] = 20 pi r (E - Z_a Z_A e^2/(2r) - U_N(r) - r U_N'(r)/2)/E  [mb/fm],
//     rho^2(r) = r^2 (1 - V(r)/E) the squared impact parameter of the orbit
//     turning at r.  The first r step closes the l strips (strip + delr/3 S);
//     later steps weigh 4/3 and 2/3 delr S alternately, and every tenth one,
//     the junction of two Simpson panels, delr S, after which `leg.delr`
//     doubles (the main program adds the doubled step).
// The weight's share goes into the reaction sum `leg.sig_reac`
// ((1 - pel) ppscat) and the capture sum `leg2.sigcapt` ((1 - ppscat); the
// first strip's waves below its trajectory at their own probabilities).
//
// How a job-type routine uses it: it owns one `Trajweight`, a member of the
// state it keeps in `model::job_state<T>()` (`Leg1State::weight`; the
// sub-jobs of job type 4 share their driver's, `Leg4State::weight`), and
// names it as the `weight()` step of its sequence (leg_sequence.hpp), which
// calls, after the trajectory's probabilities:
//
//     if (jobs::trajweight(w) == jobs::trajweight_failed)
//         return jobs::leg_fatal;         // nothing added, counters kept
//     steps.add(w.factor);                // the routine's own sums
//     jobs::advance_counters(w);          // irstep, istep; l_prev := l
#pragma once

namespace jobs {

// Kept state of the trajectory weight of one job-type routine, from call to
// call and from energy to energy.
struct Trajweight {
    double alpr {0.0};   // l of the previous trajectory; at the first of an energy the full-capture edge (0 without a disc) [hbar]
    double factor {0.0}; // weight of the current trajectory [mb]
    double simp1 {0.0};  // delr/3 at the first r step [fm]
    double simp {0.0};   // Simpson factor of a later r step [fm]
    int ifact {0};       // 4 or 2: the Simpson coefficient of a later r step
    double s_of_r {0.0}; // S(r) of the current trajectory, 0 while stepping in l [mb/fm]
};

// Status of trajweight.
enum TrajweightStatus : int {
    trajweight_ok = 0,
    trajweight_failed = 1, // the potential refused r, or the capture probability of a wave of the
                           // first strip cannot be computed (after its message): nothing added
};

// trajweight: weighs the current trajectory of the shared records into
// w.factor and adds its share to `leg.sig_reac` and `leg2.sigcapt`; doubles
// `leg.delr` at every tenth r step.  At the first trajectory of an energy
// the capture probabilities of the waves of its strip below its l come from
// the records of the energy's capture point (`probbar`, `leg3`, `probc`).
// Call once per trajectory, after the trajectory's probabilities and before
// the routine's own sums.  On trajweight_failed nothing is added
// (`leg.delr` may have doubled already); the routine then returns leg_fatal
// without advancing the counters.
int trajweight(Trajweight& w);

// S(r) = 20 pi r (E - Z_a Z_A e^2/(2r) - U_N(r) - r U_N'(r)/2)/E [mb/fm],
// the cross section per unit of the distance of closest approach r [fm] at
// E = `ecm`, into s; the status of the potential on entry as `unuc` takes it
// (physics::constants_current when the constants are current).  False when
// the potential refuses r (after its message).
bool s_of_r(double r, int entry_status, double& s);

// The cross section per unit r of the current trajectory over 2 pi,
// S(r)/(2 pi) [mb/fm] at r = `leg.r` with the constants current, into
// dsigdr (the radial cross section the energy distributions of job types 3
// and 4 are weighed with).  False when the potential refuses r (after its
// message).
bool cross_section_per_r(double& dsigdr);

// The weights of partial waves [mb], the one home of each (k the wave
// number [1/fm]):
//   - partial_waves: the waves l_from to l_to (whole numbers),
//     (10 pi/k^2) sum (2l + 1) = 10 pi ((l_to + 1)^2 - l_from^2)/k^2; the
//     first trajectory's strip;
//   - strip_weight: the strip of the stepping from the previous l, l_prev,
//     to l, 20 pi l (l - l_prev)/k^2 (in steps of 2 the waves l - 1 and l);
//     as it closes the stepping in l at the first r step;
//   - l_step_weight: strip_weight of a later l step, halved when l_prev lies
//     below the accuracy acc.
double partial_waves(double l_from, double l_to, double k);
double strip_weight(double l_prev, double l, double k);
double l_step_weight(double l_prev, double l, double k, double acc);

// The capture share of a weight [mb]: its part 1 - ppscat that goes to the
// capture sum `leg2.sigcapt`, ppscat the probability of not being captured
// (reaction::not_captured of the capture probability).
double capture_share(double weight, double ppscat);

// The capture probability of the partial wave l for the capture sum, at the
// accuracy of the stepping's (the user's `vdr.accur` capped,
// reaction::capped_capture_accuracy), into p.  False when it cannot be
// computed, after the line " Error in transm for l = al": the routine then
// ends the job.
bool wave_capture_probability(double l, double& p);

// The edge l_e = k sqrt(sig_merg/(10 pi)) of the full-capture disc of the
// energy, which holds the partial waves below it; 0 without one (`sig_merg`
// the mark model::no_full_capture) [hbar].
double full_capture_edge();

// A partial wave of the stepping in l captured whole, which the main program
// does not hand to the routine (its coupled trajectory stays captured
// however far its barrier for scattering is raised): the partial waves
// since the routine's previous trajectory, the strip
// 20 pi l (l - l_prev)/k^2 at l = `leg.al`, go to the capture sum
// `leg2.sigcapt` whole, and l becomes the previous l of the next weight.
// Only after the first trajectory of an energy (before it, the main program
// takes such an l into the full-capture disc).
void weigh_captured_whole(Trajweight& w);

// The counter advance after the routine's own sums: `leg.irstep` + 1 when
// it is not 0, then `leg.istep` + 1; the trajectory's l becomes the previous
// l of the next weight (which only a next trajectory reads: the first
// trajectory of an energy sets it afresh).
void advance_counters(Trajweight& w);

} // namespace jobs
