// The AMOVA and the pairwise comparisons of microsatellite data read from a
// project file, run twice on the same converted gene copies: with the sums
// from allele counts (no matrix made) and with the gene-copy distance
// matrix. Every printed line, and every P value of the pairwise tests drawn
// from the same seed, must be the same.

#include <gtest/gtest.h>

#include <string>

#include "amova/amova_fixture.h"
#include "core/random.h"

namespace {

class AlleleCountPathTest : public AmovaTest {
protected:
    void SetUp() override
    {
        AmovaTest::SetUp();
        fs::path path = write_file("ridges.drp", read_text(fs::path(DROV_TEST_DATA) / "amova"
                                                            / "ridges.drp"));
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
        bool one_group;       // all samples in one group
        const char* heading;  // of the design's table
    };
    const Case cases[] = {
        {"groups, different alleles", 0, 0, false, " Among\n groups"},
        {"groups and individuals, squared sizes", 1, 1, false, " Within\n individuals"},
        {"one group and individuals, different alleles", 0, 1, true, " Within\n individuals"},
        {"one group, squared sizes", 1, 0, true, " Among\n populations"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        s.DistanceMethodAMOVA = c.method;
        s.IncludeIndividualLevel = c.individuals;
        if (c.one_group)
            groups({{0, 1, 2, 3, 4}});
        std::string counted = structure_results(true);
        std::string matrix = structure_results(false);
        EXPECT_NE(counted.find(c.heading), std::string::npos) << counted;
        EXPECT_NE(counted.find("Population pairwise FSTs"), std::string::npos) << counted;
        EXPECT_EQ(counted, matrix);
    }
}

}  // namespace
