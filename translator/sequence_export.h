// What the Phylip and Mega writers share: both merge all samples into one
// list of sequences, one per copy of a haplotype and, for genotypic data, two
// per copy of an individual (its two gene copies as read), and both name each
// sequence by its haplotype id or individual name, the copy number and, for an
// individual, the digit of the gene copy.
//
// Labels are unique within a file, so that a reader never merges two taxa:
// the copies of one name are numbered on across samples (a haplotype present
// in two samples gives H10, H11, then H12 ...), and a label that still clashes
// (two long names cut to the same stem, or "h1" copy 10 against "h11" copy 0)
// gets the suffix "_1", "_2", ... until it is new. A writer may keep the id of
// a haplotype that has one copy in the whole project as its label, without
// a copy number, so that a file read and written back keeps its labels.
//
// An entry that the data preparation took out of its sample as missing at
// every locus is listed in its place as its sample read it, each of its
// sequences the missing-data character at every locus, so that reading the
// file back keeps it.
#ifndef DROV_TRANSLATOR_SEQUENCE_EXPORT_H
#define DROV_TRANSLATOR_SEQUENCE_EXPORT_H

#include <cstddef>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/my_string.h"
#include "project/project.h"

class SequenceLabels {
public:
    // Names longer than stem_length are cut to it before the copy number,
    // and labels longer than label_length are cut to it (0: no limit).
    SequenceLabels(std::size_t stem_length, std::size_t label_length)
        : stem_length(stem_length), label_length(label_length)
    {
    }

    // Haplotypes with one copy in the whole project are labelled by their id.
    void keep_single_ids(Project& project);
    // The number of the next copy of `name`: 0, 1, ... across the file.
    int next_copy(my_string const& name);
    // The label of copy k of `name`, new in this file; gene is "0" or "1" for
    // the gene copies of an individual, "" for a haplotype. Valid until the
    // next call.
    std::string const& make(my_string const& name, int k, const char* gene);
    // The labels made so far, and whether `label` is one of them.
    std::size_t made() const { return used.size(); }
    bool was_made(std::string const& label) const { return used.count(label) != 0; }

private:
    std::size_t stem_length, label_length;
    std::unordered_map<std::string, int> copies;  // copies labelled so far, per name
    std::unordered_set<std::string> single;       // ids labelled without a copy number
    std::unordered_set<std::string> used;
    std::string label;
};

// The Mega distance file that the Mega writer puts beside the Mega file
// `mega_file`, and where the Mega reader looks for it: the file's path
// without its extension, and "_dist.meg" ("out.meg" gives "out_dist.meg").
std::string mega_distance_file_name(std::string const& mega_file);
// The same rule for any writer's distance file: "_dist" and `extension`
// after the path of `file` without its extension.
std::string distance_file_name(std::string const& file, const char* extension);

// The number of copies an individual stands for: its count as whole_count
// takes it.
int individual_copies(TPhenotype const& individual);

// The notes on a project that had several samples, or genotypic data, whose
// sequences a Phylip or Mega file lists as one sample of haplotypes, each
// told through imp_exp::tell; format is "PHYLIP" or "MEGA".
void tell_merge_notes(Project& project, const char* format);

// The number of sequences for_each_sequence visits, from the counts alone.
long long count_sequences(Project& project);

// The data text of every sequence of an entry taken out as missing at every
// locus: the project's missing-data character at every locus, between locus
// separators when the data have them, as the data write a missing site.
my_string missing_sequence(Project& project);

// Calls visit(data, copies) once for each data text of the project, without
// labels: each gene copy of an individual with the individual's copies, each
// haplotype entry with its count, each entry taken out as missing at every
// locus with missing_sequence. for_each_sequence lists the entries of more
// than 0 copies, each that many times.
template <class Visit>
void for_each_data(Project& project, Visit visit)
{
    bool genotypic = project.profile.GenotypicData != 0;
    my_string const missing = missing_sequence(project);
    auto visit_missing = [&](MissingEntry const& entry) {
        for (int gene = genotypic ? 2 : 1; gene > 0; --gene)
            visit(missing, entry.copies(genotypic));
    };
    MY_TIArrayAsVector<Population>& samples = project.samples->Populations;
    for (int s = 0; s < samples.count; ++s) {
        Population& sample = *samples.data[s];
        if (genotypic) {
            MY_TIArrayAsVector<TPhenotype>& individuals = sample.individuals.phenotypes;
            sample.for_each_as_read(individuals.count, [&](int i) {
                for (my_string const& copy : individuals.data[i]->gene_copy)
                    visit(copy, individual_copies(*individuals.data[i]));
            }, visit_missing);
            continue;
        }
        MY_TIArrayAsVector<PHaploDef>& haplotypes = sample.haplotypes;
        sample.for_each_as_read(haplotypes.count, [&](int i) {
            if (haplotypes.data[i]->haplotype != nullptr)
                visit(haplotypes.data[i]->haplotype->content, haplotypes.data[i]->count);
        }, visit_missing);
    }
}

// Calls visit(label, data) for every sequence of the project, samples in
// project order and their entries as read: for each haplotype entry its
// count of copies, for each individual its copies of two gene copies.
template <class Visit>
void for_each_sequence(Project& project, SequenceLabels& labels, Visit visit)
{
    bool genotypic = project.profile.GenotypicData != 0;
    // The sequences of `copies` copies of the entry `name`: data[0] for a
    // haplotype, data[0] and data[1] (its gene copies) for an individual.
    auto visit_copies = [&](my_string const& name, int copies, my_string const* data) {
        for (int c = 0; c < copies; ++c) {
            int k = labels.next_copy(name);
            if (!genotypic) {
                visit(labels.make(name, k, ""), data[0]);
                continue;
            }
            visit(labels.make(name, k, "0"), data[0]);
            visit(labels.make(name, k, "1"), data[1]);
        }
    };
    my_string const text = missing_sequence(project);
    my_string const missing[2] = {text, text};
    auto visit_missing = [&](MissingEntry const& entry) {
        visit_copies(my_string(entry.name.c_str()), entry.copies(genotypic), missing);
    };
    MY_TIArrayAsVector<Population>& samples = project.samples->Populations;
    for (int s = 0; s < samples.count; ++s) {
        Population& sample = *samples.data[s];
        if (genotypic) {
            MY_TIArrayAsVector<TPhenotype>& individuals = sample.individuals.phenotypes;
            sample.for_each_as_read(individuals.count, [&](int i) {
                TPhenotype const& individual = *individuals.data[i];
                visit_copies(individual.name, individual_copies(individual), individual.gene_copy);
            }, visit_missing);
            continue;
        }
        MY_TIArrayAsVector<PHaploDef>& haplotypes = sample.haplotypes;
        sample.for_each_as_read(haplotypes.count, [&](int i) {
            PHaploDef const& entry = *haplotypes.data[i];
            if (entry.haplotype != nullptr)
                visit_copies(entry.haplotype->id, entry.count, &entry.haplotype->content);
        }, visit_missing);
    }
}

#endif
