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
ReadStatus parse_list(RecordSource& src, Targets targets);

} // namespace rt
