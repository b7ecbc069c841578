// A file replaced whole that the user keeps (a translation's output, the
// allele-frequency table of a folder) is never cut where its part file
// cannot be made: a full disk, a failing one, too many open files or a name
// too long keep the old file and fail the run with the system's reason. Only
// a folder that refuses the user writes a file in place, and then only a file
// replaced alone, whose room is reserved before it is cut and whose old text
// is written back where the write fails after the cut. Two runs that write
// one output in place take turns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/shared_folder_fixture.h"
#include "support/refusing_folder.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// The inode of the file at `path`; 0 where it cannot be looked at.
ino_t inode_of(fs::path const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A translation less its first line, which says when it was made, to the
// second.
std::string body(std::string const& text)
{
    return text.substr(text.find('\n') + 1);
}

// A Genepop file of `count` wolves of one pack, six loci.
std::string wolves(int count)
{
    std::string text = "Wolves of one pack\nL1, L2, L3, L4, L5, L6\nPop\n";
    for (int i = 0; i < count; ++i)
        text += "W" + std::to_string(i) + ", 0405 0711 0304 0102 0505 0203\n";
    return text;
}

// An output of 8 KiB that the user edited at its end.
std::string users_output()
{
    return std::string(8192 - 22, '#') + "\nthe user's own edit\n";
}

// A small file system (tmpfs) of its own at a folder while the object lives,
// which a test fills; mounted() is false where this process may not mount
// one.
class SmallDisk {
public:
    explicit SmallDisk(fs::path const& at) : at_(at)
    {
        fs::create_directories(at);
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k,nr_inodes=16") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(SmallDisk const&) = delete;
    SmallDisk& operator=(SmallDisk const&) = delete;

    bool mounted() const { return mounted_; }

    // Takes every free block; then every free inode but `inodes_left`.
    void fill(int inodes_left) const
    {
        const int filler = open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string block(4096, 'f');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        close(filler);
        int made = 0;
        for (;; ++made) {
            const int fd = open((at_ / ("inode_" + std::to_string(made))).c_str(),
                                O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                break;
            close(fd);
        }
        for (int i = 1; i <= inodes_left && i <= made; ++i)
            fs::remove(at_ / ("inode_" + std::to_string(made - i)));
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

// How a failure to write an output in place ends: the output is as it was.
const std::string left_as_it_was =
    "; it was to be written in place (its folder may not be written), and is left as it was";

// Calls of one kind on a file, numbered from 1, that fail with `error`.
struct FailingCalls {
    int from, to, error;
};

// The environment by which the calls of `kind` ("WRITE", "RESERVE", "DUP", "LOCK") on
// out.drp fail (tests/preload/failing_disk.cpp); none where `calls` has no
// error.
std::string failing(std::string const& kind, FailingCalls calls)
{
    if (calls.error == 0)
        return "";
    return "DROV_FAIL_" + kind + "_FILE=out.drp DROV_FAIL_" + kind + "S_FROM="
           + std::to_string(calls.from) + " DROV_FAIL_" + kind + "S_TO="
           + std::to_string(calls.to) + " DROV_FAIL_" + kind
           + "_ERROR=" + std::to_string(calls.error) + " ";
}

// A run started in the background by /bin/sh -c, its console written to
// the files `out` and `err`; waited for at the latest when the object goes.
class BackgroundRun {
public:
    BackgroundRun(std::string const& command, fs::path const& out, fs::path const& err)
    {
        const std::string shell_command =
            command + " > '" + out.string() + "' 2> '" + err.string() + "'";
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", shell_command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~BackgroundRun() { wait(); }
    BackgroundRun(BackgroundRun const&) = delete;
    BackgroundRun& operator=(BackgroundRun const&) = delete;

    // True once the run has ended.
    bool ended()
    {
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_)
            pid_ = -1;
        return pid_ < 0;
    }

    // Waits for the run to end: its exit status; -1 where it ended by a
    // signal or never started.
    int wait()
    {
        while (pid_ > 0 && waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;  // no exit status until the run has ended
};

// Tries `done` every 5 ms until it is true; false where it never is within
// a minute, a bound that only keeps a broken build from hanging the test.
bool eventually(std::function<bool()> const& done)
{
    for (int turn = 0; turn < 12000; ++turn) {
        if (done())
            return true;
        usleep(5000);
    }
    return false;
}

class InPlaceWritesE2E : public RunFilesE2E {
protected:
    std::string translated;  // the translation of wolves.gen, less its first line
    // An output beside the working folder, which runs of other working
    // folders may translate into as well, named from each as `shared_name`.
    const fs::path shared = root / "out" / "out.drp";
    const std::string shared_name = "../out/out.drp";
    const fs::path marker = root / "held";  // there while a run is held after its cut

    void SetUp() override
    {
        RunFilesE2E::SetUp();
        write("wolves.gen", wolves(150));
        add_translation({"Genepop", "Drovalen", "wolves.gen", "first.drp", "1"});
        ASSERT_EQ(run(""), 0) << err;
        translated = body(read_text(work / "first.drp"));
        ASSERT_GT(translated.size(), 8192u) << "more than the old output holds";
    }

    // Makes `folder` a second working folder beside `work`, whose run list
    // translates its `count` wolves into the shared output; the translation,
    // less its first line, as a run there first makes it into first.drp.
    std::string second_working_folder(fs::path const& folder, int count)
    {
        const fs::path own = work;
        work = folder;
        fs::create_directory(folder);
        write("wolves.gen", wolves(count));
        add_translation({"Genepop", "Drovalen", "wolves.gen", "first.drp", "1"});
        const int status = run("");
        const std::string text = body(read_text(work / "first.drp"));
        add_translation({"Genepop", "Drovalen", "wolves.gen", shared_name, "1"});
        work = own;
        return status == 0 ? text : "";
    }

    // Starts drovexec in the background in the working folder `folder`, as
    // run() would start it there; its console goes to root/<name>.out and
    // root/<name>.err.
    BackgroundRun start(fs::path const& folder, std::string const& name)
    {
        const fs::path own = work;
        work = folder;
        const std::string command = drovexec_command("");
        work = own;
        return BackgroundRun(command, root / (name + ".out"), root / (name + ".err"));
    }

    // The run list of the working folder translates wolves.gen into the
    // shared output, which holds the user's own text.
    void translate_into_shared()
    {
        add_translation({"Genepop", "Drovalen", "wolves.gen", shared_name, "1"});
        fs::create_directories(shared.parent_path());
        std::ofstream(shared, std::ios::binary) << users_output();
    }

    // Later runs find the part file of out.drp refused, as in a folder the
    // user may not write; where `held`, each is held right after its first
    // cut of out.drp until `marker` is removed (tests/preload/failing_disk.cpp).
    void refuse_part_file(bool held)
    {
        fail_making("out.drp.part", 1, EACCES);
        if (held)
            failing_call +=
                "DROV_HOLD_AT_CUT_FILE=out.drp DROV_HOLD_MARKER='" + marker.string() + "' ";
    }

    // The process id of the run held, once it has written it whole into the
    // marker; 0 until then.
    pid_t held_run() const
    {
        const std::string text = read_text(marker);
        return !text.empty() && text.back() == '\n' ? std::stoi(text) : 0;
    }
};

// The part file of a translation's output cannot be made: where the folder
// refuses it to the user, the output, the user's to write, is written in
// place; for any other reason the old output is kept and the run fails with
// the system's reason.
TEST_F(InPlaceWritesE2E, PartFileThatCannotBeMadeKeepsTheOldOutput)
{
    const struct {
        int error;
        bool in_place;
    } cases[] = {
        {ENOSPC, false}, {EIO, false},          {EMFILE, false}, {ENFILE, false},
        {EDQUOT, false}, {ENAMETOOLONG, false}, {EACCES, true},  {EPERM, true},
    };
    add_translation({"Genepop", "Drovalen", "wolves.gen", "out.drp", "1"});
    for (auto const& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        write("out.drp", users_output());
        const ino_t inode = inode_of(work / "out.drp");
        fail_making("out.drp.part", 1, c.error);

        const int status = run("");
        EXPECT_EQ(inode_of(work / "out.drp"), inode);
        EXPECT_FALSE(fs::exists(work / "out.drp.part"));
        if (c.in_place) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_EQ(body(read_text(work / "out.drp")), translated);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_THAT(err, HasSubstr("drovexec: cannot write out.drp: its part file "
                                       "out.drp.part cannot be made: "
                                       + std::string(std::strerror(c.error))));
            EXPECT_EQ(read_text(work / "out.drp"), users_output());
        }
    }
}

// A write in place that fails after the cut (a file system that reserves
// no room found full at the write, a failing disk, the room taken by
// another process between the cut and the write, a close that fails) writes
// the old output back, and the run fails naming why. Old text refused to the
// read is never cut; only old text that cannot be written back either is
// lost.
TEST_F(InPlaceWritesE2E, WriteThatFailsAfterTheCutGivesTheOldOutputBack)
{
    const struct {
        const char* name;
        FailingCalls reserves, writes, closes, dups;  // of out.drp
        bool read_refused;              // its first read, with fail_making's EACCES
        std::string failure;            // after "cannot write out.drp: "
        bool kept;                      // else cut to nothing
    } cases[] = {
        {"no room reserved, full disk", {1, 99, EOPNOTSUPP}, {1, 1, ENOSPC}, {}, {}, false,
         "No space left on device" + left_as_it_was, true},
        {"failing disk", {}, {1, 1, EIO}, {}, {}, false, "Input/output error" + left_as_it_was, true},
        {"room taken after the cut", {2, 2, ENOSPC}, {}, {}, {}, false,
         "No space left on device" + left_as_it_was, true},
        {"old text refused to the read", {}, {}, {}, {}, true, "Permission denied" + left_as_it_was,
         true},
        {"old text not written back", {}, {1, 2, EIO}, {}, {}, false,
         "Input/output error; it was written in place (its folder may not be written), and is "
         "left cut: its old text is lost",
         false},
        {"close that fails after the write", {}, {}, {4, 4, EIO}, {}, false,
         "Input/output error" + left_as_it_was, true},
        {"no descriptor kept for the write-back", {}, {}, {}, {1, 1, EMFILE}, false,
         "Too many open files" + left_as_it_was, true},
    };
    add_translation({"Genepop", "Drovalen", "wolves.gen", "out.drp", "1"});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write("out.drp", users_output());
        const ino_t inode = inode_of(work / "out.drp");
        fail_making("out.drp.part", 1, EACCES);
        failing_call += failing("RESERVE", c.reserves) + failing("WRITE", c.writes)
                        + failing("CLOSE", c.closes) + failing("DUP", c.dups);
        if (c.read_refused)
            failing_call += "DROV_FAIL_READ_FILE=out.drp DROV_FAIL_READ_AT=1 ";

        EXPECT_EQ(run(""), 1);
        EXPECT_THAT(err, HasSubstr("drovexec: cannot write out.drp: " + c.failure));
        EXPECT_EQ(read_text(work / "out.drp"), c.kept ? users_output() : "");
        EXPECT_EQ(inode_of(work / "out.drp"), inode);
        EXPECT_FALSE(fs::exists(work / "out.drp.part"));
    }
}

// An output written in place is locked first. A file system that keeps no
// locks writes it unlocked, as it can be no better; a lock that another run
// holds is waited for, saying so; a lock refused for any other cause leaves
// the output as it was, and the run fails naming why.
TEST_F(InPlaceWritesE2E, OutputWrittenInPlaceIsLockedFirst)
{
    const std::string waiting =
        "drovexec: another run is writing out.drp in place: waiting for it to end\n";
    const struct {
        const char* name;
        FailingCalls locks;  // of out.drp
        bool waits;
        bool written;  // else left as it was
    } cases[] = {
        {"file system keeping no locks", {1, 99, ENOLCK}, false, true},
        {"file system refusing locks", {1, 99, EOPNOTSUPP}, false, true},
        {"lock held by another run a moment", {1, 1, EWOULDBLOCK}, true, true},
        {"lock refused otherwise", {1, 99, EINVAL}, false, false},
    };
    add_translation({"Genepop", "Drovalen", "wolves.gen", "out.drp", "1"});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write("out.drp", users_output());
        fail_making("out.drp.part", 1, EACCES);
        failing_call += failing("LOCK", c.locks);

        const int status = run("");
        EXPECT_EQ(err.find(waiting) != std::string::npos, c.waits) << err;
        if (c.written) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_EQ(body(read_text(work / "out.drp")), translated);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_THAT(err, HasSubstr("drovexec: cannot write out.drp: Invalid argument"
                                       + left_as_it_was));
            EXPECT_EQ(read_text(work / "out.drp"), users_output());
        }
    }
}

// The old output goes back only through the file the run opened, never
// through its name: a file put at the name while the close fails (another's
// file, or a link to a file elsewhere) is left as it stands, and so is the
// file that link names.
TEST_F(InPlaceWritesE2E, OldOutputGoesBackOnlyIntoTheFileOpened)
{
    const fs::path elsewhere = work / "elsewhere" / "victim.txt";
    const struct {
        const char* name;
        bool link;  // else a file of its own
    } cases[] = {{"another's file put at the name", false},
                 {"a link to a file elsewhere put at the name", true}};
    add_translation({"Genepop", "Drovalen", "wolves.gen", "out.drp", "1"});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write("out.drp", users_output());
        write("elsewhere/victim.txt", "a file the run was never given\n");
        fs::remove(work / "put.drp");
        if (c.link)
            fs::create_symlink(elsewhere, work / "put.drp");
        else
            write("put.drp", "another's own text\n");
        fail_making("out.drp.part", 1, EACCES);
        failing_call += failing("CLOSE", {4, 4, EIO}) + "DROV_RENAME_AT_CLOSE='put.drp|out.drp' ";

        EXPECT_EQ(run(""), 1);
        EXPECT_THAT(err,
                    HasSubstr("drovexec: cannot write out.drp: Input/output error" + left_as_it_was));
        EXPECT_EQ(fs::is_symlink(work / "out.drp"), c.link);
        EXPECT_EQ(read_text(elsewhere), "a file the run was never given\n");
        if (!c.link) {
            EXPECT_EQ(read_text(work / "out.drp"), "another's own text\n");
        }
    }
}

// An output that the user may write but not read, in a folder that refuses
// its part file, is neither cut nor written, and the failure says why it
// was not written in place.
TEST_F(InPlaceWritesE2E, OutputThatCannotBeOpenedInPlaceSaysWhy)
{
    add_translation({"Genepop", "Drovalen", "wolves.gen", "out/out.drp", "1"});
    write("out/out.drp", users_output());
    int status = 0;
    {
        RefusingFile file(work / "out" / "out.drp");
        RefusingFolder folder(work / "out");
        if (!file.refuses() || !folder.refuses())
            GTEST_SKIP() << "the temporary folder's file system cannot refuse new files";
        status = run("");
    }
    const std::string why = std::strerror(RefusingFile::error());
    EXPECT_EQ(status, 1);
    EXPECT_THAT(err, HasSubstr("drovexec: cannot write out/out.drp: its part file "
                               "out/out.drp.part cannot be made: " + why
                               + "; nor can it be written in place: " + why + "\n"));
    EXPECT_EQ(read_text(work / "out" / "out.drp"), users_output());
}

// Two runs of two working folders that translate into one output written
// in place take turns: the second waits, saying so, until the first has
// written its text and closed the file, and then writes its own whole. The
// first is held right after its cut, where without the turns the second
// would write its whole, longer text, and the first's then over its start.
TEST_F(InPlaceWritesE2E, TwoRunsWritingOneOutputInPlaceTakeTurns)
{
    const fs::path other = root / "other";
    const std::string second_text = second_working_folder(other, 300);
    ASSERT_GT(second_text.size(), translated.size()) << "the second run writes more";
    translate_into_shared();

    refuse_part_file(true);
    BackgroundRun first = start(work, "first");
    ASSERT_TRUE(eventually([&] { return held_run() > 0; })) << read_text(root / "first.err");
    refuse_part_file(false);
    BackgroundRun second = start(other, "second");
    const std::string waiting =
        "drovexec: another run is writing " + shared_name + " in place: waiting for it to end\n";
    auto said = [&] { return read_text(root / "second.err").find(waiting) != std::string::npos; };
    eventually([&] { return said() || second.ended(); });
    const bool second_waited = said();
    fs::remove(marker);  // the first run goes on

    EXPECT_TRUE(second_waited) << read_text(root / "second.err");
    EXPECT_EQ(first.wait(), 0) << read_text(root / "first.err");
    EXPECT_EQ(second.wait(), 0) << read_text(root / "second.err");
    EXPECT_EQ(body(read_text(shared)), second_text);
}

// SIGTERM while an output is written in place, after its cut, waits until
// the text is whole: the run may end by it only then.
TEST_F(InPlaceWritesE2E, SignalAfterTheCutWaitsUntilTheOutputIsWhole)
{
    translate_into_shared();
    refuse_part_file(true);
    BackgroundRun held = start(work, "held");
    pid_t pid = 0;
    ASSERT_TRUE(eventually([&] { return (pid = held_run()) > 0; })) << read_text(root / "held.err");

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    fs::remove(marker);  // the run goes on
    held.wait();
    EXPECT_EQ(body(read_text(shared)), translated);
}

// A name of 251 bytes or more leaves no room for its part file's: the old
// output is kept and the system's reason given.
TEST_F(InPlaceWritesE2E, NameWithNoRoomForItsPartFileKeepsTheOldOutput)
{
    const std::string name = std::string(251 - 4, 'w') + ".drp";
    add_translation({"Genepop", "Drovalen", "wolves.gen", name, "1"});
    write(name, users_output());

    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(err, HasSubstr(".drp.part cannot be made: File name too long"));
    EXPECT_EQ(read_text(work / name), users_output());
}

// AllAlleleFreqs.txt, which every project of a folder adds to, is never
// written in place, not even where its folder refuses the part file: the
// earlier tables stay, the same file, and the run fails.
TEST_F(InPlaceWritesE2E, SharedTableIsNeverWrittenInPlace)
{
    project_writing_allele_frequencies();
    write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\ndata/a.drp\n1\n0\nend\n");
    const fs::path table = work / "data" / "AllAlleleFreqs.txt";
    const ino_t inode = inode_of(table);
    for (int error : {EIO, EMFILE, EACCES}) {
        SCOPED_TRACE(std::strerror(error));
        fail_making("data/AllAlleleFreqs.txt.%p.part", 1, error);

        EXPECT_EQ(run(""), 1);
        EXPECT_THAT(err, HasSubstr("cannot write data/AllAlleleFreqs.txt: its part file "
                                   "data/AllAlleleFreqs.txt."));
        EXPECT_THAT(err, HasSubstr(".part cannot be made: " + std::string(std::strerror(error))));
        EXPECT_EQ(read_text(table), "earlier table\n");
        EXPECT_EQ(inode_of(table), inode);
    }
}

// A translation into a full disk: with no inode left its part file cannot be
// made, with no block left it cannot be written; either way the old output
// is kept. Where its folder refuses the part file, a full disk refuses the
// room of the write in place before the output is cut; on a file system that
// reserves no room, the write finds the disk full after the cut, once it has
// filled the room the cut freed, and the old output is written back there;
// with room, the output is written in place.
TEST_F(InPlaceWritesE2E, FullDiskKeepsTheOldOutput)
{
    const struct {
        const char* name;
        bool folder_refuses;
        int inodes_left;  // -1: a disk with room
        bool reserves;    // else every reservation of room is refused (EOPNOTSUPP)
        std::string failure;
    } cases[] = {
        {"no inode", false, 0, true,
         "cannot write disk/out/out.drp: its part file disk/out/out.drp.part cannot be made: "
         "No space left on device"},
        {"no block", false, 1, true, "cannot write disk/out/out.drp: No space left on device"},
        {"in place, no block", true, 1, true,
         "cannot write disk/out/out.drp: No space left on device" + left_as_it_was},
        {"in place, no block, no room reserved", true, 1, false,
         "cannot write disk/out/out.drp: No space left on device" + left_as_it_was},
        {"in place with room", true, -1, true, ""},
    };
    add_translation({"Genepop", "Drovalen", "wolves.gen", "disk/out/out.drp", "1"});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(work / "disk");
        if (!disk.mounted())
            GTEST_SKIP() << "this process may not mount a file system";
        write("disk/out/out.drp", users_output());
        const ino_t inode = inode_of(work / "disk" / "out" / "out.drp");
        if (c.inodes_left >= 0)
            disk.fill(c.inodes_left);
        failing_call = c.reserves ? "" : failing("RESERVE", {1, 99, EOPNOTSUPP});
        bool refused = false;
        {
            std::unique_ptr<RefusingFolder> refusing;
            if (c.folder_refuses) {
                refusing = std::make_unique<RefusingFolder>(work / "disk" / "out");
                if (!refusing->refuses())
                    GTEST_SKIP() << "the small disk cannot refuse new files";
            }
            refused = run("") == 1;
        }
        EXPECT_EQ(inode_of(work / "disk" / "out" / "out.drp"), inode);
        EXPECT_FALSE(fs::exists(work / "disk" / "out" / "out.drp.part"));
        if (c.failure.empty()) {
            EXPECT_FALSE(refused) << err;
            EXPECT_EQ(body(read_text(work / "disk" / "out" / "out.drp")), translated);
        } else {
            EXPECT_TRUE(refused);
            EXPECT_THAT(err, HasSubstr(c.failure));
            EXPECT_EQ(read_text(work / "disk" / "out" / "out.drp"), users_output());
        }
    }
}

}  // namespace
