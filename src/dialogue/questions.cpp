/*
 * Turns the dialogue conventions into whole questions. Each asking loop prompts, reads numbers
 * through read_numbers or a word through the word question, writes the rerun record, and steps a
 * Refusals count whenever it asks again. Unreadable numbers are bounded by the six-in-a-row rule
 * instead of Refusals, except in data_pair.
 */
#include "dialogue/questions.hpp"

namespace dialogue {

int menu_integer(std::string_view fmt, rt::Items lines, int current, int lo, int hi, const char* comment)
{
    for (Refusals refused;; refused.count()) {
        prompt(fmt, lines);
        int v = current;
        if (!read_numbers({v}, not_a_number)) continue;
        // The record is written before the range check, so a replay meets the same out-of-range
        // answer and asks again alike.
        record_numbers("(i5,a)", {v}, comment60(comment));
        if (v >= lo && v <= hi) return v;
    }
}

double menu_real(std::string_view fmt, rt::Items lines, double current, const char* record_fmt, const char* comment)
{
    for (Refusals refused;; refused.count()) {
        prompt(fmt, lines);
        double v = current;
        if (!read_numbers({v}, not_a_number)) continue;
        record_numbers(record_fmt, {v}, comment60(comment));
        return v;
    }
}

bool second_real(std::string_view fmt, rt::Items lines, double& v, const char* record_fmt, const char* comment)
{
    prompt(fmt, lines);
    // Asked only once; the unreadable line is still recorded so that a replay reads its later
    // records in step.
    if (!read_numbers({v}, not_a_number)) {
        record_unreadable(comment60(comment));
        return false;
    }
    record_numbers(record_fmt, {v}, comment60(comment));
    return true;
}

void menu_two_reals(std::string_view fmt, rt::Items lines, double& a, double& b, const char* record_fmt,
                    const char* comment)
{
    for (Refusals refused;; refused.count()) {
        prompt(fmt, lines);
        // The answers are read into copies, so a and b change only when both numbers are read.
        double x = a, y = b;
        if (!read_numbers({x, y}, not_two_numbers)) continue;
        record_numbers(record_fmt, {x, y}, comment60(comment));
        a = x;
        b = y;
        return;
    }
}

double energy_value(std::string_view fmt, rt::Items lines, double current, const char* comment)
{
    return menu_real(fmt, lines, current, "(f10.5,a)", comment);
}

std::size_t letter_menu(std::string_view fmt, rt::Items lines, std::initializer_list<const char*> letters,
                        std::string_view comment, const char* retry)
{
    rt::FText<2> letter;
    return word_menu(fmt, lines, letters, comment, retry, letter);
}

bool yes_no(Style style, std::string_view fmt, rt::Items lines, rt::FText<3>& answer, std::string_view comment,
            const char* retry)
{
    for (Refusals refused;; refused.count()) {
        word_question(style, fmt, lines, answer, comment);
        if (answer == "yes") return true;
        if (answer == "no") return false;
        // Any word other than yes or no asks again; the retry text is written only when one is
        // given.
        if (retry) rt::write_free(rt::unit_stdout, {retry});
    }
}

void data_pair(std::string_view fmt, rt::Items lines, double& x, double& y, std::string_view message)
{
    for (Refusals refused;; refused.count()) {
        prompt_always(fmt, lines);
        // The ask_again answers are not counted by the six-in-a-row rule, so here Refusals alone
        // bounds them.
        if (read_values({x, y}, message, OnUnreadable::ask_again) == Reading::read) return;
    }
}

} // namespace dialogue
