// Opening and reading the nuclear data files.
#include "physics/datafile.hpp"

#include <cerrno>
#include <cstring>

#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace physics {
namespace {

constexpr std::string_view location_hint = "; VELMORA_DIR must name the directory of the data files";

} // namespace

void open_data_file(int unit, const std::string& path, std::string_view routine)
{
    if (rt::open_named(unit, path, rt::OpenStatus::old_file)) return;
    rt::stop(rt::exit_platform, "Error in " + std::string(routine) + ": cannot open data file \"" + path +
                                    "\": " + std::strerror(errno) + std::string(location_hint));
}

void data_record_stop(std::string_view routine, const std::string& path, long record)
{
    // The file was found: its content, not its location, is at fault.
    rt::stop(rt::exit_platform, "velmora_9: unreadable record " + std::to_string(record) + " of data file \"" + path +
                                    "\" (read by " + std::string(routine) + ")");
}

UnitCloser::~UnitCloser() { rt::close(unit_); }

} // namespace physics
