#include "jobs/job3/leg3.hpp"

#include <cmath>

#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

// A rainbow above this [degree] fixes the minimum angle at backward_minimum.
constexpr double backward_rainbow = 130.0;
constexpr double backward_minimum = 100.0; // [degree]

// The trajectory's share of the totals of the energy, with the weight
// factor [mb].
void add_to_totals(Leg3State& s, double factor)
{
    const double w = factor * rec.leg.ppscat;
    const bool approximate = excitation_option(s);
    for (int m = s.mmmin; m <= s.mmmax; ++m) {
        s.sigetot(m) += w * s.ppe(m);
        if (approximate) s.sigeapptot(m) += w * s.ppapp(m);
    }
}

// After the counters have advanced: true when the energy is finished.
bool energy_finished(const Leg3State& s)
{
    // Past the minimum angle on the side where the angle still grows with
    // the impact parameter: the rest of the trajectories lie at smaller
    // angles.
    if (below_minimum_angle(s.scatmin) && s.tres > rec.vdr.accur) return true;
    // The Wilczynski tables need every trajectory down to the minimum angle.
    // A minimum angle at or below 0 (an entry measured from a rainbow closer
    // to 0 than the entry) lies below every elastic angle: the elastic rule
    // ends such an energy, as it ends one of the other options.
    if (s.option == leg3_wilczynski && s.scatmin > 0.0 && s.scatmin < rec.leg.thetaeldg) return false;
    return elastic_within_accuracy();
}

// The end of the energy: the last table blocks and the output of the
// energy.  False when the output failed fatally.
bool finish_energy(Leg3State& s)
{
    s.istmax = rec.leg.istep;
    if (s.ntab == 1) leg3_last_blocks(s);
    return leg3_end_of_energy(s);
}

// Job type 3 in the sequence of a job-type routine.  A dialogue given up
// leaves the run without answers: every later energy of the run ends at
// once, writing nothing.
struct Leg3Steps : LegStepsBase {
    static constexpr AfterGivenUp after_given_up = AfterGivenUp::run_ends;
    static constexpr TrajectoryLimit limit {leg3_max_istep, " istep+1.gt.istep_max in leg3"};
    Leg3State& s;

    RunDialogue& run() { return s.run; }
    DialogueOutcome dialogue() { return leg3_dialogue(s); }
    void start_of_energy() { leg3_start_energy(s); }
    bool trajectory()
    {
        s.rstep(rec.leg.istep) = rec.leg.r;
        if (!cross_section_per_r(s.dsigdr)) {
            rt::write_free(model::unit_terminal, {" error in leg3 "});
            return false;
        }
        note_trajectory(s.radial, s.dsigdr);
        if (!leg3_distributions(s)) return false;
        if (s.ntab == 1) leg3_tabulate(s);
        return true;
    }
    Trajweight& weight() { return s.weight; }
    void add(double factor) { add_to_totals(s, factor); }
    bool finished() const { return energy_finished(s); }
    bool end_of_energy() { return finish_energy(s); }
};

} // namespace

Leg3State& leg3_state() { return model::job_state<Leg3State>(); }

double minimum_angle(double thrain, double scatminn, double acc)
{
    if (thrain > backward_rainbow) return backward_minimum;
    return minimum_angle_from_rainbow(scatminn, thrain, acc);
}

void leg3_s(int nestep, int& status)
{
    Leg3Steps steps {{}, leg3_state()};
    status = leg_sequence(steps, nestep);
}

} // namespace jobs
