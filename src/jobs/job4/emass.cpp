// Fragment mass tables: the calculated mass table searched for one fragment
// over a range of partitions, and the linear approximation beside it.
//
// References: P. Moller, J. R. Nix, W. D. Myers, W. J. Swiatecki, At. Data
// Nucl. Data Tables 59 (1995) 185 (calculated masses).
#include "jobs/job4/emass.hpp"

#include <string>
#include <vector>

#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/datafile.hpp"
#include "physics/masses.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

constexpr const char* routine = "emass_s";
// The mass excess [MeV] of a record is read with three implied decimals.
constexpr int excess_decimals = 3;

// Minus the binding energy of a nucleus of mass excess `excess` [MeV].
double minus_binding(double excess, int z, int n)
{
    return excess - n * rec.emas.dmn - z * rec.emas.dmh;
}

// Which entries of the range the calculated table filled.
using Filled = OffsetArray<bool, partition_slots, partition_slots>;

// The exact values of the range from the calculated table, searched from
// its first record up to the first record beyond the range's highest
// charge: where a fragment has several records, the last counts.  False when
// the record limit ends the search first; an unreadable record (after
// " Error in reading mass table in emass_s") and a table that ends before
// the search stop the program.
bool search_table(const FragmentSide& f, PartitionArray& exact, Filled& filled, const model::PartitionWindow& w)
{
    const model::TransferRanges& r = w.range;
    std::vector<physics::TableQuery> queries;
    for (int dz = r.zmin; dz <= r.zmax; ++dz)
        for (int dn = r.nmin; dn <= r.nmax; ++dn) queries.push_back({f.charge(dz), f.neutrons(dn)});
    const int z_top = f.recoil() ? f.charge(r.zmin) : f.charge(r.zmax);
    const physics::TableSearch search =
        physics::table_search(z_top, queries, emass_max_records, excess_decimals, routine);
    switch (search.end) {
    case physics::TableSearchEnd::record_limit: return false;
    case physics::TableSearchEnd::file_end: physics::data_end_stop(routine, search.path, search.record);
    case physics::TableSearchEnd::unreadable:
        rt::say(" Error in reading mass table in emass_s");
        physics::data_record_stop(routine, search.path, search.record);
    case physics::TableSearchEnd::larger_charge: break;
    }
    for (const physics::TableQuery& q : queries) {
        if (!q.found) continue;
        const int slot_n = w.slot_n(f.dn_of(q.in)), slot_m = w.slot_m(f.dz_of(q.iz));
        exact(slot_n, slot_m) = minus_binding(q.excess, q.iz, q.in);
        filled(slot_n, slot_m) = true;
    }
    return true;
}

// Fragments of the range that the calculated table lacks take the mass of
// the experimental file, with the reaction
// set-up's notice.
void experimental_stand_ins(const FragmentSide& f, PartitionArray& exact, const Filled& filled,
                            const model::PartitionWindow& w)
{
    const model::TransferRanges& r = w.range;
    std::vector<physics::ExperimentalQuery> missing;
    for (int dz = r.zmin; dz <= r.zmax; ++dz) {
        for (int dn = r.nmin; dn <= r.nmax; ++dn) {
            const int z = f.charge(dz), n = f.neutrons(dn);
            if (filled(w.slot_n(dn), w.slot_m(dz)) || n < 0) continue;
            missing.push_back({z, z + n});
        }
    }
    physics::experimental_masses(missing);
    for (const physics::ExperimentalQuery& q : missing) {
        if (!q.found) continue;
        exact(w.slot_n(f.dn_of(q.ia - q.iz)), w.slot_m(f.dz_of(q.iz))) = minus_binding(q.xmass, q.iz, q.ia - q.iz);
        physics::calculated_mass_notice(q.iz, q.ia);
    }
}

// The linear approximation over the range (see emass.hpp).
void approximate_table(const FragmentSide& f, PartitionArray& approx, const model::PartitionWindow& w)
{
    const model::TransferRanges& r = w.range;
    const auto& em = rec.emas;
    const bool recoil = f.recoil();
    // Mass-excess change per nucleon gained (dN, dZ > 0) or lost (< 0) by
    // the partition, and the partner's corrected mass excess.
    const double dn_gain = recoil ? -em.daanp : -em.danp;
    const double dn_loss = recoil ? em.daans : em.dans;
    const double dp_gain = recoil ? -em.daapp : -em.dapp;
    const double dp_loss = recoil ? em.daaps : em.daps;
    const double emcor = recoil ? em.emcoraa : em.emcora;
    for (int dz = r.zmin; dz <= r.zmax; ++dz) {
        const double dp = dz > 0 ? dp_gain : dp_loss;
        for (int dn = r.nmin; dn <= r.nmax; ++dn) {
            const double dn_step = dn > 0 ? dn_gain : dn_loss;
            approx(w.slot_n(dn), w.slot_m(dz)) =
                dz * dp + dn * dn_step + emcor - f.neutrons(dn) * em.dmn - f.charge(dz) * em.dmh;
        }
    }
}

} // namespace

void emass_s(Fragment fragment, PartitionArray& exact, PartitionArray& approx, model::PartitionWindow& tables,
             int& status)
{
    int& izmi = tables.range.zmin;
    int& izma = tables.range.zmax;
    const FragmentSide f(fragment);
    const bool recoil = f.recoil();
    physics::check_calculated_table(routine);
    if (rec.iza.iza <= min_fragment_charge || rec.iza.izaa <= min_fragment_charge) {
        rt::say(" The charge of projectile and target must be >6");
        status = emass_failed;
        return;
    }

    // No fragment charge below 6.
    bool narrowed = false;
    if (!recoil && f.charge(izmi) < min_fragment_charge) {
        izmi = f.dz_of(min_fragment_charge);
        rt::write_free(model::unit_terminal, {" Warning: izmi has been set to ", izmi, " in emass_s"});
        narrowed = true;
    }
    if (recoil && f.charge(izma) < min_fragment_charge) {
        izma = f.dz_of(min_fragment_charge);
        rt::write_free(model::unit_terminal, {" Warning: izma has been set to ", izma, " in emass_s"});
        narrowed = true;
    }

    exact.fill(0.0);
    Filled filled {};
    if (!search_table(f, exact, filled, tables)) {
        rt::say(" Error in reading mass table in emass_s");
        status = emass_failed;
        return;
    }
    experimental_stand_ins(f, exact, filled, tables);
    approximate_table(f, approx, tables);
    status = narrowed ? emass_narrowed : emass_ok;
}

} // namespace jobs
