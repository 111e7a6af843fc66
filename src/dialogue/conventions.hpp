// Conventions of the terminal dialogue shared by every question of the
// program (main program, reaction set-up, data lookups and job types):
// prompts and rerun records only in interactive mode, numbers read in free
// format with a count of consecutive unreadable answers, words read as whole
// lines into fixed-length fields, and one bound on the refused answers in a
// row at any question.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fixed.hpp"
#include "runtime/format.hpp"
#include "runtime/io.hpp"
#include "model/units.hpp"

namespace dialogue {

using model::unit_main;
using model::unit_rerun;

// Unreadable numeric answers in a row after which a question gives up.
inline constexpr int max_unreadable = 6;

// Refused or unreadable answers in a row at one question that end the job.
inline constexpr int max_refused = 100;

// The job leaves its run loop for the end block with this exit status.
struct EndJob {
    int status;
    std::string reason {}; // one line for standard error; empty: none
};

// The refused and unreadable answers in a row at one question: the bound of
// every question that asks again.  A question loop holds one for as long as
// it asks and counts each answer after which it asks again, most simply as
// the loop's step, so that every `continue` is counted:
//
//     for (Refusals refused;; refused.count()) { ...ask...; if (bad) continue; return ...; }
//
// The hundredth in a row writes " Too many refused answers" on the terminal
// and ends the job (EndJob, status 1, the same line on standard error).
// Unreadable numeric answers that the six-in-a-row rule counts and that
// leave no rerun record are not counted here: that rule bounds them, and a
// replay, which never sees them, must count alike.
class Refusals {
public:
    // One more answer refused (or unreadable) at this question.
    void count();

private:
    int n_ {0};
};

// Ends the job for a runaway question (see Refusals).
[[noreturn]] void end_refused();

// True in interactive mode ("inter"): prompts are shown, answers recorded.
bool interactive();
// Writes a prompt to the terminal in interactive mode only.  Every prompt,
// shown or not, notes its question (its first line that is not blank) for
// the message at the end of the input.
void prompt(std::string_view fmt, rt::Items items);
// The same for a prompt whose lines are known only at run time (a menu
// built from a table).
void prompt(std::string_view fmt, std::span<const rt::Item> items);
// The same, shown in every mode (questions outside the rerun dialogue).
void prompt_always(std::string_view fmt, rt::Items items);
// Writes more lines of the question prompted last (a list asked again
// below the heading it was first asked with) in interactive mode only: the
// question keeps the name its heading gave it.
void prompt_continued(std::string_view fmt, rt::Items items);
// Writes a rerun record in interactive mode only.
void record(std::string_view fmt, rt::Items items);

// Writes the rerun record of a numeric answer: `fmt` holds the edit
// descriptors of the values and, last, of the comment ("(2f6.4,a)").  A
// record whose number fields would not read back as the values in use
// (asterisks of an overflowing field, digits lost to rounding) would make a
// replay take other values: then the values are written instead in the
// shortest form that reads back exactly, from column 1, followed by the
// same comment.
void record_numbers(std::string_view fmt, rt::Items values, const std::string& comment);
// Writes a rerun record for an unreadable answer: the typed line whole and
// the question's comment, so that a replay meets the same unreadable answer
// (and counts it as a refused answer alike).
void record_unreadable(const std::string& comment);

// Writes a free-format rerun record of the values, without comment.
void record_free(rt::Items values);

// A rerun comment: the text blank-padded (or cut) to `width` characters;
// the program's records use comments of 40, 50 and 60 characters.
std::string comment(std::string_view text, std::size_t width);
inline std::string comment40(std::string_view text) { return comment(text, 40); }
inline std::string comment50(std::string_view text) { return comment(text, 50); }
inline std::string comment60(std::string_view text) { return comment(text, 60); }

// What an unreadable numeric answer does besides its message.
enum class OnUnreadable {
    count_end_job, // counted; the sixth in a row ends the job (EndJob, status 1)
    count_give_up, // counted; the sixth in a row is reported as `Reading::given_up`
    ask_again,     // not counted (questions outside the rerun dialogue)
};

// Outcome of one reading of numbers.
enum class Reading { read, unreadable, given_up };

// Reads numeric values from the dialogue.  When they cannot be read, writes
// `message` in free format on the terminal and acts as `on_unreadable` says.  A readable answer resets the
// count.
Reading read_values(rt::Targets targets, std::string_view message, OnUnreadable on_unreadable);

// The count of consecutive unreadable numeric answers that a job-type
// routine keeps of its own (its `icheck`, in the routine's kept state):
// only a readable answer of that routine clears it, so after a give-up it
// stays at six or more and the routine's next unreadable answer gives up at
// once.  The main program's count is another one.
struct OwnCount {
    int icheck {0};                 // unreadable answers in a row
    std::vector<std::string> typed; // their lines, not yet in the rerun file
    long first_record {0};          // record of standard input where the first of them begins
};

// Reads numeric values for a job-type routine on its own count.  A readable
// answer clears the count (read).  An unreadable one writes `message` in
// free format on the terminal and counts (unreadable: the caller asks
// again); the sixth in a row gives up (given_up: the caller returns, with
// the status its own rules give).  At the give-up the typed lines since the
// last readable answer are written to the rerun file, each with the
// question's `comment` as `record_unreadable` does, so that a replay meets
// them and gives up at the same place; no other record changes.  These
// answers are not counted by Refusals: the six-in-a-row rule bounds them.
Reading read_values(OwnCount& own, rt::Targets targets, std::string_view message, const std::string& comment);

// Numeric answer of the main program: true when read; false for the first
// five consecutive failures (the caller asks again); the sixth ends the job.
bool read_numbers(rt::Targets targets, std::string_view message);

// The unit all dialogue answers are read from (standard input).
int dialogue_unit();

// Marks the last answer read as one that counts towards the bound of its
// question when refused: every answer but an unreadable number left to the
// six-in-a-row rule without a rerun record.
void counted_answer();

// Word answer: the first N characters of the next line, blank-padded; the
// whole line in `line` when wanted.
template <std::size_t N>
void read_word(rt::FText<N>& word, std::string* line = nullptr)
{
    rt::read_word(dialogue_unit(), word, line);
    counted_answer();
}

// The count of consecutive unreadable numeric answers (kept for the job).
int& icheck();

// A run of unreadable numeric answers in a row, as the six-in-a-row rule
// counts them (the main program's count or a routine's own): the records of
// standard input where its first and its last answer begin (0: none).  The
// first is the answer a user must correct when the sixth ends the job.
struct UnreadableRun {
    long first {0};
    long last {0};
};
// The run the last counted unreadable answer belongs to.
UnreadableRun unreadable_run();

} // namespace dialogue
