// The energy entry of a run: the general information for low energy, the
// energy question in its three forms with its warnings, and the header of
// the energy.
#include "program/energy.hpp"

#include <cmath>

#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "program/failure.hpp"
#include "program/parameters.hpp"
#include "program/stage.hpp"
#include "program/velmora.hpp"

namespace program {

namespace {

// The nuclear radius sum R minus the sum of the half-density radii [fm].
constexpr double half_density_offset = 0.52;
// Laboratory energy per nucleon above which the model is unreliable [MeV].
constexpr double max_reliable_epslab = 10.0;
// Fraction of the barrier (or of the potential at the sum of radii) below
// which the collision is pure Coulomb scattering.
constexpr double coulomb_only_fraction = 0.7;

// Asks for the energy in one of its three forms until one is accepted.
void energy_input()
{
    RunVars& vars = run_vars();
    const double acc = rec.vdr.accur;
    const double aa = rec.za.aa, aaa = rec.za.aaa;
    for (;;) {
        const double ecm = energy_value("(/a/a/a)",
                                        {" Enter center of mass energy in MeV.",
                                         "  If you know the laboratory energy or lab energy per nucleon",
                                         "  you may first enter 0. Exit by negative number."},
                                        rec.ecm.ecm, "      ! Center of mass energy");
        rec.ecm.ecm = ecm;
        rt::write(unit_main, "(/)", {});
        if (ecm < 0.0) throw EndJob {rt::exit_chosen};
        if (ecm > acc) {
            rec.iee.iee = given_cm;
            rec.elab.elab = ecm * (aa / aaa + 1.0);
            vars.epslab = rec.elab.elab / aa;
            return;
        }
        const double elab = energy_value("(/a/a/a)",
                                         {" Enter laboratory bombarding energy in MeV.",
                                          "  If you know laboratory energy per nucleon enter 0.",
                                          "  If you want to repeat the energy input enter -1"},
                                         rec.elab.elab, "      ! Laboratory energy");
        rec.elab.elab = elab;
        if (elab > acc) {
            rec.iee.iee = given_lab;
            rec.ecm.ecm = elab / (aa / aaa + 1.0);
            vars.epslab = elab / aa;
            return;
        }
        if (elab < -acc) continue;
        const double eps = energy_value("(/a/a)",
                                        {" Enter laboratory energy per nucleon in MeV.",
                                         "  If you want to repeat the energy input enter -1"},
                                        vars.epslab, "      ! laboratory energy per nucleon");
        vars.epslab = eps;
        if (eps <= 0.0) continue;
        rec.iee.iee = given_per_nucleon;
        rec.elab.elab = eps * aa;
        rec.ecm.ecm = rec.elab.elab / (aa / aaa + 1.0);
        return;
    }
}

} // namespace

// General information for low energy: barrier, critical point and the sum
// of half-density radii at the reduction factor 1.
void low_energy_block()
{
    RunVars& vars = run_vars();
    model::write_main_and_terminal("(/a)", {" General information for low energy (zeta=1)"});
    auto& capt = rec.capt;
    vars.poten = 0.0;
    capt.ebar = 0.0;
    int status = physics::constants_current;
    physics::ebar_s(capt.ebar, capt.rbar, status);
    if (status == physics::ebar_error) end_job_failed();
    if (status == physics::ebar_no_barrier) {
        model::write_main_and_terminal("(a,/a,f6.2,a)",
                              {" No Coulomb barrier for this system", "    Sum of nuclear radii =", capt.rbar, " fm"});
        int st = physics::constants_current;
        const double un = physics::unuc(capt.rbar, st);
        if (st == physics::potential_refused) end_job_failed();
        vars.poten = un + rec.za.za * rec.za.zaa * rec.constant.e2 / capt.rbar;
        capt.ebar = vars.poten;
        model::write_main_and_terminal("(a,f8.2,a)", {"    Potential energy at this distance =", vars.poten, " MeV"});
    } else {
        model::write_main_and_terminal("(a,f8.2,a)", {" Height of nominal Coulomb barrier =", capt.ebar, " MeV"});
        model::write_main_and_terminal("(a,f6.2,a)", {" Radius of nominal Coulomb barrier =", capt.rbar, " fm"});
        int st = physics::constants_current;
        physics::ecrit_s(vars.ecr, vars.alc, vars.rcrit, st);
        if (st == physics::ecrit_error) end_job_failed();
        if (st == physics::ecrit_not_found) {
            // Its own line said so: no critical values to print.
        } else if (st == physics::ecrit_no_critical) {
            // No real critical angular momentum: there are no critical values
            // to print, only that fact.
            model::write_free_main_and_terminal({" No critical angular momentum for this system"});
        } else {
            for (const int unit : {unit_main, unit_terminal}) {
                rt::write(unit, "(a,f8.2,a)",
                          {" Critical energy =", vars.ecr, " MeV, where there is no nominal barrier"});
                rt::write(unit, "(a,f8.2,a)", {" Corresponding critical angular momentum =", vars.alc, " hbar"});
                rt::write(unit, "(a,f6.2,a)", {"   and critical radius =", vars.rcrit, " fm"});
            }
        }
    }
    vars.rdens = rec.parm.rsum - half_density_offset;
    rt::write_to({unit_terminal, unit_main}, "(a,f5.2,a)", {" Sum of nuclear half-density radii = ", vars.rdens, " fm"});
    vars.nestep = 1;
}

// The energy question with its printing, warnings and confirmation.
void energy_question()
{
    RunVars& vars = run_vars();
    for (;;) {
        energy_input();
        if (rec.iee.iee == given_per_nucleon) model::write_main_and_terminal("(a,f7.1,a)", {" E_lab/A =", vars.epslab, "  MeV/A"});
        if (rec.iee.iee >= given_lab) model::write_main_and_terminal("(a,f7.1,a)", {" E_lab =", rec.elab.elab, "  MeV"});
        model::write_main_and_terminal("(a,f7.1,a)", {" E_cm =", rec.ecm.ecm, " Mev"});
        rec.leg.ecm0 = rec.ecm.ecm;

        bool warned = false;
        if (vars.epslab > max_reliable_epslab) {
            rt::write_free(unit_terminal, {" Results may be unreliable: Bombarding energy too high!"});
            warned = true;
        } else if (rec.ecm.ecm < coulomb_only_fraction * rec.capt.ebar || rec.ecm.ecm < coulomb_only_fraction * vars.poten) {
            rt::write_free(unit_terminal, {" Bombarding energy very low (pure Coulomb scattering)"});
            warned = true;
        }
        if (!warned) return;
        if (yes_no(rerun_dialogue, "(a)", {"  Do you really want this? (yes or no)"}, main_state().out,
                   "      ! Do you really want this energy?", " Try again!"))
            return;
    }
}

// The header of the energy: partners, energy, date, Q-value option and
// every model parameter changed from its standard value.
void energy_header()
{
    RunVars& vars = run_vars();
    const MainState& st = main_state();
    const char* const header = "(/,3x,a5,' + ',a5,' at ',f6.1,' Mev lab. Date: ',a11,' at ',a5)";
    for (const int unit : {unit_terminal, unit_main})
        rt::write(unit, header, {rec.char_.namea, rec.char_.nameaa, rec.elab.elab, st.ddd, st.ttt});
    static const char* const qtext[] = {" Q-value by average over two steps", " Q-values as difference between Fermi levels",
                                        " Q-value average between options 1 and 2", " Experimental Q-values"};
    if (vars.iopt >= 1 && vars.iopt <= 4) model::write_free_main_and_terminal({qtext[vars.iopt - 1]});

    // The radius shift of this energy is the one the user entered, never a
    // shift left over from the trajectories of an earlier energy.
    rec.vdr.vdr = vars.vdr_entered;
    vars.vdr0 = vars.vdr_entered;

    const double acc = rec.vdr.accur;
    const auto& s = rec.salt;
    if (rec.vdr.vdr != 0.0)
        model::write_main_and_terminal("(a,f5.2,a)", {" Sum of nuclear radii in potential changed by ", rec.vdr.vdr, " fm"});
    if (std::fabs(s.r0 - standard_r0) > acc)
        model::write_main_and_terminal("(a,f5.2,a)", {" Nuclear radius parameter has been changed to ", s.r0, " fm"});
    if (rec.probc.adia != 1.0)
        model::write_main_and_terminal("(a,f8.6)", {" Program running as diffusion with artificial adia = ", rec.probc.adia});
    if (s.alevn != standard_level_density || s.alevp != standard_level_density)
        model::write_main_and_terminal("(a,/,2(f5.2,a))", {" The level density parameter a has been changed to", s.alevn,
                                                   " for neutron and ", s.alevp, " for protons"});
    if (std::fabs(s.cckn - 1.0) > acc || std::fabs(s.cckp - 1.0) > acc)
        model::write_main_and_terminal("(a,/,a,2(f5.3,a))", {" Entered correction factor for overall strength", "   cckn = ",
                                                     s.cckn, " for neutrons  and cckp = ", s.cckp, " for protons"});
    if (s.aml != standard_aml)
        model::write_main_and_terminal("(a/a,f4.2)", {" The factor M_l in formfactor has been changed to", "    M_l = ", s.aml});
    model::write_free_main_and_terminal({" General r-independent information"});
}

} // namespace program
