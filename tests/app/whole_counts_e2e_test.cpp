// End-to-end test of a count that is not a whole number of individuals: the
// built drovexec runs and exports tests/data/run/not_whole_count.drp (an
// individual of count 2.95) exactly as the same project with the count 3,
// and says so once for the sample, in the log and the results.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const char* const WARNING_TEXT = "count that is not a whole number taken to the nearest whole number";
const char* const DETAIL =
    "\tSample \"North\": the count 2.95 of individual \"n1\" is not a whole number: 3 individuals "
    "kept\n";

// The lines of the results that hold a sample size or an LD test's values.
std::string sizes_and_ld_lines(std::string const& results)
{
    std::istringstream in(results);
    std::string line, kept;
    while (std::getline(in, line))
        for (const char* mark : {"No. of gene copies", "LnLHood", "Exact P="})
            if (line.find(mark) != std::string::npos)
                kept += line + "\n";
    return kept;
}

class WholeCountsTest : public DrovexecTest {
protected:
    std::string fractional = read_text(fs::path(DROV_TEST_DATA) / "run" / "not_whole_count.drp");
    std::string whole = with_count_3(fractional);

    static std::string with_count_3(std::string text)
    {
        text.replace(text.find("2.95"), 4, "3");
        return text;
    }

    // The results file and the log of a run of `project`.
    std::pair<std::string, std::string> run_project(std::string const& project)
    {
        write("p.drp", project);
        write("p.drs", run_settings_text({{"TaskNumber", "17"},
                                          {"MakeExactTestLD", "1"},
                                          {"MarkovChainStepsLD", "100"}}));
        EXPECT_EQ(run("p.drp p.drs"), 0) << err;
        return {read_text(work / "p.res" / "p.htm"), read_text(work / "p.res" / "Drovalen_log.txt")};
    }

    // The GenePop file that a translation of `project` writes, and its log.
    std::pair<std::string, std::string> export_project(std::string const& project)
    {
        EXPECT_EQ(translate_in_fresh_folder({{"p.drp", project}},
                                            {"Drovalen", "Genepop", "p.drp", "p.gen"}),
                  0)
            << err;
        return {read_text(work / "p.gen"), read_text(work / "Drovalen_log.txt")};
    }
};

TEST_F(WholeCountsTest, SampleSizeAndLinkageTestTakeTheNearestWholeNumberWithOneWarning)
{
    auto [results, log] = run_project(fractional);
    auto [whole_results, whole_log] = run_project(whole);

    // 3 + 3 + 2 individuals: the 16 gene copies of SampleSize=8, and the
    // permutations of the LD test shuffle those of 3 individuals n1.
    EXPECT_THAT(results, HasSubstr("No. of gene copies       : 16\n"));
    EXPECT_EQ(sizes_and_ld_lines(results), sizes_and_ld_lines(whole_results));
    EXPECT_THAT(sizes_and_ld_lines(results), HasSubstr("Exact P="));

    EXPECT_EQ(count_of(log, WARNING_TEXT), 1);
    EXPECT_THAT(log, HasSubstr(std::string("from function \"Population::New_read_genotypic_data()\" : ")
                               + WARNING_TEXT + "\n" + DETAIL));
    EXPECT_EQ(count_of(results, WARNING_TEXT), 1);
    EXPECT_THAT(results, HasSubstr(std::string(" : ") + WARNING_TEXT + "\n" + DETAIL));
    // The whole counts add up to SampleSize; nothing else is said about them.
    for (std::string const* text : {&log, &results})
        EXPECT_THAT(*text, Not(HasSubstr("do not match specified sample size")));
    EXPECT_THAT(log, Not(HasSubstr("ERROR")));
    EXPECT_EQ(count_of(whole_log, "WARNING"), 0);
}

TEST_F(WholeCountsTest, ExportWritesTheIndividualsTheRunHolds)
{
    auto [genepop, log] = export_project(fractional);
    auto [whole_genepop, whole_log] = export_project(whole);
    EXPECT_EQ(count_of(genepop, "\nn1, "), 3);
    EXPECT_EQ(genepop, whole_genepop);
    EXPECT_THAT(log, HasSubstr(DETAIL));
    EXPECT_THAT(whole_log, Not(HasSubstr(WARNING_TEXT)));
}

// A sample whose counts are all taken to 0 has no data: the run refuses it,
// naming it, as it refuses the same sample written without data lines.
TEST_F(WholeCountsTest, SampleWhoseCountsAllRoundToZeroIsRefusedLikeAnEmptySample)
{
    std::string south = "\t\t\ts1\t1\tA D\n\t\t\t\tB D\n\t\t\ts2\t3\tB C\n\t\t\t\tB C\n";
    ASSERT_NE(whole.find(south), std::string::npos);
    std::string rounded = whole;
    rounded.replace(rounded.find(south), south.size(),
                    "\t\t\ts1\t0.3\tA D\n\t\t\t\tB D\n\t\t\ts2\t0.4\tB C\n\t\t\t\tB C\n");
    std::string empty = whole;
    empty.replace(empty.find(south), south.size(), "");

    write("p.drs", run_settings_text({{"TaskNumber", "1025"}}));
    for (std::string const* project : {&rounded, &empty}) {
        SCOPED_TRACE(*project);
        write("p.drp", *project);
        EXPECT_EQ(run("p.drp p.drs"), 1);
        EXPECT_THAT(out, HasSubstr("p.drp: not run: sample \"South\" has no defined data"));
        std::string log = read_text(work / "p.res" / "Drovalen_log.txt");
        EXPECT_THAT(log, HasSubstr("\"Samples::verify_data()\" : a population has no defined "
                                   "data\n\tSample \"South\" has no data: "));
        EXPECT_EQ(count_of(log, "ERROR"), 1);
        EXPECT_THAT(read_text(work / "p.res" / "p.htm"),
                    HasSubstr("a population has no defined data\n\tSample \"South\" has no "
                              "data: "));
    }
}

}  // namespace
