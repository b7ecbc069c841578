// The way the permutation tests take the within sums of their permuted
// samples, for the pairwise comparisons and the AMOVA designs alike. Every
// way gives the same whole-number sums where the distances add up over loci
// (locus_count_sums.h); the plan only costs the ways, in steps over all the
// permutations, from the sizes of what is permuted, and takes the cheapest:
// - COPY_COUNTS: the allele counts of the split's gene copies, L steps a
//   copy at L loci;
// - HAPLOTYPE_COUNTS: the allele counts of each sample's h distinct
//   haplotypes, N + L h steps for its N copies (the recount, then h L);
// - MATRIX: the pairs of each sample's distinct haplotypes in a square
//   table of distances, N + h^2 / 2 steps: the copy of a distance matrix,
//   or, without a matrix, a table of all the haplotypes made first at
//   H (H - 1) / 2 distances of L steps;
// - HAPLOTYPE_TABLE (pairs): a table of the pair's h distinct haplotypes,
//   made first at h (h - 1) / 2 distances, through which only the smaller
//   sample of nS copies and hS distinct haplotypes is summed, nS + hS^2 / 2
//   + hS steps (the other sample's sum follows from the pair's total);
// - INDIVIDUAL_TABLE (pairs whose individuals are exchanged whole): the
//   haplotype table and the 2 U^2 reads of the sums between its U
//   individuals made first, then nS^2 / 8 + nS / 2 steps.
#ifndef DROV_AMOVA_PERMUTATION_PERMUTATION_PLAN_H
#define DROV_AMOVA_PERMUTATION_PERMUTATION_PLAN_H

#include <vector>

namespace permutation_plan {

enum Way { COPY_COUNTS, HAPLOTYPE_COUNTS, HAPLOTYPE_TABLE, INDIVIDUAL_TABLE, MATRIX };

// The `forced` of sizes that leave the plan the cheapest way.
constexpr int no_forced_way = -1;

// The copies of a sample of a split and the mean number of distinct
// haplotypes among them.
struct Sample {
    double copies, distinct;
};

// The sizes of a pair of samples and of its permutations.
struct PairSizes {
    double permutations;  // P
    double loci;          // L of the allele counts; 0 where there are none
    Sample x, y;
    double smallerDistinct;  // distinct haplotypes of the smaller sample
    double pairDistinct;     // distinct haplotypes of the pair
    bool individuals;        // exchanged whole, both samples of whole individuals
    bool matrix;             // a distance matrix was made
    bool tables = true;      // whether the pair's tables may be made
    // A Way taken where it applies, whatever its cost, so that the tests
    // check that every way gives the same values; else no_forced_way.
    int forced = no_forced_way;
};

// The sizes of the permutations of an AMOVA design.
struct DesignSizes {
    double recounts;  // permutations times the tests each serves
    double loci;      // L of the allele counts; 0 where there are none
    std::vector<Sample> populations;
    double haplotypes;   // H, the rows of a table of every haplotype
    double individuals;  // whose two copies each permutation sums, or 0
    bool matrix;         // a distance matrix was made
    int forced = no_forced_way;  // as PairSizes::forced
};

Way pair_way(PairSizes const& sizes);
// MATRIX or HAPLOTYPE_COUNTS, the only ways of the designs.
Way design_way(DesignSizes const& sizes);

}  // namespace permutation_plan

#endif
