// Mass excesses of nuclei from the experimental and calculated mass tables.
//
// References: G. Audi, A. H. Wapstra, C. Thibault, Nucl. Phys. A 729 (2003)
// 337 (experimental masses); P. Moller, J. R. Nix, W. D. Myers,
// W. J. Swiatecki, At. Data Nucl. Data Tables 59 (1995) 185 (calculated
// masses).
#include "physics/masses.hpp"

#include <string>

#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/datafile.hpp"
#include "physics/elements.hpp"
#include "runtime/io.hpp"

namespace physics {
namespace {

constexpr int exp_unit = model::unit_mass_exp;
constexpr int table_unit = model::unit_mass_table;
constexpr long exp_max_records = 10000;
constexpr long table_max_records = 20000;
constexpr double kev_per_mev = 1000.0;
constexpr std::string_view routine = "masse_s";
// Record layouts and the column where their last field ends: a record cut
// before it would be padded with blanks and misread (a mass excess of -217
// keV read as -0.0217 keV).
constexpr std::string_view exp_format = "(2i5,1f12.4)";
constexpr std::size_t exp_record_end = 22;
constexpr std::string_view table_format = "(3i5,1f10.2)";
constexpr std::size_t table_record_end = mass_table_record_end;

// The next record of a mass table into `line`; false at its end.  An
// unreadable record stops the program as unreadable record n.
bool next_mass_record(int unit, const std::string& path, long n, std::size_t record_end, std::string& line)
{
    switch (physics::next_mass_record(unit, record_end, line)) {
    case MassRecord::end: return false;
    case MassRecord::unreadable: data_record_stop(routine, path, n);
    case MassRecord::ok: break;
    }
    return true;
}

// Experimental file: every record's (Z, A, mass excess [MeV]) to
// `record`, in file order, until it returns true.
template <class F>
void scan_experimental(F&& record)
{
    const std::string path = data_path(model::rec.velmora_files.massfile);
    open_data_file(exp_unit, path, routine);
    const UnitCloser closer(exp_unit);
    std::string line;
    for (long n = 1; n <= exp_max_records && next_mass_record(exp_unit, path, n, exp_record_end, line); ++n) {
        int z = 0, a = 0;
        double excess_kev = 0.0;
        if (rt::read_formatted(line, exp_format, {z, a, excess_kev}) != rt::ReadStatus::ok)
            data_record_stop(routine, path, n);
        if (record(z, a, excess_kev / kev_per_mev)) return;
    }
}

// Experimental file: the mass excess [MeV] of (iz, ia) when present.
bool search_experimental(int iz, int ia, double& xmass)
{
    bool found = false;
    scan_experimental([&](int z, int a, double excess) {
        if (z == iz && a == ia) {
            xmass = excess;
            found = true;
        }
        return found;
    });
    return found;
}

// Calculated table (ascending Z): the mass excess [MeV] of (iz, ia) when
// present before the first record of larger Z.
bool search_table(int iz, int ia, double& xmass)
{
    const std::string path = data_path(model::rec.velmora_files.mtabfile);
    open_data_file(table_unit, path, routine);
    const UnitCloser closer(table_unit);
    std::string line;
    for (long n = 1; n <= table_max_records && next_mass_record(table_unit, path, n, table_record_end, line);
         ++n) {
        int z = 0, neutrons = 0, a = 0;
        double excess_mev = 0.0;
        if (rt::read_formatted(line, table_format, {z, neutrons, a, excess_mev}) != rt::ReadStatus::ok)
            data_record_stop(routine, path, n);
        if (z > iz) return false;
        if (z == iz && a == ia) {
            xmass = excess_mev;
            return true;
        }
    }
    return false;
}

// The one-line report of a miss, naming the file searched last.
void report_miss(int iz, int ia, std::string_view file_label)
{
    rt::FText<5> name;
    int status = 0;
    element_s(iz, ia, name, status);
    rt::write(rt::unit_stdout, "(a,a5,a)",
              {" Mass of ", name, " could not be found in " + std::string(file_label)});
}

} // namespace

void masse_s(int iz, int ia, double& xmass, double& dxmass, int& status)
{
    const int mode = status;
    if (iz < 0 || ia < 0 || iz > ia) {
        rt::write(rt::unit_stdout, "(a)", {" Error: wrong input in masse_s"});
        status = masse_missing;
        return;
    }
    if (iz == 0 && ia == 0) {
        xmass = 0.0;
        dxmass = 0.0;
        status = masse_experimental;
        return;
    }

    const bool heavy = ia > masse_max_exp_mass_number;
    // Which files this mode searches, in order.
    bool search_exp = true;
    bool search_tab = true;
    bool note_exp_miss = false; // the line " Experimental mass could not be found"
    switch (mode) {
    case masse_table_only:
        search_exp = false;
        break;
    case masse_exp_only:
        search_exp = !heavy;
        search_tab = false;
        break;
    case masse_exp_then_table:
        search_exp = !heavy;
        note_exp_miss = !heavy;
        break;
    default:
        break;
    }

    double value = 0.0;
    if (search_exp) {
        if (search_experimental(iz, ia, value)) {
            xmass = value;
            dxmass = 0.0;
            status = masse_experimental;
            return;
        }
        if (note_exp_miss) rt::write(rt::unit_stdout, "(a)", {" Experimental mass could not be found"});
    }
    if (!search_tab) {
        report_miss(iz, ia, "MASSEXP.DAT");
        status = masse_missing;
        return;
    }
    if (search_table(iz, ia, value)) {
        xmass = value;
        dxmass = 0.0;
        status = masse_calculated;
        return;
    }
    report_miss(iz, ia, "MTABLEX.DAT");
    status = masse_missing;
}

bool experimental_mass(int iz, int ia, double& xmass)
{
    if (iz < 0 || ia < 0 || iz > ia) return false;
    if (iz == 0 && ia == 0) {
        xmass = 0.0;
        return true;
    }
    return search_experimental(iz, ia, xmass);
}

void experimental_masses(std::span<ExperimentalQuery> queries)
{
    std::size_t open = 0; // queries still to be found in the file
    for (ExperimentalQuery& q : queries) {
        q.found = false;
        if (q.iz < 0 || q.ia < 0 || q.iz > q.ia) continue;
        if (q.iz == 0 && q.ia == 0) {
            q.xmass = 0.0;
            q.found = true;
            continue;
        }
        ++open;
    }
    if (open == 0) return;
    scan_experimental([&](int z, int a, double excess) {
        for (ExperimentalQuery& q : queries) {
            if (q.found || q.iz != z || q.ia != a) continue;
            q.xmass = excess;
            q.found = true;
            --open;
        }
        return open == 0;
    });
}

void calculated_mass_notice(int iz, int ia)
{
    rt::FText<5> name;
    int status = 0;
    element_s(iz, ia, name, status);
    rt::write_free(rt::unit_stdout, {" Calculated mass of ", name, " not found: experimental mass used"});
}

MassRecord next_mass_record(int unit, std::size_t record_end, std::string& line)
{
    switch (rt::next_record(unit, line)) {
    case rt::ReadStatus::eof: return MassRecord::end;
    case rt::ReadStatus::error: return MassRecord::unreadable;
    case rt::ReadStatus::ok: break;
    }
    return line.size() < record_end ? MassRecord::unreadable : MassRecord::ok;
}

} // namespace physics
