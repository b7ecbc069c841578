// Counting a translation's temporary project from its text and as read.
#include "translator/written_project.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string_view>
#include <vector>

#include "project/project.h"
#include "translator/imp_exp.h"

namespace {

// Loci of a record's data: its characters, blanks within included, or its words.
int loci_of(std::string_view data, bool one_char_per_locus)
{
    data = imp_exp::trimmed(data);
    return static_cast<int>(one_char_per_locus ? data.size() : imp_exp::words_of(data).size());
}

// The record lines of data blocks and what they count, line by line.
class TextCounter {
public:
    ProjectCounts counts;

    void take(std::string_view line)
    {
        std::string_view text = imp_exp::trimmed(line);
        if (block == NO_BLOCK) {
            take_key_line(text);
            return;
        }
        if (text == "}") {
            block = NO_BLOCK;
            return;
        }
        if (block == SAMPLE_BLOCK && !text.empty())
            take_record(text);
    }

private:
    enum Block { NO_BLOCK, SAMPLE_BLOCK, OTHER_BLOCK };
    Block block = NO_BLOCK;
    bool genotypic = false;
    long long lines_in_sample = 0;

    // A key line "key=value" outside the data blocks; a value that begins
    // with a brace opens a block. Comment lines are passed over.
    void take_key_line(std::string_view text)
    {
        std::size_t equals = text.find('=');
        if (text.empty() || text[0] == '#' || equals == std::string_view::npos)
            return;
        std::string_view key = imp_exp::trimmed(text.substr(0, equals));
        std::string_view value = imp_exp::trimmed(text.substr(equals + 1));
        if (key == "GenotypicData")
            genotypic = value == "1";
        if (key == "LocusSeparator") {
            counts.one_char_per_locus = value == "NONE";
            counts.loci = 0;
        }
        if (value.empty() || value[0] != '{')
            return;
        block = key == "SampleData" ? SAMPLE_BLOCK : OTHER_BLOCK;
        if (block == SAMPLE_BLOCK) {
            ++counts.samples;
            lines_in_sample = 0;
        }
    }

    // A haplotype, or an individual's first or second line. The first lines
    // hold a name, a count and the data.
    void take_record(std::string_view text)
    {
        bool second_copy = genotypic && lines_in_sample % 2 == 1;
        ++lines_in_sample;
        ++counts.records;
        if (second_copy)
            return;
        std::vector<std::string> words = imp_exp::words_of(text, 2);  // the name and the count
        if (words.size() < 2)
            return;
        counts.copies += (genotypic ? 2 : 1) * std::strtod(words[1].c_str(), nullptr);
        // The data follow the count, which is the first text after the name.
        std::size_t data = text.find(words[1], words[0].size()) + words[1].size();
        if (counts.records == 1 && counts.loci == 0)
            counts.loci = loci_of(text.substr(data), counts.one_char_per_locus);
    }
};

} // namespace

ProjectCounts count_written(std::istream& text)
{
    TextCounter counter;
    std::string line;
    while (imp_exp::read_line(text, line))
        counter.take(line);
    return counter.counts;
}

ProjectCounts count_read(Project const& project, ProjectCounts const& written)
{
    ProjectCounts counts;
    Samples const& samples = *project.samples;
    counts.samples = samples.Populations.count;
    for (int i = 0; i < samples.Populations.count; ++i) {
        counts.records += samples.Populations.data[i]->num_haplotypes;
        counts.copies += samples.Populations.data[i]->SampleSize;
    }
    counts.one_char_per_locus = written.one_char_per_locus;
    if (written.loci < 0 || counts.samples == 0)
        return counts;
    Population const& first = *samples.Populations.data[0];
    if (project.profile.GenotypicData != 0 && first.individuals.phenotypes.count > 0)
        counts.loci = loci_of(first.individuals.phenotypes.data[0]->gene_copy[0].str,
                              counts.one_char_per_locus);
    else if (project.profile.GenotypicData == 0 && first.haplotypes.count > 0)
        counts.loci = loci_of(first.haplotypes.data[0]->haplotype->content.str,
                              counts.one_char_per_locus);
    return counts;
}

namespace {

std::string described(ProjectCounts const& c)
{
    std::ostringstream text;
    text << std::setprecision(15) << c.samples << (c.samples == 1 ? " sample" : " samples") << " of " << c.records
         << (c.records == 1 ? " record" : " records") << ", " << c.copies << " gene copies";
    if (c.loci >= 0)
        text << " and " << c.loci << (c.loci == 1 ? " locus" : " loci");
    return text.str();
}

} // namespace

std::string counts_differ(ProjectCounts const& read, ProjectCounts const& written)
{
    bool same = read.samples == written.samples && read.records == written.records
                && std::fabs(read.copies - written.copies) <= 1e-6 * std::fmax(1, written.copies)
                && (written.loci < 0 || read.loci == written.loci);
    if (same)
        return std::string();
    return "the project reader reads " + described(read) + ", the source gave "
           + described(written);
}
