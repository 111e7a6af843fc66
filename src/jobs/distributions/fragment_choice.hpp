// Which fragment of the reaction a distribution, a run or a table
// describes: the ejectile, projectile-like, or the recoil, target-like; or
// both together, where a distribution sums the excitation of the two
// fragments or a table names the partition as a pair.  Job type 3 (the
// excitation energy of one fragment), sub-jobs 1 to 3 of job type 4 (the
// fragment a run follows) and sub-job 4 (both) choose with these types
// alone:
//
//     jobs::Fragment                  one of the two
//     std::optional<jobs::Fragment>   one of the two, or both (jobs::both_fragments);
//                                     for a run's choice: none until chosen
//
// A dialogue answer becomes a Fragment through fragment_of (1 ejectile,
// 2 recoil) and a Fragment its answer through fragment_number.  Each
// fragment carries the modes of one nucleus of the entrance channel: the
// ejectile those of the projectile (nucleus 1), the recoil those of the
// target (nucleus 2).
#pragma once

#include <optional>

namespace jobs {

// One fragment of a partition.
enum class Fragment {
    ejectile = 1, // the projectile-like fragment
    recoil = 2,   // the target-like fragment
};

// Both fragments together (a distribution of their summed excitation, a
// table of the partition as a pair).
inline constexpr std::optional<Fragment> both_fragments {};

// The fragment of a dialogue answer: 1 ejectile, 2 recoil, none for any
// other number.
constexpr std::optional<Fragment> fragment_of(int answer)
{
    if (answer == 1) return Fragment::ejectile;
    if (answer == 2) return Fragment::recoil;
    return std::nullopt;
}

// The number a dialogue answer and a rerun record give a fragment (the
// inverse of fragment_of).
constexpr int fragment_number(Fragment f) { return static_cast<int>(f); }

// Whether f is one of the two fragments (false only for a number cast to
// a Fragment that names neither).
constexpr bool known_fragment(Fragment f) { return fragment_of(fragment_number(f)).has_value(); }

// The nucleus of the entrance channel whose modes the fragment carries, as
// the phonon routines number them: 1 projectile (ejectile), 2 target
// (recoil).
constexpr int nucleus_of(Fragment f) { return f == Fragment::recoil ? 2 : 1; }

} // namespace jobs
