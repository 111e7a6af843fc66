// The quantities tabulated for given energy loss, and their list in the
// dialogue, alike in job type 3 and in job type 4's kinetic-energy sub-job.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dialogue/conventions.hpp"
#include "model/units.hpp"
#include "runtime/fixed.hpp"
#include "runtime/io.hpp"

namespace jobs {

// The quantities that job type 3 (options 1 and 4) and sub-job 4 may
// tabulate per loss bin.
enum class Quantity {
    edist,   // probability density of the loss [1/MeV]
    driftn,  // mean drift in neutron number
    driftz,  // mean drift in proton number
    mavdis,  // mean angular-momentum loss [hbar]
    scatang, // mean scattering angle, c.m. [degree]
    scatlab, // mean scattering angle, laboratory [degree]
    dsigde,  // double-differential cross section, c.m. [mb/MeV/sr]
    dsiglab, // double-differential cross section, laboratory [mb/MeV/sr]
};

// The name of a quantity as the user enters it and the tables show it.
std::string_view quantity_name(Quantity q);

// One name of the list: the quantity's entries for ilab 0 (cm) and 1 (lab),
// and the job's flag that the quantity is wanted.
template <class State>
struct ListedQuantity {
    const char* name;
    Quantity cm, lab;
    bool State::*flag;
};

// Takes `word` when the vocabulary has it and `room` entries are left: its
// flag set and its entries appended through append(s, quantity) (a c.m.
// name becomes the laboratory one with ilab 1, and takes the laboratory one
// before it with ilab 2).  Returns false, after telling the terminal why,
// for a full list or a name not in the vocabulary.
template <class State, std::size_t N, class Append>
bool take_quantity(State& s, const rt::FText<7>& word, const ListedQuantity<State> (&vocabulary)[N], int ilab,
                   int room, Append&& append)
{
    for (const ListedQuantity<State>& e : vocabulary) {
        if (!(word == e.name)) continue;
        const bool both = ilab == 2 && e.cm != e.lab;
        if (room < (both ? 2 : 1)) {
            rt::write_free(model::unit_terminal, {" There is only room for 10 quantities!"});
            return false;
        }
        s.*(e.flag) = true;
        if (both) append(s, e.lab);
        append(s, ilab == 1 ? e.lab : e.cm);
        return true;
    }
    rt::write_free(model::unit_terminal, {" Wrong spelling, try again!"});
    return false;
}

// What the routine makes of one answer of the list other than "no".
enum class NameAnswer {
    accepted,  // taken into the list
    refused,   // not taken (misspelt, or no room): asked again, counted
    set_aside, // neither taken nor recorded nor counted (edist in job type 3)
};

// The list of additional quantities, until "no": `ask()` prompts before
// every answer, `take(word)` judges each other answer.  Every answer but
// one set aside is recorded as typed; refused answers in a row count
// towards the bound of the question.
template <class Ask, class Take>
void quantity_list(Ask&& ask, Take&& take)
{
    const std::string comment = dialogue::comment60("      !additional quantities");
    for (dialogue::Refusals refused;;) {
        ask();
        rt::FText<7> word;
        dialogue::read_word(word);
        const bool no = word == "no";
        const NameAnswer answer = no ? NameAnswer::accepted : take(word);
        if (answer == NameAnswer::set_aside) continue;
        dialogue::record("(a,a)", {word, comment});
        if (no) return;
        if (answer == NameAnswer::accepted)
            refused = dialogue::Refusals {};
        else
            refused.count();
    }
}

} // namespace jobs
