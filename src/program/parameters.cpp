// The model parameters of a run: the parameter choice, the standard values,
// the change menu with one function per menu letter, the accuracy, and the
// additional output with its special options.
#include "program/parameters.hpp"

#include <cmath>

#include "physics/constants.hpp"
#include "physics/turning.hpp"
#include "program/stage.hpp"
#include "reaction/capture.hpp"
#include "reaction/qvaletc.hpp"

namespace program {

void parameter_choice()
{
    RunVars& vars = run_vars();
    const std::size_t k = letter_menu("(5(/a))",
                                      {" If you want to run calculation with standard parameters", " enter: s for standard.",
                                       " If you want to change parameters enter: c for change.",
                                       " If you only want to change the accuracy enter: a for accuracy.",
                                       " If you have regrets enter: e for exit."},
                                      {"s", "c", "a", "e"}, "      !  cannot be changed", " Try again!");
    switch (k) {
    case 0:
        rt::write_free(unit_main, {" Standard parameters overall"});
        record("(a,a)", {comment60("     !except if you change to a and enter accuracy here")});
        vars.istand = parameters_standard;
        return;
    case 1:
        rt::write_free(unit_main, {" Nonstandard parameters "});
        vars.istand = parameters_changed;
        return;
    case 2:
        rt::write_free(unit_main, {" Standard parameters, except accuracy"});
        vars.istand = parameters_accuracy;
        return;
    default: throw EndJob {rt::exit_chosen};
    }
}

void standard_values()
{
    RunVars& vars = run_vars();
    rec.vdr.accur = standard_accuracy;
    vars.accur0 = standard_accuracy;
    vars.iopt = reaction::qopt_fermi;
    rec.leg.ipop = 0;
    rec.vdr.vdr = 0.0;
    vars.vdr_entered = 0.0;
    rec.probc.jscale = 1.15;
    rec.salt.alevn = standard_level_density;
    rec.salt.alevp = standard_level_density;
    rec.probc.adia = 1.0;
    rec.salt.cckn = 1.0;
    rec.salt.cckp = 1.0;
    rec.salt.aml = standard_aml;
    vars.camml = 1.0;
    vars.corr = 1.0;
    vars.scale_delta = 0.0;
    vars.iqvalst = 0;
    rec.salt.r0 = standard_r0;
    rec.selec.ecutod = 1.0;
    rec.selec.pcut = 5.0;
    rec.scatang.delw = 0.5;
    rec.scatang.w0 = 1.0;
    rec.angdis.deltet = 6.0;
    vars.icoul = coulomb_standard;
}

// The accuracy question (letter A, or the answer "a"): asked until a value
// from `min_accuracy` to 0.01 is given (every tolerance of the program is a
// multiple of it: 0 would leave the searches without one, and below the
// floor they fail).
void accuracy_question()
{
    for (Refusals refused;; refused.count()) {
        prompt("(/a/a)", {" Standard accuracy is .0001. You may change this by",
                          "   entering new overall accuracy < .01"});
        double a = rec.vdr.accur;
        if (!read_numbers({a}, not_a_number)) continue;
        record_numbers("(f15.13,a)", {a}, comment60("      ! overall accuracy"));
        if (a > 0.01) {
            rt::write_free(unit_terminal, {" Accuracy must be less than .01"});
            continue;
        }
        if (!(a >= min_accuracy)) {
            rt::write(unit_terminal, "(a,1pe7.1,a)",
                      {" Accuracy must be at least ", min_accuracy, ": below it the searches and integrations fail"});
            continue;
        }
        rec.vdr.accur = a;
        run_vars().accur0 = a;
        return;
    }
}

namespace {

// Letter C: where Coulomb excitation is included.
void coulomb_option()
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
    run_vars().icoul = v == 1 ? coulomb_everywhere : v == 2 ? coulomb_neglected : coulomb_standard;
    rt::write_free(unit_terminal, {line});
    rt::write_free(unit_main, {line});
}

// Letter Q: the prescription of the effective Q-values.
void qvalue_option()
{
    RunVars& vars = run_vars();
    vars.iopt = menu_integer("(6(/a))",
                             {" In the program the Q-values are taken as difference between",
                              "  Fermi levels in target and projectile (option 2 below)",
                              " You may choose other options for the Q-values: Enter", "   1 for average over two steps,",
                              "   2 for difference between Fermi levels (default),", "   3 for average between 1 and 2"},
                             vars.iopt, reaction::qopt_two_step, reaction::qopt_one_step, "      ! Q-value option");
}

// Letter R: the nuclear radius parameter of the formfactors.
void radius_parameter()
{
    rec.salt.r0 = menu_real("(4(/a))",
                            {" The program uses a nuclear radius parameter of r_0 = 1.27 fm",
                             "  to calculate formfactors for transfer.",
                             "  You may change r_0 without changing the ion-ion potential.",
                             " Enter: r_0 (1.27 if no change)"},
                            rec.salt.r0, "(f10.7,a)", "      ! nuclear radius parameter");
}

// True when the shift vdr [fm] of the sum of the potential radii leaves a
// potential the trajectories can use; otherwise says why on the terminal.
// Both radii must stay above 0 (vdr > -R), and the nuclear potential, which
// reaches some 15 fm beyond the sum of the radii, must end inside the range
// where the outer turning points are sought (R + vdr + 15 fm <= 50 fm).
bool radius_shift_accepted(double vdr)
{
    const double r = physics::unshifted_radius_sum();
    const double lowest = -r, highest = physics::turning_search_end - physics::nuclear_reach - r;
    if (vdr > lowest && vdr <= highest) return true;
    // The bound shown is rounded inwards, so that a value within it is accepted.
    if (vdr <= lowest)
        rt::write(unit_terminal, "(a,f7.2,a)",
                  {" The radii would be 0 or less: vdr must lie above", std::ceil(100.0 * lowest) / 100.0, " fm"});
    else
        rt::write(unit_terminal, "(a,f7.2,a)",
                  {" The potential would reach beyond 50 fm: vdr must be at most", std::floor(100.0 * highest) / 100.0,
                   " fm"});
    return false;
}

// Letter I: the shift of the ion-ion potential radius, asked again (after
// its record) while it leaves no usable potential.
void potential_radius_shift()
{
    RunVars& vars = run_vars();
    for (Refusals refused;; refused.count()) {
        const double vdr = menu_real("(4(/a))",
                                     {" The program uses the ion-ion potential of Akyuz-Kestrup",
                                      "  to calculate the trajectory and inelastic formfactors.",
                                      "  You may change the radius by an amount vdr", " Enter: vdr in fm. (0 if no change)"},
                                     vars.vdr_entered, "(f10.7,a)", "      ! change in ion-ion potential radius");
        if (!radius_shift_accepted(vdr)) continue;
        vars.vdr_entered = vdr;
        rec.vdr.vdr = vdr;
        return;
    }
}

// Letter B: the correction factor of the barrier penetration.
void penetration_correction()
{
    RunVars& vars = run_vars();
    vars.scale_delta = menu_real("(6(/a))",
                                 {" Barrier penetration is calculated by WKB-method using the",
                                  "   inverse of the reduced mass of the colliding nuclei.",
                                  " You may introduce a correction factor (1+sc*delta) to account",
                                  "   for less mass involved. Enter correction factor sc", "   (i.e. 0 for no change )"},
                                 vars.scale_delta, "(f7.3,a)", "      ! correction factor for barrier penetration");
}

// Letter D: the level-density parameters of neutrons and protons.
void level_density_parameters()
{
    for (Refusals refused;; refused.count()) {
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
        rt::write_free(unit_terminal, {" Try again!"});
    }
}

// Letter F: the normalisation of the transfer formfactors and of M_l.
void formfactor_corrections()
{
    for (Refusals refused;; refused.count()) {
        menu_two_reals("(/a/a/a/a)",
                       {" The formfactors for transfer are calculated as in the paper",
                        " You may change the overall normalization by entering",
                        "   a correction factor for the neutron formfactors k_n",
                        "   and the proton formfactors k_p (i.e. enter 1 1 for no change)"},
                       rec.salt.cckn, rec.salt.cckp, "(2f6.4,a)",
                       "      ! transfer formfactor corrections to  k_n,k_p");
        RunVars& vars = run_vars();
        double c = vars.camml;
        if (!second_real("(/a/a/a)",
                         {" You may also enter a correction factor for the angular",
                          "   momentum dependence (M_l) in the formfactors", "  (i.e. enter 1 for no change)"},
                         c, "(f6.4,a)", "      ! corrections to M_l in formfactor"))
            continue;
        vars.camml = c;
        rec.salt.aml = standard_aml * c;
        return;
    }
}

// Letter P: the selection of collective states treated as continuous.
void collective_selection()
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

// Letter L: the delay of the energy loss and the angular smoothing.
void angular_parameters()
{
    for (Refusals refused;; refused.count()) {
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
        // The Wilczynski tables are smoothed with a Gaussian of this width:
        // a width that is not positive would divide by zero.
        if (dt > 0.0 && std::isfinite(dt)) {
            rec.angdis.deltet = dt;
            return;
        }
        rt::write_free(unit_terminal, {" Try again!"});
    }
}

// The adiabaticity of the special options.  Returns false when the answer
// cannot be read (the additional-output question is asked again); a value
// of 0 or less is refused and the question asked again.
bool adiabaticity_question()
{
    const char* const comment = "      ! adiabaticity parameter";
    for (Refusals refused;; refused.count()) {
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
        rt::write_free(unit_terminal, {" Try again!"});
    }
}

} // namespace

bool change_menu()
{
    for (;;) {
        const std::size_t k = letter_menu(
            "(13(/a))",
            {" You have the possibility to change the following parameters:",
             "  Prescription for the choice of effective Q-values: Enter Q", "  The ion-ion potential: Enter I",
             "  The nuclear radius parameter: Enter R", "  Level density parameter a: Enter D",
             "  Parameters for formfactors: Enter F", "  Parameters for giant resonances: Enter G",
             "  Parameters for barrier penetration and shift: Enter B",
             "  Parameters for angular distributions: Enter L", "  Overall accuracy of calculation: Enter A",
             "  Parameter for special treatment of collective states: Enter P",
             "  Options for Coulomb excitation: Enter C", "  If exit: Enter E", "  More possibilities appear later.",
             " If no more changes here: Enter N"},
            {"N", "E", "G", "C", "Q", "R", "I", "D", "F", "P", "L", "B", "A"},
            "      !  parameters to be changed, cannot be changed", " Wrong spelling, try again!");
        switch (k) {
        case 0: return true;
        case 1: return false;
        case 2: run_vars().iqvalst = reaction::qvaletc_ask_giant; break;
        case 3: coulomb_option(); break;
        case 4: qvalue_option(); break;
        case 5: radius_parameter(); break;
        case 6: potential_radius_shift(); break;
        case 7: level_density_parameters(); break;
        case 8: formfactor_corrections(); break;
        case 9: collective_selection(); break;
        case 10: angular_parameters(); break;
        case 11: penetration_correction(); break;
        default: accuracy_question(); break;
        }
    }
}

void additional_output()
{
    rt::FText<4> answer;
    rt::FText<3> yesno;
    for (Refusals refused;; refused.count()) {
        const std::size_t k = word_menu("(2(/a)/a,a15,a,4(/a))",
                                        {" Besides the standard output, you may want additional output",
                                         "  or a record of various parameters and variables", "  in the ", "FOR098.DAT",
                                         " file. They are specified later", "   Enter yes if you want this.",
                                         " You may also choose various special options", "   Enter opt if you want this.",
                                         " If you want both: Enter both. If you want neither: Enter no"},
                                        {"no", "yes", "opt", "both"},
                                        "     !additional output, special options, don`t change", " Try again", answer);
        // Additional output on unit 98 for "yes" and "both".
        rec.leg.iout = (k == 1 || k == 3) ? 1 : 0;
        if (k <= 1) return;

        if (!adiabaticity_question()) continue;

        word_question(rerun_dialogue, "(/a/a)",
                      {" If you want to calculate population of single particle states",
                       "  after the collision, enter yes, otherwise no"},
                      yesno, "      ! option to calculate populations");
        // The refused answer is recorded too, so that a replay goes back to
        // the additional-output question with it.
        if (yesno == "yes" || yesno == "no") {
            rec.leg.ipop = yesno == "yes" ? 1 : 0;
            return;
        }
        rt::write_free(unit_terminal, {" Try again!"});
    }
}

int capture_nuclei()
{
    const RunVars& v = run_vars();
    return v.icoul == coulomb_neglected ? v.ipt + reaction::capture_point_charge : v.ipt;
}

} // namespace program
