// Readers of text records: the list-directed reader of the dialogue and of
// be23.dat records, and fixed-column fields of the mass tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/io.hpp"

namespace rt {

namespace detail {

// One step of reading a fixed-column record: a field for the next
// variable, columns skipped, a scale factor set, or a descriptor that
// cannot be read from one record (refused when the read reaches it).
struct FieldStep {
    enum class Kind { integer, real, skip, scale, bad_a, bad_slash, bad_literal };
    Kind kind {Kind::skip};
    int w {0}; // columns
    int d {0}; // implied decimals of a real field
    int k {0}; // scale factor
};

} // namespace detail

// Where a list-directed read takes its records from.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // The next record without its line end (a trailing CR removed); false at
    // end of file.
    virtual bool next(std::string& record) = 0;
};

// Records held in memory, handed out one by one as a file would.
class LineRecords final : public RecordSource {
public:
    explicit LineRecords(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    bool next(std::string& record) override
    {
        if (i_ == lines_.size()) return false;
        record = lines_[i_++];
        return true;
    }

private:
    std::vector<std::string> lines_;
    std::size_t i_ {0};
};

// List-directed read of `targets` from `src` (rules in io.hpp, read_list).
// Records are fetched only as far as needed, so the next read starts at the
// next record.  Besides E/e/D/d, a real's exponent may be a bare sign and
// digits ("0.1500+124", as an E field writes exponents beyond 99); values
// below the range of a double read as zero or subnormals.
ReadStatus parse_list(RecordSource& src, Targets targets);

// parse_list from a source that holds the one record `record`: the same
// values and status.  A record of plain values (separated by blanks only,
// no repeat counts, at least one value for each target) is read without
// the stream of records.
ReadStatus parse_record(std::string_view record, Targets targets);

// A fixed-column record format parsed once, for files of many records alike
// (read_formatted parses its format at every call).  read(record, targets)
// is read_formatted(record, fmt, targets): the same values, statuses and
// exceptions.
class RecordLayout {
public:
    // Throws std::invalid_argument for a format it cannot parse.
    explicit RecordLayout(std::string_view fmt);
    ReadStatus read(std::string_view record, Targets targets) const;
    // The same read without the one-pass reading of plain records: every
    // field by the general field reader (the reference of the quick paths).
    ReadStatus read_general(std::string_view record, Targets targets) const;

private:
    // The usual record read in one pass: every field plain (blanks, an
    // optional sign, digits, a real's with at most one point, nothing after
    // them) and the record long enough; false for anything else, left to
    // the general reader.
    bool read_plain(std::string_view record, Targets targets) const;

    std::string fmt_;
    std::vector<detail::FieldStep> steps_;
    bool plain_ {true};  // only fields and skips: no scale factor, no descriptor refused
    std::size_t width_ {0}; // columns of all steps
};

} // namespace rt
