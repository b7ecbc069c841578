// The way of the permuted sums that the plan takes for the shapes of the
// pairs and of the AMOVA designs; that every way gives the same values is
// checked in allele_count_path_test.cpp.

#include <gtest/gtest.h>

#include <string>

#include "amova/permutation/permutation_plan.h"

namespace {

using namespace permutation_plan;

// Each case gives the pair's sizes and the way `pair_way` must choose for them. The last case
// repeats the sizes of the third case with one more initializer set to false, and expects
// `HAPLOTYPE_COUNTS` where the third expects `HAPLOTYPE_TABLE`.
TEST(PermutationPlan, CheapestWayOfThePairs)
{
    struct Case {
        const char* shape;
        PairSizes sizes;
        Way way;
    };
    const Case cases[] = {
        {"few permutations of distinct copies at many loci",
         {5, 300, {20, 20}, {20, 20}, 20, 40, false, false}, COPY_COUNTS},
        {"one permutation of many copies of few haplotypes",
         {1, 10, {1000, 50}, {1000, 50}, 50, 100, false, false}, HAPLOTYPE_COUNTS},
        {"many permutations of few haplotypes",
         {1000, 100, {1000, 30}, {1000, 30}, 30, 30, false, false}, HAPLOTYPE_TABLE},
        {"individuals exchanged whole", {10000, 678, {20, 20}, {20, 20}, 20, 40, true, false},
         INDIVIDUAL_TABLE},
        {"a matrix without allele counts", {1000, 0, {20, 20}, {20, 20}, 20, 40, false, true},
         MATRIX},
        {"a matrix of distinct copies at many loci",
         {1000, 300, {40, 40}, {40, 40}, 40, 80, false, true}, MATRIX},
        {"no memory for the tables",
         {1000, 100, {1000, 30}, {1000, 30}, 30, 30, false, false, false}, HAPLOTYPE_COUNTS},
    };
    for (Case const& c : cases) {
        // The shape string names the failing case in the report, since all the cases run under one
        // test.
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(pair_way(c.sizes), c.way);
    }
}

// The third case has the sizes of the second apart from its last two values, 1000 and true, and
// expects `MATRIX` in place of `HAPLOTYPE_COUNTS`.
TEST(PermutationPlan, CheapestWayOfTheDesigns)
{
    struct Case {
        const char* shape;
        DesignSizes sizes;
        Way way;
    };
    const Case cases[] = {
        {"many permutations of few haplotypes",
         {10000, 100, {{1000, 30}, {1000, 30}}, 30, 0, false}, MATRIX},
        {"few permutations of many haplotypes",
         {10, 100, {{1000, 1000}, {1000, 1000}}, 2000, 0, false}, HAPLOTYPE_COUNTS},
        {"a matrix", {10, 100, {{1000, 1000}, {1000, 1000}}, 2000, 1000, true}, MATRIX},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(design_way(c.sizes), c.way);
    }
}

TEST(PermutationPlan, ForcedWayWhereItApplies)
{
    struct Case {
        const char* what;
        int forced;
        Way pair, design;
    };
    // Cheapest: a table of the pair's haplotypes, and the matrix of the design.
    const Case cases[] = {
        {"a way of both", HAPLOTYPE_COUNTS, HAPLOTYPE_COUNTS, HAPLOTYPE_COUNTS},
        {"a way of the pairs only", COPY_COUNTS, COPY_COUNTS, MATRIX},
        // Gene copies exchanged one by one, not whole individuals.
        {"a way that does not apply", INDIVIDUAL_TABLE, HAPLOTYPE_TABLE, MATRIX},
        {"none", no_forced_way, HAPLOTYPE_TABLE, MATRIX},
        {"not a way", MATRIX + 1, HAPLOTYPE_TABLE, MATRIX},
    };
    // These sizes are those of the pair case "many permutations of few haplotypes" and the design
    // case giving `MATRIX`. So the unforced ways here are `HAPLOTYPE_TABLE` and `MATRIX`, as the
    // "none" and "not a way" rows expect.
    PairSizes pair = {1000, 100, {1000, 30}, {1000, 30}, 30, 30, false, false};
    DesignSizes design = {10000, 100, {{1000, 30}, {1000, 30}}, 30, 0, false};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Both forced fields are overwritten on every pass, so no case keeps the forced way of the
        // one before it.
        pair.forced = design.forced = c.forced;
        EXPECT_EQ(pair_way(pair), c.pair);
        EXPECT_EQ(design_way(design), c.design);
    }
}

}  // namespace
