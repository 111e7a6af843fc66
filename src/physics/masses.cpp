// Mass excesses of nuclei from the experimental and calculated mass tables.
//
// References: G. Audi, A. H. Wapstra, C. Thibault, Nucl. Phys. A 729 (2003)
// 337 (experimental masses); P. Moller, J. R. Nix, W. D. Myers,
// W. J. Swiatecki, At. Data Nucl. Data Tables 59 (1995) 185 (calculated
// masses).
#include "physics/masses.hpp"


#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "physics/datafile.hpp"
#include "physics/elements.hpp"
#include "runtime/io.hpp"
#include "runtime/listread.hpp"
#include "runtime/plainfield.hpp"

namespace physics {
namespace {

constexpr long exp_max_records = 10000;
constexpr long table_max_records = 20000;
constexpr double kev_per_mev = 1000.0;
constexpr std::string_view routine = "masse_s";

// The two record layouts: their format, the column where their last field
// ends (a record cut before it would be padded with blanks and misread: a
// mass excess of -217 keV read as -0.0217 keV), and the fields at their
// columns in the plain form almost every record has, read without the
// general fixed-column reader.
struct ExperimentalLayout { // (2i5,1f12.4): Z, A, mass excess [keV]
    static constexpr std::string_view format = "(2i5,1f12.4)";
    static constexpr std::size_t record_end = 22;
    static bool read_plain(const char* p, MassRecordValues& v)
    {
        return rt::plain_integer(p, p + 5, v.z) && rt::plain_integer(p + 5, p + 10, v.a) &&
               rt::plain_real(p + 10, p + 22, 4, v.excess);
    }
    static rt::ReadStatus read(std::string_view record, MassRecordValues& v, bool general_only = false)
    {
        static const rt::RecordLayout layout(format);
        return general_only ? layout.read_general(record, {v.z, v.a, v.excess})
                            : layout.read(record, {v.z, v.a, v.excess});
    }
};
struct TableLayout { // (3i5,1f10.2): Z, N, A, mass excess [MeV]
    static constexpr std::string_view format = "(3i5,1f10.2)";
    static constexpr std::size_t record_end = mass_table_record_end;
    static bool read_plain(const char* p, MassRecordValues& v)
    {
        int neutrons = 0;
        return rt::plain_integer(p, p + 5, v.z) && rt::plain_integer(p + 5, p + 10, neutrons) &&
               rt::plain_integer(p + 10, p + 15, v.a) && rt::plain_real(p + 15, p + 25, 2, v.excess);
    }
    static rt::ReadStatus read(std::string_view record, MassRecordValues& v, bool general_only = false)
    {
        static const rt::RecordLayout layout(format);
        int neutrons = 0;
        return general_only ? layout.read_general(record, {v.z, neutrons, v.a, v.excess})
                            : layout.read(record, {v.z, neutrons, v.a, v.excess});
    }
};

// One record of a layout at least as long as its last field: the plain
// form read at once, anything else by the general reader, which gives the
// same values (and refuses what it cannot read).
template <class Layout>
rt::ReadStatus read_record(std::string_view record, MassRecordValues& v)
{
    if (record.size() >= Layout::record_end && Layout::read_plain(record.data(), v)) return rt::ReadStatus::ok;
    return Layout::read(record, v);
}

// The next record of a mass file into `line`; false at its end and at an
// unreadable record: a read error or a record cut before the end of its last
// field ends the readable part of a file there.
bool next_mass_record(DataText& text, std::size_t record_end, std::string_view& line, bool& unreadable)
{
    switch (text.next(line)) {
    case rt::ReadStatus::eof: return false;
    case rt::ReadStatus::error: unreadable = true; return false;
    case rt::ReadStatus::ok: break;
    }
    if (line.size() < record_end) {
        unreadable = true;
        return false;
    }
    return true;
}

// The nucleus of one mass record.
struct Nucleus {
    int z {0};
    int a {0};
};

// A mass file read once, record by record as far as the lookups need: its
// leading records up to the record limit or to the first unreadable record.
// A lookup that would have to read beyond the readable part stops there as
// the file read would have.  (The calculated table is ordered by Z: the
// records of heavier nuclei than any looked up are never read, and no room
// is taken for them.)  The file stays open while records are left to read.
struct MassFile {
    std::string path;
    FileIdentity identity {};
    bool loaded {false};
    std::optional<DataText> text; // the open file, read on as far as needed
    bool complete {false};        // every record is parsed (or the file ends unreadable)
    // The readable records parsed so far, in file order: nucleus and mass
    // excess ([keV] experimental file, [MeV] calculated table).  Two lists,
    // each small enough to come from the program's own heap.
    std::vector<Nucleus> nuclei;
    std::vector<double> excess;
    long unreadable {0}; // number of the first unreadable record (0: none)
};

// The two mass files as last read by this process.  They are kept from job
// to job: a lookup reads a file again only when another file is named or
// the file has changed since.
struct MassFiles {
    MassFile experimental;
    MassFile table;
};
MassFiles& mass_files()
{
    static MassFiles files;
    return files;
}

// Records parsed at a time when a search needs more.
constexpr long parse_chunk = 64;

// The file kept in `kept` for `path`, read again when it is another file or
// has changed since.  Opening failures stop the program as before.
template <class Layout>
MassFile& mass_file(MassFile& kept, const std::string& path, long max_records)
{
    FileIdentity id;
    const bool known = file_identity(path, id);
    if (known && kept.loaded && kept.path == path && kept.identity == id) return kept;

    kept.loaded = false;
    kept.text.reset();
    kept.text.emplace(path, routine);
    kept.path = path;
    kept.identity = id;
    kept.complete = false;
    kept.nuclei.clear();
    kept.excess.clear();
    kept.unreadable = 0;
    // Room for as many records as the file can hold, so that the lists grow
    // once (only the part filled is ever touched).
    const std::size_t room =
        std::min(kept.text->size() / (Layout::record_end + 1), static_cast<std::size_t>(max_records));
    kept.nuclei.reserve(room);
    kept.excess.reserve(room);
    kept.loaded = known;
    return kept;
}

// Parses the next records of `f` (up to a chunk); false when none was left
// to parse: the end of the file, the record limit, or an unreadable record.
template <class Layout>
bool parse_more(MassFile& f, long max_records)
{
    if (f.complete) return false;
    const std::size_t before = f.nuclei.size();
    std::string_view line;
    bool unreadable = false;
    for (long n = static_cast<long>(before) + 1, last = n + parse_chunk - 1; n <= last; ++n) {
        if (n > max_records || !next_mass_record(*f.text, Layout::record_end, line, unreadable)) {
            if (unreadable) f.unreadable = n;
            f.complete = true;
            break;
        }
        MassRecordValues v;
        if (read_record<Layout>(line, v) != rt::ReadStatus::ok) {
            f.unreadable = n;
            f.complete = true;
            break;
        }
        f.nuclei.push_back({v.z, v.a});
        f.excess.push_back(v.excess);
    }
    if (f.complete) f.text.reset(); // nothing more to hand out
    return f.nuclei.size() > before;
}

// Experimental file: the mass excess [MeV] of (iz, ia) when present.
bool search_experimental(int iz, int ia, double& xmass)
{
    const std::string path = data_path(model::rec.velmora_files.massfile);
    MassFile& f = mass_file<ExperimentalLayout>(mass_files().experimental, path, exp_max_records);
    for (std::size_t k = 0;; ++k) {
        if (k == f.nuclei.size() && !parse_more<ExperimentalLayout>(f, exp_max_records)) break;
        if (f.nuclei[k].z == iz && f.nuclei[k].a == ia) {
            xmass = f.excess[k] / kev_per_mev;
            return true;
        }
    }
    if (f.unreadable != 0) data_record_stop(routine, path, f.unreadable);
    return false;
}

// Calculated table (ascending Z): the mass excess [MeV] of (iz, ia) when
// present before the first record of larger Z.
bool search_table(int iz, int ia, double& xmass)
{
    const std::string path = data_path(model::rec.velmora_files.mtabfile);
    MassFile& f = mass_file<TableLayout>(mass_files().table, path, table_max_records);
    for (std::size_t k = 0;; ++k) {
        if (k == f.nuclei.size() && !parse_more<TableLayout>(f, table_max_records)) break;
        if (f.nuclei[k].z > iz) return false;
        if (f.nuclei[k].z == iz && f.nuclei[k].a == ia) {
            xmass = f.excess[k];
            return true;
        }
    }
    if (f.unreadable != 0) data_record_stop(routine, path, f.unreadable);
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
    for (ExperimentalQuery& q : queries) q.found = experimental_mass(q.iz, q.ia, q.xmass);
}

void calculated_mass_notice(int iz, int ia)
{
    rt::FText<5> name;
    int status = 0;
    element_s(iz, ia, name, status);
    rt::write_free(rt::unit_stdout, {" Calculated mass of ", name, " not found: experimental mass used"});
}

rt::ReadStatus read_mass_record(MassFileKind kind, std::string_view record, MassRecordValues& values)
{
    return kind == MassFileKind::experimental ? read_record<ExperimentalLayout>(record, values)
                                              : read_record<TableLayout>(record, values);
}

rt::ReadStatus read_mass_record_general(MassFileKind kind, std::string_view record, MassRecordValues& values)
{
    constexpr bool general_only = true;
    return kind == MassFileKind::experimental ? ExperimentalLayout::read(record, values, general_only)
                                              : TableLayout::read(record, values, general_only);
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
