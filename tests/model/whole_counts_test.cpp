// Counts as whole numbers of individuals or gene copies: the rounding rule,
// when a count read from text is whole, and the one report per sample.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

#include "app/glbobj.h"
#include "core/errors.h"
#include "model/whole_counts.h"
#include "support/temp_log.h"

namespace {

// Checks how counts become whole numbers: whole_count rounds to the nearest integer with halves
// going up, and WholeCounts::take also judges whether a count read as text is whole at that text's
// precision. WholeCounts::report writes one warning per sample to the log stream _ZOS_ and,
// escaped, to E.results_stream. Each report test swaps these streams for string streams and
// restores them afterwards.
TEST(WholeCount, IsTheNearestWholeNumberHalvesUp)
{
    // Negative and NaN counts give 0, counts beyond int give INT_MAX, and 0.1 * 30, just above 3
    // in binary, still gives 3.
    const struct {
        double count;
        int whole;
    } cases[] = {
        {0, 0},   {0.4, 0},   {0.5, 1},        {2.5, 3},        {2.95, 3},     {2.4999, 2},
        {3, 3},   {-1, 0},    {std::nan(""), 0}, {2147483647.0, INT_MAX}, {1e12, INT_MAX},
        {0.1 * 30, 3},  // 3.0000000000000004
    };
    for (auto const& c : cases)
        EXPECT_EQ(whole_count(c.count), c.whole) << c.count;
}

TEST(WholeCounts, ACountIsWholeUpToTheDigitsOfItsText)
{
    // Whole means whole at the text's own decimals: "0.333" of 3 is 0.999, so 1 is kept without a
    // report, while "0.15" of 10 is 1.5, so 2 is kept and reported.
    const struct {
        const char* text;
        double scale;  // 1: an absolute count; else the sample size of a frequency
        int whole;
        bool reported;
    } cases[] = {
        {"3", 1, 3, false},        {"3.000", 1, 3, false},   {"2.95", 1, 3, true},
        {"2.5", 1, 3, true},       {"2.9999", 1, 3, true},   {"0.4", 1, 0, true},
        {"25e-1", 1, 3, true},     {"1.5E1", 1, 15, false},  {"0.333", 3, 1, false},
        {"0.7", 10, 7, false},     {"0.15", 10, 2, true},    {"0.5", 3, 2, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        WholeCounts counts;
        std::ostringstream log;
        // The warning goes wherever _ZOS_ points, so a string stream takes its place around report
        // and the old stream is put back before the check.
        std::ostream* saved = _ZOS_;
        _ZOS_ = &log;
        EXPECT_EQ(counts.take(c.text, std::strtod(c.text, nullptr), c.scale, "x"), c.whole);
        counts.report("f()", "s", true);
        _ZOS_ = saved;
        EXPECT_EQ(log.str().find("not a whole number") != std::string::npos, c.reported)
            << log.str();
    }
}

// Relative frequencies of one decimal times any sample size give the counts
// they always gave, the frequency times the size rounded half up.
TEST(WholeCounts, FrequenciesOfOneDecimalKeepTheirCounts)
{
    WholeCounts counts;
    for (int size = 1; size <= 200; ++size) {
        for (int k = 0; k <= 10; ++k) {
            char text[8];
            std::snprintf(text, sizeof text, "%.1f", k / 10.0);
            // The value is parsed from the printed tenth, as a file would give it: "0.5" of 3
            // gives trunc(1.5 + 0.5), so 2.
            const double f = std::strtod(text, nullptr);
            ASSERT_EQ(counts.take(text, f, size, "x"), static_cast<int>(std::trunc(f * size + 0.5)))
                << text << " of " << size;
        }
    }
}

class WholeCountsReport : public LogFolderTest {
protected:
    std::ostringstream results;
    // Read at construction, before SetUp swaps the stream, so TearDown restores the originals.
    std::ostream* saved_results = E.results_stream;
    bool saved_xml = xmlOutput;

    void SetUp() override { E.results_stream = &results; }
    void TearDown() override
    {
        E.results_stream = saved_results;
        xmlOutput = saved_xml;
    }
};

TEST_F(WholeCountsReport, NamesTheSampleAndItsFirstCountInTheLogAndTheResults)
{
    // With XML output the results copy escapes quotes, & and angle brackets.
    xmlOutput = true;
    WholeCounts counts;
    // Only the first non-whole count, 2.95 of b, is named; 0.6 of c is counted as 1 more, and the
    // whole count of a is not mentioned.
    counts.take("1", 1, 1, "individual \"a\"");
    counts.take("2.95", 2.95, 1, "individual \"b<1>\"");
    counts.take("0.6", 0.6, 1, "individual \"c\"");
    counts.report("reader()", "North & South", true);
    EXPECT_EQ(log_text(),
              "   1 #[WARNING # 1] from function \"reader()\" : count that is not a whole number "
              "taken to the nearest whole number\n"
              "\tSample \"North & South\": the count 2.95 of individual \"b<1>\" is not a whole "
              "number: 3 individuals kept (1 more count(s) of the sample taken to the nearest "
              "whole number)\n");
    EXPECT_EQ(results.str(),
              " #[WARNING # 1] : count that is not a whole number taken to the nearest whole "
              "number\n"
              "\tSample &quot;North &amp; South&quot;: the count 2.95 of individual "
              "&quot;b&lt;1&gt;&quot; is not a whole number: 3 individuals kept (1 more "
              "count(s) of the sample taken to the nearest whole number)\n");

    WholeCounts haplotypes;
    haplotypes.take("0.6", 0.6, 1, "haplotype \"h\"");
    // With false the wording turns to gene copies: 0.6 is kept as 1 gene copy.
    haplotypes.report("reader()", "s", false);
    EXPECT_NE(log_text().find("of haplotype \"h\" is not a whole number: 1 gene copy kept\n"),
              std::string::npos);
}

}  // namespace
