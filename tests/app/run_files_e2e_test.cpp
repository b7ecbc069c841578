// The files and locks that runs share: the locks of the working folder and
// of a result folder, the allele-frequency table beside the projects, and
// the working folder's path as the run list holds it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

#include "app/e2e_fixture.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const fs::path kSource = fs::path(DROV_TEST_DATA).parent_path().parent_path();

class RunFilesE2E : public DrovexecTest {
protected:
    void SetUp() override
    {
        DrovexecTest::SetUp();
        fs::copy_file(kSource / "examples" / "example.drp", work / "example.drp");
        fs::copy_file(kSource / "examples" / "example.drs", work / "example.drs");
    }
};

// A lock file that cannot be opened (a folder in its place, a file of
// another user) is not passed over: the run, or the project whose result
// folder it locks, does not run, and the console names the file and the
// system's reason. The other project of the run list still runs, and the
// log of the refused project, which another run may be writing, is left
// as it was.
TEST_F(RunFilesE2E, LockThatCannotBeOpenedIsRefused)
{
    const struct {
        const char* lock;
        bool folder;  // else a file without write permission
        const char* reason;
    } cases[] = {
        {"dro_run.lock", true, "Is a directory"},
        {"dro_run.lock", false, "Permission denied"},
        {"example.res/dro_results.lock", true, "Is a directory"},
        {"example.res/dro_results.lock", false, "Permission denied"},
    };
    fs::copy_file(fs::path(DROV_TEST_DATA) / "run" / "standard1.drp", work / "small.drp");
    const std::string run_list = ".\nuse_spe_settings\nexample.drs\nexample.drp\n0\n0\n"
                                 "small.drp\n0\n0\nend\n";
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.lock) + (c.folder ? " folder" : " read-only"));
        if (!c.folder && geteuid() == 0)
            continue;  // the superuser opens any file
        fs::remove_all(work / "example.res");
        fs::remove_all(work / "small.res");
        fs::remove_all(work / "dro_run.lock");
        write("example.res/Drovalen_log.txt", "the log of a run still going on\n");
        write("dro_run.txt", run_list);
        if (c.folder) {
            fs::create_directory(work / c.lock);
        } else {
            write(c.lock, "");
            fs::permissions(work / c.lock, fs::perms::owner_read | fs::perms::group_read
                                               | fs::perms::others_read);
        }
        const std::string refusal = std::string("cannot open the lock file ") + c.lock + ": "
                                    + c.reason;

        EXPECT_EQ(run(""), 1);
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
    }
}

// Two projects of one folder, run at the same time from two working
// folders, each replace the allele-frequency table beside them whole: the
// table is always one run's, never a mix of both, and no part file stays.
// A second name of the old table keeps the old text, which a table written
// in place, where two runs mix their bytes, would not.
TEST_F(RunFilesE2E, AlleleFrequencyTableOfOneFolderIsOneRunsWhole)
{
    std::string drs = read_text(work / "example.drs");
    const std::string all_freqs = "ComputeAllAlleleFreqs=0";
    write("example.drs", drs.replace(drs.find(all_freqs), all_freqs.size(),
                                      "ComputeAllAlleleFreqs=1"));
    fs::create_directories(work / "data");
    fs::copy_file(work / "example.drp", work / "data" / "a.drp");
    fs::copy_file(kSource / "examples" / "microsat.drp", work / "data" / "b.drp");
    write("data/AllAlleleFreqs.txt", "earlier table\n");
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
