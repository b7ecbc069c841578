// The Biosys reader: title, header, locus listing, data type, format
// comments, and the records of individual genotypes (data type 1).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/biosys_fixture.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Builds the three lines that open a sample in the expected project text. The SampleSize line is
// always this fixed 100 with its comment, whatever the count of individuals: in DEMO, pop1 has two
// individuals and pop2 one.
std::string sample_head(std::string const& name)
{
    return "\t\t SampleName=\"" + name + "\"\n"
           "\t\t SampleSize= 100  #Wrong on purpose,  but it does not matter here \n"
           "\t\t SampleData={\n";
}

// The writer's file after two empty lines.
const std::string DEMO = std::string("\n\n") + DEMO_BIOSYS;

TEST_F(BiosysTest, IndividualGenotypesBecomeAGenotypicProject)
{
    // Header lines, listing lines and STEP DATA lines come back as comments behind '#', followed
    // by the reader's account of the format statement. Each individual takes two lines: the name
    // in its 7 columns, a blank, then 1 and the first alleles, and after two tabs the second
    // alleles. Each allele is padded to the field width of 2 plus a blank, so ind1's 12 and 7 give
    // "12 " and "7  ".
    EXPECT_EQ(read_biosys(DEMO),
              "[Profile]\n"
              "\t Title= \" demo \"\n"
              "\t NbSamples=2\n"
              "\t GenotypicData=1\n"
              "\t GameticPhase=0\n"
              "\t DataType=STANDARD\n"
              "\t MissingData=\"?\"\n"
              "\t LocusSeparator=WHITESPACE\n"
              "\n"
              "#(1(1X,A7))\n"
              "#LOCI00 \n"
              "#\n"
              "#STEP DATA:\n"
              "#\n"
              "#\n"
              "#Number of lines=1\n"
              "#Name field has length 7 followed by 3 blanks\n"
              "#There are 1 loci, \n"
              "#\tformat of line number 0 : 1 loci, (1X, A2, A2)\n"
              "#The given number of loci is compatible with the actual number of loci\n"
              "\n\n"
              "[Data]\n"
              "\t [[Samples]]\n"
              + sample_head("pop1")
              + "ind1    1 12 \n"
                "\t\t 7  \n"
                "ind2    1 7  \n"
                "\t\t 7  \n"
                "}\n"
              + sample_head("pop2")
              + "ind3    1 12 \n"
                "\t\t 12 \n"
                "}\n");
    // Status 1 with an empty log is what a fully read file gives. Refused files, in the tests
    // below, give 0 and one log message.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(take_log(), "");
}

// By the cases, trailing blanks of the name are dropped: "0   Borgou" with no padding still gives
// "Borgou". The name is taken only when the number is 0 for the first population and the name
// starts in column 5. "0    Borgou" starts it in column 6, so that line stays whole.
TEST_F(BiosysTest, HeadingLineAsTheWriterWritesItGivesTheNameAlone)
{
    // The writer heads population k (from 0) with k in 4 columns and the
    // name in 16; any other line is the name whole.
    struct Case {
        const char* heading;  // of the first population
        const char* name;
    };
    const std::vector<Case> cases = {
        {"0   Borgou          ", "Borgou"},
        {"0   Borgou", "Borgou"},
        {"0   Borgou du Nord  ", "Borgou du Nord"},
        {"1   Borgou          ", "1   Borgou          "},  // another population's number
        {"0    Borgou         ", "0    Borgou         "},  // the name not in column 5
        {"0   Borgou du Nord et Sud", "0   Borgou du Nord et Sud"},  // longer than 16
        {"Borgou", "Borgou"},
    };
    // This is the heading that DEMO gives its first population. Each case replaces it in a copy of
    // DEMO, so only the first population's name changes and the file still reads through with
    // status 1.
    const std::string heading = "0   pop1            \n";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.heading);
        std::string source = DEMO;
        source.replace(source.find(heading), heading.size(), std::string(c.heading) + "\n");
        EXPECT_THAT(read_biosys(source), HasSubstr(sample_head(c.name)));
        EXPECT_EQ(status, 1);
    }
}

TEST_F(BiosysTest, HeaderPairsGiveTheSamplesAndLoci)
{
    struct Case {
        std::string header;
        int notu, nloc;
        const char* missing;  // the comment of a missing value, or ""
    };
    // In the last case, "NOTU=2, " is 8 characters, "A=" brings it to 10, the 88 x's to 98 and ",
    // " to 100. NLOC therefore starts at index 100 and is not looked at.
    const std::vector<Case> cases = {
        {"NOTU=3, NLOC=5, NALL=20, CRT;", 3, 5, ""},
        {"NLOC=5,\tNOTU=3", 3, 5, ""},
        // After two blanks the key is " NLOC"; around the "=" it is "NOTU ".
        {"NOTU=3,  NLOC=5, NALL=20", 3, 0, "#NLOC, the number of loci, is missing"},
        {"NOTU = 3, NLOC=5", 0, 5, "#NOTU, the number of populations, is missing"},
        {"", 0, 0, "#NOTU, the number of populations, is missing"},
        // Pairs that begin at column 100 or later are not looked at.
        {"NOTU=2, A=" + std::string(88, 'x') + ", NLOC=5", 2, 0,
         "#NLOC, the number of loci, is missing"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.header);
        // The data part is empty, so only the header decides what is checked. The status is not
        // checked here.
        std::string text = read_biosys(biosys_file(c.header, "DATYP=1,ALPHA",
                                                   "(A4,1X,1(1X,A1,A1))", ""));
        EXPECT_THAT(text, HasSubstr("\t NbSamples=" + std::to_string(c.notu) + "\n"));
        EXPECT_THAT(text, HasSubstr("#There are " + std::to_string(c.nloc) + " loci, \n"));
        // An empty missing string means no "is missing" comment may appear anywhere in the text.
        if (*c.missing)
            EXPECT_THAT(text, HasSubstr(c.missing));
        else
            EXPECT_THAT(text, Not(HasSubstr("is missing")));
    }
}

TEST_F(BiosysTest, LocusListingEndsAtStepDataInAnyCase)
{
    // "STEPDATA" without its blank does not end the listing and stays a "#" line. "Step Data:"
    // ends it whatever its case, and is itself kept as a comment.
    std::string text = read_biosys("T\nNOTU=1, NLOC=1\nSTEPDATA\nLoc A\nStep Data:\nDATYP=1\n"
                                   "(A2,1X,1(1X,A1,A1))\np\nab  12\nEND;\n");
    EXPECT_THAT(text, HasSubstr("\n#STEPDATA\n#Loc A\n#Step Data:\n#\n#\n#Number of lines=1\n"));
    // The record "ab  12" under (A2,1X,1(1X,A1,A1)) gives name "ab", skips columns 3 and 4, then
    // reads '1' from column 5 and '2' from column 6.
    EXPECT_THAT(text, EndsWith(sample_head("p") + "ab 1 1 \n\t\t 2 \n}\n"));
    EXPECT_EQ(status, 1);

    // Without such a line the whole rest of the file is listing.
    text = read_biosys("T\nNOTU=1, NLOC=1\nLoc A\nDATYP=1\n");
    EXPECT_THAT(text, EndsWith("\n#Loc A\n#DATYP=1\n#\n#\n#\n"));
    EXPECT_EQ(status, 0);
}

TEST_F(BiosysTest, OnlyDataTypesOneToThreeAreRead)
{
    // "DATYP=1,ALPHA" is read elsewhere, so the line counts only when it begins with "DATYP=". A
    // leading blank or a prefix before it is refused, as is a value outside 1 to 3.
    for (const char* datyp : {"ALPHA, DATYP=1", "DATYP=4", " DATYP=1"}) {
        SCOPED_TRACE(datyp);
        std::string text = read_biosys(biosys_file("NOTU=1, NLOC=1", datyp, "(A2,1X,1(1X,A1,A1))",
                                                   "p\nab  12\n"));
        // No format comments and no [Data] part follow: the text stops after the listing.
        EXPECT_THAT(text, EndsWith("#STEP DATA:\n#\n#\n"));
        EXPECT_EQ(status, 0);
        // The log message repeats the data-type line whole.
        EXPECT_EQ(take_log(), std::string("\n\t\tThe data-type line of the Biosys file gives no "
                                          "data type 1, 2 or 3: ")
                                  + datyp + "\n");
    }
}

TEST_F(BiosysTest, RecordsAreReadAtTheColumnsOfTheStatement)
{
    struct Case {
        const char* why;
        const char* statement;
        const char* data;        // the lines of one population
        const char* individuals; // what they give
    };
    // The header gives NLOC=1 in each case, yet the two- and three-locus statements yield two and
    // three loci, so the columns come from the statement. In the missing case, under
    // (A7,3X,3(1X,A2,A2)), columns 12-13 of "ind1         02 0304" are blanks and give '?'.
    // Columns 14-15 give 02, 17-20 give 03 and 04, and the third locus lies past the line's end
    // and gives '?' twice. A line of only blanks, like the empty one, is no record.
    const std::vector<Case> cases = {
        {"name, skip, gap and two alleles", "(A7,3X,1(1X,A2,A2))", "ind1       0102\n",
         "ind1    1 01 \n\t\t 02 \n"},
        {"two loci", "(A7,3X,2(1X,A2,A2))", "abcdefg    0102 0304\n",
         "abcdefg 1 01 03 \n\t\t 02 04 \n"},
        {"a record of two lines", "(A4,1X,1(1X,A2,A2)/1(1X,A2,A2))", "ab    0102\n 0304\n",
         "ab   1 01 03 \n\t\t 02 04 \n"},
        {"blanks inside a field stay", "(A2,1X,1(1X,A3,A3))", "ab    7 12\n",
         "ab 1   7 \n\t\t  12 \n"},
        {"no second allele: no second line", "(A7,3X,1(1X,A2,A0))", "ind1       01\n",
         "ind1    1 01 \n"},
        {"a field of blanks or past the end of the line is missing", "(A7,3X,3(1X,A2,A2))",
         "ind1         02 0304\nind2\n", "ind1    1 ? 03 ? \n\t\t 02 04 ? \nind2    1 ? ? ? \n\t\t ? ? ? \n"},
        {"an empty line is no record", "(A2,1X,1(1X,A1,A1))", "\nab  12\n   \n",
         "ab 1 1 \n\t\t 2 \n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        std::string text = read_biosys(biosys_file("NOTU=1, NLOC=1", "DATYP=1,ALPHA", c.statement,
                                                   std::string("p\n") + c.data + "NEXT\n"));
        EXPECT_THAT(text, EndsWith(sample_head("p") + c.individuals + "}\n"));
        EXPECT_EQ(status, 1);
    }
}

TEST_F(BiosysTest, FormatCommentsShowHowTheStatementWasRead)
{
    // Each '/' starts another line of a record, hence 2 lines. The statement yields 5 + 5 = 10
    // loci against NLOC=9, so the incompatibility note is written; "There are 9 loci" comes from
    // the header.
    std::string text = read_biosys(biosys_file("NOTU=1, NLOC=9", "DATYP=1",
                                               "(A7,3X,5(1X,A2,A2)/5(1X,A2,A2))", ""));
    EXPECT_THAT(text, HasSubstr("#Number of lines=2\n"
                                "#Name field has length 7 followed by 3 blanks\n"
                                "#There are 9 loci, \n"
                                "#\tformat of line number 0 : 5 loci, (1X, A2, A2)\n"
                                "#\tformat of line number 1 : 5 loci, (1X, A2, A2)\n"
                                "#!!!#The given number of loci is not compatible with the actual "
                                "number of loci!!!\n\n\n[Data]\n"));
}

TEST_F(BiosysTest, FileThatCannotBeReadAsLaidOutIsRefusedWithItsCause)
{
    struct Case {
        const char* why;
        std::string file;
        const char* text_end;  // of the project text
        std::string log;
    };
    // 7,000 loci of "01 " make a gene copy of 21,000 characters.
    std::string long_record = "ind1" + std::string(6, ' ');
    // Each of the 7,000 loci adds " 0102", so a gene copy is 7,000 × 3 = 21,000 characters, over
    // the 20,000 bound. ind0 before it has only one filled locus, so it is written with '?' for
    // the rest.
    for (int l = 0; l < 7000; ++l)
        long_record += " 0102";
    const std::vector<Case> cases = {
        {"a refused statement",
         biosys_file("NOTU=1, NLOC=1", "DATYP=1", "(I7,3X,1(1X,A2,A2))", "p\nind1       0102\n"),
         "#\n#\n ***** ERROR *****\n",
         "The format statement of the Biosys file cannot be read: (I7,3X,1(1X,A2,A2))"},
        // The record before it is written whole; the long one is not.
        {"a gene copy of 20,000 characters",
         biosys_file("NOTU=1, NLOC=7000", "DATYP=1", "(A7,3X,7000(1X,A2,A2))",
                     "p\nind0       0102\n" + long_record + "\n"),
         "? ? \n ***** ERROR *****\n",
         "Individual ind1    of the Biosys file has a gene copy of 20,000 characters or more"},
        {"fewer populations than NOTU",
         biosys_file("NOTU=3, NLOC=1", "DATYP=1", "(A7,3X,1(1X,A2,A2))",
                     "p\nind1       0102\nNEXT\nq\nind2       0102\nNEXT\n"),
         "ind2    1 01 \n\t\t 02 \n}\n#The file ended after 2 of its 3 populations\n",
         "The Biosys file ended after 2 of its 3 populations (NOTU=3)"},
        {"END; before the last population",
         biosys_file("NOTU=2, NLOC=1", "DATYP=1", "(A7,3X,1(1X,A2,A2))",
                     "p\nind1       0102\nEND;\nq\nind2       0102\n"),
         "#The file ended after 1 of its 2 populations\n",
         "The Biosys file ended after 1 of its 2 populations (NOTU=2)"},
        {"no population",
         biosys_file("NOTU=0, NLOC=1", "DATYP=1", "(A7,3X,1(1X,A2,A2))", "p\nind1       0102\n"),
         "[Data]\n\t [[Samples]]\n",
         "The header line of the Biosys file gives no population: NOTU, the number of "
         "populations, is 0 or missing"},
        {"genotype lists without NLOC",
         biosys_file("NOTU=1", "DATYP=2", "(2X,1(1X,A2,A2,1X,I3))", "p\n   0101   1\n"),
         "[Data]\n\t [[Samples]]\n",
         "The header line of the Biosys file gives no locus: NLOC, the number of loci, is 0 or "
         "missing, and the genotype lists of each population are read locus by locus"},
        {"a population without individuals",
         biosys_file("NOTU=2, NLOC=1", "DATYP=1", "(A7,3X,1(1X,A2,A2))",
                     "p\nind1       0102\nNEXT\nq\n\nNEXT \nEND;\n"),
         "\"q\"\n\t\t SampleSize= 100  #Wrong on purpose,  but it does not matter here \n"
         "\t\t SampleData={\n",
         "Line 10 of the Biosys file: population \"q\" holds no individual"},
        {"a record longer than its fields",
         biosys_file("NOTU=1, NLOC=2", "DATYP=1", "(A7,3X,1(1X,A2,A2))",
                     "p\nind1       0102\nind2       0102 0304\n"),
         "ind1    1 01 \n\t\t 02 \n",
         "Line 9 of the Biosys file: individual ind2 has characters after column 15, past the "
         "fields of the format statement"},
        {"a record of two lines that the file ends within",
         biosys_file("NOTU=1, NLOC=2", "DATYP=1", "(A4,1X,1(1X,A2,A2)/1(1X,A2,A2))",
                     "p\nab    0102\n"),
         "SampleData={\n",
         "The Biosys file ends within the record of individual ab, of 2 lines, in population "
         "\"p\""},
        // A short line is missing data: only the missing NEXT or END; shows
        // that the last record was cut.
        {"a population that the file ends within",
         biosys_file("NOTU=2, NLOC=2", "DATYP=1", "(A7,3X,2(1X,A2,A2))",
                     "p\nind1       0102 0304\nNEXT\nq\nind2       0102 0304\nind3       01\n"),
         "ind3    1 01 ? \n\t\t ? ? \n",
         "The Biosys file ends within population \"q\" of line 10, before a NEXT or END; line "
         "closes it: its last record may be cut"},
        // Taken as a name, a second NEXT would make a population "NEXT" and
        // an individual (or a genotype list) of the next population's name.
        {"NEXT twice between records",
         biosys_file("NOTU=2, NLOC=1", "DATYP=1", "(A7,3X,1(1X,A2,A2))",
                     "p\nind1       0102\nNEXT\nNEXT\nq\nind2       0102\nNEXT\n"),
         "ind1    1 01 \n\t\t 02 \n}\n",
         "Line 10 of the Biosys file: \"NEXT\" stands where the name line of population 2 is "
         "expected; one NEXT closes a population"},
        {"NEXT twice between genotype lists",
         biosys_file("NOTU=2, NLOC=1", "DATYP=2", "(2X,3(1X,A2,A2,1X,I3))",
                     "p\n   0101   1\nNEXT\nNEXT\nq\n   0202   1\n"),
         "             01\n}\n\n",
         "Line 10 of the Biosys file: \"NEXT\" stands where the name line of population 2 is "
         "expected; one NEXT closes a population"},
        {"more populations than NOTU",
         biosys_file("NOTU=1, NLOC=1", "DATYP=1", "(A7,3X,1(1X,A2,A2))",
                     "p\nind1       0102\nNEXT\nq\nind2       0102\nNEXT\nEND;\n"),
         "ind1    1 01 \n\t\t 02 \n}\n",
         "Line 10 of the Biosys file: \"q\" comes after the 1 populations that NOTU gives"},
        {"a count that is not a number",
         biosys_file("NOTU=1, NLOC=1", "DATYP=2", "(2X,2(1X,A2,A2,1X,I3))",
                     "p\n   0101   1 0102  x2\n"),
         "\t\t SampleName=\"p\"\n",
         "Line 8 of the Biosys file: the count \" x2\" of genotype 01/02 is not a number"},
        {"a genotype without its count",
         biosys_file("NOTU=2, NLOC=1", "DATYP=2", "(2X,2(1X,A2,A2,1X,I3))",
                     "p\n   0101   1 0102\nq\n   0101   1\n"),
         "\t\t SampleName=\"p\"\n",
         "Line 8 of the Biosys file: the count \"   \" of genotype 01/02 is not a number"},
        {"a frequency of blanks",
         biosys_file("NOTU=1, NLOC=1", "DATYP=3", "(2X,1(1X,A2,A2,1X,F4.3))",
                     "p\nSIZE    40\n   0101     \n"),
         "\t\t SampleName=\"p\"\n",
         "Line 9 of the Biosys file: the frequency \"    \" of genotype 01/01 is not a number"},
        {"a sample size that is not a number",
         biosys_file("NOTU=1, NLOC=1", "DATYP=3", "(2X,1(1X,A2,A2,1X,F4.3))",
                     "p\nSIZE    4O\n   0101 1000\n"),
         "\t\t SampleName=\"p\"\n",
         "Line 8 of the Biosys file: the sample size \"4O\" is not a number"},
        {"genotype counts of 0 only",
         biosys_file("NOTU=1, NLOC=1", "DATYP=2", "(2X,2(1X,A2,A2,1X,I3))",
                     "p\n   0101   0 0102   0\n"),
         "\t\t SampleName=\"p\"\n",
         "Line 7 of the Biosys file: population \"p\" holds no individual"},
        {"genotype lists that end within a population",
         biosys_file("NOTU=1, NLOC=2", "DATYP=2", "(2X,2(1X,A2,A2,1X,I3))",
                     "p\n   0101   2\n"),
         "\t\t SampleName=\"p\"\n",
         "The Biosys file ends on line 8, within the genotype lists of a population"},
    };
    // For each refusal, the status is 0 and the text keeps what was read before the stop. The log
    // holds exactly one message, after a newline and two tabs.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        std::string text = read_biosys(c.file);
        EXPECT_EQ(status, 0);
        EXPECT_THAT(text, EndsWith(c.text_end));
        EXPECT_EQ(take_log(), "\n\t\t" + c.log + "\n");
    }
}

TEST_F(BiosysTest, DoubleQuotesInTitleAndSampleNamesBecomeBlanks)
{
    // They would end the quoted values of the project file early.
    std::string text = read_biosys(biosys_file("NOTU=1, NLOC=1", "DATYP=1", "(A2,1X,1(1X,A1,A1))",
                                               "\"p\" 1\nab  12\nEND;\n"));
    // NOTU=0 makes this second read a refusal, but only its title is checked; both reads are
    // concatenated so that one text holds both results.
    text += read_biosys("A \"quoted\" title\nNOTU=0, NLOC=0\nSTEP DATA\nDATYP=1\n(A1,1X,1(1X,A1,A1))\n");
    // In the name line "\"p\" 1", each quote becomes a blank, giving " p  1".
    EXPECT_THAT(text, HasSubstr("\t\t SampleName=\" p  1\"\n"));
    EXPECT_THAT(text, HasSubstr("\t Title= \" A  quoted  title \"\n"));
}

TEST_F(BiosysTest, CarriageReturnsAtLineEndsAreDropped)
{
    std::string dos;
    // Inserts a carriage return before each newline, making DOS line ends.
    for (char c : DEMO) {
        if (c == '\n')
            dos += '\r';
        dos += c;
    }
    std::string unix_text = read_biosys(DEMO);
    // "NEXT\r" ends its population as "NEXT" does.
    EXPECT_EQ(read_biosys(dos), unix_text);
    // DEMO has two populations, so two samples closing with "}" show that "NEXT\r" was taken as a
    // closing line and not as a name.
    EXPECT_EQ(count_of(unix_text, "}\n"), 2);
}

} // namespace
