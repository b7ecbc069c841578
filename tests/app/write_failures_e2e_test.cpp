// Runs that cannot write a file, runs killed in a run list, and runs started
// together in one working folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/e2e_fixture.h"
#include "core/run_lock.h"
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

    // Runs drovexec as run() does, with files limited to `blocks` blocks of
    // 512 bytes (ulimit -f). The shell starts with SIGXFSZ at its default
    // action, which kills a process that writes past the limit, whatever
    // this test process does with the signal (an ignored signal would be
    // inherited): the program itself must keep the run alive.
    int run_with_file_size_limit(std::string const& arguments, int blocks)
    {
        std::string script = "cd '" + work.string() + "' && ulimit -f " + std::to_string(blocks)
                             + " && DROVEXEC_SEED='" + seed + "' exec '" + program.string() + "' "
                             + arguments + " < /dev/null > '" + (root / "out.txt").string()
                             + "' 2> '" + (root / "err.txt").string() + "'";
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        char shell[] = "/bin/sh";
        char option[] = "-c";
        char* argv[] = {shell, option, script.data(), nullptr};
        pid_t pid = -1;
        int spawned = posix_spawn(&pid, shell, nullptr, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0)
            return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        out = read_text(root / "out.txt");
        err = read_text(root / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// A file the run writes that is no regular file (the user's own link to
// /dev/full, a device) is refused and fails the project: the console names
// the file and what it is, the exit status is 1, and the next project runs.
// Files of the project's result folder fail that project only.
TEST_F(WriteFailureE2E, FileThatIsADeviceFailsItsProject)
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
        const std::string device = ": is a character device, not a regular file";
        EXPECT_THAT(err, HasSubstr(std::string("drovexec: cannot write ") + c.file + device
                                   + " (example.drp counts as not run)"));
        // Reported once for each project it fails, never again at the end.
        EXPECT_THAT(err, Not(HasSubstr(std::string(c.file) + device + "\n")));
        EXPECT_THAT(out, HasSubstr(std::string("example.drp: not run: cannot write ") + c.file
                                   + device));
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

// A file that cannot be opened for writing (a folder in its place) fails
// its project as a failed write does: the console and the log name the file
// and the system's reason, and the exit status is 1. A batch file fails every
// project whose rows it loses.
TEST_F(WriteFailureE2E, FileThatCannotBeOpenedFailsItsProject)
{
    const struct {
        const char* file;
        bool second_runs;  // the second project writes its own file of that name
    } cases[] = {
        {"example.res/example_main.htm", true},
        {"example.res/example.js", true},
        {"example.res/example_tree.htm", true},
        {"example.res/example.htm", true},
        {"AllAlleleFreqs.txt", true},
        {"randseed.txt", false},
        {"gen_div.sum", false},
    };
    std::string drs = read_text(work / "example.drs");
    const std::string all_freqs = "ComputeAllAlleleFreqs=0";
    ASSERT_NE(drs.find(all_freqs), std::string::npos);
    write("example.drs", drs.replace(drs.find(all_freqs), all_freqs.size(),
                                      "ComputeAllAlleleFreqs=1"));
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_\n");
    fs::create_directory(work / "sub");
    fs::copy_file(work / "example.drp", work / "sub" / "second.drp");
    two_project_run_list("sub/second.drp");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(work / "example.res");
        fs::remove_all(work / "sub" / "second.res");
        fs::remove_all(work / c.file);
        fs::create_directories(work / c.file);

        EXPECT_EQ(run(""), 1);
        const std::string failure = std::string("cannot write ") + c.file + ": Is a directory";
        EXPECT_THAT(err, HasSubstr("drovexec: " + failure + " (example.drp counts as not run)"));
        EXPECT_THAT(out, HasSubstr("    example.drp: not run: " + failure
                                   + " (see the log example.res/Drovalen_log.txt)\n"));
        EXPECT_THAT(read_text(work / "example.res" / "Drovalen_log.txt"),
                    HasSubstr("ERROR: " + failure + "\n"));
        EXPECT_THAT(out, HasSubstr(c.second_runs ? "    sub/second.drp: ran"
                                                 : "    sub/second.drp: not run: " + failure));
        fs::remove_all(work / c.file);
    }
}

// A batch file that is no file to write fails every project whose rows it
// loses, each closing line saying what it is.
TEST_F(WriteFailureE2E, BatchFileThatIsAFifoFailsEveryProjectNamingWhatItIs)
{
    limit_time(60);
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_\n");
    fs::copy_file(work / "example.drp", work / "second.drp");
    two_project_run_list("second.drp");
    ASSERT_EQ(mkfifo((work / "gen_div.sum").c_str(), 0644), 0);

    EXPECT_EQ(run(""), 1);
    const std::string failure = "cannot write gen_div.sum: is a FIFO, not a regular file";
    EXPECT_THAT(out, HasSubstr("    example.drp: not run: " + failure));
    EXPECT_THAT(out, HasSubstr("    second.drp: not run: " + failure));
}

// The closing line does not send the user to a log that could not be
// written (here a device, refused).
TEST_F(WriteFailureE2E, LogThatCannotBeWrittenIsSaidSo)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    fs::create_directory(work / "example.res");
    fs::create_symlink("/dev/full", work / "example.res" / "Drovalen_log.txt");
    fs::create_directory(work / "gen_div.sum");  // the first failure, before the log's
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_\n");
    write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\nexample.drp\n0\n0\nend\n");

    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(out, HasSubstr("    example.drp: not run: cannot write gen_div.sum: Is a directory "
                               "(the log example.res/Drovalen_log.txt could not be written)\n"));
    EXPECT_THAT(err, HasSubstr("drovexec: cannot write example.res/Drovalen_log.txt: is a "
                               "character device, not a regular file (example.drp counts as not "
                               "run)\n"));
}

// drovalen.ini is written with the run list and the settings copy: one that
// cannot be written leaves them as they were, and nothing runs.
TEST_F(WriteFailureE2E, ProgramFileThatCannotBeWrittenRunsNothing)
{
    fs::create_directory(work / "drovalen.ini");
    write("dro_run.drs", "old settings\n");
    write("dro_run.txt", "old run list\n");
    EXPECT_EQ(run("example.drp example.drs"), 1);
    EXPECT_EQ(err, "drovexec: cannot write drovalen.ini: Is a directory, aborting drovexec\n");
    EXPECT_FALSE(fs::exists(work / "example.res"));
    EXPECT_EQ(read_text(work / "dro_run.drs"), "old settings\n");
    EXPECT_EQ(read_text(work / "dro_run.txt"), "old run list\n");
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
    const std::string refusal =
        "cannot write sumstat_out.txt: is a character device, not a regular file";
    EXPECT_THAT(err, HasSubstr("drovexec: " + refusal));
    EXPECT_THAT(read_text(work / "example.res" / "Drovalen_log.txt"), HasSubstr("ERROR: " + refusal));
}

// A settings copy that outgrows the file size limit is never left cut: the
// old "dro_run.drs" stays, the console says why, and nothing runs.
TEST_F(WriteFailureE2E, SettingsCopyThatCannotBeWrittenWholeLeavesTheOldOne)
{
    write("dro_run.drs", "old settings\n");

    EXPECT_EQ(run_with_file_size_limit("example.drp example.drs", 8), 1);
    EXPECT_THAT(err, HasSubstr("drovexec: cannot write dro_run.drs: File too large, aborting"));
    EXPECT_EQ(read_text(work / "dro_run.drs"), "old settings\n");
    EXPECT_FALSE(fs::exists(work / "dro_run.drs.part"));
    EXPECT_FALSE(fs::exists(work / "example.res"));
}

// Results that outgrow the file size limit fail their project with the
// system's reason, and the next project of the run list runs.
TEST_F(WriteFailureE2E, ResultsPastTheFileSizeLimitFailTheirProjectOnly)
{
    fs::copy_file(fs::path(DROV_TEST_DATA) / "run" / "standard1.drp", work / "small.drp");
    two_project_run_list("small.drp");

    // 20 kB: the example's results (over 50 kB) pass it, the small project's do not.
    EXPECT_EQ(run_with_file_size_limit("", 40), 1);
    EXPECT_THAT(err, HasSubstr("drovexec: cannot write example.res/example.htm: File too large "
                               "(example.drp counts as not run)"));
    EXPECT_THAT(out, HasSubstr("    example.drp: not run: cannot write example.res/example.htm: "
                               "File too large (see the log example.res/Drovalen_log.txt)\n"
                               "    small.drp: ran\n"));
}

// The settings copy and the run list of a command line replace the old ones
// together or not at all: either that cannot be written leaves both as they
// were, and no part file.
TEST_F(WriteFailureE2E, RunListAndSettingsCopyAreReplacedTogether)
{
    const struct {
        const char* blocked;  // made a folder
        const char* failure;
    } cases[] = {
        {"dro_run.txt", "cannot write dro_run.txt: Is a directory"},
        {"dro_run.drs.part",
         "cannot write dro_run.drs: its part file dro_run.drs.part cannot be removed: "
         "Is a directory"},
        {"dro_run.txt.part",
         "cannot write dro_run.txt: its part file dro_run.txt.part cannot be removed: "
         "Is a directory"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.blocked);
        fs::remove_all(work / "dro_run.txt");
        write("dro_run.drs", "old settings\n");
        write("dro_run.txt", "old run list\n");
        fs::remove(work / c.blocked);
        fs::create_directory(work / c.blocked);

        EXPECT_EQ(run("example.drp example.drs"), 1);
        EXPECT_EQ(err, std::string("drovexec: ") + c.failure + ", aborting drovexec\n");
        EXPECT_EQ(read_text(work / "dro_run.drs"), "old settings\n");
        const std::string blocked = c.blocked;
        if (blocked != "dro_run.txt") {
            EXPECT_EQ(read_text(work / "dro_run.txt"), "old run list\n");
        }
        for (std::string part : {"dro_run.drs.part", "dro_run.txt.part"})
            EXPECT_EQ(fs::exists(work / part), blocked == part) << part;  // only the folder made
        EXPECT_FALSE(fs::exists(work / "example.res"));
        fs::remove_all(work / c.blocked);
    }
}

// An old file that cannot be kept while the pair is replaced could not be
// put back: the run is refused before either file is replaced, naming the
// kept file and the system's reason, and the old settings stay.
TEST_F(WriteFailureE2E, OldFileThatCannotBeKeptLeavesBothAsTheyWere)
{
    write("dro_run.txt", "OLD LIST\n");
    fs::create_directories(work / "dro_run.drs.kept" / "x");
    write("dro_run.drs", "OLD\n");

    EXPECT_EQ(run("example.drp example.drs"), 1);
    EXPECT_EQ(err, "drovexec: cannot write dro_run.drs: its old file cannot be kept as "
                   "dro_run.drs.kept: Is a directory, aborting drovexec\n");
    EXPECT_EQ(read_text(work / "dro_run.drs"), "OLD\n");
    EXPECT_EQ(read_text(work / "dro_run.txt"), "OLD LIST\n");
    EXPECT_TRUE(fs::is_directory(work / "dro_run.drs.kept" / "x"));
    for (const char* part : {"dro_run.drs.part", "dro_run.txt.part"})
        EXPECT_FALSE(fs::exists(work / part)) << part;
}

// An old file that cannot be given its kept name as a second name (a folder
// stands there) and then cannot be looked at (a failing disk) is never taken
// for no file, which would be replaced with nothing to put back: whichever
// of the first looks of dro_run.drs fails (those of the run's start, a few
// more than it makes), both old files stay.
TEST_F(WriteFailureE2E, OldFileThatCannotBeLookedAtIsNeverTakenForNone)
{
    write("dro_run.txt", "OLD LIST\n");
    fs::create_directories(work / "dro_run.drs.kept" / "x");
    write("dro_run.drs", "OLD\n");
    bool not_kept = false;
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        fail_look("dro_run.drs", n);
        EXPECT_EQ(run("example.drp example.drs"), 1);
        EXPECT_EQ(read_text(work / "dro_run.drs"), "OLD\n");
        EXPECT_EQ(read_text(work / "dro_run.txt"), "OLD LIST\n");
        not_kept = not_kept || err.find("its old file cannot be kept as dro_run.drs.kept: "
                                        "Input/output error") != std::string::npos;
    }
    EXPECT_TRUE(not_kept) << "no look failed where the old file is kept";
}

// When the second to the fourth renames fail while the run files are
// replaced together (as on a failing disk), every file left otherwise than
// as it was is named with where its old file is: the settings copy, already
// replaced, keeps its old file under its kept name; the run list, never
// replaced, is still in place, and no kept name is left unsaid.
TEST_F(WriteFailureE2E, OldFileLeftUnderItsKeptNameIsNamed)
{
    write("dro_run.drs", "OLD\n");
    write("dro_run.txt", "OLD LIST\n");
    write("drovalen.ini", "OLD INI\n");
    fail_renames(2, 4);

    EXPECT_EQ(run("example.drp example.drs"), 1);
    EXPECT_EQ(err, "drovexec: cannot write dro_run.txt: Input/output error, aborting drovexec\n"
                   "drovexec: cannot write dro_run.drs: its old file cannot be put back and is "
                   "kept as dro_run.drs.kept: Input/output error, aborting drovexec\n");
    EXPECT_EQ(read_text(work / "dro_run.drs.kept"), "OLD\n");
    EXPECT_EQ(read_text(work / "dro_run.txt"), "OLD LIST\n");
    EXPECT_EQ(read_text(work / "drovalen.ini"), "OLD INI\n");
    for (auto const& entry : fs::directory_iterator(work)) {
        if (entry.path().extension() == ".kept" || entry.path().extension() == ".part") {
            EXPECT_THAT(err, HasSubstr(entry.path().filename().string())) << entry.path();
        }
    }
}

// The batch rows of a project are in their files when the project ends: a
// run killed in the second project of its run list keeps the first one's
// rows, whole. This test holds the lock of the second project's result
// folder, so that the run waits there, after the first project, until it is
// killed.
TEST_F(WriteFailureE2E, KilledRunKeepsTheBatchRowsOfTheProjectsThatEnded)
{
    fs::copy_file(work / "example.drp", work / "second.drp");
    fs::create_directory(work / "second.res");
    auto held = std::make_unique<RunLock>((work / "second.res" / "dro_results.lock").string(),
                                          nullptr);
    ASSERT_EQ(held->refusal(), "");
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_ _TAJIMA_ _MOLECULAR_DIVERSITY_\n");
    two_project_run_list("second.drp");
    std::string command = "cd '" + work.string() + "' && DROVEXEC_SEED=" + seed + " '"
                          + program.string() + "' < /dev/null > /dev/null 2> '"
                          + (root / "err.txt").string() + "' & echo $! > '"
                          + (root / "pid").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const pid_t pid = std::stoi(read_text(root / "pid"));

    // The run says that it waits once the first project has ended; a bounded
    // number of tries keeps a run that never gets there from hanging the test.
    bool waiting = false;
    for (int tries = 0; !waiting && tries < 6000; ++tries) {
        waiting = read_text(root / "err.txt").find("waiting for it to end") != std::string::npos;
        if (!waiting)
            usleep(10000);
    }
    kill(pid, SIGKILL);
    held.reset();
    ASSERT_TRUE(waiting) << "the run never reached its second project";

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

// A project run from two working folders at once writes into one result
// folder, beside the project: the second run waits for the first, saying
// so, and writes nothing into the folder meanwhile. Here this test holds the
// result folder's lock, as a first run would.
TEST_F(WriteFailureE2E, SecondRunOfAProjectWaitsForItsResultFolder)
{
    fs::create_directories(work / "data" / "example.res");
    fs::rename(work / "example.drp", work / "data" / "example.drp");
    fs::create_directory(work / "other");
    const fs::path lock_file = work / "data" / "example.res" / "dro_results.lock";
    auto held = std::make_unique<RunLock>(lock_file.string(), nullptr);
    ASSERT_EQ(held->refusal(), "");

    const std::string project = (work / "data" / "example.drp").string();
    std::string command = "cd '" + (work / "other").string() + "' && (DROVEXEC_SEED=" + seed
                          + " '" + program.string() + "' '" + project + "' ../example.drs"
                          + " < /dev/null > ../out.txt 2> ../err.txt; echo $? > ../rc.part;"
                          + " mv ../rc.part ../rc)"
                          + " > /dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);

    // A bounded wait keeps a run that never says it waits from hanging the test.
    const std::string waiting = "drovexec: another run is writing into the result folder of "
                                + project + " (it holds " + lock_file.string()
                                + "): waiting for it to end\n";
    bool said = false;
    for (int tries = 0; !said && tries < 6000; ++tries) {
        said = read_text(work / "err.txt").find(waiting) != std::string::npos;
        if (!said)
            usleep(10000);
    }
    EXPECT_FALSE(fs::exists(work / "data" / "example.res" / "Drovalen_log.txt"));
    held.reset();  // the first run ends
    ASSERT_TRUE(said) << read_text(work / "err.txt");

    // The status file appears whole, renamed into place once written.
    for (int tries = 0; !fs::exists(work / "rc") && tries < 12000; ++tries)
        usleep(10000);
    EXPECT_EQ(read_text(work / "rc"), "0\n") << read_text(work / "err.txt");
    EXPECT_THAT(read_text(work / "data" / "example.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of " + project));
}

}  // namespace
