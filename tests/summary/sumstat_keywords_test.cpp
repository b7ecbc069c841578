// The summary-statistics collector's keywords, keyword file and output file,
// the levels its keywords decide, and the entry points through which the
// AMOVA and the pairwise comparisons store their values.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/output_file.h"
#include "summary/sumstat.h"
#include "support/non_regular_files.h"
#include "support/temp_log.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Every flag of the collector, by the name of its member.
const std::vector<std::pair<std::string, bool TSumStat::*>> FLAGS = {
    {"ALL_K", &TSumStat::ALL_K}, {"ALLSD_K", &TSumStat::ALLSD_K}, {"MEAN_K", &TSumStat::MEAN_K},
    {"SD_K", &TSumStat::SD_K}, {"TOT_K", &TSumStat::TOT_K}, {"ALL_H", &TSumStat::ALL_H},
    {"ALLSD_H", &TSumStat::ALLSD_H}, {"MEAN_H", &TSumStat::MEAN_H}, {"SD_H", &TSumStat::SD_H},
    {"TOT_H", &TSumStat::TOT_H}, {"ALL_S", &TSumStat::ALL_S}, {"ALLSD_S", &TSumStat::ALLSD_S},
    {"PRIVATE_S", &TSumStat::PRIVATE_S}, {"MEAN_S", &TSumStat::MEAN_S},
    {"SD_S", &TSumStat::SD_S}, {"TOT_S", &TSumStat::TOT_S},
    {"ALL_TAJIMAD", &TSumStat::ALL_TAJIMAD}, {"ALLSD_TAJIMAD", &TSumStat::ALLSD_TAJIMAD},
    {"MEAN_TAJIMAD", &TSumStat::MEAN_TAJIMAD}, {"SD_TAJIMAD", &TSumStat::SD_TAJIMAD},
    {"TOT_TAJIMAD", &TSumStat::TOT_TAJIMAD}, {"ALL_FUFS", &TSumStat::ALL_FUFS},
    {"ALLSD_FUFS", &TSumStat::ALLSD_FUFS}, {"MEAN_FUFS", &TSumStat::MEAN_FUFS},
    {"SD_FUFS", &TSumStat::SD_FUFS}, {"TOT_FUFS", &TSumStat::TOT_FUFS},
    {"ALL_PI", &TSumStat::ALL_PI}, {"MEAN_PI", &TSumStat::MEAN_PI}, {"SD_PI", &TSumStat::SD_PI},
    {"TOT_PI", &TSumStat::TOT_PI}, {"ALL_GW", &TSumStat::ALL_GW},
    {"ALLSD_GW", &TSumStat::ALLSD_GW}, {"MEAN_GW", &TSumStat::MEAN_GW},
    {"SD_GW", &TSumStat::SD_GW}, {"TOT_GW", &TSumStat::TOT_GW}, {"ALL_NGW", &TSumStat::ALL_NGW},
    {"ALLSD_NGW", &TSumStat::ALLSD_NGW}, {"MEAN_NGW", &TSumStat::MEAN_NGW},
    {"SD_NGW", &TSumStat::SD_NGW}, {"ALL_RANGE", &TSumStat::ALL_RANGE},
    {"ALLSD_RANGE", &TSumStat::ALLSD_RANGE}, {"MEAN_RANGE", &TSumStat::MEAN_RANGE},
    {"SD_RANGE", &TSumStat::SD_RANGE}, {"TOT_RANGE", &TSumStat::TOT_RANGE},
    {"MEAN_ALL_DPRIME", &TSumStat::MEAN_ALL_DPRIME}, {"MEAN_ALL_R2", &TSumStat::MEAN_ALL_R2},
    {"ALL_ADJ_DPRIME", &TSumStat::ALL_ADJ_DPRIME}, {"ALL_ADJ_R2", &TSumStat::ALL_ADJ_R2},
    {"MEAN_ADJ_DPRIME", &TSumStat::MEAN_ADJ_DPRIME}, {"MEAN_ADJ_R2", &TSumStat::MEAN_ADJ_R2},
    {"FLANK_DPRIME", &TSumStat::FLANK_DPRIME}, {"FLANK_R2", &TSumStat::FLANK_R2},
    {"GLOBAL_FSTAT", &TSumStat::GLOBAL_FSTAT}, {"GLOBALSD_FSTAT", &TSumStat::GLOBALSD_FSTAT},
    {"PAIRWISE_FST", &TSumStat::PAIRWISE_FST}, {"PAIRWISE_PI", &TSumStat::PAIRWISE_PI},
    {"PAIRWISE_DMUSQR", &TSumStat::PAIRWISE_DMUSQR}, {"POP_LEVEL", &TSumStat::POP_LEVEL},
    {"GROUP_LEVEL", &TSumStat::GROUP_LEVEL},
    // Set by the AMOVA and the run, never by a keyword.
    {"FIS", &TSumStat::FIS}, {"FST", &TSumStat::FST}, {"FCT", &TSumStat::FCT},
    {"FSC", &TSumStat::FSC}, {"FIT", &TSumStat::FIT}, {"atGroupLevel", &TSumStat::atGroupLevel},
};

// Collects the names of the flags that are set, reading each member through its pointer in FLAGS.
// Comparing two such sets names a stray or missing flag in the failure message.
std::set<std::string> flags_set(TSumStat const& s)
{
    std::set<std::string> set;
    for (auto const& [name, flag] : FLAGS)
        if (s.*flag)
            set.insert(name);
    return set;
}

// The six names that only the AMOVA and the run set are passed over. Every other entry is fed
// alone to a fresh collector and must set its own flag and nothing else, so a keyword that also
// matches inside another keyword's name shows up here.
TEST(SumStatKeywords, EachKeywordAloneSetsItsOwnFlag)
{
    const std::set<std::string> not_keywords = {"FIS", "FST", "FCT", "FSC", "FIT", "atGroupLevel"};
    int keywords = 0;
    for (auto const& [name, flag] : FLAGS) {
        if (not_keywords.count(name))
            continue;
        ++keywords;
        TSumStat s;
        // The two leading blanks and the closing carriage return check that a keyword is still
        // found in a padded line such as "  ALL_K\r".
        s.checkForStat(my_string(("  " + name + "\r").c_str()));
        EXPECT_EQ(flags_set(s), std::set<std::string>{name}) << name;
    }
    // 59 is the number of keyword entries in FLAGS: its 65 entries less the six passed over. The
    // check fails when an entry is dropped or a name in not_keywords does not match its entry,
    // which the loop alone would not notice.
    EXPECT_EQ(keywords, 59);
}

TEST(SumStatKeywords, LinesOfSeveralWords)
{
    struct Case {
        const char* line;
        std::set<std::string> flags;
    };
    // The cases show that case does not matter and that "#" ends what is read, so tot_k and
    // POP_LEVEL after it set nothing. Commas, semicolons and slashes separate keywords as blanks
    // do, and a line with no keyword sets no flag.
    const std::vector<Case> cases = {
        {"all_k mean_k # tot_k", {"ALL_K", "MEAN_K"}},
        {"ALLSD_K", {"ALLSD_K"}},
        {"ALLSD_K ALLSD_K", {"ALLSD_K", "SD_K"}},  // only the first one is taken out
        {"ALLSD_S,ALLSD_TAJIMAD;ALLSD_FUFS", {"ALLSD_S", "ALLSD_TAJIMAD", "ALLSD_FUFS"}},
        {"TOT_TAJIMAD TOT_FUFS TOT_PI GLOBALSD_FSTAT",
         {"TOT_TAJIMAD", "TOT_FUFS", "TOT_PI", "GLOBALSD_FSTAT"}},
        {"Pop_Level/group_level", {"POP_LEVEL", "GROUP_LEVEL"}},
        {"# POP_LEVEL", {}},
        {"no keyword here", {}},
    };
    for (Case const& c : cases) {
        TSumStat s;
        my_string line(c.line);
        s.checkForStat(line);
        EXPECT_EQ(flags_set(s), c.flags) << c.line;
        // The caller's text must be unchanged afterwards, so a caller can still use the line it
        // read once the keywords have been taken from it.
        EXPECT_STREQ(line.str, c.line);  // the caller's line is left as it was
    }
}

// These eight keywords set flags but give no column for DNA data. Header and values are each a
// bare line end even with the three totals set to 5.0.
TEST(SumStatKeywords, FlagsWithoutColumnsGiveAnEmptyLine)
{
    TSumStat s;
    s.checkForStat(my_string("TOT_TAJIMAD TOT_FUFS TOT_PI GLOBALSD_FSTAT ALLSD_S ALLSD_TAJIMAD "
                             "ALLSD_FUFS GLOBAL_FSTAT"));
    s.totD = s.totFS = s.totPi = 5.0;
    s.outputHeader(DNA);
    s.outputStats(DNA);
    EXPECT_EQ(s.headerText, "\n");
    EXPECT_EQ(s.valuesText, "\n");
}

// Each test gets its own temporary folder with the program's log open in it, read back through
// take_log().
class SumStatFiles : public LogFolderTest {};

// Before the read, the collector holds what an earlier file would leave: flags, both texts and a
// value in K. Afterwards only the new file's flags are set and both texts are empty, while
// enabled, appendToFile and K are kept.
TEST_F(SumStatFiles, KeywordFileStartsAfresh)
{
    TSumStat s;
    s.enabled = s.appendToFile = true;
    s.headerText = "old header\n";
    s.valuesText = "old values\n";
    s.FST = s.ALL_H = s.atGroupLevel = true;
    s.K.Add(3.0);
    // The last line has no line end; a carriage return stays in a line.
    std::string path = write_file("keys.txt", "title\r\nall_k\tpop_level\r\n\nSD_H").string();
    ASSERT_TRUE(s.readDefSSFile(my_string(path.c_str())));

    // The tab separates keywords like a blank does. The closing carriage return does not hide
    // pop_level, and the final SD_H is read though no line end follows it.
    EXPECT_EQ(flags_set(s), (std::set<std::string>{"ALL_K", "POP_LEVEL", "SD_H"}));
    EXPECT_STREQ(s.defFileName.str, path.c_str());
    EXPECT_EQ(s.headerText, "");
    EXPECT_EQ(s.valuesText, "");
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.appendToFile);
    EXPECT_EQ(s.K.count, 1);
}

TEST_F(SumStatFiles, KeywordFileWithALineTooLongToReadSetsNoFlag)
{
    TSumStat s;
    std::string too_long(my_string::max_length + 1, 'x');
    std::string path = write_file("keys.txt", "title\nALL_K\n" + too_long + "\nSD_H\n").string();
    EXPECT_FALSE(s.readDefSSFile(my_string(path.c_str())));
    EXPECT_TRUE(flags_set(s).empty());
    EXPECT_THAT(take_log(), HasSubstr("\tFile \"" + path + "\", Line #3 : line longer than"));
}

// Each case starts with all 65 flags set and a leftover values text, so the checks cover a refused
// path as well as a missing one. The message is expected both on standard error and in the log,
// with the reason after the path.
TEST_F(SumStatFiles, MissingKeywordFileClearsEveryFlagAndIsReported)
{
    // A keyword file that is no regular file is not opened: a FIFO would
    // block the run, a device be read without end.
    std::vector<std::pair<std::string, bool (*)(fs::path const&)>> cases = {
        {"does not exist", nullptr}};
    for (NonRegularFile const& odd : NON_REGULAR_FILES)
        cases.push_back({std::string("is ") + odd.kind, odd.make});
    // The guard ends the program after 60 seconds if a case does open the FIFO and blocks.
    AlarmGuard guard(60);
    for (auto const& [why, make] : cases) {
        SCOPED_TRACE(why);
        TSumStat s;
        for (auto const& flag : FLAGS)
            s.*flag.second = true;
        s.valuesText = "old values\n";
        std::string path = (dir / "no_keys.txt").string();
        // Every case uses the same path, so whatever the previous case made there is removed
        // first. For "does not exist" nothing is made afterwards.
        fs::remove_all(path);
        if (make != nullptr) {
            ASSERT_TRUE(make(path));
        }

        testing::internal::CaptureStderr();
        EXPECT_FALSE(s.readDefSSFile(my_string(path.c_str())));
        std::string err = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(flags_set(s).empty());
        EXPECT_EQ(s.valuesText, "");
        const std::string unopened = "the summary-statistics keyword file \"" + path + "\": " + why;
        EXPECT_EQ(err, "drovexec: cannot open " + unopened + "\n");
        std::string log = take_log();
        EXPECT_THAT(log, HasSubstr("from function \"TSumStat::readDefSSFile()\" : unable to open "
                                   "Drovalen input file"));
        EXPECT_THAT(log, HasSubstr("\tUnable to open " + unopened + "\n"));
        fs::remove_all(path);
    }
}

// From the table, what 0 writes the values, 1 the header and then the values, 2 the header, and 3
// nothing. Without appendToFile the file is truncated even when nothing is written, so {3, false}
// leaves it empty; with it, "old\n" stays first.
TEST_F(SumStatFiles, WriteToFileTruncatingAndAppending)
{
    struct Case {
        int what;
        bool append;
        std::string expected;  // the file after the call, which finds "old\n" in it
    };
    const std::vector<Case> cases = {
        {0, false, "1\t2\t\n"},
        {1, false, "K_1\tK_2\t\n1\t2\t\n"},
        {2, false, "K_1\tK_2\t\n"},
        {3, false, ""},
        {0, true, "old\n1\t2\t\n"},
        {1, true, "old\nK_1\tK_2\t\n1\t2\t\n"},
        {2, true, "old\nK_1\tK_2\t\n"},
        {3, true, "old\n"},
    };
    for (Case const& c : cases) {
        TSumStat s;
        s.headerText = "K_1\tK_2\t\n";
        s.valuesText = "1\t2\t\n";
        s.appendToFile = c.append;
        std::string path = write_file("out.txt", "old\n").string();
        s.outputFileName = path.c_str();
        EXPECT_TRUE(s.writeToFile(c.what));
        EXPECT_EQ(read_text(path), c.expected) << c.what << " " << c.append;
        EXPECT_EQ(s.valuesText, "1\t2\t\n");  // the texts stay
    }
}

// The first take_file_failures() drops anything noted before, so exactly one new entry shows the
// failed open was noted once, with the system's text for a missing folder.
TEST_F(SumStatFiles, OutputFileThatCannotBeOpenedIsNotedWithTheSystemsReason)
{
    TSumStat s;
    s.valuesText = "1\t\n";
    std::string path = (dir / "missing_folder" / "out.txt").string();
    s.outputFileName = path.c_str();

    take_file_failures();
    EXPECT_FALSE(s.writeToFile(1));
    std::vector<FileFailure> failures = take_file_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(file_failure_text(failures[0]),
              "cannot write " + path + ": No such file or directory");
    EXPECT_EQ(s.valuesText, "1\t\n");
}

// When not enabled, the keywords are ignored: the group level runs just when within_groups holds,
// and the population level always runs. When enabled, within_groups no longer matters and each
// level runs just when its keyword is set, so with neither keyword neither runs.
TEST(SumStatLevels, KeywordsDecideTheLevelsOnlyWhenEnabled)
{
    struct Case {
        bool enabled, pop_level, group_level, within_groups;
        bool group_runs, population_runs;
    };
    const std::vector<Case> cases = {
        {false, false, false, false, false, true},
        {false, false, false, true, true, true},
        {false, false, true, false, false, true},  // keywords alone decide nothing
        {true, false, false, true, false, false},  // neither level
        {true, true, false, true, false, true},
        {true, false, true, false, true, false},
        {true, true, true, false, true, true},
    };
    for (Case const& c : cases) {
        TSumStat s;
        s.enabled = c.enabled;
        s.POP_LEVEL = c.pop_level;
        s.GROUP_LEVEL = c.group_level;
        EXPECT_EQ(s.runsGroupLevel(c.within_groups), c.group_runs)
            << c.enabled << c.pop_level << c.group_level << c.within_groups;
        EXPECT_EQ(s.runsPopulationLevel(), c.population_runs)
            << c.enabled << c.pop_level << c.group_level;
    }
}

// Each design code picks which of the five indices gain a header column, kept in the order FIS,
// FST, FCT, FSC, FIT. Codes 0 and 8 give no column.
TEST(SumStatStores, FixationIndicesOfEachAmovaDesign)
{
    struct Case {
        int code;
        std::string header;
    };
    const std::vector<Case> cases = {
        {1, "FST\t"},
        {2, "FIS\tFST\tFIT\t"},
        {3, "FST\tFCT\tFSC\t"},
        {4, "FIS\tFCT\tFSC\tFIT\t"},
        {5, "FST\tFCT\tFSC\t"},
        {6, "FIS\t"},
        {7, "FST\t"},
        {8, ""},
        {0, ""},
    };
    TSumStat::FixationIndices values;
    values.FIS = 0.1;
    values.FST = 0.2;
    values.FCT = 0.3;
    values.FSC = 0.4;
    values.FIT = 0.5;
    for (Case const& c : cases) {
        TSumStat s;
        s.GLOBAL_FSTAT = true;
        s.storeGlobalFStat(TSumStat::designIndices(c.code), values);
        s.outputHeader(STANDARD);
        EXPECT_EQ(s.headerText, c.header + "\n") << c.code;
    }

    // Code 4 leaves out FST, so its values line holds FIS, FCT, FSC and FIT: 0.1, 0.3, 0.4, 0.5.
    TSumStat s;
    s.GLOBAL_FSTAT = true;
    s.storeGlobalFStat(TSumStat::designIndices(4), values);
    s.outputStats(DNA);
    EXPECT_EQ(s.valuesText, "0.1\t0.3\t0.4\t0.5\t\n");

    TSumStat off;  // GLOBAL_FSTAT clear: nothing is stored or flagged
    off.storeGlobalFStat(TSumStat::designIndices(2), values);
    EXPECT_FALSE(off.FIS || off.FST || off.FIT);
    EXPECT_EQ(off.globalFST, 0.0);
}

// storePairs first empties the array, so the 99.0 goes. For 4 populations it stores each pair with
// j below i, row by row: (1,0), (2,0), (2,1), (3,0), (3,1), (3,2). The lambda turns these into 10,
// 20, 21, 30, 31, 32, that is 4×3/2 = 6 values.
TEST(SumStatStores, PairsInRowOrder)
{
    TSumStat s;
    s.PAIRWISE_FST = true;
    s.pairFST.Add(99.0);
    s.storePairs(s.pairFST, s.PAIRWISE_FST, 4, [](int i, int j) { return 10.0 * i + j; });
    std::vector<double> stored(s.pairFST.data, s.pairFST.data + s.pairFST.count);
    EXPECT_EQ(stored, (std::vector<double>{10, 20, 21, 30, 31, 32}));

    // With its flag clear the array is still emptied, and a single population has no pair, so both
    // end with a count of 0.
    s.storePairs(s.pairPI, s.PAIRWISE_PI, 4, [](int, int) { return 1.0; });
    EXPECT_EQ(s.pairPI.count, 0);  // emptied, nothing added while its flag is clear
    s.storePairs(s.pairFST, s.PAIRWISE_FST, 1, [](int, int) { return 1.0; });
    EXPECT_EQ(s.pairFST.count, 0);
}

}  // namespace
