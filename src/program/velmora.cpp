#include "program/velmora.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/records.hpp"
#include "numlib/clock.hpp"
#include "numlib/ifail.hpp"
#include "physics/textutil.hpp"
#include "dialogue/questions.hpp"
#include "model/job.hpp"
#include "model/units.hpp"
#include "program/run.hpp"
#include "runtime/io.hpp"
#include "runtime/process.hpp"
#include "runtime/stop.hpp"

namespace program {

using namespace dialogue;
using model::unit_main;
using model::unit_rerun;

namespace {

// The first and last unit closed by the end block.
constexpr int first_closed_unit = model::unit_input;
constexpr int last_closed_unit = model::unit_main;

// The main program's state, kept for the job (reset by the job reset).
MainState& state = model::job_state<MainState>();


// The data directory from VELMORA_DIR, and a check that the three data files
// open, before the first question: a user should not answer five questions
// to learn that the data are missing.
void locate_data_files()
{
    const char* env = std::getenv("VELMORA_DIR");
    std::string value = env ? env : "";
    value.erase(value.find_last_not_of(' ') + 1);
    if (value.empty())
        rt::stop(rt::exit_platform, std::string("velmora_9: VELMORA_DIR is ") + (env ? "empty" : "not set") +
                                        "; it must name the directory of the data files");
    form_data_paths(value);
    const auto& files = model::rec.velmora_files;
    for (const auto* field : {&files.massfile, &files.mtabfile, &files.be23file}) {
        const std::string path(field->trimmed());
        // A device, a named pipe or a directory in place of a table would be
        // read without end, wait for a writer, or not be read at all: only a
        // regular file is a table, and it is judged before it is opened.  A
        // regular file must be readable (as the reads will find it).
        struct stat st {};
        const bool exists = ::stat(path.c_str(), &st) == 0;
        const bool regular = exists && S_ISREG(st.st_mode);
        if (!exists || (regular && ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0))
            rt::stop(rt::exit_platform, "velmora_9: cannot open data file \"" + path + "\": " + std::strerror(errno) +
                                            " (VELMORA_DIR=\"" + value + "\")");
        if (!regular)
            rt::stop(rt::exit_platform, "velmora_9: data file \"" + path + "\" is not a regular file (VELMORA_DIR=\"" +
                                            value + "\")");
    }
}

// Start of the job: data paths, version, the date line and the start time.
void start_up()
{
    // Answers read from this directory's rerun file would be overwritten by
    // an interactive job: refused before the main output of an earlier job
    // is touched.
    rt::refuse_standard_input_as(unit_rerun);
    locate_data_files();
    model::rec.vers.vers = "unix ";
    physics::date_s(state.ddd);
    physics::time_s(state.ttt);
    model::write_main_and_terminal("(a,a11,a,a5)", {"  This output generated on : ", state.ddd, " at ", state.ttt});
    state.tinit = nag::x05baf();
}

// The opening question: fixes the dialogue mode for the job.
void opening_question()
{
    for (Refusals refused;; refused.count()) {
        model::rec.iee.iee = 0;
        model::write_main_and_terminal("(/5(/a))", {" This program calculates distributions in masses, charges,",
                                "  energies and angular momenta of fragments in collisions ",
                                "  between heavy nuclei according to a semiclassical model with",
                                "  average parameters for formfactors, level densities, etc.",
                                " The trajectory is calculated using the Akyuz potential"});
        rt::write(rt::unit_stdout, "(//a/a/a)", {" You are running the UNIX version of the program.",
                                                 "  Output are stored in numbered files.",
                                                 "  Write OK if this is OK"});
        rt::note_question(rt::last_stdout_record()); // "Write OK if this is OK"
        read_word(state.intpex);
        rt::set_input_replayed(state.intpex == "auto");
        if (state.intpex == "OK") {
            model::rec.capt.runmode = "inter";
            model::rec.capt.iread = rt::unit_stdin;
            rt::write(unit_rerun, "(a)", {"auto"});
            rt::write_free(rt::unit_stdout, {" Your input is stored in FOR10 file for rerun"});
            return;
        }
        if (state.intpex == "auto") {
            model::rec.capt.runmode = "auto ";
            model::rec.capt.iread = rt::unit_stdin;
            return;
        }
        rt::write_free(rt::unit_stdout, {" wrong input, try again!"});
    }
}

// Asks whether to make a new run; true for "yes", false for "no"; another
// word (recorded as typed) gets " Try again!" and the question again.
bool new_run_question()
{
    if (!yes_no(rerun_dialogue, "(/a)", {" Do you want make a new run? yes or no"}, main_state().out,
                "      ! new run enters at Z_a,A_aetc", " Try again!"))
        return false;
    const std::string dashes(62, '-');
    for (int k = 0; k < 2; ++k) rt::write_free(rt::unit_stdout, {dashes});
    for (int k = 0; k < 2; ++k) rt::write_free(unit_main, {dashes});
    return true;
}

// Start of a run: its start time and the quantities of the previous run's
// excitation function cleared.
void start_of_run()
{
    state.tstart = nag::x05baf();
    state.ecmm = 0.0;
    model::rec.leg.dele = 0.0;
}

// The one end of the job: processor time and the units closed.
void end_block()
{
    state.tend = nag::x05baf();
    state.cpu = state.tend - state.tinit;
    const int icpumin = static_cast<int>(state.cpu / 60.0);
    const int icpusec = static_cast<int>(std::fmod(state.cpu, 60.0));
    rt::write_free_to({rt::unit_stdout, unit_main}, {std::string(51, '-')});
    if (state.cpu > 0.01)
        model::write_main_and_terminal("(a,i3,a,i2,a)", {" CPU time for this job was ", icpumin, " min ", icpusec, " sec."});
    rt::close_range(first_closed_unit, last_closed_unit);
}

// In a replay, where in the input the job ended: the record of the last
// answer read (the one refused or unreadable when the dialogue ended it).
// When it is the last of unreadable answers in a row (the sixth ends the
// job), also where the first of them begins: the one to correct.  And the
// first answer the replay refused, with its question, unless named already:
// the records after it were read for other questions.
std::string input_position()
{
    const bool replay = model::rec.capt.runmode == "auto ";
    const long at = rt::stdin_answer_record();
    if (!replay || at == 0) return {};
    std::string place = " (at record " + std::to_string(at) + " of the input";
    const UnreadableRun run = unreadable_run();
    const bool run_named = run.last == at && run.first != 0 && run.first != at;
    if (run_named)
        place += "; the first of these unreadable answers in a row begins at record " + std::to_string(run.first);
    return place + rt::first_refused_clause({at, run_named ? run.first : at}) + ")";
}

// Why a job ends with a non-zero status that has no message of its own: the
// last line the terminal got (the failing routine writes its own line
// last) with what it means where the routine said so (the file of a mass
// table), and in a replay the input record reached.
std::string failure_reason()
{
    std::string why(rt::last_stdout_record());
    why.erase(0, why.find_first_not_of(' '));
    why.erase(why.find_last_not_of(' ') + 1);
    std::string line = "velmora_9: the job failed";
    if (!why.empty()) line += ": " + why;
    const std::string detail = rt::last_stdout_explanation();
    if (!detail.empty()) line += " (" + detail + ")";
    return line + input_position();
}

// A stop of the job becomes the signal's stop when an ending signal has come
// meanwhile: a failure the signal interrupted is no failure of the job.
void stop_as_signalled(rt::ProgramStop& s)
{
    try {
        rt::stop_if_signalled();
    } catch (const rt::ProgramStop& signalled) {
        s = signalled;
    }
}

// A job stopped by a signal or by a standard output it can no longer write
// says so as the last line of its main output, so that the file does not
// seem to end normally (or with the header of an energy never computed).
void note_stop_in_main_output(const rt::ProgramStop& s)
{
    std::string line;
    if (s.status > rt::exit_signal_base)
        line = " The job was stopped by signal " + std::to_string(s.status - rt::exit_signal_base);
    else if (rt::stdout_failed())
        line = " The job was stopped: its terminal output could not be written";
    if (line.empty() || !rt::is_open(unit_main)) return;
    try {
        rt::write_record(unit_main, line);
    } catch (const rt::ProgramStop&) {
        // The main output cannot be written either: the stop's own line says why.
    }
}

} // namespace

MainState& main_state() { return state; }

void form_data_paths(const std::string& value)
{
    // Blanks belong to the directory name (names of any length are taken
    // whole, so a path is never cut); the caller trims trailing ones.
    state.datadir = value;
    const std::string& dir = value;
    model::rec.velmora_files.massfile = dir + "/massexp_2004.dat";
    model::rec.velmora_files.mtabfile = dir + "/mtablex_2004.dat";
    model::rec.velmora_files.be23file = dir + "/be23.dat";
}

int velmora_9()
{
    // Before any file is touched: no file takes the place of a closed
    // standard descriptor, signals end the job cleanly, and no other job
    // writes the numbered files of this directory.
    rt::guard_standard_descriptors();
    rt::install_signal_handlers();
    rt::lock_job_directory();
    nag::install_gsl_quiet_handler();
    // A job starts from a clean slate (this matters when one process runs
    // several jobs, as the tests do).
    model::reset_job();
    start_up();
    int status = rt::exit_chosen;
    std::string reason; // why the job ended early, for standard error (empty: the last terminal line says it)
    try {
        bool ask_opening = true;
        for (;;) {
            if (ask_opening) opening_question();
            ask_opening = false;
            start_of_run();
            const RunOutcome outcome = run_body();
            if (outcome == RunOutcome::restart_run) continue;
            if (outcome == RunOutcome::opening_question) {
                ask_opening = true;
                continue;
            }
            if (!new_run_question()) break;
        }
        // A signal that came while the last energy finished still ends the
        // job as a signal does.
        rt::stop_if_signalled();
    } catch (const EndJob& e) {
        status = e.status;
        reason = e.reason;
    } catch (rt::ProgramStop& s) {
        stop_as_signalled(s);
        if (s.status != rt::exit_chosen && s.message.empty()) s.message = failure_reason();
        note_stop_in_main_output(s);
        throw;
    }
    // A signal that came during a computation that then failed: the job
    // ends as stopped by the signal.
    if (status != rt::exit_chosen) {
        try {
            rt::stop_if_signalled();
        } catch (rt::ProgramStop& s) {
            note_stop_in_main_output(s);
            throw;
        }
    }
    // One line on standard error says why a job ended with a non-zero
    // status: the ending's own reason, else the last terminal line.  The
    // time limit ends the job by the clock, wherever the input stands, so
    // its line names no place in the input.
    if (status != rt::exit_chosen) {
        const std::string line = reason.empty()                    ? failure_reason()
                                 : status == rt::exit_time_limit ? reason
                                                                  : reason + input_position();
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    end_block();
    return status;
}

} // namespace program
