// Lowest 2+ and 3- states: table lookup, the user's entries for missing
// nuclei, and the harmonic surface-vibration parameters.
//
// References: A. Bohr, B. R. Mottelson, Nuclear Structure, Vol. II (1975),
// ch. 6 (surface vibrations: zero-point amplitude, stiffness and mass
// parameter from the excitation energy and B(E lambda)).
#include "physics/be23.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dialogue/questions.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/datafile.hpp"
#include "physics/elements.hpp"
#include "runtime/io.hpp"
#include "runtime/listread.hpp"

namespace physics {
namespace {

constexpr int table_unit = model::unit_be23;
constexpr std::string_view routine = "be23c_s";
constexpr int min_charge = 6;              // lighter nuclei have no collective modes here
constexpr double min_strength = 1e-7;      // a smaller B from the table counts as absent [e^2 b^lambda]
constexpr double min_entered_strength = 1e-10; // a smaller B entered by the user neglects the mode
constexpr double three_over_four_pi = 0.2387326162866574;
constexpr double radius_parameter = 1.2;   // R = 1.2 A^(1/3) fm
constexpr double fm2_per_barn = 100.0;     // b^lambda -> fm^(2 lambda): 10^(2 lambda)
// Layout of a record entered by the user: A, Z, lambda, E, B.
constexpr std::string_view record_format = "(3i12,f11.6,e19.7)";
constexpr int energy_width = 11;
constexpr int energy_decimals = 6;

struct StateData {
    double e {0.0}; // excitation energy [MeV]
    double b {0.0}; // B(E lambda) [e^2 b^lambda]
};

// True when the file of `fd`, `size` bytes long, is empty or ends with a
// line end; false also when its last byte cannot be read.
bool ends_with_line_end(int fd, off_t size)
{
    char last = '\n';
    return size == 0 || (::pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}

// The same for the file at `path` (a file that cannot be looked at counts
// as ending with one: its reads report it).
bool ends_with_line_end(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st {};
    const bool ends = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ends_with_line_end(fd, st.st_size);
    ::close(fd);
    return ends;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// The records of the collective-state table as one pass over the file
// read them, kept while the file stays the same (another job, or this one,
// may append to it).
struct Be23Record {
    int a {0}, z {0}, lambda {0};
    StateData data {};
    bool last_unterminated {false}; // the file's last line, without line end
};
struct Be23Kept {
    std::string path;
    FileIdentity identity {};
    bool loaded {false};
    std::vector<Be23Record> records; // the readable records in file order
    bool unreadable {false};         // a record after them cannot be read
};
Be23Kept& be23_kept()
{
    static Be23Kept kept;
    return kept;
}

// What this job knows of the table: the lookups at a job's start follow
// one another within microseconds, so the table is looked at (opened on its
// unit, its identity examined, read again when changed) at the job's first
// lookup and then only when another table is named, an answer has been read
// from standard input since (time enough for another job to append to it),
// or this job has appended to it.
struct Be23Checks {
    std::string path;        // the table looked at last; empty: look again
    long stdin_records {-1}; // records of standard input read by then
};

// The collective-state table on its unit: searched from the top each time,
// in the records kept from the last pass while the file is unchanged.
class Be23Table {
public:
    enum class Search { found, missing, unreadable };

    explicit Be23Table(std::string path) : path_(std::move(path))
    {
        const Be23Checks& checks = model::job_state<Be23Checks>();
        const Be23Kept& kept = be23_kept();
        looked_ = checks.path == path_ && checks.stdin_records == rt::stdin_records_read() && kept.loaded &&
                  kept.path == path_;
        if (!looked_) open_data_file(table_unit, path_, routine); // the table must exist in any case
    }

    // First record of (ia, iz, lambda), read from the first record on.
    // Each record holds its five values on a line of its own: a line with
    // fewer is unreadable, never completed from the next line (a record cut
    // short would take a value of the next record).  Blank lines hold no
    // record.  A last line without line end may have been cut inside its
    // last value, which then reads as a shorter number: it is read, with a
    // warning.
    Search find(int ia, int iz, int lambda, StateData& out)
    {
        const Be23Kept& kept = records();
        for (const Be23Record& r : kept.records) {
            if (r.last_unterminated)
                rt::write_free(rt::unit_stdout, {" Warning: the last record of be23.dat has no line end;"
                                                 " check that it is complete"});
            if (r.a == ia && r.z == iz && r.lambda == lambda) {
                out = r.data;
                return Search::found;
            }
        }
        return kept.unreadable ? Search::unreadable : Search::missing;
    }

    // Appends one record on a line of its own; false when the file cannot be
    // written.  The file is locked for the append (other jobs may append
    // too), and the record goes out in one write: a write that fails or
    // stops short (a full disk, a file-size limit) is undone by cutting the
    // file back to its size before, so no partial record is ever left.
    bool append(std::string_view record)
    {
        model::job_state<Be23Checks>().path.clear();
        rt::close(table_unit);
        const int fd = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = ::flock(fd, LOCK_EX) == 0 && append_locked(fd, record);
        ::close(fd); // releases the lock
        return ok;
    }

private:
    static bool append_locked(int fd, std::string_view record)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return false;
        const off_t size_before = st.st_size;
        std::string text;
        // A table whose last line has no line end gets one first.
        if (!ends_with_line_end(fd, size_before)) text.push_back('\n');
        text.append(record);
        text.push_back('\n');
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0) return true;
        const int undone = ::ftruncate(fd, size_before);
        static_cast<void>(undone); // the append has failed either way
        return false;
    }

    // The kept records of this file, read again in one pass from the
    // first record when the file is another or has changed since.
    const Be23Kept& records()
    {
        Be23Kept& kept = be23_kept();
        if (looked_) return kept;
        FileIdentity id;
        const bool known = file_identity(path_, id);
        if (!(known && kept.loaded && kept.path == path_ && kept.identity == id)) {
            kept.loaded = false;
            kept.path = path_;
            kept.identity = id;
            kept.records.clear();
            kept.unreadable = !read_records(kept.records);
            kept.loaded = known;
        }
        Be23Checks& checks = model::job_state<Be23Checks>();
        checks.path = kept.loaded ? path_ : std::string();
        checks.stdin_records = rt::stdin_records_read();
        return kept;
    }

    // The readable records from the first on; false when a record after
    // them cannot be read.  The file is read in large blocks, its records
    // handed out as the unit would hand them out.
    bool read_records(std::vector<Be23Record>& records)
    {
        DataText text(path_, routine);
        const bool terminated = ends_with_line_end(path_);
        std::string line, next;
        auto next_record = [&text](std::string& record) {
            std::string_view view;
            const rt::ReadStatus st = text.next(view);
            if (st == rt::ReadStatus::ok) record.assign(view);
            return st;
        };
        rt::ReadStatus st = next_record(line);
        while (st == rt::ReadStatus::ok) {
            const rt::ReadStatus after = next_record(next);
            if (after == rt::ReadStatus::error) return false;
            if (!blank(line)) {
                Be23Record r;
                // Values an empty item or a slash leaves unset stay NaN.
                r.data.e = r.data.b = std::numeric_limits<double>::quiet_NaN();
                if (rt::parse_record(line, {r.a, r.z, r.lambda, r.data.e, r.data.b}) != rt::ReadStatus::ok)
                    return false;
                // An excitation energy that is not positive gives no vibration
                // (a zero one a NaN mass parameter): the record is unreadable.
                if (!(r.data.e > 0.0) || !std::isfinite(r.data.e) || !std::isfinite(r.data.b)) return false;
                r.last_unterminated = after == rt::ReadStatus::eof && !terminated;
                records.push_back(r);
            }
            line.swap(next);
            st = after;
        }
        return st != rt::ReadStatus::error;
    }

    std::string path_;
    bool looked_ {false}; // this job looked at the table since the last answer read
};

// True when the energy written with f11.6 reads back as a positive number:
// an energy of 10000 MeV or more gives asterisks, one below 5e-7 MeV reads
// back as zero, and either would spoil the table for every later reader.
bool energy_fits_record(double e)
{
    const std::string text = rt::edit_f(e, energy_width, energy_decimals);
    if (text.find('*') != std::string::npos) return false;
    return std::strtod(text.c_str(), nullptr) > 0.0;
}

enum class Answer { enter, neglect };

// The questions for a nucleus missing from the table: the two numbers, then
// the confirmation.  `data` receives the confirmed entry.
Answer ask_user(int iz, int ia, int lambda, StateData& data)
{
    rt::FText<5> name;
    int name_status = 0;
    element_s(iz, ia, name, name_status);
    rt::FText<2> label; // parity label: 2+ or 3-
    rt::write_internal(label, "(i1,a)", {lambda, lambda == 2 ? "+" : "-"});

    double e = 0.0, b = 0.0;
    // An energy the table cannot hold, or an entry the user does not
    // confirm, is a refused answer: the entry is asked for again.
    for (dialogue::Refusals refused;; refused.count()) {
        dialogue::data_pair("(a,i3,a,i4,a,i1,a,i1,/a/a)",
                            {" For Z =", iz, " A =", ia, " Enter Energy in MeV , B(E", lambda, ") in e^2 b^", lambda,
                             " If you enter 0 0, data are not entered in the table!", "    and the mode is neglected"},
                            e, b, "your entry was not two numbers");
        if (!(b > min_entered_strength)) return Answer::neglect;
        if (!energy_fits_record(e)) {
            rt::write(rt::unit_stdout, "(a)", {" Energy must be positive and below 10000 MeV"});
            continue;
        }
        rt::FText<3> reply;
        if (dialogue::yes_no(dialogue::data_question, "(/a/a,a5/a,a2,a,f6.3,a/a,i1,a,e10.3,a,i1/a)",
                             {" Before the number is entered into the table", " please check that for the nucleus ",
                              name, "  excitation energy of the lowest ", label, " state is ", e, " MeV", "  B(E",
                              lambda, ") value is ", b, " e^2 b^", lambda, " Is it OK? (yes or no)"},
                             reply, "", "Try again")) {
            data = {e, b};
            return Answer::enter;
        }
    }
}

enum class Outcome { found, absent, failed };

// Data of the even-even nucleus (iz, ia): from the table, or entered by the
// user (appended, then taken as the record reads) when asking is allowed.
Outcome obtain(Be23Table& table, int iz, int ia, int lambda, bool may_ask, StateData& data)
{
    switch (table.find(ia, iz, lambda, data)) {
    case Be23Table::Search::found: return Outcome::found;
    case Be23Table::Search::unreadable:
        rt::write(rt::unit_stdout, "(a)", {" Error by reading be23.dat"});
        return Outcome::failed;
    case Be23Table::Search::missing: break;
    }
    if (!may_ask) return Outcome::absent;
    StateData entered;
    if (ask_user(iz, ia, lambda, entered) == Answer::neglect) return Outcome::absent;
    const auto lines = rt::format_records(record_format, {ia, iz, lambda, entered.e, entered.b});
    if (!table.append(lines.front())) {
        rt::write(rt::unit_stdout, "(a)", {" Error by writing on be23.dat"});
        return Outcome::failed;
    }
    // The values as every later reader of the table gets them; a record
    // for this nucleus that another job appended meanwhile does not count.
    int a = 0, z = 0, l = 0;
    rt::LineRecords written({lines.front()});
    rt::parse_list(written, {a, z, l, data.e, data.b});
    return Outcome::found;
}

void set_defaults(double& e, double& b, double& c, double& d, double& zp, int& status)
{
    e = be23_default_energy;
    b = 0.0;
    c = be23_default_stiffness;
    d = be23_default_mass;
    zp = 0.0;
    status = be23_defaults;
}

} // namespace

void be23c_s(int iz, int ia, int lambda, double& e, double& b, double& c, double& d, double& zp, int& status)
{
    const bool may_ask = status != be23_never_ask;
    Be23Table table(data_path(model::rec.velmora_files.be23file));
    const UnitCloser closer(table_unit);

    // The even-even nuclei whose data are used: the nucleus itself, or for
    // odd A its two neighbours (same Z, or one proton more and one less).
    const bool z_even = iz % 2 == 0;
    const bool a_even = ia % 2 == 0;
    if (iz < min_charge || (!z_even && a_even)) {
        set_defaults(e, b, c, d, zp, status);
        return;
    }
    StateData state;
    if (a_even) {
        switch (obtain(table, iz, ia, lambda, may_ask, state)) {
        case Outcome::found: break;
        case Outcome::absent: set_defaults(e, b, c, d, zp, status); return;
        case Outcome::failed: status = be23_failed; return;
        }
    } else {
        const int dz = z_even ? 0 : 1;
        struct Neighbour {
            int z, a;
            StateData data;
        };
        Neighbour neighbours[] = {{iz + dz, ia + 1, {}}, {iz - dz, ia - 1, {}}};
        for (Neighbour& n : neighbours) {
            switch (obtain(table, n.z, n.a, lambda, may_ask, n.data)) {
            case Outcome::found: break;
            case Outcome::absent: set_defaults(e, b, c, d, zp, status); return;
            case Outcome::failed: status = be23_failed; return;
            }
        }
        state = {(neighbours[0].data.e + neighbours[1].data.e) / 2.0, (neighbours[0].data.b + neighbours[1].data.b) / 2.0};
    }

    if (state.b < min_strength) {
        set_defaults(e, b, c, d, zp, status);
        return;
    }
    // Harmonic surface vibration of a sharp-surface liquid drop of radius
    // R = 1.2 A^(1/3) fm and charge Z e: B = (3 Z R^lambda / 4 pi)^2 (2 lambda + 1) zp^2.
    const double l = lambda;
    const double radius_factor = std::pow(radius_parameter, l) * std::pow(static_cast<double>(ia), l / 3.0);
    e = state.e;
    b = state.b;
    zp = std::sqrt(state.b * std::pow(fm2_per_barn, l) / (2.0 * l + 1.0)) /
         (three_over_four_pi * iz * radius_factor);
    c = state.e / (2.0 * zp * zp);
    d = c / (state.e * state.e);
    status = a_even ? be23_own_data : be23_interpolated;
}

} // namespace physics
