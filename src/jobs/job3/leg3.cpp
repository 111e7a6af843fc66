#include "jobs/job3/leg3.hpp"

#include <cmath>

#include "jobs/common/legs.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/potential.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

// A rainbow above this [degree] fixes the minimum angle at backward_minimum.
constexpr double backward_rainbow = 130.0;
constexpr double backward_minimum = 100.0; // [degree]

// dsigdr = 10 r (E - Z_a Z_A e^2/(2r) - U_N(r) - r U_N'(r)/2)/E [mb/fm]:
// the cross section per unit r of the trajectory over 2 pi.  False when the
// potential refuses r.
bool cross_section_per_r(double& dsigdr)
{
    double s = 0.0;
    const bool ok = s_of_r(rec.leg.r, physics::constants_current, s);
    dsigdr = s / (2.0 * rec.constant.pi);
    return ok;
}

// The trajectory's share of the totals of the energy.
void add_to_totals(Leg3State& s)
{
    const double w = s.weight.factor * rec.leg.ppscat;
    const bool approximate = excitation_option(s);
    for (int m = s.mmmin; m <= s.mmmax; ++m) {
        s.sigetot(m) += w * s.ppe(m);
        if (approximate) s.sigeapptot(m) += w * s.ppapp(m);
    }
}

// After the counters have advanced: true when the energy is finished.
bool energy_finished(const Leg3State& s)
{
    const auto& leg = rec.leg;
    const double acc = rec.vdr.accur;
    // Past the minimum angle on the side where the angle still grows with
    // the impact parameter: the rest of the trajectories lie at smaller
    // angles.
    if (s.scatmin > leg.thetaeldg && leg.dthetadrho > 0.0 && s.tres > acc) return true;
    // The Wilczynski tables need every trajectory down to the minimum angle.
    if (s.option == leg3_wilczynski && s.scatmin < leg.thetaeldg) return false;
    return std::fabs(1.0 - rec.ex.pel) < acc;
}

// The end of the energy: the last table blocks and the output of the
// energy.  False when the output failed fatally.
bool finish_energy(Leg3State& s)
{
    s.istmax = rec.leg.istep;
    if (s.ntab == 1) leg3_last_blocks(s);
    return leg3_end_of_energy(s);
}

} // namespace

Leg3State& leg3_state() { return model::job_state<Leg3State>(); }

double minimum_angle(double thrain, double scatminn, double acc)
{
    if (thrain > backward_rainbow) return backward_minimum;
    if (scatminn < acc) return thrain + scatminn;
    return std::fmin(thrain, scatminn);
}

void leg3_s(int& nestep, int& status)
{
    Leg3State& s = leg3_state();
    auto& leg = rec.leg;

    s.rstep(leg.istep) = leg.r;
    if (leg.istep == 1) {
        if (nestep == 1) {
            s.abandoned = !leg3_dialogue(s);
            // A dialogue given up leaves the run without answers: this and
            // every later energy of the run end at once, writing nothing.
        }
        if (s.abandoned) return; // status unchanged: the energy is finished
        leg3_start_energy(s);
    }

    if (!cross_section_per_r(s.dsigdr)) {
        rt::write_free(model::unit_terminal, {" error in leg3 "});
        status = leg_fatal;
        return;
    }
    if (!leg3_distributions(s)) {
        status = leg_fatal;
        return;
    }
    if (s.ntab == 1) leg3_tabulate(s);

    if (trajweight(s.weight) == trajweight_failed) {
        status = leg_fatal;
        return;
    }
    add_to_totals(s);

    if (leg.istep + 1 > leg3_max_istep) {
        rt::write_free(model::unit_terminal, {" istep+1.gt.istep_max in leg3"});
        status = finish_energy(s) ? leg_energy_done : leg_fatal;
        return;
    }
    advance_counters(s.weight);
    if (!energy_finished(s)) {
        status = leg_next;
        return;
    }
    status = finish_energy(s) ? leg_energy_done : leg_fatal;
}

BinRange range_union(BinRange a, BinRange b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

} // namespace jobs
