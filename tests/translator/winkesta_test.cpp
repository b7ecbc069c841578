// The WinKesta reader and writer: a list file, its population files and a
// distance file become a project of haplotype frequencies with a genetic
// structure, and such a project becomes a WinKesta set again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/non_regular_files.h"
#include "translator/translator_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Fixture for the WinKesta reader and writer: each test gets a "core" folder inside its working
// folder. A population or distance file that is missing from the working folder can be found
// there, as k_pop3.pop and kesta.dis are in the first test.
class WinKestaTest : public TranslatorTest {
protected:
    // The trailing slash lets a test build the path the reader writes by simple joining: core +
    // "kesta.dis" is the EXTERN path expected in the first test.
    std::string core = (dir / "core").string() + "/";

    void SetUp() override
    {
        TranslatorTest::SetUp();
        // The folder is made before the translator is pointed at it, so files written under
        // "core/" by write_file land where the reader looks.
        fs::create_directory(dir / "core");
        translator.core_dir = core.c_str();
    }

    // The reader on the list file `list`, the distance file and the prefix.
    std::string read_set(std::string const& list, const char* dist_name, const char* prefix)
    {
        // Each population file is named prefix + listed name + ".pop": the prefix "k_" and the
        // name "pop1" give k_pop1.pop, and the sample is named "k_pop1".
        translator.dist_file_name = dist_name;
        translator.pop_file_prefix = prefix;
        // The list text is read under the name set.lst; the returned text is the project written
        // from the set. The fixture's status holds 1 on success and 0 on a refusal.
        return read_alone(&imp_exp::read_win_kesta, "set.lst", list);
    }
};

// The list's first line gives the group count and the title, whose quotes are dropped. Each
// following line is one group, and "+++" starts another group on the same line. Here "pop1 pop2
// +++ pop3" gives two groups and "pop4" a third, and nothing after the blank line becomes a group.
TEST_F(WinKestaTest, SetBecomesFrequencySamplesWithAnExternalMatrixAndGroups)
{
    write_file("k_pop1.pop", "10 first pop 7\nh1 6\nh2 4\n");
    // Leading blanks, a tab and CR LF line ends: the size is still 8, and the first line is kept
    // as a comment with its tab but without the carriage return.
    write_file("k_pop2.pop", "  8\tsecond\r\nh1 8\r\n");
    // A blank line in the body is copied into SampleData as it stands, and fractional frequencies
    // such as .5 pass through unchanged.
    write_file("k_pop4.pop", "2\n\nh1 1.5\nh2 .5\n");
    // Found in the core directory only.
    write_file("core/k_pop3.pop", "3\nh2 3\n");
    // The labels line "h1 h2 " gives MatrixSize=2. The matrix is not copied into the project but
    // named EXTERN by its path in the core folder.
    write_file("core/kesta.dis", "h1 h2 \n   0.00000\n   1.00000   0.00000");
    std::string text = read_set("3 My \"data\"\npop1 pop2 +++ pop3\r\npop4\n\nnot a group\n",
                                "kesta.dis", "k_");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text,
              "[Profile]\n"
              "\t Title=\"My data\"\n"
              "\t NbSamples=4\n"
              "\t GenotypicData=0\n"
              "\t DataType=FREQUENCY\n"
              "\t LocusSeparator=NONE\n"
              "\n\n"
              "[Data]\n"
              "\n"
              "\t\t[[DistanceMatrix]] \n"
              "\t\t     MatrixName=\"Generic Distmat\"\n"
              "\t\t     MatrixSize=2\n"
              "\t\t     LabelPosition=LINE \n"
              "\t\t     MatrixData=EXTERN \"" + core + "kesta.dis\"\n"
              "\n"
              "\t [[Samples]]\n"
              "# 10 first pop 7\n"
              "\t\t SampleName=\"k_pop1\"\n"
              "\t\t SampleSize=10\n"
              "\t\t SampleData={\n"
              "h1 6\nh2 4\n\n"
              "}\n\n"
              "#   8\tsecond\n"
              "\t\t SampleName=\"k_pop2\"\n"
              "\t\t SampleSize=8\n"
              "\t\t SampleData={\n"
              "h1 8\n\n"
              "}\n\n"
              "# 3\n"
              "\t\t SampleName=\"k_pop3\"\n"
              "\t\t SampleSize=3\n"
              "\t\t SampleData={\n"
              "h2 3\n\n"
              "}\n\n"
              "# 2\n"
              "\t\t SampleName=\"k_pop4\"\n"
              "\t\t SampleSize=2\n"
              "\t\t SampleData={\n"
              "\nh1 1.5\nh2 .5\n\n"
              "}\n\n"
              "     [[Structure]]\n"
              "     \tStructureName=\"Generic structure\"\n"
              "     \tNbGroups=3\n"
              "     \tIndividualLevel=0\n"
              "\t\tGroup={\n"
              "\"k_pop1\"\n\"k_pop2\"\n"
              "}\n \t\tGroup={\n"
              "\"k_pop3\"\n"
              "}\n \t\tGroup={\n"
              "\"k_pop4\"\n"
              "}\n\n");
}

// A list line of 1500 names and a data line of 12003 characters must come through whole, not cut
// at some read buffer.
TEST_F(WinKestaTest, LongLinesAndLongFirstWordsAreReadWhole)
{
    write_file("kesta.dis", "h1\n0\n");
    std::string names, members;
    // Each name is "pop" plus five digits and a tab, 9 characters, so the single group line holds
    // 13500 characters; every name must land in the one group, in order.
    for (int i = 0; i < 1500; ++i) {
        std::string name = "pop" + std::to_string(10000 + i);
        names += name + "\t";
        members += "\"k_" + name + "\"\n";
    }
    // The 12000 sevens form one unbroken word, so the line cannot be split at a blank without
    // being cut.
    std::string haplotype = "h1 " + std::string(12000, '7') + "\n";
    // The first 1499 populations get a one-line body; only pop11499, the last on the line, carries
    // the long haplotype.
    for (int i = 0; i < 1499; ++i)
        write_file("k_pop" + std::to_string(10000 + i) + ".pop", "1\nh1 1\n");
    write_file("k_pop11499.pop", "3 last\n" + haplotype);
    // The leading zeros of "000000000001" still give one group, and the rest of the line,
    // "groups", becomes the title.
    std::string text = read_set("000000000001 groups\n" + names + "\n", "kesta.dis", "k_");
    EXPECT_THAT(text, HasSubstr("\t Title=\"groups\"\n\t NbSamples=1500\n"));
    EXPECT_THAT(text, HasSubstr("     \tNbGroups=1\n"));
    EXPECT_THAT(text, HasSubstr("\t\tGroup={\n" + members + "}\n\n"));
    EXPECT_THAT(text, HasSubstr("\t\t SampleSize=3\n\t\t SampleData={\n" + haplotype + "\n}\n"));
}

// Any input that cannot be opened ends the import with status 0, the cause logged and no "done."
// line.
TEST_F(WinKestaTest, SourceFilesThatCannotBeOpenedStopTheImport)
{
    write_file("set.lst", "1 Set\npop1\n");
    write_file("kesta.dis", "h1\n0\n");
    struct Case {
        int format;
        std::string input;
        const char* dist_name;
        std::string logged;
    };
    // The main input file appears in the message with its full path, while the distance file
    // appears as it was given: compare "none.dis" with folder + "none.lst".
    const std::string input = "Translator is unable to open the input file ";
    const std::string missing = ", which does not exist";
    std::string folder = dir.string() + "/";
    // Phylip and Mega share the same message for a missing input, so one table covers three
    // readers.
    const std::vector<Case> cases = {
        {FORMAT_PHYLIP, "none.phy", "", input + folder + "none.phy" + missing},
        {FORMAT_MEGA, "none.meg", "", input + folder + "none.meg" + missing},
        {FORMAT_WINKESTA, "none.lst", "kesta.dis", input + folder + "none.lst" + missing},
        {FORMAT_WINKESTA, "set.lst", "none.dis", input + "none.dis" + missing},
        {FORMAT_WINKESTA, "set.lst", "kesta.dis",
         "Translator is unable to open the population file pop1.pop of population pop1, in the "
         "working directory or the core directory"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.logged);
        translator.dist_file_name = c.dist_name;
        import_file(c.format, (dir / c.input).string());
        EXPECT_EQ(status, 0);
        std::string log = take_log();
        EXPECT_THAT(log, HasSubstr("\n\t\t" + c.logged + "\n"));
        // The missing "done." shows that the import stopped at the failure rather than logging it
        // and going on.
        EXPECT_THAT(log, Not(HasSubstr("done.")));
    }

    // A distance or population file that is no regular file is not opened:
    // a FIFO would block the import, a device be read without end.
    AlarmGuard guard(60);
    for (NonRegularFile const& odd : NON_REGULAR_FILES) {
        // Each kind of non-regular file stands in once for the distance file and once for the
        // population file of pop1.
        for (std::string name : {"odd.dis", "pop1.pop"}) {
            SCOPED_TRACE(name + " " + odd.kind);
            ASSERT_TRUE(odd.make(dir / name));
            // When pop1.pop is the odd file, the good kesta.dis is named, so only the population
            // file can be the cause.
            translator.dist_file_name = name == "odd.dis" ? "odd.dis" : "kesta.dis";
            import_file(FORMAT_WINKESTA, (dir / "set.lst").string());
            EXPECT_EQ(status, 0);
            const char* file = name == "odd.dis" ? "distance" : "population";
            EXPECT_THAT(take_log(), HasSubstr(std::string("\n\t\tThe ") + file + " file " + name
                                              + " is " + odd.kind + "\n"));
            // Removing the odd file frees the name, so the next kind can be made at the same path,
            // and pop1.pop does not stay in place for later rounds.
            fs::remove_all(dir / name);
        }
    }
}

// Every case ends with status 0 and a log of exactly one line, the cause, so the reader stops at
// its first fault.
TEST_F(WinKestaTest, SetThatIsNotLaidOutAsWinKestaIsRefusedWithItsCause)
{
    write_file("kesta.dis", "h1 h2\n0\n1 0\n");
    write_file("k_a.pop", "3\nh1 2\nh2 1\n");
    struct Case {
        const char* why;
        std::string list;
        std::string pop_b;      // k_b.pop
        const char* dist_name;
        std::string cause;
    };
    // Both lists name the populations a and b; k_a.pop stays valid, so each cause comes from the
    // list, k_b.pop or the distance file.
    const std::string pop = "k_b.pop";
    const std::vector<Case> cases = {
        {"an empty list file", "", "1\nh1 1\n", "kesta.dis",
         "Line 1 of the WinKesta list file, \"\", does not begin with the number of groups"},
        {"a title without the number of groups", "Colonies\na b\n", "1\nh1 1\n", "kesta.dis",
         "Line 1 of the WinKesta list file, \"Colonies\", does not begin with the number of "
         "groups"},
        {"no group line", "1 Colonies\n\na b\n", "1\nh1 1\n", "kesta.dis",
         "The WinKesta list file names no population: its second line, the first group's, is "
         "empty or missing"},
        {"a group line of blanks", "2 Colonies\na\n   \n", "1\nh1 1\n", "kesta.dis",
         "Line 3 of the WinKesta list file, \"   \", holds a group without population"},
        {"a group marker at the end of a line", "2 Colonies\na +++\nb\n", "1\nh1 1\n", "kesta.dis",
         "Line 2 of the WinKesta list file, \"a +++\", holds a group without population"},
        {"other groups than the first line says", "3 Colonies\na\nb\n", "1\nh1 1\n", "kesta.dis",
         "The first line of the WinKesta list file gives 3 groups, its group lines give 2"},
        {"an empty population file", "2 Colonies\na\nb\n", "", "kesta.dis",
         "The population file " + pop + " is empty"},
        {"no sample size", "2 Colonies\na\nb\n", "h1 1\n", "kesta.dis",
         "Line 1 of the population file " + pop + ", \"h1 1\", does not begin with the sample "
         "size"},
        {"no haplotype", "2 Colonies\na\nb\n", "1\n\n", "kesta.dis",
         "The population file " + pop + " holds no haplotype"},
        {"a haplotype without its frequency", "2 Colonies\na\nb\n", "2\nh1 1\nh2\n", "kesta.dis",
         "Line 3 of the population file " + pop + ", \"h2\", is not a haplotype's id and "
         "frequency"},
        {"a frequency that is not a number", "2 Colonies\na\nb\n", "2\nh1 1x\n", "kesta.dis",
         "Line 2 of the population file " + pop + ", \"h1 1x\", is not a haplotype's id and "
         "frequency"},
        {"a distance file without labels", "2 Colonies\na\nb\n", "1\nh1 1\n", "empty.dis",
         "The distance file empty.dis holds no haplotype label on its first line"},
        // A run would find no distances for it.
        {"a haplotype that is not among the labels", "2 Colonies\na\nb\n", "3\nh1 1\nh3 2\n",
         "kesta.dis",
         "Line 3 of the population file " + pop + " names the haplotype \"h3\", which is not "
         "among the labels of the distance file kesta.dis"},
        {"#h1 for the label h1", "2 Colonies\na\nb\n", "1\n#h1 1\n", "kesta.dis",
         "Line 2 of the population file " + pop + " names the haplotype \"#h1\", which is not "
         "among the labels of the distance file kesta.dis"},
        // The project names the distance file as it stands: its labels cannot be renamed.
        {"a label that begins a comment", "2 Colonies\na\nb\n", "1\n#h1 1\n", "hash.dis",
         "The label \"#h1\" on line 1 of the distance file hash.dis holds a '#', a '}' or a "
         "control character, which a project cannot read in a label"},
        {"a label that ends a block", "2 Colonies\na\nb\n", "1\n} 1\n", "brace.dis",
         "The label \"}\" on line 1 of the distance file brace.dis holds a '#', a '}' or a "
         "control character, which a project cannot read in a label"},
    };
    // empty.dis has a blank first line and so no labels. The '#' in hash.dis and the '}' in
    // brace.dis are refused because the project would name that file EXTERN, and the project
    // reader could not read such labels there.
    write_file("empty.dis", "\n0\n");
    write_file("hash.dis", "#h1 h2\n0\n1 0\n");
    write_file("brace.dis", "h1 }\n0\n1 0\n");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        // k_b.pop is rewritten for each case, so no case sees the previous case's population file.
        write_file("k_b.pop", c.pop_b);
        read_set(c.list, c.dist_name, "k_");
        EXPECT_EQ(status, 0);
        // An exact match of the log, not a substring, shows that only this one cause is logged.
        EXPECT_EQ(take_log(), "\n\t\t" + c.cause + "\n");
    }
}

// After the labels line, row n must hold n numbers, the last being the diagonal. With labels A B C
// the rows are "0", "1 0" and "2 3 0"; a full square matrix or a missing row is refused.
TEST_F(WinKestaTest, DistanceRowsThatAreNotTheLowerTriangleOfTheLabelsAreRefused)
{
    write_file("k_a.pop", "3\nA 2\nB 1\n");
    struct Case {
        const char* why;
        const char* distances;
        std::string cause;  // after "Line <n> of the distance file set.dis"
    };
    const std::string missing_labels = " (its first line, \"   0.00000\", is taken as the "
                                       "haplotype labels: is the line of labels missing?)";
    const std::vector<Case> cases = {
        // The first row is taken as the labels: one haplotype for three.
        {"no label line", "   0.00000\n   1.00000   0.00000\n   2.00000   3.00000   0.00000",
         "Line 2 of the distance file set.dis, \"   1.00000   0.00000\", holds 2 distances where "
         "row 1 of the lower triangle holds 1" + missing_labels},
        {"a row cut", "A B C\n0\n1 0\n2 3\n",
         "Line 4 of the distance file set.dis, \"2 3\", holds 2 distances where row 3 of the "
         "lower triangle holds 3"},
        {"a row ending with a comma", "A B C\n0\n1, 0\n2 3 0\n",
         "Line 3 of the distance file set.dis: \"1,\" is not a distance"},
        {"distances separated by commas", "A B C\n0\n1,0\n2,3,0\n",
         "Line 3 of the distance file set.dis: \"1,0\" is not a distance"},
        {"an empty row", "A B C\n0\n\n1 0\n2 3 0\n",
         "Line 3 of the distance file set.dis, \"\", holds 0 distances where row 2 of the lower "
         "triangle holds 2"},
        {"a full matrix", "A B C\n0 1 2\n1 0 3\n2 3 0\n",
         "Line 2 of the distance file set.dis, \"0 1 2\", holds 3 distances where row 1 of the "
         "lower triangle holds 1"},
        {"rows missing", "A B C\n0\n1 0\n",
         "The distance file set.dis ends after 2 of the 3 rows of its haplotype labels"},
        {"a row too many", "A B\n0\n1 0\n2 3 0\n",
         "Line 4 of the distance file set.dis, \"2 3 0\", comes after the 2 rows of its 2 "
         "haplotype labels"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        write_file("set.dis", c.distances);
        read_set("1 Colonies\na\n", "set.dis", "k_");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(take_log(), "\n\t\t" + c.cause + "\n");
    }
    // Blank lines after the last row, and numbers in every form the project
    // reader takes.
    write_file("set.dis", "A B C\r\n0\n1e-3\t0\n-2.5 +3 0.\n\n  \n");
    EXPECT_THAT(read_set("1 Colonies\na\n", "set.dis", "k_"),
                HasSubstr("\t\t     MatrixSize=3\n"));
    EXPECT_EQ(status, 1);
}

// Three samples in two groups, with a matrix of three labels. The '/' in the first sample's name
// and the value 1500.25, wider than the others, test how the writer names files and lays out the
// distances.
const char* const FREQUENCY_PROJECT =
    "[Profile]\n  Title=\"Kesta\"  NbSamples=3  GenotypicData=0\n"
    "  DataType=FREQUENCY  LocusSeparator=NONE\n"
    "[Data]\n"
    "[[DistanceMatrix]]\n  MatrixName=\"dists.dis\"  MatrixSize=3\n"
    "  MatrixData={\nh1 h2 h3\n0\n1.5 0\n2 1500.25 0\n}\n"
    "[[Samples]]\n"
    "  SampleName=\"a/b_north\"  SampleSize=10\n  SampleData={\nh1 6\nh2 4\n}\n"
    "  SampleName=\"north_b\"  SampleSize=8\n  SampleData={\nh1 2\nh3 6\n}\n"
    "  SampleName=\"south\"  SampleSize=5\n  SampleData={\nh2 5\n}\n"
    "[[Structure]]\n  StructureName=\"s\"  NbGroups=2\n"
    "  Group={\n\"a/b_north\"\n\"north_b\"\n}\n  Group={\n\"south\"\n}\n";

// The list gives the group count and title, then one line per group holding the populations'
// numbers in sample order. The note reports that 1500.25 fills its 10-character field.
TEST_F(WinKestaTest, WriterMakesPopulationAndDistanceFilesAndTheList)
{
    ASSERT_TRUE(open_project(FREQUENCY_PROJECT));
    // Sizes are written rounded to the nearest whole number: 24.9 is written as 25 and 24.45 as
    // 24, as the .pop files below show.
    project.samples->Populations.data[0]->SampleSize = 24.9;
    project.samples->Populations.data[1]->SampleSize = 24.45;
    translator.output_name = "kesta.lst";
    EXPECT_EQ(write_alone(&imp_exp::write_win_kesta),
              "2 Kesta\n"
              "1 2 \n"
              "3 \n"
              "\n"
              "  Some distances of kesta_dist.dis fill their field of 10 characters:\n"
              "  a blank separates each of them from the value before it.\n");
    EXPECT_EQ(status, 1);
    // The stem is the first five characters of the first sample's name, kept
    // in the working directory.
    EXPECT_EQ(read_text(dir / "a_b_n1.pop"), "25 a/b_north\nh1  6\nh2  4\n");
    EXPECT_EQ(read_text(dir / "a_b_n2.pop"), "24 north_b\nh1  2\nh3  6\n");
    EXPECT_EQ(read_text(dir / "a_b_n3.pop"), "5 south\nh2  5\n");
    // The distance file is named after the output, not after the matrix.
    EXPECT_FALSE(fs::exists(dir / "dists.dis"));
    // Distances are written 10 characters wide with 5 decimals: "   1.50000". 1500.25 becomes
    // "1500.25000", exactly 10 characters, so only the separating blank stands before it. Note
    // that no line break ends the last row.
    EXPECT_EQ(read_text(dir / "kesta_dist.dis"),
              "h1 h2 h3 \n"
              "   0.00000\n"
              "   1.50000   0.00000\n"
              "   2.00000 1500.25000   0.00000");
}

TEST_F(WinKestaTest, WriterRefusesProjectsWithoutStructureOrMatrixOrWithGenotypes)
{
    std::string unstructured = FREQUENCY_PROJECT;
    // Erasing from "[[Structure]]" to the end drops the structure and nothing else.
    unstructured.erase(unstructured.find("[[Structure]]"));
    std::string without_matrix = FREQUENCY_PROJECT;
    std::size_t matrix = without_matrix.find("[[DistanceMatrix]]");
    // Only the text from "[[DistanceMatrix]]" up to "[[Samples]]" is cut, so the samples and the
    // structure stay.
    without_matrix.erase(matrix, without_matrix.find("[[Samples]]") - matrix);
    std::string genotypic_text =
        "[Profile]\n  Title=\"G\"  NbSamples=1  GenotypicData=1\n  DataType=STANDARD\n"
        "[Data]\n[[Samples]]\n  SampleName=\"a\"  SampleSize=2\n  SampleData={\n i1 1 x\n y\n}\n";
    struct Case {
        const char* name;
        std::string project_text;
        const char* refusal;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no structure", unstructured,
         "\tNo genetic structure has been defined, it makes therefore no sense to\n"
         " build a WinKesta file.\n",
         "\t\tNo genetic structure has been defined, it makes therefore no sense to build a "
         "WinKesta file.\n"},
        // The structure is tested first.
        {"genotypic without structure", genotypic_text,
         "\tNo genetic structure has been defined, it makes therefore no sense to\n"
         " build a WinKesta file.\n",
         "\t\tNo genetic structure has been defined, it makes therefore no sense to build a "
         "WinKesta file.\n"},
        {"genotypic",
         genotypic_text + "[[Structure]]\n  StructureName=\"s\"  NbGroups=1\n  Group={\n\"a\"\n}\n",
         "    WinKesta accepts only Haplotypic data format, the\n"
         "    source data file contained Genoytypic data\n",
         "\t\tWinKesta accepts only Haplotypic data format, the source data file contained "
         "Genoytypic data\n"},
        // A distance file without distances would give a set that cannot be read.
        {"no distance matrix", without_matrix,
         "  No distance matrix has been defined, and a WinKesta data set\n"
         "  needs the distances between its haplotypes.\n",
         "\t\tNo distance matrix has been defined, and a WinKesta data set needs the distances "
         "between its haplotypes.\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // export_text returns what the writer printed to the console, here the refusal, which the
        // log repeats on one line.
        EXPECT_EQ(export_text(FORMAT_WINKESTA, c.project_text), c.refusal);
        EXPECT_EQ(status, WRITER_REFUSED);
        std::string log = take_log();
        EXPECT_THAT(log, HasSubstr(c.logged));
        EXPECT_THAT(log, Not(HasSubstr("done.")));
        // A refusal leaves no file behind: a1.pop and a_b_n1.pop are the names the writer would
        // give the first population file of these projects.
        EXPECT_FALSE(fs::exists(dir / "a1.pop"));
        EXPECT_FALSE(fs::exists(dir / "a_b_n1.pop"));
        EXPECT_FALSE(fs::exists(dir / "dists.dis"));
        EXPECT_FALSE(fs::exists(dir / "dist_mat.dis"));
    }
}

// A haplotype missing at every locus, which the data preparation takes out
// of its sample, keeps its place and its copies in the population file; a
// haplotype that is not among the matrix's labels, which the WinKesta
// reader would refuse, refuses the set.
TEST_F(WinKestaTest, WriterListsAHaplotypeMissingAtEveryLocusAndRefusesOneWithoutDistances)
{
    // Only the matrix labels change between calls. Sample north holds t2, a haplotype of '?' at
    // every site, and both samples share t2 and h3.
    auto dna_project = [](const char* labels) {
        return "[Profile]\n  Title=\"Kesta\"  NbSamples=2  GenotypicData=0\n"
               "  DataType=DNA  LocusSeparator=NONE  MissingData='?'\n[Data]\n"
               "[[DistanceMatrix]]\n  MatrixName=\"d\"  MatrixSize=3\n  MatrixData={\n"
               + std::string(labels) + "\n0\n0.5 0\n1 2 0\n}\n[[Samples]]\n"
               "  SampleName=\"north\"  SampleSize=4\n  SampleData={\nh1 1 ACGT\nt2 2 ????\n"
               "h3 1 ACCT\n}\n"
               "  SampleName=\"south\"  SampleSize=2\n  SampleData={\nh3 1 ACCT\nt2 1 ????\n}\n"
               "[[Structure]]\n  StructureName=\"s\"  NbGroups=1\n"
               "  Group={\n\"north\"\n\"south\"\n}\n";
    };
    // Both samples form the single group "1 2 ". t2 keeps its place and its count of 2 in
    // north1.pop even though it is all missing data.
    EXPECT_EQ(export_text(FORMAT_WINKESTA, dna_project("h1 t2 h3")), "1 Kesta\n1 2 \n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_text(dir / "north1.pop"), "4 north\nh1  1\nt2  2\nh3  1\n");
    EXPECT_EQ(read_text(dir / "north2.pop"), "2 south\nh3  1\nt2  1\n");
    // Removed so that each refusal below can show that no population file was written.
    fs::remove(dir / "north1.pop");

    struct Case {
        const char* labels;
        const char* haplotype;  // as the refusal names it
    };
    // Renaming either t2 or h3 in the labels refuses the set. The message names the missing
    // haplotype together with the first sample that holds it, north.
    const Case cases[] = {
        {"h1 x2 h3", "\"t2\" of the sample \"north\""},
        {"h1 t2 x3", "\"h3\" of the sample \"north\""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.labels);
        std::string refusal = std::string("  The haplotype ") + c.haplotype
                              + " is not among the labels of the\n  distance matrix, and a "
                                "WinKesta data set needs the distances between\n  its haplotypes.\n";
        EXPECT_EQ(export_text(FORMAT_WINKESTA, dna_project(c.labels)), refusal);
        EXPECT_EQ(status, WRITER_REFUSED);
        EXPECT_THAT(take_log(), HasSubstr("\t\tThe haplotype " + std::string(c.haplotype)
                                          + " is not among the labels of the distance matrix"));
        EXPECT_FALSE(fs::exists(dir / "north1.pop"));
    }
}

// The writer's output is read back by the WinKesta reader. out_dist.dis and the prefix "a_b_n" are
// the names the writer gave the distance and population files, so the files are found without
// renaming.
TEST_F(WinKestaTest, SetWrittenAndReadBackGivesTheSameSamplesGroupsAndMatrixSize)
{
    std::string list = export_text(FORMAT_WINKESTA, FREQUENCY_PROJECT);
    ASSERT_EQ(status, 1);
    std::string text = read_set(list, "out_dist.dis", "a_b_n");
    // The title after the number of groups is the project's, as it was.
    EXPECT_THAT(text, StartsWith("[Profile]\n\t Title=\"Kesta\"\n\t NbSamples=3\n"));
    EXPECT_THAT(text, HasSubstr("MatrixSize=3\n"));

    ASSERT_TRUE(open_project(text)) << text;
    Samples& samples = *project.samples;
    ASSERT_EQ(samples.Populations.count, 3);
    // Each sample's haplotype ids and counts, in file order, must match FREQUENCY_PROJECT exactly.
    const std::vector<std::string> expected = {"h1 6 h2 4 ", "h1 2 h3 6 ", "h2 5 "};
    for (int i = 0; i < 3; ++i) {
        Population& sample = *samples.Populations.data[i];
        // Sample names come back as the file stems "a_b_n1" to "a_b_n3", not as the names in the
        // project.
        EXPECT_EQ(std::string(sample.name.str), "a_b_n" + std::to_string(i + 1));
        std::string haplotypes;
        for (int h = 0; h < sample.haplotypes.count; ++h)
            haplotypes += std::string(sample.haplotypes.data[h]->haplotype->id.str) + " "
                          + std::to_string(sample.haplotypes.data[h]->count) + " ";
        EXPECT_EQ(haplotypes, expected[i]);
    }
    Structure& structure = *project.structure;
    ASSERT_EQ(structure.NbGroups, 2);
    EXPECT_EQ(structure.Groups[0].count, 2);
    EXPECT_EQ(structure.Groups[1].count, 1);
    // The second group's single member is the same Population object as the third sample, so the
    // groups refer to the samples rather than to copies.
    EXPECT_EQ(structure.Groups[1].data[0], samples.Populations.data[2]);
    EXPECT_EQ(project.dist_mat.size, 3);
    // 1500.25 was written as "1500.25000" and reads back as the same double.
    EXPECT_DOUBLE_EQ(project.dist_mat(2, 1), 1500.25);
}

} // namespace
