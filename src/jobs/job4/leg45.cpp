// Sub-job 5 of job type 4: cross sections on a grid of the total kinetic
// energy by the mass and the charge of the ejectile.
#include "jobs/job4/leg45.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/common/resolution.hpp"
#include "jobs/common/trajweight.hpp"
#include "jobs/common/plot_matrix.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/partition_array.hpp"
#include "jobs/job4/subjob_end.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/constants.hpp"
#include "runtime/convert.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using dialogue::Reading;
using dialogue::Refusals;
using model::rec;

constexpr const char* owner = "leg45_s";
constexpr int terminal = model::unit_terminal;
constexpr int unit_mass = model::unit_plot_log; // FOR093.DAT
constexpr int unit_charge = model::unit_tke_charge;
using physics::phys::fwhm_per_sigma;
constexpr double min_resolution = 1.0; // smallest FWHM [MeV]
constexpr double strange = 1e30;       // a row's check sum must lie in (0, strange)
constexpr double log_floor = -10.0;    // log10 of a cross section that is not positive
constexpr double tke_step = 10.0;      // the ends of the TKE grid are multiples of this [MeV]

// ---- the dialogue ------------------------------------------------------------------

// The resolution, the dialogue of the run: at least 1 MeV, recorded as used,
// then asked again when wider than the widest taken.
DialogueOutcome resolution_question(Leg45State& s)
{
    const std::string comment = dialogue::comment60("    !energy resolution in MeV");
    for (Refusals refused;; refused.count()) {
        dialogue::prompt("(4(/a))", {" You must calculate the energy distributions", "  with a finite energy resolution (FWHM).",
                                     " Enter width in MeV", "  (if you enter a number <1 MeV, width is set equal to 1 MeV)"});
        double tres = s.tres;
        const Reading r = dialogue::read_values(s.icheck, {tres}, " you must provide a number", comment);
        if (r == Reading::unreadable) continue;
        if (r == Reading::given_up) return DialogueOutcome::given_up;
        tres = std::max(tres, min_resolution);
        dialogue::record_numbers("(f7.4,a)", {tres}, comment);
        if (resolution_refused(tres)) continue;
        s.tres = tres;
        s.dela = s.tres / fwhm_per_sigma;
        return DialogueOutcome::answered;
    }
}

// ---- rows -------------------------------------------------------------------------------

// The mass row of dA with the energy's origins (1..100 when it has one).
int mass_row(int da) { return da + rec.tot.irangen + rec.tot.irangep; }
bool is_mass_row(int na) { return na >= 1 && na <= n_mass_rows; }
int charge_row(int dz) { return dz + rec.tot.irangep; }

// The trajectory's range of dA.
int da_low() { return rec.leg4.nmin4 + rec.leg4.zmin4; }
int da_high() { return rec.leg4.nmax4 + rec.leg4.zmax4; }

void strange_row(const char* text, int d)
{
    rt::write(terminal, "(a,i3,a/a,f10.4)", {text, d, " in leg45_s", " for r = ", rec.leg.r});
}

bool sensible(double sum) { return sum > 0.0 && sum < strange; }

// Mean [MeV] and variance [MeV^2] of the total excitation energy of
// partition (dN, dZ) at slot (n, m), widened by the resolution.
struct Law {
    double mean {0.0};
    double variance {0.0};
};

Law excitation_law(const Leg45State& s, int dn, int dz, int n, int m)
{
    const double dela2 = s.dela * s.dela;
    if (dn == 0 && dz == 0) return {rec.nztdis.eav00, rec.nztdis.wid200 + dela2};
    const auto& in = rec.inel;
    return {rec.nzdis.eavdist(n, m) + in.eavina + in.eavinaa,
            dela2 + rec.nzdis.wid2edist(n, m) + in.wid2ina + in.wid2inaa};
}

// The no-transfer partition (0,0), whose excitation may be a line narrower
// than a TKE bin: the gamma law's mass in each bin instead of its density
// at the bin's energy.  Bin l spans TKE from T_l to T_(l+1), E* from
// E - T_(l+1) to E - T_l; the elastic bin i (the one holding TKE = E) spans
// E* from 0 to E - T_i, and its mass is the elastic-bin share; the bins
// below it go into the rows.  Rows and share together hold the partition's
// probability wherever the grid reaches: the share is never negative.
// False when a tail probability cannot be computed (message written).
bool add_no_transfer(Leg45State& s, const Law& law, int na, int m, double pp)
{
    const TkeGrid& g = s.grid;
    const double e = rec.ecm.ecm;
    // q(T): the probability that the excitation is at least E - T, that
    // the TKE is at most T.
    const auto q_at = [&](double tke, double& q) {
        int status = physics::gammalaw_ok;
        physics::prob_s(law.mean, law.variance, e - tke, q, status);
        if (status == physics::gammalaw_failed) rt::write_free(terminal, {" Error in leg45_s for isn,isz = ", 0, 0});
        return status != physics::gammalaw_failed;
    };
    // The first bin beyond the rows: the elastic bin, or beyond the grid.
    const int top = g.elastic_bin > 0 ? g.elastic_bin : n_tke + 1;
    double upper = 0.0; // q at the upper TKE end of the bin in hand
    if (!q_at(g.t(top), upper)) return false;
    if (g.elastic_bin > 0) s.probdel = (1.0 - upper) * pp;
    for (int l = top - 1; l >= 1; --l) {
        double q = 0.0;
        if (!q_at(g.t(l), q)) return false;
        const double row = pp * (upper - q) / g.delt;
        s.tdista(na, l) += row;
        s.tdistz(m, l) += row;
        upper = q;
    }
    return true;
}

// One accepted partition's gamma law on the TKE grid, into the rows; false
// when the law cannot be tabulated (message written).
bool add_partition(Leg45State& s, int dn, int dz, int n, int m, int na, double pp)
{
    const Law law = excitation_law(s, dn, dz, n, m);
    // The gamma law needs a mean and variance above the accuracy.
    const double accur = rec.vdr.accur;
    if (!(law.mean > accur && law.variance > accur)) return true;
    if (dn == 0 && dz == 0) return add_no_transfer(s, law, na, m, pp);
    const TkeGrid& g = s.grid;
    const double shift = partition_shift(dn, dz);
    std::array<double, physics::probdtab_points> gamd {};
    int status = physics::gammalaw_ok;
    physics::probdtab_s(law.mean, law.variance, s.tminl - shift - g.delt, g.delt, gamd, accur, status);
    if (status == physics::gammalaw_failed) {
        rt::write_free(terminal, {" Error in leg45_s for isn,isz = ", dn, dz});
        return false;
    }
    // gamd(k) lies at E* = tminl - S + (k - 1) delt, the excitation of bin
    // l = 101 - k.
    const auto at_bin = [&gamd](int l) { return gamd[static_cast<std::size_t>(n_tke - l)]; };
    for (int l = 1; l <= n_tke; ++l) {
        s.tdista(na, l) += pp * at_bin(l);
        s.tdistz(m, l) += pp * at_bin(l);
    }
    return true;
}

// log10 of a cross section, log_floor when it is not positive.
double log_sigma(double sig) { return sig > 0.0 ? std::log10(sig) : log_floor; }

void out(std::string_view fmt, rt::Items items) { rt::write_to({terminal, model::unit_main}, fmt, items); }

} // namespace

Leg45State& leg45_state() { return model::job_state<Leg45State>(); }

TkeGrid tke_grid(double e, double ebar, double tke_reached)
{
    TkeGrid g;
    g.tkemax = 10.0 * rt::checked_int((1.1 * e + 1.0) * 0.1, 0);
    // The pick-up of neutrons and protons, whose Q-values may be positive,
    // reaches above E: the grid takes in their flux.
    g.tkemax = std::max(g.tkemax, tke_step * std::ceil(tke_reached / tke_step));
    g.tkemin = 10.0 * rt::checked_int(0.065 * ebar, 0);
    g.delt = (g.tkemax - g.tkemin) / (n_tke - 1);
    if (!g.usable()) return g;
    for (int l = 1; l <= n_tke; ++l) {
        if (g.t(l + 1) > e) {
            g.elastic_bin = l;
            break;
        }
    }
    return g;
}

double tke_reached(double sigma, double acc)
{
    const auto& tot = rec.tot;
    double least_shift = 0.0; // (0,0)
    for (int dn = tot.inmin; dn <= tot.inmax; ++dn)
        for (int dz = tot.izmin; dz <= tot.izmax; ++dz) least_shift = std::min(least_shift, partition_shift(dn, dz));
    return rec.ecm.ecm - least_shift + sigma * std::sqrt(-2.0 * std::log(acc));
}

double partition_shift(int dn, int dz)
{
    const auto& q = rec.q;
    const double eqns = dn <= 0 ? q.qns : -q.qnp;
    const double eqps = dz <= 0 ? q.qps : -q.qpp;
    return dn * eqns + dz * eqps;
}

EnergyStart leg45_energy_start()
{
    Leg45State& s = leg45_state();
    s.i0amin = -2;
    s.i0amax = 2;
    s.sigdela = s.sigdelz = 0.0;
    rec.leg.sig_reac = 0.0;
    s.siga.fill(0.0);
    s.sigz.fill(0.0);
    s.sigtdista.fill(0.0);
    s.sigtdistz.fill(0.0);

    const double e = rec.ecm.ecm;
    s.grid = tke_grid(e, rec.capt.ebar_nominal, tke_reached(s.dela, rec.vdr.accur));
    if (!s.grid.usable()) {
        // Far below the barrier the TKE of the grid's top lies below its
        // bottom: no bin to fill.  The energy ends as one without classical
        // capture does in the other job types, and the run goes on.
        out("(a,f7.1,a,f7.1,a)", {" No TKE grid: tkemax =", s.grid.tkemax, " MeV is not above tkemin =", s.grid.tkemin,
                                  " MeV; this energy ends here"});
        return EnergyStart::nothing;
    }
    s.tminl = e - s.grid.tkemax;
    s.tmaxl = e - s.grid.tkemin;
    const auto& tot = rec.tot;
    s.nnum = (tot.inmax - tot.inmin) * (tot.izmax - tot.izmin);
    s.threshold = rec.vdr.accur / static_cast<double>(s.nnum);
    return EnergyStart::started;
}

bool leg45_rows()
{
    Leg45State& s = leg45_state();
    const auto& pnz = rec.leg4.pnz;
    const model::PartitionWindow w = trajectory_partitions();
    s.tdista.fill(0.0);
    s.tdistz.fill(0.0);
    s.ppz.fill(0.0);
    s.probdel = 0.0;
    s.iamax = 1;

    for (int da = da_low(); da <= da_high(); ++da) {
        const int na = mass_row(da);
        if (!is_mass_row(na)) continue;
        s.ppa[na] = 0.0;
        s.dista[na] = 0.0;
        for (int dn = w.range.nmin; dn <= w.range.nmax; ++dn) {
            const int dz = da - dn;
            if (dz < w.range.zmin || dz > w.range.zmax) continue;
            const int n = w.slot_n(dn), m = w.slot_m(dz);
            const double pp = pnz(n, m);
            const double ppp = pp * rec.leg.ppscat;
            if (ppp < s.threshold) continue;
            s.ppa[na] += ppp;
            s.ppz[m] += ppp;
            if (!add_partition(s, dn, dz, n, m, na, pp)) return false;
        }
        if (s.ppa[na] < s.threshold && da < -1) s.iamin = da;
        if (s.ppa[na] > s.threshold && da > 1) s.iamax = da;
    }
    s.i0amin = std::min(s.i0amin, s.iamin);
    s.i0amax = std::max(s.i0amax, s.iamax);

    const double delt = s.grid.delt;
    for (int da = s.iamin; da <= s.iamax; ++da) {
        const int na = mass_row(da);
        if (!is_mass_row(na)) continue;
        double sum = da == 0 ? s.probdel : 0.0;
        for (int l = 1; l <= n_tke; ++l) sum += delt * s.tdista(na, l);
        s.dista[na] += sum;
        if (!sensible(s.dista[na])) strange_row(" Error: dista strange for isa = ", da);
    }
    for (int dz = w.range.zmin; dz <= w.range.zmax; ++dz) {
        const int m = charge_row(dz);
        double sum = dz == 0 ? s.probdel : 0.0;
        for (int l = 1; l <= n_tke; ++l) sum += delt * s.tdistz(m, l);
        if (!sensible(sum)) strange_row(" Error: distz strange for isz =", dz);
    }
    return true;
}

void leg45_sums(double factor)
{
    Leg45State& s = leg45_state();
    const double fs = factor * rec.leg.ppscat;
    for (int da = s.iamin; da <= s.iamax; ++da) {
        const int na = mass_row(da);
        if (!is_mass_row(na)) continue;
        for (int l = 1; l <= n_tke; ++l) s.sigtdista(na, l) += fs * s.tdista(na, l);
        // A row outside the trajectory's dA range, reached through the kept
        // iamin, holds another trajectory's probability: it adds nothing.
        if (da >= da_low() && da <= da_high()) s.siga[na] += factor * s.ppa[na];
    }
    s.sigdela += fs * s.probdel;
    for (int dz = rec.leg4.zmin4; dz <= rec.leg4.zmax4; ++dz) {
        const int m = charge_row(dz);
        for (int l = 1; l <= n_tke; ++l) s.sigtdistz(m, l) += fs * s.tdistz(m, l);
        s.sigz[m] += factor * s.ppz[m];
    }
    s.sigdelz += fs * s.probdel;
}

void leg45_tables()
{
    Leg45State& s = leg45_state();
    const TkeGrid& g = s.grid;
    const auto& tot = rec.tot;
    const auto& iza = rec.iza;

    // The mass rows of the table and their sums.
    const int ncols = s.i0amax - s.i0amin + 1;
    std::vector<double> sumsiga(static_cast<std::size_t>(ncols), 0.0);
    const auto sig_a = [&s](int da, int l) {
        const int na = mass_row(da);
        return is_mass_row(na) ? s.sigtdista(na, l) : 0.0;
    };
    for (int da = s.i0amin; da <= s.i0amax; ++da) {
        double sum = da == 0 ? s.sigdela : 0.0;
        for (int l = 1; l <= n_tke; ++l) sum += g.delt * sig_a(da, l);
        sumsiga[static_cast<std::size_t>(da - s.i0amin)] = sum;
    }

    rt::write_to({terminal, model::unit_main}, "(a/a)",
                 {" Table of log_10(sig) as function of TKE versus A", " is stored in FOR093. Coulomb barrier in FOR018"});
    rt::claim_unit(unit_mass, owner);
    write_plot_header(unit_mass, {{static_cast<double>(iza.iaa + s.i0amin), static_cast<double>(iza.iaa + s.i0amax), 1.0},
                                  {g.tkemin, g.tkemax, g.delt}});
    std::vector<double> row(static_cast<std::size_t>(ncols));
    for (int l = 1; l <= n_tke; ++l) {
        // The cross section of the last row, outside the range of plotted
        // logarithms [-10, 10], is named on the terminal.
        const double last = sig_a(s.i0amax, l);
        if (last > 0.0 && std::fabs(std::log10(last)) > -log_floor) rt::write_free(terminal, {" sigtdista =  ", last});
        for (int da = s.i0amin; da <= s.i0amax; ++da) row[static_cast<std::size_t>(da - s.i0amin)] = log_sigma(sig_a(da, l));
        write_plot_row(unit_mass, row, PlotCells::values);
    }

    out("(a)", {"     A     sig(mb)   sumsig(mb)"});
    double sigcha = 0.0;
    for (int da = s.i0amin; da <= s.i0amax; ++da) {
        const int na = mass_row(da);
        const double sumsig = sumsiga[static_cast<std::size_t>(da - s.i0amin)];
        out("(i5,3x,2e12.5)", {iza.iaa + da, is_mass_row(na) ? s.siga[na] : 0.0, sumsig});
        sigcha += sumsig;
    }

    rt::write_to({terminal, model::unit_main}, "(a/a)",
                 {" Table of log_10(sig) as function of TKE versus Z", " is stored in FOR094. Coulomb barrier in FOR017"});
    rt::claim_unit(unit_charge, owner);
    write_plot_header(unit_charge, {{static_cast<double>(iza.iza + tot.izmin), static_cast<double>(iza.iza + tot.izmax), 1.0},
                                    {g.tkemin, g.tkemax, g.delt}});
    const int nz = tot.izmax - tot.izmin + 1;
    std::vector<double> zrow(static_cast<std::size_t>(std::max(nz, 0)));
    for (int l = 1; l <= n_tke; ++l) {
        for (int dz = tot.izmin; dz <= tot.izmax; ++dz)
            zrow[static_cast<std::size_t>(dz - tot.izmin)] = log_sigma(s.sigtdistz(charge_row(dz), l));
        write_plot_row(unit_charge, zrow, PlotCells::values);
    }

    out("(a)", {"     Z     sig(mb)   sumsig(mb)"});
    double sigchz = 0.0;
    for (int dz = tot.izmin; dz <= tot.izmax; ++dz) {
        const int m = charge_row(dz);
        double sumsig = dz == 0 ? s.sigdelz : 0.0;
        for (int l = 1; l <= n_tke; ++l) sumsig += g.delt * s.sigtdistz(m, l);
        sigchz += sumsig;
        if (s.sigz[m] != 0.0) out("(i5,3x,2e12.5)", {iza.iza + dz, s.sigz[m], sumsig});
    }
    rt::write(terminal, "(a,f13.6,a,f13.6)", {" Total cross section (sum Z) = ", sigchz, " (sum A)= ", sigcha});
    // The mass table of the next energy starts its file afresh; the charge
    // tables of the energies follow one another.
    rt::close(unit_mass);

    write_reaction_totals();
}

namespace {

// Sub-job 5 in the sequence of a job-type routine.  A dialogue given up
// leaves the run without a resolution: every later energy of the run ends at
// once, writing nothing.
struct Leg45Steps : SubjobSteps<Leg45State> {
    static constexpr AfterGivenUp after_given_up = AfterGivenUp::run_ends;

    DialogueOutcome dialogue() { return resolution_question(s); }
    EnergyStart start_of_energy() { return leg45_energy_start(); }
    bool trajectory() { return leg45_rows(); }
    void add(double factor) { leg45_sums(factor); }
    void end_of_energy() { leg45_tables(); }
};

} // namespace

void leg45_s(int nestep, int& status)
{
    Leg45Steps steps {{{}, leg45_state()}};
    status = leg_sequence(steps, nestep);
}

} // namespace jobs
