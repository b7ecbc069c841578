// The limits within which the permutation tests take their sums exactly and
// hold their tables in memory.
#ifndef DROV_AMOVA_PERMUTATION_PERMUTATION_LIMITS_H
#define DROV_AMOVA_PERMUTATION_PERMUTATION_LIMITS_H

namespace permutation_limits {

// 2^53: whole numbers below it are doubles, and so is every sum of them that
// stays below it, whatever the order of the additions.
constexpr double exact_sum = 9007199254740992.0;

// A square copy of a distance matrix of doubles of more rows would take
// more than 128 MB beside its triangle: the sums then read the triangle.
constexpr int matrix_copy_rows = 4096;
// A pair's table of the sums between its individuals, in doubles, of more
// individuals would take more than 128 MB.
constexpr int pair_individuals = 4096;

}  // namespace permutation_limits

#endif
