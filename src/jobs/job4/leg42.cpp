// Sub-job 2 of job type 4: cross sections per fragment after neutron
// evaporation; the trajectory steps (the end of an energy is in
// leg42_energy_end.cpp).
#include "jobs/job4/leg42.hpp"

#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job4/emass.hpp"
#include "jobs/job4/enzcor.hpp"
#include "jobs/job4/evap.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/partition_array.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

// Partitions beyond the narrowed ranges, each side, that evaporation fills.
constexpr int evaporation_margin = 2;

// The trajectory's share of the sums after evaporation, ws = w ppscat
// [mb], over the ranges widened by the partitions evaporation fills.
void add_evaporated(Leg42State& s, double ws)
{
    trajectory_partitions().widened(evaporation_margin).for_each_slot([&](int n, int m) {
        s.sigevap(n, m) += ws * s.pnzevap(n, m);
    });
}

// The mass correction and the evaporation cascade of the trajectory; false
// when the correction failed.
bool evaporated_trajectory(Leg42State& s)
{
    CorrectedPartitions& c = s.corrected;
    if (corrected_trajectory(s.masses, c, s.ievap) == enzcor_failed) return false;
    // The mass correction has taken s.ievap as a fragment.
    int evap_status = evap_ok;
    evap_s(s.masses, s.ievap.value(), trajectory_partitions(), s.pnzevap, c.delex, c.evapdis, evap_status);
    return true;
}

// Sub-job 2 in the sequence of a job-type routine.  A dialogue given up
// leaves the run with the fragment in force (that of the last run, or none,
// which the mass correction refuses).
struct Leg42Steps : SubjobSteps<Leg42State> {
    static constexpr AfterGivenUp after_given_up = AfterGivenUp::answers_in_force;
    int nestep; // the energy's number in the run

    // Every call starts with the trajectory's no-transfer probabilities.
    void on_call()
    {
        rt::write_free(model::unit_terminal, {" p0tr,p0ina,p0inaa = ", rec.ex.p0tr, rec.inel.p0ina, rec.inel.p0inaa});
    }
    DialogueOutcome dialogue()
    {
        return fragment_dialogue(s.icheck, s.ievap, " and Z integrated over L, after evaporation",
                                 FragmentRecord::free_format);
    }
    // Per-charge files of this energy left by an earlier job stop the job
    // before its first trajectory (the energy's charge range then holds
    // every charge its mass tables may keep).
    void before_energy()
    {
        if (s.ievap) refuse_existing_charge_files(*s.ievap);
    }
    bool start_of_energy()
    {
        s.sigevap.fill(0.0);
        if (!start_fragment_energy(s)) return false;
        // At the first energy of a run the first look at the per-charge
        // files, before anything of the energy is weighed (at the later
        // ones `before_energy` looked before the first trajectory).
        if (nestep == 1 && s.ievap) refuse_existing_charge_files(*s.ievap);
        return true;
    }
    bool trajectory() { return evaporated_trajectory(s); }
    void add(double factor)
    {
        const double ws = factor * rec.leg.ppscat;
        add_fragment_sums(s, ws);
        add_evaporated(s, ws);
    }
    void end_of_energy() { leg42_totals(); }
};

} // namespace

Leg42State& leg42_state() { return model::job_state<Leg42State>(); }

void leg42_s(int nestep, int& status)
{
    Leg42Steps steps {{{}, leg42_state()}, nestep};
    status = leg_sequence(steps, nestep);
}

void leg42_before_energy(int nestep)
{
    Leg42Steps steps {{{}, leg42_state()}, nestep};
    energy_start_sequence(steps, nestep);
}

} // namespace jobs
