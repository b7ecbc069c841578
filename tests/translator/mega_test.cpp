// The Mega reader: a Mega sequence or distance file becomes one sample (and
// a distance matrix).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "translator/mega_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// What the reader writes up to the sample's records.
std::string profile(const char* data_type, std::string const& preamble)
{
    return std::string("# A data file tranlated from #mega\n"
                       "[Profile]\n"
                       "\t Title= \"Example\"\n")
           + preamble + "\t NbSamples=1\n\t GenotypicData=0\n\t DataType=" + data_type
           + "\n\t MissingData=\"?\"\n\t LocusSeparator=NONE\n\n[Data]\n";
}

TEST_F(MegaTest, MegaSequencesBecomeOneSampleWhateverTheLayout)
{
    struct Case {
        const char* name;
        const char* body;
        const char* records;  // as the sample lists them
        const char* data_type = "STANDARD";
    };
    const std::vector<Case> cases = {
        {"interleaved", "#A ACGT\n#B ACCT\n\n#A TTGG\n#B TTGA\n", "A 1 ACGTTTGG\nB 1 ACCTTTGA\n"},
        {"sequential", "#A\nACGT\n  ACGT\n#B\nAAAA\nCCCC\n", "A 1 ACGTACGT\nB 1 AAAACCCC\n"},
        // A line after a blank line ends the taxa only when no taxon follows.
        {"a blank line within a sequence", "#A\nACGT\n\nTTGG\n#B\nACCT\nTTGA\n",
         "A 1 ACGTTTGG\nB 1 ACCTTTGA\n"},
        // Statements that name the sites after them carry no data.
        {"statements among the taxa",
         "#A ACG\n#B ACC\n!Domain=Intron property=Noncoding;\n#A TT\n#B TA\n\n"
         "  !Gene=g2\n  Domain=d3;\n#A G\n#B C\n",
         "A 1 ACGTTG\nB 1 ACCTAC\n"},
        {"closed comment", "#A AC\"x y\"GT\n", "A 1 ACGT\n"},
        {"comment left open", "#A AC\"xy\n", "A 1 AC\n"},
        {"two comments in a row", "#A A\"1\"\"2\"C\n", "A 1 AC\n"},
        {"blanks inside the data", "#A ACGT ACGT\n", "A 1 ACGTACGT\n"},
        {"tab after the name", "#A\tACGT\tACGT\n", "A 1 ACGTACGT\n"},
        {"names are case-sensitive", "#a AC\n#A GT\n", "a 1 AC\nA 1 GT\n"},
        {"three empty lines and the end", "#A ACGT\n\n\n\n", "A 1 ACGT\n"},
        {"blocks apart by two blank lines", "#A AC\n#B GT\n\n\n#A GG\n#B TT\n",
         "A 1 ACGG\nB 1 GTTT\n"},
        // Comments in square brackets, nested or over lines, carry nothing,
        // and a line of comments alone is no line: EMBOSS writes a FASTA
        // description so before its taxon.
        {"comment after the data", "#a ACGTACGT [clone 1]\n", "a 1 ACGTACGT\n"},
        {"nested comments inside the data", "#A AC[x [y] z]G[]T\n", "A 1 ACGT\n"},
        {"comments that pair up around a line's data",
         "#a\nACGTACGT\n[1] ACGT [4]\n#b\nACGTACGA\n[1] ACGA [4]\n",
         "a 1 ACGTACGTACGT\nb 1 ACGTACGAACGA\n"},
        {"comment lines before the taxa", "[x1]\n#a ACGTACGTAC\n[y1]\n#b .........A\n",
         "a 1 ACGTACGTAC\nb 1 ACGTACGTAA\n"},
        {"comment over lines, blank ones too", "#A AC [a\n\n #B GG\n]\n#B GT\n",
         "A 1 AC\nB 1 GT\n"},
        {"comment over the blank line that parts blocks", "#A AC\n#B GT\n[\n\n]\n#A GG\n#B TT\n",
         "A 1 ACGG\nB 1 GTTT\n"},
        {"brackets in a name or between double quotes", "#A[1] AC\"[x\"GT\n", "A[1] 1 ACGT\n"},
        // A line that begins with "[" and ends with "]" right before a taxon
        // line is one comment: as EMBOSS writes the descriptions "close ]
        // bracket", "open [bracket", "clone [3", "see 3]" and "a ] b" before
        // their taxa.
        {"descriptions holding brackets of their own",
         "[close ] bracket]\n#a ACGT\n[open [bracket]\n#b ACGA\n[note]\n#c ACGG\n",
         "a 1 ACGT\nb 1 ACGA\nc 1 ACGG\n"},
        {"descriptions before taxa written with the identity symbol",
         "[clone [3]\n#a1 ACGT\n[see 3]]\n#b2 ...A\n \t[a ] b] \n#c3 ..C.\n",
         "a1 1 ACGT\nb2 1 ACGA\nc3 1 ACCT\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int taxa = count_of(c.records, " 1 ");
        EXPECT_EQ(read_mega(c.body),
                  profile(c.data_type, "") + sample("Population1", taxa, c.records));
        EXPECT_EQ(status, 1);
    }
}

TEST_F(MegaTest, MegaIdentitySymbolStandsForTheFirstTaxonsCharacter)
{
    // As EMBOSS writes a FASTA alignment (three taxa of 62 bases, a gap in
    // one) into Mega: its interleaved blocks, "Identical=." in a "!Format"
    // statement over several lines. The records are the FASTA sequences.
    std::string emboss = read_text(std::filesystem::path(DROV_TEST_DATA) / "translator"
                                   / "emboss_identical.meg");
    std::string text = read_alone(&imp_exp::read_mega, "emboss.meg", emboss);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(text, HasSubstr("\t Title= \"Written by EMBOSS 12/12/26\"\n"));
    EXPECT_THAT(
        text,
        HasSubstr("SampleSize=3\n\t\t SampleData={\n"
                  "Seal 1 ACGTACGTACGGTTAACCTTGACAGTCCATGACGTACGATCGATCGGATCCAGTACCATGCA\n"
                  "Otter 1 ACGTACGTTCGGTTAACCTTGACAGTCCATGACGTACGATCGATCGGATCCAGTACCATGCT\n"
                  "Mink 1 ACCTACGTAC----AACCTTGACAGTCCATGACGTACGATCGTTCGGATCCAGTACCATGCA\n"));

    // The symbol that the statement names, in any spelling; "." without one.
    struct Case {
        const char* preamble;
        const char* records;
    };
    const Case cases[] = {
        {"", "a 1 ACGT\nb 1 A*GA\nc 1 TCGT\n"},
        {"!Format DataType=DNA;\n", "a 1 ACGT\nb 1 A*GA\nc 1 TCGT\n"},
        {"!FORMAT identical = * ;\n", "a 1 ACGT\nb 1 .C.A\nc 1 T...\n"},
        {"!Format\n  MatchChar=*\n  Indel=-;\n", "a 1 ACGT\nb 1 .C.A\nc 1 T...\n"},
        {"!Format [a comment] matchchar=x;\n", "a 1 ACGT\nb 1 .*.A\nc 1 T...\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.preamble);
        EXPECT_THAT(read_mega(std::string(c.preamble) + "#a ACGT\n#b .*.A\n#c T...\n"),
                    HasSubstr(sample("Population1", 3, c.records)));
    }
}

TEST_F(MegaTest, MegaTaxaThatMakeNoAlignmentAreRefusedByName)
{
    struct Case {
        const char* body;
        const char* cause;
    };
    const Case cases[] = {
        {"#a ACGTACGT\n#b ACGTAC\n",
         "The taxon \"b\" of the Mega file has 6 characters where the first taxon \"a\" has 8"},
        {"#a ACGTACGT\n#b ACGTACGA\n\n#a TTTTACGT\n",
         "The taxon \"b\" of the Mega file has 8 characters where the first taxon \"a\" has 16"},
        {"#a ACGTACGT\n#b\n", "The taxon \"b\" of the Mega file has no sequence"},
        {"#aACGTACGT\n#b ACGTACGT\n", "The taxon \"aACGTACGT\" of the Mega file has no sequence"},
        {"#a\nACGT\n#b ACGT\n#c\n", "The taxon \"c\" of the Mega file has no sequence"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(read_mega(c.body), "");
        EXPECT_EQ(status, 0);
        std::string log = take_log();
        EXPECT_THAT(log, HasSubstr(std::string("\n\t\t") + c.cause));
        EXPECT_THAT(log, HasSubstr(": its taxa do not make an alignment, nothing is read\n"));
    }
}

TEST_F(MegaTest, MegaFileOfAnUnclosedCommentOrAnUnresolvedIdentitySymbolIsRefused)
{
    // The lines count from "#mega". A comment opened after a taxon's data
    // that runs over a taxon line would take in that taxon, and leave the
    // identity symbols of the later ones standing for another taxon's
    // characters; a stray "]" would be read as a base. Where the first taxon
    // holds the identity symbol, in any of its blocks, it stands for no
    // character.
    struct Case {
        const char* body;
        const char* cause;
    };
    const Case cases[] = {
        {"#a ACGTACGTAC [see\n#b ACGAACGTAC ]\n",
         "The comment that line 3 of the Mega file opens with \"[\" is not closed before line "
         "4, a taxon line, which it would take in: nothing is read\n"},
        {"#a ACGT\nAC [see\n\n#b ACGAAC ]\n",
         "The comment that line 4 of the Mega file opens with \"[\" is not closed before line "
         "6, a taxon line"},
        {"#a AC[x]\n[1 [2] x\n#b GT\n",
         "The comment that line 4 of the Mega file opens with \"[\" is not closed: nothing is "
         "read\n"},
        // A line that holds more than one comment does not end with one.
        {"#a1 ACGTACGTAC\n[a ] b] c\n#b2 ...A......\n",
         "The \"]\" on line 4 of the Mega file closes no comment (no \"[\" is open before it): "
         "nothing is read\n"},
        {"#a ACGT\n#b AC]GA\n", "The \"]\" on line 4 of the Mega file closes no comment"},
        {"#a ACGT\nAC [x] ]\n#b ACGA\n", "The \"]\" on line 4 of the Mega file closes no comment"},
        // A line between "[" and "]" whose brackets do not pair up is one
        // comment only right before a taxon line, as EMBOSS writes a
        // description: among a taxon's data its stray "]" would drop sites.
        {"#a ACGT\n[5] TTTT ]\n", "The \"]\" on line 4 of the Mega file closes no comment"},
        {"#a\nACGT\n[5] TTTT ]\nGGGG\n#b\nACGTTTTTGGGG\n",
         "The \"]\" on line 5 of the Mega file closes no comment"},
        {"#a ACGT\n#b ACGA\n[5] TTTT ]\n\n#a GGGG\n#b GGGA\n",
         "The \"]\" on line 5 of the Mega file closes no comment"},
        {"#a ACGT\n#b ACGA [x\n",
         "The comment that line 4 of the Mega file opens with \"[\" is not closed: nothing is "
         "read\n"},
        {"#b .........A\n#a ACGTACGTAC\n",
         "The first taxon \"b\" of the Mega file holds the identity symbol \".\" (site 1)"},
        {"#a ACGT\n#b TTTT\n\n#a AC.T\n#b ACGA\n",
         "The first taxon \"a\" of the Mega file holds the identity symbol \".\" (site 7)"},
        {"!Format MatchChar=A;\n#a ACGT\n#b TAAA\n",
         "The first taxon \"a\" of the Mega file holds the identity symbol \"A\" (site 1)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(read_mega(c.body), "");
        EXPECT_EQ(status, 0);
        EXPECT_THAT(take_log(), HasSubstr(std::string("\n\t\t") + c.cause));
    }
}

// A comment that opens on a line of its own runs to its matching "]", over
// taxon lines too: the taxa around it are read, and the console and the log
// name the taxon lines it leaves out.
TEST_F(MegaTest, MegaCommentOnALineOfItsOwnLeavesOutTheTaxaItHolds)
{
    struct Case {
        const char* body;
        const char* records;
        const char* warning;  // after "drovexec: WARNING: the comment from line "
    };
    const Case cases[] = {
        {"[ left out:\n#Gorilla ACGTACGTAC\n]\n#Human ACGTACGTAA\n#Chimp ACGTACGTAT\n",
         "Human 1 ACGTACGTAA\nChimp 1 ACGTACGTAT\n",
         "3 to line 5 of the Mega file holds the taxon line 4 (\"Gorilla\"), which is left out\n"},
        {"#a ACGT\n  [ [old] gone\n#b ACGA\n\n#c\tACGC\n] [x]\n#d ACGG\n",
         "a 1 ACGT\nd 1 ACGG\n",
         "4 to line 8 of the Mega file holds 2 taxon lines, from line 5 (\"b\") to line 7 "
         "(\"c\"), which are left out\n"},
        // Only comments before it on its line.
        {"#a ACGT\n[x] [y\n#b ACGA\n]\n", "a 1 ACGT\n",
         "4 to line 6 of the Mega file holds the taxon line 5 (\"b\"), which is left out\n"},
        {"#a ACGT\n[\n\n]\n#b ACGA\n", "a 1 ACGT\nb 1 ACGA\n", nullptr},
        // A line of uneven brackets is a comment of its own only where the
        // "]" that would close it then closes nothing.
        {"[ Excluded taxa [by QC]\n#x ACGTACGT\n#y ACGTACGA\n]\n#a ACGTACGT\n#b ACGTACGA\n",
         "a 1 ACGTACGT\nb 1 ACGTACGA\n",
         "3 to line 6 of the Mega file holds 2 taxon lines, from line 4 (\"x\") to line 5 "
         "(\"y\"), which are left out\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.body);
        ::testing::internal::CaptureStderr();
        std::string text = read_mega(c.body);
        std::string warned = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_THAT(text, HasSubstr(sample("Population1", count_of(c.records, " 1 "), c.records)));
        std::string warning = c.warning == nullptr
                                  ? ""
                                  : std::string("drovexec: WARNING: the comment from line ")
                                        + c.warning;
        EXPECT_EQ(warned, on_console(warning));
        EXPECT_EQ(count_of(take_log(), "\n\t\tWARNING: the comment from line "),
                  c.warning == nullptr ? 0 : 1);
    }
}

// A line of uneven brackets right before a taxon line is read as the
// taxon's description; as the same line among a taxon's data would be data
// with a stray "]", whose sites that reading drops, the console and the log
// say so, showing the line's first 60 characters.
TEST_F(MegaTest, MegaLineReadAsADescriptionIsWarnedOf)
{
    const std::string tail = " is read as one comment, the description of the taxon on the "
                             "next line, as its brackets do not pair up\n";
    const std::string long_line = "[5] " + std::string(70, 'T') + " ]";
    const struct {
        std::string line;
        std::string shown;
    } cases[] = {
        {"[5] TTTT ]", "[5] TTTT ]"},
        {long_line, long_line.substr(0, 60) + "..."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.line);
        ::testing::internal::CaptureStderr();
        std::string text = read_mega("#a ACGT\n" + c.line + "\n#b ACGA\n");
        std::string warned = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_THAT(text, HasSubstr(sample("Population1", 2, "a 1 ACGT\nb 1 ACGA\n")));
        const std::string warning = "line 4 of the Mega file (\"" + c.shown + "\")" + tail;
        EXPECT_EQ(warned, on_console("drovexec: WARNING: " + warning));
        EXPECT_THAT(take_log(), HasSubstr("\n\t\tWARNING: " + warning));
    }
}

TEST_F(MegaTest, MegaCountsOfTheFormatStatementThatTheFileDoesNotHoldAreWarnedOf)
{
    struct Case {
        const char* format;
        const char* warnings;  // on the console
    };
    const Case cases[] = {
        {"!Format NSeqs=2 NSites=4;\n", ""},
        {"!Format DataType=DNA nseqs = 3 NSites=4;\n",
         "drovexec: WARNING: the !Format statement of the Mega file counts 3 taxa, the file "
         "holds 2: all are read\n"},
        {"!Format\n  NSeqs=2\n  NSites=40;\n",
         "drovexec: WARNING: the !Format statement of the Mega file counts 40 sites, the file "
         "holds 4: all are read\n"},
        {"!Format NTaxa=x NSites=3;\n",
         "drovexec: WARNING: the !Format statement of the Mega file counts x taxa, the file "
         "holds 2: all are read\n"
         "drovexec: WARNING: the !Format statement of the Mega file counts 3 sites, the file "
         "holds 4: all are read\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format);
        ::testing::internal::CaptureStderr();
        std::string text = read_mega(std::string(c.format) + "#a ACGT\n#b ACGA\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), on_console(c.warnings));
        EXPECT_EQ(status, 1);
        EXPECT_THAT(text, HasSubstr(sample("Population1", 2, "a 1 ACGT\nb 1 ACGA\n")));
        std::string log = take_log();
        EXPECT_EQ(count_of(log, "\n\t\tWARNING: the !Format statement"),
                  count_of(c.warnings, "\n"));
    }
    // A distance file counts its taxa so.
    ::testing::internal::CaptureStderr();
    read_mega("!Format DataType=Distance NTaxa=3;\n#A\n#B\n\n0.5\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              on_console("drovexec: WARNING: the !Format statement of the Mega file counts 3 taxa, "
                         "the file holds 2: all are read\n"));
    EXPECT_EQ(status, 1);
}

TEST_F(MegaTest, MegaPreambleBecomesCommentsAndTheEndLineTheSampleName)
{
    std::string text = read_mega("\n!Format DataType=DNA;\n   \n#A ACGT\n\nend of taxa\n");
    EXPECT_EQ(text, profile("STANDARD", "#!Format DataType=DNA;\n#   \n")
                        + sample("end of taxa", 1, "A 1 ACGT\n"));
    // The end line as the writer writes it, one comment, gives the comment's
    // text; any other line is the name itself, its double quotes left out.
    // A '#', which would begin a comment in the project, becomes '_'.
    struct EndCase {
        const char* line;
        const char* name;
    };
    const EndCase ends[] = {
        {"\"Northern wolves\"", "Northern wolves"}, {"  \"ACGT\" ", "ACGT"},
        {"\"#1\"", "_1"},                           {"\"\"", "Population1"},
        {"\"a\" b \"c\"", "a b c"},                  {"lake \"x\"", "lake x"},
    };
    for (EndCase const& c : ends) {
        SCOPED_TRACE(c.line);
        EXPECT_THAT(read_mega(std::string("#A ACGT\n\n") + c.line + "\n"),
                    HasSubstr(sample(c.name, 1, "A 1 ACGT\n")));
    }
    // The title is the line without "TITLE:", or "!Title" and its semicolon
    // (in any case), and the blanks around it; a line without either is the
    // title whole. Double quotes would end the quoted title early.
    struct TitleCase {
        const char* line;
        const char* title;
    };
    const TitleCase titles[] = {
        {"TITLE: \"Big\" one", "Big one"}, {"title:\tTwo  words \t", "Two  words"},
        {"TITLE:", ""},                      {"TITLE:   ", ""},
        {"Primates", "Primates"},            {"", ""},
        {"!Title Wolf samples;", "Wolf samples"}, {"!TITLE  x ; ", "x"},
        {"!Title;", ""},                     {"!Title no semicolon", "no semicolon"},
        {"!Title: Written by EMBOSS 12/12/26;", "Written by EMBOSS 12/12/26"},
        {"!title:x:y ;", "x:y"},            {"!Title  :  ;", ""},
        // The statement runs to its semicolon outside brackets, over lines.
        {"!Title a [b; c] d;", "a [b; c] d"},
        {"!Title Wolves of \n\n   the north ;", "Wolves of the north"},
        {"!Title Wolves [1;\n 2] of the north;", "Wolves [1; 2] of the north"},
    };
    for (TitleCase const& c : titles) {
        SCOPED_TRACE(c.line);
        EXPECT_THAT(read_alone(&imp_exp::read_mega, "in.meg",
                               std::string("#mega\n") + c.line + "\n#A AC\n"),
                    HasSubstr(std::string("\t Title= \"") + c.title + "\"\n"));
    }
}

TEST_F(MegaTest, MegaTitleLineNeverTakesATaxonOrTheFormatStatement)
{
    // A second line that is a taxon or a statement other than "!Title" is
    // read for what it is: the file has no title. Blank lines before the
    // title are passed over, and the statements after "!Title ...;" on its
    // line are no part of the title.
    struct Case {
        const char* text;
        const char* title;
        const char* preamble;
        const char* records;
    };
    const Case cases[] = {
        {"#mega\n#a ACGT\n#b .CGA\n", "", "", "a 1 ACGT\nb 1 ACGA\n"},
        {"#mega\n!Format Identical=~;\n#a ACGT\n#b ~CGA\n", "", "#!Format Identical=~;\n",
         "a 1 ACGT\nb 1 ACGA\n"},
        {"#mega\n  !format matchchar=*;\n#a ACGT\n#b *CG.\n", "", "#  !format matchchar=*;\n",
         "a 1 ACGT\nb 1 ACG.\n"},
        {"#mega\n\n \n!Title x;\n!Format Identical=*;\n#a ACGT\n#b *CGA\n", "x",
         "#!Format Identical=*;\n", "a 1 ACGT\nb 1 ACGA\n"},
        {"#mega\n!Title x; !Format Identical=*;\n#a ACGT\n#b *CGA\n", "x",
         "# !Format Identical=*;\n", "a 1 ACGT\nb 1 ACGA\n"},
        // Brackets in the title are its text; after its semicolon, a comment.
        {"#mega\n!Title Felis catus [2019 survey;\n#a ACGT\n#b ACGA\n",
         "Felis catus [2019 survey", "", "a 1 ACGT\nb 1 ACGA\n"},
        {"#mega\n!Title Felis catus [2019] survey; [c] !Format Identical=*;\n#a ACGT\n#b *CGA\n",
         "Felis catus [2019] survey", "#  !Format Identical=*;\n", "a 1 ACGT\nb 1 ACGA\n"},
        {"#mega\n!Title Felis [2019;\n cats]; !Format Identical=*;\n#a ACGT\n#b *CGA\n",
         "Felis [2019; cats]", "# !Format Identical=*;\n", "a 1 ACGT\nb 1 ACGA\n"},
        {"#mega\n!Title Felis\n!Format Identical=*;\n#a ACGT\n#b *CGA\n", "Felis",
         "#!Format Identical=*;\n", "a 1 ACGT\nb 1 ACGA\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = read_alone(&imp_exp::read_mega, "in.meg", c.text);
        EXPECT_EQ(status, 1);
        EXPECT_THAT(text, HasSubstr(std::string("\t Title= \"") + c.title + "\"\n" + c.preamble
                                    + "\t NbSamples=1\n"));
        EXPECT_THAT(text, HasSubstr(sample("Population1", 2, c.records)));
    }
}

TEST_F(MegaTest, MegaDistanceFileBecomesAMatrixBeforeTheSample)
{
    std::string matrix_head = "\t\t[[DistanceMatrix]] \n"
                              "\t\t     MatrixName=\"Generic Distmat\"\n"
                              "\t\t     MatrixSize=3\n"
                              "\t\t     LabelPosition=LINE \n"
                              "\t\t     MatrixData={ \n"
                              "A B C \n"
                              "0.0\n";
    // Taxa without sequences are haplotype frequencies, which need no data.
    // The rows follow an empty line, as the rows 2 and 3 of the triangle or
    // after an empty row 1, or are the numbers of any layout.
    const char* const bodies[] = {
        "#A\n#B\n#C\n\n0.1\n0.2 0.3\n",
        "#A\n#B\n#C\n\n\n0.1\n0.2 0.3\n",
        "#A\n#B\n#C\n\n0.1 0.2\n\n   0.3\n",
        // Row numbers and standard errors as comments.
        "#A\n#B\n#C\n\n[2] 0.1 [0.01]\n[3] 0.2 [0.02] 0.3 [0.03]\n",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_EQ(read_mega(body), profile("FREQUENCY", "") + matrix_head
                                       + "0.1 0.0\n0.2 0.3 0.0\n}\n\n"
                                       + sample("Population1", 3, "A 1 \nB 1 \nC 1 \n"));
        EXPECT_EQ(status, 1);
    }
    // A named sample is no row.
    EXPECT_THAT(read_mega("#A\n#B\n\n\"lake\"\n\n1.5\n"),
                HasSubstr("A B \n0.0\n1.5 0.0\n}\n\n\t [[Samples]]\n\t\t SampleName=\"lake\""));

    // Distances that make no triangle over the taxa are refused.
    struct Case {
        const char* body;
        const char* cause;
    };
    const Case cases[] = {
        {"#A\n#B\n#C\n\n0.1\n0.2\n", "2 distances where 3 taxa have 3"},
        {"#A\n#B\n\n\n0.1\n0.2\n", "2 distances where 2 taxa have 1"},
        {"#A\n#B\n\n\n0.1 x\n", "\"x\" is not a distance"},
        {"#A\n#B\n\n\nnan\n", "\"nan\" is not a distance"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(read_mega(c.body), "");
        EXPECT_EQ(status, 0);
        EXPECT_THAT(take_log(), HasSubstr(std::string("\n\t\tThe distances of the Mega distance file "
                                                      "make no lower triangle over its taxa: ")
                                          + c.cause + ", nothing is read\n"));
    }
}

TEST_F(MegaTest, MegaSequencesKeepTheDistancesAfterThemOnlyWhenTheyFitTheTaxa)
{
    // As earlier versions wrote a matrix after the taxa.
    EXPECT_THAT(read_mega("#A AC\n#B AG\n\n\"s\"\n\n0.5\n"),
                HasSubstr("MatrixSize=2\n\t\t     LabelPosition=LINE \n\t\t     MatrixData={ \n"
                          "A B \n0.0\n0.5 0.0\n}\n"));
    // A matrix of two haplotypes after five taxa: the project reader would
    // refuse it.
    ::testing::internal::CaptureStdout();
    std::string text = read_mega("#h10 AC\n#h11 AC\n#h2 AG\n#h12 AC\n#h3 CC\n\n\n\n0.250\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              on_console("  The lines after the taxa of the Mega file are left out: they hold 1 "
                         "distances where 5 taxa have 10,\n  no distance matrix over the taxa.\n"));
    EXPECT_EQ(status, 1);
    EXPECT_THAT(text, Not(HasSubstr("DistanceMatrix")));
    EXPECT_THAT(text, HasSubstr("SampleSize=5\n"));
}

TEST_F(MegaTest, MegaLineBetweenTaxaNeverEndsThem)
{
    // A line after a blank line ends the taxa only when no taxon line
    // follows: a comment among the taxa carries nothing, and no taxon after
    // it is lost.
    const std::string text = read_mega("#A AC\n#B GT\n\n\"North\"\n#C GG\n");
    EXPECT_EQ(status, 1);
    EXPECT_THAT(text, HasSubstr("SampleSize=3\n\t\t SampleData={\nA 1 AC\nB 1 GT\nC 1 GG\n"));
}

TEST_F(MegaTest, MegaFileWithoutTaxaOrWithAnUnnamedOneIsRefused)
{
    struct Case {
        const char* text;
        const char* cause;
    };
    const char* const no_taxon =
        "The Mega file holds no taxon (no line after its title begins with \"#\"): nothing is read";
    const Case cases[] = {
        {"", "The Mega file is empty: nothing is read"},
        {"#mega\n", no_taxon},
        {"#mega\nTITLE: Wolves\n", no_taxon},
        {"#mega\n!Title Wolves;\n!Format DataType=DNA;\n\n\"no data\"\n", no_taxon},
        {"#mega\n!Title t;\n\n# ACGT\n#b ACGA\n",
         "A taxon of the Mega file has no name (a blank or tab right after its \"#\"): nothing is "
         "read"},
        {"#mega\n!Title t;\n\n#a ACGT\n#\tACGA\n",
         "A taxon of the Mega file has no name (a blank or tab right after its \"#\"): nothing is "
         "read"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        read_alone(&imp_exp::read_mega, "in.meg", c.text);
        EXPECT_EQ(status, 0);
        EXPECT_THAT(take_log(), HasSubstr(std::string("\n\t\t") + c.cause + "\n"));
    }
}

TEST_F(MegaTest, MegaReaderDropsCarriageReturnsAndReadsLongLinesWhole)
{
    std::string body = "#A ACGT\n#B ACCT\n\n#A TTGG\n#B TTGA\n";
    std::string dos = HEAD + body;
    for (std::size_t at = dos.find('\n'); at != std::string::npos; at = dos.find('\n', at + 2))
        dos.insert(at, "\r");
    EXPECT_EQ(read_alone(&imp_exp::read_mega, "in.meg", dos), read_mega(body));

    // On line 3 as well as later.
    std::string bases(20000, 'G');
    EXPECT_THAT(read_mega("#long " + bases + "\n#other " + bases + "\n"),
                HasSubstr("\t\t SampleSize=2\n\t\t SampleData={\nlong 1 " + bases + "\nother 1 "
                          + bases + "\n"));
}

} // namespace
