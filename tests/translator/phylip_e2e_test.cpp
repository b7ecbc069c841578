// End-to-end tests of Phylip files as other programs write them: the layouts
// of ape's write.dna, EMBOSS seqret and Biopython become projects whose
// sequences are the source's, base for base, one base a locus, and the
// Phylip files the translator writes read back in those programs. The
// fixtures wm_*.phy were written once by these programs from the first 120
// bases of four sequences of ape's woodmouse data set, whose FASTA (ape's,
// groups of ten bases) is wm.fas; where a program is installed, it writes
// and reads afresh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"
#include "translator/external_tools.h"
#include "translator/translator_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const fs::path TRANSLATOR_DATA = fs::path(DROV_TEST_DATA) / "translator";

// The records of a translated project's one sample, one "<id>\t<data>" line
// each, the data as the line holds them after the count.
std::string sample_records(std::string const& project)
{
    std::size_t at = project.find("SampleData={\n");
    if (at == std::string::npos)
        return "";
    std::istringstream lines(project.substr(at + 13));
    std::string line, records;
    while (std::getline(lines, line) && line != "}") {
        std::istringstream words(line);
        std::string id, count, data;
        words >> id >> count >> std::ws;
        std::getline(words, data);
        records += id + "\t" + data + "\n";
    }
    return records;
}

// The sequences of "<name>\t<sequence>" lines, without the names.
std::string sequences_of(std::string const& records)
{
    std::istringstream lines(records);
    std::string line, sequences;
    while (std::getline(lines, line))
        sequences += line.substr(line.find('\t') + 1) + "\n";
    return sequences;
}

class PhylipE2E : public DrovexecTest {
protected:
    // The translation of `input` into `output` in the working folder: its
    // exit status.
    int translate(const char* from, const char* to, std::string const& input,
                  std::string const& output)
    {
        add_translation({from, to, input, output}, ".");
        return run("");
    }

    // The sequences of the project that the Phylip file `input` becomes, one
    // "<id>\t<data>" line each; the project holds one base a locus.
    std::string translated(std::string const& input)
    {
        std::string project = input.substr(0, input.size() - 4) + ".drp";
        EXPECT_EQ(translate("Phylip", "Drovalen", input, project), 0) << err;
        EXPECT_EQ(err, "");
        std::string text = read_text(work / project);
        EXPECT_THAT(text, HasSubstr("\t LocusSeparator=NONE\n"));
        EXPECT_THAT(text, HasSubstr("\t\t SampleSize= 4\n"));
        return sample_records(text);
    }
};

TEST_F(PhylipE2E, LayoutsOfOtherWritersGiveTheSourceBaseForBase)
{
    const std::string source = fasta_records(read_text(TRANSLATOR_DATA / "wm.fas"));
    struct Case {
        const char* file;
        const char* logged;
    };
    const std::vector<Case> cases = {
        // write.dna's default: blocks of six groups of ten bases.
        {"wm_blocks.phy", "The file is interleaved: its 2 blocks of 4 lines are joined into "
                          "sequences of 120 characters"},
        // write.dna(format = "sequential"): lines of 60 bases.
        {"wm_sequential.phy", "The sequences go on over several lines: the file's 8 lines hold 4 "
                              "sequences of 120 characters"},
        // seqret -osformat phylipnon: lines of 50 bases.
        {"wm_phylipnon.phy", "The sequences go on over several lines: the file's 12 lines hold 4 "
                             "sequences of 120 characters"},
        // Bio.AlignIO "phylip-relaxed": blocks of 50 bases, a blank after each line.
        {"wm_relaxed.phy", "The file is interleaved: its 3 blocks of 4 lines are joined into "
                           "sequences of 120 characters"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, read_text(TRANSLATOR_DATA / c.file));
        EXPECT_EQ(translated(c.file), source);
        EXPECT_THAT(read_text(work / "Drovalen_log.txt"),
                    HasSubstr("\tReading  " + std::string(c.file) + " ...\n\t\t" + c.logged
                              + "\n\tdone.\n"));
    }
}

TEST_F(PhylipE2E, AnalysesOfATranslatedAlignmentCountOneLocusPerBase)
{
    write("wm.phy", read_text(TRANSLATOR_DATA / "wm_blocks.phy"));
    ASSERT_EQ(translate("Phylip", "Drovalen", "wm.phy", "wm.drp"), 0) << err;
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("wm.drp run.drs"), 0) << err;
    // In R with ape, x = as.character(woodmouse[1:4, 1:120]): ncol(x) is 120,
    // and the columns of more than one state ("n" one of its own in standard
    // data) are 1 28 30 35 36 51 106, each with one copy of 4 apart:
    // heterozygosity 4/3 * (1 - (9 + 1) / 16) = 0.5.
    std::string results = read_text(work / "wm.res" / "wm.htm");
    EXPECT_THAT(results, HasSubstr("No. of loci              : 120\n"));
    EXPECT_THAT(results, HasSubstr("No. of polymorphic loci  : 7\n"));
    EXPECT_THAT(results, HasSubstr("Locus#    copies   alleles       Het\n"
                                   "-------------------------------------------------\n"
                                   "     1         4         2   0.50000\n"
                                   "    28         4         2   0.50000\n"
                                   "    30         4         2   0.50000\n"
                                   "    35         4         2   0.50000\n"
                                   "    36         4         2   0.50000\n"
                                   "    51         4         2   0.50000\n"
                                   "   106         4         2   0.50000\n"
                                   "-------------------------------------------------\n"));
}

TEST_F(PhylipE2E, SequentialFileWithASequenceShortOfTheHeadersLengthIsRefused)
{
    // The second line of No304 loses its last base.
    std::string text = read_text(TRANSLATOR_DATA / "wm_sequential.phy");
    std::size_t line5 = text.find("\n          ", text.find("No304"));
    text.erase(text.find('\n', line5 + 1) - 1, 1);
    write("wm.phy", text);
    for (const char* target : {"Drovalen", "Mega"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(translate("Phylip", target, "wm.phy", "out.txt"), 1);
        const std::string cause =
            " begins the sequence \"No304\", which holds 119 characters up to line 5 and 184 with "
            "line 6, never the header's 120 characters: nothing is read";
        EXPECT_THAT(read_text(work / "Drovalen_log.txt"),
                    HasSubstr("\tReading  wm.phy ...\n\t\tLine 4 of the Phylip file" + cause + "\n"));
        // The console, without the log's "Reading" line, names the file's path.
        EXPECT_EQ(err, "drovexec: translation failed: Line 4 of the Phylip file wm.phy" + cause
                           + " (see Drovalen_log.txt)\n");
        EXPECT_FALSE(fs::exists(work / "out.txt"));
    }
}

TEST_F(PhylipE2E, ApeWritesAndReadsTheSameSequences)
{
    if (!have_ape())
        GTEST_SKIP() << "no R with the ape package (Debian: r-cran-ape)";
    std::string check = check_script("Rscript", "phylip_check.R");
    std::string source = output_of(check + "write wm");
    ASSERT_EQ(count_of(source, "\n"), 4) << source;
    for (const char* layout : {"blocks", "narrow", "sequential", "oneline"}) {
        SCOPED_TRACE(layout);
        EXPECT_EQ(translated("wm_" + std::string(layout) + ".phy"), source);
    }
    // The Phylip export names each sequence anew (see the writer).
    ASSERT_EQ(translate("Drovalen", "Phylip", "wm_blocks.drp", "back.phy"), 0) << err;
    EXPECT_EQ(sequences_of(output_of(check + "read back.phy")), sequences_of(source));
    // Blocks without blank lines between them, whose lines also add up to
    // the header's sequences read sequential.
    std::string glued = output_of(check + "glued glued.phy");
    ASSERT_EQ(count_of(glued, "\n"), 2) << glued;
    ASSERT_EQ(translate("Phylip", "Drovalen", "glued.phy", "glued.drp"), 0) << err;
    EXPECT_EQ(sample_records(read_text(work / "glued.drp")), glued);
}

TEST_F(PhylipE2E, EmbossWritesAndReadsTheSameSequences)
{
    if (!have_program("seqret"))
        GTEST_SKIP() << "no seqret of the EMBOSS package (Debian: emboss)";
    write("wm.fas", read_text(TRANSLATOR_DATA / "wm.fas"));
    const std::string source = fasta_records(read_text(work / "wm.fas"));
    for (const char* format : {"phylip", "phylipnon"}) {
        SCOPED_TRACE(format);
        std::string file = std::string("wm_") + format + ".phy";
        output_of("seqret -auto -sequence fasta::wm.fas -outseq " + std::string(format) + "::" + file);
        EXPECT_EQ(translated(file), source);
    }
    ASSERT_EQ(translate("Drovalen", "Phylip", "wm_phylip.drp", "back.phy"), 0) << err;
    std::string back = fasta_records(output_of("seqret -auto -sequence phylip::back.phy "
                                               "-outseq fasta::stdout"));
    EXPECT_EQ(sequences_of(back), sequences_of(source));
}

// Names longer than 10 characters, then a blank: with 2 bases, cut at
// column 10, each line would also hold two words.
TEST_F(PhylipE2E, BiopythonRelaxedLayoutGivesItsSequencesAndReadsThemBack)
{
    std::string python = python_with("Bio.AlignIO");
    if (python.empty())
        GTEST_SKIP() << "no Python with Biopython's Phylip reader (Debian: python3-biopython)";
    std::string check = check_script(python, "phylip_check.py");
    for (const char* mode : {"write-relaxed", "write-relaxed-short"}) {
        SCOPED_TRACE(mode);
        std::string source = output_of(check + mode + " apes.phy");
        ASSERT_EQ(count_of(source, "\n"), 5) << source;
        ASSERT_EQ(translate("Phylip", "Drovalen", "apes.phy", "apes.drp"), 0) << err;
        std::string project = read_text(work / "apes.drp");
        EXPECT_THAT(project, HasSubstr("\t LocusSeparator=NONE\n"));
        EXPECT_EQ(sample_records(project), source);
        ASSERT_EQ(translate("Drovalen", "Phylip", "apes.drp", "back.phy"), 0) << err;
        EXPECT_EQ(sequences_of(output_of(check + "read back.phy")), sequences_of(source));
    }
}

} // namespace
