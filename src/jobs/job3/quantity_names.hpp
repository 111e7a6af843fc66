// One answer of the list of additional quantities tabulated for given energy
// loss, alike in job type 3 and in job type 4's kinetic-energy sub-job.
#pragma once

#include <cstddef>

#include "jobs/job3/leg3_detail.hpp"
#include "model/units.hpp"
#include "runtime/fixed.hpp"
#include "runtime/io.hpp"

namespace jobs {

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

} // namespace jobs
