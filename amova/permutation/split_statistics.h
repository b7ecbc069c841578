// The two-sample AMOVA of a split of a pair of samples into two samples of
// nX and nY gene copies, and when a permuted split counts as not below the
// observed one in the permutation tests of the pairwise comparisons
// (amova/amova_pairwise.cpp). The observed and every permuted split go through
// the same functions of their pair sums within X (S_X), within Y (S_Y) and
// between them (B), so that the same sums give the same numbers whichever
// way the permutations took them.
#ifndef DROV_AMOVA_PERMUTATION_SPLIT_STATISTICS_H
#define DROV_AMOVA_PERMUTATION_SPLIT_STATISTICS_H

#include <algorithm>

// The mean number of differences between two of the n gene copies of a
// sample of pair sum s, 2 s / (n (n - 1)), taken through the within sum
// s / n of the AMOVA, as the permutations take it, so that their divergence
// estimates get the same numbers.
inline double mean_within_difference(double s, double n)
{
    return n > 1 ? 2 * (s / n) / (n - 1) : 0.0;
}

// The sizes of the two samples of every split of a pair, nX and nY gene
// copies, and the constants of its AMOVA, taken once for the pair.
struct SplitSizes {
    double nX, nY, N, q, nc;

    SplitSizes(double nX_, double nY_)
        : nX(nX_), nY(nY_), N(nX_ + nY_), q(N > 2 ? 1.0 / (N - 2) : 100000.0),
          nc(N - (nX * nX + nY * nY) / N)
    {
    }
};

// The two-sample AMOVA and the mean differences of a split of a pair into
// two samples, from its pair sums within X, within Y and between them.
struct SplitStatistics {
    double within, va, vb, piX, piY, piXY;

    SplitStatistics(double sX, double sY, double between, SplitSizes const& n)
    {
        within = sX / n.nX + sY / n.nY;
        va = (((between + sX + sY) / n.N - within) - within * n.q) / n.nc;
        vb = within * n.q;
        piX = mean_within_difference(sX, n.nX);
        piY = mean_within_difference(sY, n.nY);
        piXY = n.nX > 0 && n.nY > 0 ? between / (n.nX * n.nY) : 0.0;
    }
    double corrected() const { return piXY - (piX + piY) / 2; }
};

// The share of a statistic's size within which sums of distances that are
// not whole numbers, taken in another order, still count as a tie.
constexpr double kTieShare = 1e-10;

// Whether a permuted split's Va, PiXY and corrected PiXY are not below the
// observed ones.
struct Hits {
    bool va, piXY, corrected;
};

// When a permuted statistic counts as not below the observed one. With
// whole-number sums a tie is an equal value, whatever split gives it (X and
// Y exchanged, or other sums of the same weight): the statistics are
// ordered as whole-number forms of the sums, compared exactly. Va falls as
// S_X nY + S_Y nX grows, PiXY grows with B, and the corrected PiXY times
// nX nY mX mY (m = n - 1, or 1 for a sample of one copy, whose PiX is 0) is
// B mX mY - S_X nY mY - S_Y nX mX. Of sums below 2^53 and samples of fewer
// than 2^31 copies, the forms stay below 2^116: they are held in 128 bits. Other
// sums, taken in another order, may differ in their last bits: they tie
// within a share of the size of the statistic's terms, T / N and the within
// sums for Va, T / (nX nY) for PiXY, and with them PiX and PiY for the
// corrected PiXY, which may be near 0 while its terms are large.
class TieRule {
public:
    TieRule(bool whole, SplitSizes const& sizes, double sX, double sY, double B)
        : whole_(whole), sizes_(sizes), observed_(sX, sY, B, sizes),
          nX_(static_cast<long long>(sizes.nX)), nY_(static_cast<long long>(sizes.nY)),
          mX_(std::max(nX_ - 1, 1LL)), mY_(std::max(nY_ - 1, 1LL)), forms_(forms(sX, sY, B))
    {
        const double T = sX + sY + B;
        vaTie_ = kTieShare * (T / sizes.N + observed_.within) / sizes.nc;
        piXYTie_ = kTieShare * T / (sizes.nX * sizes.nY);
        correctedTie_ = piXYTie_ + kTieShare * (observed_.piX + observed_.piY) / 2;
    }

    // Whole-number sums are compared through their forms alone: no
    // statistic is computed for them.
    Hits hits(double sX, double sY, double B) const
    {
        if (whole_) {
            const Forms f = forms(sX, sY, B);
            return {f.within <= forms_.within, f.between >= forms_.between,
                    f.corrected >= forms_.corrected};
        }
        const SplitStatistics permuted(sX, sY, B, sizes_);
        return {permuted.va >= observed_.va - vaTie_, permuted.piXY >= observed_.piXY - piXYTie_,
                permuted.corrected() >= observed_.corrected() - correctedTie_};
    }

private:
    __extension__ typedef __int128 Whole;
    struct Forms {
        Whole within, between, corrected;
    };

    bool whole_;
    SplitSizes sizes_;
    SplitStatistics observed_;
    long long nX_, nY_, mX_, mY_;
    Forms forms_;
    double vaTie_ = 0, piXYTie_ = 0, correctedTie_ = 0;

    Forms forms(double sX, double sY, double B) const
    {
        if (!whole_)
            return {};
        const Whole x = static_cast<long long>(sX), y = static_cast<long long>(sY);
        const Whole b = static_cast<long long>(B);
        return {x * nY_ + y * nX_, b, b * mX_ * mY_ - x * nY_ * mY_ - y * nX_ * mX_};
    }
};

#endif
