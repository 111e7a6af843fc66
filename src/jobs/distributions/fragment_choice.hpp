// Which fragment of the reaction a distribution, a run or a table
// describes: the ejectile, projectile-like, or the recoil, target-like; or
// both together, where a distribution sums the excitation of the two
// fragments or a table names the partition as a pair.  Job type 3 (the
// excitation energy of one fragment), sub-jobs 1 to 3 of job type 4 (the
// fragment a run follows) and sub-job 4 (both) choose with these types
// alone, each with one meaning:
//
//     jobs::Fragment                  one of the two
//     jobs::FragmentChoice            what a routine describes: one of the two, or
//                                     both (jobs::both_fragments)
//     std::optional<jobs::Fragment>   the fragment a run keeps: none until chosen
//
// A run hands its kept fragment to a routine once chosen, as the Fragment
// it then is (a Fragment is a FragmentChoice of one); the kept optional
// itself never reaches a routine, so "none chosen yet" cannot be read as
// "both".  A dialogue answer becomes a Fragment through fragment_of (1
// ejectile, 2 recoil) and a Fragment its answer through fragment_number.  Each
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

// What a routine describes: one fragment, or both together (a
// distribution of their summed excitation, a table of the partition as a
// pair).
class FragmentChoice {
public:
    // One fragment (implicit: wherever a choice is asked, a Fragment is one).
    constexpr FragmentChoice(Fragment one) : one_(one) {}
    // Both fragments together.
    static constexpr FragmentChoice both() { return FragmentChoice(); }

    constexpr bool is_both() const { return !one_.has_value(); }
    // The fragment of a choice of one (not to be asked of both).
    constexpr Fragment one() const { return *one_; }
    constexpr bool operator==(const FragmentChoice&) const = default;

private:
    constexpr FragmentChoice() = default;
    std::optional<Fragment> one_ {};
};

// Both fragments together.
inline constexpr FragmentChoice both_fragments = FragmentChoice::both();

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

// Whether a choice is both fragments or one that is known.
constexpr bool known_choice(FragmentChoice c) { return c.is_both() || known_fragment(c.one()); }

// The nucleus of the entrance channel whose modes the fragment carries, as
// the phonon routines number them: 1 projectile (ejectile), 2 target
// (recoil).
constexpr int nucleus_of(Fragment f) { return f == Fragment::recoil ? 2 : 1; }

} // namespace jobs
