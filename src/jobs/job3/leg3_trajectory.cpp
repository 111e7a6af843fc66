// The distributions of one trajectory of job type 3 on the grid of 100
// energies, their checks and the trajectory's printout.
//
// Kinetic-energy branch (options 1 and 4): the density of the total
// kinetic-energy loss; per loss bin, as the flags ask, the mean drifts in N
// and Z and the mean angular-momentum loss (each checked for a physical
// exit channel, the range cut where it is not), and the mean scattering
// angle of the products with the losses of the bin switched on along the
// outgoing branch of the orbit, with the double-differential cross section
// in the c.m. and laboratory systems.
//
// Excitation-energy branch (options 2 and 3): the density of the excitation
// energy of one fragment and, beside it, the approximate law that replaces
// the transfer part by a gamma distribution of the same mean and variance.
#include <algorithm>
#include <cmath>

#include "jobs/distributions/bin_angles.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/distributions/edistloss.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "numlib/clock.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;
using model::unit_main;
using model::unit_terminal;

// Below this 1 - p0tr the no-transfer events are all there is: the
// approximate law has no transfer part.
constexpr double no_transfer_limit = 1e-5;

// The angular momentum [hbar] a bin's mean loss must leave to the orbit.
constexpr double min_l_left = 0.1;

// True when the fragments of a mean drift dn, dz (nucleons gained by the
// projectile-like fragment) all keep at least one nucleon of each kind
// counted.
bool fragments_exist(double dn, double dz)
{
    const auto& za = rec.za;
    const double numbers[] = {za.aa + dn + dz, za.aaa - dn - dz, za.aa - za.za + dn,
                              za.za + dz,      za.zaa - dz,      za.aaa - za.zaa - dn};
    return std::all_of(std::begin(numbers), std::end(numbers), [](double n) { return n >= 1.0; });
}

void warn_for_r(const char* fmt, const char* text) { rt::write(unit_terminal, fmt, {text, rec.leg.r}); }

// Step 6: the mean drifts per bin, and the cut where a fragment would vanish.
void drifts(Leg3State& s, double delta, double acc)
{
    rt::write_free(unit_terminal, {"   now finding average drift in N and Z for each energy"});
    int st = 0;
    driftnztdis_s(delta, s.deleloss, acc, s.imm, s.mmmax, s.mmmin, s.eloss, s.driftndis, s.driftzdis, st);
    if (st == dist_warned) warn_for_r("(a,f10.7)", "     for r = ");
    leg3_scan_bins(
        s,
        [&s](int m) {
            s.driftndis(m) /= s.ppe(m);
            s.driftzdis(m) /= s.ppe(m);
            return !fragments_exist(s.driftndis(m), s.driftzdis(m));
        },
        " Warning: too large drifts for eloss = ");
}

// Step 7: the mean angular-momentum loss per bin, and the cut where it
// leaves less than 0.1 hbar or its error is too large for the bin.
void angular_momentum(Leg3State& s, double delta, double acc)
{
    rt::write_free(unit_terminal, {"   now finding average angular momentum for each energy"});
    int st = 0;
    mavtdist_s(delta, s.deleloss, acc, s.imm, s.mmmax, s.mmmin, s.eloss, s.avmtdis, s.abserr, st);
    if (st == dist_warned) warn_for_r("(a,f10.7)", "     for r = ");
    const double l = rec.leg.al;
    leg3_scan_bins(
        s,
        [&s, l](int m) {
            s.avmtdis(m) /= s.ppe(m);
            return l - s.avmtdis(m) < min_l_left || s.ppe(m) < s.abserr / l;
        },
        " Warning: too large error in avm for eloss = ");
}

} // namespace

// Step 8: per bin, the angle of the orbit with the bin's losses switched on
// after the turning point and the double-differential cross sections.  A
// bin without an exit channel (its loss at or above the energy, a fragment
// without nucleons) or without a usable angle gets angle and cross sections
// 0.  False when the angle fails fatally.
bool leg3_angles(Leg3State& s, double acc)
{
    const int i = rec.leg.istep;
    for (int m = 1; m <= leg3_bins; ++m) {
        s.thetav(m, i) = 0.0;
        s.thetavlab(m, i) = 0.0;
    }
    // Every bin's orbit has the trajectory's l: one entrance part for all.
    OrbitEntrance entrance(rec.leg.al);
    const auto bin = [&s](int m) {
        const double da = s.driftndis(m) + s.driftzdis(m);
        return LossBin {{-s.eloss(m), -s.avmtdis(m), da, s.driftzdis(m)}, s.ppe(m)};
    };
    const auto store = [&s, i](int m, const BinAngle& a) {
        s.thetav(m, i) = a.theta;
        s.dsig(m) = a.dsig;
        s.thetavlab(m, i) = a.theta_lab;
        s.dsiglab(m) = a.dsig_lab;
    };
    return bin_angles(entrance, {s.mmmin, s.mmmax}, FailedAngle::ends_the_job, acc, s.angle_calls, bin, store);
}

namespace {

// The kinetic-energy branch.  False on a fatal failure.
bool kinetic_branch(Leg3State& s)
{
    const auto& leg = rec.leg;
    const double acc = rec.vdr.accur;
    s.deleloss = leg3_kinetic_step;
    if (leg.ppscat < acc / 10.0) return true; // captured: no grid points
    s.ecut = 5.0 * s.tres;
    const double delta = s.tres / fwhm_per_sigma; // sigma of the resolution [MeV]

    int st = 0;
    tdistri_s(delta, s.deleloss, acc, s.imm, s.mmmax, s.mmmin, s.eloss, s.ppe, st);
    if (st == dist_warned) warn_for_r("(a,f10.7)", "    for r = ");
    const int i = leg.istep;
    for (int m = 1; m <= leg3_bins; ++m) s.pscat(m, i) = 0.0;
    for (int m = s.mmmin; m <= s.mmmax; ++m) s.pscat(m, i) = s.ppe(m) * leg.ppscat;

    if (s.driftout || s.scatout) drifts(s, delta, acc);
    if (s.mavtout || s.scatout) angular_momentum(s, delta, acc);
    if (s.scatout) return leg3_angles(s, acc);
    return true;
}

// The excitation-energy branch.  The range of the trajectory holds both
// densities, so that neither loses a bin in the totals.
void excitation_branch(Leg3State& s)
{
    const auto& leg = rec.leg;
    const double acc = rec.vdr.accur;
    const Fragment fragment = s.option == leg3_projectile_excitation ? Fragment::ejectile : Fragment::recoil;
    // One step for the run: the grid is shared by every trajectory of an
    // energy, and with a tenth of the resolution its centre stays well
    // inside the grid at any accuracy.
    s.deleloss = s.tres / 10.0;
    if (leg.ppcapt > 1.0 - 5.0 * acc) return; // captured: no grid points
    const double delta = s.tres / fwhm_per_sigma; // sigma of the resolution [MeV]

    int st = 0;
    edista_s(fragment, delta, s.deleloss, acc, s.imm, s.mmmax, s.mmmin, s.eloss, s.ppe, st);
    if (st >= dist_warned) rt::write_free(unit_terminal, {"     for r = ", leg.r});

    const double p0tr = rec.ex.p0tr;
    const double p0ap = p0tr;
    double eavap = 0.0, wid2ap = 0.0;
    if (1.0 - p0tr > no_transfer_limit) {
        eavap = 0.5 * rec.eav.eavtr / (1.0 - p0tr);
        wid2ap = rec.wid.wid2etr / 3.0 / (1.0 - p0tr) - p0tr * eavap * eavap;
    }
    int amin = 1, amax = 0;
    st = 0;
    edistapp_s(fragment, delta, eavap, wid2ap, p0ap, s.deleloss, acc, s.imm, amax, amin, s.eloss, s.ppapp, st);
    if (st >= dist_warned) rt::write_free(unit_terminal, {"     for r = ", leg.r});
    const BinRange both = range_union({s.mmmin, s.mmmax}, {amin, amax});
    s.mmmin = both.first;
    s.mmmax = both.last;

    for (int m = s.mmmin; m <= s.mmmax; ++m)
        rt::write(unit_terminal, "(a,f8.3,2(a,f7.5))",
                  {" eloss = ", s.eloss(m), " ppe = ", s.ppe(m), " ppapp = ", s.ppapp(m)});
}

// The heading of the printout on the main output, at the first trajectory
// of an energy.
void printout_heading(const Leg3State& s)
{
    switch (s.option) {
    case leg3_projectile_excitation:
        rt::write(unit_main, "(a/a/a,f7.3,a/a)",
                  {" Distribution in projectile excitation energy", "  integrated over mass and charge drift",
                   "  with energy  resolution (FWHM) =", s.tres, " MeV",
                   "  E_loss              Prob             Prob_app"});
        return;
    case leg3_target_excitation:
        rt::write(unit_main, "(a/a/a,f7.3,a/a)",
                  {" Distribution in target excitation energy", "  integrated over mass and charge drift",
                   "  with energy  resolution (FWHM) =", s.tres, " MeV",
                   "  E_loss             Prob               Prob_app"});
        return;
    default: break;
    }
    switch (rec.leg.ilab) {
    case 0:
        rt::write(unit_main, "(a/a/a,f7.3,a)",
                  {" Distribution in total kinetic energy loss in center of mass",
                   "  integrated over mass and charge drift", "  with energy  resolution (FWHM) =", s.tres, " MeV"});
        rt::write(unit_main, "(a,a)", {"  T_loss  Probability  <del_N>   <del_Z>     <L>    theta  ", "   dsig/dO/dT"});
        return;
    case 1:
        rt::write(unit_main, "(a/a/a,f7.3,a)",
                  {" Distribution in total kinetic energy loss in lab", "  integrated over mass and charge drift",
                   "  with energy  resolution (FWHM) =", s.tres, " MeV"});
        rt::write(unit_main, "(a,a)", {"  T_loss  Probability  <del_N>   <del_Z>     <L>    thet_lab", " dsig_lab/dO/dT"});
        return;
    default: return; // both systems: no heading
    }
}

// The printout of the trajectory.
void printout(const Leg3State& s)
{
    const auto& leg = rec.leg;
    model::write_main_and_terminal("(/a,f7.2,a,f5.2,a)", {"   Results for l = ", leg.al, " (r = ", leg.r, " fm)"});
    elastic_printout();
    if (leg.istep == 1) printout_heading(s);

    const bool excitation = excitation_option(s);
    const bool lab = leg.ilab != 0;
    const double degrees = 180.0 / rec.constant.pi;
    for (int m = s.mmmin; m <= s.mmmax; ++m) {
        if (excitation) {
            rt::write(unit_main, "(f16.2,2(f16.5))", {s.eloss(m), s.ppe(m), s.ppapp(m)});
            continue;
        }
        const double theta = degrees * (lab ? s.thetavlab(m, leg.istep) : s.thetav(m, leg.istep));
        rt::write(unit_main, "(a,f5.1,a,f6.4,4(a,f6.2),a,e10.3)",
                  {" P(", s.eloss(m), ") = ", s.ppe(m), "/Mev  <del_N> = ", s.driftndis(m), " <del_Z> = ",
                   s.driftzdis(m), " <M>= ", s.avmtdis(m), " thet= ", theta, " dsig= ",
                   lab ? s.dsiglab(m) : s.dsig(m)});
    }
}

} // namespace

void elastic_printout()
{
    const auto& leg = rec.leg;
    if (leg.ilab == 1)
        model::write_main_and_terminal("(a,f7.2,a)",
                                       {" Elastic laboratory scattering angle = ", leg.thetaellabdg, " degrees"});
    else
        model::write_main_and_terminal("(a,f7.2,a)", {" Elastic scattering angle = ", leg.thetaeldg, " degrees"});
    model::write_main_and_terminal("(a,d11.4)", {" Elastic cross section/Rutherford = ", leg.sigdrut});
    model::write_main_and_terminal("(a,d11.4)", {" Capture probability = ", leg.ppcapt});
}

bool leg3_cut_range(Leg3State& s, int m)
{
    const double tav = rec.leg.tav;
    if (s.eloss(m) < tav) {
        s.mmmin = m + 1;
        return false;
    }
    if (s.eloss(m) > tav) {
        s.mmmax = m - 1;
        return true;
    }
    return false;
}

bool leg3_distributions(Leg3State& s)
{
    rt::write(unit_terminal, "(/a,f7.4)", {"  Calculating distribution in energy for r = ", rec.leg.r});
    const double t0 = nag::x05baf();

    // What a trajectory does not compute reads 0: its range starts empty and
    // the means of flags that are off stay 0.
    s.mmmin = 1;
    s.mmmax = 0;
    for (BinArray* a : {&s.ppe, &s.ppapp, &s.driftndis, &s.driftzdis, &s.avmtdis, &s.dsig, &s.dsiglab})
        a->fill(0.0);

    if (excitation_option(s))
        excitation_branch(s);
    else if (!kinetic_branch(s))
        return false;

    if (s.mmmin <= s.mmmax) {
        s.mmaxmax = std::max(s.mmaxmax, s.mmmax);
        s.mminmin = std::min(s.mminmin, s.mmmin);
    }
    rt::write(unit_terminal, "(a,f7.2,a)", {" CPU time for energy distribution = ", nag::x05baf() - t0, " sec"});
    if (s.leg3out != 0) printout(s);
    return true;
}

} // namespace jobs
