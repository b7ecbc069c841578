// The warnings about a settings file: what the reader passed over, converted
// or read as 0 without a word, the codes out of their range it kept or read
// as 0, and the values set to usable ones before a run. Each kind has its own
// headline in the log.

#include "app/settings_file_report.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <utility>

#include "app/private_profile.h"
#include "app/settings.h"
#include "core/errors.h"
#include "project/profile_settings.h"

namespace {

const char* const READ_SETTINGS = "settings::read_settings()";
const char* const CORRECT_SETTINGS = "correct_unusable_settings()";

// The headlines of the warnings, in the error reporter's message table.
enum Headline {
    UNKNOWN_KEY = 211,
    MISSING_KEY = 212,
    NOT_A_NUMBER = 213,
    NOT_AN_INTEGER = 214,
    OUT_OF_RANGE = 215,
    NOT_WITH_THESE_DATA = 216,
    REPEATED_KEY = 217,
    NO_VALUE = 218,
    NO_ANALYSIS = 221,
    ANALYSIS_OFF = 222,
    TWO_VALUES = 223,
};

// The WARNING line, whose headline says what happened, and its detail line.
// The results list the detail lines in their settings section, which is why
// the reporter echoes no headline into them.
void warn(const char* function, Headline headline, std::string const& detail,
          std::vector<std::string>& details)
{
    std::ostream* results = E.results_stream;
    E.results_stream = nullptr;
    E.error(WARNING, function, headline);
    E.results_stream = results;
    *_ZOS_ << "\t" << detail << std::endl;
    details.push_back(detail);
}

void warn(Headline headline, std::string const& detail, std::vector<std::string>& details)
{
    warn(READ_SETTINGS, headline, detail, details);
}

std::string missing_key_text(const char* key, const char* consequence)
{
    return std::string(key) + " is missing from the settings file and reads 0: " + consequence;
}

std::string key_of(const char* entry)
{
    std::string line = entry;
    std::string key = line.substr(0, line.find('='));
    std::string::size_type first = key.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return key.substr(first, key.find_last_not_of(" \t") - first + 1);
}

bool selects(settings const& s, int bits)
{
    return (s.TaskNumber & bits) != 0;
}

// The pairwise section prints a table: without one it gets a warning of its
// own, which names its missing keys.
bool pairwise_table_asked(settings const& s)
{
    return selects(s, settings::PAIRWISE_FST)
           && (s.PrintFstVals || s.PrintMissIntermatchs || s.ComputeDeltaMuSqr);
}

bool fitted_expansion(settings const& s)
{
    return selects(s, settings::MISMATCH_DISTRIBUTION)
           && (s.MismatchDemogExp || s.MismatchSpatialExp);
}

// A key that a selected analysis reads: read as 0 when the file lacks it, it
// leaves out part of that analysis or changes its values.
struct NeededKey {
    const char* key;
    std::function<bool(settings const&)> needed;
    const char* consequence;
};

const NeededKey kNeededKeys[] = {
    {"TaskNumber", [](settings const&) { return true; }, "none of its analyses is selected"},
    {"DistanceMethod", [](settings const& s) { return selects(s, settings::MOLECULAR_DIVERSITY); },
     "the molecular diversity counts the differences between haplotypes"},
    {"ComputeTheta", [](settings const& s) { return selects(s, settings::MOLECULAR_DIVERSITY); },
     "no theta estimator is computed"},
    // PrintPopDistMat, when given, decides both keys of the matrix.
    {"PrintHaplDistMat",
     [](settings const& s) {
         return selects(s, settings::MOLECULAR_DIVERSITY)
                && s.keys_missing_from_file.count("PrintPopDistMat");
     },
     "no distance matrix between haplotypes is printed"},
    {"PrintMinSpannNetworkPop",
     [](settings const& s) { return selects(s, settings::MOLECULAR_DIVERSITY); },
     "no minimum spanning network is computed"},
    // Both fits off leave the observed distribution only, with a warning of its own.
    {"MismatchDemogExp",
     [](settings const& s) {
         return selects(s, settings::MISMATCH_DISTRIBUTION) && s.MismatchSpatialExp;
     },
     "the sudden expansion is not fitted"},
    {"MismatchSpatialExp",
     [](settings const& s) {
         return selects(s, settings::MISMATCH_DISTRIBUTION) && s.MismatchDemogExp;
     },
     "the spatial expansion is not fitted"},
    {"MismatchSpatialExpNumParams", [](settings const& s) { return s.MismatchSpatialExp; },
     "the spatial expansion is not fitted (2, 3 or 4 parameters)"},
    {"NumBootExpDem", fitted_expansion, "the expansion fits get no bootstrap replicate"},
    {"ComputeAllHaplotypesEM",
     [](settings const& s) { return selects(s, settings::HAPLOTYPE_FREQUENCIES); },
     "the haplotype frequencies of genotypes of unknown phase are not estimated by EM"},
    {"ComputeAllAllelesEM",
     [](settings const& s) { return selects(s, settings::HAPLOTYPE_FREQUENCIES); },
     "the allele frequencies are not estimated by EM"},
    {"ComputeDvalues",
     [](settings const& s) { return selects(s, settings::LINKAGE_DISEQUILIBRIUM); },
     "the coefficients D and D' are not computed"},
    {"NumSimulFuTest",
     [](settings const& s) { return selects(s, settings::TAJIMA_TEST | settings::FU_FS_TEST); },
     "Tajima's and Fu's tests simulate no sample"},
    {"NumIterationsNeutralityTests",
     [](settings const& s) {
         return selects(s, settings::EWENS_WATTERSON_TEST | settings::CHAKRABORTY_TEST);
     },
     "the Ewens-Watterson and Chakraborty tests simulate no sample"},
    {"MaximumNumOfIterationsEM",
     [](settings const& s) {
         return selects(s, settings::HAPLOTYPE_FREQUENCIES | settings::LINKAGE_DISEQUILIBRIUM);
     },
     "the EM estimation of haplotype frequencies makes no iteration"},
    {"SignificanceLevelLD",
     [](settings const& s) { return selects(s, settings::LINKAGE_DISEQUILIBRIUM); },
     "no linkage disequilibrium is reported as significant"},
    // Both AMOVA keys missing or 0 switch the AMOVA off, with a warning of its own.
    {"HaplAMOVA",
     [](settings const& s) { return selects(s, settings::AMOVA) && s.LocByLocAMOVA; },
     "only the locus-by-locus AMOVA is run"},
    {"LocByLocAMOVA",
     [](settings const& s) { return selects(s, settings::AMOVA) && s.HaplAMOVA; },
     "no AMOVA is run locus by locus"},
    {"NumPermutationsAMOVA", amova_runs, "the AMOVA is tested with no permutation"},
    {"IncludeIndividualLevel", amova_runs, "the AMOVA of genotypes has no individual level"},
    {"ComputePairwiseFST", [](settings const& s) { return selects(s, settings::PAIRWISE_FST); },
     "the pairwise FSTs are not computed for their own table"},
    // The number of permutations alone decides whether they are tested.
    {"NumPermutationsFST",
     [](settings const& s) {
         return selects(s, settings::PAIRWISE_FST)
                && (s.ComputePairwiseFST || s.PrintMissIntermatchs);
     },
     "the pairwise distances are tested with no permutation"},
    {"PrintFstVals", pairwise_table_asked, "the pairwise FSTs are not printed"},
    {"PrintMissIntermatchs", pairwise_table_asked,
     "the mean pairwise differences are not printed"},
    {"PrintConcestryCoeff", pairwise_table_asked, "the coancestry coefficients are not printed"},
    {"PrintSlatkinsDist", pairwise_table_asked,
     "Slatkin's distances and the M values are not printed"},
    {"UnequalPopSizeDiv", pairwise_table_asked, "no divergence time is estimated"},
    {"FSTSignifLevel", [](settings const& s) { return selects(s, settings::PAIRWISE_FST); },
     "no pairwise distance is reported as significant"},
    {"NumDememoPopDiff",
     [](settings const& s) { return selects(s, settings::EXACT_DIFFERENTIATION_TEST); },
     "the chain of the exact test of differentiation has no dememorisation step"},
    {"SignLevelPopDiff",
     [](settings const& s) { return selects(s, settings::EXACT_DIFFERENTIATION_TEST); },
     "no population difference is reported as significant"},
    {"NumPermMantel", [](settings const& s) { return selects(s, settings::MANTEL_TEST); },
     "the Mantel test makes no permutation"},
    {"NumberOfSimsForFDist2", [](settings const& s) { return s.DetectSelectedLoci; },
     "the selection scan simulates no locus"},
    {"NumberOfDemesForFDist2", [](settings const& s) { return s.DetectSelectedLoci; },
     "the selection scan simulates an island model without demes"},
    {"NumberOfGroupsForFDist2",
     [](settings const& s) { return s.DetectSelectedLoci && s.UseHierarchicalIslandModel; },
     "the selection scan simulates a hierarchical island model without groups"},
    {"TargetHetHighBound", [](settings const& s) { return s.DetectSelectedLoci; },
     "the selection scan simulates loci of heterozygosity 0 only"},
};

// The weights of the differences between sequences count for the data types
// that hold such differences only: they are read before the project is, and
// a missing one is reported once its data type is known.
struct MissingWeight {
    const char* key;
    bool rflp_too;
    const char* consequence;
};

const MissingWeight kWeights[] = {
    {"DeletionWeight", true, "indels are not counted in DNA and RFLP samples"},
    {"TransitionWeight", false, "transitions are not counted in DNA samples"},
    {"TranversionWeight", false, "transversions are not counted in DNA samples"},
};

// A code or a level with a range of meaningful values.
struct RangedKey {
    const char* key;
    double value;
    double low, high;
};

std::string number_text(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

void warn_out_of_range(SettingsFileReport const& report, settings const& s,
                       std::vector<std::string>& details)
{
    for (SettingsFileReport::CodeReadAsZero const& c : report.distance_codes_read_as_0)
        warn(OUT_OF_RANGE,
             c.key + "=" + std::to_string(c.value)
                 + " is outside its range 0 to 6: it is taken as 0, the number of differences",
             details);
    const RangedKey ranged[] = {
        {"TaskNumber", static_cast<double>(s.TaskNumber), 0, 0x1ffff},
        {"TypeOfTestHW", static_cast<double>(s.TypeOfTestHW), 0, 2},
        {"ComputeTheta", static_cast<double>(s.ComputeTheta), 0, 15},
        {"AllowedLevelOfMissingData", s.AllowedLevelOfMissingData, 0, 1},
        {"SignificanceLevelLD", s.SignificanceLevelLD, 0, 1},
        {"FSTSignifLevel", s.FSTSignifLevel, 0, 1},
        {"SignLevelPopDiff", s.SignLevelPopDiff, 0, 1},
    };
    for (RangedKey const& r : ranged) {
        if (r.value >= r.low && r.value <= r.high)
            continue;
        std::string value = number_text(r.value);
        warn(OUT_OF_RANGE,
             std::string(r.key) + "=" + value + " is outside its range " + number_text(r.low)
                 + " to " + number_text(r.high) + ": the value " + value + " is used as it stands",
             details);
    }
    // Only the spatial expansion fit reads its number of parameters; a
    // missing key is reported with the missing keys.
    int params = s.MismatchSpatialExpNumParams;
    if (s.MismatchSpatialExp && (params < 2 || params > 4)
        && !report.missing_keys.count("MismatchSpatialExpNumParams"))
        warn(OUT_OF_RANGE,
             "MismatchSpatialExpNumParams=" + std::to_string(params)
                 + " is outside its range 2 to 4: the spatial expansion is not fitted",
             details);
}

// A switch that is off: given as 0, or missing.
std::string switch_off_text(std::set<std::string> const& missing_keys, const char* key)
{
    if (missing_keys.count(key))
        return std::string(key) + " (missing, read as 0)";
    return std::string(key) + "=0";
}

// The AMOVA bit alone runs nothing: one of its two switches chooses the
// AMOVA of the whole data or the one of each locus.
void warn_if_amova_switched_off(SettingsFileReport const& report, settings const& s,
                                std::vector<std::string>& details)
{
    if (!selects(s, settings::AMOVA) || amova_runs(s))
        return;
    warn(ANALYSIS_OFF,
         "TaskNumber selects the AMOVA (512), but " + switch_off_text(report.missing_keys, "HaplAMOVA")
             + " and " + switch_off_text(report.missing_keys, "LocByLocAMOVA")
             + " switch it off: no AMOVA is run; set HaplAMOVA=1 (or LocByLocAMOVA=1) to run it",
         details);
}

// A selected test whose own switch is off runs no test: the Hardy-Weinberg
// section prints an empty table, the linkage section no P-value of its own.
void warn_if_tests_switched_off(SettingsFileReport const& report, settings const& s,
                                std::vector<std::string>& details)
{
    const struct {
        int bit;
        const char* analysis;
        const char* key;
        int value;
        const char* left_out;
    } tests[] = {
        {settings::LINKAGE_DISEQUILIBRIUM, "the linkage disequilibrium test (16)",
         "MakeExactTestLD", s.MakeExactTestLD,
         "no exact test (permutation test for genotypes of unknown phase) is run"},
        {settings::HARDY_WEINBERG, "the Hardy-Weinberg test (32)", "MakeHWExactTest",
         s.MakeHWExactTest, "no test is run"},
    };
    for (auto const& test : tests)
        if (selects(s, test.bit) && test.value == 0)
            warn(ANALYSIS_OFF,
                 "TaskNumber selects " + std::string(test.analysis) + ", but "
                     + switch_off_text(report.missing_keys, test.key) + " switches it off: " + test.left_out
                     + "; set " + test.key + "=1 to run it",
                 details);
}

// The distances between the haplotypes of each sample (2048) are written
// to files of their own with conventional F-statistics only; otherwise the
// bit prints nothing.
void warn_if_distances_print_nothing(SettingsFileReport const& report, settings const& s,
                                     std::vector<std::string>& details)
{
    if (!selects(s, settings::PAIRWISE_DISTANCES) || s.ComputeConventionalFST)
        return;
    warn(ANALYSIS_OFF,
         "TaskNumber selects the distances between the haplotypes of each sample (2048), but "
             + switch_off_text(report.missing_keys, "ComputeConventionalFST")
             + " leaves them without output: they are written to a file <sample>.dis of the"
               " result folder with ComputeConventionalFST=1; the molecular diversity (2) with"
               " PrintHaplDistMat=1 prints them",
         details);
}

// The allele-frequency files and the site frequency spectra are written by
// the summary of the standard diversity indices only.
void warn_about_files_without_standard_indices(settings const& s,
                                               std::vector<std::string>& details)
{
    if (selects(s, settings::STANDARD_INDICES))
        return;
    const struct {
        const char* key;
        int value;
        const char* files;
    } keys[] = {
        {"ComputeAllAlleleFreqs", s.ComputeAllAlleleFreqs, "the allele-frequency files"},
        {"ComputePopSFS", s.ComputePopSFS, "the site frequency spectra"},
        {"ComputeJointSFS", s.ComputeJointSFS, "the joint site frequency spectra"},
        {"ComputeMultiSFS", s.ComputeMultiSFS, "the multidimensional site frequency spectrum"},
    };
    for (auto const& k : keys)
        if (k.value)
            warn(ANALYSIS_OFF,
                 std::string(k.key) + "=1 asks for " + k.files
                     + ", which the standard diversity indices (1) write, but TaskNumber="
                     + std::to_string(s.TaskNumber)
                     + " does not select them: no such file is written; add 1 to TaskNumber",
                 details);
}

// The pairwise section prints only the tables that their keys ask for, and
// some tables only beside another one; a table left out so is named.
void warn_about_pairwise_tables_left_out(SettingsFileReport const& report, settings const& s,
                                         std::vector<std::string>& details)
{
    if (!selects(s, settings::PAIRWISE_FST))
        return;
    if (!s.PrintFstVals && !s.PrintMissIntermatchs && !s.ComputeDeltaMuSqr) {
        warn(ANALYSIS_OFF,
             "TaskNumber selects the pairwise comparisons (1024), but "
                 + switch_off_text(report.missing_keys, "PrintFstVals") + ", "
                 + switch_off_text(report.missing_keys, "PrintMissIntermatchs") + " and "
                 + switch_off_text(report.missing_keys, "ComputeDeltaMuSqr")
                 + " ask for none of their tables: the section lists the samples only; set"
                   " PrintFstVals=1 (with ComputePairwiseFST=1) to print the pairwise FSTs",
             details);
        return;
    }
    const struct {
        const char* key;
        int value;
        const char* tables;
        const char* beside;      // the table they are printed with
        const char* beside_key;  // and its key
        int beside_value;
    } dependent[] = {
        {"PrintConcestryCoeff", s.PrintConcestryCoeff, "the coancestry coefficients",
         "the pairwise FSTs", "PrintFstVals", s.PrintFstVals},
        {"PrintSlatkinsDist", s.PrintSlatkinsDist, "Slatkin's distances and the M values",
         "the pairwise FSTs", "PrintFstVals", s.PrintFstVals},
        {"UnequalPopSizeDiv", s.UnequalPopSizeDiv, "the divergence times",
         "the mean pairwise differences", "PrintMissIntermatchs", s.PrintMissIntermatchs},
    };
    for (auto const& d : dependent)
        if (d.value && !d.beside_value)
            warn(ANALYSIS_OFF,
                 std::string(d.key) + "=1 prints " + d.tables + " with " + d.beside + ", but "
                     + switch_off_text(report.missing_keys, d.beside_key) + ": they are left out; set "
                     + d.beside_key + "=1 to print them",
                 details);
}

// A run that analyses nothing says so: the results hold the project's
// description only, which a batch could take for a run of its analyses.
void warn_if_no_analysis(settings const& s, std::vector<std::string>& details)
{
    if (!selects_no_analysis(s))
        return;
    warn(NO_ANALYSIS,
         "No analysis was selected: TaskNumber=" + std::to_string(s.TaskNumber)
             + " selects none, and DetectSelectedLoci=0 asks for no selection scan; the project"
               " is only read",
         details);
}

}  // namespace

bool SettingsFileReport::names_without_number(std::string const& key) const
{
    auto is_key = [&key](auto const& entry) { return entry.key == key; };
    return std::any_of(empty_values.begin(), empty_values.end(), is_key)
           || std::any_of(not_numbers.begin(), not_numbers.end(), is_key);
}

bool selects_no_analysis(settings const& s)
{
    const int analyses = 0x1ffff & ~settings::AMOVA_PERMUTATION_PREPARATION;
    return (s.TaskNumber & analyses) == 0 && s.DetectSelectedLoci == 0;
}

std::vector<std::string> unknown_key_lines(const char* file_name,
                                           std::set<std::string> const& known_keys)
{
    std::vector<std::string> unknown;
    const char* entries = PrivateProfileScan::entries_of(file_name);
    if (entries == nullptr)
        return unknown;
    for (const char* entry = entries; *entry != '\0'; entry += std::strlen(entry) + 1)
        if (!known_keys.count(key_of(entry)))
            unknown.push_back(entry);
    return unknown;
}

void read_distance_codes_out_of_range_as_0(SettingsFileReport& report, settings& s)
{
    const std::pair<const char*, int*> codes[] = {
        {"DistanceMethod", &s.DistanceMethod},
        {"MismatchDistanceMethod", &s.MismatchDistanceMethod},
        {"DistanceMethodAMOVA", &s.DistanceMethodAMOVA},
    };
    for (auto const& code : codes) {
        int& value = *code.second;
        if (value < 0 || value > 6) {
            report.distance_codes_read_as_0.push_back({code.first, value});
            value = 0;
        }
    }
}

std::vector<std::string> warn_about_settings_file(SettingsFileReport const& report,
                                                  settings const& s)
{
    std::vector<std::string> details;
    for (std::string const& line : report.unknown_lines)
        warn(UNKNOWN_KEY, "Unknown key in the settings file: \"" + line + "\" is not used",
             details);
    for (SettingsFileReport::RepeatedKey const& r : report.repeated_keys)
        warn(REPEATED_KEY,
             r.key + " is given on " + std::to_string(r.lines)
                 + " lines of the settings file: the first value, " + r.used + ", is used",
             details);
    for (SettingsFileReport::EmptyValue const& e : report.empty_values)
        warn(NO_VALUE, e.key + " is given no value in the settings file: " + e.key + " "
                           + e.consequence,
             details);
    for (SettingsFileReport::NotANumber const& n : report.not_numbers)
        warn(NOT_A_NUMBER,
             n.key + "=" + n.text + " is not a number: " + n.key + " is read as " + n.used,
             details);
    for (SettingsFileReport::NotANumber const& n : report.not_integers)
        warn(NOT_AN_INTEGER,
             n.key + "=" + n.text + " is not an integer: " + n.key + " is read as " + n.used,
             details);
    for (SettingsFileReport::NotANumber const& n : report.beyond_int_range)
        warn(OUT_OF_RANGE,
             n.key + "=" + n.text + " is beyond the integer range: " + n.key + " is read as "
                 + n.used,
             details);
    if (report.replaced_hapl_dist_mat >= 0)
        warn(TWO_VALUES,
             "PrintHaplDistMat=" + std::to_string(report.replaced_hapl_dist_mat)
                 + " and PrintPopDistMat=" + std::to_string(s.PrintPopDistMat)
                 + " give one setting two values: PrintPopDistMat decides both, so the distance"
                   " matrix between haplotypes is "
                 + (s.PrintPopDistMat ? "printed" : "not printed")
                 + "; give both keys the same value",
             details);
    warn_out_of_range(report, s, details);
    for (NeededKey const& k : kNeededKeys)
        if (report.missing_keys.count(k.key) && k.needed(s))
            warn(MISSING_KEY, missing_key_text(k.key, k.consequence), details);
    warn_if_amova_switched_off(report, s, details);
    warn_if_tests_switched_off(report, s, details);
    warn_about_pairwise_tables_left_out(report, s, details);
    warn_if_distances_print_nothing(report, s, details);
    warn_about_files_without_standard_indices(s, details);
    warn_if_no_analysis(s, details);
    return details;
}

namespace {

// A value that an analysis would divide by or allocate with: below `least`
// it is set to `usable`. `data_rule` marks a value that only these data
// (genotypes of unknown phase) ask to be at least `least`.
struct UsableValue {
    const char* key;
    int& value;
    int least;
    int usable;
    bool data_rule;
};

bool listed(std::vector<std::string> const& details, std::string const& detail)
{
    return std::find(details.begin(), details.end(), detail) != details.end();
}

void warn_once(settings& s, Headline headline, std::string const& detail)
{
    if (!listed(s.file_warnings, detail))
        warn(READ_SETTINGS, headline, detail, s.file_warnings);
}

// What the settings file leaves out of the analyses of these data, said once
// the project is read: the weights that sequences miss, and the mismatch
// distribution of DNA and RFLP haplotypes without either expansion fit.
void warn_about_settings_for_the_data(settings& s, bool phase_unknown)
{
    const TDataType type = ProfileSettings::DataType;
    for (MissingWeight const& w : kWeights) {
        const bool counted = type == DNA || (w.rflp_too && type == RFLP);
        if (counted && s.keys_missing_from_file.count(w.key))
            warn_once(s, MISSING_KEY, missing_key_text(w.key, w.consequence));
    }
    if (!selects(s, settings::MISMATCH_DISTRIBUTION) || (type != DNA && type != RFLP)
        || phase_unknown || s.MismatchDemogExp || s.MismatchSpatialExp)
        return;
    auto off = [&s](const char* key) { return switch_off_text(s.keys_missing_from_file, key); };
    warn_once(s, ANALYSIS_OFF,
              "TaskNumber selects the mismatch distribution (4), but " + off("MismatchDemogExp")
                  + " and " + off("MismatchSpatialExp")
                  + " switch its expansion fits off: only the observed distribution is printed;"
                    " set MismatchDemogExp=1 (or MismatchSpatialExp=1) to fit an expansion");
}

void make_usable(settings& s, UsableValue const& u)
{
    if (u.value >= u.least)
        return;
    std::string key = u.key;
    std::string given = key + "=" + std::to_string(u.value);
    std::string used = ": the value " + std::to_string(u.usable) + " is used";
    std::string least = "(at least " + std::to_string(u.least) + ")";
    Headline headline = OUT_OF_RANGE;
    std::string detail = given + " is outside its range " + least + used;
    if (s.keys_missing_from_file.count(key)) {
        headline = MISSING_KEY;
        detail = key + " is missing from the settings file and reads 0" + used;
    } else if (u.data_rule) {
        headline = NOT_WITH_THESE_DATA;
        detail = given + " is not allowed with genotypes of unknown phase " + least + used;
    }
    u.value = u.usable;
    if (!listed(s.file_warnings, detail))
        warn(CORRECT_SETTINGS, headline, detail, s.file_warnings);
}

// Too few dememorisation steps are raised to 1000 with a notice in the log;
// the results list the change when their settings section prints the steps.
void raise_dememorisation_steps(settings& s, int& steps, const char* key, const char* test,
                                bool selected)
{
    if (steps >= 500)
        return;
    *_ZOS_ << " Too few steps for dememorization (" << steps << " ) in " << test
           << ", setting it to 1000...\n";
    std::string detail = std::string(key) + "=" + std::to_string(steps)
                         + " is below 500: the value 1000 is used";
    steps = 1000;
    if (selected && !listed(s.file_warnings, detail))
        s.file_warnings.push_back(detail);
}

}  // namespace

void correct_unusable_settings(settings& s, bool genotypic, bool phase_unknown)
{
    warn_about_settings_for_the_data(s, phase_unknown);
    int task = s.TaskNumber;
    raise_dememorisation_steps(s, s.MarkovChainDememorisationStepsLD,
                               "MarkovChainDememorisationStepsLD", "linkage disequilibrium test",
                               (task & settings::LINKAGE_DISEQUILIBRIUM) && !phase_unknown);
    raise_dememorisation_steps(s, s.MarkovChainDememorisationStepsHW,
                               "MarkovChainDememorisationStepsHW",
                               "Hardy-Weinberg disequilibrium test",
                               (task & settings::HARDY_WEINBERG) && genotypic);

    settings defaults;
    std::vector<UsableValue> values = {
        // Counts of permutations, simulations and replicates: 0 runs none, a
        // negative count would size an array.
        {"NumPermutationsAMOVA", s.NumPermutationsAMOVA, 0, 0, false},
        {"NumPermutationsFST", s.NumPermutationsFST, 0, 0, false},
        {"NumPermMantel", s.NumPermMantel, 0, 0, false},
        {"NumIterationsNeutralityTests", s.NumIterationsNeutralityTests, 0, 0, false},
        {"NumSimulFuTest", s.NumSimulFuTest, 0, 0, false},
        {"NumBootExpDem", s.NumBootExpDem, 0, 0, false},
        {"NumBootstrapReplicatesEM", s.NumBootstrapReplicatesEM, 0, 0, false},
        {"NumInitCondBootstrapEM", s.NumInitCondBootstrapEM, 0, 0, false},
        {"NumberOfSimsForFDist2", s.NumberOfSimsForFDist2, 0, 0, false},
        {"GibbsBurnIn", s.GibbsBurnIn, 0, 0, false},
        // The modal phase is always written: room for at least that file.
        {"GibbsNumSamples", s.GibbsNumSamples, 0, 0, false},
    };
    // Chain lengths and starts that the selected tests divide by.
    if ((task & settings::LINKAGE_DISEQUILIBRIUM) && s.MakeExactTestLD) {
        values.push_back({"MarkovChainStepsLD", s.MarkovChainStepsLD, 1,
                          phase_unknown ? 1000 : defaults.MarkovChainStepsLD, false});
        if (phase_unknown)
            values.push_back(
                {"InitialCondEMLD", s.InitialCondEMLD, 1, defaults.InitialCondEMLD, true});
    }
    if ((task & settings::HARDY_WEINBERG) && s.MakeHWExactTest && genotypic)
        values.push_back(
            {"MarkovChainStepsHW", s.MarkovChainStepsHW, 1, defaults.MarkovChainStepsHW, false});
    if (task & settings::EXACT_DIFFERENTIATION_TEST)
        values.push_back(
            {"NumPermutPopDiff", s.NumPermutPopDiff, 1, defaults.NumPermutPopDiff, false});
    if ((task & settings::HAPLOTYPE_FREQUENCIES) && phase_unknown) {
        if (s.ComputeAllHaplotypesEM)
            values.push_back({"InitialConditionsEM", s.InitialConditionsEM, 1,
                              defaults.InitialConditionsEM, true});
        if (s.GibbsInferGamPhase)
            values.push_back({"GibbsSamplingInterval", s.GibbsSamplingInterval, 1,
                              defaults.GibbsSamplingInterval, true});
    }
    // The zipper of the EM moves a window of EMWinSize loci along the data.
    if (s.EMUseZipper == 1)
        values.push_back({"EMWinSize", s.EMWinSize, 1, defaults.EMWinSize, false});
    for (UsableValue const& u : values)
        make_usable(s, u);
}
