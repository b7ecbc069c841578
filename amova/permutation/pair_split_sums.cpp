// The within sums of the splits of a pair of samples (see pair_split_sums.h).

#include "amova/permutation/pair_split_sums.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "amova/permutation/locus_count_sums.h"
#include "amova/permutation/permutation_plan.h"
#include "model/population.h"

PairSplitSums::PairSplitSums(LocusCountSums const& counts, int rows, DistMat const& d,
                             SquareDistances const* square, int forced_way)
    : counts_(counts), matrix_(&d), square_(square), forcedWay_(forced_way),
      tableIndex_(std::max(rows, 0), -1)
{
}

// The way the plan finds cheapest for the pair's sizes; where the memory
// cannot hold its table, the cheapest of the others.
void PairSplitSums::prepare(Population const* x, Population const* y, double T, int P,
                            bool by_individuals, bool matrix, std::vector<int>& ids)
{
    nX_ = static_cast<int>(x->SampleSize);
    nY_ = static_cast<int>(y->SampleSize);
    total_ = T;
    way_ = MATRIX;
    if (counts_.method() == LocusCountSums::NONE)
        return;  // distances that do not add up over loci: the matrix is the only way
    list_pair_haplotypes(x, y);
    permutation_plan::PairSizes sizes;
    sizes.permutations = P;
    sizes.loci = counts_.loci();
    sizes.x = {static_cast<double>(nX_), expected_distinct(nX_)};
    sizes.y = {static_cast<double>(nY_), expected_distinct(nY_)};
    sizes.smallerDistinct = expected_distinct(std::min(nX_, nY_));
    sizes.pairDistinct = static_cast<double>(pairRows_.size());
    sizes.individuals = by_individuals && nX_ % 2 == 0 && nY_ % 2 == 0;
    sizes.matrix = matrix;
    sizes.forced = forcedWay_;
    way_ = permutation_plan::pair_way(sizes);
    if (way_ != HAPLOTYPE_TABLE && way_ != INDIVIDUAL_TABLE)
        return;
    if (!make_haplotype_table(ids)) {
        sizes.tables = false;
        way_ = permutation_plan::pair_way(sizes);
    } else if (way_ == INDIVIDUAL_TABLE && !make_individual_table(ids)) {
        sizes.individuals = false;
        way_ = permutation_plan::pair_way(sizes);
        if (way_ != HAPLOTYPE_TABLE)
            for (int& id : ids)  // back to the rows that the other ways read
                id = pairRows_[id];
    }
}

void PairSplitSums::list_pair_haplotypes(Population const* x, Population const* y)
{
    release();
    for (Population const* p : {x, y})
        for (int k = 0; k < p->numPresentHaplos; ++k) {
            const int row = p->presentHaplos[k];
            if (tableIndex_[row] < 0) {
                tableIndex_[row] = static_cast<int>(pairRows_.size());
                pairRows_.push_back(row);
                pairCopies_.push_back(0.0);
            }
            pairCopies_[tableIndex_[row]] += p->permCounts[row];
        }
}

// The mean number of the pair's haplotypes among n of its gene copies drawn
// at random: a haplotype of c copies is missed with probability about
// (1 - n / N)^c.
double PairSplitSums::expected_distinct(double n) const
{
    const double N = nX_ + nY_;
    double distinct = 0;
    for (double c : pairCopies_)
        distinct += 1.0 - std::pow(1.0 - n / N, c);
    return distinct;
}

// The table, the haplotypes' sums R over the pair's gene copies, and ids
// turned into table indices; false when the memory cannot hold the table.
bool PairSplitSums::make_haplotype_table(std::vector<int>& ids)
{
    haplotypeTable_.assign(counts_, pairRows_);
    const int h = static_cast<int>(pairRows_.size());
    if (haplotypeTable_.size() != h)
        return false;
    rowSum_.assign(h, 0.0);
    for (int a = 0; a < h; ++a) {
        int const* row = haplotypeTable_.whole_row(a);
        for (int b = 0; b < h; ++b)
            rowSum_[a] += pairCopies_[b] * row[b];
    }
    for (int& id : ids)
        id = tableIndex_[id];
    splitCount_.assign(h, 0.0);
    presentCount_.resize(h);
    return true;
}

// Individual u holds the copies ids[2u] and ids[2u + 1] (table indices),
// which both become u; false when the memory cannot hold the table.
bool PairSplitSums::make_individual_table(std::vector<int>& ids)
{
    const int U = (nX_ + nY_) / 2;
    try {
        individualTable_.assign(static_cast<std::size_t>(U) * U, 0.0);
        withinIndividual_.assign(U, 0.0);
        individualRowSum_.assign(U, 0.0);
    } catch (std::bad_alloc const&) {
        return false;
    }
    individuals_ = U;
    for (int u = 0; u < U; ++u) {
        const int a = ids[2 * u], b = ids[2 * u + 1];
        int const* rowA = haplotypeTable_.whole_row(a);
        int const* rowB = haplotypeTable_.whole_row(b);
        withinIndividual_[u] = rowA[b];
        individualRowSum_[u] = rowSum_[a] + rowSum_[b];
        double* cells = individualTable_.data() + static_cast<std::size_t>(u) * U;
        for (int v = 0; v < u; ++v) {
            const int c = ids[2 * v], d = ids[2 * v + 1];
            cells[v] = static_cast<double>(rowA[c]) + rowA[d] + rowB[c] + rowB[d];
            individualTable_[static_cast<std::size_t>(v) * U + u] = cells[v];
        }
    }
    for (int u = 0; u < U; ++u)
        ids[2 * u] = ids[2 * u + 1] = u;
    return true;
}

void PairSplitSums::sums(Population* x, Population* y, int* ids, double& sX, double& sY)
{
    const bool xSmaller = nX_ <= nY_;
    double rows = 0, s = 0;
    switch (way_) {
    case COPY_COUNTS:
        sX = counts_.within_sum(ids, nX_);
        sY = counts_.within_sum(ids + nX_, nY_);
        return;
    case HAPLOTYPE_COUNTS:
        x->SetUpVectorsAfterPermutation(ids);
        y->SetUpVectorsAfterPermutation(ids + nX_);
        sX = counts_.within_sum(x->presentHaplos, x->numPresentHaplos, x->permCounts);
        sY = counts_.within_sum(y->presentHaplos, y->numPresentHaplos, y->permCounts);
        return;
    case HAPLOTYPE_TABLE:
        s = xSmaller ? haplotype_table_sum(ids, nX_, rows)
                     : haplotype_table_sum(ids + nX_, nY_, rows);
        break;
    case INDIVIDUAL_TABLE:
        s = xSmaller ? individual_table_sum(ids, nX_, rows)
                     : individual_table_sum(ids + nX_, nY_, rows);
        break;
    case MATRIX:
        x->SetUpVectorsAfterPermutation(ids);
        y->SetUpVectorsAfterPermutation(ids + nX_);
        sX = *x->ComputeSSDWP(*matrix_, square_);
        sY = *y->ComputeSSDWP(*matrix_, square_);
        return;
    }
    (xSmaller ? sX : sY) = s;
    (xSmaller ? sY : sX) = total_ - rows + s;
}

// The pair sum within the n gene copies ids[0 .. n-1] (table indices), and
// in `rows` the sum of their R: the haplotypes counted, then each with the
// copies of those after it.
double PairSplitSums::haplotype_table_sum(int const* ids, int n, double& rows)
{
    present_.clear();
    for (int i = 0; i < n; ++i)
        if (splitCount_[ids[i]]++ == 0)
            present_.push_back(ids[i]);
    const int m = static_cast<int>(present_.size());
    for (int i = 0; i < m; ++i)
        presentCount_[i] = splitCount_[present_[i]];
    double sum = 0;
    rows = 0;
    for (int i = 0; i < m; ++i) {
        int const* row = haplotypeTable_.whole_row(present_[i]);
        double partners = 0;
        for (int j = i + 1; j < m; ++j)
            partners += presentCount_[j] * row[present_[j]];
        sum += presentCount_[i] * partners;
        rows += presentCount_[i] * rowSum_[present_[i]];
        splitCount_[present_[i]] = 0;
    }
    return sum;
}

// The same over the n / 2 individuals of ids[0 .. n-1] (individual u at
// ids[2k] and ids[2k + 1]): the pairs within each, then between them.
double PairSplitSums::individual_table_sum(int const* ids, int n, double& rows) const
{
    double sum = 0;
    rows = 0;
    for (int i = 0; i < n; i += 2) {
        const int u = ids[i];
        double const* cells = individualTable_.data() + static_cast<std::size_t>(u) * individuals_;
        double partners = withinIndividual_[u];
        for (int j = i + 2; j < n; j += 2)
            partners += cells[ids[j]];
        sum += partners;
        rows += individualRowSum_[u];
    }
    return sum;
}

void PairSplitSums::release()
{
    for (int row : pairRows_)
        tableIndex_[row] = -1;
    pairRows_.clear();
    pairCopies_.clear();
    haplotypeTable_.release();
    std::vector<double>().swap(individualTable_);
    individuals_ = 0;
}
