// Runs that cannot write a file, runs killed in a run list, and runs started
// together in one working folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/e2e_fixture.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const fs::path kSource = fs::path(DROV_TEST_DATA).parent_path().parent_path();

class WriteFailureE2E : public DrovexecTest {
protected:
    void SetUp() override
    {
        DrovexecTest::SetUp();
        fs::copy_file(kSource / "examples" / "example.drp", work / "example.drp");
        // The example's settings with the linkage test (16) on, so that the
        // run writes ld_dis.xl as well.
        std::string drs = read_text(kSource / "examples" / "example.drs");
        const std::string task = "TaskNumber=16847";
        ASSERT_NE(drs.find(task), std::string::npos);
        write("example.drs", drs.replace(drs.find(task), task.size(), "TaskNumber=16863"));
    }

    // A run list of example.drp and `second`, both with example.drs.
    void two_project_run_list(std::string const& second)
    {
        write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\nexample.drp\n0\n0\n" + second
                                 + "\n0\n0\nend\n");
    }
};

// A file the run writes that the system refuses (a link to /dev/full, whose
// writes fail with "No space left on device") fails the project: the console
// names the file and the reason, the exit status is 1, and the next project
// runs. Files of the project's result folder fail that project only.
TEST_F(WriteFailureE2E, FileThatCannotBeWrittenFailsItsProject)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const struct {
        const char* file;
        bool second_runs;  // the second project writes its own file of that name
    } cases[] = {
        {"example.res/example.htm", true},
        {"example.res/Drovalen_log.txt", true},
        {"example.res/example.js", true},
        {"example.res/ld_dis.xl", true},
        {"randseed.txt", false},
        {"gen_div.sum", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(work / "example.res");
        fs::remove_all(work / "second.res");
        fs::remove(work / c.file);
        fs::create_directories((work / c.file).parent_path());
        fs::create_symlink("/dev/full", work / c.file);
        fs::copy_file(work / "example.drp", work / "second.drp", fs::copy_options::overwrite_existing);
        write("glbstreams.txt", "flags\n_GENE_DIVERSITY_\n");
        two_project_run_list("second.drp");

        EXPECT_EQ(run(""), 1);
        EXPECT_THAT(err, HasSubstr(std::string("drovexec: cannot write ") + c.file
                                   + ": No space left on device (example.drp counts as not run)"));
        EXPECT_THAT(out, HasSubstr(std::string("example.drp: not run: cannot write ") + c.file
                                   + ": No space left on device"));
        std::string second_log = read_text(work / "second.res" / "Drovalen_log.txt");
        if (c.second_runs) {
            EXPECT_THAT(err, Not(HasSubstr("second.drp counts as not run")));
            EXPECT_THAT(second_log, HasSubstr("Successful run of second.drp"));
        } else {
            EXPECT_THAT(second_log, HasSubstr("Error during run of second.drp"));
        }
        if (std::string(c.file) != "example.res/Drovalen_log.txt") {
            EXPECT_THAT(read_text(work / "example.res" / "Drovalen_log.txt"),
                        HasSubstr(std::string("ERROR: cannot write ") + c.file));
        }
        fs::remove(work / c.file);
    }
}

// The summary-statistics table, written after the projects, fails the run
// list in the same way.
TEST_F(WriteFailureE2E, SummaryStatisticsTableThatCannotBeWrittenFailsTheRun)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    write("glbstreams.txt", "flags\n");
    write("sumstat_keys.txt", "POP_LEVEL GLOBAL_FSTAT PAIRWISE_FST\n");
    fs::create_symlink("/dev/full", work / "sumstat_out.txt");
    write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\nexample.drp\n0\n0\nend\n");

    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(err, HasSubstr("drovexec: cannot write sumstat_out.txt: No space left on device"));
    EXPECT_THAT(read_text(work / "example.res" / "Drovalen_log.txt"),
                HasSubstr("ERROR: cannot write sumstat_out.txt: No space left on device"));
}

// A settings copy that outgrows the file size limit (EFBIG, with SIGXFSZ
// ignored) is never left cut: the old "dro_run.drs" stays, the console says
// why, and nothing runs.
TEST_F(WriteFailureE2E, SettingsCopyThatCannotBeWrittenWholeLeavesTheOldOne)
{
    write("dro_run.drs", "old settings\n");
    write("limited.sh", "#!/bin/sh\ntrap '' XFSZ\nulimit -f 8\nexec '" + binary().string()
                            + "' \"$@\"\n");
    fs::permissions(work / "limited.sh", fs::perms::owner_all);
    program = work / "limited.sh";

    EXPECT_EQ(run("example.drp example.drs"), 1);
    EXPECT_THAT(err, HasSubstr("drovexec: cannot write dro_run.drs: File too large, aborting"));
    EXPECT_EQ(read_text(work / "dro_run.drs"), "old settings\n");
    EXPECT_FALSE(fs::exists(work / "dro_run.drs.part"));
    EXPECT_FALSE(fs::exists(work / "example.res"));
}

// The batch rows of a project are in their files when the project ends: a
// run killed in the second project of its run list keeps the first one's
// rows, whole. The second project is a named pipe, so that the run waits on
// it, after the first project, until it is killed.
TEST_F(WriteFailureE2E, KilledRunKeepsTheBatchRowsOfTheProjectsThatEnded)
{
    ASSERT_EQ(mkfifo((work / "second.drp").c_str(), 0644), 0);
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_ _TAJIMA_ _MOLECULAR_DIVERSITY_\n");
    two_project_run_list("second.drp");
    std::string command = "cd '" + work.string() + "' && DROVEXEC_SEED=" + seed + " '"
                          + program.string() + "' < /dev/null > /dev/null 2>&1 & echo $! > '"
                          + (root / "pid").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const pid_t pid = std::stoi(read_text(root / "pid"));

    // The run opens the pipe once the first project has ended; a bounded
    // number of tries keeps a run that never gets there from hanging the test.
    int pipe = -1;
    for (int tries = 0; pipe < 0 && tries < 6000; ++tries) {
        pipe = open((work / "second.drp").c_str(), O_WRONLY | O_NONBLOCK);
        if (pipe < 0)
            usleep(10000);
    }
    ASSERT_GE(pipe, 0) << "the run never opened its second project";
    close(pipe);
    kill(pid, SIGKILL);

    for (const char* file : {"gen_div.sum", "tajima.sum", "mold_div.sum"}) {
        std::string rows = read_text(work / file);
        EXPECT_THAT(rows, HasSubstr("\"example.res/example.drp\"\t\"Lower lake\"\t")) << file;
        EXPECT_EQ(rows.back(), '\n') << file;
    }
    EXPECT_THAT(read_text(work / "example.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of example.drp"));
}

// Two runs started together in one folder each run their own project with
// their own settings: the second waits for the first.
TEST_F(WriteFailureE2E, TwoRunsInOneFolderRunEachWithItsOwnSettings)
{
    fs::copy_file(kSource / "examples" / "microsat.drp", work / "b.drp");
    fs::copy_file(work / "example.drs", work / "b.drs");
    std::string settings = read_text(work / "b.drs");
    settings.replace(settings.find("\nXMLOutput=0"), 12, "\nXMLOutput=1");
    write("b.drs", settings);
    const std::string drovexec = "DROVEXEC_SEED=" + seed + " '" + program.string() + "' ";
    std::string command = "cd '" + work.string() + "' && (" + drovexec
                          + "example.drp example.drs > a.out 2>&1; echo $? > a.rc) & (cd '"
                          + work.string() + "' && " + drovexec
                          + "b.drp b.drs > b.out 2>&1; echo $? > b.rc) & wait";
    ASSERT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(read_text(work / "a.rc"), "0\n") << read_text(work / "a.out");
    EXPECT_EQ(read_text(work / "b.rc"), "0\n") << read_text(work / "b.out");
    EXPECT_TRUE(fs::exists(work / "example.res" / "example.htm"));
    EXPECT_FALSE(fs::exists(work / "example.res" / "example.xml"));
    EXPECT_TRUE(fs::exists(work / "b.res" / "b.xml"));
    EXPECT_FALSE(fs::exists(work / "b.res" / "b.htm"));
    EXPECT_THAT(read_text(work / "b.res" / "Drovalen_log.txt"), HasSubstr("Successful run of b.drp"));
}

}  // namespace
