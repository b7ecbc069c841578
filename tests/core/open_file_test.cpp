// open_file over what stands at a name and what the file is opened for; the
// result folder held open while a project runs; and a name swapped with
// another user's link while it is opened again and again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/open_file.h"
#include "support/non_regular_files.h"
#include "support/other_user.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const std::string kOld = "old text\n";
const std::string kLinkOf4202 =
    "is a link that another user (uid 4202) made, which is not followed";

const FileUse kUses[] = {FileUse::read, FileUse::write, FileUse::append, FileUse::new_file,
                         FileUse::lock};
const char* const kUseNames[] = {"read", "write", "append", "new_file", "lock"};

// What the table makes at the name "at" of a fresh folder, beside "target",
// a regular file holding kOld.
bool regular_file(fs::path const& dir)
{
    fs::copy_file(dir / "target", dir / "at");
    return true;
}

bool nothing(fs::path const&)
{
    return true;
}

bool folder(fs::path const& dir)
{
    return make_folder(dir / "at");
}

bool fifo(fs::path const& dir)
{
    return make_fifo(dir / "at");
}

bool socket_file(fs::path const& dir)
{
    return make_socket(dir / "at");
}

bool own_link(fs::path const& dir)
{
    return symlink((dir / "target").c_str(), (dir / "at").c_str()) == 0;
}

// at -> middle (relative to the folder) -> target (by its whole path).
bool own_chain(fs::path const& dir)
{
    return symlink((dir / "target").c_str(), (dir / "middle").c_str()) == 0
           && symlink("middle", (dir / "at").c_str()) == 0;
}

bool own_link_to_zero(fs::path const& dir)
{
    return make_link_to_zero(dir / "at");
}

// A link to /proc/self/fd/N, N an open pipe (as /dev/stdin is, with a pipe
// on standard input): the text of that last link, "pipe:[4026]", is no path.
bool own_link_to_a_pipe(fs::path const& dir)
{
    static int ends[2] = {-1, -1};  // open while the tests run
    if (ends[0] < 0 && pipe(ends) != 0)
        return false;
    const std::string open_pipe = "/proc/self/fd/" + std::to_string(ends[0]);
    return symlink(open_pipe.c_str(), (dir / "at").c_str()) == 0;
}

bool own_dangling_link(fs::path const& dir)
{
    return symlink("nowhere", (dir / "at").c_str()) == 0;
}

// Only the superuser can give a link to another user.
bool link_of_another_user(fs::path const& dir)
{
    return own_link(dir) && lchown((dir / "at").c_str(), kMemberB, kLabGroup) == 0;
}

// The owner that a network file system or a user namespace shows for an
// owner it maps away: such a link may be anyone's, and is refused.
const uid_t kOverflowUid = 65534;
const std::string kLinkOfTheOverflowUser =
    "is a link shown as the overflow user (nobody, uid 65534): on this file system its maker "
    "cannot be told, so it is not followed";

bool link_of_the_overflow_user(fs::path const& dir)
{
    return own_link(dir) && lchown((dir / "at").c_str(), kOverflowUid, kOverflowUid) == 0;
}

// at -> middle, a link of uid 4202 -> target.
bool own_link_to_theirs(fs::path const& dir)
{
    return own_chain(dir) && lchown((dir / "middle").c_str(), kMemberB, kLabGroup) == 0;
}

// Where the path of the link that the table's folder holds stands for "DIR".
const std::string kLeadsToTheirs =
    "leads to DIR/middle, a link that another user (uid 4202) made, which is not followed";

// The refusal with "DIR" taken for the folder's path.
std::string in_folder(std::string refusal, fs::path const& dir)
{
    const std::size_t at = refusal.find("DIR");
    return at == std::string::npos ? refusal : refusal.replace(at, 3, dir.string());
}

// Each thing that may stand at a name, opened for each use: opened (""), or
// refused with these words. A file written anew is emptied only when the
// name leads to a regular file that the rule lets it open; the target of a
// link refused keeps its bytes.
TEST(OpenFileTest, WhatStandsAtTheNameIsOpenedOrRefusedForEachUse)
{
    const std::string folder_refusal = "is a folder, not a file";
    const std::string is_folder = "Is a directory";
    const std::string fifo_refusal = "is a FIFO, not a regular file";
    const std::string socket_refusal = "is a socket, not a regular file";
    const std::string device = "is a character device, not a regular file";
    const std::string exists = "File exists";
    const std::string missing = "No such file or directory";
    const struct {
        const char* stand;
        bool (*make)(fs::path const& dir);
        bool leads_to_target;  // the name leads to "target" (or is a copy of it)
        std::string refusals[5];  // read, write, append, new_file, lock
    } cases[] = {
        {"regular file", regular_file, true, {"", "", "", exists, ""}},
        {"missing", nothing, false, {missing, "", "", "", ""}},
        {"folder", folder, false, {folder_refusal, is_folder, is_folder, exists, is_folder}},
        {"FIFO", fifo, false,
         {fifo_refusal, fifo_refusal, fifo_refusal, exists, fifo_refusal}},
        {"socket", socket_file, false,
         {socket_refusal, socket_refusal, socket_refusal, exists, socket_refusal}},
        {"own link to a file", own_link, true, {"", "", "", exists, ""}},
        {"own chain of links", own_chain, true, {"", "", "", exists, ""}},
        {"own link to /dev/zero", own_link_to_zero, false, {device, device, device, exists, device}},
        {"own dangling link", own_dangling_link, false, {missing, "", "", exists, ""}},
        {"own link to an open pipe", own_link_to_a_pipe, false,
         {fifo_refusal, fifo_refusal, fifo_refusal, exists, fifo_refusal}},
        {"link of uid 4202", link_of_another_user, true,
         {kLinkOf4202, kLinkOf4202, kLinkOf4202, exists, kLinkOf4202}},
        {"link of uid 65534, the overflow user", link_of_the_overflow_user, true,
         {kLinkOfTheOverflowUser, kLinkOfTheOverflowUser, kLinkOfTheOverflowUser, exists,
          kLinkOfTheOverflowUser}},
        {"own link to a link of uid 4202", own_link_to_theirs, true,
         {kLeadsToTheirs, kLeadsToTheirs, kLeadsToTheirs, exists, kLeadsToTheirs}},
    };
    AlarmGuard guard(60);  // an open that waits on the FIFO ends the test program
    for (auto const& c : cases) {
        for (int u = 0; u < 5; ++u) {
            SCOPED_TRACE(std::string(c.stand) + ", " + kUseNames[u]);
            TempDir dir;
            const fs::path target = dir.write_file("target", kOld);
            if (!c.make(dir.path())) {
                ASSERT_THAT(c.stand, HasSubstr("link of uid")) << "cannot be made";
                continue;  // not the superuser
            }
            const fs::path behind = c.make == regular_file ? dir / "at" : target;
            std::string refusal = "not set";
            FileDescriptor file = open_file((dir / "at").string(), kUses[u], refusal);

            EXPECT_EQ(refusal, in_folder(c.refusals[u], fs::canonical(dir.path())));
            EXPECT_EQ(file.is_open(), c.refusals[u].empty());
            const bool emptied = kUses[u] == FileUse::write && file.is_open() && c.leads_to_target;
            EXPECT_EQ(read_text(behind), emptied ? "" : kOld);
            if (!file.is_open() || !c.leads_to_target || kUses[u] == FileUse::lock)
                continue;
            // The descriptor is the file that the name leads to.
            if (kUses[u] == FileUse::read) {
                char text[32] = {};
                EXPECT_EQ(read(file.get(), text, sizeof text - 1),
                          static_cast<ssize_t>(kOld.size()));
                EXPECT_EQ(text, kOld);
            } else {
                ASSERT_EQ(write(file.get(), "new\n", 4), 4);
                const bool appended = kUses[u] == FileUse::append;
                EXPECT_EQ(read_text(behind), appended ? kOld + "new\n" : "new\n");
            }
        }
    }
}

// A file opened by a path within the held result folder lands in the folder
// held, even after that folder was renamed away and a new folder, or a link
// to another, took its path (as a run of the project must never write into
// a folder put in place of its own while it runs); still_in_place() then
// says that the path names it no longer, and path_now() where it stands. Once the folder is let go, the path
// is the system's again.
TEST(HeldFolderTest, FilesGoIntoTheFolderHeldAfterItIsRenamedAway)
{
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link in its place" : "a new folder in its place");
        TempDir dir;
        fs::create_directory(dir / "p.res");
        fs::create_directory(dir / "elsewhere");
        const std::string path = (dir / "p.res").string() + "/";
        std::string refusal;
        {
            HeldFolder held(path);
            ASSERT_EQ(held.refusal(), "");
            EXPECT_TRUE(held.still_in_place());
            fs::rename(dir / "p.res", dir / "moved.res");
            if (link)
                fs::create_directory_symlink(dir / "elsewhere", dir / "p.res");
            else
                fs::create_directory(dir / "p.res");
            EXPECT_FALSE(held.still_in_place());
            EXPECT_EQ(held.path_now(), fs::canonical(dir / "moved.res").string());
            EXPECT_FALSE(held.removed());

            FileDescriptor file = open_file(path + "p.htm", FileUse::write, refusal);
            ASSERT_TRUE(file.is_open()) << refusal;
            ASSERT_EQ(write(file.get(), "results\n", 8), 8);
            ASSERT_EQ(make_folder(path + "sub"), 0);
            FileDescriptor below = open_file(path + "sub/x.obs", FileUse::write, refusal);
            ASSERT_TRUE(below.is_open()) << refusal;
        }
        EXPECT_EQ(read_text(dir / "moved.res" / "p.htm"), "results\n");
        EXPECT_TRUE(fs::exists(dir / "moved.res" / "sub" / "x.obs"));
        EXPECT_TRUE(fs::is_empty(dir / "p.res"));
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

        FileDescriptor after = open_file(path + "after.htm", FileUse::write, refusal);
        ASSERT_TRUE(after.is_open()) << refusal;
        EXPECT_TRUE(fs::exists(dir / (link ? "elsewhere" : "p.res") / "after.htm"));
        EXPECT_FALSE(fs::exists(dir / "moved.res" / "after.htm"));
    }

    // A folder removed while it is held is said to be so.
    TempDir dir;
    fs::create_directory(dir / "p.res");
    HeldFolder held((dir / "p.res").string());
    fs::remove(dir / "p.res");
    EXPECT_TRUE(held.removed());
    EXPECT_EQ(held.path_now(), "");
}

// Below the held result folder, a folder on the way that cannot be walked
// is named in the refusal ("its folder sub"): missing, a file, or another
// user's link, which is not followed.
TEST(HeldFolderTest, RefusalBelowTheFolderHeldNamesItsFolder)
{
    TempDir dir;
    fs::create_directory(dir / "p.res");
    fs::create_directory(dir / "elsewhere");
    (void)dir.write_file("p.res/file", kOld);
    const fs::path theirs = dir / "p.res" / "theirs";
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), theirs.c_str()), 0);
    if (lchown(theirs.c_str(), kMemberB, kLabGroup) != 0)
        GTEST_SKIP() << "needs the superuser, to give a link to another user";
    const std::string path = (dir / "p.res").string() + "/";
    HeldFolder held(path);
    ASSERT_EQ(held.refusal(), "");

    const struct {
        const char* name;
        std::string refusal;
    } cases[] = {
        {"none/p.htm", "its folder none: No such file or directory"},
        {"file/p.htm", "its folder file: Not a directory"},
        {"theirs/p.htm", "its folder theirs " + kLinkOf4202},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string refusal;
        EXPECT_FALSE(open_file(path + c.name, FileUse::write, refusal).is_open());
        EXPECT_EQ(refusal, c.refusal);
    }
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

// A result folder whose path is longer than PATH_MAX (4096 characters),
// which the system's own walk of a path refuses, is held, receives its
// files and is told in place until it is renamed away.
TEST(HeldFolderTest, FolderPastPathMaxIsToldInPlace)
{
    TempDir dir;
    const std::string name(200, 'd');
    std::string path = dir.path().string();
    FileDescriptor folder(open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    FileDescriptor parent;
    while (path.size() <= 4200) {
        ASSERT_EQ(mkdirat(folder.get(), name.c_str(), 0777), 0);
        parent = std::move(folder);
        folder = FileDescriptor(openat(parent.get(), name.c_str(), O_PATH | O_DIRECTORY));
        path += "/" + name;
    }
    HeldFolder held(path + "/");
    ASSERT_EQ(held.refusal(), "");
    EXPECT_TRUE(held.still_in_place());
    std::string refusal;
    EXPECT_TRUE(open_file(path + "/p.htm", FileUse::write, refusal).is_open()) << refusal;
    EXPECT_EQ(faccessat(folder.get(), "p.htm", F_OK, 0), 0);

    ASSERT_EQ(renameat(parent.get(), name.c_str(), parent.get(), "moved"), 0);
    EXPECT_FALSE(held.still_in_place());
}

// While a thread swaps a name between a plain file and a link to a victim
// file that another user made (made under a temporary name, given to uid
// 4202, renamed into place), the name is opened for writing thousands of
// times: whatever each open meets, the victim is never emptied or written.
TEST(OpenFileTest, NameSwappedWithAnotherUsersLinkNeverWritesThroughIt)
{
    TempDir dir;
    const fs::path victim = dir.write_file("victim.txt", kOld);
    const fs::path name = dir / "out.txt";
    const fs::path plain = dir / "plain.tmp";
    const fs::path link = dir / "link.tmp";
    if (symlink(victim.c_str(), link.c_str()) != 0
        || lchown(link.c_str(), kMemberB, kLabGroup) != 0)
        GTEST_SKIP() << "needs the superuser, to give a link to another user";
    fs::remove(link);

    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!done) {
            (void)dir.write_file("plain.tmp", "plain\n");
            std::rename(plain.c_str(), name.c_str());
            if (symlink(victim.c_str(), link.c_str()) == 0
                && lchown(link.c_str(), kMemberB, kLabGroup) == 0)
                std::rename(link.c_str(), name.c_str());
            ++swaps;
        }
    });
    while (swaps == 0)
        std::this_thread::yield();
    int opened = 0, refused = 0;
    std::string odd_refusal;
    for (int i = 0; i < 4000; ++i) {
        std::string refusal;
        FileDescriptor file = open_file(name.string(), FileUse::write, refusal);
        if (file.is_open())
            opened += write(file.get(), "x", 1) == 1;
        else if (++refused && refusal != kLinkOf4202)
            odd_refusal = refusal;
    }
    done = true;
    swapper.join();

    EXPECT_EQ(read_text(victim), kOld)
        << opened << " opened, " << refused << " refused, " << swaps << " swaps";
    // A name met as a link and then as a file is opened again, not refused
    // as a loop of links.
    EXPECT_EQ(odd_refusal, "");
}

// A link on the way to a file, at a folder of its path, is followed by the
// same rule as one at the file's own name: the user's own link is; another
// user's is refused naming it and its maker, and one shown as the overflow
// user's saying that its maker cannot be told.
TEST(OpenFileTest, LinkAtAFolderOfThePathIsFollowedByTheSameRule)
{
    TempDir dir;
    fs::create_directory(dir / "real");
    (void)dir.write_file("real/data.txt", kOld);
    ASSERT_EQ(symlink("real", (dir / "own").c_str()), 0);
    ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "theirs").c_str()), 0);
    ASSERT_EQ(symlink("real", (dir / "squashed").c_str()), 0);
    if (lchown((dir / "theirs").c_str(), kMemberB, kLabGroup) != 0
        || lchown((dir / "squashed").c_str(), kOverflowUid, kOverflowUid) != 0)
        GTEST_SKIP() << "needs the superuser, to give a link to another user";
    ASSERT_EQ(symlink("../theirs/", (dir / "real" / "back").c_str()), 0);
    const std::string through_theirs =
        "is reached through theirs, a link that another user (uid 4202) made, which is not "
        "followed";

    const struct {
        const char* path;
        std::string refusal;
    } cases[] = {
        {"own/data.txt", ""},
        {"own/./../own/data.txt", ""},
        {"squashed/data.txt",
         "is reached through squashed, a link shown as the overflow user (nobody, uid 65534): on "
         "this file system its maker cannot be told, so it is not followed"},
        {"theirs/data.txt", through_theirs},
        {"own/back/data.txt", through_theirs},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        std::string refusal = "not set";
        FileDescriptor file = open_file((dir / c.path).string(), FileUse::read, refusal);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(file.is_open(), c.refusal.empty());
        EXPECT_EQ(errno == EPERM, !c.refusal.empty());
    }
    std::string refusal;
    EXPECT_NE(make_folder((dir / "theirs" / "sub").string(), &refusal), 0);
    EXPECT_EQ(refusal, through_theirs);
    EXPECT_FALSE(fs::exists(dir / "real" / "sub"));
    EXPECT_NE(make_folder((dir / "own" / "data.txt").string(), &refusal), 0);
    EXPECT_EQ(refusal, "File exists");
}

// Where a file that replaces another is placed: at its own name, or where
// the user's own links lead; another user's link or what is no regular file
// refuses the replacement.
TEST(OpenFileTest, ReplacementIsPlacedWhereTheUsersOwnLinksLead)
{
    const struct {
        const char* stand;
        bool (*make)(fs::path const& dir);
        const char* placed;  // the name within the folder, or "" when refused
        std::string refusal;
    } cases[] = {
        {"regular file", regular_file, "at", ""},
        {"missing", nothing, "at", ""},
        {"own link to a file", own_link, "target", ""},
        {"own chain of links", own_chain, "target", ""},
        {"own dangling link", own_dangling_link, "nowhere", ""},
        {"own link to /dev/zero", own_link_to_zero, "", "is a character device, not a regular file"},
        {"folder", folder, "", "Is a directory"},
        {"FIFO", fifo, "", "is a FIFO, not a regular file"},
        {"own link to an open pipe", own_link_to_a_pipe, "", "is a FIFO, not a regular file"},
        {"link of uid 4202", link_of_another_user, "", kLinkOf4202},
        {"link of uid 65534, the overflow user", link_of_the_overflow_user, "",
         kLinkOfTheOverflowUser},
        {"own link to a link of uid 4202", own_link_to_theirs, "",
         "leads to DIR/middle, a link that another user (uid 4202) made, which is not followed"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stand);
        TempDir dir;
        (void)dir.write_file("target", kOld);
        if (!c.make(dir.path()))
            continue;  // another user's link: not the superuser
        std::string target = "not set", refusal = "not set";
        const bool placed = followed_path((dir / "at").string(), target, refusal);
        EXPECT_EQ(refusal, in_folder(c.refusal, fs::canonical(dir.path())));
        EXPECT_EQ(placed, c.refusal.empty());
        if (placed) {
            EXPECT_EQ(fs::path(target).lexically_normal().filename(), c.placed);
        }
    }
}

// A look at a name follows the user's own links to what they name; only
// nothing at the name (or at a folder on the way) is missing: a name that
// cannot be looked at for another reason says the system's error.
TEST(OpenFileTest, LookAtAFileTellsMissingFromWhatCannotBeLookedAt)
{
    const struct {
        const char* stand;
        std::string name;  // looked at, in the folder
        bool (*make)(fs::path const& dir);
        Refusal::Kind kind;
        int error;
        mode_t type;  // what the look finds, where it finds something
    } cases[] = {
        {"regular file", "at", regular_file, Refusal::none, 0, S_IFREG},
        {"FIFO, looked at, not opened", "at", fifo, Refusal::none, 0, S_IFIFO},
        {"own link to a file", "at", own_link, Refusal::none, 0, S_IFREG},
        {"missing", "at", nothing, Refusal::missing, ENOENT, 0},
        {"own dangling link", "at", own_dangling_link, Refusal::missing, ENOENT, 0},
        {"missing folder on the way", "gone/at", nothing, Refusal::missing, ENOENT, 0},
        {"file on the way", "target/at", nothing, Refusal::system, ENOTDIR, 0},
        {"name too long", std::string(300, 'n'), nothing, Refusal::system, ENAMETOOLONG, 0},
        {"link of uid 4202", "at", link_of_another_user, Refusal::foreign_link, EPERM, 0},
    };
    AlarmGuard guard(60);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stand);
        TempDir dir;
        const fs::path target = dir.write_file("target", kOld);
        if (!c.make(dir.path()))
            continue;  // another user's link: not the superuser
        struct stat info {};
        Refusal refusal;
        const int looked = look_at_file((dir / c.name).string(), info, refusal);
        EXPECT_EQ(looked, c.kind == Refusal::none ? 0 : -1);
        EXPECT_EQ(refusal.kind, c.kind);
        EXPECT_EQ(refusal.error, c.error);
        if (looked != 0) {
            EXPECT_EQ(errno, c.error);
            continue;
        }
        EXPECT_EQ(info.st_mode & S_IFMT, c.type);
        struct stat at {};
        ASSERT_EQ(stat((dir / "at").c_str(), &at), 0);
        EXPECT_EQ(info.st_ino, at.st_ino);  // what the link names, not the link
    }
}

}  // namespace

namespace {

// A chain of `links` links of the user's own, l1 -> l2 -> ... -> target,
// made in `dir`; "l1" names the first.
void chain_of_links(fs::path const& dir, int links)
{
    for (int i = 1; i <= links; ++i) {
        const std::string next = i == links ? "target" : "l" + std::to_string(i + 1);
        ASSERT_EQ(symlink(next.c_str(), (dir / ("l" + std::to_string(i))).c_str()), 0);
    }
}

}  // namespace

// The user's own links are followed one after another up to the system's
// limit of 40, also at a folder on the way; the 41st, or a loop, is refused
// as the system refuses it, and the walk ends.
TEST(OpenFileTest, LinksAreFollowedUpToFortyAndALoopEnds)
{
    const std::string too_many = "Too many levels of symbolic links";
    const struct {
        const char* chain;
        int links;     // a chain of this many links to "target"; 0: a loop of two
        const char* path;
        std::string refusal;
    } cases[] = {
        {"chain of 40", 40, "l1", ""},
        {"chain of 41", 41, "l1", too_many},
        {"chain of 40 to a folder, on the way", 40, "l1/data.txt", ""},
        {"chain of 41 to a folder, on the way", 41, "l1/data.txt", too_many},
        {"loop of two", 0, "l1", too_many},
        {"loop of two, on the way", 0, "l1/data.txt", too_many},
    };
    AlarmGuard guard(60);  // a walk that never ends fails the test
    for (auto const& c : cases) {
        SCOPED_TRACE(c.chain);
        TempDir dir;
        const bool to_folder = std::string(c.path).find('/') != std::string::npos;
        if (to_folder) {
            fs::create_directory(dir / "target");
            (void)dir.write_file("target/data.txt", kOld);
        } else {
            (void)dir.write_file("target", kOld);
        }
        if (c.links > 0) {
            chain_of_links(dir.path(), c.links);
        } else {
            ASSERT_EQ(symlink("l2", (dir / "l1").c_str()), 0);
            ASSERT_EQ(symlink("l1", (dir / "l2").c_str()), 0);
        }
        std::string refusal = "not set";
        FileDescriptor file = open_file((dir / c.path).string(), FileUse::read, refusal);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(file.is_open(), c.refusal.empty());
    }
}

// A path that ends with '/' names a folder, as the system reads it: a file
// there is refused for every use and every act on a name, never taken for
// the file, and none is made there.
TEST(OpenFileTest, FinalSlashNamesAFolderNeverAFile)
{
    const std::string not_a_folder = "Not a directory";
    const struct {
        const char* stand;
        bool (*make)(fs::path const& dir);
        std::string refusals[5];  // read, write, append, new_file, lock
    } cases[] = {
        {"regular file", regular_file,
         {not_a_folder, not_a_folder, not_a_folder, not_a_folder, not_a_folder}},
        {"own link to a file", own_link,
         {not_a_folder, not_a_folder, not_a_folder, "File exists", not_a_folder}},
        {"missing", nothing,
         {"No such file or directory", "Is a directory", "Is a directory", "Is a directory",
          "Is a directory"}},
        {"folder", folder,
         {"is a folder, not a file", "Is a directory", "Is a directory", "File exists",
          "Is a directory"}},
    };
    for (auto const& c : cases) {
        for (int u = 0; u < 5; ++u) {
            SCOPED_TRACE(std::string(c.stand) + ", " + kUseNames[u]);
            TempDir dir;
            const fs::path target = dir.write_file("target", kOld);
            ASSERT_TRUE(c.make(dir.path()));
            std::string refusal = "not set";
            FileDescriptor file = open_file((dir / "at").string() + "/", kUses[u], refusal);
            EXPECT_EQ(refusal, c.refusals[u]);
            EXPECT_FALSE(file.is_open());
            EXPECT_EQ(read_text(target), kOld);
            EXPECT_EQ(fs::exists(dir / "at"), c.make != nothing);
        }
    }
    TempDir dir;
    const fs::path file = dir.write_file("data.txt", kOld);
    struct stat info;
    EXPECT_NE(look_at(file.string() + "/", info), 0);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_NE(remove_file(file.string() + "/"), 0);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(make_folder((dir / "made").string() + "/"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "made"));
}
