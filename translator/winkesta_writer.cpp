// Project to WinKesta data set.
//
// WinKesta takes haplotype frequencies grouped into a genetic structure and
// the distances between the haplotypes, so only haplotypic projects with
// groups and a distance matrix are written. Each sample becomes the
// population file <stem><position>.pop in the working directory, the stem
// being the first five characters of the first sample's name: its size and
// name, then one line per haplotype, its id and count, in the order the
// sample was read (a haplotype missing at every locus, which the data
// preparation takes out, in its place and in the size). The distance matrix
// becomes a distance file named after the output, as the Mega distance file
// is ("out_dist.dis" for "out.lst"): the labels, then the lower triangle in
// fields of 10 characters. The console and the log name the files written.
// The list file's text goes to the output: the number of groups and the
// title, then one line per group listing the positions of its members.
//
// The files stay in the working directory: path separators in the stem
// become "_", and the distance file takes only the output's file name. None
// of them may be an input of the translation (a WinKesta source's distance
// file, say): then nothing is written. A file of the same
// name already there is kept under a back-up name. A distance too large
// for its field gets a blank before it, so that it stays apart from its
// neighbour, and a note after the list.
//
// A reader finds a haplotype's distances by its label: a set that lists a
// haplotype that is not among the matrix's labels would be refused on
// reading, so it is not written, and the refusal names the haplotype.
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "core/errors.h"
#include "core/output_file.h"
#include "project/project.h"
#include "model/whole_counts.h"
#include "translator/imp_exp.h"
#include "translator/sequence_export.h"

namespace {

const std::size_t STEM_LENGTH = 5;
const int FIELD_WIDTH = 10;

int position_of(MY_TIArrayAsVector<Population>& samples, Population const* member)
{
    for (int i = 0; i < samples.count; ++i)
        if (samples.data[i] == member)
            return i + 1;
    return 0;
}

int unable_to_create(std::string const& name)
{
    *_ZOS_ << "\t\tTranslator is unable to create the file " << name << std::endl;
    return 0;
}

std::string file_stem(MY_TIArrayAsVector<Population>& samples)
{
    std::string stem = samples.count > 0 ? samples.data[0]->name.str : "";
    if (stem.size() > STEM_LENGTH)
        stem.resize(STEM_LENGTH);
    for (char& c : stem)
        if (c == '/' || c == '\\')
            c = '_';
    return stem;
}

// Sample i (from 0) is the file stem, its position from 1 and ".pop".
std::string population_file_name(std::string const& stem, int i)
{
    return stem + std::to_string(i + 1) + ".pop";
}

// Calls visit(id, count) for each haplotype of the sample, in the order it
// was read.
template <class Visit>
void for_each_haplotype(Population const& sample, Visit visit)
{
    MY_TIArrayAsVector<PHaploDef> const& haplotypes = sample.haplotypes;
    sample.for_each_as_read(haplotypes.count, [&](int h) {
        PHaploDef const& entry = *haplotypes.data[h];
        if (entry.haplotype != nullptr)
            visit(std::string(entry.haplotype->id.str), entry.count);
    }, [&](MissingEntry const& entry) { visit(entry.name, entry.copies(false)); });
}

// The sample's size as read: the data preparation took the copies of the
// haplotypes missing at every locus out of it.
double size_as_read(Population const& sample)
{
    double size = sample.SampleSize;
    for (MissingEntry const& entry : sample.missing_everywhere)
        size += entry.count;
    return size;
}

// The first haplotype of the samples that is not among the matrix's labels,
// as the refusal names it; empty when there is none.
std::string haplotype_without_distances(MY_TIArrayAsVector<Population>& samples,
                                        DistMat const& matrix)
{
    std::unordered_set<std::string> labels;
    for (int i = 0; i < matrix.size; ++i)
        labels.insert(matrix.labels[i].str);
    for (int s = 0; s < samples.count; ++s) {
        std::string found;
        for_each_haplotype(*samples.data[s], [&](std::string const& id, int) {
            if (found.empty() && labels.count(id) == 0)
                found = id;
        });
        if (!found.empty())
            return "\"" + found + "\" of the sample \"" + samples.data[s]->name.str + "\"";
    }
    return "";
}

// In the working directory, beside the population files.
std::string winkesta_distance_file_name(std::string const& output)
{
    return distance_file_name(output.substr(output.find_last_of("/\\") + 1), ".dis");
}

// The labels, then row i of the lower triangle with i + 1 values, each
// "%10.5f"; no line end after the last row. False when a value needed its
// whole field and got a separating blank.
bool write_distances(std::ostream& file, DistMat const& matrix)
{
    bool all_fit = true;
    for (int i = 0; i < matrix.size; ++i)
        file << matrix.labels[i] << ' ';
    file << '\n';
    char text[64];
    int rows = matrix.size < matrix.n ? matrix.size : matrix.n;
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            file << '\n';
        for (int j = 0; j <= i; ++j) {
            std::snprintf(text, sizeof text, "%*.5f", FIELD_WIDTH, matrix(i, j));
            if (text[0] != ' ' && j > 0) {
                file << ' ';
                all_fit = false;
            }
            file << text;
        }
    }
    return all_fit;
}

} // namespace

int imp_exp::write_win_kesta()
{
    std::ostream& out = *os;
    Structure& structure = *project->structure;
    if (structure.NbGroups == 0)
        return refuse("\tNo genetic structure has been defined, it makes therefore no sense to\n"
                      " build a WinKesta file.\n");
    if (project->profile.GenotypicData != 0)
        return refuse("    WinKesta accepts only Haplotypic data format, the\n"
                      "    source data file contained Genoytypic data\n");
    if (std::min(project->dist_mat.size, project->dist_mat.n) == 0)
        return refuse("  No distance matrix has been defined, and a WinKesta data set\n"
                      "  needs the distances between its haplotypes.\n");

    MY_TIArrayAsVector<Population>& samples = project->samples->Populations;
    std::string unmatched = haplotype_without_distances(samples, project->dist_mat);
    if (!unmatched.empty())
        return refuse(("  The haplotype " + unmatched + " is not among the labels of the\n"
                       "  distance matrix, and a WinKesta data set needs the distances between\n"
                       "  its haplotypes.\n").c_str());
    std::string stem = file_stem(samples);
    std::string dist_name = winkesta_distance_file_name(output_name.str);
    // No file is written when any of them would write over an input or the output.
    for (int i = 0; i < samples.count; ++i)
        if (!may_make(population_file_name(stem, i).c_str()))
            return 0;
    if (!may_make(dist_name.c_str()))
        return 0;

    for (int i = 0; i < samples.count; ++i) {
        Population& sample = *samples.data[i];
        std::string name = population_file_name(stem, i);
        if (!keep_existing(name))
            return 0;
        OutputFile file(name);
        if (!file.is_open())
            return unable_to_create(name);
        file << whole_count(size_as_read(sample)) << ' ' << sample.name << '\n';
        for_each_haplotype(sample, [&file](std::string const& id, int count) {
            file << id << "  " << count << '\n';
        });
    }

    if (!keep_existing(dist_name))
        return 0;
    OutputFile dist(dist_name);
    if (!dist.is_open())
        return unable_to_create(dist_name);
    bool all_fit = write_distances(dist, project->dist_mat);
    std::string written = "  The population files";
    for (int i = 0; i < samples.count; ++i)
        written += (i > 0 ? ", " : " ") + population_file_name(stem, i);
    tell(written + "\n  and the distance file " + dist_name + " are written.\n");

    out << structure.NbGroups << ' ' << project->profile.Title << '\n';
    for (int g = 0; g < structure.NbGroups; ++g) {
        MY_TIArrayAsVector<Population>& members = structure.Groups[g];
        for (int m = 0; m < members.count; ++m)
            out << position_of(samples, members.data[m]) << ' ';
        out << '\n';
    }
    // After an empty line, which ends the group lines for a reader.
    if (!all_fit)
        out << "\n  Some distances of " << dist_name << " fill their field of 10 characters:\n"
            << "  a blank separates each of them from the value before it.\n";
    return 1;
}
