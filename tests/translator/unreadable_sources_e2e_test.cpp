// End-to-end tests of sources the translate mode cannot read: the built
// drovexec refuses each with its cause (and line) on the console and in the
// log, exit status 1, no "done." and no output file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/temp_log.h"
#include "translator/translator_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A file of tests/data/translator, its lines from `first` to `last` (from 1)
// left out; `cut` characters off its end.
std::string fixture_without(const char* name, int first, int last, std::size_t cut = 0)
{
    std::string text = read_text(fs::path(DROV_TEST_DATA) / "translator" / name);
    std::string kept;
    std::size_t at = 0;
    // Each pass copies one line and its newline, counting lines from 1, so a range of 0 to 0 drops
    // no line and only `cut` changes the text.
    for (int number = 1; at < text.size(); ++number) {
        // `end` is one past the line's newline; for a last line with no newline, find gives npos
        // and the min clamps it, e.g. "ab\ncd" (size 5) gives end 3, then min(npos, 4) + 1 = 5.
        std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        if (number < first || number > last)
            kept += text.substr(at, end - at);
        at = end;
    }
    // The cut counts the final newline too: 8 characters off "S04        AB BB AB CC\n" leave "S04
    // AB B".
    return kept.substr(0, kept.size() - cut);
}

// One refused run: the run list, the files it reads and the cause it must report.
struct BadSource {
    const char* name;
    // The run list's lines after "translate": source and target format,
    // input and output file, the source's extra lines.
    std::vector<std::string> lines;
    // The files of the working folder: name and content.
    std::vector<std::pair<std::string, std::string>> files;
    // The same text is matched on the console and as a whole line of the log.
    std::string cause;  // the log's last line, which the console shows
};

class UnreadableSourceE2E : public DrovexecTest {
protected:
    // Runs the case and checks every sign of a refusal together: exit status, console message, log
    // line, no "done.", no output file and no temporaries.
    void expect_refused(BadSource const& c)
    {
        SCOPED_TRACE(c.name);
        // The console text is printed when the status differs, to show what the run said instead.
        EXPECT_EQ(translate_in_fresh_folder(c.files, c.lines), 1) << err;
        EXPECT_EQ(err, "drovexec: translation failed: " + c.cause + " (see Drovalen_log.txt)\n");
        std::string log = read_text(work / "Drovalen_log.txt");
        // The cause sits after " ...\n\t\t" and ends its line, so a cause that is only the start
        // of a longer message fails here.
        EXPECT_THAT(log, HasSubstr(" ...\n\t\t" + c.cause + "\n"));
        EXPECT_THAT(log, Not(HasSubstr("done.")));
        // lines[3] is the output file (after the two formats and the input file), so every case's
        // run list needs at least four lines.
        EXPECT_FALSE(fs::exists(work / c.lines[3]));
        // translator_temporaries looks through subfolders too, so a temporary left anywhere under
        // the working folder fails the case.
        EXPECT_EQ(translator_temporaries(work), "");
    }
};

// The fifth run-list line is the diploid flag, "1" by default; the shared ": nothing is read"
// ending is added here, so each case gives only its specific cause.
BadSource genepop(const char* name, std::string const& text, std::string const& cause,
                  const char* diploid = "1")
{
    return {name, {"Genepop", "Drovalen", "in.gen", "out.drp", diploid}, {{"in.gen", text}},
            cause + ": nothing is read"};
}

TEST_F(UnreadableSourceE2E, GenePopFileIsRefusedWithItsLine)
{
    const std::vector<BadSource> cases = {
        genepop("empty file", "", "The GenePop file is empty"),
        genepop("title only", "Wolves\n", "The GenePop file has no POP line, so no sample"),
        genepop("loci without a POP line", "Wolves\nL1, L2\n",
                "The GenePop file has no POP line, so no sample"),
        genepop("POP without individuals", "Wolves\nL1\nL2\nPop\n",
                "Line 4 of the GenePop file: the sample this POP line opens holds no individual"),
        genepop("individual without a comma", "Wolves\nL1\nL2\nPop\nind1  0101 0202\n",
                "Line 5 of the GenePop file: \"ind1  0101 0202\" has no comma after an "
                "individual's name"),
        genepop("code that is not a number", "Wolves\nL1\nL2\nPop\nind1, 01x1 0202\n",
                "Line 5 of the GenePop file: the allele code 01x1 is not a number"),
        genepop("haploid codes with the diploid flag 1", "Voles\nL1\nPop\nv1, 01\n",
                "Line 4 of the GenePop file: the allele code 01 has 2 digits; a diploid file "
                "(diploid flag 1) takes codes of 4 or 6 digits"),
        genepop("an individual short of a locus", "Wolves\nL1\nL2\nPop\nA1, 01 02\nA2, 01\n",
                "Line 6 of the GenePop file: individual A2 has 1 allele code, the file names 2 "
                "loci", "0"),
    };
    // Each case is checked in turn under its own trace name, so a failure names the case it came
    // from.
    for (BadSource const& c : cases)
        expect_refused(c);

    // A control character that the cause quotes is escaped on the console,
    // where a carriage return would send the message back over itself.
    const std::pair<std::string, const char*> controls[] = {
        {std::string("04\r06"), "04\\r06"}, {std::string("04\0" "06", 5), "04\\x0006"}};
    // The NUL case is built with an explicit length of 5, since a plain C string would end at the
    // embedded zero and the code would become "04".
    for (auto const& control : controls) {
        SCOPED_TRACE(control.second);
        std::string text = "W\nL1\nPop\nind1, " + control.first + "\n";
        EXPECT_EQ(translate_in_fresh_folder({{"in.gen", text}},
                                            {"Genepop", "Drovalen", "in.gen", "out.drp", "1"}),
                  1);
        // The console line is compared exactly, so the escaped form must replace the raw character
        // inside the quoted code.
        EXPECT_EQ(err, std::string("drovexec: translation failed: Line 4 of the GenePop file: the "
                                   "allele code ") + control.second
                           + " is not a number: nothing is read (see Drovalen_log.txt)\n");
    }
}

// A Biosys file of individual genotypes, one locus, with these populations.
std::string biosys(const char* header, std::string const& data)
{
    return std::string("Lizards\n") + header + "\n(1(1X,A7))\n Ldh\n\nSTEP DATA:\nDATYP=1,ALPHA\n"
           "(A7,3X,1(1X,A1,A1))\n" + data;
}

BadSource biosys_case(const char* name, std::string const& text, std::string const& cause)
{
    // A Biosys run list has no extra lines, and the cause is used as given, with no suffix.
    return {name, {"Biosys", "Drovalen", "in.bio", "out.drp"}, {{"in.bio", text}}, cause};
}

TEST_F(UnreadableSourceE2E, BiosysFileIsRefusedWithItsLine)
{
    const std::vector<BadSource> cases = {
        biosys_case("no population", biosys("NOTU=0, NLOC=1", "North\nN01        AB\nNEXT\nEND;\n"),
                    "The header line of the Biosys file gives no population: NOTU, the number of "
                    "populations, is 0 or missing"),
        biosys_case("a population without individuals",
                    biosys("NOTU=2, NLOC=1", "North\nN01        AB\nNEXT\nSouth\nNEXT\nEND;\n"),
                    "Line 12 of the Biosys file: population \"South\" holds no individual"),
        biosys_case("a record of more loci than the format statement",
                    biosys("NOTU=1, NLOC=1", "North\nN01        AB BB\nNEXT\nEND;\n"),
                    "Line 10 of the Biosys file: individual N01 has characters after column 13, "
                    "past the fields of the format statement"),
    };
    for (BadSource const& c : cases)
        expect_refused(c);
}

TEST_F(UnreadableSourceE2E, BiosysFilesOfDamagedFixturesAreRefusedWithTheirLine)
{
    std::string freqs = read_text(fs::path(DROV_TEST_DATA) / "translator" / "freqs.bio");
    std::string freq_900 = freqs;
    // The replaced group is 19 characters long and turns 0.6 and 0.4 into 0.9 and 0.9, a total of
    // 1.8; string::replace throws if the group is not found in the fixture.
    freq_900.replace(freqs.find("0303 0600 0304 0400"), 19, "0303 0900 0304 0900");
    // Both damaged lizards.bio cases expect this one cause, whether or not the last record is also
    // cut.
    const std::string south = "The Biosys file ends within population \"South dunes\" of line 16, "
                              "before a NEXT or END; line closes it: its last record may be cut";
    const std::vector<BadSource> cases = {
        biosys_case("records without NEXT and END;", fixture_without("lizards.bio", 21, 22),
                    south),
        // "S04        AB BB AB CC" cut after "AB B".
        biosys_case("a record cut", fixture_without("lizards.bio", 21, 22, 8), south),
        // The first population's name missing: its size line becomes the name.
        {"no name", {"Biosys", "Drovalen", "in.bio", "out.drp"},
         {{"in.bio", fixture_without("freqs.bio", 9, 9)}},
         "Line 10 of the Biosys file: the sample size \"0250 0102 0500 0202 0250\" is not one "
         "number"},
        {"frequencies of 0.9 and 0.9", {"Biosys", "Drovalen", "in.bio", "out.drp"},
         {{"in.bio", freq_900}},
         "Line 12 of the Biosys file: the genotype frequencies of the locus add up to 1.8, more "
         "than 1, in a sample of 20"},
    };
    for (BadSource const& c : cases)
        expect_refused(c);
}

// The default distance file has a label line, then lower-triangle rows of one and two values for
// the two haplotypes h1 and h2.
BadSource winkesta(const char* name, std::string const& list, std::string const& population,
                   std::string const& cause, std::string const& distances = "h1 h2\n0\n1 0\n")
{
    // The run list ends with the distance file and the prefix "set_"; the population file is
    // written as set_north.pop, the name the causes quote for the list's "north".
    return {name,
            {"WinKesta", "Drovalen", "set.lst", "out.drp", "set.dis", "set_"},
            {{"set.lst", list}, {"set_north.pop", population}, {"set.dis", distances}},
            cause};
}

TEST_F(UnreadableSourceE2E, WinKestaSetIsRefusedWithItsLine)
{
    // The three distance-file cases change only the distance file, giving a population of one
    // haplotype "A" with frequency 2.
    const std::vector<BadSource> cases = {
        winkesta("no population", "1 Colonies\n", "2\nh1 2\n",
                 "The WinKesta list file names no population: its second line, the first "
                 "group's, is empty or missing"),
        winkesta("a population without haplotypes", "1 Colonies\nnorth\n", "2\n",
                 "The population file set_north.pop holds no haplotype"),
        winkesta("a haplotype line without frequency", "1 Colonies\nnorth\n", "2\nh1 h2 2\n",
                 "Line 2 of the population file set_north.pop, \"h1 h2 2\", is not a haplotype's "
                 "id and frequency"),
        winkesta("a distance file without its label line", "1 Colonies\nnorth\n", "2\nA 2\n",
                 "Line 2 of the distance file set.dis, \"   1.00000   0.00000\", holds 2 "
                 "distances where row 1 of the lower triangle holds 1 (its first line, "
                 "\"   0.00000\", is taken as the haplotype labels: is the line of labels "
                 "missing?)",
                 fixture_without("kesta.dis", 1, 1)),
        winkesta("a distance row cut", "1 Colonies\nnorth\n", "2\nA 2\n",
                 "Line 4 of the distance file set.dis, \"   2.00000   3.00000\", holds 2 "
                 "distances where row 3 of the lower triangle holds 3",
                 fixture_without("kesta.dis", 0, 0, 10)),
        winkesta("a distance row ending with a comma", "1 Colonies\nnorth\n", "2\nA 2\n",
                 "Line 3 of the distance file set.dis: \"0.00000,\" is not a distance",
                 "A B C\n0.00000\n1.00000 0.00000,\n2.00000 3.00000 0.00000\n"),
    };
    // As in the other tests, each case runs on its own files and must leave no output and no
    // temporaries.
    for (BadSource const& c : cases)
        expect_refused(c);
}

} // namespace
