/*
 * Tests RectMat, a dense matrix reached through operator() that writes a bounds report to the log,
 * whose square form feeds a Mantel-style statistic. compute_SSX gives the mean and centred sum of
 * squares of the cells below the diagonal. create_index and permute_index build and shuffle a row
 * permutation, and computeZ and sum_of_products combine two matrices through it. Each test runs in
 * the log folder of LogFolderTest, so expected reports are matched against log_text(). Shuffles
 * are compared draw by draw by restarting ran3 with the same negative seed, and file tests build
 * binary matrices with write_binary.
 */
#include "core/rectmat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "binary_matrix_file.h"
#include "core/my_string.h"
#include "core/read_failed.h"
#include "core/random.h"
#include "support/temp_log.h"

namespace {

// Reports and text lines are read back from the log.
class RectMatTest : public LogFolderTest {
protected:
    // Counts how often text occurs in all that has been logged so far, so a test can check how
    // many times one report was written when other reports are mixed in.
    int count(const std::string& text) const { return count_of(log_text(), text); }
};

// The out-of-range report of operator() from its closing bracket on; tests count this tail rather
// than match whole lines.
const std::string OUT_OF_BOUNDS =
    "] from function \"RectMat::operator()\" : array out of bounds\n";
// Logged when computeZ or sum_of_products is called before create_index; two tests expect it as
// the whole log.
const std::string Z_NO_INDEX =
    "RectMat::Z(const RectMat& M) : index matrix not available, Z value cannot be computed\n";

// Fills the full symmetric n by n matrix from the elements below the diagonal,
// given row by row: (1,0), (2,0), (2,1), (3,0) ...
void fill_symmetric(RectMat& m, const std::vector<double>& lower)
{
    // k follows the same order as the loops: for n = 3, k = 0 fills (1,0), k = 1 fills (2,0) and k
    // = 2 fills (2,1), so lower must hold n(n-1)/2 values.
    std::size_t k = 0;
    for (int i = 1; i < m.nrows; ++i)
        for (int j = 0; j < i; ++j) {
            m(i, j) = lower[k];
            m(j, i) = lower[k];
            ++k;
        }
}

// Requires a non-null index; sorting a copy and comparing it with 0, 1, ..., n-1 catches both a
// repeated and a missing row.
bool is_permutation_of_rows(const RectMat& m)
{
    std::vector<int> seen(m.index, m.index + m.nrows);
    std::sort(seen.begin(), seen.end());
    std::vector<int> expected(m.nrows);
    std::iota(expected.begin(), expected.end(), 0);
    return seen == expected;
}

}  // namespace

TEST_F(RectMatTest, ConstructionAndRowMajorCells)
{
    RectMat m(2, 3);
    EXPECT_EQ(m.nrows, 2);
    EXPECT_EQ(m.ncols, 3);
    // A new matrix has no permutation index until create_index is called.
    EXPECT_EQ(m.index, nullptr);
    EXPECT_EQ(m.diagonal_value, 0.0);
    EXPECT_EQ(m.off_diagonal_value, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m(i, j), 0.0);
    m(0, 1) = 5.0;
    EXPECT_EQ(m(1, 0), 0.0) << "(i, j) and (j, i) are different cells";
    EXPECT_EQ(&m(1, 2), &m.rows[1][2]);
    EXPECT_EQ(log_text(), "");
}

TEST_F(RectMatTest, OutOfRangeGivesAZeroedSpareCellAndTouchesNothing)
{
    RectMat m(2, 3);
    m(1, 2) = 7.0;
    // Each pair is out of range on at least one side of the 2x3 bounds: row 2, column 3, or a
    // negative row or column.
    const int bad[][2] = {{2, 0}, {0, 3}, {-1, 0}, {0, -1}, {2, 3}};
    for (const auto& ij : bad) {
        // A bad access returns a spare cell, not a real one, so the stray write of 99 must reach
        // neither the cells nor diagonal_value and off_diagonal_value, which are checked below.
        double& spare = m(ij[0], ij[1]);
        EXPECT_EQ(spare, 0.0);
        spare = 99.0;  // a stray write
    }
    EXPECT_EQ(count(OUT_OF_BOUNDS), 5);
    EXPECT_EQ(count(" #[ERROR # "), 5);
    EXPECT_EQ(m(9, 9), 0.0) << "the spare cell is zeroed each time";

    EXPECT_EQ(m.diagonal_value, 0.0);
    EXPECT_EQ(m.off_diagonal_value, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m(i, j), i == 1 && j == 2 ? 7.0 : 0.0);

    // With constant_mode set, reads give diagonal_value on the diagonal and off_diagonal_value
    // elsewhere, whatever the stored cells hold: (1,1) gives 0 and (1,2) gives 1 though 7 is
    // stored there.
    m.constant_mode = 1;
    EXPECT_EQ(m(1, 1), 0.0);
    EXPECT_EQ(m(1, 2), 1.0);
    EXPECT_EQ(m(40, 40), 0.0) << "constant mode reads no row and reports nothing";
    // Six: the five bad accesses plus m(9,9) above; the constant-mode reads add none.
    EXPECT_EQ(count(" #[ERROR # "), 6);
}

TEST_F(RectMatTest, EmptyAndDeallocatedMatrices)
{
    RectMat empty(0, 0);
    EXPECT_EQ(empty.rows, nullptr);
    // A negative size is treated as empty: nrows becomes 0 and no storage is made, so even (0,0)
    // is out of range and is logged once.
    RectMat negative(-2, 3);
    EXPECT_EQ(negative.nrows, 0);
    EXPECT_EQ(negative.rows, nullptr);
    EXPECT_EQ(negative(0, 0), 0.0);
    EXPECT_EQ(count(OUT_OF_BOUNDS), 1);

    RectMat m(2, 2);
    EXPECT_EQ(m.allocate_matrix(), 1) << "existing storage is kept";
    // Frees the storage and resets both dimensions to 0, leaving a matrix that reads like the
    // empty one above.
    EXPECT_EQ(m.de_allocate_matrix(), 1);
    EXPECT_EQ(m.rows, nullptr);
    EXPECT_EQ(m.nrows, 0);
    EXPECT_EQ(m.ncols, 0);
}

TEST_F(RectMatTest, DisplayMatrix)
{
    RectMat m(2, 2);
    m(0, 0) = 1.5;
    m(0, 1) = 2;
    m(1, 0) = -3;
    std::ostringstream os;
    EXPECT_EQ(m.display_matrix(os), 1);
    // Each row starts with three spaces and each value is followed by one space, in the stream's
    // default format, so 1.5, 2 and -3 print without trailing zeros.
    EXPECT_EQ(os.str(), "   1.5 2 \n   -3 0 \n");

    RectMat none(0, 0);
    std::ostringstream empty;
    none.display_matrix(empty);
    EXPECT_EQ(empty.str(), "Matrix contains no data\n");
}

TEST_F(RectMatTest, MeanAndSSXOfTheLowerTriangle)
{
    RectMat m(3, 3);
    fill_symmetric(m, {1, 2, 3});
    m(0, 0) = m(1, 1) = 100.0;  // the diagonal does not count
    // Only the three cells below the diagonal count: 1, 2, 3 give mean 2 and SSX (1-2)^2 + 0 +
    // (3-2)^2 = 2. compute_SSX returns SSX and also stores it and the mean in the matrix.
    EXPECT_DOUBLE_EQ(m.compute_SSX(), 2.0);
    EXPECT_DOUBLE_EQ(m.mean, 2.0);
    EXPECT_DOUBLE_EQ(m.SSX, 2.0);

    RectMat four(4, 4);
    fill_symmetric(four, {1, 1, 1, 1, 1, 7});  // mean 2, deviations -1 x5 and 5
    EXPECT_DOUBLE_EQ(four.compute_SSX(), 30.0);
    EXPECT_DOUBLE_EQ(four.mean, 2.0);
    EXPECT_EQ(log_text(), "");
}

TEST_F(RectMatTest, SSXOfMatricesWithoutALowerTriangleIsZero)
{
    // 0x0 and 1x1 have no cells below the diagonal; mean and SSX must both come back as 0,
    // overwriting the -1 markers, and the 5 on the diagonal plays no part.
    for (int n : {0, 1}) {
        RectMat m(n, n);
        m.mean = m.SSX = -1.0;
        if (n == 1)
            m(0, 0) = 5.0;
        EXPECT_EQ(m.compute_SSX(), 0.0) << n;
        EXPECT_EQ(m.mean, 0.0) << n;
        EXPECT_EQ(m.SSX, 0.0) << n;
    }
}

TEST_F(RectMatTest, SumsRefuseNonSquareMatrices)
{
    RectMat m(2, 3);
    m.mean = 4.0;
    m.Z = 6.0;
    // An index is made so that the missing-index report cannot appear; the exact log then shows
    // only the three non-square refusals, and mean and Z keep their set values.
    m.create_index();
    RectMat other(2, 3);
    EXPECT_EQ(m.compute_SSX(), 0.0);
    EXPECT_EQ(m.computeZ(other), 0.0);
    EXPECT_EQ(m.sum_of_products(other), 0.0);
    EXPECT_EQ(m.mean, 4.0);
    EXPECT_EQ(m.Z, 6.0);
    EXPECT_EQ(log_text(),
              "RectMat::compute_SSX() : unable to proceed on non-square matrix\n"
              "RectMat::Z(const RectMat& M) : unable to proceed on non-square matrix\n"
              "RectMat::sum_of_products(const RectMat& M) : unable to proceed on non-square "
              "matrix\n");
}

// X below the diagonal: (1,0)=1, (2,0)=2, (2,1)=3; M: 4, 5, 6.
TEST_F(RectMatTest, ComputeZThroughThePermutationIndex)
{
    RectMat x(3, 3);
    RectMat m(3, 3);
    fill_symmetric(x, {1, 2, 3});
    fill_symmetric(m, {4, 5, 6});
    ASSERT_EQ(x.create_index(), 1);
    // With the identity index Z sums X times M over the cells below the diagonal: 1*4 + 2*5 + 3*6
    // = 32, and the result is also stored in x.Z.
    EXPECT_DOUBLE_EQ(x.computeZ(m), 1 * 4 + 2 * 5 + 3 * 6);
    EXPECT_DOUBLE_EQ(x.Z, 32.0);
    EXPECT_DOUBLE_EQ(x.computeZ(x), 1 + 4 + 9) << "with itself: the sum of squares";

    // p = (2, 0, 1): Z = X(0,2) M(1,0) + X(1,2) M(2,0) + X(1,0) M(2,1) = 2*4 + 3*5 + 1*6.
    x.index[0] = 2;
    x.index[1] = 0;
    x.index[2] = 1;
    EXPECT_DOUBLE_EQ(x.computeZ(m), 29.0);
    EXPECT_DOUBLE_EQ(x.Z, 29.0);
    EXPECT_EQ(log_text(), "");
}

TEST_F(RectMatTest, ComputeZRefusesAMissingIndexAndAnotherSize)
{
    RectMat x(3, 3);
    fill_symmetric(x, {1, 2, 3});
    x.Z = 8.0;
    // Without create_index, computeZ returns 0, logs Z_NO_INDEX and leaves the 8 in Z.
    EXPECT_EQ(x.computeZ(x), 0.0);
    EXPECT_EQ(log_text(), Z_NO_INDEX);

    x.create_index();
    const std::vector<std::pair<int, int>> sizes = {{2, 2}, {4, 4}, {3, 2}};
    // A smaller, a larger and a non-square matrix against the 3x3 one: each is refused with one
    // different-size report.
    for (auto size : sizes) {
        RectMat other(size.first, size.second);
        EXPECT_EQ(x.computeZ(other), 0.0) << size.first << "x" << size.second;
    }
    EXPECT_EQ(x.Z, 8.0) << "nothing is stored";
    EXPECT_EQ(count("RectMat::Z(const RectMat& M) : unable to compute correlation between "
                    "matrices of different size\n"),
              3);
    EXPECT_EQ(count(OUT_OF_BOUNDS), 0) << "no cell outside the smaller matrix is read";
}

TEST_F(RectMatTest, SumOfProductsIsTheCentredCrossProduct)
{
    RectMat x(3, 3);
    RectMat m(3, 3);
    fill_symmetric(x, {1, 2, 3});
    fill_symmetric(m, {4, 5, 6});
    x.create_index();
    x.compute_SSX();
    m.compute_SSX();
    // Z = 32, means 2 and 5 over 3 elements: 32 - 3 * 2 * 5.
    EXPECT_DOUBLE_EQ(x.sum_of_products(m), 2.0);
    EXPECT_DOUBLE_EQ(x.Z, 32.0);
    // Against itself the centred cross product equals SSX: for 1, 2, 3 it is 14 - 3*2*2 = 2.
    EXPECT_DOUBLE_EQ(x.sum_of_products(x), x.SSX);

    // The Mantel correlation of two proportional matrices is 1.
    EXPECT_DOUBLE_EQ(x.sum_of_products(m) / std::sqrt(x.SSX * m.SSX), 1.0);
    EXPECT_EQ(log_text(), "");
}

TEST_F(RectMatTest, SumOfProductsRefusals)
{
    RectMat x(3, 3);
    fill_symmetric(x, {1, 2, 3});
    x.compute_SSX();
    x.Z = 50.0;  // left by an earlier call
    EXPECT_EQ(x.sum_of_products(x), 0.0) << "no index: no stale Z";
    EXPECT_EQ(log_text(), Z_NO_INDEX);

    x.create_index();
    RectMat smaller(2, 2);
    RectMat narrower(3, 2);
    // A smaller square matrix and a 3x2 one both get the different-size report, and Z keeps the 50
    // set above.
    EXPECT_EQ(x.sum_of_products(smaller), 0.0);
    EXPECT_EQ(x.sum_of_products(narrower), 0.0);
    EXPECT_EQ(x.Z, 50.0);
    EXPECT_EQ(count("RectMat::sum_of_products(const RectMat& M) : unable to compute "
                    "correlation between matrices of different size\n"),
              2);
    EXPECT_EQ(count(OUT_OF_BOUNDS), 0);
}

TEST_F(RectMatTest, CreateIndexIsTheIdentity)
{
    RectMat m(5, 5);
    ASSERT_EQ(m.create_index(), 1);
    // Swapping two entries makes it visible that the second create_index resets the index to 0..4.
    m.index[0] = 4;
    m.index[4] = 0;
    ASSERT_EQ(m.create_index(), 1) << "a new index replaces the old one";
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(m.index[k], k);
}

TEST_F(RectMatTest, PermuteIndexShufflesReproduciblyWithOneDrawPerRow)
{
    const int n = 40;
    long seed = -2718;
    // Calling ran3 with the same negative seed restarts its sequence, as the repeated runs below
    // rely on; the draw taken after the shuffle marks how far the shuffle went.
    ran3(&seed);
    RectMat a(n, n);
    a.create_index();
    ASSERT_EQ(a.permute_index(), 1);
    EXPECT_TRUE(is_permutation_of_rows(a));
    // With 40 rows, an index still in identity order is taken as a shuffle that did nothing.
    EXPECT_FALSE(std::is_sorted(a.index, a.index + n));
    long next = 1;
    double after_shuffle = ran3(&next);

    seed = -2718;
    ran3(&seed);
    RectMat b(n, n);
    b.create_index();
    b.permute_index();
    EXPECT_TRUE(std::equal(a.index, a.index + n, b.index)) << "same seed, same permutation";

    seed = -2718;
    ran3(&seed);
    // Restart the sequence and take 40 draws by hand: if the shuffle drew once per row, the next
    // draw equals after_shuffle.
    for (int k = 0; k < n; ++k)
        ran3(&next);
    EXPECT_EQ(ran3(&next), after_shuffle) << "exactly n draws per shuffle";

    // Repeated shuffles keep a permutation; a single row stays at 0.
    for (int k = 0; k < 100; ++k)
        b.permute_index();
    EXPECT_TRUE(is_permutation_of_rows(b));
    RectMat one(1, 1);
    one.create_index();
    one.permute_index();
    EXPECT_EQ(one.index[0], 0);
}

TEST_F(RectMatTest, PermuteIndexWithoutIndexDoesNothing)
{
    long seed = -99;
    ran3(&seed);
    RectMat m(4, 4);
    // With no index, permute_index returns 0; the next draw must be the first after the restart,
    // which shows no random number was used.
    EXPECT_EQ(m.permute_index(), 0);
    long next = 1;
    double first = ran3(&next);
    seed = -99;
    ran3(&seed);
    EXPECT_EQ(ran3(&next), first) << "no draw was taken";
}

TEST_F(RectMatTest, ReadsTheBinaryFile)
{
    // The six values fill the rows in order, so (0,1) is 2 and (2,0) is 5.
    std::string path = write_binary(dir / "m.bin", 3, 2, {1, 2, 3, 4, 5, 6});
    RectMat m(path.c_str());
    ASSERT_EQ(m.nrows, 3);
    ASSERT_EQ(m.ncols, 2);
    EXPECT_EQ(m(0, 1), 2.0);
    EXPECT_EQ(m(2, 0), 5.0);

    // Reading into a matrix of another size replaces its storage and its index.
    RectMat big(5, 5);
    big.create_index();
    EXPECT_EQ(big.read_from_file(my_string(path.c_str())), 1);
    EXPECT_EQ(big.nrows, 3);
    EXPECT_EQ(big.ncols, 2);
    EXPECT_EQ(big(2, 1), 6.0);
    EXPECT_EQ(big.index, nullptr);
    EXPECT_EQ(log_text(), "");
}

TEST_F(RectMatTest, BinaryFileFailures)
{
    // A missing file leaves no storage and logs the open failure once.
    RectMat missing((dir / "none.bin").c_str());
    EXPECT_EQ(missing.rows, nullptr);
    EXPECT_EQ(count("] from function \"RectMat::read_from_file()\" : unable to open matrix file\n"),
              1);

    RectMat m(2, 2);
    std::string wide = write_binary(dir / "wide.bin", 2, 3, {1, 2, 3, 4, 5, 6});
    // Unlike the 3x2 file read into the 5x5 matrix above, this 2x3 file into a 2x2 matrix is
    // refused with a read error and returns 0.
    EXPECT_EQ(m.read_from_file(my_string(wide.c_str())), 0);
    EXPECT_EQ(m.rows, nullptr);
    EXPECT_EQ(count("] from function \"operator>>(istream& is, RectMat& S)\" : error while "
                    "reading matrix\n"),
              1);

    // The file declares 2x2 but holds three values, so the read runs short and the matrix is
    // emptied, not left partly filled.
    std::string cut = write_binary(dir / "cut.bin", 2, 2, {1, 2, 3});
    EXPECT_EQ(m.read_from_file(my_string(cut.c_str())), 0);
    EXPECT_EQ(m.rows, nullptr) << "a partly read matrix is not kept";
    EXPECT_EQ(m.nrows, 0);
    EXPECT_EQ(count("] from function \"operator>>(istream& is, RectMat& M)\" : error while "
                    "reading matrix\n"),
              1);

    // A stream already in a failed state is reported as a matrix file that could not be opened.
    std::istringstream failed;
    failed.setstate(std::ios::failbit);
    failed >> m;
    EXPECT_EQ(count("] from function \"operator>>(ifstream& is, RectMat& S)\" : unable to open "
                    "matrix file\n"),
              1);

    // A file whose read fails throws its failure, never read as a short
    // matrix; the matrix read before is gone.
    RectMat held(2, 2);
    try {
        held.read_from_file(my_string("/proc/self/mem"));  // nothing mapped at its start
        ADD_FAILURE() << "no failure thrown";
    } catch (ReadFailed const& failed) {
        EXPECT_EQ(std::string(failed.what()), "/proc/self/mem cannot be read: Input/output error");
    }
    // Even when the read throws, the matrix held before is freed and its dimensions reset to 0.
    EXPECT_EQ(held.rows, nullptr);
    EXPECT_EQ(held.nrows, 0);
}
