// The trajectories of one energy for job types 1 to 4: r step, preparation
// at the capture angular momentum, full-capture scan, results system, and
// the stepping in l and then in r with the call of the job-type routine.
#include "program/stepping.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "model/job.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/turning.hpp"
#include "program/excitation.hpp"
#include "program/failure.hpp"
#include "program/parameters.hpp"
#include "program/per_energy.hpp"
#include "program/stage.hpp"
#include "program/trajectory.hpp"
#include "reaction/barrierpos.hpp"
#include "reaction/nzdistri.hpp"
#include "reaction/transm.hpp"
#include "runtime/process.hpp"

namespace program {

namespace {

constexpr int terminal = unit_terminal;
constexpr double barrier_raise = 1.1;    // factor by which descatfac grows at a time
constexpr double grazing_margin = 0.2;   // above the critical energy: the minimum l is taken at R + this [fm]
constexpr int last_l_step = 1;           // irstep of the last trajectory of the stepping in l

// The accuracy of the capture probabilities of the scan and the stepping.
double capped_accuracy() { return reaction::capped_capture_accuracy(run_vars().accur0); }

// Capture probability of l at the accuracy acc into p and the barrier shift
// for scattering into descat; `where` names l in the error line.
void capture_probability(double l, double acc, double& p, const char* where)
{
    if (reaction::capture_probability(l, acc, p, step_vars().descat) == reaction::transm_not_normalised) {
        rt::write_free(terminal, {std::string(" Error in transm for l = ") + where});
        end_job_failed();
    }
}

// No scattering barrier: raising descatfac does not move the barrier of l.
[[noreturn]] void no_scattering_barrier(double l)
{
    rt::write_free(terminal, {" Error: no scattering barrier for l = ", l});
    end_job_failed();
}

// The line on standard error of a job that ends on a bound of the stepping:
// which bound, and where the trajectories had got to.
std::string bound_reason(const char* bound, double l, double r)
{
    char where[96];
    std::snprintf(where, sizeof where, " (l = %.1f, r = %.1f fm)", l, r);
    return std::string("velmora_9: the job failed: the stepping of the energy passed ") + bound +
           " before the job-type routine ended the energy" + where;
}

// The r step of the energy.
void start_of_energy()
{
    StepVars& s = step_vars();
    s.descatfac = 1.0;
    s.retry_l = -1.0;
    s.retries = 0;
    if (run_vars().nestep == 1) {
        r_step_question();
    } else {
        rec.leg.delr = s.delrinit;
    }
    model::write_main_and_terminal("(a,f5.3,a)",
                                   {" Total cross sections are calculated with stepwidth =", s.delrinit, " fm"});
}

// The set-up of the l in `leg.al`: capture probability, barrier for
// scattering, the radius shift that places it, and the turning point.
// False when the barrier for scattering cannot be placed: barrierpos_s
// failed, or the potential shifted to place it has no grazing quantities or
// no turning point of l (after the routine's own line).  The radius shift
// in `vdr` is then that of the failed placement; `leg.r` is not set.
bool per_l_setup()
{
    StepVars& s = step_vars();
    RunVars& v = run_vars();
    auto& leg = rec.leg;
    const double acc = v.accur0;
    capture_probability(leg.al, capped_accuracy(), leg.ppcapt, "al");
    s.descat *= s.descatfac;
    leg.ppscat = reaction::not_captured(leg.ppcapt);
    s.pplim = jobs::negligible_capture(acc);
    if (s.pplim > leg.ppscat) rt::write_free_to({terminal, unit_main}, {" Full capture for l = ", leg.al});
    if (leg.ppcapt < s.pplim && leg.irstep == 0) leg.irstep = 1;
    rec.vdr.vdr = v.vdr0;
    int status = status_recompute;
    physics::elbar_s(leg.al, s.ebaral, s.rbaral, status);
    s.ebarscat = s.ebaral + s.descat;
    rt::write(terminal, "(/,3(a,f12.7/),a,f12.7)",
              {"     For l = ", leg.al, "       Capture probability = ", leg.ppcapt,
               "       Mean barrier for scattering = ", s.ebarscat, "       Mean shift in barrier for scattering = ",
               s.descat});
    status = reaction::barrierpos_ok;
    rec.vdr.vdr = v.vdr0;
    reaction::barrierpos_s(leg.al, s.ebarscat, v.corr, s.vdral, s.rcal, s.homal, status);
    if (status == reaction::barrierpos_failed || status == reaction::barrierpos_out_of_reach) return false;
    if (leg.iout == 1) {
        if (status == reaction::barrierpos_ok)
            rt::write(terminal, "(a,f7.4,a/,a,f7.4,a)",
                      {"       Radius for scattering barrier = ", s.rcal, " fm",
                       "       Barrierposition shift vdral = ", s.vdral, " fm"});
        else if (status == reaction::barrierpos_no_barrier)
            rt::write(terminal, "(a,f7.4,a/a,f7.4,a)",
                      {"       No barrier. Capture at r = ", s.rcal, " fm", "       Shift of radius vdral = ", s.vdral,
                       " fm"});
    }
    rec.vdr.vdr = v.vdr0 + s.vdral;
    status = status_recompute;
    physics::lgraz_s(v.ecr, v.alc, rec.capt.ebar, rec.trans.l_graz, rec.trans.r_graz, status);
    if (status == physics::lgraz_error) return false;
    const std::optional<double> rtur = outer_turning_point_if_any(leg.al, status_recompute);
    if (!rtur) return false;
    s.rtur = *rtur;
    rt::write_free(terminal, {"      Actual turning point = ", s.rtur});
    leg.r = s.rtur;
    rec.pop.rpop = 0.0;
    return true;
}

// The energy regime of the trajectory's potential, with its lines.
void regime_block()
{
    RunVars& v = run_vars();
    auto& t = rec.trans;
    auto& leg = rec.leg;
    const double rsum = rec.parm.rsum;
    int status = status_recompute;
    physics::lgraz_s(v.ecr, v.alc, rec.capt.ebar, t.l_graz, t.r_graz, status);
    switch (status) {
    case physics::lgraz_normal:
        leg.ireg = regime_normal;
        rt::write(terminal, "(a,f7.2,a)", {" Grazing l-value =", t.l_graz, " hbar"});
        rt::write(terminal, "(a,f6.2,a)", {" Grazing radius =", t.r_graz, " fm"});
        break;
    case physics::lgraz_error:
        rt::write_free(terminal, {" Error in lgraz in main"});
        end_job_failed();
    case physics::lgraz_below_barrier:
        leg.ireg = regime_below_barrier;
        rt::write_free(terminal, {" Energy below barrier(for l=0)"});
        t.l_graz = 0.0;
        t.rturn = outer_turning_point(0.0);
        rt::write(terminal, "(a,f5.2,a)", {"   Turning point for central collisions =", t.rturn, " fm"});
        break;
    case physics::lgraz_above_critical:
        leg.ireg = regime_above_critical;
        rt::write_free(unit_main, {" Energy above E_critical: No orbiting"});
        t.r_graz = rsum + grazing_margin;
        t.l_graz = l_of_r(t.r_graz);
        rt::write(terminal, "(a,f7.2,a,f5.2)", {" No barrier: Minimum l = ", t.l_graz, " for r = ", rsum});
        break;
    case physics::lgraz_no_barrier:
        // lgraz_s has left the potential at R in ecr.
        if (rec.ecm.ecm > v.ecr) {
            t.r_graz = rsum;
            t.l_graz = l_of_r(rsum);
            rt::write(terminal, "(a,/a,f7.2,a,f5.2)",
                      {"  No barrier even for central collisions", "  Minimum l = ", t.l_graz, " for r = ", rsum});
            leg.ireg = regime_no_barrier;
        } else {
            t.rturn = outer_turning_point(0.0);
            rt::write(terminal, "(a,/a,f5.2,a)",
                      {" No barrier", " Turning point = ", t.rturn, " fm outside r0 even for l = 0"});
            t.l_graz = 0.0;
            leg.ireg = regime_at_potential;
        }
        break;
    default: break;
    }
}

// How the trajectory of the current l ended.
enum class TrajectoryEnd {
    computed,       // its quantities are in the records
    captured_whole, // no barrier for scattering lets it out (see set_up_raised)
};

// The set-up of the l in `leg.al` again with its barrier for scattering
// raised (descatfac by 10 %) until the barrier can be placed: false when
// none of the raises up to the l's bound (max_barrier_raises) places it,
// descatfac then as before the l's raises.
bool set_up_raised()
{
    while (raise_barrier_of_l())
        if (per_l_setup()) return true;
    undo_raises();
    return false;
}

// The set-up of the l of a new l step; false when its barrier for
// scattering cannot be placed however far it is raised.
bool set_up_l_step()
{
    return per_l_setup() || set_up_raised();
}

// The regime block (while the r stepping has not gone past its first step)
// and the trajectory's quantities.  A captured trajectory repeats the set-up
// of its l with the barrier for scattering raised until it is not captured.
// When no raise lets it out (up to the l's bound, the raised barriers that
// cannot be placed passed over), the l is captured whole; the preparation
// trajectory and a trajectory of the stepping in r, which must have their
// quantities, end the job there.
TrajectoryEnd trajectory(TrajectoryScope scope)
{
    for (;;) {
        if (rec.leg.irstep <= 2) regime_block();
        if (trajectory_s(scope) == TrajectoryOutcome::computed) return TrajectoryEnd::computed;
        rt::write_free(terminal, {" Increasing descat because of capture for l =", rec.leg.al});
        if (set_up_raised()) continue;
        if (scope == TrajectoryScope::transfer || rec.leg.irstep > last_l_step) no_scattering_barrier(rec.leg.al);
        return TrajectoryEnd::captured_whole;
    }
}

// The next r step; the l of the new r and its capture probability.
void r_step()
{
    auto& leg = rec.leg;
    rec.vdr.vdr = run_vars().vdr0;
    leg.r += leg.delr;
    leg.al = l_of_r(leg.r, status_recompute);
    // Ends without a line on the terminal; standard error says why.  Job
    // types 1, 3 and 4 end an energy once its elastic angle falls below
    // their minimum scattering angle; a small positive one lets a heavy
    // system step out to large r first (208Pb + 208Pb at E_cm = 700 MeV, job
    // type 3 option 4: every angle up to 15 degrees), so the line says what
    // to change.
    if (leg.al > max_l) {
        const int jobtype = run_vars().jobtype;
        const bool has_angle = jobtype == 1 || jobtype == 3 || jobtype == 4;
        end_job_because(rt::exit_failed,
                        bound_reason("l = 3111", leg.al, leg.r) +
                            (has_angle ? "; where the job has a minimum scattering angle, raise it, or enter -5 to "
                                         "measure it from the rainbow angle"
                                       : ""));
    }
    capture_probability(leg.al, capped_accuracy(), leg.ppcapt, "al");
}

} // namespace

StepVars& step_vars() { return model::job_state<StepVars>(); }

bool raise_barrier_of_l()
{
    StepVars& s = step_vars();
    const double l = rec.leg.al;
    if (l != s.retry_l) {
        s.retries = 0;
        s.retry_l = l;
        s.descatfac_before = s.descatfac;
    }
    if (++s.retries >= max_barrier_raises) return false;
    s.descatfac *= barrier_raise;
    return true;
}

void undo_raises()
{
    StepVars& s = step_vars();
    s.descatfac = s.descatfac_before;
}

void full_capture_disc(double l_edge, double l_first)
{
    StepVars& s = step_vars();
    auto& leg = rec.leg;
    const double pi = rec.constant.pi;
    const double k = leg.wavek;
    leg.sig_merg = l_edge < 0.0 ? model::no_full_capture : 10.0 * pi * (l_edge / k) * (l_edge / k);
    rec.leg2.sigcapt = leg.full_capture();
    s.nndl = std::max(1, std::min(static_cast<int>(l_first / s.delal + 0.1), model::n_lgrid) - 1);
    const double dl = l_first / s.nndl;
    auto& g = rec.leg1;
    for (int j = 1; j <= model::n_lgrid; ++j) g.dsigcapl(j) = 0.0;
    for (int j = 1; j <= s.nndl; ++j) {
        g.algrid(j) = (j - 1) * dl;
        g.dsigcapl(j) = 20.0 * pi * g.algrid(j) / (k * k);
    }
}

void captured_whole(int jobtype)
{
    auto& leg = rec.leg;
    if (!(step_vars().pplim > leg.ppscat)) rt::write_free_to({terminal, unit_main}, {" Full capture for l = ", leg.al});
    if (leg.irstep != 0) {
        // The last l step: the stepping in r starts from the orbit of l
        // turning with the user's radius shift.
        rec.vdr.vdr = run_vars().vdr0;
        leg.r = outer_turning_point(leg.al, status_recompute);
    }
    if (leg.istep == 1) {
        // No trajectory of the energy weighed yet: the disc holds the
        // partial waves up to l, and the next l is the first trajectory.
        full_capture_disc(leg.al + 1.0, leg.al + step_vars().delal);
    } else if (jobs::Trajweight* w = jobs::leg_weight(jobtype)) {
        jobs::weigh_captured_whole(*w);
    }
}

void r_step_question()
{
    StepVars& s = step_vars();
    const RunVars& v = run_vars();
    auto& delr = rec.leg.delr;
    delr = 2.0 * std::pow(v.accur0, 0.25);
    s.dllr = delr;
    if (v.istand == parameters_changed) {
        s.dllr = menu_real("(/a,f5.3,a/a)",
                           {" To keep stated accuracy you should use delr = ", delr, " fm.",
                            "   Enter 0 if so. Otherwise enter delr in fm"},
                           s.dllr, "(f6.4,a)", " ! stepwidth in r for total cross section (0 = default)");
        if (s.dllr > 0.001) delr = s.dllr;
    }
    s.delrinit = delr;
}

bool preparation_barrier(double l)
{
    StepVars& s = step_vars();
    const RunVars& v = run_vars();
    for (int passes = 0;; ++passes) {
        s.ebarscat = s.elba + s.descat;
        rt::write(terminal, "(a,f12.7)", {"   Mean height of barrier for scattering = ", s.ebarscat});
        rec.vdr.vdr = v.vdr0;
        int status = reaction::barrierpos_ok;
        reaction::barrierpos_s(l, s.ebarscat, v.corr, s.vdral, s.rcal, s.homal, status);
        if (status == reaction::barrierpos_out_of_reach) return false;
        if (status == reaction::barrierpos_failed) {
            rt::write_free(terminal, {" Error in barrierpos_s -due-"});
            end_job_failed();
        }
        const char* first = status == reaction::barrierpos_no_barrier ? "   No barrier. Capture at r = "
                                                                        : "   Radius for this barrier = ";
        rt::write(terminal, "(a,f7.4,a/a,f7.4,a)",
                  {first, s.rcal, " fm", "   Corresponding radiusshift vdral = ", s.vdral, " fm"});
        if (!(rec.probc.icapm == capture_at_lcapt && s.vdral > 0.0)) return true;
        if (passes + 1 >= max_barrier_raises) no_scattering_barrier(l);
        s.descatfac *= barrier_raise;
        s.descat *= s.descatfac;
        rt::write_free(terminal, {" descatfac changed to ", s.descatfac});
    }
}

void preparation(int jobtype)
{
    StepVars& s = step_vars();
    const RunVars& v = run_vars();
    auto& leg = rec.leg;
    const double l_capt = rec.leg3.l_capt;
    capture_probability(l_capt, v.accur0, s.ppcapbar, "alcapt");
    rt::write_free(terminal, {" Prepares total cross sections by calculating"});
    if (rec.probc.icapm == capture_at_lcapt)
        rt::write(terminal, "(a,f12.7)", {"   Capture probability at capture barrier = ", s.ppcapbar});
    else if (rec.probc.icapm == capture_at_l0)
        rt::write(terminal, "(a,f12.7)", {"   Capture probability at l = 0 is ", s.ppcapbar});
    double l = l_capt;
    const auto barrier_of_l = [&] {
        rec.vdr.vdr = v.vdr0;
        int status = status_recompute;
        physics::elbar_s(l, s.elba, s.rba, status);
        end_on_failure(status);
        rt::write(terminal, "(a,f12.7)", {"   Height of barrier  = ", s.elba});
    };
    barrier_of_l();
    // Where the barrier for scattering of l lies above every barrier that
    // a potential radius gives l (the light pairs' barrier distributions are
    // wide against their barriers: 2H + 4He near its barrier), l is taken as
    // the full-capture scan takes an l captured whole, and the preparation
    // goes on with the next l, its own capture probability and barrier.
    while (!preparation_barrier(l)) {
        l += jobs::l_step;
        if (l > max_l) no_scattering_barrier(l);
        rt::write_free(terminal, {" No barrier for scattering: preparation goes on at l = ", l});
        double p = 0.0;
        capture_probability(l, v.accur0, p, "al");
        rt::write(terminal, "(a,f12.7)", {"   Capture probability = ", p});
        barrier_of_l();
    }

    rec.vdr.vdr = v.vdr0 + s.vdral;
    s.rtur = outer_turning_point(l, status_recompute);
    if (leg.iout != 0 && rec.probc.icapm == capture_at_lcapt)
        rt::write_free(terminal, {"  Turning point for scattering at barrier = ", s.rtur});
    if (rec.probc.icapm == capture_at_l0)
        rt::write_free(terminal, {"  Turning point for scattering at l = 0 is ", s.rtur});
    int status = status_recompute;
    physics::alofr(s.rtur + s.delrinit, status);
    if (status == physics::alofr_error) {
        rt::write_free(terminal, {" Error in delal"});
        end_job_failed();
    }
    s.delal = jobs::l_step;
    rt::write(terminal, "(a,f8.3)", {" Suggested step in l: delal = ", s.delal});

    leg.al = l;
    leg.r = s.rtur;
    rec.vdr.vdr = v.vdr0 + s.vdral;
    s.ieprep = 1;
    rt::write(terminal, "(/a,f8.3,a/)", {" calculating for l = ", l, " for preparation:"});
    trajectory(TrajectoryScope::transfer);

    // The neutron and proton ranges of the energy, fixed anew.
    s.ieprep = 0;
    auto& t = rec.tot;
    t.irangen = 0;
    t.irangep = 0;
    status = leg.iout;
    const model::TransferRanges ranges = reaction::nzdistri_s(t.irangen, t.irangep, status);
    end_on_failure(status);
    t.set_ranges(ranges);
    rec.vdr.vdr = v.vdr0;
    physics::constant_s();
    if (v.nestep == 1) excitation_questions(jobtype);
}

void full_capture_region()
{
    StepVars& s = step_vars();
    const auto& leg = rec.leg;
    full_capture_disc(s.l_full, leg.al);
    if (s.l_full > 0.0) rt::write_to({terminal, unit_main}, "(a,f7.2,a)", {"  Full capture for l < ", s.l_full});
    rt::write_free(terminal, {" al,delal,nndl ===", leg.al, s.delal, s.nndl});
}

void full_capture_scan()
{
    StepVars& s = step_vars();
    auto& leg = rec.leg;
    const double acc = run_vars().accur0;
    leg.istep = 0;
    leg.irstep = 0;
    s.l_full = -1.0;
    leg.al = 0.0;
    for (;;) {
        rt::write_free(terminal, {" prima di transm_s"});
        capture_probability(leg.al, capped_accuracy(), leg.ppcapt, "al");
        rt::write_free(terminal, {" dopo di transm_s"});
        s.descat *= s.descatfac;
        leg.ppscat = reaction::not_captured(leg.ppcapt);
        s.pplim = std::min(10.0 * acc, 0.001);
        rt::write_free(terminal, {" pplim  ==", s.pplim});
        rt::write_free(terminal, {" ppscat ==", leg.ppscat});
        const bool full = s.pplim > leg.ppscat;
        if (full) s.l_full = leg.al;
        leg.al += s.delal;
        if (!full) break;
    }
    rt::write_free(terminal, {" al ==", leg.al});
    full_capture_region();
    leg.irstep = 0;
    leg.istep = 1;
    rec.pop.rpop = 0.0;
}

void results_system_question()
{
    for (Refusals refused;; refused.count()) {
        prompt("(/a/a/a)", {" Do you want results in the laboratory system?",
                            " Enter: lab (for laboratory), cm (for center of mass),",
                            "        both (for both systems)(not always implemented)"});
        rt::FText<4> word;
        read_word(word);
        int ilab = -1;
        if (word == "lab") ilab = 1;
        if (word == "cm") ilab = 0;
        if (word == "both") ilab = 2;
        if (ilab < 0) {
            rt::write_free(terminal, {" Wrong spelling"});
            continue;
        }
        rec.leg.ilab = ilab;
        record("(a,a)", {word, comment60("  ! lab=lab, cm=center of mass, both=both system")});
        return;
    }
}

void trajectories_of_energy(int jobtype)
{
    RunVars& v = run_vars();
    auto& leg = rec.leg;
    start_of_energy();
    preparation(jobtype);
    jobs::leg_before_energy(jobtype, v.nestep);
    full_capture_scan();
    if (v.nestep == 1) results_system_question();
    bool set_up = set_up_l_step();
    for (;;) {
        rt::stop_if_signalled();
        if (!set_up || trajectory(TrajectoryScope::everything) == TrajectoryEnd::captured_whole) {
            captured_whole(jobtype);
        } else {
            int status = jobs::leg_energy_done;
            jobs::call_leg(jobtype, v.nestep, status);
            switch (status) {
            case jobs::leg_fatal: end_job_failed();
            case jobs::leg_energy_done: return;
            case jobs::leg_next: break;
            default:
                rt::write_free(terminal, {" leg outside allowed range"});
                end_job_failed();
            }
            if (leg.irstep > max_irstep || leg.istep > max_istep) {
                rt::write_free(terminal, {" program stop because istep or irstep >istep_max"});
                end_job_because(rt::exit_failed, bound_reason(leg.istep > max_istep ? "300 trajectories" : "800 steps in r",
                                                              leg.al, leg.r));
            }
        }
        if (leg.irstep == 0) {
            leg.al += step_vars().delal;
            // l steps captured whole are weighed by no routine: the stepping
            // in l has a bound of its own.
            if (leg.al > max_l) end_job_because(rt::exit_failed, bound_reason("l = 3111", leg.al, leg.r));
            set_up = set_up_l_step();
        } else {
            r_step();
            set_up = true;
        }
    }
}

} // namespace program
