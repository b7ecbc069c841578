// The way of the permuted sums that the plan takes for the shapes of the
// pairs and of the AMOVA designs; that every way gives the same values is
// checked in allele_count_path_test.cpp.

#include <gtest/gtest.h>

#include <string>

#include "amova/permutation_plan.h"

namespace {

using namespace permutation_plan;

TEST(PermutationPlan, CheapestWayOfThePairs)
{
    struct Case {
        const char* shape;
        PairSizes sizes;
        Way way;
    };
    // The 'no memory' case repeats the 'many permutations of few haplotypes' sizes with a ninth
    // field of false, which turns HAPLOTYPE_TABLE into HAPLOTYPE_COUNTS. A set seventh field gives
    // INDIVIDUAL_TABLE, and a set eighth gives MATRIX even when the second field is 300.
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
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(pair_way(c.sizes), c.way);
    }
}

TEST(PermutationPlan, CheapestWayOfTheDesigns)
{
    struct Case {
        const char* shape;
        DesignSizes sizes;
        Way way;
    };
    // MATRIX is chosen when the last field is set, and also without it for 10000 permutations of
    // 30 haplotypes. Ten permutations of 2000 haplotypes take HAPLOTYPE_COUNTS instead.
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
    // These are the sizes of the 'many permutations of few haplotypes' pair, whose cheapest way is
    // HAPLOTYPE_TABLE.
    const PairSizes pair = {1000, 100, {1000, 30}, {1000, 30}, 30, 30, false, false};
    // The forced way outlasts the call, so pair_way takes it wherever this pair allows it.
    force(COPY_COUNTS);
    EXPECT_EQ(pair_way(pair), COPY_COUNTS);
    force(INDIVIDUAL_TABLE);  // gene copies exchanged one by one: the cheapest
    EXPECT_EQ(pair_way(pair), HAPLOTYPE_TABLE);
    // Clearing the forced way keeps it from reaching later tests. After that, the same pair gets
    // its cheapest way again.
    choose_cheapest();
    EXPECT_EQ(pair_way(pair), HAPLOTYPE_TABLE);
}

}  // namespace
