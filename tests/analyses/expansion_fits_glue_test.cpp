// Tests of the expansion fits as the mismatch section runs them: what reaches
// the result file, the mismatch batch lines and the values kept for the
// summary tables, by the number of spatial parameters asked for.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "analyses/popgen/pop_genetics.h"
#include "app/glbobj.h"
#include "app/settings.h"
#include "core/random.h"
#include "simulation/ttree.h"
#include "support/temp_log.h"

namespace {

class ExpansionGlueTest : public LogFolderTest {
protected:
    PopGenetics sample;
    settings run_settings;
    std::fstream results;
    std::ostringstream batch, batch_sp3, batch_sp4;  // mismatch.sum, _sp3 and _sp4

    void SetUp() override
    {
        long seed = -1357;
        ran3(&seed);
        TNode::hits.count = 0;
        sample.initialize();
        sample.name = "pop1";
        sample.SampleSize = 12;
        sample.NumPolymSites = 11;
        sample.MaxPairDiff = 7;
        sample.NumMismatchClasses = 9;
        sample.MismatchObsCounts = new std::int64_t[15]();
        const int counts[8] = {4, 9, 14, 16, 12, 7, 3, 1};
        for (int d = 0; d < 8; ++d)
            sample.MismatchObsCounts[d] = counts[d];
        run_settings.stop_requested = 0;
        run_settings.NumBootExpDem = 0;
        results.open(dir / "results.htm", std::ios::out);
        saved = {_MISMATCH_, ofs_mismatch, ofs_mismatch_sp3, ofs_mismatch_sp4};
        _MISMATCH_ = 1;
        ofs_mismatch = &batch;
        ofs_mismatch_sp3 = &batch_sp3;
        ofs_mismatch_sp4 = &batch_sp4;
    }
    void TearDown() override
    {
        _MISMATCH_ = saved.flag;
        ofs_mismatch = saved.demog;
        ofs_mismatch_sp3 = saved.spatial3;
        ofs_mismatch_sp4 = saved.spatial4;
        TNode::hits.count = 0;
    }
    std::string result_text()
    {
        results.close();
        return read_text(dir / "results.htm");
    }

private:
    struct Saved {
        int flag;
        std::ostream* demog;
        std::ostream* spatial3;
        std::ostream* spatial4;
    } saved{};
};

}  // namespace

TEST_F(ExpansionGlueTest, SuddenFitWithoutBootstrapKeepsItsParameters)
{
    run_settings.NumBootExpDem = -5;  // no bootstrap, as 0
    EXPECT_EQ(sample.est_demog_mis(&run_settings, results), 0);
    const ExpansionFit& fit = sample.DemogExpansionFit;
    EXPECT_GT(fit.values[0], 0.0);  // tau
    EXPECT_GT(fit.values[2], fit.values[1]);  // theta1 above theta0
    EXPECT_GT(fit.values[3], 0.0);  // SSD
    EXPECT_EQ(fit.values[4], 0.0);  // no bootstrap, no P-value
    std::ostringstream line;
    line << fit.values[1] << '\t' << fit.values[0] << '\t' << fit.values[2] << '\t';
    EXPECT_EQ(batch.str(), line.str());
    std::string text = result_text();
    EXPECT_NE(text.find("Tau                                 : "), std::string::npos);
    EXPECT_NE(text.find("        #Diff     Observed    Model Freq.\n"), std::string::npos);
    EXPECT_EQ(text.find("Test of goodness-of-fit:"), std::string::npos);
}

// Each spatial fit writes theta0, tau, theta1 and M to its own batch line, the
// three-parameter fit to mismatch_sp3.sum and the four-parameter fit to
// mismatch_sp4.sum; a fit not chosen leaves its four fields empty. When both
// run, the three-parameter fit is the one kept for the summary.
TEST_F(ExpansionGlueTest, SpatialFitsByNumberOfParameters)
{
    struct Case {
        int params;
        bool three, four;
    };
    for (Case c : {Case{0, false, false}, Case{2, true, true}, Case{3, true, false},
                   Case{4, false, true}, Case{5, false, false}}) {
        SCOPED_TRACE(c.params);
        batch_sp3.str("");
        batch_sp4.str("");
        run_settings.MismatchSpatialExpNumParams = c.params;
        std::fstream out(dir / "spatial.htm", std::ios::out | std::ios::trunc);
        sample.est_spatial_mis(&run_settings, out);
        out.close();
        std::string text = read_text(dir / "spatial.htm");
        EXPECT_EQ(text.find("assuming constant deme size") != std::string::npos, c.three);
        EXPECT_EQ(text.find("assuming different deme size") != std::string::npos, c.four);
        const ExpansionFit& fit = sample.SpatialExpansionFit;
        EXPECT_EQ(fit.values[0] > 0.0, c.three || c.four);

        for (auto [line, ran] : {std::pair{batch_sp3.str(), c.three},
                                 std::pair{batch_sp4.str(), c.four}}) {
            EXPECT_EQ(count_of(line, "\t"), 4) << line;
            std::istringstream fields(line);
            double theta0 = -1, tau = -1, theta1 = -1, M = -1;
            EXPECT_EQ(static_cast<bool>(fields >> theta0 >> tau >> theta1 >> M), ran) << line;
            if (!ran) {
                EXPECT_EQ(line, "\t\t\t\t");
            }
        }
        // The three-parameter model has one theta; its fit is the one kept.
        if (c.three) {
            std::ostringstream kept;
            kept << fit.values[1] << '\t' << fit.values[0] << '\t' << fit.values[1] << '\t'
                 << fit.values[2] << '\t';
            EXPECT_EQ(batch_sp3.str(), kept.str());
        }
        // The second fit overwrites the first one's values, not its line.
        if (c.three && c.four) {
            EXPECT_NE(batch_sp4.str(), batch_sp3.str());
        }
    }
}

TEST_F(ExpansionGlueTest, BootstrapFillsTheResultBlock)
{
    run_settings.NumBootExpDem = 20;
    run_settings.MismatchSpatialExpNumParams = 3;
    sample.est_demog_mis(&run_settings, results);
    sample.est_spatial_mis(&run_settings, results);
    const ExpansionFit& demog = sample.DemogExpansionFit;
    const ExpansionFit& spatial = sample.SpatialExpansionFit;
    for (const ExpansionFit* fit : {&demog, &spatial}) {
        EXPECT_GE(fit->values[4], 0.0);
        EXPECT_LE(fit->values[4], 1.0);
        for (int p = 0; p < 3; ++p)
            EXPECT_LE(fit->values[7 + 4 * p], fit->values[10 + 4 * p]) << p;
    }
    EXPECT_GT(spatial.values[18], 0.0);  // M at 97.5%
    std::string text = result_text();
    EXPECT_EQ(count_of(text, "Confidence region for the observed mismatch:"), 6);
}

// A sample of 15,000,000 gene copies holds 112,499,992,500,000 pairs: 4e13 at
// 0 differences, 5.2e13 at 1, 20,499,992,500,000 at 2. Their counts are wider
// than the 13 characters of a column, yet every row of the observed and model
// table of both fits reads as three numbers: the class and its observed count.
TEST_F(ExpansionGlueTest, TableOfPairsWiderThanItsColumnsKeepsThemApart)
{
    const std::int64_t counts[3] = {40000000000000, 52000000000000, 20499992500000};
    sample.SampleSize = 15000000;
    sample.MaxPairDiff = 2;
    sample.NumMismatchClasses = 3;
    for (int d = 0; d < 15; ++d)
        sample.MismatchObsCounts[d] = d < 3 ? counts[d] : 0;
    run_settings.MismatchSpatialExpNumParams = 3;
    sample.est_demog_mis(&run_settings, results);
    sample.est_spatial_mis(&run_settings, results);
    std::istringstream text(result_text());
    int rows = 0;
    for (std::string line; std::getline(text, line);) {
        if (line.find("#Diff") == std::string::npos)
            continue;
        std::getline(text, line);  // the rule under the header
        for (int d = 0; std::getline(text, line) && line[0] != '-'; ++d, ++rows) {
            std::istringstream row(line);
            double diff = -1, observed = -1, model = -1;
            std::string rest;
            EXPECT_TRUE(row >> diff >> observed >> model) << line;
            EXPECT_FALSE(row >> rest) << line;
            EXPECT_EQ(diff, d) << line;
            EXPECT_NEAR(observed, d < 3 ? counts[d] : 0, 0.1) << line;
        }
    }
    EXPECT_EQ(rows, 8);  // 0 to 3 differences in each fit
}
