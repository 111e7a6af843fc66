// The questions of sub-job 4, asked at the first trajectory of the first
// energy of a run: Wilczynski tables, additional output, the quantity list,
// the tables, the partitions (selectnz_s), the resolution and cut, and the
// minimum scattering angle of the (0,0) partition.
#include <algorithm>
#include <string>
#include <string_view>

#include "dialogue/conventions.hpp"
#include "dialogue/questions.hpp"
#include "jobs/common/resolution.hpp"
#include "jobs/distributions/quantity_names.hpp"
#include "jobs/job3/shared_pieces.hpp"
#include "jobs/job4/leg44.hpp"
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

// The Wilczynski question, its introduction repeated after every refused
// answer; only the accepted answer is recorded.
void wilczynski_question(Leg44State& s)
{
    constexpr dialogue::Style unrecorded {false, false};
    rt::FText<3> word;
    for (Refusals refused;; refused.count()) {
        rt::write(unit_terminal, "(/a/a/a/a/a,f7.3,a)",
                  {" You have decided to calculate total cross sections",
                   "  for selected partitions as functions of total kinetic energy",
                   "  i.e. cross sections integrated over angles", "  (and integrated over transferred L)",
                   " Stepwidth in r is delr =", rec.leg.delr, " fm"});
        dialogue::word_question(unrecorded, "(a/a/a)",
                                {" You may obtain a table to make a Wilczynski plot",
                                 "  for each partition (to be specified later)", " Answer yes or no"},
                                word, "");
        if (word == "yes" || word == "no") break;
        rt::write_free(unit_terminal, {" Try again!"});
    }
    s.wilczynski = s.scatout = word == "yes";
    record("(a,a)", {word, comment60("       !wilczynski plot?")});
}

void append(Leg44State& s, Quantity q) { s.outleg4[static_cast<std::size_t>(s.leg4out++)] = q; }

// One name of the list other than "no": a name of the vocabulary taken,
// its flag set and its entries appended (a c.m. name becomes the
// laboratory one with ilab 1, and takes the laboratory one before it with
// ilab 2).
NameAnswer name_answer(Leg44State& s, const rt::FText<7>& word)
{
    static constexpr ListedQuantity<Leg44State> vocabulary[] = {
        {"mavdis", Quantity::mavdis, Quantity::mavdis, &Leg44State::mavtout},
        {"scatang", Quantity::scatang, Quantity::scatlab, &Leg44State::scatout},
        {"dsigde", Quantity::dsigde, Quantity::dsiglab, &Leg44State::scatout},
    };
    const auto add = [](Leg44State& st, Quantity q) { append(st, q); };
    return take_quantity(s, word, vocabulary, rec.leg.ilab, leg44_max_names - s.leg4out, add) ? NameAnswer::accepted
                                                                                              : NameAnswer::refused;
}

// The quantity list, until "no".
void name_list(Leg44State& s)
{
    const auto ask = [] {
        prompt("(7(a/))", {" Besides the energy distribution (edist)",
                           "  You may calculate, and display for each r, variables from",
                           "  the following list (in paranthesis their significance):",
                           " mavdis (mean ang. momentum loss for given energy loss)",
                           " scatang (mean scattering angle for given energy loss)",
                           " dsigde (double differential cross section)", " Enter name of variable, no if no more"});
    };
    quantity_list(ask, [&s](const rt::FText<7>& word) { return name_answer(s, word); });
}

// The tables: the first five quantities of the list, the others named.
void tables_question(Leg44State& s)
{
    rt::FText<3> word;
    s.ntab = dialogue::yes_no(dialogue::rerun_dialogue, "(a/a)",
                              {" If you want tables of each of the quantities you specified",
                               "  enter yes. Otherwise enter no"},
                              word, "    !tables of quantities specified?", " Try again!");
    s.lout = 0;
    if (!s.ntab) return;
    for (int k = 1; k <= s.leg4out; ++k) {
        const std::string_view name = quantity_name(s.outleg4[static_cast<std::size_t>(k - 1)]);
        if (k > leg44_max_tables) {
            rt::write_free(unit_terminal, {" No table for " + std::string(name) + ": only room for 5"});
            continue;
        }
        s.istore[static_cast<std::size_t>(k - 1)] = 10 * k + 10;
        s.xname[static_cast<std::size_t>(k - 1)] = name;
        s.lout = k;
    }
}

// The resolution and the cut: recorded when readable, asked again while
// the resolution is negative or wider than the widest taken, or the cut
// lies outside the range taken.
DialogueOutcome resolution_question(Leg44State& s)
{
    const std::string comment = comment60("    !energy resolution(FWHM)and cutoff in MeV");
    for (Refusals refused;; refused.count()) {
        prompt("(4(/a))", {" You may calculate the energy distributions with a finite",
                           "  energy resolution tres(FWHM) and cut-off.",
                           "  The cut-off may be negative (default = -20MeV)",
                           " Enter tres and ecut in MeV (0,-20 if not)"});
        double tres = s.tres, ecut = s.ecut;
        switch (dialogue::read_values(s.icheck, {tres, ecut}, " you must provide two numbers", comment)) {
        case Reading::given_up: return DialogueOutcome::given_up;
        case Reading::unreadable: continue;
        case Reading::read: break;
        }
        dialogue::record_numbers("(2f7.4,a)", {tres, ecut}, comment);
        if (tres < 0.0) {
            rt::write_free(unit_terminal, {" Try again"});
            continue;
        }
        if (resolution_refused(tres) || loss_cut_refused(ecut)) continue;
        s.tres = tres;
        s.ecut = ecut;
        return DialogueOutcome::answered;
    }
}

// The minimum angle of the (0,0) partition.
DialogueOutcome zero_partition_angle(Leg44State& s)
{
    if (s.tres < leg44_min_res)
        prompt("(2(/a))", {" Since you have selected delta_N=delta_Z=0,",
                           "   tres will be set equal to .2 for this partition"});
    return minimum_angle_question(s.icheck, s.scatminn, s.scatmin);
}

} // namespace

DialogueOutcome leg44_dialogue(Leg44State& s)
{
    s.wilczynski = s.scatout = s.mavtout = false;
    s.ecut = -20.0;
    s.leg4out = 0;
    s.ntab = false;
    s.lout = 0;
    s.lnzmax = 0;

    wilczynski_question(s);

    rt::FText<3> word;
    dialogue::word_question(dialogue::rerun_dialogue, "(a/a)",
                            {" You may also obtain the results for each trajectory",
                             " stored in FOR098.DAT file. Enter yes, or no if not."},
                            word, "    !additional output?");
    if (word == "yes") {
        append(s, Quantity::edist);
        prompt("(a/a/a/a)", {" You now obtain for each value of r:", "  The elastic scattering angle,",
                             "  the elastic cross section divided by Rutherford,",
                             "  and the kinetic energy distribution."});
    }
    name_list(s);
    if (s.leg4out > 0) tables_question(s);

    int status = selectnz_ok;
    int lnzmax = 0;
    selectnz_s(lnzmax, s.istore, s.xname, s.lout, rec.vdr.accur, both_fragments, status);
    if (status != selectnz_ok) return DialogueOutcome::fatal;
    s.lnzmax = std::max(0, lnzmax);

    if (resolution_question(s) == DialogueOutcome::given_up) return DialogueOutcome::given_up;
    if (s.tres > rec.vdr.accur)
        rt::write(unit_terminal, "(a,f7.3,/a,f7.3)",
                  {" Energy distributions are calculated with resolution = ", s.tres,
                   "  and cut-off in kinetic energy loss ", s.ecut});
    for (int l = 1; l <= s.lnzmax; ++l) {
        if (rec.leg4.isn(l) != 0 || rec.leg4.isz(l) != 0) continue;
        if (zero_partition_angle(s) == DialogueOutcome::given_up) return DialogueOutcome::given_up;
    }
    return DialogueOutcome::answered;
}

} // namespace jobs
