// End-to-end runs of samples too large for what an analysis would hold:
// Tajima's test of 100,000,000 gene copies, AMOVAs of two samples that each
// fit a count but together do not, AMOVAs and pairwise comparisons whose
// tables come from the counts while their permutations would need a vector
// of one index per gene copy, tables whose counts are wider than their
// columns; genotypes of large counts, counted from their records, and a
// sample whose reading or whose vectors of alleles the memory cannot hold,
// which ends only its project.
// The refusals come before anything is allocated: outside the address
// sanitizer the program runs with its address space limited to 512 MB, in
// which holding what it refuses would fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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
// is refused with that total. The distances between the haplotypes, which
// weigh them by their counts, are computed all the same. With the project's
// own distance matrix the same refusal comes before the vector of a
// haplotype per gene copy is made.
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
    const struct {
        const char* name;
        bool own_matrix;
        const char* global;
        const char* locus_by_locus;
    } cases[] = {
        {"global AMOVA", false, "1", "0"},
        {"global and locus by locus", false, "1", "1"},
        {"locus by locus only", false, "0", "1"},
        {"the project's matrix", true, "1", "0"},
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
        for (const char* absent : {"Two huge samples\" has", "ill-defined", "too many elements",
                                   "haplotype list incompatible", "ERROR"})
            EXPECT_THAT(log, Not(HasSubstr(absent)));
        EXPECT_THAT(text, Not(HasSubstr("Fixation Index")));
    }
}

// The project of `samples` (STANDARD haplotypes, "name" then its records)
// with one group of all of them.
std::string standard_project(std::string const& title,
                             std::vector<std::pair<std::string, std::string>> const& samples)
{
    std::string text = "[Profile]\n\tTitle=\"" + title + "\"\n\tNbSamples="
                       + std::to_string(samples.size())
                       + "\n\tDataType=STANDARD\n\tLocusSeparator=WHITESPACE\n"
                         "\tGenotypicData=0\n\tMissingData='?'\n[Data]\n\t[[Samples]]\n";
    std::string group;
    for (auto const& [name, records] : samples) {
        text += "\t\tSampleName=\"" + name + "\"\n\t\tSampleData={\n" + records + "\t\t}\n";
        group += "\t\t\t\"" + name + "\"\n";
    }
    return text + "\t[[Structure]]\n\t\tStructureName=\"All\"\n\t\tNbGroups=1\n\t\tGroup={\n"
           + group + "\t\t}\n";
}

// Two samples of 950,000,000 gene copies (North 6e8 a1 and 3.5e8 a2, South
// the reverse; a1 and a2 one locus apart) fit a count together, but a vector
// of an index per gene copy would take 7.6 GB. The table comes from the
// counts; in exact fractions SSD among 32894736.842, within 442105263.158,
// total 475000000, Va 0.034626, Vb 0.232687, FST 0.129534. Permutations are
// refused with the reason, after the table.
TEST_F(HugeSamplesE2E, AmovaTableOfSamplesBeyondTheVectorOfGeneCopies)
{
    write("p.drp", standard_project("Two large samples",
                                    {{"North", "\t\t\ta1\t600000000\t1 1\n"
                                               "\t\t\ta2\t350000000\t2 1\n"},
                                     {"South", "\t\t\ta1\t350000000\n"
                                               "\t\t\ta2\t600000000\n"}}));
    const std::string table =
        "\n Among\n populations      1   32894736.842        0.03463 Va            12.95\n\n"
        " Within\n populations 1899999998  442105263.158        0.23269 Vb            87.05\n"
        + std::string(70, '-') + "\n Total   1899999999  475000000.000        0.26731\n"
        + std::string(70, '-') + "\n Fixation Index      FST :      0.12953\n";
    const std::string refusal = "AMOVA permutation tests not computed: the 1900000000 gene "
                                "copies of the structure are more than the 536870912 that can "
                                "be permuted\n";
    for (const char* permutations : {"0", "100"}) {
        SCOPED_TRACE(permutations);
        fs::remove_all(work / "p.res");
        write("p.drs", run_settings_text({{"TaskNumber", "512"},
                                          {"HaplAMOVA", "1"},
                                          {"NumPermutationsAMOVA", permutations},
                                          {"ComputeDistanceMatrixAMOVA", "1"}}));
        const std::string log = log_of_run();
        const std::string text = read_text(work / "p.res" / "p.htm");
        EXPECT_THAT(text, HasSubstr(table));
        const bool refused = permutations[0] != '0';
        EXPECT_EQ(count_of(text, table + std::string(70, '-') + "\n" + refusal), refused ? 1 : 0);
        EXPECT_EQ(count_of(log, "\t" + refusal), refused ? 1 : 0);
        EXPECT_THAT(log, Not(HasSubstr("ERROR")));
        EXPECT_THAT(text, Not(HasSubstr("P-value")));
    }
}

// Two samples N and S of 8,000,000 and 7,000,000 gene copies (N: 6e6 a =
// "1 1", 1.5e6 b = "2 1", 5e5 c = "2 2"; S: 2e6 a, 3e6 b, 2e6 c): the d.f.
// within populations, 14,999,998, is wider than its column, and so are the
// counts and sample sizes of the haplotype table. Every cell stays apart
// from its neighbour. The values of the locus-by-locus and of the global
// AMOVA come from the two-sample AMOVA in exact fractions (a Python script
// over the haplotype counts): locus 1 SSD 804761.90476 among and
// 2928571.42857 within, Va 0.10778, Vb 0.19524, FST 0.35569; locus 2
// 186011.90476 and 1897321.42857, 0.02491, 0.12649, FST 0.16455; both loci
// together 990773.810 and 4825892.857, total 5816666.667.
TEST_F(HugeSamplesE2E, TablesOfFifteenMillionGeneCopiesKeepTheirColumnsApart)
{
    write("p.drp", standard_project("Fifteen million", {{"N", "\t\t\ta\t6000000\t1 1\n"
                                                              "\t\t\tb\t1500000\t2 1\n"
                                                              "\t\t\tc\t500000\t2 2\n"},
                                                        {"S", "\t\t\ta\t2000000\n"
                                                              "\t\t\tb\t3000000\n"
                                                              "\t\t\tc\t2000000\n"}}));
    write("p.drs", run_settings_text({{"TaskNumber", "512"},
                                      {"HaplAMOVA", "1"},
                                      {"LocByLocAMOVA", "1"},
                                      {"NumPermutationsAMOVA", "0"},
                                      {"EliminateRedondHaplodefs", "1"},
                                      {"ComputeDistanceMatrixAMOVA", "1"}}));
    log_of_run();
    const std::string text = read_text(work / "p.res" / "p.htm");
    for (const char* table : {
             // the global AMOVA
             "\n Among\n populations      1     990773.810        0.13269 Va            29.20\n\n"
             " Within\n populations 14999998    4825892.857        0.32173 Vb            70.80\n"
             "----------------------------------------------------------------------\n"
             " Total     14999999    5816666.667        0.45442\n",
             // the locus-by-locus AMOVA
             "\n      1   804761.90476      1        0.10778       35.56895  2928571.42857 14999998"
             "        0.19524       64.43105   0.35569      N.A.\n"
             "      2   186011.90476      1        0.02491       16.45457  1897321.42857 14999998"
             "        0.12649       83.54543   0.16455      N.A.\n",
             // the haplotype counts and sample sizes
             "\n Haplotype:     N     S\n            (8000000) (7000000)\n"
             "-----------------------\na          6000000   2000000   \n"}) {
        EXPECT_THAT(text, HasSubstr(table));
    }
}

// Three samples of 800,000,000 gene copies hold 2,400,000,000 together, more
// than a count; each pair holds 1,600,000,000, which fits. Haplotypes h1 =
// 0 1 0, h2 = 1 1 0, h3 = 0 0 1 (1, 2 and 3 loci apart); A = 5e8 h1 + 3e8 h2,
// B = 3e8 h1 + 5e8 h3, C = 4e8 h2 + 4e8 h3. The two-sample AMOVA in exact
// fractions gives FST 0.567308 (A-B), 0.343750 (A-C), 0.187500 (B-C). The
// pairs are too large to permute: their tests are refused, the matrix stays.
TEST_F(HugeSamplesE2E, PairwiseFstOfSamplesThatTogetherPassACount)
{
    write("p.drp", standard_project("Three large samples",
                                    {{"A", "\t\t\th1\t500000000\t0 1 0\n"
                                           "\t\t\th2\t300000000\t1 1 0\n"},
                                     {"B", "\t\t\th1\t300000000\n"
                                           "\t\t\th3\t500000000\t0 0 1\n"},
                                     {"C", "\t\t\th2\t400000000\n\t\t\th3\t400000000\n"}}));
    for (const char* permutations : {"0", "100"}) {
        SCOPED_TRACE(permutations);
        fs::remove_all(work / "p.res");
        write("p.drs", run_settings_text({{"TaskNumber", "1024"},
                                          {"ComputePairwiseFST", "1"},
                                          {"PrintFstVals", "1"},
                                          {"NumPermutationsFST", permutations},
                                          {"ComputeDistanceMatrixAMOVA", "1"}}));
        const std::string log = log_of_run();
        const std::string text = read_text(work / "p.res" / "p.htm");
        EXPECT_THAT(text, HasSubstr("\n           2   0.56731   0.00000\n"
                                    "           3   0.34375   0.18750   0.00000\n"));
        EXPECT_THAT(log, Not(HasSubstr("ERROR")));
        EXPECT_THAT(text, Not(HasSubstr("ERROR")));
        const bool tested = permutations[0] != '0';
        for (const char* pair : {"1 and 2", "1 and 3", "2 and 3"}) {
            const std::string refusal = std::string("Pairwise permutation tests of samples ")
                                        + pair + " not computed: their 1600000000 gene copies "
                                        "are more than the 536870912 that can be permuted\n";
            EXPECT_EQ(count_of(text, "\n" + refusal), tested ? 1 : 0) << pair;
            EXPECT_EQ(count_of(log, "\t" + refusal), tested ? 1 : 0) << pair;
        }
    }
}

// Two samples of 250,000,000 gene copies fit the table budget together (a
// vector of 2 GB) but not an address space of 1.5 GB: the AMOVA's and the
// pair's permutation tests are refused when their vector cannot be
// allocated, and the run goes on. A = 1.5e8 h1 + 1e8 h2, B = 1e8 h1 +
// 1.5e8 h3 (h1 to h3 as above): in exact fractions SSD among 110000000,
// within 180000000, Va 0.44, Vb 0.36, FST 0.55, for the AMOVA and the pair
// alike. Under the address sanitizer, whose address space is not limited,
// the vectors would be held and permuted: the test does not run there.
TEST_F(HugeSamplesE2E, PermutationTestsThatTheMemoryCannotHold)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address space is not limited under the address sanitizer";
#endif
    limit_address_space(1572864);
    write("p.drp", standard_project("Two samples to permute",
                                    {{"A", "\t\t\th1\t150000000\t0 1 0\n"
                                           "\t\t\th2\t100000000\t1 1 0\n"},
                                     {"B", "\t\t\th1\t100000000\n"
                                           "\t\t\th3\t150000000\t0 0 1\n"}}));
    write("p.drs", run_settings_text({{"TaskNumber", "1536"},
                                      {"HaplAMOVA", "1"},
                                      {"NumPermutationsAMOVA", "100"},
                                      {"ComputePairwiseFST", "1"},
                                      {"PrintFstVals", "1"},
                                      {"NumPermutationsFST", "100"},
                                      {"ComputeDistanceMatrixAMOVA", "1"}}));
    const std::string log = log_of_run();
    const std::string text = read_text(work / "p.res" / "p.htm");
    const std::string held = " gene copies cannot be held in memory to be permuted\n";
    for (std::string const& refusal :
         {std::string("AMOVA permutation tests not computed: the 500000000 gene copies of "
                      "the structure cannot be held in memory to be permuted\n"),
          "Pairwise permutation tests of samples 1 and 2 not computed: their 500000000" + held}) {
        EXPECT_EQ(count_of(text, "\n" + refusal), 1) << refusal;
        EXPECT_EQ(count_of(log, "\t" + refusal), 1) << refusal;
    }
    EXPECT_THAT(text, HasSubstr("\n Among\n populations      1  110000000.000        0.44000 Va"
                                "            55.00\n"));
    EXPECT_THAT(text, HasSubstr(" Fixation Index      FST :      0.55000\n"));
    EXPECT_THAT(text, HasSubstr("\n           2   0.55000   0.00000\n"));
    EXPECT_THAT(text, HasSubstr("\n           2  -1.00000+-0.0000           *\n"
                                "\nA pair of samples whose gene copies cannot be held in memory "
                                "to be permuted was not tested: its P values are given as -1\n"));
    EXPECT_THAT(text, Not(HasSubstr("that can be permuted")));
    EXPECT_THAT(log, Not(HasSubstr("ERROR")));
}

// The project of three MICROSAT samples of genotypes (unknown phase) at two
// loci, each individual record's count multiplied by `scale`. A (5 records
// a1, 5 a2 at scale 1): a1 100 150 / 102 150 three times, a2 100 152 /
// 100 150 twice; B: b1 100 150 / 102 150 twice, b2 104 152 / 100 150 three
// times; C: c1 100 150 / 100 150 once, c2 102 152 / 104 150 four times.
std::string genotype_project(long long scale)
{
    auto records = [scale](std::string const& name, long long n1, std::string const& g1,
                           long long n2, std::string const& g2) {
        return "\t\tSampleName=\"" + name + "\"\n\t\tSampleSize=" + std::to_string(5 * scale)
               + "\n\t\tSampleData={\n\t\t\t" + name + "1\t" + std::to_string(n1 * scale) + "\t"
               + g1 + "\n\t\t\t" + name + "2\t" + std::to_string(n2 * scale) + "\t" + g2
               + "\n\t\t}\n";
    };
    return "[Profile]\n\tTitle=\"Genotypes\"\n\tNbSamples=3\n\tDataType=MICROSAT\n"
           "\tGenotypicData=1\n\tGameticPhase=0\n\tLocusSeparator=WHITESPACE\n"
           "\tMissingData='?'\n[Data]\n\t[[Samples]]\n"
           + records("a", 3, "100 150\n\t\t\t\t102 150", 2, "100 152\n\t\t\t\t100 150")
           + records("b", 2, "100 150\n\t\t\t\t102 150", 3, "104 152\n\t\t\t\t100 150")
           + records("c", 1, "100 150\n\t\t\t\t100 150", 4, "102 152\n\t\t\t\t104 150");
}

std::string pairwise_settings()
{
    return run_settings_text({{"TaskNumber", "1024"},
                              {"ComputePairwiseFST", "1"},
                              {"PrintFstVals", "1"},
                              {"NumPermutationsFST", "0"},
                              {"ComputeDistanceMatrixAMOVA", "1"}});
}

// Three samples of 5,000,000 individuals of two genotypes each: the gene
// copies are counted from the individuals' records, and their pairwise FSTs
// come in the 512 MB of the run as for five individuals a sample. Haplotype
// counts (millions) A: 100 150 5, 102 150 3, 100 152 2; B: 100 150 5,
// 102 150 2, 104 152 3; C: 100 150 2, 102 152 4, 104 150 4; distance: the
// number of loci that differ. The two-sample AMOVA in exact fractions gives
// FST 0.082474 (A-B), 0.211860 (A-C), 0.068966 (B-C), and at scale 1
// -0.019465, 0.124294, -0.034483.
TEST_F(HugeSamplesE2E, GenotypesOfLargeCountsRunFromTheirCounts)
{
    const struct {
        long long scale;
        const char* matrix;
    } cases[] = {
        {1, "\n           2  -0.01947   0.00000\n           3   0.12429  -0.03448   0.00000\n"},
        {1000000, "\n           2   0.08247   0.00000\n           3   0.21186   0.06897   0.00000\n"},
    };
    write("p.drs", pairwise_settings());
    for (auto const& c : cases) {
        SCOPED_TRACE(c.scale);
        fs::remove_all(work / "p.res");
        write("p.drp", genotype_project(c.scale));
        log_of_run();
        EXPECT_THAT(read_text(work / "p.res" / "p.htm"), HasSubstr(c.matrix));
    }
}

// The locus-by-locus AMOVA with the individual level of the three samples
// of 5 s individuals above in one group: each locus keeps the records'
// counts, so that at s = 1,000,000 it runs in the 512 MB of the run. Over
// the three samples (10 s gene copies each, N = 30 s), locus 1 counts 100
// 14 s, 102 9 s, 104 7 s and locus 2 150 21 s, 152 9 s; 12 s and 9 s
// individuals are heterozygous. By pairs of differing gene copies over N:
// locus 1 SSD total 287 s / 30, within samples (21 + 31 + 32) s / 10, within
// individuals 12 s / 2; locus 2 189 s / 30, (16 + 21 + 24) s / 10, 9 s / 2.
// With 15 s - 3 d.f. among individuals, Vc = SSD within individuals / 15 s,
// Vb = (SSD among individuals / (15 s - 3) - Vc) / 2 and Va = (SSD among
// samples / 2 - 2 Vb - Vc) / 10 s.
TEST_F(HugeSamplesE2E, LocusByLocusAmovaOfGenotypesFromTheirCounts)
{
    write("p.drs", run_settings_text({{"TaskNumber", "512"},
                                      {"LocByLocAMOVA", "1"},
                                      {"IncludeIndividualLevel", "1"},
                                      {"NumPermutationsAMOVA", "0"}}));
    write("p.drp", genotype_project(1000000)
                       + "\t[[Structure]]\n\t\tStructureName=\"One\"\n\t\tNbGroups=1\n"
                         "\t\tGroup={\n\t\t\t\"a\"\n\t\t\t\"b\"\n\t\t\t\"c\"\n\t\t}\n");
    log_of_run();
    const std::string text = read_text(work / "p.res" / "p.htm");
    EXPECT_THAT(text, HasSubstr(
        "\n      1  1166666.66667      2        0.05833       17.24137  2400000.00000 14999997"
        "       -0.12000      -35.46798  6000000.00000 15000000        0.40000      118.22660"
        "  -0.42857      N.A.   0.17241      N.A.  -0.18227      N.A.\n"
        "      2   200000.00000      2        0.01000        4.68749  1600000.00000 14999997"
        "       -0.09667      -45.31249  4500000.00000 15000000        0.30000      140.62500"
        "  -0.47541      N.A.   0.04687      N.A.  -0.40625      N.A.\n"));
}

// The linkage disequilibrium test of genotypes of unknown phase permutes
// the individuals' gene copies, laid out from their counts. Sample a holds
// 3 s individuals 100/102 150/150 and 2 s individuals 100/100 150/152: no
// double heterozygote, so ln L(LD) = s (3 ln 0.3 + 2 ln 0.2) with haplotype
// frequencies 0.5, 0.3, 0.2, and ln L(LE) = s (3 ln (0.42 x 0.64) +
// 2 ln (0.49 x 0.32)) with allele frequencies 0.7 / 0.3 and 0.8 / 0.2. At
// s = 200,000 (1,000,000 individuals) the permutations run in 512 MB; at
// s = 5,000,000 the individuals cannot be held, and the test of each pair
// is refused with its reason while the statistic is still given. Not run
// under the address sanitizer, whose address space is not limited.
TEST_F(HugeSamplesE2E, LinkageDisequilibriumOfGenotypesFromTheirCounts)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address space is not limited under the address sanitizer";
#endif
    const struct {
        long long scale;
        std::string likelihoods, test;
    } cases[] = {
        {200000, "LnLHood LD : -1366158.84757          LnLHood LE : -1529386.27063\n",
         "(3 permutations done)     Chi-square test value=326454.84611 (P =  0.00000,  1 d.f.)\n"},
        {5000000, "LnLHood LD : -34153971.18923          LnLHood LE : -38234656.76566\n",
         "Exact P= not tested (no permutation)     Chi-square test value=8161371.15285 (P =  "
         "0.00000,  1 d.f.)\n"},
    };
    write("p.drs", run_settings_text({{"TaskNumber", "16"},
                                      {"MakeExactTestLD", "1"},
                                      {"MarkovChainStepsLD", "2"}}));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.scale);
        fs::remove_all(work / "p.res");
        write("p.drp", genotype_project(c.scale));
        const std::string log = log_of_run();
        const std::string results = read_text(work / "p.res" / "p.htm");
        EXPECT_THAT(results, HasSubstr(c.likelihoods));
        EXPECT_THAT(results, HasSubstr(c.test));
        const std::string refusal = "Permutation test of linkage disequilibrium between loci 0 "
                                    "and 1 not computed: its 25000000 individuals cannot be held "
                                    "in memory to be permuted\n";
        EXPECT_EQ(count_of(log, "\t" + refusal), c.scale == 5000000 ? 3 : 0);
    }
}

// A project whose sample the memory cannot hold (300,000 individuals, each
// of its own alleles, in 64 MB) ends at its reading: the log and the results
// name the sample and the line reached, the console the project; the next
// project of the run list runs, and the exit status says that one did not.
// Under the address sanitizer, whose address space is not limited, the
// sample would be read: the test does not run there.
TEST_F(HugeSamplesE2E, SampleThatTheMemoryCannotHoldEndsOnlyItsProject)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address space is not limited under the address sanitizer";
#endif
    limit_address_space(65536);
    std::string crowd = "[Profile]\n\tTitle=\"Crowd\"\n\tNbSamples=1\n\tDataType=MICROSAT\n"
                        "\tGenotypicData=1\n\tGameticPhase=0\n\tLocusSeparator=WHITESPACE\n"
                        "\tMissingData='?'\n[Data]\n\t[[Samples]]\n\t\tSampleName=\"Crowd\"\n"
                        "\t\tSampleSize=300000\n\t\tSampleData={\n";
    for (int i = 0; i < 300000; ++i)
        crowd += "\t\t\ti" + std::to_string(i) + "\t1\t" + std::to_string(1000000 + i)
                 + " 7\n\t\t\t\t" + std::to_string(2000000 + i) + " 9\n";
    write("crowd.drp", crowd + "\t\t}\n");
    write("p.drp", genotype_project(1));
    write("p.drs", pairwise_settings());
    write("dro_run.txt", ".\nuse_spe_settings\np.drs\ncrowd.drp\n0\n0\np.drp\n0\n0\nend\n");

    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(err, HasSubstr("drovexec: crowd.drp: The run was interrupted by an error: "
                               "not enough memory (see the log)\n"));
    const std::string log = read_text(work / "crowd.res" / "Drovalen_log.txt");
    const std::string step = "Reading sample \"Crowd\" (line ";
    EXPECT_THAT(log, HasSubstr("\t" + step));
    EXPECT_THAT(log, HasSubstr(") ran out of memory\n"));
    EXPECT_THAT(log, HasSubstr(" #[MEMORY # 1] from function \"Samples::NewRead()\" : "
                               "not enough memory\n"));
    EXPECT_THAT(log, HasSubstr("Error during run of crowd.drp"));
    EXPECT_THAT(read_text(work / "crowd.res" / "crowd.htm"), HasSubstr("\n" + step));
    EXPECT_THAT(read_text(work / "p.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of p.drp"));
    EXPECT_THAT(read_text(work / "p.res" / "p.htm"), HasSubstr("   0.12429  -0.03448   0.00000\n"));
}

}  // namespace

// A sample of 2,000 individuals at 2,000 STANDARD loci takes 8 MB as text
// but 64 MB as vectors of alleles (a pointer per locus and gene copy): in
// 48 MB it is read, and its vectors end the project. The log names the
// step and the sample, the results too (the name escaped as on the rest of
// the page) with the reason; the next project of the run list runs. Not run
// under the address sanitizer, whose address space is not limited.
TEST_F(HugeSamplesE2E, AlleleVectorsThatTheMemoryCannotHoldEndOnlyTheirProject)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address space is not limited under the address sanitizer";
#endif
    limit_address_space(49152);
    std::string wide = "[Profile]\n\tTitle=\"Wide\"\n\tNbSamples=1\n\tDataType=STANDARD\n"
                       "\tGenotypicData=1\n\tGameticPhase=0\n\tLocusSeparator=NONE\n"
                       "\tMissingData='?'\n[Data]\n\t[[Samples]]\n\t\tSampleName=\"W & <t>\"\n"
                       "\t\tSampleSize=2000\n\t\tSampleData={\n";
    for (int i = 0; i < 2000; ++i) {
        std::string copies[2];
        for (int j = 0; j < 2000; ++j) {
            copies[0] += "ABCD"[(i + j) % 4];
            copies[1] += "ABC"[(3 * i + j) % 3];
        }
        wide += "\t\t\ti" + std::to_string(i) + "\t1\t" + copies[0] + "\n\t\t\t\t" + copies[1]
                + "\n";
    }
    write("wide.drp", wide + "\t\t}\n");
    write("p.drp", genotype_project(1));
    write("p.drs", pairwise_settings());
    write("dro_run.txt", ".\nuse_spe_settings\np.drs\nwide.drp\n0\n0\np.drp\n0\n0\nend\n");

    EXPECT_EQ(run(""), 1);
    const std::string reason = "The run was interrupted by an error: not enough memory";
    EXPECT_THAT(err, HasSubstr("drovexec: wide.drp: " + reason + " (see the log)\n"));
    const std::string step = "Building vectors of alleles of sample \"";
    const std::string log = read_text(work / "wide.res" / "Drovalen_log.txt");
    EXPECT_THAT(log, HasSubstr("\n\t" + step + "W & <t>\" (4000 gene copies) ran out of memory\n"));
    EXPECT_THAT(log, HasSubstr(" #[MEMORY # 1] from function \"Samples::build_all_vectors()\" : "
                               "not enough memory\n"));
    EXPECT_THAT(log, HasSubstr("Error during run of wide.drp"));
    EXPECT_THAT(read_text(work / "wide.res" / "wide.htm"),
                HasSubstr("\n" + step + "W &amp; &lt;t&gt;\" (4000 gene copies) ran out of memory\n"
                          " #[MEMORY # 1] : not enough memory\n\n" + reason + "\n"));
    EXPECT_THAT(read_text(work / "p.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of p.drp"));
}

namespace {

// Two samples of 30,000 phased individuals fit in 90 MB, but the group
// level's copy of both into one pooled sample does not: the log and the
// results name the pooling step, the group and the pooled sample, the
// console the project. Not run under the address sanitizer, whose address
// space is not limited.
TEST_F(HugeSamplesE2E, PoolingThatTheMemoryCannotHoldNamesTheGroup)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address space is not limited under the address sanitizer";
#endif
    limit_address_space(90000);
    std::string pool = "[Profile]\n\tTitle=\"Pool\"\n\tNbSamples=2\n\tDataType=MICROSAT\n"
                       "\tGenotypicData=1\n\tGameticPhase=1\n\tLocusSeparator=WHITESPACE\n"
                       "\tMissingData='?'\n[Data]\n\t[[Samples]]\n";
    for (int s = 0; s < 2; ++s) {
        pool += "\t\tSampleName=\"S" + std::to_string(s + 1)
                + "\"\n\t\tSampleSize=60000\n\t\tSampleData={\n";
        for (int i = 0; i < 30000; ++i)
            pool += "\t\t\ti" + std::to_string(i) + "\t1\t" + std::to_string(100 + i % 50)
                    + " 7\n\t\t\t\t" + std::to_string(200 + i / 50 % 50) + " 9\n";
        pool += "\t\t}\n";
    }
    write("p.drp", pool + "\t[[Structure]]\n\t\tStructureName=\"One\"\n\t\tNbGroups=1\n"
                          "\t\tGroup={\n\t\t\t\"S1\"\n\t\t\t\"S2\"\n\t\t}\n");
    write("p.drs", run_settings_text({{"TaskNumber", "1"}, {"ComputeSumStatsWithinGroups", "1"}}));

    EXPECT_EQ(run("p.drp p.drs"), 1);
    EXPECT_THAT(out, HasSubstr("    p.drp: not run: the run was interrupted by an error: not "
                               "enough memory (see the log p.res/Drovalen_log.txt)\n"));
    const std::string step = "Pooling the samples of group 1 into sample \"Group1\" (120000 gene "
                             "copies) ran out of memory\n";
    EXPECT_THAT(read_text(work / "p.res" / "Drovalen_log.txt"), HasSubstr("\t" + step));
    EXPECT_THAT(read_text(work / "p.res" / "p.htm"), HasSubstr("\n" + step));
}

}  // namespace
