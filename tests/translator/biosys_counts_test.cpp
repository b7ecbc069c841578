// The Biosys reader on genotype counts (data type 2) and genotype
// frequencies (data type 3): individuals made up from the genotype lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/biosys_fixture.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

// After two skipped columns, each line holds up to three genotypes, each a blank, two
// two-character alleles, a blank and a three-digit count. So "   0101   2" is 01/01 twice.
const char* const COUNTS = "(2X,3(1X,A2,A2,1X,I3))";

// The individuals of a sample block: "ind<k>", the count 1, then the alleles.
std::string individuals(std::vector<std::pair<std::string, std::string>> const& copies)
{
    std::string text;
    for (std::size_t k = 0; k < copies.size(); ++k)
        text += "ind" + std::to_string(k + 1) + "   1   " + copies[k].first + "\n" + std::string(13, ' ')
                + copies[k].second + "\n";
    return text;
}

// The k-th copy of each locus makes up individual k. 01/01, 01/01, 01/02 paired with 03/03, 03/04,
// 03/04 give ind1 "01 03"/"01 03", ind2 "01 03"/"01 04" and ind3 "01 03"/"02 04". The format holds
// three genotypes while NLOC is 2; the note on that is expected, and the read still succeeds.
TEST_F(BiosysTest, GenotypeCountsMakeUpIndividualsLocusByLocus)
{
    // Locus 1: 01/01 twice, 01/02 once; locus 2: 03/03 once, 03/04 twice.
    std::string text = read_biosys(biosys_file("NOTU=1, NLOC=2", "DATYP=2", COUNTS,
                                               "pop1\n"
                                               "   0101   2 0102   1\n"
                                               "   0303   1 0304   2\n"));
    EXPECT_THAT(text, HasSubstr("#Number of lines=1\n"
                                "#Name field has length 0 then 2 blanks\n"
                                "#We have 2 loci, \n"
                                "#\tformat of line number 0 : 3 loci, (1X, A2, A2, 1X, I3)\n"
                                "#!!!!Nb of Loci is not compatible!!!\n"));
    EXPECT_THAT(text, EndsWith("\t [[Samples]]\n"
                               "\t\t SampleName=\"pop1\"\n"
                               "\t\t SampleSize=3\n"
                               "\t\t SampleData={\n"
                               + individuals({{"01 03", "01 03"}, {"01 03", "01 04"}, {"01 03", "02 04"}})
                               + "}\n\n"));
    EXPECT_EQ(status, 1);
}

TEST_F(BiosysTest, GenotypeListsAreReadLineByLineWhateverTheRepeatCount)
{
    struct Case {
        const char* why;
        const char* statement;
        const char* header;
        const char* data;
        std::string expected;  // the end of the project text
    };
    // Each list is read line by line against the format. A count of 0 adds no copy, and blanks
    // after the last genotype read as one of count 0. A format of one genotype still takes all
    // four on the line, and a locus's second format line, lacking the 2X, starts at column 0.
    const std::vector<Case> cases = {
        {"a count of 0 adds nothing", COUNTS, "NOTU=1, NLOC=1", "p\n   0101   0 0102   2\n",
         individuals({{"01", "02"}, {"01", "02"}}) + "}\n\n"},
        {"trailing blanks start a genotype of count 0", COUNTS, "NOTU=1, NLOC=1",
         "p\n   0101   1         \n", individuals({{"01", "01"}}) + "}\n\n"},
        {"one genotype per format line, four on the line", "(2X,1(1X,A2,A2,1X,I1))",
         "NOTU=1, NLOC=1", "p\n   0101 1 0102 1 0202 1 0303 1\n",
         individuals({{"01", "01"}, {"01", "02"}, {"02", "02"}, {"03", "03"}}) + "}\n\n"},
        {"a locus on two lines, the second from column 0",
         "(2X,1(1X,A2,A2,1X,I1)/1(1X,A2,A2,1X,I1))", "NOTU=1, NLOC=2",
         "p\n   0101 1\n 0102 1\n   0303 1\n 0404 1\n",
         individuals({{"01 03", "01 03"}, {"01 04", "02 04"}}) + "}\n\n"},
        {"NEXT between populations is passed over", COUNTS, "NOTU=2, NLOC=1",
         "p\n   0101   1\nNEXT\nq\n   0202   1\n",
         "\"q\"\n\t\t SampleSize=1\n\t\t SampleData={\n" + individuals({{"02", "02"}}) + "}\n\n"},
        {"more copies than locus 1 are dropped", COUNTS, "NOTU=1, NLOC=2",
         "p\n   0101   1\n   0303   1 0304   2\n",
         "#Locus 2 gives 2 individuals more than locus 1: the extra ones are dropped\n"
         "\t\t SampleSize=1\n\t\t SampleData={\n"
             + individuals({{"01 03", "01 03"}}) + "}\n\n"},
        {"fewer copies than locus 1 are missing alleles", COUNTS, "NOTU=1, NLOC=3",
         "p\n   0101   3\n   0303   1\n   0505   3\n",
         "#Locus 2 gives 2 individuals fewer than locus 1: the last ones have missing alleles (?) "
         "there\n\t\t SampleSize=3\n\t\t SampleData={\n"
             + individuals({{"01 03 05", "01 03 05"}, {"01 ? 05", "01 ? 05"}, {"01 ? 05", "01 ? 05"}})
             + "}\n\n"},
        {"a blank allele is missing", COUNTS, "NOTU=1, NLOC=1", "p\n   01     1\n",
         individuals({{"01", "?"}}) + "}\n\n"},
    };
    // Locus 1 sets the number of individuals. A later locus with more copies loses the extra ones,
    // and one with fewer leaves "?" in the last individuals, with the difference noted in the
    // text. For example, 3 copies of 01/01 against one of 03/03 give ind2 and ind3 "?" at locus 2.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        std::string text = read_biosys(biosys_file(c.header, "DATYP=2", c.statement, c.data));
        EXPECT_THAT(text, EndsWith(c.expected));
        EXPECT_EQ(status, 1);
    }
}

// The copies are frequency times SIZE: 0.250 × 40 = 10 of 01/01 and 0.750 × 40 = 30 of 01/02. That
// makes 40 individuals, the last of them holding 01/02.
TEST_F(BiosysTest, GenotypeFrequenciesGiveCopiesOfTheSampleSize)
{
    std::string text = read_biosys(biosys_file("NOTU=1, NLOC=1", "DATYP=3",
                                               "(2X,2(1X,A2,A2,1X,F4.3))",
                                               "pop1\nSIZE    40\n   0101 0250 0102 0750\n"));
    EXPECT_THAT(text, HasSubstr("#Name field has lenght 0 then 2 blanks\n#We have 1 loci, \n"
                                "#\tformat of line number 0 : 2 loci, (1X, A2, A2, 1X, I4)\n"
                                "#!!!!Nb of Loci are not compatible!!!\n"));
    EXPECT_THAT(text, HasSubstr("\t\t SampleName=\"pop1\"\n\t\t SampleSize=40\n"));
    EXPECT_EQ(count_of(text, "   1   01\n             01\n"), 10);
    EXPECT_EQ(count_of(text, "   1   01\n             02\n"), 30);
    EXPECT_THAT(text, HasSubstr("ind40   1   01\n             02\n}\n\n"));
}

// The field's first character is the digit before the point, so " 5  " is 0.5 and "1000" is 1.0,
// giving 0.5 × 10 = 5 and 1.0 × 7 = 7. "0333" is 0.333 and "029 " is 0.29.
TEST_F(BiosysTest, FrequencyFieldsHaveTheirPointAfterTheFirstDigit)
{
    struct Case {
        const char* field;
        const char* size_line;
        int copies;
    };
    // Copies are the frequency times N rounded: 0.29 x 100 is 28.999... in
    // binary, and 0.333 x 30 is 9.99.
    const std::vector<Case> cases = {
        {"0250", "SIZE    40", 10}, {" 5  ", "SIZE    10", 5}, {"1000", "SIZE     7", 7},
        {"0333", "SIZE    30", 10}, {"029 ", "SIZE    100", 29},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.field);
        std::string text = read_biosys(biosys_file("NOTU=1, NLOC=1", "DATYP=3",
                                                   "(2X,1(1X,A2,A2,1X,F4.3))",
                                                   std::string("p\n") + c.size_line + "\n   0101 "
                                                       + c.field + "\n"));
        EXPECT_EQ(count_of(text, "   1   01\n"), c.copies);
    }
}

// With NOTU=2 and one population in the file, status is 0. The text keeps the population read and
// ends with a note, and the log holds the cause once.
TEST_F(BiosysTest, GenotypeListsThatEndEarlyStopWithTheirCause)
{
    std::string text = read_biosys(biosys_file("NOTU=2, NLOC=1", "DATYP=2", COUNTS,
                                               "p\n   0101   1\n"));
    EXPECT_THAT(text, EndsWith("}\n\n#The file ended after 1 of its 2 populations\n"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(take_log(), "\n\t\tThe Biosys file ended after 1 of its 2 populations (NOTU=2)\n");
}

} // namespace

// Each refusal sets status 0 and leaves exactly one cause in the log. The bound counts individuals
// over the whole file, so counts of 1 and 1073741823 pass it only together, at 1073741824. A
// locus's frequencies above 1 are refused too, with the line range when the locus spans two lines.
TEST_F(BiosysTest, SizesAndCountsThatMakeUpMoreIndividualsThanTheFileHoldsAreRefused)
{
    struct Case {
        const char* why;
        const char* datyp;
        const char* statement;
        const char* data;  // after the header, NOTU=2, NLOC=1
        std::string cause;
    };
    const char* const FREQUENCIES = "(2X,2(1X,A2,A2,1X,F4.3))";
    const char* const WIDE_COUNTS = "(2X,2(1X,A2,A2,1X,I10))";
    // 1073741823 individuals, 2147483646 gene copies, are the most a run
    // counts in an int.
    const std::string past = "individuals, past 1073741823, the most whose gene copies a run can "
                             "count";
    const std::vector<Case> cases = {
        // The name line missing: the size line is taken as the name, the
        // genotype line as the size, its numbers joined today.
        {"a size of several numbers", "DATYP=3", FREQUENCIES,
         "SIZE    20\n   0101 0250 0102 0750\nNEXT\nq\nSIZE    10\n   0101 1000\n",
         "Line 8 of the Biosys file: the sample size \"0250 0102 0750\" is not one number"},
        {"no size", "DATYP=3", FREQUENCIES, "p\nSIZE\n   0101 1000\n",
         "Line 8 of the Biosys file: the sample size \"\" is not one number"},
        {"a size past the individuals of a run", "DATYP=3", FREQUENCIES,
         "p\nSIZE    2000000000\n   0101 1000\n",
         "Line 8 of the Biosys file: the sample size 2000000000 makes up 2000000000 " + past},
        {"a count past the individuals of a run", "DATYP=2", WIDE_COUNTS,
         "p\n   0101          1 0102 2000000000\n",
         "Line 8 of the Biosys file: the count \"2000000000\" of genotype 01/02 makes the file's "
         "2000000001 " + past},
        // Neither count alone passes the bound, the two populations do.
        {"counts of two populations", "DATYP=2", WIDE_COUNTS,
         "p\n   0101          1\nNEXT\nq\n   0101 1073741823\n",
         "Line 11 of the Biosys file: the count \"1073741823\" of genotype 01/01 makes the file's "
         "1073741824 " + past},
        // 0.9 + 0.9 of 10 would make up 18 individuals.
        {"frequencies that add up to more than 1", "DATYP=3", FREQUENCIES,
         "p\nSIZE    10\n   0101 0900 0102 0900\n",
         "Line 9 of the Biosys file: the genotype frequencies of the locus add up to 1.8, more "
         "than 1, in a sample of 10"},
        {"frequencies of a locus on two lines", "DATYP=3",
         "(2X,1(1X,A2,A2,1X,F4.3)/1(1X,A2,A2,1X,F4.3))",
         "p\nSIZE    10\n   0101 0500\n 0102 0600\n",
         "Line 9 of the Biosys file: the genotype frequencies of the locus of lines 9 to 10 add "
         "up to 1.1, more than 1, in a sample of 10"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        read_biosys(biosys_file("NOTU=2, NLOC=1", c.datyp, c.statement, c.data));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(take_log(), "\n\t\t" + c.cause + "\n");
    }
}

// Sums just above 1 from the rounding of the fields are read. Six fields of 0.167 add to 1.002,
// giving 501 copies each, 3006 individuals in a sample of 3000. 0.34 + 0.33 + 0.34 = 1.01 gives 3
// + 3 + 3 = 9 individuals of 10.
TEST_F(BiosysTest, FrequenciesPastOneByTheirRoundingAreRead)
{
    struct Case {
        const char* why;
        const char* data;
        int individuals;  // the copies, by hand
    };
    const std::vector<Case> cases = {
        // Six sixths written with three decimals add up to 1.002, within
        // half a unit of the last decimal of each; 0.167 x 3000 is 501.
        {"three decimals each rounded up",
         "SIZE    3000\n   0101 0167 0102 0167 0103 0167 0104 0167 0105 0167 0106 0167\n", 6 * 501},
        // 1.01 times 10 still rounds to 10: 0.34 x 10 and 0.33 x 10 round to 3.
        {"a sum that rounds to the sample", "SIZE    10\n   0101 0340 0102 0330 0103 0340\n", 9},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        std::string text = read_biosys(biosys_file("NOTU=1, NLOC=1", "DATYP=3",
                                                   "(2X,6(1X,A2,A2,1X,F4.3))",
                                                   std::string("p\n") + c.data));
        // The log is printed when the read fails, to show its cause.
        EXPECT_EQ(status, 1) << take_log();
        // Every genotype begins with allele 01, so each individual's name line ends in "   1   01"
        // and the count is the number of individuals.
        EXPECT_EQ(count_of(text, "   1   01\n"), c.individuals);
    }
}
