#include "jobs/job4/selectnz.hpp"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "dialogue/conventions.hpp"
#include "dialogue/questions.hpp"
#include "jobs/job4/partition_array.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/elements.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using dialogue::Reading;
using dialogue::Refusals;
using model::rec;
using model::unit_terminal;

constexpr const char* owner = "selectnz_s";

constexpr int listed_per_pass = 5;   // cross sections shown at a time
constexpr double first_ceiling = 1e8; // above every cross section of a trajectory [mb/sr]

// The listing's yes/no answers steer the dialogue only: never recorded.
constexpr dialogue::Style listing_question {false, false};

// Kept for the job: the count of unreadable numbers in a row.
struct SelectnzState {
    dialogue::OwnCount icheck {};
};

enum class Asked { read, given_up };

// A listed cross section and its partition.
struct Listed {
    double value {0.0}; // |dsig| [mb/sr]; 0: none
    int dn {0};
    int dz {0};
};

// Slots 1..5 of one pass (slot 6 the ceiling): slot k the largest |dsig| of
// the trajectory below that of slot k + 1, the first in scan order (dN,
// then dZ ascending) among equal values; 0 when there is none.
std::array<Listed, listed_per_pass + 2> largest_below(double ceiling)
{
    const auto& dsig = rec.leg4.dsig;
    const model::PartitionWindow w = trajectory_partitions();
    std::array<Listed, listed_per_pass + 2> slot {};
    slot[listed_per_pass + 1].value = ceiling;
    for (int k = listed_per_pass; k >= 1; --k) {
        Listed best;
        for (int dn = w.range.nmin; dn <= w.range.nmax; ++dn) {
            for (int dz = w.range.zmin; dz <= w.range.zmax; ++dz) {
                const double v = std::fabs(dsig(w.slot_n(dn), w.slot_m(dz)));
                if (v < slot[k + 1].value && v > best.value) best = {v, dn, dz};
            }
        }
        slot[k] = best;
    }
    return slot;
}

// The largest cross sections of the trajectory, five at a time, as long as
// the user asks for them and they exceed the threshold.
void listing(double threshold)
{
    rt::FText<3> answer;
    if (!dialogue::yes_no(listing_question, "(a/a/a/a)",
                          {" You must now specify the values of delta N and delta Z",
                           "  (of the ejectile) for which you want the energy distribution",
                           " In order to decide you might want to see the five largest",
                           "  cross sections, yes or no!"},
                          answer, "", nullptr))
        return;
    for (double ceiling = first_ceiling;;) {
        const auto slot = largest_below(ceiling);
        for (int k = listed_per_pass; k >= 1; --k) {
            if (!(slot[k].value > threshold)) return;
            const PartitionSlots listed = slots_of_partition(slot[k].dn, slot[k].dz);
            rt::write(unit_terminal, "(a,2i3,a,f8.3,a)",
                      {" dsig(", slot[k].dn, slot[k].dz, ") = ", rec.leg4.dsig(listed.n, listed.m), " mbarn/sterad"});
        }
        if (!dialogue::yes_no(listing_question, "(a/a/a/a)",
                              {" You might want to see the next five largest cross sections,", " yes or no"}, answer,
                              "", nullptr))
            return;
        ceiling = slot[1].value;
    }
}

// The number of partitions, at most max_selected; recorded as read.
Asked number_question(SelectnzState& s, int& n)
{
    const std::string comment = dialogue::comment50("    ! number of selected partitions");
    for (Refusals refused;; refused.count()) {
        dialogue::prompt("(a)", {" Now, first enter number of cases to be calculated"});
        switch (dialogue::read_values(s.icheck, {n}, " you must provide a number", comment)) {
        case Reading::given_up: return Asked::given_up;
        case Reading::unreadable: continue;
        case Reading::read: break;
        }
        dialogue::record_numbers("(i5,a)", {n}, comment);
        if (n <= model::max_selected) return Asked::read;
        rt::write(unit_terminal, "(a,i3)", {" Maximum number is ", model::max_selected});
    }
}

// The pair of partition l; recorded as read, then checked.
Asked pair_question(SelectnzState& s, int l, int& dn, int& dz)
{
    const std::string comment = dialogue::comment50("    !  selected partition: delta_N  delta_Z");
    for (Refusals refused;; refused.count()) {
        dialogue::prompt("(a,i3,a)", {" Enter", l, ". selected delta N and delta Z (iselectn,iselectz)"});
        switch (dialogue::read_values(s.icheck, {dn, dz}, " you must provide two numbers", comment)) {
        case Reading::given_up: return Asked::given_up;
        case Reading::unreadable: continue;
        case Reading::read: break;
        }
        dialogue::record_numbers("(2i4,a)", {dn, dz}, comment);
        if (slots_of_partition(dn, dz).inside) return Asked::read;
        rt::write_free(unit_terminal, {" Partition outside the 50 by 50 arrays, try again"});
    }
}

// Names the fragments of partition l and announces the file of each
// quantity's table, on the terminal and in the partition index file.
void announce(int l, int dn, int dz, std::span<const int> istore, std::span<const QuantityName> xname, int lout,
              FragmentChoice fragments)
{
    auto& el = rec.element;
    const FragmentSide ejectile(Fragment::ejectile), recoil(Fragment::recoil);
    for (int k = 0; k < lout; ++k) {
        const QuantityName& name = xname[static_cast<std::size_t>(k)];
        const rt::FText<40> file {rt::default_file_name(partition_table_unit(istore[static_cast<std::size_t>(k)] + l))};
        // A fragment that cannot be named keeps its field as it was.
        int status = physics::element_named;
        physics::element_s(ejectile.charge(dz), ejectile.mass_number(dn, dz), el.elem1(l), status);
        physics::element_s(recoil.charge(dz), recoil.mass_number(dn, dz), el.elem2(l), status);
        rt::claim_unit(model::unit_partition_index, owner);
        if (fragments.is_both()) {
            rt::write(unit_terminal, "(a,a7,a,i3,a,i3,/a,a5,a,a5,/a,a40)",
                      {"  ", name, " distribution for delta N = ", dn, " and delta Z = ", dz,
                       "  i.e. for the partition ", el.elem1(l), " + ", el.elem2(l), "  is stored in ", file});
            rt::write(model::unit_partition_index, "(a7,i3,i3,a5,a5,a40)",
                      {name, dn, dz, el.elem1(l), el.elem2(l), file});
            continue;
        }
        const rt::FText<5>& fragment = fragments.one() == Fragment::ejectile ? el.elem1(l) : el.elem2(l);
        rt::write(unit_terminal, "(a,a7,a,i3,a,i3,/a,a5,a,a40)",
                  {"  ", name, " distribution for delta N = ", dn, " and delta Z = ", dz, "  i.e. for ", fragment,
                   " is stored in ", file});
        rt::write(model::unit_partition_index, "(a7,i3,i3,a5,a40)", {name, dn, dz, fragment, file});
    }
}

} // namespace

int partition_table_unit(int unit)
{
    if (unit == model::unit_trace_n || unit == model::unit_trace_z)
        return rt::unit_stream(unit, model::stream_partition_table);
    return unit;
}

void selectnz_s(int& lnzmax, std::span<const int> istore, std::span<const QuantityName> xname, int lout,
                double threshold, FragmentChoice fragments, int& status)
{
    if (lout < 0 || istore.size() < static_cast<std::size_t>(lout) || xname.size() < static_cast<std::size_t>(lout))
        throw std::invalid_argument("selectnz_s: fewer unit bases or names than output quantities");
    SelectnzState& s = model::job_state<SelectnzState>();
    if (dialogue::interactive()) listing(threshold);

    int n = 0;
    if (number_question(s, n) == Asked::given_up) {
        status = selectnz_given_up;
        return;
    }
    lnzmax = n;
    for (int l = 1; l <= n; ++l) {
        int dn = 0, dz = 0;
        if (pair_question(s, l, dn, dz) == Asked::given_up) {
            status = selectnz_given_up;
            return;
        }
        rec.leg4.isn(l) = dn;
        rec.leg4.isz(l) = dz;
        announce(l, dn, dz, istore, xname, lout, fragments);
    }
    status = selectnz_ok;
}

PartitionSlots slots_of_partition(int dn, int dz)
{
    const auto& t = model::rec.tot;
    PartitionSlots s {dn, dz, dn + t.irangen, dz + t.irangep, false};
    s.inside = s.n >= 1 && s.n <= model::n_slots && s.m >= 1 && s.m <= model::n_slots;
    return s;
}

PartitionSlots selected_partition_slots(int l)
{
    return slots_of_partition(model::rec.leg4.isn(l), model::rec.leg4.isz(l));
}

} // namespace jobs
