// What one trajectory gives besides its transfer quantities: the change of
// the distance of closest approach, the transfer coefficients, the
// deflection angle with the classical, Rutherford and laboratory cross
// sections, the single-particle population changes and the printout lines.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "physics/deflection.hpp"
#include "physics/kinematics.hpp"
#include "physics/potential.hpp"
#include "program/failure.hpp"
#include "program/stage.hpp"
#include "program/trajectory.hpp"
#include "reaction/population.hpp"
#include "reaction/qvaletc.hpp"

namespace program {

namespace {

constexpr int terminal = unit_terminal;
constexpr int status_current = physics::constants_current;
// Used twice: by populations to raise rec.pop.rpop and by printouts to decide the warning lines,
// so both apply the same threshold.
constexpr double population_alert = 0.5; // population change above which the trajectory is flagged
// Example: pel = 0.999995 gives |1 - pel| = 5e-6, below this bound, so preacnc is set to exactly 0
// rather than 5e-6.
constexpr double near_one = 1e-5;        // |1 - pel| below this: no reaction

// The mean change of the distance of closest approach from the
// energy and angular momentum lost and the charge and mass moved.
// Returns the status of the dueff call (0).
int distance_change(TrajectoryVars& t, double l, double r)
{
    // dueff may change this status; end_on_failure ends the job on a failure, and the returned
    // value becomes the starting status of scatangle_s in deflection.
    int status = status_current;
    const double d = physics::dueff(l, r, status);
    end_on_failure(status);
    t.forc = -d;
    auto& leg = rec.leg;
    const auto& za = rec.za;
    const double dz = leg.driftz, da = leg.drifta;
    // Change of the Coulomb energy at r when dz charge units move. Example: za = 8, zaa = 82, dz =
    // 1 gives (81·9 − 8·82) = 73 times e2/r.
    const double coulomb = rec.constant.e2 * ((za.zaa - dz) * (za.za + dz) - za.za * za.zaa) / r;
    // Relative change of the mass product. Example: aa = 16, aaa = 208, da = 1 gives
    // 207·17/(16·208) − 1 ≈ 0.057.
    const double reduced_mass = (za.aaa - da) * (za.aa + da) / (za.aa * za.aaa) - 1.0;
    // Each energy change divided by the force gives a radial shift: Coulomb change, mean energy
    // loss tav less the rotational share phidot·avm, then the centrifugal share from the mass
    // change.
    leg.changer = (coulomb + leg.tav - t.phidot * leg.avm) / t.forc - 0.5 * t.phidot * l * reduced_mass / t.forc;
    // Same ratio as changer, built from the transfer terms hbar omega/B · k·exp(L) per nucleon
    // kind plus the inelastic energy, less phidot times avmin.
    leg.changer2 = (rec.leg1.homega_n / t.bbn * t.akn * t.c0n + rec.leg1.homega_p / t.bbp * t.akp * t.c0p + t.e_in -
                    t.phidot * leg.avmin) /
                   t.forc;
    return status;
}

// The transfer coefficient k exp(L) exp(-J^2) of each channel.
void transfer_coefficients(const TrajectoryVars& t)
{
    auto& c = rec.c1;
    // Both channels of a nucleon kind share k·exp(L); a switched-off channel has efac 0, so its
    // coefficient is 0.
    const double sn = t.akn * t.c0n, sp = t.akp * t.c0p;
    c.c1ns = sn * t.ch[channel_ns].efac;
    c.c1np = sn * t.ch[channel_np].efac;
    c.c1ps = sp * t.ch[channel_ps].efac;
    c.c1pp = sp * t.ch[channel_pp].efac;
}

// Deflection angle and cross sections.
void deflection(TrajectoryVars& t, int status)
{
    auto& leg = rec.leg;
    const double pi = rec.constant.pi;
    const double acc = rec.vdr.accur;
    const double deg = 180.0 / pi;
    // The deflection routine starts from the status that distance_change returned.
    physics::scatangle_s(leg.al, t.thetcoul, leg.thetael, leg.dthetadrho, status);
    end_on_failure(status);
    const double theta = leg.thetael;
    const double s = std::sin(theta);
    leg.thetaeldg = theta * deg;
    leg.thetcouldg = t.thetcoul * deg;
    // The factor 10 turns fm^2 into mb. Near 0 or pi, where sin(theta) is at most accur,
    // rho/sin(theta) is replaced by 1/(dtheta/drho) so that the expression stays finite.
    t.g_class = s > acc ? 10.0 * leg.rhoimp / (s * leg.dthetadrho) : 10.0 / (leg.dthetadrho * leg.dthetadrho);
    const double a = 0.25 * physics::coulomb_strength() / rec.ecm.ecm;
    // Uses the Coulomb angle of l, not thetael, with a equal to a quarter of coulomb_strength over
    // ecm.
    leg.dsigruth = 10.0 * a * a / std::pow(std::sin(t.thetcoul / 2.0), 4);
    leg.dsigcl = leg.ppscat * t.g_class;
    const double pel = rec.ex.pel;
    leg.preacnc = std::fabs(1.0 - pel) < near_one ? 0.0 : 1.0 - pel;
    // 20·pi is 2·pi times the 10 mb per fm^2.
    leg.dsigreacl = 20.0 * pi * leg.ppscat * leg.rhoimp * leg.preacnc / leg.wavek;
    leg.sigdrut = pel * leg.dsigcl / leg.dsigruth;
    // The mass ratio aa/aaa fixes the laboratory angle, and the Jacobian carries the c.m. cross
    // section over; the reaction part below reuses that Jacobian.
    const physics::LabConversion lab = physics::lab_conversion(theta, rec.za.aa / rec.za.aaa, acc);
    t.thetlab = lab.theta_lab;
    leg.thetaellabdg = t.thetlab * deg;
    leg.dsigcllab = lab.jacobian * leg.dsigcl;
    const auto& f = rec.f0;
    leg.ww = -(t.homegain * t.f_in +
               (rec.leg1.homega_n * (f.f0_ns + f.f0_np) + rec.leg1.homega_p * (f.f0_ps + f.f0_pp)) / rec.probc.adia) *
             0.5 / std::sqrt(pi);
    leg.dsigreaclab = leg.preacnc * leg.dsigcllab;
}

// The largest single-particle population changes, and the table
// when asked.
void populations(const TrajectoryVars& t)
{
    auto& p = rec.pop;
    const auto& g = rec.g_0;
    p.dtann = 2.0 / (rec.leg1.homega_n * t.bbn * g.g0na) * t.akn * t.c0n;
    // Scaled by g0na/g0naa, so g·dt is the same for both nuclei of the neutron kind; the proton
    // line does the same.
    p.dtaann = g.g0na * p.dtann / g.g0naa;
    p.dtanp = 2.0 / (rec.leg1.homega_p * t.bbp * g.g0pa) * t.akp * t.c0p;
    p.dtaanp = g.g0pa * p.dtanp / g.g0paa;
    const bool large = p.dtann > population_alert || p.dtaann > population_alert || p.dtanp > population_alert ||
                       p.dtaanp > population_alert;
    // rpop only grows: it keeps the largest r at which any change passed the alert.
    if (large && rec.leg.r > p.rpop) p.rpop = rec.leg.r;
    // The largest changes above are always computed; only the table depends on ipop.
    if (rec.leg.ipop == 0) return;
    int status = status_current;
    reaction::population_s(status);
    end_on_failure(status);
    rt::write(terminal, "(a)", {" Table of single particle population stored in FOR019.DAT"});
}

// One chosen printout name: its lines on the main output file.
void printout(std::string_view name, const TrajectoryVars& t)
{
    // A name not matched by any branch writes nothing.
    constexpr int out = unit_main;
    const auto& leg1 = rec.leg1;
    if (name == "dta") {
        const auto& p = rec.pop;
        rt::write(out, "(a/,4f6.3)",
                  {" Maximum change in single particle populations =", p.dtann, p.dtaann, p.dtanp, p.dtaanp});
    } else if (name == "homega") {
        rt::write(out, "(a,f5.2,a,f5.2,a)", {" homega_n =", leg1.homega_n, " MeV,  homega_p =", leg1.homega_p, " MeV"});
    } else if (name == "phidot") {
        rt::write(out, "(a,f7.2,a)", {" hbar*phidot =", t.phidot, " MeV"});
    } else if (name == "alpha3") {
        rt::write(out, "(a,f5.2,a,f5.2)", {"  phidot/omega_n =", t.alpha3n, "   phidot/omega_p =", t.alpha3p});
    } else if (name == "transk") {
        rt::write(out, "(a,f6.3,a)", {" k_trans =", t.transk, " 1/fm"});
    } else if (name == "c") {
        rt::write(out, "(a,f5.3,a,f5.3)", {" k_trans/kappa_n =", t.cn, "   k_trans/kappa_p =", t.cp});
    } else if (name == "bb") {
        rt::write(out, "(a,f6.3,a,f6.3)", {" B_n = ", t.bbn, ",  B_p = ", t.bbp});
    } else if (name == "dd") {
        rt::write(out, "(a,f6.3,a,f6.3)", {" D_n = ", t.ddn, ",  D_p = ", t.ddp});
    } else if (name == "ak") {
        rt::write(out, "(a,f11.8,a,f11.8)", {" k_n =", t.akn, ",  k_p =", t.akp});
    } else if (name == "qopt") {
        rt::write(out, "(a,f6.3,a,f6.3,a)", {" Q_opt^ns =", t.qoptns, " MeV, Q_opt^ps =", t.qoptps, " MeV"});
    } else if (name == "qs") {
        rt::write(out, "(a,4f6.2)", {" Qs_ns, Qs_np, Qs_ps, Qs_pp=", t.qs[0], t.qs[1], t.qs[2], t.qs[3]});
    } else if (name == "ej") {
        const auto& e = rec.ej;
        rt::write(out, "(a,4f6.2)", {" J_ns,J_np,J_ps,J_pp=", e.ejns, e.ejnp, e.ejps, e.ejpp});
    } else if (name == "c0") {
        rt::write(out, "(a,f7.2,a,f7.2)", {" exp(L_n) =", t.c0n, " exp(L_p) =", t.c0p});
    } else if (name == "f0") {
        const auto& f = rec.f0;
        rt::write(out, "(a,4f8.4)", {" F0_ns,F0_np,F0_ps,F0_pp =", f.f0_ns, f.f0_np, f.f0_ps, f.f0_pp});
        // F0_in is printed only for the low inelastic option.
        if (rec.inel.inel == reaction::inel_low) rt::write(out, "(a,2f7.2)", {" F0_in^a, F0_in^A =", f.f0_ina, f.f0_inaa});
    }
}

// The name without its trailing blanks.
std::string_view trimmed(const rt::FText<7>& name)
{
    std::string_view s = name.view();
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

} // namespace

void scattering_quantities()
{
    TrajectoryVars& t = trajectory_vars();
    // distance_change must come first: it sets t.forc and gives the status for deflection;
    // populations must run before printouts reads rec.pop.
    const int status = distance_change(t, rec.leg.al, rec.leg.r);
    transfer_coefficients(t);
    deflection(t, status);
    populations(t);
}

void printouts()
{
    const auto& leg = rec.leg;
    // iout is both the switch and the number of printout names taken from the list.
    if (leg.iout == 0) return;
    const TrajectoryVars& t = trajectory_vars();
    rt::write(terminal, "(/a,2(f7.2,a))", {" Calculating for l = ", leg.al, "( r = ", leg.r, " fm)"});
    const auto& p = rec.pop;
    if (p.dtann > population_alert || p.dtaann > population_alert)
        rt::write(unit_main, "(a/a,4f6.3)",
                  {" Warning: Maximum change in neutron single particle",
                   "    populations in projectile  and target = ", p.dtann, p.dtaann});
    if (p.dtanp > population_alert || p.dtaanp > population_alert)
        rt::write(unit_main, "(a/a,4f6.3)",
                  {" Warning: Maximum change in proton single particle", "    populations in projectile and target = ",
                   p.dtanp, p.dtaanp});
    const auto& names = run_vars().outgen;
    // Capped at the size of outgen, so an iout larger than the list only prints every name once.
    const int n = std::min<int>(leg.iout, static_cast<int>(names.size()));
    for (int i = 0; i < n; ++i) printout(trimmed(names[i]), t);
}

} // namespace program
