// Sub-jobs 1 and 2 of job type 4: the fragment dialogue, the mass tables
// of an energy and the mass correction of a trajectory.
#include "jobs/job4/fragments.hpp"

#include <algorithm>
#include <string>

#include "jobs/job4/emass.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using dialogue::Reading;
using model::rec;

constexpr int terminal = model::unit_terminal;
constexpr int range_margin = 2; // partitions tabulated beyond the trajectory's ranges, each side

} // namespace

DialogueOutcome fragment_dialogue(dialogue::OwnCount& icheck, std::optional<Fragment>& ievap,
                                  std::string_view second_line, FragmentRecord how)
{
    rt::write(terminal, "(/a/a/a,f7.3,a/a/a)",
              {" You have decided to calculate total cross sections for each N", second_line,
               " Stepwidth in r is delr =", rec.leg.delr, " fm", " Standard output is  sig_reac, sig_merg",
               " as well as total cross sections sig_NZ."});
    const std::string comment = dialogue::comment40("  ! 1 = ejectile, 2 = recoil");
    for (dialogue::Refusals refused;; refused.count()) {
        dialogue::prompt("(a/a)",
                         {" Do you want energy distribution of ejectiles or recoils?",
                          " Enter: 1 for ejectiles, 2 for recoils"});
        int answer = ievap ? fragment_number(*ievap) : 0; // what an answer cut short by "/" leaves
        switch (dialogue::read_values(icheck, {answer}, " you must provide a number", comment)) {
        case Reading::given_up: return DialogueOutcome::given_up;
        case Reading::unreadable: continue;
        case Reading::read: break;
        }
        const std::optional<Fragment> fragment = fragment_of(answer);
        if (!fragment) continue;
        ievap = fragment;
        if (how == FragmentRecord::with_comment)
            dialogue::record_numbers("(i5,a40)", {answer}, comment);
        else
            dialogue::record_free({answer});
        rt::write(terminal, "(/a)", {" You are calculating approximate energy distributions"});
        rt::write(terminal, "(a)",
                  {fragment == Fragment::ejectile ? "    of the ejectiles after correction for actual masses"
                                                      : "    of the recoils after correction for actual masses"});
        return DialogueOutcome::answered;
    }
}

// When the tables stop at the lowest fragment charge, the energy's charge
// range stops there too: the sums then hold every charge the tables hold
// (for 16O the nitrogen and carbon ejectiles of proton stripping); they
// only narrow, never widen, the energy's range.  Nothing
// reads the tables beyond a summed partition in dZ: the mass correction
// moves flux only toward dZ = 0.
int energy_mass_tables(FragmentMasses& t)
{
    auto& l4 = rec.leg4;
    auto& tot = rec.tot;
    model::PartitionWindow tables = trajectory_partitions().widened(range_margin);
    const model::TransferRanges& r = tables.range; // the charge range as the calls narrow it

    int status = emass_ok;
    emass_s(Fragment::ejectile, t.ejectile.exact, t.ejectile.approx, tables, status);
    if (status == emass_failed) return emass_failed;
    if (status == emass_narrowed) {
        tot.izmin = std::max(tot.izmin, r.zmin);
        l4.zmin4 = std::max(l4.zmin4, r.zmin);
    }

    emass_s(Fragment::recoil, t.recoil.exact, t.recoil.approx, tables, status);
    if (status == emass_failed) return emass_failed;
    if (status == emass_narrowed) {
        tot.izmax = std::min(tot.izmax, r.zmax);
        l4.zmax4 = std::min(l4.zmax4, r.zmax);
    }
    return emass_ok;
}

int corrected_trajectory(const FragmentMasses& t, CorrectedPartitions& c, std::optional<Fragment> ievap)
{
    auto& l4 = rec.leg4;
    const auto& tot = rec.tot;
    rec.leg.iout = 0;
    l4.nmin4 = std::max(l4.nmin4, tot.inmin);
    l4.nmax4 = std::min(l4.nmax4, tot.inmax);
    l4.zmin4 = std::max(l4.zmin4, tot.izmin);
    l4.zmax4 = std::min(l4.zmax4, tot.izmax);
    if (rec.leg.istep == 1) c.delex = 0.0;
    if (!ievap) {
        rt::say(" wrong input in enzcor_s, ievap.ne.1 or 2");
        return enzcor_failed;
    }
    int status = enzcor_ok;
    enzcor_s(t, *ievap, trajectory_partitions(), c.pnzcor, c.delex, c.evapdis, status);
    return status;
}

bool start_fragment_energy(FragmentRun& f)
{
    if (energy_mass_tables(f.masses) == emass_failed) return false;
    rec.leg.sig_reac = 0.0;
    f.sigtar = 0.0;
    f.sigproj = 0.0;
    f.sigcor.fill(0.0);
    return true;
}

void add_fragment_sums(FragmentRun& f, double ws)
{
    f.sigtar += ws * (rec.ex.pela - rec.ex.pel);
    f.sigproj += ws * (rec.ex.pelaa - rec.ex.pel);
    trajectory_partitions().for_each_slot([&](int n, int m) { f.sigcor(n, m) += ws * f.corrected.pnzcor(n, m); });
}

} // namespace jobs
