// Capture search and single coupled trajectories.
#include "reaction/capture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "model/units.hpp"
#include "numlib/clock.hpp"
#include "numlib/ode.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/potential.hpp"
#include "physics/spherical.hpp"
#include "reaction/capture_search.hpp"
#include "reaction/coulomb_leg.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"
#include "runtime/process.hpp"

namespace reaction {

namespace {

constexpr double delw = 0.2;        // integration step in the orbit parameter w
constexpr double wstop = 3.0;       // after this w a trajectory near contact counts as captured
constexpr double scut = 0.0;        // surface distance of capture at any w [fm]
constexpr double scontact = 2.0;    // surface distance of capture after wstop [fm]
constexpr double sreflect = 1.0;    // growth of s beyond its minimum that means reflection [fm]
constexpr double coulomb_r0 = 1.2;  // Coulomb radius parameter [fm]
constexpr double lookahead = 1.0;   // distance added to rdel for the l step of the bracketing [fm]
constexpr double start_extreme = 100.0; // start value of the smallest distances of a search [fm]
constexpr double fresh_steps_surface = 10.0; // surface distance within which a closest approach is sampled [fm]

CaptureBounds bounds {};
CaptureStart start_options {};
CaptureCounts counts {};

// Evaluations of the equations of motion between two looks at the signal
// flag: a trajectory the integrator crawls along still ends within a
// fraction of a second when the job is told to stop.
constexpr long signal_check_interval = 1024;
// Thrown by the right-hand side when the evaluations of a trajectory reach
// their bound; caught where the trajectory is integrated (no C frame lies in
// between).
struct EvaluationBound {};

// The Coulomb energy of two positive charge distributions is positive.  The
// equations take it, for the deformed nuclei, as the point-charge energy U_C
// plus the couplings of each nucleus's deformation, (3/5) U_C (R_C/r)^2 and
// (3/7) U_C (R_C/r)^3 (R_C = 1.2 A^1/3 fm, the charge radius): an expansion
// that holds while the centres lie outside the charge radii.  Far inside
// contact it breaks down: the couplings outgrow U_C, the Coulomb energy turns
// negative, and its attraction, growing as r^-3 and r^-4, carries the orbit
// into r = 0, where the equations are singular.  A trajectory that reaches
// a point where the Coulomb energy of the equations is not positive is
// therefore decided there, as captured: what the equations would compute
// beyond is no motion of two nuclei, and the orbit lies inside contact (a
// centre within the partner's charge radius, the surface distance below 0),
// where the search's capture criterion holds at any w.  (A single trajectory
// waits for w = 3 only so that an orbit grazing the contact may come back
// out.)  Checked within the larger charge radius only: outside it the
// Coulomb energy turns negative only if the surfaces move by about a whole
// nuclear radius.  With point charges (R_C = 0) there are no couplings.
// Carries the distance where the trajectory is so decided [fm].
struct CoulombReversed {
    double r;
};

// Integration arrays of one trajectory.
std::array<double, capture_state_size> z {};
std::array<double, nag::d02bbf_work_per_equation * capture_state_size> work {};

// The outcome of one trajectory.
enum class Outcome { reflected, captured, single_done, undecided };

struct Trajectory {
    Outcome outcome {Outcome::undecided};
    bool evaluations_spent {false}; // undecided because its evaluations reached their bound
    int steps {0};    // steps of delw taken
    double ef {0.0};  // energy of relative motion at the last step [MeV]
    double ala {0.0}; // l at the output point of smallest surface distance [hbar]
};

struct Call {
    int inelas {0};
    bool amplitudes {false}; // the trajectory records the first-order amplitudes
    int neq {0};             // equations of the trajectory's system
    double acc {0.0};
    double rinit {0.0}; // start distance of the current trajectory [fm]
    double ecm1 {0.0};  // energy of the current trajectory [MeV]
    double coulomb_core {0.0}; // the larger Coulomb radius [fm] (0 for point charges): see CoulombReversed
    model::ModeArray* almode {nullptr};
    model::ModeArray* emode {nullptr};
};

// The per-mode outputs after a step and, while the nuclei do not rotate,
// the conservation checks; ef is the energy of relative motion [MeV].
void step_balance(const Call& c, double w, double ef)
{
    using S = StateSlot;
    auto& loc = captureloc();
    const auto& rec = model::rec;
    const StateLayout layout = loc.layout();
    double lvib = 0.0, evib = 0.0, eanh = 0.0;
    for_each_mode(z.data(), [&](int i, int lam, int n, int b, const ModeState& ms) {
        const double* rates = z.data() + layout.rates(b);
        (*c.almode)(i, lam, n) = ms.alvib + rates[RateSlot::angular_momentum(lam)];
        (*c.emode)(i, lam, n) = ms.hpot + ms.hkin + rates[RateSlot::energy(lam)];
        lvib += ms.alvib;
        evib += ms.hpot + ms.hkin;
        if (n == 1) eanh += ms.hpot * ms.hpot / rec.cd.c23(i, lam, n);
    });
    if (loc.spinsw != 0.0) return;
    if (c.inelas > 0) evib += loc.anharm * eanh;
    const double ltot = lvib + z[S::friction_l_a] + z[S::friction_l_aa] + z[S::l];
    const double etot = ef + evib + z[S::friction_e_a] + z[S::friction_e_aa];
    const double e1 = c.ecm1;
    if (std::abs(etot - e1) / e1 > 10.0 * c.acc) {
        rt::write(model::unit_terminal, "(a,f8.4,a,f7.4)",
                  {" Warning: Bad energy conservation at l = ", loc.al, " and w = ", w});
        rt::write_free(model::unit_terminal, {"      energy = ", etot, " should be ", e1});
    }
    if (std::abs(ltot - loc.al) / loc.al > 10.0 * c.acc) {
        rt::write(model::unit_terminal, "(a,f8.4,a,f7.4)",
                  {" Warning: Bad ang.mom. conservation at l = ", loc.al, " and w = ", w});
        rt::write_free(model::unit_terminal, {"     l = ", ltot, " should be ", loc.al});
    }
}

// Start of a trajectory at energy ecm1 and l = captureloc().al on the
// incoming branch of its Rutherford orbit, at rest: the modes undeformed and
// still.  A trajectory of the search without amplitudes is then carried in
// closed form (coulomb_leg.hpp) towards the last step of w before the reach
// of the nuclear potential, as far as what the closed form leaves out stays
// within the accuracy, and winit becomes the step where it ends.  False when
// the potential refuses the start.
bool start_trajectory(Call& c, double ecm1, double& winit)
{
    using S = StateSlot;
    c.ecm1 = ecm1;
    auto& loc = captureloc();
    const auto& rec = model::rec;
    const double zz = physics::coulomb_strength();
    const double al = loc.al;
    loc.hbarv = std::sqrt(2.0 * ecm1 * rec.constant.hb2amu / loc.redmas);
    const physics::Coulomb orbit = physics::coulomb_orbit(al, ecm1, zz, loc.hbarv);
    const double eta = zz / loc.hbarv;
    // The start lies so far out that starting there, rather than further
    // out, changes the trajectory by less than the accuracy.
    const double r0 = std::sqrt(eta / c.acc) / 10.0;
    const double y = ((r0 - orbit.a) / orbit.a) / orbit.eps;
    // At very low energies the whole orbit may lie beyond r0 (y not above
    // 1): the start is then the first step before the turning point, still
    // on the incoming branch, where the nuclei are farther apart than r0.
    if (y > 1.0) {
        const double w0 = orbit.w_out(r0);
        winit = -delw * (std::trunc(w0 / delw) + 1.0);
    } else {
        winit = -delw;
    }
    // The state starts on the orbit at winit (at or beyond r0), so that
    // distance, time and angle belong to one point of the orbit.
    c.rinit = orbit.r(winit);
    int st = physics::constants_current;
    const double u = physics::ueff(al, c.rinit, st);
    if (st == 1) return false;
    const double kk = rec.constant.hb2amu / loc.redmas;
    const double k0 = std::sqrt(std::max((ecm1 - u) * 2.0 * loc.redmas / rec.constant.hb2amu, 0.0));
    std::fill(z.begin(), z.end(), 0.0);
    z[S::t] = z[S::t_u] = orbit.t(winit);
    z[S::r] = z[S::r_u] = c.rinit;
    z[S::kr] = z[S::kr_u] = -k0;
    z[S::phi] = z[S::phi_u] = orbit.phi(winit);
    z[S::l] = z[S::l_u] = al;
    loc.rmin = c.rinit;
    loc.smin = c.rinit - rec.parm.ra - rec.parm.raa;

    if (c.amplitudes || !start_options.closed_form_leg || !coulomb_leg_holds()) return true;
    // The steps of w as the integration would take them, up to the last one
    // whose end still lies beyond the nuclear reach on the incoming branch.
    double w1 = winit;
    for (double w = winit + delw; w < 0.0 && beyond_nuclear_reach(orbit.r(w)); w += delw) w1 = w;
    if (w1 == winit) return true;
    winit = coulomb_leg(orbit, kk, winit, w1, c.acc, z.data());
    loc.rmin = z[S::r];
    loc.smin = coupled_potential(z.data()).s;
    return true;
}

// Integrates one trajectory in steps of delw until it is decided.  The w at
// the end of each step is the sum of the steps added to winit.
Trajectory run_trajectory(Call& c, double winit)
{
    using S = StateSlot;
    auto& loc = captureloc();
    const bool single = loc.iin == capture_single;
    Trajectory tr;
    double w = winit;
    double smin_traj = c.rinit - model::rec.parm.ra - model::rec.parm.raa;
    const long evaluation_limit = counts.rhs_calls + bounds.max_evaluations;
    auto rhs = [evaluation_limit, coulomb_core = c.coulomb_core](double x, const double* y, double* f) {
        if (++counts.rhs_calls % signal_check_interval == 0) rt::stop_if_signalled();
        if (counts.rhs_calls > evaluation_limit) throw EvaluationBound {};
        if (y[S::r] < coulomb_core && !(coupled_potential(y).coulomb > 0.0)) throw CoulombReversed {y[S::r]};
        funcap(x, y, f);
    };
    auto out = [](double& xsol) { physics::f_out(xsol); };
    const double kk = model::rec.constant.hb2amu / loc.redmas;
    // Each step of delw is one integration, and the integrator's step size
    // goes on from one to the next; except near the nuclei on a trajectory
    // whose closest approach is wanted (one with amplitudes: a single
    // trajectory or the final one of a search): its smallest distance and
    // surface distance and its closest-approach snapshot come from the
    // evaluations of the right-hand side, and there each step of delw
    // starts with a step of the integrator's own choosing, so that they are
    // sampled as densely as before the step size went on.
    double h = 0.0;
    double s = coupled_potential(z.data()).s;
    for (;;) {
        const double wend = w + delw;
        if (c.amplitudes && s < fresh_steps_surface) h = 0.0;
        double tol = c.acc;
        int ifail = nag::hard;
        try {
            nag::d02bbf_continued(w, wend, c.neq, std::span<double>(z), tol, nag::d02bbf_mixed, rhs, out,
                                  std::span<double>(work), ifail, h);
        } catch (const EvaluationBound&) {
            tr.evaluations_spent = true;
            return tr; // undecided
        } catch (const CoulombReversed& reversed) {
            counts.coulomb_reversed_at = reversed.r;
            tr.outcome = Outcome::captured;
            return tr;
        }
        rt::stop_if_signalled();
        ++tr.steps;
        const CoupledPotential cp = coupled_potential(z.data());
        s = cp.s;
        tr.ef = kk * ((z[S::l] / z[S::r]) * (z[S::l] / z[S::r]) + z[S::kr] * z[S::kr]) / 2.0 + cp.u;
        step_balance(c, w, tr.ef);
        if (cp.s <= smin_traj) {
            smin_traj = cp.s;
            tr.ala = z[S::l];
        }
        if (single && z[S::r] > c.rinit) {
            tr.outcome = Outcome::single_done;
            return tr;
        }
        if (!single && cp.s > smin_traj + sreflect) {
            tr.outcome = Outcome::reflected;
            return tr;
        }
        if (cp.s < scut || (w > wstop && cp.s < scontact)) {
            if (!single || w >= wstop) {
                tr.outcome = Outcome::captured;
                return tr;
            }
        }
        if (w > bounds.max_w) return tr; // undecided
    }
}

void time_message(double t0)
{
    rt::write(model::unit_terminal, "(a,f7.2,a)", {"  CPU time for capture= ", nag::x05baf() - t0, " sec."});
}

void no_decision(long count, const char* what)
{
    rt::write_free(model::unit_terminal, {" Error in capture_s: no decision after", count, what});
}

// Outputs 11 to 13: the closest-approach snapshot of the final trajectory.
void snapshot_outputs(ComponentArray& amp2, double& phid, CouplingArray& rdur)
{
    const auto& loc = captureloc();
    phid = loc.phid;
    for (int i = 1; i <= 2; ++i) {
        for (int lam = 2; lam <= 3; ++lam) {
            for (int n = loc.nmin; n <= loc.nmax; ++n) {
                for (int c = 1; c <= 4; ++c) {
                    const double q = loc.qvib(i, lam, n, c), p = loc.pvib(i, lam, n, c);
                    amp2(i, lam, n, c) = q * q + p * p;
                }
            }
            rdur(i, lam) = loc.rdur(i, lam);
        }
    }
}

// The deflection angle of a trajectory back at its start distance: the
// angle swept so far plus what remains on the outgoing Rutherford orbit of
// its final energy and angular momentum.
double final_deflection(double ef)
{
    using S = StateSlot;
    const auto& rec = model::rec;
    const auto& loc = captureloc();
    const double vf = std::sqrt(2.0 * ef * rec.constant.hb2amu / loc.redmas);
    const physics::Coulomb outgoing = physics::coulomb_orbit(z[S::l], ef, physics::coulomb_strength(), vf);
    // The angle from here to the outgoing asymptote is the angle the orbit
    // sweeps from its incoming asymptote to the mirror point -w.
    const double dphi = outgoing.phi(-outgoing.w_out(z[S::r]));
    return rec.constant.pi - (dphi + z[S::phi]);
}

} // namespace

CaptureBounds& capture_bounds() { return bounds; }

CaptureStart& capture_start() { return start_options; }

const CaptureCounts& capture_counts() { return counts; }

void reset_captureloc()
{
    captureloc() = Captureloc {};
    bounds = CaptureBounds {};
    start_options = CaptureStart {};
}

void capture_s(int ipoint, int mode, double al0, double rdel, double rsingle, double& rmin, double& ala,
               double& smin, double& alcapt, double& ecapt, ComponentArray& amp2, double& phid,
               CouplingArray& rdur, double& theta, model::ModeArray& almode, model::ModeArray& emode, int icall,
               int ipass, int /*iout*/, int inelas, int& status)
{
    auto& loc = captureloc();
    const auto& rec = model::rec;
    counts = {};

    // Entry.
    physics::constant_s();
    const double factor = ipoint >= capture_point_charge ? 0.0 : coulomb_r0;
    loc.ipt = ipoint >= capture_point_charge ? ipoint - capture_point_charge : ipoint;
    loc.iin = mode;
    loc.ifinal = 0;
    loc.redmas = rec.za.aa * rec.za.aaa / (rec.za.aa + rec.za.aaa);

    CaptureSearch search;
    search.acc = rec.vdr.accur;
    int st = physics::constants_current;
    search.delalc = physics::alofr(rdel + lookahead, st) - al0;
    if (st == 1) {
        status = capture_error;
        return;
    }
    search.ecmmax = 1.05 * rec.capt.ebar;
    search.ecmmin = rec.ecm.ecm;
    loc.sgna = -1.0;
    loc.sgnaa = 1.0;

    switch (inelas) {
    case inel_giant: loc.nmin = loc.nmax = 2; break;
    case inel_low: loc.nmin = loc.nmax = 1; break;
    case inel_both:
        loc.nmin = 1;
        loc.nmax = 2;
        break;
    default:
        rt::write_free(model::unit_terminal, {" Capture_s skipped: no inelastic modes"});
        status = capture_ok;
        return;
    }

    if (mode == capture_single) {
        st = physics::constants_current;
        loc.al = physics::alofr(rsingle, st);
        if (st == 1) {
            status = capture_error;
            return;
        }
    } else {
        if (icall == capture_call_energy && ipass == 1) set_capture_options();
        rt::write_free(model::unit_terminal, {" Calculating capture angular momentum"});
        search.ibar = rec.capt.ebar > rec.ecm.ecm ? 1 : 0;
        loc.al = search.ibar == 1 ? 0.0 : al0;
        // The search state starts at the l of the first trajectory: its
        // outcome brackets the capture angular momentum from there.
        search.al = loc.al;
    }

    loc.rca = factor * rec.parm.aa13;
    loc.rcaa = factor * rec.parm.aaa13;
    loc.rigmomaa = 0.4 * rec.za.aaa * rec.parm.raa * rec.parm.raa / rec.constant.hb2amu;
    loc.rigmoma = 0.4 * rec.za.aa * rec.parm.ra * rec.parm.ra / rec.constant.hb2amu;
    search.ecm1 = rec.ecm.ecm;
    const double t0 = nag::x05baf();
    int ys = 0;
    physics::ylm_s(loc.y20, 2, 0, ys);
    physics::ylm_s(loc.y22, 2, 2, ys);
    physics::ylm_s(loc.y31, 3, 1, ys);
    physics::ylm_s(loc.y33, 3, 3, ys);
    if (ys == physics::ylm_s_bad_m) {
        status = capture_error;
        return;
    }
    for (int i = 1; i <= 2; ++i) {
        for (int lam = 2; lam <= 3; ++lam) {
            for (int n = loc.nmin; n <= loc.nmax; ++n) {
                const double c = rec.cd.c23(i, lam, n);
                loc.ampsc(i, lam, n) = c >= mode_absent ? 0.0 : std::sqrt(rec.ebe23.e23(i, lam, n) / (2.0 * c + 1.0e-10));
            }
        }
    }
    double rminn = start_extreme, sminn = start_extreme;

    Call c;
    c.inelas = inelas;
    c.acc = search.acc;
    c.coulomb_core = std::max(loc.rca, loc.rcaa);
    c.almode = &almode;
    c.emode = &emode;
    const bool single = mode == capture_single;
    for (;;) {
        rt::stop_if_signalled();
        loc.ifinal = search.ifinal;
        // The amplitude slots stay 0 while no amplitudes are recorded: they
        // are left out of the integration.
        c.amplitudes = loc.records_amplitudes();
        c.neq = loc.layout().size(c.amplitudes);
        double winit = 0.0;
        if (!start_trajectory(c, search.ecm1, winit)) {
            status = capture_error;
            return;
        }
        const Trajectory tr = run_trajectory(c, winit);
        if (counts.trajectories < CaptureCounts::traced)
            counts.trace[counts.trajectories] = {loc.al, search.ecm1, tr.outcome == Outcome::captured, c.rinit};
        ++counts.trajectories;
        CaptureSearch::Next next = CaptureSearch::next_trajectory;
        switch (tr.outcome) {
        case Outcome::undecided:
            // The error line comes last: it is the reason the job gives.
            if (!single) time_message(t0);
            if (tr.evaluations_spent)
                no_decision(bounds.max_evaluations, " evaluations of the equations of motion");
            else
                no_decision(tr.steps, " steps");
            status = capture_error;
            return;
        case Outcome::single_done:
            ala = z[StateSlot::l];
            theta = final_deflection(tr.ef);
            rmin = loc.rmin;
            smin = loc.smin;
            status = capture_ok;
            return;
        case Outcome::captured:
            if (single) {
                smin = loc.smin;
                status = capture_captured;
                return;
            }
            next = search.captured();
            break;
        case Outcome::reflected:
            ala = tr.ala;
            rminn = std::min(rminn, loc.rmin);
            sminn = std::min(sminn, loc.smin);
            next = search.reflected();
            break;
        }
        loc.al = search.al;
        if (next == CaptureSearch::too_low) {
            rt::write_free(model::unit_terminal, {" calculated eta for emc = ", search.ecmtemp});
            snapshot_outputs(amp2, phid, rdur);
            rt::write_free(model::unit_terminal, {" Energy too low for capture"});
            ecapt = (search.ecmmin + search.ecmmax) / 2.0;
            alcapt = 0.0;
            rmin = loc.rmin;
            smin = loc.smin;
            status = capture_too_low;
            time_message(t0);
            return;
        }
        if (next == CaptureSearch::final_output) {
            rt::write_free(model::unit_terminal, {" calculated eta for l = ", search.altemp});
            snapshot_outputs(amp2, phid, rdur);
            rmin = rminn;
            smin = sminn;
            alcapt = search.al;
            status = capture_ok;
            time_message(t0);
            return;
        }
        if (counts.trajectories >= bounds.max_trajectories) {
            time_message(t0);
            no_decision(counts.trajectories, " trajectories");
            status = capture_error;
            return;
        }
    }
}

// ---- decisions of the search ----------------------------------------------------

CaptureSearch::Next CaptureSearch::energy_step()
{
    ecm1 = (ecmmin + ecmmax) / 2.0;
    if ((ecmmax - ecmmin) / ecm1 > acc) return next_trajectory;
    if (ifinal != 0) return too_low;
    // Converged: one final trajectory just below the highest reflected energy.
    ecm1 = ecmtemp = (1.0 - acc) * ecmmin;
    ifinal = 1;
    return next_trajectory;
}

CaptureSearch::Next CaptureSearch::l_test()
{
    if (ifinal != 0) return final_output;
    if (almax - almin > 5.0 * std::max(almax, 10.0) * acc) return next_trajectory;
    // Converged: one final trajectory just above the smallest reflected l.
    altemp = (1.0 + 100.0 * acc) * almax;
    al = altemp;
    ifinal = 1;
    return next_trajectory;
}

CaptureSearch::Next CaptureSearch::reflected()
{
    if (ibar == 1) {
        ecmmin = ecm1;
        return energy_step();
    }
    if (al == 0.0) {
        // Even l = 0 is reflected: search the energy instead.
        almax = 0.0;
        ibar = 1;
        ecmmin = ecm1;
        return energy_step();
    }
    almax = al;
    if (almin >= 0.0) {
        al = (al + almin) / 2.0;
        return l_test();
    }
    al = std::max(al - delalc, 0.0);
    return next_trajectory;
}

// A captured l during the l search.  Any reflected l found so far (almax > 0,
// however small) brackets the capture angular momentum, so the bisection
// goes on; otherwise the bracketing steps up.
CaptureSearch::Next CaptureSearch::after_capture_in_l()
{
    almin = al;
    if (almax == 0.0) {
        al += delalc;
        return next_trajectory;
    }
    if (ifinal != 0) return final_output;
    al = (almax + al) / 2.0;
    return l_test();
}

CaptureSearch::Next CaptureSearch::captured()
{
    const double de = std::abs(ecm1 - ecmmin);
    if (ibar == 1 && de > acc) {
        ecmmax = ecm1;
        return energy_step();
    }
    // l = 0 captured at the entry energy: search l at this energy (no
    // reflected l is known while the energy is searched, so the bracketing
    // steps up from l = 0).
    if (ibar == 1 && de < acc) ibar = 0;
    return after_capture_in_l();
}

} // namespace reaction
