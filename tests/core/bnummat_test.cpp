/*
 * Tests BnumMat, a table of natural logarithms of B(i, j) = |s(i, j)| j! / i!, where s(i, j) is a
 * Stirling number of the first kind. Row i, counted from 1, holds j = 1 .. min(i, k). The table is
 * built by re_allocate_matrix within max_rows and max_cols, or sized to zeros by the two-argument
 * constructor, or read from a binary file by the path constructor or read_from_file. Refused sizes
 * and failed reads leave it empty: failures are logged, except an unreadable file, which throws
 * ReadFailed.
 */
#include "core/bnummat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "binary_matrix_file.h"
#include "core/my_string.h"
#include "core/read_failed.h"
#include "support/temp_log.h"

namespace {

using BnumMatTest = LogFolderTest;

// Copies row i (1-based) as min(i, k) values, so with k = 2 row 3 gives two values; i must lie in
// 1 .. n.
std::vector<double> row(const BnumMat& b, int i)
{
    return std::vector<double>(b.rows[i - 1], b.rows[i - 1] + std::min(i, b.k));
}

// Row i of the table holds ln B(i, j) for j = 1 .. min(i, k).
void expect_b_row(const BnumMat& b, int i, std::vector<double> const& B)
{
    // The length is checked first so a short row stops before the loop reads past its end; the
    // ASSERT returns only from this helper.
    ASSERT_EQ(row(b, i).size(), B.size()) << "row " << i;
    for (std::size_t j = 0; j < B.size(); ++j)
        EXPECT_NEAR(b.rows[i - 1][j], std::log(B[j]), 1e-15) << "B(" << i << ", " << j + 1 << ")";
}

// The empty state is null rows with n = k = 0, as left by the default constructor, a refused size
// and a failed read.
void expect_empty(const BnumMat& b)
{
    EXPECT_EQ(b.rows, nullptr);
    EXPECT_EQ(b.n, 0);
    EXPECT_EQ(b.k, 0);
}

}  // namespace

TEST_F(BnumMatTest, SmallTables)
{
    BnumMat b;
    expect_empty(b);

    // Returns 1 on success. Row 3 is traced as B(3,1) = 2/6 = 1/3, B(3,2) = 3 * 2 / 6 = 1 and
    // B(3,3) = 1 * 6 / 6 = 1.
    ASSERT_EQ(b.re_allocate_matrix(3, 3), 1);
    EXPECT_EQ(b.n, 3);
    EXPECT_EQ(b.k, 3);
    expect_b_row(b, 1, {1.0});
    expect_b_row(b, 2, {0.5, 1.0});
    expect_b_row(b, 3, {1.0 / 3, 1.0, 1.0});

    // A second call replaces the table: row 4 holds B(4,1) = 1/4 and
    // B(4,2) = |s(4,2)| 2!/4! = 11 * 2 / 24.
    ASSERT_EQ(b.re_allocate_matrix(4, 2), 1);
    EXPECT_EQ(b.k, 2);
    EXPECT_EQ(row(b, 3).size(), 2u);
    expect_b_row(b, 4, {0.25, 11.0 / 12.0});
    EXPECT_EQ(log_text(), "");
}

// Against the definition, with the Stirling numbers computed exactly in integers.
TEST_F(BnumMatTest, EqualsScaledStirlingNumbersOfTheFirstKind)
{
    const int n = 20;
    // Builds |s(i, j)| = (i - 1)|s(i-1, j)| + |s(i-1, j-1)| in 64-bit integers; for n = 20 the
    // largest entry, |s(20,1)| = 19!, is about 1.2e17 and still fits.
    std::vector<std::vector<std::uint64_t>> s(n + 1, std::vector<std::uint64_t>(n + 1, 0));
    s[0][0] = 1;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j)
            s[i][j] = (i - 1) * s[i - 1][j] + s[i - 1][j - 1];

    BnumMat b;
    ASSERT_EQ(b.re_allocate_matrix(n, 12), 1);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= std::min(i, 12); ++j) {
            // Here tgamma(j + 1) is j!. The tolerance is relative because the values span many
            // orders of magnitude.
            double expected = static_cast<double>(s[i][j]) * std::tgamma(j + 1.0)
                              / std::tgamma(i + 1.0);
            EXPECT_NEAR(std::exp(b.rows[i - 1][j - 1]), expected, 1e-12 * expected)
                << i << "," << j;
        }
}

TEST_F(BnumMatTest, TheLimitsThemselvesAreAccepted)
{
    BnumMat b;
    // Exactly max_rows by max_cols is accepted. rows[4999][0] is ln(1/5000), and B(i, i) = 1 puts
    // 0 at rows[999][999].
    ASSERT_EQ(b.re_allocate_matrix(BnumMat::max_rows, BnumMat::max_cols), 1);
    EXPECT_EQ(b.n, 5000);
    EXPECT_EQ(b.k, 1000);
    EXPECT_DOUBLE_EQ(b.rows[4999][0], -std::log(5000.0));
    EXPECT_EQ(b.rows[999][999], 0.0);
    EXPECT_NEAR(b.rows[999][998], std::log(999.0 / 2), 1e-13) << "B(i, i-1) = C(i, 2) (i-1)! / i!";
}

// B(2000, 613) and beyond exceed a double (B(2000, 602) is about e^702 already formed as
// (i - 1) B(i - 1, j) before the division by i); the logarithms hold every value of the largest
// table. References: ln(P(K = j) j!) with P(K = j) = |s(n, j)| / n! worked to 40 digits as
// Ewens' distribution under theta 1, one gene copy at a time.
TEST_F(BnumMatTest, LogarithmsBeyondTheRangeOfADouble)
{
    BnumMat b;
    ASSERT_EQ(b.re_allocate_matrix(BnumMat::max_rows, BnumMat::max_cols), 1);
    const struct {
        int n, j;
        double log_b;
    } values[] = {
        {2000, 2, -4.8063237853660932}, {2000, 100, 165.89285181586292},
        {2000, 602, 702.27482928516295}, {2000, 612, 709.45424214740192},
        {2000, 613, 710.16546784148664}, {2000, 700, 767.38598340506416},
        {5000, 446, 701.57332150065054}, {5000, 985, 1319.8581289815544},
        {5000, 1000, 1334.6083779218721},
    };
    for (auto const& v : values)
        EXPECT_NEAR(b.rows[v.n - 1][v.j - 1], v.log_b, 1e-12 * std::fabs(v.log_b))
            << "ln B(" << v.n << ", " << v.j << ")";
    // Checks every stored value of the largest table for finiteness; the ASSERT stops at the first
    // bad row.
    for (int i = 1; i <= b.n; ++i)
        for (double v : row(b, i))
            ASSERT_TRUE(std::isfinite(v)) << "row " << i;
}

TEST_F(BnumMatTest, RequestsBeyondTheLimitsAreRefused)
{
    // Each pair is beyond a limit or negative. Each starts from a valid 200 x 80 table, so the
    // refusal is seen to empty it.
    const int refused[][2] = {{5001, 10}, {10, 1001}, {-1, 5}, {5, -1}};
    for (const auto& size : refused) {
        BnumMat b;
        ASSERT_EQ(b.re_allocate_matrix(200, 80), 1);
        EXPECT_EQ(b.re_allocate_matrix(size[0], size[1]), 0) << size[0] << "," << size[1];
        expect_empty(b);
    }
    EXPECT_EQ(log_text(), "") << "refusals are not reported";

    // A 0 x 0 request succeeds with 1 yet leaves the empty state.
    BnumMat b;
    EXPECT_EQ(b.re_allocate_matrix(0, 0), 1);
    expect_empty(b);
}

TEST_F(BnumMatTest, ZeroedConstructor)
{
    // Rows are sized to min(i, k) zeros, and allocate_matrix on an allocated table returns 1
    // without touching its values.
    BnumMat b(4, 2);
    EXPECT_EQ(b.n, 4);
    EXPECT_EQ(b.k, 2);
    EXPECT_EQ(row(b, 1), std::vector<double>({0.0}));
    EXPECT_EQ(row(b, 4), std::vector<double>({0.0, 0.0}));
    b.rows[0][0] = 3.0;
    EXPECT_EQ(b.allocate_matrix(), 1);
    EXPECT_EQ(b.rows[0][0], 3.0) << "existing rows are kept";
}

TEST_F(BnumMatTest, ReadsTheBinaryFile)
{
    // Rows 1..3 with k = 2: 1 value, then 2, then 2.
    std::string path = write_binary(dir / "b.bnb", 3, 2, {1.0, 0.5, 1.0, 1.0 / 3, 1.0});
    BnumMat b(my_string(path.c_str()));
    ASSERT_EQ(b.n, 3);
    ASSERT_EQ(b.k, 2);
    expect_b_row(b, 2, {0.5, 1.0});
    expect_b_row(b, 3, {1.0 / 3, 1.0});

    BnumMat other;
    // The 10 x 10 table is replaced by the file's 3 x 2 one.
    other.re_allocate_matrix(10, 10);
    EXPECT_EQ(other.read_from_file(my_string(path.c_str())), 1);
    EXPECT_EQ(other.n, 3);
    expect_b_row(other, 3, {1.0 / 3, 1.0});
    EXPECT_EQ(log_text(), "");
}

TEST_F(BnumMatTest, BinaryFileFailures)
{
    // For a missing file the constructor leaves the table empty and logs a warning, with no throw.
    BnumMat missing(my_string((dir / "none.bnb").c_str()));
    expect_empty(missing);
    EXPECT_NE(log_text().find(" #[WARNING # "), std::string::npos);
    EXPECT_NE(log_text().find(
                  "] from function \"BnumMat::read_from_file()\" : missing file (BNumMat)\n"),
              std::string::npos);

    BnumMat b;
    // A file with k = 3 above n = 2 is rejected as invalid.
    std::string wide = write_binary(dir / "wide.bnb", 2, 3, {1, 2, 3});
    EXPECT_EQ(b.read_from_file(my_string(wide.c_str())), 0);
    expect_empty(b);
    EXPECT_NE(log_text().find("] from function \"operator>>(istream& is, BnumMat& S)\" : invalid "
                              "BNumMat file\n"),
              std::string::npos);

    // Declares 3 x 3, which needs 1 + 2 + 3 = 6 values, but holds only 3, so the stream fails part
    // way.
    std::string cut = write_binary(dir / "cut.bnb", 3, 3, {1, 0.5, 1});
    EXPECT_EQ(b.read_from_file(my_string(cut.c_str())), 0);
    expect_empty(b);
    EXPECT_NE(log_text().find("] from function \"operator>>(istream& is, BnumMat& M)\" : invalid "
                              "stream\n"),
              std::string::npos);

    // A stream already in a failed state is logged without anything being read.
    std::istringstream failed;
    failed.setstate(std::ios::failbit);
    failed >> b;
    EXPECT_NE(log_text().find("] from function \"operator>>(ifstream& is, BnumMat& S)\" : invalid "
                              "stream\n"),
              std::string::npos);

    // A file whose read fails throws its failure, never read as a short
    // table; the table read before is gone.
    b.re_allocate_matrix(3, 3);
    try {
        b.read_from_file(my_string("/proc/self/mem"));  // nothing mapped at its start
        ADD_FAILURE() << "no failure thrown";
    } catch (ReadFailed const& failed) {
        EXPECT_EQ(std::string(failed.what()), "/proc/self/mem cannot be read: Input/output error");
    }
    expect_empty(b);
}
