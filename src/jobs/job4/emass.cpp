// Fragment mass tables: the calculated mass table searched for one fragment
// over a range of partitions, and the linear approximation beside it.
//
// References: P. Moller, J. R. Nix, W. D. Myers, W. J. Swiatecki, At. Data
// Nucl. Data Tables 59 (1995) 185 (calculated masses).
#include "jobs/job4/emass.hpp"

#include <string>
#include <vector>

#include "jobs/job4/selectnz.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/datafile.hpp"
#include "physics/masses.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

constexpr const char* routine = "emass_s";
constexpr int table_unit = model::unit_mass_table;
// Z, N, A and the mass excess [MeV] with three implied decimals; the rest
// of a record is not read.
constexpr std::string_view record_format = "(3i5,f10.3)";

// A fragment of the partitions (dN, dZ) of one partner: the ejectile gains
// dN neutrons and dZ protons from the projectile, the recoil loses them
// from the target.
struct Fragment {
    int z0 {0};    // charge of the partner
    int n0 {0};    // neutron number of the partner
    int sign {1};  // +1 ejectile, -1 recoil
    int charge(int dz) const { return z0 + sign * dz; }
    int neutrons(int dn) const { return n0 + sign * dn; }
    // The partition transfer of a fragment charge or neutron number.
    int dz_of(int z) const { return sign * (z - z0); }
    int dn_of(int n) const { return sign * (n - n0); }
};

Fragment fragment_of(bool recoil)
{
    const auto& iza = rec.iza;
    return recoil ? Fragment {iza.izaa, iza.iaaa - iza.izaa, -1} : Fragment {iza.iza, iza.iaa - iza.iza, +1};
}

// Minus the binding energy of a nucleus of mass excess `excess` [MeV].
double minus_binding(double excess, int z, int n)
{
    return excess - n * rec.emas.dmn - z * rec.emas.dmh;
}

// Which entries of the range the calculated table filled.
using Filled = OffsetArray<bool, partition_slots, partition_slots>;

// Stops the program at an unreadable record n of the table, after the line
// of the failure.
[[noreturn]] void unreadable_record(const std::string& path, long n)
{
    rt::say(" Error in reading mass table in emass_s");
    physics::data_record_stop(routine, path, n);
}

// The exact values of the calculated table `path`, open on its unit, over
// the range, read from its first record up to the first record beyond the
// range's highest charge; false when the record limit ends the search first.
bool search_table(const std::string& path, const Fragment& f, PartitionArray& exact, Filled& filled, int irangen,
                  int irangep, int inmi, int inma, int izmi, int izma)
{
    const int z_top = f.sign > 0 ? f.charge(izma) : f.charge(izmi);
    std::string line;
    for (long n = 1;; ++n) {
        switch (physics::next_mass_record(table_unit, physics::mass_table_record_end, line)) {
        case physics::MassRecord::end: physics::data_end_stop(routine, path, n - 1);
        case physics::MassRecord::unreadable: unreadable_record(path, n);
        case physics::MassRecord::ok: break;
        }
        int z = 0, neutrons = 0, a = 0;
        double excess = 0.0;
        if (rt::read_formatted(line, record_format, {z, neutrons, a, excess}) != rt::ReadStatus::ok)
            unreadable_record(path, n);
        if (z > z_top) return true;
        const int dz = f.dz_of(z), dn = f.dn_of(neutrons);
        if (dz >= izmi && dz <= izma && dn >= inmi && dn <= inma) {
            exact(dn + irangen, dz + irangep) = minus_binding(excess, z, neutrons);
            filled(dn + irangen, dz + irangep) = true;
        }
        if (n == emass_max_records) return false;
    }
}

// Fragments of the range that the calculated table lacks take the mass of
// the experimental file, with the reaction
// set-up's notice.
void experimental_stand_ins(const Fragment& f, PartitionArray& exact, const Filled& filled, int irangen, int irangep,
                            int inmi, int inma, int izmi, int izma)
{
    std::vector<physics::ExperimentalQuery> missing;
    for (int dz = izmi; dz <= izma; ++dz) {
        for (int dn = inmi; dn <= inma; ++dn) {
            const int z = f.charge(dz), n = f.neutrons(dn);
            if (filled(dn + irangen, dz + irangep) || n < 0) continue;
            missing.push_back({z, z + n});
        }
    }
    physics::experimental_masses(missing);
    for (const physics::ExperimentalQuery& q : missing) {
        if (!q.found) continue;
        exact(f.dn_of(q.ia - q.iz) + irangen, f.dz_of(q.iz) + irangep) = minus_binding(q.xmass, q.iz, q.ia - q.iz);
        physics::calculated_mass_notice(q.iz, q.ia);
    }
}

// The linear approximation over the range (see emass.hpp).
void approximate_table(const Fragment& f, bool recoil, PartitionArray& approx, int irangen, int irangep, int inmi,
                       int inma, int izmi, int izma)
{
    const auto& em = rec.emas;
    // Mass-excess change per nucleon gained (dN, dZ > 0) or lost (< 0) by
    // the partition, and the partner's corrected mass excess.
    const double dn_gain = recoil ? -em.daanp : -em.danp;
    const double dn_loss = recoil ? em.daans : em.dans;
    const double dp_gain = recoil ? -em.daapp : -em.dapp;
    const double dp_loss = recoil ? em.daaps : em.daps;
    const double emcor = recoil ? em.emcoraa : em.emcora;
    for (int dz = izmi; dz <= izma; ++dz) {
        const double dp = dz > 0 ? dp_gain : dp_loss;
        for (int dn = inmi; dn <= inma; ++dn) {
            const double dn_step = dn > 0 ? dn_gain : dn_loss;
            approx(dn + irangen, dz + irangep) =
                dz * dp + dn * dn_step + emcor - f.neutrons(dn) * em.dmn - f.charge(dz) * em.dmh;
        }
    }
}

} // namespace

void emass_s(PartitionArray& exact, PartitionArray& approx, int irangen, int irangep, int inmi, int inma, int& izmi,
             int& izma, int& status)
{
    const bool recoil = fragment_mode(status) == FragmentMode::recoil;
    const Fragment f = fragment_of(recoil);
    const std::string path = physics::data_path(rec.velmora_files.mtabfile);
    physics::open_data_file(table_unit, path, routine);
    const physics::UnitCloser closer(table_unit);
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
    if (!search_table(path, f, exact, filled, irangen, irangep, inmi, inma, izmi, izma)) {
        rt::say(" Error in reading mass table in emass_s");
        status = emass_failed;
        return;
    }
    experimental_stand_ins(f, exact, filled, irangen, irangep, inmi, inma, izmi, izma);
    approximate_table(f, recoil, approx, irangen, irangep, inmi, inma, izmi, izma);
    status = narrowed ? emass_narrowed : emass_ok;
}

} // namespace jobs
