// The distance matrix between the haplotypes of the project's list: the
// distances counted by hand, the constant matrix of conventional
// F-statistics, the settings it borrows, its failure, and the report on the
// loci with missing data.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

#include "amova/distance_matrix.h"
#include "amova/results_file_fixture.h"
#include "support/temp_log.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Builds on the results-file fixture and adds a way to snapshot the four settings that the tests
// expect calc_dist_matrix to leave unchanged, whether the computation succeeds or fails.
class DistanceMatrixTest : public ResultsFileTest {
protected:
    struct Borrowed {
        int task, method, infer;
        double gamma;
        // All four fields must match, and gamma is compared exactly, since the settings are only
        // expected to be restored, never recomputed.
        bool operator==(Borrowed const& o) const
        {
            return task == o.task && method == o.method && infer == o.infer && gamma == o.gamma;
        }
    };
    Borrowed borrowed() const
    {
        return {s.TaskNumber, s.DistanceMethodAMOVA, s.InferHaplotypeDefinitionFromDistanceMatrix,
                s.GammaAValueAMOVA};
    }
};

// Each new sequence takes the next row, so ACGTAC is 0, ACGAAC is 1 and TCGAAC is 2, and the copy
// of ACGTAC in B adds no row. Entries count differing sites: ACGTAC and TCGAAC differ at sites 1
// and 4, which gives 2.
TEST_F(DistanceMatrixTest, DnaDistancesCountedByHand)
{
    haplotypic_sample("A", {{"ACGTAC", 2}, {"ACGAAC", 1}});
    haplotypic_sample("B", {{"TCGAAC", 3}, {"ACGTAC", 1}});
    build_vectors();
    // Because AMOVA is in the task, the usable-loci report goes to the results file, and the later
    // check on the 6 usable loci relies on that.
    s.TaskNumber = settings::AMOVA | settings::MANTEL_TEST;
    s.HaplAMOVA = 1;
    // These values are set away from their defaults so that the comparison after the call can
    // detect any that are not put back.
    s.DistanceMethodAMOVA = 3;
    s.GammaAValueAMOVA = 0.5;
    s.InferHaplotypeDefinitionFromDistanceMatrix = 1;
    Borrowed before = borrowed();
    // A return of 1 is the success value, and the failure test below expects 0.
    ASSERT_EQ(project.calc_dist_matrix(0, 0.0), 1);
    EXPECT_EQ(borrowed(), before);
    DistMat& d = project.dist_mat;
    EXPECT_EQ(d.size, 3);
    EXPECT_EQ(d.n, 3);
    EXPECT_EQ(d.constant_mode, 0);
    EXPECT_EQ(d(1, 0), 1.0);  // ACGTAC - ACGAAC
    EXPECT_EQ(d(2, 0), 2.0);  // ACGTAC - TCGAAC
    EXPECT_EQ(d(2, 1), 1.0);
    EXPECT_EQ(d(0, 0), 0.0);
    EXPECT_EQ(project.dist_work_pop, nullptr);
    EXPECT_THAT(results_text(), HasSubstr("\nNumber of usable loci for distance computation : 6"));
}

// With a single distinct sequence, the four copies collapse to one row whose only entry is 0.
TEST_F(DistanceMatrixTest, OneHaplotypeGivesAZeroMatrixOfOneRow)
{
    haplotypic_sample("A", {{"ACGT", 4}});
    build_vectors();
    ASSERT_EQ(project.calc_dist_matrix(0, 0.0), 1);
    EXPECT_EQ(project.dist_mat.size, 1);
    EXPECT_EQ(project.dist_mat.n, 1);
    EXPECT_EQ(project.dist_mat(0, 0), 0.0);
    // Neither AMOVA nor pairwise FST asked: no report.
    EXPECT_EQ(results_text(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "MissDataPerLocus.txt"));
}

TEST_F(DistanceMatrixTest, ConventionalFStatisticsOfFrequencies)
{
    // This is the frequency profile with conventional F-statistics. Three haplotype names give 3
    // rows, stored as a constant matrix with 1 off the diagonal and 0 on it, and only PAIRWISE_FST
    // is requested.
    use_profile(FREQUENCY, 0, 1);
    haplotypic_sample("A", {{"h1", 2}, {"h2", 1}});
    haplotypic_sample("B", {{"h3", 2}});
    s.ComputeConventionalFST = 1;
    s.TaskNumber = settings::PAIRWISE_FST;
    ASSERT_EQ(project.calc_dist_matrix(0, 0.0), 1);
    DistMat& d = project.dist_mat;
    EXPECT_EQ(d.constant_mode, 1);
    EXPECT_EQ(d.n, 2);
    EXPECT_EQ(d.size, 3);
    EXPECT_EQ(d(2, 1), 1.0);
    EXPECT_EQ(d(2, 2), 0.0);
    EXPECT_EQ(results_text(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "MissDataPerLocus.txt"));
}

// Labels of a matrix of another size would be read past their end.
TEST_F(DistanceMatrixTest, LabelsOfAnotherSizeAreDropped)
{
    // Labels are created here for a 2-row matrix, but the sample below yields 3 haplotypes, so
    // keeping those labels would be unsafe.
    project.dist_mat.initializeMatrixAndArrays(2);
    project.dist_mat.labels[0] = "x";
    haplotypic_sample("A", {{"ACGT", 1}, {"ACGG", 1}, {"TCGG", 1}});
    build_vectors();
    ASSERT_EQ(project.calc_dist_matrix(0, 0.0), 1);
    EXPECT_EQ(project.dist_mat.labels, nullptr);
    std::ostringstream out;
    out << project.dist_mat;
    // The printed size comes from the new matrix, not from the 2 rows the labels were made for.
    EXPECT_THAT(out.str(), HasSubstr("MatrixSize= 3\n"));
}

// No haplotype, no matrix: ERROR 136, the old matrix and the settings stay.
TEST_F(DistanceMatrixTest, FailureKeepsTheOldMatrixAndTheSettings)
{
    haplotypic_sample("A", {{"ACGT", 1}, {"ACGG", 1}});
    build_vectors();
    // This first successful call leaves a 2-row matrix in place, and the failing call below must
    // not replace it.
    ASSERT_EQ(project.calc_dist_matrix(0, 0.0), 1);
    Haplo_DB empty;
    s.TaskNumber = settings::PAIRWISE_FST;
    Borrowed before = borrowed();
    // The log read here is discarded, so the check that follows looks only at what the failing
    // call writes.
    log_text();
    EXPECT_EQ(project.calc_dist_matrix(empty, 0, 0.0), 0);
    EXPECT_EQ(borrowed(), before);
    EXPECT_THAT(log_text(), HasSubstr("\"Project::calc_dist_matrix()\" : distance matrix could "
                                      "not be computed"));
    EXPECT_EQ(project.dist_mat.size, 2);
    EXPECT_EQ(project.dist_mat(1, 0), 1.0);
    EXPECT_EQ(project.dist_work_pop, nullptr);
}

// ---- the report on usable loci ----

std::string report(std::vector<int> const& usable)
{
    PopGenetics sample;
    int L = static_cast<int>(usable.size());
    // At least one int is allocated, so the case with no loci still hands the writer a valid
    // array.
    sample.LocusUsable = new int[L > 0 ? L : 1];
    for (int k = 0; k < L; ++k) {
        sample.LocusUsable[k] = usable[k];
        // The usable count is the number of 1 flags, which matches the count the expected report
        // prints.
        sample.NumUsableLoci += usable[k];
    }
    std::ostringstream out;
    // The report is written with the level 0.05 and L loci.
    write_missing_data_report(out, sample, 0.05, L);
    return out.str();
}

std::string numbers(int from, int to)
{
    std::string text;
    char cell[16];
    for (int k = from; k <= to; ++k) {
        // Each locus number is right-aligned in 4 columns and followed by two spaces, so
        // numbers(1, 2) gives "   1     2  ".
        std::snprintf(cell, sizeof cell, "%4d  ", k);
        text += cell;
    }
    return text;
}

TEST(MissingDataReport, LinesOfFifteenLoci)
{
    const std::string second_head = "\n\nList of loci with too much missing data :"
                                    "\n-----------------------------------------\n\n";
    const struct {
        const char* what;
        std::vector<int> usable;
        std::string usable_list, unusable_list;
    } cases[] = {
        {"30 usable", std::vector<int>(30, 1),
         numbers(1, 15) + "\n" + numbers(16, 30) + "\n", "NONE"},
        // After the 15th number each unusable locus adds a line break.
        {"15 usable then 2 unusable", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},
         numbers(1, 15) + "\n\n\n", numbers(16, 17)},
        {"none usable", {0, 0, 0}, "NONE", numbers(1, 3)},
        {"no locus", {}, "NONE", "NONE"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        int n = 0;
        for (int u : c.usable)
            n += u;
        // The expected text always has the same form: the count, the level, the usable list, a
        // fixed heading and the unusable list, where an empty list prints NONE.
        EXPECT_EQ(report(c.usable),
                  "\nNumber of usable loci for distance computation : " + std::to_string(n)
                      + "\nAllowed level of missing data                  : 0.05"
                        "\n\nList of usable loci :\n---------------------\n"
                      + c.usable_list + second_head + c.unusable_list + "\n\n");
    }
}

// An earlier section's fixed notation or precision on the stream does not
// reach the level, nor is the stream's own state changed for what follows.
TEST(MissingDataReport, LevelInItsOwnNotation)
{
    PopGenetics sample;
    sample.LocusUsable = new int[1]{1};
    const struct {
        double level;
        const char* text;
    } levels[] = {{0.05, "0.05"}, {0.092, "0.092"}, {0.1, "0.1"}};
    for (auto const& l : levels)
        for (int precision : {3, 6}) {
            // A fresh stream is made for each case, so fixed notation and precision 3 or 6 are the
            // only state carried in. The level must still print as 0.092 rather than 0.092000.
            std::ostringstream out;
            out << std::fixed << std::setprecision(precision);
            write_missing_data_report(out, sample, l.level, 1);
            EXPECT_THAT(out.str(), HasSubstr("Allowed level of missing data                  : "
                                             + std::string(l.text) + "\n"));
            // Both the precision and the fixed flag must survive the call.
            EXPECT_EQ(out.precision(), precision);
            EXPECT_TRUE(out.flags() & std::ios::fixed);
        }
}

// Site 3 is missing in 2 of 4 gene copies (more than allowed), site 5 in 1.
TEST_F(DistanceMatrixTest, MissingDataFileInTheResultFolder)
{
    // There are four copies in all. Site 3 holds a "?" in AC?TA and AC?T?, so 2/4 = 0.5 exceeds
    // 0.3 and locus 3 is listed as unusable. Site 5 has 1/4 = 0.25, which is within the limit, so
    // it stays usable.
    haplotypic_sample("A", {{"ACGTA", 2}, {"AC?TA", 1}});
    haplotypic_sample("B", {{"AC?T?", 1}});
    build_vectors();
    s.TaskNumber = settings::PAIRWISE_FST;
    s.AllowedLevelOfMissingData = 0.3;
    ASSERT_EQ(project.calc_dist_matrix(0, 0.0), 1);
    EXPECT_EQ(read_text(dir / "MissDataPerLocus.txt"),
              "Locus#\tFreq. missing data\n1\t0\n2\t0\n3\t0.5\n4\t0\n5\t0.25\n");
    EXPECT_THAT(results_text(), HasSubstr("   1     2     4     5  \n\nList of loci with too much "
                                          "missing data :\n---"));
}

TEST_F(DistanceMatrixTest, UncreatableMissingDataFileIsReported)
{
    haplotypic_sample("A", {{"ACGTA", 2}, {"ACGTT", 1}});
    build_vectors();
    s.TaskNumber = settings::PAIRWISE_FST;
    // The missing-data file goes in the results file's folder, and here that folder does not
    // exist.
    s.results_file = (dir.string() + "/no_such_folder/run.htm").c_str();
    // The file that cannot be created only raises a warning in the log, and the matrix is still
    // computed, so the call returns 1.
    EXPECT_EQ(project.calc_dist_matrix(0, 0.0), 1);
    std::string log = log_text();
    EXPECT_THAT(log, HasSubstr("no_such_folder/MissDataPerLocus.txt"));
    EXPECT_THAT(log, HasSubstr("#[WARNING # 1] from function \"Project::calc_dist_matrix()\""));
}

}  // namespace
