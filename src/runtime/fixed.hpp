// Fixed-size storage of the shared records: 1-based, column-major arrays
// (the first index varies fastest) and blank-padded text fields of fixed
// length.  Bounds are checked when VELMORA_BOUNDS_CHECK is defined (debug and
// sanitizer builds).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace rt {

namespace detail {
[[noreturn]] inline void bounds_failure(int index, int extent)
{
    std::fprintf(stderr, "Error in fixed array: index %d outside 1..%d\n", index, extent);
    std::abort();
}
} // namespace detail

// N-dimensional array of T with extents Dims..., indices from 1.
template <class T, int... Dims>
class FArray {
public:
    static constexpr int rank = sizeof...(Dims);
    static constexpr std::size_t size = (static_cast<std::size_t>(Dims) * ...);
    static constexpr std::array<int, rank> extents {Dims...};

    template <class... I>
    T& operator()(I... idx) { return data_[offset(static_cast<int>(idx)...)]; }
    template <class... I>
    const T& operator()(I... idx) const { return data_[offset(static_cast<int>(idx)...)]; }

    // Element k (1-based) in storage order, as a Fortran routine would see the
    // array passed as a vector.
    T& flat(int k) { check(k, static_cast<int>(size)); return data_[k - 1]; }
    const T& flat(int k) const { check(k, static_cast<int>(size)); return data_[k - 1]; }

    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    void fill(const T& v) { data_.fill(v); }
    auto begin() { return data_.begin(); }
    auto end() { return data_.end(); }
    auto begin() const { return data_.begin(); }
    auto end() const { return data_.end(); }

private:
    static void check([[maybe_unused]] int i, [[maybe_unused]] int n)
    {
#ifdef VELMORA_BOUNDS_CHECK
        if (i < 1 || i > n) detail::bounds_failure(i, n);
#endif
    }
    // Storage distance between neighbours along each dimension (column
    // major: the first index runs fastest).
    static constexpr std::array<std::size_t, rank> strides = [] {
        std::array<std::size_t, rank> st {};
        std::size_t m = 1;
        for (int d = 0; d < rank; ++d) {
            st[d] = m;
            m *= static_cast<std::size_t>(extents[d]);
        }
        return st;
    }();
    // The offset as one sum with constant strides, unrolled over the
    // dimensions (the arrays are indexed in the hottest loops).
    template <class... I>
    static std::size_t offset(I... idx)
    {
        static_assert(sizeof...(I) == rank, "wrong number of indices");
        const int ix[] = {idx...};
        return [&ix]<std::size_t... D>(std::index_sequence<D...>) {
            (check(ix[D], extents[D]), ...);
            return ((static_cast<std::size_t>(ix[D] - 1) * strides[D]) + ...);
        }(std::make_index_sequence<rank> {});
    }
    std::array<T, size> data_ {};
};

// Text field of exactly N characters, blank-padded on the right.
template <std::size_t N>
class FText {
public:
    constexpr FText() { c_.fill(' '); }
    FText(std::string_view s) { assign(s); } // NOLINT: texts convert like Fortran assignment

    // Fortran assignment: the first N characters, blank-padded.
    FText& operator=(std::string_view s) { assign(s); return *this; }
    void assign(std::string_view s)
    {
        c_.fill(' ');
        std::copy_n(s.begin(), std::min(N, s.size()), c_.begin());
    }

    std::string_view view() const { return {c_.data(), N}; }
    std::string str() const { return std::string(view()); }
    // The text without its trailing blanks.
    std::string_view trimmed() const
    {
        // Eight blanks at a time over the padding of long fields (the data
        // file paths are 4096 wide), then one at a time.
        constexpr std::uint64_t blanks = 0x2020202020202020u;
        std::size_t n = N;
        while (n >= sizeof blanks) {
            std::uint64_t word;
            std::memcpy(&word, c_.data() + n - sizeof blanks, sizeof word);
            if (word != blanks) break;
            n -= sizeof blanks;
        }
        while (n > 0 && c_[n - 1] == ' ') --n;
        return {c_.data(), n};
    }
    // Fortran comparison: equal when the shorter side, blank-padded, matches.
    bool operator==(std::string_view s) const
    {
        const std::size_t n = std::max(N, s.size());
        for (std::size_t i = 0; i < n; ++i) {
            const char a = i < N ? c_[i] : ' ';
            const char b = i < s.size() ? s[i] : ' ';
            if (a != b) return false;
        }
        return true;
    }
    char& operator[](std::size_t i) { return c_[i]; } // 0-based
    char operator[](std::size_t i) const { return c_[i]; }
    static constexpr std::size_t length = N;

private:
    std::array<char, N> c_;
};

} // namespace rt
