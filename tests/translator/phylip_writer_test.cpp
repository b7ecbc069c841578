// The Phylip writer: a project becomes one list of 10-character named
// sequences, the notes on merged samples and genotypes beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/translator_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Builds a haplotypic DNA project with no locus separator around the given sample blocks. `count`
// goes into NbSamples on its own, so a caller must pass the number of blocks it appends.
std::string haplotypic_project(std::string const& samples, int count)
{
    return "[Profile]\n  Title=\"Haplotypes\"  NbSamples=" + std::to_string(count)
           + "  GenotypicData=0\n  DataType=DNA  LocusSeparator=NONE\n[Data]\n[[Samples]]\n"
           + samples;
}

// Wraps records into one sample block declaring SampleSize=1. The expected files show that the
// writer lists copies from the counts in the records, not from this size.
std::string sample(const char* name, std::string const& records)
{
    return std::string("  SampleName=\"") + name + "\"  SampleSize=1\n  SampleData={\n" + records
           + "  }\n";
}

// Each copy of a haplotype becomes its own sequence: the record "ABCDEFGHIJ 12 ACGT" holds 12
// copies and gives 12 lines, even though the sample declares SampleSize=1.
TEST_F(TranslatorTest, PhylipWriterNamesEveryCopyInTenCharacters)
{
    std::string text = export_text(FORMAT_PHYLIP,
                                   haplotypic_project(sample("s", "ABCDEFGHIJ 12 ACGT\n"), 1));
    EXPECT_EQ(status, 1);
    // The header gives the number of sequences, 12, then the sequence length, 4, with five blanks
    // between them.
    std::string expected = "12     4\n";
    // The name is cut to six characters and the copy index is appended. Copies 0 to 9 give
    // "ABCDEF0" plus three blanks, filling 10 columns; copies 10 and 11 add a second digit, so
    // only two blanks are left.
    for (int k = 0; k < 10; ++k)
        expected += "ABCDEF" + std::to_string(k) + "   ACGT\n";
    expected += "ABCDEF10  ACGT\nABCDEF11  ACGT\n";
    EXPECT_EQ(text, expected);
}

TEST_F(TranslatorTest, PhylipWriterRefusesAllelesOfMoreThanOneCharacter)
{
    // The refusal is the whole content of the output file, with a line break inside. The log
    // carries the same sentence on one line after two tabs.
    const char* const refusal = "  Impossible to write this data into PHYLIP format, because each\n"
                                "  character is supposed to be a single allele.\n";
    struct Case {
        const char* name;
        int genotypic;
        const char* separator;
        const char* records;
        const char* written;  // the file, or the refusal when null
    };
    // Each refused case has an allele of two characters ("10", "12", "22"). This holds whatever
    // the separator and at any locus, including when only the last record's last locus is long.
    const std::vector<Case> cases = {
        {"STANDARD genotypes of two-digit codes", 1, "WHITESPACE",
         "i1 1 10 2 3\n   11 2 3\n", nullptr},
        {"a longer code at the last locus", 0, "WHITESPACE", "h1 1 1 0 1\nh2 1 1 0 12\n",
         nullptr},
        {"codes between another separator", 0, "';'", "h1 1 1;22;1\n", nullptr},
        // One character per allele: the separating blanks are passed over by a reader.
        {"one-character alleles between blanks", 0, "WHITESPACE", "h1 2 1 0 1\n",
         "2     3\nh10       1 0 1\nh11       1 0 1\n"},
        {"one-character genotypes without separator", 1, "NONE", "i1 1 ACGT\n   ACGA\n",
         "2     4\ni100      ACGT\ni101      ACGA\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Drains the log, so that the take_log after the export holds only this case's lines.
        take_log();
        std::string project_text =
            std::string("[Profile]\n  Title=\"Codes\"  NbSamples=1  GenotypicData=")
            + std::to_string(c.genotypic) + "\n  DataType=STANDARD\n  LocusSeparator="
            + c.separator + "\n[Data]\n[[Samples]]\n" + sample("s", c.records);
        ::testing::internal::CaptureStdout();
        // Stdout is captured around the export alone, so the console string holds only what this
        // export printed.
        std::string text = export_text(FORMAT_PHYLIP, project_text);
        std::string console = ::testing::internal::GetCapturedStdout();
        std::string log = take_log();
        if (c.written != nullptr) {
            EXPECT_EQ(text, c.written);
            EXPECT_EQ(status, 1);
            // Written cases stop here. The checks below the continue hold only for refusals.
            continue;
        }
        EXPECT_EQ(text, refusal);
        EXPECT_EQ(status, WRITER_REFUSED);
        EXPECT_THAT(log, HasSubstr("\t\tImpossible to write this data into PHYLIP format, because "
                                   "each character is supposed to be a single allele.\n"));
        // A refused export never reports that the write finished.
        EXPECT_THAT(log, Not(HasSubstr("done.")));
        EXPECT_EQ(console, "") << "no note on data that are not written";
    }
}

// The note printed on the console when several samples are merged into one file. The log has the
// same words on one line.
const char* const MERGED_NOTE =
    "  As it is not possible to convert files containing more than one population\n"
    "  into PHYLIP format, original population samples have been merged into \n"
    "  a single population.\n";
// The note printed when genotypes are split into two haplotypes each. It follows the merge note
// when both apply.
const char* const GENOTYPES_NOTE =
    "  The original data was of genotypic type and PHYLIP accepts only\n"
    "  haplotypic data. We have therefore made two dummy haplotypes with each\n"
    "  genotype.\n";

// A Phylip file opens with its header; the notes go to the console and the log.
class PhylipNotesTest : public TranslatorTest {
protected:
    // Stdout of the last export_with_notes call; each call overwrites it.
    std::string console;

    // Exports a project as Phylip, capturing stdout into `console` and returning the file text.
    std::string export_with_notes(std::string const& project_text)
    {
        ::testing::internal::CaptureStdout();
        std::string text = export_text(FORMAT_PHYLIP, project_text);
        console = ::testing::internal::GetCapturedStdout();
        return text;
    }
};

TEST_F(PhylipNotesTest, MergedSamplesGetLabelsUniqueInTheFile)
{
    std::string samples = sample("s1", "H1 2 ACGT\nHaplotype1 1 ACGA\n")
                          + sample("s2", "H1 3 ACGT\nHaplotype2 1 ACCA\n");
    // H1 is numbered across the merged file. Its two copies in s1 become H10 and H11; its three
    // copies in s2 become H12 to H14. Both "Haplotype1" and "Haplotype2" cut to the stem
    // "Haplot0".
    EXPECT_EQ(export_with_notes(haplotypic_project(samples, 2)),
              "7     4\n"
              "H10       ACGT\n"
              "H11       ACGT\n"
              "Haplot0   ACGA\n"
              "H12       ACGT\n"
              "H13       ACGT\n"
              "H14       ACGT\n"
              // Cut to the same stem as Haplotype1, hence the suffix.
              "Haplot0_1 ACCA\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console, MERGED_NOTE);
    EXPECT_THAT(take_log(),
                HasSubstr("\t\tAs it is not possible to convert files containing more than one "
                          "population into PHYLIP format, original population samples have been "
                          "merged into a single population.\n    Writing  "));
}

TEST_F(PhylipNotesTest, IndividualsGiveTwoSequencesEach)
{
    std::string project_text =
        "[Profile]\n  Title=\"Genotypes\"  NbSamples=2  GenotypicData=1\n"
        "  DataType=DNA  LocusSeparator=NONE\n[Data]\n[[Samples]]\n"
        "  SampleName=\"s1\"  SampleSize=2\n  SampleData={\n    Ind1 1 ACGT\n           ACGA\n  }\n"
        "  SampleName=\"s2\"  SampleSize=4\n  SampleData={\n    Ind1 1.95 ACCT\n           ACGT\n"
        "    Ind2 0.45 AAAA\n           CCCC\n  }\n";
    // Each individual gives two lines, suffixed 0 and 1, one per gene copy. Ind1 of s2 (count
    // 1.95) gives the entries Ind11 and Ind12, while Ind2 (count 0.45) gives none.
    EXPECT_EQ(export_with_notes(project_text),
              "6     4\n"
              "Ind100    ACGT\n"
              "Ind101    ACGA\n"
              "Ind110    ACCT\n"
              "Ind111    ACGT\n"
              "Ind120    ACCT\n"
              "Ind121    ACGT\n");
    // Two samples and genotypic data, so both notes are printed, the merge note first.
    EXPECT_EQ(console, std::string(MERGED_NOTE) + GENOTYPES_NOTE);
    EXPECT_THAT(take_log(), HasSubstr("\t\tThe original data was of genotypic type and PHYLIP "
                                      "accepts only haplotypic data. We have therefore made two "
                                      "dummy haplotypes with each genotype.\n"));
}

// The data preparation takes an entry missing at every locus out of its
// sample; the file lists it in its place, as many times as its copies, the
// missing-data character at every locus.
TEST_F(PhylipNotesTest, EntryMissingAtEveryLocusIsWrittenInItsPlace)
{
    auto project_text = [](int genotypic, const char* type, const char* missing,
                           std::string const& samples, int count) {
        return "[Profile]\n  Title=\"Missing\"  NbSamples=" + std::to_string(count)
               + "  GenotypicData=" + std::to_string(genotypic) + "\n  DataType=" + type
               + "  MissingData='" + missing + "'\n[Data]\n[[Samples]]\n" + samples;
    };
    struct Case {
        const char* name;
        std::string project_text;
        const char* written;
    };
    // In the first case h1 is numbered across samples: h10 in s1, h11 in s2. The missing entry t2,
    // with two copies, gives t20 and t21 between h1 and h3.
    const std::vector<Case> cases = {
        {"haplotypes of two samples",
         project_text(0, "DNA  LocusSeparator=NONE", "?",
                      sample("s1", "h1 1 ACGT\nt2 2 ????\nh3 1 ACCT\n")
                          + sample("s2", "h1 1 ACGT\nt4 1 ????\n"),
                      2),
         "6     4\nh10       ACGT\nt20       ????\nt21       ????\nh30       ACCT\n"
         "h11       ACGT\nt40       ????\n"},
        // An individual missing at one gene copy only stays in the data.
        {"individuals", project_text(1, "DNA  LocusSeparator=NONE", "?",
                                     sample("s", "t1 1 ???\n   ???\ni2 1 ACG\n   ???\n"), 1),
         "4     3\nt100      ???\nt101      ???\ni200      ACG\ni201      ???\n"},
        {"alleles between blanks", project_text(0, "STANDARD  LocusSeparator=WHITESPACE", "?",
                                                sample("s", "h1 1 1 0 1\nt2 1 ? ? ?\n"), 1),
         "2     3\nh10       1 0 1\nt20       ? ? ?\n"},
        {"another missing-data character",
         project_text(0, "DNA  LocusSeparator=NONE", "N", sample("s", "t1 1 NNN\nh2 1 ACN\n"), 1),
         "2     3\nt10       NNN\nh20       ACN\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(export_with_notes(c.project_text), c.written);
        EXPECT_EQ(status, 1);
    }
}

} // namespace
