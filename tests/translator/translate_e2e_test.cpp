// End-to-end tests of the translate mode: the built drovexec converts files
// of tests/data/translator in a fresh temporary folder as a user would, and
// the files it writes, its log and its exit status are checked. Where an
// independent GenePop reader (the Biopython package) is installed, it checks
// the GenePop files both ways.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/non_regular_files.h"
#include "support/temp_log.h"
#include "translator/external_tools.h"
#include "translator/imp_exp.h"
#include "translator/translator_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The folder of the translator's input fixtures and golden files.
const fs::path TRANSLATOR_DATA = fs::path(DROV_TEST_DATA) / "translator";
// The examples folder, two levels above the test data. The README that readme_blocks reads is in
// its parent folder.
const fs::path EXAMPLES = fs::path(DROV_TEST_DATA).parent_path().parent_path() / "examples";

// Runs the built program in a working folder. `work`, `root`, `out`, `err` and the run list
// written by add_translation come from DrovexecTest.
class TranslateE2E : public DrovexecTest {
protected:
    // Copies a fixture's text under a new name in the working folder. The name may include a
    // subfolder, as "data/wolves.gen" shows.
    void add_fixture(std::string const& fixture, std::string const& name)
    {
        write(name, read_text(TRANSLATOR_DATA / fixture));
    }

    // Runs a shell command in the working folder: its output and errors.
    std::string run_command(std::string const& command)
    {
        // The capture file lies under `root`, outside `work`, so it never shows among the working
        // folder's files. Stdout and stderr are merged, and the command's exit status is not
        // returned.
        std::string full = "cd '" + work.string() + "' && " + command + " > '"
                           + (root / "command.txt").string() + "' 2>&1";
        std::system(full.c_str());
        return read_text(root / "command.txt");
    }
};

TEST_F(TranslateE2E, GenePopFileBecomesAProjectThatRunsAndTranslatesBack)
{
    add_fixture("wolves.gen", "data/wolves.gen");
    // Files of the user's with the names the temporary files once had.
    write("trans_out.txt", "a file of the user's\n");
    write("core/dum_dro.drp", "a file of the user's\n");
    // The seed of an earlier run, which a translation draws nothing from.
    const std::string earlier_seed = "Random number generator initialized with lidum=-77\n";
    write("randseed.txt", earlier_seed);
    // core/ already exists from the write on the line above, so this create_directory just returns
    // false.
    fs::create_directory(work / "core");
    // The second argument names the core directory, which the log then reports as "Core Program
    // Directory: core/".
    add_translation({"Genepop", "Drovalen", "data/wolves.gen", "data/wolves.drp", "1"}, "core");

    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(out, "Drovexec terminated gracefully\n");
    std::string project = read_text(work / "data" / "wolves.drp");
    // Matches the first line with its date and time. match_continuous anchors the match at the
    // start, so the suffix is the rest of the project, which is compared whole to the golden file.
    static const std::regex first_line(
        R"(#File created by Drovalen translator on \d\d/\d\d/\d{4} at \d\d:\d\d:\d\d\)\n)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(project, found, first_line, std::regex_constants::match_continuous));
    EXPECT_EQ(found.suffix().str(), read_text(TRANSLATOR_DATA / "golden_wolves.txt"));

    std::string log = read_text(work / "data" / "Drovalen_log.txt");
    EXPECT_THAT(log, StartsWith("Log file path: data/Drovalen_log.txt\n"
                                "Core Program Directory: core/\n"
                                "\tReading  data/wolves.gen ...\tdone.\n"));
    // The translation leaves randseed.txt as it was. Only the run below changes it, and
    // translating back leaves the run's seed in place.
    EXPECT_EQ(read_text(work / "randseed.txt"), earlier_seed);
    EXPECT_THAT(log, HasSubstr("\n    Writing  data/wolves.drp... done.\n"));
    EXPECT_EQ(read_text(work / "trans_out.txt"), "a file of the user's\n");
    EXPECT_EQ(read_text(work / "core" / "dum_dro.drp"), "a file of the user's\n");
    // No temporary file of the translator stays in the working folder, and the user's files of the
    // same names keep their text.
    EXPECT_EQ(translator_temporaries(work), "");

    // The project runs as it was written.
    write("data/run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("data/wolves.drp data/run.drs"), 0) << err;
    EXPECT_THAT(read_text(work / "data" / "wolves.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of data/wolves.drp\n"));
    const std::string run_seed = "Random number generator initialized with lidum=-4242\n";
    EXPECT_EQ(read_text(work / "randseed.txt"), run_seed);

    // No diploid flag here: that line is asked for only when the source is GenePop.
    add_translation({"Drovalen", "Genepop", "data/wolves.drp", "data/back.gen"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(read_text(work / "randseed.txt"), run_seed);
    EXPECT_THAT(read_text(work / "data" / "Drovalen_log.txt"), Not(HasSubstr("lidum")));
    EXPECT_EQ(read_text(work / "data" / "back.gen"),
              read_text(TRANSLATOR_DATA / "golden_wolves_back.gen"));
    EXPECT_THAT(read_text(work / "data" / "Drovalen_log.txt"),
                HasSubstr("\tReading  data/wolves.drp ...\tdone.\n"));
    EXPECT_EQ(read_text(work / "trans_out.txt"), "a file of the user's\n");
    EXPECT_EQ(translator_temporaries(work), "");
}

// The indented blocks of the README's section `heading`, each without its
// indentation, in order.
std::vector<std::string> readme_blocks(std::string const& heading)
{
    std::istringstream readme(read_text(EXAMPLES.parent_path() / "README.md"));
    std::vector<std::string> blocks;
    std::string line;
    bool inside = false, in_block = false;
    while (std::getline(readme, line)) {
        // A "## " heading switches sections. Only lines inside the heading asked for can count.
        if (line.rfind("## ", 0) == 0)
            inside = line == heading;
        // A line counts when it starts with four blanks. A run of such lines makes one block, and
        // any other line, blank ones included, ends it: "    a\n    b\n\n    c" gives "a\nb\n" and
        // "c\n".
        bool indented = inside && line.rfind("    ", 0) == 0;
        if (indented && !in_block)
            blocks.emplace_back();
        if (indented)
            blocks.back() += line.substr(4) + "\n";
        in_block = indented;
    }
    return blocks;
}

TEST_F(TranslateE2E, ReadmeExampleRunsAsWritten)
{
    // The README must hold exactly two indented blocks under this heading: the run list, then the
    // command.
    std::vector<std::string> blocks = readme_blocks("## Translate a data file");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1], "(cd examples && ../build/release/drovexec)\n");
    // The example file of the project, the run list as the README shows it,
    // and the program where the command looks for it.
    fs::create_directories(work / "examples");
    fs::copy_file(EXAMPLES / "wolves.gen", work / "examples" / "wolves.gen");
    write("examples/dro_run.txt", blocks[0]);
    fs::create_directories(work / "build" / "release");
    // The command runs ../build/release/drovexec from examples, so the built program is linked at
    // that path inside the working folder.
    fs::create_symlink(program, work / "build" / "release" / "drovexec");

    std::string command = "cd '" + work.string() + "' && " + blocks[1];
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string project = read_text(work / "examples" / "wolves.drp");
    // The project of the test fixture of the same data, read from another name.
    std::string golden = read_text(TRANSLATOR_DATA / "golden_wolves.txt");
    ASSERT_THAT(project, StartsWith("#File created by Drovalen translator on "));
    // The first line carries the date, and the second names the input as the run list gave it.
    // Both are compared apart from the rest; the golden file's own first line is dropped.
    std::size_t second_line = project.find('\n') + 1;
    EXPECT_EQ(project.substr(second_line, project.find('\n', second_line) + 1 - second_line),
              "#The input file was \"wolves.gen\"  with format \"GenePop\" \n");
    EXPECT_EQ(project.substr(project.find('\n', second_line) + 1),
              golden.substr(golden.find('\n') + 1));
}

TEST_F(TranslateE2E, FailedTranslationSaysWhyWritesNoOutputAndExitsNonZero)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string cause;
        std::string console;  // the cause as the console shows it
    };
    std::vector<Case> cases = {
        {"missing input", {"Genepop", "Drovalen", "data/none.gen", "data/out.drp", "1"},
         "\tReading  data/none.gen ...\n\t\tTranslator is unable to open the input file "
         "data/none.gen, which does not exist\n",
         "Translator is unable to open the input file data/none.gen, which does not exist"},
        {"unreadable project", {"Drovalen", "Genepop", "data/bad.drp", "data/out.gen"},
         "\t\tTranslator is unable to open the Drovalen File: missing required keywords "
         "definition in project file\n",
         "Translator is unable to open the Drovalen File: missing required keywords definition in "
         "project file"},
        {"FIFO input", {"Phylip", "Drovalen", "data/fifo.phy", "data/out.drp"},
         "\tReading  data/fifo.phy ...\n\t\tThe input file \"data/fifo.phy\" is a FIFO, not a "
         "regular file: nothing converted\n",
         "The input file \"data/fifo.phy\" is a FIFO, not a regular file: nothing converted"},
        {"empty Phylip file", {"Phylip", "Drovalen", "data/empty.phy", "data/out.drp"},
         "\tReading  data/empty.phy ...\n\t\tThe Phylip file is empty: it holds no header line, "
         "nothing is read\n",
         "The Phylip file data/empty.phy is empty: it holds no header line, nothing is read"},
        {"Mega comment not closed", {"Mega", "Drovalen", "data/open.meg", "data/out.drp"},
         "\tReading  data/open.meg ...\n\t\tThe comment that line 4 of the Mega file opens with "
         "\"[\" is not closed: nothing is read\n",
         "The comment that line 4 of the Mega file data/open.meg opens with \"[\" is not closed: "
         "nothing is read"},
        // The project reader holds no longer line.
        {"project line too long", {"Drovalen", "Phylip", "data/long.drp", "data/out.phy"},
         "\t\tTranslator is unable to read the input file data/long.drp: line 3 of "
         "\"data/long.drp\" is longer than 1001100 characters\n",
         "Translator is unable to read the input file data/long.drp: line 3 of \"data/long.drp\" "
         "is longer than 1001100 characters"},
        // The project written is read back as a run reads it, named by its source.
        {"written project line too long", {"Phylip", "Drovalen", "data/wide.phy", "data/out.drp"},
         "\t\tTranslator is unable to make the copy of the project it wrote that a run would "
         "read: line 17 of the project written from data/wide.phy is longer than 1001100 "
         "characters\n",
         "Translator is unable to make the copy of the project it wrote that a run would read: "
         "line 17 of the project written from data/wide.phy is longer than 1001100 characters"},
        {"missing population file",
         {"WinKesta", "Drovalen", "data/set.lst", "data/out.drp", "data/set.dis", "data/set_"},
         "\tReading  data/set.lst ...\n\t\tTranslator is unable to open the population file "
         "data/set_pop1.pop of population pop1, in the working directory or the core directory\n",
         "Translator is unable to open the population file data/set_pop1.pop of population pop1, "
         "in the working directory or the core directory"},
        {"missing distance file",
         {"WinKesta", "Drovalen", "data/set.lst", "data/out.drp", "data/none.dis", "data/set_"},
         "\tReading  data/set.lst ...\n\t\tTranslator is unable to open the input file "
         "data/none.dis, which does not exist\n",
         "Translator is unable to open the input file data/none.dis, which does not exist"},
        {"output that is the input", {"Genepop", "Drovalen", "data/in.gen", "data/in.gen", "1"},
         "\t\tTranslator will not write data/in.gen: it is the input file data/in.gen of this "
         "translation\n",
         "Translator will not write data/in.gen: it is the input file data/in.gen of this "
         "translation"},
    };
    // Opening the FIFO for reading would block with no writer, which is why a time limit is set
    // before the loop.
    limit_time(60);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty working folder, so an output left by an earlier case
        // cannot pass the exists check.
        fs::remove_all(work);
        fs::create_directory(work);
        write("data/bad.drp", "no project in here\n");
        write("data/set.lst", "1 Set\npop1\n");
        write("data/set.dis", "h1\n0\n");
        write("data/empty.phy", "");
        write("data/open.meg", "#mega\n!Title t;\n#a ACGT\n#b ACGA [x\n");
        write("data/long.drp", "[Profile]\n\n " + std::string(1001101, 'A') + "\n");
        write("data/in.gen", "T\nL1\nPop\nA1, 0101\n");
        const std::string wide(1001100, 'A');
        write("data/wide.phy", "2 1001100\nseq1      " + wide + "\nseq2      " + wide + "\n");
        // A FIFO that no process writes to, for the "FIFO input" case.
        ASSERT_TRUE(make_fifo(work / "data" / "fifo.phy"));  // without a writer
        add_translation(c.lines);

        EXPECT_EQ(run(""), 1) << err;
        std::string log = read_text(work / "data" / "Drovalen_log.txt");
        EXPECT_THAT(log, HasSubstr(c.cause));
        EXPECT_THAT(log, Not(HasSubstr("Writing")));
        EXPECT_EQ(out, "Drovexec terminated gracefully\n");
        // The console gives the cause on one line, followed by the path of the log file.
        EXPECT_EQ(err, "drovexec: translation failed: " + c.console
                           + " (see data/Drovalen_log.txt)\n");
        // When the output is the input, the input file exists by design, so the remaining checks
        // are skipped.
        if (c.lines[2] == c.lines[3])
            continue;
        EXPECT_FALSE(fs::exists(work / c.lines[3]));
        EXPECT_EQ(translator_temporaries(work), "");
    }
}

TEST_F(TranslateE2E, PhylipFileBecomesAProjectThatRunsAndTranslatesBack)
{
    add_fixture("hominoids.drp", "hominoids.drp");
    add_translation({"Drovalen", "Phylip", "hominoids.drp", "apes.phy"});
    ASSERT_EQ(run(""), 0) << err;
    std::string h1 = "ACGTTGCAAGGCTTACCGATAGCTTAGCAATCGGATCCTA";
    // The Phylip names follow the writer's stems: H1 with two copies gives H10 and H11, and the
    // two names cut to "Haplot" get "Haplot0" and "Haplot0_1".
    EXPECT_EQ(read_text(work / "apes.phy"),
              "5     40\n"
              "H10       " + h1 + "\n"
              "H11       " + h1 + "\n"
              "H20       ACGTTGCAAGGCTTACCGATAGCTTAGCAATCGGATCCTG\n"
              "Haplot0   ACGTAGCAAGGCTTACCGTTAGCTTAGCAATCGGATCCTA\n"
              "Haplot0_1 ACGTTGCAAGCCTTACCGATAGCATAGCAATCGGTTCCTA\n");

    add_translation({"Phylip", "Drovalen", "apes.phy", "apes.drp"});
    ASSERT_EQ(run(""), 0) << err;
    std::string project = read_text(work / "apes.drp");
    EXPECT_THAT(project, HasSubstr("\t LocusSeparator=NONE\n"));
    EXPECT_THAT(project, HasSubstr("\t\t SampleName= \"Population1\"\n\t\t SampleSize= 5\n"));
    // Read back, each Phylip sequence becomes a haplotype of one copy. The five sequences
    // therefore make SampleSize 5.
    EXPECT_THAT(project, HasSubstr("H10        1 " + h1 + "\n"));
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("apes.drp run.drs"), 0) << err;
    EXPECT_THAT(read_text(work / "apes.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of apes.drp\n"));
}

// The sequences of a Phylip file, one "<name> <sequence>" line each, the
// name taken from columns 1 to 10 without its trailing blanks.
std::string phylip_records(std::string const& phylip)
{
    std::istringstream lines(phylip);
    std::string line, records;
    // Skips the header line of dimensions.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        // Each line must be at least 10 characters long. If the name field holds no blank, find
        // returns npos and all 10 characters are kept. The output uses a tab: "Haplot0_1 ACCA"
        // gives "Haplot0_1\tACCA".
        std::string name = line.substr(0, 10);
        records += name.substr(0, name.find(' ')) + "\t" + line.substr(10) + "\n";
    }
    return records;
}

TEST_F(TranslateE2E, SamplesMergedIntoPhylipReadBackWithEverySequence)
{
    fs::create_directory(work / "far");
    // The input lives in its own folder, so the log is written beside it, in far/, not in the
    // working folder.
    fs::copy_file(EXAMPLES / "example.drp", work / "far" / "example.drp");
    add_translation({"Drovalen", "Phylip", "far/example.drp", "lakes.phy"});
    ASSERT_EQ(run(""), 0) << err;
    // The file opens with its dimensions; the note is on the console and in the log.
    std::string phylip = read_text(work / "lakes.phy");
    EXPECT_THAT(phylip, StartsWith("21     20\nh10       ACGTACGTACGTTAGCATGC\n"));
    // 22 lines: the header and 21 sequences, the copies of all three samples merged.
    EXPECT_EQ(count_of(phylip, "\n"), 22);
    const char* note =
        "  As it is not possible to convert files containing more than one population\n"
        "  into PHYLIP format, original population samples have been merged into \n"
        "  a single population.\n";
    EXPECT_THAT(out, StartsWith(note));
    EXPECT_THAT(read_text(work / "far" / "Drovalen_log.txt"),
                HasSubstr("\t\tAs it is not possible to convert files containing more than one "
                          "population into PHYLIP format, original population samples have been "
                          "merged into a single population.\n    Writing  lakes.phy... done.\n"));
    // No results folder is left beside the input; one that was there stays.
    EXPECT_FALSE(fs::exists(work / "far" / "example.res"));
    write("far/example.res/kept.txt", "a result of the user's\n");
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(read_text(work / "far" / "example.res" / "kept.txt"), "a result of the user's\n");

    add_translation({"Phylip", "Drovalen", "lakes.phy", "lakes.drp"});
    ASSERT_EQ(run(""), 0) << err;
    std::string project = read_text(work / "lakes.drp");
    EXPECT_THAT(project, HasSubstr("\t LocusSeparator=NONE\n"));
    EXPECT_THAT(project, HasSubstr("\t\t SampleSize= 21\n"));
    // The round trip keeps every sequence with its name, in order, as phylip_records reads them
    // from the Phylip file.
    EXPECT_EQ(first_sample_records(project), phylip_records(phylip));
    EXPECT_THAT(read_text(work / "Drovalen_log.txt"), Not(HasSubstr("WARNING")));
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("lakes.drp run.drs"), 0) << err;
    EXPECT_THAT(read_text(work / "lakes.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of lakes.drp\n"));
}

TEST_F(TranslateE2E, PhylipNamesPaddedToFewerColumnsEndAtTheFirstBlank)
{
    // Written as another program writes them: names padded to 8 columns.
    add_fixture("padded_names.phy", "mice.phy");
    add_translation({"Phylip", "Drovalen", "mice.phy", "mice.drp"});
    ASSERT_EQ(run(""), 0) << err;
    std::string project = read_text(work / "mice.drp");
    EXPECT_THAT(project, HasSubstr("\t LocusSeparator=NONE\n"));
    // Names padded to 8 columns: the 10-column rule would take two bases into each name. The
    // reader ends names at the first blank instead, as its log line explains.
    EXPECT_EQ(first_sample_records(project), "No305\tACGTACGTACGT\nNo304\tACGTACGTACGA\n"
                                        "No1024\tACGTACCTACGA\nMus\tACGTTCCTACGA\n");
    std::string log = read_text(work / "Drovalen_log.txt");
    EXPECT_THAT(log, HasSubstr("\tReading  mice.phy ...\n\t\tThe names end at the first blank of "
                               "each line, not at column 10: so every sequence has the header's "
                               "12 characters\n\tdone.\n"));
    EXPECT_THAT(log, Not(HasSubstr("WARNING")));
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("mice.drp run.drs"), 0) << err;
    EXPECT_THAT(read_text(work / "mice.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of mice.drp\n"));
}

TEST_F(TranslateE2E, PhylipRowsOfUnequalLengthsAreRefusedWhateverTheTarget)
{
    // Names padded to 8 columns and the last sequence short: neither the
    // 10-column rule nor names up to the first blank give sequences of one
    // length. A name longer than 10 columns that holds a blank leaves "ns" in
    // its sequence.
    write("mice.phy", "3 12\nNo305   ACGTACGTACGT\nNo304   ACGTACGTACGA\nNo306   ACGTACCTAC\n");
    // "Homo sapiens" cut at column 10 leaves "ns" plus 25 bases, 27 in all. The blanks between
    // groups of bases are not counted, so Pan's line gives 25.
    write("apes.phy", "3 25\nHomo sapiens ctatcatgct caaacgggga tgtgc\n"
                      "Pan       ctatcatgct caaacgggga tgtgc\nGorilla   ctatcatgct caaacgggga tgtgc\n");
    const std::string mice = "Line 4 of the Phylip file has a sequence of 8 characters after the name "
                             "\"No306   AC\", line 2 one of 10 after \"No305   AC\"";
    const std::string apes = "Line 2 of the Phylip file has a sequence of 27 characters after the "
                             "name \"Homo sapie\", line 3 one of 25 after \"Pan\"";
    // The refusal comes from reading the Phylip file, so it is the same whichever target is asked
    // for.
    for (std::string file : {"mice.phy", "apes.phy"})
        for (const char* target : {"Drovalen", "Genepop", "Mega"}) {
            SCOPED_TRACE(file + " to " + target);
            add_translation({"Phylip", target, file, "out.txt"});
            EXPECT_EQ(run(""), 1) << err;
            std::string cause = (file == "mice.phy" ? mice : apes)
                                + "; the sequences of a Phylip file are of one length: nothing is read";
            EXPECT_THAT(read_text(work / "Drovalen_log.txt"),
                        HasSubstr("\tReading  " + file + " ...\n\t\t" + cause + "\n"));
            // The console names the file by its path.
            std::string console = cause;
            // The console names the file: "of the Phylip file has" becomes "of the Phylip file
            // mice.phy has".
            console.insert(console.find(" has a"), " " + file);
            EXPECT_EQ(err, "drovexec: translation failed: " + console + " (see Drovalen_log.txt)\n");
            EXPECT_FALSE(fs::exists(work / "out.txt"));
        }

    // Sequences of one length that is not the header's are read, with a warning.
    write("short.phy", "2 12\nNo305     ACGTACGTAC\nNo304     ACGTACGTAA\n");
    add_translation({"Phylip", "Mega", "short.phy", "short.meg"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(err, "drovexec: WARNING: 2 sequences of the Phylip file short.phy do not have the "
                   "header's 12 characters (see the log)\n");
    EXPECT_THAT(read_text(work / "short.meg"), HasSubstr("#No305  ACGTACGTAC\n#No304  ACGTACGTAA\n"));
}

TEST_F(TranslateE2E, InterleavedPhylipBecomesAProjectThatRunsWithItsNamesWhole)
{
    // As ape writes it: names in 10 columns (one holding a blank), groups of
    // ten bases, later blocks indented, blocks separated by blank lines.
    add_fixture("interleaved.phy", "apes.phy");
    add_translation({"Phylip", "Drovalen", "apes.phy", "apes.drp"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(err, "");
    std::string project = read_text(work / "apes.drp");
    EXPECT_THAT(project, HasSubstr("\t\t SampleSize= 4\n"));
    EXPECT_THAT(project, HasSubstr("\t LocusSeparator=NONE\n"));
    // The name "Homo sap" of the 10-column field keeps its whole, with the blank turned into an
    // underscore. Each sequence joins its three blocks into 130 characters without the group
    // blanks.
    EXPECT_EQ(first_sample_records(project),
              "Homo_sap\tACTGTGTTGAACGACTCAATGCTATCCGATCTAGCTATGCACACCTATAATCAATGATAGTTCACTTCCATGATG"
              "AAGACTACGGCATAGGACCCTATGAAGAGAGCACTAAATTGGAAATTGTGCCACC\n"
              "Pan\tAATTTTTTGCACGACTCAATGCTATACGATCTAGCTATGCACACCTATAGTCCATGATAGTTCACTTCGCTGGTGAAG"
              "ACTACGCCATAGGACCCTATGCAGAGAGCACTAAATGGGTATTGGTGCTACG\n"
              "Gorilla\tAAGTTGTTGCACGACTCACTGCTATCCGATCTAGCTATGCGCACCTATACTCCATGATAGTTCCCTTCGATGGTGA"
              "AGACAACGGCTTAGGACCCTATACAGAGAGCACTATATGGGAATCGGTACTACG\n"
              "Pongo\tAATTTGTTGCACGACTCAATGCTATCCGATCTAGCTATGCAGACCTATAGTCCATGATAGTTCACTTCGATGGTGAAG"
              "CCTACGGCATAGGACCCTATGCAGATAGCACTAAATAGGAATTGGTGCTACG\n");
    EXPECT_THAT(read_text(work / "Drovalen_log.txt"),
                HasSubstr("\t\tThe file is interleaved: its 3 blocks of 4 lines are joined into "
                          "sequences of 130 characters\n\tdone.\n"));
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("apes.drp run.drs"), 0) << err;
    EXPECT_THAT(read_text(work / "apes.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of apes.drp\n"));
}

TEST_F(TranslateE2E, RunListThatEndsEarlyNamesTheLineItLacks)
{
    struct Case {
        std::vector<std::string> lines;
        fs::path log;
        std::string missing;
    };
    const std::vector<Case> cases = {
        {{}, "Drovalen_log.txt", "line 3, the source format"},
        {{"Phylip", "Drovalen"}, "Drovalen_log.txt", "line 5, the input file"},
        {{"Phylip", "Drovalen", "data/in.phy"}, "data/Drovalen_log.txt", "line 6, the output file"},
        {{"Genepop", "Drovalen", "data/in.gen", "data/out.drp"}, "data/Drovalen_log.txt",
         "line 7, the diploid flag"},
        {{"WinKesta", "Drovalen", "data/in.lst", "data/out.drp", "data/in.dis"},
         "data/Drovalen_log.txt", "line 8, the population-file prefix"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.missing);
        fs::remove_all(work);
        fs::create_directories(work / "data");
        add_translation(c.lines);
        EXPECT_EQ(run(""), 1) << err;
        std::string cause = "The run list ends before " + c.missing + ": nothing converted";
        EXPECT_THAT(read_text(work / c.log), HasSubstr("\n" + cause + "\n"));
        EXPECT_EQ(err, "drovexec: translation failed: " + cause + " (see " + c.log.string()
                           + ")\n");
        // A run list cut short leaves no temporary file behind.
        EXPECT_EQ(translator_temporaries(work), "");
    }
}

TEST_F(TranslateE2E, ProjectWithAMantelSectionTranslatesWithoutIt)
{
    fs::copy_file(EXAMPLES / "mantel.drp", work / "mantel.drp");
    for (const char* target : {"Phylip", "Genepop", "Mega"}) {
        SCOPED_TRACE(target);
        add_translation({"Drovalen", target, "mantel.drp", "lakes.out"});
        ASSERT_EQ(run(""), 0) << err;
        // The same log line for every target: the subsection is dropped when the project is read,
        // before any writer runs.
        EXPECT_THAT(read_text(work / "Drovalen_log.txt"),
                    HasSubstr("\tReading  mantel.drp ...\n\t\tThe [[Mantel]] subsection is left "
                              "out: no target format holds it\n\tdone.\n"));
        // The last haplotype of the last lake is written.
        EXPECT_THAT(read_text(work / "lakes.out"), HasSubstr("h4"));
    }
}

TEST_F(TranslateE2E, MegaFileBecomesAProjectThatRunsAndTranslatesBack)
{
    add_fixture("interleaved.meg", "mustelids.meg");
    add_translation({"Mega", "Drovalen", "mustelids.meg", "mustelids.drp"});
    ASSERT_EQ(run(""), 0) << err;
    std::string project = read_text(work / "mustelids.drp");
    EXPECT_THAT(project, HasSubstr("\t Title= \"Three taxa in two blocks\"\n"
                                   "#!Format DataType=DNA indel=-;\n"));
    EXPECT_THAT(project, HasSubstr("\t\t SampleName=\"Population1\"\n"));
    EXPECT_EQ(first_sample_records(project),
              "Seal\tACGTACGTACGGTTAACC\nOtter\tACGTACGTTCGGTTAACA\nMink\tACCTACGTACGGATAACC\n");
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("mustelids.drp run.drs"), 0) << err;

    add_translation({"Drovalen", "Mega", "mustelids.drp", "back.meg"});
    ASSERT_EQ(run(""), 0) << err;
    // The Mega writer puts two blanks between name and sequence and ends with the sample's name
    // quoted on a line of its own. The two blocks of the source come back as single sequences.
    const std::string back = "#mega\n"
                             "TITLE:Three taxa in two blocks\n"
                             "\n"
                             "#Seal  ACGTACGTACGGTTAACC\n"
                             "#Otter  ACGTACGTTCGGTTAACA\n"
                             "#Mink  ACCTACGTACGGATAACC\n"
                             "\n"
                             "\"Population1\"\n";
    EXPECT_EQ(read_text(work / "back.meg"), back);
    // Once more round: the title, the labels and the sample's name stay as they were.
    add_translation({"Mega", "Drovalen", "back.meg", "again.drp"});
    ASSERT_EQ(run(""), 0) << err;
    std::string again = read_text(work / "again.drp");
    EXPECT_THAT(again, HasSubstr("\t Title= \"Three taxa in two blocks\"\n"));
    EXPECT_THAT(again, HasSubstr("\t\t SampleName=\"Population1\"\n"));
    // A second round trip gives the same records and the same Mega file as the first.
    EXPECT_EQ(first_sample_records(again), first_sample_records(project));
    add_translation({"Drovalen", "Mega", "again.drp", "again.meg"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(read_text(work / "again.meg"), back);
}

TEST_F(TranslateE2E, MegaExportWithADistanceMatrixReadsBackIntoAProjectThatRuns)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    // One sample of haplotypes of one copy each: the matrix fits the taxa.
    write("pair.drp", "[Profile]\n  Title=\"Pair\"\n  NbSamples=1\n  GenotypicData=0\n"
                      "  DataType=DNA\n  LocusSeparator=NONE\n  MissingData='?'\n[Data]\n"
                      "[[DistanceMatrix]]\n  MatrixName=\"d\"\n  MatrixSize=2\n"
                      "  LabelPosition=LINE\n  MatrixData={\nh1 h2\n0\n0.25 0\n}\n"
                      "[[Samples]]\n  SampleName=\"s\"\n  SampleSize=2\n"
                      "  SampleData={\nh1 1 ACGT\nh2 1 ACGA\n}\n");
    add_translation({"Drovalen", "Mega", "pair.drp", "pair.meg"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(read_text(work / "pair.meg"), "#mega\nTITLE:Pair\n\n#h1  ACGT\n#h2  ACGA\n\n\"s\"\n");
    // The matrix goes to a file named after the output with "_dist" before the extension: pair.meg
    // gives pair_dist.meg.
    EXPECT_EQ(out, "  The distance matrix is written into the Mega distance file pair_dist.meg:\n"
                   "  a Mega file holds either sequences or distances.\n"
                   "Drovexec terminated gracefully\n");
    add_translation({"Mega", "Drovalen", "pair.meg", "pair_back.drp"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_THAT(out, HasSubstr("The distance matrix is read from the Mega distance file pair_dist.meg"));
    std::string back = read_text(work / "pair_back.drp");
    // The back-translation rewrites the distances with one decimal at least: 0 becomes 0.0.
    EXPECT_THAT(back, HasSubstr("MatrixData={ \nh1 h2 \n0.0\n0.25 0.0\n}\n"));
    EXPECT_EQ(first_sample_records(back), "h1\tACGT\nh2\tACGA\n");
    EXPECT_EQ(run("pair_back.drp run.drs"), 0) << err;

    // Five taxa, one per gene copy of three samples, and a matrix of two
    // haplotypes: the matrix goes beside the taxa and is left out on the way back.
    fs::copy_file(fs::path(DROV_TEST_DATA) / "translator" / "all_five.drp", work / "all_five.drp");
    add_translation({"Drovalen", "Mega", "all_five.drp", "all_five.meg"});
    ASSERT_EQ(run(""), 0) << err;
    // all_five.drp has five taxa, one per gene copy, but a matrix over two haplotypes. The matrix
    // file holds only h1 and h2, with the single lower-left distance 0.25.
    EXPECT_THAT(out, HasSubstr("  Its taxa are the matrix's haplotypes, not the taxa of the"));
    EXPECT_EQ(read_text(work / "all_five_dist.meg"),
              "#mega\n!Title All five;\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=2;\n"
              "\n#h1\n#h2\n\n0.25\n");
    add_translation({"Mega", "Drovalen", "all_five.meg", "all_five_back.drp"});
    ASSERT_EQ(run(""), 0) << err;
    // Because the distance file's two taxa are not the five sequences' taxa, the way back drops
    // the matrix and the project has no DistanceMatrix.
    EXPECT_THAT(out, HasSubstr("  The Mega distance file all_five_dist.meg beside the Mega file "
                               "all_five.meg is "
                               "left out:\n  its taxa are not the sequences' taxa"));
    back = read_text(work / "all_five_back.drp");
    EXPECT_THAT(back, Not(HasSubstr("DistanceMatrix")));
    EXPECT_EQ(first_sample_records(back), "h10\tACGT\nh11\tACGT\nh2\tACGA\nh12\tACGT\nh3\tACCA\n");
    EXPECT_EQ(run("all_five_back.drp run.drs"), 0) << err;
}

TEST_F(TranslateE2E, SourceAndTargetOfOneFormatWriteTheFileAsItsWriterDoes)
{
    // Each as the way through a project file writes it; the Phylip writer
    // names every sequence anew.
    add_fixture("padded_names.phy", "mice.phy");
    add_fixture("interleaved.meg", "mustelids.meg");
    struct Case {
        // Lines after the file, if any, are appended to the run list. Neither case here has one.
        std::vector<std::string> source;  // format, file and the extra line
        const char* output;
    };
    const std::vector<Case> cases = {
        {{"Phylip", "mice.phy"}, "mice.out"},
        {{"Mega", "mustelids.meg"}, "mustelids.out"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source[0]);
        std::vector<std::string> lines = {c.source[0], "Drovalen", c.source[1], "step.drp"};
        lines.insert(lines.end(), c.source.begin() + 2, c.source.end());
        add_translation(lines);
        ASSERT_EQ(run(""), 0) << err;
        add_translation({"Drovalen", c.source[0], "step.drp", "two_steps.out"});
        ASSERT_EQ(run(""), 0) << err;

        lines[1] = c.source[0];
        lines[3] = c.output;
        add_translation(lines);
        ASSERT_EQ(run(""), 0) << err;
        // Translating a format into itself gives byte for byte what going through a project gives.
        EXPECT_EQ(read_text(work / c.output), read_text(work / "two_steps.out"));
        EXPECT_THAT(read_text(work / "Drovalen_log.txt"),
                    HasSubstr("    Writing  " + std::string(c.output) + "... done.\n"));

        // Never over the source, however it is named.
        std::string before = read_text(work / c.source[1]);
        // "./mice.phy" names the source by another path. The refusal must still hold, and the
        // source must stay unchanged.
        lines[3] = "./" + c.source[1];
        add_translation(lines);
        EXPECT_EQ(run(""), 1) << err;
        EXPECT_EQ(read_text(work / c.source[1]), before);
        EXPECT_EQ(err, "drovexec: translation failed: Translator will not write ./" + c.source[1]
                           + ": it is the input file " + c.source[1]
                           + " of this translation (see Drovalen_log.txt)\n");
    }
    // The Phylip writer renames as always: every copy gets an index, so "No305" becomes "No3050"
    // and "Mus" becomes "Mus0".
    EXPECT_EQ(read_text(work / "mice.out"), "4     12\nNo3050    ACGTACGTACGT\nNo3040    ACGTACGTACGA\n"
                                            "No10240   ACGTACCTACGA\nMus0      ACGTTCCTACGA\n");

    // A project is not translated into a project.
    add_translation({"Drovalen", "Drovalen", "step.drp", "copy.drp"});
    EXPECT_EQ(run(""), 1) << err;
    EXPECT_EQ(err, "drovexec: translation failed: Source and target formats are both Drovalen: a "
                   "project file is not translated into a project file (copy it instead); "
                   "nothing converted (see Drovalen_log.txt)\n");
    // A refusal between two Drovalen formats writes nothing and leaves no temporary file.
    EXPECT_FALSE(fs::exists(work / "copy.drp"));
    EXPECT_EQ(translator_temporaries(work), "");
}

TEST_F(TranslateE2E, WinKestaSetBecomesAStructuredProjectThatRunsAndTranslatesBack)
{
    for (const char* file : {"kesta.lst", "kesta.dis", "kesta_north.pop", "kesta_valley.pop",
                             "kesta_south.pop"})
        add_fixture(file, file);
    // The WinKesta run list adds the distance file and the prefix that names the population files
    // (kesta_north.pop and the others).
    add_translation({"WinKesta", "Drovalen", "kesta.lst", "colonies.drp", "kesta.dis", "kesta_"});
    ASSERT_EQ(run(""), 0) << err;
    std::string project = read_text(work / "colonies.drp");
    // The title without the number of groups before it, which the writer
    // puts back: a round trip keeps the list file's first line.
    EXPECT_THAT(project, HasSubstr("\t Title=\"Northern and southern colonies\"\n"));
    EXPECT_THAT(project, HasSubstr("\t DataType=FREQUENCY\n"));
    EXPECT_THAT(project, HasSubstr("\t\t     MatrixData=EXTERN \"kesta.dis\"\n"));
    EXPECT_THAT(project, HasSubstr("     \tNbGroups=2\n"));
    // The groups come from the list file: populations 1 and 2 in one group, population 3 in the
    // other, named after their files without ".pop".
    EXPECT_THAT(project, HasSubstr("\t\tGroup={\n\"kesta_north\"\n\"kesta_valley\"\n}\n"
                                   " \t\tGroup={\n\"kesta_south\"\n}\n"));
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("colonies.drp run.drs"), 0) << err;
    EXPECT_THAT(read_text(work / "colonies.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of colonies.drp\n"));

    // The population files and the distance file go to the working folder;
    // the project, moved with its distance file to a folder of its own, is
    // read from there.
    fs::create_directory(work / "set");
    for (const char* file : {"colonies.drp", "kesta.dis"})
        fs::copy_file(work / file, work / "set" / file);
    add_translation({"Drovalen", "WinKesta", "set/colonies.drp", "back.lst"});
    ASSERT_EQ(run(""), 0) << err;
    // The list file gets back its first line with the number of groups before the title. Its next
    // lines give the population numbers of each group.
    EXPECT_EQ(read_text(work / "back.lst"), "2 Northern and southern colonies\n1 2 \n3 \n");
    EXPECT_EQ(read_text(work / "kesta1.pop"), "12 kesta_north\nA  7\nB  5\n");
    EXPECT_EQ(read_text(work / "kesta3.pop"), "10 kesta_south\nB  6\nC  4\n");
    // The project's EXTERN distance file is copied into the working folder unchanged.
    EXPECT_EQ(read_text(work / "kesta.dis"), read_text(TRANSLATOR_DATA / "kesta.dis"));
}

TEST_F(TranslateE2E, HaploidGenePopFileWithTabsBecomesAProjectThatRuns)
{
    write("voles.gen", "Haploid voles\nLoc1\tLoc2\tLoc3\n"
                       "Pop\nv1,\t01\t02\t001\nv2,\t02\t02\t003\n"
                       "POP\nv3,\t01\t01\t001\nv4,\t03\t02\t002\n");
    add_translation({"Genepop", "Drovalen", "voles.gen", "voles.drp", "0"});
    ASSERT_EQ(run(""), 0) << err;
    std::string project = read_text(work / "voles.drp");
    EXPECT_THAT(project, HasSubstr("\t GenotypicData=0\n"));
    EXPECT_THAT(project, HasSubstr("v1_1   1  1 2 1 \n"));
    // The haplotypes of a haploid file are numbered over the file.
    EXPECT_THAT(project, HasSubstr("v4_4   1  3 2 2 \n"));
    EXPECT_THAT(read_text(work / "Drovalen_log.txt"), Not(HasSubstr("Line ")));
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("voles.drp run.drs"), 0) << err;
    EXPECT_THAT(read_text(work / "voles.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of voles.drp\n"));
}

// The WinKesta set of tests/data/translator in the working folder, and the
// project "colonies.drp" made from it, whose distance matrix is EXTERN
// "kesta.dis".
class TranslateOverInputs : public TranslateE2E {
protected:
    // Every test of this fixture starts with the WinKesta set and the project colonies.drp built
    // from it. A fatal failure in the translation stops the test before its body.
    void SetUp() override
    {
        TranslateE2E::SetUp();
        for (const char* file : {"kesta.lst", "kesta.dis", "kesta_north.pop", "kesta_valley.pop",
                                 "kesta_south.pop"})
            add_fixture(file, file);
        add_translation({"WinKesta", "Drovalen", "kesta.lst", "colonies.drp", "kesta.dis", "kesta_"});
        ASSERT_EQ(run(""), 0) << err;
        // Distances of more decimals than a WinKesta file keeps.
        write("kesta.dis", "A B C\n0\n1.123456 0\n2.654321 3.5 0\n");
    }
};

TEST_F(TranslateOverInputs, OutputThatIsAnInputIsRefusedAndTheInputKept)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // Compared before and after, to show the refusal left it untouched.
        const char* kept;      // the input the translation would have written over
        const char* refused;   // the name in the log line
    };
    const std::vector<Case> cases = {
        {"the source's distance file as the WinKesta distance file named after the output",
         {"WinKesta", "WinKesta", "kesta.lst", "back.lst", "back_dist.dis", "kesta_"},
         "back_dist.dis", "back_dist.dis"},
        {"the project's EXTERN distance file as output",
         {"Drovalen", "Phylip", "colonies.drp", "./kesta.dis"}, "kesta.dis", "./kesta.dis"},
        {"the source as output, named otherwise",
         {"Drovalen", "Phylip", "colonies.drp", "set/../colonies.drp"}, "colonies.drp",
         "set/../colonies.drp"},
        {"a WinKesta population file as output",
         {"WinKesta", "Drovalen", "kesta.lst", "kesta_south.pop", "kesta.dis", "kesta_"},
         "kesta_south.pop", "kesta_south.pop"},
    };
    fs::create_directory(work / "set");
    // back_dist.dis must exist before the first case, so the first case has an input of that name
    // to protect.
    fs::copy_file(work / "kesta.dis", work / "back_dist.dis");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before = read_text(work / c.kept);
        add_translation(c.lines);
        EXPECT_EQ(run(""), 1) << err;
        EXPECT_EQ(read_text(work / c.kept), before);
        std::string log = read_text(work / "Drovalen_log.txt");
        EXPECT_THAT(log, HasSubstr(std::string("\t\tTranslator will not write ") + c.refused
                                   + ": it is the input file "));
        EXPECT_THAT(log, Not(HasSubstr("Writing")));
        // A refusal comes before anything is written: no list file and no population file.
        EXPECT_FALSE(fs::exists(work / "back.lst"));
        EXPECT_FALSE(fs::exists(work / "kesta1.pop"));
        EXPECT_EQ(translator_temporaries(work), "");
    }
}

TEST_F(TranslateOverInputs, ProjectSourceFindsItsExternFilesInItsOwnFolder)
{
    // The project and its distance file in a folder of their own, away from
    // the working folder and from the core directory.
    fs::create_directories(work / "far" / "set");
    fs::create_directory(work / "core");
    for (const char* file : {"colonies.drp", "kesta.dis"})
        fs::rename(work / file, work / "far" / "set" / file);
    // The EXTERN "kesta.dis" is found only beside the project. The working folder and the core
    // directory no longer hold it.
    add_translation({"Drovalen", "WinKesta", "far/set/colonies.drp", "back.lst"}, "core");
    ASSERT_EQ(run(""), 0) << err;
    // Distances are written with five decimals, padded to width 10, and with no newline after the
    // last row.
    EXPECT_EQ(read_text(work / "back_dist.dis"),
              "A B C \n   0.00000\n   1.12346   0.00000\n   2.65432   3.50000   0.00000");
    EXPECT_EQ(read_text(work / "back.lst"), "2 Northern and southern colonies\n1 2 \n3 \n");
}

TEST_F(TranslateOverInputs, UsersFilesOfTheNamesOfAWinKestaSetAreKept)
{
    // The project and its distance file in a folder of their own; the
    // working folder holds the user's own files of the names the set takes.
    fs::create_directory(work / "far");
    for (const char* file : {"colonies.drp", "kesta.dis"})
        fs::rename(work / file, work / "far" / file);
    write("back_dist.dis", "the user's distances\n");
    write("kesta2.pop", "the user's population\n");
    add_translation({"Drovalen", "WinKesta", "far/colonies.drp", "back.lst"});
    ASSERT_EQ(run(""), 0) << err;
    // A file already at a name the set writes is renamed with "_1.bac" appended, and the log says
    // so.
    EXPECT_EQ(read_text(work / "back_dist.dis_1.bac"), "the user's distances\n");
    EXPECT_EQ(read_text(work / "kesta2.pop_1.bac"), "the user's population\n");
    const std::string written =
        "A B C \n   0.00000\n   1.12346   0.00000\n   2.65432   3.50000   0.00000";
    EXPECT_EQ(read_text(work / "back_dist.dis"), written);
    EXPECT_EQ(read_text(work / "kesta2.pop"), "9 kesta_valley\nA  4\nC  5\n");
    std::string log = read_text(work / "far" / "Drovalen_log.txt");
    EXPECT_THAT(log, HasSubstr("\t\tThe file kesta2.pop was there already: it is kept as "
                               "kesta2.pop_1.bac\n"));
    EXPECT_THAT(log, HasSubstr("\t\tThe file back_dist.dis was there already: it is kept as "
                               "back_dist.dis_1.bac\n"));
    // kesta1.pop did not exist before, so it gets no backup.
    EXPECT_FALSE(fs::exists(work / "kesta1.pop_1.bac"));

    // Translated again: the back-ups stay, the set written before is kept too.
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(read_text(work / "back_dist.dis_1.bac"), "the user's distances\n");
    EXPECT_EQ(read_text(work / "back_dist.dis_2.bac"), written);
    EXPECT_EQ(read_text(work / "back_dist.dis"), written);
}

TEST_F(TranslateOverInputs, ProjectsOwnMatrixGoesIntoADistanceFileNamedAfterTheOutput)
{
    std::string project = read_text(work / "colonies.drp");
    const std::string external = "EXTERN \"kesta.dis\"";
    ASSERT_NE(project.find(external), std::string::npos);
    // Replaces the EXTERN reference with the same matrix written inside the project.
    project.replace(project.find(external), external.size(),
                    "{\nA B C\n0\n1.123456 0\n2.654321 3.5 0\n}");
    write("own.drp", project);
    write("back_dist.dis", "the user's distances\n");
    add_translation({"Drovalen", "WinKesta", "own.drp", "back.lst"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(read_text(work / "back_dist.dis"),
              "A B C \n   0.00000\n   1.12346   0.00000\n   2.65432   3.50000   0.00000");
    EXPECT_EQ(read_text(work / "back_dist.dis_1.bac"), "the user's distances\n");
    // A matrix written inside the project still yields a distance file named after the output, not
    // one named from the project text.
    EXPECT_FALSE(fs::exists(work / "Defined In project file"));
    EXPECT_THAT(out, HasSubstr("  The population files kesta1.pop, kesta2.pop, kesta3.pop\n"
                               "  and the distance file back_dist.dis are written.\n"));
    EXPECT_THAT(read_text(work / "Drovalen_log.txt"),
                HasSubstr("\t\tThe population files kesta1.pop, kesta2.pop, kesta3.pop and the "
                          "distance file back_dist.dis are written.\n"));
}

// A checksum of a file's bytes (FNV-1a).
std::uint64_t checksum(fs::path const& path)
{
    // FNV-1a with its 64-bit offset basis and prime. Each byte is XORed in and then multiplied,
    // with unsigned overflow wrapping modulo 2^64.
    std::uint64_t sum = 14695981039346656037ull;
    for (unsigned char c : read_text(path))
        sum = (sum ^ c) * 1099511628211ull;
    return sum;
}

TEST_F(TranslateE2E, UsersFilesInTheProjectsResultsFolderAreKeptWhateverTheTarget)
{
    // A project whose sample data are EXTERN, its loci separated by ';';
    // the results folder beside it holds the user's own files of the names
    // of the project file and of the EXTERN file.
    write("data/lake.drp", "[Profile]\n  Title=\"Lake\"\n  NbSamples=1\n  GenotypicData=0\n"
                           "  DataType=STANDARD\n  LocusSeparator=';'\n  MissingData='?'\n"
                           "[Data]\n[[Samples]]\n  SampleName=\"lake\"\n  SampleSize=2\n"
                           "  SampleData= EXTERN \"pop.txt\"\n");
    write("data/pop.txt", "h1 1 A;C;G\nh2 1 A;T;G\n");
    write("data/lake.res/lake.drp", "the user's project\n");
    write("data/lake.res/pop.txt", "the user's sample\n");
    // The two files have the names of the project and of its EXTERN sample file, inside the
    // results folder that a run of data/lake.drp would use.
    const fs::path kept[] = {work / "data/lake.res/lake.drp", work / "data/lake.res/pop.txt"};
    const std::uint64_t before[] = {checksum(kept[0]), checksum(kept[1])};

    for (const char* target : {"Genepop", "Phylip", "Mega", "Biosys", "WinKesta"}) {
        SCOPED_TRACE(target);
        add_translation({"Drovalen", target, "data/lake.drp", "out.txt"});
        // The status is not checked: some targets refuse these data (WinKesta without a genetic
        // structure, Biosys with haplotypic data, as the refusal test shows). The user's files
        // must survive either way.
        run("");
        EXPECT_EQ(checksum(kept[0]), before[0]);
        EXPECT_EQ(checksum(kept[1]), before[1]);
        // Exactly the two user files, and nothing added to the results folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(work / "data/lake.res"),
                                fs::directory_iterator()),
                  2);
        EXPECT_EQ(translator_temporaries(work), "");
    }

    // The EXTERN data are read from their cleaned copy, as a run reads them:
    // three loci, not one allele "A;C;G".
    add_translation({"Drovalen", "Phylip", "data/lake.drp", "out.phy"});
    ASSERT_EQ(run(""), 0) << err;
    // The EXTERN sample's ';'-separated loci are read as three one-character alleles, which the
    // Phylip writer separates with blanks.
    EXPECT_EQ(read_text(work / "out.phy"), "2     3\nh10       A C G\nh20       A T G\n");
}

TEST_F(TranslateE2E, ProjectFormatTargetKeepsWhatARunWouldRefuse)
{
    // A Mega file whose sequences hold only missing data.
    write("missing.meg", "#mega\nTITLE: Nothing known\n\n#first ????????\n#second ????????\n");
    struct Case {
        std::vector<std::string> source;  // format, file and the extra line
        const char* kept;                 // in the project text
        const char* other;                // another target
        const char* cause;                // of its refusal
    };
    const std::vector<Case> cases = {
        {{"Mega", "missing.meg"}, "first 1 ????????\nsecond 1 ????????\n", "Genepop",
         "a population has no defined data"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source[1]);
        std::vector<std::string> lines = {c.source[0], "Drovalen", c.source[1], "out.drp"};
        lines.insert(lines.end(), c.source.begin() + 2, c.source.end());
        add_translation(lines);
        ASSERT_EQ(run(""), 0) << err;
        // The project target keeps sequences that hold only missing data.
        EXPECT_THAT(read_text(work / "out.drp"), HasSubstr(c.kept));

        // Any other target keeps the checks; the output of the translation
        // before stays as it was.
        const std::string earlier = read_text(work / "out.drp");
        lines[1] = c.other;
        add_translation(lines);
        EXPECT_EQ(run(""), 1) << err;
        // The refused translation to another target leaves the project written before unchanged.
        EXPECT_EQ(read_text(work / "out.drp"), earlier);
        std::string log = read_text(work / "Drovalen_log.txt");
        EXPECT_THAT(log, HasSubstr("\t\tTranslator is unable to prepare the data of the Drovalen "
                                   "File: " + std::string(c.cause) + "\n"));
        EXPECT_THAT(err, HasSubstr(c.cause));
        EXPECT_THAT(log, Not(HasSubstr("Writing")));
    }
}

// Two samples of haplotype frequencies without content, and two samples of
// sequences in two groups without a distance matrix.
const char* const FREQUENCIES =
    "[Profile]\n  Title=\"Frequencies\"\n  NbSamples=2\n  GenotypicData=0\n  DataType=FREQUENCY\n"
    "  MissingData='?'\n[Data]\n[[Samples]]\n"
    "  SampleName=\"a\"\n  SampleSize=5\n  SampleData={\nh1 3\nh2 2\n}\n"
    "  SampleName=\"b\"\n  SampleSize=4\n  SampleData={\nh1 4\n}\n";
const char* const SEQUENCES_IN_GROUPS =
    "[Profile]\n  Title=\"Sequences\"\n  NbSamples=2\n  GenotypicData=0\n  DataType=DNA\n"
    "  LocusSeparator=NONE\n  MissingData='?'\n[Data]\n[[Samples]]\n"
    "  SampleName=\"a\"\n  SampleSize=3\n  SampleData={\nh1 2 ACGT\nh2 1 ACGA\n}\n"
    "  SampleName=\"b\"\n  SampleSize=2\n  SampleData={\nh1 2\n}\n"
    "[[Structure]]\n  StructureName=\"s\"\n  NbGroups=2\n  Group={\n\"a\"\n}\n  Group={\n\"b\"\n}\n";
// Gene copies held as counts: one haplotype of the most copies a run counts,
// and two samples of 10,000,001 copies in all.
const char* const ALL_COPIES_OF_ONE_HAPLOTYPE =
    "[Profile]\n  Title=\"Crowd\"\n  NbSamples=1\n  GenotypicData=0\n  DataType=DNA\n"
    "  LocusSeparator=NONE\n  MissingData='?'\n[Data]\n[[Samples]]\n"
    "  SampleName=\"a\"\n  SampleSize=2147483647\n  SampleData={\nh1 2147483647 ACGT\n}\n";
// Each sample is within the limit, but 5000000 + 5000001 = 10000001 copies together is one over
// the 10000000 the message names.
const char* const ONE_COPY_PAST_TEN_MILLION =
    "[Profile]\n  Title=\"Crowds\"\n  NbSamples=2\n  GenotypicData=0\n  DataType=DNA\n"
    "  LocusSeparator=NONE\n  MissingData='?'\n[Data]\n[[Samples]]\n"
    "  SampleName=\"a\"\n  SampleSize=5000000\n  SampleData={\nh1 5000000 ACGT\n}\n"
    "  SampleName=\"b\"\n  SampleSize=5000001\n  SampleData={\nh2 5000001 ACGA\n}\n";

TEST_F(TranslateE2E, WriterRefusalStaysInTheOutputAndFailsTheTranslation)
{
    // Microsatellites of three samples, genotypic, loci separated by blanks,
    // no genetic structure.
    add_fixture("micro3.drp", "micro3.drp");
    write("frequencies.drp", FREQUENCIES);
    write("groups.drp", SEQUENCES_IN_GROUPS);
    write("crowd.drp", ALL_COPIES_OF_ONE_HAPLOTYPE);
    write("crowds.drp", ONE_COPY_PAST_TEN_MILLION);
    // A writer of one record per gene copy refuses before listing any.
    auto too_many = [](const char* count, const char* records, const char* format) {
        return std::string("  The data make ") + count + " " + records
               + ", one per gene copy, more than the 10000000\n  that a translation writes into "
               + format + " format.\n";
    };
    // The same refusal as logged: on one line, after a newline and two tabs.
    auto too_many_logged = [](const char* count, const char* records, const char* format) {
        return std::string("\n\t\tThe data make ") + count + " " + records
               + ", one per gene copy, more than the 10000000 that a translation writes into "
               + format + " format.\n";
    };
    const std::string frequencies =
        "  The data are haplotype frequencies without the haplotypes' sequences\n"
        "  or alleles: they cannot be written into ";
    const std::string frequencies_logged =
        "\n\t\tThe data are haplotype frequencies without the haplotypes' sequences or alleles: "
        "they cannot be written into ";
    struct Case {
        const char* project;
        const char* target;
        std::string refusal;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"micro3.drp", "Mega",
         "  Impossible to write this data into MEGA format, because each\n"
         "  character is supposed to be a single allele.\n",
         "\n\t\tImpossible to write this data into MEGA format, because each character is "
         "supposed to be a single allele.\n"},
        {"micro3.drp", "Phylip",
         "  Impossible to write this data into PHYLIP format, because each\n"
         "  character is supposed to be a single allele.\n",
         "\n\t\tImpossible to write this data into PHYLIP format, because each character is "
         "supposed to be a single allele.\n"},
        {"micro3.drp", "WinKesta",
         "\tNo genetic structure has been defined, it makes therefore no sense to\n"
         " build a WinKesta file.\n",
         "\n\t\tNo genetic structure has been defined, it makes therefore no sense to build a "
         "WinKesta file.\n"},
        {"frequencies.drp", "Phylip", frequencies + "PHYLIP format.\n",
         frequencies_logged + "PHYLIP format.\n"},
        {"frequencies.drp", "Mega", frequencies + "MEGA format.\n",
         frequencies_logged + "MEGA format.\n"},
        {"frequencies.drp", "Genepop", frequencies + "GenePop format.\n",
         frequencies_logged + "GenePop format.\n"},
        {"frequencies.drp", "Biosys",
         "  It is not possible to translate Haplotypic data into the\n  BIOSYS format.\n",
         "\n\t\tIt is not possible to translate Haplotypic data into the BIOSYS format.\n"},
        {"groups.drp", "WinKesta",
         "  No distance matrix has been defined, and a WinKesta data set\n"
         "  needs the distances between its haplotypes.\n",
         "\n\t\tNo distance matrix has been defined, and a WinKesta data set needs the "
         "distances between its haplotypes.\n"},
        {"crowd.drp", "Phylip", too_many("2147483647", "sequences", "PHYLIP"),
         too_many_logged("2147483647", "sequences", "PHYLIP")},
        {"crowd.drp", "Mega", too_many("2147483647", "sequences", "MEGA"),
         too_many_logged("2147483647", "sequences", "MEGA")},
        {"crowd.drp", "Genepop", too_many("2147483647", "individuals", "GenePop"),
         too_many_logged("2147483647", "individuals", "GenePop")},
        {"crowds.drp", "Phylip", too_many("10000001", "sequences", "PHYLIP"),
         too_many_logged("10000001", "sequences", "PHYLIP")},
        {"crowds.drp", "Genepop", too_many("10000001", "individuals", "GenePop"),
         too_many_logged("10000001", "individuals", "GenePop")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.project) + " to " + c.target);
        add_translation({"Drovalen", c.target, c.project, "refused.txt"});
        EXPECT_EQ(run(""), 1) << err;
        // The refusal text itself is the whole output file, even though the translation fails.
        EXPECT_EQ(read_text(work / "refused.txt"), c.refusal);
        std::string log = read_text(work / "Drovalen_log.txt");
        EXPECT_THAT(log, HasSubstr(c.logged));
        // The reason on the console too, on one line.
        EXPECT_EQ(err, "drovexec: translation failed: " + c.logged.substr(3, c.logged.size() - 4)
                           + " (see Drovalen_log.txt)\n");
        EXPECT_THAT(log, Not(HasSubstr("Writing")));
        EXPECT_FALSE(fs::exists(work / "dist_mat.dis"));
        // No distance or population file is left beside the refused output.
        EXPECT_FALSE(fs::exists(work / "a1.pop"));
    }
}

TEST_F(TranslateE2E, IndependentGenePopReaderAgreesBothWays)
{
    std::string python = python_with("Bio.PopGen.GenePop");
    // Without an interpreter holding Biopython's GenePop module, the test is skipped rather than
    // failed.
    if (python.empty())
        GTEST_SKIP() << "no Python with Biopython's GenePop reader (Debian: python3-biopython)";
    std::string check = check_script(python, "genepop_check.py");

    // Three samples of five microsatellite loci, written as GenePop.
    add_fixture("micro3.drp", "micro3.drp");
    add_translation({"Drovalen", "Genepop", "micro3.drp", "micro3.gen"});
    ASSERT_EQ(run(""), 0) << err;
    // The check script prints "ok" when the GenePop file and the project agree.
    EXPECT_EQ(run_command(check + "written micro3.gen micro3.drp"), "ok\n");

    // A public GenePop example (the cats of Nancy, as shipped with the R
    // package adegenet: 17 colonies, 9 loci, CR LF line ends) read into a project.
    add_fixture("nancycats.gen", "nancycats.gen");
    add_translation({"Genepop", "Drovalen", "nancycats.gen", "cats.drp", "1"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_THAT(read_text(work / "cats.drp"), Not(HasSubstr("error")));
    // The reading must have gone through without the word "error" in the project, as well as agree
    // with the independent reader.
    EXPECT_EQ(run_command(check + "read nancycats.gen cats.drp"), "ok\n");

    // Files of 2 and 3 digits per allele as the package writes them.
    for (const char* digits : {"2", "3"}) {
        SCOPED_TRACE(digits);
        // The write mode prints nothing; it leaves written.gen in the working folder with alleles
        // of the given number of digits.
        EXPECT_EQ(run_command(check + "write written.gen " + digits), "");
        add_translation({"Genepop", "Drovalen", "written.gen", "written.drp", "1"});
        ASSERT_EQ(run(""), 0) << err;
        EXPECT_EQ(run_command(check + "read written.gen written.drp"), "ok\n");
    }
}

TEST_F(TranslateE2E, IndependentPhylipReaderAndWriterAgree)
{
    std::string python = python_with("Bio.AlignIO");
    if (python.empty())
        GTEST_SKIP() << "no Python with Biopython's Phylip reader (Debian: python3-biopython)";
    std::string check = check_script(python, "phylip_check.py");

    // A one-sample haplotypic DNA project written as Phylip.
    add_fixture("hominoids.drp", "hominoids.drp");
    add_translation({"Drovalen", "Phylip", "hominoids.drp", "apes.phy"});
    ASSERT_EQ(run(""), 0) << err;
    std::string h1 = "ACGTTGCAAGGCTTACCGATAGCTTAGCAATCGGATCCTA";
    EXPECT_EQ(run_command(check + "read apes.phy"),
              "H10\t" + h1 + "\nH11\t" + h1 + "\n"
              "H20\tACGTTGCAAGGCTTACCGATAGCTTAGCAATCGGATCCTG\n"
              "Haplot0\tACGTAGCAAGGCTTACCGTTAGCTTAGCAATCGGATCCTA\n"
              "Haplot0_1\tACGTTGCAAGCCTTACCGATAGCATAGCAATCGGTTCCTA\n");

    // The three samples of the example merged into one file.
    fs::copy_file(EXAMPLES / "example.drp", work / "example.drp");
    add_translation({"Drovalen", "Phylip", "example.drp", "lakes.phy"});
    ASSERT_EQ(run(""), 0) << err;
    std::string lakes = run_command(check + "read lakes.phy");
    // 21 records, one per copy of the three merged samples. Each must match what phylip_records
    // reads from the same file.
    EXPECT_EQ(count_of(lakes, "\n"), 21) << lakes;
    EXPECT_EQ(lakes, phylip_records(read_text(work / "lakes.phy")));

    // A Phylip file written by the package, translated into a project.
    std::string written = run_command(check + "write primates.phy");
    // The write mode prints the records it wrote, "name\tsequence" lines, which the project's
    // first sample must then match.
    ASSERT_EQ(count_of(written, "\n"), 5) << written;
    add_translation({"Phylip", "Drovalen", "primates.phy", "primates.drp"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(first_sample_records(read_text(work / "primates.drp")), written);

    // The same in the package's interleaved layout: a blank in a name becomes
    // an underscore, the blanks between groups of ten bases are dropped.
    written = run_command(check + "write-interleaved blocks.phy");
    ASSERT_EQ(count_of(written, "\n"), 5) << written;
    add_translation({"Phylip", "Drovalen", "blocks.phy", "blocks.drp"});
    ASSERT_EQ(run(""), 0) << err;
    // A blank in a name read from the interleaved file becomes an underscore, so the expected
    // records are changed the same way.
    written.replace(written.find("Homo sap"), 8, "Homo_sap");
    std::string blocks = read_text(work / "blocks.drp");
    EXPECT_THAT(blocks, HasSubstr("\t LocusSeparator=NONE\n"));
    EXPECT_EQ(first_sample_records(blocks), written);
}

// The taxa of a Mega file as the translator writes them ("#name  data" lines),
// one "<name>\t<sequence>" line each.
std::string mega_taxa(std::string const& mega)
{
    std::istringstream lines(mega);
    std::string line, taxa;
    while (std::getline(lines, line))
        if (line.rfind('#', 0) == 0 && line != "#mega")
            taxa += line.substr(1, line.find(' ') - 1) + "\t" + line.substr(line.find(' ') + 2) + "\n";
    return taxa;
}

TEST_F(TranslateE2E, IndependentMegaReaderTakesOnlyTheTaxa)
{
    // Without EMBOSS's seqret on the path, the test is skipped.
    if (!have_program("seqret"))
        GTEST_SKIP() << "no Mega reader of the EMBOSS package (Debian: emboss)";
    const std::string seqret = "seqret -auto -sequence mega::";

    // One sample named as a sequence could be: its name must not lengthen
    // the last taxon.
    write("bases.drp", "[Profile]\n  Title=\"Bases\"\n  NbSamples=1\n  GenotypicData=0\n"
                       "  DataType=DNA\n  LocusSeparator=NONE\n  MissingData='?'\n"
                       "[Data]\n[[Samples]]\n  SampleName=\"ACGT\"\n  SampleSize=3\n"
                       "  SampleData={\nh1 2 ACGTTGCA\nh2 1 ACGTTGCC\n}\n");
    add_translation({"Drovalen", "Mega", "bases.drp", "bases.meg"});
    ASSERT_EQ(run(""), 0) << err;
    const std::string taxa = "h10\tACGTTGCA\nh11\tACGTTGCA\nh2\tACGTTGCC\n";
    ASSERT_EQ(mega_taxa(read_text(work / "bases.meg")), taxa);
    EXPECT_EQ(fasta_records(run_command(seqret + "bases.meg -outseq fasta::stdout")), taxa);
    // The translator takes the name back from its comment.
    add_translation({"Mega", "Drovalen", "bases.meg", "back.drp"});
    ASSERT_EQ(run(""), 0) << err;
    // The sample name comes back, even though the Mega reader of EMBOSS does not count it among
    // the taxa.
    EXPECT_THAT(read_text(work / "back.drp"), HasSubstr("\t\t SampleName=\"ACGT\"\n"));

    // A Mega file of two blocks written back, and three samples merged.
    add_fixture("interleaved.meg", "mustelids.meg");
    fs::copy_file(EXAMPLES / "example.drp", work / "example.drp");
    for (std::vector<std::string> lines :
         {std::vector<std::string>{"Mega", "Mega", "mustelids.meg", "back.meg"},
          std::vector<std::string>{"Drovalen", "Mega", "example.drp", "lakes.meg"}}) {
        SCOPED_TRACE(lines[2]);
        add_translation(lines);
        ASSERT_EQ(run(""), 0) << err;
        std::string written = mega_taxa(read_text(work / lines[3]));
        // 21 taxa for the three merged samples of the example, 3 for the mustelids.
        EXPECT_EQ(count_of(written, "\n"), lines[2] == "example.drp" ? 21 : 3);
        EXPECT_EQ(fasta_records(run_command(seqret + lines[3] + " -outseq fasta::stdout")),
                  written);
    }

    // A project with a distance matrix: the Mega file holds only the taxa,
    // the matrix is in a file of its own.
    fs::copy_file(fs::path(DROV_TEST_DATA) / "translator" / "all_five.drp", work / "all_five.drp");
    add_translation({"Drovalen", "Mega", "all_five.drp", "d.meg"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_TRUE(fs::exists(work / "d_dist.meg"));
    // Only the five taxa are in d.meg; the matrix went to d_dist.meg beside it.
    EXPECT_EQ(fasta_records(run_command(seqret + "d.meg -outseq fasta::stdout")),
              "h10\tACGT\nh11\tACGT\nh2\tACGA\nh12\tACGT\nh3\tACCA\n");

    // Mega files that the package writes, with "." for a base equal to the
    // first taxon's, interleaved and not, and the FASTA descriptions as
    // comments on lines of their own before the taxa, brackets that do not
    // pair included: the translator reads the FASTA source's sequences back.
    const std::string fasta = ">Seal x1\n"
                              "ACGTACGTACGGTTAACCTTGACAGTCCATGACGTACGATCGATCGGATCCAGTACCATGCA\n"
                              ">Otter clone [b] 2\n"
                              "ACGTACGTTCGGTTAACCTTGACAGTCCATGACGTACGATCGATCGGATCCAGTACCATGCT\n"
                              ">Mink\nACCTACGTAC----AACCTTGACAGTCCATGACGTACGATCGTTCGGATCCAGTACCATGCA\n";
    const std::string unpaired = ">a1 clone [3\nACGTACGTAC\n>b2 see 3]\nACGAACGTAC\n"
                                 ">c3 a ] b\nACGAACGTAA\n>d4 open [bracket\nACGAACGTTA\n";
    struct Written {
        std::string fasta, format, comment;  // a comment line the package writes
    };
    // Each FASTA source is written interleaved ("mega") and not ("meganon"). Its descriptions
    // become bracketed comment lines, some with brackets that do not pair.
    for (Written const& w : {Written{fasta, "mega", "[clone [b] 2]"},
                             Written{fasta, "meganon", "[clone [b] 2]"},
                             Written{unpaired, "mega", "[a ] b]"},
                             Written{unpaired, "meganon", "[open [bracket]"}}) {
        SCOPED_TRACE(w.format + " " + w.comment);
        write("source.fa", w.fasta);
        EXPECT_EQ(run_command("seqret -auto -sequence fasta::source.fa -outseq " + w.format
                              + "::emboss.meg"),
                  "");
        // Confirms the file uses "." for a base equal to the first taxon's, so the reader must put
        // the bases back.
        ASSERT_THAT(read_text(work / "emboss.meg"), HasSubstr("Identical=."));
        ASSERT_THAT(read_text(work / "emboss.meg"), HasSubstr("\n" + w.comment + "\n#"));
        add_translation({"Mega", "Drovalen", "emboss.meg", "emboss.drp"});
        ASSERT_EQ(run(""), 0) << err;
        // The records read back must be the FASTA source's sequences, with the dots resolved and
        // the comments left out.
        EXPECT_EQ(first_sample_records(read_text(work / "emboss.drp")), fasta_records(w.fasta));
    }
}

} // namespace
