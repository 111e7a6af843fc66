// The contract between the stepping loop of the main program and the
// routines of job types 1 to 4 (`leg1_s` .. `leg4_s`), and between the
// driver of job type 4 and its sub-jobs (`leg41_s` .. `leg45_s`).
//
// Protocol (the caller's side): once per trajectory, after the trajectory's
// quantities are in the shared records, the loop calls the routine of its
// job type with the energy counter of the run (1 at the first energy) and a
// status of leg_energy_done.  The routine returns one of the LegStatus
// values in the status.  Every routine but the driver of job type 4 follows
// one sequence (leg_sequence.hpp): its dialogue at the first trajectory of
// the first energy of a run; at a given-up dialogue leg_energy_done, and
// for the later energies of the run what its policy says (AfterGivenUp);
// the start of an energy; the trajectory; the weight into its sums
// (`leg.sig_reac`, `leg2.sigcapt`, doubling `leg.delr` where the weighting
// rule says so); `leg.irstep` raised by 1 if it is not 0 and then
// `leg.istep` by 1; its finish rule.  The driver of job type 4 asks its
// menu the same way and hands every call on to the sub-job chosen.
//
// Before an energy (the caller's side): at every energy, once the energy's
// preparation has fixed its transfer ranges (`tot`) and before its first
// trajectory is computed, the loop calls the routine's step before the
// energy (`LegEnergyStart`, with the energy counter) where the routine has
// one.  It acts at the energies after the first of a run only (at the
// first, the run's dialogue is asked at the first trajectory), and where
// the run's dialogue, given up, does not end the run's later energies; it
// may stop the program, and returns nothing.  The driver of job type 4
// hands it on to the sub-job chosen in the run.
//
// The routines sit in fixed tables of one shape (`RoutineTable`, one row
// per slot: the routine, its step before an energy, its weight): the job
// types' in jobs/job_types.hpp, the sub-jobs' in jobs/job4/leg4.hpp.  A
// slot without a routine is answered " This option is not implemented";
// tests put routines of their own into a slot and restore it afterwards.
#pragma once

#include <array>
#include <cstddef>

#include "jobs/common/trajweight.hpp"

namespace jobs {

// Status returned by a job-type routine.
enum LegStatus : int {
    leg_energy_done = 0, // the energy is finished (its totals printed, unless the dialogue was given up)
    leg_fatal = 1,       // fatal: the job ends
    leg_next = 4,        // go on with the next trajectory
};

inline constexpr int first_leg_type = 1; // job types with a routine: 1 to 4
inline constexpr int last_leg_type = 4;

// The stepping in l: its step [hbar], and the capture probability below
// which a partial wave's capture counts as negligible and the stepping in l
// ends (a thousandth of the accuracy acc).
inline constexpr double l_step = 2.0;
constexpr double negligible_capture(double acc) { return acc / 1000.0; }
// The largest l the stepping follows [hbar].
inline constexpr double max_l = 3111.0;

// A job-type routine: (energy counter of the run, status).
using LegRoutine = void (*)(int nestep, int& status);

// A routine's step before the first trajectory of an energy: (energy
// counter of the run).
using LegEnergyStart = void (*)(int nestep);

// The trajectory weight a routine keeps (trajweight.hpp), reached through
// its kept state.
using LegWeight = Trajweight& (*)();

// The fixed routine of a slot, made from a function only: a row cannot be
// written without its routine (nullptr does not convert).
struct FixedRoutine {
    constexpr FixedRoutine(void (&r)(int nestep, int& status)) : pointer(&r) {}
    LegRoutine pointer;
};

// One slot of a routine table: its fixed routine, the routine's step before
// an energy (nullptr: none) and the trajectory weight the routine keeps
// (nullptr: none of its own; the sub-jobs of job type 4 weigh with their
// driver's).
struct LegRow {
    FixedRoutine routine;
    LegEnergyStart before_energy {nullptr};
    LegWeight weight {nullptr};
};

// The routines numbered First..Last, made from one row per slot, in order:
// a table of another number of rows, or with a row without its routine,
// does not compile.  A slot may be emptied or given another routine
// (tests), which holds for the process until it is set again; the step
// before an energy and the weight of a row belong to its fixed routine and
// are taken only while the slot holds that routine.
template <int First, int Last>
class RoutineTable {
public:
    static constexpr std::size_t size = static_cast<std::size_t>(Last - First + 1);
    using Rows = std::array<LegRow, size>;

    template <std::size_t N>
        requires(N == size)
    consteval RoutineTable(const LegRow (&rows)[N]) : fixed_(std::to_array(rows))
    {
        for (std::size_t k = 0; k < size; ++k) routines_[k] = fixed_[k].routine.pointer;
    }

    static constexpr bool holds(int k) { return k >= First && k <= Last; }

    // The routine of slot k; nullptr when it has none or k is outside
    // First..Last.
    LegRoutine routine(int k) const { return holds(k) ? routines_[index(k)] : nullptr; }

    // Puts routine r into slot k (nullptr empties it) and returns the one it
    // replaces; nullptr, and nothing changed, for k outside First..Last.
    LegRoutine set(int k, LegRoutine r)
    {
        if (!holds(k)) return nullptr;
        const LegRoutine previous = routines_[index(k)];
        routines_[index(k)] = r;
        return previous;
    }

    // Calls the routine of slot k with (nestep, status); without one the
    // status is set to leg_fatal.
    void call(int k, int nestep, int& status) const
    {
        const LegRoutine r = routine(k);
        if (r == nullptr) {
            status = leg_fatal;
            return;
        }
        r(nestep, status);
    }

    // Calls the step before an energy of the routine of slot k with
    // (nestep), where the slot holds its fixed routine and that has one.
    void before_energy(int k, int nestep) const
    {
        if (const LegRow* row = fixed_row(k); row != nullptr && row->before_energy != nullptr)
            row->before_energy(nestep);
    }

    // The trajectory weight the routine of slot k keeps, where the slot
    // holds its fixed routine and that keeps one; nullptr otherwise.
    Trajweight* weight(int k) const
    {
        const LegRow* row = fixed_row(k);
        return row != nullptr && row->weight != nullptr ? &row->weight() : nullptr;
    }

private:
    static constexpr std::size_t index(int k) { return static_cast<std::size_t>(k - First); }

    // The row of slot k while the slot holds the row's fixed routine.
    const LegRow* fixed_row(int k) const
    {
        if (!holds(k) || routines_[index(k)] != fixed_[index(k)].routine.pointer) return nullptr;
        return &fixed_[index(k)];
    }

    Rows fixed_;
    std::array<LegRoutine, size> routines_ {};
};

} // namespace jobs
