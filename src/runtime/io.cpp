// The unit table: which file each unit number writes and reads.
#include "runtime/io.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "runtime/listread.hpp"
#include "runtime/stop.hpp"

namespace rt {
namespace {

struct Unit {
    std::FILE* file {nullptr};
    std::string path;
    bool named {false};   // opened by name (not the default FOR0NN.DAT file)
    bool writing {false}; // last operation on an update file was a write
};

struct UnitTable {
    std::map<int, Unit> units;
    std::map<int, std::string> mapped_names;
    // Standard input replaced by a text (tests).
    bool stdin_is_text {false};
    std::string stdin_text;
    std::size_t stdin_pos {0};
    std::string* stdout_sink {nullptr};
    std::string last_stdin;
};

UnitTable& table()
{
    static UnitTable t;
    return t;
}

[[noreturn]] void io_failure(int unit, const std::string& path, const char* what)
{
    stop(exit_platform, "velmora_9: cannot " + std::string(what) + " unit " + std::to_string(unit) + " (" +
                            path + "): " + std::strerror(errno));
}

// The open file of an output unit, opening the default file on first use.
std::FILE* output_file(int unit)
{
    auto& t = table();
    auto it = t.units.find(unit);
    if (it == t.units.end() || it->second.file == nullptr) {
        Unit u;
        u.path = default_file_name(unit);
        u.file = std::fopen(u.path.c_str(), "w");
        if (!u.file) io_failure(unit, u.path, "create the file of");
        it = t.units.insert_or_assign(unit, u).first;
    }
    Unit& u = it->second;
    if (!u.writing) {
        // An update file switches from reading to writing: Fortran writes
        // after the last record read; every write of ours appends.
        std::fseek(u.file, 0, SEEK_END);
        u.writing = true;
    }
    return u.file;
}

void emit(int unit, std::string_view record)
{
    auto& t = table();
    if (unit == unit_stdout) {
        if (t.stdout_sink) {
            t.stdout_sink->append(record);
            t.stdout_sink->push_back('\n');
            return;
        }
        std::fwrite(record.data(), 1, record.size(), stdout);
        std::fputc('\n', stdout);
        return;
    }
    std::FILE* f = output_file(unit);
    if (std::fwrite(record.data(), 1, record.size(), f) != record.size() || std::fputc('\n', f) == EOF)
        io_failure(unit, t.units[unit].path, "write");
}

bool next_stdin_record(std::string& line)
{
    auto& t = table();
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
        while ((c = std::fgetc(stdin)) != EOF) {
            any = true;
            if (c == '\n') break;
            line.push_back(static_cast<char>(c));
        }
        if (!any) return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    t.last_stdin = line;
    return true;
}

class UnitSource final : public RecordSource {
public:
    explicit UnitSource(int unit) : unit_(unit) {}
    bool next(std::string& record) override { return read_record(unit_, record); }

private:
    int unit_;
};

[[noreturn]] void end_of_input(int unit)
{
    flush_all();
    if (unit == unit_stdin)
        stop(exit_platform, "velmora_9: end of input: no answer left on standard input for the question");
    stop(exit_platform, "velmora_9: end of file on unit " + std::to_string(unit));
}

} // namespace

// ---- output -----------------------------------------------------------------

void write(int unit, std::string_view fmt, Items items)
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

bool open_named(int unit, const std::string& path, OpenStatus status)
{
    close(unit);
    const char* mode = "r";
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    switch (status) {
    case OpenStatus::old_file:
        if (!exists) return false;
        mode = "r+";
        break;
    case OpenStatus::new_file:
        if (exists) return false;
        mode = "w";
        break;
    case OpenStatus::unknown:
        mode = exists ? "r+" : "w+";
        break;
    case OpenStatus::append:
        mode = "a+";
        break;
    }
    std::FILE* f = std::fopen(path.c_str(), mode);
    // An old file is opened for reading and writing, as a Fortran unit is;
    // only a file we may not write is opened for reading alone.
    if (!f && status == OpenStatus::old_file) f = std::fopen(path.c_str(), "r");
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
    auto& t = table();
    const auto it = t.units.find(unit);
    if (it == t.units.end()) return;
    if (it->second.file) std::fclose(it->second.file);
    t.units.erase(it);
}

void close_range(int lo, int hi)
{
    for (int u = lo; u <= hi; ++u) close(u);
}

void flush_all()
{
    std::fflush(stdout);
    for (auto& [n, u] : table().units)
        if (u.file) std::fflush(u.file);
}

std::string default_file_name(int unit)
{
    const auto& m = table().mapped_names;
    if (const auto it = m.find(unit); it != m.end() && !it->second.empty()) return it->second;
    char buf[32];
    std::snprintf(buf, sizeof buf, "FOR0%02d.DAT", unit);
    return buf;
}

void map_unit_file(int unit, std::string name)
{
    if (name.empty())
        table().mapped_names.erase(unit);
    else
        table().mapped_names[unit] = std::move(name);
}

void close_files()
{
    auto& t = table();
    for (auto& [n, u] : t.units)
        if (u.file) std::fclose(u.file);
    t.units.clear();
    t.mapped_names.clear();
}

void reset_units()
{
    auto& t = table();
    close_files();
    t.stdin_is_text = false;
    t.stdin_text.clear();
    t.stdin_pos = 0;
    t.stdout_sink = nullptr;
    t.last_stdin.clear();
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

bool read_record(int unit, std::string& line)
{
    if (unit == unit_stdin) return next_stdin_record(line);
    auto& t = table();
    const auto it = t.units.find(unit);
    if (it == t.units.end() || it->second.file == nullptr) {
        line.clear();
        return false;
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
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

ReadStatus read_list(int unit, Targets targets)
{
    UnitSource src(unit);
    return parse_list(src, targets);
}

bool read_answer(int unit, Targets targets)
{
    switch (read_list(unit, targets)) {
    case ReadStatus::ok: return true;
    case ReadStatus::error: return false;
    case ReadStatus::eof: break;
    }
    end_of_input(unit);
}

void read_word_line(int unit, std::string& line)
{
    if (!read_record(unit, line)) end_of_input(unit);
}

} // namespace rt
