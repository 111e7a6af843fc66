// The one instance of the shared records.
#include "model/records.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace model {

constinit Records rec;

namespace {

// The records as a job starts with them: every member's default
// initialiser gives zero (texts blank).  Made by the compiler, like `rec`.
constexpr Records start_records {};

// Bytes compared (and copied when they differ) at a time: a page.
constexpr std::size_t reset_chunk = 4096;

} // namespace

// Puts back only the parts that differ from the start: at the start of a
// process the records are at their start already, and writing them anyway
// would give every page of them a private copy (one page fault each) for
// nothing.  Nothing large passes through the stack.
void reset_records()
{
    static_assert(std::is_trivially_copyable_v<Records>, "the records are reset by copying bytes");
    auto* to = reinterpret_cast<unsigned char*>(&rec);
    const auto* from = reinterpret_cast<const unsigned char*>(&start_records);
    for (std::size_t at = 0; at < sizeof(Records); at += reset_chunk) {
        const std::size_t n = std::min(reset_chunk, sizeof(Records) - at);
        if (std::memcmp(to + at, from + at, n) != 0) std::memcpy(to + at, from + at, n);
    }
}

} // namespace model
