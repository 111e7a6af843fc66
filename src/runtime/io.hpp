// Units: Fortran-style sequential text files addressed by number.
//
// Unit 6 is standard output and unit 5 standard input.  Any other unit that
// is written without being opened by name goes to its default file in the
// working directory, FOR0NN.DAT (two digits: FOR010.DAT, FOR098.DAT), created
// anew at the first write after the job starts or after the unit was closed;
// a symbolic link, a named pipe or a socket of that name stops the program
// (exit status 2) before anything is written through it.
// A named open uses its own file and never touches the default file of that
// number.  `map_unit_file` is the one place where a unit's default file name
// can be changed.
//
// Streams: one unit may carry more than one open file.  Besides its own
// file, unit N has a stream for each letter, addressed by the number
// `unit_stream(N, letter)`; the stream writes FOR0NN + letter + .DAT
// (unit_stream(65, 'T') writes FOR065T.DAT) and is a unit of its own for
// every function here (write, close, is_open, default_file_name, ...), so
// that two tables written at the same time under one unit number each stay
// complete:
//
//     const int table = rt::unit_stream(65, 'T');
//     rt::write(table, "(f6.1,1p9e11.3)", {...});             // FOR065T.DAT
//     rt::write(65, "(f6.1,1p9e11.3)", {...});                // FOR065.DAT
//     rt::FText<36> name; name = rt::default_file_name(table); // for the message
//
// Every message and index record that names a table file takes the name
// from `default_file_name`, so that it names the file written.
//
// Unit owners: a routine that owns the tables on a unit (a job-type routine
// or sub-job) claims the unit before it writes, with its own name:
//
//     rt::claim_unit(95, "leg44_s");   // or rt::claim_units(21, 30, "leg3_s")
//
// When the unit is open for another owner (an earlier run of another job
// type or sub-job left it open), the claim closes it first, so that the new
// owner's first write starts the file afresh; a unit its own owner left
// open goes on accumulating records.  Units nobody claims (the main output,
// the rerun file, files shared by all runs) are never restarted.  A claim
// costs one lookup: claiming before every write is as good as once per
// energy.
#pragma once

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "runtime/fixed.hpp"
#include "runtime/format.hpp"

namespace rt {

inline constexpr int unit_stdin = 5;
inline constexpr int unit_stdout = 6;

// ---- output ---------------------------------------------------------------

// Formatted write of `items` with format `fmt` to `unit`.
void write(int unit, std::string_view fmt, Items items);
// The same for items whose number is known only at run time (a row of a
// table, a record of a list): a list longer than the format reverts to
// further records as any write does.
//
//     std::vector<rt::Item> row {z};
//     for (int d = first; d <= last; ++d) row.emplace_back(sig(d, z));
//     rt::write(unit, "(i7,10f7.2)", row);
void write(int unit, std::string_view fmt, std::span<const Item> items);
// List-directed write: one blank, then the items.
void write_free(int unit, Items items);
// The same formatted record(s) to each of `units`, in that order (the main
// output file and the terminal get many lines alike).
void write_to(std::initializer_list<int> units, std::string_view fmt, Items items);
void write_free_to(std::initializer_list<int> units, Items items);
// One free-format line of text on the terminal: the messages of the
// library routines.
inline void say(const char* text) { write_free(unit_stdout, {text}); }
// One record exactly as given.
void write_record(int unit, std::string_view record);
// Sends what is written to unit 6 into `sink` instead of standard output
// (tests); nullptr restores standard output.
void capture_stdout(std::string* sink);

// ---- files ------------------------------------------------------------------

enum class OpenStatus { old_file, new_file, unknown, append };

// Opens `path` on `unit`.  Returns false, errno telling why, when the file
// cannot be opened (an old file that is missing, no permission).  A new file
// is created exclusively: any file or symbolic link (dangling or not) of that
// name refuses the open (EEXIST) and is left as it is.  A file opened for
// writing (new, unknown, append) is never opened through a link (ELOOP) nor
// into a named pipe (ENXIO; a new file refuses any name that exists,
// EEXIST); an old file is read where its name leads.
bool open_named(int unit, const std::string& path, OpenStatus status);
// Opens `path` with the open(2) `flags`, never through a symbolic link of
// that name (O_NOFOLLOW) and closed in any program the job starts
// (O_CLOEXEC); a file it creates gets `mode` less the umask.  A named pipe
// of that name is refused at once, without waiting for a reader.  Returns
// the descriptor, or -1 with errno set (ELOOP: the name is a link; ENXIO: a
// named pipe, or a socket, which no open reaches).  Every file a job writes in its working directory is opened
// so: a link planted there would send the job's output to, or create, a
// file anywhere the user may write, and a pipe planted there would hold the
// job or hand its output to whoever reads the pipe.  (A device node, which
// only a privileged user can make, is written to.)
int open_without_link(const std::string& path, int flags, mode_t mode = 0666);
// Stops the program (exit status 2) when `path` is a symbolic link, with the
// line "velmora_9: <what> is a symbolic link: a job opens none of its files
// through a link; ...", a named pipe: "velmora_9: <what> is a named pipe:
// a job writes its files into no pipe; ..." or a socket (which no open
// reaches): "velmora_9: <what> is a socket: a job writes its files into no
// socket; ..."; returns otherwise, errno as it found it.  Called when an
// open_without_link failed.
void refuse_unusable_name(const std::string& path, const std::string& what);
// True when the unit is connected (opened by name or written to).
bool is_open(int unit);
// Closes the unit (flushing it); a unit that is not open is skipped.  When
// what was written cannot be stored (a full disk), stops the program with
// exit status 2 and the line "cannot write unit N (file)".
void close(int unit);
// Closes the units lo..hi in ascending order, each with its streams.
void close_range(int lo, int hi);
// Flushes standard output and every open unit; a failure stops the program
// as in `close`.
void flush_all();
// Flushes and closes every unit and flushes standard output, at the end of
// the job whatever ended it.  Never stops: returns the line of the first
// failure, empty when all went well.
std::string close_all_units();
// The file name a unit writes by default: FOR0NN.DAT unless mapped.
std::string default_file_name(int unit);
// Maps the default file of `unit` to another name (empty: back to FOR0NN.DAT).
void map_unit_file(int unit, std::string name);

// ---- streams and owners -----------------------------------------------------

// Unit numbers of the program are below this; stream numbers above it.
inline constexpr int stream_stride = 1000;

// The number of the stream of `unit` (0..999) with `letter` ('A'..'Z'),
// whose default file is FOR0NN + letter + .DAT.
constexpr int unit_stream(int unit, char letter)
{
    if (unit < 0 || unit >= stream_stride || letter < 'A' || letter > 'Z')
        throw std::invalid_argument("unit_stream: unit 0..999 and letter A..Z");
    return unit + stream_stride * (letter - 'A' + 1);
}
// The unit number a stream belongs to (a plain unit: itself).
constexpr int stream_base_unit(int stream) { return stream % stream_stride; }
// The letter of a stream; '\0' for a plain unit.
constexpr char stream_letter(int stream)
{
    return stream < stream_stride ? '\0' : static_cast<char>('A' + stream / stream_stride - 1);
}

// Makes `owner` the writer of `unit` (or stream); an open unit of another
// owner is closed first, so that the next write starts its file afresh.
void claim_unit(int unit, std::string_view owner);
// The same for the units lo..hi.
void claim_units(int lo, int hi, std::string_view owner);
// The owner that claimed the unit while it is open ("" when none).
std::string unit_owner(int unit);
// Closes every unit's file and forgets the units and their name mappings;
// standard input and output keep their source and sink.
void close_files();
// Forgets every unit (for tests): closes everything, clears the mappings, and
// makes standard input the process's stdin again.
void reset_units();
// Reads standard input (unit 5) from this text instead of stdin (for tests).
void set_stdin_text(std::string text);

// ---- input ------------------------------------------------------------------

enum class ReadStatus { ok, error, eof };

// A variable of an input list.
class Target {
public:
    Target(int& v) : kind_(Kind::integer), i_(&v) {}
    Target(double& v) : kind_(Kind::real), d_(&v) {}
    enum class Kind { integer, real };
    Kind kind() const { return kind_; }
    int* integer() const { return i_; }
    double* real() const { return d_; }

private:
    Kind kind_;
    int* i_ {nullptr};
    double* d_ {nullptr};
};
using Targets = std::initializer_list<Target>;

// List-directed read from an input unit: values separated by blanks, commas
// or line ends, read on across lines until every target has a value; the rest
// of the last line is ignored; '/' ends the read, leaving later targets
// unchanged; r*v repeats; empty values leave their target unchanged.  An
// integer must be an optional sign and digits; inf, nan and values beyond the
// range of a double are unreadable.  Targets read before an error keep their
// new values.
ReadStatus read_list(int unit, Targets targets);

// Reads one record into `line` (trailing CR removed).  Returns false at end
// of file or on a read error.
bool read_record(int unit, std::string& line);
// The same, telling a read error (error) from the end of the file (eof).
ReadStatus next_record(int unit, std::string& line);
// The last record read from standard input (the line an answer came from).
const std::string& last_stdin_record();
// How many records have been read from standard input so far.
long stdin_records_read();
// The record of standard input (1-based) where the last answer read began:
// its first record that is not blank (a numeric answer may go on over
// several records, after blank ones); 0 before any.
long stdin_answer_record();
// The last record written to standard output (unit 6).
const std::string& last_stdout_record();
// Explains the record just written to standard output (the file a message
// means, say): `last_stdout_explanation` returns the detail for as long as
// no other record follows on standard output, else "".
void explain_last_stdout_record(std::string detail);
std::string last_stdout_explanation();
// True once a write to standard output has failed (a broken pipe).
bool stdout_failed();
// Stops the program (exit status 2) when standard input is the default file
// of `unit`, before any file is written: a job must not write the file it
// reads its answers from.  (Every first write of a default file checks the
// same; this checks a unit the job writes only later, at once.)
void refuse_standard_input_as(int unit);
// Every read of standard input first flushes all units, so that nothing
// written is lost when the job is ended while it waits; false switches that
// off (only to measure what it costs).
void set_flush_before_read(bool on);

// Formatted read of one record with a format of iN, fW.D, aN and nX fields
// (blanks in a numeric field ignored, implied decimals when the field has no
// point, a short record padded with blanks; aN skips N columns, kP divides a
// value without exponent by 10^k).  Returns error for a field that is not a
// number.  Throws std::invalid_argument for a format it cannot use on one
// record: '/', literals, A without width, more targets than fields, or a
// target that does not suit its descriptor (I: int, F/E/D: double).
ReadStatus read_formatted(std::string_view record, std::string_view fmt, Targets targets);

// ---- the dialogue -----------------------------------------------------------
// Reads on standard input; the end of the input stops the program with exit
// status 2 and a one-line message on standard error that names the question
// (`note_question`) and, for a replayed input (`set_input_replayed`), the
// record of the last answer read and whether it was refused
// (`mark_answer_refused`).  A UTF-8 byte-order mark at the start of the
// input is dropped; a signal received before or during a read ends the job
// there (runtime/process.hpp).

// Notes the question whose answer is read next by the first line of its
// prompt (blanks around it dropped); the prompt written last before an
// answer is the question's.
void note_question(std::string_view prompt_line);
// Marks the answer read last as refused by its question.
void mark_answer_refused();
// In a replay, the first answer a question refused or could not read,
// other than a blank record or a rerun comment alone (the places a rerun
// file keeps for an accuracy or an allowed time, which every replay passes
// over): the record of standard input where it begins, that record's text
// and the question (record 0: none).  The records after it may have been
// read for other questions, so it is usually the one to correct.
struct RefusedAnswer {
    long record {0};
    std::string text;
    std::string question;
};
const RefusedAnswer& first_refused_answer();
// The clause by which a message about the end of a replay names that
// answer ("; the first answer the replay refused: record 7 \"l60.00000\"
// refused at \"Enter center of mass energy in MeV.\""), empty when there is
// none or when it begins at one of the records `named` (which the message
// names already).
std::string first_refused_clause(std::initializer_list<long> named);
// Standard input is a replayed rerun file, whose records the user can look
// up: messages about its end name them.
void set_input_replayed(bool replayed);

// Numeric answer: true when readable, false when not.
bool read_answer(int unit, Targets targets);
// Word answer, format (a): the first N characters of the next line without
// its leading blanks, blank-padded, tabs taken as blanks.  Also returns the whole line when `line` is given.
void read_word_line(int unit, std::string& line);
template <std::size_t N>
void read_word(int unit, FText<N>& word, std::string* line = nullptr)
{
    std::string l;
    read_word_line(unit, l);
    word = l;
    if (line) *line = std::move(l);
}

} // namespace rt
