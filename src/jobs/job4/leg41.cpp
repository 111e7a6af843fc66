// Sub-job 1 of job type 4: mass-corrected cross sections per fragment.
#include "jobs/job4/leg41.hpp"

#include <string>

#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job4/emass.hpp"
#include "jobs/job4/enzcor.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/partition_array.hpp"
#include "jobs/job4/subjob_end.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

constexpr int terminal = model::unit_terminal;
constexpr int dashes = 47; // the line that opens the results of an energy

// One line on the terminal, then in the main output file.
void out(std::string_view fmt, rt::Items items) { rt::write_to({terminal, model::unit_main}, fmt, items); }

// The trajectory's share of the uncorrected sums, ws = w ppscat [mb].
void add_uncorrected(Leg41State& s, double ws)
{
    const auto& pnz = rec.leg4.pnz;
    trajectory_partitions().for_each_slot([&](int n, int m) { s.sig(n, m) += ws * pnz(n, m); });
}

// Sub-job 1 in the sequence of a job-type routine.  A dialogue given up
// leaves the run with the fragment in force (that of the last run, or none,
// which the mass correction refuses).
struct Leg41Steps : SubjobSteps<Leg41State> {
    static constexpr AfterGivenUp after_given_up = AfterGivenUp::answers_in_force;

    DialogueOutcome dialogue()
    {
        return fragment_dialogue(s.icheck, s.ievap, " and Z integrated over L, but corrected for actual mass ",
                                 FragmentRecord::with_comment);
    }
    bool start_of_energy()
    {
        s.sig.fill(0.0);
        return start_fragment_energy(s);
    }
    bool trajectory() { return corrected_trajectory(s.masses, s.corrected, s.ievap) != enzcor_failed; }
    void add(double factor)
    {
        const double ws = factor * rec.leg.ppscat;
        add_fragment_sums(s, ws);
        add_uncorrected(s, ws);
    }
    void end_of_energy() { leg41_totals(); }
};

} // namespace

Leg41State& leg41_state() { return model::job_state<Leg41State>(); }

void leg41_totals()
{
    const Leg41State& s = leg41_state();
    const auto& tot = rec.tot;
    // A run without a fragment (its question given up before any answer)
    // has no corrected trajectory: its totals stand as the ejectile's.
    const FragmentSide side(s.ievap.value_or(Fragment::ejectile));
    const bool recoil = side.recoil();
    // The no-transfer events in which the chosen fragment stays unexcited.
    const char* elastic = recoil ? " target elastic (but projectile excit.)" : " projectile elastic (but target excit.)";
    const double sig_el = recoil ? s.sigproj : s.sigtar;

    rt::write_free_to({terminal, model::unit_main}, {std::string(dashes, '-')});
    out("(a,f10.3,a)", {" Total reaction cross section = ", rec.leg.sig_reac, " mbarn"});
    out("(a)", {recoil ? " Total cross sections for recoils after masscorrection in mbarn"
                       : " Total cross sections for ejectiles after masscorrection in mb"});
    // Two more dN beyond the energy's range on the side the fragments reach
    // by losing neutrons: they read 0.
    const int dn_lo = recoil ? tot.inmin : tot.inmin - 2;
    const int dn_hi = recoil ? tot.inmax + 2 : tot.inmax;
    double grand = 0.0;
    for (int dz = tot.izmin; dz <= tot.izmax; ++dz) {
        const int z = side.charge(dz);
        out("(a,i3)", {" For Z = ", z});
        double sum = 0.0, sumcor = 0.0;
        for (int dn = dn_lo; dn <= dn_hi; ++dn) {
            const double sig = s.sig(dn + tot.irangen, dz + tot.irangep);
            const double sigcor = s.sigcor(dn + tot.irangen, dz + tot.irangep);
            out("(a,i3,2(a,f10.3))",
                {" A = ", side.mass_number(dn, dz), " Uncorrected: sig = ", sig, "  sigcor = ", sigcor});
            sum += sig;
            sumcor += sigcor;
            if (dn == 0 && dz == 0 && rec.inel.inel >= reaction::inel_giant)
                out("(a,f7.3,a)", {std::string(elastic) + " sig_el = ", sig_el, " mb"});
        }
        out("(a,i3,2(a,f10.3))", {" Total for Z = ", z, " sig = ", sum, " sigcor = ", sumcor});
        grand += sumcor;
    }
    out("(2(a,f10.3,a/))", {" Grand total: sigcor = ", grand, " mbarn", " " + std::string(elastic) + " = ", sig_el, " mbarn"});
    write_reaction_totals();
}

void leg41_s(int nestep, int& status)
{
    Leg41Steps steps {{{}, leg41_state()}};
    status = leg_sequence(steps, nestep);
}

} // namespace jobs
