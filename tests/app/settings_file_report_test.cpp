// Warnings about a settings file: unknown keys, values that are no number,
// numbers that are no integer for an integer key, codes out of their range
// and missing keys whose 0 leaves a selected analysis without meaning. Each
// gives one WARNING whose headline says which of these happened and a line
// naming the key and the value used; the values read are those of a read
// without warnings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_file_report.h"
#include "core/datatype.h"
#include "project/profile_settings.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace {

// The headlines of the log's WARNING lines.
const std::string kUnknown = "unknown keyword in settings file";
const std::string kMissing = "keyword missing from settings file";
const std::string kNotANumber = "value assigned to keyword is not a number";
const std::string kNotAnInteger = "value assigned to keyword is not an integer";
const std::string kOutOfRange = "value assigned to keyword is outside its range";
// Expected when the same key appears on more than one line; the detail then names the number of
// lines and the value that is kept.
const std::string kRepeated = "keyword given more than once in settings file";
const std::string kNoValue = "keyword without a value in settings file";
// Expected when the file asks for no analysis at all; the detail of that warning is usually
// kNothingSelected, but a TaskNumber of 4096 gets its own wording.
const std::string kNoAnalysis = "no analysis selected in settings file";
const std::string kSwitchedOff = "selected analysis switched off by another setting";
// Expected when two keys that share one setting are given different values, as PrintHaplDistMat
// and PrintPopDistMat are.
const std::string kTwoValues = "keywords of one setting given different values in settings file";
const std::string kNothingSelected =
    "No analysis was selected: TaskNumber=0 selects none, and DetectSelectedLoci=0 asks for no "
    "selection scan; the project is only read";

// The shared run settings with keys changed, lines removed and lines added;
// TaskNumber is 1 unless changed, since a file that selects no analysis is
// warned about.
std::string settings_file(std::map<std::string, std::string> changes,
                          std::vector<std::string> const& removed = {},
                          std::string const& added = "")
{
    // emplace does not replace a key that is already in the map, so a caller's TaskNumber (say 48)
    // stays and only a map without one gets 1.
    changes.emplace("TaskNumber", "1");
    std::string text = run_settings_text(changes);
    for (std::string const& key : removed) {
        // The leading newline means the key only matches at the start of a line, so a key whose
        // name ends another key's name is not cut from the middle of that other line.
        std::string::size_type at = text.find("\n" + key + "=");
        // A key that is not in the base text fails the case and names the key, so a case can never
        // pass unchanged while it believes a line was removed.
        EXPECT_NE(at, std::string::npos) << key;
        if (at != std::string::npos)
            text.erase(at + 1, text.find('\n', at + 1) - at);
    }
    // Added lines go after the whole base text, so a repeated key in them comes after its first
    // line; the "key given twice" case relies on this to expect the first value, 100.
    return text + added;
}

// The log's WARNING lines from "from function" on, each with the line after it.
std::string warning_lines(std::string const& log)
{
    // Collects each warning as its headline line followed by the detail line, for comparison with
    // text built in the same shape.
    std::string lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // Only lines that carry the WARNING marker start an entry; every other log line is
        // skipped.
        if (line.find("#[WARNING # ") == std::string::npos)
            continue;
        // Everything before "from function" is cut off, so the comparison does not depend on the
        // marker's prefix. A marked line without that phrase would make substr throw
        // std::out_of_range.
        lines += line.substr(line.find("from function")) + "\n";
        // The line after a headline is taken as its detail without being checked for a marker
        // itself.
        if (std::getline(in, line))
            lines += line + "\n";
    }
    return lines;
}

// One expected warning: a headline from the constants above and the detail line that follows it in
// the log.
struct Warning {
    std::string headline;
    std::string detail;
};

struct Case {
    const char* name;
    std::string file;
    std::vector<Warning> warnings;  // in the order of the log
};

// Each read writes the text to run.drs and parses it into a fresh settings object, so nothing left
// by one case can leak into the values of the next.
class SettingsFileReportTest : public LogFolderTest {
protected:
    std::unique_ptr<settings> read(std::string const& text, bool warn)
    {
        my_string path(write_file("run.drs", text).string().c_str());
        auto s = std::make_unique<settings>();
        // The warn flag decides whether problems are logged. The tests read the same text both
        // ways and require the same values from each.
        s->read_settings(path, warn);
        return s;
    }
};

// Each case is read quietly and then with warnings. The quiet read must log nothing. The warned
// read must log exactly the listed warnings in order, keep the same details in file_warnings, and
// give the same values as the quiet read for the six fields checked.
TEST_F(SettingsFileReportTest, EachProblemGivesItsWarningAndTheValuesStay)
{
    // In "one of each kind" the expected order is unknown, not a number, not an integer, out of
    // range. The unknown Foo comes first even though it was added at the end of the file, after
    // the lines whose values break the other rules.
    const Case cases[] = {
        {"complete file",
         settings_file(
             {{"TaskNumber", "16895"}, {"MakeHWExactTest", "1"}, {"MakeExactTestLD", "1"}}),
         {}},
        // A selected analysis that its own keys switch off, or a table that
        // is printed only beside one that is not asked for.
        {"tests switched off", settings_file({{"TaskNumber", "48"}}, {"MakeHWExactTest"}),
         {{kSwitchedOff, "TaskNumber selects the linkage disequilibrium test (16), but "
                         "MakeExactTestLD=0 switches it off: no exact test (permutation test for "
                         "genotypes of unknown phase) is run; set MakeExactTestLD=1 to run it"},
          {kSwitchedOff, "TaskNumber selects the Hardy-Weinberg test (32), but MakeHWExactTest "
                         "(missing, read as 0) switches it off: no test is run; set "
                         "MakeHWExactTest=1 to run it"}}},
        {"distances of each sample without output", settings_file({{"TaskNumber", "2048"}}),
         {{kSwitchedOff, "TaskNumber selects the distances between the haplotypes of each sample "
                         "(2048), but ComputeConventionalFST=0 leaves them without output: they "
                         "are written to a file <sample>.dis of the result folder with "
                         "ComputeConventionalFST=1; the molecular diversity (2) with "
                         "PrintHaplDistMat=1 prints them"}}},
        {"files of the standard indices not selected",
         settings_file(
             {{"TaskNumber", "2"}, {"ComputeAllAlleleFreqs", "1"}, {"ComputeJointSFS", "1"}}),
         {{kSwitchedOff, "ComputeAllAlleleFreqs=1 asks for the allele-frequency files, which the "
                         "standard diversity indices (1) write, but TaskNumber=2 does not select "
                         "them: no such file is written; add 1 to TaskNumber"},
          {kSwitchedOff, "ComputeJointSFS=1 asks for the joint site frequency spectra, which the "
                         "standard diversity indices (1) write, but TaskNumber=2 does not select "
                         "them: no such file is written; add 1 to TaskNumber"}}},
        {"pairwise comparisons without a table", settings_file({{"TaskNumber", "1024"}}),
         {{kSwitchedOff, "TaskNumber selects the pairwise comparisons (1024), but PrintFstVals=0, "
                       "PrintMissIntermatchs=0 and ComputeDeltaMuSqr=0 ask for none of their "
                       "tables: the section lists the samples only; set PrintFstVals=1 (with "
                       "ComputePairwiseFST=1) to print the pairwise FSTs"}}},
        {"tables beside tables not asked for",
         settings_file({{"TaskNumber", "1024"}, {"ComputeDeltaMuSqr", "1"},
                        {"PrintSlatkinsDist", "1"}, {"UnequalPopSizeDiv", "1"}}),
         {{kSwitchedOff, "PrintSlatkinsDist=1 prints Slatkin's distances and the M values with "
                         "the pairwise FSTs, but PrintFstVals=0: they are left out; set "
                         "PrintFstVals=1 to print them"},
          {kSwitchedOff, "UnequalPopSizeDiv=1 prints the divergence times with the mean pairwise "
                         "differences, but PrintMissIntermatchs=0: they are left out; set "
                         "PrintMissIntermatchs=1 to print them"}}},
        {"misspelt key", settings_file({}, {}, "NumPermutationAMOVA=50\n"),
         {{kUnknown, "Unknown key in the settings file: \"NumPermutationAMOVA=50\" is not used"}}},
        {"count that is no number", settings_file({{"NumPermutationsAMOVA", "abc"}}),
         {{kNotANumber,
           "NumPermutationsAMOVA=abc is not a number: NumPermutationsAMOVA is read as 0"}}},
        {"task that is no number", settings_file({{"TaskNumber", "foo"}}),
         {{kNotANumber, "TaskNumber=foo is not a number: TaskNumber is read as 0"},
          {kNoAnalysis, kNothingSelected}}},
        {"missing task", settings_file({}, {"TaskNumber"}),
         {{kMissing, "TaskNumber is missing from the settings file and reads 0: none of its "
                     "analyses is selected"},
          {kNoAnalysis, kNothingSelected}}},
        {"no task", settings_file({{"TaskNumber", "0"}}), {{kNoAnalysis, kNothingSelected}}},
        {"only the preparation of the AMOVA permutations", settings_file({{"TaskNumber", "4096"}}),
         {{kNoAnalysis, "No analysis was selected: TaskNumber=4096 selects none, and "
                        "DetectSelectedLoci=0 asks for no selection scan; the project is only "
                        "read"}}},
        {"selection scan alone", settings_file({{"TaskNumber", "0"}, {"DetectSelectedLoci", "1"}}),
         {}},
        {"missing task with the selection scan",
         settings_file({{"DetectSelectedLoci", "1"}}, {"TaskNumber"}),
         {{kMissing, "TaskNumber is missing from the settings file and reads 0: none of its "
                     "analyses is selected"}}},
        {"integer key with digits after the number",
         settings_file({{"NumSimulFuTest", "1000 runs"}}),
         {{kNotANumber, "NumSimulFuTest=1000 runs is not a number: NumSimulFuTest is read as 1000"}}},
        {"decimals in an integer key", settings_file({{"NumPermutationsAMOVA", "2.5"}}),
         {{kNotAnInteger,
           "NumPermutationsAMOVA=2.5 is not an integer: NumPermutationsAMOVA is read as 2"}}},
        {"negative decimals in an integer key", settings_file({{"InitialCondEMLD", "-3.7"}}),
         {{kNotAnInteger, "InitialCondEMLD=-3.7 is not an integer: InitialCondEMLD is read as -3"}}},
        {"integer in a real key", settings_file({{"SignificanceLevelLD", "1"}}), {}},
        {"the two keys of the distance matrix at two values",
         settings_file({{"PrintHaplDistMat", "1"}}),
         {{kTwoValues, "PrintHaplDistMat=1 and PrintPopDistMat=0 give one setting two values: "
                      "PrintPopDistMat decides both, so the distance matrix between haplotypes "
                      "is not printed; give both keys the same value"}}},
        {"key given twice", settings_file({{"NumPermutationsAMOVA", "100"}}, {},
                                          "NumPermutationsAMOVA=200\n"),
         {{kRepeated, "NumPermutationsAMOVA is given on 2 lines of the settings file: the first "
                      "value, 100, is used"}}},
        {"blank value before a value",
         settings_file({}, {"NumPermutationsAMOVA"},
                       "NumPermutationsAMOVA=  \nNumPermutationsAMOVA=50\n"),
         {{kRepeated, "NumPermutationsAMOVA is given on 2 lines of the settings file: the first "
                      "value, 50, is used"}}},
        {"empty value", settings_file({{"NumPermutationsAMOVA", ""}}),
         {{kNoValue, "NumPermutationsAMOVA is given no value in the settings file: "
                     "NumPermutationsAMOVA is read as 0"}}},
        {"blank value of a needed key", settings_file({{"TaskNumber", "64"}, {"NumSimulFuTest", " "}}),
         {{kNoValue, "NumSimulFuTest is given no value in the settings file: NumSimulFuTest is "
                     "read as 0"}}},
        {"empty value of a key that keeps its value", settings_file({}, {}, "EMWinSize=\n"),
         {{kNoValue, "EMWinSize is given no value in the settings file: EMWinSize keeps the "
                     "value 1"}}},
        {"real key with a unit", settings_file({{"SignificanceLevelLD", "0.05 %"}}),
         {{kNotANumber,
           "SignificanceLevelLD=0.05 % is not a number: SignificanceLevelLD is read as 0.05"}}},
        {"distance codes out of range",
         settings_file({{"DistanceMethod", "99"},
                        {"MismatchDistanceMethod", "7"},
                        {"DistanceMethodAMOVA", "-1"}}),
         {{kOutOfRange, "DistanceMethod=99 is outside its range 0 to 6: it is taken as 0, the "
                        "number of differences"},
          {kOutOfRange, "MismatchDistanceMethod=7 is outside its range 0 to 6: it is taken as 0, "
                        "the number of differences"},
          {kOutOfRange, "DistanceMethodAMOVA=-1 is outside its range 0 to 6: it is taken as 0, "
                        "the number of differences"}}},
        {"level above 1", settings_file({{"AllowedLevelOfMissingData", "5"}}),
         {{kOutOfRange, "AllowedLevelOfMissingData=5 is outside its range 0 to 1: the value 5 is "
                        "used as it stands"}}},
        {"spatial fit with 7 parameters",
         settings_file({{"MismatchSpatialExp", "1"}, {"MismatchSpatialExpNumParams", "7"}}),
         {{kOutOfRange, "MismatchSpatialExpNumParams=7 is outside its range 2 to 4: the spatial "
                        "expansion is not fitted"}}},
        // Said once the data type is known (below).
        {"missing weights",
         settings_file({}, {"DeletionWeight", "TransitionWeight", "TranversionWeight"}), {}},
        {"missing simulations of a selected test",
         settings_file({{"TaskNumber", "64"}}, {"NumSimulFuTest"}),
         {{kMissing, "NumSimulFuTest is missing from the settings file and reads 0: Tajima's and "
                     "Fu's tests simulate no sample"}}},
        {"missing keys of the molecular diversity",
         settings_file({{"TaskNumber", "2"}},
                       {"DistanceMethod", "ComputeTheta", "PrintMinSpannNetworkPop"}),
         {{kMissing, "DistanceMethod is missing from the settings file and reads 0: the "
                     "molecular diversity counts the differences between haplotypes"},
          {kMissing, "ComputeTheta is missing from the settings file and reads 0: no theta "
                     "estimator is computed"},
          {kMissing, "PrintMinSpannNetworkPop is missing from the settings file and reads 0: no "
                     "minimum spanning network is computed"}}},
        // The permutations of the pairwise comparisons run whatever
        // TestSignificancePairewiseFST says.
        {"missing keys of the pairwise tables",
         settings_file(
             {{"TaskNumber", "1024"}, {"ComputePairwiseFST", "1"}, {"PrintFstVals", "1"}},
                       {"NumPermutationsFST", "TestSignificancePairewiseFST", "PrintSlatkinsDist"}),
         {{kMissing, "NumPermutationsFST is missing from the settings file and reads 0: the "
                     "pairwise distances are tested with no permutation"},
          {kMissing, "PrintSlatkinsDist is missing from the settings file and reads 0: Slatkin's "
                     "distances and the M values are not printed"}}},
        {"missing simulations of a test not selected",
         settings_file({{"TaskNumber", "1"}}, {"NumSimulFuTest"}), {}},
        {"missing parameters of the spatial fit",
         settings_file({{"MismatchSpatialExp", "1"}}, {"MismatchSpatialExpNumParams"}),
         {{kMissing, "MismatchSpatialExpNumParams is missing from the settings file and reads 0: "
                     "the spatial expansion is not fitted (2, 3 or 4 parameters)"}}},
        {"one of each kind",
         settings_file({{"NumPermutationsAMOVA", "2.5"}, {"NumSimulFuTest", "x"},
                        {"TypeOfTestHW", "3"}, {"TaskNumber", "64"}},
                       {"NumSimulFuTest"}, "Foo=1\nNumSimulFuTest=x\n"),
         {{kUnknown, "Unknown key in the settings file: \"Foo=1\" is not used"},
          {kNotANumber, "NumSimulFuTest=x is not a number: NumSimulFuTest is read as 0"},
          {kNotAnInteger,
           "NumPermutationsAMOVA=2.5 is not an integer: NumPermutationsAMOVA is read as 2"},
          {kOutOfRange, "TypeOfTestHW=3 is outside its range 0 to 2: the value 3 is used as it "
                        "stands"}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The quiet read comes first, so the log it must leave empty holds nothing from the warned
        // read.
        auto quiet = read(c.file, false);
        EXPECT_EQ(take_log(), "");
        auto warned = read(c.file, true);
        // This log holds only what the warned read wrote, because the quiet read's log has already
        // been taken.
        std::string log = take_log();

        // The WARNING lines in order, each with its detail line.
        std::string expected;
        std::vector<std::string> details;
        for (std::size_t k = 0; k < c.warnings.size(); ++k) {
            // Each expected entry is the prefix, then the headline, a newline, a tab and the
            // detail. This is the same shape warning_lines produces from the log.
            expected += "from function \"settings::read_settings()\" : " + c.warnings[k].headline
                        + "\n\t" + c.warnings[k].detail + "\n";
            details.push_back(c.warnings[k].detail);
        }
        // An empty warnings list expects an empty string, so any stray warning fails the case.
        EXPECT_EQ(warning_lines(log), expected);
        // The results' settings section lists the same lines.
        EXPECT_EQ(warned->file_warnings, details);

        // Only these six fields are compared, and together they cover the keys the cases change:
        // task, integer counts, distance code, real level and indel weight.
        EXPECT_EQ(warned->TaskNumber, quiet->TaskNumber);
        EXPECT_EQ(warned->NumPermutationsAMOVA, quiet->NumPermutationsAMOVA);
        EXPECT_EQ(warned->NumSimulFuTest, quiet->NumSimulFuTest);
        EXPECT_EQ(warned->DistanceMethod, quiet->DistanceMethod);
        EXPECT_EQ(warned->SignificanceLevelLD, quiet->SignificanceLevelLD);
        EXPECT_EQ(warned->DeletionWeight, quiet->DeletionWeight);
    }
}

// The weights of the differences between sequences are missed by the data
// that hold such differences only: all three by DNA, the indel weight by
// RFLP, none by other data. Each is said once, however often the run's
// checks correct the settings.
TEST_F(SettingsFileReportTest, MissingWeightsAreSaidForTheDataTheyWeigh)
{
    // These three details are those of the data types in which each weight counts.
    const std::string deletion = "DeletionWeight is missing from the settings file and reads 0: "
                                 "indels are not counted in DNA and RFLP samples";
    const std::string transition = "TransitionWeight is missing from the settings file and "
                                   "reads 0: transitions are not counted in DNA samples";
    const std::string transversion = "TranversionWeight is missing from the settings file and "
                                     "reads 0: transversions are not counted in DNA samples";
    const struct {
        TDataType type;
        std::vector<std::string> details;
    } cases[] = {
        {DNA, {deletion, transition, transversion}},
        {RFLP, {deletion}},
        {MICROSAT, {}},
        {STANDARD, {}},
    };
    // ProfileSettings::DataType is shared static state, so it is saved here and put back after the
    // loop for the tests that follow. The loop only uses EXPECT checks, so the restore is always
    // reached.
    const TDataType kept = ProfileSettings::DataType;
    for (auto const& c : cases) {
        SCOPED_TRACE(data_type_name(c.type));
        // The type has to be set before the read, because which missing weights are reported
        // depends on it.
        ProfileSettings::DataType = c.type;
        // All three weight keys are removed in every case; only the data type differs between the
        // cases.
        auto s = read(settings_file({}, {"DeletionWeight", "TransitionWeight", "TranversionWeight"}),
                      true);
        // The correction runs twice, yet each detail must appear only once in the expected log, so
        // a repeated check must not say it again.
        for (int check = 0; check < 2; ++check)
            correct_unusable_settings(*s, false, false);
        std::string expected;
        for (std::string const& detail : c.details)
            expected += "from function \"settings::read_settings()\" : " + kMissing + "\n\t"
                        + detail + "\n";
        // MICROSAT and STANDARD expect an empty string: with them, none of the missing weights is
        // reported.
        EXPECT_EQ(warning_lines(take_log()), expected);
        EXPECT_EQ(s->file_warnings, c.details);
    }
    ProfileSettings::DataType = kept;
}

// An integer key reads a number by its value: an exact integer, however it
// is written, without a warning; any other number cut to its integer part,
// or held at the end of the int range beyond it, with a warning that names
// the value used.
TEST_F(SettingsFileReportTest, IntegerKeysReadTheValueOfTheirNumber)
{
    // Cases for one integer key, NumSimulFuTest. An exact integer in any notation (1e3 gives 1000,
    // 2.5E1 gives 25, 1000.0 gives 1000) reads without a warning. A fraction is cut toward zero
    // (2.5 gives 2, 1e-3 gives 0). A value beyond the int range is held at its end (3000000000
    // gives 2147483647, -1e10 gives -2147483648).
    const struct {
        const char* text;
        int read;
        // Empty strings here mean no warning is expected.
        std::string headline, detail;  // none for an exact integer
    } cases[] = {
        {"1e3", 1000, "", ""},
        {"2.5E1", 25, "", ""},
        {"1000.0", 1000, "", ""},
        {"-2147483648", INT_MIN, "", ""},
        {"2.5", 2, kNotAnInteger, "NumSimulFuTest=2.5 is not an integer: NumSimulFuTest is read as 2"},
        {"1e-3", 0, kNotAnInteger,
         "NumSimulFuTest=1e-3 is not an integer: NumSimulFuTest is read as 0"},
        {"3000000000", INT_MAX, kOutOfRange,
         "NumSimulFuTest=3000000000 is beyond the integer range: NumSimulFuTest is read as "
         "2147483647"},
        {"-1e10", INT_MIN, kOutOfRange,
         "NumSimulFuTest=-1e10 is beyond the integer range: NumSimulFuTest is read as "
         "-2147483648"},
        {"1000 runs", 1000, kNotANumber,
         "NumSimulFuTest=1000 runs is not a number: NumSimulFuTest is read as 1000"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        // The text goes in through the settings map, replacing the base file's value for that key.
        auto s = read(settings_file({{"NumSimulFuTest", c.text}}), true);
        EXPECT_EQ(s->NumSimulFuTest, c.read);
        std::string expected;
        // When a detail is given, exactly one warning is expected; otherwise the log's warning
        // lines must be empty.
        if (!c.detail.empty())
            expected = "from function \"settings::read_settings()\" : " + c.headline + "\n\t"
                       + c.detail + "\n";
        EXPECT_EQ(warning_lines(take_log()), expected);
    }
}

// A file that gives TaskNumber no number (the key missing, without a value,
// or with a text) has not said what to run; a number, 0 included, has.
TEST_F(SettingsFileReportTest, TaskNumberNotGivenWithoutANumber)
{
    // not_given is the expected task_number_not_given flag and task is the value read. A number
    // followed by text, "2 (molecular)", reads as 2 but still counts as not given, while "0" and
    // "1e1" (read as 10) count as given.
    const struct {
        const char* name;
        std::string file;
        bool not_given;
        int task;
    } cases[] = {
        {"missing", settings_file({}, {"TaskNumber"}), true, 0},
        {"empty", settings_file({{"TaskNumber", ""}}), true, 0},
        {"text", settings_file({{"TaskNumber", "all"}}), true, 0},
        {"number with a text", settings_file({{"TaskNumber", "2 (molecular)"}}), true, 2},
        {"zero", settings_file({{"TaskNumber", "0"}}), false, 0},
        {"exponent", settings_file({{"TaskNumber", "1e1"}}), false, 10},
        {"empty file", "", true, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag and the value must be the same whether or not warnings are on.
        for (bool warn : {false, true}) {
            auto s = read(c.file, warn);
            EXPECT_EQ(s->task_number_not_given, c.not_given);
            EXPECT_EQ(s->TaskNumber, c.task);
        }
        // The log is taken only to clear it between cases; its text is checked by the tests above.
        take_log();
    }
}

// A distance code outside 0 to 6 reads 0 (the number of differences) with
// or without warnings; a code in the range stays.
TEST_F(SettingsFileReportTest, DistanceCodesOutOfRangeReadZero)
{
    // Each code is given to all three distance keys at once. 99, 7 and -1 fall outside 0 to 6 and
    // read 0; 6 and 1 are in range and stay.
    const struct {
        const char* value;
        int read;
    } cases[] = {{"99", 0}, {"7", 0}, {"-1", 0}, {"6", 6}, {"1", 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        std::string file = settings_file({{"DistanceMethod", c.value},
                                          {"MismatchDistanceMethod", c.value},
                                          {"DistanceMethodAMOVA", c.value}});
        // The correction to 0 happens with and without warnings, so reading quietly gives the same
        // distance codes.
        for (bool warn : {false, true}) {
            auto s = read(file, warn);
            EXPECT_EQ(s->DistanceMethod, c.read);
            EXPECT_EQ(s->MismatchDistanceMethod, c.read);
            EXPECT_EQ(s->DistanceMethodAMOVA, c.read);
        }
        // The warnings from the warned read are discarded, so they do not carry into the next
        // case's log.
        take_log();
    }
}

}  // namespace
