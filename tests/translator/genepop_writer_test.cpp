// The GenePop writer: an opened and prepared project becomes a GenePop file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "translator/translator_fixture.h"

using ::testing::HasSubstr;

namespace {

std::string project_text(const char* title, int genotypic, std::string const& samples)
{
    // NbSamples is written as 2 whenever any samples are given, as every test here passes two, and
    // 0 otherwise; several keys share a line, parted by two blanks.
    return std::string("[Profile]\n  Title=\"") + title + "\"  NbSamples=" + (samples.empty() ? "0" : "2")
           + "  GenotypicData=" + std::to_string(genotypic)
           + "\n  DataType=STANDARD  LocusSeparator=WHITESPACE  MissingData='?'\n"
             "[Data]\n[[Samples]]\n"
           + samples;
}

TEST_F(TranslatorTest, GenotypesAreWrittenOncePerIndividualWithCodesFromOne)
{
    // i1 has count 2 and i2 the count 0.4; the expected file holds i1 twice and no line for i2.
    std::string samples = "  SampleName=\"s1\"  SampleSize=6\n"
                          "  SampleData={\n"
                          "    i1 2 a b\n"
                          "         b ?\n"
                          "    i2 0.4 c c\n"
                          "           c c\n"
                          "  }\n"
                          "  SampleName=\"s2\"  SampleSize=2\n"
                          "  SampleData={\n"
                          "    j1 1 b a\n"
                          "         a b\n"
                          "  }\n";
    // Locus 1 holds a, b, c and locus 2 b, ?, c, a after the recessive slot,
    // in the order of first appearance.
    EXPECT_EQ(export_text(FORMAT_GENEPOP, project_text("Two samples", 1, samples)),
              "Title line:\"Two samples\"\n"
              "Locus_1\nLocus_2\n"
              "POP\n"
              "i1, 0102 0100 \n"
              "i1, 0102 0100 \n"
              "POP\n"
              "j1, 0201 0401 \n");
    // Status 1 marks the project written.
    EXPECT_EQ(status, 1);
}

TEST_F(TranslatorTest, HaplotypesAreWrittenOncePerCopyWithCodesFromTwo)
{
    // H0 has count 2 and is written twice; H2's "?" is written as the missing code 0000.
    std::string samples = "  SampleName=\"s1\"  SampleSize=3\n"
                          "  SampleData={\n"
                          "    H0 2 A A\n"
                          "    H1 1 A B\n"
                          "  }\n"
                          "  SampleName=\"s2\"  SampleSize=1\n"
                          "  SampleData={\n"
                          "    H2 1 ? B\n"
                          "  }\n";
    // Each haplotype's code is its allele number followed by "00", and its name is followed by a
    // blank before the comma, unlike the diploid "i1, " records: at locus 1 A is 02, at locus 2 A
    // is 02 and B is 03.
    EXPECT_EQ(export_text(FORMAT_GENEPOP, project_text("Haplotypes", 0, samples)),
              "Title line:\"Haplotypes\"\n"
              "Locus_1\nLocus_2\n"
              "POP\n"
              "H0 , 0200 0200 \n"
              "H0 , 0200 0200 \n"
              "H1 , 0200 0300 \n"
              "POP\n"
              "H2 , 0000 0300 \n");
}

TEST_F(TranslatorTest, CodesAboveNinetyNineMakeEveryCodeThreeDigits)
{
    std::string data;
    // Locus 1 gets 101 distinct alleles a0 to a100 and locus 2 the single allele x, so codes at
    // locus 1 run to 101.
    for (int k = 0; k < 101; ++k)
        data += "    i" + std::to_string(k) + " 1 a" + std::to_string(k) + " x\n         a"
                + std::to_string(k) + " x\n";
    std::string samples = "  SampleName=\"s1\"  SampleSize=202\n  SampleData={\n" + data
                          + "  }\n  SampleName=\"s2\"  SampleSize=2\n  SampleData={\n"
                            "    j 1 a5 x\n        a5 ?\n  }\n";
    std::string text = export_text(FORMAT_GENEPOP, project_text("Many alleles", 1, samples));
    // As 101 needs three digits, locus 2's x, numbered 1, is also written as 001, and each gene
    // copy takes three digits of a six-digit code.
    EXPECT_THAT(text, HasSubstr("POP\ni0, 001001 001001 \ni1, 002002 001001 \n"));
    // a100 is the 101st allele, so i100 gets 101101; a5 came sixth, so j gets 006006; at locus 2 x
    // is 001 and "?" is 000.
    EXPECT_THAT(text, HasSubstr("i100, 101101 001001 \nPOP\nj, 006006 001000 \n"));
}

// The data preparation takes such an entry out of its sample; written with
// missing codes in its place, it reads back.
TEST_F(TranslatorTest, EntryMissingAtEveryLocusIsWrittenWithMissingCodes)
{
    struct Case {
        int genotypic;
        const char* data;  // of the first sample, then of the second
        const char* records;
    };
    // In the diploid case i3's "b b" and "a a" give 0201 at locus 1 and 0102 at locus 2, as a was
    // seen first at locus 1 and b first at locus 2.
    const Case cases[] = {
        {1, "    i1 1 a b\n         b a\n    t2 2 ? ?\n         ? ?\n    i3 1 b b\n         a a\n"
            "  }\n  SampleName=\"s2\"  SampleSize=2\n  SampleData={\n    j1 1 a a\n         a a\n",
         "i1, 0102 0102 \nt2, 0000 0000 \nt2, 0000 0000 \ni3, 0201 0102 \nPOP\nj1, 0101 0202 \n"},
        {0, "    h1 1 a b\n    t2 2 ? ?\n    h3 1 b b\n"
            "  }\n  SampleName=\"s2\"  SampleSize=1\n  SampleData={\n    j1 1 a a\n",
         // The missing-data character holds position 3 of each locus.
         "h1 , 0200 0200 \nt2 , 0000 0000 \nt2 , 0000 0000 \nh3 , 0400 0200 \nPOP\n"
         "j1 , 0200 0400 \n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.genotypic);
        std::string samples = std::string("  SampleName=\"s1\"  SampleSize=4\n  SampleData={\n")
                              + c.data + "  }\n";
        EXPECT_EQ(export_text(FORMAT_GENEPOP, project_text("Missing", c.genotypic, samples)),
                  std::string("Title line:\"Missing\"\nLocus_1\nLocus_2\nPOP\n") + c.records);
        // Status 1 shows the entry missing at every locus does not stop the writing.
        EXPECT_EQ(status, 1);
    }
}

TEST_F(TranslatorTest, ProjectWithoutSamplesGivesTheTitleLineOnly)
{
    // The fixture's project gets only a title and no sample.
    project.profile.Title = "Empty";
    std::ostringstream out;
    // write_gen_pop is called directly on a string stream rather than through export_text, which
    // would need project text holding samples.
    translator.os = &out;
    EXPECT_EQ(translator.write_gen_pop(), 1);
    // With no sample there is neither a locus line nor a POP line, only the title line.
    EXPECT_EQ(out.str(), "Title line:\"Empty\"\n");
}

} // namespace
