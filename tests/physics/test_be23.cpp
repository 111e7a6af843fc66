// Collective-state data: table lookups, surface-vibration parameters and the
// questions for nuclei missing from the table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "physics/be23.hpp"
#include "runtime/stop.hpp"
#include "nucdata_support.hpp"

namespace {

using namespace physics;
using nucdata_test::data_file;
using nucdata_test::read_file;
using nucdata_test::ScratchDir;
using nucdata_test::write_file;

struct Result {
    double e {-7.0}, b {-7.0}, c {-7.0}, d {-7.0}, zp {-7.0};
    int status {0};
};

Result lookup(int z, int a, int lambda, int ask)
{
    Result r;
    r.status = ask;
    be23c_s(z, a, lambda, r.e, r.b, r.c, r.d, r.zp, r.status);
    return r;
}

void expect_defaults(const Result& r, const std::string& what)
{
    EXPECT_EQ(r.status, be23_defaults) << what;
    EXPECT_EQ(r.e, 1.0) << what;
    EXPECT_EQ(r.b, 0.0) << what;
    EXPECT_EQ(r.c, 100000.0) << what;
    EXPECT_EQ(r.d, 100000.0) << what;
    EXPECT_EQ(r.zp, 0.0) << what;
}

class Be23Lookup : public nucdata_test::DataFileTest {};

TEST_F(Be23Lookup, EvenEvenNucleiGiveTheirDeformation)
{
    // The table's B values were derived from the RIPL deformations beta with
    // R = 1.2 A^(1/3) fm, so the zero-point amplitude of the harmonic
    // vibration is beta/sqrt(2 lambda + 1).  Relative tolerance 2e-6: B has
    // 7 digits, and the program's 3/(4 pi) uses pi = 3.14159.
    struct Case {
        int z, a, lambda;
        double e, beta;
        const char* origin;
    };
    const Case cases[] = {
        {82, 208, 2, 4.0854, 0.0553, "Raman 2001, 208Pb 2+"},
        {82, 208, 3, 2.615, 0.111087, "Kibedi-Spear 2002, 208Pb 3-"},
        {92, 238, 2, 0.04491, 0.2863, "Raman 2001, 238U 2+"},
        {62, 154, 3, 1.012, 0.08028, "Kibedi-Spear 2002, 154Sm 3-"},
    };
    for (const auto& c : cases) {
        const Result r = lookup(c.z, c.a, c.lambda, be23_never_ask);
        const std::string what = std::string(c.origin);
        EXPECT_EQ(r.status, be23_own_data) << what;
        EXPECT_NEAR(r.e, c.e, 1e-12) << what;
        const double zp_ref = c.beta / std::sqrt(2.0 * c.lambda + 1.0);
        EXPECT_NEAR(r.zp / zp_ref, 1.0, 2e-6) << what << ": zp " << r.zp << " reference " << zp_ref;
        // Harmonic oscillator: zero-point amplitude^2 = hbar omega / (2 C),
        // hbar omega = sqrt(C / D) = E.
        EXPECT_NEAR(r.zp * r.zp, r.e / (2.0 * r.c), 1e-12 * r.e / r.c) << what;
        EXPECT_NEAR(std::sqrt(r.c / r.d), r.e, 1e-12 * r.e) << what;
    }
    EXPECT_EQ(out, "");
}

TEST_F(Be23Lookup, OddNucleiTakeTheMeanOfTheirNeighbours)
{
    // 207Pb: 208Pb and 206Pb (same Z); 209Bi: 210Po (Z+1) and 208Pb (Z-1).
    const Result pb208 = lookup(82, 208, 2, be23_never_ask);
    const Result pb206 = lookup(82, 206, 2, be23_never_ask);
    const Result pb207 = lookup(82, 207, 2, be23_never_ask);
    EXPECT_EQ(pb207.status, be23_interpolated);
    EXPECT_NEAR(pb207.e, (4.0854 + 0.8031) / 2.0, 1e-12);
    EXPECT_NEAR(pb207.b, (pb208.b + pb206.b) / 2.0, 1e-15);
    // zp scales as sqrt(B) / (Z A^(lambda/3)): the charge and radius are those
    // of the odd nucleus itself.
    const double zp_ref = pb208.zp * std::sqrt(pb207.b / pb208.b) * std::pow(208.0 / 207.0, 2.0 / 3.0);
    EXPECT_NEAR(pb207.zp, zp_ref, 1e-12 * zp_ref);

    const Result bi209 = lookup(83, 209, 3, be23_never_ask);
    EXPECT_EQ(bi209.status, be23_interpolated);
    EXPECT_NEAR(bi209.e, (2.387 + 2.615) / 2.0, 1e-12);
    EXPECT_NEAR(bi209.b, (0.5299425 + 0.6109295) / 2.0, 1e-12);
    EXPECT_EQ(out, "");
}

TEST_F(Be23Lookup, LightAndOddOddNucleiGetDefaultsWithoutReading)
{
    // The table's first record is unreadable, so any read would fail; 10Be is
    // a valid nucleus of the real table, but Z <= 5 has no collective modes.
    ScratchDir dir;
    write_file(dir.file("be23.dat"), "  10  4  2  three  0.005\n");
    model::rec.velmora_files.be23file = dir.file("be23.dat");
    expect_defaults(lookup(4, 10, 2, 0), "10Be");
    expect_defaults(lookup(5, 11, 2, 0), "11B");
    expect_defaults(lookup(83, 210, 2, 0), "210Bi (odd Z, even A)");
    EXPECT_EQ(out, "");
}

TEST_F(Be23Lookup, SmallTablesCoverTheEdgeCases)
{
    ScratchDir dir;
    const std::string path = dir.file("be23.dat");
    model::rec.velmora_files.be23file = path;
    // First match wins; commas separate items as well; a B below 1e-7 counts
    // as absent; 102Sn is there, 100Sn is not.
    write_file(path, "208,82,2,4.0854,0.3\n"
                     "         208          82           2   9.000000      0.9000000E+00\n"
                     "  120  50  2  1.171  5e-8\n"
                     "  102  50  2  1.472  0.1\n");
    const Result pb = lookup(82, 208, 2, be23_never_ask);
    EXPECT_EQ(pb.status, be23_own_data);
    EXPECT_EQ(pb.e, 4.0854);
    EXPECT_EQ(pb.b, 0.3);
    expect_defaults(lookup(50, 120, 2, be23_never_ask), "B = 5e-8");
    expect_defaults(lookup(50, 101, 2, be23_never_ask), "101Sn: second neighbour 100Sn missing");
    expect_defaults(lookup(50, 100, 3, be23_never_ask), "no 3- record");
    EXPECT_EQ(out, "");
}

TEST_F(Be23Lookup, UnreadableRecordReturnsStatus1)
{
    ScratchDir dir;
    write_file(dir.file("be23.dat"), "  206  82  2  0.8031  0.1\n  208  82  2.0  4.0854  0.3\n");
    model::rec.velmora_files.be23file = dir.file("be23.dat");
    const Result found_first = lookup(82, 206, 2, be23_never_ask);
    EXPECT_EQ(found_first.status, be23_own_data);
    const Result r = lookup(82, 208, 2, be23_never_ask);
    EXPECT_EQ(r.status, be23_failed);
    EXPECT_EQ(r.e, -7.0);
    EXPECT_EQ(r.zp, -7.0);
    EXPECT_EQ(out, " Error by reading be23.dat\n");
}

// A new job on the table at `path` (the job reset names the shipped files).
void next_job_on(const std::string& path)
{
    model::reset_job();
    model::rec.velmora_files.be23file = path;
}

// The table is read once and its records kept while the file stays the
// same: a rewrite of the same size (a new modification time) and an append
// by another writer are both seen at the next job's lookup, and an
// unreadable record refuses every lookup that reaches it, kept or read
// again.
TEST_F(Be23Lookup, KeptRecordsFollowTheFile)
{
    ScratchDir dir;
    const std::string path = dir.file("be23.dat");
    model::rec.velmora_files.be23file = path;
    write_file(path, "  206  82  2  0.8031  0.1\n  208  82  2  4.0854  0.3\n");
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0854);
    next_job_on(path);
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0854);

    const auto written = std::filesystem::last_write_time(path);
    write_file(path, "  206  82  2  0.8031  0.1\n  208  82  2  4.0855  0.3\n");
    std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
    next_job_on(path);
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0855);

    expect_defaults(lookup(82, 204, 2, be23_never_ask), "204Pb not yet there");
    std::ofstream(path, std::ios::app) << "  204  82  2  0.8993  0.16\n  202  82  2.0  0.96  0.1\n";
    next_job_on(path);
    const Result appended = lookup(82, 204, 2, be23_never_ask);
    EXPECT_EQ(appended.status, be23_own_data);
    EXPECT_EQ(appended.e, 0.8993);
    EXPECT_EQ(out, "");
    for (int k = 0; k < 2; ++k) {
        next_job_on(path);
        EXPECT_EQ(lookup(82, 202, 2, be23_never_ask).status, be23_failed);
        EXPECT_EQ(lookup(82, 202, 2, be23_never_ask).status, be23_failed);
    }
    EXPECT_EQ(out, " Error by reading be23.dat\n Error by reading be23.dat\n"
                   " Error by reading be23.dat\n Error by reading be23.dat\n");
}

// Within a job the table is looked at once, at its first lookup: the
// lookups of a job's start use the records found then.  An answer read from
// standard input since, another table named, or a new job looks at the
// file again (a table missing by then stops the job as at its start).
TEST_F(Be23Lookup, AJobLooksAtTheTableAgainAfterAnAnswerOrAnotherTable)
{
    ScratchDir dir;
    const std::string path = dir.file("be23.dat");
    const std::string other = dir.file("other.dat");
    model::rec.velmora_files.be23file = path;
    write_file(path, "  208  82  2  4.0854  0.3\n");
    write_file(other, "  208  82  2  4.0856  0.3\n");
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0854);

    const auto written = std::filesystem::last_write_time(path);
    write_file(path, "  208  82  2  4.0855  0.3\n");
    std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0854) << "the records the job found";

    model::rec.velmora_files.be23file = other;
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0856) << "another table named";
    model::rec.velmora_files.be23file = path;
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0855) << "the first table named again";

    write_file(path, "  208  82  2  4.0857  0.3\n");
    rt::set_stdin_text("an answer\n");
    std::string line;
    ASSERT_TRUE(rt::read_record(rt::unit_stdin, line));
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0857) << "after an answer";

    std::filesystem::remove(path);
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0857) << "the same job, no answer since";
    next_job_on(path);
    EXPECT_THROW(lookup(82, 208, 2, be23_never_ask), rt::ProgramStop) << "the next job";
}

// Each record holds its five values on a line of its own: a record cut
// short is unreadable, never completed from the next line or read across
// the end of the file; a last line without line end (perhaps cut inside its
// last value) is read with a warning.
TEST_F(Be23Lookup, RecordsAreReadLineByLine)
{
    const std::string error = " Error by reading be23.dat\n";
    const std::string warning = "  Warning: the last record of be23.dat has no line end; check that it is complete\n";
    struct Case {
        const char* what;
        const char* table;
        int status;
        double b;            // B(E2) of 208Pb when found
        const char* printed; // terminal lines
    };
    const Case cases[] = {
        {"last record cut inside its last value", "  206  82  2  0.8031  0.1\n  208  82  2  4.0854  0.29",
         be23_own_data, 0.29, warning.c_str()},
        {"last record cut before its last value", "  206  82  2  0.8031  0.1\n  208  82  2  4.0854", be23_failed, 0.0,
         error.c_str()},
        {"record split over two lines", "  208  82  2  4.0854\n  0.3\n", be23_failed, 0.0, error.c_str()},
        {"short record before the one searched", "  206  82  2  0.8031\n  208  82  2  4.0854  0.3\n", be23_failed, 0.0,
         error.c_str()},
        {"empty item", "  208  82  2  4.0854 ,,\n", be23_failed, 0.0, error.c_str()},
        {"blank lines hold no record", "\n   \n  208  82  2  4.0854  0.3\n\n", be23_own_data, 0.3, ""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_file(dir.file("be23.dat"), c.table);
        model::rec.velmora_files.be23file = dir.file("be23.dat");
        out.clear();
        const Result r = lookup(82, 208, 2, be23_never_ask);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.status == be23_own_data) {
            EXPECT_EQ(r.b, c.b) << c.what;
        }
        EXPECT_EQ(out, c.printed) << c.what;
    }
}

TEST_F(Be23Lookup, MissingTableStopsWithExitStatus2EvenForLightNuclei)
{
    const std::string missing = "/nonexistent/be23.dat";
    model::rec.velmora_files.be23file = missing;
    try {
        lookup(4, 10, 2, be23_never_ask);
        ADD_FAILURE() << "expected a program stop";
    } catch (const rt::ProgramStop& s) {
        EXPECT_EQ(s.status, rt::exit_platform);
        EXPECT_THAT(s.message, testing::HasSubstr(missing));
        EXPECT_THAT(s.message, testing::HasSubstr("VELMORA_DIR"));
    }
}

// ---- the questions for missing data --------------------------------------------

std::string prompt(int z, int a, int lambda)
{
    const std::string l = std::to_string(lambda);
    char head[64];
    std::snprintf(head, sizeof head, " For Z =%3d A =%4d", z, a);
    return std::string(head) + " Enter Energy in MeV , B(E" + l + ") in e^2 b^" + l + "\n" +
           " If you enter 0 0, data are not entered in the table!\n" + "    and the mode is neglected\n";
}

class Be23Dialogue : public nucdata_test::DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        original = read_file(data_file("be23.dat"));
        write_file(table, original);
        model::rec.velmora_files.be23file = table;
        // The questions do not depend on the dialogue mode: only the ask
        // switch decides.
        model::rec.capt.runmode = "auto ";
    }
    ScratchDir dir;
    std::string table = dir.file("be23.dat");
    std::string original;
};

TEST_F(Be23Dialogue, AnswerZeroZeroNeglectsTheModeAndLeavesTheTable)
{
    // 101Sn asks for its first neighbour 102Sn.
    rt::set_stdin_text("0 0\n");
    expect_defaults(lookup(50, 101, 2, 0), "answer 0 0");
    EXPECT_EQ(out, prompt(50, 102, 2));
    EXPECT_EQ(read_file(table), original);
}

TEST_F(Be23Dialogue, RefusesBadEntriesThenAppendsAndFindsTheRecord)
{
    rt::set_stdin_text("two numbers\n"  // unreadable
                       "10000 0.2\n"    // energy beyond the f11.6 field
                       "4e-7, 0.2\n"    // energy that reads back as 0
                       "-1.5 0.2\n"     // negative energy
                       "1.5 0.2\n"
                       "y\n"            // neither yes nor no
                       "YES\n"          // answers are case sensitive
                       "no\n"           // back to the numbers
                       "1.5 0.2\n"
                       "yes please\n"); // the first three characters count
    const Result r = lookup(50, 100, 2, 0);
    EXPECT_EQ(r.status, be23_own_data);
    EXPECT_EQ(r.e, 1.5);
    EXPECT_NEAR(r.b, 0.2, 1e-15);

    const std::string p = prompt(50, 100, 2);
    const std::string refused = " Energy must be positive and below 10000 MeV\n";
    const std::string check = "\n"
                              " Before the number is entered into the table\n"
                              " please check that for the nucleus 100Sn\n"
                              "  excitation energy of the lowest 2+ state is  1.500 MeV\n"
                              "  B(E2) value is  0.200E+00 e^2 b^2\n"
                              " Is it OK? (yes or no)\n";
    const std::string again = " Try again\n";
    EXPECT_EQ(out, p + " your entry was not two numbers\n" + p + refused + p + refused + p + refused + p + check +
                       again + check + again + check + p + check);

    const std::string record = "         100          50           2   1.500000      0.2000000E+00\n";
    EXPECT_EQ(read_file(table), original + record);

    // The next call finds it without questions (no input is left).
    out.clear();
    const Result again_r = lookup(50, 100, 2, 0);
    EXPECT_EQ(again_r.status, be23_own_data);
    EXPECT_EQ(again_r.e, 1.5);
    EXPECT_EQ(out, "");
}

TEST_F(Be23Dialogue, OctupoleCheckNamesTheThreeMinusState)
{
    rt::set_stdin_text("2.25 0.05\nyes\n");
    const Result r = lookup(50, 100, 3, 2); // any switch other than 1 asks
    EXPECT_EQ(r.status, be23_own_data);
    EXPECT_THAT(out, testing::HasSubstr("  excitation energy of the lowest 3- state is  2.250 MeV\n"
                                        "  B(E3) value is  0.500E-01 e^2 b^3\n"));
    EXPECT_EQ(read_file(table), original + "         100          50           3   2.250000      0.5000000E-01\n");
}

// A table cut before the last value of its last record: the search does not
// take the cut record as missing (asking for data and appending them after
// it, so that every later reader would take the next record's A as its
// B(E2)); it reports the record as unreadable and leaves the table alone.
TEST_F(Be23Dialogue, TableCutInsideARecordIsNotAppendedTo)
{
    const std::string cut = original.substr(0, original.find("         208          82           2   4.085400")) +
                            "         208          82           2   4.085400";
    write_file(table, cut);
    rt::set_stdin_text("4.0854 0.3\nyes\n");
    EXPECT_EQ(lookup(82, 208, 2, 0).status, be23_failed);
    EXPECT_EQ(out, " Error by reading be23.dat\n");
    EXPECT_EQ(read_file(table), cut);
}

TEST_F(Be23Dialogue, AppendsOnALineOfItsOwnWhenTheTableLacksAFinalLineEnd)
{
    write_file(table, "         208          82           2   4.085400      0.2994862E+00");
    rt::set_stdin_text("1.5 0.2\nyes\n");
    EXPECT_EQ(lookup(50, 100, 2, 0).status, be23_own_data);
    EXPECT_EQ(read_file(table), "         208          82           2   4.085400      0.2994862E+00\n"
                                "         100          50           2   1.500000      0.2000000E+00\n");
    EXPECT_EQ(lookup(82, 208, 2, be23_never_ask).e, 4.0854);
}

// Holds the size of files this process may write at `bytes` (so that any
// append to a file of that size fails, also for a privileged user) until the
// end of the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a signal
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_ {};
    void (*previous_handler_)(int) {nullptr};
};

TEST_F(Be23Dialogue, FailedAppendReturnsStatus1WithOutputsUnchanged)
{
    rt::set_stdin_text("1.5 0.2\nyes\n");
    Result r;
    {
        const FileSizeLimit limit(original.size());
        r = lookup(50, 100, 2, 0);
    }
    EXPECT_EQ(r.status, be23_failed);
    EXPECT_EQ(r.e, -7.0);
    EXPECT_EQ(r.zp, -7.0);
    EXPECT_THAT(out, testing::EndsWith(" Is it OK? (yes or no)\n Error by writing on be23.dat\n"));
    EXPECT_EQ(read_file(table), original);
}

TEST_F(Be23Dialogue, EndOfInputDuringTheQuestionsStops)
{
    rt::set_stdin_text("");
    try {
        lookup(50, 100, 2, 0);
        ADD_FAILURE() << "expected a program stop";
    } catch (const rt::ProgramStop& s) {
        EXPECT_EQ(s.status, rt::exit_platform);
    }
    EXPECT_EQ(read_file(table), original);
}

} // namespace
