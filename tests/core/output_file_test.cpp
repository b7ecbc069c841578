// Output files that note a failed write with the system's reason, and the
// replacement of a file that is never left cut short.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/output_file.h"
#include "core/replace_file.h"
#include "support/refusing_folder.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class OutputFileTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override { take_file_failures(); }
    void TearDown() override { take_file_failures(); }
};

// The file size limit (ulimit -f) of this process, lowered to `bytes` while
// the object lives; a write past it fails with "File too large" (SIGXFSZ
// ignored meanwhile), as a write to a full disk fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        signal_before_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = before_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_before_);
    }

private:
    rlimit before_;
    void (*signal_before_)(int);
};

// A file that cannot grow refuses the buffered text when it is written: at
// the flush or, at the latest, at the close.
TEST_F(OutputFileTest, FailedWriteIsNotedOnceWithTheSystemsReason)
{
    const std::string name = (dir / "full.txt").string();
    for (bool flush_first : {false, true}) {
        FileSizeLimit limit(10);
        OutputFile out(name);
        ASSERT_TRUE(out.is_open());
        out << "text that the device cannot hold\n";
        if (flush_first)
            out.flush();
        EXPECT_FALSE(out.close()) << flush_first;
        EXPECT_TRUE(out.bad());
        std::vector<FileFailure> failures = take_file_failures();
        ASSERT_EQ(failures.size(), 1u) << flush_first;
        EXPECT_EQ(file_failure_text(failures[0]), "cannot write " + name + ": File too large");
    }
}

TEST_F(OutputFileTest, WrittenFileNotesNothing)
{
    OutputFile out((dir / "a.txt").string());
    out << "whole\n";
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(file_failures_noted());
    EXPECT_EQ(read_text(dir / "a.txt"), "whole\n");
}

// A replacement that cannot be written leaves the old file and no part file.
TEST_F(OutputFileTest, ReplacedFileIsWholeOrAsItWas)
{
    const std::string path = (dir / "list.txt").string();
    ASSERT_TRUE(replace_file(path.c_str(), "first\n"));
    EXPECT_EQ(read_text(path), "first\n");
    ASSERT_TRUE(replace_file(path.c_str(), "second\n"));
    EXPECT_EQ(read_text(path), "second\n");
    EXPECT_FALSE(file_failures_noted());
    // The file replaced keeps its permissions: a private one stays private.
    for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                           fs::perms::owner_all | fs::perms::group_read}) {
        fs::permissions(path, mode);
        ASSERT_TRUE(replace_file(path.c_str(), "second\n"));
        EXPECT_EQ(fs::status(path).permissions(), mode);
    }

    fs::create_directory(path + ".part");  // the part file cannot be made
    EXPECT_FALSE(replace_file(path.c_str(), "third\n"));
    EXPECT_EQ(read_text(path), "second\n");
    std::vector<FileFailure> failures = take_file_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].file, path);
}

// A file that cannot be opened is noted as a failed write, with the reason
// the system gave for the open; under the name it is reported as, when given.
TEST_F(OutputFileTest, FailedOpenIsNotedWithTheSystemsReason)
{
    fs::create_directory(dir / "folder");
    (void)dir.write_file("plain", "a file\n");
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(dir / "folder").string(), "Is a directory"},
        {(dir / "plain" / "under").string(), "Not a directory"},
        {(dir / "missing" / "file").string(), "No such file or directory"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        for (bool reported_as : {false, true}) {
            OutputFile out;
            if (reported_as)
                out.report_as("shown.txt");
            out.open(c.path);
            EXPECT_FALSE(out.is_open());
            out << "lost\n";
            EXPECT_FALSE(out.close());
            std::vector<FileFailure> failures = take_file_failures();
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(file_failure_text(failures[0]),
                      "cannot write " + (reported_as ? std::string("shown.txt") : c.path) + ": "
                          + c.reason);
        }
    }
}

// A file that has failed is closed without a second note: the run reports a
// failure of a batch file for each project it fails, not once more at its
// close after the last project.
TEST_F(OutputFileTest, CloseOfAFileThatFailedNotesNothingMore)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", dir / "full.txt");
    OutputFile out((dir / "full.txt").string());
    out << "rows of a project\n";
    out.flush();
    EXPECT_EQ(take_file_failures().size(), 1u);
    EXPECT_FALSE(out.close());
    EXPECT_FALSE(file_failures_noted());
}

// Files replaced together: one that cannot be written, or whose place is
// taken by a folder, leaves every one as it was (a file replaced before the
// failed one gets its old text back, or goes when it had none), and no part
// file or kept old file.
TEST_F(OutputFileTest, FilesReplacedTogetherAreAllReplacedOrNone)
{
    const std::string first = (dir / "first.txt").string();
    const std::string second = (dir / "second.txt").string();
    ASSERT_TRUE(replace_files({{first, "1\n"}, {second, "2\n"}}));
    EXPECT_EQ(read_text(first), "1\n");
    EXPECT_EQ(read_text(second), "2\n");

    for (std::string blocked : {second + ".part", first + ".part"}) {
        SCOPED_TRACE(blocked);
        fs::create_directory(blocked);
        EXPECT_FALSE(replace_files({{first, "new 1\n"}, {second, "new 2\n"}}));
        EXPECT_EQ(read_text(first), "1\n");
        EXPECT_EQ(read_text(second), "2\n");
        EXPECT_FALSE(fs::is_regular_file(first + ".part"));
        EXPECT_FALSE(fs::is_regular_file(second + ".part"));
        EXPECT_EQ(take_file_failures().size(), 1u);
        fs::remove(blocked);
    }

    fs::remove(second);
    fs::create_directory(second);
    for (bool first_exists : {true, false}) {
        SCOPED_TRACE(first_exists);
        if (!first_exists)
            fs::remove(first);
        EXPECT_FALSE(replace_files({{first, "new 1\n"}, {second, "new 2\n"}}));
        EXPECT_EQ(fs::exists(first), first_exists);
        if (first_exists) {
            EXPECT_EQ(read_text(first), "1\n");
        }
        for (std::string const& path : {first, second})
            for (const char* left : {".part", ".kept"})
                EXPECT_FALSE(fs::exists(path + left)) << path + left;
        std::vector<FileFailure> failures = take_file_failures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(file_failure_text(failures[0]), "cannot write " + second + ": Is a directory");
    }
}

// When a rename of files replaced together fails, the files replaced before
// it get their old file back; one whose old file cannot be put back (here a
// thread keeps removing its kept name, and the part file of the file after
// it) is reported by name, so that a new text never passes for the old one
// unsaid. Tried again until a put-back failed; in every failed try the file
// holds its old text or the failure says so.
TEST_F(OutputFileTest, OldFileThatCannotBePutBackIsReported)
{
    const std::string a = (dir / "a.txt").string();
    const std::string b = (dir / "b.txt").string();
    std::atomic<bool> done{false};
    // The part file of b goes before its rename, which then fails after a
    // is replaced; a's kept name goes before it is put back.
    std::thread remover([&] {
        const std::string kept = a + ".kept";
        const std::string part = b + ".part";
        while (!done) {
            unlink(part.c_str());
            unlink(kept.c_str());
        }
    });
    const std::string put_back_failure = "its old file cannot be put back and is kept as " + a
                                         + ".kept: ";
    int put_back_failures = 0;
    for (int attempt = 0; attempt < 5000 && put_back_failures == 0; ++attempt) {
        (void)dir.write_file("a.txt", "old a\n");
        if (replace_files({{a, "new a\n"}, {b, "new b\n"}}))
            continue;  // nothing was removed in time
        bool noted = false;
        for (FileFailure const& failure : take_file_failures())
            noted = noted || (failure.file == a && failure.reason.rfind(put_back_failure, 0) == 0);
        if (noted) {
            ++put_back_failures;
        } else if (read_text(a) != "old a\n") {
            ADD_FAILURE() << "try " << attempt << ": a.txt holds \"" << read_text(a)
                          << "\", and no failure says so";
            break;
        }
    }
    done = true;
    remover.join();
    EXPECT_GT(put_back_failures, 0) << "no put-back failed: the test proved nothing";
}

// Runs of other working folders may replace one file at the same time: each
// writes a part file of its own, so that one never writes into another's.
TEST_F(OutputFileTest, SharedFileIsReplacedThroughAPartFileOfItsOwn)
{
    const std::string path = (dir / "AllAlleleFreqs.txt").string();
    fs::create_directory(path + ".part");  // the part file of the plain replacement
    ASSERT_TRUE(replace_shared_file(path.c_str(), "one run's table\n"));
    EXPECT_EQ(read_text(path), "one run's table\n");
    EXPECT_TRUE(fs::is_empty(path + ".part"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "the file and the folder only";
}

// The inode of the file at `path`; 0 where it cannot be looked at.
ino_t inode_of(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Where the folder refuses the part file to the user (a folder the user may
// not write) and the file stands there for the user to write, a file
// replaced alone is written in place, the same file; a shared table and
// files replaced together never are (one written in place could not be put
// back with the others): each keeps its old file and fails, naming the part
// file that cannot be made.
TEST_F(OutputFileTest, OnlyAFileReplacedAloneIsWrittenInPlace)
{
    const fs::path folder = dir / "out";
    fs::create_directory(folder);
    const std::string a = (folder / "a.txt").string();
    const std::string b = (folder / "b.txt").string();
    const struct {
        const char* name;
        std::function<bool()> replace;
        bool in_place;
    } cases[] = {
        {"alone", [&] { return replace_file(a.c_str(), "new a\n"); }, true},
        {"shared", [&] { return replace_shared_file(a.c_str(), "new a\n"); }, false},
        {"together", [&] { return replace_files({{a, "new a\n"}, {b, "new b\n"}}); }, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        (void)dir.write_file("out/a.txt", "old a\n");
        (void)dir.write_file("out/b.txt", "old b\n");
        const ino_t inode = inode_of(a);
        RefusingFolder refusing(folder);
        if (!refusing.refuses())
            GTEST_SKIP() << "the temporary folder's file system cannot refuse new files";

        EXPECT_EQ(c.replace(), c.in_place);
        EXPECT_EQ(inode_of(a), inode);
        EXPECT_EQ(read_text(a), c.in_place ? "new a\n" : "old a\n");
        EXPECT_EQ(read_text(b), "old b\n");
        std::vector<FileFailure> failures = take_file_failures();
        if (c.in_place) {
            EXPECT_TRUE(failures.empty());
        } else {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].file, a);
            EXPECT_THAT(failures[0].reason, HasSubstr(" cannot be made: "));
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
        << "no part file";
}

// How many descriptors of this process are open on the file at `path`.
int descriptors_open_on(fs::path const& path)
{
    const fs::path file = fs::canonical(path);
    int open_on = 0;
    for (auto const& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == file)
            ++open_on;
    }
    return open_on;
}

// A file written in place stays locked until both its descriptors are
// closed, the one kept for a write-back too: none is left open after the
// write, so that the next write of the file in the same run takes the lock
// instead of waiting on its own. The descriptors are counted first, so that
// one left open fails the test rather than hanging it.
TEST_F(OutputFileTest, FileWrittenInPlaceKeepsNoDescriptorOpen)
{
    const fs::path folder = dir / "out";
    fs::create_directory(folder);
    const fs::path file = dir.write_file("out/a.txt", "old a\n");
    RefusingFolder refusing(folder);
    if (!refusing.refuses())
        GTEST_SKIP() << "the temporary folder's file system cannot refuse new files";

    ASSERT_TRUE(replace_file(file.c_str(), "first a\n"));
    ASSERT_EQ(descriptors_open_on(file), 0);
    EXPECT_TRUE(replace_file(file.c_str(), "second a\n"));
    EXPECT_EQ(read_text(file), "second a\n");
    EXPECT_FALSE(file_failures_noted());
}

}  // namespace

namespace {

volatile std::sig_atomic_t interrupted = 0;

void note_interrupt(int)
{
    interrupted = 1;
}

}  // namespace

// A Ctrl-C while files are replaced together waits until they are: it
// takes effect when the signals are released, not between two renames.
TEST(HeldSignalsTest, InterruptWaitsUntilTheSignalsAreReleased)
{
    struct sigaction action {}, before {};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &action, &before), 0);
    interrupted = 0;
    {
        HeldSignals held;
        raise(SIGINT);
        EXPECT_EQ(interrupted, 0);
    }
    EXPECT_EQ(interrupted, 1);
    sigaction(SIGINT, &before, nullptr);
}

namespace {

// The pair of files that a test replaces again and again, and whether an
// interrupt was ever handled while they held texts of two replacements.
std::string pair_paths[2];
volatile std::sig_atomic_t interrupts_handled = 0;
volatile std::sig_atomic_t pair_split = 0;

// The first byte of a file, read with calls that a signal handler may make.
char first_byte(const char* path)
{
    char c = 0;
    const int fd = open(path, O_RDONLY);
    if (fd >= 0) {
        if (read(fd, &c, 1) != 1)
            c = 0;
        close(fd);
    }
    return c;
}

void check_pair(int)
{
    const int saved = errno;
    if (first_byte(pair_paths[0].c_str()) != first_byte(pair_paths[1].c_str()))
        pair_split = 1;
    interrupts_handled = interrupts_handled + 1;
    errno = saved;
}

}  // namespace

// Interrupts that arrive all the time while a pair of files is replaced
// again and again are handled only while both files hold one replacement's
// text, never between the two renames.
TEST(HeldSignalsTest, InterruptNeverFallsBetweenTheRenamesOfAPair)
{
    TempDir dir;
    pair_paths[0] = (dir / "dro_run.drs").string();
    pair_paths[1] = (dir / "dro_run.txt").string();
    struct sigaction action {}, before {};
    action.sa_handler = check_pair;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &action, &before), 0);
    interrupts_handled = 0;
    pair_split = 0;

    const pthread_t replacing = pthread_self();
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
        while (!done) {
            pthread_kill(replacing, SIGINT);
            std::this_thread::sleep_for(std::chrono::microseconds(5));
        }
    });
    for (int round = 0; round < 3000 && !pair_split; ++round) {
        const std::string text(1, static_cast<char>('a' + round % 26));
        replace_files({{pair_paths[0], text}, {pair_paths[1], text}});
    }
    done = true;
    interrupter.join();
    sigaction(SIGINT, &before, nullptr);
    take_file_failures();

    ASSERT_EQ(pair_split, 0) << "an interrupt was handled between the renames";
    EXPECT_GT(interrupts_handled, 100) << "too few interrupts to tell";
}
