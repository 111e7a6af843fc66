#include "program/excitation.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "numlib/clock.hpp"
#include "program/energy.hpp"
#include "program/failure.hpp"
#include "program/stage.hpp"
#include "runtime/process.hpp"

namespace program {

namespace {

constexpr double time_share = 0.7; // share of the allowed time the estimate may reach

// Job types 1 to 4 step over trajectories: they have the limits.
bool follows_trajectories(int jobtype) { return jobtype >= 1 && jobtype <= 4; }

// Factor from E_cm to E_lab: (A_a + A_A)/A_A.
double lab_factor() { return rec.za.aa / rec.za.aaa + 1.0; }

// Reads step and end energy in the units of the energy entry; records them.
void step_and_end()
{
    RunVars& v = run_vars();
    // By the form of the energy entry: E_cm, E_lab, E_lab/A.
    static const char* const prompts[3][2] = {
        {"  Enter step in center of mass energy dele>0 and Ecm_max,", "  or dele<0 and Ecm_min.        If not enter 0 0"},
        {"  Enter step in laboratory energy decm>0 and Elab_max,", "  or dele<0 and Elab_min.        If not enter 0 0"},
        {"  Enter step in laboratory energy/nucleon dele/A>0 and E/A_max,",
         "  or dele/A<0 and E/A_min.        If not enter 0 0"}};
    static const char* const comments[3] = {"      ! Step in E_cm and maximum(or minimum)",
                                            "      ! Step in E_lab and maximum(or minimum)",
                                            "      ! Step in E_lab/A and maximum(or minimum)"};
    const int k = std::clamp(rec.iee.iee, int(given_cm), int(given_per_nucleon)) - given_cm;
    menu_two_reals("(/a/a/a)", {" If excitation functions wanted", prompts[k][0], prompts[k][1]}, v.ddecm, v.eecmm,
                   "(2f9.4,a)", comments[k]);
}

// The allowance of processor time a run may take [min]: from a hundredth of
// a minute, the least its rerun record shows, to about a week.  Below it (0
// or a negative value too) the first energy alone would exceed the limit
// and end the job; above it the value is no limit but a slip.
constexpr double least_allowed_time = 0.01;
constexpr double most_allowed_time = 10000.0;

// The processor time the user allows for the run [min]: recorded as read,
// then asked again while outside its range (a replay refuses it alike).
void allowed_time()
{
    RunVars& v = run_vars();
    for (Refusals refused;; refused.count()) {
        prompt("(/a/a)", {" Warning: For some options this may take excessive CPU time",
                          " Indicate the maximum CPU time you allow (timemax) in minutes"});
        double t = v.timemax;
        if (!read_numbers({t}, not_a_number)) continue;
        record_numbers("(f6.2,a)", {t}, comment60("      ! Allowed time in min. Delete line if Step is 0."));
        if (!(t >= least_allowed_time && t <= most_allowed_time)) {
            rt::write_free(unit_terminal, {" The allowed time must lie from 0.01 to 10000 min. Try again"});
            continue;
        }
        v.timemax = t;
        return;
    }
}

// True unless a function stepping down (de < 0) would reach an energy of 0
// or below, where no trajectory exists; then says so on the terminal.  The
// stepping takes energies down to the end less the accuracy, so the end
// [MeV, c.m.] must lie above the accuracy.
bool downward_end_accepted(double de, double e_end)
{
    if (de >= 0.0 || e_end > rec.vdr.accur) return true;
    rt::write_free(unit_terminal, {" The final energy must be above 0 for a negative step. Try again"});
    return false;
}

} // namespace

// int(|E_end - E_0|/|dE| + 1), kept finite for any step.
int energy_count(double e0, double e_end, double de)
{
    const double n = std::fabs((e_end - e0) / de) + 1.0;
    // Counts beyond any limit stay beyond it.
    return n < 1e9 ? static_cast<int>(n) : 1000000000;
}

void excitation_questions(int jobtype)
{
    RunVars& v = run_vars();
    auto& de = rec.leg.dele;
    double& e_end = main_state().ecmm;
    for (Refusals refused;; refused.count()) {
        step_and_end();
        const double f = lab_factor();
        de = v.ddecm, e_end = v.eecmm;
        if (rec.iee.iee == given_lab) de = v.ddecm / f, e_end = v.eecmm / f;
        if (rec.iee.iee == given_per_nucleon) de = rec.za.aa * v.ddecm / f, e_end = rec.za.aa * v.eecmm / f;
        // A step within the accuracy counts as no excitation function: it
        // would pass a vast number of energies.
        if (std::fabs(de) < rec.vdr.accur) de = 0.0;
        if (!downward_end_accepted(de, e_end)) continue;
        if (!follows_trajectories(jobtype)) return;
        if (de == 0.0) {
            record("(a4,a)", {"    ", comment60("    !If you change to Step.ne.0 enter maxtime(min) here")});
            return;
        }
        if (de * (e_end - rec.leg.ecm0) < 0.0) {
            rt::write_free(unit_terminal, {" Try again"});
            continue;
        }
        v.neestim = energy_count(rec.leg.ecm0, e_end, de);
        if (v.neestim > max_energies) {
            rt::write_free(unit_terminal, {" Too many steps!"});
            continue;
        }
        allowed_time();
        return;
    }
}

bool next_energy(int jobtype)
{
    RunVars& v = run_vars();
    MainState& st = main_state();
    const double de = rec.leg.dele;
    const double acc = rec.vdr.accur;
    double& e = rec.ecm.ecm;
    e += de;
    rec.elab.elab = lab_factor() * e;
    v.epslab = rec.elab.elab / rec.za.aa;
    if ((de < 0.0 && e < st.ecmm - acc) || (de > 0.0 && e > st.ecmm + acc)) return false;
    // A job told to stop ends before the header of an energy it would not compute.
    rt::stop_if_signalled();
    model::write_main_and_terminal("(/a,f7.1,a)", {" E_cm =", e, " Mev"});
    model::write_main_and_terminal("(a,f7.1,a)", {" E_lab =", rec.elab.elab, "  MeV"});
    st.tend = nag::x05baf();
    st.cpu = st.tend - st.tstart;
    // Right after the first energy: the time of the run so far, scaled by
    // the number of energies, against the allowance.
    if (follows_trajectories(jobtype) && std::fabs(rec.leg.ecm0 - e + de) < acc) {
        v.timeest = st.cpu * v.neestim / 60.0;
        rt::write(unit_terminal, "(a,f6.1,a)", {" Estimated time for job = ", v.timeest, " min"});
        if (v.timeest > time_share * v.timemax) {
            rt::write_free(unit_terminal, {" The job will presumably exceed the time alloted"});
            // Not a failure: the user's own limit, with a status of its own
            // so that a script can tell it from one.
            const int done = v.nestep;
            end_job_because(rt::exit_time_limit, "velmora_9: stopped at the time limit you set: " + std::to_string(done) +
                                                     (done == 1 ? " energy of " : " energies of ") +
                                                     std::to_string(v.neestim) + " done");
        }
    }
    ++v.nestep;
    return true;
}

void run_summary()
{
    MainState& st = main_state();
    st.tend = nag::x05baf();
    st.cpu = st.tend - st.tstart;
    rt::write_free_to({unit_terminal, unit_main}, {std::string(49, '-')});
    model::write_main_and_terminal("(a,f8.2,a)", {" CPU-time for this run was ", st.cpu, " sec."});
}

} // namespace program
