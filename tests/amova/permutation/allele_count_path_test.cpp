// The AMOVA and the pairwise comparisons of microsatellite data read from a
// project file, run twice on the same converted gene copies: with the sums
// from allele counts (no matrix made) and with the gene-copy distance
// matrix. Every printed line, every P value of the AMOVA and pairwise tests
// drawn from the same seed, and every null distribution kept in a file must
// be the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "amova/amova_fixture.h"
#include "amova/permutation/permutation_plan.h"
#include "core/random.h"

namespace {

class AlleleCountPathTest : public AmovaTest {
protected:
    void SetUp() override
    {
        AmovaTest::SetUp();
        fs::path path = write_file("p.drp", project_text());
        settings::input_file = path.string().c_str();
        s.project_dir = (dir.string() + "/").c_str();
        project.profile.RunSettings = &s;
        ASSERT_EQ(project.newOpen(), 1);
        // The individuals become gene copies, as before every structure analysis.
        s.TaskNumber = 0;
        project.GenStructCalculations(&results);
        s.TaskNumber = settings::AMOVA | settings::PAIRWISE_FST;
        s.HaplAMOVA = 1;
        s.ComputeDistanceMatrixAMOVA = 1;
        s.NumPermutationsAMOVA = 0;
        s.ComputePairwiseFST = s.PrintMissIntermatchs = s.ComputeDeltaMuSqr = 1;
        s.PopSpecificFIS = s.PopSpecificFST = s.PrintFstVals = 1;
        s.NumPermutationsFST = 200;
        s.AllowedLevelOfMissingData = 0.2;
        s.build_sigm_histo_f_name();
    }

    virtual std::string project_text()
    {
        return read_text(fs::path(DROV_TEST_DATA) / "amova" / "ridges.drp");
    }

    // The null distributions of the four components kept in their files,
    // without the lines of the time they took.
    std::string null_files()
    {
        std::string kept;
        for (my_string const* name : {&s.va_file, &s.vb_file, &s.vc_file, &s.vd_file}) {
            if (!fs::exists(name->str))
                continue;
            std::istringstream text(read_text(name->str));
            for (std::string line; std::getline(text, line);)
                if (line.rfind("File creation time", 0) != 0
                    && line.rfind("Time for computation", 0) != 0)
                    kept += line + "\n";
            fs::remove(name->str);
        }
        return kept;
    }

    // The results of the AMOVA with its pairwise comparisons; `counted`:
    // the distances as the run sets them up, else the matrix.
    std::string structure_results(bool counted)
    {
        if (counted) {
            EXPECT_EQ(project.calc_dist_matrix(s.DistanceMethodAMOVA, s.GammaAValueAMOVA), 1);
            EXPECT_NE(project.dist_sums.method(), LocusCountSums::NONE);
            EXPECT_EQ(project.dist_mat.n, 0);
        } else {
            EXPECT_EQ(project.calc_dist_matrix(project.haplo_list, s.DistanceMethodAMOVA,
                                               s.GammaAValueAMOVA),
                      1);
            EXPECT_EQ(project.dist_mat.n, project.haplo_list.list.count);
        }
        const std::string before = results_text();
        long seed = -77;
        ran3(&seed);
        EXPECT_EQ(project.AMOVA(project.dist_mat, project.haplo_list, *project.samples,
                                *project.structure, project.allele_db, &record),
                  1);
        return results_text().substr(before.size());
    }
};

TEST_F(AlleleCountPathTest, EveryPrintedValueAsFromTheMatrix)
{
    struct Case {
        const char* name;
        int method;           // DistanceMethodAMOVA
        int individuals;      // IncludeIndividualLevel
        std::vector<std::vector<int>> groups;  // samples by index
        bool phase_known;     // else gametic phase unknown, as in the project
        int permutations;     // NumPermutationsAMOVA, with KeepNullDistrib
        const char* heading;  // of the design's table
        Amova::Design design;
    };
    const std::vector<std::vector<int>> slopes = {{0, 1}, {2, 3, 4}}, one = {{0, 1, 2, 3, 4}};
    const Case cases[] = {
        {"groups, different alleles", 0, 0, slopes, false, 0, " Among\n groups",
         Amova::GROUPS_WHOLE_INDIVIDUALS},
        {"groups and individuals, squared sizes", 1, 1, slopes, false, 0,
         " Within\n individuals", Amova::GROUPS_INDIVIDUALS},
        {"one group and individuals, different alleles", 0, 1, one, false, 0,
         " Within\n individuals", Amova::ONE_GROUP_INDIVIDUALS},
        {"one group, squared sizes", 1, 0, one, false, 0, " Among\n populations",
         Amova::ONE_GROUP_WHOLE_INDIVIDUALS},
        // The permutation tests of every design.
        {"tested groups of gene copies", 1, 0, slopes, true, 100, "Vc and FST", Amova::GROUPS},
        {"tested one group of gene copies", 0, 0, one, true, 100, "Va and FST", Amova::ONE_GROUP},
        {"tested groups of whole individuals", 0, 0, slopes, false, 100, "Va and FCT",
         Amova::GROUPS_WHOLE_INDIVIDUALS},
        {"tested one group of whole individuals", 1, 0, one, false, 100, "Va and FST",
         Amova::ONE_GROUP_WHOLE_INDIVIDUALS},
        {"tested groups and individuals", 0, 1, slopes, false, 100, "Vd and FIT",
         Amova::GROUPS_INDIVIDUALS},
        {"tested one group and individuals", 1, 1, one, true, 100, "Vc and FIT",
         Amova::ONE_GROUP_INDIVIDUALS},
        {"tested one population and individuals", 0, 1, {{2}}, false, 100, "Va and FIS",
         Amova::ONE_POP_INDIVIDUALS},
    };
    // Which way the permuted sums take without a matrix depends on the loci
    // and the permutations: at all four loci the pairs' 200 permutations
    // read a table of each pair's haplotypes (of its individuals where they
    // are exchanged whole), and the designs with the
    // individual level a table of all haplotypes; at the three loci below
    // the level of missing data, or with 5 permutations of the pairs, the
    // allele counts of the gene copies and of the populations' haplotypes.
    struct Way {
        double missing;        // AllowedLevelOfMissingData
        int pairPermutations;  // NumPermutationsFST
    };
    for (Way const way : {Way{0.3, 200}, Way{0.2, 5}}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name + std::string(", missing level ") + std::to_string(way.missing)
                         + ", " + std::to_string(way.pairPermutations) + " pair permutations");
            s.AllowedLevelOfMissingData = way.missing;
            s.NumPermutationsFST = way.pairPermutations;
            s.DistanceMethodAMOVA = c.method;
            s.IncludeIndividualLevel = c.individuals;
            s.NumPermutationsAMOVA = c.permutations;
            s.KeepNullDistrib = c.permutations > 0;
            project.samples->GameticPhase = c.phase_known;
            groups(c.groups);
            std::string counted = structure_results(true);
            std::string countedNull = null_files();
            std::string matrix = structure_results(false);
            EXPECT_EQ(record.amova_case, Amova::result_code(c.design));
            EXPECT_NE(counted.find(c.heading), std::string::npos) << counted;
            EXPECT_NE(counted.find("Population pairwise FSTs"), std::string::npos) << counted;
            EXPECT_EQ(counted, matrix);
            EXPECT_EQ(countedNull, null_files());
            if (c.permutations > 0) {
                EXPECT_NE(counted.find("Histogram of variance components"), std::string::npos);
                EXPECT_NE(countedNull.find("Number of permutations : "), std::string::npos);
            }
        }
    }
}

// Three samples of 200 gene copies at two loci, 20 genotypes of known phase
// carried by 5 individuals each, their haplotypes drawn from the 49 allele
// combinations: the pairs' permutations take their sums from the allele
// counts of the split's distinct haplotypes.
class RepeatedHaplotypesTest : public AlleleCountPathTest {
protected:
    std::string project_text() override
    {
        std::string text = "[Profile]\nTitle=\"Herds\"\nNbSamples=3\nDataType=MICROSAT\n"
                           "GenotypicData=1\nGameticPhase=1\nLocusSeparator=WHITESPACE\n"
                           "MissingData='?'\n[Data]\n[[Samples]]\n";
        auto haplotype = [](int k, int herd) {
            return std::to_string(100 + 2 * (k % 7)) + " "
                   + std::to_string(200 + 2 * ((k / 7 + herd) % 7)) + "\n";
        };
        for (int herd = 0; herd < 3; ++herd) {
            text += "SampleName=\"Herd" + std::to_string(herd) + "\"\nSampleSize=100\n"
                    "SampleData={\n";
            for (int k = 0; k < 20; ++k)
                text += "g" + std::to_string(herd) + "_" + std::to_string(k) + " 5 "
                        + haplotype(2 * k, herd) + haplotype(2 * k + 1, herd);
            text += "}\n";
        }
        return text + "[[Structure]]\nStructureName=\"one\"\nNbGroups=1\n"
                      "Group={\n\"Herd0\"\n\"Herd1\"\n\"Herd2\"\n}\n";
    }
};

TEST_F(RepeatedHaplotypesTest, EveryPrintedValueAsFromTheMatrix)
{
    s.NumPermutationsAMOVA = 100;
    s.KeepNullDistrib = 1;
    for (int method : {0, 1}) {
        SCOPED_TRACE(method == 0 ? "different alleles" : "squared sizes");
        s.DistanceMethodAMOVA = method;
        std::string counted = structure_results(true);
        std::string countedNull = null_files();
        std::string matrix = structure_results(false);
        EXPECT_EQ(record.amova_case, Amova::result_code(Amova::ONE_GROUP));
        EXPECT_NE(counted.find("FST P values"), std::string::npos) << counted;
        EXPECT_EQ(counted, matrix);
        EXPECT_EQ(countedNull, null_files());
    }
}

}  // namespace

namespace {

using permutation_plan::Way;

struct Project {
    const char* name;
    std::string text;
};

// The results and null distributions of the pairwise comparisons with their
// divergence tests and of the AMOVA with its kept null distributions, with
// every way of the permuted sums forced in turn, from the allele counts and
// from the matrix.
class EveryWayTest : public AlleleCountPathTest,
                     public ::testing::WithParamInterface<Project> {
protected:
    std::string project_text() override { return GetParam().text; }
};

TEST_P(EveryWayTest, SameValuesWhicheverWay)
{
    s.UnequalPopSizeDiv = 1;
    s.NumPermutationsAMOVA = 100;
    s.KeepNullDistrib = 1;
    s.DistanceMethodAMOVA = 1;
    const std::string cheapest = structure_results(true);
    const std::string cheapestNull = null_files();
    EXPECT_NE(cheapest.find("PXY P value"), std::string::npos) << cheapest;
    EXPECT_NE(cheapestNull.find("Number of permutations : "), std::string::npos);
    for (Way way : {permutation_plan::COPY_COUNTS, permutation_plan::HAPLOTYPE_COUNTS,
                    permutation_plan::HAPLOTYPE_TABLE, permutation_plan::INDIVIDUAL_TABLE,
                    permutation_plan::MATRIX})
        for (bool counted : {true, false}) {
            SCOPED_TRACE("way " + std::to_string(way) + (counted ? ", counts" : ", matrix"));
            s.forced_permutation_way = way;
            EXPECT_EQ(structure_results(counted), cheapest);
            EXPECT_EQ(null_files(), cheapestNull);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Projects, EveryWayTest,
    ::testing::Values(
        Project{"ridges", read_text(fs::path(DROV_TEST_DATA) / "amova" / "ridges.drp")},
        Project{"basins", read_text(fs::path(DROV_TEST_DATA) / "amova" / "basins.drp")},
        Project{"colonies", read_text(fs::path(DROV_TEST_DATA) / "amova" / "colonies.drp")}),
    [](::testing::TestParamInfo<Project> const& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
