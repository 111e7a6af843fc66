// Job type 1: the routine the stepping loop calls once per trajectory, and
// the totals of an energy.
#include "jobs/job12/leg1.hpp"

#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"
#include "jobs/job12/tables.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;
using model::unit_main;
using model::unit_terminal;

// Job type 1 in the sequence of a job-type routine.  A dialogue given up
// leaves the run with the answers in force (none chosen, the resolution of
// the last run or none).
struct Leg1Steps : LegStepsBase {
    static constexpr AfterGivenUp after_given_up = AfterGivenUp::answers_in_force;
    Leg1State& v;

    RunDialogue& run() { return v.run; }
    DialogueOutcome dialogue() { return leg1_dialogue(); }
    void start_of_energy() { leg1_start_of_energy(); }
    bool trajectory()
    {
        if (!leg1_quantities()) return false;
        leg1_printout();
        if (v.answers.ntab == 1) leg1_table_rows();
        return true;
    }
    Trajweight& weight() { return v.weight; }
    void add(double factor)
    {
        v.crossres += (1.0 - v.traj.pelas) * factor * rec.leg.ppscat;
        ++v.counts.trajectories;
    }
    // Elastic within the accuracy or, with a resolution, below the minimum
    // angle.
    bool finished() const
    {
        return (v.answers.tres > rec.vdr.accur && below_minimum_angle(v.answers.scatmin)) || elastic_within_accuracy();
    }
    void end_of_energy() { leg1_totals(); }
};

} // namespace

Leg1State& leg1_state() { return model::job_state<Leg1State>(); }

void leg1_start_of_energy()
{
    Leg1State& v = leg1_state();
    rec.leg.sig_reac = 0.0;
    v.crossres = 0.0;
    rec.leg2.sigcapt = rec.leg.full_capture();
    v.counts = {};
    // Each energy's minimum angle from its own rainbow angle.
    Leg1Answers& a = v.answers;
    a.scatmin = minimum_angle_from_rainbow(a.scatminn, rec.leg.thrain, rec.vdr.accur);
    if (v.answers.ntab == 1) {
        // Tables another job type left open start afresh.
        rt::claim_units(model::unit_table(1), model::unit_table(v.answers.leg1out), "leg1_s");
        leg1_announce_tables();
    }
}

void leg1_totals()
{
    const Leg1State& v = leg1_state();
    const Leg1Answers& a = v.answers;
    const double acc = rec.vdr.accur;
    const double sig_reac = rec.leg.sig_reac, sigcapt = rec.leg2.sigcapt;
    const bool resolution = a.tres > acc;
    rt::write_to({unit_terminal, unit_main}, "(/a,e12.4,a)", {" Total grazing cross section = ", sig_reac, "  mbarn"});
    if (resolution) {
        for (int u : {unit_terminal, unit_main}) {
            rt::write(u, "(/a,e12.4,a/a,f6.1,a)",
                      {" \"Total grazing cross section\" = ", v.crossres, "  mbarn", "       exluding energy loss < ",
                       a.telim, " MeV"});
            rt::write(u, "(a,f6.2,a/a,f6.1,a)",
                      {"       and with energy resolution(FWHM) = ", a.tres, " MeV",
                       "       for scattering angles larger than ", a.scatmin, " degrees"});
        }
    }
    const double sigtot = sigcapt + sig_reac;
    const double sigtotlim = sigcapt + v.crossres;
    rt::write_to({unit_terminal, unit_main}, "(a,e12.4,a)", {" Total capture cross section = ", sigcapt, " mbarn"});
    rt::write_to({unit_terminal, unit_main}, "(a,e12.4,a)", {" Total reaction cross section = ", sigtot, " mbarn"});
    write_excitation_summary({sig_reac, sigcapt, sigtot});
    if (resolution) {
        for (int u : {unit_terminal, unit_main}) {
            rt::write(u, "(/a,e12.4,a/a,f6.2,a)",
                      {" \"Total reaction cross section\" = ", sigtotlim, "  mbarn", "       exluding energy loss < ",
                       a.telim, " MeV"});
            rt::write(u, "(a,f6.2,a/a,f6.1,a)",
                      {u == unit_terminal ? " and with energy resolution = " : "       and with energy resolution = ",
                       a.tres, " MeV", "       for scattering angles larger than ", a.scatmin, " degrees"});
        }
    }
    if (a.ntab == 1)
        for (int n = 1; n <= a.leg1out; ++n) rt::close(model::unit_table(n));
}

void leg1_s(int nestep, int& status)
{
    Leg1Steps steps {{}, leg1_state()};
    status = leg_sequence(steps, nestep);
}

} // namespace jobs
