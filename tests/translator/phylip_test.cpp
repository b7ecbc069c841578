// The Phylip reader: a Phylip file becomes one sample of haplotypes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/translator_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string profile(const char* separator, int n)
{
    return std::string("[Profile]\n"
                       "\t Title=\"File translated from  PHYLIP\"\n"
                       "\t NbSamples=1\n"
                       "\t GenotypicData=0\n"
                       "\t MissingData=\"?\"\n"
                       "\t DataType=STANDARD\n"
                       "\t LocusSeparator=")
           + separator + "\n\n[Data]\n\t [[Samples]]\n\t\t SampleName= \"Population1\"\n"
           + "\t\t SampleSize= " + std::to_string(n) + "\n\t\t SampleData={\n";
}

const char* const THREE = "3 8\n"
                          "alpha     ACGTACGT\n"
                          "beta      ACGTACGA\n"
                          "gamma     ACCTACGA\n";

TEST_F(TranslatorTest, PhylipLinesOfNamePlusLCharactersGiveOneCharacterPerLocus)
{
    EXPECT_EQ(read_alone(&imp_exp::read_phylip, "in.phy", THREE),
              profile("NONE", 3)
                  + "alpha      1 ACGTACGT\n"
                    "beta       1 ACGTACGA\n"
                    "gamma      1 ACCTACGA\n"
                    "}\n");
    EXPECT_EQ(status, 1);
}

TEST_F(TranslatorTest, PhylipReaderTakesHeaderAndRecordsAsTheyStand)
{
    struct Case {
        const char* name;
        const char* source;
        const char* separator;
        int n;
        const char* records;
    };
    const std::vector<Case> cases = {
        // Blanks between groups of bases carry nothing: one base a locus.
        {"blank-separated groups", "2 10\nseq1      ACGTA CGTAC\nseq2      ACGTA CGTAA\n",
         "NONE", 2, "seq1       1 ACGTACGTAC\nseq2       1 ACGTACGTAA\n"},
        {"groups of one character", "2 4\nseq1      A C G T\nseq2      A\tCG A\n", "NONE", 2,
         "seq1       1 ACGT\nseq2       1 ACGA\n"},
        // Words that come to the header's number are the states of the loci.
        {"states of several characters", "2 3\nseq1      10 12 13\nseq2      11  12 140\n",
         "WHITESPACE", 2, "seq1       1 10 12 13\nseq2       1 11  12 140\n"},
        // Neither count is the header's: the blanks still carry nothing.
        {"groups of another length than the header's",
         "2 12\nseq1      ACGTA CGTAC\nseq2      ACGTA CGTAA\n", "NONE", 2,
         "seq1       1 ACGTACGTAC\nseq2       1 ACGTACGTAA\n"},
        {"blank lines before and after the header", "\n \n 2\t4 extra\n\t\nab        ACGT\n",
         "NONE", 1, "ab         1 ACGT\n"},
        {"header counts more sequences than there are",
         "10 8\nalpha     ACGTACGT\nbeta      ACGTACGA\n", "NONE", 2,
         "alpha      1 ACGTACGT\nbeta       1 ACGTACGA\n"},
        // The project reader takes a name up to its first blank.
        {"names holding blanks", "2 4\nHomo sap  ACGT\nPan p  x  ACGA\n", "NONE", 2,
         "Homo_sap   1 ACGT\nPan_p__x   1 ACGA\n"},
        // Without blanks inside, a sequence is one character per locus,
        // whatever length the header says.
        {"sequences shorter than the header says", "2 5\nseq1      ACGT\nseq2      ACGA\n",
         "NONE", 2, "seq1       1 ACGT\nseq2       1 ACGA\n"},
        // Each line stays its own record: a long one does not swallow the next.
        {"lines longer than the header says",
         "2 4\nalpha     ACGTAC\nbeta      ACGTAA\n", "NONE", 2,
         "# The next sequence has 6 characters, the header says 4\n"
         "alpha      1 ACGTAC\n"
         "# The next sequence has 6 characters, the header says 4\n"
         "beta       1 ACGTAA\n"},
        // Names padded to fewer than 10 columns, each ending at its first blank.
        {"names up to the first blank", "2 4\nab  ACGT\nabc ACGA\n", "NONE", 2,
         "ab 1 ACGT\nabc 1 ACGA\n"},
        {"names up to the first blank, blank-separated groups",
         "2 8\nab  ACGT ACGT\nabc\tACGA ACGA\n", "NONE", 2, "ab 1 ACGTACGT\nabc 1 ACGAACGA\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_alone(&imp_exp::read_phylip, "in.phy", c.source),
                  profile(c.separator, c.n) + c.records + "}\n");
    }
}

TEST_F(TranslatorTest, PhylipFilesWhoseDataCannotBeReadAreRefusedWithTheirCause)
{
    struct Case {
        const char* name;
        const char* source;
        const char* logged;
    };
    const char* const empty = "The Phylip file is empty: it holds no header line, nothing is read";
    const char* const no_sequence =
        "The Phylip file holds no sequence after its header line: nothing is read";
    const char* const row = "seq1      ACGT\n";
    auto header = [](const char* line) {
        return std::string("The header line of the Phylip file, \"") + line
               + "\", does not give the number of sequences and the number of characters as two "
                 "positive integers: nothing is read";
    };
    const std::vector<std::pair<Case, std::string>> cases = {
        {{"empty file", "", empty}, ""},
        {{"blank lines only", "\n \t\n\n", empty}, ""},
        {{"header only", "3 8\n", no_sequence}, ""},
        {{"header and blank lines", "3 8\n\n  \n", no_sequence}, ""},
        {{"negative counts", "-3 -4\n", nullptr}, header("-3 -4")},
        {{"zero sequences", "0 4\n", nullptr}, header("0 4")},
        {{"not a number", "x 4\n", nullptr}, header("x 4")},
        {{"a fraction", "1.5 4\n", nullptr}, header("1.5 4")},
        {{"one number", "1\n", nullptr}, header("1")},
        {{"beyond the int range", "3000000000 4\n", nullptr}, header("3000000000 4")},
        {{"length beyond the int range", "1 99999999999\n", nullptr}, header("1 99999999999")},
        {{"a line without a name", "2 4\nseq1      ACGT\n          ACGA\n",
          "Line 3 of the Phylip file has no sequence name: nothing is read"}, ""},
        {{"a name without a sequence", "2 4\nalpha     ACGT\nbeta   \n",
          "Line 3 of the Phylip file holds the name \"beta\" without a sequence: nothing is read"},
         ""},
        {{"a name met twice", "3 4\nalpha     ACGT\nbeta      ACGA\nalpha     ACCA\n",
          "Line 4 of the Phylip file repeats the name \"alpha\" of line 2: nothing is read"}, ""},
        // The project reader would take both as Homo_sap.
        {{"names the same once blanks are underscores", "2 4\nHomo sap  ACGT\nHomo_sap  ACGA\n",
          "Line 3 of the Phylip file has the name \"Homo_sap\", written \"Homo_sap\" as the name "
          "\"Homo sap\" of line 2 is: nothing is read"},
         ""},
        {{"names written the same", "2 4\na}        ACGT\na#        ACGA\n",
          "Line 3 of the Phylip file has the name \"a#\", written \"a_\" as the name \"a}\" of "
          "line 2 is: nothing is read"},
         ""},
        {{"a name met twice in an interleaved file", "2 8\nA         ACGT\nA         ACGA\n\nACGT\nACGA\n",
          "Line 3 of the Phylip file repeats the name \"A\" of line 2: nothing is read"}, ""},
        // Neither strict nor relaxed: part of the long name is taken as data.
        {{"a name longer than 10 columns holding a blank",
          "3 25\nHomo sapiens ctatcatgct caaacgggga tgtgc\nPan       ctatcatgct caaacgggga tgtgc\n"
          "Gorilla   ctatcatgct caaacgggga tgtgc\n",
          "Line 2 of the Phylip file has a sequence of 27 characters after the name \"Homo sapie\", "
          "line 3 one of 25 after \"Pan\"; the sequences of a Phylip file are of one length: "
          "nothing is read"}, ""},
        // Names that end at the first blank do not mend the short sequence.
        {{"names in 8 columns, one sequence short",
          "2 12\nNo305   ACGTACGTACGT\nNo304   ACGTACGTACG\n",
          "Line 3 of the Phylip file has a sequence of 9 characters after the name \"No304   AC\", "
          "line 2 one of 10 after \"No305   AC\"; the sequences of a Phylip file are of one "
          "length: nothing is read"}, ""},
        {{"one sequence long", "\n3 4\nalpha     ACGA\nbeta      ACGTAC\ngamma     ACGT\n",
          "Line 4 of the Phylip file has a sequence of 6 characters after the name \"beta\", line 3 "
          "one of 4 after \"alpha\"; the sequences of a Phylip file are of one length: nothing is "
          "read"}, ""},
        // Indented lines go on with a sequence, which must come to the header's length.
        {{"a sequence short at the end of the file",
          "2 8\nA         ACGT\n          ACGT\nB         ACGA\n          ACG\n",
          "Line 4 of the Phylip file begins the sequence \"B\", which holds 7 characters up to "
          "line 5, the end of the file, never the header's 8 characters: nothing is read"}, ""},
        {{"a sequence short before the next name",
          "2 8\nNo305   ACGT\n          ACG\nNo304   ACGA\n          ACGA\n",
          "Line 2 of the Phylip file begins the sequence \"No305\", which holds 7 characters up to "
          "line 3 and 16 with line 4, never the header's 8 characters: nothing is read"}, ""},
        {{"a sequence line longer than the header says", "2 4\nA         ACGTA\n          C\n",
          "Line 2 of the Phylip file begins the sequence \"A\", which holds 5 characters up to "
          "line 2, never the header's 4 characters: nothing is read"}, ""},
        {{"an indented line after a whole sequence", "2 4\nseq1      ACGT\n          ACGA\n"
          "seq2      ACGA\n",
          "Line 3 of the Phylip file has no sequence name: nothing is read"}, ""},
        {{"a name met twice over several lines",
          "2 8\nA         ACGT\n          ACGT\nA         ACGA\n          ACGA\n",
          "Line 4 of the Phylip file repeats the name \"A\" of line 2: nothing is read"}, ""},
        // Named lines, then a blank line: interleaved blocks, the row or the
        // block that does not fit named.
        {{"blocks that do not join into the header's length",
          "2 8\nA         ACGT\nB         ACGA\n\nACGT\nACG\n",
          "Line 3 of the Phylip file begins the sequence \"B\", which holds 7 characters once the "
          "file's 2 blocks are joined, not the header's 8: nothing is read"}, ""},
        // Names of 5 columns: the sequences come nearer the header's length so.
        {{"names to the first blank, every sequence short",
          "2 8\nNo305 ACG\nNo304 ACG\n\n      ACG\n      ACG\n",
          "Line 2 of the Phylip file begins the sequence \"No305\", which holds 6 characters once "
          "the file's 2 blocks are joined, not the header's 8: nothing is read"}, ""},
        {{"names to the first blank, a block with a line too many",
          "2 8\nNo305 ACGT\nNo304 ACGA\n\n      AC\n      GT\n      AC\n",
          "Line 5 of the Phylip file begins a block of 3 lines, where the blocks of an interleaved "
          "file hold one line for each of its 2 sequences: nothing is read"}, ""},
        // An indented line after the first: a sequential file with blank
        // lines, which no sequence runs across.
        {{"blank lines between sequences, one short",
          "2 8\nA         ACGT\n          ACG\n\nB         ACGA\n          ACGA\n",
          "Line 2 of the Phylip file begins the sequence \"A\", which holds 7 characters up to "
          "line 3, before a blank line, never the header's 8 characters: nothing is read"}, ""},
        // Names in 8 columns and sequences of 9 bases: names in 10 columns
        // leave sequences of 7, names to the first blank of 9, neither the
        // header's length.
        {{"names in 8 columns, every sequence short",
          "2 12\nNo305   ACGTACGTA\nNo304   ACGTACGTT\n",
          "Line 2 of the Phylip file begins the sequence \"No305   AC\" when the file is read one "
          "sequence a line and begins the sequence \"No305\" when it is read one sequence a line "
          "with names ending at the first blank; the first layout gives the header's 2 sequences "
          "of 7 characters, the second of 9 characters, neither the header's 12, with other data: "
          "nothing is read"}, ""},
    };
    for (auto const& [c, logged_header] : cases) {
        SCOPED_TRACE(c.name);
        std::string source = c.source;
        if (c.logged == nullptr)
            source += row;
        std::string logged = c.logged != nullptr ? c.logged : logged_header;
        take_log();
        std::string text = import_text(FORMAT_PHYLIP, "in.phy", source);
        EXPECT_EQ(status, 0);
        EXPECT_THAT(text, Not(HasSubstr("[Profile]")));
        std::string log = take_log();
        EXPECT_THAT(log, HasSubstr(" ...\n\t\t" + logged + "\n"));
        EXPECT_THAT(log, Not(HasSubstr("done.")));
    }
}

TEST_F(TranslatorTest, InterleavedPhylipBlocksJoinIntoTheSequences)
{
    struct Case {
        const char* name;
        const char* source;
        const char* separator;
        const char* records;
        const char* joined;  // the log line's end
    };
    const std::vector<Case> cases = {
        // Groups of bases between blanks, later blocks indented by ten blanks.
        {"names in 10 columns, indented blocks", " 2 26\n"
         "Homo sap  ACGTACGTAC GTACGTAC\nPan       ACGTACGTAC GTACGTAA\n\n"
         "          GGCC TTAA\n          GGCC TTAT\n",
         "NONE", "Homo_sap   1 ACGTACGTACGTACGTACGGCCTTAA\nPan        1 ACGTACGTACGTACGTAAGGCCTTAT\n",
         "2 blocks of 2 lines are joined into sequences of 26 characters"},
        {"blocks without blank lines between them", "2 6\nalpha     ACG\nbeta      ACC\nTTA\nTTG\n",
         "NONE", "alpha      1 ACGTTA\nbeta       1 ACCTTG\n",
         "2 blocks of 2 lines are joined into sequences of 6 characters"},
        {"names to the first blank, three blocks", "2 6\nNo305 AC\nNo304 AG\n\nGT\nGA\n\nTT\nTA\n",
         "NONE", "No305 1 ACGTTT\nNo304 1 AGGATA\n",
         "3 blocks of 2 lines are joined into sequences of 6 characters"},
        {"states of several characters", "2 4\nA         10 12\nB         11 12\n\n13 14\n13 150\n",
         "WHITESPACE", "A          1 10 12 13 14\nB          1 11 12 13 150\n",
         "2 blocks of 2 lines are joined into sequences of 4 words"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        take_log();
        std::string text = import_text(FORMAT_PHYLIP, "in.phy", c.source);
        EXPECT_EQ(status, 1);
        EXPECT_THAT(text, HasSubstr(profile(c.separator, 2) + c.records + "}\n"));
        std::string log = take_log();
        EXPECT_THAT(log, HasSubstr(std::string("\n\t\tThe file is interleaved: its ") + c.joined
                                   + "\n\tdone.\n"));
        EXPECT_THAT(log, Not(HasSubstr("WARNING")));
    }
}

// Sequences that go on over several lines, as ape and EMBOSS write them.
TEST_F(TranslatorTest, PhylipSequencesGoOnOverLinesUntilTheyHoldTheHeadersLength)
{
    struct Case {
        const char* name;
        const char* source;
        int n;
        const char* records;
        const char* held;  // the log line's end
    };
    // As ape writes sequential files with indent = 0: names of 10
    // characters, 60 bases in groups of ten, the rest at column 1 (a line of
    // 10 that an interleaved reading would take as a name).
    const std::string row = "AAAAAAAAAA CCCCCCCCCC GGGGGGGGGG TTTTTTTTTT AAAAAAAAAA CCCCCCCCCC\n";
    const std::string bases = "AAAAAAAAAACCCCCCCCCCGGGGGGGGGGTTTTTTTTTTAAAAAAAAAACCCCCCCCCC";
    const std::string ape = "3 70\nNo305_abcd" + row + "ACGTACGTAC\nNo304_abcd" + row
                            + "ACGTACGTAA\nNo306_abcd" + row + "ACGTACGTAG\n";
    const std::string ape_records = "No305_abcd 1 " + bases + "ACGTACGTAC\nNo304_abcd 1 " + bases
                                    + "ACGTACGTAA\nNo306_abcd 1 " + bases + "ACGTACGTAG\n";
    const std::vector<Case> cases = {
        {"names of 10 characters, lines not indented", ape.c_str(), 3, ape_records.c_str(),
         "6 lines hold 3 sequences of 70"},
        {"names to the first blank, lines indented by ten blanks",
         "2 14\nNo305   ACGTA CGTAC\n          GTAC\nNo0906S ACGTA CGTAA\n          GTAA\n", 2,
         "No305 1 ACGTACGTACGTAC\nNo0906S 1 ACGTACGTAAGTAA\n", "4 lines hold 2 sequences of 14"},
        {"names in 10 columns, three lines each",
         "2 7\nHomo sap  ACG\n          TA\n          CG\nPan       ACG\n          TA\n          CC\n", 2,
         "Homo_sap   1 ACGTACG\nPan        1 ACGTACC\n", "6 lines hold 2 sequences of 7"},
        // One letter a line, indented by three blanks (ape's colw = 1,
        // nbcol = 1, indent = 3): an indented line is never a named line of
        // an interleaved file's first block.
        {"one letter a line, indented",
         "2 3\nxxxxxxxxx E\n   F\n   I\nzzzzzzzzz L\n   P\n   Q\n", 2,
         "xxxxxxxxx  1 EFI\nzzzzzzzzz  1 LPQ\n", "6 lines hold 2 sequences of 3"},
        // Lines that go on without indentation, and one holding a whole sequence.
        {"lines not indented", "3 8\nalpha     ACGT\nACGT\nbeta      AC\nGTA CGA\ngamma     ACGTACCA\n", 3,
         "alpha      1 ACGTACGT\nbeta       1 ACGTACGA\ngamma      1 ACGTACCA\n",
         "5 lines hold 3 sequences of 8"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        take_log();
        std::string text = import_text(FORMAT_PHYLIP, "in.phy", c.source);
        EXPECT_EQ(status, 1);
        EXPECT_THAT(text, HasSubstr(profile("NONE", c.n) + c.records + "}\n"));
        std::string log = take_log();
        EXPECT_THAT(log, HasSubstr(std::string("\n\t\tThe sequences go on over several lines: the "
                                               "file's ") + c.held + " characters\n\tdone.\n"));
        EXPECT_THAT(log, Not(HasSubstr("WARNING")));
    }
}

// Files that two layouts or two name rules read: a reading whose sequences
// hold other than the header's number of DNA symbols, or of 0/1 data where
// no reading keeps them DNA (a name glued to the sequence before it, the
// tail of a name cut at column 10) is set aside.
// Lines that add up to the header's sequences both sequential (a line going
// on with the sequence before it) and interleaved come from ape's indent = 0
// and blocksep = 0, or from a blank line between sequential sequences.
TEST_F(TranslatorTest, PhylipFileThatTwoReadingsFitIsReadTheWayThatKeepsItsSymbols)
{
    struct Case {
        const char* name;
        const char* source;
        const char* records;  // nullptr: the file is refused
        const char* logged;   // the log's line after the reading's first line; nullptr: none
        const char* separator = "NONE";
    };
    // Blocks of 20, 20 and 10 bases: read sequential, line 3 would go on
    // with the first sequence and line 4 would begin a sequence.
    const std::string blocks = "AGTGGATACAGGTTAAACCA\nTTAGTTTACAGGTTAAACCA\nACGTACGTAC\nACGTACGTAC\n";
    auto two_names = [&blocks](const char* first, const char* second, const char* base) {
        return std::string("2 50\n") + first + "TGGAAAGCACTTAGGAAGC" + base + "\n" + second
               + "TTAGTTTACAGGTTAAACC" + base + "\n" + blocks;
    };
    const std::string interleaved = two_names("Homo_sapie", "Pongo_abel", "A");
    const std::string letters_only = two_names("Homosapies", "Pongoabeli", "A");
    const std::string dna_letters_only = two_names("Homosapies", "Gadusthunn", "A");
    const std::string not_dna = two_names("Homo_sapie", "Pongo_abel", "1");
    const std::string both = "Line 3 of the Phylip file begins the sequence \"";
    const std::string refused_as = "\" when the file is read interleaved (3 blocks of 2 lines) "
                                   "and goes on with the sequence \"";
    const std::string refused_end = "\" when it is read sequential (each sequence over the lines "
                                    "after its name); both layouts give the header's 2 sequences "
                                    "of 50 characters, with other data: nothing is read";
    const std::string dna_letters_refused =
        both + "Gadusthunn" + refused_as + "Homosapies" + refused_end;
    const std::string not_dna_refused =
        both + "Pongo_abel" + refused_as + "Homo_sapie" + refused_end;
    const std::string blocks_joined = "The file is interleaved: its 3 blocks of 2 lines are joined "
                                      "into sequences of 50 characters";
    // Read sequential, the second name would be glued into the first sequence.
    auto pongo_set_aside = [&blocks_joined](const char* first) {
        return std::string("Read sequential, the sequence \"") + first
               + "\" of line 2 would hold \"P\", which no DNA sequence holds\n\t\t" + blocks_joined;
    };
    const std::string underscore_set_aside = pongo_set_aside("Homo_sapie");
    const std::string letters_set_aside = pongo_set_aside("Homosapies");
    const std::string first_blank = "The names end at the first blank of each line, not at "
                                    "column 10: so every sequence has the header's ";
    const std::string ape_names = "Read one sequence a line, the sequence \"Apodemus_s\" of line 2 "
                                  "would hold \"l\", which no DNA sequence holds\n\t\t"
                                  + first_blank + "2 characters";
    const std::string ape_alike = first_blank + "3 characters";
    const std::string long_names = first_blank + "2 characters";
    const std::string dna_tails = "Read one sequence a line, the sequence \"Homo_sapie\" of line 2 "
                                  "would hold 4 characters, not the header's 2\n\t\t"
                                  + first_blank + "2 characters";
    // 0/1 data over several lines, names to the first blank: read
    // interleaved, "1" would be a name and "cd_2" data.
    const char* const zero_one = "2 6\nab_1 0 1\n1 0\n0 1\ncd_2 1 1\n0 0\n1 0\n";
    // Blocks of 0/1 data; read sequential, the second name is glued into
    // the first sequence, or (of 0 and 1 alone) is data of it as well.
    auto zero_one_blocks = [](const char* second) {
        return std::string("2 30\nab_cd_efgh0101010101\n") + second
               + "0101010101\n0101010101\n0101010101\n1111111111\n1111111111\n";
    };
    const std::string zero_one_interleaved = zero_one_blocks("Pongo_abel");
    const std::string zero_one_names = zero_one_blocks("1100110011");
    const std::string zero_one_refused =
        "Line 3 of the Phylip file begins the sequence \"1100110011\" when the file is read "
        "interleaved (3 blocks of 2 lines) and goes on with the sequence \"ab_cd_efgh\" when it "
        "is read sequential (each sequence over the lines after its name); both layouts give the "
        "header's 2 sequences of 30 characters, with other data: nothing is read";
    const std::string relaxed_words = first_blank + "3 words";
    const char* const letter_states_refused =
        "Line 2 of the Phylip file begins the sequence \"abcdefgh A\" when the file is read one "
        "sequence a line, which gives the header's 2 sequences of 3 words; but \"B\" is no number "
        "nor a missing or gap symbol, as each state of several characters is: nothing is read";
    const std::vector<Case> cases = {
        {"interleaved, names holding '_'", interleaved.c_str(),
         "Homo_sapie 1 TGGAAAGCACTTAGGAAGCAAGTGGATACAGGTTAAACCAACGTACGTAC\n"
         "Pongo_abel 1 TTAGTTTACAGGTTAAACCATTAGTTTACAGGTTAAACCAACGTACGTAC\n",
         underscore_set_aside.c_str()},
        {"interleaved, names of letters only", letters_only.c_str(),
         "Homosapies 1 TGGAAAGCACTTAGGAAGCAAGTGGATACAGGTTAAACCAACGTACGTAC\n"
         "Pongoabeli 1 TTAGTTTACAGGTTAAACCATTAGTTTACAGGTTAAACCAACGTACGTAC\n",
         letters_set_aside.c_str()},
        // Read interleaved, "seq_two_02" would be glued into the first sequence.
        {"sequential, lines not indented",
         "2 30\nseq_one_01ACGTACGTAC\nACGTACGTACACGTACGTAC\nseq_two_02ACGTACGTAA\n"
         "ACGTACGTACACGTACGTAA\n",
         "seq_one_01 1 ACGTACGTACACGTACGTACACGTACGTAC\n"
         "seq_two_02 1 ACGTACGTAAACGTACGTACACGTACGTAA\n",
         "The sequences go on over several lines: the file's 4 lines hold 2 sequences of 30 "
         "characters"},
        // Read interleaved, ".CGTACGTAC" would be a name and "Pongoabeli" data.
        {"sequential, names of letters only, a line going on with '.'",
         "2 30\nHomosapienACGTACGTAC\n.CGTACGTACACGTACGTAC\nPongoabeliACGTACGTAA\n"
         "ACGTACGTACACGTACGTAA\n",
         "Homosapien 1 ACGTACGTAC.CGTACGTACACGTACGTAC\n"
         "Pongoabeli 1 ACGTACGTAAACGTACGTACACGTACGTAA\n",
         "The sequences go on over several lines: the file's 4 lines hold 2 sequences of 30 "
         "characters"},
        // The blank line is where an interleaved file's second block begins.
        {"sequential, a blank line between the sequences",
         "2 30\nMouse_4567ACGTACGTAC\nGGGGGCCCCCTTTTTAAAAA\n\nMouse_4568TTTTTGGGGG\n"
         "CCCCCAAAAAGGGGGTTTTT\n",
         "Mouse_4567 1 ACGTACGTACGGGGGCCCCCTTTTTAAAAA\n"
         "Mouse_4568 1 TTTTTGGGGGCCCCCAAAAAGGGGGTTTTT\n",
         "Read interleaved, the sequence \"Mouse_4567\" of line 2 would hold \"o\", which no DNA "
         "sequence holds\n\t\tThe sequences go on over several lines: the file's 4 lines hold 2 "
         "sequences of 30 characters"},
        // As ape's write.dna and Biopython's relaxed layout write names longer
        // than 10 characters: cut at column 10, each line holds two words.
        {"names longer than 10 characters, 2 sites",
         "3 2\nApodemus_sylvaticus  ac\nApodemus_flavicollis ag\nMus_musculus         gt\n",
         "Apodemus_sylvaticus 1 ac\nApodemus_flavicollis 1 ag\nMus_musculus 1 gt\n",
         ape_names.c_str()},
        {"names longer than 10 characters, alike in 10 columns, 3 sites",
         "2 3\nApodemus_sylvaticus_1  acg\nApodemus_sylvaticus_22 agg\n",
         "Apodemus_sylvaticus_1 1 acg\nApodemus_sylvaticus_22 1 agg\n", ape_alike.c_str()},
        // The tails "ns" and "us" hold DNA letters, but words of two.
        {"names longer than 10 characters, tails of DNA letters",
         "2 2\nHomo_sapiens ac\nPan_paniscus ag\n", "Homo_sapiens 1 ac\nPan_paniscus 1 ag\n",
         dna_tails.c_str()},
        // Letters that are no DNA: no reading counts, and names cut at
        // column 10 would leave their tails as data ("k" a locus of its own,
        // or the interleaved sequences' words).
        {"names longer than 10 characters, letters that are no DNA",
         " 2 2\nabcdefghijk  EI\nlmnopqrstuv  TI\n", "abcdefghijk 1 EI\nlmnopqrstuv 1 TI\n",
         long_names.c_str()},
        {"names longer than 10 characters, interleaved letters that are no DNA",
         "2 3\nabcdefghijk  EI\nlmnopqrstuv  TI\n\nE\nT\n",
         "abcdefghijk 1 EIE\nlmnopqrstuv 1 TIT\n",
         "The file is interleaved: its 2 blocks of 2 lines are joined into sequences of 3 "
         "characters"},
        // Strict names in 10 columns that hold a blank, the data glued to
        // them, one letter (or state) a word. Names ending at the first blank
        // would fit only as words ("sapieE" a state), sequences of more
        // characters than the header says: the names in 10 columns are kept.
        {"strict names holding a blank, letters that are no DNA",
         "2 4\nHomo sapieE I L P\nPan paniscE L L P\n", "Homo_sapie 1 EILP\nPan_panisc 1 ELLP\n",
         nullptr},
        {"strict names holding a blank, states of two digits",
         "2 3\nHomo sapie12 14 16\nPan panisc12 16 16\n",
         "Homo_sapie 1 12 14 16\nPan_panisc 1 12 16 16\n", nullptr, "WHITESPACE"},
        {"strict names holding a blank, tabs and CRLF",
         "2 4\r\nHomo sapieE\tI\tL\tP\r\nPan paniscE\tL\tL\tP\r\n",
         "Homo_sapie 1 EILP\nPan_panisc 1 ELLP\n", nullptr},
        {"strict names holding a blank, interleaved",
         "2 6\nHomo sapieE I L\nPan paniscE L L\n\nP Q R\nP Q Q\n",
         "Homo_sapie 1 EILPQR\nPan_panisc 1 ELLPQQ\n",
         "The file is interleaved: its 2 blocks of 2 lines are joined into sequences of 6 "
         "characters"},
        {"strict names holding a blank, interleaved states of two digits",
         "2 4\nHomo sapie12 14\nPan panisc12 16\n\n16 18\n16 16\n",
         "Homo_sapie 1 12 14 16 18\nPan_panisc 1 12 16 16 16\n",
         "The file is interleaved: its 2 blocks of 2 lines are joined into sequences of 4 words",
         "WHITESPACE"},
        // Names padded to fewer than 10 columns, the first state running over
        // columns 10 and 11. Both name rules give 3 words of numbers: names in
        // 10 columns would cut the first state, and are passed over.
        {"relaxed names padded to 9 columns, states of three digits",
         "2 3\nseq1     152 154 160\nseq2     150 154 162\n",
         "seq1 1 152 154 160\nseq2 1 150 154 162\n", relaxed_words.c_str(), "WHITESPACE"},
        {"relaxed names padded to 9 columns, CRLF",
         "2 3\r\nseq1     152 154 160\r\nseq2     150 154 162\r\n",
         "seq1 1 152 154 160\nseq2 1 150 154 162\n", relaxed_words.c_str(), "WHITESPACE"},
        {"relaxed names of 8 characters and a blank, states of two digits",
         "2 3\nabcdefgh 12 14 16\nijklmnop 12 16 16\n",
         "abcdefgh 1 12 14 16\nijklmnop 1 12 16 16\n", relaxed_words.c_str(), "WHITESPACE"},
        {"relaxed names of 8 characters and a tab, states of two digits",
         "2 3\nabcdefgh\t12 14 16\nijklmnop\t12 16 16\n",
         "abcdefgh 1 12 14 16\nijklmnop 1 12 16 16\n", relaxed_words.c_str(), "WHITESPACE"},
        {"relaxed names padded to the longest, states of three digits",
         "3 3\nseq_long 152 154 160\ns2       150 154 162\nseq3     150 156 160\n",
         "seq_long 1 152 154 160\ns2 1 150 154 162\nseq3 1 150 156 160\n", relaxed_words.c_str(),
         "WHITESPACE"},
        {"relaxed names padded to 9 columns, interleaved states of three digits",
         "2 5\nseq1     152 154 160\nseq2     150 154 162\n\n170 172\n170 174\n",
         "seq1 1 152 154 160 170 172\nseq2 1 150 154 162 170 174\n",
         "The file is interleaved: its 2 blocks of 2 lines are joined into sequences of 5 words",
         "WHITESPACE"},
        // Words of letters are no states of several characters, whichever
        // name rule the writer meant.
        {"names of 8 characters and a blank, states of two letters",
         "2 3\nabcdefgh AB CD EF\nijklmnop AB CC EF\n", nullptr, letter_states_refused},
        // Indented lines going on with states of several characters: read
        // sequential by words, not as interleaved blocks whose first holds
        // an indented line.
        {"sequential states of two digits, indented lines going on",
         "3 3\nx         11 12\n   13\ny         21 22\n   23\nz         31 32\n   33\n",
         "x          1 11 12 13\ny          1 21 22 23\nz          1 31 32 33\n",
         "The sequences go on over several lines: the file's 6 lines hold 3 sequences of 3 words",
         "WHITESPACE"},
        // Read sequential by characters, "13 14" would begin a third
        // sequence: the header's 2 sequences come by words, interleaved.
        {"interleaved states of two digits, a later block line indented",
         "2 4\nA         10 12\nB         11 12\n\n13 14\n   13 15\n",
         "A          1 10 12 13 14\nB          1 11 12 13 15\n",
         "The file is interleaved: its 2 blocks of 2 lines are joined into sequences of 4 words",
         "WHITESPACE"},
        // Names indented within their 10 columns: only the interleaved
        // reading fits (an indented line of the first block is no name to
        // the other readings), and the file is read so.
        {"names indented in 10 columns, interleaved",
         "2 8\n  seq1    ACGT\n  seq2    ACGA\n\nTTTT\nTTTA\n",
         "  seq1     1 ACGTTTTT\n  seq2     1 ACGATTTA\n",
         "The file is interleaved: its 2 blocks of 2 lines are joined into sequences of 8 "
         "characters"},
        {"names indented in 10 columns, interleaved letters that are no DNA",
         "2 8\n  seq1    EILP\n  seq2    ELLP\n\nQQQQ\nQQQP\n",
         "  seq1     1 EILPQQQQ\n  seq2     1 ELLPQQQP\n",
         "The file is interleaved: its 2 blocks of 2 lines are joined into sequences of 8 "
         "characters"},
        // "Gadusthunn" holds only DNA letters: either reading could be meant.
        {"names of DNA letters only", dna_letters_only.c_str(), nullptr,
         dna_letters_refused.c_str()},
        {"characters that are no DNA either way", not_dna.c_str(), nullptr,
         not_dna_refused.c_str()},
        {"0/1 data, sequential, names to the first blank", zero_one,
         "ab_1 1 011001\ncd_2 1 110010\n",
         "The sequences go on over several lines: the file's 6 lines hold 2 sequences of 6 "
         "characters"},
        // The same shape of other symbols: no reading counts, and read
        // interleaved, "cd_2" would be a state, 9 characters where the data
        // are one character a state.
        {"other symbols, sequential", "2 6\nab_1 E P\nP E\nE P\ncd_2 P P\nE E\nP E\n",
         "ab_1 1 EPPEEP\ncd_2 1 PPEEPE\n",
         "The sequences go on over several lines: the file's 6 lines hold 2 sequences of 6 "
         "characters"},
        {"0/1 data, interleaved, names holding '_'", zero_one_interleaved.c_str(),
         "ab_cd_efgh 1 010101010101010101011111111111\n"
         "Pongo_abel 1 010101010101010101011111111111\n",
         "Read sequential, the sequence \"ab_cd_efgh\" of line 2 would hold \"P\", which no "
         "sequence of 0/1 data holds\n\t\tThe file is interleaved: its 3 blocks of 2 lines are "
         "joined into sequences of 30 characters"},
        {"0/1 data, a name of 0 and 1 alone", zero_one_names.c_str(), nullptr,
         zero_one_refused.c_str()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        take_log();
        std::string text = import_text(FORMAT_PHYLIP, "in.phy", c.source);
        std::string log = take_log();
        if (c.logged != nullptr)
            EXPECT_THAT(log, HasSubstr(std::string(" ...\n\t\t") + c.logged + "\n"));
        else
            EXPECT_THAT(log, HasSubstr(" ...\tdone.\n"));
        EXPECT_THAT(log, Not(HasSubstr("WARNING")));
        if (c.records == nullptr) {
            EXPECT_EQ(status, 0);
            EXPECT_THAT(text, Not(HasSubstr("[Profile]")));
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_THAT(text, HasSubstr(std::string("\t LocusSeparator=") + c.separator + "\n"));
        EXPECT_THAT(text, HasSubstr(std::string("SampleData={\n") + c.records + "}\n"));
    }
}

// A Phylip file and what becomes of it: its records, or nullptr where it is
// refused, and the log's lines after the reading's first line.
struct PhylipCase {
    const char* name;
    const char* source;
    const char* records;
    const char* logged;
};

class PhylipCasesTest : public TranslatorTest {
protected:
    // Reads each file, checking its records or its refusal, and its log.
    void expect_each(std::vector<PhylipCase> const& cases)
    {
        for (PhylipCase const& c : cases) {
            SCOPED_TRACE(c.name);
            take_log();
            std::string text = import_text(FORMAT_PHYLIP, "in.phy", c.source);
            EXPECT_THAT(take_log(), HasSubstr(std::string(" ...\n\t\t") + c.logged + "\n"));
            if (c.records == nullptr) {
                EXPECT_EQ(status, 0);
                EXPECT_THAT(text, Not(HasSubstr("[Profile]")));
                continue;
            }
            EXPECT_EQ(status, 1);
            EXPECT_THAT(text, HasSubstr(std::string("SampleData={\n") + c.records + "}\n"));
        }
    }
};

// Shapes that an earlier rule read wrong, weighing the readings in one unit
// before the other: each read to its data, or refused where two readings
// fit and give other data.
TEST_F(PhylipCasesTest, PhylipReadingsOfBothUnitsAreWeighedTogether)
{
    const char* const numbers_refused =
        "Line 2 of the Phylip file begins the sequence \"1 152 154\" when the file is read one "
        "sequence a line and begins the sequence \"1\" when it is read one sequence a line with "
        "names ending at the first blank; the first layout gives the header's 2 sequences of 3 "
        "characters, the second of 3 words, with other data: nothing is read";
    const std::vector<PhylipCase> cases = {
        // A name indented in its 10 columns is no state of several
        // characters, and no sequence runs across a blank line.
        {"names indented in 10 columns, states of two digits, blocks after blank lines",
         "2 5\n  seq1    11 12\n  seq2    21 22\n\n13\n23\n\n14\n24\n\n15\n25\n",
         "  seq1     1 11 12 13 14 15\n  seq2     1 21 22 23 24 25\n",
         "The file is interleaved: its 4 blocks of 2 lines are joined into sequences of 5 words"},
        // Read as the header's one sequence, names and DNA would be states.
        {"a header that counts one sequence too few", "1 5\nseq1 TGG\n CA\nseq2 ACC\n AG\n",
         "seq1 1 TGGCA\nseq2 1 ACCAG\n",
         "The sequences go on over several lines: the file's 4 lines hold 2 sequences of 5 "
         "characters\n\n\t\tWARNING: the header of the Phylip file counts 1 sequence, the file "
         "holds 2: all are read"},
        // Names in 10 columns would cut the state "12" into "abcdefgh 1" and "2".
        {"names of 8 characters and a blank, a state of two digits",
         "2 1\nabcdefgh 12\nbcdefghi 15\n", "abcdefgh 1 12\nbcdefghi 1 15\n",
         "The names end at the first blank of each line, not at column 10: so every sequence has "
         "the header's 1 words"},
        // Names in 10 columns leave "160", three states of one digit.
        {"numbers as names, states of three digits", "2 3\n1 152 154 160\n2 150 154 162\n",
         nullptr, numbers_refused},
        {"numbers as names, interleaved blocks after blank lines",
         "3 3\n1 11\n2 21\n3 31\n\n12\n22\n32\n\n13\n23\n33\n",
         "1 1 11 12 13\n2 1 21 22 23\n3 1 31 32 33\n",
         "The file is interleaved: its 3 blocks of 3 lines are joined into sequences of 3 words"},
        // Names in 10 columns leave "997", three states of one digit.
        {"a name of two letters, a line going on indented", "1 3\nmh 228 234\n   997\n", nullptr,
         "Line 2 of the Phylip file begins the sequence \"mh 228 234\" when the file is read "
         "sequential (each sequence over the lines after its name) and begins the sequence \"mh\" "
         "when it is read sequential with names ending at the first blank (each sequence over the "
         "lines after its name); the first layout gives the header's 1 sequences of 3 characters, "
         "the second of 3 words, with other data: nothing is read"},
    };
    expect_each(cases);
}

// Sequential files as ape writes them, where an interleaved reading fits
// only by taking the head of a line that goes on with a sequence for a
// name, and a header one sequence over of letters: each read to its data.
// A file refused is named by the reading that comes further.
TEST_F(PhylipCasesTest, PhylipReadingsThatNoWriterMakesAreNoReadings)
{
    const std::vector<PhylipCase> cases = {
        // Read interleaved, " PSKLAFWGP" would be a name without states.
        {"protein, lines that go on indented by one blank",
         "2 19\ncc        PFPCIILTE\n PSKLAFWGP\n C\nbagchecdd FVKMMRIAY\n MYEATYVMD\n G\n",
         "cc         1 PFPCIILTEPSKLAFWGPC\nbagchecdd  1 FVKMMRIAYMYEATYVMDG\n",
         "The sequences go on over several lines: the file's 6 lines hold 2 sequences of 19 "
         "characters"},
        // Read interleaved, the line "0" would be a name without states.
        {"0/1 data under numbers as names, lines that go on at column 1",
         "3 3\n7 0 1\n0\n8 1 1\n0\n9 0 0\n1\n", "7 1 010\n8 1 110\n9 1 001\n",
         "The sequences go on over several lines: the file's 6 lines hold 3 sequences of 3 "
         "characters"},
        // Read interleaved, "1" would name both sequences.
        {"0/1 data under numbers as names, a name met twice read interleaved",
         "2 3\n1 0\n1 1\n2 1\n0 1\n", "1 1 011\n2 1 101\n",
         "The sequences go on over several lines: the file's 4 lines hold 2 sequences of 3 "
         "characters"},
        {"letters, a header that counts one sequence more", "3 2\nseq1 EL\nseq2 EP\n",
         "seq1 1 EL\nseq2 1 EP\n",
         "The names end at the first blank of each line, not at column 10: so every sequence has "
         "the header's 2 characters\n\n\t\tWARNING: the header of the Phylip file counts 3 "
         "sequences, the file holds 2: all are read"},
        // Names in 10 columns bring every sequence to the header's length,
        // but leave the lines of the first block without states: no
        // interleaved reading, of numbers or letters, fits.
        {"interleaved, names in 10 columns taking the first state, numbers",
         "2 2\nab 1\ncd 2\n\n3\n4\n\n5\n6\n", nullptr,
         "Line 2 of the Phylip file holds the name \"ab 1\" without a sequence, where every line "
         "of an interleaved file's first block holds a name and states: nothing is read"},
        {"interleaved, names in 10 columns taking the first state, letters",
         "3 2\nLu C\nF A\nhp G\n\nT\nT\nC\n\nA\nC\nG\n", nullptr,
         "Line 2 of the Phylip file holds the name \"Lu C\" without a sequence, where every line "
         "of an interleaved file's first block holds a name and states: nothing is read"},
        // Names in 10 columns would leave "seq1 ELPQ" without a sequence.
        {"letters, sequences of unequal lengths", "3 4\nseq1 ELPQ\nseq2 EPQ\n", nullptr,
         "Line 3 of the Phylip file has a sequence of 3 characters after the name \"seq2\", line 2 "
         "one of 4 after \"seq1\"; the sequences of a Phylip file are of one length: nothing is "
         "read"},
    };
    expect_each(cases);
}

// A file whose own names repeat (one sample's name typed twice) is refused
// naming the name, never read another way in which the names differ: names
// in 10 columns that would hold states after a blank, or an interleaved
// reading that gives the name twice as well.
TEST_F(PhylipCasesTest, PhylipNameMetTwiceIsRefusedNamingIt)
{
    const std::vector<PhylipCase> cases = {
        {"numbers, names in 10 columns would hold states after a blank",
         "2 3\nS1 152 154 160\nS1 150 154 162\n", nullptr,
         "Line 3 of the Phylip file repeats the name \"S1\" of line 2: nothing is read"},
        {"0/1 data under numbers, read interleaved too",
         "3 6\n68 1 0 .\n- 0 1\n68 0 1 0\n1 . 0\n43 0 0 1\n0 0 0\n", nullptr,
         "Line 4 of the Phylip file repeats the name \"68\" of line 2: nothing is read"},
    };
    expect_each(cases);
}

// A reading that gives a name twice is set aside only where that name is
// shown to be no name of the file: a longer name cut at column 10, or the
// head of a line that goes on with a sequence, which another reading takes
// as states. Else the file is refused: where another reading takes a line
// of that name otherwise, naming both readings, never read that other way
// (one letter a line; a name indented in 10 columns glued to its state; a
// reading whose lines go on now indented, now not).
TEST_F(PhylipCasesTest, PhylipReadingIsSetAsideForANameMetTwiceOnlyOnEvidence)
{
    const std::string interleaved = " when the file is read interleaved";
    const std::string first_blank = " with names ending at the first blank";
    const std::string sequential = " (each sequence over the lines after its name); both layouts "
                                   "give the header's 2 sequences of ";
    const std::string refused = ", with other data: nothing is read";
    auto letters = [&](const char* name) {
        return std::string("Line 3 of the Phylip file begins the sequence \"") + name + "\""
               + interleaved + first_blank
               + " (3 blocks of 2 lines) and goes on with the sequence \"" + name
               + "\" when it is read sequential" + first_blank + sequential + "3 characters"
               + refused;
    };
    const std::string s1 = "Line 2 of the Phylip file begins the sequence \"S1\"" + interleaved
                           + first_blank
                           + " (3 blocks of 2 lines) and begins the sequence \"S1 N\" when it is "
                             "read sequential" + sequential + "3 characters" + refused;
    const std::string a = letters("a"), x = letters("x");
    const std::string glued = "Line 3 of the Phylip file begins the sequence \"    a\""
                              + interleaved
                              + " (4 blocks of 2 lines) and goes on with the sequence \"         "
                                "a\" when it is read sequential" + sequential + "4 characters"
                              + refused;
    const std::string indented = "Line 2 of the Phylip file begins the sequence \"95399\""
                                 + interleaved + first_blank
                                 + " (3 blocks of 2 lines) and begins the sequence \"95399 1 1\" "
                                   "when it is read sequential" + sequential + "9 characters"
                                 + refused;
    const std::vector<PhylipCase> cases = {
        // Names in 10 columns give "sample_000" twice, cut inside a word.
        {"relaxed names sharing their first 10 characters", "2 2\nsample_0001 01\nsample_0002 11\n",
         "sample_0001 1 01\nsample_0002 1 11\n",
         "Read one sequence a line, the sequence \"sample_000\" of line 2 would hold 3 characters, "
         "not the header's 2\n\t\tThe names end at the first blank of each line, not at column "
         "10: so every sequence has the header's 2 characters"},
        // Read interleaved, the head "1" of a line that goes on is a name.
        {"ape's sequential 0/1 data under numbers",
         "3 12\n7  0 1 1 0 1 0\n1 0 0 1 1 1\n1  1 1 0 0 0 1\n0 1 1 1 0 0\n43 0 0 1 0 1 1\n"
         "1 0 1 0 0 1\n",
         "7 1 011010100111\n1 1 110001011100\n43 1 001011101001\n",
         "The sequences go on over several lines: the file's 6 lines hold 3 sequences of 12 "
         "characters"},
        {"one letter a line, a name repeated", "2 3\nS1 N\nS1 R\nC\nF\nR\nE\n", nullptr,
         s1.c_str()},
        {"one letter a line, a name repeated before a tab", "2 3\na\tN\na\tR\nC\nF\nR\nE\n",
         nullptr, a.c_str()},
        {"one letter a line, a name of one letter repeated", "2 3\nx N\nx R\nC\nF\nR\nE\n",
         nullptr, x.c_str()},
        // "aE" runs over columns 10 and 11, but the name in it is no longer name cut.
        {"a name indented in 10 columns, glued to its state, repeated",
         "2 4\n         aE\n    a     L\nF\n-\nE\nE\nP\nQ\n", nullptr, glued.c_str()},
        // Read sequential, the second line goes on at column 1, the later ones indented.
        {"ape's interleaved 0/1 data under a number repeated, blocks indented by one",
         "2 9\n95399 1 1 0\n95399 1 1 1\n 1 1 0\n 1 1 1\n 0 1 1\n 0 1 1\n", nullptr,
         indented.c_str()},
    };
    expect_each(cases);
}

TEST_F(TranslatorTest, PhylipReaderDropsCarriageReturnsAndReadsLongLinesWhole)
{
    std::string dos = THREE;
    for (std::size_t at = dos.find('\n'); at != std::string::npos; at = dos.find('\n', at + 2))
        dos.insert(at, "\r");
    EXPECT_EQ(read_alone(&imp_exp::read_phylip, "in.phy", dos),
              read_alone(&imp_exp::read_phylip, "in.phy", THREE));

    std::string bases(20000, 'A');
    bases[19999] = 'C';
    std::string text = read_alone(&imp_exp::read_phylip, "in.phy",
                                  "2 20000\nlong1     " + bases + "\nlong2     " + bases + "\n");
    EXPECT_THAT(text, HasSubstr("NONE\n"));
    EXPECT_THAT(text, HasSubstr("long1      1 " + bases + "\nlong2      1 " + bases + "\n}\n"));
}

TEST_F(TranslatorTest, PhylipRowsWhoseSequenceIsNotTheHeadersLengthAreNamedInTheLog)
{
    struct Case {
        const char* name;
        std::string source;
        std::string logged;  // between the reading line and its "done."
    };
    std::string many = "25 4\n";
    for (int k = 0; k < 25; ++k)
        many += "s" + std::to_string(k) + "        ACG\n";
    const std::string hint =
        "\n\t\tA sequence's name takes columns 1 to 10 of its line, the sequence the rest\n";
    const std::vector<Case> cases = {
        {"names in 8 columns", "2 12\nNo305   ACGTACGTACGT\nNo304   ACGTACGTACGA\n",
         "\n\t\tThe names end at the first blank of each line, not at column 10: so every "
         "sequence has the header's 12 characters\n"},
        // Names in 10 columns leave sequences of one length, not the header's.
        {"names in 10 columns, every sequence short",
         "2 12\nNo305     ACGTACGTA\nNo304     ACGTACGTT\n",
         "\n\t\tWARNING: line 2 of the Phylip file, sequence \"No305\": 9 characters, the "
         "header says 12"
         "\n\t\tWARNING: line 3 of the Phylip file, sequence \"No304\": 9 characters, the "
         "header says 12" + hint},
        {"blank-separated groups of the header's length",
         "2 10\nseq1      ACGTA CGTAC\nseq2      ACGTA CGTAA\n", ""},
        {"every row long, after an empty line", "\n2 4\nalpha     ACGTAC\nbeta      ACGTAA\n",
         "\n\t\tWARNING: line 3 of the Phylip file, sequence \"alpha\": 6 characters, the header "
         "says 4"
         "\n\t\tWARNING: line 4 of the Phylip file, sequence \"beta\": 6 characters, the header "
         "says 4" + hint},
        {"more rows than are named", many, "\n\t\t5 more such lines" + hint},
        {"header counts other rows than the file holds",
         "3 4\nalpha     ACGT\n\nbeta      ACGA\n",
         "\n\t\tWARNING: the header of the Phylip file counts 3 sequences, the file holds 2: all "
         "are read\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        take_log();
        std::string text = import_text(FORMAT_PHYLIP, "in.phy", c.source);
        EXPECT_EQ(status, 1);
        std::string log = take_log();
        std::string reading = "\tReading  " + (dir / "in.phy").string() + " ...";
        ASSERT_THAT(log, HasSubstr(reading));
        std::string logged = log.substr(log.find(reading) + reading.size());
        if (c.logged.find("more such") != std::string::npos) {
            EXPECT_EQ(count_of(logged, "WARNING"), 20);
            EXPECT_THAT(logged,
                        HasSubstr("sequence \"s19\": 3 characters, the header says 4\n\t\t5 more"));
            EXPECT_THAT(logged, HasSubstr(c.logged + "\tdone.\n"));
        } else {
            EXPECT_EQ(logged, c.logged + "\tdone.\n");
        }
    }
}

} // namespace
