// What every stage of a run uses: the dialogue conventions and questions,
// the shared records, the unit numbers and the run's own variables.
#pragma once

#include "dialogue/questions.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "program/run.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace program {

using namespace dialogue;
using model::rec;
using model::unit_main;
using model::unit_terminal;

} // namespace program
