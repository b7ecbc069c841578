// Pair sums from allele counts (see locus_count_sums.h).

#include "amova/permutation/locus_count_sums.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "amova/permutation/permutation_limits.h"
#include "analyses/datatypes/popul_microsat.h"
#include "model/dist_mat.h"
#include "model/haplo_db.h"

namespace {

// The size of an allele as the microsatellite distances read it; NaN also
// for the missing-data allele.
double allele_size(TAllele const* a, char missing)
{
    if (a && a->name.length == 1 && a->name.str[0] == missing)
        return NAN;
    return microsat_allele_size(a);
}

// The definition of each matrix row, or an empty table when a row has none
// or two, or when the definitions differ in their number of loci.
std::vector<HaploDef const*> row_definitions(DistMat const& d, Haplo_DB const& list)
{
    std::vector<HaploDef const*> rows(d.n, nullptr);
    for (int i = 0; i < list.list.count; ++i) {
        HaploDef const* def = list.list.data[i];
        int r = def->matrix_index;
        if (r < 0 || r >= d.n)
            continue;
        if (rows[r])
            return {};
        rows[r] = def;
    }
    for (HaploDef const* def : rows)
        if (!def || def->haplovect.count != rows[0]->haplovect.count)
            return {};
    return rows;
}

// The copies that a row of a sum stands for: its whole count, or one.
long long copies_of_row(double const* count_of_row, int row)
{
    return count_of_row ? static_cast<long long>(count_of_row[row]) : 1;
}

}  // namespace

LocusCountSums::Method LocusCountSums::set_up(DistMat const& d, Haplo_DB const& list,
                                              char missing, double copies)
{
    clear();
    if (d.constant_mode || d.n < 1)
        return NONE;
    // The matrix takes every locus, or, where some are missing, may have
    // left out the loci with missing data.
    std::vector<char> used;
    if (!read_alleles(d, list, missing, used))
        return NONE;
    const int L = static_cast<int>(used.size());
    std::vector<char> complete(L, 1);
    for (std::size_t k = 0; k < code_.size(); ++k)
        if (code_[k] < 0)
            complete[k % L] = 0;
    const bool whole = whole_sizes_fit(copies);
    Method found = check_matrix(d, whole);
    if (found == NONE && complete != used && std::count(complete.begin(), complete.end(), 1)) {
        read_alleles(d, list, missing, complete);
        found = check_matrix(d, whole_sizes_fit(copies));
    }
    return settle(found, copies);
}

LocusCountSums::Method LocusCountSums::set_up(std::function<double(int, int)> const& size_of,
                                              int rows, int loci, bool squared, double copies)
{
    clear();
    if (rows < 1 || loci < 1)
        return NONE;
    loci_ = loci;
    code_.assign(static_cast<std::size_t>(rows) * loci, -1);
    offset_.assign(loci + 1, 0);
    double widest_distance = 0;
    std::vector<double> column(rows);
    for (int l = 0; l < loci; ++l) {
        std::map<double, int> codes;
        for (int r = 0; r < rows; ++r) {
            column[r] = size_of(r, l);
            if (!std::isnan(column[r]))
                codes.emplace(column[r], 0);
        }
        assign_codes(l, codes);
        for (int r = 0; r < rows; ++r)
            if (!std::isnan(column[r]))
                code_[static_cast<std::size_t>(r) * loci + l] = codes[column[r]];
        if (!codes.empty())
            widest_distance += squared ? slotSize_.back() * slotSize_.back() : 1.0;
    }
    if (widest_distance >= INT_MAX || (squared && !whole_sizes_fit(copies)))
        return settle(NONE, copies);
    return settle(squared ? SQUARED_SIZES : DIFFERENT_ALLELES, copies);
}

void LocusCountSums::clear()
{
    method_ = NONE;
    loci_ = 0;
    std::vector<int>().swap(code_);
    std::vector<double>().swap(slotSize_);
    offset_.clear();
}

// Whole sizes whose squared sums over `copies` gene copies stay below 2^53.
bool LocusCountSums::whole_sizes_fit(double copies) const
{
    double widest = 0;
    for (double x : slotSize_) {
        if (x != std::floor(x))
            return false;
        widest = std::max(widest, x);
    }
    return loci_ * copies * copies * widest * widest < permutation_limits::exact_sum;
}

// The slots of locus l after those of the loci before it, one per size of
// `codes`, which get their codes in size order.
void LocusCountSums::assign_codes(int l, std::map<double, int>& codes)
{
    int next = 0;
    for (auto& entry : codes) {
        entry.second = next++;
        slotSize_.push_back(entry.first - codes.begin()->first);
    }
    offset_[l + 1] = offset_[l] + next;
}

LocusCountSums::Method LocusCountSums::settle(Method found, double copies)
{
    if (found == NONE || copies * copies * loci_ >= permutation_limits::exact_sum) {
        clear();
        return NONE;
    }
    const int L = loci_;
    count_.assign(offset_.back(), 0);
    copies_.assign(L, 0);
    squares_.assign(L, 0);
    sum_.assign(L, 0.0);
    sumOfSquares_.assign(L, 0.0);
    method_ = found;
    return found;
}

// The codes and sizes of the loci flagged in `used` (all loci when it is
// empty, which it then becomes); false when the rows have no alleles to read.
bool LocusCountSums::read_alleles(DistMat const& d, Haplo_DB const& list, char missing,
                                  std::vector<char>& used)
{
    std::vector<HaploDef const*> rows = row_definitions(d, list);
    if (rows.empty() || rows[0]->haplovect.count < 1)
        return false;
    if (used.empty())
        used.assign(rows[0]->haplovect.count, 1);
    const int n = d.n, L = static_cast<int>(used.size());
    loci_ = L;
    code_.assign(static_cast<std::size_t>(n) * L, -1);
    slotSize_.clear();
    offset_.assign(L + 1, 0);
    for (int l = 0; l < L; ++l) {
        std::map<double, int> codes;
        if (used[l])
            for (int r = 0; r < n; ++r) {
                double x = allele_size(rows[r]->haplovect.data[l], missing);
                if (!std::isnan(x))
                    codes.emplace(x, 0);
            }
        assign_codes(l, codes);
        if (codes.empty())
            continue;
        for (int r = 0; r < n; ++r) {
            double x = allele_size(rows[r]->haplovect.data[l], missing);
            if (!std::isnan(x))
                code_[static_cast<std::size_t>(r) * L + l] = codes[x];
        }
    }
    return true;
}

// The method whose distances are every cell of d (a zero diagonal
// included), the squared sizes only with whole sizes; NONE otherwise. The
// loci left out hold no alleles.
LocusCountSums::Method LocusCountSums::check_matrix(DistMat const& d, bool whole_sizes) const
{
    bool different = true, squared = whole_sizes;
    const int L = loci_;
    for (int a = 0; a < d.n && (different || squared); ++a) {
        if (d.cell(a, a) != 0.0)
            return NONE;
        int const* ca = code_.data() + static_cast<std::size_t>(a) * L;
        for (int b = 0; b < a && (different || squared); ++b) {
            int const* cb = code_.data() + static_cast<std::size_t>(b) * L;
            double alleles = 0, sizes = 0;
            for (int l = 0; l < L; ++l) {
                if (ca[l] < 0 || cb[l] < 0)
                    continue;
                alleles += ca[l] != cb[l];
                double dx = slotSize_[offset_[l] + ca[l]] - slotSize_[offset_[l] + cb[l]];
                sizes += dx * dx;
            }
            double cell = d.cell(a, b);
            different = different && cell == alleles;
            squared = squared && cell == sizes;
        }
    }
    return different ? DIFFERENT_ALLELES : squared ? SQUARED_SIZES : NONE;
}

double LocusCountSums::within_sum(int const* ids, int n, double const* count_of_row) const
{
    return method_ == DIFFERENT_ALLELES ? different_alleles_sum(ids, n, count_of_row)
                                        : squared_sizes_sum(ids, n, count_of_row);
}

// Per locus (m^2 - sum_k c_k^2) / 2, the sum of squared counts kept up as
// each row adds its w copies to its allele's count c: (c + w)^2 - c^2 =
// w (2c + w).
double LocusCountSums::different_alleles_sum(int const* ids, int n,
                                             double const* count_of_row) const
{
    const int L = loci_;
    std::fill(copies_.begin(), copies_.end(), 0);
    std::fill(squares_.begin(), squares_.end(), 0);
    for (int i = 0; i < n; ++i) {
        const long long w = copies_of_row(count_of_row, ids[i]);
        int const* code = code_.data() + static_cast<std::size_t>(ids[i]) * L;
        for (int l = 0; l < L; ++l) {
            if (code[l] < 0)
                continue;
            long long& c = count_[offset_[l] + code[l]];
            squares_[l] += w * (2 * c + w);
            c += w;
            copies_[l] += w;
        }
    }
    for (int i = 0; i < n; ++i) {
        int const* code = code_.data() + static_cast<std::size_t>(ids[i]) * L;
        for (int l = 0; l < L; ++l)
            if (code[l] >= 0)
                count_[offset_[l] + code[l]] = 0;
    }
    long long twice = 0;
    for (int l = 0; l < L; ++l)
        twice += copies_[l] * copies_[l] - squares_[l];
    return static_cast<double>(twice / 2);
}

// Per locus m sum x^2 - (sum x)^2, all whole numbers below 2^53.
double LocusCountSums::squared_sizes_sum(int const* ids, int n, double const* count_of_row) const
{
    const int L = loci_;
    std::fill(copies_.begin(), copies_.end(), 0);
    std::fill(sum_.begin(), sum_.end(), 0.0);
    std::fill(sumOfSquares_.begin(), sumOfSquares_.end(), 0.0);
    for (int i = 0; i < n; ++i) {
        const long long w = copies_of_row(count_of_row, ids[i]);
        std::size_t row = static_cast<std::size_t>(ids[i]) * L;
        for (int l = 0; l < L; ++l) {
            if (code_[row + l] < 0)
                continue;
            double x = size_at(row + l, l);
            sum_[l] += w * x;
            sumOfSquares_[l] += w * x * x;
            copies_[l] += w;
        }
    }
    double sum = 0;
    for (int l = 0; l < L; ++l)
        sum += static_cast<double>(copies_[l]) * sumOfSquares_[l] - sum_[l] * sum_[l];
    return sum;
}

// In locus order, as the matrix adds its cells up; a count of differences
// is a whole number that the order does not change.
double LocusCountSums::distance(int a, int b) const
{
    const int L = loci_;
    int const* ca = code_.data() + static_cast<std::size_t>(a) * L;
    int const* cb = code_.data() + static_cast<std::size_t>(b) * L;
    if (method_ == DIFFERENT_ALLELES) {
        int differences = 0;
        for (int l = 0; l < L; ++l)
            differences += ca[l] >= 0 && cb[l] >= 0 && ca[l] != cb[l];
        return differences;
    }
    double D = 0;
    for (int l = 0; l < L; ++l) {
        if (ca[l] < 0 || cb[l] < 0)
            continue;
        double dx = slotSize_[offset_[l] + ca[l]] - slotSize_[offset_[l] + cb[l]];
        D += dx * dx;
    }
    return D;
}

void LocusCountSums::tally(int const* rows, double const* count_of_row, int m, Tally& t) const
{
    const int L = loci_;
    t.typed.assign(L, 0);
    t.copies.assign(offset_.back(), 0);
    for (int i = 0; i < m; ++i) {
        const long long c = static_cast<long long>(count_of_row[rows[i]]);
        int const* code = code_.data() + static_cast<std::size_t>(rows[i]) * L;
        for (int l = 0; l < L; ++l) {
            if (code[l] < 0)
                continue;
            t.typed[l] += c;
            t.copies[offset_[l] + code[l]] += c;
        }
    }
}

// The ordered pairs of a sample's copies with each other are twice its
// pairs, a copy with itself adding 0: an even whole number, halved exactly.
double LocusCountSums::within_sum(Tally const& t) const
{
    return between_sum(t, t) / 2;
}

// Per locus with mX and mY typed copies: mX mY - sum cX_k cY_k pairs of
// different alleles, or mY sum cX_k x_k^2 + mX sum cY_k x_k^2
// - 2 (sum cX_k x_k)(sum cY_k x_k) for the squared size differences.
double LocusCountSums::between_sum(Tally const& x, Tally const& y) const
{
    long long sum = 0;
    for (int l = 0; l < loci_; ++l) {
        const long long mX = x.typed[l], mY = y.typed[l];
        if (mX == 0 || mY == 0)
            continue;
        if (method_ == DIFFERENT_ALLELES) {
            long long same = 0;
            for (int k = offset_[l]; k < offset_[l + 1]; ++k)
                same += x.copies[k] * y.copies[k];
            sum += mX * mY - same;
            continue;
        }
        long long s1X = 0, s2X = 0, s1Y = 0, s2Y = 0;
        for (int k = offset_[l]; k < offset_[l + 1]; ++k) {
            const long long size = static_cast<long long>(slotSize_[k]);
            s1X += x.copies[k] * size;
            s2X += x.copies[k] * size * size;
            s1Y += y.copies[k] * size;
            s2Y += y.copies[k] * size * size;
        }
        sum += mY * s2X + mX * s2Y - 2 * s1X * s1Y;
    }
    return static_cast<double>(sum);
}
