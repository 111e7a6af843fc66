// Readers of text records: the list-directed reader of the dialogue and of
// be23.dat records, and fixed-column fields of the mass tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/io.hpp"

namespace rt {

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

} // namespace rt
