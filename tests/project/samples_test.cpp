// Tests of the samples of a project: the reader of the "[[Samples]]"
// subsection (names, sizes, EXTERN blocks, refusals, the declared number of
// samples), the data-type objects it makes, and the writers.

#include "project/samples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/datatypes/popul_dna.h"
#include "analyses/datatypes/popul_microsat.h"
#include "analyses/datatypes/popul_standard.h"
#include "project/project.h"
#include "project_test_support.h"
#include "support/address_space.h"

namespace {

// Fixture that writes a "[[Samples]]" subsection into the test folder and reads it back with
// Samples::NewReadSamples. The reader's flags, line counter and last line are kept as fields so
// that each test can check them after read returns.
class SamplesTest : public ProjectFolderTest {
protected:
    Project project;
    // Holds the last line the reader took. After a subsection ended by a section head it holds
    // that head; after the end of the file it is empty.
    my_string line;
    int line_number = 0;
    // Set by the reader when it meets a SampleName, SampleSize or SampleData keyword. With no
    // SampleSize line, size_found stays false.
    bool name_found = false, size_found = false, data_found = false;

    // DataType and LocusSeparator are static ProfileSettings members shared by every test, so each
    // test starts again from DNA with no separator. The folder gets a trailing slash so that
    // relative external file names resolve inside it.
    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        ProfileSettings::DataType = DNA;
        ProfileSettings::LocusSeparator = 0;
        project.profile.RunSettings = &project.run_settings;
        project.run_settings.project_dir = (dir.string() + "/").c_str();
    }

    // Reads the lines of a "[[Samples]]" subsection (those after its head).
    int read(std::string const& text)
    {
        std::ifstream in(write_file("samples.drp", text));
        // Reset so that each call counts lines from the first line after the "[[Samples]]" head,
        // as the expected line numbers assume.
        line_number = 0;
        return project.samples->NewReadSamples(in, project.profile, project.haplo_list,
                                               line_number, line, name_found, size_found,
                                               data_found);
    }

    // Index i is the order in which the samples were read; Populations holds pointers, so the
    // reference points into the reader's objects.
    Population& sample(int i) { return *project.samples->Populations[i]; }
    std::string name(int i) { return sample(i).name.str; }
};

TEST_F(SamplesTest, DuplicateNamesAreRenamedWithAccumulatingSuffixes)
{
    project.profile.NbSamples = 3;
    // The reader returns 1 on success and 0 on refusal; 10.9 as a SampleSize is cut to 10.
    ASSERT_EQ(read("SampleName=\"A\"\nSampleSize=20\nSampleData={\nh1 20 ACGT\n}\n"
                   "SampleName=\"A\"\nSampleData={\nh1 5\n}\n"
                   "SampleName=\"A\"\nSampleSize=10.9\nSampleData={\nh1 10\n}\n"),
              1);
    ASSERT_EQ(project.samples->Populations.count, 3);
    EXPECT_EQ(name(0), "A");
    EXPECT_EQ(name(1), "A0");
    EXPECT_EQ(name(2), "A01");
    EXPECT_EQ(sample(2).sample_index, 2);
    std::string log = take_log();
    // Three renamings for two duplicates: the second "A" becomes "A0", and the third clashes first
    // with "A", then with "A0", ending as "A01".
    EXPECT_EQ(occurrences(log, "two samples have the same name: renaming second sample"), 3);
    // The second sample has no SampleSize line: it is sized by its counts,
    // and the WARNING says so rather than quote the first sample's 20; 10.9
    // is taken as 10.
    EXPECT_TRUE(has(log, "(SampleSize not given; Sum. Freq.=5)"));
    EXPECT_FALSE(has(log, "SampleSize=20;"));
    EXPECT_FALSE(has(log, "SampleSize=10;"));
    EXPECT_DOUBLE_EQ(sample(1).SampleSize, 5);
    EXPECT_TRUE(name_found && size_found && data_found);
    // 14 is the count of subsection lines: 5 for the first sample, 4 for the second and 5 for the
    // third.
    EXPECT_EQ(line_number, 14);
}

TEST_F(SamplesTest, SampleWithoutAnySizeIsSizedByItsCounts)
{
    project.profile.NbSamples = 1;
    ASSERT_EQ(read("SampleName=\"A\"\nSampleData={\nh1 3 ACGT\n}\n"), 1);
    EXPECT_TRUE(has(take_log(), "(SampleSize not given; Sum. Freq.=3)"));
    EXPECT_FALSE(size_found);
    EXPECT_DOUBLE_EQ(sample(0).SampleSize, 3);
}

// One refused input: the subsection text, the Frequency setting to read it with, the report
// expected in the log and the line message expected with it.
struct Refusal {
    const char* text;
    int frequency;  // 0 ABS, 1 REL
    const char* report;
    const char* line_text;
};

TEST_F(SamplesTest, UnreadableSamplesAreRefusedWithTheirLine)
{
    const Refusal cases[] = {
        {"SampleName=\"A\"\nSampleData={\nh1 1 AC\n}\nSampleName=popC\nSampleData={\nh1 1\n}\n",
         0, "[ERROR # 1] from function \"Samples::NewRead()\" : invalid value assigned to "
            "\"SampleName\"",
         "Line #5 : Unable to read the name of a sample. Aborting reading project."},
        {"SampleName=\"A\"\nSampleSize=ten\nSampleData={\nh1 1 AC\n}\n", 0,
         "invalid value assigned to \"SampleSize\"", "Line #2 : Invalid sample size."},
        {"SampleName=\"A\"\nSampleSize=-4\nSampleData={\nh1 1 AC\n}\n", 0,
         "invalid value assigned to \"SampleSize\"", "Line #2 : Invalid sample size."},
        {"SampleName=\"A\"\nSampleData={\nh1 0.5 AC\n}\n", 1,
         "invalid value assigned to \"SampleSize\"",
         "Line #2 : Relative frequencies given without a SampleSize."},
        // The first sample's SampleSize is not the second's.
        {"SampleName=\"A\"\nSampleSize=2\nSampleData={\nh1 1 AC\n}\n"
         "SampleName=\"B\"\nSampleData={\nh1 1\n}\n", 1,
         "invalid value assigned to \"SampleSize\"",
         "Line #7 : Relative frequencies given without a SampleSize."},
        {"SampleSize=4\nSampleData={\nh1 4 AC\n}\n", 0,
         "[WARNING # 1] from function \"Samples::NewRead()\" : \"SampleName\" keyword not found",
         "Warning: Keyword \"SampleName\" not found while data is defined for population #1\n"},
        {"SampleName=\"A\"\nSampleData={\nh1 1 AC\n}\n[[DistanceMatrix]]\nMatrixSize=1\n", 0,
         "invalid keyword in section [Samples]",
         "Line #5 : Section [[DISTANCEMATRIX]] found after the [[Samples]] section"},
        {"SampleName=\"A\"\nSampleData={\nh1 1 AC\n", 0,
         "[ERROR # 2] from function \"Samples::NewRead()\" : unable to read sample data",
         "Missing closing brace for sample \"A\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        project.profile.Frequency = c.frequency;
        // Every case returns 0, including the one that only warns about a missing SampleName.
        EXPECT_EQ(read(c.text), 0);
        std::string log = take_log();
        EXPECT_TRUE(has(log, c.report)) << log;
        EXPECT_TRUE(has(log, c.line_text)) << log;
        E.error(WARNING, "reset", -1);
    }
}

TEST_F(SamplesTest, DeclaredNumberOfSamplesBecomesTheNumberRead)
{
    // The subsection may end at another section head or at the end of the file; both endings must
    // adjust the declared count the same way.
    for (bool at_head : {true, false}) {
        SCOPED_TRACE(at_head ? "ended by a head" : "ended by the end of the file");
        project.profile.NbSamples = 3;
        std::string text = "SampleName=\"A\"\nSampleData={\nh1 1 AC\n}\n"
                           "SampleName=\"B\"\nSampleData={\nh1 1\n}\n";
        if (at_head)
            text += "[[Structure]]\n";
        // Three samples are declared but two are given; reading still succeeds and lowers both
        // Samples::NbSamples and the profile's NbSamples to 2.
        ASSERT_EQ(read(text), 1);
        EXPECT_EQ(project.samples->NbSamples, 2);
        EXPECT_EQ(project.profile.NbSamples, 2);
        // After reading stops at a head, the head is left in line for the caller to go on with.
        EXPECT_EQ(std::string(line.str), at_head ? "[[Structure]]" : "");
        std::string log = take_log();
        EXPECT_TRUE(has(log, "invalid value for \"NbSamples\""));
        EXPECT_TRUE(has(log, "Warning: 2 samples are actually listed in project file, while \n3 "
                             "are defined in the [[Profile]] section. Adjusting no. of samples"));
    }
}

TEST_F(SamplesTest, ExternalBlocksAreReadFromTheProjectFolder)
{
    // Two haplotypes counted 2 and 1, so sample B, which has no SampleSize line, is sized 3.
    write_file("popB.txt", "h2 2 ACGA\nh1 1 ACGT\n");
    // write_file returns the file's path, so sample C names its external file by an absolute path.
    std::string absolute = write_file("popC.txt", "h1 4\n");
    project.profile.NbSamples = 4;
    ASSERT_EQ(read("SampleName=\"A\"\nSampleSize=1\nSampleData={\nh1 1 ACGT\n}\n"
                   "SampleName=\"B\"\nSampleData= EXTERN \"popB.txt\"\n"
                   "SampleName=\"C\"\nSampleData= EXTERN \"" + absolute + "\"\n"
                   "SampleName=\"D\"\nSampleData= extern {\nh1 2\n}\n"),
              1);
    ASSERT_EQ(project.samples->Populations.count, 4);
    EXPECT_DOUBLE_EQ(sample(1).SampleSize, 3);
    EXPECT_EQ(sample(1).haplotypes.count, 2);
    EXPECT_DOUBLE_EQ(sample(2).SampleSize, 4);
    // "extern" in lower case is no external block: the lines after it are read.
    EXPECT_DOUBLE_EQ(sample(3).SampleSize, 2);
    // Lines of external files do not count as project-file lines.
    EXPECT_EQ(line_number, 13);
    std::string log = take_log();
    EXPECT_TRUE(has(log, "\tReading sample data for population \"B\" in external file\"popB.txt\""));
    // Only B and C are logged as external reads; D's lower-case "extern" is not.
    EXPECT_EQ(occurrences(log, "reading sample data in external file"), 2);
}

TEST_F(SamplesTest, ExternalBlockThatCannotBeOpenedIsEmpty)
{
    project.profile.NbSamples = 1;
    // A file that cannot be opened still lets reading succeed; the sample then has no data and
    // size 0.
    ASSERT_EQ(read("SampleName=\"A\"\nSampleData= EXTERN \"missing.txt\"\n"), 1);
    EXPECT_TRUE(has(take_log(), "\tWarning: External file \"missing.txt\" listed on line 2 "
                                "cannot be open. Check that it exists...\n"));
    EXPECT_DOUBLE_EQ(sample(0).SampleSize, 0);
}

TEST_F(SamplesTest, SamplesBecomeObjectsOfTheirDataType)
{
    struct Case {
        TDataType type;
        int genotypic;
        const char* block;
    };
    // For the microsatellite case, SampleSize is 6: two gene copies for each of the 1 + 2
    // individuals counted.
    const Case cases[] = {
        {DNA, 0, "h1 2 ACGT\n"},
        {MICROSAT, 1, "ind1 1 12 14\n 13 14\nind2 2 12 12\n 12 15\n"},
        {FREQUENCY, 0, "h1 4\nh2 6\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.block);
        ProfileSettings::DataType = c.type;
        // Set to a space before every case; the DNA case checks that reading puts it back to 0.
        ProfileSettings::LocusSeparator = ' ';
        // Cleared before each case so haplotype names kept by one case are not met again by the
        // next.
        project.haplo_list.reset();
        project.profile.GenotypicData = c.genotypic;
        project.profile.NbSamples = 1;
        ASSERT_EQ(read(std::string("SampleName=\"P\"\nSampleData={\n") + c.block + "}\n"), 1);
        Population* p = &sample(0);
        if (c.type == DNA) {
            EXPECT_NE(dynamic_cast<PopulDNA*>(p), nullptr);
            EXPECT_EQ(ProfileSettings::LocusSeparator, 0);
        } else if (c.type == MICROSAT) {
            EXPECT_NE(dynamic_cast<PopulMicrosat*>(p), nullptr);
            EXPECT_EQ(p->individuals.phenotypes.count, 2);
            EXPECT_DOUBLE_EQ(p->SampleSize, 6);
        } else {
            EXPECT_NE(dynamic_cast<PopulStandard*>(p), nullptr);
        }
    }
}

TEST_F(SamplesTest, WritersGiveTheSubsectionAndThePrintout)
{
    project.profile.NbSamples = 1;
    // Counts 3 and 7 give the SampleSize of 10 that both writers print.
    ASSERT_EQ(read("SampleName=\"pop\"\nSampleData={\nh1 3 ACGT\nh2 7 ACGA\n}\n"), 1);
    std::ostringstream subsection;
    subsection << *project.samples;
    // The subsection writer adds each sequence after a tab, while Print leaves sequences out and
    // PrintName writes only the name, with no newline.
    EXPECT_EQ(subsection.str(),
              "\n\t[[Samples]]\n\n\t\tSampleName=\"pop\"\n\t\tSampleSize=10\n\t\tSampleData={\n"
              "              h1         3\tACGT\n              h2         7\tACGA\n\t\t}\n\n\n");
    std::ostringstream printout;
    Print(sample(0), &printout);
    PrintName(sample(0), &printout);
    EXPECT_EQ(printout.str(),
              "\t\tSampleName=\"pop\"\n\t\tSampleSize=10\n\t\tSampleData={\n"
              "              h1         3\n              h2         7\n\t\t}\npop");
}

TEST_F(SamplesTest, ExternalNamesFollowOneRuleInEveryReader)
{
    // Without settings a name stands as it is; a name that needs the
    // project's folder is noted.
    EXPECT_STREQ(project.samples->build_ext_name("/data/a.txt").str, "/data/a.txt");
    // An absolute name needs no folder, so nothing is logged even without settings.
    EXPECT_EQ(take_log(), "");
    EXPECT_STREQ(project.samples->build_ext_name("a.txt").str, "a.txt");
    EXPECT_TRUE(has(take_log(), "Pointer to project dir is not initialized. ERROR\n"));

    settings& run = project.run_settings;
    // extern_copies maps a listed name to a copy's path; that mapping is chosen over the project
    // folder, as the last case checks.
    run.extern_copies["copied.txt"] = "proj.res/copied.txt";  // a copy made by the run's cleaner
    project.samples->RunSettings = &run;
    project.haplo_list.profile.RunSettings = &run;
    project.dist_mat.profile.RunSettings = &run;
    std::string folder = dir.string() + "/";
    const std::pair<const char*, std::string> cases[] = {
        {"a.txt", folder + "a.txt"},
        {"sub/a.txt", folder + "sub/a.txt"},  // relative to the project, not to the working folder
        {"/data/a.txt", "/data/a.txt"},
        {"copied.txt", "proj.res/copied.txt"},
    };
    // The same four names must resolve identically through the samples, haplotype-list and
    // distance-matrix readers.
    for (auto const& [name, path] : cases) {
        EXPECT_EQ(std::string(project.samples->build_ext_name(name).str), path) << name;
        EXPECT_EQ(std::string(project.haplo_list.build_ext_name(name).str), path) << name;
        EXPECT_EQ(std::string(project.dist_mat.build_ext_name(name).str), path) << name;
    }
}

TEST_F(SamplesTest, CleanDeletesEveryPopulation)
{
    project.profile.NbSamples = 2;
    ASSERT_EQ(read("SampleName=\"A\"\nSampleData={\nh1 1 AC\n}\n"
                   "SampleName=\"B\"\nSampleData={\nh1 1\n}\n"),
              1);
    // clean must leave Populations empty after two samples were read.
    project.samples->clean();
    EXPECT_EQ(project.samples->Populations.count, 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// Individuals whose gene copies all differ make a definition of each copy
// when they are converted: 40 copies of 1,000,000 characters need 40 MB more
// than the child's 8 MB of room. The records go, the log and the results
// name the step and the sample, and the project ends with the MEMORY
// report's exception instead of the process.
TEST_F(SamplesTest, ConversionThatTheMemoryCannotHoldNamesTheSample)
{
    ProfileSettings::DataType = STANDARD;
    ProfileSettings::LocusSeparator = 0;
    // A population built by hand, not read: 20 individuals of two gene copies each. The prefix
    // 2*i+copy (0 to 39) makes every copy differ.
    Population* wide = new Population(my_string("Wide"));
    // 40 is 20 individuals times two copies, matching the "(40 gene copies)" in the expected
    // message.
    wide->SampleSize = 40;
    for (int i = 0; i < 20; ++i) {
        TPhenotype* individual = new TPhenotype(my_string("i"), 1);
        for (int copy = 0; copy < 2; ++copy)
            individual->gene_copy[copy] =
                (std::to_string(2 * i + copy) + std::string(1000000, 'A')).c_str();
        wide->individuals.phenotypes.Add(individual);
    }
    project.samples->Populations.Add(wide);
    const std::string step = "Converting phenotypic to haplotypic data of sample \"Wide\" "
                             "(40 gene copies) ran out of memory\n";
    // Runs in the death-test child. Exit code 3 means the exception came with the records released
    // and the step written to the results; 4 means the exception came without them; 5 means no
    // exception was thrown.
    auto child = [&]() {
        std::ostringstream results;
        E.results_stream = &results;
        // 8u << 20 is 8 MiB, the room named in the comment above the test.
        limit_address_space(8u << 20);
        try {
            project.samples->phen_to_gam(&project.haplo_list, &project.profile,
                                         &project.run_settings);
        } catch (ExceptionType) {
            // Both lists must be empty, showing the partial conversion was dropped before the
            // exception left phen_to_gam.
            bool released = wide->geneCopies.count == 0 && wide->haplotypes.count == 0;
            std::_Exit(released && results.str().find("\n" + step) != std::string::npos ? 3 : 4);
        }
        std::_Exit(5);
    };
    // The address-space limit applies only to the child process, so the test runner keeps its
    // memory.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(3), "");
    // The parent reads the log the child wrote and checks for the step and the MEMORY report.
    const std::string log = log_text();
    EXPECT_TRUE(has(log, "\t" + step)) << log;
    EXPECT_TRUE(has(log, " #[MEMORY # 1] from function \"Samples::phen_to_gam()\" : "
                         "not enough memory\n"))
        << log;
}
#endif

}  // namespace
