// The unit table: which file each unit number writes and reads.
#include "runtime/io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/listread.hpp"
#include "runtime/process.hpp"
#include "runtime/stop.hpp"

namespace rt {
namespace {

struct Unit {
    std::FILE* file {nullptr};
    std::string path;
    bool named {false};   // opened by name (not the default FOR0NN.DAT file)
    bool writing {false}; // last operation on an update file was a write
    bool written {false}; // written to since it was opened: a failed close loses data
};

// An answer of the dialogue on standard input: the record where it begins
// and that record's text, and whether the question refused it (and asked
// again).
struct AnswerMark {
    long record {0};
    std::string text;
    bool refused {false};
};

struct UnitTable {
    std::map<int, Unit> units;
    std::map<int, std::string> mapped_names;
    std::map<int, std::string> owners; // the routine that claimed each unit, while it is open
    // Standard input replaced by a text (tests).
    bool stdin_is_text {false};
    std::string stdin_text;
    std::size_t stdin_pos {0};
    std::string* stdout_sink {nullptr};
    std::string last_stdin;
    std::string last_stdout;
    long stdin_records {0};          // records read from standard input so far
    AnswerMark answer;               // the answer being read, or read last
    AnswerMark previous_answer;      // the answer read before it
    bool answer_pending {false};     // an answer is being read and has met no non-blank record yet
    std::string question;            // first line of the last prompt: the question asked
    bool input_replayed {false};     // standard input is a replayed rerun file
    RefusedAnswer first_refused;     // in a replay, the first answer a question refused
    long stdout_records {0};         // records written to standard output
    long explained_record {0};       // the standard-output record that `explanation` explains
    std::string explanation;
    bool stdout_failed {false};      // a write to standard output has failed
    bool flush_before_read {true};   // flush every unit before reading standard input
};

UnitTable& table()
{
    static UnitTable t;
    return t;
}

// The line that reports a failed operation on a unit (a stream by its
// unit's number), with the system's reason.
std::string failure_line(int unit, const std::string& path, const char* what)
{
    return "velmora_9: cannot " + std::string(what) + " unit " + std::to_string(stream_base_unit(unit)) + " (" +
           path + "): " + std::strerror(errno);
}

[[noreturn]] void io_failure(int unit, const std::string& path, const char* what)
{
    if (unit == unit_stdout) table().stdout_failed = true;
    stop(exit_platform, failure_line(unit, path, what));
}

// Stops the program before the default file of `unit` is created when that
// file is the one standard input reads: creating it would truncate the very
// answers the job is reading.
void refuse_standard_input(int unit, const std::string& path)
{
    if (table().stdin_is_text) return;
    struct stat in {}, out {};
    if (::fstat(0, &in) != 0 || ::stat(path.c_str(), &out) != 0) return;
    if (in.st_dev != out.st_dev || in.st_ino != out.st_ino) return;
    stop(exit_platform, "velmora_9: standard input is " + path + ", the file unit " + std::to_string(unit) +
                            " writes; give the answers under another name");
}

// Opens `path` with the open(2) `flags` as a stream of `mode`, never
// through a symbolic link of that name nor into a named pipe, and closed in
// any program the job starts.  nullptr with errno set when the file cannot
// be opened (ELOOP: the name is a link; ENXIO: a named pipe).
std::FILE* open_stream(const std::string& path, int flags, const char* mode)
{
    const int fd = open_without_link(path, flags);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

// Closes the file of a unit (none: nothing to do); false when what was
// written to it could not be stored.
bool close_file(const Unit& u) { return !(u.file && std::fclose(u.file) != 0 && u.written); }

// Closes a unit and forgets its file, keeping its owner; stops the program
// when what was written cannot be stored.
void close_unit(int unit)
{
    auto& t = table();
    const auto it = t.units.find(unit);
    if (it == t.units.end()) return;
    const Unit u = it->second;
    t.units.erase(it);
    if (!close_file(u)) io_failure(unit, u.path, "write");
}

// Closes the file of every unit and forgets the units; returns the line of
// the first file whose written records could not be stored, empty when none.
std::string close_unit_files()
{
    auto& t = table();
    std::string failure;
    for (const auto& [n, u] : t.units)
        if (!close_file(u) && failure.empty()) failure = failure_line(n, u.path, "write");
    t.units.clear();
    t.owners.clear();
    return failure;
}

// The open file of an output unit, opening the default file on first use.
std::FILE* output_file(int unit)
{
    auto& t = table();
    auto it = t.units.find(unit);
    if (it == t.units.end() || it->second.file == nullptr) {
        Unit u;
        u.path = default_file_name(unit);
        refuse_standard_input(unit, u.path);
        u.file = open_stream(u.path, O_WRONLY | O_CREAT | O_TRUNC, "w");
        if (!u.file) {
            refuse_unusable_name(u.path, u.path + " (unit " + std::to_string(stream_base_unit(unit)) + ")");
            io_failure(unit, u.path, "create the file of");
        }
        it = t.units.insert_or_assign(unit, u).first;
    }
    Unit& u = it->second;
    if (!u.writing) {
        // An update file switches from reading to writing: Fortran writes
        // after the last record read; every write of ours appends.
        std::fseek(u.file, 0, SEEK_END);
        u.writing = true;
    }
    u.written = true;
    return u.file;
}

// Writes the record and its line end to f; false when the write failed.
bool put_line(std::FILE* f, std::string_view record)
{
    return std::fwrite(record.data(), 1, record.size(), f) == record.size() && std::fputc('\n', f) != EOF;
}

void emit(int unit, std::string_view record)
{
    auto& t = table();
    if (unit == unit_stdout) {
        t.last_stdout.assign(record);
        ++t.stdout_records;
        if (t.stdout_sink) {
            t.stdout_sink->append(record);
            t.stdout_sink->push_back('\n');
            return;
        }
        if (!put_line(stdout, record)) io_failure(unit_stdout, "standard output", "write");
        return;
    }
    if (!put_line(output_file(unit), record)) io_failure(unit, t.units[unit].path, "write");
}

// The next character of the process's standard input, EOF at its end.  A
// read interrupted by an ending signal stops the program.
int stdin_char()
{
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c != EOF || !std::ferror(stdin) || errno != EINTR) return c;
        std::clearerr(stdin);
        stop_if_signalled();
    }
}

bool next_stdin_record(std::string& line)
{
    auto& t = table();
    // What the job has written so far reaches its files before it waits for
    // an answer, and a job told to end stops here.
    stop_if_signalled();
    if (t.flush_before_read) flush_all();
    line.clear();
    if (t.stdin_is_text) {
        if (t.stdin_pos >= t.stdin_text.size()) return false;
        const std::size_t nl = t.stdin_text.find('\n', t.stdin_pos);
        const std::size_t end = nl == std::string::npos ? t.stdin_text.size() : nl;
        line.assign(t.stdin_text, t.stdin_pos, end - t.stdin_pos);
        t.stdin_pos = nl == std::string::npos ? t.stdin_text.size() : nl + 1;
    } else {
        std::fflush(stdout);
        int c;
        bool any = false;
        while ((c = stdin_char()) != EOF) {
            any = true;
            if (c == '\n') break;
            line.push_back(static_cast<char>(c));
        }
        if (!any) return false;
    }
    // An editor's UTF-8 byte-order mark before the first answer is no part of it.
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (t.stdin_records == 0 && line.starts_with(bom)) line.erase(0, bom.size());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++t.stdin_records;
    t.last_stdin = line;
    // An answer begins at its first record that is not blank.
    if (t.answer_pending && line.find_first_not_of(" \t") != std::string::npos) {
        t.answer.record = t.stdin_records;
        t.answer.text = line;
        t.answer_pending = false;
    }
    return true;
}

class UnitSource final : public RecordSource {
public:
    explicit UnitSource(int unit) : unit_(unit) {}
    bool next(std::string& record) override
    {
        const ReadStatus st = next_record(unit_, record);
        failed_ = failed_ || st == ReadStatus::error;
        return st == ReadStatus::ok;
    }
    bool failed() const { return failed_; }

private:
    int unit_;
    bool failed_ {false};
};

// A record of standard input as a message quotes it: trailing blanks (the
// padding of a rerun comment) dropped.
std::string quoted(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return "\"" + text + "\"";
}

// Where a replayed input ran out: the answer it ended in, or else the last
// answer read, by record and text, and whether that answer was refused
// (the question then asked again and found nothing left); and the first
// answer the replay refused, when it is another one.
std::string input_end_place(const UnitTable& t)
{
    if (!t.answer_pending)
        return " (the input ends inside the answer that begins at record " + std::to_string(t.answer.record) + ": " +
               quoted(t.answer.text) + first_refused_clause({t.answer.record}) + ")";
    const AnswerMark& last = t.previous_answer;
    if (last.record == 0) return {};
    const std::string place = "record " + std::to_string(last.record) + " of the input";
    if (last.refused)
        return " (the last answer read, at " + place + ", was refused: " + quoted(last.text) +
               first_refused_clause({last.record}) + ")";
    return " (the last answer read is at " + place + ": " + quoted(last.text) + first_refused_clause({}) + ")";
}

[[noreturn]] void end_of_input(int unit)
{
    flush_all();
    if (unit != unit_stdin) stop(exit_platform, "velmora_9: end of file on unit " + std::to_string(unit));
    const auto& t = table();
    std::string line = "velmora_9: end of input: no answer left on standard input for the question";
    if (!t.question.empty()) line += " \"" + t.question + "\"";
    if (t.input_replayed) line += input_end_place(t);
    stop(exit_platform, line);
}

} // namespace

// ---- output -----------------------------------------------------------------

void write(int unit, std::string_view fmt, Items items)
{
    for (const auto& rec : format_records(fmt, items)) emit(unit, rec);
}

void write(int unit, std::string_view fmt, std::span<const Item> items)
{
    for (const auto& rec : format_records(fmt, items)) emit(unit, rec);
}

void write_free(int unit, Items items) { emit(unit, format_free(items)); }

void write_to(std::initializer_list<int> units, std::string_view fmt, Items items)
{
    const auto recs = format_records(fmt, items);
    for (const int unit : units)
        for (const auto& rec : recs) emit(unit, rec);
}

void write_free_to(std::initializer_list<int> units, Items items)
{
    const std::string rec = format_free(items);
    for (const int unit : units) emit(unit, rec);
}

void write_record(int unit, std::string_view record) { emit(unit, record); }

void capture_stdout(std::string* sink) { table().stdout_sink = sink; }

// ---- files ------------------------------------------------------------------

int open_without_link(const std::string& path, int flags, mode_t mode)
{
    // Without waiting: an open of a named pipe for writing would wait for a
    // reader.  The descriptor then blocks as usual.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return fd;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISFIFO(st.st_mode))
        err = ENXIO;
    else if (const int status = ::fcntl(fd, F_GETFL); status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        err = errno;
    if (err == 0) return fd;
    ::close(fd);
    errno = err;
    return -1;
}

void refuse_unusable_name(const std::string& path, const std::string& what)
{
    const int err = errno; // of the failed open, for the caller's report
    struct stat st {};
    const bool found = ::lstat(path.c_str(), &st) == 0;
    errno = err;
    if (!found) return;
    if (S_ISLNK(st.st_mode))
        stop(exit_platform, "velmora_9: " + what + " is a symbolic link: a job opens none of its files through a link; "
                            "remove the link or run the job in another directory");
    if (S_ISFIFO(st.st_mode))
        stop(exit_platform, "velmora_9: " + what + " is a named pipe: a job writes its files into no pipe; "
                            "remove the pipe or run the job in another directory");
    if (S_ISSOCK(st.st_mode))
        stop(exit_platform, "velmora_9: " + what + " is a socket: a job writes its files into no socket; "
                            "remove the socket or run the job in another directory");
}

bool open_named(int unit, const std::string& path, OpenStatus status)
{
    close_unit(unit);
    // A file opened for writing is never opened through a link (ELOOP); an
    // old file (a data table) is read where its name leads.
    std::FILE* f = nullptr;
    switch (status) {
    case OpenStatus::old_file:
        if (struct stat st {}; ::stat(path.c_str(), &st) != 0) return false;
        // Opened for reading and writing, as a Fortran unit is; only a file
        // we may not write is opened for reading alone.
        f = std::fopen(path.c_str(), "r+");
        if (!f) f = std::fopen(path.c_str(), "r");
        break;
    case OpenStatus::new_file:
        // Created only where no file of that name exists, in one step: the
        // name is never a file that appears between a check and the open,
        // and a link of that name, dangling or not, is refused (EEXIST).
        f = open_stream(path, O_WRONLY | O_CREAT | O_EXCL, "w");
        break;
    case OpenStatus::unknown:
        // (The stream's mode neither creates nor truncates: its descriptor
        // is open already.)
        f = open_stream(path, O_RDWR | O_CREAT, "r+");
        break;
    case OpenStatus::append: f = open_stream(path, O_RDWR | O_CREAT | O_APPEND, "a+"); break;
    }
    if (!f) return false;
    Unit u;
    u.file = f;
    u.path = path;
    u.named = true;
    u.writing = status == OpenStatus::new_file;
    table().units.insert_or_assign(unit, u);
    return true;
}

bool is_open(int unit)
{
    const auto& t = table();
    const auto it = t.units.find(unit);
    return it != t.units.end() && it->second.file != nullptr;
}

void close(int unit)
{
    table().owners.erase(unit);
    close_unit(unit);
}

void close_range(int lo, int hi)
{
    for (int u = lo; u <= hi; ++u) {
        close(u);
        // Its streams, in the order of their letters.
        std::vector<int> streams;
        for (const auto& [n, unit] : table().units)
            if (n >= stream_stride && stream_base_unit(n) == u) streams.push_back(n);
        for (const int n : streams) close(n);
    }
}

void flush_all()
{
    if (std::fflush(stdout) != 0) io_failure(unit_stdout, "standard output", "write");
    for (auto& [n, u] : table().units)
        if (u.file && std::fflush(u.file) != 0) io_failure(n, u.path, "write");
}

std::string close_all_units()
{
    std::string failure = close_unit_files();
    if (std::fflush(stdout) != 0 && failure.empty()) failure = failure_line(unit_stdout, "standard output", "write");
    return failure;
}

std::string default_file_name(int unit)
{
    const auto& m = table().mapped_names;
    if (const auto it = m.find(unit); it != m.end() && !it->second.empty()) return it->second;
    char buf[32];
    const char letter = stream_letter(unit);
    if (letter == '\0')
        std::snprintf(buf, sizeof buf, "FOR0%02d.DAT", unit);
    else
        std::snprintf(buf, sizeof buf, "FOR0%02d%c.DAT", stream_base_unit(unit), letter);
    return buf;
}

void map_unit_file(int unit, std::string name)
{
    if (name.empty())
        table().mapped_names.erase(unit);
    else
        table().mapped_names[unit] = std::move(name);
}

void claim_unit(int unit, std::string_view owner)
{
    auto& owners = table().owners;
    const auto it = owners.find(unit);
    const bool same = it != owners.end() && it->second == owner;
    if (!same && is_open(unit)) close(unit);
    owners[unit] = std::string(owner);
}

void claim_units(int lo, int hi, std::string_view owner)
{
    for (int u = lo; u <= hi; ++u) claim_unit(u, owner);
}

std::string unit_owner(int unit)
{
    if (!is_open(unit)) return {};
    const auto& owners = table().owners;
    const auto it = owners.find(unit);
    return it == owners.end() ? std::string() : it->second;
}

void close_files()
{
    close_unit_files();
    table().mapped_names.clear();
}

void reset_units()
{
    auto& t = table();
    close_files();
    t.answer = {};
    t.previous_answer = {};
    t.answer_pending = false;
    t.question.clear();
    t.input_replayed = false;
    t.first_refused = {};
    t.stdout_records = 0;
    t.explained_record = 0;
    t.explanation.clear();
    t.stdout_failed = false;
    t.stdin_is_text = false;
    t.stdin_text.clear();
    t.stdin_pos = 0;
    t.stdout_sink = nullptr;
    t.last_stdin.clear();
    t.last_stdout.clear();
    t.stdin_records = 0;
}

void set_stdin_text(std::string text)
{
    auto& t = table();
    t.stdin_is_text = true;
    t.stdin_text = std::move(text);
    t.stdin_pos = 0;
}

// ---- input ------------------------------------------------------------------

const std::string& last_stdin_record() { return table().last_stdin; }

long stdin_records_read() { return table().stdin_records; }

long stdin_answer_record() { return table().answer.record; }

void note_question(std::string_view prompt_line)
{
    auto& t = table();
    const std::size_t first = prompt_line.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    const std::size_t last = prompt_line.find_last_not_of(' ');
    t.question.assign(prompt_line.substr(first, last - first + 1));
}

// A record without an answer: blank, or a rerun comment alone (the places
// a rerun file keeps for an accuracy or an allowed time, which the next
// question of every replay passes over).
namespace {
bool comment_alone(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos || text[first] == '!';
}
} // namespace

void mark_answer_refused()
{
    auto& t = table();
    t.answer.refused = true;
    if (t.input_replayed && t.first_refused.record == 0 && t.answer.record != 0 && !comment_alone(t.answer.text))
        t.first_refused = {t.answer.record, t.answer.text, t.question};
}

const RefusedAnswer& first_refused_answer() { return table().first_refused; }

std::string first_refused_clause(std::initializer_list<long> named)
{
    const RefusedAnswer& first = table().first_refused;
    if (first.record == 0 || std::find(named.begin(), named.end(), first.record) != named.end()) return {};
    return "; the first answer the replay refused: record " + std::to_string(first.record) + " " +
           quoted(first.text) + " refused at \"" + first.question + "\"";
}

void set_input_replayed(bool replayed) { table().input_replayed = replayed; }

void explain_last_stdout_record(std::string detail)
{
    auto& t = table();
    t.explained_record = t.stdout_records;
    t.explanation = std::move(detail);
}

std::string last_stdout_explanation()
{
    const auto& t = table();
    return t.explained_record == t.stdout_records && t.stdout_records != 0 ? t.explanation : std::string();
}

bool stdout_failed() { return table().stdout_failed; }

void refuse_standard_input_as(int unit) { refuse_standard_input(unit, default_file_name(unit)); }

const std::string& last_stdout_record() { return table().last_stdout; }

void set_flush_before_read(bool on) { table().flush_before_read = on; }

bool read_record(int unit, std::string& line) { return next_record(unit, line) == ReadStatus::ok; }

ReadStatus next_record(int unit, std::string& line)
{
    if (unit == unit_stdin) return next_stdin_record(line) ? ReadStatus::ok : ReadStatus::eof;
    auto& t = table();
    const auto it = t.units.find(unit);
    if (it == t.units.end() || it->second.file == nullptr) {
        line.clear();
        return ReadStatus::eof;
    }
    Unit& u = it->second;
    if (u.writing) {
        std::fflush(u.file);
        u.writing = false;
    }
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(u.file)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    // A read error (an I/O error, a directory in place of the file) is no
    // end of file: what follows was never seen.
    if (std::ferror(u.file)) return ReadStatus::error;
    if (!any) return ReadStatus::eof;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ReadStatus::ok;
}

ReadStatus read_list(int unit, Targets targets)
{
    UnitSource src(unit);
    const ReadStatus st = parse_list(src, targets);
    return src.failed() ? ReadStatus::error : st;
}

// Notes that an answer is about to be read from standard input: its first
// record that is not blank is where it begins (a blank word answer begins
// at its own record).
void begin_answer(int unit)
{
    if (unit != unit_stdin) return;
    auto& t = table();
    t.previous_answer = std::move(t.answer);
    t.answer = {t.stdin_records + 1, {}, false};
    t.answer_pending = true;
}

bool read_answer(int unit, Targets targets)
{
    begin_answer(unit);
    switch (read_list(unit, targets)) {
    case ReadStatus::ok: return true;
    case ReadStatus::error: return false;
    case ReadStatus::eof: break;
    }
    end_of_input(unit);
}

void read_word_line(int unit, std::string& line)
{
    begin_answer(unit);
    if (!read_record(unit, line)) end_of_input(unit);
    auto& t = table();
    if (unit == unit_stdin && t.answer_pending) t.answer.text = line; // a blank word answer
    t.answer_pending = false;
    // A tab typed after (or in) a word counts as a blank, and blanks before
    // the word count no more than blanks after it.
    std::replace(line.begin(), line.end(), '\t', ' ');
    line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
}

} // namespace rt
