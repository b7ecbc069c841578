// End-to-end runs of samples too large for what an analysis would hold:
// Tajima's test of 100,000,000 gene copies, and AMOVAs of two samples that
// each fit a count but together do not. The refusals come before anything is
// allocated: outside the address sanitizer the program runs with its address
// space limited to 512 MB, in which holding what it refuses would fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class HugeSamplesE2E : public DrovexecTest {
protected:
    void SetUp() override
    {
        DrovexecTest::SetUp();
        if (HasFatalFailure())
            return;
        limit_address_space(524288);
    }

    // The log of a run of p.drp with p.drs, which must end well.
    std::string log_of_run()
    {
        EXPECT_EQ(run("p.drp p.drs"), 0) << err;
        const std::string log = read_text(work / "p.res" / "Drovalen_log.txt");
        EXPECT_THAT(log, HasSubstr("Successful run of p.drp"));
        EXPECT_THAT(log, Not(HasSubstr("not enough memory")));
        return log;
    }
};

// 100,000,000 gene copies of three sequences: 60 % h1, 30 % h2 one site
// away, 10 % h3 one site further. pi = 3.3e15 differing pairs over n(n-1)/2,
// S = 2; with a1 and a2 from a 40-digit computation theta(S) = 0.105275 and
// D = 3.175784. No simulation builds no genealogy; simulations refuse the
// P-value with the size of the genealogy, D still printed.
TEST_F(HugeSamplesE2E, TajimaOfAHundredMillionGeneCopies)
{
    write("glbstreams.txt", "flags\n_TAJIMA_\n");
    write("p.drp",
          "[Profile]\n\tTitle=\"Big\"\n\tNbSamples=1\n\tDataType=DNA\n"
          "\tGenotypicData=0\n\tLocusSeparator=NONE\n\tMissingData='?'\n"
          "[Data]\n\t[[Samples]]\n"
          "\t\tSampleName=\"Big\"\n\t\tSampleSize=100000000\n\t\tSampleData={\n"
          "\t\t\th1\t60000000\tACGTACGTAC\n\t\t\th2\t30000000\tACGAACGTAC\n"
          "\t\t\th3\t10000000\tACGAACGTTC\n\t\t}\n");
    const std::string observed = "\"Big\"\t100000000\t2\t0.105275\t0.660000\t3.175784\t-1.000000";
    const std::string refusal = "P-value of D not simulated: the coalescent genealogy of "
                                "100000000 gene copies would take about ";
    const struct {
        const char* replicates;
        std::string batch;
        bool refused;
    } cases[] = {
        {"0", observed + "\n", false},
        {"10", observed + "\t-1.000000\t-1.000000\t0\n", true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.replicates);
        fs::remove(work / "tajima.sum");
        write("p.drs", run_settings_text({{"TaskNumber", "64"}, {"NumSimulFuTest", c.replicates}}));
        const std::string log = log_of_run();
        const std::string text = read_text(work / "p.res" / "p.htm");
        EXPECT_THAT(text, HasSubstr("Mean No. of pairwise differences (Pi) :  0.66000\n"));
        EXPECT_THAT(text, HasSubstr("\nTajima's D                            :  3.17578\n"));
        EXPECT_THAT(text, Not(HasSubstr("No. of simulations")));
        EXPECT_EQ(count_of(text, "\n" + refusal), c.refused ? 1 : 0);
        EXPECT_EQ(count_of(log, "\t\t" + refusal), c.refused ? 1 : 0);
        EXPECT_EQ(count_of(text, " MB (limit 1024 MB)\n\n"), c.refused ? 1 : 0);
        const std::string batch = read_text(work / "tajima.sum");
        EXPECT_EQ(batch.substr(batch.find("\"Big\"")), c.batch);
    }
}

// Two STANDARD samples of 1,600,000,000 gene copies each fit a count one by
// one but hold 3,200,000,000 together: the AMOVA, global or locus by locus,
// is refused with that total, and so are the distances between the
// haplotypes, which no longer go to a sample named after the project's
// title. With the project's own distance matrix the same refusal comes
// before the vector of a haplotype per gene copy is made.
TEST_F(HugeSamplesE2E, AmovaOfSamplesThatTogetherPassACount)
{
    const std::string matrix =
        "\t[[DistanceMatrix]]\n\t\tMatrixName=\"d\"\n\t\tMatrixSize=2\n"
        "\t\tLabelPosition=COLUMN\n\t\tMatrixData={\n\t\t\ta1 0\n\t\t\ta2 1 0\n\t\t}\n";
    const std::string samples =
        "\t[[Samples]]\n"
        "\t\tSampleName=\"North\"\n\t\tSampleSize=1600000000\n\t\tSampleData={\n"
        "\t\t\ta1\t1000000000\t1 1\n\t\t\ta2\t600000000\t2 1\n\t\t}\n"
        "\t\tSampleName=\"South\"\n\t\tSampleSize=1600000000\n\t\tSampleData={\n"
        "\t\t\ta1\t600000000\n\t\t\ta2\t1000000000\n\t\t}\n"
        "\t[[Structure]]\n\t\tStructureName=\"One region\"\n\t\tNbGroups=1\n"
        "\t\tGroup={\n\t\t\t\"North\"\n\t\t\t\"South\"\n\t\t}\n";
    const std::string total = " not computed: the samples of the structure hold 3200000000 gene "
                              "copies together, more than 2147483647 can be counted\n";
    const std::string no_distances = "\tThe haplotypes of the samples hold 3200000000 gene "
                                     "copies together, more than 2147483647 can be counted: "
                                     "no distances between them\n";
    const struct {
        const char* name;
        bool own_matrix;
        const char* global;
        const char* locus_by_locus;
        bool distances;  // the distances are computed from the data, and refused
    } cases[] = {
        {"global AMOVA", false, "1", "0", true},
        {"global and locus by locus", false, "1", "1", true},
        {"locus by locus only", false, "0", "1", false},
        {"the project's matrix", true, "1", "0", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work / "p.res");
        write("p.drp", "[Profile]\n\tTitle=\"Two huge samples\"\n\tNbSamples=2\n"
                       "\tDataType=STANDARD\n\tLocusSeparator=WHITESPACE\n\tGenotypicData=0\n"
                       "\tMissingData='?'\n[Data]\n"
                           + (c.own_matrix ? matrix : "") + samples);
        write("p.drs", run_settings_text({{"TaskNumber", "512"},
                                          {"HaplAMOVA", c.global},
                                          {"LocByLocAMOVA", c.locus_by_locus},
                                          {"NumPermutationsAMOVA", "100"},
                                          {"ComputeDistanceMatrixAMOVA",
                                           c.own_matrix ? "0" : "1"}}));
        const std::string log = log_of_run();
        const std::string text = read_text(work / "p.res" / "p.htm");
        const bool global = c.global[0] == '1';
        const bool per_locus = c.locus_by_locus[0] == '1';
        EXPECT_EQ(count_of(log, "\tAMOVA" + total), global ? 1 : 0);
        EXPECT_EQ(count_of(text, "\nAMOVA" + total), global ? 1 : 0);
        EXPECT_EQ(count_of(log, "\tLocus by locus AMOVA" + total), per_locus ? 1 : 0);
        EXPECT_EQ(count_of(text, "\nLocus by locus AMOVA" + total), per_locus ? 1 : 0);
        EXPECT_EQ(count_of(log, no_distances), c.distances ? 1 : 0);
        for (const char* absent : {"Two huge samples\" has", "ill-defined", "too many elements",
                                   "haplotype list incompatible"})
            EXPECT_THAT(log, Not(HasSubstr(absent)));
        EXPECT_THAT(text, Not(HasSubstr("Fixation Index")));
    }
}

}  // namespace
