// The end of an energy of job type 3: the cross section per MeV of the
// energy variable summed over the trajectories (terminal, main output and
// the energy totals file), in option 4 the Wilczynski tables with the
// angular distribution of the losses above the cut, the total cross
// sections of the energy and the names of the files written.
#include <algorithm>
#include <cmath>
#include <string>

#include "jobs/distributions/energy_totals.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/fixed.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;
using model::unit_energy_totals;
using model::unit_main;
using model::unit_terminal;

TotalsVariable variable_of(const Leg3State& s)
{
    switch (s.option) {
    case leg3_projectile_excitation: return TotalsVariable::projectile_excitation;
    case leg3_target_excitation: return TotalsVariable::target_excitation;
    default: return TotalsVariable::kinetic_loss;
    }
}

// The totals of the energy per grid index.
void totals(const Leg3State& s)
{
    const TotalsVariable v = variable_of(s);
    if (v == TotalsVariable::kinetic_loss) {
        write_totals_heading({unit_energy_totals, unit_main, unit_terminal}, v, s.tres, s.scatmin, totals_columns(v));
        for (int m = s.mminmin; m <= s.mmaxmax; ++m)
            if (s.sigetot(m) > 0.0) write_loss_row({unit_energy_totals, unit_main, unit_terminal}, s.eloss(m), s.sigetot(m));
        return;
    }
    write_totals_heading({unit_energy_totals, unit_main}, v, s.tres, s.scatmin, totals_columns(v));
    write_totals_heading({unit_terminal}, v, s.tres, s.scatmin,
                         v == TotalsVariable::projectile_excitation ? " eloss MeV  sig mb/MeV  sig_app mb/MeV"
                                                                    : " eloss MeV   sig mb/MeV   sig_app mb/MeV");
    for (int m = s.mminmin; m <= s.mmaxmax; ++m) {
        write_excitation_row({unit_energy_totals, unit_main}, s.eloss(m), s.sigetot(m));
        rt::write(unit_terminal, "(f8.1,3d15.4)", {s.eloss(m), s.sigetot(m), s.sigeapptot(m)});
    }
}

// The radial cross section per loss bin and trajectory that the
// Wilczynski tables integrate over r: the trajectory's density not captured
// times its radial measure (radial_measure.hpp).
void radial_cross_sections(Leg3State& s)
{
    radial_measure(s.rstep, s.radial, rec.leg.wavek, s.measure);
    for (int i = 1; i <= s.istmax; ++i)
        for (int m = 1; m <= leg3_bins; ++m) s.dsigr(m, i) = s.measure(i) * s.pscat(m, i);
}

// One Wilczynski table with its notice and angular distribution.  False
// when the table fails.
bool wilczynski(Leg3State& s, TableFrame frame)
{
    const bool cm = frame == TableFrame::cm;
    s.angtet.fill(0.0);
    s.angdis.fill(0.0);
    const int nnfile = cm ? model::unit_wilczynski_cm : model::unit_wilczynski_lab;
    const BinRange bins = table_bins({s.mminmin, s.mmaxmax});
    const WilshInput gathered {s.thetav, s.thetavlab, s.dsigr, s.rstep, s.eloss, bins.first, bins.last, s.istmax};
    const WilshOrder order {cm ? WilshFrame::cm : WilshFrame::lab, WilshMeasure::per_steradian, rec.angdis.deltet,
                            s.ecut, nnfile};
    if (wilsh_s(gathered, order, s.angtet, s.angdis) == wilsh_error) return false;

    write_wilczynski_notice(unit_energy_totals, frame, s.tres, s.scatmin, rt::default_file_name(nnfile));
    rt::write_to({unit_terminal, unit_main}, "(a,f6.1/a)",
                 {" Angular distribution integrated over energy loss >", s.ecut,
                  cm ? "     theta_cm      dsig_cm/dO (mb/sr)" : "     theta_lab    dsig_lab/dO (mb/sr)"});
    for (int n = 1; n <= wilsh_columns; ++n)
        if (s.angdis(n) > 0.0)
            rt::write_to({unit_terminal, unit_main}, cm ? "(f14.2,1pe23.3)" : "(f13.2,1pe23.3)", {s.angtet(n), s.angdis(n)});
    // The angular distribution integrated over the sphere [mb], from 0 for
    // each table.
    const double angtot = wilsh_total(s.angtet, s.angdis);
    rt::write_to({unit_terminal, unit_main}, "(a,1pd12.4,a)", {" Total cross section = ", angtot, " mb"});
    return true;
}

} // namespace

void leg3_start_energy(Leg3State& s)
{
    // The minimum angle of the energy: the entry put through the rule with
    // this energy's own rainbow angle.
    s.scatmin = minimum_angle(rec.leg.thrain, s.scatminn, rec.vdr.accur);
    rec.leg.sig_reac = 0.0;
    s.sigetot.fill(0.0);
    s.sigeapptot.fill(0.0);
    s.mminmin = leg3_bins;
    s.mmaxmax = 0;
    s.imm = 0;
    s.pscat.fill(0.0);
    s.thetav.fill(0.0);
    s.thetavlab.fill(0.0);
    // The files of the energy: a file another job type's routine left open
    // starts afresh, the routine's own go on accumulating.
    const std::string_view owner = "leg3_s";
    rt::claim_unit(unit_energy_totals, owner);
    if (s.ntab == 1) rt::claim_units(model::unit_table(1), model::unit_table(s.leg3out), owner);
    if (s.option == leg3_wilczynski) rt::claim_units(model::unit_wilczynski_cm, model::unit_wilczynski_lab, owner);
}

bool leg3_end_of_energy(Leg3State& s)
{
    model::write_free_main_and_terminal({" --------------------------------------------"});
    totals(s);
    if (s.option == leg3_wilczynski) {
        radial_cross_sections(s);
        const int ilab = rec.leg.ilab;
        if (ilab != 1 && !wilczynski(s, TableFrame::cm)) return false;
        if (ilab != 0 && !wilczynski(s, TableFrame::lab)) return false;
    }
    const double sigtot = rec.leg2.sigcapt + rec.leg.sig_reac;
    model::write_main_and_terminal("(/a,e12.4,a)", {" Total grazing cross section = ", rec.leg.sig_reac, "  mbarn"});
    model::write_main_and_terminal("(a,e12.4,a)", {" Total capture cross section = ", rec.leg2.sigcapt, " mbarn"});
    model::write_main_and_terminal("(a,e12.4,a)", {" Total reaction cross section = ", sigtot, " mbarn"});
    if (s.ntab == 1) leg3_table_messages(s);

    rt::FText<36> name;
    name = rt::default_file_name(unit_energy_totals);
    const char* stored = s.option == leg3_projectile_excitation ? " Total energy distribution of ejectile stored in "
                         : s.option == leg3_target_excitation   ? " Total energy distribution of recoil stored in "
                                                                : " Total kinetic energy distribution stored in ";
    rt::write_to({unit_terminal, unit_main}, "(a/,a40)", {stored, name});
    return true;
}

} // namespace jobs
