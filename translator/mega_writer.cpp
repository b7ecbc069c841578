// Project to Mega file.
//
// Mega takes one character per site, so only data without a locus separator
// are written, and haplotype frequencies without sequences are refused. All
// samples are merged into one list of taxa (see sequence_export.h); the notes
// on merging and on genotypic data are no Mega statements, so they go to the
// console and the log. Each taxon is "#", its label, two blanks and its
// sequence; the labels carry no sample name, and a haplotype of one copy in
// the project keeps its id as its label. After a blank line, the name of a
// project's one sample ends the taxa as a Mega comment (between double
// quotes, which every Mega reader skips), where the Mega reader takes it
// back; an empty line stands there otherwise. An entry missing at every
// locus, which the data preparation takes out, is listed in its place with
// the missing-data character at every site (see sequence_export.h).
//
// Mega readers take a "." in a sequence for the first taxon's character at
// that site. When the project's sequences hold "." as data, a "!Format"
// statement names another identity symbol, one that no sequence holds, so
// that the "." stays data for a reader that follows the statement.
//
// A Mega file holds either sequences or distances: a Mega reader would take
// distances after the taxa for more sequence. The project's distance matrix
// therefore goes into a Mega distance file of its own beside the output (see
// mega_distance_file_name), over the matrix's labels, as its strict lower
// triangle row by row, as the console and the log say. Its taxa are the
// sequences' taxa only when every haplotype of the matrix has one copy in a
// one-sample project; otherwise the note says that they are not, as the Mega
// reader then leaves the matrix out. A file of that name already there is
// kept under a back-up name; none is written over an input or the output.
#include <algorithm>
#include <iomanip>
#include <string>

#include "core/errors.h"
#include "core/output_file.h"
#include "translator/imp_exp.h"
#include "translator/sequence_export.h"

namespace {

// Candidates for the identity symbol of sequences that hold ".".
const char IDENTITY_SYMBOLS[] = "*~^|@";

// True when a sequence of the project holds `symbol`; those of an entry
// missing at every locus hold the missing-data character.
bool sequences_hold(Project& project, char symbol)
{
    MY_TIArrayAsVector<Population>& samples = project.samples->Populations;
    for (int s = 0; s < samples.count; ++s) {
        Population& sample = *samples.data[s];
        if (symbol == project.profile.MissingData && !sample.missing_everywhere.empty())
            return true;
        MY_TIArrayAsVector<TPhenotype>& individuals = sample.individuals.phenotypes;
        for (int i = 0; i < individuals.count; ++i)
            for (my_string const& copy : individuals.data[i]->gene_copy)
                if (copy.contains(symbol))
                    return true;
        MY_TIArrayAsVector<PHaploDef>& haplotypes = sample.haplotypes;
        for (int i = 0; i < haplotypes.count; ++i) {
            HaploDef const* haplotype = haplotypes.data[i]->haplotype;
            if (haplotype != nullptr && haplotype->content.contains(symbol))
                return true;
        }
    }
    return false;
}

// The identity symbol that the file names: none (0) when no sequence holds
// ".", Mega's own; else the first candidate that no sequence holds, or '.'
// when every candidate is taken.
char identity_symbol(Project& project)
{
    if (!sequences_hold(project, '.'))
        return 0;
    for (const char* symbol = IDENTITY_SYMBOLS; *symbol != '\0'; ++symbol)
        if (!sequences_hold(project, *symbol))
            return *symbol;
    return '.';
}

// True when the matrix's labels are the labels of the taxa, one for one.
bool labels_are_taxa(DistMat const& matrix, int rows, SequenceLabels const& labels)
{
    if (static_cast<std::size_t>(rows) != labels.made())
        return false;
    for (int i = 0; i < rows; ++i)
        if (!labels.was_made(matrix.labels[i].str))
            return false;
    return true;
}

void write_distance_file(std::ostream& file, std::string const& title, DistMat const& matrix,
                         int rows)
{
    file << "#mega\n"
         << "!Title " << title << ";\n"
         << "!Format DataType=Distance DataFormat=LowerLeft NTaxa=" << rows << ";\n\n";
    for (int i = 0; i < rows; ++i)
        file << '#' << matrix.labels[i] << '\n';
    file << '\n' << std::setprecision(10);
    for (int i = 1; i < rows; ++i) {
        for (int j = 0; j < i; ++j)
            file << (j > 0 ? " " : "") << matrix(i, j);
        file << '\n';
    }
}

// The project's distance matrix into the Mega distance file `name`, with
// the note of where it went.
int write_distances(std::string const& name, Project& project, SequenceLabels const& labels)
{
    if (!imp_exp::keep_existing(name))
        return 0;
    OutputFile file(name);
    if (!file.is_open()) {
        *_ZOS_ << "\t\tTranslator is unable to create the file " << name << std::endl;
        return 0;
    }
    DistMat const& matrix = project.dist_mat;
    int rows = std::min(matrix.size, matrix.n);
    write_distance_file(file, project.profile.Title.str, matrix, rows);
    std::string note = "  The distance matrix is written into the Mega distance file " + name
                       + ":\n  a Mega file holds either sequences or distances.\n";
    if (!labels_are_taxa(matrix, rows, labels))
        note += "  Its taxa are the matrix's haplotypes, not the taxa of the sequences (one\n"
                "  per copy of a haplotype or gene copy): the Mega reader leaves it out.\n";
    imp_exp::tell(note);
    return 1;
}

} // namespace

int imp_exp::write_mega()
{
    if (ProfileSettings::DataType == FREQUENCY)
        return refuse_frequencies("MEGA");
    if (ProfileSettings::LocusSeparator != 0)
        return refuse_long_alleles("MEGA");
    long long sequences = count_sequences(*project);
    if (sequences > MAX_LISTED_RECORDS)
        return refuse_too_many_records("MEGA", sequences, "sequences");
    char identity = identity_symbol(*project);
    if (identity == '.')
        return refuse("  The sequences hold \".\", which Mega readers take for the first taxon's\n"
                      "  character, and every other identity symbol that this writer can name.\n");
    bool distances = std::min(project->dist_mat.size, project->dist_mat.n) > 0;
    std::string distance_file = mega_distance_file_name(output_name.str);
    if (distances && !may_make(distance_file.c_str()))
        return 0;
    tell_merge_notes(*project, "MEGA");
    std::ostream& out = *os;
    out << "#mega\n"
        << "TITLE:" << project->profile.Title << "\n";
    if (identity != 0)
        out << "!Format Identical=" << identity << ";\n";
    out << '\n';
    SequenceLabels labels(0, 0);
    labels.keep_single_ids(*project);
    for_each_sequence(*project, labels, [&out](std::string const& label, my_string const& data) {
        out << '#' << label << "  " << data << '\n';
    });
    // A double quote would end the comment early and leave the rest of the
    // name as data: the name's own are left out.
    MY_TIArrayAsVector<Population>& samples = project->samples->Populations;
    std::string name = samples.count == 1 ? samples.data[0]->name.str : "";
    remove_double_quotes(name);
    out << '\n' << (is_line_blank(name) ? "" : '"' + name + '"') << '\n';
    return distances ? write_distances(distance_file, *project, labels) : 1;
}
