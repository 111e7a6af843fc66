// Opening and reading the nuclear data files (mass tables, collective-state
// table): the program stops with exit status 2 when a file is missing or a
// record cannot be read, naming the file and the setting that locates it.
#pragma once

#include <string>
#include <string_view>

#include "runtime/fixed.hpp"

namespace physics {

// The path held in a blank-padded record field, without its padding.
template <std::size_t N>
std::string data_path(const rt::FText<N>& field)
{
    return std::string(field.trimmed());
}

// Opens the existing file `path` on `unit` for reading; stops the program
// (exit status 2) with a one-line message when it cannot be opened.
void open_data_file(int unit, const std::string& path, std::string_view routine);

// Stops the program (exit status 2): record `record` (1-based) of the data
// file `path` cannot be read (a line naming the record, the file and the
// routine).
[[noreturn]] void data_record_stop(std::string_view routine, const std::string& path, long record);

// Closes a unit when the scope ends, on every return and on a stop.
class UnitCloser {
public:
    explicit UnitCloser(int unit) : unit_(unit) {}
    ~UnitCloser();
    UnitCloser(const UnitCloser&) = delete;
    UnitCloser& operator=(const UnitCloser&) = delete;

private:
    int unit_;
};

} // namespace physics
