// Pairs of samples whose every split ties with the observed one: the P
// values of PiXY and of the corrected PiXY are 1 whether the distances come
// from allele counts or from a printed matrix, and with the divergence tests.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"

namespace {

// A project of haplotypic data at one locus: per sample, its copies of each
// allele size.
std::string one_locus_project(std::vector<std::vector<std::pair<int, int>>> const& samples)
{
    std::string text = "[Profile]\nTitle=\"Ties\"\nNbSamples=" + std::to_string(samples.size())
                       + "\nDataType=MICROSAT\nGenotypicData=0\nLocusSeparator=WHITESPACE\n"
                         "MissingData='?'\n[Data]\n[[Samples]]\n";
    for (std::size_t k = 0; k < samples.size(); ++k) {
        int size = 0;
        std::string data;
        for (auto const& [allele, copies] : samples[k]) {
            data += "s" + std::to_string(k) + "_" + std::to_string(allele) + " "
                    + std::to_string(copies) + " " + std::to_string(allele) + "\n";
            size += copies;
        }
        text += "SampleName=\"S" + std::to_string(k) + "\"\nSampleSize=" + std::to_string(size)
                + "\nSampleData={\n" + data + "}\n";
    }
    return text;
}

class TiedSplitsE2E : public DrovexecTest {};

TEST_F(TiedSplitsE2E, EverySplitTiesSoBothPValuesAreOne)
{
    // One copy of allele a against c copies of a and c + 1 of b: whichever
    // copy the first sample takes, each allele keeps c + 1 copies facing
    // the other, and the sums within and between the samples stay the same.
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<int, int>>> samples;
    };
    const Case cases[] = {
        {"sizes 94 and 370", {{{94, 1}}, {{94, 17}, {370, 18}}}},
        {"large sizes 8447 and 6616", {{{8447, 1}}, {{8447, 15}, {6616, 16}}}},
    };
    for (Case const& c : cases)
        for (const char* printMatrix : {"0", "1"})
            for (const char* divergence : {"0", "1"}) {
                SCOPED_TRACE(std::string(c.name) + ", PrintDistanceMatrix=" + printMatrix
                             + ", UnequalPopSizeDiv=" + divergence);
                write("t.drp", one_locus_project(c.samples));
                write("t.drs", run_settings_text({{"TaskNumber", "1024"},
                                                  {"DistanceMethodAMOVA", "1"},
                                                  {"ComputePairwiseFST", "1"},
                                                  {"PrintMissIntermatchs", "1"},
                                                  {"PrintDistanceMatrix", printMatrix},
                                                  {"UnequalPopSizeDiv", divergence}}));
                ASSERT_EQ(run("t.drp t.drs"), 0) << err;
                const std::string results = read_text(work / "t.res" / "t.htm");
                const std::size_t piXY = results.find("\nPXY P value\n");
                const std::size_t corrected = results.find("\nCorrected PXY P value\n");
                ASSERT_LT(piXY, corrected) << results;
                EXPECT_NE(results.find("\n             2     1.00000\n", piXY), std::string::npos)
                    << results;
                EXPECT_NE(results.find("\n              2      1.00000\n", corrected),
                          std::string::npos)
                    << results;
            }
}

}  // namespace
