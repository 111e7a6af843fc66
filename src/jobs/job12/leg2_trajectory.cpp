// Job type 2: the partitions of one trajectory.
#include <algorithm>
#include <cmath>
#include <vector>

#include "jobs/common/exit_channel.hpp"
#include "jobs/common/scatangleavx.hpp"
#include "jobs/job12/leg2.hpp"
#include "jobs/job12/leg2_detail.hpp"
#include "model/units.hpp"
#include "physics/constants.hpp"
#include "physics/kinematics.hpp"
#include "reaction/nzdistri.hpp"
#include "runtime/clock.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using leg2_detail::first_followed;
using leg2_detail::in_energy_ranges;
using leg2_detail::last_followed;
using model::rec;
using model::unit_main;
using model::unit_terminal;

using physics::phys::fwhm_per_sigma;

// Single-particle populations that changed by more than this are warned of.
constexpr double depopulation_limit = 0.5;

// Q-value per net transferred nucleon of a partition: the pick-up Q for a
// gain, minus the stripping Q for a loss [MeV].
double q_neutron(int dn) { return dn > 0 ? rec.q.qnp : -rec.q.qns; }
double q_proton(int dz) { return dz > 0 ? rec.q.qpp : -rec.q.qps; }

// The FWHM of a variance; a negative one is warned of and gives 0.
double fwhm(double variance, const char* warning)
{
    if (variance < 0.0) {
        rt::write_free(unit_terminal, {warning, variance});
        return 0.0;
    }
    return fwhm_per_sigma * std::sqrt(variance);
}

// Step 1: the probability of every partition of the trajectory; false when
// nzdistri_s fails.
bool partition_probabilities(Leg2State& s)
{
    auto& t = rec.tot;
    int status = 0; // no printing
    const double t0 = rt::profile_cpu_seconds();
    const model::TransferRanges r = reaction::nzdistri_s(t.irangen, t.irangep, status);
    ++s.profile.distributions;
    s.profile.distribution_seconds += rt::profile_cpu_seconds() - t0;
    if (status == reaction::nzdistri_fatal) return false;
    s.inmin = r.nmin, s.inmax = r.nmax, s.izmin = r.zmin, s.izmax = r.zmax;
    const auto& nz = rec.nzdis;
    s.ppnz.fill(0.0);
    for (int dn = s.inmin; dn <= s.inmax; ++dn)
        for (int dz = s.izmin; dz <= s.izmax; ++dz) {
            const int n = slot_n(dn), m = slot_m(dz);
            s.ppnz(n, m) = nz.P0n(n) * nz.P0z(m);
            // The elastic events belong to no partition (signed: the
            // rounding of the two distributions may leave it below 0).
            if (dn == 0 && dz == 0) s.ppnz(n, m) -= rec.ex.pel;
        }
    return true;
}

// Step 2 into the shared records (read by job type 4's routines as well).
void store_no_transfer_moments(const NoTransferMoments& t)
{
    rec.nztdis.eav00 = t.eav00;
    rec.nztdis.wid200 = t.wid200;
    rec.inel.eava00 = t.eava00;
    rec.inel.eavaa00 = t.eavaa00;
    rec.inel.wid2a00 = t.wid2a00;
    rec.inel.wid2aa00 = t.wid2aa00;
}

// The energy and angular-momentum changes of the exit channel of partition
// (dN, dZ): the Q-values of the net transfers less the partition's mean
// excitation energy, the angular momentum taken up by both fragments.  For
// (0, 0) the means of its events without the elastic ones: the mean total
// kinetic-energy loss and the mean angular momentum taken up.
struct ExitChange {
    double de {0.0}; // [MeV], negative for a loss
    double dl {0.0}; // [hbar]
};
ExitChange exit_change(const Leg2State& s, int dn, int dz)
{
    const auto& nz = rec.nzdis;
    const auto& in = rec.inel;
    if (dn == 0 && dz == 0)
        return {-s.moments.eav00, -s.moments.avm00};
    const int n = slot_n(dn), m = slot_m(dz);
    return {dn * q_neutron(dn) + dz * q_proton(dz) - (nz.eavdist(n, m) + in.eavina + in.eavinaa),
            -(nz.avmtdist(n, m) + in.avmina + in.avminaa)};
}

// The mean angle of followed partition (dN, dZ) from the orbit with its
// delayed losses, its laboratory angle, and its cross sections per
// steradian turned to that angle.  Without an exit channel or an angle the
// partition keeps its cross sections and its last angles.
void followed_angle(Leg2State& s, int dn, int dz)
{
    const auto& leg = rec.leg;
    const double acc = rec.vdr.accur;
    const int n = slot_n(dn), m = slot_m(dz);
    const ExitChange c = exit_change(s, dn, dz);
    const double da = dn + dz;
    double ph = 0.0, dph = 0.0, rturn_exit = 0.0;
    bool found = false;
    if (exit_channel_open(c.de, da, dz)) {
        double w0 = rec.scatang.w0; // the routine moves its copy
        int status = 0;
        const double t0 = rt::profile_cpu_seconds();
        scatangleavx_s(leg.al, ph, dph, rturn_exit, c.de, c.dl, da, dz, w0, rec.scatang.delw, status);
        ++s.profile.orbits;
        s.profile.orbit_seconds += rt::profile_cpu_seconds() - t0;
        found = status == scatangleavx_ok && angle_usable(ph, dph);
    }
    if (!found) {
        rt::write(unit_main, "(a,i2,a,i2,a)", {" Mean scattering angle for i = ", dn, "j = ", dz, " could not be found"});
        return;
    }
    const double thetav = rec.constant.pi - ph;
    s.thetaver(n, m) = thetav;
    s.dsig(n, m) *= physics::cm_conversion(leg.thetael, leg.dthetadrho, thetav, dph, acc);
    const double tau = physics::velocity_ratio(rec.ecm.ecm, c.de, rec.za.aa, rec.za.aaa, da);
    const physics::LabConversion lab = physics::lab_conversion(thetav, tau, acc);
    s.thetavlab(n, m) = lab.theta_lab;
    s.dsiglab(n, m) = lab.jacobian * s.dsig(n, m);
}

// Step 5: the lines of the trajectory as a whole.
void trajectory_lines(Leg2State& s)
{
    const auto& leg = rec.leg;
    const auto& pop = rec.pop;
    model::write_main_and_terminal("(/a,f7.2,a,f6.2,a)", {"    Results for l= ", leg.al, " hbar (r = ", leg.r, " fm)"});
    if (pop.dtann > depopulation_limit || pop.dtaann > depopulation_limit)
        rt::write(unit_main, "(a/a,4f6.3)", {" Warning: Maximum change in neutron single particle ",
                                              "      populations for projectile and target = ", pop.dtann, pop.dtaann});
    if (pop.dtanp > depopulation_limit || pop.dtaanp > depopulation_limit)
        rt::write(unit_main, "(a/a,4f6.3)", {" Warning: Maximum change in proton single particle ",
                                              "      populations for projectile and target = ", pop.dtanp, pop.dtaanp});
    s.tabpr(1) = leg.r;
    s.tabpr(2) = leg.al;
    if (leg.ilab != 1) model::write_main_and_terminal("(a,f7.2,a)", {" Elastic scattering angle = ", leg.thetaeldg, " degrees"});
    if (leg.ilab != 0)
        model::write_main_and_terminal("(a,f7.2,a)",
                                       {" Laboratory elastic scattering angle = ", leg.thetaellabdg, " degrees"});
    model::write_main_and_terminal("(a,d9.2)", {" Elastic probability = ", (1.0 - leg.ppcapt) * rec.ex.pel});
    if (leg.ppcapt > rec.vdr.accur) model::write_main_and_terminal("(a,d9.2)", {" Capture probability = ", leg.ppcapt});
    for (int k = 1; k <= s.leg2out; ++k) {
        if (s.outleg2(k) == "sigdrut")
            model::write_main_and_terminal("(a,d9.2)", {" Elastic cross section/Rutherford =", leg.sigdrut});
        if (s.outleg2(k) == "ww")
            model::write_main_and_terminal("(a,f6.2,a,d9.2,a,d10.3)", {" W(", leg.r, ") = ", leg.ww, "  MeV"});
    }
}

// What a printout name shows of a partition: its value, the texts before it
// on the terminal and on the main output (a second line when `next` is
// given), and the unit after it; no line without text.
struct Shown {
    double value {0.0};
    const char* text6 {nullptr};
    const char* text98 {nullptr};
    const char* next6 {nullptr};
    const char* next98 {nullptr};
    const char* unit {" MeV"};
};

Shown shown(const Leg2State& s, const QuantityName& name, int dn, int dz)
{
    const auto& nz = rec.nzdis;
    const auto& in = rec.inel;
    const auto& leg = rec.leg;
    const auto& t = s.moments;
    const int n = slot_n(dn), m = slot_m(dz);
    const bool origin = dn == 0 && dz == 0;
    const auto same = [](double v, const char* text, const char* unit = " MeV") {
        return Shown {v, text, text, nullptr, nullptr, unit};
    };
    if (name == "eava")
        return origin ? same(t.eava00, " Mean excitation of projectile excluding elastic =")
                      : same(0.5 * nz.eavdist(n, m) + in.eavina, " Mean excitation energy of ejectile = ");
    if (name == "eavaa")
        return origin ? same(t.eavaa00, " Mean excitation of target excluding elastic = ")
                      : same(0.5 * nz.eavdist(n, m) + in.eavinaa, " Mean excitation energy of recoil =");
    if (name == "tav")
        return origin ? same(t.eav00, " Mean total kinetic energy loss excluding elastic =")
                      : same(nz.eavdist(n, m) + in.eavina + in.eavinaa - dn * q_neutron(dn) - dz * q_proton(dz),
                             " Mean total kinetic energy loss = ");
    if (name == "width")
        return origin ? same(t.width00, " Energy fluctuation (FWHM) excluding elastic = ")
                      : Shown {fwhm_per_sigma * s.widdist(n, m), " Fluctuation in excitation energy(FWHM) = ",
                               " Fluctuation in excitation energy (FWHM) = "};
    // A negative variance of one fragment left by rounding counts as 0.
    if (name == "widtha")
        return origin ? Shown {t.widtha00, " Excitation energy fluctuation (FWHM) of projectile",
                               " Excitation energy fluctuation (FWHM) of projectile",
                               "            excluding elastic = ", "            excluding elastic = "}
                      : same(fwhm_per_sigma * std::sqrt(std::max(0.0, nz.wid2eadist(n, m) + in.wid2ina)),
                             " Fluctuation in excitation energy(FWHM) of ejectile = ");
    if (name == "widthaa")
        return origin ? Shown {t.widthaa00, " Excitation energy fluctuation (FWHM) of target",
                               " Excitation energy fluctuation (FWHM) of target",
                               "              excluding elastic = ", "             excluding elastic = "}
                      : Shown {fwhm_per_sigma * std::sqrt(std::max(0.0, nz.wid2eadist(n, m) + in.wid2inaa)),
                               " Fluctuation in excitation energy(FWHM) of recoil = ",
                               " Fluctuation in excitation energy (FWHM) of recoil = "};
    if (name == "avma")
        return origin ? same(t.avma00, " Mean angular momentum of projectile excluding elastic = ", " hbar")
                      : same(nz.avmadist(n, m) + in.avmina, " Mean angular momentum of ejectile = ", " hbar");
    if (name == "avmaa")
        return origin ? same(t.avmaa00, " Mean angular momentum of target excluding elastic = ", " hbar")
                      : same(nz.avmtdist(n, m) - nz.avmadist(n, m) + in.avminaa,
                             " Mean angular momentum of recoil = ", " hbar");
    if (name == "avm")
        return origin ? same(t.avm00, " Mean total angular momentum  excluding elastic = ", " hbar")
                      : same(nz.avmtdist(n, m) + leg.avmin, " Mean total angular momentum = ", " hbar");
    if (name == "ww") return same(leg.ww, " Absorptive potential = ");
    return Shown {leg.sigdrut}; // sigdrut: its line came with the trajectory's
}

void write_shown(const Shown& q)
{
    if (!q.text6) return;
    if (q.next6) {
        rt::write(unit_terminal, "(a/a,f6.2,a)", {q.text6, q.next6, q.value, q.unit});
        rt::write(unit_main, "(a/a,f6.2,a)", {q.text98, q.next98, q.value, q.unit});
    } else {
        rt::write(unit_terminal, "(a,f6.2,a)", {q.text6, q.value, q.unit});
        rt::write(unit_main, "(a,f6.2,a)", {q.text98, q.value, q.unit});
    }
}

// The header (first trajectory of the energy) and the row of the table of
// followed partition l.
void table_row(const Leg2State& s, int l)
{
    const int unit = model::unit_partition_table(l);
    if (rec.leg.istep == 1) {
        std::vector<rt::Item> header {"   r     l    thetav "};
        for (int k = 1; k <= s.leg2out; ++k) header.emplace_back(s.outleg2(k));
        rt::write(unit, "(a,10(2x,a7))", header);
    }
    std::vector<rt::Item> row;
    for (int c = 1; c <= s.leg2out + 3; ++c) row.emplace_back(s.tabpr(c));
    rt::write(unit, "(f6.2,f6.1,f7.1,f10.4,9(f9.2))", row);
}

// Step 6: the lines and table rows of the followed partitions.
void followed_lines(Leg2State& s)
{
    const auto& leg = rec.leg;
    const auto& in = rec.inel;
    const double deg = 180.0 / rec.constant.pi;
    for (int dn = s.inmin; dn <= s.inmax; ++dn)
        for (int dz = s.izmin; dz <= s.izmax; ++dz) {
            const int n = slot_n(dn), m = slot_m(dz);
            s.widdist(n, m) = std::sqrt(std::max(0.0, rec.nzdis.wid2edist(n, m) + in.wid2ina + in.wid2inaa));
            const int lpr = last_followed(s, dn, dz);
            if (lpr == 0) continue;
            if (leg.ilab != 1) {
                s.tabpr(3) = deg * s.thetaver(n, m);
                s.tabpr(4) = std::fabs(s.dsig(n, m));
                rt::write_to({unit_terminal, unit_main}, "(a,f6.2,a,2i3,a,f8.3,a)",
                             {" thetav = ", s.tabpr(3), ",  dsig(", dn, dz, ")= ", s.dsig(n, m), " mb/sterad"});
                if (dn == 0 && dz == 0)
                    rt::write_to({unit_terminal, unit_main}, "(a,f6.2,a,f8.3,a)",
                                 {" theta = ", leg.thetaeldg, " Elastic cross section =", leg.dsigcl * rec.ex.pel,
                                  " mb/sterad"});
            }
            if (leg.ilab != 0) {
                s.tabpr(3) = deg * s.thetavlab(n, m);
                s.tabpr(4) = std::fabs(s.dsiglab(n, m));
                rt::write_to({unit_terminal, unit_main}, "(a,f6.2,a,2i3,a,f8.3,a)",
                             {" thetlab = ", s.tabpr(3), " dsiglab(", dn, dz, ")= ", s.dsiglab(n, m), " mb/st"});
            }
            for (int k = 2; k <= s.leg2out; ++k) {
                const Shown q = shown(s, s.outleg2(k), dn, dz);
                write_shown(q);
                s.tabpr(k + 3) = q.value;
            }
            if (s.ntab == 1) table_row(s, lpr);
        }
}

// Step 8: the partition sums of the energy.
void add_to_sums(Leg2State& s, double factor)
{
    const auto& leg = rec.leg;
    const double w = factor * leg.ppscat;
    for (int dn = s.inmin; dn <= s.inmax; ++dn)
        for (int dz = s.izmin; dz <= s.izmax; ++dz) {
            const int n = slot_n(dn), m = slot_m(dz);
            s.sig(n, m) += w * s.ppnz(n, m);
            s.rav(n, m) += w * leg.r * s.ppnz(n, m);
        }
}

} // namespace

NoTransferMoments no_transfer_moments(double acc)
{
    const auto& nz = rec.nzdis;
    const auto& in = rec.inel;
    const auto& ex = rec.ex;
    const int a = rec.tot.irangen, b = rec.tot.irangep;
    const double acc2 = acc * acc;
    NoTransferMoments t;
    t.pfac = nz.P0n(a) * nz.P0z(b);

    // Both fragments: the (0, 0) events less the elastic ones.
    if (const double p = t.pfac - ex.pel; p >= acc2) {
        t.fact = t.pfac / p;
        const double w = nz.eavdist(a, b) + in.eavina + in.eavinaa;
        t.eav00 = t.fact * w;
        t.wid200 = t.fact * (nz.wid2edist(a, b) + in.wid2ina + in.wid2inaa + w * w) - t.eav00 * t.eav00;
        t.width00 = fwhm(t.wid200, " Warning: wid200 = ");
        t.avm00 = t.fact * (nz.avmtdist(a, b) + rec.leg.avmin);
    }
    // The ejectile: less its events without transfer and excitation.
    if (const double p = t.pfac - ex.p0tr * in.p0ina; p >= acc2) {
        t.facta = t.pfac / p;
        const double wa = 0.5 * nz.eavdist(a, b) + in.eavina;
        t.eava00 = t.facta * wa;
        t.wid2a00 = t.facta * (nz.wid2eadist(a, b) + in.wid2ina + wa * wa) - t.eava00 * t.eava00;
        t.widtha00 = fwhm(t.wid2a00, " Warning: wid2a00 = ");
        t.avma00 = t.facta * (nz.avmadist(a, b) + in.avmina);
    }
    // The recoil likewise, with a tenth of the threshold.
    if (const double p = t.pfac - ex.p0tr * in.p0inaa; p >= acc2 / 10.0) {
        t.factaa = t.pfac / p;
        const double waa = 0.5 * nz.eavdist(a, b) + in.eavinaa;
        t.eavaa00 = t.factaa * waa;
        t.wid2aa00 = t.factaa * (nz.wid2eadist(a, b) + in.wid2inaa + waa * waa) - t.eavaa00 * t.eavaa00;
        t.widthaa00 = fwhm(t.wid2aa00, " Warning: wid2aa00 = ");
        t.avmaa00 = t.factaa * (nz.avmtdist(a, b) - nz.avmadist(a, b) + in.avminaa);
    }
    return t;
}

void partition_angles(Leg2State& s)
{
    const auto& leg = rec.leg;
    s.dsig.fill(0.0);
    s.dsiglab.fill(0.0);
    for (int dn = s.inmin; dn <= s.inmax; ++dn)
        for (int dz = s.izmin; dz <= s.izmax; ++dz) {
            const int n = slot_n(dn), m = slot_m(dz);
            s.dsig(n, m) = s.ppnz(n, m) * leg.dsigcl;
            s.dsiglab(n, m) = s.ppnz(n, m) * leg.dsigcllab;
        }
    for (int dn = s.inmin; dn <= s.inmax; ++dn)
        for (int dz = s.izmin; dz <= s.izmax; ++dz)
            if (in_energy_ranges(dn, dz) && first_followed(s, dn, dz) != 0) followed_angle(s, dn, dz);
}

bool leg2_detail::trajectory_quantities(Leg2State& s)
{
    if (!partition_probabilities(s)) return false;
    if (s.leg2out > 0) {
        s.moments = no_transfer_moments(rec.vdr.accur);
        store_no_transfer_moments(s.moments);
        partition_angles(s);
        trajectory_lines(s);
        followed_lines(s);
    }
    return true;
}

void leg2_detail::add_trajectory(Leg2State& s, double factor)
{
    ++s.profile.trajectories;
    add_to_sums(s, factor);
}

void leg2_detail::coulomb_line()
{
    if (std::fabs(1.0 - rec.ex.p0tr) < rec.vdr.accur) rt::write_free(unit_terminal, {" Only pure Coulomb excitation"});
}

} // namespace jobs
