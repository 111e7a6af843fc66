#include "dialogue/conventions.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/listread.hpp"
#include "runtime/stop.hpp"

namespace dialogue {

namespace {

// The count of consecutive unreadable numeric answers, kept for the job.
struct UnreadableCount {
    int n {0};               // unreadable answers in a row
    bool uncounted {false};  // the last answer was one of them, left without a rerun record
    UnreadableRun run;       // the records of the run the last counted unreadable answer belongs to
};

// The line with which a runaway question ends the job.
constexpr const char* too_many_refused = " Too many refused answers";
constexpr const char* too_many_refused_stderr = "velmora_9: Too many refused answers";

// True when the record, read back as a replay reads it (list-directed),
// gives exactly the values.  The record is our own formatted text, so its
// values are the first blank- or comma-separated fields.
bool reads_back(const std::string& rec, rt::Items values)
{
    std::size_t pos = 0;
    for (const auto& v : values) {
        pos = rec.find_first_not_of(" ,", pos);
        if (pos == std::string::npos) return false;
        const std::size_t end = std::min(rec.find_first_of(" ,", pos), rec.size());
        rt::LineRecords field({rec.substr(pos, end - pos)});
        pos = end;
        int i = 0;
        double x = 0.0;
        const bool integer = v.kind() == rt::Item::Kind::integer;
        const rt::ReadStatus st = integer ? rt::parse_list(field, {i}) : rt::parse_list(field, {x});
        if (st != rt::ReadStatus::ok) return false;
        if (integer ? i != v.integer() : x != v.real()) return false;
    }
    return true;
}

// The edit descriptor of the comment: the last one of the format.
std::string comment_descriptor(std::string_view fmt)
{
    const std::size_t comma = fmt.rfind(',');
    std::string d(fmt.substr(comma + 1));
    if (!d.empty() && d.back() == ')') d.pop_back();
    return d;
}

// The value in the shortest text that reads back exactly.
std::string shortest(const rt::Item& v)
{
    char buf[40];
    const auto res = v.kind() == rt::Item::Kind::integer ? std::to_chars(buf, buf + sizeof buf, v.integer())
                                                         : std::to_chars(buf, buf + sizeof buf, v.real());
    return std::string(buf, res.ptr);
}

} // namespace

// The dialogue mode is the one chosen at the opening question.
bool interactive() { return model::interactive_mode(); }

// Answers come from the unit the opening question chose (standard input
// before that question, as for data questions asked of a routine alone).
int dialogue_unit() { return model::rec.capt.iread != 0 ? model::rec.capt.iread : rt::unit_stdin; }

// The prompt's records, its question noted (in every mode: a replay that
// runs out names the question it found no answer for).
std::vector<std::string> prompt_records(std::string_view fmt, std::span<const rt::Item> items)
{
    std::vector<std::string> recs = rt::format_records(fmt, items);
    for (const std::string& r : recs)
        if (r.find_first_not_of(' ') != std::string::npos) {
            rt::note_question(r);
            break;
        }
    return recs;
}

void prompt(std::string_view fmt, rt::Items items)
{
    prompt(fmt, std::span<const rt::Item>(items.begin(), items.size()));
}

void prompt(std::string_view fmt, std::span<const rt::Item> items)
{
    const std::vector<std::string> recs = prompt_records(fmt, items);
    if (interactive())
        for (const std::string& r : recs) rt::write_record(rt::unit_stdout, r);
}

void prompt_always(std::string_view fmt, rt::Items items)
{
    for (const std::string& r : prompt_records(fmt, std::span<const rt::Item>(items.begin(), items.size())))
        rt::write_record(rt::unit_stdout, r);
}

void prompt_continued(std::string_view fmt, rt::Items items)
{
    if (interactive()) rt::write(rt::unit_stdout, fmt, items);
}

void record(std::string_view fmt, rt::Items items)
{
    if (interactive()) rt::write(unit_rerun, fmt, items);
}

void record_numbers(std::string_view fmt, rt::Items values, const std::string& comment)
{
    if (!interactive()) return;
    std::vector<rt::Item> items(values.begin(), values.end());
    items.emplace_back(comment);
    const auto recs = rt::format_records(fmt, std::span<const rt::Item>(items.data(), items.size()));
    const std::string first = recs.empty() ? std::string() : recs.front();
    if (recs.size() == 1 && reads_back(first, values)) {
        rt::write_record(unit_rerun, first);
        return;
    }
    std::string numbers;
    for (const auto& v : values) {
        if (!numbers.empty()) numbers.push_back(' ');
        numbers += shortest(v);
    }
    rt::write(unit_rerun, "(a," + comment_descriptor(fmt) + ")", {numbers, comment});
}

void record_unreadable(const std::string& comment)
{
    counted_answer();
    record("(a,a)", {rt::last_stdin_record(), comment});
}

void counted_answer() { model::job_state<UnreadableCount>().uncounted = false; }

void Refusals::count()
{
    rt::mark_answer_refused();
    if (model::job_state<UnreadableCount>().uncounted) return;
    if (++n_ >= max_refused) end_refused();
}

void end_refused()
{
    rt::write_free(rt::unit_stdout, {too_many_refused});
    throw EndJob {rt::exit_failed, too_many_refused_stderr};
}

void record_free(rt::Items values)
{
    if (interactive()) rt::write_free(unit_rerun, values);
}

std::string comment(std::string_view text, std::size_t width)
{
    std::string c(text.substr(0, width));
    c.resize(width, ' ');
    return c;
}

Reading read_values(rt::Targets targets, std::string_view message, OnUnreadable on_unreadable)
{
    UnreadableCount& state = model::job_state<UnreadableCount>();
    int& count = state.n;
    const bool counted = on_unreadable != OnUnreadable::ask_again;
    const bool readable = rt::read_answer(dialogue_unit(), targets);
    // An unreadable answer the six-in-a-row rule counts is left to that rule.
    state.uncounted = !readable && counted;
    if (readable) {
        if (counted) count = 0;
        return Reading::read;
    }
    rt::mark_answer_refused();
    rt::write_free(rt::unit_stdout, {message});
    if (!counted) return Reading::unreadable;
    if (count == 0) state.run.first = rt::stdin_answer_record();
    state.run.last = rt::stdin_answer_record();
    if (++count < max_unreadable) return Reading::unreadable;
    if (on_unreadable == OnUnreadable::count_end_job) throw EndJob {rt::exit_failed};
    return Reading::given_up;
}

Reading read_values(OwnCount& own, rt::Targets targets, std::string_view message, const std::string& comment)
{
    UnreadableCount& state = model::job_state<UnreadableCount>();
    const bool readable = rt::read_answer(dialogue_unit(), targets);
    state.uncounted = !readable;
    if (readable) {
        own.icheck = 0;
        own.typed.clear();
        return Reading::read;
    }
    rt::mark_answer_refused();
    rt::write_free(rt::unit_stdout, {message});
    own.typed.push_back(rt::last_stdin_record());
    if (own.icheck == 0) own.first_record = rt::stdin_answer_record();
    state.run = {own.first_record, rt::stdin_answer_record()};
    if (++own.icheck < max_unreadable) return Reading::unreadable;
    // Unreadable answers leave no record while the question is asked again;
    // the give-up needs them, or a replay would read the later records out
    // of step.
    if (interactive())
        for (const std::string& line : own.typed) rt::write(unit_rerun, "(a,a)", {line, comment});
    own.typed.clear();
    return Reading::given_up;
}

bool read_numbers(rt::Targets targets, std::string_view message)
{
    return read_values(targets, message, OnUnreadable::count_end_job) == Reading::read;
}

int& icheck() { return model::job_state<UnreadableCount>().n; }

UnreadableRun unreadable_run() { return model::job_state<UnreadableCount>().run; }

} // namespace dialogue
