// Reading a project file: the "[Data]" part. Its heads and keys hand the
// stream to the readers of the haplotype list, the distance matrix, the
// samples, the genetic structure and the Mantel section, which read their
// own lines; inline blocks advance the project's line number, external files
// (EXTERN "name": during a run their cleaned copies, else the name in the
// project's folder unless it begins with '/') are numbered from 1 on their own.

#include <new>

#include "core/end_reading.h"
#include "core/errors.h"
#include "core/input_file.h"
#include "core/keyword_line.h"
#include "model/subsection_support.h"
#include "project/project.h"
#include "project/project_file_lines.h"
#include "project/project_file_reader.h"

namespace {

// The source name given to every E.error report of these handlers, so that the log places them in
// newOpen.
const char* const READER = "Project::newOpen()";

}  // namespace

// Section heads are tested first because line_key gives an empty key for a head line, so only
// heads can match there. Key names are compared whole, so HAPLLISTNAME and HAPLLIST cannot be
// confused. A line whose head and key match none of these names returns GO_ON and is skipped
// without a message. The "DATA" head only marks data_seen, which the later heads check.
ProjectFileReader::Step ProjectFileReader::data_line()
{
    if (is_key(head, "DATA")) {
        data_seen = true;
        return GO_ON;
    }
    if (is_key(head, "HAPLOTYPEDEFINITION")) {
        haplotype_definition_head();
        return GO_ON;
    }
    if (is_key(head, "DISTANCEMATRIX"))
        return distance_matrix_head();
    if (is_key(head, "SAMPLES"))
        return samples_head();
    if (is_key(key, "HAPLLISTNAME")) {
        hapl_list_name();
        return GO_ON;
    }
    if (is_key(key, "HAPLLIST"))
        return hapl_list();
    if (is_key(key, "MATRIXNAME")) {
        matrix_name();
        return GO_ON;
    }
    if (is_key(key, "MATRIXSIZE"))
        return matrix_size();
    if (is_key(key, "LABELPOSITION"))
        return label_position();
    if (is_key(key, "MATRIXDATA"))
        return matrix_data();
    return GO_ON;
}

// When getQuotedString cannot read the quoted name, the file is never opened, and the same warning
// and ERROR follow. Each caller passes its own report number (36 for the haplotype list, 200 for
// the matrix) and its own keyword.
bool ProjectFileReader::open_external(InputFile& file, my_string& name, const char* keyword,
                                      int report)
{
    if (getQuotedString(line, name, keyword, line_number))
        file.open(external_file_name(profile, name).str);
    if (file.is_open())
        return true;
    *_ZOS_ << "\tWarning: External file \"" << name << "\" listed on line " << line_number
           << " cannot be open. Check that it exists. Aborting reading project" << std::endl;
    E.error(ERROR, READER, report);
    return false;
}

// A HaplotypeDefinition head before "[Data]" only warns; reading goes on. The project's profile is
// copied into the list before its definitions are read, and hapl_definition_seen permits the
// HaplListName and HaplList keys that follow.
void ProjectFileReader::haplotype_definition_head()
{
    if (!data_seen) {
        line_message(" : HaplotypeDefinition keyword declared before the beginning of the "
                     "'Data' section...");
        *_ZOS_ << std::endl;
    }
    Haplo_DB& list = project.haplo_list;
    list.profile = profile;
    hapl_definition_seen = true;
    // A new subsection replaces the definitions read before; the name stays.
    my_string name = list.name;
    list.reset();
    list.name = name;
}

// A line without '=' returns after checkForPresenceOfEqualSign and keeps the earlier name. An
// unreadable quoted name ends the reading of the file, gives WARNING 34 and empties the name.
void ProjectFileReader::hapl_list_name()
{
    if (!hapl_definition_seen) {
        line_message(" : HaplListName keyword declared before the beginning of the "
                     "'HaplotypeDefinition' section...");
        *_ZOS_ << std::endl;
    }
    if (!checkForPresenceOfEqualSign(line, "HaplListName", line_number))
        return;
    my_string value;
    if (getQuotedString(line, value, "HaplListName", line_number)) {
        project.haplo_list.name = value;
        return;
    }
    stop_reading();
    E.error(WARNING, READER, 34);
    project.haplo_list.name = "";
}

// Unlike HaplListName, which only warns, a HaplList outside its HaplotypeDefinition refuses the
// project.
ProjectFileReader::Step ProjectFileReader::hapl_list()
{
    if (!hapl_definition_seen) {
        line_message(" : HaplList keyword declared before the beginning of the "
                     "'HaplotypeDefinition' section...\n");
        *_ZOS_ << "\t Stopping reading input file!" << std::endl;
        return refuse("HaplList keyword declared before the beginning of the "
                      "'HaplotypeDefinition' section");
    }
    std::clock_t started = std::clock();
    *_ZOS_ << "Reading Haplotype List ..." << std::endl;
    bool external = line.contains("EXTERN");
    InputFile file;
    if (external) {
        my_string name;
        if (!open_external(file, name, "Extern haplotype list", 36))
            return ABORT;
        *_ZOS_ << "\tReading haplotype list in external file \"" << name << "\"" << std::endl;
    }
    int counter = external ? 0 : line_number;
    std::istream& source = external ? static_cast<std::istream&>(file) : in;
    const bool read = project.haplo_list.NewReadHaplotypeList(source, profile, external, counter);
    // This runs on the unopened file too, and before the result is tested, so an external file is
    // closed even when its list failed.
    end_reading(file);
    if (!read)
        return ABORT;
    if (!external)
        line_number = counter;
    *_ZOS_ << "done ! (" << milliseconds_since(started) << " ms)" << std::endl;
    hapl_list_read = true;
    return GO_ON;
}

// The profile and dist_mat_seen are set before the check, so even a refused head leaves them set.
// Unlike a misplaced HaplotypeDefinition, a misplaced DistanceMatrix stops the reading.
ProjectFileReader::Step ProjectFileReader::distance_matrix_head()
{
    project.dist_mat.profile = profile;
    dist_mat_seen = true;
    if (!data_seen) {
        line_message(" : DistanceMatrix keyword declared before the beginning of the 'Data' "
                     "section..., ");
        *_ZOS_ << "aborting project reading!" << std::endl;
        return refuse("DistanceMatrix keyword declared before the beginning of the 'Data' "
                      "section");
    }
    return GO_ON;
}

// Without '=' the earlier name stays. An unreadable name ends the reading with WARNING 24 and
// becomes "undefined", the name that later reports, such as the bad-size one, print.
void ProjectFileReader::matrix_name()
{
    if (!checkForPresenceOfEqualSign(line, "MatrixName", line_number))
        return;
    my_string value;
    if (getQuotedString(line, value, "MatrixName", line_number)) {
        project.dist_mat.name = value;
        return;
    }
    stop_reading();
    *_ZOS_ << "\tWarning: Unable to read MatrixName on line " << line_number << std::endl;
    E.error(WARNING, READER, 24);
    project.dist_mat.name = "undefined";
}

// matrix_size_seen is set before the '=' check, so a MatrixSize line lacking '=' counts as seen
// although no matrix is made.
ProjectFileReader::Step ProjectFileReader::matrix_size()
{
    matrix_size_seen = true;
    if (!checkForPresenceOfEqualSign(line, "MatrixSize", line_number))
        return GO_ON;
    DistMat& matrix = project.dist_mat;
    double size = 0.0;
    if (!getValue(line, size, "MatrixSize", line_number)) {
        stop_reading();
        *_ZOS_ << "\tWarning: Unable to read MatrixSize on line " << line_number
               << ". Aborting project reading." << std::endl;
        E.error(ERROR, READER, 15);
        return ABORT;
    }
    // A size below 1 makes no matrix: its integer part is 0.
    if (!(size >= 1)) {
        *_ZOS_ << "\tBad size (" << size << ") for distance matrix \"" << matrix.name
               << "\". Check size (" << size << ") reported on line " << line_number
               << std::endl;
        E.error(ERROR, READER, 15);
        return ABORT;
    }
    auto too_big = [&]() {
        *_ZOS_ << "\tUnable to allocate memory for distance matrix \"" << matrix.name
               << "\". Required size (" << size << ") reported on line " << line_number
               << " is probably too big..." << std::endl;
    };
    int made = 0;
    try {
        // Refuses, with its own report, a size that does not fit in memory.
        made = matrix.initializeMatrixAndArrays(size);
    } catch (std::bad_alloc const&) {
        too_big();
        E.error(MEMORY, READER, 0);
        return ABORT;
    }
    if (!made) {
        too_big();
        return ABORT;
    }
    return GO_ON;
}

// The value after '=' is upper-cased, so "line" or "Column" are accepted. LINE is tested first, so
// a value containing both words gives LINE. Any other value stops the reading with ERROR 16.
ProjectFileReader::Step ProjectFileReader::label_position()
{
    if (!checkForPresenceOfEqualSign(line, "LabelPosition", line_number))
        return GO_ON;
    my_string value = line.extract_after('=');
    value.to_upper();
    if (value.contains("LINE")) {
        project.dist_mat.label_position = DistMat::LINE;
    } else if (value.contains("COLUMN")) {
        project.dist_mat.label_position = DistMat::COLUMN;
    } else {
        *_ZOS_ << "\tInvalid keyword for LabelPosition on line" << line_number
               << ". Aborting reading project." << std::endl;
        E.error(ERROR, READER, 16);
        return ABORT;
    }
    return GO_ON;
}

// An external matrix also logs WARNING 17 after it opens. matrix_data_seen is set only after a
// successful read. As with the haplotype list, the line number is taken back only for an inline
// matrix.
ProjectFileReader::Step ProjectFileReader::matrix_data()
{
    bool external = line.contains("EXTERN");
    InputFile file;
    if (external) {
        my_string name;
        if (!open_external(file, name, "Extern Distance Matrix ", 200))
            return ABORT;
        *_ZOS_ << "\tReading Distance Matrix in external file \"" << name << "\"" << std::endl;
        E.error(WARNING, READER, 17);
    }
    int counter = external ? 0 : line_number;
    std::clock_t started = std::clock();
    *_ZOS_ << "\tReading distance matrix ..." << std::endl;
    std::istream& source = external ? static_cast<std::istream&>(file) : in;
    const bool read = project.dist_mat.ReadDistanceMatrix(source, external, counter);
    end_reading(file);
    if (!read) {
        *_ZOS_ << "\t\tProblems in reading DistanceMatrix section... aborting reading  project "
               << "file.\n" << std::endl;
        return ABORT;
    }
    *_ZOS_ << "\tdone ! (" << milliseconds_since(started) << " ms)\n" << "\n";
    matrix_data_seen = true;
    if (!external)
        line_number = counter;
    return GO_ON;
}

ProjectFileReader::Step ProjectFileReader::samples_head()
{
    std::clock_t started = std::clock();
    *_ZOS_ << "\tReading Samples section ..." << std::endl;
    // The samples reader reads the following lines from the project stream itself and records the
    // keys it meets in the found flags for the end checks.
    if (!project.samples->NewReadSamples(in, profile, project.haplo_list, line_number, line,
                                         sample_name_found, sample_size_found,
                                         sample_data_found)) {
        *_ZOS_ << "\tProblems in reading Samples section... aborting reading  project file.\n"
               << std::endl;
        return ABORT;
    }
    // The samples reader leaves in `line` the line that ended its section, so head and key are
    // worked out again for that line.
    classify_line();
    *_ZOS_ << "\tdone reading Samples section! (" << milliseconds_since(started) << " ms)"
           << "\n";
    samples_read = true;
    return GO_ON;
}

// Refused with ERROR 172 when "[Samples]" was not read or gave no population; the message names
// which of the two happened. A failed structure read returns ABORT with no further message here.
ProjectFileReader::Step ProjectFileReader::structure_step()
{
    if (!samples_read || project.samples->Populations.count == 0) {
        *_ZOS_ << (samples_read ? "No samples were defined before the [STRUCTURE] section. "
                                : "[STRUCTURE] section defined before the [SAMPLES] section. ")
               << "Aborting reading project" << std::endl;
        E.error(ERROR, READER, 172);
        return ABORT;
    }
    std::clock_t started = std::clock();
    *_ZOS_ << "\tReading genetic structure ..." << std::endl;
    if (!project.structure->NewReadStructure(in, profile, *project.samples, line_number, line,
                                             structure_name_found, nb_groups_found,
                                             individual_level_found, group_found))
        return ABORT;
    *_ZOS_ << "\tdone reading genetic structure! (" << milliseconds_since(started) << " ms)"
           << "\n";
    structure_read = true;
    classify_line();
    return GO_ON;
}

// The same guard as the structure step, with ERROR 196.
ProjectFileReader::Step ProjectFileReader::mantel_step()
{
    if (!samples_read || project.samples->Populations.count == 0) {
        *_ZOS_ << (samples_read ? "No samples were defined before the [MANTEL] section. "
                                : "[MANTEL] section defined before the [SAMPLES] section. ")
               << "Aborting reading project" << std::endl;
        E.error(ERROR, READER, 196);
        return ABORT;
    }
    std::clock_t started = std::clock();
    *_ZOS_ << "\tReading mantel section ..." << std::endl;
    if (!project.mantel.NewOpenMantel(in, profile, line_number, line, mantel_size_found,
                                      y_matrix_found, matrix_number_found, y_labels_found,
                                      dist_mat_mantel_found, used_y_labels_found)) {
        // A refusal text kept by the Mantel reader becomes the project's failure_reason, so the
        // console can tell why the run stopped.
        if (!project.mantel.refusal.empty())
            project.failure_reason = project.mantel.refusal;
        return ABORT;
    }
    *_ZOS_ << "\tdone ! (" << milliseconds_since(started) << " ms)" << "\n";
    mantel_read = true;
    return GO_ON;
}
