// Opening and reading the nuclear data files.
#include "physics/datafile.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace physics {
namespace {

constexpr std::string_view location_hint = "; VELMORA_DIR must name the directory of the data files";

// Stops the program: `path` cannot be opened (errno says why).
[[noreturn]] void open_stop(const std::string& path, std::string_view routine)
{
    rt::stop(rt::exit_platform, "Error in " + std::string(routine) + ": cannot open data file \"" + path +
                                    "\": " + std::strerror(errno) + std::string(location_hint));
}

constexpr std::size_t block_size = 1 << 14; // bytes read at a time

} // namespace

void open_data_file(int unit, const std::string& path, std::string_view routine)
{
    if (!rt::open_named(unit, path, rt::OpenStatus::old_file)) open_stop(path, routine);
}

// Opened close-on-exec ("e"): a mass table stays open between lookups while
// records are left to read.
DataText::DataText(const std::string& path, std::string_view routine) : file_(std::fopen(path.c_str(), "rbe"))
{
    if (file_ == nullptr) open_stop(path, routine);
    std::setvbuf(file_, nullptr, _IONBF, 0); // the blocks go straight into buffer_
    struct stat st {};
    if (::fstat(::fileno(file_), &st) == 0 && st.st_size > 0) size_ = static_cast<std::size_t>(st.st_size);
    reserve(block_size);
}

DataText::~DataText() { std::fclose(file_); }

void DataText::reserve(std::size_t capacity)
{
    std::unique_ptr<char[]> room(new char[capacity]);
    if (end_ != 0) std::memcpy(room.get(), buffer_.get(), end_);
    buffer_ = std::move(room);
    capacity_ = capacity;
}

bool DataText::refill()
{
    if (at_end_) return false;
    if (pos_ != 0) {
        std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == capacity_) reserve(2 * capacity_); // a record longer than a block
    const std::size_t got = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_);
    end_ += got;
    if (got == 0) {
        at_end_ = true;
        read_failed_ = std::ferror(file_) != 0;
    }
    return got != 0;
}

rt::ReadStatus DataText::next(std::string_view& record)
{
    std::size_t line_end;
    while ((line_end = std::string_view(buffer_.get(), end_).find('\n', pos_)) == std::string_view::npos) {
        if (!refill()) {
            // The rest holds no line end: a record only when the file was
            // read to its end and something is left.
            if (read_failed_) return rt::ReadStatus::error;
            if (pos_ == end_) return rt::ReadStatus::eof;
            record = std::string_view(buffer_.get() + pos_, end_ - pos_);
            pos_ = end_;
            if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
            return rt::ReadStatus::ok;
        }
    }
    record = std::string_view(buffer_.get() + pos_, line_end - pos_);
    pos_ = line_end + 1;
    if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
    return rt::ReadStatus::ok;
}

void data_record_stop(std::string_view routine, const std::string& path, long record)
{
    // The file was found: its content, not its location, is at fault.
    rt::stop(rt::exit_platform, "velmora_9: unreadable record " + std::to_string(record) + " of data file \"" + path +
                                    "\" (read by " + std::string(routine) + ")");
}

void data_end_stop(std::string_view routine, const std::string& path, long records)
{
    rt::stop(rt::exit_platform, "velmora_9: data file \"" + path + "\" ends after record " + std::to_string(records) +
                                    " before the search of " + std::string(routine) + " could end");
}

bool file_identity(const std::string& path, FileIdentity& id)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    constexpr std::int64_t ns_per_s = 1000000000;
    id = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * ns_per_s + st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec * ns_per_s + st.st_ctim.tv_nsec};
    return true;
}

UnitCloser::~UnitCloser() { rt::close(unit_); }

} // namespace physics
