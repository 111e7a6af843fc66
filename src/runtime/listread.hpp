// Readers of text records: the list-directed reader of the dialogue and of
// be23.dat records, and fixed-column fields of the mass tables.
#pragma once

#include <string>
#include <string_view>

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

// List-directed read of `targets` from `src` (rules in io.hpp, read_list).
// Records are fetched only as far as needed, so the next read starts at the
// next record.  Besides E/e/D/d, a real's exponent may be a bare sign and
// digits ("0.1500+124", as an E field writes exponents beyond 99); values
// below the range of a double read as zero or subnormals.
ReadStatus parse_list(RecordSource& src, Targets targets);

} // namespace rt
