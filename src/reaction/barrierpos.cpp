#include "reaction/barrierpos.hpp"

#include <cmath>

#include "model/records.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "runtime/io.hpp"

namespace reaction {

namespace {

using rt::say;

// Smallest potential radius that the search accepts [fm]: no trial shift is
// taken below the one that gives it.
constexpr double rsum_min = 1.5;
// Bracket of the radius shift before any trial has been placed [fm].
constexpr double shift_bracket = 100.0;
// hbar omega squared up to which the barrier counts as flat [MeV^2].
constexpr double homega2_min = 0.1;
// A Newton step below minus the entry radius restarts this far above it [fm].
constexpr double restart_normal = 1.0;
constexpr double restart_other = 0.1;
// A bracket narrower than this times the accuracy [fm] has closed on a jump
// of the grazing l, which a continuous l would have met within the
// accuracy long before.
constexpr double closed_bracket = 1e-3;

// The trial radius shifts of one search with the bracket of the solution.
struct ShiftSearch {
    double vdrg {0.0};              // current trial shift [fm]
    double vdrmi {-shift_bracket};  // largest shift known to lie below the solution [fm]
    double vdrma {shift_bracket};   // smallest shift known to lie above the solution [fm]
    double r0 {0.0};                // potential radius at entry [fm]
    double floor {-shift_bracket};  // the shift at which the potential radius is rsum_min [fm]

    bool bracketed() const { return vdrma < shift_bracket && vdrmi > -shift_bracket; }

    // The bracket has closed on the solution without the trials meeting it:
    // the grazing l jumps there.
    bool closed(double acc) const { return bracketed() && vdrma - vdrmi <= closed_bracket * acc; }

    // The solution lies below the trial shift when `lower`, above it when `higher`.
    void narrow(bool lower, bool higher)
    {
        if (lower && vdrg < vdrma) vdrma = vdrg;
        if (higher && vdrg > vdrmi) vdrmi = vdrg;
    }

    // Newton step, kept above minus the entry radius.
    void step(double delta, double restart)
    {
        vdrg += delta;
        if (vdrg < -r0) vdrg = restart - r0;
    }

    // A trial below the floor is taken at the floor instead: a Newton step
    // that overshoots a solution near the smallest radius (the s-wave
    // barrier of 2H + 2H raised by a quarter) does not end the search.
    void keep_above_floor()
    {
        if (vdrg < floor) vdrg = floor;
    }

    // The trial at the floor (`tried`) found the solution below it: the
    // barrier of l lies below E at every radius the search accepts.
    bool out_of_reach(double tried) const { return tried <= floor && vdrma <= tried; }
};

// What one trial shift decided.
enum class Trial { next, converged, no_barrier, out_of_reach, failed };

// Outer turning point of l with the constants current.
double outer_turning_point(double l, double& top, bool& top_found)
{
    double rin = 0.0, rinside = 0.0, rout = 0.0, emin = 0.0;
    int s = physics::constants_current;
    top_found = false;
    double ebar = 0.0;
    physics::turnp_s(l, rin, rinside, rout, ebar, emin, s);
    // The top is written when the routine gets that far (statuses 0 and 3).
    top_found = s == 0 || s == 3;
    if (top_found) top = ebar;
    return rout;
}

} // namespace

int barrierpos_iteration_limit(double acc)
{
    constexpr double standard_accuracy = 1.0e-4;
    if (!(acc < standard_accuracy)) return barrierpos_max_iterations;
    const double decades = std::log10(standard_accuracy / acc);
    const double extra = std::ceil(barrierpos_iterations_per_decade * std::fmin(decades, 30.0));
    return barrierpos_max_iterations + static_cast<int>(extra);
}

void barrierpos_s(double l, double e, double corr, double& shift, double& rbar, double& homega, int& status)
{
    auto& rec = model::rec;
    const double ecm_entry = rec.ecm.ecm;
    const double vdr_entry = rec.vdr.vdr;
    rec.ecm.ecm = e;
    const double acc = rec.vdr.accur;
    const double c = physics::centrifugal_coefficient();

    ShiftSearch search;
    search.vdrg = vdr_entry;
    search.r0 = rec.parm.rsum;
    search.floor = rsum_min - physics::unshifted_radius_sum();

    int regime = physics::lgraz_normal;
    double r_b = 0.0;
    Trial trial = Trial::next;
    const int max_iterations = barrierpos_iteration_limit(acc);
    for (int n = 1; trial == Trial::next; ++n) {
        if (n > max_iterations) {
            say(" n.gt.30 in barrierpos_s");
            trial = Trial::failed;
            break;
        }
        if (search.bracketed()) search.vdrg = 0.5 * (search.vdrma + search.vdrmi);
        search.keep_above_floor();
        const double tried = search.vdrg;
        rec.vdr.vdr = tried;
        physics::constant_s();
        const double rsum = rec.parm.rsum;

        double ecr = 0.0, lcrit = 0.0, eba = 0.0, l_g = 0.0, r_g = 0.0;
        regime = physics::constants_current;
        physics::lgraz_s(ecr, lcrit, eba, l_g, r_g, regime);
        switch (regime) {
        case physics::lgraz_normal: {
            const double cent = c * l_g * (l_g + 1.0) / (2.0 * r_g * r_g);
            // Where the energy is the critical energy of the shifted
            // potential the grazing l jumps from the barrier below it to the
            // smallest l above it (no orbiting; light systems near their
            // capture barrier): the l between the two has its barrier there,
            // at the last barrier of the normal regime.
            if (std::abs(l_g - l) / (l_g + 1.0) <= acc || cent <= acc / 100.0 || search.closed(acc)) {
                r_b = r_g;
                trial = Trial::converged;
                break;
            }
            search.narrow(l < l_g, l_g < l);
            int s = 0;
            const double slope = physics::dunuc(r_g, s);
            search.step(c * (l - l_g) * (l + l_g + 1.0) / (4.0 * r_g * r_g) / slope, restart_normal);
            break;
        }
        case physics::lgraz_below_barrier: {
            double e_top = 0.0;
            bool top_found = false;
            const double r_t = outer_turning_point(l, e_top, top_found);
            // Without a barrier top of l: the s-wave barrier plus the
            // centrifugal energy at the turning point.
            if (!top_found) e_top = c * l * l / (2.0 * r_t * r_t) + eba;
            const double d = e_top - e;
            if (std::abs(d) < acc) {
                r_b = r_g;
                trial = Trial::converged;
                break;
            }
            search.narrow(e_top < e, e < e_top);
            int s = physics::constants_current;
            search.step(0.5 * d / physics::dunuc(r_g, s), restart_other);
            break;
        }
        case physics::lgraz_no_barrier: {
            double top = 0.0;
            bool top_found = false;
            const double r_t = outer_turning_point(l, top, top_found);
            const double e_0 = c * l * l / (2.0 * rsum * rsum) + ecr; // ecr: U_eff(0, R) here
            if (std::abs(r_t - rsum) / rsum <= acc) {
                trial = Trial::no_barrier;
                break;
            }
            search.narrow(e_0 < e, e < e_0);
            int s = physics::constants_current;
            search.step((e_0 - e) / physics::dunuc(rsum, s), restart_other);
            break;
        }
        case physics::lgraz_above_critical: {
            double top = 0.0;
            bool top_found = false;
            const double r_t = outer_turning_point(l, top, top_found);
            int s = 0;
            const double l_r = physics::alofr(rsum, s);
            if (s == 1) {
                say(" Error in alofr in barrierpos");
                trial = Trial::failed;
                break;
            }
            if (std::abs(l_r - l) / (l + 1.0) <= acc) {
                trial = Trial::no_barrier;
                break;
            }
            search.narrow(r_t < rsum, rsum < r_t);
            search.step(0.25 * (r_t - rsum), restart_other);
            break;
        }
        case physics::lgraz_error:
            say(" Error in lgraz in barrierpos");
            trial = Trial::failed;
            break;
        default:
            trial = Trial::failed;
            break;
        }
        if (trial == Trial::next && search.out_of_reach(tried)) trial = Trial::out_of_reach;
    }

    if (trial == Trial::out_of_reach) {
        status = barrierpos_out_of_reach;
    } else if (trial == Trial::no_barrier) {
        status = barrierpos_no_barrier;
        shift = search.vdrg;
        homega = 0.0;
        rbar = rec.parm.rsum;
    } else if (trial == Trial::converged) {
        // Curvature of the barrier of l at the barrier radius.
        int s = 0;
        const double homeg2 = -corr * c * physics::d2ueff(l, r_b, s);
        if (s == 1) {
            say(regime == physics::lgraz_normal ? " Error in barrierpos,homegg2" : " Error in barrierpos,homeg2");
            status = barrierpos_failed;
        } else {
            homega = homeg2 > homega2_min ? std::sqrt(homeg2) : 0.0;
            status = barrierpos_ok;
            shift = search.vdrg;
            rbar = r_b;
        }
    } else {
        status = barrierpos_failed;
    }

    shift -= vdr_entry;
    rec.ecm.ecm = ecm_entry;
    rec.vdr.vdr = vdr_entry;
    physics::constant_s();
}

} // namespace reaction
