// Whole jobs of the built program under adverse conditions: a full disk, a
// file-size limit, signals, a closed or broken standard output, two jobs in
// one directory, bad data files and bad settings.  Nothing may be lost or
// reported as success, and every non-zero exit says why on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "harness.hpp"

namespace {

using e2e::count;
using e2e::mask;
using e2e::read_file;
using e2e::Workdir;
namespace fs = std::filesystem;

const std::string good = e2e::Script().opening().partners().standard().no_output().inelastic(1).energy("80").job0().end();
const std::string banner_end = " The trajectory is calculated using the Akyuz potential";
// 100Sn has no low-lying data: option 2 asks for its 2+ state.
const std::string sn100_to_question =
    e2e::Script().opening().partners("50 100 82 208").standard().no_output().inelastic(2);
const std::string sn100_question = " For Z = 50 A = 100 Enter Energy in MeV , B(E2) in e^2 b^2";

// Polls `cond` for up to thirty seconds.
template <class Cond>
bool eventually(Cond cond)
{
    for (int i = 0; i < 3000; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cond();
}

// How a job started by hand is set up.
struct JobSetup {
    std::optional<std::string> velmora_dir; // unset in the job's environment when empty
    enum class Out { file, closed, broken_pipe } out {Out::file};
    long file_size_limit {-1}; // bytes; negative: none
};

// A job started by hand, for what Workdir::run cannot do: answers sent while
// it runs, signals, a closed or broken standard output, a file-size limit.
// Standard output and error go to stdout.txt and stderr.txt.
class Job {
public:
    Job(const Workdir& w, const JobSetup& s)
    {
        std::signal(SIGPIPE, SIG_IGN); // this test process writes to the job's input
        int in[2], out[2] = {-1, -1};
        if (::pipe(in) != 0 || (s.out == JobSetup::Out::broken_pipe && ::pipe(out) != 0)) return;
        pid_ = ::fork();
        if (pid_ == 0) child(w, s, in, out);
        ::close(in[0]);
        input_ = in[1];
        // The reading end goes at once: every write of the job meets a closed pipe.
        if (out[0] >= 0) ::close(out[0]), ::close(out[1]);
    }
    ~Job()
    {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void send(const std::string& text)
    {
        ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void end_input()
    {
        ::close(input_);
        input_ = -1;
    }
    void signal(int sig) { ::kill(pid_, sig); }
    // The exit status, or -1 when the job did not exit by itself within ten seconds.
    int wait()
    {
        int st = 0;
        const bool done = eventually([&] { return ::waitpid(pid_, &st, WNOHANG) == pid_; });
        reaped_ = done;
        return done && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

private:
    [[noreturn]] static void child(const Workdir& w, const JobSetup& s, const int in[2], const int out[2])
    {
        if (::chdir(w.path().c_str()) != 0) ::_exit(126);
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        // Standard error first: with descriptor 1 closed, its file would take that place.
        ::dup2(::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        switch (s.out) {
        case JobSetup::Out::file: ::dup2(::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1); break;
        case JobSetup::Out::closed: ::close(1); break;
        case JobSetup::Out::broken_pipe:
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            break;
        }
        if (s.file_size_limit >= 0) {
            const rlimit lim {static_cast<rlim_t>(s.file_size_limit), static_cast<rlim_t>(s.file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) std::signal(sig, SIG_DFL);
        if (s.velmora_dir && !s.velmora_dir->empty())
            ::setenv("VELMORA_DIR", s.velmora_dir->c_str(), 1);
        else
            ::unsetenv("VELMORA_DIR");
        ::execl(VELMORA_BINARY, VELMORA_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }

    pid_t pid_ {-1};
    int input_ {-1};
    bool reaped_ {false};
};

JobSetup in(const Workdir& w) { return JobSetup {w.data().string()}; }

bool one_line(const std::string& err) { return !err.empty() && err.find('\n') == err.size() - 1; }

// ---- full disk, broken pipe, signals --------------------------------------------

// A full disk: the file of that name is a device node like /dev/full (a
// link to it would be refused), which only a privileged user can make.
TEST(Reliability, OutputFileOnAFullDiskFailsWithStatusTwo)
{
    struct stat full {};
    ASSERT_EQ(::stat("/dev/full", &full), 0);
    for (const std::string name : {"FOR098.DAT", "FOR010.DAT"}) {
        Workdir w("full");
        if (::mknod((w.path() / name).c_str(), S_IFCHR | 0666, full.st_rdev) != 0)
            GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
        const auto r = w.run(good);
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_EQ(r.err, "velmora_9: cannot write unit " + name.substr(4, 2) + " (" + name +
                             "): No space left on device\n")
            << name;
    }
}

TEST(Reliability, ClosedOrBrokenStandardOutputLosesNothing)
{
    // A closed pipe is a write failure after the files are flushed; a closed
    // descriptor 1 is taken by /dev/null, not by the first file opened.
    struct Case {
        JobSetup::Out out;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {JobSetup::Out::broken_pipe, 2, "velmora_9: cannot write unit 6 (standard output): Broken pipe\n"},
        {JobSetup::Out::closed, 0, ""},
    };
    for (const Case& c : cases) {
        Workdir w("stdout");
        JobSetup s = in(w);
        s.out = c.out;
        Job job(w, s);
        job.send(good);
        EXPECT_EQ(job.wait(), c.status) << c.err;
        EXPECT_EQ(w.file("stderr.txt"), c.err);
        const std::string main = w.file("FOR098.DAT");
        EXPECT_NE(main.find(banner_end), std::string::npos) << c.err;
        EXPECT_EQ(main.find("Write OK if this is OK"), std::string::npos) << "a terminal line in the main file";
    }
}

TEST(Reliability, EndingSignalStopsAtTheNextReadWithEverythingWritten)
{
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        Workdir w("signal");
        Job job(w, in(w));
        job.send("OK\n8 16 82 208\n");
        // Flushed before the job waits for its next answer.
        ASSERT_TRUE(eventually([&] { return w.file("FOR010.DAT").find("Z_a,A_a") != std::string::npos; }));
        job.signal(sig);
        EXPECT_EQ(job.wait(), 128 + sig) << "signal " << sig;
        const std::string err = w.file("stderr.txt");
        EXPECT_TRUE(one_line(err)) << err;
        EXPECT_NE(err.find("(signal " + std::to_string(sig) + ")"), std::string::npos) << err;
        EXPECT_NE(w.file("FOR098.DAT").find(banner_end), std::string::npos) << "signal " << sig;
        EXPECT_EQ(w.file("FOR010.DAT"), "auto\n    8   16   82  208      ! Z_a,A_a,Z_A,A_A \n");
    }
}

// A slow energy: giant resonances of 10^5 MeV make each capture trajectory
// follow their phases in small steps, so that the search takes many seconds
// (far more under the sanitizers).  A signal that comes meanwhile ends the
// job from inside the search, with its units flushed and a last line in the
// main output saying so.
TEST(Reliability, EndingSignalStopsASlowEnergyWithinSeconds)
{
    const std::string slow = e2e::Script()
                                 .opening()
                                 .partners()
                                 .change({"G"})
                                 .no_output()
                                 .inelastic(2)
                                 .giant("1e5 1e5", ".8 .4", "2.5 6.0")
                                 .energy("80")
                                 .job_type(0)
                                 .excitation("5 100")
                                 .end();
    for (const int sig : {SIGINT, SIGTERM}) {
        Workdir w("slow_signal");
        Job job(w, in(w));
        job.send(slow);
        // The answers up to the energy are read at once (the rerun file is
        // flushed before each read, so its records show how far the dialogue
        // got; a loaded machine or the sanitizers may take seconds to reach
        // them); then the search runs.
        ASSERT_TRUE(eventually([&] { return w.file("FOR010.DAT").find("!inelastic options") != std::string::npos; }));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto t0 = std::chrono::steady_clock::now();
        job.signal(sig);
        EXPECT_EQ(job.wait(), 128 + sig) << "signal " << sig;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(took, 3.0) << "signal " << sig;
        const std::string err = w.file("stderr.txt");
        EXPECT_TRUE(one_line(err)) << err;
        EXPECT_NE(err.find("(signal " + std::to_string(sig) + ")"), std::string::npos) << err;
        const std::string main = w.file("FOR098.DAT");
        const std::string last = " The job was stopped by signal " + std::to_string(sig) + "\n";
        ASSERT_GE(main.size(), last.size());
        EXPECT_EQ(main.substr(main.size() - last.size()), last) << main;
        EXPECT_NE(w.file("FOR010.DAT").find("!inelastic options"), std::string::npos);
    }
}

// ---- one job per directory ------------------------------------------------------

// A link planted in the working directory under the name of an output file
// (or of the lock file) would make the job write, truncate or create a file
// anywhere the user may write.  The job stops before it writes anything
// through the link, with exit status 2 and one line naming the file; the
// link's target stays as it was (or is not created).
TEST(Reliability, NoFileIsOpenedThroughASymbolicLink)
{
    // Sub-job 4 with five partitions, tables and Wilczynski tables: the
    // index of the tables, FOR015.DAT, at the selection; the c.m. table of
    // the fifth partition, FOR088W.DAT, at the end of the energy.
    e2e::Script kinetic = e2e::Script().opening().partners().accuracy("0.01").no_output().inelastic(1).energy("90");
    kinetic.job_type(4).excitation().results_system().subjob(4).leg44_wilczynski("yes").leg44_output("yes");
    kinetic.leg44_names({"scatang"}).leg44_tables("yes").largest_cross_sections("no").partitions(5);
    for (const auto& [dn, dz] : {std::pair {0, 0}, {1, 0}, {0, -1}, {2, 0}, {1, -1}}) kinetic.partition(dn, dz);
    kinetic.leg44_resolution("1 -20").leg44_minimum_angle("-10").leg44_per_radian("sr").keep_energy().end();
    struct Case {
        const char* name;
        std::string answers;
        std::string what; // how the line names the file
    };
    const Case cases[] = {
        {"FOR098.DAT", good, "FOR098.DAT (unit 98)"},
        {"FOR010.DAT", good, "FOR010.DAT (unit 10)"},
        {"FOR015.DAT", kinetic, "FOR015.DAT (unit 15)"},
        {"FOR088W.DAT", kinetic, "FOR088W.DAT (unit 88)"},
        {"velmora_9.lock", good, "the lock file velmora_9.lock in <dir>"},
    };
    for (const Case& c : cases) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dangling ? " -> nothing" : " -> a file"));
            Workdir w("link");
            const fs::path outside = w.path() / "outside", target = outside / "notes.txt";
            fs::create_directory(outside);
            if (!dangling) e2e::write_file(target, "notes\n");
            fs::create_symlink(target, w.path() / c.name);
            const auto r = w.run(c.answers);
            EXPECT_EQ(r.status, 2);
            std::string what = c.what;
            if (const auto at = what.find("<dir>"); at != std::string::npos)
                what.replace(at, 5, fs::canonical(w.path()).string());
            EXPECT_EQ(r.err, "velmora_9: " + what + " is a symbolic link: a job opens none of its files through a "
                                 "link; remove the link or run the job in another directory\n");
            EXPECT_TRUE(fs::is_symlink(w.path() / c.name));
            if (dangling)
                EXPECT_FALSE(fs::exists(target));
            else
                EXPECT_EQ(read_file(target), "notes\n");
        }
    }
}

// A socket file bound at `path` (the socket itself closed: the file stays).
bool make_socket_file(const fs::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const std::string p = path.string();
    if (p.size() >= sizeof addr.sun_path) return ::close(fd), false;
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return bound;
}

// A named pipe planted under the name of an output file (or of the lock
// file) would hold the job until somebody reads it, and hand the output to
// that reader; a socket cannot be opened at all: the job stops at once with
// exit status 2 and one line that says which it is.
TEST(Reliability, NoFileIsWrittenIntoANamedPipeOrASocket)
{
    struct Case {
        const char* name;
        std::string what; // how the line names the file
        bool socket;      // else a named pipe
    };
    const Case cases[] = {
        {"FOR098.DAT", "FOR098.DAT (unit 98)", false},
        {"velmora_9.lock", "the lock file velmora_9.lock in <dir>", false},
        {"FOR098.DAT", "FOR098.DAT (unit 98)", true},
        {"velmora_9.lock", "the lock file velmora_9.lock in <dir>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.socket ? ": socket" : ": named pipe"));
        Workdir w("pipe");
        const fs::path planted = w.path() / c.name;
        if (c.socket)
            ASSERT_TRUE(make_socket_file(planted)) << std::strerror(errno);
        else
            ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
        Job job(w, in(w));
        job.send(good);
        job.end_input();
        EXPECT_EQ(job.wait(), 2); // -1: still waiting for a reader
        std::string what = c.what;
        if (const auto at = what.find("<dir>"); at != std::string::npos)
            what.replace(at, 5, fs::canonical(w.path()).string());
        const std::string kind = c.socket ? "a socket: a job writes its files into no socket; remove the socket"
                                          : "a named pipe: a job writes its files into no pipe; remove the pipe";
        EXPECT_EQ(w.file("stderr.txt"), "velmora_9: " + what + " is " + kind + " or run the job in another directory\n");
        EXPECT_TRUE(c.socket ? fs::is_socket(planted) : fs::is_fifo(planted));
    }
}

TEST(Reliability, SecondJobInTheSameDirectoryStopsBeforeTouchingAnything)
{
    Workdir w("lock");
    Job first(w, in(w));
    // The first job waits at the opening question, its files flushed.
    ASSERT_TRUE(eventually([&] { return w.file("stdout.txt").find("Write OK if this is OK") != std::string::npos; }));
    const std::string main_before = w.file("FOR098.DAT");
    const auto second = w.run(good);
    EXPECT_EQ(second.status, 2);
    EXPECT_TRUE(one_line(second.err)) << second.err;
    EXPECT_NE(second.err.find(w.path().string()), std::string::npos) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(w.file("FOR098.DAT"), main_before);
    first.send(good);
    EXPECT_EQ(first.wait(), 0);
    // In another directory a job runs alongside.
    Workdir other("lock_other");
    EXPECT_EQ(other.run(good).status, 0);
}

TEST(Reliability, EnteredCollectiveDataAreUsedEvenIfAnotherJobAppendedFirst)
{
    Workdir w("append");
    Job job(w, in(w));
    job.send(sn100_to_question);
    ASSERT_TRUE(eventually([&] { return w.file("stdout.txt").find(sn100_question) != std::string::npos; }));
    // Another job (another directory, the same data) enters 100Sn meanwhile.
    const std::string foreign = "         100          50           2   2.500000      0.3000000E+00\n";
    { std::ofstream(w.data() / "be23.dat", std::ios::app) << foreign; }
    job.send("1.5 0.2\nyes\n");
    job.end_input();
    EXPECT_EQ(job.wait(), 2); // the end of the input
    EXPECT_NE(w.file("stdout.txt").find(" Energy =  1.500 MeV   BE2 =   0.200E+00 e^2 b^2\n"), std::string::npos);
    const std::string table = read_file(w.data() / "be23.dat");
    EXPECT_EQ(table.substr(table.size() - 2 * foreign.size()),
              foreign + "         100          50           2   1.500000      0.2000000E+00\n");
}

TEST(Reliability, AppendCutByAFileSizeLimitLeavesTheTableAsItWas)
{
    Workdir w("fsize");
    const std::string original = read_file(w.data() / "be23.dat");
    JobSetup s = in(w);
    s.file_size_limit = static_cast<long>(original.size()) + 20; // less than one record more
    Job job(w, s);
    job.send(sn100_to_question + "1.5 0.2\nyes\n");
    job.end_input();
    EXPECT_EQ(job.wait(), 1);
    EXPECT_EQ(read_file(w.data() / "be23.dat"), original);
    EXPECT_NE(w.file("stdout.txt").find(" Error by writing on be23.dat\n"), std::string::npos);
    EXPECT_EQ(w.file("stderr.txt"), "velmora_9: the job failed: Error by writing on be23.dat\n");
}

// ---- standard input and descriptors ----------------------------------------------

TEST(Reliability, AnswersReadFromTheRerunFileItselfAreRefused)
{
    // Refused before anything is written: the rerun file and the main output
    // of the earlier job stay as they were, for answers and replays alike.
    const std::string earlier_main = "  This output generated on : an earlier job\n";
    for (const std::string& answers : {good, "auto\n" + good.substr(3)}) {
        Workdir w("stdin_rerun");
        e2e::write_file(w.path() / "FOR010.DAT", answers);
        e2e::write_file(w.path() / "FOR098.DAT", earlier_main);
        fs::create_hard_link(w.path() / "FOR010.DAT", w.path() / "stdin.txt"); // run() reads stdin.txt
        const auto r = w.run(answers);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(one_line(r.err)) << r.err;
        EXPECT_NE(r.err.find("FOR010.DAT"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(w.file("FOR010.DAT"), answers);
        EXPECT_EQ(w.file("FOR098.DAT"), earlier_main);
    }
}

TEST(Reliability, ByteOrderMarkAndTabsInAnswersAreHarmless)
{
    Workdir plain("plain"), marked("marked");
    const auto a = plain.run(good);
    const auto b = marked.run("\xEF\xBB\xBFOK\n8\t16\t82\t208\ns\t\nno\t\n1\n80\n0\n0\t0\nno\t\nno\t\n");
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(marked.file("FOR010.DAT"), plain.file("FOR010.DAT"));
    EXPECT_EQ(mask(marked.file("FOR098.DAT")), mask(plain.file("FOR098.DAT")));
    EXPECT_EQ(a.status, 0);
}

// ---- data files and their directory -----------------------------------------------

// Replaces data record `n` (1-based) of `file` by `record`.
void replace_record(const fs::path& file, int n, const std::string& record)
{
    std::istringstream in(read_file(file));
    std::string line, text;
    for (int i = 1; std::getline(in, line); ++i) text += (i == n ? record : line) + "\n";
    e2e::write_file(file, text);
}

struct BadData {
    const char* what;
    const char* file;
    int record;             // record replaced, 0: the file becomes a directory
    const char* replacement;
    int status;
    const char* err;        // expected on standard error
};

TEST(Reliability, BadDataRecordsAreUnreadableNeverMisread)
{
    const BadData cases[] = {
        {"208Pb cut before the end of its mass excess", "massexp_2004.dat", 0, nullptr, 2, nullptr},
        {"mass-table record cut short", "mtablex_2004.dat", 1, "    0    1    1", 2, "unreadable record 1 of"},
        {"directory in place of the mass table", "massexp_2004.dat", 0, "", 2, "is not a regular file"},
        {"directory in place of be23.dat", "be23.dat", 0, "", 2, "is not a regular file"},
        {"be23 energy zero", "be23.dat", 1, "  10  4  2  0.0  0.005", 1, "Error by reading be23.dat"},
        {"be23 energy negative", "be23.dat", 1, "  10  4  2  -1.0  0.005", 1, "Error by reading be23.dat"},
    };
    for (const BadData& c : cases) {
        Workdir w("bad");
        const fs::path file = w.data() / c.file;
        std::string err_expected = c.err ? c.err : "";
        if (c.replacement && *c.replacement == '\0') {
            fs::remove(file);
            fs::create_directory(file);
        } else if (c.replacement) {
            replace_record(file, c.record, c.replacement);
        } else {
            // The record of 208Pb, cut inside its mass excess.
            const std::string text = read_file(file);
            const std::size_t at = text.find("   82  208 ");
            const std::size_t n = static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
            replace_record(file, static_cast<int>(n), text.substr(at, 17));
            err_expected = "unreadable record " + std::to_string(n) + " of";
        }
        const auto r = w.run(good);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_TRUE(one_line(r.err)) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(err_expected), std::string::npos) << c.what << ": " << r.err;
    }
}

// A device in place of a table would be read without end, and a named
// pipe would wait for a writer: every data file must be a regular file,
// checked before the first question (and before it is opened).
TEST(Reliability, DataFilesThatAreNoRegularFilesAreRefusedAtStartUp)
{
    for (const bool pipe : {false, true}) {
        for (const char* name : {"massexp_2004.dat", "mtablex_2004.dat", "be23.dat"}) {
            Workdir w(pipe ? "pipe" : "device");
            fs::remove(w.data() / name);
            if (pipe) {
                ASSERT_EQ(::mkfifo((w.data() / name).c_str(), 0644), 0) << name;
            } else {
                fs::create_symlink("/dev/zero", w.data() / name);
            }
            const auto r = w.run(good);
            EXPECT_EQ(r.status, 2) << name;
            EXPECT_TRUE(one_line(r.err)) << r.err;
            EXPECT_NE(r.err.find(std::string(name) + "\" is not a regular file"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "") << name;
        }
    }
}

TEST(Reliability, DataDirectoryNameIsTakenWholeAndEveryFailureSaysWhich)
{
    Workdir w("blank");
    const fs::path spaced = w.path() / "my data";
    fs::rename(w.data(), spaced);
    for (const std::string& dir : {spaced.string(), spaced.string() + "  "})
        EXPECT_EQ(w.run(good, &dir).status, 0) << "VELMORA_DIR=\"" << dir << "\"";

    struct Case {
        std::optional<std::string> dir;
        std::string err;
    };
    const std::string nowhere = (w.path() / "nowhere").string();
    const Case cases[] = {
        {std::nullopt, "VELMORA_DIR is not set"},
        {nowhere, "\"" + nowhere + "/massexp_2004.dat\": No such file or directory"},
    };
    for (const Case& c : cases) {
        Job job(w, JobSetup {c.dir});
        job.send(good);
        EXPECT_EQ(job.wait(), 2) << c.err;
        const std::string err = w.file("stderr.txt");
        EXPECT_TRUE(one_line(err)) << err;
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        EXPECT_EQ(w.file("stdout.txt"), "") << "stopped before the first question";
    }
    const std::string empty;
    const auto r = w.run(good, &empty);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("VELMORA_DIR is empty"), std::string::npos) << r.err;
}

// ---- reasons of failed jobs --------------------------------------------------------

TEST(Reliability, EveryFailedJobSaysWhyOnStandardError)
{
    struct Case {
        std::string answers;
        std::string reason;
        bool replayed;     // unreadable answers are not recorded for a replay
        std::string table; // the data file the line names, if any
    };
    const Case cases[] = {
        {"OK\na\nb\nc\nd\ne\nf\n", "your entry was not four numbers", false, ""},
        {"OK\n8 16 82 300\ns\nno\n1\n80\nno\n", "Mass of 300Pb could not be found in MTABLEX.DAT", true,
         "mtablex_2004.dat"},
        // Giant resonances of 10^6 MeV: the first capture trajectory reaches
        // its bound; the reason is the search's error line, not the
        // processor-time line written before it.
        {"OK\n8 16 82 208\nc\nG\nN\nno\n2\n1e6 1e6\n.8 .4\n2.5 6.0\n80\n",
         "Error in capture_s: no decision after     2000000  evaluations of the equations of motion", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Workdir w("reason");
        // A message about a mass table names the table's file.
        const auto table = [&](const Workdir& dir) {
            return c.table.empty() ? std::string() : " (mass table \"" + (dir.data() / c.table).string() + "\")";
        };
        const auto r = w.run(c.answers);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "velmora_9: the job failed: " + c.reason + table(w) + "\n");
        if (!c.replayed) continue;
        // The replay names the record it had reached.
        Workdir again("reason_replay");
        const auto replay = again.run(w.file("FOR010.DAT"));
        EXPECT_EQ(replay.status, 1);
        const long records = count(w.file("FOR010.DAT"), "\n");
        EXPECT_EQ(replay.err, "velmora_9: the job failed: " + c.reason + table(again) + " (at record " +
                                  std::to_string(records) + " of the input)\n");
    }
}

// A replay names the record where the answer that ended it begins: here the
// sixth unreadable answer to the partners question, which goes on over two
// records, begins at record 12 (the unreadable value stands in record 13);
// and where the first of the six begins, the one to correct: record 2 (or
// record 3 after a readable answer that the question refused, which is
// named as the first answer the replay refused).
TEST(Reliability, ReplayNamesTheRecordOfTheAnswerThatEndedIt)
{
    const std::string six = "8 16\n82 x\n8 16\n82 x\n8 16\n82 x\n8 16\n82 x\n8 16\n82 x\n8 16\n82 x\n";
    const struct {
        std::string answers;
        std::string place;
    } cases[] = {
        {"auto\n" + six, "at record 12 of the input; the first of these unreadable answers in a row begins at record 2"},
        {"auto\n0 1 82 208\n" + six,
         "at record 13 of the input; the first of these unreadable answers in a row begins at record 3; the first "
         "answer the replay refused: record 2 \"0 1 82 208\" refused at \"Enter projectile charge and mass numbers "
         "Z_a, A_a (integers)\""},
    };
    for (const auto& c : cases) {
        Workdir w("reason_record");
        const auto r = w.run(c.answers);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "velmora_9: the job failed: your entry was not four numbers (" + c.place + ")\n");
    }
}

// The time limit stops a job by the clock, wherever its input stands: the
// line of a replay says that and no more, also when the last answer it
// refused was the allowance itself (0, asked again).  16O + 208Pb at the
// accuracy 1e-6, whose first energy of job type 1 takes some 0.3 s, against
// fifty energies and the least allowance, 0.01 min (0.7 of it is 0.42 s).
TEST(Reliability, TimeLimitLineOfAReplayNamesNoPlaceInTheInput)
{
    Workdir w("time_limit_replay");
    const auto r = w.run("auto\n8 16 82 208\na\n1e-6\nno\n1\n90\n1\n1 139\n0\n0.01\ncm\n0 0\nno\nno\n");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(count(r.out, " The allowed time must lie from 0.01 to 10000 min. Try again\n"), 1);
    EXPECT_EQ(r.err, "velmora_9: stopped at the time limit you set: 1 energy of 50 done\n");
}

} // namespace
