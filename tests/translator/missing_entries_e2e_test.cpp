// End-to-end tests of a haplotype missing at every locus, which the data
// preparation takes out of its sample, through the Phylip, Mega and WinKesta
// exports: the built drovexec writes it in its place, and reading the file
// back, with the translator's own readers and, where installed, with
// Biopython and EMBOSS, keeps it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/e2e_fixture.h"
#include "translator/external_tools.h"
#include "translator/translator_fixture.h"

using ::testing::HasSubstr;

namespace {

// Two samples of DNA sequences, t2 and t5 missing at every site, with a
// distance matrix over every haplotype and a structure of one group, so that
// every sequence and frequency format can take it.
const char* const VOLES =
    "[Profile]\n  Title=\"Voles\"\n  NbSamples=2\n  GenotypicData=0\n  DataType=DNA\n"
    "  LocusSeparator=NONE\n  MissingData='?'\n[Data]\n"
    "[[DistanceMatrix]]\n  MatrixName=\"d\"\n  MatrixSize=5\n  MatrixData={\n"
    "h1 t2 h3 h4 t5\n0\n0.5 0\n1 2 0\n1 2 3 0\n4 4 4 4 0\n}\n"
    "[[Samples]]\n  SampleName=\"North\"\n  SampleSize=4\n  SampleData={\n"
    "    h1 1 ACGTAC\n    t2 2 ??????\n    h3 1 ACCTAC\n  }\n"
    "  SampleName=\"South\"\n  SampleSize=2\n  SampleData={\n"
    "    h4 1 ACCTAA\n    t5 1 ??????\n  }\n"
    "[[Structure]]\n  StructureName=\"s\"\n  NbGroups=1\n  Group={\n\"North\"\n\"South\"\n}\n";

class MissingEntriesE2E : public DrovexecTest {
protected:
    void SetUp() override
    {
        DrovexecTest::SetUp();
        write("voles.drp", VOLES);
    }
};

TEST_F(MissingEntriesE2E, SequenceExportsKeepItsPlaceThroughARoundTrip)
{
    struct Case {
        const char* format;
        const char* file;
        const char* records;  // read back
    };
    const std::vector<Case> cases = {
        {"Phylip", "voles.phy",
         "h10\t1\tACGTAC\nt20\t1\t??????\nt21\t1\t??????\nh30\t1\tACCTAC\nh40\t1\tACCTAA\n"
         "t50\t1\t??????\n"},
        // A haplotype of one copy keeps its id.
        {"Mega", "voles.meg",
         "h1\t1\tACGTAC\nt20\t1\t??????\nt21\t1\t??????\nh3\t1\tACCTAC\nh4\t1\tACCTAA\n"
         "t5\t1\t??????\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format);
        add_translation({"Drovalen", c.format, "voles.drp", c.file});
        ASSERT_EQ(run(""), 0) << err;
        add_translation({c.format, "Drovalen", c.file, "back.drp"});
        ASSERT_EQ(run(""), 0) << err;
        EXPECT_EQ(first_sample_records(read_text(work / "back.drp"), true), c.records);
    }
}

TEST_F(MissingEntriesE2E, WinKestaSetKeepsItsPlaceAndCopiesThroughARoundTrip)
{
    add_translation({"Drovalen", "WinKesta", "voles.drp", "voles.lst"});
    ASSERT_EQ(run(""), 0) << err;
    EXPECT_EQ(read_text(work / "North1.pop"), "4 North\nh1  1\nt2  2\nh3  1\n");
    EXPECT_EQ(read_text(work / "North2.pop"), "2 South\nh4  1\nt5  1\n");
    add_translation({"WinKesta", "Drovalen", "voles.lst", "back.drp", "voles_dist.dis", "North"});
    ASSERT_EQ(run(""), 0) << err;
    std::string back = read_text(work / "back.drp");
    EXPECT_THAT(back, HasSubstr("SampleSize=4\n"));
    EXPECT_EQ(first_sample_records(back, true), "h1\t1\nt2\t2\nh3\t1\n");
}

TEST_F(MissingEntriesE2E, IndependentReadersTakeItInItsPlace)
{
    const std::string names[] = {"h10", "t20", "t21", "h30", "h40", "t50"};
    const std::string sequences[] = {"ACGTAC", "??????", "??????", "ACCTAC", "ACCTAA", "??????"};
    add_translation({"Drovalen", "Phylip", "voles.drp", "voles.phy"});
    ASSERT_EQ(run(""), 0) << err;

    std::string python = python_with("Bio.AlignIO");
    if (!python.empty()) {
        std::string expected;
        for (int i = 0; i < 6; ++i)
            expected += names[i] + "\t" + sequences[i] + "\n";
        EXPECT_EQ(output_of(check_script(python, "phylip_check.py") + "read voles.phy"),
                  expected);
    }
    if (!have_program("seqret"))
        GTEST_SKIP() << "no seqret of the EMBOSS package (Debian: emboss)";
    add_translation({"Drovalen", "Mega", "voles.drp", "voles.meg"});
    ASSERT_EQ(run(""), 0) << err;
    // EMBOSS reads DNA, where "?" is an unknown base, N.
    std::string phylip, mega;
    for (int i = 0; i < 6; ++i) {
        std::string sequence = sequences[i] == "??????" ? "NNNNNN" : sequences[i];
        phylip += names[i] + "\t" + sequence + "\n";
        bool single = names[i] != "t20" && names[i] != "t21";
        mega += (single ? names[i].substr(0, 2) : names[i]) + "\t" + sequence + "\n";
    }
    EXPECT_EQ(fasta_records(output_of("seqret -auto -sequence phylip::voles.phy "
                                        "-outseq fasta::stdout")),
              phylip);
    EXPECT_EQ(fasta_records(output_of("seqret -auto -sequence mega::voles.meg "
                                        "-outseq fasta::stdout")),
              mega);
}

} // namespace
