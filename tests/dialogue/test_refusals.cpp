// The bound on refused answers in a row at one question: the hundredth ends
// the job, an accepted answer before it leaves the question as usual, and
// unreadable numbers left to the six-in-a-row rule are not counted twice.
#include <gtest/gtest.h>

#include <string>

#include "dialogue/questions.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"
#include "support/count.hpp"

namespace {

using test_support::count;

constexpr const char* too_many = "  Too many refused answers\n";

// Questions asked in replay mode on a given standard input, the terminal
// captured.
class RefusalBound : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::reset_units();
        model::rec.capt.runmode = "auto ";
        rt::capture_stdout(&out);
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        rt::reset_units();
        model::reset_job();
    }
    static std::string lines(const std::string& line, int n)
    {
        std::string s;
        for (int k = 0; k < n; ++k) s += line + "\n";
        return s;
    }
    // Runs `ask`; the exit status of the job end it caused, or -1.
    template <class Ask>
    int ends_job(Ask ask)
    {
        try {
            ask();
        } catch (const dialogue::EndJob& e) {
            reason = e.reason;
            return e.status;
        }
        return -1;
    }
    std::string out;
    std::string reason;
};

std::size_t letter(const char* retry) { return dialogue::letter_menu("(a)", {" Letter?"}, {"s", "e"}, "", retry); }

int in_range() { return dialogue::menu_integer("(a)", {" Option?"}, 0, 1, 3, ""); }

struct BoundCase {
    bool word;   // the letter menu (else the integer menu value)
    int refused; // refused answers before the good one
    int status;  // of the job end; -1: the question returned the good answer
};

TEST_F(RefusalBound, HundredthRefusalInARowEndsTheJob)
{
    for (const BoundCase c : {BoundCase {true, 99, -1}, BoundCase {true, 100, 1}, BoundCase {false, 99, -1},
                              BoundCase {false, 100, 1}}) {
        model::reset_job();
        out.clear();
        const std::string bad = c.word ? "x" : "7"; // "7" reads but is out of range
        rt::set_stdin_text(lines(bad, c.refused) + (c.word ? "e\n" : "2\n"));
        int answer = -1;
        const int status = ends_job([&] { answer = c.word ? static_cast<int>(letter(" Try again!")) : in_range(); });
        const std::string what = (c.word ? "letter menu after " : "integer after ") + std::to_string(c.refused);
        EXPECT_EQ(status, c.status) << what;
        EXPECT_EQ(count(out, too_many), c.status == 1 ? 1 : 0) << what;
        if (c.word) {
            EXPECT_EQ(count(out, " Try again!\n"), c.refused) << what;
        }
        if (c.status == 1) {
            EXPECT_EQ(reason, "velmora_9: Too many refused answers") << what;
            EXPECT_EQ(rt::last_stdin_record(), bad) << what << ": nothing is read after the hundredth";
        } else {
            EXPECT_EQ(answer, c.word ? 1 : 2) << what;
        }
    }
}

TEST_F(RefusalBound, EachAskingOfAQuestionCountsFromZero)
{
    // 99 refusals, a good answer, 99 refusals again: never a hundred in a row.
    rt::set_stdin_text(lines("x", 99) + "s\n" + lines("x", 99) + "e\n");
    EXPECT_EQ(ends_job([] { EXPECT_EQ(letter(nullptr), 0u); EXPECT_EQ(letter(nullptr), 1u); }), -1);
    EXPECT_EQ(count(out, too_many), 0);
}

TEST_F(RefusalBound, UnreadableNumbersKeepTheirSixInARowRule)
{
    // Five unreadable answers and one out of range, repeated: the rule of six
    // never ends the job, and only the readable refusals count, so the
    // hundredth of those ends it after 600 answers.
    std::string cycle = lines("x", 5) + "9\n";
    std::string input;
    for (int k = 0; k < 100; ++k) input += cycle;
    rt::set_stdin_text(input + "2\n");
    EXPECT_EQ(ends_job(in_range), 1);
    EXPECT_EQ(count(out, " your entry was not a number\n"), 500);
    EXPECT_EQ(count(out, too_many), 1);
    // The sixth unreadable answer in a row still ends the job first.
    model::reset_job();
    out.clear();
    rt::set_stdin_text(lines("x", 6));
    EXPECT_EQ(ends_job(in_range), 1);
    EXPECT_EQ(count(out, too_many), 0);
}

TEST_F(RefusalBound, DataQuestionsCountUnreadableAnswers)
{
    // Data questions have no rule of six: every unreadable answer is refused.
    double x = 0.0, y = 0.0;
    rt::set_stdin_text(lines("none", 100) + "1 2\n");
    EXPECT_EQ(ends_job([&] { dialogue::data_pair("(a)", {" Two?"}, x, y, " not two"); }), 1);
    EXPECT_EQ(count(out, too_many), 1);
    model::reset_job();
    out.clear();
    rt::set_stdin_text(lines("none", 99) + "1 2\n");
    EXPECT_EQ(ends_job([&] { dialogue::data_pair("(a)", {" Two?"}, x, y, " not two"); }), -1);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
}

TEST_F(RefusalBound, LoopsOutsideTheHelpersUseTheSameBound)
{
    // A question written with the loop idiom: every path that asks again counts.
    rt::set_stdin_text(lines("maybe", 150));
    rt::FText<5> word;
    int asked = 0;
    EXPECT_EQ(ends_job([&] {
                  for (dialogue::Refusals refused;; refused.count()) {
                      ++asked;
                      dialogue::read_word(word);
                      if (word == "yes") return;
                  }
              }),
              1);
    EXPECT_EQ(asked, dialogue::max_refused);
}

} // namespace
