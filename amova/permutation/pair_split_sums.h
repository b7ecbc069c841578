// The pair sums within the two samples of each random split of a pair of
// samples in the permutation tests of the pairwise comparisons. Where the
// distances add up over loci (locus_count_sums.h), five ways give the same
// whole numbers at different costs, and each pair takes the one of fewest
// steps over its permutations (permutation_plan.h):
// - the allele counts of the split's gene copies;
// - the allele counts of the split's distinct haplotypes with their counts;
// - a table of the distances between the pair's distinct haplotypes;
// - with individuals exchanged whole, a table of the sums between the
//   pair's individuals (the four distances between their gene copies);
// - the distance matrix, where one was made, and its square copy; the only
//   way for other distances.
// Through a table only the smaller sample of the split is summed: with R(a)
// the sum of the distances from gene copy a to every gene copy of the pair,
// the copies of X give sum_{a in X} R(a) = 2 S_X + B, so that with T the
// pair sum over all the pair's copies, S_Y = T - sum_{a in X} R(a) + S_X.
#ifndef DROV_AMOVA_PERMUTATION_PAIR_SPLIT_SUMS_H
#define DROV_AMOVA_PERMUTATION_PAIR_SPLIT_SUMS_H

#include <vector>

#include "amova/permutation/permutation_plan.h"
#include "amova/permutation/square_distances.h"

class DistMat;
class LocusCountSums;
class Population;

class PairSplitSums {
public:
    using Way = permutation_plan::Way;
    static constexpr Way COPY_COUNTS = permutation_plan::COPY_COUNTS;
    static constexpr Way HAPLOTYPE_COUNTS = permutation_plan::HAPLOTYPE_COUNTS;
    static constexpr Way HAPLOTYPE_TABLE = permutation_plan::HAPLOTYPE_TABLE;
    static constexpr Way INDIVIDUAL_TABLE = permutation_plan::INDIVIDUAL_TABLE;
    static constexpr Way MATRIX = permutation_plan::MATRIX;

    // counts: the distances between the `rows` haplotypes of the project
    // from their alleles, where they apply (else method NONE); d and its
    // square copy, the matrix where one was made; forced_way: the way every
    // pair takes where it applies (permutation_plan::PairSizes::forced).
    PairSplitSums(LocusCountSums const& counts, int rows, DistMat const& d,
                  SquareDistances const* square, int forced_way);

    // The way of fewest steps for the P permutations of the pair x, y, whose
    // counts are set up from their records, and T the pair sum over all its
    // gene copies; `matrix`: whether d is the matrix. ids, the pair's vector
    // of haplotype rows (X's copies first; with `by_individuals` exchanged in
    // pairs of consecutive copies), becomes the vector of the way's units.
    void prepare(Population const* x, Population const* y, double T, int P,
                 bool by_individuals, bool matrix, std::vector<int>& ids);
    // The pair sums within X (ids[0 .. nX-1]) and Y of a split of the
    // vector that prepare made; the counts of x and y may be rebuilt.
    void sums(Population* x, Population* y, int* ids, double& sX, double& sY);
    // Frees the tables of the pair (prepare frees those of the pair before).
    void release();

    Way way() const { return way_; }

private:
    LocusCountSums const& counts_;
    DistMat const* matrix_;
    SquareDistances const* square_;
    int forcedWay_;
    Way way_ = MATRIX;
    int nX_ = 0, nY_ = 0;
    double total_ = 0;
    // The pair's distinct haplotypes: their rows by table index, the table
    // index of each row (-1: not in the pair), their copies in the pair and
    // their sums R.
    std::vector<int> pairRows_, tableIndex_;
    std::vector<double> pairCopies_, rowSum_;
    SquareDistances haplotypeTable_;
    // Per individual of the pair (INDIVIDUAL_TABLE): the sums to the others
    // (row-major), the distance between its two copies and its R.
    std::vector<double> individualTable_, withinIndividual_, individualRowSum_;
    int individuals_ = 0;
    // Scratch of a split's sum: a count per unit and the units present.
    std::vector<double> splitCount_, presentCount_;
    std::vector<int> present_;

    void list_pair_haplotypes(Population const* x, Population const* y);
    double expected_distinct(double n) const;
    bool make_haplotype_table(std::vector<int>& ids);
    bool make_individual_table(std::vector<int>& ids);
    double haplotype_table_sum(int const* ids, int n, double& rows);
    double individual_table_sum(int const* ids, int n, double& rows) const;
};

#endif
