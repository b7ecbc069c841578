// The room one working table of an analysis may take when its size grows
// with the gene copies of the samples (a spectrum with a cell per count, a
// vector with an entry per gene copy). A larger table is refused before
// anything is allocated: an allocation beyond the machine's memory does not
// always fail at once, the system may instead kill the run when the table is
// filled.
#ifndef DROV_CORE_TABLE_BUDGET_H
#define DROV_CORE_TABLE_BUDGET_H

#include <cmath>

namespace table_budget {

constexpr double kBytes = 2147483648.0;  // 2 GiB

// The most entries of `bytes_each` bytes that a table may hold.
inline double most_entries(double bytes_each)
{
    return std::floor(kBytes / bytes_each);
}

// Whether `entries` entries of `bytes_each` bytes may be held; a count that
// is not a number is not.
inline bool fits(double entries, double bytes_each)
{
    return entries >= 0 && entries <= most_entries(bytes_each);
}

}  // namespace table_budget

#endif
