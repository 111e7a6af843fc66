// The main program: start-up, the opening question, the loop of runs with
// its closing question, and the one end block through which the job ends.
#pragma once

#include <string>

#include "runtime/fixed.hpp"

namespace program {

// The main program's own variables that live for the whole job (put back to
// their start by the job reset).
struct MainState {
    rt::FText<60> datadir;  // value of VELMORA_DIR, blank-filled when unset
    rt::FText<13> intpex;   // opening answer
    rt::FText<3> out;       // answer of the yes/no questions of the main program
    double tinit {0.0};     // processor time at the start of the job [s]
    double tstart {0.0};    // processor time at the start of the run [s]
    double tend {0.0};      // processor time of the last reading [s]
    double cpu {0.0};       // a difference of two of those [s]
    double ecmm {0.0};      // end energy of an excitation function [MeV]
    rt::FText<11> ddd;      // date of the start of the job
    rt::FText<5> ttt;       // time of day of the start of the job
};

MainState& main_state();

// What a run hands back to the frame.
enum class RunOutcome {
    new_run_question, // the run is over: ask whether to make a new run
    restart_run,      // start the run again at the reaction partners
    opening_question, // back to the opening question (mode fixed anew)
};

// Runs the whole job on the current process's standard input and output;
// returns the exit status.  Program stops of the runtime propagate.
int velmora_9();

// The three data-file paths from the directory name (without a trailing
// slash added by the caller): directory, "/" and the file name.
void form_data_paths(const std::string& velmora_dir_value);

} // namespace program
