// Reading a project file (Project::newOpen): the line loop, the "[Profile]"
// keys and the checks made at the end of the file.

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/glbobj.h"
#include "core/end_reading.h"
#include "core/errors.h"
#include "core/keyword_line.h"
#include "core/read_failed.h"
#include "core/xml.h"
#include "project/cleaner.h"
#include "project/project.h"
#include "project/project_file_lines.h"
#include "project/project_file_reader.h"

namespace {

const char* const READER = "Project::newOpen()";

// The value of a key line (the text after its first '='), upper-cased.
my_string upper_value(my_string const& line)
{
    my_string value = line.extract_after('=');
    value.to_upper();
    return value;
}

// True when the integer part (toward zero) of the value is 0 or 1, which
// goes into flag. Tested on the double: a huge value does not fit an int.
bool integer_part_is_flag(double value, int& flag)
{
    if (!(value > -1.0 && value < 2.0))
        return false;
    flag = static_cast<int>(value);
    return true;
}

// The keys of "[Profile]".
bool is_profile_key(my_string const& key)
{
    static const char* const names[] = {
        "TITLE",          "NBSAMPLES",      "DATATYPE",    "GENOTYPICDATA",
        "LOCUSSEPARATOR", "GAMETICPHASE",   "RECESSIVEDATA", "RECESSIVEALLELE",
        "MISSINGDATA",    "FREQUENCY",      "COMPDISTMATRIX", "FREQUENCYTHRESHOLD",
        "EPSILONVALUE",
    };
    for (const char* name : names)
        if (is_key(key, name))
            return true;
    return false;
}

// The key of a line as it is written (line_key gives it upper-cased).
std::string original_key(my_string const& line)
{
    std::string text = line.str;
    std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, line_key(line).length);
}

std::string trimmed(std::string const& text)
{
    std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string joined(std::vector<std::string> const& names)
{
    std::string text;
    for (std::string const& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

int Project::newOpen()
{
    ProjectFileReader reader(*this);
    return reader.read();
}

ProjectFileReader::ProjectFileReader(Project& project)
    : project(project), profile(project.profile), line_number(0), start(0), problem(false)
{
}

int ProjectFileReader::read()
{
    return with_kept_reason(&ProjectFileReader::read_project);
}

int ProjectFileReader::read_profile()
{
    return with_kept_reason(&ProjectFileReader::read_profile_lines);
}

// Most refusals keep their reason through an ERROR report, whose message the
// run list's closing line gives. A reader that gives up on a missing key
// makes a WARNING instead: its message is then the reason kept.
int ProjectFileReader::with_kept_reason(int (ProjectFileReader::*reading)())
{
    const int errors = E.reported(ERROR), warnings = E.reported(WARNING);
    project.read_failure.reset();
    int result = 0;
    try {
        result = (this->*reading)();
        // A section reader stopped by a failed read of the project file
        // took it for the end of its section; looked at once more, the file
        // may prove changed while it was read. (An open that failed is said
        // by open_input.)
        const std::optional<FileFailure> failed = in.end();
        if (in.read_failed())
            throw ReadFailed(*failed);
    } catch (ReadFailed const& failed) {
        // A file of the project (an EXTERN file) that stopped the reading
        // is its cause; the project file is ended all the same.
        static_cast<void>(in.end());
        project.read_failure = failed.failure();
        return 0;
    }
    if (result == 0 && project.failure_reason.empty() && E.reported(ERROR) == errors
        && E.reported(WARNING) > warnings && E.last_warning >= 0)
        project.failure_reason = E.messages[E.last_warning].str;
    return result;
}

int ProjectFileReader::read_project()
{
    project.dist_mat_computed = 0;
    // External files are looked for in the project's folder, which the
    // samples reader takes from the profile's settings.
    if (!profile.RunSettings)
        profile.RunSettings = &project.run_settings;
    if (!open_input())
        return 0;
    // A cleaned copy, which lacks the comment and empty lines of the project
    // file, is reported by the file's own lines.
    settings const& run = project.run_settings;
    if (!run.project_lines.empty())
        in.number_lines_as(run.project_source, run.project_lines);
    start = std::clock();
    *_ZOS_ << "Reading input file ..." << std::endl;

    // No line limit: a project of any length is read whole.
    while (next_project_line(in, line, line_number)) {
        classify_line();
        if (dispatch() == ABORT)
            return 0;
        // A section reader may have left the head that ended its section.
        if (is_key(head, "STRUCTURE") && structure_step() == ABORT)
            return 0;
        if (is_key(head, "MANTEL") && mantel_step() == ABORT)
            return 0;
    }
    // A line too long to read has been reported where it stands; the keys
    // after it are not missing, only unread.
    if (in.bad())
        return 0;

    end_checks();
    *_ZOS_ << "done ! (" << milliseconds_since(start) << " ms)" << std::endl;
    return verdict();
}

void ProjectFileReader::stop_reading()
{
    // Its failure, where it has one, stays with the file: with_kept_reason
    // ends it again and takes it.
    static_cast<void>(in.end());
}

bool ProjectFileReader::open_input()
{
    in.open(settings::input_file.str);
    if (!in.is_open()) {
        E.error(WARNING, READER, 126);
        // In a run, the copy in the results folder: replaced since it was
        // made (by another user's link), it is named with what stands there.
        project.failure_reason =
            std::string("the project file ") + settings::input_file.str + " " + in.refusal();
    }
    return in.is_open();
}

int ProjectFileReader::verdict()
{
    if (problem) {
        report_missing();
        return 0;
    }
    return 1;
}

// Explore mode reads the profile by the rules of a run, without the data: the
// lines up to the "[Data]" head, whose subsections explore mode scans itself.
int ProjectFileReader::read_profile_lines()
{
    if (!open_input())
        return 0;
    while (next_project_line(in, line, line_number)) {
        // The file itself is read: its lines as a run reads them in the copy.
        line = cleaned_line(line.str, 0).c_str();
        classify_line();
        if (is_key(head, "DATA"))
            break;
        note_section();
        if (is_profile_line() && profile_line() == ABORT)
            return 0;
    }
    if (in.bad())
        return 0;
    profile_checks();
    return verdict();
}

void ProjectFileReader::classify_line()
{
    head = section_head(line);
    key = line_key(line);
}

void ProjectFileReader::note_section()
{
    if (head.is_null())
        return;
    in_profile = is_key(head, "PROFILE");
    profile_seen = profile_seen || in_profile;
}

bool ProjectFileReader::is_profile_line() const
{
    return is_profile_key(key) || (in_profile && !key.is_null());
}

ProjectFileReader::Step ProjectFileReader::dispatch()
{
    note_section();
    return is_profile_line() ? profile_line() : data_line();
}

ProjectFileReader::Step ProjectFileReader::profile_line()
{
    if (is_profile_key(key))
        return first_time_given() ? profile_key() : GO_ON;
    unknown_keys.push_back(original_key(line));
    report_line(WARNING, 224, "Unknown key in [Profile] of the project file: \""
                                  + trimmed(line.str) + "\" is not used");
    return GO_ON;
}

ProjectFileReader::Step ProjectFileReader::profile_key()
{
    if (is_key(key, "TITLE"))
        read_title();
    else if (is_key(key, "NBSAMPLES"))
        return read_nb_samples();
    else if (is_key(key, "DATATYPE"))
        return read_data_type();
    else if (is_key(key, "GENOTYPICDATA"))
        read_genotypic_data();
    else if (is_key(key, "LOCUSSEPARATOR"))
        read_locus_separator();
    else if (is_key(key, "GAMETICPHASE"))
        read_gametic_phase();
    else if (is_key(key, "RECESSIVEDATA"))
        read_recessive_data();
    else if (is_key(key, "RECESSIVEALLELE"))
        read_recessive_allele();
    else if (is_key(key, "MISSINGDATA"))
        read_missing_data();
    else if (is_key(key, "FREQUENCY"))
        read_frequency();
    else if (is_key(key, "COMPDISTMATRIX")) {
        line_message(" : Keyword \"CompDistMatrix\" is now obsolete. Please set this parameter "
                     "directly throug the interface\n");
        *_ZOS_ << std::endl;
    } else if (is_key(key, "FREQUENCYTHRESHOLD"))
        read_threshold(profile.FrequencyThreshold, "FrequencyThreshold", 1e-5);
    else if (is_key(key, "EPSILONVALUE"))
        read_threshold(profile.EpsilonValue, "EpsilonValue", 1e-7);
    return GO_ON;
}

// As in a settings file, the first value of a key given twice is used, with
// a WARNING: a later line may be a forgotten edit rather than the intended value.
bool ProjectFileReader::first_time_given()
{
    std::string value = trimmed(line.extract_after('=').str);
    auto read = profile_keys_read.emplace(key.str, value);
    if (read.second)
        return true;
    report_line(WARNING, 225, original_key(line) + "=" + value + " is not used: "
                                  + original_key(line) + " is given again, its first value, "
                                  + read.first->second + ", is used");
    return false;
}

void ProjectFileReader::report_line(ErrorType kind, int message, std::string const& detail)
{
    E.error(kind, READER, message);
    *_ZOS_ << "\t" << detail << std::endl;
    if (E.results_stream)
        *E.results_stream << "\t" << xml_escape(detail.c_str(), false) << "\n";
}

void ProjectFileReader::line_message(const char* text)
{
    *_ZOS_ << "\tProject file, Line #" << line_number << text;
}

ProjectFileReader::Step ProjectFileReader::refuse(const char* reason)
{
    project.failure_reason = "line " + std::to_string(line_number) + " of the project file: "
                             + reason;
    return ABORT;
}

void ProjectFileReader::read_title()
{
    if (!checkForPresenceOfEqualSign(line, "Title", line_number))
        return;
    my_string value;
    if (getQuotedString(line, value, "Title", line_number))
        profile.Title = value;
    else
        profile.Title = "";
}

ProjectFileReader::Step ProjectFileReader::read_nb_samples()
{
    nb_samples_seen = true;
    if (!checkForPresenceOfEqualSign(line, "NbSamples", line_number))
        return GO_ON;
    double value = 0.0;
    if (!getValue(line, value, "NbSamples", line_number)) {
        stop_reading();
        E.error(ERROR, READER, 95);
        return ABORT;
    }
    if (value < 0 || value > INT_MAX) {
        line_message(" : Invalid number of samples. Aborting reading project.");
        *_ZOS_ << std::endl;
        E.error(ERROR, READER, 95);
        return ABORT;
    }
    profile.NbSamples = static_cast<int>(value);
    return GO_ON;
}

// The value must name a data type whole: a value such as DNA_SEQ would
// otherwise run the data as another type than the one meant.
ProjectFileReader::Step ProjectFileReader::read_data_type()
{
    static const std::pair<const char*, TDataType> types[] = {
        {"DNA", DNA}, {"RFLP", RFLP}, {"MICROSAT", MICROSAT},
        {"STANDARD", STANDARD}, {"FREQUENCY", FREQUENCY},
    };
    data_type_seen = true;
    if (!checkForPresenceOfEqualSign(line, "DataType", line_number))
        return GO_ON;
    my_string value = upper_value(line);
    value.remove_blanks();
    for (char quote : {'"', '\''})
        if (value.length >= 2 && value.str[0] == quote && value.str[value.length - 1] == quote)
        {
            value.remove(value.length - 1, 1);
            value.remove(0, 1);
        }
    std::string known;
    for (auto const& type : types) {
        if (is_key(value, type.first)) {
            ProfileSettings::DataType = type.second;
            return GO_ON;
        }
        known += std::string(known.empty() ? "" : ", ") + type.first;
    }
    std::string given = trimmed(line.extract_after('=').str);
    std::string detail = "DataType=" + given + " is not a data type the program knows (" + known
                         + ")";
    report_line(ERROR, 226, detail);
    project.failure_reason = detail;
    return ABORT;
}

void ProjectFileReader::read_genotypic_data()
{
    genotypic_seen = true;
    if (!checkForPresenceOfEqualSign(line, "GenotypicData", line_number))
        return;
    double value = 0.0;
    bool read = getValue(line, value, "GenotypicData", line_number);
    int flag = 0;
    if (read && integer_part_is_flag(value, flag)) {
        profile.GenotypicData = flag;
    } else {
        E.error(WARNING, READER, 74);
        profile.GenotypicData = GenotypicDataDefault;
    }
}

void ProjectFileReader::read_locus_separator()
{
    separator_seen = true;
    if (!checkForPresenceOfEqualSign(line, "LocusSeparator", line_number))
        return;
    my_string upper = upper_value(line);
    if (upper.contains("TAB")) {
        ProfileSettings::LocusSeparator = '\t';
    } else if (upper.contains("WHITESPACE")) {
        ProfileSettings::LocusSeparator = ' ';
    } else if (upper.contains("NONE") || upper.contains("\\0")) {
        ProfileSettings::LocusSeparator = 0;
    } else {
        my_string value;
        getQuotedString(line, value, "LocusSeparator", line_number);
        value.remove_blanks();
        if (value.length == 1) {
            ProfileSettings::LocusSeparator = value.str[0];
        } else {
            E.error(WARNING, READER, 82);
            ProfileSettings::LocusSeparator = LocusSeparatorDefault;
            line_message(" : Invalid value ('");
            *_ZOS_ << value << "\") assigned to keyword \"LocusSeparator\"" << std::endl;
        }
    }
}

void ProjectFileReader::read_gametic_phase()
{
    phase_seen = true;
    if (!checkForPresenceOfEqualSign(line, "GameticPhase", line_number))
        return;
    double value = 0.0;
    bool read = getValue(line, value, "GameticPhase", line_number);
    int flag = 0;
    if (read && integer_part_is_flag(value, flag)) {
        profile.GameticPhase = flag;
    } else {
        E.error(WARNING, READER, 89);
        profile.GameticPhase = GameticPhaseDefault;
    }
}

// Values other than 0 and 1 switch recessive data off.
void ProjectFileReader::read_recessive_data()
{
    if (!checkForPresenceOfEqualSign(line, "RecessiveData", line_number))
        return;
    double value = 0.0;
    bool read = getValue(line, value, "RecessiveData", line_number);
    if (read && (value == 0.0 || value == 1.0)) {
        profile.RecessiveData = static_cast<int>(value);
        return;
    }
    profile.RecessiveData = 0;
    if (read) {
        line_message(" : Invalid value assigned to keyword \"RecessiveData\": recessive data "
                     "switched off");
        *_ZOS_ << std::endl;
    }
}

void ProjectFileReader::read_recessive_allele()
{
    recessive_allele_seen = true;
    if (!checkForPresenceOfEqualSign(line, "RecessiveAllele", line_number))
        return;
    my_string value;
    getQuotedString(line, value, "RecessiveAllele", line_number);
    if (!value.contains(' ')) {
        profile.RecessiveAllele = value;
        return;
    }
    profile.RecessiveAllele = RecessiveAlleleDefault;
    profile.RecessiveData = 0;
    E.error(WARNING, READER, 90);
    line_message(" : Invalid value (\"");
    *_ZOS_ << value << "\") assigned to keyword \"RecessiveAllele\"" << std::endl;
}

void ProjectFileReader::read_missing_data()
{
    missing_data_seen = true;
    if (!checkForPresenceOfEqualSign(line, "MissingData", line_number))
        return;
    my_string value;
    getQuotedString(line, value, "MissingData", line_number);
    value.remove_blanks();
    if (value.length == 1) {
        profile.MissingData = value.str[0];
        return;
    }
    line_message(" : Invalid value (\"");
    *_ZOS_ << value << "\") assigned to keyword \"MissingData\"" << std::endl;
    profile.MissingData = MissingDataDefault;
    E.error(WARNING, READER, 78);
}

// ABS or REL, compared with the case kept.
void ProjectFileReader::read_frequency()
{
    if (!checkForPresenceOfEqualSign(line, "Frequency", line_number))
        return;
    my_string value;
    getUnQuotedString(line, value, "Frequency", line_number);
    if (value.contains("ABS")) {
        profile.Frequency = 0;
    } else if (value.contains("REL")) {
        profile.Frequency = 1;
    } else {
        line_message(" : Invalid value (\"");
        *_ZOS_ << value << "\") assigned to keyword \"Frequency\"\n";
        profile.Frequency = 0;
        E.error(WARNING, READER, 87);
    }
}

void ProjectFileReader::read_threshold(double& value, const char* name, double fallback)
{
    if (!checkForPresenceOfEqualSign(line, name, line_number))
        return;
    if (!getValue(line, value, name, line_number))
        value = fallback;
}

void ProjectFileReader::check(bool failed, const char* message, bool is_problem,
                              const char* what)
{
    if (!failed)
        return;
    *_ZOS_ << message << std::endl;
    problem = problem || is_problem;
    if (is_problem)
        missing.push_back(what);
}

void ProjectFileReader::report_missing()
{
    std::string reason = "the project file lacks " + joined(missing);
    if (!unknown_keys.empty())
        reason += " (unknown keys of [Profile]: " + joined(unknown_keys) + ")";
    report_line(ERROR, 203, reason);
    project.failure_reason = reason;
}

void ProjectFileReader::end_checks()
{
    profile_checks();
    data_checks();
}

void ProjectFileReader::profile_checks()
{
    bool frequency_data = ProfileSettings::DataType == FREQUENCY;
    check(!profile_seen, "\t[PROFILE] section not defined. Check your project file.\n", true,
          "the [Profile] section");
    check(!nb_samples_seen,
          "\tKeyword \"NbSamples\" not found. Undefined number of samples to read. Check your "
          "project file.\n",
          true, "NbSamples");
    check(!data_type_seen,
          "\tKeyword \"DataType\" not found. Undefined data type. Check your project file.\n",
          true, "DataType");
    check(!genotypic_seen,
          "\tKeyword \"GenotypicData\" not found. Undefined data type. Check your project "
          "file.\n",
          true, "GenotypicData");
    check(!separator_seen && !frequency_data,
          "\tKeyword \"LocusSeparator\" not found. Check your project file.\n", true,
          "LocusSeparator");
    check(!phase_seen && profile.GenotypicData != 0,
          "\tKeyword \"GameticPhase\" not found. Undefined gametic phase for genotypic data. "
          "Check your project file.\n",
          true, "GameticPhase");
    if (!recessive_allele_seen && profile.RecessiveData != 0)
        *_ZOS_ << "\tKeyword \"RecessiveAllele\" not found. Undefined recessive allele for "
               << "recessive data. \t\tUsing default value (" << profile.RecessiveAllele
               << "). Check your project file.\n" << std::endl;
    if (!missing_data_seen && !frequency_data)
        *_ZOS_ << "\tKeyword \"MissingData\" not found. Using default value (\""
               << profile.MissingData << "\"). Check your project file.\n" << std::endl;
}

void ProjectFileReader::data_checks()
{
    check(!data_seen, "\t[DATA] section not defined. Check your project file.\n", true,
          "the [Data] section");
    check(hapl_definition_seen && !hapl_list_read,
          "\tKeyword \"HaplList\" not found in Haplotype section. Haplotype list not found. "
          "Check your project file.\n",
          true, "HaplList in [[HaplotypeDefinition]]");
    check(dist_mat_seen && !matrix_size_seen,
          "\tKeyword \"MatrixSize\" not found in Distance Matrix section.Check your project "
          "file.\n",
          true, "MatrixSize in [[DistanceMatrix]]");
    check(dist_mat_seen && !matrix_data_seen,
          "\tKeyword \"MatrixData\" not found in Distance Matrix section. Distance matrix is "
          "undefined. Check your project file.\n",
          true, "MatrixData in [[DistanceMatrix]]");
    check(!samples_read,
          "\tSection \"Samples\" not found in project. At least one sample needs to be "
          "defined. Check your project file.\n",
          true, "the [[Samples]] section");
    if (samples_read && !sample_size_found)
        *_ZOS_ << "\tKeyword \"SampleSize\" not found in Samples section. Sample size is "
               << "undefined.\n"
               << (profile.GenotypicData != 0
                       ? "\t\tUsing sum of genotype frequencies. Check your project file.\n"
                       : "\t\tUsing sum of haplotype frequencies. Check your project file.\n")
               << std::endl;
    check(samples_read && !sample_data_found,
          "\tKeyword \"SampleData\" not found in Samples section. Sample data is undefined. "
          "Check your project file.\n",
          true, "SampleData in [[Samples]]");
    check(structure_read && !nb_groups_found,
          "\tKeyword \"NbGroups\" not found in Structure section. Unknown number of groups to "
          "read. Check your project file.\n",
          true, "NbGroups in [[Structure]]");
    check(structure_read && !group_found,
          "\tKeyword \"Group\" not found in Structure section. No groups definition could be "
          "read. Check your project file.\n",
          true, "Group in [[Structure]]");
    check(mantel_read && !mantel_size_found,
          "\tKeyword \"MatrixSize\" not found in Mantel section. Undefined size of matrices to "
          "be read. Check your project file.\n",
          true, "MatrixSize in [[Mantel]]");
    check(mantel_read && !matrix_number_found,
          "\tKeyword \"MatrixNumber\" not found in Mantel section. Undefined number of "
          "matrices to be read. Check your project file.\n",
          true, "MatrixNumber in [[Mantel]]");
    check(mantel_read && !y_labels_found,
          "\tKeyword \"YMatrixLabels\" not found in Mantel section. Undefined matrix labels. "
          "Check your project file.\n",
          true, "YMatrixLabels in [[Mantel]]");
    check(mantel_read && !dist_mat_mantel_found,
          "\tKeyword \"DistMatMantel\" not found in Mantel section. Undefined matrix data. "
          "Check your project file.\n",
          true, "DistMatMantel in [[Mantel]]");
    check(mantel_read && !used_y_labels_found,
          "\tKeyword \"UsedYMatrixLabels\" not found in Mantel section. Undefined matrix "
          "labels to be used for Mantel test. Check your project file.\n",
          true, "UsedYMatrixLabels in [[Mantel]]");
}
