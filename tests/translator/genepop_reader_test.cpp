// The GenePop reader: a GenePop file becomes project text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/translator_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Returns n blanks; the reader pads each name so that it ends at column 29 and the first allele
// follows "   1  ", e.g. "AA8_1" (5 characters) takes blanks(24), "I2_2" (4) takes blanks(25), and
// the second gene copy's line takes blanks(35) to fall under the first allele.
std::string blanks(int n)
{
    return std::string(n, ' ');
}

// Three loci named over two lines, codes parted by commas, blanks or both, a missing code "0000",
// a six-digit code holding 12 and 34, an individual continued on the next line, a lower-case
// "pop", and a title whose quotes, trailing blanks and tab the reader changes.
const char* const FOXES = "Foxes \"red\" and \"grey\"  \t\n"
                          "Loc1, Loc2\n"
                          "Loc3\n"
                          "Pop\n"
                          "AA8, 0102, 0000 ,012034\n"
                          "AA9, 0406 0911 0000\n"
                          "A10, 0101\n"
                          "     0202 0303\n"
                          "pop\n"
                          "Poplar7, 0505 0606 0707\n";

// The sample head exactly as the reader writes it: the size 100 and the comment line are fixed
// text, and the comment of sample 1 differs from later ones in its blanks, so expected texts must
// use this helper and not a hand-written head.
std::string sample_head(int k)
{
    std::string comment = k == 1 ? "  #Wrong on purpose,  but it does not matter here \n"
                                 : "  #Wrong on purpose, but it does not matter here\n";
    return "\t\t SampleName= \"Population" + std::to_string(k) + "\"\n\t\t SampleSize=100"
           + comment + "\t\t SampleData={\n";
}

TEST_F(TranslatorTest, GenePopFileBecomesOneSampleOfIndividualsPerPopLine)
{
    // Each individual's name gets "_" and its number within the sample, and the first line lists
    // the first allele of each code, the second line the second; "0000" gives "? ?" and "012034"
    // gives 12 then 34.
    std::string expected =
        "[Profile]\n\n"
        "\t Title=\"Foxes  red  and  grey \"\n"
        "\t NbSamples=2\n"
        "\t GenotypicData=1\n"
        "\t GameticPhase=0\n"
        "\t DataType=STANDARD\n"
        "\t LocusSeparator=WHITESPACE\n"
        "\t MissingData=\"?\"\n"
        "# The names of the loci taken from the GenePop file are listed below as comments\n"
        "# Loc1, Loc2\n"
        "# Loc3\n"
        "\n\n[Data]\n\t [[Samples]]\n"
        + sample_head(1)
        + blanks(24) + "AA8_1   1  1 ? 12 \n" + blanks(35) + "2 ? 34 \n"
        + blanks(24) + "AA9_2   1  4 9 ? \n" + blanks(35) + "6 11 ? \n"
        // The continuation line carries the loci 2 and 3 of A10.
        + blanks(24) + "A10_3   1  1 2 3 \n" + blanks(35) + "1 2 3 \n"
        + "     }\n\n"
        // "Poplar7" holds POP but is an individual of the sample opened by "pop".
        + sample_head(2)
        + blanks(20) + "Poplar7_1   1  5 6 7 \n" + blanks(35) + "5 6 7 \n"
        + "     }\n\n";
    EXPECT_EQ(read_gen_pop(FOXES), expected);
    // A status of 1 marks a file read; the refusals below leave 0.
    EXPECT_EQ(status, 1);
}

TEST_F(TranslatorTest, DiploidGenePopFileReadAsHaploidIsRefusedAtItsFirstTwoAlleleCode)
{
    // Keeping one allele of each code would lose half the gene copies.
    read_gen_pop(FOXES, 0);
    EXPECT_EQ(status, 0);
    EXPECT_THAT(take_log(), HasSubstr("\n\t\tLine 5 of the GenePop file: the allele code 0102 "
                                      "holds a second allele; a haploid file (diploid flag 0) "
                                      "takes one per code, the second would be lost: nothing is "
                                      "read\n"));
}

// A line opens a sample when its first word is "pop" in any case, whatever follows after a blank;
// a comma anywhere makes the line an individual, even "Pop, 0101".
TEST_F(TranslatorTest, OnlyAFirstWordPopWithoutCommaOpensASample)
{
    // What the line between A1 and B1 is: a POP line or an individual; B1
    // then has the number 1 or 3.
    struct Case {
        const char* line;
        int samples;
        const char* b1;
    };
    const std::vector<Case> cases = {
        {"POP", 2, "B1_1 "},           {"  pop  ", 2, "B1_1 "},
        {"Pop 2", 2, "B1_1 "},         {"pOp\t", 2, "B1_1 "},
        {"Poplar7, 0101", 1, "B1_3 "}, {"pop1_03, 0101", 1, "B1_3 "},
        {"Pop, 0101", 1, "B1_3 "},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        // One locus, a first sample holding A1, then the line under test, then B1: if that line is
        // an individual it takes number 2 and B1 takes 3.
        std::string text = read_gen_pop(std::string("T\nL1\nPop\nA1, 0101\n") + c.line
                                        + "\nB1, 0202\n");
        EXPECT_THAT(text, HasSubstr("\t NbSamples=" + std::to_string(c.samples) + "\n"));
        EXPECT_EQ(count_of(text, "SampleName="), c.samples);
        EXPECT_THAT(text, HasSubstr(c.b1));
    }
}

TEST_F(TranslatorTest, CarriageReturnsAtLineEndsAreDropped)
{
    std::string unix_text = read_gen_pop(FOXES);
    std::string dos = FOXES;
    // Each search starts two past the inserted "\r", skipping the "\r\n" pair just made so that no
    // newline gets a second carriage return.
    for (std::string::size_type at = dos.find('\n'); at != std::string::npos;
         at = dos.find('\n', at + 2))
        dos.insert(at, "\r");
    // The DOS text must read to the very same project, so no "\r" may reach a name, a code or the
    // title.
    EXPECT_EQ(read_gen_pop(dos), unix_text);
    EXPECT_THAT(unix_text, Not(HasSubstr("error")));
}

TEST_F(TranslatorTest, LongLinesOfManyLociAreReadWhole)
{
    // Each code " 0a0b" is five characters, so 12000 loci make a line of 60,000 characters that
    // must not be cut.
    const int loci = 12000;  // 60,000 characters on one line
    std::string names, codes, first, second;
    for (int k = 0; k < loci; ++k) {
        names += "L" + std::to_string(k) + (k + 1 < loci ? ", " : "\n");
        // a runs over 1 to 7 and b over 1 to 5, so k = 8 gives the code 0204, first allele 2 and
        // second 4.
        int a = k % 7 + 1, b = k % 5 + 1;
        codes += " 0" + std::to_string(a) + "0" + std::to_string(b);
        first += std::to_string(a) + " ";
        second += std::to_string(b) + " ";
    }
    std::string text = read_gen_pop("T\n" + names + "Pop\nI1," + codes + "\nI2," + codes
                                    + "\npop\nJ1," + codes + "\n");
    EXPECT_THAT(text, HasSubstr("\t NbSamples=2\n"));
    // I2 closes the first sample as its second individual, with both gene-copy lines of all 12000
    // alleles intact.
    EXPECT_THAT(text, HasSubstr(blanks(25) + "I2_2   1  " + first + "\n" + blanks(35) + second
                                + "\n     }\n"));
    // J1 is numbered 1 again, as diploid individuals are numbered within their sample.
    EXPECT_THAT(text, HasSubstr(blanks(25) + "J1_1   1  " + first + "\n"));
}

TEST_F(TranslatorTest, TabsSeparateCodesLikeBlanksAndCommas)
{
    // Each separator stands both between the name's comma and the first code and between codes; A2
    // adds doubled and trailing tabs.
    for (std::string sep : {"\t", " \t ", ",\t", "\t,\t"}) {
        SCOPED_TRACE(sep);
        std::string text = read_gen_pop("T\nL1\nL2\nPop\nA1," + sep + "0102" + sep + "0304\n"
                                        + "A2,\t0506\t\t0708\t\n");
        EXPECT_THAT(text, HasSubstr(blanks(25) + "A1_1   1  1 3 \n" + blanks(35) + "2 4 \n"
                                    + blanks(25) + "A2_2   1  5 7 \n" + blanks(35) + "6 8 \n"));
        EXPECT_THAT(text, Not(HasSubstr("error")));
        // Nothing may be logged for any of these separators, warnings included.
        EXPECT_EQ(take_log(), "");
    }
}

TEST_F(TranslatorTest, HaploidFileTakesCodesOfTwoOrThreeDigits)
{
    // Diploid flag 0: one gene copy per code of 2 or 3 digits, the first
    // half of a code of 4 or 6 whose second half is missing; "00" and "000"
    // are missing.
    struct Case {
        const char* codes;
        const char* alleles;
    };
    const std::vector<Case> cases = {
        {"01 12", "1 12 "},       {"001\t120", "1 120 "}, {"00 07", "? 7 "},
        {"000, 999", "? 999 "},   {"0100 0300", "1 3 "},  {"001000 012", "1 12 "},
        {"0000 000000", "? ? "},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.codes);
        std::string text = read_gen_pop(std::string("T\nL1\nL2\nPop\nA1, ") + c.codes + "\n", 0);
        // Diploid flag 0 gives GenotypicData=0 and one line per individual, with no second
        // gene-copy line.
        EXPECT_THAT(text, HasSubstr("\t GenotypicData=0\n"));
        EXPECT_THAT(text, HasSubstr("SampleData={\n" + blanks(25) + "A1_1   1  " + c.alleles
                                    + "\n     }\n"));
        EXPECT_THAT(text, Not(HasSubstr("error")));
    }
}

TEST_F(TranslatorTest, HaploidIndividualsAreNumberedOverTheFileDiploidOnesWithinTheirSample)
{
    // The ids of haplotypes are one list over the samples: "1" and "2" of
    // both samples would be the same haplotypes.
    std::string haploid = read_gen_pop("T\nL1\nPop\n1 , 01\n2 , 02\nPop\n1 , 03\n2 , 01\n", 0);
    EXPECT_EQ(status, 1);
    // In the second haploid sample "1" and "2" become 1_3 and 2_4 (3 characters, so blanks(26)),
    // following on from the first sample's two haplotypes.
    EXPECT_THAT(haploid, HasSubstr(sample_head(2) + blanks(26) + "1_3   1  3 \n" + blanks(26)
                                   + "2_4   1  1 \n     }\n"));
    std::string diploid = read_gen_pop("T\nL1\nPop\n1 , 0101\n2 , 0202\nPop\n1 , 0303\n2 , 0101\n");
    EXPECT_EQ(status, 1);
    // The diploid file's second sample starts again at 1_1, each record with its second gene-copy
    // line.
    EXPECT_THAT(diploid, HasSubstr(sample_head(2) + blanks(26) + "1_1   1  3 \n" + blanks(35)
                                   + "3 \n" + blanks(26) + "2_2   1  1 \n"));
}

TEST_F(TranslatorTest, BlanksInsideAnIndividualsNameBecomeUnderscores)
{
    // The project reader takes a name up to its first blank.
    std::string text = read_gen_pop("T\nL1\nPop\ntwo words , 0101\n  Ind\t1 ,0202\n");
    EXPECT_EQ(status, 1);
    EXPECT_THAT(text, HasSubstr(blanks(18) + "two_words_1   1  1 \n" + blanks(35) + "1 \n"
                                + blanks(22) + "Ind_1_2   1  2 \n"));
}

TEST_F(TranslatorTest, LociNamedOnePerLineOrOnOneLineByCommasOrBlanks)
{
    // One name per line with a blank line between and a name holding a blank, names parted by
    // commas, by blanks alone, and a line ending with a comma that the next line continues; each
    // must give three loci.
    for (std::string loci : {"L1\nL2 a\n\nL3\n", "L1, L2 a,L3\n", "L1 L2 L3\n", "L1,\nL2, L3\n"}) {
        SCOPED_TRACE(loci);
        // A1 carries its third code on a continuation line, so its three codes are counted over
        // two lines.
        std::string text =
            read_gen_pop("T\n" + loci + "Pop\nA1, 0102 0304\n  0506\nA2, 0101 0202 0303\n");
        EXPECT_EQ(status, 1) << take_log();
        EXPECT_THAT(text, HasSubstr(blanks(25) + "A1_1   1  1 3 5 \n" + blanks(35) + "2 4 6 \n"
                                    + blanks(25) + "A2_2   1  1 2 3 \n"));
    }
}

TEST_F(TranslatorTest, FileThatIsNotGenePopAsItIsLaidOutIsRefusedWithItsLine)
{
    struct Case {
        const char* name;
        std::string file;
        int diploid;
        std::string cause;  // the reader's whole log
    };
    const std::string LINE = "\n\t\tLine ";
    const std::string END = ": nothing is read\n";
    const std::vector<Case> cases = {
        {"empty file", "", 1, "\n\t\tThe GenePop file is empty" + END},
        {"blank lines only", "\n  \n\t\n", 1, "\n\t\tThe GenePop file is empty" + END},
        {"title only", "Title\n", 1, "\n\t\tThe GenePop file has no POP line, so no sample" + END},
        {"loci without a POP line", "\n  \nTitle\nL1\n\nL2\n", 1,
         "\n\t\tThe GenePop file has no POP line, so no sample" + END},
        {"no locus name", "T\n\nPop\nA1, 0101\n", 1,
         LINE + "3 of the GenePop file: the first POP line comes before any locus name" + END},
        {"POP line at the end", "T\nL1\nPop\nA1, 0101\nPop\n", 1,
         LINE + "5 of the GenePop file: the sample this POP line opens holds no individual" + END},
        {"POP line without individuals", "T\nL1\nPop\n\n", 1,
         LINE + "3 of the GenePop file: the sample this POP line opens holds no individual" + END},
        {"two POP lines in a row", "T\nL1\n\nPop\n\npop\nA1, 0101\n", 1,
         LINE + "4 of the GenePop file: the sample this POP line opens holds no individual" + END},
        {"first individual without a comma", "T\nL1\nL2\nPop\nind1  0101 0202\n", 1,
         LINE + "5 of the GenePop file: \"ind1  0101 0202\" has no comma after an individual's "
                "name" + END},
        {"later individual without a comma",
         "T\nL1\nL2\nPop\nind1, 01 02\n101  01 02\n", 0,
         LINE + "6 of the GenePop file: \"101  01 02\" has no comma after an individual's "
                "name (individual ind1 on line 5 has its 2 allele codes already)" + END},
        {"code that is not a number", "T\nL1\nL2\nPop\nA1, 01x1 0202\n", 1,
         LINE + "5 of the GenePop file: the allele code 01x1 is not a number" + END},
        {"negative code", "T\nL1\nPop\nA1, -101\n", 0,
         LINE + "4 of the GenePop file: the allele code -101 is not a number" + END},
        {"code of 2 digits in a diploid file", "T\nL1\nL2\nPop\nA1, 0101 0202\nA2, 01 0202\n", 1,
         LINE + "6 of the GenePop file: the allele code 01 has 2 digits; a diploid file (diploid "
                "flag 1) takes codes of 4 or 6 digits" + END},
        {"code of 5 digits in a haploid file", "T\nL1\nPop\nA1, 01010\n", 0,
         LINE + "4 of the GenePop file: the allele code 01010 has 5 digits; a haploid file "
                "(diploid flag 0) takes codes of 2, 3, 4 or 6 digits" + END},
        {"code of two alleles in a haploid file", "T\nL1\nL2\nPop\nA1, 0100 0300\ncat1, 0409\n", 0,
         LINE + "6 of the GenePop file: the allele code 0409 holds a second allele; a haploid file "
                "(diploid flag 0) takes one per code, the second would be lost" + END},
        {"code of a second allele only in a haploid file", "T\nL1\nPop\nA1, 000012\n", 0,
         LINE + "4 of the GenePop file: the allele code 000012 holds a second allele; a haploid "
                "file (diploid flag 0) takes one per code, the second would be lost" + END},
        {"fewer codes than loci",
         "T\nL1\nL2\nPop\nA1, 0101 0202\nA2, 0101\nA3, 0101\n          0202\n", 1,
         LINE + "6 of the GenePop file: individual A2 has 1 allele code, the file names 2 loci"
             + END},
        {"first individual with more codes than loci", "T\nL1, L2\nPop\nA1, 0101 0202 0303\n", 1,
         LINE + "4 of the GenePop file: individual A1 has 3 allele codes, the file names 2 loci"
             + END},
        {"loci between blanks, other codes", "T\nL1 L2\nPop\nA1, 0101 0202 0303\n", 1,
         LINE + "4 of the GenePop file: individual A1 has 3 allele codes, the file names 1 locus "
                "(2 loci when blanks separate the names)" + END},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases mix diploid flags 1 and 0, since the digits a code may have and the
        // second-allele check depend on the flag.
        read_gen_pop(c.file, c.diploid);
        EXPECT_EQ(status, 0);
        // The log must equal the cause exactly, so no other message may come before or after the
        // one refusal.
        EXPECT_EQ(take_log(), c.cause);
    }
}

} // namespace
