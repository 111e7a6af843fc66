// The questions of job type 3, asked at the first trajectory of the first
// energy of a run: the option, the energy resolution, the minimum scattering
// angle and, for the kinetic-energy options, the quantities to tabulate.
#include <algorithm>
#include <string>
#include <string_view>

#include "dialogue/conventions.hpp"
#include "dialogue/questions.hpp"
#include "jobs/common/resolution.hpp"
#include "jobs/distributions/quantity_names.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/fixed.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using dialogue::comment60;
using dialogue::prompt;
using dialogue::Reading;
using dialogue::record;
using dialogue::Refusals;
using model::rec;
using model::unit_terminal;

constexpr const char* not_a_number = " you must provide a number";

// One number, asked (prompt included) until it can be read, on the
// routine's own count of unreadable answers: given_up at the sixth in a row.
template <class T>
DialogueOutcome read_number(dialogue::OwnCount& icheck, std::string_view fmt, rt::Items lines, T& v,
                            const std::string& comment)
{
    for (;;) {
        prompt(fmt, lines);
        switch (dialogue::read_values(icheck, {v}, not_a_number, comment)) {
        case Reading::given_up: return DialogueOutcome::given_up;
        case Reading::unreadable: continue;
        case Reading::read: return DialogueOutcome::answered;
        }
    }
}

// The option, 1 to 4: recorded as typed, then checked.
DialogueOutcome option_question(Leg3State& s)
{
    const std::string comment = comment60("   !options for leg3, cannot be changed to or from 1!");
    for (Refusals refused;; refused.count()) {
        int option = s.option;
        if (read_number(s.icheck, "(5(a/))",
                        {"  You have the following choices:", " 1. Distribution in total kinetic energy",
                         " 2. Distribution in excitation energy of projectile",
                         " 3. Distribution in excitation energy of target", " 4. Wilczynski plot",
                         " Enter your choice:"},
                        option, comment) == DialogueOutcome::given_up)
            return DialogueOutcome::given_up;
        dialogue::record_numbers("(i5,a)", {option}, comment);
        if (option >= leg3_kinetic_loss && option <= leg3_wilczynski) {
            s.option = option;
            return DialogueOutcome::answered;
        }
        rt::write_free(unit_terminal, {" your choice must be 1,2,3 or 4!"});
    }
}

// The energy resolution (FWHM), at least 1 MeV: recorded as used, then
// asked again when wider than the widest taken.
DialogueOutcome resolution_question(Leg3State& s)
{
    const std::string comment = comment60("    !energy resolution in MeV");
    for (Refusals refused;; refused.count()) {
        double tres = s.tres;
        if (read_number(s.icheck, "(a/a/a/a)",
                        {" You must calculate the energy distributions", "  with a finite energy resolution (FWHM).",
                         " Enter width in MeV", "  (if you enter a number <1 MeV, width is set equal to 1 MeV)"},
                        tres, comment) == DialogueOutcome::given_up)
            return DialogueOutcome::given_up;
        tres = std::max(tres, 1.0);
        dialogue::record_numbers("(f7.4,a)", {tres}, comment);
        if (resolution_refused(tres)) continue;
        s.tres = tres;
        return DialogueOutcome::answered;
    }
}

// Room left in the list for the names still to come: option 4 keeps the
// last entry for edist.
int room(const Leg3State& s)
{
    const int reserved = s.option == leg3_wilczynski ? 1 : 0;
    return leg3_max_names - reserved - s.leg3out;
}

void append(Leg3State& s, Quantity q) { s.outleg3[static_cast<std::size_t>(s.leg3out++)] = q; }

// One name of the list other than "no": "edist" set aside with a line; a
// name of the vocabulary taken, its flag set and its entries appended (a
// c.m. name becomes the laboratory one with ilab 1, and takes the
// laboratory one before it with ilab 2).
NameAnswer name_answer(Leg3State& s, const rt::FText<7>& word)
{
    static constexpr ListedQuantity<Leg3State> vocabulary[] = {
        {"driftn", Quantity::driftn, Quantity::driftn, &Leg3State::driftout},
        {"driftz", Quantity::driftz, Quantity::driftz, &Leg3State::driftout},
        {"mavdis", Quantity::mavdis, Quantity::mavdis, &Leg3State::mavtout},
        {"scatang", Quantity::scatang, Quantity::scatlab, &Leg3State::scatout},
        {"dsigde", Quantity::dsigde, Quantity::dsiglab, &Leg3State::scatout},
    };
    if (word == "edist") {
        rt::write_free(unit_terminal, {" edist is automatically chosen"});
        return NameAnswer::set_aside;
    }
    const auto add = [](Leg3State& st, Quantity q) { append(st, q); };
    return take_quantity(s, word, vocabulary, rec.leg.ilab, room(s), add) ? NameAnswer::accepted
                                                                           : NameAnswer::refused;
}

// The name list, until "no".  Option 4 asks every time below its heading;
// option 1 under the heading of the question before, once.
void name_list(Leg3State& s)
{
    const auto ask = [&s] {
        if (s.option == leg3_wilczynski)
            prompt("(a/a)", {" Besides the TKE versus angle (Wilczynski plot)",
                             "  You may tabulate variables from the following list"});
        dialogue::prompt_continued("(6(a/),a)", {"  (in paranthesis their significance):",
                             " driftn (mean drift in N for given energy loss)",
                             " driftz (mean drift in Z for given energy loss)",
                             " mavdis (mean ang. momentum loss for given energy loss)",
                             " scatang (mean scattering angle for given energy loss)",
                             " dsigde (double differential cross section)", " Enter name of variable, no if no more"});
    };
    quantity_list(ask, [&s](const rt::FText<7>& word) { return name_answer(s, word); });
}

// Option 1: whether each trajectory's distribution is tabulated.  An answer
// other than yes or no starts from an empty list too.
void additional_output_question(Leg3State& s)
{
    rt::FText<3> word;
    dialogue::word_question(dialogue::rerun_dialogue, "(a/a)",
                            {" You may obtain the results for each trajectory",
                             " stored in FOR098.DAT file. Enter yes, or no if not."},
                            word, "    !additional output?");
    s.leg3out = 0;
    if (word == "yes") {
        append(s, Quantity::edist);
        prompt("(a/a/a/a)", {" You now obtain for each value of r:", "  The elastic scattering angle,",
                             "  the elastic cross section divided by Rutherford,",
                             "  and the kinetic energy distribution."});
    }
    prompt("(a/a)", {" Besides the energy distribution (edist)", "  You may calculate variables from the following list"});
}

} // namespace

DialogueOutcome minimum_angle_question(dialogue::OwnCount& icheck, double& scatminn, double& scatmin)
{
    const std::string comment = comment60("   !minimum scattering angle i degrees");
    double entry = scatminn;
    if (read_number(icheck, "(a/a/a/a)",
                    {" Since the total cross section diverges you should enter",
                     "  the minimum elastic scattering angle to be included",
                     "  (in degrees) for large impact parameters,",
                     "  if negative, this angle is measured from the rainbow angle"},
                    entry, comment) == DialogueOutcome::given_up)
        return DialogueOutcome::given_up;
    scatminn = entry;
    scatmin = minimum_angle(rec.leg.thrain, scatminn, rec.vdr.accur);
    dialogue::record_numbers("(f8.3,a)", {scatminn}, comment);
    return DialogueOutcome::answered;
}

DialogueOutcome leg3_dialogue(Leg3State& s)
{
    rt::write(unit_terminal, "(/a/a/a/a/a,f7.3,a)",
              {" You have decided to calculate total cross sections",
               "  as function of kinetic energy loss or excitation energy,",
               "  i.e. the cross section integrated over angles",
               "  summed over N and Z and integrated over transferred L", " Stepwidth in r is delr =", rec.leg.delr,
               " fm"});
    s.driftout = s.mavtout = s.scatout = false;
    if (option_question(s) == DialogueOutcome::given_up) return DialogueOutcome::given_up;
    if (resolution_question(s) == DialogueOutcome::given_up) return DialogueOutcome::given_up;
    if (minimum_angle_question(s.icheck, s.scatminn, s.scatmin) == DialogueOutcome::given_up)
        return DialogueOutcome::given_up;

    switch (s.option) {
    case leg3_projectile_excitation:
    case leg3_target_excitation:
        prompt("(a/a)", {" You obtain the energy distribution for each trajectory", "   in the FOR098.DAT file."});
        s.ntab = 1;
        s.leg3out = 1;
        return DialogueOutcome::answered;
    case leg3_kinetic_loss: additional_output_question(s); break;
    default:
        s.driftout = s.mavtout = s.scatout = true;
        s.leg3out = 0;
        break;
    }
    name_list(s);

    if (s.leg3out == 0) {
        s.ntab = 0;
        return DialogueOutcome::answered;
    }
    if (s.option == leg3_wilczynski) {
        append(s, Quantity::edist);
        s.ntab = 1;
        return DialogueOutcome::answered;
    }
    rt::FText<3> word;
    s.ntab = dialogue::yes_no(dialogue::rerun_dialogue, "(a/a)",
                              {" If you want tables of each of the quantities you specified",
                               "  enter yes. Otherwise enter no"},
                              word, "    !tables of quantities specified?", " Try again!")
                 ? 1
                 : 0;
    return DialogueOutcome::answered;
}

} // namespace jobs
