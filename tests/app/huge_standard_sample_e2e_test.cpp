// End-to-end runs of a STANDARD sample of 1,900,000,000 gene copies in three
// haplotypes beside two small samples (tests/data/run/huge_standard.drp):
// the site frequency spectra, the pairwise comparisons, the Mantel test and
// the linkage disequilibrium test.
// What would take a cell or an index per gene copy of the huge sample is
// refused before anything is allocated, with its reason, and the rest is
// computed: outside the address sanitizer the program runs with its address
// space limited to 512 MB, in which holding what it refuses would fail.
//
// Hand values. Haplotypes h1 = 0 1 0, h2 = 1 1 0, h3 = 0 0 1 (distances 1,
// 2 and 3 between h1-h2, h1-h3 and h2-h3); Huge = 1e9 h1, 6e8 h2, 3e8 h3;
// Small = 3 h1, 2 h2; Other = 1 h1, 3 h3. Pair sums of distances within
// Huge 1.74e18, Small 6, Other 6; between Huge-Small 7.4e9, Huge-Other
// 1.26e10, Small-Other 38. The two-sample AMOVA in exact fractions gives FST
// -0.042665 (Huge-Small), 0.413771 (Huge-Other), 0.590288 (Small-Other) and
// PiX 0.963988 (Huge), 0.6 and 1; with the distances 10, 25 and 15 between
// the places, Pearson's r of FST and distance is 0.550916.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class HugeStandardSampleE2E : public DrovexecTest {
protected:
    std::string log, results;

    void SetUp() override
    {
        DrovexecTest::SetUp();
        if (HasFatalFailure())
            return;
        limit_address_space(524288);
        write("p.drp", read_text(fs::path(DROV_TEST_DATA) / "run" / "huge_standard.drp"));
    }

    // Runs the project with these keys; it must end well.
    void run_with(std::map<std::string, std::string> const& keys)
    {
        write("p.drs", run_settings_text(keys));
        ASSERT_EQ(run("p.drp p.drs"), 0) << err;
        log = read_text(work / "p.res" / "Drovalen_log.txt");
        results = read_text(work / "p.res" / "p.htm");
        EXPECT_THAT(log, HasSubstr("Successful run of p.drp"));
        EXPECT_THAT(log, Not(HasSubstr("not enough memory")));
    }

    std::string obs(std::string const& name) const { return read_text(work / "p.res" / name); }
};

// Derived counts (Small, Other) at the three sites: (2, 0), (5, 1), (0, 3).
// Over all samples the minor allele of site 2 is the ancestral "0" (cell
// n - d), that of sites 1 and 3 the derived "1" (cell d).
TEST_F(HugeStandardSampleE2E, SpectraOfTheHugeSampleAreRefused)
{
    run_with({{"TaskNumber", "1"},
              {"ComputePopSFS", "1"},
              {"ComputeJointSFS", "1"},
              {"ComputeMultiSFS", "1"},
              {"NumBootSFS", "1"}});
    const std::string held = " that can be held";
    for (std::string const& refusal :
         {"SFS of sample 0 (sample size 1900000000) not written: its 1900000001 cells are more "
          "than the 178956970" + held,
          "joint SFS of samples 1 and 0 (sample sizes 5, 1900000000) not written: its "
          "11400000006 cells are more than the 178956970" + held,
          "joint SFS of samples 2 and 0 (sample sizes 4, 1900000000) not written: its "
          "9500000005 cells are more than the 178956970" + held,
          "multiSFS (sample sizes 1900000000, 5, 4) not written: its 57000000030 cells are more "
          "than the 134217728" + held}) {
        EXPECT_EQ(count_of(log, ": " + refusal + "\" : too many alleles, or too large sample"), 1)
            << refusal;
        EXPECT_EQ(count_of(results, "\n" + refusal + "\n"), 1) << refusal;
    }
    EXPECT_EQ(obs("p_DAFpop1.obs"), "1 observation\nd2_0\td2_1\td2_2\td2_3\td2_4\td2_5\n"
                                    "1\t0\t1\t0\t0\t1\n");
    EXPECT_EQ(obs("p_MAFpop1.obs"), "1 observation\nd2_0\td2_1\td2_2\td2_3\td2_4\td2_5\n"
                                    "2\t0\t1\t0\t0\t0\n");
    EXPECT_EQ(obs("p_DAFpop2.obs"), "1 observation\nd3_0\td3_1\td3_2\td3_3\td3_4\n1\t1\t0\t1\t0\n");
    EXPECT_EQ(obs("p_MAFpop2.obs"), "1 observation\nd3_0\td3_1\td3_2\td3_3\td3_4\n1\t0\t0\t2\t0\n");
    const std::string columns = "1 observation\n\td2_0\td2_1\td2_2\td2_3\td2_4\td2_5\n";
    EXPECT_EQ(obs("p_jointDAFpop2_1.obs"),
              columns + "d3_0\t0\t0\t1\t0\t0\t0\nd3_1\t0\t0\t0\t0\t0\t1\nd3_2\t0\t0\t0\t0\t0\t0\n"
                        "d3_3\t1\t0\t0\t0\t0\t0\nd3_4\t0\t0\t0\t0\t0\t0\n");
    EXPECT_EQ(obs("p_jointMAFpop2_1.obs"),
              columns + "d3_0\t0\t0\t1\t0\t0\t0\nd3_1\t0\t0\t0\t0\t0\t0\nd3_2\t0\t0\t0\t0\t0\t0\n"
                        "d3_3\t2\t0\t0\t0\t0\t0\nd3_4\t0\t0\t0\t0\t0\t0\n");
    EXPECT_EQ(obs("p_numPolymSites.obs"),
              " 1 observation  (tot num. simulated sites and num. polym. sites on next line)\n"
              "3\t3\n");
    for (const char* folder : {"", "bootSFS/p_0/"}) {
        SCOPED_TRACE(folder);
        const fs::path out = work / "p.res" / folder;
        for (const char* name : {"p_DAFpop0.obs", "p_MAFpop0.obs", "p_jointDAFpop1_0.obs",
                                 "p_jointMAFpop2_0.obs", "p_DSFS.obs", "p_MSFS.obs"})
            EXPECT_FALSE(fs::exists(out / name)) << name;
        EXPECT_TRUE(fs::exists(out / "p_MAFpop2.obs"));
        EXPECT_TRUE(fs::exists(out / "p_jointMAFpop2_1.obs"));
    }
}

// The observed comparisons come from the haplotype counts; the pairs with
// the huge sample are too large to permute: their tests are refused with the
// reason and their P values are -1, while Small-Other is tested.
TEST_F(HugeStandardSampleE2E, PairwiseComparisonsWithTheHugeSample)
{
    run_with({{"TaskNumber", "1024"},
              {"ComputePairwiseFST", "1"},
              {"PrintFstVals", "1"},
              {"PrintMissIntermatchs", "1"},
              {"NumPermutationsFST", "100"}});
    for (const char* pair :
         {"1 and 2 not computed: their 1900000005", "1 and 3 not computed: their 1900000004"}) {
        const std::string refusal = std::string("Pairwise permutation tests of samples ") + pair
                                    + " gene copies are more than the 536870912 that can be "
                                      "permuted\n";
        EXPECT_EQ(count_of(log, "\t" + refusal), 1) << pair;
        EXPECT_EQ(count_of(results, "\n" + refusal), 1) << pair;
    }
    EXPECT_THAT(results, HasSubstr("\n           2  -0.04267   0.00000\n"
                                   "           3   0.41377   0.59029   0.00000\n"));
    EXPECT_THAT(results, HasSubstr("\n            1    0.96399    0.77895    1.65789\n"
                                   "            2   -0.00305    0.60000    1.90000\n"
                                   "            3    0.67590    1.10000    1.00000\n"));
    EXPECT_THAT(results, HasSubstr("\n           2  -1.00000+-0.0000           *\n"
                                   "           3  -1.00000+-0.0000   0."));
    EXPECT_THAT(results, HasSubstr("\nA pair of samples whose gene copies are more than the "
                                   "536870912 that can be permuted was not tested: its P values "
                                   "are given as -1\n"));
    EXPECT_THAT(results, HasSubstr("\n             2    -1.00000\n             3    -1.00000     0."));
}

// The Mantel test correlates the FST computed from the counts with the
// distances between the places; the pairwise tests that run with it leave
// out the pairs with the huge sample.
TEST_F(HugeStandardSampleE2E, MantelTestOfTheHugeSample)
{
    run_with({{"TaskNumber", "65536"}, {"ComputePairwiseFST", "1"}});
    EXPECT_EQ(count_of(results, "\nPairwise permutation tests of samples 1 and "), 2);
    EXPECT_THAT(results, HasSubstr("  Y (fst)={\n   0.000000 -0.042665 0.413771 \n"
                                   "   -0.042665 0.000000 0.590288 \n"
                                   "   0.413771 0.590288 0.000000 \n  }\n"));
    EXPECT_THAT(results, HasSubstr("Correlation coefficient (rY1)    : 0.550916\n"));
    EXPECT_THAT(results, HasSubstr("P(rY1 rand >= rY1 obs)"));
}

// The Markov chain of the linkage disequilibrium test walks the huge
// sample's two-locus tables in the same steps as a small one's. Each pair's
// table has an empty cell that independence expects to hold about 1e8
// copies (h2 is the only haplotype with allele 1 at site 0, h3 the only one
// with allele 1 at site 2...): the first move away from it raises the
// table's probability by a factor of about 1e8, and the chain never comes
// back within its steps, so no visited table is as improbable and P is 0.
TEST_F(HugeStandardSampleE2E, LinkageDisequilibriumOfTheHugeSample)
{
    run_with({{"TaskNumber", "16"},
              {"MakeExactTestLD", "1"},
              {"MarkovChainStepsLD", "10000"},
              {"MarkovChainDememorisationStepsLD", "1000"}});
    EXPECT_THAT(results, HasSubstr("== Pairwise linkage disequilibrium : (Huge)"));
    EXPECT_THAT(results, HasSubstr("\nPair (0, 1) Exact P=0  +-  0 (10100 Steps done)\n"
                                   "Pair (0, 2) Exact P=0  +-  0 (10100 Steps done)\n"
                                   "Pair (1, 2) Exact P=0  +-  0 (10100 Steps done)\n"));
}

}  // namespace
