// Labels, copy counts and notes shared by the Phylip and Mega writers.
#include "translator/sequence_export.h"

#include <algorithm>

#include "model/whole_counts.h"
#include "translator/imp_exp.h"

// Returns the count before incrementing it, so the first call for a name gives 0 and each later
// call one more, across all samples of the file.
int SequenceLabels::next_copy(my_string const& name)
{
    return copies[name.str]++;
}

void SequenceLabels::keep_single_ids(Project& project)
{
    // Genotypic data label gene copies with a gene digit, so no id is ever kept bare there.
    if (project.profile.GenotypicData != 0)
        return;
    // Totals are summed over every sample, and entries taken out as missing count under their name
    // too, so an id with one copy in each of two samples totals 2 and is not kept.
    std::unordered_map<std::string, long long> total;
    MY_TIArrayAsVector<Population>& samples = project.samples->Populations;
    for (int s = 0; s < samples.count; ++s) {
        MY_TIArrayAsVector<PHaploDef>& haplotypes = samples.data[s]->haplotypes;
        for (int i = 0; i < haplotypes.count; ++i) {
            PHaploDef const& entry = *haplotypes.data[i];
            if (entry.haplotype != nullptr)
                total[entry.haplotype->id.str] += entry.count;
        }
        for (MissingEntry const& entry : samples.data[s]->missing_everywhere)
            total[entry.name] += entry.copies(false);
    }
    for (auto const& id : total)
        if (id.second == 1)
            single.insert(id.first);
}

std::string const& SequenceLabels::make(my_string const& name, int k, const char* gene)
{
    std::string stem = name.str;
    if (stem_length > 0 && stem.size() > stem_length)
        stem.resize(stem_length);
    // An id stays bare only for a haplotype (empty gene) whose whole-project total is exactly 1.
    bool bare = *gene == '\0' && single.count(name.str) != 0;
    std::string tail = bare ? std::string() : std::to_string(k) + gene;
    label = stem + tail;
    if (label_length > 0 && label.size() > label_length)
        label.resize(label_length);
    // A clash keeps the copy number and the suffix whole and shortens the
    // stem to make room; with no stem left, the end of the label is kept.
    for (int j = 1; used.count(label) != 0; ++j) {
        // With stem_length 6 and label_length 10, "abcdefgh" copy 3 gives "abcdef3"; if that is
        // taken, suffix "3_1" leaves room 7 and gives "abcdef3_1", then "abcdef3_2" and so on.
        std::string suffix = tail + "_" + std::to_string(j);
        std::size_t room = label_length == 0 ? stem.size()
                           : label_length > suffix.size() ? label_length - suffix.size() : 0;
        label = stem.substr(0, room) + suffix;
        // Reached when the suffix alone is longer than label_length: room is 0, and the front is
        // cut so that the suffix's end stays.
        if (label_length > 0 && label.size() > label_length)
            label.erase(0, label.size() - label_length);
    }
    used.insert(label);
    return label;
}

std::string mega_distance_file_name(std::string const& mega_file)
{
    return distance_file_name(mega_file, ".meg");
}

std::string distance_file_name(std::string const& file, const char* extension)
{
    std::size_t name = file.find_last_of("/\\") + 1;  // 0 without a folder
    std::size_t dot = file.rfind('.');
    // Requiring the dot after the folder part keeps "a.b/out" whole ("a.b/out_dist.meg") and
    // treats a name starting with a dot as having no extension.
    bool has_extension = dot != std::string::npos && dot > name;
    return file.substr(0, has_extension ? dot : file.size()) + "_dist" + extension;
}

int individual_copies(TPhenotype const& individual)
{
    return whole_count(individual.count);
}

my_string missing_sequence(Project& project)
{
    std::string text;
    for (int k = 0; k < project.allele_db.loci.count; ++k) {
        // Separators go only between loci, never before the first; with no loci the text is empty.
        if (k > 0 && ProfileSettings::LocusSeparator != 0)
            text += ProfileSettings::LocusSeparator;
        text += project.profile.MissingData;
    }
    return my_string(text.c_str());
}

long long count_sequences(Project& project)
{
    long long sequences = 0;
    for_each_data(project, [&sequences](my_string const&, int copies) {
        // Negative counts add nothing, matching for_each_sequence, whose copy loop runs zero times
        // for them.
        sequences += std::max(copies, 0);
    });
    return sequences;
}

void tell_merge_notes(Project& project, const char* format)
{
    std::string name = format;
    if (project.samples->Populations.count > 1)
        imp_exp::tell("  As it is not possible to convert files containing more than one "
                      "population\n  into " + name
                      + " format, original population samples have been merged into \n"
                        "  a single population.\n");
    if (project.profile.GenotypicData != 0)
        imp_exp::tell("  The original data was of genotypic type and " + name + " accepts only\n"
                      "  haplotypic data. We have therefore made two dummy haplotypes with each\n"
                      "  genotype.\n");
}
