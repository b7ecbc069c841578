// The translator frame: the comment header, the two steps with their log
// lines and failures, the data preparation of the export step, and the
// project format as source and as target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "translator/translator_fixture.h"

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// A haplotypic DNA project whose second sequence has `length` bases, in the
// form that the cleaner leaves as it is.
std::string dna_project(int length)
{
    // The two sequences differ only in their last base, so a line of `length` characters must stay
    // whole to keep that difference.
    return "[Profile]\n"
           "Title=\"Long sequences\"\n"
           "NbSamples=1\n"
           "DataType=DNA\n"
           "GenotypicData=0\n"
           "LocusSeparator=NONE\n"
           "[Data]\n"
           "[[Samples]]\n"
           "SampleName=\"s\"\n"
           "SampleSize=2\n"
           "SampleData={\n"
           "h1 1 " + std::string(length, 'A') + "\n"
           "h2 1 " + std::string(length - 1, 'A') + "C\n"
           "}\n";
}

// Locus 2 of i2's first copy is missing ('?'), and the sample has two individuals, so four gene
// copies.
const char* const GENOTYPIC = "[Profile]\n"
                              "  Title=\"Phase known\"  NbSamples=1  GenotypicData=1\n"
                              "  GameticPhase=1  DataType=STANDARD  LocusSeparator=WHITESPACE\n"
                              "[Data]\n"
                              "[[Samples]]\n"
                              "  SampleName=\"s1\"  SampleSize=4\n"
                              "  SampleData={\n"
                              "    i1 1 a b\n"
                              "         b b\n"
                              "    i2 1 c ?\n"
                              "         a b\n"
                              "  }\n";

TEST_F(TranslatorTest, HeaderNamesTheDateTheInputAndItsFormat)
{
    // tm_year counts from 1900 and tm_mon from 0, so this is 8 December 2025, shown day first as
    // 08/12/2025.
    std::tm when{};
    when.tm_year = 2025 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 8;
    when.tm_hour = 19;
    when.tm_min = 23;
    when.tm_sec = 5;
    struct Case {
        int code;
        const char* name;
    };
    const std::vector<Case> cases = {{FORMAT_GENEPOP, "\"GenePop\" "}, {FORMAT_PHYLIP, "\"Phylip\" "},
                                     {FORMAT_MEGA, "\"Mega\" "},       {FORMAT_BIOSYS, "\"Biosys\" "},
                                     {FORMAT_WINKESTA, "\"WinKesta\" "}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        // create_header writes to translator.os, so it is pointed at a local buffer before each
        // call.
        translator.os = &out;
        translator.code = c.code;
        translator.input_name = "data/seq.phy";
        translator.create_header(when);
        // The time is followed by ")", the input is named as it was given, and the quoted format
        // name with its trailing space ends the line before an empty one.
        EXPECT_EQ(out.str(), std::string("#File created by Drovalen translator on 08/12/2025 at "
                                         "19:23:05)\n#The input file was \"data/seq.phy\"  with format ")
                                 + c.name + "\n\n");
    }
}

TEST_F(TranslatorTest, ImportWritesTheHeaderThenTheReadersTextAndLogsItsProgress)
{
    std::string text = import_text(FORMAT_GENEPOP, "in.gen", "T\nL1\nPop\nA, 0100\n");
    EXPECT_EQ(status, 1);
    std::string path = (dir / "in.gen").string();
    EXPECT_THAT(text, StartsWith("#File created by Drovalen translator on "));
    EXPECT_THAT(text, HasSubstr(")\n#The input file was \"" + path
                                + "\"  with format \"GenePop\" \n\n[Profile]\n"));
    // On success the log holds one line: tab, "Reading", two spaces, the path, " ...", a tab and
    // "done.".
    EXPECT_EQ(take_log(), "\tReading  " + path + " ...\tdone.\n");
}

TEST_F(TranslatorTest, InputThatCannotBeOpenedStopsTheImport)
{
    // GenePop and the project format both stop with status 0, a "Reading" line with no "done.",
    // and the reason logged after two tabs.
    for (int format : {FORMAT_GENEPOP, FORMAT_DROVALEN}) {
        SCOPED_TRACE(format);
        std::string path = (dir / "missing.txt").string();
        import_file(format, path);
        EXPECT_EQ(status, 0);
        std::string log = take_log();
        EXPECT_THAT(log, StartsWith("\tReading  " + path + " ...\n"));
        EXPECT_THAT(log, HasSubstr("\t\tTranslator is unable to open the input file " + path
                                   + ", which does not exist\n"));
        EXPECT_THAT(log, Not(HasSubstr("done.")));
    }
}

// The console has no "Reading" line: a reader's text names its source there.
TEST_F(TranslatorTest, ConsoleNamesAPhylipOrMegaSourceByItsPath)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Line 3 of the Phylip file has no sequence name",
         "Line 3 of the Phylip file d/in.phy has no sequence name"},
        {"The Phylip file is empty", "The Phylip file d/in.phy is empty"},
        {"The Mega distance file x_dist.meg beside the Mega file is left out",
         "The Mega distance file x_dist.meg beside the Mega file d/in.phy is left out"},
        {"Line 4 of the GenePop file: no Pop", "Line 4 of the GenePop file: no Pop"},
    };
    // The path goes after the words "Phylip file" or "Mega file"; "Mega distance file" is no such
    // match, so the distance case gets it after "beside the Mega file", and a GenePop text is left
    // as it is.
    for (Case const& c : cases)
        EXPECT_EQ(imp_exp::naming_source(c.text, "d/in.phy"), c.shown);
    EXPECT_EQ(imp_exp::naming_source("The Phylip file is empty", ""), "The Phylip file is empty");

    // A warning while the source is read names it.
    std::string path = (dir / "in.meg").string();
    ::testing::internal::CaptureStderr();
    import_text(FORMAT_MEGA, "in.meg", "#mega\n!Title t;\n#a ACGT\n[\n#b ACGA\n]\n");
    std::string warned = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(warned, "drovexec: WARNING: the comment from line 4 to line 6 of the Mega file " + path
                          + " holds the taxon line 5 (\"b\"), which is left out\n");
    // The log line sits under the "Reading" line that names the file, so it leaves the path out.
    EXPECT_THAT(take_log(), HasSubstr("\t\tWARNING: the comment from line 4 to line 6 of the Mega "
                                      "file holds the taxon line 5"));

    // A warning on the distance file beside the source names that file.
    write_file("in_dist.meg", "#mega\n!Title d;\n[\n#zz\n]\n#a\n#b\n\n0.1\n");
    ::testing::internal::CaptureStderr();
    // With in_dist.meg beside in.meg, the warning names the distance file's path and its own line
    // numbers, not the source's.
    import_text(FORMAT_MEGA, "in.meg", "#mega\n!Title t;\n#a ACGT\n#b ACGA\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "drovexec: WARNING: the comment from line 3 to line 5 of the Mega file "
                  + (dir / "in_dist.meg").string()
                  + " holds the taxon line 4 (\"zz\"), which is left out\n");
}

TEST_F(TranslatorTest, ProjectFormatAsSourceIsTheCleanedProjectAndOneEmptyLine)
{
    std::string project_text = dna_project(20000);
    // The leading comment line with its CRLF ending is removed by the cleaner, and the 20000-base
    // line must pass through whole.
    std::string text = import_text(FORMAT_DROVALEN, "long.drp",
                                   "# made by hand\r\n" + project_text);
    EXPECT_EQ(status, 1);
    // The cleaned copy ends with an empty line of its own.
    EXPECT_TRUE(text == project_text + "\n\n") << text.substr(0, 300);
    // No cleaned copy may be left in the results folder.
    EXPECT_FALSE(fs::exists(dir / "long.res" / "long.drp"));
}

TEST_F(TranslatorTest, ProjectFormatAsTargetCopiesTheTemporaryProjectAndOneEmptyLine)
{
    std::string project_text = dna_project(20000);
    std::string dos = project_text;
    // Only the first line ending becomes CRLF; the written project has plain newlines and one
    // added empty line.
    dos.replace(dos.find("\n"), 1, "\r\n");
    std::string text = export_text(FORMAT_DROVALEN, dos);
    EXPECT_TRUE(text == project_text + "\n") << text.substr(0, 300);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(take_log(), EndsWith("    Writing  " + (dir / "out.txt").string() + "... done.\n"));
    EXPECT_EQ(translator_temporaries(dir), "");
}

TEST_F(TranslatorTest, ExportPreparesGenotypesAndPutsTheSettingsBack)
{
    // Non-default run settings are set before the export so that the test can see they are the
    // same afterwards.
    settings& s = project.run_settings;
    s.TaskNumber = 0x5;
    s.InitialConditionsEM = 7;
    s.NumBootstrapReplicatesEM = 3;
    std::string text = export_text(FORMAT_GENEPOP, GENOTYPIC);
    EXPECT_EQ(status, 1);
    // Both gene copies of every individual have their alleles in the database.
    EXPECT_THAT(text, HasSubstr("POP\ni1, 0102 0101 \ni2, 0301 0001 \n"));
    // After the export the project shows GameticPhase 0 and no populations, while the three run
    // settings keep their values.
    EXPECT_EQ(project.profile.GameticPhase, 0);
    EXPECT_EQ(s.TaskNumber, 0x5);
    EXPECT_EQ(s.InitialConditionsEM, 7);
    EXPECT_EQ(s.NumBootstrapReplicatesEM, 3);
    EXPECT_EQ(project.samples->Populations.count, 0);
    EXPECT_EQ(translator_temporaries(dir), "");
}

// A translation leaves the random stream where it was: the seed that
// "randseed.txt" records repeats the last run, not a translation.
TEST_F(TranslatorTest, TranslationsDrawNoRandomNumber)
{
    long seed = -977;
    // The stream is seeded with a negative value and drawn once, so its state is set before it is
    // recorded.
    ran3(&seed);
    const Ran3State before = ran3_state();
    const std::string micro3 = read_text(fs::path(DROV_TEST_DATA) / "translator" / "micro3.drp");
    ::testing::internal::CaptureStdout();
    // Six formats times three texts: eighteen exports, each read back in the same format.
    for (int format : {FORMAT_GENEPOP, FORMAT_PHYLIP, FORMAT_MEGA, FORMAT_BIOSYS, FORMAT_WINKESTA,
                       FORMAT_DROVALEN})
        for (std::string const& text : {std::string(GENOTYPIC), micro3, dna_project(12)})
            import_text(format, "in.txt", export_text(format, text));
    ::testing::internal::GetCapturedStdout();
    const Ran3State after = ran3_state();
    // The whole ran3 state, its 56-entry table and both indices, must be as it was before.
    EXPECT_TRUE(std::equal(before.table, before.table + 56, after.table));
    EXPECT_EQ(after.next, before.next);
    EXPECT_EQ(after.nextp, before.nextp);
}

TEST_F(TranslatorTest, ProjectThatCannotBeReadOrPreparedWritesNothing)
{
    struct Case {
        const char* name;
        std::string text;
        const char* cause;
    };
    // An unreadable text and a project without samples each fail before writing: empty output,
    // status 0, the cause logged, no temporaries.
    const std::vector<Case> cases = {
        {"no profile", "no project here\n", "Translator is unable to open the Drovalen File"},
        {"no sample",
         "[Profile]\n Title=\"T\" NbSamples=0 GenotypicData=0 DataType=STANDARD\n"
         "[Data]\n[[Samples]]\n",
         "no samples have been defined"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(export_text(FORMAT_GENEPOP, c.text), "");
        EXPECT_EQ(status, 0);
        std::string log = take_log();
        EXPECT_THAT(log, HasSubstr(c.cause));
        EXPECT_THAT(log, Not(HasSubstr("Writing")));
        EXPECT_EQ(translator_temporaries(dir), "");
    }
}

TEST_F(TranslatorTest, FormatWordsAreTheExactNames)
{
    struct Case {
        const char* word;
        int code;
    };
    const std::vector<Case> cases = {{"Genepop", FORMAT_GENEPOP}, {"Phylip", FORMAT_PHYLIP},
                                     {"Mega", FORMAT_MEGA},       {"Biosys", FORMAT_BIOSYS},
                                     {"WinKesta", FORMAT_WINKESTA}, {"Drovalen", FORMAT_DROVALEN},
                                     {"genepop", 0},              {"GenePop", 0},
                                     {"Mega ", 0}};
    // Only the exact spelling maps to a code; another case, another capital or a trailing space
    // gives 0.
    for (Case const& c : cases)
        EXPECT_EQ(imp_exp::format_code(c.word), c.code) << c.word;
}

TEST_F(TranslatorTest, TemporaryFilesAreNewFilesOfUniqueNames)
{
    // dum_dro_1.drp is taken, so the first name made is dum_dro_2.drp and the next dum_dro_3.drp;
    // each is created empty and the user's file stays untouched.
    write_file("dum_dro_1.drp", "a file of the user's\n");
    my_string folder = (dir.string() + "/").c_str();
    my_string first = imp_exp::create_temporary(folder, "dum_dro", ".drp");
    my_string second = imp_exp::create_temporary(folder, "dum_dro", ".drp");
    EXPECT_EQ(std::string(first.str), (dir / "dum_dro_2.drp").string());
    EXPECT_EQ(std::string(second.str), (dir / "dum_dro_3.drp").string());
    EXPECT_TRUE(fs::exists(first.str));
    EXPECT_EQ(fs::file_size(first.str), 0u);
    EXPECT_EQ(read_text(dir / "dum_dro_1.drp"), "a file of the user's\n");
    // A folder that takes no file gives no name.
    EXPECT_TRUE(imp_exp::create_temporary((dir.string() + "/none/").c_str(), "t", ".txt").is_null());
}

TEST_F(TranslatorTest, NoOutputMayBeAnInputOfTheTranslation)
{
    fs::create_directory(dir / "sub");
    // The import records in.gen as the input of this translation; its log is then thrown away.
    import_text(FORMAT_GENEPOP, "in.gen", "T\nL1\nPop\nA, 0101\n");
    take_log();
    struct Case {
        std::string name;
        bool allowed;
    };
    // A name that leads to the input, even through "sub/..", is refused; sub/in.gen is another
    // file and may be written.
    const std::vector<Case> cases = {
        {(dir / "in.gen").string(), false},
        {(dir / "sub" / ".." / "in.gen").string(), false},
        {(dir / "out.drp").string(), true},
        {(dir / "sub" / "in.gen").string(), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translator.may_write(c.name.c_str()), c.allowed);
        std::string log = take_log();
        if (c.allowed)
            EXPECT_EQ(log, "");
        else
            EXPECT_EQ(log, "\t\tTranslator will not write " + c.name + ": it is the input file "
                               + (dir / "in.gen").string() + " of this translation\n");
    }
}

TEST_F(TranslatorTest, ProjectFormatTargetIsCopiedWithoutTheChecksOfARun)
{
    // Texts that a run refuses (no sample; sequences of unequal lengths;
    // not even a project): the user gets them to mend, the other targets
    // still refuse them.
    const std::vector<std::string> texts = {
        "[Profile]\n Title=\"T\" NbSamples=0 GenotypicData=0 DataType=STANDARD\n"
        "[Data]\n[[Samples]]\n",
        dna_project(12).replace(dna_project(12).find("h2 1 "), 5, "h2 1 AA"),
        "no project here\n",
    };
    for (std::string const& text : texts) {
        SCOPED_TRACE(text);
        // The project format target copies each text with one added newline and status 1, while
        // Phylip refuses the same text with status 0.
        EXPECT_EQ(export_text(FORMAT_DROVALEN, text), text + "\n");
        EXPECT_EQ(status, 1);
        EXPECT_THAT(take_log(), EndsWith("... done.\n"));
        export_text(FORMAT_PHYLIP, text);
        EXPECT_EQ(status, 0);
        EXPECT_THAT(take_log(), Not(HasSubstr("done.")));
    }
}

} // namespace

namespace {

// The object's own output stream: opened on the output name (an existing
// file truncated), closed and let go; a stream the driver handed over is
// only let go.
TEST_F(TranslatorTest, OwnOutputStreamTruncatesTheFileAndIsClosedByTheObject)
{
    fs::path file = write_file("own.txt", "old text\n");
    translator.output_name = file.string().c_str();
    // open_of_str opens a stream on output_name and sets stream_flag to 1.
    translator.open_of_str();
    ASSERT_NE(translator.os, nullptr);
    EXPECT_EQ(translator.stream_flag, 1);
    *translator.os << "new";
    translator.close_of_str();
    EXPECT_EQ(translator.os, nullptr);
    EXPECT_EQ(translator.stream_flag, 1);
    // The old text is gone: the file holds only what was written after opening.
    EXPECT_EQ(read_text(file), "new");

    std::ostringstream drivers;
    // A stream set from outside is only dropped: the pointer is cleared and the stream can still
    // be written to.
    translator.os = &drivers;
    translator.close_of_str();
    EXPECT_EQ(translator.os, nullptr);
    drivers << "still usable";
    EXPECT_EQ(drivers.str(), "still usable");
    translator.close_of_str();  // nothing set: nothing to do
}

} // namespace
