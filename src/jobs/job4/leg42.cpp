// Sub-job 2 of job type 4: cross sections per fragment after neutron
// evaporation; the trajectory steps (the end of an energy is in
// leg42_energy_end.cpp).
#include "jobs/job4/leg42.hpp"

#include "jobs/common/legs.hpp"
#include "jobs/job4/emass.hpp"
#include "jobs/job4/enzcor.hpp"
#include "jobs/job4/evap.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/subjob_end.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

// Partitions beyond the narrowed ranges, each side, that evaporation fills.
constexpr int evaporation_margin = 2;

void start_of_energy(Leg42State& s)
{
    rec.leg.sig_reac = 0.0;
    s.sigtar = 0.0;
    s.sigproj = 0.0;
    s.sigcor.fill(0.0);
    s.sigevap.fill(0.0);
}

// The trajectory's share of the sums, with its weight w [mb].
void add_trajectory(Leg42State& s, double w)
{
    const auto& l4 = rec.leg4;
    const int n0 = rec.tot.irangen, m0 = rec.tot.irangep;
    const double ws = w * rec.leg.ppscat;
    s.sigtar += ws * (rec.ex.pela - rec.ex.pel);
    s.sigproj += ws * (rec.ex.pelaa - rec.ex.pel);
    for (int m = l4.zmin4 + m0; m <= l4.zmax4 + m0; ++m)
        for (int n = l4.nmin4 + n0; n <= l4.nmax4 + n0; ++n) s.sigcor(n, m) += ws * s.corrected.pnzcor(n, m);
    for (int m = l4.zmin4 - evaporation_margin + m0; m <= l4.zmax4 + evaporation_margin + m0; ++m)
        for (int n = l4.nmin4 - evaporation_margin + n0; n <= l4.nmax4 + evaporation_margin + n0; ++n)
            s.sigevap(n, m) += ws * s.pnzevap(n, m);
}

} // namespace

Leg42State& leg42_state() { return model::job_state<Leg42State>(); }

void leg42_s(int& nestep, int& status)
{
    Leg42State& s = leg42_state();
    const auto& leg = rec.leg;
    rt::write_free(model::unit_terminal, {" p0tr,p0ina,p0inaa = ", rec.ex.p0tr, rec.inel.p0ina, rec.inel.p0inaa});
    if (nestep == 1 && leg.istep == 1 &&
        fragment_dialogue(s.icheck, s.ievap, " and Z integrated over L, after evaporation",
                          FragmentRecord::free_format) == dialogue::Reading::given_up)
        return; // the run's dialogue is abandoned: the status as it came
    if (leg.istep == 1) {
        if (energy_mass_tables(s.masses) == emass_failed) {
            status = leg_fatal;
            return;
        }
        refuse_existing_charge_files(s.ievap);
        start_of_energy(s);
    }
    CorrectedPartitions& c = s.corrected;
    if (corrected_trajectory(s.masses, c, s.ievap) == enzcor_failed) {
        status = leg_fatal;
        return;
    }
    const auto& l4 = rec.leg4;
    const FragmentMasses& t = s.masses;
    int evap_status = s.ievap;
    evap_s(t.amass, t.amassapp, t.aamass, t.aamassapp, rec.tot.irangen, rec.tot.irangep, l4.nmin4, l4.nmax4,
           l4.zmin4, l4.zmax4, s.pnzevap, c.delex, c.evapdis, evap_status);
    if (evap_status == evap_failed) {
        status = leg_fatal;
        return;
    }
    status = weigh_and_finish([&s](double factor) { add_trajectory(s, factor); }, leg42_totals);
}

} // namespace jobs
