// End-to-end tests of the inputs that are no regular files (a folder, a FIFO,
// a socket, a link to /dev/zero) and of the EXTERN files that cannot be read:
// each is refused by name and with what it is before anything opens or
// copies it, the exit status is 1, and the other projects of a run list run.
// Every run is killed after a time, so that a fault that opens a FIFO fails
// the test instead of hanging it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/non_regular_files.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class NonRegularFilesE2E : public DrovexecTest {
protected:
    void SetUp() override
    {
        DrovexecTest::SetUp();
        limit_time(60);
    }

    void fresh_work()
    {
        fs::remove_all(work);
        fs::create_directory(work);
    }

    std::string project_text() const
    {
        return read_text(fs::path(DROV_TEST_DATA) / "startup" / "minimal.drp");
    }
};

// A project or settings argument is refused before the run list or the copy
// "dro_run.drs" is written, naming the file and what it is.
TEST_F(NonRegularFilesE2E, CommandLineFilesThatAreNoRegularFilesAreRefused)
{
    for (NonRegularFile const& odd : NON_REGULAR_FILES) {
        for (bool project : {true, false}) {
            SCOPED_TRACE(std::string(odd.kind) + (project ? ", project" : ", settings"));
            fresh_work();
            write("p.drp", project_text());
            write("p.drs", run_settings_text({{"TaskNumber", "1"}}));
            std::string path = project ? "x.drp" : "x.drs";
            ASSERT_TRUE(odd.make(work / path));

            EXPECT_EQ(run(project ? "x.drp p.drs" : "p.drp x.drs"), 1);
            EXPECT_THAT(out, StartsWith((project ? "Project file '" : "The setting file '") + path
                                        + "' is " + odd.kind + ", aborting drovexec\n"));
            EXPECT_FALSE(fs::exists(work / "dro_run.drs"));
            EXPECT_FALSE(fs::exists(work / "dro_run.txt"));
            EXPECT_FALSE(fs::exists(work / (project ? "x.res" : "p.res")));
        }
    }
}

// A project or settings file named with a '/' after it is named as a
// folder, which a file is not: it is refused as the system refuses it,
// before any file is written, the run list and its settings copy left as
// they were.
TEST_F(NonRegularFilesE2E, CommandLineFileNamedAsAFolderIsRefused)
{
    write("p.drp", project_text());
    write("p.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("dro_run.txt", "earlier run list\n");
    write("dro_run.drs", "earlier settings\n");
    const struct {
        const char* arguments;
        const char* refusal;
    } cases[] = {
        {"p.drp/ p.drs",
         "Project file 'p.drp/' cannot be read: Not a directory, aborting drovexec\n"},
        {"p.drp p.drs/", "The setting file 'p.drs/' cannot be read: Not a directory, aborting "
                         "drovexec\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run(c.arguments), 1);
        EXPECT_THAT(out, StartsWith(c.refusal));
        EXPECT_EQ(read_text(work / "dro_run.txt"), "earlier run list\n");
        EXPECT_EQ(read_text(work / "dro_run.drs"), "earlier settings\n");
        EXPECT_FALSE(fs::exists(work / "p.res"));
    }
}

// A settings file that is the user's link to /dev/stdin, with a pipe on
// standard input, is refused for what the link leads to: the pipe.
TEST_F(NonRegularFilesE2E, SettingsLinkedToAPipeOnStandardInputAreRefusedAsAFifo)
{
    write("p.drp", project_text());
    fs::create_symlink("/dev/stdin", work / "x.drs");
    std::ofstream(root / "piped.sh") << "#!/bin/sh\necho 'TaskNumber=1' | '" << program.string()
                                     << "' \"$@\"\n";
    fs::permissions(root / "piped.sh", fs::perms::owner_all);
    program = root / "piped.sh";

    EXPECT_EQ(run("p.drp x.drs"), 1);
    EXPECT_THAT(out, StartsWith("The setting file 'x.drs' is a FIFO, not a regular file, "
                                "aborting drovexec\n"));
    EXPECT_FALSE(fs::exists(work / "dro_run.drs"));
}

// A project whose EXTERN file cannot be read is not run: its closing line
// and its log name the file, its line and why, nothing is copied into its
// result folder, and the next project of the run list runs.
TEST_F(NonRegularFilesE2E, ExternFileThatCannotBeReadFailsItsProjectAlone)
{
    struct Case {
        std::string why;
        std::string named;  // the name on the EXTERN line
        bool (*make)(fs::path const&);
    };
    std::vector<Case> cases = {
        {"does not exist", "south.txt", nullptr},
        {"cannot be read: Not a directory", "p2.drp/south.txt", nullptr},
        // A final '/' names a folder: the file south.txt is never read for it.
        {"cannot be read: Not a directory", "south.txt/",
         [](fs::path const& named) {
             std::ofstream(named.parent_path()) << "h1 1 ACGT\n";
             return true;
         }},
    };
    for (NonRegularFile const& odd : NON_REGULAR_FILES)
        cases.push_back({std::string("is ") + odd.kind, "south.txt", odd.make});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        fresh_work();
        std::string text = EXTERN_PROJECT;
        text.replace(text.find("south.txt"), 9, c.named);
        write("p1.drp", text);
        write("p2.drp", project_text());
        if (c.make) {
            ASSERT_TRUE(c.make(work / c.named));
        }
        write("dro_run.drs", run_settings_text({{"TaskNumber", "1"}}));
        write("dro_run.txt", ".\nuse_interf_settings\np1.drp\n0\n0\np2.drp\n0\n0\nend\n");

        EXPECT_EQ(run(""), 1);
        std::string file = "external file \"" + c.named + "\" named on line 11 " + c.why;
        EXPECT_THAT(out, EndsWith("Projects of the run list:\n"
                                  "    p1.drp: not run: the " + file
                                  + " (see the log p1.res/Drovalen_log.txt)\n"
                                  "    p2.drp: ran\n"
                                  "Drovexec terminated gracefully\n"));
        EXPECT_THAT(read_text(work / "p1.res" / "Drovalen_log.txt"),
                    HasSubstr("\tThe " + file + ": the project is not read\n"));
        EXPECT_FALSE(fs::exists(work / "p1.res" / "p1.drp"));
        EXPECT_FALSE(fs::exists(work / "p1.res" / "south.txt"));
    }
}

// An input that is a link another user made (a member of the group the
// folder is shared with) is refused naming its maker, and what it names is
// never read nor copied: the project and settings of the command line, and
// an EXTERN file, named itself or through a linked folder. The user's own
// links are followed.
TEST_F(NonRegularFilesE2E, InputsLinkedByAnotherUserAreRefusedNamingTheMaker)
{
    const std::string refused = "is a link that another user (uid 4202) made, which is not followed";
    auto link = [this](std::string const& target, std::string const& name, bool foreign) {
        fs::create_symlink(work / target, work / name);
        return !foreign || lchown((work / name).c_str(), 4202, 4200) == 0;
    };
    fresh_work();
    write("theirs.drp", project_text());
    write("theirs.drs", run_settings_text({{"TaskNumber", "1"}}));
    if (!link("theirs.drp", "x.drp", true))
        GTEST_SKIP() << "needs the superuser, to give a link to another user";
    ASSERT_TRUE(link("theirs.drs", "x.drs", true));
    write("p.drp", project_text());
    write("p.drs", run_settings_text({{"TaskNumber", "1"}}));
    EXPECT_EQ(run("x.drp p.drs"), 1);
    EXPECT_THAT(out, StartsWith("Project file 'x.drp' " + refused + ", aborting drovexec\n"));
    EXPECT_EQ(run("p.drp x.drs"), 1);
    EXPECT_THAT(out, StartsWith("The setting file 'x.drs' " + refused + ", aborting drovexec\n"));
    EXPECT_FALSE(fs::exists(work / "dro_run.txt"));

    write("their_south.txt", "h1 1 ACGT\n");
    write("p1.drp", EXTERN_PROJECT);
    ASSERT_TRUE(link("their_south.txt", "south.txt", true));
    write("dro_run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("dro_run.txt", ".\nuse_interf_settings\np1.drp\n0\n0\nend\n");
    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(out, HasSubstr("    p1.drp: not run: the external file \"south.txt\" named on line "
                               "11 " + refused));
    EXPECT_FALSE(fs::exists(work / "p1.res" / "south.txt"));

    fs::remove(work / "south.txt");
    ASSERT_TRUE(link("their_south.txt", "south.txt", false));
    EXPECT_EQ(run(""), 0) << out;

    // A link at a folder on the way to the file follows the same rule.
    std::string text = EXTERN_PROJECT;
    text.replace(text.find("south.txt"), 9, "data/south.txt");
    write("p1.drp", text);
    fs::create_directory(work / "their_data");
    write("their_data/south.txt", "h1 1 ACGT\n");
    ASSERT_TRUE(link("their_data", "data", true));
    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(out, HasSubstr("    p1.drp: not run: the external file \"data/south.txt\" named on "
                               "line 11 is reached through data, a link that another user (uid "
                               "4202) made, which is not followed"));
    EXPECT_FALSE(fs::exists(work / "p1.res" / "south.txt"));
    fs::remove(work / "data");
    ASSERT_TRUE(link("their_data", "data", false));
    EXPECT_EQ(run(""), 0) << out;

    // A link shown as the overflow user may be anyone's: it is refused too.
    fs::remove(work / "data");
    ASSERT_TRUE(link("their_data", "data", false));
    ASSERT_EQ(lchown((work / "data").c_str(), 65534, 65534), 0);
    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(out, HasSubstr("    p1.drp: not run: the external file \"data/south.txt\" named on "
                               "line 11 is reached through data, a link shown as the overflow "
                               "user (nobody, uid 65534): on this file system its maker cannot be "
                               "told, so it is not followed"));
    EXPECT_FALSE(fs::exists(work / "p1.res" / "south.txt"));
}

// The settings file of a run list, in mode "use_spe_settings" or a project's
// own, stops the run as a missing one does, named with what it is.
TEST_F(NonRegularFilesE2E, RunListSettingsThatAreNoRegularFilesStopTheRun)
{
    for (NonRegularFile const& odd : NON_REGULAR_FILES) {
        for (bool associated : {false, true}) {
            SCOPED_TRACE(std::string(odd.kind) + (associated ? ", associated" : ", of the run list"));
            fresh_work();
            write("p1.drp", project_text());
            write("p2.drp", project_text());
            std::string settings = associated ? "p1.drs" : "sets.drs";
            ASSERT_TRUE(odd.make(work / settings));
            write("dro_run.txt", associated
                                     ? ".\nuse_ass_settings\np1.drp\n0\n0\np2.drp\n0\n0\nend\n"
                                     : ".\nuse_spe_settings\nsets.drs\np1.drp\n0\n0\nend\n");

            EXPECT_EQ(run(""), 1);
            EXPECT_EQ(err, std::string("drovexec: ") + (associated ? "associated " : "")
                               + "settings file '" + settings + "' is " + odd.kind
                               + ", run stopped (see the log)\n");
            EXPECT_FALSE(fs::exists(work / "p1.res" / "p1.htm"));
            EXPECT_FALSE(fs::exists(work / "p2.res"));
        }
    }
}

}  // namespace
