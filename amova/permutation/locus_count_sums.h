// Pair sums of squared distances from allele counts, for distance matrices
// that add up over loci: the number of loci at which two haplotypes carry
// alleles of different size, or the sum over loci of their squared size
// differences, a locus adding nothing where either allele is missing (the
// microsatellite distances). At one locus, with m non-missing gene copies,
// c_k copies of allele k and sizes x:
//   different alleles:  sum over pairs = (m^2 - sum_k c_k^2) / 2,
//   squared sizes:      sum over pairs = m sum x^2 - (sum x)^2,
// so that the within sum of a sample costs its gene copies times the loci,
// not the square of its gene copies.
//
// The sums are used only where they equal the matrix's sums exactly: the
// squared sizes only for whole sizes small enough that every sum is a whole
// number below 2^53. Set up from a matrix, every cell of it is checked
// against the distance recomputed from the alleles of its two haplotypes;
// set up from the allele sizes of the distance computation, no matrix is
// made, and the sums of samples from their allele counts (Tally) take the
// place of the matrix's sums over their pairs of gene copies: the observed
// AMOVA and pairwise comparisons then cost gene copies times loci, and
// sample pairs times alleles, not the square of the gene copies.
#ifndef DROV_AMOVA_PERMUTATION_LOCUS_COUNT_SUMS_H
#define DROV_AMOVA_PERMUTATION_LOCUS_COUNT_SUMS_H

#include <functional>
#include <map>
#include <vector>

class DistMat;
class Haplo_DB;

class LocusCountSums {
public:
    enum Method { NONE, DIFFERENT_ALLELES, SQUARED_SIZES };

    // Set up for the matrix d, whose rows are the haplotypes of `list` by
    // matrix index; `missing`: the missing-data character; `copies`: the
    // largest number of gene copies one sum will take. The method found, or
    // NONE when the matrix is not such a sum (the matrix path then stays).
    Method set_up(DistMat const& d, Haplo_DB const& list, char missing, double copies);
    // Set up without a matrix from the sizes of `rows` rows at `loci` loci,
    // size_of(row, locus) (NaN: missing) as the microsatellite distances
    // read them; `squared`: the sum of squared size differences. NONE where
    // the sums would not be exact, or where a distance could reach the
    // largest int, which the matrix refuses (the matrix path then stays).
    Method set_up(std::function<double(int, int)> const& size_of, int rows, int loci,
                  bool squared, double copies);
    void clear();
    Method method() const { return method_; }
    int loci() const { return loci_; }

    // The sum of d over the pairs of the gene copies whose matrix rows are
    // ids[0 .. n-1], row ids[i] taken count_of_row[ids[i]] times (whole
    // counts), or once each without counts.
    double within_sum(int const* ids, int n, double const* count_of_row = nullptr) const;
    // The distance between matrix rows a and b, as the matrix holds it.
    double distance(int a, int b) const;

    // The allele counts of a sample: its typed gene copies per locus and
    // its copies of each allele (slot).
    struct Tally {
        std::vector<long long> typed, copies;
    };
    // The tally of the m haplotypes of matrix rows rows[0 .. m-1], row r
    // counted count_of_row[r] times (whole counts).
    void tally(int const* rows, double const* count_of_row, int m, Tally& t) const;
    // The sums of d over the pairs of gene copies within a sample and
    // between two samples.
    double within_sum(Tally const& t) const;
    double between_sum(Tally const& x, Tally const& y) const;

private:
    Method method_ = NONE;
    int loci_ = 0;
    // Per matrix row and locus (row-major): the allele code among the
    // locus' sizes (-1: missing).
    std::vector<int> code_;
    std::vector<int> offset_;  // first slot of each locus in count_
    std::vector<double> slotSize_;  // per slot: its size less the locus' smallest
    // Scratch of within_sum.
    mutable std::vector<long long> count_, copies_, squares_;
    mutable std::vector<double> sum_, sumOfSquares_;

    bool read_alleles(DistMat const& d, Haplo_DB const& list, char missing,
                      std::vector<char>& used);
    Method check_matrix(DistMat const& d, bool whole_sizes) const;
    double different_alleles_sum(int const* ids, int n, double const* count_of_row) const;
    double squared_sizes_sum(int const* ids, int n, double const* count_of_row) const;
    double size_at(std::size_t row_locus, int locus) const
    {
        return slotSize_[offset_[locus] + code_[row_locus]];
    }
    bool whole_sizes_fit(double copies) const;
    void assign_codes(int l, std::map<double, int>& codes);
    // Sets up the scratch of the sums and the method, or clears the tables.
    Method settle(Method found, double copies);
};

#endif
