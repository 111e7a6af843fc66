// Mass excesses of nuclei from the experimental and calculated mass tables.
//
// References: G. Audi, A. H. Wapstra, C. Thibault, Nucl. Phys. A 729 (2003)
// 337 (experimental masses); P. Moller, J. R. Nix, W. D. Myers,
// W. J. Swiatecki, At. Data Nucl. Data Tables 59 (1995) 185 (calculated
// masses).
#include "physics/masses.hpp"


#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/job.hpp"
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
// mass excess of -217 keV read as -0.0217 keV), the columns of A and of the
// mass excess, and the commonest form of their records (minus signs only,
// each real's point at its column), judged at once from the classes of all
// its columns: the first column of each field, the columns that must hold
// digits and the point's column.  `plain_fields` reads the other plain
// forms field by field, `read` any form through the general fixed-column
// reader.
struct ExperimentalLayout { // (2i5,1f12.4): Z, A, mass excess [keV]
    static constexpr std::string_view format = "(2i5,1f12.4)";
    static constexpr std::size_t record_end = 22;
    static constexpr std::size_t a_begin = 5;
    static constexpr std::size_t excess_begin = 10;
    static constexpr int excess_decimals = 4;
    static constexpr bool neutron_field = false;
    static constexpr std::uint32_t field_starts =
        rt::column_bits(0, 1) | rt::column_bits(5, 6) | rt::column_bits(10, 11);
    static constexpr std::uint32_t digit_columns =
        rt::column_bits(4, 5) | rt::column_bits(9, 10) | rt::column_bits(16, 17) | rt::column_bits(18, 22);
    static constexpr std::uint32_t point_columns = rt::column_bits(17, 18);
    static bool plain_fields(const char* p, MassRecordValues& v)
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
    static constexpr std::size_t a_begin = 10;
    static constexpr std::size_t excess_begin = 15;
    static constexpr int excess_decimals = 2;
    static constexpr bool neutron_field = true; // N in columns 6-10
    static constexpr std::uint32_t field_starts =
        rt::column_bits(0, 1) | rt::column_bits(5, 6) | rt::column_bits(10, 11) | rt::column_bits(15, 16);
    static constexpr std::uint32_t digit_columns = rt::column_bits(4, 5) | rt::column_bits(9, 10) |
                                                   rt::column_bits(14, 15) | rt::column_bits(21, 22) |
                                                   rt::column_bits(23, 25);
    static constexpr std::uint32_t point_columns = rt::column_bits(22, 23);
    static bool plain_fields(const char* p, MassRecordValues& v)
    {
        return rt::plain_integer(p, p + 5, v.z) && rt::plain_integer(p + 5, p + 10, v.n) &&
               rt::plain_integer(p + 10, p + 15, v.a) && rt::plain_real(p + 15, p + 25, 2, v.excess);
    }
    static rt::ReadStatus read(std::string_view record, MassRecordValues& v, bool general_only = false)
    {
        static const rt::RecordLayout layout(format);
        return general_only ? layout.read_general(record, {v.z, v.n, v.a, v.excess})
                            : layout.read(record, {v.z, v.n, v.a, v.excess});
    }
};

// A record of the commonest form: its nucleus, with the neutron number of
// a calculated-table record (false: another form).  Its mass excess field is
// left in characters.
template <class Layout>
bool scan_columnar(const char* p, int& z, int& a, int& n)
{
    rt::ColumnarRecord r;
    rt::read_columns<Layout::record_end>(p, r);
    if (!rt::columnar_form<Layout::record_end>(r, Layout::field_starts, Layout::digit_columns, Layout::point_columns))
        return false;
    z = rt::columnar_integer<0, 5>(p, r);
    a = rt::columnar_integer<Layout::a_begin, Layout::a_begin + 5>(p, r);
    if constexpr (Layout::neutron_field) n = rt::columnar_integer<5, 10>(p, r);
    return true;
}

// The columns of the mass excess field.
template <class Layout>
constexpr std::size_t excess_width = Layout::record_end - Layout::excess_begin;

// The mass excess from the characters of its field, of a plain form
// ([keV] experimental file, [MeV] calculated table), read with `decimals`
// implied decimals where it has no point (the layout's own by default);
// false for another form.
template <class Layout>
bool excess_field(const char* field, double& value, int decimals = Layout::excess_decimals)
{
    return rt::plain_real(field, field + excess_width<Layout>, decimals, value);
}

// A record of a plain form, read without the general reader: the commonest
// form from its column classes, the others field by field.
template <class Layout>
bool read_plain(const char* p, MassRecordValues& v)
{
    if (scan_columnar<Layout>(p, v.z, v.a, v.n)) return excess_field<Layout>(p + Layout::excess_begin, v.excess);
    return Layout::plain_fields(p, v);
}

// One record of a layout at least as long as its last field: the plain
// form read at once, anything else by the general reader, which gives the
// same values (and refuses what it cannot read).
template <class Layout>
rt::ReadStatus read_record(std::string_view record, MassRecordValues& v)
{
    if (record.size() >= Layout::record_end && read_plain<Layout>(record.data(), v)) return rt::ReadStatus::ok;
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

// Most characters of a mass excess field (the experimental file's f12.4).
constexpr std::size_t excess_width_max = 12;

// The nucleus of one record as parsed (with the neutron number of a
// calculated-table record), the next record of its chain, and the
// characters of its mass excess field, converted only when a lookup takes
// the record: the same field within its record or alone is read alike.
struct ParsedNucleus {
    int z {0};
    int a {0};
    int n {0}; // neutron number of a calculated-table record (experimental file: 0)
    int next_of_chain {0};
    char excess[excess_width_max] {};
};
static_assert(sizeof(ParsedNucleus) == 28);

// The mass excess of a field in a form other than the plain ones, by the
// general fixed-column reader.
double general_excess(std::string_view field, int decimals)
{
    const rt::RecordLayout layout("(f" + std::to_string(field.size()) + "." + std::to_string(decimals) + ")");
    double value = 0.0;
    layout.read_general(field, {value});
    return value;
}

// A record's mass excess ([keV] experimental file, [MeV] calculated table),
// read with `decimals` implied decimals where its field has no point.  The
// record was readable, so its field is.
template <class Layout>
double excess_of(const ParsedNucleus& n, int decimals = Layout::excess_decimals)
{
    static_assert(excess_width<Layout> <= excess_width_max);
    double value = 0.0;
    if (excess_field<Layout>(n.excess, value, decimals)) return value;
    return general_excess(std::string_view(n.excess, excess_width<Layout>), decimals);
}

// Chains of records of one Z (0 up to this bound); the records of any other
// Z share one more chain.
constexpr int z_chains = 160;
constexpr int no_record = -1;

// A mass file read once, record by record as far as the lookups need: its
// leading records up to the record limit or to the first unreadable record.
// A lookup that would have to read beyond the readable part stops there as
// the file read would have.  (The calculated table is ordered by Z: the
// records of heavier nuclei than any looked up are never read, and no room
// is taken for them.)  The file stays open while records are left to read.
// The records parsed are chained by Z in file order, so that a lookup
// visits the records of its own Z only, the first of a nucleus first.
struct MassFile {
    std::string path;
    FileIdentity identity {};
    bool loaded {false};
    std::optional<DataText> text; // the open file, read on as far as needed
    bool complete {false};        // every record is parsed (or the file ends unreadable)
    // The readable records parsed so far, in file order (small enough to
    // come from the program's own heap).
    std::vector<ParsedNucleus> nuclei;
    std::array<int, z_chains + 1> chain_first {};
    std::array<int, z_chains + 1> chain_last {};
    // For each Z of the chains, the first record of larger Z.
    std::array<int, z_chains> first_of_larger_z {};
    int max_z {std::numeric_limits<int>::min()}; // of the records parsed
    long unreadable {0}; // number of the first unreadable record (0: none)
};

// The two mass files as last read by this process.  They are kept from job
// to job: a job's first lookup in a file reads it again when another file is
// named or the file has changed since.
struct MassFiles {
    MassFile experimental;
    MassFile table;
};
MassFiles& mass_files()
{
    static MassFiles files;
    return files;
}

// Whether this job has looked the files up already: within a job the
// tables are those its first lookup found (the files are named, examined
// and, if new or changed, read then), so that a lookup costs no system call
// and no path of its own.
struct MassFileChecks {
    bool experimental {false};
    bool table {false};
};

// Records parsed at a time when a search needs more.
constexpr long parse_chunk = 64;

std::size_t chain_of(int z) { return z >= 0 && z < z_chains ? static_cast<std::size_t>(z) : z_chains; }

// The file kept in `kept` for the path in `field`: at the job's first
// lookup (`checked` false) read again when another file is named or the file
// has changed since.  Opening failures stop the program as before.
template <class Layout, std::size_t N>
MassFile& mass_file(MassFile& kept, const rt::FText<N>& field, bool& checked, long max_records,
                    std::string_view opener = routine)
{
    if (checked) return kept;
    std::string path = data_path(field);
    FileIdentity id;
    const bool known = file_identity(path, id);
    if (known && kept.loaded && kept.path == path && kept.identity == id) {
        checked = true;
        return kept;
    }

    kept.loaded = false;
    kept.text.reset();
    kept.text.emplace(path, opener);
    kept.path = std::move(path);
    kept.identity = id;
    kept.complete = false;
    kept.nuclei.clear();
    kept.chain_first.fill(no_record);
    kept.chain_last.fill(no_record);
    kept.first_of_larger_z.fill(no_record);
    kept.max_z = std::numeric_limits<int>::min();
    kept.unreadable = 0;
    // Room for as many records as the file can hold, so that the lists grow
    // once (only the part filled is ever touched).
    const std::size_t room =
        std::min(kept.text->size() / (Layout::record_end + 1), static_cast<std::size_t>(max_records));
    kept.nuclei.reserve(room);
    kept.loaded = known;
    checked = true;
    return kept;
}

// Adds one record, its mass excess already in `n`, to `f` and to the chain
// of its Z.
void add_record(MassFile& f, const ParsedNucleus& n)
{
    const int k = static_cast<int>(f.nuclei.size());
    f.nuclei.push_back(n);
    const std::size_t c = chain_of(n.z);
    if (f.chain_last[c] == no_record) f.chain_first[c] = k;
    else f.nuclei[static_cast<std::size_t>(f.chain_last[c])].next_of_chain = k;
    f.chain_last[c] = k;
    if (n.z > f.max_z) {
        // The first record beyond every Z from the largest before up.
        for (int z = std::max(f.max_z, 0), top = std::min(n.z, z_chains); z < top; ++z)
            f.first_of_larger_z[static_cast<std::size_t>(z)] = k;
        f.max_z = n.z;
    }
}

// The same for a readable record of another form, of its values and the
// characters of its mass excess field.
template <class Layout>
void add_record(MassFile& f, const MassRecordValues& v, std::string_view record)
{
    ParsedNucleus n {v.z, v.a, v.n, no_record, {}};
    std::memcpy(n.excess, record.data() + Layout::excess_begin, excess_width<Layout>);
    add_record(f, n);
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
        if (n > max_records) {
            f.complete = true;
            break;
        }
        MassRecordValues v;
        // A record of exactly the layout's length in the plain form: no line
        // end can lie among its characters, so that it is the whole line.
        // In its commonest form its mass excess is kept in characters.
        if (f.text->peek_line(Layout::record_end, line)) {
            ParsedNucleus scanned {0, 0, 0, no_record, {}};
            if (scan_columnar<Layout>(line.data(), scanned.z, scanned.a, scanned.n)) {
                std::memcpy(scanned.excess, line.data() + Layout::excess_begin, excess_width<Layout>);
                f.text->skip_line(Layout::record_end);
                add_record(f, scanned);
                continue;
            }
            if (Layout::plain_fields(line.data(), v)) {
                add_record<Layout>(f, v, line);
                f.text->skip_line(Layout::record_end);
                continue;
            }
        }
        if (!next_mass_record(*f.text, Layout::record_end, line, unreadable)) {
            if (unreadable) f.unreadable = n;
            f.complete = true;
            break;
        }
        if (read_record<Layout>(line, v) != rt::ReadStatus::ok) {
            f.unreadable = n;
            f.complete = true;
            break;
        }
        add_record<Layout>(f, v, line);
    }
    if (f.complete) f.text.reset(); // nothing more to hand out
    return f.nuclei.size() > before;
}

// The first record of (iz, ia) among those parsed, in file order, or
// no_record.  `cursor` is the last record of the chain of iz visited
// (no_record: none), so that a search goes on over records parsed since.
int find_parsed(const MassFile& f, int iz, int ia, int& cursor)
{
    int k = cursor == no_record ? f.chain_first[chain_of(iz)]
                                : f.nuclei[static_cast<std::size_t>(cursor)].next_of_chain;
    for (; k != no_record; k = f.nuclei[static_cast<std::size_t>(k)].next_of_chain) {
        cursor = k;
        const ParsedNucleus& n = f.nuclei[static_cast<std::size_t>(k)];
        if (n.z == iz && n.a == ia) return k;
    }
    return no_record;
}

// The first record parsed of larger Z than iz, or no_record.
int first_of_larger_z(const MassFile& f, int iz)
{
    if (iz >= 0 && iz < z_chains) return f.first_of_larger_z[static_cast<std::size_t>(iz)];
    if (f.max_z <= iz) return no_record;
    const auto k = std::find_if(f.nuclei.begin(), f.nuclei.end(), [iz](const ParsedNucleus& n) { return n.z > iz; });
    return static_cast<int>(k - f.nuclei.begin());
}

// Experimental file: the mass excess [MeV] of (iz, ia) when present.
bool search_experimental(int iz, int ia, double& xmass)
{
    MassFile& f = mass_file<ExperimentalLayout>(mass_files().experimental, model::rec.velmora_files.massfile,
                                                model::job_state<MassFileChecks>().experimental, exp_max_records);
    int cursor = no_record;
    do {
        const int k = find_parsed(f, iz, ia, cursor);
        if (k != no_record) {
            xmass = excess_of<ExperimentalLayout>(f.nuclei[static_cast<std::size_t>(k)]) / kev_per_mev;
            return true;
        }
    } while (parse_more<ExperimentalLayout>(f, exp_max_records));
    if (f.unreadable != 0) data_record_stop(routine, f.path, f.unreadable);
    return false;
}

// The calculated table as this job keeps it, opened (or its opening
// refused) in the name of `opener`.
MassFile& calculated_table(std::string_view opener)
{
    return mass_file<TableLayout>(mass_files().table, model::rec.velmora_files.mtabfile,
                                  model::job_state<MassFileChecks>().table, table_max_records, opener);
}

// Calculated table (ascending Z): the mass excess [MeV] of (iz, ia) when
// present before the first record of larger Z.
bool search_table(int iz, int ia, double& xmass)
{
    MassFile& f = calculated_table(routine);
    int cursor = no_record;
    do {
        const int k = find_parsed(f, iz, ia, cursor);
        const int larger = first_of_larger_z(f, iz);
        if (k != no_record && (larger == no_record || k < larger)) {
            xmass = excess_of<TableLayout>(f.nuclei[static_cast<std::size_t>(k)]);
            return true;
        }
        if (larger != no_record) return false;
    } while (parse_more<TableLayout>(f, table_max_records));
    if (f.unreadable != 0) data_record_stop(routine, f.path, f.unreadable);
    return false;
}

// The last of the records before `end` of charge iz and neutron number in,
// or no_record.
int last_before(const MassFile& f, int iz, int in, int end)
{
    int last = no_record;
    for (int k = f.chain_first[chain_of(iz)]; k != no_record && k < end;
         k = f.nuclei[static_cast<std::size_t>(k)].next_of_chain) {
        const ParsedNucleus& n = f.nuclei[static_cast<std::size_t>(k)];
        if (n.z == iz && n.n == in) last = k;
    }
    return last;
}

// The one-line report of a miss, naming the table searched last by its
// label; the line a failed job leaves on standard error names its file.
void report_miss(int iz, int ia, std::string_view file_label, const std::string& path)
{
    rt::FText<5> name;
    int status = 0;
    element_s(iz, ia, name, status);
    rt::write(rt::unit_stdout, "(a,a5,a)",
              {" Mass of ", name, " could not be found in " + std::string(file_label)});
    rt::explain_last_stdout_record("mass table \"" + path + "\"");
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
        report_miss(iz, ia, "MASSEXP.DAT", data_path(model::rec.velmora_files.massfile));
        status = masse_missing;
        return;
    }
    if (search_table(iz, ia, value)) {
        xmass = value;
        dxmass = 0.0;
        status = masse_calculated;
        return;
    }
    report_miss(iz, ia, "MTABLEX.DAT", data_path(model::rec.velmora_files.mtabfile));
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

void check_calculated_table(std::string_view routine)
{
    model::job_state<MassFileChecks>().table = false;
    calculated_table(routine);
}

TableSearch table_search(int z_top, std::span<TableQuery> queries, long max_records, int implied_decimals,
                         std::string_view routine)
{
    MassFile& f = calculated_table(routine);
    // The records as far as the first of larger charge, or all there are.
    int end = first_of_larger_z(f, z_top);
    while (end == no_record && parse_more<TableLayout>(f, table_max_records)) end = first_of_larger_z(f, z_top);

    // What a search reading record by record meets first: the record of
    // larger charge, an unreadable record or the end of the file, each
    // only within the records it may read.
    const long records = static_cast<long>(f.nuclei.size());
    const long first_event = end != no_record ? end + 1 : f.unreadable != 0 ? f.unreadable : records + 1;
    if (first_event > max_records) return {TableSearchEnd::record_limit, max_records, f.path};
    if (end == no_record) {
        if (f.unreadable != 0) return {TableSearchEnd::unreadable, f.unreadable, f.path};
        return {TableSearchEnd::file_end, records, f.path};
    }
    for (TableQuery& q : queries) {
        const int k = last_before(f, q.iz, q.in, end);
        q.found = k != no_record;
        if (q.found) q.excess = excess_of<TableLayout>(f.nuclei[static_cast<std::size_t>(k)], implied_decimals);
    }
    return {TableSearchEnd::larger_charge, first_event, f.path};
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
