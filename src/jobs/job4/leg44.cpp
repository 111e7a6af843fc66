#include "jobs/job4/leg44.hpp"

#include <algorithm>
#include <cmath>

#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"
#include "jobs/job4/leg4.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/potential.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

constexpr const char* owner = "leg44_s";

// The end of the energy: the partitions still contributing contribute up
// to the last trajectory computed; then the output.
bool finish_energy(Leg44State& s)
{
    for (int l = 1; l <= s.lnzmax; ++l) {
        PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        if (p.irstmax == leg44_max_istep) p.irstmax = s.last_istep;
    }
    return leg44_end_of_energy(s);
}

} // namespace

Leg44State& leg44_state() { return model::job_state<Leg44State>(); }

double printed_resolution(const Leg44State& s, int l)
{
    const bool zero = rec.leg4.isn(l) == 0 && rec.leg4.isz(l) == 0;
    return zero && s.tres < leg44_min_res ? leg44_min_res : s.tres;
}

double partition_resolution(const Leg44State& s, int l)
{
    if (s.tres < rec.vdr.accur) return leg44_min_res;
    return printed_resolution(s, l);
}

void leg44_start_energy(Leg44State& s)
{
    rec.leg.sig_reac = 0.0;
    for (int l = 1; l <= leg44_partitions; ++l) {
        PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        p.irstmax = 0;
        if (l > s.lnzmax) continue;
        p.irstmax = leg44_max_istep;
        p.sig = 0.0;
        p.signzetot.fill(0.0);
        p.signzeapptot.fill(0.0);
        p.mmaxmax = 1;
        p.mminmin = leg44_bins;
        p.mnzmin = 1;
        p.mnzmax = 0;
        p.iml = 0;
        p.dsigr.fill(0.0);
        p.thetnz.fill(0.0);
        p.thetnzlab.fill(0.0);
    }
    // The files of the energy: what another routine left open on them starts
    // afresh; the routine's own Wilczynski files and angular distributions
    // go on accumulating over the energies.
    rt::claim_unit(model::unit_energy_totals, owner);
    for (int k = 1; k <= s.lout; ++k)
        for (int l = 1; l <= s.lnzmax; ++l)
            rt::claim_unit(partition_table_unit(s.istore[static_cast<std::size_t>(k - 1)] + l), owner);
    if (s.wilczynski) {
        rt::claim_unit(model::unit_angular_distribution, owner);
        for (int l = 1; l <= s.lnzmax; ++l) {
            rt::claim_unit(model::wilczynski_partition_unit(l, false), owner);
            rt::claim_unit(model::wilczynski_partition_unit(l, true), owner);
        }
    }
}

void leg44_sums(Leg44State& s, double factor)
{
    const double ppscat = rec.leg.ppscat;
    for (int l = 1; l <= s.lnzmax; ++l) {
        const PartitionSlots slots = selected_partition_slots(l);
        if (!slots.inside) continue; // outside the arrays of the energy: nothing to add
        PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        const double w = factor * rec.leg4.pnz(slots.n, slots.m);
        p.sig += ppscat * w;
        for (int m = p.mnzmin; m <= p.mnzmax; ++m) {
            p.signzetot(m) += w * p.pnze(m) * ppscat;
            p.signzeapptot(m) += w * p.pnzeapp(m) * ppscat;
        }
    }
}

void leg44_s(int& nestep, int& status)
{
    Leg44State& s = leg44_state();
    auto& leg = rec.leg;

    if (leg.istep == 1) {
        if (nestep == 1) {
            bool fatal = false;
            s.abandoned = !leg44_dialogue(s, fatal);
            if (fatal) {
                status = leg_fatal;
                return;
            }
            // A dialogue given up leaves the run without answers: this and
            // every later energy of the run end at once, writing nothing.
        }
        if (s.abandoned) return; // status unchanged: the energy is finished
        leg44_start_energy(s);
    }
    s.rstep(leg.istep) = leg.r;
    s.last_istep = leg.istep;

    double s_r = 0.0;
    if (!s_of_r(leg.r, physics::constants_current, s_r)) {
        rt::write_free(model::unit_terminal, {" error in leg44_s "});
        status = leg_fatal;
        return;
    }
    s.dsigdr = s_r / (2.0 * rec.constant.pi);
    rt::write(model::unit_terminal, "(a,f7.2,a)", {"  Calculating for r = ", leg.r, " fm"});
    for (int l = 1; l <= s.lnzmax; ++l)
        if (!leg44_partition(s, l)) {
            status = leg_fatal;
            return;
        }
    if (s.leg4out > 0) leg44_printout(s);
    if (s.ntab) leg44_tabulate(s);

    Trajweight& weight = leg4_state().weight;
    if (trajweight(weight) == trajweight_failed) {
        status = leg_fatal;
        return;
    }
    leg44_sums(s, weight.factor);

    if (leg.istep + 1 > leg44_max_istep) {
        rt::write_free(model::unit_terminal, {" istep+1.gt.istep_max in leg4"});
        status = finish_energy(s) ? leg_energy_done : leg_fatal;
        return;
    }
    advance_counters(weight);
    if (std::fabs(1.0 - rec.ex.pel) >= rec.vdr.accur) {
        status = leg_next;
        return;
    }
    status = finish_energy(s) ? leg_energy_done : leg_fatal;
}

} // namespace jobs
