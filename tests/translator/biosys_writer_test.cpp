// The Biosys writer: an opened and prepared genotypic project becomes a
// Biosys file of individual genotypes that the Biosys reader reads back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/biosys_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A genotypic project; each individual is "name count alleles-of-copy-1 /
// alleles-of-copy-2".
std::string project_text(std::string const& title,
                         std::vector<std::pair<std::string, std::vector<std::string>>> const& samples)
{
    // The profile marks the data genotypic, with loci split by whitespace and '?' for a missing
    // allele; NbSamples is the number of pairs given, so pop1 and pop2 give NbSamples=2.
    std::string text = "[Profile]\n  Title=\"" + title + "\"  NbSamples="
                       + std::to_string(samples.size())
                       + "  GenotypicData=1\n"
                         "  DataType=STANDARD  LocusSeparator=WHITESPACE  MissingData='?'\n"
                         "[Data]\n[[Samples]]\n";
    for (auto const& [name, individuals] : samples) {
        // SampleSize counts gene copies, two per individual, so pop1 with its two individuals gets
        // SampleSize=4.
        text += "  SampleName=\"" + name + "\"  SampleSize=" + std::to_string(2 * individuals.size())
                + "\n  SampleData={\n";
        for (std::string const& individual : individuals) {
            // Each individual is split at its first '/': "ind1 1 12 / 7" gives the line "    ind1
            // 1 12 " for name, count and copy 1, then the indented line "       7" for copy 2.
            std::size_t slash = individual.find('/');
            text += "    " + individual.substr(0, slash) + "\n      " + individual.substr(slash + 1) + "\n";
        }
        text += "  }\n";
    }
    return text;
}

// Two populations with one locus and three individuals: the whole written file must equal the
// fixture's DEMO_BIOSYS text, and status 1 marks a translation that passed.
TEST_F(BiosysTest, GenotypicProjectBecomesABiosysFile)
{
    std::string written = export_text(
        FORMAT_BIOSYS, project_text("demo", {{"pop1", {"ind1 1 12 / 7", "ind2 1 7 / 7"}},
                                             {"pop2", {"ind3 1 12 / 12"}}}));
    EXPECT_EQ(written, DEMO_BIOSYS) << log_text();
    EXPECT_EQ(status, 1);
}

TEST_F(BiosysTest, NamesAreCutToTheirColumnsAndCountsGiveLines)
{
    std::string written = export_text(
        FORMAT_BIOSYS,
        project_text("", {{"sample_of_the_north_coast",
                           {"individual1 2 a b / a a", "i2 0.45 a a / b b", "i3 1.95 b b / b b"}}}));
    // The sample name is cut to 16 characters and an individual's name to 7. Each locus column
    // joins copy 1's allele with copy 2's: "a b / a a" gives "aa ba". A count of 2 gives two lines
    // and 1.95 also gives two.
    EXPECT_THAT(written, HasSubstr("\n0   sample_of_the_no\n"
                                   "individ    aa ba\n"
                                   "individ    aa ba\n"
                                   "i3         bb bb\n"
                                   "i3         bb bb\n"
                                   "NEXT\n"));
    // i2's count of 0.45 gives no line at all.
    EXPECT_THAT(written, Not(HasSubstr("i2")));
    // An empty title would make the header line the title on reading.
    EXPECT_EQ(written.substr(0, 9), "untitled\n");
}

TEST_F(BiosysTest, LociAreNamedByTheirNumber)
{
    // Twelve one-character loci, so the locus header and the data format both need room for more
    // than ten loci.
    std::string alleles = "1 1 1 1 1 1 1 1 1 1 1 1";
    std::string written = export_text(FORMAT_BIOSYS,
                                      project_text("T", {{"p", {"i 1 " + alleles + " / " + alleles}}}));
    // Loci are named LOCI and their index from 00 in two digits, twelve names per line under
    // (12(1X,A7)), each name followed by a space.
    EXPECT_THAT(written, HasSubstr("NOTU=1, NLOC=12, NALL=12, CRT;\n(12(1X,A7))\n"
                                   "LOCI00 LOCI01 LOCI02 LOCI03 LOCI04 LOCI05 LOCI06 LOCI07 LOCI08 "
                                   "LOCI09 LOCI10 LOCI11 \n\nSTEP DATA:\n"));
    // Each locus takes two one-character alleles here, since every allele is "1".
    EXPECT_THAT(written, HasSubstr("(A7,3X,12(1X,A1,A1))\n"));
}

TEST_F(BiosysTest, HaplotypicProjectIsRefused)
{
    // GenotypicData=0 makes this project haplotypic.
    std::string text = "[Profile]\n  Title=\"H\"  NbSamples=1  GenotypicData=0\n"
                       "  DataType=STANDARD  LocusSeparator=WHITESPACE\n"
                       "[Data]\n[[Samples]]\n  SampleName=\"s\"  SampleSize=1\n"
                       "  SampleData={\n    h1 1 a b\n  }\n";
    // The output holds the refusal broken over two lines with two leading spaces, while the log
    // gets the same words on one line after two tabs.
    EXPECT_EQ(export_text(FORMAT_BIOSYS, text),
              "  It is not possible to translate Haplotypic data into the\n  BIOSYS format.\n");
    EXPECT_EQ(status, WRITER_REFUSED);
    std::string log = take_log();
    EXPECT_THAT(log, HasSubstr("\t\tIt is not possible to translate Haplotypic data into the BIOSYS "
                               "format.\n"));
    // The refusal ends the export before its "done." line.
    EXPECT_THAT(log, Not(HasSubstr("done.")));
}

TEST_F(BiosysTest, WrittenFileReadsBackWithEveryIndividualsAlleles)
{
    // n2 has count 2, and '?' marks missing alleles at different loci.
    std::string written = export_text(
        FORMAT_BIOSYS, project_text("Round trip", {{"north", {"n1 1 1 105 ? / 22 105 7", "n2 2 7 1 1 / 7 7 1"}},
                                                   {"south", {"s1 1 22 ? 7 / 1 1 ?"}}}));
    std::string text = read_biosys(written);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(text, HasSubstr("\t NbSamples=2\n"));
    EXPECT_THAT(text, HasSubstr("SampleName=\"north\""));
    EXPECT_THAT(text, HasSubstr("SampleName=\"south\""));
    // The count of 2 comes back as two individuals "n2 1", and every '?' survives.
    EXPECT_EQ(individual_lines(text),
              (std::vector<std::string>{"n1 1 1 105 ?", "22 105 7", "n2 1 7 1 1", "7 7 1",
                                        "n2 1 7 1 1", "7 7 1", "s1 1 22 ? 7", "1 1 ?"}));
}

// The data preparation takes such an individual out of its sample; written
// with missing alleles in its place, it reads back.
TEST_F(BiosysTest, IndividualMissingAtEveryLocusIsWrittenAndReadBack)
{
    std::string written = export_text(
        FORMAT_BIOSYS, project_text("Missing", {{"north", {"n1 1 1 105 / 22 105", "t2 1 ? ? / ? ?",
                                                           "n3 1 7 1 / 7 7"}}}));
    // Each allele is padded to three columns, the width of the longest allele "105": "1  22  " for
    // n1's first locus, "105105" for its second, "?  " for each of t2's alleles.
    EXPECT_THAT(written, HasSubstr("n1         1  22  105105\nt2         ?  ?   ?  ?  \n"
                                   "n3         7  7   1  7  \nNEXT\n"));
    // t2 reads back with '?' at both loci of both copies.
    EXPECT_EQ(individual_lines(read_biosys(written)),
              (std::vector<std::string>{"n1 1 1 105", "22 105", "t2 1 ? ?", "? ?", "n3 1 7 1",
                                        "7 7"}));
}

} // namespace
