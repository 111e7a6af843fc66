// The sequence every job-type routine follows at each trajectory (job types
// 1 to 3 and the sub-jobs of job type 4), written once; each routine names
// its own steps and what a given-up dialogue means for it.
//
//   1. what the routine does at every call before anything else (`on_call`);
//   2. the dialogue, once per run: at the first trajectory (istep 1) of the
//      run's first energy (nestep 1).  A fatal outcome ends the job; a
//      given-up one ends this energy (leg_energy_done, nothing computed);
//      what it means for the later energies of the run is the routine's
//      policy, `after_given_up` (AfterGivenUp);
//   3. at the first trajectory of every energy: its start (`start_of_energy`),
//      which may also find nothing to compute at the energy (EnergyStart):
//      the energy then ends at once (leg_energy_done) and the run goes on;
//   4. the trajectory's own quantities, printout and tables (`trajectory`);
//   5. the weight (trajweight.hpp, on the routine's `weight()`): refused,
//      the job ends with nothing added and the counters kept;
//   6. the routine's sums with the weight factor (`add`);
//   7. where the routine limits the trajectories of an energy (`limit`): at
//      the last one, its message and the end of the energy, the counters
//      not advanced;
//   8. the counters advanced (advance_counters);
//   9. the finish rule (`finished`): the end of the energy (`end_of_energy`)
//      and leg_energy_done; otherwise what the routine says when the energy
//      goes on (`going_on`) and leg_next.
// Where the energy ends (steps 7 and 9) while the main program still steps
// in l, the partial waves past the last trajectory first add their capture
// (capture_tail.hpp), so that the capture sum does not depend on where the
// routine ends the energy.
// Before the first trajectory of every energy after the first of a run, the
// main program calls the routine's step before an energy (legs.hpp), which
// runs `before_energy` unless a given-up dialogue ends the run's later
// energies (energy_start_sequence).
//
// A step that can fail (start_of_energy, trajectory, end_of_energy) returns
// false for a failure that ends the job (leg_fatal, nothing after it run);
// one that cannot returns nothing; a start of an energy that can also end
// the energy returns an EnergyStart.
//
// The steps are members of a small struct per routine (Leg1Steps ..
// Leg45Steps, in the routine's file) holding a reference to the routine's
// kept state; `LegStepsBase` gives the optional ones (on_call, limit,
// going_on, before_energy) their "nothing" default, and the sub-jobs of job
// type 4 share theirs in `SubjobSteps` (jobs/job4/leg4.hpp).  The driver of
// job type 4, whose sub-job does the rest, uses step 2 alone
// (`run_dialogue`).
#pragma once

#include <cmath>
#include <concepts>
#include <optional>
#include <type_traits>

#include "jobs/common/capture_tail.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/common/trajweight.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

// The outcome of a routine's dialogue.
enum class DialogueOutcome {
    answered, // the run has its answers
    given_up, // given up (the sixth unreadable answer in a row): the energy ends
    fatal,    // a failure that ends the job
};

// What the start of an energy found.
enum class EnergyStart {
    started,   // the energy goes on with its first trajectory
    nothing,   // nothing to compute at this energy (its line written): it ends here
    failed,    // a failure that ends the job
};

// What a dialogue given up at the first energy of a run means for the
// later energies of that run.
enum class AfterGivenUp {
    answers_in_force, // they run with the answers as they stand: those given
                      // before the dialogue was given up, the rest as the last
                      // run (or the start of the job) left them
    run_ends,         // each ends at its first trajectory, computing and
                      // writing nothing
};

// What the sequence keeps of a routine's run (a member of its kept state).
struct RunDialogue {
    bool given_up {false}; // the run's dialogue was given up
};

// The most trajectories of an energy a routine follows (0: no limit), and
// the line on the terminal when the last is reached.
struct TrajectoryLimit {
    int max_istep {0};
    const char* message {""};
};

// The optional steps, doing nothing.
struct LegStepsBase {
    static constexpr TrajectoryLimit limit {};
    void on_call() {}
    void going_on() {}
    void before_energy() {}
};

// The steps a routine names (see the top of this file).
template <class S>
concept LegSteps = requires(S& s, double factor) {
    { S::after_given_up } -> std::convertible_to<AfterGivenUp>;
    { S::limit } -> std::convertible_to<TrajectoryLimit>;
    { s.run() } -> std::same_as<RunDialogue&>;
    s.on_call();
    { s.dialogue() } -> std::same_as<DialogueOutcome>;
    s.start_of_energy();
    s.trajectory();
    { s.weight() } -> std::same_as<Trajweight&>;
    s.add(factor);
    { s.finished() } -> std::same_as<bool>;
    s.end_of_energy();
    s.going_on();
    s.before_energy();
};

// Runs a step: true when it succeeded (a step returning nothing cannot
// fail).
template <class Step>
bool succeeded(Step&& step)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Step>>) {
        step();
        return true;
    } else {
        return step();
    }
}

// Step 2: the dialogue of the run (asked at its first trajectory, nestep
// and istep 1) and what its outcome, or a given-up one earlier in the run,
// means for this call: the status that ends the call, or none when the call
// goes on.
template <class Dialogue>
std::optional<LegStatus> run_dialogue(AfterGivenUp policy, RunDialogue& run, int nestep, Dialogue&& dialogue)
{
    if (nestep == 1 && model::rec.leg.istep == 1) {
        switch (dialogue()) {
        case DialogueOutcome::fatal: return leg_fatal;
        case DialogueOutcome::given_up: run.given_up = true; return leg_energy_done;
        case DialogueOutcome::answered: run.given_up = false; break;
        }
    }
    if (run.given_up && policy == AfterGivenUp::run_ends) return leg_energy_done;
    return std::nullopt;
}

// Steps 4 to 9: one trajectory of an energy that has started.
template <LegSteps S>
LegStatus trajectory_sequence(S& steps)
{
    auto& leg = model::rec.leg;
    // The energy ends: the partial waves past the last trajectory add their
    // capture while the stepping is still in l, then the routine's end.
    const auto end_of_energy = [&steps] {
        return add_capture_past_last_trajectory() && succeeded([&steps] { return steps.end_of_energy(); });
    };
    if (!succeeded([&steps] { return steps.trajectory(); })) return leg_fatal;
    Trajweight& weight = steps.weight();
    if (trajweight(weight) == trajweight_failed) return leg_fatal;
    steps.add(weight.factor);
    if (S::limit.max_istep > 0 && leg.istep + 1 > S::limit.max_istep) {
        rt::write_free(model::unit_terminal, {S::limit.message});
        return end_of_energy() ? leg_energy_done : leg_fatal;
    }
    advance_counters(weight);
    if (!steps.finished()) {
        steps.going_on();
        return leg_next;
    }
    return end_of_energy() ? leg_energy_done : leg_fatal;
}

// One call of a job-type routine: the sequence of steps, and the status the
// routine returns.
template <LegSteps S>
LegStatus leg_sequence(S& steps, int nestep)
{
    steps.on_call();
    if (const auto end = run_dialogue(S::after_given_up, steps.run(), nestep, [&steps] { return steps.dialogue(); }))
        return *end;
    if (model::rec.leg.istep == 1) {
        if constexpr (std::is_same_v<decltype(steps.start_of_energy()), EnergyStart>) {
            switch (steps.start_of_energy()) {
            case EnergyStart::failed: return leg_fatal;
            case EnergyStart::nothing: return leg_energy_done;
            case EnergyStart::started: break;
            }
        } else if (!succeeded([&steps] { return steps.start_of_energy(); })) {
            return leg_fatal;
        }
    }
    return trajectory_sequence(steps);
}

// The step before the first trajectory of an energy: `before_energy` at the
// energies after the first of a run (nestep > 1; at the first, the run's
// dialogue comes with its first trajectory), unless the run's dialogue was
// given up and that ends its later energies.
template <LegSteps S>
void energy_start_sequence(S& steps, int nestep)
{
    if (nestep <= 1) return;
    if (steps.run().given_up && S::after_given_up == AfterGivenUp::run_ends) return;
    steps.before_energy();
}

// ---- the finish rules ------------------------------------------------------------

// The trajectory is elastic within the accuracy: |1 - pel| < accur.  The
// later trajectories of the energy, further out, are elastic as well.
inline bool elastic_within_accuracy()
{
    return std::fabs(1.0 - model::rec.ex.pel) < model::rec.vdr.accur;
}

// The minimum elastic angle of the finish rule [degree] at an energy whose
// Coulomb rainbow angle is thrain [degree], from the angle entered,
// scatminn [degree] (a number the dialogue read: finite): an entry below the
// accuracy acc is measured from this energy's rainbow (thrain + scatminn), a
// larger one is capped at it, so that no energy of an excitation function
// ends before its rainbow and its capture region are passed.
inline double minimum_angle_from_rainbow(double scatminn, double thrain, double acc)
{
    return scatminn >= acc ? std::fmin(scatminn, thrain) : thrain + scatminn;
}

// The elastic angle has fallen below the minimum angle scatmin [degree] on
// a branch where it grows with the impact parameter: the later trajectories
// lie at still smaller angles.
inline bool below_minimum_angle(double scatmin)
{
    const auto& leg = model::rec.leg;
    return scatmin > leg.thetaeldg && leg.dthetadrho > 0.0;
}

} // namespace jobs
