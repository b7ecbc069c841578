// The files and locks that runs share: the locks of the working folder and
// of a result folder, the allele-frequency table beside the projects, and
// the working folder's path as the run list holds it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/e2e_fixture.h"
#include "app/shared_folder_fixture.h"
#include "core/file_helpers.h"
#include "core/replace_file.h"
#include "core/run_lock.h"
#include "support/non_regular_files.h"
#include "support/other_user.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// A lock file that cannot be opened at all (a folder in its place, a file
// that this user may not even read) is not passed over: the run, or the
// project whose result folder it locks, does not run, and the console names
// the file and the system's reason. The other project of the run list still
// runs, and the log of the refused project, which another run may be
// writing, is left as it was. A lock file that may only be read (another
// member's, made under umask 022) locks as well, and the run goes on. A
// link at a lock file is followed where the user made it, and refused,
// naming its maker, where another member did; a FIFO, which an open could
// wait on, is refused for what it is.
TEST_F(SharedFolderE2E, LockThatCannotBeOpenedIsRefused)
{
    // What stands in place of a lock file: a folder, the user's own link or
    // another member's (to a file the user may write), or a FIFO.
    const int folder = -1, link = -2, fifo = -3, theirs = -4;
    const char* const their_link = "is a link that another user (uid 4202) made, which is not "
                                   "followed";
    const struct {
        const char* lock;
        int mode;  // of a file; or what stands there
        const char* reason;  // empty: the run goes on
    } cases[] = {
        {"dro_run.lock", folder, "Is a directory"},
        {"dro_run.lock", 0, "Permission denied"},
        {"dro_run.lock", 0444, ""},
        {"dro_run.lock", link, ""},
        {"dro_run.lock", theirs, their_link},
        {"dro_run.lock", fifo, "is a FIFO, not a regular file"},
        {"example.res/dro_results.lock", folder, "Is a directory"},
        {"example.res/dro_results.lock", 0, "Permission denied"},
        {"example.res/dro_results.lock", 0444, ""},
        {"example.res/dro_results.lock", link, ""},
        {"example.res/dro_results.lock", theirs, their_link},
        {"example.res/dro_results.lock", fifo, "is a FIFO, not a regular file"},
    };
    limit_time(60);
    fs::copy_file(fs::path(DROV_TEST_DATA) / "run" / "standard1.drp", work / "small.drp");
    const std::string run_list = ".\nuse_spe_settings\nexample.drs\nexample.drp\n0\n0\n"
                                 "small.drp\n0\n0\nend\n";
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.lock) + " mode " + std::to_string(c.mode));
        if ((c.mode >= 0 || c.mode == theirs) && !switching && geteuid() == 0)
            continue;  // the superuser opens any file and follows any link
        if (c.mode == theirs && !switching)
            continue;  // only the superuser gives a link to another user
        fs::remove_all(work / "example.res");
        fs::remove_all(work / "small.res");
        fs::remove_all(work / "dro_run.lock");
        fs::remove(work / "drovalen.ini");  // written by a case that ran
        write("example.res/Drovalen_log.txt", "the log of a run still going on\n");
        write("dro_run.txt", run_list);
        write("own.txt", "a file of the user's\n");
        share();
        if (c.mode == folder) {
            fs::create_directory(work / c.lock);
        } else if (c.mode == link || c.mode == theirs) {
            fs::create_symlink(work / "own.txt", work / c.lock);
            const uid_t maker = c.mode == theirs ? kMemberB : switching ? kMemberA : geteuid();
            lchown((work / c.lock).c_str(), maker, getegid());
        } else if (c.mode == fifo) {
            ASSERT_TRUE(make_fifo(work / c.lock));
        } else {
            write(c.lock, "");
            chmod((work / c.lock).c_str(), static_cast<mode_t>(c.mode));
        }
        const int status = run_member(kMemberA, "");
        if (c.mode >= 0)
            chmod((work / c.lock).c_str(), 0644);  // so that the next case can remove it

        if (*c.reason == '\0') {
            EXPECT_EQ(status, 0) << err;
            EXPECT_THAT(out, HasSubstr("    example.drp: ran\n    small.drp: ran\n"));
            continue;
        }
        const std::string refusal = std::string("cannot open the lock file ") + c.lock + ": "
                                    + c.reason;
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(read_text(work / "example.res" / "Drovalen_log.txt")
                    == "the log of a run still going on\n")
            << "the log was written over";
        if (std::string(c.lock) == "dro_run.lock") {
            EXPECT_EQ(err, "drovexec: " + refusal + ", aborting drovexec\n");
            EXPECT_EQ(out, "");
            EXPECT_FALSE(fs::exists(work / "small.res"));
            EXPECT_FALSE(fs::exists(work / "drovalen.ini"));
        } else {
            EXPECT_THAT(err, HasSubstr("drovexec: " + refusal + ", project example.drp skipped\n"));
            EXPECT_THAT(out, HasSubstr("    example.drp: not run: " + refusal + "\n"
                                       "    small.drp: ran\n"));
        }
        EXPECT_EQ(read_text(work / "dro_run.txt"), run_list);
        EXPECT_EQ(read_text(work / "own.txt"), "a file of the user's\n");
    }
}

// In a folder that a lab group shares (setgid, group-writable, each member
// under umask 002), the lock files and the result folder that one member's
// run makes are the group's to write, and the next member's run goes on;
// so it does when the locks were made read-only for the group (umask 022).
TEST_F(SharedFolderE2E, FolderSharedByAGroupWorksForEveryMember)
{
    if (!switching)
        GTEST_SKIP() << "needs the superuser, to run as two members of a group";
    auto mode_of = [this](const char* name) {
        return fs::status(work / name).permissions() & fs::perms::all;
    };
    const fs::perms group_writable = fs::perms::owner_read | fs::perms::owner_write
                                     | fs::perms::group_read | fs::perms::group_write
                                     | fs::perms::others_read;
    share();
    ASSERT_EQ(run_member(kMemberA, "example.drp example.drs"), 0) << err;
    EXPECT_EQ(mode_of("dro_run.lock"), group_writable);
    EXPECT_EQ(mode_of("example.res/dro_results.lock"), group_writable);
    EXPECT_EQ(mode_of("example.res"), group_writable | fs::perms::owner_exec
                                          | fs::perms::group_exec | fs::perms::others_exec);

    EXPECT_EQ(run_as(kMemberB, 002, "example.drp example.drs"), 0) << err;
    EXPECT_THAT(out, HasSubstr("    example.drp: ran\n"));

    for (const char* lock : {"dro_run.lock", "example.res/dro_results.lock"})
        chmod((work / lock).c_str(), 0644);
    EXPECT_EQ(run_as(kMemberB, 002, "example.drp example.drs"), 0) << err;
    EXPECT_THAT(out, HasSubstr("    example.drp: ran\n"));
}

// A part file is always the run's own new file: whatever stands at its name
// is never written through. The run's own leftover (a link to a file
// elsewhere) is removed and the run goes on; another user's link in a
// folder that everyone may write (sticky, as /tmp) cannot be removed, and
// the run is refused. The link's target is never touched.
TEST_F(SharedFolderE2E, PartFileIsNeverWrittenThroughALink)
{
    write("victim.txt", "not the run's\n");
    fs::create_symlink(work / "victim.txt", work / "dro_run.txt.part");
    EXPECT_EQ(run("example.drp example.drs"), 0) << err;
    EXPECT_EQ(read_text(work / "victim.txt"), "not the run's\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(work / "dro_run.txt.part")));

    if (!switching)
        return;
    fs::remove_all(work / "example.res");
    fs::remove(work / "dro_run.txt");
    fs::remove(work / "dro_run.lock");
    chmod(work.c_str(), 01777);
    lchown((work / "victim.txt").c_str(), kMemberB, kLabGroup);
    const std::string link = "ln -s '" + (work / "victim.txt").string() + "' '"
                             + (work / "dro_run.txt.part").string() + "'";
    ASSERT_EQ(run_as_user(kMemberB, kLabGroup, 022, link, root / "ln.out", root / "ln.err"), 0);
    EXPECT_EQ(run_as(kMemberA, 022, "example.drp example.drs"), 1);
    EXPECT_EQ(err, "drovexec: cannot write dro_run.txt: its part file dro_run.txt.part cannot be "
                   "removed: Operation not permitted, aborting drovexec\n");
    EXPECT_EQ(read_text(work / "victim.txt"), "not the run's\n");
    EXPECT_FALSE(fs::exists(work / "dro_run.txt"));
}

// A result file or a result folder that is a link another member made (in
// a folder they do not own) is not followed: the project is not run, and
// the file the link names is left as it was. The user's own link is
// followed.
TEST_F(SharedFolderE2E, ResultsAreNeverWrittenThroughALinkOfAnotherMember)
{
    write("victim.txt", "not the run's\n");
    fs::create_directories(work / "example.res");
    fs::create_symlink(work / "victim.txt", work / "example.res" / "example.htm");
    if (lchown((work / "example.res" / "example.htm").c_str(), kMemberB, kLabGroup) != 0)
        GTEST_SKIP() << "needs the superuser, to give a link to another user";
    EXPECT_EQ(run("example.drp example.drs"), 1);
    EXPECT_THAT(out, HasSubstr("    example.drp: not run: cannot write example.res/example.htm: is "
                               "a link that another user (uid 4202) made, which is not followed"));
    EXPECT_EQ(read_text(work / "victim.txt"), "not the run's\n");

    fs::remove_all(work / "example.res");
    fs::create_directory(work / "elsewhere");
    fs::create_symlink(work / "elsewhere", work / "example.res");
    ASSERT_EQ(lchown((work / "example.res").c_str(), kMemberB, kLabGroup), 0);
    EXPECT_EQ(run("example.drp example.drs"), 1);
    EXPECT_THAT(out, HasSubstr("    example.drp: not run: cannot write into the result folder "
                               "example.res: it is a link that another user (uid 4202) made, "
                               "which is not followed"));
    EXPECT_TRUE(fs::is_empty(work / "elsewhere"));

    ASSERT_EQ(lchown((work / "example.res").c_str(), geteuid(), getegid()), 0);
    EXPECT_EQ(run("example.drp example.drs"), 0) << out;
    EXPECT_TRUE(fs::exists(work / "elsewhere" / "example.htm"));
}

// A file replaced whole keeps its group where the member whose run replaces
// it is in that group: in a lab's folder that is not setgid, one member's
// allele-frequency table of the lab group (0660) stays the lab's when
// another member's run, whose own group is another, replaces it. Where that
// member is not in the file's group, the file is still replaced, in the
// member's own group, which gets none of the old group's permissions (it
// may hold users the file was never shared with), and the console says so.
TEST_F(SharedFolderE2E, FileReplacedWholeKeepsItsGroup)
{
    if (!switching)
        GTEST_SKIP() << "needs the superuser, to run as two members of a group";
    const gid_t own_group = 4202, another_lab = 4203;
    project_writing_allele_frequencies();
    write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\ndata/a.drp\n0\n0\nend\n");
    share();
    ASSERT_EQ(chmod(work.c_str(), 0775), 0);  // the files made there take the maker's group
    ASSERT_EQ(chmod((work / "data").c_str(), 0775), 0);
    const fs::path table = work / "data" / "AllAlleleFreqs.txt";
    const std::string not_kept =
        "drovexec: WARNING: data/AllAlleleFreqs.txt is replaced, but cannot keep its group (gid "
        "4203), of which the user running is not a member: it is now of the group (gid 4202), "
        "with no permission for that group\n";
    for (gid_t group : {kLabGroup, another_lab}) {
        SCOPED_TRACE(group);
        write("data/AllAlleleFreqs.txt", "earlier table\n");
        ASSERT_EQ(chown(table.c_str(), kMemberA, group), 0);
        ASSERT_EQ(chmod(table.c_str(), 0660), 0);

        EXPECT_EQ(run_as(kMemberB, 002, "", {own_group, kLabGroup}), 0) << err;
        struct stat info {};
        ASSERT_EQ(stat(table.c_str(), &info), 0);
        EXPECT_NE(read_text(table), "earlier table\n");
        EXPECT_EQ(info.st_uid, kMemberB);
        EXPECT_EQ(info.st_mode & 0777, group == kLabGroup ? 0660u : 0600u);
        EXPECT_EQ(info.st_gid, group == kLabGroup ? kLabGroup : own_group);
        EXPECT_EQ(err, group == kLabGroup ? "" : not_kept);
    }
}

// Two projects of one folder, run at the same time from two working
// folders, each replace the allele-frequency table beside them whole: the
// table is always one run's, never a mix of both, and no part file stays.
// A second name of the old table keeps the old text, which a table written
// in place, where two runs mix their bytes, would not.
TEST_F(RunFilesE2E, AlleleFrequencyTableOfOneFolderIsOneRunsWhole)
{
    project_writing_allele_frequencies();
    fs::copy_file(kSourceTree / "examples" / "microsat.drp", work / "data" / "b.drp");
    fs::create_hard_link(work / "data" / "AllAlleleFreqs.txt", work / "data" / "earlier.txt");
    std::string whole[2];
    const char* projects[] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        fs::create_directories(work / projects[i]);
        const std::string command = "cd '" + (work / projects[i]).string() + "' && DROVEXEC_SEED="
                                    + seed + " '" + program.string() + "' ../data/" + projects[i]
                                    + ".drp ../example.drs > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << projects[i];
        whole[i] = read_text(work / "data" / "AllAlleleFreqs.txt");
        ASSERT_FALSE(whole[i].empty());
    }
    ASSERT_NE(whole[0], whole[1]);
    EXPECT_EQ(read_text(work / "data" / "earlier.txt"), "earlier table\n");

    const std::string both = "cd '" + work.string() + "' && (cd a && DROVEXEC_SEED=" + seed + " '"
                             + program.string() + "' ../data/a.drp ../example.drs) > /dev/null 2>&1"
                             + " & (cd '" + work.string() + "/b' && DROVEXEC_SEED=" + seed + " '"
                             + program.string() + "' ../data/b.drp ../example.drs) > /dev/null 2>&1"
                             + " & wait";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(std::system(both.c_str()), 0);
        const std::string table = read_text(work / "data" / "AllAlleleFreqs.txt");
        EXPECT_TRUE(table == whole[0] || table == whole[1]) << table.size() << " bytes";
    }
    for (auto const& entry : fs::directory_iterator(work / "data"))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

// A run killed while it wrote the allele-frequency table leaves its part
// file: under the table's lock no part file is another run's, so the next
// run removes it. Files of other names stay.
TEST_F(RunFilesE2E, PartFileOfTheTableThatAKilledRunLeftIsRemoved)
{
    project_writing_allele_frequencies();
    write("data/AllAlleleFreqs.txt.99999.part", "a table cut short\n");
    write("data/AllAlleleFreqs.txt.notes.part", "the user's own file\n");
    write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\ndata/a.drp\n1\n0\nend\n");

    EXPECT_EQ(run(""), 0) << err;
    EXPECT_FALSE(fs::exists(work / "data" / "AllAlleleFreqs.txt.99999.part"));
    EXPECT_EQ(read_text(work / "data" / "AllAlleleFreqs.txt.notes.part"), "the user's own file\n");
    EXPECT_THAT(read_text(work / "data" / "AllAlleleFreqs.txt"), StartsWith("earlier table\n"));
}

// With the append flag 1, a run reads the allele-frequency table beside the
// project, adds its tables and replaces it, under the table's own lock, so
// that no run appending at once replaces it without the other's tables.
// Here this test is the other run: it holds the lock, reads the table, waits
// (for the run to end, were it to take no lock) and replaces the table with
// one more table of its own; the run's table comes after it.
TEST_F(RunFilesE2E, RunsAppendingToOneAlleleFrequencyTableKeepEveryTable)
{
    project_writing_allele_frequencies();
    write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\ndata/a.drp\n1\n0\nend\n");

    auto held = std::make_unique<RunLock>((work / "data" / "AllAlleleFreqs.txt.lock").string(),
                                          nullptr);
    ASSERT_EQ(held->refusal(), "");
    const std::string earlier = read_text(work / "data" / "AllAlleleFreqs.txt");
    const std::string command = "cd '" + work.string() + "' && (DROVEXEC_SEED=" + seed + " '"
                                + program.string() + "' < /dev/null > out.txt 2>&1;"
                                + " echo $? > rc.part; mv rc.part rc) > /dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto wait_for_end = [this](int tenths) {
        for (int i = 0; i < tenths && !fs::exists(work / "rc"); ++i)
            usleep(100000);
    };
    wait_for_end(50);
    ASSERT_TRUE(replace_file((work / "data" / "AllAlleleFreqs.txt").c_str(),
                             earlier + "the other run's table\n"));
    held.reset();
    wait_for_end(1200);

    ASSERT_EQ(read_text(work / "rc"), "0\n") << read_text(work / "out.txt");
    const std::string table = read_text(work / "data" / "AllAlleleFreqs.txt");
    EXPECT_THAT(table, StartsWith("earlier table\nthe other run's table\n"));
    EXPECT_GT(table.size(), earlier.size() + 22) << "the run's table is missing";
}

// An allele-frequency table to append to that is no regular file is not
// read: a FIFO would block this run and every run appending after it, a
// device would be read without end. The project fails as for any file it
// cannot write, naming the table and what it is.
TEST_F(RunFilesE2E, AlleleFrequencyTableThatIsNoRegularFileIsNotAppendedTo)
{
    project_writing_allele_frequencies();
    write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\ndata/a.drp\n1\n0\nend\n");
    limit_time(60);
    for (NonRegularFile const& kind : NON_REGULAR_FILES) {
        SCOPED_TRACE(kind.kind);
        const fs::path table = work / "data" / "AllAlleleFreqs.txt";
        fs::remove_all(table);
        ASSERT_TRUE(kind.make(table));
        EXPECT_EQ(run(""), 1);
        // A folder is refused as a file written anew is.
        const std::string failure =
            std::string("cannot write data/AllAlleleFreqs.txt: ")
            + (kind.make == NON_REGULAR_FILES[0].make ? std::string("Is a directory")
                                                      : "is " + std::string(kind.kind));
        EXPECT_THAT(read_text(work / "data" / "a.res" / "Drovalen_log.txt"), HasSubstr(failure));
        EXPECT_THAT(out, HasSubstr("    data/a.drp: not run: " + failure));
    }
}

// An allele-frequency table to append to whose read fails is left as it is:
// replaced by what was read of it, its earlier tables would be lost. The
// project fails naming the table and why.
TEST_F(RunFilesE2E, AlleleFrequencyTableWhoseReadFailsIsLeftAsItIs)
{
    project_writing_allele_frequencies();
    write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\ndata/a.drp\n1\n0\nend\n");
    write("data/AllAlleleFreqs.txt", "earlier table\n");
    fail_read("AllAlleleFreqs.txt", 1);

    EXPECT_EQ(run(""), 1);
    const std::string failure = "data/AllAlleleFreqs.txt cannot be read: Input/output error";
    EXPECT_THAT(err, HasSubstr("drovexec: " + failure + " (data/a.drp counts as not run)"));
    EXPECT_THAT(out, HasSubstr("    data/a.drp: not run: " + failure));
    EXPECT_EQ(read_text(work / "data" / "AllAlleleFreqs.txt"), "earlier table\n");
}

// The user's own link at the allele-frequency table (to a table kept in a
// collection elsewhere) is followed: the table it names gets the run's
// tables, appended or in place of the earlier ones, and the link stays.
TEST_F(RunFilesE2E, AlleleFrequencyTableThatIsTheUsersLinkIsReplacedWhereItLeads)
{
    project_writing_allele_frequencies();
    fs::create_directory(work / "store");
    fs::remove(work / "data" / "AllAlleleFreqs.txt");
    fs::create_symlink("../store/table.txt", work / "data" / "AllAlleleFreqs.txt");
    for (int append : {1, 0}) {
        SCOPED_TRACE(append);
        write("store/table.txt", "earlier table\n");
        write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\ndata/a.drp\n"
                                 + std::to_string(append) + "\n0\nend\n");
        EXPECT_EQ(run(""), 0) << out;
        const std::string table = read_text(work / "store" / "table.txt");
        EXPECT_EQ(table.rfind("earlier table\n", 0) == 0, append == 1);
        EXPECT_THAT(table, HasSubstr("Locus_1\tA\t"));
        EXPECT_TRUE(fs::is_symlink(work / "data" / "AllAlleleFreqs.txt"));
        for (auto const& entry : fs::directory_iterator(work / "store"))
            EXPECT_EQ(entry.path().extension(), entry.path().filename() == "table.txt" ? ".txt"
                                                                                      : ".lock")
                << entry.path();
    }
}

// A project whose path is longer than PATH_MAX (4096 characters), which the
// system's own walk of a path refuses, runs and writes its results into
// its result folder, which is told in place: no move is named.
TEST_F(RunFilesE2E, ProjectPastPathMaxRuns)
{
    const std::string name(200, 'd');
    std::string path;
    int folder = open(work.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (path.size() <= 4200 && folder >= 0) {
        ASSERT_EQ(mkdirat(folder, name.c_str(), 0777), 0);
        const int below = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = below;
        path += name + "/";
    }
    ASSERT_GE(folder, 0);
    const std::string project = read_text(work / "example.drp");
    const int copy = openat(folder, "p.drp", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    close(folder);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(::write(copy, project.data(), project.size()),
              static_cast<ssize_t>(project.size()));
    close(copy);

    EXPECT_EQ(run(path + "p.drp example.drs"), 0) << out;
    EXPECT_THAT(out, HasSubstr(path + "p.drp: ran\n"));
}

// A backslash in a project's name is part of the name: "back\\slash.drp"
// writes into its own result folder "back\\slash.res/", never into that of
// "back/slash.drp", whose results stay as they were.
TEST_F(RunFilesE2E, BackslashInAProjectNameIsPartOfTheName)
{
    fs::create_directory(work / "back");
    fs::copy_file(work / "example.drp", work / "back" / "slash.drp");
    fs::copy_file(work / "example.drp", work / "back\\slash.drp");

    ASSERT_EQ(run("back/slash.drp example.drs"), 0) << err;
    const std::set<std::string> first_files = tree(work / "back" / "slash.res");
    const std::string first = read_text(work / "back" / "slash.res" / "slash.htm");
    ASSERT_EQ(run("'back\\slash.drp' example.drs"), 0) << err;

    // The results hold the time of the run to the millisecond.
    EXPECT_EQ(read_text(work / "back" / "slash.res" / "slash.htm"), first);
    EXPECT_EQ(tree(work / "back" / "slash.res"), first_files);
    EXPECT_THAT(read_text(work / "back\\slash.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of back\\slash.drp"));
    EXPECT_THAT(read_text(work / "back\\slash.res" / "back\\slash_main.htm"),
                HasSubstr("back%5Cslash.htm"));
}

// A run list written for a project holds the working folder as the system
// gives it: a backslash is part of a folder's name, and the run takes its
// settings from its own folder, not from a folder whose path differs by a
// slash in its place, whose files it leaves alone.
TEST_F(RunFilesE2E, WorkingFolderWithABackslashIsTakenAsItIs)
{
    const struct {
        const char* folder;
        const char* neighbour;  // the folder that a slash in place of the backslash names
    } cases[] = {
        {"ponds\\east", "ponds/east"},
        {"east\\", "east/"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path root_work = root / "work";
        fs::create_directories(root_work / c.neighbour);
        fs::create_directories(root_work / c.folder);
        std::ofstream(root_work / c.neighbour / "dro_run.drs") << "other settings\n";
        std::ofstream(root_work / c.neighbour / "dro_pro.txt") << "error\n";
        work = root_work / c.folder;
        fs::copy_file(root_work / "example.drp", work / "example.drp");

        EXPECT_EQ(run("example.drp ../example.drs"), 0) << err;
        EXPECT_THAT(read_text(work / "dro_run.txt"),
                    StartsWith(fs::canonical(work).string()
                               + (work.string().back() == '\\' ? "/\n" : "\n")));
        EXPECT_THAT(out, HasSubstr("    example.drp: ran\n"));
        EXPECT_EQ(read_text(root_work / c.neighbour / "dro_run.drs"), "other settings\n");
        EXPECT_EQ(read_text(root_work / c.neighbour / "dro_pro.txt"), "error\n");
        work = root_work;
    }
}

// A line break in the working folder's path or in the project's would split
// its line of the run list: the run is refused, with the path's line break
// shown as an escape, before any file is written.
TEST_F(RunFilesE2E, LineBreakInAPathOfTheRunListIsRefused)
{
    const struct {
        const char* folder;
        const char* project;
        const char* escaped;  // the path with the line break, as shown
    } cases[] = {
        {"lake\nshore", "example.drp", "/lake\\nshore"},
        {"plain", "lake\nshore.drp", "lake\\nshore.drp"},
        {"plain", "shore.drp\r", "shore.drp\\r"},
    };
    const fs::path root_work = work;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.escaped);
        work = root_work / c.folder;
        fs::create_directories(work);
        fs::copy_file(root_work / "example.drp", work / c.project);
        const std::set<std::string> before = tree(work);

        EXPECT_EQ(run("'" + std::string(c.project) + "' ../example.drs"), 1);
        const std::string shown =
            c.escaped[0] == '/'
                ? "The working folder '" + fs::canonical(root_work).string() + c.escaped + "'"
                : std::string("Project file '") + c.escaped + "'";
        EXPECT_THAT(out, StartsWith(shown + " holds a line break, which the run list dro_run.txt "
                                            "(one path a line) cannot hold, aborting drovexec\n"));
        EXPECT_EQ(tree(work), before);
        fs::remove_all(work);
    }
    work = root_work;
}

}  // namespace
