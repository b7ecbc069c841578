// What the reading of a settings file notices that silently changes results,
// and the warnings it gives in the log.
//
// The reader keeps to its rules whatever the file holds: a key it does not
// know is passed over, a key given on several lines takes the first value, a
// value that is no number converts to what its first characters say, a
// number given to an integer key is read by its value (1e3 as 1000) and cut
// to its integer part, or held at the end of the int range beyond it, a key
// that is missing or given no value reads 0, and a code outside its range is
// kept as it stands, except a distance code, which reads 0. Each of these changes what a run computes
// without failing it, so the start of a project reports each one as a WARNING
// whose headline says which of these happened, followed by a line that names
// the key and the value used; the results list these lines too. So do the
// corrections of values that the selected analyses cannot run with, made
// before the results print the settings.
#ifndef DROV_APP_SETTINGS_FILE_REPORT_H
#define DROV_APP_SETTINGS_FILE_REPORT_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>

class settings;

struct SettingsFileReport {
    struct NotANumber {
        std::string key;
        std::string text;  // the value as the file gives it, blanks trimmed
        std::string used;  // the value the conversion made of it
    };
    std::set<std::string> known_keys;    // every key the reader looked up
    std::set<std::string> missing_keys;  // numeric keys the file gives no value
    std::vector<NotANumber> not_numbers;
    std::vector<NotANumber> not_integers;  // numbers such as 2.5 given to an integer key
    std::vector<NotANumber> beyond_int_range;  // such as 3000000000 given to an integer key
    struct RepeatedKey {
        std::string key;
        std::size_t lines;  // the key lines that name it
        std::string used;   // the value of the first line that gives one
    };
    std::vector<RepeatedKey> repeated_keys;
    struct EmptyValue {
        std::string key;
        std::string consequence;  // "is read as 0", or the value a key keeps
    };
    std::vector<EmptyValue> empty_values;  // keys whose lines give no value but blanks
    std::vector<std::string> unknown_lines;  // key lines whose key the reader does not know
    struct CodeReadAsZero {
        std::string key;
        int value;  // the code the file gives
    };
    std::vector<CodeReadAsZero> distance_codes_read_as_0;
    // PrintHaplDistMat as the file gives it, when PrintPopDistMat, which
    // decides both, gives another value; -1 otherwise.
    int replaced_hapl_dist_mat = -1;

    // The file gives the key a line without a value, or a value that is no number.
    bool names_without_number(std::string const& key) const;
};

// No analysis is selected: TaskNumber has no bit of an analysis (the
// preparation of the AMOVA permutations is none) and no selection scan is asked.
bool selects_no_analysis(settings const& s);

// A distance code outside 0 to 6 (DistanceMethod, MismatchDistanceMethod,
// DistanceMethodAMOVA) chooses the number of differences in every data
// type; it is set to 0, that code, so that every analysis computes and names
// the same distance, and noted in the report.
void read_distance_codes_out_of_range_as_0(SettingsFileReport& report, settings& s);

// The key lines of the file (among those the reader takes) whose key is not
// among the known ones, as they stand.
std::vector<std::string> unknown_key_lines(const char* file_name,
                                           std::set<std::string> const& known_keys);

// One WARNING per problem, with its detail line: unknown keys, keys given
// more than once, keys without a value, values that are no number, numbers
// given to an integer key that are no integer or lie beyond the int range,
// codes out of their range, the missing keys whose 0 leaves a selected
// analysis without meaning, an AMOVA selected while both its switches are
// off, and settings that select no analysis at all.
// Returns the detail lines.
std::vector<std::string> warn_about_settings_file(SettingsFileReport const& report,
                                                  settings const& s);

// Sets the values that a selected analysis would divide by or allocate with
// (a negative count, a chain of no step, no EM start) to usable ones, and too
// few dememorisation steps to 1000, before any analysis runs. Each correction
// gives a WARNING whose headline says why (the key is missing, its value is
// outside its range, or not allowed with these data) and a line naming the
// key and the value used, added to s.file_warnings for the results' settings
// section; a correction already listed there is made without a second one.
void correct_unusable_settings(settings& s, bool genotypic, bool phase_unknown);

#endif
