// The unit table: default files FOR0NN.DAT, named opens, closing and
// re-creating, the central re-mapping of a unit's file, two files on one
// unit, the owners of units, and the dialogue input on standard input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "runtime/io.hpp"
#include "runtime/stop.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::read_file;

class Units : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.enter();
        dir_ = scratch_.path();
        rt::reset_units();
    }
    void TearDown() override
    {
        rt::reset_units();
        scratch_.leave();
    }
    test_support::ScratchDir scratch_ {"units"};
    fs::path dir_;
};

TEST_F(Units, DefaultFileHasTwoDigitNameAndIsCreatedAnewAfterClose)
{
    EXPECT_EQ(rt::default_file_name(10), "FOR010.DAT");
    EXPECT_EQ(rt::default_file_name(98), "FOR098.DAT");
    EXPECT_EQ(rt::default_file_name(7), "FOR007.DAT");
    rt::write(98, "(a,i3)", {" first", 1});
    rt::write(98, "(a)", {" second"});
    rt::close(98);
    EXPECT_EQ(read_file("FOR098.DAT"), " first  1\n second\n");
    rt::write_free(98, {" again"});
    rt::flush_all();
    EXPECT_EQ(read_file("FOR098.DAT"), "  again\n");
}

// Rows whose length is known only at run time: six values under a format
// of four revert to a second record, as a list of the same items written
// at once would; a part of a row; a label alone.
TEST_F(Units, RowOfRunTimeLengthRevertsLikeAFixedList)
{
    std::vector<rt::Item> row;
    for (int k = 1; k <= 6; ++k) row.emplace_back(0.25 * k);
    rt::write(98, "(1x,4f7.2)", row);
    rt::write(98, "(1x,4f7.2)", {0.25, 0.5, 0.75, 1.0, 1.25, 1.5});
    rt::write(98, "(1x,4f7.2)", std::span<const rt::Item>(row.data(), 2));
    rt::write(98, "(a,10i7)", std::vector<rt::Item> {" Z/N = "});
    rt::close(98);
    const std::string six = "    0.25   0.50   0.75   1.00\n    1.25   1.50\n";
    EXPECT_EQ(read_file("FOR098.DAT"), six + six + "    0.25   0.50\n Z/N = \n");
}

TEST_F(Units, NamedOpenNeverTouchesTheDefaultFile)
{
    rt::write_record(17, "default");
    rt::flush_all();
    {
        std::ofstream("table.dat") << "line one\r\nline two\n";
    }
    ASSERT_TRUE(rt::open_named(17, "table.dat", rt::OpenStatus::old_file));
    std::string line;
    ASSERT_TRUE(rt::read_record(17, line));
    EXPECT_EQ(line, "line one"); // a trailing CR is stripped
    ASSERT_TRUE(rt::read_record(17, line));
    EXPECT_EQ(line, "line two");
    EXPECT_FALSE(rt::read_record(17, line));
    rt::close(17);
    EXPECT_EQ(read_file("FOR017.DAT"), "default\n");
    EXPECT_FALSE(rt::open_named(18, "missing.dat", rt::OpenStatus::old_file));
    EXPECT_FALSE(rt::open_named(18, "table.dat", rt::OpenStatus::new_file));
}

// A new file is created exclusively: whatever already bears the name (a
// file, a link to a file, a link to nothing) refuses the open and stays as
// it was; no link is followed, so nothing is created at its target.
TEST_F(Units, NewFileOpenCreatesOnlyANameThatIsFree)
{
    {
        std::ofstream("kept.dat") << "old\n";
    }
    fs::create_symlink("kept.dat", "link.dat");
    fs::create_symlink("target.dat", "dangling.dat");
    for (const char* name : {"kept.dat", "link.dat", "dangling.dat"}) {
        errno = 0;
        EXPECT_FALSE(rt::open_named(33, name, rt::OpenStatus::new_file)) << name;
        EXPECT_EQ(errno, EEXIST) << name;
        EXPECT_FALSE(rt::is_open(33)) << name;
    }
    EXPECT_EQ(read_file("kept.dat"), "old\n");
    EXPECT_FALSE(fs::exists("target.dat"));
    EXPECT_TRUE(fs::is_symlink("dangling.dat"));

    ASSERT_TRUE(rt::open_named(33, "fresh.dat", rt::OpenStatus::new_file));
    rt::write(33, "(i6,1p2e12.4)", {58, 1.5, 0.25});
    rt::close(33);
    EXPECT_EQ(read_file("fresh.dat"), "    58  1.5000E+00  2.5000E-01\n");
    EXPECT_FALSE(rt::open_named(33, "fresh.dat", rt::OpenStatus::new_file));
    EXPECT_FALSE(fs::exists("FOR033.DAT"));
}

TEST_F(Units, AppendOpenReadsFromTheStartAndWritesAtTheEnd)
{
    {
        std::ofstream("grow.dat") << "1 2\n";
    }
    ASSERT_TRUE(rt::open_named(99, "grow.dat", rt::OpenStatus::append));
    int a = 0, b = 0;
    EXPECT_EQ(rt::read_list(99, {a, b}), rt::ReadStatus::ok);
    EXPECT_EQ(a + b, 3);
    rt::write_record(99, "3 4");
    rt::close(99);
    EXPECT_EQ(read_file("grow.dat"), "1 2\n3 4\n");
}

// A file opened for writing is never opened through a link: a named open
// for appending or of unknown status fails (ELOOP), the first write of a
// default file stops the program naming the file, and a link's target is
// neither written nor created.  A data table is still read where its name
// leads.
TEST_F(Units, WritingOpensRefuseSymbolicLinks)
{
    {
        std::ofstream("kept.dat") << "old\n";
    }
    fs::create_symlink("kept.dat", "link.dat");
    fs::create_symlink("target.dat", "dangling.dat");
    for (const char* name : {"link.dat", "dangling.dat"}) {
        for (const rt::OpenStatus status : {rt::OpenStatus::append, rt::OpenStatus::unknown}) {
            errno = 0;
            EXPECT_FALSE(rt::open_named(15, name, status)) << name;
            EXPECT_EQ(errno, ELOOP) << name;
        }
        rt::map_unit_file(98, name);
        try {
            rt::write_record(98, "through the link");
            ADD_FAILURE() << name << ": written through the link";
        } catch (const rt::ProgramStop& s) {
            EXPECT_EQ(s.status, rt::exit_platform);
            EXPECT_EQ(s.message, std::string("velmora_9: ") + name +
                                     " (unit 98) is a symbolic link: a job opens none of its files through a link; "
                                     "remove the link or run the job in another directory");
        }
    }
    EXPECT_EQ(read_file("kept.dat"), "old\n");
    EXPECT_FALSE(fs::exists("target.dat"));
    ASSERT_TRUE(rt::open_named(17, "link.dat", rt::OpenStatus::old_file));
    std::string line;
    EXPECT_TRUE(rt::read_record(17, line));
    EXPECT_EQ(line, "old");
}

// A named pipe of an output file's name is refused at once, as a link is,
// without waiting for a reader of the pipe: no job output goes to whoever
// reads it.
TEST_F(Units, WritingOpensRefuseNamedPipes)
{
    ASSERT_EQ(::mkfifo("pipe.dat", 0600), 0);
    for (const rt::OpenStatus status : {rt::OpenStatus::append, rt::OpenStatus::unknown}) {
        errno = 0;
        EXPECT_FALSE(rt::open_named(15, "pipe.dat", status));
        EXPECT_EQ(errno, ENXIO);
    }
    if (HasFailure()) return; // a write would wait for a reader of the pipe
    rt::map_unit_file(98, "pipe.dat");
    try {
        rt::write_record(98, "into the pipe");
        ADD_FAILURE() << "written into the pipe";
    } catch (const rt::ProgramStop& s) {
        EXPECT_EQ(s.status, rt::exit_platform);
        EXPECT_EQ(s.message, "velmora_9: pipe.dat (unit 98) is a named pipe: a job writes its files into no pipe; "
                             "remove the pipe or run the job in another directory");
    }
    rt::map_unit_file(98, "");
    EXPECT_TRUE(fs::is_fifo("pipe.dat"));
}

TEST_F(Units, MappedUnitWritesToItsOwnFile)
{
    rt::map_unit_file(65, "trace65.dat");
    rt::write_record(65, "x");
    rt::close(65);
    EXPECT_EQ(read_file("trace65.dat"), "x\n");
    EXPECT_FALSE(fs::exists("FOR065.DAT"));
    rt::map_unit_file(65, "");
    EXPECT_EQ(rt::default_file_name(65), "FOR065.DAT");
}

TEST_F(Units, CloseRangeClosesOnlyOpenUnits)
{
    rt::write_record(11, "a");
    rt::write_record(89, "b");
    rt::close_range(5, 98);
    EXPECT_FALSE(rt::is_open(11));
    EXPECT_FALSE(rt::is_open(89));
    EXPECT_EQ(read_file("FOR089.DAT"), "b\n");
}

TEST_F(Units, OneUnitCarriesTwoFilesAtOnceEachComplete)
{
    // A trace and a partition table on unit 65, written in turn, and a
    // table on the number of the main output file.
    constexpr int table = rt::unit_stream(65, 'T');
    constexpr int wilczynski = rt::unit_stream(98, 'W');
    static_assert(rt::stream_base_unit(table) == 65 && rt::stream_letter(table) == 'T');
    static_assert(rt::stream_base_unit(65) == 65 && rt::stream_letter(65) == '\0');
    EXPECT_EQ(rt::default_file_name(table), "FOR065T.DAT");
    EXPECT_EQ(rt::default_file_name(rt::unit_stream(7, 'W')), "FOR007W.DAT");
    for (int l = 1; l <= 3; ++l) {
        rt::write(65, "(f6.1)", {double(l)});
        rt::write(table, "(a,i2)", {" row", l});
        rt::write(98, "(a,i2)", {" main", l});
        rt::write(wilczynski, "(a,i2)", {" wil", l});
    }
    // Closing the table's stream leaves the trace open, and the table
    // starts afresh at its next write.
    rt::close(table);
    EXPECT_TRUE(rt::is_open(65));
    EXPECT_EQ(read_file("FOR065T.DAT"), " row 1\n row 2\n row 3\n");
    rt::write(table, "(a)", {" next energy"});
    rt::write(65, "(f6.1)", {4.0});
    // The end block's range closes every unit with its streams.
    rt::close_range(5, 98);
    EXPECT_FALSE(rt::is_open(table) || rt::is_open(wilczynski) || rt::is_open(65) || rt::is_open(98));
    EXPECT_EQ(read_file("FOR065.DAT"), "   1.0\n   2.0\n   3.0\n   4.0\n");
    EXPECT_EQ(read_file("FOR065T.DAT"), " next energy\n");
    EXPECT_EQ(read_file("FOR098.DAT"), " main 1\n main 2\n main 3\n");
    EXPECT_EQ(read_file("FOR098W.DAT"), " wil 1\n wil 2\n wil 3\n");
    EXPECT_THROW(rt::unit_stream(65, 't'), std::invalid_argument);
    EXPECT_THROW(rt::unit_stream(1000, 'T'), std::invalid_argument);
}

TEST_F(Units, AnotherOwnerStartsALeftOpenUnitAfresh)
{
    // Job type 3 leaves its energy totals open from run to run; its own
    // records accumulate, another job type's first write starts the file
    // afresh.  A unit nobody claims is never restarted.
    rt::claim_unit(95, "leg3_s");
    rt::write_record(95, "run 1");
    rt::claim_unit(95, "leg3_s");
    rt::write_record(95, "run 2");
    EXPECT_EQ(rt::unit_owner(95), "leg3_s");
    rt::write_record(98, "main");
    rt::claim_units(21, 30, "leg3_s");
    rt::write_record(21, "table of leg3_s");
    rt::claim_unit(95, "leg44_s");
    rt::claim_units(21, 30, "leg1_s");
    EXPECT_FALSE(rt::is_open(95));
    EXPECT_FALSE(rt::is_open(21));
    EXPECT_EQ(read_file("FOR095.DAT"), "run 1\nrun 2\n");
    rt::write_record(95, "sub-job 4");
    rt::write_record(21, "table of leg1_s");
    EXPECT_EQ(rt::unit_owner(95), "leg44_s");
    EXPECT_EQ(rt::unit_owner(98), "");
    // A closed unit has no owner; the next claim opens nothing.
    rt::close(95);
    EXPECT_EQ(rt::unit_owner(95), "");
    rt::claim_unit(95, "leg3_s");
    EXPECT_FALSE(rt::is_open(95));
    rt::close_range(5, 98);
    EXPECT_EQ(read_file("FOR095.DAT"), "sub-job 4\n");
    EXPECT_EQ(read_file("FOR021.DAT"), "table of leg1_s\n");
    EXPECT_EQ(read_file("FOR098.DAT"), "main\n");
}

TEST_F(Units, DialogueAnswersAndTheEndOfInput)
{
    rt::set_stdin_text("28 58\r\n82 208 ! comment\nyes please\n2.0\n");
    int z = 0, a = 0, zz = 0, aa = 0;
    EXPECT_TRUE(rt::read_answer(5, {z, a, zz, aa}));
    EXPECT_EQ(aa, 208);
    rt::FText<3> word;
    std::string line;
    rt::read_word(5, word, &line);
    EXPECT_TRUE(word == "yes");
    EXPECT_EQ(line, "yes please");
    int n = 0;
    EXPECT_FALSE(rt::read_answer(5, {n})) << "2.0 is no integer";
    EXPECT_EQ(rt::last_stdin_record(), "2.0");
    try {
        rt::read_word(5, word);
        FAIL() << "end of input must stop the program";
    } catch (const rt::ProgramStop& s) {
        EXPECT_EQ(s.status, rt::exit_platform);
        EXPECT_FALSE(s.message.empty());
    }
}

} // namespace
