#include "program/per_energy.hpp"

#include <chrono>
#include <cmath>
#include <string>

#include "numlib/clock.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/elements.hpp"
#include "physics/rainbow.hpp"
#include "physics/textutil.hpp"
#include "physics/turning.hpp"
#include "jobs/common/legs.hpp"
#include "model/job.hpp"
#include "program/energy.hpp"
#include "program/excitation.hpp"
#include "program/failure.hpp"
#include "program/first_energy.hpp"
#include "program/jobtype0.hpp"
#include "program/parameters.hpp"
#include "program/stage.hpp"
#include "program/stepping.hpp"
#include "reaction/barrierpos.hpp"
#include "reaction/capture.hpp"
#include "reaction/collective.hpp"
#include "reaction/probbar.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/clock.hpp"
#include "runtime/process.hpp"

namespace program {

namespace {

constexpr int status_current = physics::constants_current;
constexpr double probbar_accuracy = 1e-4; // the accuracy the barrier distribution is computed with
constexpr double capture_accuracy = 1e-4; // the coarsest accuracy of the capture search
// Mean-field reduction zeta = exp(-zeta_slope (E_lab/A_a - zeta_reference)).
constexpr double zeta_slope = 0.008;     // [1/MeV]
constexpr double zeta_reference = 5.0;   // [MeV per nucleon]
constexpr double no_rainbow = 180.0;     // rainbow angle of an energy without rainbow [degree]

EnergyProfile& profile = model::job_state<EnergyProfile>();

// Wall-clock time since t0 [s].
double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The label of the energy as the run tag shows it: E_cm, E_lab or ten times
// E_lab per nucleon, cut towards zero.  Energies too large for the label
// give a value that the label routine refuses.
int energy_label()
{
    const RunVars& v = run_vars();
    double x = 0.0;
    switch (rec.iee.iee) {
    case given_cm: x = rec.ecm.ecm + 1e-6; break;
    case given_lab: x = rec.elab.elab + 1e-6; break;
    case given_per_nucleon: x = 10.0 * v.epslab + 1e-7; break;
    default: break;
    }
    constexpr double too_large = 100000.0;
    const double cut = std::trunc(x);
    if (!(std::fabs(cut) < too_large)) return cut < 0.0 ? -static_cast<int>(too_large) : static_cast<int>(too_large);
    return static_cast<int>(cut);
}

// The run tag `head`: projectile_target_label, blanks removed.  False when
// the label cannot be formed.
bool run_tag()
{
    rt::FText<5> text;
    int status = 0;
    physics::convert_s(energy_label(), text, status);
    if (status == physics::convert_too_long) return false;
    const std::string tag = std::string(rec.char_.namea.view()) + "_" + std::string(rec.char_.nameaa.view()) + "_" +
                            std::string(text.view().substr(0, 4));
    int n = 0;
    physics::condens_s(tag, rec.head.head, n);
    return true;
}

// ---- regime ------------------------------------------------------------------

// Regime 2 and 5: l = 0 and its turning point.
void central_turning_point()
{
    rec.leg.al = 0.0;
    rec.trans.rturn = outer_turning_point(rec.leg.al);
}

// Regimes 4 and 5 (no s-wave barrier): the minimum safe distance when E_cm
// lies above the potential at R, else the turning point of l = 0.
void no_barrier_regime()
{
    RunVars& v = run_vars();
    auto& t = rec.trans;
    rt::write(unit_terminal, "(a,a)", {"  ** Warning: Capture cross section not well", " defined since no real barrier exist"});
    v.potr0 = v.ecr; // lgraz_s leaves the potential at the sum of radii there
    if (rec.ecm.ecm > v.ecr) {
        t.r_graz = rec.parm.rsum;
        t.l_graz = l_of_r(rec.parm.rsum);
        rt::write_to({unit_terminal, unit_main}, "(a,/a,f5.2,a,f7.2)",
                     {" No barrier even for central collisions", " Minimum safe distance = ", rec.parm.rsum,
                      " fm, minimum l = ", t.l_graz});
        rec.leg.ireg = regime_no_barrier;
        return;
    }
    central_turning_point();
    rt::write_to({unit_terminal, unit_main}, "(a,/a,f5.2,a)",
                 {" No barrier", " Turning point = ", t.rturn, " fm outside r0 even for l = 0"});
    t.l_graz = 0.0;
    rec.leg.ireg = regime_at_potential;
}

// ---- rainbow -----------------------------------------------------------------

// Coulomb and nuclear rainbow angles with their angular momenta and
// distances, searched with ten times the accuracy.
void rainbow()
{
    RunVars& v = run_vars();
    const double t0 = nag::x05baf();
    rt::write_free(unit_terminal, {" Calculating rainbow angles"});
    rec.vdr.accur = 10.0 * v.accur0;
    int status = status_current;
    physics::rainbow_s(v.rainbc, v.rainbn, v.alrc, v.alrn, status);
    rec.vdr.accur = v.accur0;
    rt::write(unit_terminal, "(a,f7.2,a)", {"  CPU time for rainbow =", nag::x05baf() - t0, "sec."});
    const double deg = 180.0 / rec.constant.pi;
    switch (status) {
    case physics::rainbow_error:
        rt::write_free_to({unit_terminal, unit_main}, {" Could not find rainbow angle"});
        rec.leg.thrain = no_rainbow;
        break;
    case physics::rainbow_none:
        rt::write_free(unit_terminal, {" No rainbow - below barrier (should not happen!)"});
        rt::write_free(unit_main, {" No rainbow - below barrier(should not happen!)"});
        rec.leg.thrain = no_rainbow;
        break;
    case physics::rainbow_one:
    case physics::rainbow_both:
    case physics::rainbow_coulomb:
        rec.leg.thrain = v.rainbc * deg;
        model::write_main_and_terminal("(a,f6.1,a)", {" Coulomb rainbow angle =", rec.leg.thrain, " degrees"});
        model::write_main_and_terminal("(a,f7.1,a)", {" Rainbow angular momentum =", v.alrc, " hbar"});
        model::write_main_and_terminal("(a,f7.3,a)", {" Rainbow distance =", outer_turning_point(v.alrc), " fm"});
        if (status == physics::rainbow_both) {
            model::write_main_and_terminal("(a,f6.1,a)", {" Nuclear rainbow angle =", v.rainbn * deg, " degrees"});
            model::write_main_and_terminal("(a,f7.3,a)",
                         {" Nuclear rainbow distance =", outer_turning_point(v.alrn), " fm"});
        }
        break;
    default: break;
    }
}

// ---- fused system ----------------------------------------------------------------

// Name, excitation energy and proton-evaporation barrier of the fused
// system, when its mass is known (a fusion Q-value that is not zero).
// Without a mass there is no fused system to speak of: no name, and the
// excitation energy and barrier are 0 at every energy, never the values of
// an earlier energy or system.
void fused_system()
{
    RunVars& v = run_vars();
    if (!(std::fabs(rec.mml.qfus) > v.accur0)) {
        v.elmc = "";
        rec.leg1.e_ex = 0.0;
        v.thbarp = 0.0;
        return;
    }
    const int zc = rec.iza.iza + rec.iza.izaa;
    const int ac = rec.iza.iaa + rec.iza.iaaa;
    int status = 0;
    physics::element_s(zc, ac, v.elmc, status);
    rec.leg1.e_ex = rec.mml.qfus + rec.ecm.ecm;
    v.thbarp = zc * rec.constant.e2 / (1.07 * (std::pow(double(ac), 0.3333) + 1.0) + 2.72) + rec.mml.spcn;
    rt::write_to({unit_terminal, unit_main}, "(a,a5,a,f6.2,a/a,f6.2,a/a,f6.2,a)",
                 {"  Excitation energy of fused system ", v.elmc, " is ", rec.leg1.e_ex, " MeV",
                  "   Threshhold for neutron evaporation = ", rec.mml.sncn, " MeV",
                  "   Barrier for proton evaporation = ", v.thbarp, " MeV"});
}

// ---- capture point ---------------------------------------------------------------

// The nuclei that carry low-lying modes in the capture calls and the mass
// term of the barrier-penetration correction.  Without low-lying modes in
// either nucleus the inelastic option drops by 2 for the rest of the run.
void capture_modes()
{
    RunVars& v = run_vars();
    int& inel = rec.inel.inel;
    if (inel < reaction::inel_low) return;
    constexpr int projectile = 1, target = 2;
    constexpr int low = reaction::kind_lowlying;
    // Strength of the low-lying modes of nucleus i; R_i^2 (5/D_2 + 7/D_3).
    const auto has_modes = [](int i) { return !(rec.be23.b23(i, 2, low) == 0.0 && rec.be23.b23(i, 3, low) == 0.0); };
    const auto t = [](int i, double r) { return r * r * (5.0 / rec.cd.d23(i, 2, low) + 7.0 / rec.cd.d23(i, 3, low)); };
    const double m = rec.za.aa * rec.za.aaa / (rec.za.aa + rec.za.aaa);
    const double norm = m / (4.0 * rec.constant.pi * rec.constant.hb2amu);
    if (!has_modes(projectile)) {
        v.ipt = reaction::capture_target_only;
        if (!has_modes(target))
            inel -= 2;
        else
            v.delta = norm * t(target, rec.parm.raa);
    } else if (!has_modes(target)) {
        v.ipt = reaction::capture_projectile_only;
        v.delta = norm * t(projectile, rec.parm.ra);
    } else {
        v.ipt = reaction::capture_both_nuclei;
        v.delta = norm * (t(projectile, rec.parm.ra) + t(target, rec.parm.raa));
    }
}

// Without inelastic modes: the capture point follows from the regime.
void capture_point_of_regime()
{
    const RunVars& v = run_vars();
    auto& c = rec.leg3;
    auto& p = rec.probc;
    const auto& t = rec.trans;
    switch (rec.leg.ireg) {
    case regime_below_barrier:
        c.r_capt = rec.capt.rbar, c.l_capt = 0.0, p.ecapt = rec.capt.ebar, p.icapm = capture_at_l0;
        break;
    case regime_no_barrier:
        c.r_capt = rec.parm.rsum, c.l_capt = t.l_graz, p.ecapt = rec.ecm.ecm, p.icapm = capture_at_lcapt;
        break;
    case regime_at_potential:
        c.r_capt = rec.parm.rsum, c.l_capt = 0.0, p.ecapt = v.potr0, p.icapm = capture_at_l0;
        break;
    default:
        c.r_capt = t.r_graz, c.l_capt = t.l_graz, p.ecapt = rec.ecm.ecm, p.icapm = capture_at_lcapt;
        break;
    }
}

// The capture angular momentum of the energy from trajectories coupled to
// the surface vibrations, or below the barrier the lowest capture energy.
void capture_search()
{
    RunVars& v = run_vars();
    auto& t = rec.trans;
    v.corr = v.scale_delta * v.delta + 1.0;
    const bool from_l0 = rec.leg.ireg == regime_below_barrier || rec.leg.ireg == regime_at_potential;
    const double l_start = from_l0 ? 0.0 : t.l_graz;
    const double r_start = from_l0 ? t.rturn : t.r_graz;
    if (rec.vdr.accur > capture_accuracy) rec.vdr.accur = capture_accuracy;

    const int ipoint = capture_nuclei();
    double theta = 0.0;
    double r_min = 0.0, l_c = 0.0, e_c = 0.0;
    int status = v.istand;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = rt::profile_cpu_seconds();
    reaction::capture_s(ipoint, reaction::capture_search, l_start, r_start, 0.0, r_min, t.l_at_r, v.sminn, l_c, e_c,
                        v.et2, v.phid, v.rdur, theta, v.alt, v.hvt, reaction::capture_call_energy, v.nestep,
                        rec.leg.iout, rec.inel.inel, status);
    profile.capture += seconds_since(t0);
    profile.capture_cpu += rt::profile_cpu_seconds() - cpu0;
    if (v.sminn < 0.0) v.sminn = 0.0;
    rec.vdr.accur = v.accur0;
    if (status == reaction::capture_error) end_job_failed();

    auto& c = rec.leg3;
    auto& p = rec.probc;
    if (status == reaction::capture_too_low) {
        rt::write_free_to({unit_terminal, unit_main}, {" No classical capture at this low energy"});
        rt::write_to({unit_terminal, unit_main}, "(a,f7.2,a/a,f5.2,a)",
                     {"  Lowest capture energy =", e_c, " MeV at l=0", "   with capture distance = ", r_min, " fm"});
        p.ecapt = e_c;
        c.l_capt = 0.0;
        p.icapm = capture_at_l0;
        return;
    }
    rt::write(unit_terminal, "(/a,f6.1,/,a,f5.2,a)", {" Capture angular momentum = ", l_c, "  capture distance = ", r_min, " fm"});
    rt::write(unit_terminal, "(a,f6.1)", {"  Orbital angular momentum at capture distance = ", t.l_at_r});
    rt::write(unit_main, "(/a,f6.1,/,a,f5.2,a)", {" Capture angular momentum = ", l_c, "  capture distance = ", r_min, " fm"});
    rt::write(unit_main, "(a,f6.1)", {" Orbital angular momentum at capture distance = ", t.l_at_r});
    p.ecapt = rec.ecm.ecm;
    c.l_capt = l_c;
    p.icapm = capture_at_lcapt;
    const double r_unperturbed = outer_turning_point(c.l_capt);
    if (c.l_capt > t.l_graz) {
        rt::write(unit_terminal, "(a,f7.4,a,/)", {"  Unperturbed turning point for l=l_capt ", r_unperturbed, " fm"});
        rt::write(unit_main, "(a,f7.4,a)", {"  Unperturbed turning point for l=l_capt ", r_unperturbed, " fm"});
    } else {
        rt::write_free_to({unit_terminal, unit_main}, {" l_capt is smaller than l_graz"});
    }
}

// The capture point of the energy by the inelastic option.
void capture_point()
{
    RunVars& v = run_vars();
    capture_modes();
    switch (rec.inel.inel) {
    case reaction::inel_none:
        capture_point_of_regime();
        // No search ran: the barrier distribution gets the smallest surface
        // distance of a job without any search, not a value of an earlier
        // energy or system.
        v.sminn = 0.0;
        return;
    case reaction::inel_giant:
        rt::write_free(unit_terminal, {" capture unrealistic: low-lying collective states not included"});
        v.ipt = reaction::capture_both_nuclei;
        v.delta = 0.0;
        break;
    case reaction::inel_both: v.ipt = reaction::capture_both_nuclei; break;
    default: break;
    }
    capture_search();
}

// Places the capture barrier at the capture energy.
void capture_barrier()
{
    RunVars& v = run_vars();
    auto& c = rec.leg3;
    auto& t = rec.trans;
    rec.vdr.vdr = v.vdr0;
    int status = reaction::barrierpos_ok;
    reaction::barrierpos_s(c.l_capt, rec.probc.ecapt, v.corr, v.vdrcap, c.r_capt, t.homegg, status);
    switch (status) {
    case reaction::barrierpos_failed:
    case reaction::barrierpos_out_of_reach:
        rt::write_free(unit_terminal, {" Error in barrierpos_s - uno-"});
        end_job_failed();
    case reaction::barrierpos_ok:
        for (const int unit : {unit_terminal, unit_main}) {
            if (rec.probc.icapm == capture_at_lcapt)
                rt::write(unit, "(a,f7.4,a)", {" Shift of radius to make capture at this l = ", v.vdrcap, " fm"});
            else if (rec.probc.icapm == capture_at_l0)
                rt::write(unit, "(a,f7.4,a)", {" Shift of radius to make capture at this energy =", v.vdrcap, " fm"});
            rt::write(unit, "(2(a,f7.4,a/))",
                      {"  Radius for this barrier = ", c.r_capt, " fm", "  Inverse barrier frequency = ", t.homegg, " MeV"});
        }
        break;
    case reaction::barrierpos_no_barrier:
        rt::write_to({unit_terminal, unit_main}, "(3(a,f7.4,a/))",
                     {" No barrier i.e. homegg = ", t.homegg, "MeV", "  For l = l_capt capture is at r = ", c.r_capt,
                      " fm", "  with shift of radius vdrcapt = ", v.vdrcap, " fm"});
        break;
    default: break;
    }
}

// The distribution of capture barriers, computed with the user's shift plus
// the capture shift, just below the capture barrier.
void barrier_distribution()
{
    RunVars& v = run_vars();
    rec.vdr.vdr = v.vdr0 + v.vdrcap - v.accur0;
    rec.vdr.accur = probbar_accuracy;
    int status = reaction::probbar_fatal; // what a failure of the potential hands back
    const auto t0 = std::chrono::steady_clock::now();
    reaction::probbar_s(rec.inel.inel, rec.leg.iout, rec.leg3.r_capt, rec.leg3.l_capt, v.sminn, v.rdur, v.phid, v.et2,
                        status);
    profile.probbar += seconds_since(t0);
    rec.vdr.accur = v.accur0;
    rec.vdr.vdr = v.vdr0;
    if (status == reaction::probbar_fatal) end_job_failed();
}

} // namespace

std::optional<double> outer_turning_point_if_any(double l, int status)
{
    double rin = 0.0, rinside = 0.0, rout = 0.0, etop = 0.0, emin = 0.0;
    physics::turnp_s(l, rin, rinside, rout, etop, emin, status);
    if (status == physics::turnp_error) return std::nullopt;
    return rout;
}

double outer_turning_point(double l, int status)
{
    const std::optional<double> r = outer_turning_point_if_any(l, status);
    if (!r) end_job_failed();
    return *r;
}

double l_of_r(double r, int status)
{
    const double l = physics::alofr(r, status);
    if (status == physics::alofr_error) end_job_failed();
    return l;
}

EnergyProfile& energy_profile() { return profile; }

// lgraz_s sorts the energy; each regime has its lines and grazing values.
void grazing_and_regime()
{
    RunVars& v = run_vars();
    auto& t = rec.trans;
    int status = status_current;
    physics::lgraz_s(v.ecr, v.alc, rec.capt.ebar, t.l_graz, t.r_graz, status);
    switch (status) {
    case physics::lgraz_normal:
        rec.leg.ireg = regime_normal;
        rt::write(unit_main, "(a,f7.2,a)", {" Grazing l-value =", t.l_graz, " hbar"});
        rt::write(unit_main, "(a,f7.2,a)", {" Grazing radius =", t.r_graz, " fm"});
        rt::write(unit_terminal, "(a,f7.2,a)", {" Grazing l-value =", t.l_graz, " hbar"});
        rt::write(unit_terminal, "(a,f6.2,a)", {" Grazing radius =", t.r_graz, " fm"});
        break;
    case physics::lgraz_below_barrier:
        rec.leg.ireg = regime_below_barrier;
        model::write_free_main_and_terminal({" Energy below barrier"});
        t.l_graz = 0.0;
        central_turning_point();
        rt::write(unit_main, "(a,f5.2,a)", {"   Turning point for central collisions = ", t.rturn, " fm"});
        rt::write(unit_terminal, "(a,f5.2,a)", {"   Turning point for central collisions =", t.rturn, " fm"});
        rec.leg.thrain = no_rainbow;
        break;
    case physics::lgraz_above_critical:
        rec.leg.ireg = regime_above_critical;
        model::write_free_main_and_terminal({" Energy above E_critical: No orbiting"});
        t.r_graz = rec.parm.rsum;
        t.l_graz = l_of_r(rec.parm.rsum);
        rt::write_to({unit_terminal, unit_main}, "(a,f5.2,a,f7.2)",
                     {" Minimum safe distance = ", rec.parm.rsum, " fm, minimum l = ", t.l_graz});
        break;
    case physics::lgraz_no_barrier: no_barrier_regime(); break;
    default: end_job_failed();
    }
}

// Steps of one energy in their order; the questions of the run at its
// first energy.
EnergyExit energy_sequence()
{
    RunVars& v = run_vars();
    // Every energy starts from the user's radius shift, also a stepped one.
    rec.vdr.vdr = v.vdr0;
    v.zeta = std::exp(-zeta_slope * (v.epslab - zeta_reference));
    model::write_main_and_terminal("(a,f5.3)", {" Mean field reduction factor zeta = ", v.zeta});
    // The label comes before the barrier searches: an energy too large for
    // it would make them fail before the run could go back to the start.
    if (!run_tag()) return EnergyExit::opening_question;
    physics::constant_s();
    int status = status_current;
    physics::ebar_s(rec.capt.ebar, rec.capt.rbar, status);
    if (status == physics::ebar_error) end_job_failed();
    // The energy's nominal barrier, kept apart from ebar, which every l step
    // rewrites with the barrier of its shifted potential: the job types
    // count from it at the end of the energy.
    rec.capt.ebar_nominal = rec.capt.ebar;
    status = status_current;
    physics::ecrit_s(v.ecr, v.alc, v.rcrit, status);
    if (status == physics::ecrit_error) end_job_failed();
    // Far above the barrier the reduced potential may have no critical
    // point: the energy (one the user confirmed) ends here, the run goes on.
    if (status == physics::ecrit_not_found) {
        model::write_free_main_and_terminal({" No critical energy: this energy ends here"});
        return EnergyExit::incomplete;
    }
    const double mu = rec.za.aa * rec.za.aaa / (rec.za.aa + rec.za.aaa);
    rec.leg.wavek = std::sqrt(2.0 * mu * rec.ecm.ecm / rec.constant.hb2amu);

    grazing_and_regime();
    if (rec.leg.ireg != regime_below_barrier) rainbow();
    fused_system();
    capture_point();
    capture_barrier();
    barrier_distribution();
    ++profile.energies;

    const bool first = v.nestep == 1;
    if (first && rec.leg.iout != 0) barrier_table_question();
    if (v.ibartab == 1) barrier_table();
    if (first) {
        if (rec.leg.iout != 0) printout_names();
        job_type_question();
    }
    return EnergyExit::job_type;
}

// The energies of a run follow one another until the run ends: by the
// question after an energy without step, or by the end of the excitation
// function.
RunOutcome energies()
{
    RunVars& v = run_vars();
    for (;;) {
        rt::stop_if_signalled(); // an interrupted job ends between energies
        const EnergyExit exit = energy_sequence();
        if (exit == EnergyExit::opening_question) return RunOutcome::opening_question;
        // An incomplete first energy has asked none of the run's questions:
        // the next energy entered is the run's first again.
        const bool counted = exit == EnergyExit::job_type || v.nestep > 1;
        if (exit == EnergyExit::job_type) {
            if (v.jobtype == 0)
                job_type_0();
            else
                trajectories_of_energy(v.jobtype);
        }
        if (rec.leg.dele == 0.0) {
            if (!change_energy_question()) return RunOutcome::new_run_question;
            if (counted) ++v.nestep;
            energy_question();
            energy_header();
            continue;
        }
        if (!next_energy(v.jobtype)) {
            run_summary();
            return RunOutcome::new_run_question;
        }
    }
}

} // namespace program
