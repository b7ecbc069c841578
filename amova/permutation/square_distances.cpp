// The square table of distances (see square_distances.h).

#include "amova/permutation/square_distances.h"

#include <climits>
#include <new>

#include "amova/permutation/locus_count_sums.h"
#include "amova/permutation/permutation_limits.h"
#include "core/table_budget.h"
#include "model/dist_mat.h"

void SquareDistances::assign(DistMat const& d)
{
    // Emptied first, so that any early return below leaves no rows of an earlier assign behind.
    release();
    if (d.constant_mode || d.n <= 0 || d.n > permutation_limits::matrix_copy_rows)
        return;
    try {
        cells_.resize(static_cast<std::size_t>(d.n) * d.n);
    } catch (std::bad_alloc const&) {
        release();
        return;
    }
    // Set only once the cells exist, so that size() stays 0 when allocation fails.
    n_ = d.n;
    for (int a = 0; a < n_; ++a) {
        double* row = cells_.data() + static_cast<std::size_t>(a) * n_;
        for (int b = 0; b < n_; ++b)
            row[b] = d.cell(a, b);
    }
}

// Each distance is computed once, for the lower triangle, and mirrored.
void SquareDistances::assign(LocusCountSums const& sums, std::vector<int> const& rows)
{
    release();
    const int n = static_cast<int>(rows.size());
    // The budget is checked for all n*n cells at the size of an int each.
    if (n <= 0 || !table_budget::fits(static_cast<double>(n) * n, sizeof(int)))
        return;
    try {
        // Zero-filled: the diagonal is never written, since only pairs b < a are computed, and so
        // stays 0.
        wholeCells_.assign(static_cast<std::size_t>(n) * n, 0);
    } catch (std::bad_alloc const&) {
        release();
        return;
    }
    n_ = n;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < a; ++b) {
            const double distance = sums.distance(rows[a], rows[b]);
            // A distance that no int can hold drops the whole table, so whole() and size() report
            // it empty.
            if (distance > INT_MAX) {
                release();
                return;
            }
            wholeCells_[static_cast<std::size_t>(a) * n + b] =
                wholeCells_[static_cast<std::size_t>(b) * n + a] = static_cast<int>(distance);
        }
}

void SquareDistances::release()
{
    n_ = 0;
    // Swapping with an empty vector gives up the memory, which clear() would keep.
    std::vector<double>().swap(cells_);
    std::vector<int>().swap(wholeCells_);
}
