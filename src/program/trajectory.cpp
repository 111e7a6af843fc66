// The transfer and inelastic quantities of one trajectory: coupled
// trajectory, collective modes, frequencies, adiabaticity, transfer
// exponents and strengths, probabilities, energies, widths and angular
// momenta.
#include "program/trajectory.hpp"

#include <algorithm>
#include <cmath>

#include "model/job.hpp"
#include "physics/potential.hpp"
#include "program/failure.hpp"
#include "program/parameters.hpp"
#include "program/stage.hpp"
#include "reaction/capture.hpp"
#include "reaction/collective.hpp"
#include "reaction/qvaletc.hpp"
#include "reaction/transm.hpp"

namespace program {

namespace {

constexpr int terminal = unit_terminal;
constexpr int status_current = physics::constants_current;

constexpr int iopt_checked = 3;         // Q-value options up to this one have the angular-momentum check

constexpr double channel_off = 8.0;     // |J| above this: exp(-J^2) taken as 0
constexpr double erfc_branch = -5.0;    // J below this: i^k erfc(J) directly
constexpr double fermi_cut = 70.0;      // Fermi-factor exponent beyond which both factors are 0
constexpr double strength_cap = 80.0;   // transfer strengths enter the no-transfer probability capped
constexpr double divisor_floor = 1e-5;  // 1 - p within this of 0: quantities per non-elastic event are 0
constexpr double form_factor_r0 = 1.2;  // radius parameter the transfer form factors refer to [fm]
constexpr double surface_offset = 0.18; // offset of the transfer surface distance [fm]
constexpr double phidot2_floor = 1e-12; // (hbar phidot)^2 of a trajectory just at its turning point [MeV^2]

const char* const channel_names[n_channels] = {"ns", "np", "ps", "pp"};

// q / (1 - p), or 0 when the divisor is within divisor_floor of 0.
double per_non_elastic(double q, double p)
{
    const double d = 1.0 - p;
    return std::fabs(d) > divisor_floor ? q / d : 0.0;
}

// Variance without the events of probability p, from the variance w of
// all events and the mean m0 without them (0 for a small divisor or a
// negative result).
double variance_non_elastic(double w, double p, double m0)
{
    const double d = 1.0 - p;
    if (!(std::fabs(d) > divisor_floor)) return 0.0;
    return std::max(0.0, w / d - p * m0 * m0);
}

// The kinds of collective modes the inelastic option treats.
bool kind_treated(int kind)
{
    switch (rec.inel.inel) {
    case reaction::inel_none: return false;
    case reaction::inel_giant: return kind == reaction::kind_giant;
    case reaction::inel_low: return kind == reaction::kind_lowlying;
    default: return true;
    }
}

// The coupled trajectory in single mode.
TrajectoryOutcome coupled_trajectory(TrajectoryVars& t)
{
    const RunVars& v = run_vars();
    const int ipoint = capture_nuclei();
    double rsingle = rec.leg.r;
    double rmin = 0.0, ala = 0.0, alcapt = 0.0, ecapt = 0.0, phid = 0.0, theta = 0.0;
    reaction::ComponentArray amp2 {};
    reaction::CouplingArray rdur {};
    int status = v.istand;
    reaction::capture_s(ipoint, reaction::capture_single, rec.leg.al, rec.leg.r, rsingle, rmin, ala, t.smin, alcapt,
                        ecapt, amp2, phid, rdur, theta, t.alt, t.hvt, reaction::capture_call_trajectory, v.nestep,
                        rec.leg.iout, rec.inel.inel, status);
    end_on_failure(status);
    if (status == reaction::capture_captured) return TrajectoryOutcome::captured;
    // Without collective modes no coupled trajectory is followed: the
    // smallest surface distance is that of the uncoupled orbit at its
    // turning point (capture_s has just set the constants of this shift).
    if (rec.inel.inel == reaction::inel_none) t.smin = rec.leg.r - rec.parm.rsum;
    return TrajectoryOutcome::computed;
}

// The hbar omega of transfer from the curvature of the effective
// potential, and of the nuclear inelastic coupling.
void frequencies(TrajectoryVars& t, double l, double r, double h2m)
{
    t.cappan = 0.5 * rec.cap.slopen;
    t.cappap = 0.5 * rec.cap.slopep;
    int status = status_current;
    const double d = physics::dueff(l, r, status);
    end_on_failure(status);
    t.hom2 = -d * t.cappan * h2m;
    if (!(t.hom2 > 0.0)) {
        rt::write_free(terminal, {" Error: hom2 = ", t.hom2});
        end_job_failed();
    }
    auto& leg1 = rec.leg1;
    leg1.homega_n = std::sqrt(t.hom2) * rec.probc.adia;
    leg1.homega_p = std::sqrt(t.cappap / t.cappan) * leg1.homega_n;
    t.homegain = std::sqrt(t.hom2 * rec.parm.ainv / t.cappan);
}

// The angular velocity at r, times hbar.
void angular_velocity(TrajectoryVars& t, double r, double h2m, double acc)
{
    int status = status_current;
    const double u = physics::unuc(r, status);
    end_on_failure(status);
    t.phidot2 = 2.0 * h2m * (rec.ecm.ecm - u - physics::coulomb_strength() / r) / (r * r);
    if (t.phidot2 < -acc) {
        rt::write_free(terminal, {" Error: phidot^2 = ", t.phidot2});
        end_job_failed();
    }
    if (t.phidot2 < 0.0) t.phidot2 = phidot2_floor;
    t.phidot = std::sqrt(t.phidot2);
}

// Adiabaticity and form-factor factors.
void form_factors(TrajectoryVars& t, double r)
{
    const auto& b = rec.ba;
    const double sl = rec.mml.S_l;
    t.alpha3n = t.phidot / rec.leg1.homega_n;
    t.alpha3p = t.phidot / rec.leg1.homega_p;
    t.transk = t.phidot * r / rec.constant.hb2amu;
    t.cn = t.transk / t.cappan;
    t.cp = t.transk / t.cappap;
    t.bn = b.bn_a + b.bn_A;
    t.bp = b.bp_a + b.bp_A;
    t.bbn = std::sqrt(1.0 + 2.0 * t.bn * t.alpha3n * t.alpha3n);
    t.bbp = std::sqrt(1.0 + 2.0 * t.bp * t.alpha3p * t.alpha3p);
    t.ddn = 1.0 + 0.5 * t.bn * sl;
    t.ddp = 1.0 + 0.5 * t.bp * sl;
    t.c3n2 = (1.0 + 2.0 * b.bn_a * b.bn_A * sl / t.bn) / t.ddn;
    t.c3p2 = (1.0 + 2.0 * b.bp_a * b.bp_A * sl / t.bp) / t.ddp;
    t.alphs3n = t.alpha3n / t.bbn / t.ddn;
    t.alphs3p = t.alpha3p / t.bbp / t.ddp;
    rec.bhom.bhomn = rec.leg1.homega_n * t.bbn;
    rec.bhom.bhomp = rec.leg1.homega_p * t.bbp;
}

// Surface distances and the Fermi factors of the strengths.
void surface_and_fermi(TrajectoryVars& t, double r)
{
    t.smiun = r - rec.cap.rrsum - rec.vdr.vdr;
    t.smintr = t.smin - (rec.salt.r0 - form_factor_r0) * (rec.parm.aa13 + rec.parm.aaa13) - surface_offset;
    t.dsmi = t.smintr - t.smiun;
    rt::write(terminal, "(a,f7.4,a)", {" Surface distance increased by ", t.dsmi, " fm"});
    const double xn = t.smintr * (rec.cap.slopen + 0.25 * t.cappan * t.cn * t.cn);
    const double xp = t.smintr * (rec.cap.slopep + 0.25 * t.cappap * t.cp * t.cp);
    if (xn > fermi_cut || xp > fermi_cut) {
        t.en = t.ep = 0.0;
    } else {
        t.en = 1.0 / (std::exp(xn) + 1.0);
        t.ep = 1.0 / (std::exp(xp) + 1.0);
    }
}

// Strength factors and reduced Q-values.
void strengths_and_q(TrajectoryVars& t, double r)
{
    const double zeta2 = run_vars().zeta * run_vars().zeta;
    t.akn = rec.probc.adia * rec.ks.kbarn * t.bbn / std::sqrt(t.ddn) * zeta2 * t.en;
    t.akp = rec.probc.adia * rec.ks.kbarp * t.bbp / std::sqrt(t.ddp) * zeta2 * t.ep;
    t.qoptns = 0.0;
    t.qoptps = t.qoptns + (rec.za.za - rec.za.zaa) * rec.constant.e2 / r;
    const auto& q = rec.q;
    t.qs[channel_ns] = -(q.qns - t.qoptns) / rec.bhom.bhomn;
    t.qs[channel_np] = -(q.qnp + t.qoptns) / rec.bhom.bhomn;
    t.qs[channel_ps] = -(q.qps - t.qoptps) / rec.bhom.bhomp;
    t.qs[channel_pp] = -(q.qpp + t.qoptps) / rec.bhom.bhomp;
}

// The transfer exponent of each channel and i^k erfc of it.
void transfer_exponents(TrajectoryVars& t, double acc)
{
    const auto& b = rec.ba;
    const double kn = (b.bn_a - b.bn_A) * t.cn * t.alphs3n;
    const double kp = (b.bp_a - b.bp_A) * t.cp * t.alphs3p;
    const double recoil[n_channels] = {kn, -kn, kp, -kp};
    for (int c = 0; c < n_channels; ++c) {
        ChannelVars& ch = t.ch[c];
        ch.ej = recoil[c] + t.qs[c];
        const double j = ch.ej;
        if (std::fabs(j) > channel_off) {
            ch.efac = 0.0;
            ch.iin = 1;
        } else {
            ch.efac = std::exp(-j * j);
            ch.iin = 0;
        }
        if (j < erfc_branch) {
            ch.iin = 0;
            for (int k = 0; k <= 3; ++k) ch.g[k] = physics::ierfc(k, j);
            continue;
        }
        int status = physics::gn_auto;
        physics::gn_s(j, 3, ch.gg, acc / 1000.0, status);
        end_on_failure(status);
        if (status != physics::gn_auto)
            rt::write_free(terminal, {std::string(" Warning: no convergence in gn_s for ") + channel_names[c]});
        for (int k = 0; k <= 3; ++k) ch.g[k] = ch.gg[k] * ch.efac;
    }
    auto& e = rec.ej;
    e.ejns = t.ch[channel_ns].ej, e.ejnp = t.ch[channel_np].ej;
    e.ejps = t.ch[channel_ps].ej, e.ejpp = t.ch[channel_pp].ej;
}

// Transfer strengths and the probabilities of no transfer, no
// inelastic excitation and elastic scattering.
void probabilities(TrajectoryVars& t, double acc)
{
    const double rr = rec.cap.rrsum + rec.vdr.vdr;
    t.c0n = std::exp(t.cn * t.cn * (0.5 * t.bn / t.ddn - 0.25 * t.cappan * rr));
    t.c0p = std::exp(t.cp * t.cp * (0.5 * t.bp / t.ddp - 0.25 * t.cappap * rr));
    auto& f = rec.f0;
    f.f0_ns = t.c0n * t.akn * t.ch[channel_ns].g[1];
    f.f0_np = t.c0n * t.akn * t.ch[channel_np].g[1];
    f.f0_ps = t.c0p * t.akp * t.ch[channel_ps].g[1];
    f.f0_pp = t.c0p * t.akp * t.ch[channel_pp].g[1];
    t.fn = f.f0_ns + f.f0_np;
    t.fp = f.f0_ps + f.f0_pp;
    auto& ex = rec.ex;
    ex.f0_n = std::min(t.fn, strength_cap);
    ex.f0_p = std::min(t.fp, strength_cap);
    t.p0n = std::exp(-ex.f0_n);
    t.p0p = std::exp(-ex.f0_p);
    ex.p0tr = t.p0n * t.p0p;
    auto& in = rec.inel;
    in.p0ina = std::exp(-f.f0_ina);
    in.p0inaa = std::exp(-f.f0_inaa);
    ex.p0in = std::exp(-t.f_in);
    ex.pela = in.p0ina * ex.p0tr;
    ex.pelaa = in.p0inaa * ex.p0tr;
    // Far out, where hardly anything is transferred, Coulomb excitation is
    // left out of the elastic probability unless asked for.
    if (ex.p0tr > 1.0 - acc / 10.0 && run_vars().icoul == coulomb_standard) ex.p0in = 1.0;
    ex.pel = ex.p0tr * ex.p0in;
}

// Drifts, widths, energy losses and variances.
void energies_and_widths(TrajectoryVars& t)
{
    const auto& f = rec.f0;
    auto& leg = rec.leg;
    leg.driftz = f.f0_pp - f.f0_ps;
    const double dn = f.f0_np - f.f0_ns;
    leg.drifta = dn + leg.driftz;
    leg.wida = std::sqrt(t.fn + t.fp);
    leg.widz = std::sqrt(t.fp);

    const double strength[n_channels] = {f.f0_ns, f.f0_np, f.f0_ps, f.f0_pp};
    double eav[n_channels], wid2[n_channels];
    for (int c = 0; c < n_channels; ++c) {
        const bool neutron = c < channel_ps;
        const double hb = neutron ? rec.leg1.homega_n * t.bbn : rec.leg1.homega_p * t.bbp;
        const ChannelVars& ch = t.ch[c];
        const physics::GnArray& g = ch.iin == 0 ? ch.g : ch.gg;
        eav[c] = 2.0 * hb * strength[c] * g[2] / g[1];
        wid2[c] = 6.0 * hb * hb * strength[c] * g[3] / g[1];
    }
    auto& e = rec.eav;
    const auto& in = rec.inel;
    const auto& ex = rec.ex;
    e.eavns = eav[0], e.eavnp = eav[1], e.eavps = eav[2], e.eavpp = eav[3];
    e.eavtr = eav[0] + eav[1] + eav[2] + eav[3];
    leg.eava = 0.5 * e.eavtr + in.eavina;
    leg.eavaa = 0.5 * e.eavtr + in.eavinaa;
    e.eavtot = e.eavtr + t.e_in;
    const auto& q = rec.q;
    const double qp = leg.driftz > 0.0 ? q.qpp : -q.qps;
    const double qn = dn > 0.0 ? q.qnp : -q.qns;
    leg.tav = e.eavtot - leg.driftz * qp - dn * qn;
    e.eav0 = per_non_elastic(e.eavtot, ex.pel);
    e.eava0 = per_non_elastic(leg.eava, ex.pela);
    e.eavaa0 = per_non_elastic(leg.eavaa, ex.pelaa);

    auto& w = rec.wid;
    w.wid2ns = wid2[0], w.wid2np = wid2[1], w.wid2ps = wid2[2], w.wid2pp = wid2[3];
    w.wid2etr = wid2[0] + wid2[1] + wid2[2] + wid2[3];
    w.wid2a = w.wid2etr / 3.0 + in.wid2ina;
    w.wid2aa = w.wid2etr / 3.0 + in.wid2inaa;
    w.wid2tot = w.wid2etr + t.w_in;
    leg.widea = std::sqrt(w.wid2a);
    leg.wideaa = std::sqrt(w.wid2aa);
    w.wid20 = variance_non_elastic(w.wid2tot, ex.pel, e.eav0);
    w.wid2a0 = variance_non_elastic(w.wid2a, ex.pela, e.eava0);
    w.wid2aa0 = variance_non_elastic(w.wid2aa, ex.pelaa, e.eavaa0);
}

// Angular momenta taken up by ejectile and recoil, with the check
// of their sum against its closed form.
void angular_momenta(TrajectoryVars& t, double r, double acc)
{
    const auto& b = rec.ba;
    const double sl = rec.mml.S_l;
    const double dna = 1.0 + b.bn_a * sl, dnaa = 1.0 + b.bn_A * sl;
    const double dpa = 1.0 + b.bp_a * sl, dpaa = 1.0 + b.bp_A * sl;
    const double sn = t.akn * t.c0n, sp = t.akp * t.c0p;
    const double kn = t.cn / t.ddn, kp = t.cp / t.ddp;
    const auto& g = [&t](int c, int k) { return t.ch[c].g[k]; };
    auto& m = rec.mav;
    m.avmans = b.bn_a * sn * (g(channel_ns, 0) * dnaa * t.alphs3n - kn * g(channel_ns, 1));
    m.avmanp = b.bn_A * sn * (g(channel_np, 0) * dna * t.alphs3n - kn * g(channel_np, 1));
    m.avmaps = b.bp_a * sp * (g(channel_ps, 0) * dpaa * t.alphs3p - kp * g(channel_ps, 1));
    m.avmapp = b.bp_A * sp * (g(channel_pp, 0) * dpa * t.alphs3p - kp * g(channel_pp, 1));
    m.avmaans = b.bn_A * sn * (kn * g(channel_ns, 1) + dna * t.alphs3n * g(channel_ns, 0));
    m.avmaanp = b.bn_a * sn * (kn * g(channel_np, 1) + dnaa * t.alphs3n * g(channel_np, 0));
    m.avmaaps = b.bp_A * sp * (kp * g(channel_ps, 1) + dpa * t.alphs3p * g(channel_ps, 0));
    m.avmaapp = b.bp_a * sp * (kp * g(channel_pp, 1) + dpaa * t.alphs3p * g(channel_pp, 0));
    const auto& in = rec.inel;
    m.avmatr = m.avmans + m.avmanp + m.avmaps + m.avmapp;
    m.avma = m.avmatr + in.avmina;
    m.avmaatr = m.avmaans + m.avmaanp + m.avmaaps + m.avmaapp;
    m.avmaa = m.avmaatr + in.avminaa;
    rec.leg.avm = m.avma + m.avmaa;

    auto& a = rec.avm1;
    a.avmrn = t.bn * t.alpha3n / t.bbn * t.c3n2;
    a.avmrp = t.bp * t.alpha3p / t.bbp * t.c3p2;
    a.avmkn = (b.bn_a - b.bn_A) * t.cn / t.ddn;
    a.avmkp = (b.bp_a - b.bp_A) * t.cp / t.ddp;
    const double total = m.avmatr + m.avmaatr;
    t.avmch = 2.0 * sn * (a.avmrn + a.avmkn * t.ch[channel_ns].ej) +
              2.0 * sp * (a.avmrp + a.avmkp * t.ch[channel_ps].ej);
    if (run_vars().iopt <= iopt_checked && std::fabs(total - t.avmch) > acc)
        rt::write(terminal, "(2(a,f12.6/a,f10.5))",
                  {" Warning: avmtr = ", total, " avmch = ", t.avmch, "     for r = ", r});
    const auto& ex = rec.ex;
    m.avma0 = per_non_elastic(m.avma, ex.pela);
    m.avmaa0 = per_non_elastic(m.avmaa, ex.pelaa);
    m.avm0 = per_non_elastic(rec.leg.avm, ex.pel);
}

} // namespace

TrajectoryVars& trajectory_vars() { return model::job_state<TrajectoryVars>(); }

void collective_modes(const model::ModeArray& alt, const model::ModeArray& hvt)
{
    TrajectoryVars& t = trajectory_vars();
    auto& f0in = rec.f0in.f0in;
    auto& widin = rec.widin.widin;
    auto& f0mu = rec.f0muin.f0muin;
    const auto& e23 = rec.ebe23.e23;
    t.avin = {}, t.eain = {}, f0in = {}, widin = {};
    double sum_f[model::n_nuclei] {}, sum_e[model::n_nuclei] {}, sum_w[model::n_nuclei] {}, sum_l[model::n_nuclei] {};
    for (int kind = 1; kind <= model::n_kinds; ++kind) {
        const bool treated = kind_treated(kind);
        for (int i = 1; i <= model::n_nuclei; ++i)
            for (int lambda = 2; lambda <= model::n_lambda; ++lambda) {
                f0mu(i, lambda, kind, model::n_f0mu) = 0.0;
                if (!treated) continue;
                const double e = hvt(i, lambda, kind);
                const double e_phonon = e23(i, lambda, kind);
                f0mu(i, lambda, kind, model::n_f0mu) = t.avin(i, lambda, kind) = alt(i, lambda, kind);
                t.eain(i, lambda, kind) = e;
                widin(i, lambda, kind) = e * e_phonon;
                // A mode without a phonon energy is absent and takes nothing up.
                f0in(i, lambda, kind) = e_phonon > 0.0 ? e / e_phonon : 0.0;
                sum_f[i - 1] += f0in(i, lambda, kind);
                sum_e[i - 1] += t.eain(i, lambda, kind);
                sum_w[i - 1] += widin(i, lambda, kind);
                sum_l[i - 1] += t.avin(i, lambda, kind);
            }
    }
    auto& in = rec.inel;
    rec.f0.f0_ina = sum_f[0], rec.f0.f0_inaa = sum_f[1];
    in.eavina = sum_e[0], in.eavinaa = sum_e[1];
    in.wid2ina = sum_w[0], in.wid2inaa = sum_w[1];
    in.avmina = sum_l[0], in.avminaa = sum_l[1];
    t.f_in = sum_f[0] + sum_f[1];
    t.e_in = sum_e[0] + sum_e[1];
    t.w_in = sum_w[0] + sum_w[1];
    rec.leg.avmin = sum_l[0] + sum_l[1];
}

TrajectoryOutcome trajectory_s(TrajectoryScope scope)
{
    TrajectoryVars& t = trajectory_vars();
    auto& leg = rec.leg;
    const double acc = rec.vdr.accur;
    const double r = leg.r, l = leg.al;
    const double h2m = physics::centrifugal_coefficient();

    // Impact parameter (from the wave number of the energy) and the
    // probability of not being captured.
    leg.rhoimp = l / leg.wavek;
    leg.ppscat = reaction::not_captured(leg.ppcapt);

    if (coupled_trajectory(t) == TrajectoryOutcome::captured) return TrajectoryOutcome::captured;
    collective_modes(t.alt, t.hvt);
    frequencies(t, l, r, h2m);
    angular_velocity(t, r, h2m, acc);
    form_factors(t, r);
    surface_and_fermi(t, r);
    strengths_and_q(t, r);
    transfer_exponents(t, acc);
    probabilities(t, acc);
    energies_and_widths(t);
    angular_momenta(t, r, acc);
    if (scope == TrajectoryScope::transfer) return TrajectoryOutcome::computed;

    scattering_quantities();
    printouts();
    return TrajectoryOutcome::computed;
}

} // namespace program
