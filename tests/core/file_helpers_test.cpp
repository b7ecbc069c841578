// Tests of the file and system helpers: copying, deleting, creating folders
// and their failures, and the names of the result and log files.

#include "core/file_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include <cstdint>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/input_file.h"
#include "core/output_file.h"
#include "core/read_failed.h"
#include "support/non_regular_files.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;

namespace {

class FileHelpersTest : public ::testing::Test {
protected:
    TempDir dir;

    // A test may take the write permission away; the folder must stay removable.
    void TearDown() override
    {
        fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
    }

    std::string path(const char* name) const { return (dir / name).string(); }
    void write(const char* name, std::string const& content) const { dir.write_file(name, content); }
    std::string read(const char* name) const { return read_text(dir / name); }
};

TEST_F(FileHelpersTest, CopyAddsOneLineFeedAndKeepsEveryLineWhole)
{
    std::string long_line(300000, 'L');
    struct Case {
        std::string source;
        std::string copy;
    } cases[] = {
        {"a\nb\n", "a\nb\n\n"},
        {"a\nb", "a\nb\n\n"},
        {"", "\n"},
        {"x\r\ny\r\n", "x\r\ny\r\n\n"},
        {long_line + "\nafter\n", long_line + "\nafter\n\n"},
    };
    for (auto const& c : cases) {
        write("src.txt", c.source);
        EXPECT_EQ(MY_CopyFile(path("dest.txt").c_str(), path("src.txt").c_str()), 1);
        EXPECT_EQ(read("dest.txt"), c.copy) << c.source.substr(0, 20);
    }
}

// An input file starts after a UTF-8 byte-order mark, and only after a whole
// one: other text, a lone first byte of the mark, or a file shorter than the
// mark is read from its first byte.
TEST_F(FileHelpersTest, InputFileStartsAfterAByteOrderMark)
{
    struct Case {
        std::string content;
        std::string read;
    } cases[] = {
        {"\xef\xbb\xbf[Profile]\n", "[Profile]\n"},
        {"\xef\xbb\xbf", ""},
        {"\xef\xbb\xbf\xef\xbb\xbf" "A", "\xef\xbb\xbf" "A"},  // a second mark is text
        {"[Profile]\n", "[Profile]\n"},
        {"\xef\xbbX", "\xef\xbbX"},
        {"\xef", "\xef"},
        {"", ""},
    };
    for (auto const& c : cases) {
        write("text.txt", c.content);
        InputFile in(path("text.txt").c_str());
        std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(read, c.read) << c.content;
        EXPECT_FALSE(in.end().has_value());
    }
}

#ifndef NDEBUG
// A reader that forgets to end its file fails the debug builds at once,
// naming the file, whether the file is destroyed or opened again; an ended
// file, one never opened, and one left by an exception on its way out pass.
TEST_F(FileHelpersTest, InputFileLeftUnendedStopsTheDebugBuilds)
{
    write("a.txt", "a\n");
    const std::string a = path("a.txt");
    const char* const said = "the input file .*a.txt was left open, never ended by its reader";
    EXPECT_DEATH({ InputFile in(a.c_str()); }, said);
    EXPECT_DEATH(
        {
            InputFile in(a.c_str());
            in.open(a.c_str());
        },
        said);

    {
        InputFile in(a.c_str());
        EXPECT_FALSE(in.end().has_value());
    }
    {
        InputFile missing(path("none.txt").c_str());
        EXPECT_TRUE(missing.missing());
    }
    EXPECT_THROW(
        {
            InputFile in(a.c_str());
            throw std::runtime_error("the reader stops");
        },
        std::runtime_error);
}
#endif

// The readers look back and go back in a file: a character read is put back
// (unget), the position is taken (tellg) and gone back to (seekg), also
// where the file is read in several pieces (of 8 KiB, so 64 KiB is a piece's end).
TEST_F(FileHelpersTest, InputFilePutsBackAndGoesBackAcrossItsPieces)
{
    std::string content;
    for (int i = 0; content.size() < 200000; ++i)
        content += "line " + std::to_string(i) + "\n";
    write("long.txt", content);
    InputFile in(path("long.txt").c_str());
    for (std::size_t at : {std::size_t{0}, std::size_t{65535}, std::size_t{65536},
                           std::size_t{131073}, content.size() - 1}) {
        SCOPED_TRACE(at);
        in.clear();
        ASSERT_TRUE(in.seekg(static_cast<std::streamoff>(at)));
        EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(at));
        const int first = in.get();
        EXPECT_EQ(first, static_cast<unsigned char>(content[at]));
        EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(at + 1));
        ASSERT_TRUE(in.unget());
        EXPECT_EQ(in.get(), first);
    }
    // Read up to a piece's end, then one more character: the last ones put back.
    in.clear();
    in.seekg(0);
    std::string read(65537, '\0');
    ASSERT_TRUE(in.read(&read[0], 65537));
    EXPECT_EQ(read, content.substr(0, 65537));
    ASSERT_TRUE(in.unget());
    ASSERT_TRUE(in.unget());
    EXPECT_EQ(in.tellg(), std::streamoff{65535});
    EXPECT_EQ(in.get(), static_cast<unsigned char>(content[65535]));
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, content.substr(65536));
    EXPECT_FALSE(in.end().has_value());
}

// Reads through /proc/self/mem, at the address of `lines` lines of text
// that end where nothing is mapped: the reads of the text succeed, then a
// read fails with EIO, as on a failing disk.
class FailingFile {
public:
    explicit FailingFile(int lines)
    {
        const long page = sysconf(_SC_PAGESIZE);
        size_ = static_cast<std::size_t>(lines) * 4;
        const std::size_t mapped = (size_ + page - 1) / page * page;
        char* at = static_cast<char*>(
            mmap(nullptr, mapped + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (at == MAP_FAILED)
            return;
        munmap(at + mapped, page);  // the hole where the reads fail
        text_ = at + mapped - size_;
        for (int i = 0; i < lines; ++i)
            std::memcpy(text_ + 4 * i, "abc\n", 4);
        mapped_ = at;
        length_ = mapped;
    }
    ~FailingFile()
    {
        if (mapped_ != nullptr)
            munmap(mapped_, length_);
    }
    // Opens the file at the text.
    void open(InputFile& in) const
    {
        in.open("/proc/self/mem", true);
        in.seekg(static_cast<std::streamoff>(reinterpret_cast<std::uintptr_t>(text_)));
    }
    bool made() const { return mapped_ != nullptr; }
    // Maps the hole with more text: a read made there now would succeed.
    bool fill_hole()
    {
        const long page = sysconf(_SC_PAGESIZE);
        void* hole = mmap(mapped_ + length_, page, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (hole == MAP_FAILED)
            return false;
        std::memcpy(hole, "xyz\n", 4);
        length_ += page;
        return true;
    }

private:
    char* mapped_ = nullptr;
    std::size_t length_ = 0;
    std::size_t size_ = 0;
    char* text_ = nullptr;
};

// A read that fails is an error of the stream, never its end: the lines
// before it are read, then the stream is bad, the file reads nothing more
// (not even after the state is cleared), and the file carries its failure,
// under its path with the system's reason, for the reader to return; nothing
// is noted in the record of the failed writes.
TEST_F(FileHelpersTest, ReadThatFailsIsAnErrorNeverTheEndOfTheFile)
{
    for (int lines : {1, 3000}) {  // within the first piece read, and past it
        SCOPED_TRACE(lines);
        // Its buffer is made by a first open, before the hole: memory mapped
        // then could take the hole's place and make the reads succeed.
        InputFile in(path("missing").c_str());
        FailingFile failing(lines);
        ASSERT_TRUE(failing.made());
        failing.open(in);
        ASSERT_TRUE(in.is_open()) << in.refusal();
        int read = 0;
        std::string line;
        while (std::getline(in, line))
            ++read;
        EXPECT_EQ(read, lines);
        EXPECT_TRUE(in.bad());
        EXPECT_TRUE(in.read_failed());
        EXPECT_EQ(in.refusal(), "cannot be read: Input/output error");
        // Not even where the next read would now succeed: no read is made.
        ASSERT_TRUE(failing.fill_hole());
        in.clear();
        EXPECT_FALSE(std::getline(in, line)) << line;
        EXPECT_TRUE(in.bad());
        ASSERT_TRUE(in.failure().has_value());
        EXPECT_EQ(file_failure_text(*in.failure()),
                  "/proc/self/mem cannot be read: Input/output error");
        EXPECT_FALSE(file_failures_noted());
        // Ended, it gives that failure.
        const std::optional<FileFailure> ended = in.end();
        ASSERT_TRUE(ended.has_value());
        EXPECT_EQ(file_failure_text(*ended), "/proc/self/mem cannot be read: Input/output error");
        // A file opened anew, even one that cannot be, has no failure of the
        // one read before.
        in.open(path("missing").c_str());
        EXPECT_FALSE(in.read_failed());
        EXPECT_EQ(in.refusal(), kDoesNotExist);
        EXPECT_FALSE(in.failure().has_value());
    }
}

// While a ReadFailureReports lives, a read that fails is reported in the log
// where it fails, once however often the file is read after it; without
// one it is not said, only carried by the file.
TEST_F(FileHelpersTest, ReadThatFailsIsReportedWhileReportsAreOn)
{
    TempLog log(dir.path());
    for (bool reporting : {false, true}) {
        SCOPED_TRACE(reporting);
        FailingFile failing(1);
        ASSERT_TRUE(failing.made());
        std::optional<ReadFailureReports> reports;
        if (reporting)
            reports.emplace();
        InputFile in;
        failing.open(in);
        std::string line;
        while (std::getline(in, line)) {
        }
        in.clear();
        EXPECT_FALSE(std::getline(in, line));
        EXPECT_EQ(log.take(), reporting ? "   1 #[ERROR # 1] from function \"InputFile::read()\" : "
                                          "unable to read a file\n\tFile \"/proc/self/mem\" cannot "
                                          "be read: Input/output error, reading stopped\n"
                                        : "");
        EXPECT_TRUE(in.end().has_value());
        EXPECT_EQ(log.take(), "");  // ended, it is not said again
        EXPECT_FALSE(file_failures_noted());
    }
}

// An input whose size or times are no longer those of its open, looked at
// where a read meets its end or where it is closed after a read, changed
// while it was read: its stream is bad and it carries the failure in its
// own words, as a failed read is. The change time counts: a file rewritten
// with its modification time put back changed all the same. An input left as it is reads as before;
// so does one that changes only after its end was read, as what was read is
// one version of it.
TEST_F(FileHelpersTest, InputThatChangedWhileItWasReadFailsAsAReadDoes)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(10000 + i) + "\n";  // four pieces of 8 KiB
    const std::string name = path("input.txt");
    auto cut = [&] { fs::resize_file(name, 1000); };
    auto grow = [&] { std::ofstream(name, std::ios::app) << "line 99999\n"; };
    // Other bytes, the size kept; its times set on, as they would be a moment later.
    auto rewrite = [&] {
        std::fstream(name, std::ios::in | std::ios::out) << "LINE";
        fs::last_write_time(name, fs::last_write_time(name) + std::chrono::seconds(1));
    };
    // Other bytes, the size and the modification time kept, as a tool that
    // puts the time back would: only the change time tells. The time is put
    // back again until the change time has moved, as the file system's
    // clock may not have ticked since the file was written.
    auto rewrite_in_its_time = [&] {
        struct stat opened, now;
        ASSERT_EQ(stat(name.c_str(), &opened), 0);
        std::fstream(name, std::ios::in | std::ios::out) << "LINE";
        const timespec times[2] = {{0, UTIME_OMIT}, opened.st_mtim};
        do {
            ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
        } while (stat(name.c_str(), &now) == 0 && now.st_ctim.tv_sec == opened.st_ctim.tv_sec
               && now.st_ctim.tv_nsec == opened.st_ctim.tv_nsec);
        ASSERT_EQ(now.st_size, opened.st_size);
        ASSERT_EQ(now.st_mtim.tv_sec, opened.st_mtim.tv_sec);
        ASSERT_EQ(now.st_mtim.tv_nsec, opened.st_mtim.tv_nsec);
    };
    enum When { after_the_first_line, after_the_end };
    const struct {
        const char* what;
        std::function<void()> change;
        When when;
        bool to_the_end;  // read to the end, else closed after the first line
        bool refused;
    } cases[] = {
        {"left as it is", [] {}, after_the_first_line, true, false},
        {"cut", cut, after_the_first_line, true, true},
        {"grown", grow, after_the_first_line, true, true},
        {"rewritten, its size kept", rewrite, after_the_first_line, true, true},
        {"rewritten, its reader stopping before the end", rewrite, after_the_first_line, false,
         true},
        {"rewritten, its modification time put back", rewrite_in_its_time,
         after_the_first_line, true, true},
        {"rewritten in its time, its reader stopping before the end", rewrite_in_its_time,
         after_the_first_line, false, true},
        {"rewritten after its end was read", rewrite, after_the_end, true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        write("input.txt", text);
        InputFile in(name.c_str());
        std::string line, read;
        ASSERT_TRUE(std::getline(in, line));
        if (c.when == after_the_first_line)
            c.change();
        while (c.to_the_end && std::getline(in, line))
            read += line + "\n";
        if (c.when == after_the_end)
            c.change();
        if (c.to_the_end) {
            EXPECT_EQ(in.bad(), c.refused);
            EXPECT_EQ(in.read_failed(), c.refused);
            EXPECT_EQ(in.refusal(), c.refused ? kChangedWhileRead : "");
            if (!c.refused) {
                EXPECT_EQ(read, text.substr(11));
            }
        }
        const std::optional<FileFailure> failed = in.end();  // looked at once more
        ASSERT_EQ(failed.has_value(), c.refused);
        if (c.refused) {
            EXPECT_EQ(file_failure_text(*failed), name + " changed while it was read");
        }
    }
}

TEST_F(FileHelpersTest, CopyFailuresReturnZeroAndWriteNothing)
{
    EXPECT_EQ(MY_CopyFile(path("dest.txt").c_str(), path("missing.txt").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "dest.txt"));

    write("src.txt", "data\n");
    EXPECT_EQ(MY_CopyFile(path("no_folder/dest.txt").c_str(), path("src.txt").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "no_folder"));

    // A copy onto itself would empty the source first.
    EXPECT_EQ(MY_CopyFile(path("src.txt").c_str(), path("src.txt").c_str()), 0);
    EXPECT_EQ(read("src.txt"), "data\n");
}

TEST_F(FileHelpersTest, DeleteRemovesTheFileAndNeverEmptiesIt)
{
    write("gone.txt", "x");
    EXPECT_EQ(MY_DeleteFile(path("gone.txt").c_str()), 1);
    EXPECT_FALSE(fs::exists(dir / "gone.txt"));

    EXPECT_EQ(MY_DeleteFile(path("missing.txt").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "missing.txt"));
    EXPECT_EQ(MY_DeleteFile(path("no_folder/file.txt").c_str()), 0);

    fs::create_directory(dir / "locked");
    std::ofstream(dir / "locked" / "kept.txt") << "content";
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (access((dir / "locked").c_str(), W_OK) != 0) {  // not when run as root
        EXPECT_EQ(MY_DeleteFile(path("locked/kept.txt").c_str()), 0);
        std::ifstream in(dir / "locked" / "kept.txt");
        std::string content;
        in >> content;
        EXPECT_EQ(content, "content");
    }
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST_F(FileHelpersTest, CreateDirectoryReportsWhetherTheFolderExists)
{
    EXPECT_EQ(MY_CreateDirectory(path("new").c_str()), 1);
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    struct stat info;
    ASSERT_EQ(stat(path("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0700, 0700);

    std::ofstream(dir / "new" / "inside.txt") << "kept";
    EXPECT_EQ(MY_CreateDirectory(path("new").c_str()), 1);  // already there
    EXPECT_TRUE(fs::exists(dir / "new" / "inside.txt"));

    EXPECT_EQ(MY_CreateDirectory(path("missing/child").c_str()), 0);
    write("plain", "a file, not a folder");
    EXPECT_EQ(MY_CreateDirectory(path("plain").c_str()), 0);
}

// What a path names is refused for what it is, never read or waited on: a
// FIFO would block the open, a device would be read without end. The user's
// own links are followed.
TEST_F(FileHelpersTest, UnreadableFileReasonSaysWhatThePathIs)
{
    AlarmGuard guard(60);
    write("data.txt", "x\n");
    fs::create_symlink(dir / "data.txt", dir / "link.txt");
    EXPECT_EQ(unreadable_file_reason(path("data.txt").c_str()).words, "");
    EXPECT_EQ(unreadable_file_reason(path("link.txt").c_str()).words, "");
    EXPECT_TRUE(can_read(path("link.txt").c_str()));
    const FileRefusal missing = unreadable_file_reason(path("missing.txt").c_str());
    EXPECT_TRUE(missing.missing());
    EXPECT_EQ(missing.words, kDoesNotExist);
    const FileRefusal below_a_file = unreadable_file_reason(path("data.txt/x").c_str());
    EXPECT_FALSE(below_a_file.missing());
    EXPECT_EQ(below_a_file.words, "cannot be read: Not a directory");

    for (NonRegularFile const& odd : NON_REGULAR_FILES) {
        SCOPED_TRACE(odd.kind);
        fs::path made = dir / "odd";
        ASSERT_TRUE(odd.make(made));
        EXPECT_EQ(unreadable_file_reason(made.c_str()).words, std::string("is ") + odd.kind);
        EXPECT_FALSE(can_read(made.c_str()));
        fs::remove(made);
    }
    // A block device, where the machine shows one.
    std::error_code error;
    for (auto const& entry : fs::directory_iterator("/dev", error)) {
        if (entry.is_block_file(error)) {
            EXPECT_EQ(unreadable_file_reason(entry.path().c_str()).words,
                      "is a block device, not a regular file");
            break;
        }
    }
}

TEST(FileNames, ResultAndLogNamesOfAProject)
{
    struct Case {
        const char* project;
        const char* result;
        const char* log;
    } cases[] = {
        {"data/run1.drp", "data/run1.res/run1_main.htm", "data/run1.res/Drovalen_log.txt"},
        {"run1.drp", "run1.res/run1_main.htm", "run1.res/Drovalen_log.txt"},
        {"a/run1", "a/run1.res/run1_main.htm", "a/run1.res/Drovalen_log.txt"},
        {"back\\slash.drp", "back\\slash.res/back\\slash_main.htm",
         "back\\slash.res/Drovalen_log.txt"},
    };
    for (auto const& c : cases) {
        my_string project(c.project);
        EXPECT_STREQ(buildDrovalenResultFileName(project).str, c.result);
        EXPECT_STREQ(buildDrovalenLogFileName(project).str, c.log);
    }
}

} // namespace
