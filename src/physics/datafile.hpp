// Opening and reading the nuclear data files (mass tables, collective-state
// table): the program stops with exit status 2 when a file is missing or a
// record cannot be read, naming the file and the setting that locates it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "runtime/fixed.hpp"
#include "runtime/io.hpp"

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

// A data file read record by record as the unit reader hands records out:
// lines without their line end (a trailing CR removed), a last line without
// line end counting when it holds anything.  The file is read in blocks of
// a fixed size as the records are asked for, so that no large buffer is
// taken from (and given back to) the operating system for one pass: fresh
// memory costs a page fault for every page touched.  A file that cannot be
// opened stops the program as open_data_file does; a read that fails
// partway gives the error status at the first record not wholly read.
class DataText {
public:
    DataText(const std::string& path, std::string_view routine);
    ~DataText();
    DataText(const DataText&) = delete;
    DataText& operator=(const DataText&) = delete;
    // The next record into `record` (valid until the next call).
    rt::ReadStatus next(std::string_view& record);
    // The next record when it has exactly `length` characters and a line end
    // (no CR) right after them, as far as the file is read: true with
    // `record` pointing at them, nothing consumed.  Whether a line end lies
    // among them is the caller's to check (it never does in a record whose
    // characters are all of the classes a field takes); skip_line(length)
    // then passes over it.  False at a block's end: next() reads on.
    bool peek_line(std::size_t length, std::string_view& record) const
    {
        if (end_ - pos_ <= length || buffer_[pos_ + length] != '\n') return false;
        record = std::string_view(buffer_.get() + pos_, length);
        return true;
    }
    void skip_line(std::size_t length) { pos_ += length + 1; }
    // The size of the file when it was opened [bytes].
    std::size_t size() const { return size_; }

private:
    // Moves the unread rest to the front and reads on; false when nothing
    // more came (end of file or a read error).
    bool refill();

    // Takes room for `capacity` characters, keeping those read (new room is
    // not cleared: only what is read into it is ever looked at).
    void reserve(std::size_t capacity);

    std::FILE* file_ {nullptr};
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ {0}; // [characters] of buffer_
    std::size_t pos_ {0};  // first unread character of buffer_
    std::size_t end_ {0};  // end of the characters read into buffer_
    std::size_t size_ {0}; // [bytes]
    bool at_end_ {false};
    bool read_failed_ {false};
};

// Stops the program (exit status 2): record `record` (1-based) of the data
// file `path` cannot be read (a line naming the record, the file and the
// routine).
[[noreturn]] void data_record_stop(std::string_view routine, const std::string& path, long record);

// Stops the program (exit status 2): the data file `path` ends after
// `records` records, before the search of `routine` could end.
[[noreturn]] void data_end_stop(std::string_view routine, const std::string& path, long records);

// What tells one state of a data file from another: a file rewritten,
// replaced, appended to or touched since it was read is read again.
struct FileIdentity {
    dev_t device {0};
    ino_t inode {0};
    off_t size {0};
    std::int64_t mtime_ns {0}; // modification time [ns since the epoch]
    std::int64_t ctime_ns {0}; // status change time [ns since the epoch]
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`; false when it cannot be examined
// (the open that follows then reports why).
bool file_identity(const std::string& path, FileIdentity& id);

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
