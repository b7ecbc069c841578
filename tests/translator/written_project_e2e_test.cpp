// End-to-end tests of what a translation hands on: a source project is read
// as a run reads it, and the project that another format's reader wrote is
// read back before any output is written. The built drovexec refuses what a
// run would refuse or read as other data (exit status 1, the cause as the
// log's last line and on the console, no output file), and names that the
// project reader would cut are written so that it takes them back whole.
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
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const fs::path DATA = fs::path(DROV_TEST_DATA);

struct Translation {
    const char* name;
    // The run list's lines after "translate": source and target format,
    // input and output file, the source's extra lines.
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> files;  // name and content
    std::string cause;  // of a refusal: the log's last line; empty for a translation that succeeds
};

class WrittenProjectE2E : public DrovexecTest {
protected:
    // Runs the translation in a fresh working folder: its exit status.
    int translate(Translation const& c)
    {
        return translate_in_fresh_folder(c.files, c.lines);
    }

    void expect_refused(Translation const& c)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translate(c), 1) << err;
        EXPECT_EQ(err, "drovexec: translation failed: " + c.cause + " (see Drovalen_log.txt)\n");
        std::string log = read_text(work / "Drovalen_log.txt");
        EXPECT_THAT(log, EndsWith("\t\t" + c.cause + "\n"));
        EXPECT_THAT(log, Not(HasSubstr("Writing")));
        EXPECT_FALSE(fs::exists(work / c.lines[3]));
        EXPECT_EQ(translator_temporaries(work), "");
    }
};

// The fixture's text with `line` (from 1) changed by `change`.
template <class Change>
std::string changed_line(fs::path const& fixture, int line, Change change)
{
    std::string text = read_text(fixture), result;
    std::size_t at = 0;
    for (int k = 1; at < text.size(); ++k) {
        std::size_t end = text.find('\n', at);
        std::string current = text.substr(at, end - at);
        result += (k == line ? change(current) : current) + "\n";
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

Translation fox_project(const char* name, int line, std::string (*change)(std::string),
                        std::string const& cause)
{
    return {name, {"Drovalen", "Genepop", "foxes.drp", "out.gen"},
            {{"foxes.drp", changed_line(DATA / "translator" / "micro3.drp", line, change)}},
            "Translator is unable to open the Drovalen File: " + cause};
}

TEST_F(WrittenProjectE2E, SourceProjectThatARunRefusesIsRefusedWithItsReason)
{
    // micro3.drp: three samples of five microsatellite loci; line 14 gives
    // the first sample's size, line 6 the GenotypicData key, line 16 the
    // first individual's count and first gene copy, line 17 its second.
    const std::vector<Translation> cases = {
        fox_project("a sixth locus in one gene copy", 17,
                    [](std::string l) { return l + " 999"; },
                    "phenotypes have different number of loci; unable to read sample data"),
        fox_project("a negative sample size", 14,
                    [](std::string) { return std::string("\t\tSampleSize=-8"); },
                    "invalid value assigned to \"SampleSize\""),
        fox_project("no GenotypicData line", 6, [](std::string) { return std::string(); },
                    "phenotypes have different number of loci; unable to read sample data"),
        fox_project("a count that is not a number", 16,
                    [](std::string l) { return l.replace(l.find("\t1\t"), 3, "\t3x\t"); },
                    "unable to read genotype frequency; unable to read sample data"),
    };
    for (Translation const& c : cases)
        expect_refused(c);
    // The reader gives up on a sample without its name with a WARNING only.
    expect_refused({"a sample without its SampleName line",
                    {"Drovalen", "Genepop", "foxes.drp", "out.gen"},
                    {{"foxes.drp", changed_line(DATA / "translator" / "micro3.drp", 35,
                                                [](std::string) { return std::string(); })}},
                    "Translator is unable to open the Drovalen File (last WARNING: \"SampleName\" "
                    "keyword not found)"});
}

TEST_F(WrittenProjectE2E, ProjectOfMoreGeneCopiesThanARunCountsIsNotWritten)
{
    // One sample of 2147483647 + 1 gene copies: a writer of one sequence
    // per copy would write without end.
    const std::string big = "[Profile]\n  Title=\"Big\"\n  NbSamples=1\n  DataType=DNA\n"
                            "  GenotypicData=0\n  LocusSeparator=NONE\n  MissingData='?'\n"
                            "[Data]\n[[Samples]]\n  SampleName=\"s\"\n  SampleSize=2147483647\n"
                            "  SampleData={\nh1 2147483647 ACGT\nh2 1 ACGA\n}\n";
    for (const char* target : {"Phylip", "Mega"})
        expect_refused({target, {"Drovalen", target, "big.drp", "out.txt"}, {{"big.drp", big}},
                        "Translator is unable to prepare the data of the Drovalen File: too many "
                        "alleles, or too large sample "});
    EXPECT_THAT(read_text(work / "Drovalen_log.txt"),
                HasSubstr("\tThe samples hold 2147483648 gene copies, more than 2147483647\n"));
}

TEST_F(WrittenProjectE2E, WrittenProjectThatARunRefusesOrReadsOtherwiseIsRefused)
{
    auto kesta = [](const char* name, std::string const& list,
                    std::string const& cause) -> Translation {
        return {name,
                {"WinKesta", "Drovalen", "k.lst", "out.drp", "k.dis", "k_"},
                {{"k.lst", list}, {"k.dis", "A B\n0\n1 0\n"}, {"k_north.pop", "12 North\nA 7\nB 5\n"}},
                "The project written from k.lst is refused by the project reader: " + cause};
    };
    const std::vector<Translation> cases = {
        // '#' begins a comment: the project reader would see two loci of four.
        {"a '#' in every sequence",
         {"Phylip", "Drovalen", "in.phy", "out.drp"},
         {{"in.phy", "2 4\nA         AC#T\nB         AG#T\n"}},
         "The project written from in.phy would be read as other data: the project reader reads "
         "1 sample of 2 records, 2 gene copies and 2 loci, the source gave 1 sample of 2 records, "
         "2 gene copies and 4 loci"},
        kesta("a population listed twice", "1 Set\nnorth north\n",
              "sample included twice in a group"),
    };
    for (Translation const& c : cases)
        expect_refused(c);
}

// The data block of a translated project, from its first record.
std::string records_of(std::string const& project)
{
    std::size_t start = project.find("SampleData={\n");
    return start == std::string::npos ? project : project.substr(start + 13);
}

TEST_F(WrittenProjectE2E, NamesThatWouldBeCutAreWrittenSoThatTheyReadBackWhole)
{
    struct Case {
        Translation translation;
        const char* records;  // the data block as written
    };
    std::string nul_name("2 4\nA\0Z       ACGT\nB         ACGA\n", 34);
    const std::vector<Case> cases = {
        {{"a leading '#'", {"Phylip", "Drovalen", "in.phy", "out.drp"},
          {{"in.phy", "2 4\n#A        ACGT\nB         ACGA\n"}}, ""},
         "_A         1 ACGT\nB          1 ACGA\n}\n"},
        {{"'}' as a name", {"Phylip", "Drovalen", "in.phy", "out.drp"},
          {{"in.phy", "2 4\n}         ACGT\nB         ACGA\n"}}, ""},
         "_          1 ACGT\nB          1 ACGA\n}\n"},
        {{"a carriage return", {"Phylip", "Drovalen", "in.phy", "out.drp"},
          {{"in.phy", "2 4\nA\rZ       ACGT\nB         ACGA\n"}}, ""},
         "A_Z        1 ACGT\nB          1 ACGA\n}\n"},
        {{"a NUL", {"Phylip", "Drovalen", "in.phy", "out.drp"}, {{"in.phy", nul_name}}, ""},
         "A_Z        1 ACGT\nB          1 ACGA\n}\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.translation.name);
        ASSERT_EQ(translate(c.translation), 0) << err;
        std::string records = records_of(read_text(work / "out.drp"));
        EXPECT_EQ(records.substr(0, records.find("}\n") + 2), c.records);
    }

    // A Biosys name field with a blank inside, and a population named with
    // a '#' (line 9), which would cut the quoted name.
    std::string lizards = changed_line(DATA / "translator" / "lizards.bio", 10, [](std::string l) {
        return l.replace(0, 3, "N 1");
    });
    write("lizards.bio", lizards);
    lizards = changed_line(work / "lizards.bio", 9, [](std::string) {
        return std::string("North # dunes");
    });
    ASSERT_EQ(translate({"Biosys", {"Biosys", "Drovalen", "in.bio", "out.drp"},
                         {{"in.bio", lizards}}, ""}),
              0)
        << err;
    std::string project = read_text(work / "out.drp");
    EXPECT_THAT(project, HasSubstr("\nN_1     1 A B A A \n"));
    EXPECT_THAT(project, HasSubstr("\t\t SampleName=\"North _ dunes\"\n"));

    // A Mega sample name and a WinKesta population with a '#'.
    ASSERT_EQ(translate({"Mega", {"Mega", "Drovalen", "in.meg", "out.drp"},
                         {{"in.meg", "#mega\nTITLE: t\n#A ACGT\n#B ACGA\n\n\"North#1\"\n"}}, ""}),
              0)
        << err;
    EXPECT_THAT(read_text(work / "out.drp"), HasSubstr("\t\t SampleName=\"North_1\"\n"));
    ASSERT_EQ(translate({"WinKesta", {"WinKesta", "Drovalen", "k.lst", "out.drp", "k.dis", "k_"},
                         {{"k.lst", "1 Set\nn#1\n"}, {"k.dis", "A B\n0\n1 0\n"},
                          {"k_n#1.pop", "12 North\nA 7\nB 5\n"}},
                         ""}),
              0)
        << err;
    project = read_text(work / "out.drp");
    EXPECT_THAT(project, HasSubstr("\t\t SampleName=\"k_n_1\"\n"));
    EXPECT_THAT(project, HasSubstr("Group={\n\"k_n_1\"\n}"));
}

TEST_F(WrittenProjectE2E, WriterTakesTheProjectThatWasReadBack)
{
    // A tab between two states: the project as read holds 3 loci, and so
    // does the GenePop file.
    ASSERT_EQ(translate({"tab", {"Phylip", "Genepop", "in.phy", "out.gen"},
                         {{"in.phy", "2 3\nseq1      10\t12 13\nseq2      10 12 14\n"}}, ""}),
              0)
        << err;
    std::string genepop = read_text(work / "out.gen");
    EXPECT_THAT(genepop, HasSubstr("\nLocus_3\n"));
    EXPECT_THAT(genepop, Not(HasSubstr("Locus_4")));
}

TEST_F(WrittenProjectE2E, LogKeepsTheWarningsAboutTheDataOnly)
{
    // The sample sizes that a GenePop source's project leaves to the data.
    ASSERT_EQ(translate({"GenePop", {"Genepop", "Drovalen", "in.gen", "out.drp", "1"},
                         {{"in.gen", read_text(DATA / "translator" / "wolves.gen")}}, ""}),
              0)
        << err;
    EXPECT_THAT(read_text(work / "Drovalen_log.txt"), Not(HasSubstr("WARNING")));
    // The structure of a WinKesta source gives IndividualLevel; a population
    // file whose size is not the sum of its frequencies is the user's.
    ASSERT_EQ(translate({"WinKesta", {"WinKesta", "Drovalen", "k.lst", "out.drp", "k.dis", "k_"},
                         {{"k.lst", "1 Set\nnorth\n"}, {"k.dis", "A B\n0\n1 0\n"},
                          {"k_north.pop", "12 North\nA 7\nB 4\n"}},
                         ""}),
              0)
        << err;
    std::string log = read_text(work / "Drovalen_log.txt");
    EXPECT_THAT(log, Not(HasSubstr("IndividualLevel")));
    EXPECT_THAT(log, HasSubstr("(SampleSize=12; Sum. Freq.=11)\" : sum of haplotype frequencies "
                               "do not match specified sample size"));
}

TEST_F(WrittenProjectE2E, ProjectThatARunReadsIsTranslated)
{
    // A distance matrix whose data block closes with an indented brace; its
    // samples hold 21 gene copies of 20 sites.
    ASSERT_EQ(translate({"lakes", {"Drovalen", "Phylip", "lakes.drp", "lakes.phy"},
                         {{"lakes.drp", read_text(DATA / "amova" / "lakes.drp")}}, ""}),
              0)
        << err;
    std::string phylip = read_text(work / "lakes.phy");
    EXPECT_EQ(phylip.substr(0, phylip.find('\n')), "21     20");
    EXPECT_EQ(std::count(phylip.begin(), phylip.end(), '\n'), 22);

    // A WinKesta set as Windows writes it, every line ending with a carriage
    // return: the written project reads its distance file as a run does.
    ASSERT_EQ(translate({"CR LF", {"WinKesta", "Drovalen", "k.lst", "out.drp", "k.dis", "k_"},
                         {{"k.lst", "1 Set\r\nnorth\r\n"}, {"k.dis", "A B\r\n0\r\n1 0\r\n"},
                          {"k_north.pop", "12 North\r\nA 7\r\nB 5\r\n"}},
                         ""}),
              0)
        << err;
    std::string records = records_of(read_text(work / "out.drp"));
    EXPECT_EQ(records.substr(0, records.find("}\n") + 2), "A 7\nB 5\n\n}\n");
}

} // namespace
