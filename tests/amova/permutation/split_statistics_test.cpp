// When a permuted split of a pair counts as not below the observed one: with
// whole-number sums a split of the same value is a tie even where other sums
// give it and the doubles differ in their last bit, and a split of another
// value is none however close; other sums tie within a share of the size of
// the statistic's terms, not within an absolute margin.

#include <gtest/gtest.h>

#include "amova/permutation/split_statistics.h"

namespace {

struct Sums {
    double sX, sY, B;
};

TEST(TieRule, EqualValuesFromOtherSumsAreTies)
{
    struct Case {
        const char* what;
        Sums observed, permuted;
        bool whole;
        bool va, piXY, corrected;
    };
    // nX = 3, nY = 6 gene copies, T = 30. Va orders as S_X nY + S_Y nX, the
    // corrected PiXY as B mX mY - S_X nY mY - S_Y nX mX (m = n - 1).
    const Case cases[] = {
        // 0 6 + 16 3 = 48 = 1 6 + 14 3: the same Va, whose doubles differ by 1e-16.
        {"Va of other sums", {0, 16, 14}, {1, 14, 15}, true, true, true, false},
        // 22 10 - 0 - 8 18 = 76 = 25 10 - 2 30 - 3 18: the same corrected PiXY.
        {"corrected PiXY of other sums", {0, 8, 22}, {2, 3, 25}, true, true, true, true},
        // 2 6 + 14 3 = 54 > 48: a larger within sum, a lower Va.
        {"a lower Va", {0, 16, 14}, {2, 14, 14}, true, false, true, false},
        {"the same sums", {4, 9, 17}, {4, 9, 17}, true, true, true, true},
        // Sums of other distances may differ in their last bits and still tie.
        {"last bits of other distances", {0.3, 16.1, 14.2}, {0.3, 16.1 + 3e-15, 14.2 - 3e-15},
         false, true, true, true},
        {"a clear difference of other distances", {0.3, 16.1, 14.2}, {0.3, 16.2, 14.1}, false,
         false, false, false},
        // The same sums a million times larger: the last bits of the sums move
        // the statistics by about 1e-9, within the share of their terms.
        {"last bits of large sums of other distances", {0.3e6, 16.1e6, 14.2e6},
         {0.3e6, 16.1e6 + 3e-8, 14.2e6 - 3e-8}, false, true, true, true},
        // 1e-2 moves Va by 5e-4, three times the share of its terms.
        {"beyond the share of large sums", {0.3e6, 16.1e6, 14.2e6},
         {0.3e6, 16.1e6 + 1e-2, 14.2e6 - 1e-2}, false, false, false, false},
    };
    const SplitSizes sizes(3, 6);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Sums const& o = c.observed;
        Sums const& p = c.permuted;
        const TieRule rule(c.whole, sizes, o.sX, o.sY, o.B);
        const Hits hit = rule.hits(p.sX, p.sY, p.B);
        EXPECT_EQ(hit.va, c.va);
        EXPECT_EQ(hit.piXY, c.piXY);
        EXPECT_EQ(hit.corrected, c.corrected);
    }
}

// Samples of a million copies, nX = 10^6 and nY = nX + 1, whose sums near 1e12
// give forms a few units apart: their statistics differ by less than 1e-10,
// and by far less than the share of their terms, yet only equal forms tie.
TEST(TieRule, WholeSumsOfLargeSamplesTieOnlyAsEqualForms)
{
    struct Case {
        const char* what;
        Sums permuted;
        bool va, piXY, corrected;
    };
    const double nX = 1e6, nY = nX + 1, S = 1e12;
    const Case cases[] = {
        // S_X nY + S_Y nX is 3 (nY - nX) = 3 above the observed form.
        {"a Va form 3 above", {S + 3, S - 3, S}, false, true, false},
        {"a PiXY form 3 below", {S + 3, S, S - 3}, false, false, false},
        // The same Va form, and a corrected form 2 10^6 below in about 10^24.
        {"an equal Va form of other sums", {S + nX, S - nY, S + 1}, true, true, false},
    };
    const SplitSizes sizes(nX, nY);
    const TieRule rule(true, sizes, S, S, S);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Sums const& p = c.permuted;
        const Hits hit = rule.hits(p.sX, p.sY, p.B);
        EXPECT_EQ(hit.va, c.va);
        EXPECT_EQ(hit.piXY, c.piXY);
        EXPECT_EQ(hit.corrected, c.corrected);
    }
}

// A sample of one gene copy has no PiX: the corrected PiXY is PiXY - PiY / 2,
// here B / 4 - S_Y / 12 for nY = 4.
TEST(TieRule, SampleOfOneCopyOrdersTheCorrectedPiXY)
{
    struct Case {
        Sums permuted;
        bool corrected;
    };
    const Sums observed{0, 10, 6};  // 6 / 4 - 10 / 12 = 2 / 3
    const Case cases[] = {
        {{0, 12, 4}, false},  // 1 - 1 = 0
        {{0, 7, 9}, true},    // 9 / 4 - 7 / 12 = 5 / 3
        {{0, 10, 6}, true},
    };
    const SplitSizes sizes(1, 4);
    const SplitStatistics o(observed.sX, observed.sY, observed.B, sizes);
    EXPECT_NEAR(o.corrected(), 2.0 / 3, 1e-15);
    const TieRule rule(true, sizes, observed.sX, observed.sY, observed.B);
    for (Case const& c : cases) {
        Sums const& p = c.permuted;
        const Hits hit = rule.hits(p.sX, p.sY, p.B);
        EXPECT_EQ(hit.corrected, c.corrected) << p.sY << " " << p.B;
    }
}

}  // namespace
