#include "jobs/job4/leg44.hpp"

#include <algorithm>

#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"
#include "jobs/job3/shared_pieces.hpp"
#include "jobs/job4/leg4.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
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

// Sub-job 4 in the sequence of a job-type routine.  A dialogue given up
// leaves the run without answers: every later energy of the run ends at
// once, writing nothing.
struct Leg44Steps : SubjobSteps<Leg44State> {
    static constexpr AfterGivenUp after_given_up = AfterGivenUp::run_ends;
    static constexpr TrajectoryLimit limit {leg44_max_istep, " istep+1.gt.istep_max in leg4"};

    DialogueOutcome dialogue() { return leg44_dialogue(s); }
    void start_of_energy() { leg44_start_energy(s); }
    bool trajectory()
    {
        const auto& leg = rec.leg;
        s.rstep(leg.istep) = leg.r;
        s.last_istep = leg.istep;
        if (!cross_section_per_r(s.dsigdr)) {
            rt::write_free(model::unit_terminal, {" error in leg44_s "});
            return false;
        }
        note_trajectory(s.radial, s.dsigdr);
        rt::write(model::unit_terminal, "(a,f7.2,a)", {"  Calculating for r = ", leg.r, " fm"});
        // Every partition's orbits have the trajectory's l: one entrance
        // part for all of them.
        OrbitEntrance entrance(leg.al);
        for (int l = 1; l <= s.lnzmax; ++l) leg44_partition(s, l, entrance);
        if (s.leg4out > 0) leg44_printout(s);
        if (s.ntab) leg44_tabulate(s);
        return true;
    }
    void add(double factor) { leg44_sums(s, factor); }
    bool end_of_energy() { return finish_energy(s); }
};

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
    // The minimum angle of (0,0) at this energy: the entry put through the
    // rule with this energy's own rainbow angle.
    s.scatmin = minimum_angle(rec.leg.thrain, s.scatminn, rec.vdr.accur);
    rec.leg.sig_reac = 0.0;
    for (int l = 1; l <= leg44_partitions; ++l) {
        PartitionResults& p = s.part[static_cast<std::size_t>(l - 1)];
        p.irstmax = 0;
        if (l > s.lnzmax) continue;
        p.irstmax = leg44_max_istep;
        p.sig = 0.0;
        p.signzetot.fill(0.0);
        p.signzeapptot.fill(0.0);
        p.widest = PartitionResults::no_bins;
        p.bins = {};
        p.sum_bins = {};
        p.total_rows = {};
        p.iml = 0;
        p.pscat.fill(0.0);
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
        for (int m = p.sum_bins.first; m <= p.sum_bins.last; ++m) {
            p.signzetot(m) += w * p.pnze(m) * ppscat;
            p.signzeapptot(m) += w * p.pnzeapp(m) * ppscat;
        }
    }
}

void leg44_s(int nestep, int& status)
{
    Leg44Steps steps {{{}, leg44_state()}};
    status = leg_sequence(steps, nestep);
}

} // namespace jobs
