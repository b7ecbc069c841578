// The pair sums of microsatellite distances from allele counts: which
// matrices they apply to, and their sums against the sums over every pair
// of gene copies read from the matrix.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "amova/permutation/locus_count_sums.h"
#include "amova/permutation/square_distances.h"
#include "model/allele_db.h"
#include "model/dist_mat.h"
#include "model/haplo_db.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Haplotypes of microsatellite alleles ("?" missing) and a matrix of their
// distances over the loci taken, computed here from the allele names.
struct Haplotypes {
    DistMat d;
    Haplo_DB list;
    TAlleleDB alleles;

    Haplotypes(Rows const& rows, bool squared, std::vector<int> const& taken)
    {
        const int n = static_cast<int>(rows.size());
        d.initializeMatrixAndArrays(n);
        for (int i = 0; i < n; ++i) {
            std::string content;
            for (std::string const& a : rows[i])
                content += a + " ";
            HaploDef* def = new HaploDef(my_string(("h" + std::to_string(i)).c_str()));
            def->content = content.c_str();
            def->build_haplovect(&alleles, ' ', 0, 1.0);
            def->matrix_index = i;
            list.list.Add(def);
            for (int j = 0; j < i; ++j) {
                double distance = 0;
                for (int l : taken) {
                    if (rows[i][l] == "?" || rows[j][l] == "?")
                        continue;
                    double x = std::atof(rows[i][l].c_str()), y = std::atof(rows[j][l].c_str());
                    distance += squared ? (x - y) * (x - y) : x != y;
                }
                d(i, j) = distance;
            }
        }
    }

    double pair_sum(std::vector<int> const& ids) const
    {
        double sum = 0;
        for (std::size_t u = 0; u < ids.size(); ++u)
            for (std::size_t v = u + 1; v < ids.size(); ++v)
                sum += d(ids[u], ids[v]);
        return sum;
    }
};

// Three loci, each with missing data but the first; "102" and "102.0" are
// one size.
const Rows whole_sizes = {{"100", "12", "7"},  {"102", "?", "7"},   {"100", "14", "9"},
                          {"104", "12", "?"},  {"102.0", "16", "7"}, {"104", "14", "8"},
                          {"100", "12", "9"},  {"98", "?", "?"}};
const Rows fractional_sizes = {{"100.5", "12"}, {"102", "?"}, {"100.5", "13"}, {"99", "12.25"}};

TEST(LocusCountSums, MatricesTheySumAndTheirSums)
{
    using M = LocusCountSums;
    struct Case {
        const char* name;
        Rows const& rows;
        bool squared;
        std::vector<int> taken;  // the loci the matrix adds up
        M::Method expected;
    };
    const Case cases[] = {
        {"different alleles", whole_sizes, false, {0, 1, 2}, M::DIFFERENT_ALLELES},
        {"squared sizes", whole_sizes, true, {0, 1, 2}, M::SQUARED_SIZES},
        {"loci with missing data left out", whole_sizes, true, {0}, M::SQUARED_SIZES},
        {"different fractional sizes", fractional_sizes, false, {0, 1}, M::DIFFERENT_ALLELES},
        {"squared fractional sizes", fractional_sizes, true, {0, 1}, M::NONE},
        {"some loci left out, not all with missing data", whole_sizes, false, {0, 1}, M::NONE},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Haplotypes h(c.rows, c.squared, c.taken);
        LocusCountSums sums;
        ASSERT_EQ(sums.set_up(h.d, h.list, '?', 20), c.expected);
        if (c.expected == M::NONE)
            continue;
        const int last = static_cast<int>(c.rows.size()) - 1;
        const std::vector<std::vector<int>> slices = {
            {}, {last}, {0, 0}, {0, 1, 2, 3}, {last, 1, 1, 0, 2, 2, 3, last, 1}};
        for (std::vector<int> const& ids : slices)
            EXPECT_EQ(sums.within_sum(ids.data(), static_cast<int>(ids.size())),
                      h.pair_sum(ids)) << ids.size() << " copies";
        // The table of chosen haplotypes, in the order given, holds the
        // matrix's distances between them.
        const std::vector<int> chosen = {last, 2, 0, 1};
        SquareDistances table;
        table.assign(sums, chosen);
        ASSERT_EQ(table.size(), 4);
        ASSERT_TRUE(table.whole());
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(table.whole_row(a)[b], h.d(chosen[a], chosen[b])) << a << ", " << b;
        // The table of all the haplotypes holds them too.
        std::vector<int> all(last + 1);
        for (int a = 0; a <= last; ++a)
            all[a] = a;
        table.assign(sums, all);
        ASSERT_EQ(table.size(), last + 1);
        for (int a = 0; a <= last; ++a)
            for (int b = 0; b <= last; ++b)
                EXPECT_EQ(table.whole_row(a)[b], h.d(a, b)) << a << ", " << b;
    }
}

// A matrix that is not the alleles' distance, by one cell or by its
// diagonal, keeps the matrix path; so do haplotypes without alleles, and
// sums that could pass 2^53.
TEST(LocusCountSums, OtherMatricesKeepTheMatrixPath)
{
    {
        Haplotypes h(whole_sizes, true, {0, 1, 2});
        h.d(5, 2) += 1;
        EXPECT_EQ(LocusCountSums().set_up(h.d, h.list, '?', 20), LocusCountSums::NONE);
    }
    {
        Haplotypes h(whole_sizes, false, {0, 1, 2});
        h.d(3, 3) = 1;
        EXPECT_EQ(LocusCountSums().set_up(h.d, h.list, '?', 20), LocusCountSums::NONE);
    }
    {
        Haplotypes h({{"1"}, {"2"}}, true, {0});
        h.list.list.data[1]->haplovect.Flush();
        EXPECT_EQ(LocusCountSums().set_up(h.d, h.list, '?', 20), LocusCountSums::NONE);
    }
    {
        Haplotypes h({{"0"}, {"1000000"}}, true, {0});
        EXPECT_EQ(LocusCountSums().set_up(h.d, h.list, '?', 1e5), LocusCountSums::NONE);
        EXPECT_EQ(LocusCountSums().set_up(h.d, h.list, '?', 10), LocusCountSums::SQUARED_SIZES);
    }
}

}  // namespace

// Set up from allele sizes, without a matrix. Rows 0 {100, 10}, 1 {102, ?},
// 2 {100, 12}, 3 {104, 12}; sample X holds row 0 twice and row 1, Y rows 2
// and 3. By hand, different alleles: within X 2 (100/102 twice at locus 1),
// within Y 1, between 4 + 4; squared sizes: within X 4 + 4, within Y 16,
// between 40 + 16 (16 + 16 + 4 + 4 at locus 1, 4 pairs of 4 at locus 2).
TEST(LocusCountSums, SumsOfAlleleCountsCountedByHand)
{
    const double missing = NAN;
    const std::vector<std::vector<double>> sizes = {
        {100, 10}, {102, missing}, {100, 12}, {104, 12}};
    auto size_of = [&](int r, int l) { return sizes[r][l]; };
    struct Case {
        bool squared;
        LocusCountSums::Method method;
        double withinX, withinY, between, d03, d12;
    };
    const Case cases[] = {{false, LocusCountSums::DIFFERENT_ALLELES, 2, 1, 8, 2, 1},
                          {true, LocusCountSums::SQUARED_SIZES, 8, 16, 56, 20, 4}};
    const double counts[] = {2, 1, 1, 1};
    const int rowsX[] = {0, 1}, rowsY[] = {2, 3};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.squared ? "squared sizes" : "different alleles");
        LocusCountSums sums;
        ASSERT_EQ(sums.set_up(size_of, 4, 2, c.squared, 10), c.method);
        LocusCountSums::Tally x, y;
        sums.tally(rowsX, counts, 2, x);
        sums.tally(rowsY, counts, 2, y);
        EXPECT_EQ(sums.within_sum(x), c.withinX);
        EXPECT_EQ(sums.within_sum(y), c.withinY);
        EXPECT_EQ(sums.between_sum(x, y), c.between);
        EXPECT_EQ(sums.between_sum(y, x), c.between);
        EXPECT_EQ(sums.distance(0, 3), c.d03);
        EXPECT_EQ(sums.distance(1, 2), c.d12);
        const int ids[] = {0, 0, 1};
        EXPECT_EQ(sums.within_sum(ids, 3), c.withinX);
        EXPECT_EQ(sums.within_sum(rowsX, 2, counts), c.withinX);
        EXPECT_EQ(sums.within_sum(rowsY, 2, counts), c.withinY);
    }
}

// Sizes whose sums would not be exact, or a distance that could reach the
// largest int (which the matrix refuses), keep the matrix.
TEST(LocusCountSums, SizesThatKeepTheMatrix)
{
    using M = LocusCountSums;
    struct Case {
        const char* name;
        std::vector<double> sizes;  // one locus
        bool squared;
        double copies;
        M::Method expected;
    };
    const Case cases[] = {
        {"fractional, squared", {100.5, 102}, true, 10, M::NONE},
        {"fractional, different alleles", {100.5, 102}, false, 10, M::DIFFERENT_ALLELES},
        {"distance beyond the largest int", {0, 50000}, true, 10, M::NONE},
        {"the same, different alleles", {0, 50000}, false, 10, M::DIFFERENT_ALLELES},
        {"sums beyond 2^53", {0, 1000}, true, 1e5, M::NONE},
        {"only missing data", {NAN, NAN}, false, 10, M::DIFFERENT_ALLELES},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto size_of = [&](int r, int) { return c.sizes[r]; };
        EXPECT_EQ(LocusCountSums().set_up(size_of, 2, 1, c.squared, c.copies), c.expected);
    }
}
