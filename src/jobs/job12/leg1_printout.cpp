// Job type 1: the names of the printout and the lines each name prints for
// a trajectory.  Unless a line says otherwise it goes to the main output
// file first and then to the terminal; a name with several lines writes
// them all to the main output file, then all to the terminal.
#include <algorithm>
#include <array>
#include <string>

#include "jobs/job12/leg1.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;
using model::unit_main;
using model::unit_terminal;
using model::write_main_and_terminal;

// The order in which the lines of the names are printed for a trajectory.
constexpr std::array<Leg1Quantity, n_leg1_quantities> printout_order = {
    Leg1Quantity::ppcapt, Leg1Quantity::dsigcap, Leg1Quantity::yrast, Leg1Quantity::thet,
    Leg1Quantity::pelas,  Leg1Quantity::sigdrut, Leg1Quantity::ww,    Leg1Quantity::preac,
    Leg1Quantity::thetav, Leg1Quantity::sigreac, Leg1Quantity::drift, Leg1Quantity::wida,
    Leg1Quantity::eav,    Leg1Quantity::eavin,   Leg1Quantity::tav,   Leg1Quantity::wide,
    Leg1Quantity::avma,   Leg1Quantity::avm,     Leg1Quantity::pinelas, Leg1Quantity::changer,
};

// Every quantity once in the printout order.
constexpr bool printed_once_each()
{
    // The loop casts every index from 0 up to n_leg1_quantities - 1 to a quantity and requires
    // exactly one occurrence of it in printout_order; a missing or repeated entry makes the
    // function return false.
    for (int k = 0; k < n_leg1_quantities; ++k)
        if (std::count(printout_order.begin(), printout_order.end(), static_cast<Leg1Quantity>(k)) != 1) return false;
    return true;
}
// Evaluated at compile time, so the build stops if a quantity is added without its place in
// printout_order, or is placed twice; otherwise a chosen name would print nothing, or print its
// lines twice in one pass.
static_assert(printed_once_each(), "the printout order holds every quantity of job type 1 once");

// Two lines of a quantity with its value "excluding elastic", first to the
// main output file, then to the terminal.
void pair_of_lines(const char* text, double all, double excluding, const char* unit, bool unit_on_second)
{
    // Both lines go to the main file before the terminal gets either. The first line always
    // carries the unit; unit_on_second decides whether the "excluding elastic" line carries it too
    // (false only for the energy fluctuations).
    for (int u : {unit_main, unit_terminal}) {
        rt::write(u, "(a,f8.3,a)", {text, all, unit});
        if (unit_on_second)
            rt::write(u, "(a,f8.3,a)", {"         excluding elastic = ", excluding, unit});
        else
            rt::write(u, "(a,f8.3,a)", {"         excluding elastic = ", excluding});
    }
}

// The mean phonon numbers of the modes above the accuracy: low-lying
// states, then giant resonances; 2+ before 3-; projectile before target.
void phonon_lines(double acc)
{
    // The label tables count from zero while the loops below count kind and nucleus from 1 and
    // lambda from 2, hence the subtractions when the label is built.
    static const char* const kinds[] = {"lowest", "giant "};
    static const char* const multipolarities[] = {" 2+", " 3-"};
    static const char* const nuclei[] = {" state in projectile", " state in target"};
    // The nesting fixes the print order: all low-lying modes before the giant resonances, within a
    // kind 2+ before 3-, within a multipolarity projectile before target.
    for (int kind = 1; kind <= model::n_kinds; ++kind) {
        for (int lambda = 2; lambda <= 3; ++lambda) {
            for (int nucleus = 1; nucleus <= model::n_nuclei; ++nucleus) {
                // The phonon number is indexed (nucleus, lambda, kind) with the same one-based
                // counters as the loops.
                const double phonons = rec.f0in.f0in(nucleus, lambda, kind);
                // Written as a negated comparison so that values at or below the accuracy and a
                // NaN are all skipped.
                if (!(phonons > acc)) continue;
                // The longest label, "lowest" + " 2+" + " state in projectile", is 29 characters;
                // "giant " is padded to the width of "lowest" so the labels line up.
                const rt::FText<29> label(std::string(kinds[kind - 1]) + multipolarities[lambda - 2] +
                                          nuclei[nucleus - 1]);
                // Unlike most lines here, the unit list names the terminal before the main file.
                rt::write_to({unit_terminal, unit_main}, "(a,a,a,f9.6)",
                             {" Excitation \"probability\" of ", label, " = ", phonons});
            }
        }
    }
}

// The lines of one quantity for the current trajectory.
void print_quantity(Leg1Quantity q)
{
    const Leg1Answers& a = leg1_state().answers;
    const Leg1Trajectory& t = leg1_state().traj;
    const auto& leg = rec.leg;
    const double acc = rec.vdr.accur;
    // The same test as the dialogue uses: only a resolution above the accuracy adds the resolution
    // and cut-off lines and switches W to its effective value.
    const bool resolution = a.tres > acc;
    switch (q) {
    case Leg1Quantity::ppcapt:
        write_main_and_terminal("(a,d12.5)", {" Capture probability = ", leg.ppcapt});
        break;
    case Leg1Quantity::dsigcap:
        write_main_and_terminal("(a,d12.5)", {" Capture cross section dsig/dl(mb) = ", t.dsigcapt});
        break;
    case Leg1Quantity::yrast:
        write_main_and_terminal("(a,f8.3)", {" \"Yrast-line\" for compound nucleus (MeV) = ", t.yrast});
        break;
    case Leg1Quantity::thet:
        // Only ilab == 1 prints the laboratory angle; every other value prints the c.m. angle.
        if (leg.ilab == 1)
            write_main_and_terminal("(a,f7.2,a)", {" Laboratory scattering angle = ", leg.thetaellabdg, " degrees"});
        else
            write_main_and_terminal("(a,f7.2,a)", {" Elastic scattering angle = ", leg.thetaeldg, " degrees"});
        break;
    case Leg1Quantity::pelas:
        // With a resolution, three lines on the emerging trajectory go to each unit in turn; the
        // plain elastic probability line below follows in both cases.
        if (resolution) {
            for (int u : {unit_main, unit_terminal}) {
                rt::write(u, "(a,d12.5)", {" \"Elastic probability\" for emerging trajectory = ", t.ppel});
                rt::write(u, "(a,f8.2,a)",
                          {u == unit_main ? "       with energy resolution =" : "       with energy resolution(FWHM) =",
                           a.tres, " MeV"});
                rt::write(u, "(a,f8.2,a)", {"       including kinetic energy loss less than ", a.telim, " MeV"});
            }
        }
        // rec.ex.pel is the probability without resolution and cut-off, printed whether or not the
        // resolution lines came first.
        write_main_and_terminal("(a,d12.5)", {" Elastic probability =", rec.ex.pel});
        break;
    case Leg1Quantity::sigdrut:
        // Without a resolution one line suffices and the break skips the resolution lines.
        if (!resolution) {
            write_main_and_terminal("(a,d12.5)", {" Elastic cross section/Rutherford =", t.sigdrut});
            break;
        }
        // The two units get the same lines and differ only in spacing.
        for (int u : {unit_main, unit_terminal}) {
            rt::write(u, "(a,d12.5)",
                      {u == unit_main ? " \"Elastic\" cross section/Rutherford = " : " \"Elastic\" cross section/Rutherford =",
                       t.sigdrut});
            rt::write(u, "(a,f8.3,a)", {"       including kinetic energy loss less than = ", a.telim, " MeV"});
            rt::write(u, "(a,f8.3,a)",
                      {u == unit_main ? "       with energy resolution(FWFM) =" : "       with energy resolution(FWFM) = ",
                       a.tres, " MeV"});
        }
        break;
    case Leg1Quantity::ww:
        // With a resolution the W printed is wweff, the value derived from the logarithm of the
        // floored survival probability, rather than the trajectory's own W.
        write_main_and_terminal("(a,f6.2,a,d12.5,a)", {" W(", leg.r, ") = ", resolution ? t.wweff : leg.ww, "  MeV"});
        break;
    case Leg1Quantity::preac:
        if (!resolution) {
            write_main_and_terminal("(a,d12.5)", {" Reaction probability (without capture) = ", leg.preacnc});
            break;
        }
        for (int u : {unit_main, unit_terminal}) {
            rt::write(u, "(a,d12.5)",
                      {u == unit_main ? " \"Reaction probability\" for emerging trajectory = "
                                      : " \"Reaction probability\" for emerging trajectory =",
                       t.ppra});
            rt::write(u, "(a,f8.2,a)", {"       with energy resolution(FWHM) = ", a.tres, " MeV"});
            rt::write(u, "(a,f8.2,a)", {"       excluding kinetic energy loss < ", a.telim, " MeV"});
        }
        break;
    case Leg1Quantity::thetav:
        if (leg.ilab == 1)
            write_main_and_terminal("(a,f7.2,a)", {" Lab scattering angle for reactions = ", t.thetrlabdg, " degrees"});
        else
            write_main_and_terminal("(a,f7.2,a)", {" Mean scattering angle for reactions = ", t.thetavdg, " degrees"});
        break;
    case Leg1Quantity::sigreac:
        if (!resolution) {
            write_main_and_terminal("(a,d13.5,a)", {" Reaction cross section = ", t.dsigreac, " mb/sterad"});
        } else {
            for (int u : {unit_main, unit_terminal}) {
                rt::write(u, "(a,d13.5,a)", {" \"Reaction\" cross section = ", t.dsigreac, " mb/sterad"});
                rt::write(u, "(a,f8.2,a)", {"       with energy resolution(FWHM) = ", a.tres, " MeV"});
                rt::write(u, "(a,f8.2,a)", {"       excluding kinetic energy loss < ", a.telim, " MeV"});
            }
        }
        // Any nonzero ilab adds the laboratory cross section, terminal first, while the angle line
        // above switches to the laboratory value only for ilab == 1.
        if (leg.ilab != 0) {
            rt::write(unit_terminal, "(a,d12.5,a)", {"     In lab = ", t.dsigreaclab, " mb/sterad"});
            rt::write(unit_main, "(a,d12.5,a)", {"    In lab = ", t.dsigreaclab, " mb/sterad"});
        }
        break;
    case Leg1Quantity::drift:
        // These are the drifts of the whole trajectory, not the per-reaction drifts that the table
        // rows write.
        write_main_and_terminal("(a,f7.3,a,f7.3)", {" Mass drift=", leg.drifta, "  Charge drift= ", leg.driftz});
        break;
    case Leg1Quantity::wida:
        // The main file and the terminal lines differ only by one space before "Charge".
        rt::write(unit_main, "(a,f7.3,a,f7.3)", {" Mass width=", leg.wida, " Charge width= ", leg.widz});
        rt::write(unit_terminal, "(a,f7.3,a,f7.3)", {" Mass width=", leg.wida, "  Charge width= ", leg.widz});
        break;
    case Leg1Quantity::eav:
        // The first value includes elastic events and the second excludes them; each pair goes
        // complete to the main file, then to the terminal.
        pair_of_lines(" Mean excitation energy of ejectile = ", leg.eava, rec.eav.eava0, " MeV", true);
        pair_of_lines(" Mean excitation energy of target = ", leg.eavaa, rec.eav.eavaa0, " MeV", true);
        break;
    case Leg1Quantity::eavin:
        for (int u : {unit_main, unit_terminal}) {
            rt::write(u, "(a,f8.3,a)", {" Inelastic excitation energy of ejectile = ", rec.inel.eavina, " MeV"});
            rt::write(u, "(a,f8.3,a)", {" Inelastic excitation energy of target = ", rec.inel.eavinaa, " MeV"});
        }
        break;
    case Leg1Quantity::tav:
        for (int u : {unit_main, unit_terminal}) {
            rt::write(u, "(a,f8.3,a)", {" Mean kinetic energy loss = ", leg.tav, " MeV"});
            // tavs0 is the loss per reacting event, leg.tav / (1 - pel), and 0 when pel lies
            // within 1e-5 of 1; for example tav = 10 MeV and pel = 0.5 give 20 MeV.
            rt::write(u, "(a,f8.3,a)", {"         excluding elastic = ", t.tavs0, " MeV"});
        }
        break;
    case Leg1Quantity::wide:
        pair_of_lines(" Fluctuation in ejectile energy = ", leg.widea, t.widea0, " MeV", false);
        pair_of_lines(" Fluctuation in recoil energy = ", leg.wideaa, t.wideaa0, " MeV", false);
        break;
    case Leg1Quantity::avma:
        pair_of_lines(" Average angular momentum of ejectile = ", rec.mav.avma, rec.mav.avma0, " hbar", true);
        pair_of_lines(" Average angular momentum of recoil = ", rec.mav.avmaa, rec.mav.avmaa0, " hbar", true);
        break;
    case Leg1Quantity::avm:
        for (int u : {unit_main, unit_terminal}) {
            rt::write(u, "(a,f8.3,a)", {" Average total angular momentum loss = ", leg.avm, " hbar"});
            rt::write(u, "(a,f8.3,a)", {"         excluding elastic = ", rec.mav.avm0, " hbar"});
        }
        break;
    case Leg1Quantity::pinelas:
        // Modes whose phonon number does not exceed the accuracy print nothing, so this name can
        // yield no line at all.
        phonon_lines(acc);
        break;
    case Leg1Quantity::changer:
        // changer is the exit-channel turning point of the delayed-loss orbit minus r; it keeps
        // the previous trajectory's rtex when no angle was found.
        write_main_and_terminal("(a,f7.4,a)", {" Average change in distance of closest approach = ", t.changer, " fm"});
        break;
    }
}

} // namespace

// Linear search of the keyword table; the first matching row wins, and "no" or any unknown name
// gives nullopt.
std::optional<Leg1Quantity> leg1_quantity(const Leg1Name& name)
{
    for (const Leg1QuantityRow& row : leg1_quantity_rows)
        if (name == row.keyword) return row.quantity;
    return std::nullopt;
}

void leg1_printout()
{
    const Leg1Answers& a = leg1_state().answers;
    const auto& leg = rec.leg;
    // With no names chosen, only a progress line reaches the terminal; otherwise the heading goes
    // to both units after a blank line.
    if (a.leg1out == 0)
        rt::write(unit_terminal, "(a,f7.2,a,f6.2,a)", {"    Calculates for l = ", leg.al, " hbar (r = ", leg.r, " fm)"});
    else
        write_main_and_terminal("(/a,f7.2,a,f6.2,a)", {"    Results for l = ", leg.al, " hbar (r = ", leg.r, " fm)"});
    // One pass per chosen name (one pass without a name when none is
    // chosen); with the additional output the yrast and distance-change
    // lines come in every pass.
    const bool additional = leg.iout == 1;
    // max(1, leg1out) runs one pass even when no name is chosen; named is then nullopt, so that
    // pass prints only the yrast and distance-change lines, and only with the additional output.
    for (int n = 1; n <= std::max(1, a.leg1out); ++n) {
        // Only the first leg1out entries of outleg1 are read; the index is shifted to zero-based.
        const std::optional<Leg1Quantity> named =
            n <= a.leg1out ? leg1_quantity(a.outleg1[static_cast<std::size_t>(n - 1)]) : std::nullopt;
        // Walking printout_order, not the order of the names, keeps a pass's lines in a fixed
        // sequence. For example, with iout == 1 and the name "thet", the pass prints yrast, thet,
        // then changer.
        for (Leg1Quantity q : printout_order) {
            const bool always = additional && (q == Leg1Quantity::yrast || q == Leg1Quantity::changer);
            // A name equal to yrast or changer is printed once per pass even with the additional
            // output, since one test covers both conditions.
            if (named == q || always) print_quantity(q);
        }
    }
}

} // namespace jobs
