#include "program/run.hpp"

#include <cmath>
#include <string>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/elements.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "program/dialogue.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace program {

namespace {

RunVars vars;

using model::rec;
constexpr int terminal = rt::unit_stdout;
constexpr int status_current = 1; // potential constants are current

const char* const not_a_number = " your entry was not a number";
const char* const not_two_numbers = " your entry was not two numbers";

// ---- reaction partners ----------------------------------------------------

void reaction_partners()
{
    auto& iza = rec.iza;
    for (;;) {
        prompt("(/a/a)", {" Enter projectile charge and mass numbers Z_a, A_a (integers)",
                          "  and target charge and mass numbers Z_A and A_A (integers):"});
        if (!read_numbers({iza.iza, iza.iaa, iza.izaa, iza.iaaa}, " your entry was not four numbers")) continue;
        record_numbers("(4i5,a24)", {iza.iza, iza.iaa, iza.izaa, iza.iaaa},
                       comment60("      ! Z_a,A_a,Z_A,A_A"));
        rec.za.za = iza.iza;
        rec.za.aa = iza.iaa;
        rec.za.zaa = iza.izaa;
        rec.za.aaa = iza.iaaa;
        int st_a = 0, st_aa = 0;
        physics::element_s(iza.iza, iza.iaa, rec.char_.namea, st_a);
        physics::element_s(iza.izaa, iza.iaaa, rec.char_.nameaa, st_aa);
        // A nucleus without neutrons has no neutron-transfer channels and no
        // neutron level density: refused like a nucleus that cannot be named.
        if (iza.iaa - iza.iza < 1) st_a = 1;
        if (iza.iaaa - iza.izaa < 1) st_aa = 1;
        if (st_a == 1) rt::write_free(terminal, {" The projectile is unknown!"});
        if (st_aa == 1) rt::write_free(terminal, {" The target is unknown!"});
        if (st_a == 1 || st_aa == 1) continue;
        rt::write_free(terminal, {" Projectile is ", rec.char_.namea, ", Target is ", rec.char_.nameaa});
        rt::write_to({unit_main, terminal}, "(a,i3,a,i4/a,i3,a,i4)",
                              {" Projectile charge and mass no. Za =", iza.iza, " , Aa =", iza.iaa,
                               " Target charge and mass no. ZA =", iza.izaa, " , AA =", iza.iaaa});
        return;
    }
}

// ---- parameters -------------------------------------------------------------

void parameter_choice()
{
    rt::FText<2> answer;
    for (;;) {
        prompt("(5(/a))", {" If you want to run calculation with standard parameters", " enter: s for standard.",
                           " If you want to change parameters enter: c for change.",
                           " If you only want to change the accuracy enter: a for accuracy.",
                           " If you have regrets enter: e for exit."});
        read_word(answer);
        record("(a,a)", {answer, comment60("      !  cannot be changed")});
        if (answer == "s") {
            rt::write_free(unit_main, {" Standard parameters overall"});
            record("(a,a)", {comment60("     !except if you change to a and enter accuracy here")});
            vars.istand = 0;
            return;
        }
        if (answer == "c") {
            rt::write_free(unit_main, {" Nonstandard parameters "});
            vars.istand = 1;
            return;
        }
        if (answer == "a") {
            rt::write_free(unit_main, {" Standard parameters, except accuracy"});
            vars.istand = 2;
            return;
        }
        if (answer == "e") throw EndJob {rt::exit_chosen};
        rt::write_free(terminal, {" Try again!"});
    }
}

void standard_values()
{
    rec.vdr.accur = 1e-4;
    vars.accur0 = 1e-4;
    vars.iopt = 2;
    rec.leg.ipop = 0;
    rec.vdr.vdr = 0.0;
    vars.vdr_entered = 0.0;
    rec.probc.jscale = 1.15;
    rec.salt.alevn = 8.0;
    rec.salt.alevp = 8.0;
    rec.probc.adia = 1.0;
    rec.salt.cckn = 1.0;
    rec.salt.cckp = 1.0;
    rec.salt.aml = 1.6;
    vars.camml = 1.0;
    vars.corr = 1.0;
    vars.scale_delta = 0.0;
    vars.iqvalst = 0;
    rec.salt.r0 = 1.27;
    rec.selec.ecutod = 1.0;
    rec.selec.pcut = 5.0;
    rec.scatang.delw = 0.5;
    rec.scatang.w0 = 1.0;
    rec.angdis.deltet = 6.0;
    vars.icoul = 0;
}

// The accuracy question (letter A, or the answer "a"): asked until a value
// from 0 to 0.01 is given.
void accuracy_question()
{
    for (;;) {
        prompt("(/a/a)", {" Standard accuracy is .0001. You may change this by",
                          "   entering new overall accuracy < .01"});
        double a = rec.vdr.accur;
        if (!read_numbers({a}, not_a_number)) continue;
        record_numbers("(f15.13,a)", {a}, comment60("      ! overall accuracy"));
        if (a > 0.01 || a < 0.0) {
            rt::write_free(terminal, {" Accuracy must be less than .01"});
            continue;
        }
        rec.vdr.accur = a;
        vars.accur0 = a;
        return;
    }
}

// An integer menu value in lo..hi: asked again (without message) when out
// of range.  `current` is what an answer cut short by "/" leaves in place.
int menu_integer(std::string_view fmt, rt::Items lines, int current, int lo, int hi, const char* comment)
{
    for (;;) {
        prompt(fmt, lines);
        int v = current;
        if (!read_numbers({v}, not_a_number)) continue;
        record_numbers("(i5,a)", {v}, comment60(comment));
        if (v >= lo && v <= hi) return v;
    }
}

// A menu question of one real value without a check.
double menu_real(std::string_view fmt, rt::Items lines, double current, const char* record_fmt,
                 const char* comment)
{
    for (;;) {
        prompt(fmt, lines);
        double v = current;
        if (!read_numbers({v}, not_a_number)) continue;
        record_numbers(record_fmt, {v}, comment60(comment));
        return v;
    }
}

// The second question of a two-question menu letter: an unreadable answer
// sends the letter back to its first question.  Such an answer gets a rerun
// record of its own (the typed line and the question's comment), so that a
// replay goes back the same way.
bool second_real(std::string_view fmt, rt::Items lines, double& v, const char* record_fmt, const char* comment)
{
    prompt(fmt, lines);
    if (!read_numbers({v}, not_a_number)) {
        record_unreadable(comment60(comment));
        return false;
    }
    record_numbers(record_fmt, {v}, comment60(comment));
    return true;
}

void letter_c()
{
    const int v = menu_integer("(7(/a))",
                               {" In the program Coulomb excitation is included for smaller",
                                "  impact parameters where transfer is important and neglected",
                                "  for larger distances to save time", " You may choose other options: Enter",
                                "   1 to include Coulomb excitation for all impact parameters,",
                                "   2 to neglect Coulomb excitation altogether,", "   3 to make no change (default)"},
                               0, 1, 3, "      ! Coulomb excitation option");
    const char* line = v == 1   ? " Coulomb excitation included for all impact parameters"
                       : v == 2 ? " Coulomb excitation is neglected"
                                : " Coulomb excitation neglected for large impact parameters";
    vars.icoul = v == 1 ? 2 : v == 2 ? 3 : 0;
    rt::write_free(terminal, {line});
    rt::write_free(unit_main, {line});
}

void letter_q()
{
    vars.iopt = menu_integer("(6(/a))",
                             {" In the program the Q-values are taken as difference between",
                              "  Fermi levels in target and projectile (option 2 below)",
                              " You may choose other options for the Q-values: Enter", "   1 for average over two steps,",
                              "   2 for difference between Fermi levels (default),", "   3 for average between 1 and 2"},
                             vars.iopt, 1, 4, "      ! Q-value option");
}

// A menu question of two reals: asked again while unreadable; the two
// values (taken from `a` and `b` as the defaults of a short answer) are
// recorded and returned in `a` and `b`.
void menu_two_reals(std::string_view fmt, rt::Items lines, double& a, double& b, const char* record_fmt,
                    const char* comment)
{
    for (;;) {
        prompt(fmt, lines);
        double x = a, y = b;
        if (!read_numbers({x, y}, not_two_numbers)) continue;
        record_numbers(record_fmt, {x, y}, comment60(comment));
        a = x;
        b = y;
        return;
    }
}

void letter_d()
{
    for (;;) {
        double an = rec.salt.alevn, ap = rec.salt.alevp;
        menu_two_reals("(/a/a/a)",
                       {" Level densities are calculated with level density parameter a=8",
                        " You may change this by entering a for neutrons and protons",
                        "  i.e. Enter: a_n,a_p (8,8 if no change)"},
                       an, ap, "(2f8.5,a)", "      !  a_n, a_p level-density parameters");
        // The level densities divide by a: a value that is not positive
        // would give infinite or undefined transfer parameters.
        if (an > 0.0 && ap > 0.0) {
            rec.salt.alevn = an;
            rec.salt.alevp = ap;
            return;
        }
        rt::write_free(terminal, {" Try again!"});
    }
}

void letter_f()
{
    for (;;) {
        menu_two_reals("(/a/a/a/a)",
                       {" The formfactors for transfer are calculated as in the paper",
                        " You may change the overall normalization by entering",
                        "   a correction factor for the neutron formfactors k_n",
                        "   and the proton formfactors k_p (i.e. enter 1 1 for no change)"},
                       rec.salt.cckn, rec.salt.cckp, "(2f6.4,a)",
                       "      ! transfer formfactor corrections to  k_n,k_p");
        double c = vars.camml;
        if (!second_real("(/a/a/a)",
                         {" You may also enter a correction factor for the angular",
                          "   momentum dependence (M_l) in the formfactors", "  (i.e. enter 1 for no change)"},
                         c, "(f6.4,a)", "      ! corrections to M_l in formfactor"))
            continue;
        vars.camml = c;
        rec.salt.aml = 1.6 * c;
        return;
    }
}

void letter_p()
{
    menu_two_reals("(6(/a))",
                   {" In the calculation of energy distributions collective",
                    "  states with energy less than ecutod*deltae(energy resolution)",
                    "  or with excitation \"probability\" larger than pcut are treated",
                    "  as continuos distributions. Standard values are ecutod = 1",
                    "  and pcut = 5. You may change this", "  Enter: ecutod, pcut (i.e. 1, 5 if no change)"},
                   rec.selec.ecutod, rec.selec.pcut, "(2f6.2,a)",
                   "      !ecutod and pcut for selection of coll. states");
}

void letter_l()
{
    for (;;) {
        menu_two_reals("(6(/a))",
                       {" The scattering angle for a given reaction is calculated",
                        "   with a delay in energy loss over an interval delw",
                        "   around the value w0 of the parameter w, which is",
                        "   the time measured in units of the collision time.",
                        "   Standard values are delw = .5 and w0 = 1.0", "   Enter delw,w0 (i.e. .5, 1.0 if no change)"},
                       rec.scatang.delw, rec.scatang.w0, "(2f6.2,a)", "      !delw and w0 for scattering angle");
        double dt = rec.angdis.deltet;
        if (!second_real("(4(/a))",
                         {" In a Wilczinsky plot the angular distributions are smoothed",
                          "   over an angular range deltet (FWHM)", "   Standard value is deltet = 6 degrees.",
                          "   Enter deltet (i.e. 6 if no change)"},
                         dt, "(f6.2,a)", "      !deltet for smoothing scattering angle"))
            continue;
        rec.angdis.deltet = dt;
        return;
    }
}

// The change menu; returns false when the letter E restarts the run.
bool change_menu()
{
    rt::FText<2> letter;
    for (;;) {
        prompt("(13(/a))",
               {" You have the possibility to change the following parameters:",
                "  Prescription for the choice of effective Q-values: Enter Q", "  The ion-ion potential: Enter I",
                "  The nuclear radius parameter: Enter R", "  Level density parameter a: Enter D",
                "  Parameters for formfactors: Enter F", "  Parameters for giant resonances: Enter G",
                "  Parameters for barrier penetration and shift: Enter B",
                "  Parameters for angular distributions: Enter L", "  Overall accuracy of calculation: Enter A",
                "  Parameter for special treatment of collective states: Enter P",
                "  Options for Coulomb excitation: Enter C", "  If exit: Enter E", "  More possibilities appear later.",
                " If no more changes here: Enter N"});
        read_word(letter);
        record("(a,a)", {letter, comment60("      !  parameters to be changed, cannot be changed")});
        if (letter == "N") return true;
        if (letter == "E") return false;
        if (letter == "G") {
            vars.iqvalst = 1;
        } else if (letter == "C") {
            letter_c();
        } else if (letter == "Q") {
            letter_q();
        } else if (letter == "R") {
            rec.salt.r0 = menu_real("(4(/a))",
                                    {" The program uses a nuclear radius parameter of r_0 = 1.27 fm",
                                     "  to calculate formfactors for transfer.",
                                     "  You may change r_0 without changing the ion-ion potential.",
                                     " Enter: r_0 (1.27 if no change)"},
                                    rec.salt.r0, "(f10.7,a)", "      ! nuclear radius parameter");
        } else if (letter == "I") {
            vars.vdr_entered = menu_real("(4(/a))",
                                         {" The program uses the ion-ion potential of Akyuz-Kestrup",
                                          "  to calculate the trajectory and inelastic formfactors.",
                                          "  You may change the radius by an amount vdr",
                                          " Enter: vdr in fm. (0 if no change)"},
                                         vars.vdr_entered, "(f10.7,a)", "      ! change in ion-ion potential radius");
            rec.vdr.vdr = vars.vdr_entered;
        } else if (letter == "D") {
            letter_d();
        } else if (letter == "F") {
            letter_f();
        } else if (letter == "P") {
            letter_p();
        } else if (letter == "L") {
            letter_l();
        } else if (letter == "B") {
            vars.scale_delta = menu_real("(6(/a))",
                                         {" Barrier penetration is calculated by WKB-method using the",
                                          "   inverse of the reduced mass of the colliding nuclei.",
                                          " You may introduce a correction factor (1+sc*delta) to account",
                                          "   for less mass involved. Enter correction factor sc",
                                          "   (i.e. 0 for no change )"},
                                         vars.scale_delta, "(f7.3,a)", "      ! correction factor for barrier penetration");
        } else if (letter == "A") {
            accuracy_question();
        } else {
            rt::write_free(terminal, {" Wrong spelling, try again!"});
        }
    }
}

// The adiabaticity of the special options.  Returns false when the answer
// cannot be read (the additional-output question is asked again); a value
// of 0 or less is refused and the question asked again.
bool adiabaticity_question()
{
    const char* const comment = "      ! adiabaticity parameter";
    for (;;) {
        prompt("(/a/a)", {" If you want to run transfer reactions as a diffusion process",
                          " enter an artificial adiabaticity parameter << 1.If no enter 1"});
        double adia = rec.probc.adia;
        if (!read_numbers({adia}, not_a_number)) {
            record_unreadable(comment60(comment));
            return false;
        }
        record_numbers("(f6.4,a)", {adia}, comment60(comment));
        // The transfer exponents divide by the adiabaticity.
        if (adia > 0.0) {
            rec.probc.adia = adia;
            return true;
        }
        rt::write_free(terminal, {" Try again!"});
    }
}

// Additional output and the special options.
void additional_output()
{
    rt::FText<4> answer;
    rt::FText<3> yesno;
    for (;;) {
        prompt("(2(/a)/a,a15,a,4(/a))",
               {" Besides the standard output, you may want additional output",
                "  or a record of various parameters and variables", "  in the ", "FOR098.DAT",
                " file. They are specified later", "   Enter yes if you want this.",
                " You may also choose various special options", "   Enter opt if you want this.",
                " If you want both: Enter both. If you want neither: Enter no"});
        read_word(answer);
        record("(a4,a60)", {answer, comment60("     !additional output, special options, don`t change")});
        if (answer == "no" || answer == "yes") {
            rec.leg.iout = answer == "yes" ? 1 : 0;
            return;
        }
        if (!(answer == "opt" || answer == "both")) {
            rt::write_free(terminal, {" Try again"});
            continue;
        }
        rec.leg.iout = answer == "both" ? 1 : 0;

        if (!adiabaticity_question()) continue;

        prompt("(/a/a)", {" If you want to calculate population of single particle states",
                          "  after the collision, enter yes, otherwise no"});
        read_word(yesno);
        // The refused answer is recorded too, so that a replay goes back to
        // the additional-output question with it.
        record("(a,a)", {yesno, comment60("      ! option to calculate populations")});
        if (yesno == "yes" || yesno == "no") {
            rec.leg.ipop = yesno == "yes" ? 1 : 0;
            return;
        }
        rt::write_free(terminal, {" Try again!"});
    }
}

void inelastic_option()
{
    for (;;) {
        prompt("(9(/a))", {" You must include inelastic scattering due to collective modes.",
                           "  in order to obtain realistic estimates for close collisions",
                           "  and for total cross sections", " The low-lying modes are crucial, giant normally unimportant",
                           " You have four options:", "  Enter 1 if only low-lying modes",
                           "  Enter 2 if both low-lying and high-lying (giant) modes",
                           "  Enter 0 if only high-lying (giant) modes", "  Enter -1 if no inelastic modes."});
        int option = rec.inel.inel;
        if (!read_numbers({option}, not_a_number)) continue;
        record_numbers("(i4,a60)", {option}, comment60("   !inelastic options"));
        if (option >= -1 && option <= 2) {
            rec.inel.inel = option;
            return;
        }
        rt::write_free(terminal, {" Try again inelast"});
    }
}

void reaction_setup()
{
    int& inel = rec.inel.inel;
    vars.inelas = (inel == 1 || inel == 2) && !interactive() ? inel + 2 : inel;
    int status = vars.iqvalst;
    reaction::qvaletc_s(vars.iopt, rec.leg.iout, vars.inelas, status);
    if (status == 1) throw EndJob {rt::exit_failed};
    if (status == 3) {
        inel -= 2;
        rt::write_free(terminal, {"   so low-lying modes not included, and capture is unrealistic"});
    }
}

// ---- low-energy information and the energy entry ---------------------------

void low_energy_block()
{
    rt::write(unit_main, "(/a)", {" General information for low energy (zeta=1)"});
    rt::write(terminal, "(/a)", {" General information for low energy (zeta=1)"});
    auto& capt = rec.capt;
    vars.poten = 0.0;
    capt.ebar = 0.0;
    int status = status_current;
    physics::ebar_s(capt.ebar, capt.rbar, status);
    if (status == 1) throw EndJob {rt::exit_failed};
    if (status == 2) {
        rt::write_to({unit_main, terminal}, "(a,/a,f6.2,a)",
                              {" No Coulomb barrier for this system", "    Sum of nuclear radii =", capt.rbar, " fm"});
        int st = status_current;
        const double un = physics::unuc(capt.rbar, st);
        if (st == 1) throw EndJob {rt::exit_failed};
        vars.poten = un + rec.za.za * rec.za.zaa * rec.constant.e2 / capt.rbar;
        capt.ebar = vars.poten;
        rt::write_to({unit_main, terminal}, "(a,f8.2,a)", {"    Potential energy at this distance =", vars.poten, " MeV"});
    } else {
        rt::write_to({unit_main, terminal}, "(a,f8.2,a)", {" Height of nominal Coulomb barrier =", capt.ebar, " MeV"});
        rt::write_to({unit_main, terminal}, "(a,f6.2,a)", {" Radius of nominal Coulomb barrier =", capt.rbar, " fm"});
        int st = status_current;
        physics::ecrit_s(vars.ecr, vars.alc, vars.rcrit, st);
        if (st == 1) throw EndJob {rt::exit_failed};
        if (st == 2) {
            // No real critical angular momentum: there are no critical values
            // to print, only that fact.
            rt::write_free_to({unit_main, terminal}, {" No critical angular momentum for this system"});
        } else {
            for (const int unit : {unit_main, terminal}) {
                rt::write(unit, "(a,f8.2,a)",
                          {" Critical energy =", vars.ecr, " MeV, where there is no nominal barrier"});
                rt::write(unit, "(a,f8.2,a)", {" Corresponding critical angular momentum =", vars.alc, " hbar"});
                rt::write(unit, "(a,f6.2,a)", {"   and critical radius =", vars.rcrit, " fm"});
            }
        }
    }
    vars.rdens = rec.parm.rsum - 0.52;
    rt::write(terminal, "(a,f5.2,a)", {" Sum of nuclear half-density radii = ", vars.rdens, " fm"});
    rt::write(unit_main, "(a,f5.2,a)", {" Sum of nuclear half-density radii = ", vars.rdens, " fm"});
    vars.nestep = 1;
}

// Reads one energy value of the energy question; records it.
double energy_value(std::string_view fmt, rt::Items lines, double current, const char* comment)
{
    double v = current;
    for (;;) {
        prompt(fmt, lines);
        if (read_numbers({v}, not_a_number)) break;
    }
    record_numbers("(f10.5,a)", {v}, comment60(comment));
    return v;
}

// Asks for the energy in one of its three forms until one is accepted.
void energy_input()
{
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
            rec.iee.iee = 1;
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
            rec.iee.iee = 2;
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
        rec.iee.iee = 3;
        rec.elab.elab = eps * aa;
        rec.ecm.ecm = rec.elab.elab / (aa / aaa + 1.0);
        return;
    }
}

// The energy question with its printing, warnings and confirmation.
void energy_question()
{
    rt::FText<3>& out = main_state().out;
    for (;;) {
        energy_input();
        if (rec.iee.iee == 3) rt::write_to({unit_main, terminal}, "(a,f7.1,a)", {" E_lab/A =", vars.epslab, "  MeV/A"});
        if (rec.iee.iee >= 2) rt::write_to({unit_main, terminal}, "(a,f7.1,a)", {" E_lab =", rec.elab.elab, "  MeV"});
        rt::write_to({unit_main, terminal}, "(a,f7.1,a)", {" E_cm =", rec.ecm.ecm, " Mev"});
        rec.leg.ecm0 = rec.ecm.ecm;

        bool warned = false;
        if (vars.epslab > 10.0) {
            rt::write_free(terminal, {" Results may be unreliable: Bombarding energy too high!"});
            warned = true;
        } else if (rec.ecm.ecm < 0.7 * rec.capt.ebar || rec.ecm.ecm < 0.7 * vars.poten) {
            rt::write_free(terminal, {" Bombarding energy very low (pure Coulomb scattering)"});
            warned = true;
        }
        if (!warned) return;
        for (;;) {
            prompt_free({" Do you really want this? (yes or no)"});
            read_word(out);
            record("(a,a)", {out, comment60("      ! Do you really want this energy?")});
            if (out == "yes") return;
            if (out == "no") break;
            rt::write_free(terminal, {" Try again!"});
        }
    }
}

void energy_header()
{
    const MainState& st = main_state();
    const char* const header = "(/,3x,a5,' + ',a5,' at ',f6.1,' Mev lab. Date: ',a11,' at ',a5)";
    for (const int unit : {terminal, unit_main})
        rt::write(unit, header, {rec.char_.namea, rec.char_.nameaa, rec.elab.elab, st.ddd, st.ttt});
    static const char* const qtext[] = {" Q-value by average over two steps", " Q-values as difference between Fermi levels",
                                        " Q-value average between options 1 and 2", " Experimental Q-values"};
    if (vars.iopt >= 1 && vars.iopt <= 4) rt::write_free_to({unit_main, terminal}, {qtext[vars.iopt - 1]});

    // The radius shift of this energy is the one the user entered, never a
    // shift left over from the trajectories of an earlier energy.
    rec.vdr.vdr = vars.vdr_entered;
    vars.vdr0 = vars.vdr_entered;

    const double acc = rec.vdr.accur;
    const auto& s = rec.salt;
    if (rec.vdr.vdr != 0.0)
        rt::write_to({unit_main, terminal}, "(a,f5.2,a)", {" Sum of nuclear radii in potential changed by ", rec.vdr.vdr, " fm"});
    if (std::fabs(s.r0 - 1.27) > acc)
        rt::write_to({unit_main, terminal}, "(a,f5.2,a)", {" Nuclear radius parameter has been changed to ", s.r0, " fm"});
    if (rec.probc.adia != 1.0)
        rt::write_to({unit_main, terminal}, "(a,f8.6)", {" Program running as diffusion with artificial adia = ", rec.probc.adia});
    if (s.alevn != 8.0 || s.alevp != 8.0)
        rt::write_to({unit_main, terminal}, "(a,/,2(f5.2,a))", {" The level density parameter a has been changed to", s.alevn,
                                                   " for neutron and ", s.alevp, " for protons"});
    if (std::fabs(s.cckn - 1.0) > acc || std::fabs(s.cckp - 1.0) > acc)
        rt::write_to({unit_main, terminal}, "(a,/,a,2(f5.3,a))", {" Entered correction factor for overall strength", "   cckn = ",
                                                     s.cckn, " for neutrons  and cckp = ", s.cckp, " for protons"});
    if (s.aml != 1.6)
        rt::write_to({unit_main, terminal}, "(a/a,f4.2)", {" The factor M_l in formfactor has been changed to", "    M_l = ", s.aml});
    rt::write_free_to({unit_main, terminal}, {" General r-independent information"});
}

} // namespace

RunVars& run_vars() { return vars; }

RunOutcome run_body()
{
    reaction_partners();
    parameter_choice();
    standard_values();
    if (vars.istand == 1) {
        if (!change_menu()) return RunOutcome::restart_run;
    } else if (vars.istand == 2) {
        accuracy_question();
    }
    rt::write_to({unit_main, terminal}, "(a,e7.1)", {" Overall accuracy = ", rec.vdr.accur});
    additional_output();
    rec.ecm.ecm = 5.0 / (1.0 / rec.za.aa + 1.0 / rec.za.aaa);
    physics::constant_s();
    inelastic_option();
    reaction_setup();
    low_energy_block();
    energy_question();
    energy_header();
    // The computations of the energy follow here; until they exist the run
    // ends after the energy entry.
    return RunOutcome::new_run_question;
}

} // namespace program
