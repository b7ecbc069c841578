// A full square table of the distances between haplotypes for the inner
// loops of the permutation tests: row a holds d(a, 0) .. d(a, n-1) side by
// side, so that a sum over the partners of one haplotype reads one
// contiguous row without the branch and the two indirections of the
// triangular storage. It is a copy of a distance matrix, or, where no matrix
// was made, the distances between chosen haplotypes computed from their
// alleles (locus_count_sums.h) when the permutations read them often enough
// to pay for the table: whole numbers, held in 4 bytes each.
#ifndef DROV_AMOVA_PERMUTATION_SQUARE_DISTANCES_H
#define DROV_AMOVA_PERMUTATION_SQUARE_DISTANCES_H

#include <cstddef>
#include <vector>

class DistMat;
class LocusCountSums;

class SquareDistances {
public:
    // The copy of d's rows; left empty for a matrix in constant mode, one
    // of more than permutation_limits::matrix_copy_rows rows, or when the
    // memory is lacking.
    void assign(DistMat const& d);
    // The distances between the haplotypes rows[0 .. n-1] of `sums`, in
    // that order (row a of the table is haplotype rows[a]), as whole
    // numbers, so that sums read from the table equal the sums from allele
    // counts to the last digit. In 4 bytes a cell the table takes no more
    // than the triangle of a matrix of doubles: it may pass the rows of a
    // matrix's copy, up to the table budget. Left empty beyond it, when a
    // distance passes the int range, or when the memory is lacking.
    void assign(LocusCountSums const& sums, std::vector<int> const& rows);
    void release();

    // The rows held (0 when empty), as doubles for a copy of a matrix, as
    // whole numbers for a table from allele counts.
    int size() const { return n_; }
    bool whole() const { return !wholeCells_.empty(); }
    double const* row(int a) const { return cells_.data() + static_cast<std::size_t>(a) * n_; }
    int const* whole_row(int a) const
    {
        return wholeCells_.data() + static_cast<std::size_t>(a) * n_;
    }

private:
    int n_ = 0;
    std::vector<double> cells_;
    std::vector<int> wholeCells_;
};

#endif
