// End-to-end tests of GenePop files as people write them and of GenePop
// and Biosys exports read back: the built drovexec translates, and the
// projects it writes run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"

using ::testing::HasSubstr;

namespace {

using GenePopE2E = DrovexecTest;

// An individual missing at every locus, which the data preparation takes
// out of its sample, keeps its place through a GenePop or a Biosys file.
TEST_F(GenePopE2E, IndividualMissingAtEveryLocusKeepsItsPlaceThroughGenePopAndBiosys)
{
    write("foxes.drp", "[Profile]\n  Title=\"Foxes\"\n  NbSamples=1\n  GenotypicData=1\n"
                       "  GameticPhase=0\n  DataType=MICROSAT\n  LocusSeparator=WHITESPACE\n"
                       "  MissingData='?'\n[Data]\n[[Samples]]\n  SampleName=\"North\"\n"
                       "  SampleSize=6\n  SampleData={\n    t1 1 154 210\n         156 212\n"
                       "    t2 1 ? ?\n         ? ?\n    t3 1 154 214\n         158 210\n  }\n");
    struct Case {
        std::vector<std::string> out, back;
        const char* records;  // of t2 and t3, read back
    };
    const std::vector<Case> cases = {
        {{"Drovalen", "Genepop", "foxes.drp", "foxes.gen"},
         {"Genepop", "Drovalen", "foxes.gen", "back.drp", "1"},
         "t2_2   1  ? ? \n                                   ? ? \n"
         "                         t3_3   1  1 4 \n"},
        {{"Drovalen", "Biosys", "foxes.drp", "foxes.bio"},
         {"Biosys", "Drovalen", "foxes.bio", "back.drp"},
         "t2      1 ?   ?   \n\t\t ?   ?   \nt3      1 154 214 \n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.out[1]);
        add_translation(c.out);
        ASSERT_EQ(run(""), 0) << err;
        add_translation(c.back);
        ASSERT_EQ(run(""), 0) << err;
        EXPECT_THAT(read_text(work / "back.drp"), HasSubstr(c.records));
    }
}

// Individuals numbered anew in every sample, as people write haploid files,
// and names of two words: the haplotypes keep apart in the project, which
// runs.
TEST_F(GenePopE2E, HaploidGenePopFileNumberingItsIndividualsInEverySampleRuns)
{
    write("voles.gen", "Haploid voles\nLoc1\nLoc2\n"
                       "Pop\n1 , 01 02\n2 , 02 02\nPop\n1 , 03 01\n2 , 01 01\nfield vole , 02 02\n");
    add_translation({"Genepop", "Drovalen", "voles.gen", "voles.drp", "0"});
    ASSERT_EQ(run(""), 0) << err;
    std::string project = read_text(work / "voles.drp");
    for (const char* record : {" 1_1   1  1 2 \n", " 2_2   1  2 2 \n", " 1_3   1  3 1 \n",
                               " 2_4   1  1 1 \n", " field_vole_5   1  2 2 \n"})
        EXPECT_THAT(project, HasSubstr(record));
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    ASSERT_EQ(run("voles.drp run.drs"), 0) << err;
    EXPECT_THAT(read_text(work / "voles.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of voles.drp\n"));
}

} // namespace
