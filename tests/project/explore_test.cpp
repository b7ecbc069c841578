// Explore mode: the scan of a project file that writes "samples.txt" and
// "groups.txt" in the working folder and the profile summary "dro_pro.txt",
// in process and through the built program with a run list in mode explore.
// The profile is read by the rules of a run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "project/failing_log.h"
#include "project/old_syntax_support.h"
#include "project/project.h"
#include "project/project_test_support.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const fs::path DATA = fs::path(DROV_TEST_DATA) / "project";
const fs::path OLD_DATA = fs::path(DROV_TEST_DATA) / "project_old";

// A complete profile in the project-file syntax, up to its last line.
std::string profile_of(const char* type, int samples, std::string const& more = "")
{
    // The extra keys in more follow LocusSeparator, so a test can add a repeated or unknown key at
    // the end of [Profile]; for example, profile_of("DNA", 2, "NbSamples=7\n") declares NbSamples
    // twice, first as 2 and then as 7.
    return "[Profile]\nTitle=\"t\"\nNbSamples=" + std::to_string(samples) + "\nDataType="
           + type + "\nGenotypicData=0\nLocusSeparator=NONE\n" + more;
}

// The temporary folder is also the working folder and the summary's folder.
class ExploreTest : public ProjectFolderTest {
protected:
    // One Project serves every explore() call in a test, so later calls show whether state left by
    // an earlier project is reset.
    Project project;

    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        // explore() writes samples.txt and groups.txt in the working folder, so the test moves
        // into its temporary folder and moves back in TearDown.
        saved_cwd = fs::current_path();
        fs::current_path(dir);
        // explore() reads and sets these globals; saving them here and restoring them in TearDown
        // keeps one test's project from changing the next test's defaults.
        saved_input = settings::input_file;
        saved_type = ProfileSettings::DataType;
        saved_separator = ProfileSettings::LocusSeparator;
    }

    void TearDown() override
    {
        // Restores happen before the base TearDown, so the working folder and globals are back
        // before the base class runs its own cleanup.
        fs::current_path(saved_cwd);
        settings::input_file = saved_input;
        ProfileSettings::DataType = saved_type;
        ProfileSettings::LocusSeparator = saved_separator;
        ProjectFolderTest::TearDown();
    }

    int explore(std::string const& path)
    {
        // explore() takes the project from the global settings::input_file, not from an argument.
        settings::input_file = path.c_str();
        // The trailing slash is needed because dro_pro.txt is written in the folder named here;
        // &summary_dir[0] passes the mutable char buffer that explore() takes.
        std::string summary_dir = dir.string() + "/";
        // The result is 1 when the project was explored and 0 when it was refused or interrupted,
        // as the tests check.
        return project.explore(&summary_dir[0]);
    }

    std::string file(const char* name) { return read_text(dir / name); }
    bool exists(const char* name) { return fs::exists(dir / name); }

private:
    fs::path saved_cwd;
    my_string saved_input;
    // These initial values are only placeholders, since SetUp overwrites all three before any test
    // runs.
    TDataType saved_type = DNA;
    char saved_separator = 0;
};

TEST_F(ExploreTest, DescribesSamplesGroupsAndProfile)
{
    ASSERT_EQ(explore((DATA / "explore.drp").string()), 1);
    EXPECT_EQ(file("samples.txt"), read_text(DATA / "explore_samples.txt"));
    EXPECT_EQ(file("groups.txt"), read_text(DATA / "explore_groups.txt"));
    EXPECT_EQ(file("dro_pro.txt"), read_text(DATA / "explore_dro_pro.txt"));
    std::string log = take_log();
    EXPECT_THAT(reports_of(log), IsEmpty());
    // The progress lines in the log must appear in this order, each stage closed by its "done !"
    // line.
    EXPECT_THAT(log, HasSubstr("Reading general settings in input file ...\ndone ! \n"
                               "\tExploring Samples...\n\tdone ! \n"
                               "\tExploring genetic structure...\n\tdone ! \ndone ! \n"));

    // The file is read as it is, not cleaned: Windows line ends read alike.
    std::string windows;
    // Each "\n" becomes "\r\n", so the expected files written from the original are also the
    // expected output for the Windows copy.
    for (char c : read_text(DATA / "explore.drp"))
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_EQ(explore(write_file("windows.drp", windows)), 1);
    EXPECT_EQ(file("samples.txt"), read_text(DATA / "explore_samples.txt"));
    EXPECT_EQ(file("dro_pro.txt"), read_text(DATA / "explore_dro_pro.txt"));
    EXPECT_THAT(reports_of(take_log()), IsEmpty());
}

TEST_F(ExploreTest, EverySubsectionKindOnceIsAccepted)
{
    // The haplotype list alone: no samples, no groups, a summary.
    std::string only_list =
        write_file("list.drp", profile_of("FREQUENCY", 0) + "[Data]\n"
                                   "[[HaplotypeDefinition]]\nHaplList = {\n h1\n}\n");
    // A project declaring zero samples still writes samples.txt and groups.txt, each holding just
    // the count "0".
    ASSERT_EQ(explore(only_list), 1);
    EXPECT_EQ(file("samples.txt"), "0\n");
    EXPECT_EQ(file("groups.txt"), "0\n");
    EXPECT_THAT(file("dro_pro.txt"), HasSubstr("t=Title;\n"));
    EXPECT_THAT(file("dro_pro.txt"), HasSubstr("\nFREQUENCY=DataType;\n"));

    // The subsections of "[Data]" are still scanned by their identifiers.
    std::string all_five = read_text(OLD_DATA / "all_five.drp");
    // The old project's profile is dropped: everything before "[Data]" is replaced by
    // profile_of("DNA", 2), and its five subsections are kept.
    all_five = profile_of("DNA", 2) + all_five.substr(all_five.find("[Data]"));
    ASSERT_EQ(explore(write_file("all_five.drp", all_five)), 1);
    // samples.txt holds the sample count and then one name per line; groups.txt holds the group
    // count and then each group's names between braces.
    EXPECT_EQ(file("samples.txt"), "2\npop1\npop1\n");
    EXPECT_EQ(file("groups.txt"), "1\n{\npop1\npop10\n}\n");
    EXPECT_STREQ(project.dist_mat.name.str, "Defined In project file");
    EXPECT_THAT(reports_of(take_log()), IsEmpty());
}

TEST_F(ExploreTest, FailuresWriteNoSummary)
{
    const std::string profile = profile_of("DNA", 2);
    const std::string samples = "[[Samples]]\nSampleName = \"A\"\nSampleName = \"b\"\n";
    const std::string group = "Structure::explore(ifstream& ifs) (\"group\")";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> reports;
        std::string groups;  // "groups.txt" afterwards
    };
    // Each report is written as "LEVEL|function|code". The groups field is what groups.txt holds
    // afterwards: "0\n" when no structure was read, the partly read groups when their count is
    // short, and empty when a group comes before NbGroups.
    const std::vector<Case> cases = {
        {"no subsection", profile + "[Data]\n", {"ERROR|Project::explore()|128"}, "0\n"},
        {"fewer names than samples", profile_of("DNA", 3) + "[Data]\n" + samples,
         {"WARNING|Samples::explore(): Unable to extract all population names|95"}, "0\n"},
        {"fewer groups than declared",
         profile + "[Data]\n" + samples + "[[Structure]]\nNbGroups = 3\nGroup = { \"A\" }\n"
                   "Group = { \"b\" }\n",
         {"ERROR|Structure::explore_content()|47"}, "3\n{\nA\n}\n{\nb\n}\n"},
        {"group before NbGroups",
         profile + "[Data]\n" + samples + "[[Structure]]\nGroup = { \"A\" }\nNbGroups = 1\n",
         {"ERROR|Structure::explore_content()|49", "ERROR|" + group + "|55"}, ""},
        {"repeated subsection", profile + "[Data]\n" + samples + samples,
         {"ERROR|Project::explore()|131"}, "0\n"},
        {"unknown subsection", profile + "[Data]\n" + samples + "[[Colours]]\n",
         {"ERROR|get_next_subsection() (\"colours\"|105"}, "0\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the summary first means the check below sees only what this case wrote.
        fs::remove(dir / "dro_pro.txt");
        EXPECT_EQ(explore(write_file("p.drp", c.text)), 0);
        EXPECT_EQ(reports_of(take_log()), c.reports);
        EXPECT_FALSE(exists("dro_pro.txt"));
        EXPECT_EQ(file("groups.txt"), c.groups);
    }
    // This is what the last case leaves: its two names "A" and "b" appear lowercased as "a" and
    // "b".
    EXPECT_EQ(file("samples.txt"), "2\na\nb\n");
}

// A project explored after another shows its own values, never the other's:
// neither its profile nor its samples and groups.
TEST_F(ExploreTest, EachProjectStartsFromTheDefaults)
{
    ASSERT_EQ(explore((DATA / "explore.drp").string()), 1);
    std::string bare = write_file("bare.drp", "[Profile]\nNbSamples=0\nDataType=STANDARD\n"
                                              "GenotypicData=0\nLocusSeparator=NONE\n"
                                              "[Data]\n[[Mantel]]\n");
    ASSERT_EQ(explore(bare), 1);
    std::string summary = file("dro_pro.txt");
    // The summary of the bare project shows an empty Title, 0 samples and groups, and its own
    // DataType and LocusSeparator, with nothing carried over from explore.drp before it.
    EXPECT_EQ(summary.substr(0, summary.find("=MissingData")),
              "=Title;\n0=NbSamples;\n0=NbGroups; \n0=GenotypicData;\n1=GameticPhase;\n"
              "STANDARD=DataType;\nNONE=LocusSeparator;\n?");
    EXPECT_EQ(file("samples.txt"), "0\n");
    EXPECT_EQ(file("groups.txt"), "0\n");

    ASSERT_EQ(explore((DATA / "explore.drp").string()), 1);
    std::string late_count = write_file(
        "late.drp", profile_of("DNA", 0) + "[Data]\n[[Structure]]\nGroup = { \"a\" }\n");
    // With NbGroups never given, the group read after the good project fails, and samples.txt
    // shows this project's zero samples instead of the earlier ones.
    EXPECT_EQ(explore(late_count), 0);
    EXPECT_THAT(reports_of(take_log()),
                ElementsAre("ERROR|Structure::explore_content()|49",
                            "ERROR|Structure::explore(ifstream& ifs) (\"group\")|55"));
    EXPECT_EQ(file("samples.txt"), "0\n");
}

// "[Profile]" is read as a run reads it: the first value of a key given
// twice, with a WARNING; an unknown key named in a WARNING and not used; a
// DataType outside the five, or a required key missing, refuse the project.
TEST_F(ExploreTest, ProfileIsReadAsARunReadsIt)
{
    const std::string data = "[Data]\n[[Samples]]\nSampleName=\"A\"\nSampleName=\"B\"\n";
    struct Case {
        const char* name;
        std::string profile;
        int explored;
        std::vector<std::string> reports;
        std::string detail;  // in the log
    };
    // explored is the expected return of explore(). detail is the text expected in the log, and
    // for a refused project it is also the expected failure_reason.
    const std::vector<Case> cases = {
        {"key given twice", profile_of("DNA", 2, "NbSamples=7\n"), 1,
         {"WARNING|Project::newOpen()|225"},
         "NbSamples=7 is not used: NbSamples is given again, its first value, 2, is used"},
        {"unknown key", profile_of("DNA", 2, "Colour=blue\n"), 1,
         {"WARNING|Project::newOpen()|224"},
         "Unknown key in [Profile] of the project file: \"Colour=blue\" is not used"},
        {"unknown data type", profile_of("DNA_SEQ", 2), 0,
         {"ERROR|Project::newOpen()|226", "ERROR|Project::explore()|127"},
         "DataType=DNA_SEQ is not a data type the program knows (DNA, RFLP, MICROSAT, "
         "STANDARD, FREQUENCY)"},
        {"required key missing", "[Profile]\nNbSamples=2\nGenotypicData=0\nNbSample=3\n", 0,
         {"WARNING|Project::newOpen()|224", "ERROR|Project::newOpen()|203",
          "ERROR|Project::explore()|127"},
         "the project file lacks DataType, LocusSeparator (unknown keys of [Profile]: "
         "NbSample)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "dro_pro.txt");
        // The reason is cleared because the Project is reused across cases and its failure_reason
        // is compared only when a case is refused.
        project.failure_reason.clear();
        EXPECT_EQ(explore(write_file("p.drp", c.profile + data)), c.explored);
        std::string log = take_log();
        EXPECT_EQ(reports_of(log), c.reports);
        EXPECT_THAT(log, HasSubstr("\t" + c.detail + "\n"));
        EXPECT_EQ(exists("dro_pro.txt"), c.explored == 1);
        // A refused profile leaves samples.txt with just "0", while an accepted one lists both
        // names lowercased.
        EXPECT_EQ(file("samples.txt"), c.explored ? "2\na\nb\n" : "0\n");
        if (!c.explored) {
            EXPECT_EQ(project.failure_reason, c.detail);
        }
    }
}

// An error raised while a project is explored ends that exploration only: the
// next project, on the same object, is explored as if nothing had happened.
TEST_F(ExploreTest, ErrorWhileExploringEndsThatProjectOnly)
{
    const std::string project_file = (DATA / "explore.drp").string();
    for (const char* failing : {"\tExploring Samples...", "\tExploring genetic structure..."}) {
        SCOPED_TRACE(failing);
        fs::remove(dir / "dro_pro.txt");
        // The log is made to fail when it receives the named progress line. The checks below show
        // that explore() then ends with 0 and reports the interruption, instead of passing the
        // error on.
        int result = with_failing_log(failing, [&] { return explore(project_file); });

        EXPECT_EQ(result, 0);
        EXPECT_THAT(take_log(),
                    HasSubstr("\nThe exploration was interrupted by an error: analysis failed\n"));
        EXPECT_FALSE(exists("dro_pro.txt"));
        // An interrupted exploration leaves no groups counted, so the structure read so far is not
        // kept.
        EXPECT_EQ(project.structure->NbGroups, 0);

        // The same object then explores the same file in full, giving the same three files as an
        // undisturbed run.
        ASSERT_EQ(explore(project_file), 1);
        EXPECT_EQ(file("samples.txt"), read_text(DATA / "explore_samples.txt"));
        EXPECT_EQ(file("groups.txt"), read_text(DATA / "explore_groups.txt"));
        EXPECT_EQ(file("dro_pro.txt"), read_text(DATA / "explore_dro_pro.txt"));
        EXPECT_THAT(reports_of(take_log()), IsEmpty());
    }
}

// The built program in run-list mode "explore": the core directory named on
// the run list's first line receives the summary, or "error"; the closing
// line names no results file, which an exploration does not write.
TEST_F(ExploreTest, RunListInExploreMode)
{
    // The test runs the built drovexec program as a separate process, and it fails at once when
    // that target was not built.
    fs::path program = fs::path(DROV_BINARY_DIR) / "drovexec";
    ASSERT_TRUE(fs::exists(program)) << program << " is missing: build the drovexec target";
    fs::copy_file(DATA / "explore.drp", dir / "good.drp");
    std::string explore_text = read_text(DATA / "explore.drp");
    // Only the first occurrence of old_line is replaced, which yields a copy of explore.drp with a
    // single profile line changed.
    auto with_profile_line = [&](std::string const& old_line, std::string const& new_line) {
        std::string text = explore_text;
        text.replace(text.find(old_line), old_line.size(), new_line);
        return text;
    };
    write_file("warned.drp", with_profile_line("\tRecessiveData=0\n", "\tColour=blue\n"));
    write_file("typeless.drp", with_profile_line("DataType=MICROSAT", "DataType=DNA_SEQ"));
    write_file("bad.drp", profile_of("DNA", 1) + "[Data]\n");
    auto run = [&](const char* project) {
        // Each run list gives the core directory, the mode "explore", the project, two zeros and
        // "end" on separate lines.
        write_file("dro_run.txt", dir.string() + "\nexplore\n" + project + "\n0\n0\nend\n");
        std::string command = "cd '" + dir.string() + "' && '" + program.string() +
                              "' < /dev/null > out.txt 2> err.txt";
        int status = std::system(command.c_str());
        // The program's exit code is returned, or -1 when it did not exit normally, for example
        // when a signal killed it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    EXPECT_EQ(run("good.drp"), 0);
    EXPECT_THAT(file("out.txt"), HasSubstr("    good.drp: ran\n"));
    EXPECT_EQ(file("samples.txt"), read_text(DATA / "explore_samples.txt"));
    EXPECT_EQ(file("groups.txt"), read_text(DATA / "explore_groups.txt"));
    EXPECT_EQ(file("dro_pro.txt"), read_text(DATA / "explore_dro_pro.txt"));

    EXPECT_EQ(run("warned.drp"), 0);
    EXPECT_THAT(file("out.txt"),
                HasSubstr("    warned.drp: ran with 1 WARNING (see the log "
                          "warned.res/Drovalen_log.txt)\n"));
    EXPECT_EQ(file("samples.txt"), read_text(DATA / "explore_samples.txt"));

    // A refused project makes the program exit with 1, writes "error" as the summary, and resets
    // samples.txt to a zero count.
    EXPECT_EQ(run("typeless.drp"), 1);
    EXPECT_THAT(file("out.txt"),
                HasSubstr("    typeless.drp: not run: DataType=DNA_SEQ is not a data type the "
                          "program knows (DNA, RFLP, MICROSAT, STANDARD, FREQUENCY)"));
    EXPECT_EQ(file("dro_pro.txt"), "error\n");
    EXPECT_EQ(file("samples.txt"), "0\n");

    EXPECT_EQ(run("bad.drp"), 1);
    EXPECT_EQ(file("dro_pro.txt"), "error\n");
    // The log of a refused project is written inside its own results folder, bad.res, named after
    // the project file.
    EXPECT_THAT(read_text(dir / "bad.res" / "Drovalen_log.txt"),
                HasSubstr("from function \"Project::explore()\" : no subsections found\n"));
}

}  // namespace
