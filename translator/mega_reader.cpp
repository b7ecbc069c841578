// Mega file to project text.
//
// A Mega file opens with "#mega" and a "TITLE:" or "!Title ...;" line (any
// line but a taxon line or another statement: a file may have no title; the
// statements after "!Title ...;" on its line belong to the preamble),
// which gives the project's title (without "TITLE:", or "!Title", a colon
// after it and the closing semicolon, and the blanks around it, so that a
// round trip keeps the title as it was); the lines up to the first taxon line
// are kept as comments; statements among the taxa ("!Domain=...;") carry
// no data and are passed over. A taxon line is "#", the name (up to the first
// blank or tab) and optionally data; the lines after it that do not begin
// with "#" carry more data for it. Blanks and tabs within the data carry
// nothing (Mega writers group the bases in blocks of ten) and are dropped. A
// name met again continues its sequence, which reads both the sequential and
// the interleaved layout, where the blocks of all taxa follow one another,
// separated by blank lines. Text between double quotes is a comment (one left
// open runs to the end of the line). Comments in square brackets, and a
// "!Title" statement over several lines, are as mega_lines.h says.
//
// The taxa's sequences must make an alignment: every taxon has a sequence,
// all of one length once the blocks are joined; a file where they do not is
// refused, naming the taxon. The identity symbol that the "!Format"
// statement names ("Identical=" or "MatchChar=", in any case; "." when it
// names none) stands for the first taxon's character at that site, as Mega
// writers use it, and is replaced by it; a first taxon that holds it (its
// own or a later block) leaves it nothing to stand for, and the file is
// refused, naming that taxon. The counts of taxa and sites that the
// statement gives ("NSeqs=" or "NTaxa=", "NSites=") are checked against the
// file: the console and the log warn of one that the file does not hold, and
// the taxa are read as the file has them.
//
// The sequence section ends at the first line after a blank line that is not
// a taxon line and that no taxon line follows (before one, it carries data, as
// a blank line may part the lines of a sequence); that line gives the name of
// the one sample, in which every taxon is a haplotype of count 1: the text of
// a line that is one comment, as the Mega writer puts the name there, else
// the line itself, as files of earlier versions have it. Without such a line
// the sample is named "Population1", as a sample translated from Phylip.
//
// Distances: the taxa of a Mega distance file have no sequences; its numbers
// after the taxa (one blank line skipped, or right after the taxa when that
// line holds only numbers) are the strict lower triangle of the matrix, row
// by row; they become a "[[DistanceMatrix]]" with the taxa as labels, written
// before the samples as a project requires, and the taxa are declared as
// haplotype frequencies, so that the project can be read. A distance file
// whose numbers do not make that triangle is refused. The numbers after the
// taxa of a sequence file, as exports of earlier versions have them, are read
// so when they make the triangle over the taxa. Otherwise, the matrix is
// taken from the Mega distance file that the Mega writer puts beside a
// sequence file (see sequence_export.h) when that file is there and its taxa
// are the sequences' taxa. Distances that do not fit the taxa are left out,
// as the console and the log say: the project reader would refuse them. A
// distance file beside that the system cannot open, or whose read fails, is
// not left out: the translation fails, naming it, as it fails for a source
// whose read fails.
//
// A file without any taxon (empty, or a title and comments only), or with a
// taxon without a name ("# ACGT"), is refused:
// the cause goes to the log and the translation fails.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "core/output_file.h"
#include "translator/imp_exp.h"
#include "translator/mega_lines.h"
#include "translator/written_project.h"
#include "translator/sequence_export.h"

namespace {

using mega_lines::begins_with;
using mega_lines::is_statement_line;
using mega_lines::is_taxon_line;

// True when the two words are the same in any case; `key` is upper case.
bool same_word(std::string_view word, std::string_view key)
{
    return word.size() == key.size() && begins_with(word, key);
}

// The value of a "!Format" statement (the text after "!Format" up to its
// semicolon) for the first of its pairs whose key, in any case, is one of
// `keys` (upper case); "" without one. Blanks around "=" are allowed.
std::string format_value(std::string const& statement, std::vector<std::string_view> const& keys)
{
    std::string packed;  // the statement without the blanks around "="
    for (std::size_t i = 0; i < statement.size(); ++i) {
        bool blank = statement[i] == ' ' || statement[i] == '\t';
        std::size_t next = statement.find_first_not_of(" \t", i);
        bool by_equals = (!packed.empty() && packed.back() == '=')
                         || (next != std::string::npos && statement[next] == '=');
        if (!(blank && by_equals))
            packed += statement[i];
    }
    for (std::string const& word : imp_exp::words_of(packed)) {
        std::size_t equals = word.find('=');
        if (equals == std::string::npos || equals + 1 == word.size())
            continue;
        std::string_view key(word.data(), equals);
        for (std::string_view wanted : keys)
            if (same_word(key, wanted))
                return word.substr(equals + 1);
    }
    return "";
}

// The identity symbol of a "!Format" statement: the value of "Identical" or
// "MatchChar", "." when it names none.
char identity_symbol(std::string const& statement)
{
    std::string value = format_value(statement, {"IDENTICAL", "MATCHCHAR"});
    return value.empty() ? '.' : value[0];
}

// The words of `lines` as numbers into `values`: false, with the word in
// `cause`, at the first one that is not a finite number.
bool numbers_of(std::vector<std::string> const& lines, std::vector<std::string>& values,
                std::string& cause)
{
    for (std::string const& line : lines)
        for (std::string& word : imp_exp::words_of(line)) {
            char* end = nullptr;
            double value = std::strtod(word.c_str(), &end);
            if (*end != '\0' || end == word.c_str() || !std::isfinite(value)) {
                cause = "\"" + word + "\" is not a distance";
                return false;
            }
            values.push_back(word);
        }
    return true;
}

// The distances of `lines` as the strict lower triangle over `taxa` taxa:
// false, with the reason in `cause`, when they are not.
bool triangle_of(std::vector<std::string> const& lines, std::size_t taxa,
                 std::vector<std::string>& values, std::string& cause)
{
    if (!numbers_of(lines, values, cause))
        return false;
    std::size_t needed = taxa * (taxa - 1) / 2;
    if (values.size() == needed)
        return true;
    cause = std::to_string(values.size()) + " distances where " + std::to_string(taxa)
            + " taxa have " + std::to_string(needed);
    return false;
}

// What a Mega file holds, read without a check.
class MegaReader {
public:
    // Takes every line of the file `source` first, so that the end of the
    // taxa is known (see read_sequences), as mega_lines::read gives them.
    MegaReader(std::istream& in, std::string_view source)
    {
        comment_fault = mega_lines::read(in, source, file_lines);
        for (std::size_t i = 0; i < file_lines.size(); ++i)
            if (is_taxon_line(file_lines[i]))
                after_last_taxon = i + 1;
    }

    std::string first_line, title_line;
    std::vector<std::string> preamble;          // between the title and the first taxon
    std::vector<std::string> names, sequences;  // in order of first occurrence
    std::string end_line;                       // the line that ends the taxa
    std::vector<std::string> distance_rows;     // as they stand in the file

    // "" once the whole file is read and holds a taxon, else the reason.
    std::string read_file()
    {
        if (!comment_fault.empty())
            return comment_fault;
        if (!read(first_line))
            return "The Mega file is empty: nothing is read";
        bool have = read(line);
        while (have && imp_exp::is_line_blank(line))
            have = read(line);
        if (have && is_title_line(line)) {
            take_title();
            have = read(line);
        }
        while (have && !is_taxon_line(line)) {
            preamble.push_back(line);
            have = read(line);
        }
        if (!have)
            return "The Mega file holds no taxon (no line after its title begins with \"#\"): "
                   "nothing is read";
        read_sequences();
        read_distances();
        return "";
    }

    // The text of the "!Format" statement, "" without one.
    std::string format_statement() const
    {
        std::string joined;
        for (std::string const& text : preamble)
            joined += text + ' ';
        std::size_t at = 0;
        while (at < joined.size() && !begins_with(std::string_view(joined).substr(at), "!FORMAT"))
            ++at;
        if (at == joined.size())
            return "";
        at += 7;
        return joined.substr(at, joined.find(';', at) - at);
    }

    // Taxa without any data are those of a distance file.
    bool distances_only() const
    {
        for (std::string const& sequence : sequences)
            if (!sequence.empty())
                return false;
        return true;
    }

private:
    std::vector<std::string> file_lines;
    std::string comment_fault;         // why the comments leave nothing read, else ""
    std::size_t next = 0;              // the index of the line that read() gives next
    std::size_t after_last_taxon = 0;  // the index after the last taxon line
    std::string line;
    std::unordered_map<std::string, std::size_t> index;  // name -> position
    std::size_t current = 0;                             // position of the current name

    bool read(std::string& text)
    {
        if (next < file_lines.size()) {
            text = file_lines[next++];
            return true;
        }
        text.clear();
        return false;
    }

    // A "!Title" statement ends at its semicolon outside brackets: the
    // statements after it on its line (a "!Format") belong to the preamble.
    void take_title()
    {
        std::size_t end = mega_lines::title_semicolon(line);
        if (begins_with(imp_exp::trimmed(line), "!TITLE") && end != std::string::npos
            && !imp_exp::is_line_blank(line.substr(end + 1))) {
            title_line = line.substr(0, end + 1);
            preamble.push_back(line.substr(end + 1));
        } else {
            title_line = line;
        }
    }

    // The line after "#mega" (and any blank lines) is the title unless it is
    // a taxon line or a statement other than "!Title" (a file without a
    // title): taken as the title, a taxon would be lost and a "!Format"
    // statement's identity symbol left in the sequences.
    static bool is_title_line(std::string const& text)
    {
        bool other_statement = is_statement_line(text)
                               && !begins_with(imp_exp::trimmed(text), "!TITLE");
        return !is_taxon_line(text) && !other_statement;
    }

    // From the first taxon line (in `line`) to the line that ends the
    // section ("" at the end of the file): a line after a blank line that is
    // no taxon line and that no taxon line follows. Before a later taxon
    // line, it carries data, as a blank line may part the lines of a
    // sequence.
    void read_sequences()
    {
        take_line();
        for (;;) {
            bool after_blank = false;
            bool have = read(line);
            if (have && imp_exp::is_line_blank(line)) {
                have = read(line);
                after_blank = true;
            }
            if (!have)
                return;
            if (is_statement_line(line)) {
                pass_statement();
                continue;
            }
            if (!is_taxon_line(line) && after_blank && next >= after_last_taxon) {
                end_line = line;
                return;
            }
            take_line();
        }
    }

    // Passes over a statement among the taxa (Mega writes "!Domain=...;" or
    // "!Gene=...;" before the sites they name) up to the line of its
    // semicolon: it carries no data.
    void pass_statement()
    {
        while (line.find(';') == std::string::npos && read(line)) {
        }
    }

    // A taxon line names the current taxon; its data, or those of a
    // continuation line, are appended to the current taxon's sequence.
    void take_line()
    {
        std::size_t at = 0;
        if (is_taxon_line(line)) {
            std::size_t end = line.find_first_of(" \t", 1);
            if (end == std::string::npos)
                end = line.size();
            select(line.substr(1, end - 1));
            at = end;
        }
        append_data(sequences[current], at);
    }

    void select(std::string const& name)
    {
        auto found = index.emplace(name, names.size());
        if (found.second) {
            names.push_back(name);
            sequences.emplace_back();
        }
        current = found.first->second;
    }

    void append_data(std::string& sequence, std::size_t at)
    {
        bool in_comment = false;
        for (; at < line.size(); ++at) {
            if (line[at] == '"')
                in_comment = !in_comment;
            else if (!in_comment && line[at] != ' ' && line[at] != '\t')
                sequence += line[at];
        }
    }

    // The lines after the end line, one blank line skipped.
    void read_distances()
    {
        if (!read(line))
            return;
        if (imp_exp::is_line_blank(line) && !read(line))
            return;
        do
            distance_rows.push_back(line);
        while (read(line));
    }
};

// The title line without "TITLE:", or "!Title", a colon after it and the
// semicolon that ends the command (in any case), and the blanks around the title.
std::string title_of(std::string const& text)
{
    std::size_t start = 0, end = text.find_last_not_of(" \t");
    if (begins_with(text, "TITLE:")) {
        start = 6;
    } else if (begins_with(text, "!TITLE")) {
        start = text.find_first_not_of(" \t", 6);
        if (start != std::string::npos && text[start] == ':')
            ++start;
        if (end != std::string::npos && text[end] == ';')
            end = text.find_last_not_of(" \t", end - 1);
    }
    start = text.find_first_not_of(" \t", start);
    if (start == std::string::npos || end == std::string::npos || end < start)
        return "";
    return text.substr(start, end + 1 - start);
}

// The sample's name on the line that ends the taxa: the text of a line
// that is one comment, else the line. Double quotes, which would end the
// quoted project value early, are left out.
std::string sample_name_of(std::string const& text)
{
    std::string_view kept = imp_exp::trimmed(text);
    bool one_comment = kept.size() >= 2 && kept.front() == '"'
                       && kept.find('"', 1) == kept.size() - 1;
    std::string name(one_comment ? kept.substr(1, kept.size() - 2) : std::string_view(text));
    imp_exp::remove_double_quotes(name);
    return imp_exp::is_line_blank(name) ? "Population1" : name;
}

// "" when the taxa make an alignment, else the reason, naming the first
// taxon without a sequence or of another length than the first taxon's.
std::string alignment_fault(MegaReader const& file)
{
    std::size_t length = file.sequences[0].size();
    for (std::size_t i = 0; i < file.names.size(); ++i) {
        std::string taxon = "The taxon \"" + file.names[i] + "\" of the Mega file ";
        if (file.sequences[i].empty())
            return taxon + "has no sequence (its name runs up to the first blank): "
                           "its taxa do not make an alignment, nothing is read";
        if (file.sequences[i].size() != length)
            return taxon + "has " + std::to_string(file.sequences[i].size())
                   + " characters where the first taxon \"" + file.names[0] + "\" has "
                   + std::to_string(length)
                   + " (all its lines and blocks joined): its taxa do not make an alignment, "
                     "nothing is read";
    }
    return "";
}

// Every character that is the identity symbol becomes the first taxon's
// character at that site; "" once done, else the reason: the first taxon
// holds the symbol, which then stands for nothing.
std::string resolve_identity(MegaReader& file, char symbol)
{
    std::vector<std::string>& sequences = file.sequences;
    std::string const& first = sequences[0];
    std::size_t own = first.find(symbol);
    if (own != std::string::npos)
        return "The first taxon \"" + file.names[0] + "\" of the Mega file holds the identity "
               "symbol \"" + std::string(1, symbol) + "\" (site " + std::to_string(own + 1)
               + "), which stands for the first taxon's own character: nothing is read";
    for (std::size_t i = 1; i < sequences.size(); ++i)
        for (std::size_t site = 0; site < first.size(); ++site)
            if (sequences[i][site] == symbol)
                sequences[i][site] = first[site];
    return "";
}

// Warns of a count that the "!Format" statement of the file `source` gives
// under one of `keys` (upper case) and that is not the file's `held`; `what`
// names what is counted.
void check_count(std::string const& statement, std::vector<std::string_view> const& keys,
                 std::size_t held, const char* what, std::string_view source)
{
    std::string value = format_value(statement, keys);
    char* end = nullptr;
    long long count = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || (*end == '\0' && count >= 0 && static_cast<std::size_t>(count) == held))
        return;
    imp_exp::warn("the !Format statement of the Mega file counts " + value + " " + what
                  + ", the file holds " + std::to_string(held) + ": all are read",
                  source);
}

// A line of only numbers after the taxa of a distance file is its first row.
bool is_distance_row(std::string const& text)
{
    std::vector<std::string> values;
    std::string cause;
    return !imp_exp::is_line_blank(text) && numbers_of({text}, values, cause);
}

// A distance matrix for the project: its labels and its strict lower
// triangle, row by row.
struct Distances {
    std::vector<std::string> labels, values;
};

// What became of the Mega distance file beside a sequence file.
enum class Beside { none, read, read_failed };

// The matrix of the Mega distance file beside the sequence file `source`,
// when that file is there and its taxa are the sequences' taxa; the file
// becomes an input of the translation. Otherwise nothing, with a note when
// the file is there; a file that the system cannot open, or whose read
// failed, is named in the log (read_failed), and the translation fails: its
// matrix would be cut or left out unsaid.
Beside distances_beside(std::string const& source, std::vector<std::string> const& taxa,
                        imp_exp& translator, Distances& matrix)
{
    std::string name = mega_distance_file_name(source);
    InputFile in(name.c_str());
    if (in.missing())
        return Beside::none;
    translator.input_files.push_back(name);
    MegaReader file(in, name);
    // Read whole: ended before what it holds is weighed.
    if (in.end()) {
        translator.unable_to_read(in, "Mega distance file");
        return Beside::read_failed;
    }
    // One that is no file to read (a FIFO, a device, a folder, another
    // user's link) is left out with what it is.
    std::string cause =
        in.refused_for_what_it_is() ? "it " + in.refusal() : file.read_file();
    if (cause.empty() && !file.distances_only())
        cause = "its taxa have sequences";
    std::unordered_set<std::string> sequences(taxa.begin(), taxa.end());
    if (cause.empty()
        && (file.names.size() != taxa.size()
            || !std::all_of(file.names.begin(), file.names.end(),
                            [&sequences](std::string const& n) { return sequences.count(n); })))
        cause = "its taxa are not the sequences' taxa, so that its distances cannot be\n"
                "  paired with them";
    std::vector<std::string> rows = file.distance_rows;
    if (is_distance_row(file.end_line))
        rows.insert(rows.begin(), file.end_line);
    if (cause.empty() && !triangle_of(rows, taxa.size(), matrix.values, cause))
        cause = "it holds " + cause;
    if (!cause.empty()) {
        imp_exp::tell("  The Mega distance file " + name + " beside the Mega file is left out:\n  "
                          + cause + ".\n",
                      source);
        return Beside::none;
    }
    matrix.labels = file.names;
    imp_exp::tell("  The distance matrix is read from the Mega distance file " + name + ".\n",
                  source);
    return Beside::read;
}

class ProjectWriter {
public:
    ProjectWriter(std::ostream& out, MegaReader const& file) : out(out), text(out), file(file) {}

    void write(std::string const& sample_name, Distances const* matrix)
    {
        out << "# A data file tranlated from " << file.first_line << "\n[Profile]\n";
        std::string title = title_of(file.title_line);
        imp_exp::remove_double_quotes(title);
        text.quoted("\t Title= \"", title);
        for (std::string const& text : file.preamble)
            if (!text.empty())
                out << "#" << text << '\n';
        out << "\t NbSamples=1\n"
            << "\t GenotypicData=0\n"
            << "\t DataType=" << (file.distances_only() ? "FREQUENCY" : "STANDARD") << "\n"
            << "\t MissingData=\"?\"\n"
            << "\t LocusSeparator=NONE\n"
            << "\n"
            << "[Data]\n";
        if (matrix != nullptr)
            write_distances(*matrix);
        out << "\t [[Samples]]\n";
        text.quoted("\t\t SampleName=\"", sample_name);
        out << "\t\t SampleSize=" << file.names.size() << "\n"
            << "\t\t SampleData={\n";
        for (std::size_t i = 0; i < file.names.size(); ++i)
            text.record(file.names[i], " 1 ") << file.sequences[i] << '\n';
        out << "       }\n\n";
    }

private:
    std::ostream& out;
    ProjectText text;
    MegaReader const& file;

    // The labels, then the lower triangle with the diagonal's 0.0.
    void write_distances(Distances const& matrix)
    {
        out << "\t\t[[DistanceMatrix]] \n"
            << "\t\t     MatrixName=\"Generic Distmat\"\n"
            << "\t\t     MatrixSize=" << matrix.labels.size() << "\n"
            << "\t\t     LabelPosition=LINE \n"
            << "\t\t     MatrixData={ \n";
        for (std::string const& label : matrix.labels)
            text.record(label, " ");
        out << '\n';
        std::size_t at = 0;
        for (std::size_t row = 0; row < matrix.labels.size(); ++row) {
            for (std::size_t k = 0; k < row; ++k)
                out << matrix.values[at++] << ' ';
            out << "0.0\n";
        }
        out << "}\n\n";
    }
};

void log_cause(std::string const& cause)
{
    *_ZOS_ << "\n\t\t" << cause << std::endl;
}

} // namespace

int imp_exp::read_mega()
{
    InputFile in(input_name.str);
    if (!in.is_open())
        return unable_to_open_input(in);
    MegaReader file(in, input_name.str);
    // Read whole: ended before what it holds is weighed.
    if (in.end())
        return unable_to_read(in);
    std::string cause = file.read_file();
    if (cause.empty() && std::find(file.names.begin(), file.names.end(), "") != file.names.end())
        cause = "A taxon of the Mega file has no name (a blank or tab right after its \"#\"): "
                "nothing is read";
    std::string statement = file.format_statement();
    if (cause.empty() && !file.distances_only())
        cause = alignment_fault(file);
    if (cause.empty() && !file.distances_only())
        cause = resolve_identity(file, identity_symbol(statement));
    if (!cause.empty()) {
        log_cause(cause);
        return 0;
    }
    check_count(statement, {"NSEQS", "NTAXA"}, file.names.size(), "taxa", input_name.str);
    if (!file.distances_only())
        check_count(statement, {"NSITES"}, file.sequences[0].size(), "sites", input_name.str);
    std::string sample_name = sample_name_of(file.end_line);
    if (file.distances_only() && is_distance_row(file.end_line)) {
        file.distance_rows.insert(file.distance_rows.begin(), file.end_line);
        sample_name = "Population1";
    }

    Distances matrix;
    bool have_matrix = false;
    if (!file.distance_rows.empty()) {
        have_matrix = triangle_of(file.distance_rows, file.names.size(), matrix.values, cause);
        if (!have_matrix && file.distances_only()) {
            log_cause("The distances of the Mega distance file make no lower triangle over its "
                      "taxa: " + cause + ", nothing is read");
            return 0;
        }
        if (!have_matrix)
            tell("  The lines after the taxa of the Mega file are left out: they hold " + cause
                     + ",\n  no distance matrix over the taxa.\n",
                 input_name.str);
        matrix.labels = file.names;
    } else if (!file.distances_only()) {
        Beside beside = distances_beside(input_name.str, file.names, *this, matrix);
        if (beside == Beside::read_failed)
            return 0;
        have_matrix = beside == Beside::read;
    }
    ProjectWriter(*os, file).write(sample_name, have_matrix ? &matrix : nullptr);
    return 1;
}
