// The one job reset: every piece of state kept between the calls of a job
// (shared records, the unit table, and the state holders of every layer
// above) goes back to its start.  A layer keeps its state in a struct with
// brace-initialised members and reaches it through `job_state<T>()`, which
// registers the struct with the reset at its first use; state never used is
// at its start already.
#pragma once

#include <memory>

namespace model {

// Puts the job back to its start: the shared records, the units' files
// (closed, default names again; the standard streams keep their source and
// sink) and every registered state holder.
void reset_job();

// Registers a function that puts one piece of kept state back to its start;
// `reset_job` calls it after the records and the units, in registration order.
void on_reset_job(void (*reset)());

// The job's one instance of the state struct T (value-initialised, in static
// storage), known to `reset_job` from its first use on.  The reset rebuilds
// the instance in place: a state of several megabytes never passes through
// a temporary on the stack.
template <class T>
T& job_state()
{
    static T* const state = [] {
        static T value {};
        on_reset_job([] {
            std::destroy_at(&value);
            std::construct_at(&value);
        });
        return &value;
    }();
    return *state;
}

} // namespace model
