// The kinds of question the program asks: menu values (one integer in a
// range, one or two reals), the second question of a two-question menu
// letter, an energy value, a yes/no word, a menu of words or letters, and a
// pair of numbers recorded in free format.  Each asks until it has an
// acceptable answer, within the bound of refused answers in a row, and
// follows the conventions of dialogue/conventions.hpp.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dialogue/conventions.hpp"

namespace dialogue {

// How a word question meets its user.
struct Style {
    bool prompt_always {false};     // prompt shown in replay too (questions outside the rerun file)
    bool recorded {true};           // the answer is written to the rerun file
    std::size_t comment_width {60}; // characters of the rerun record's comment
};
// Questions of the rerun dialogue: prompts and records in interactive mode.
inline constexpr Style rerun_dialogue {};
// The same with a rerun comment of `width` characters (40 or 50 in the
// dialogues of the job types).
constexpr Style rerun_comment(std::size_t width) { return Style {false, true, width}; }
// Questions about missing data: always prompted, never recorded.
inline constexpr Style data_question {true, false};

// Messages of unreadable numeric answers.
inline constexpr const char* not_a_number = " your entry was not a number";
inline constexpr const char* not_two_numbers = " your entry was not two numbers";

// An integer menu value in lo..hi: asked again (without message) when out
// of range.  `current` is what an answer cut short by "/" leaves in place.
int menu_integer(std::string_view fmt, rt::Items lines, int current, int lo, int hi, const char* comment);

// A menu question of one real value without a check; recorded with
// `record_fmt`.
double menu_real(std::string_view fmt, rt::Items lines, double current, const char* record_fmt, const char* comment);

// The second question of a two-question menu letter: an unreadable answer
// sends the letter back to its first question (false).  Such an answer gets
// a rerun record of its own (the typed line and the question's comment), so
// that a replay goes back the same way.
bool second_real(std::string_view fmt, rt::Items lines, double& v, const char* record_fmt, const char* comment);

// A menu question of two reals: asked again while unreadable; the two values
// (taken from `a` and `b` as the defaults of a short answer) are recorded and
// returned in `a` and `b`.
void menu_two_reals(std::string_view fmt, rt::Items lines, double& a, double& b, const char* record_fmt,
                    const char* comment);

// One energy value [MeV]: asked again while unreadable, then recorded.
double energy_value(std::string_view fmt, rt::Items lines, double current, const char* comment);

// A word answer: prompt, the word read into `word`, its rerun record (as
// typed, before any check) with the comment padded to the style's width.
template <std::size_t N>
void word_question(Style style, std::string_view fmt, rt::Items lines, rt::FText<N>& word, std::string_view comment)
{
    if (style.prompt_always)
        prompt_always(fmt, lines);
    else
        prompt(fmt, lines);
    read_word(word);
    if (style.recorded) record("(a,a)", {word, dialogue::comment(comment, style.comment_width)});
}

// A menu of words (or letters): asked until the answer is one of `words`;
// returns the index of the chosen word.  Another answer writes `retry` in
// free format on the terminal (nothing when null) and asks again.  Every
// answer is recorded as typed, with the comment width of `style`.
template <std::size_t N>
std::size_t word_menu(std::string_view fmt, rt::Items lines, std::initializer_list<const char*> words,
                      std::string_view comment, const char* retry, rt::FText<N>& answer,
                      Style style = rerun_dialogue)
{
    for (Refusals refused;; refused.count()) {
        word_question(style, fmt, lines, answer, comment);
        std::size_t k = 0;
        for (const char* w : words) {
            if (answer == w) return k;
            ++k;
        }
        if (retry) rt::write_free(rt::unit_stdout, {retry});
    }
}

// A one-letter menu (a two-character answer field): the index of the letter.
std::size_t letter_menu(std::string_view fmt, rt::Items lines, std::initializer_list<const char*> letters,
                        std::string_view comment, const char* retry);

// A yes/no question, asked until the answer is "yes" (true) or "no" (false);
// the answer stays in `answer`.  Another answer writes `retry` in free
// format on the terminal (nothing when null).
bool yes_no(Style style, std::string_view fmt, rt::Items lines, rt::FText<3>& answer, std::string_view comment,
            const char* retry);

// Two numbers recorded in free format without comment: asked again while
// unreadable (`message`) or while `accept` refuses a value (" Try again!"
// after the record, so that a replay refuses alike).  False when the sixth
// unreadable answer in a row gives up.
template <class Accept>
bool free_pair(std::string_view fmt, rt::Items lines, double& x, double& y, std::string_view message, Accept accept)
{
    for (Refusals refused;; refused.count()) {
        prompt(fmt, lines);
        switch (read_values({x, y}, message, OnUnreadable::count_give_up)) {
        case Reading::given_up: return false;
        case Reading::unreadable: continue;
        case Reading::read: break;
        }
        record_free({x, y});
        if (accept(x) && accept(y)) return true;
        rt::write_free(rt::unit_stdout, {" Try again!"});
    }
}

// Two numbers of a data question: always prompted, never recorded or
// counted; asked again while unreadable (`message`).
void data_pair(std::string_view fmt, rt::Items lines, double& x, double& y, std::string_view message);

} // namespace dialogue
