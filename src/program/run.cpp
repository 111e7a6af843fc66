// One run of the program as a list of named steps; each step lives in the
// file of its stage (partners, parameters, energy).
#include "program/run.hpp"

#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "program/energy.hpp"
#include "program/parameters.hpp"
#include "program/partners.hpp"
#include "program/per_energy.hpp"
#include "runtime/io.hpp"

namespace program {

RunVars& run_vars() { return model::job_state<RunVars>(); }

RunOutcome run_body()
{
    RunVars& vars = run_vars();
    reaction_partners();
    parameter_choice();
    standard_values();
    if (vars.istand == parameters_changed) {
        if (!change_menu()) return RunOutcome::restart_run;
    } else if (vars.istand == parameters_accuracy) {
        accuracy_question();
    }
    model::write_main_and_terminal("(a,e7.1)", {" Overall accuracy = ", model::rec.vdr.accur});
    additional_output();
    provisional_energy();
    inelastic_option();
    reaction_setup();
    low_energy_block();
    energy_question();
    energy_header();
    return energies();
}

} // namespace program
