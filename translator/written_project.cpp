// Writing a translation's temporary project, and counting it from its text
// and as read.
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

// Marks a sample size that a reader does not know.
const char* const UNKNOWN_SIZE = "100  #Wrong on purpose,";

} // namespace

// The value goes out through imp_exp::unquoted between head and tail, so the text written inside
// the quotes is whatever unquoted returns for it.
std::ostream& ProjectText::quoted(std::string_view head, std::string const& value,
                                   std::string_view tail)
{
    return out << head << imp_exp::unquoted(value) << tail;
}

// The name goes out through imp_exp::record_name; the WinKesta reader refuses any label that
// record_name would change, so a label from that reader is written as it is.
std::ostream& ProjectText::record(std::string_view name, std::string_view rest)
{
    return out << imp_exp::record_name(name) << rest;
}

// TextCounter marks a sample's size as unknown only when the trimmed SampleSize value begins with
// this marker, so head must end just after the '=' and the marker must come first in the value.
std::ostream& ProjectText::unknown_size(std::string_view head, std::string_view tail)
{
    return out << head << UNKNOWN_SIZE << tail;
}

// True only when there is at least one sample and every sample's size is unknown; with no samples
// it is false.
bool ProjectCounts::sizes_unknown() const
{
    for (SampleCounts const& sample : samples)
        if (!sample.size_unknown)
            return false;
    return !samples.empty();
}

namespace {

// The record names of a sample in their order, as one FNV-1a hash.
void add_name(std::uint64_t& hash, std::string_view name)
{
    // A hash of 0 is taken as no name yet and starts from the FNV offset basis. Each name is
    // closed with '\n', so "ab","c" and "a","bc" hash differently.
    if (hash == 0)
        hash = 14695981039346656037ULL;
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    hash = (hash ^ '\n') * 1099511628211ULL;
}

// Loci of a record's data: its characters, blanks within included, or its words.
int loci_of(std::string_view data, bool one_char_per_locus)
{
    // The data is trimmed first, so outer blanks never count as loci; inner blanks do when there
    // is one character per locus: "A C" gives 3.
    data = imp_exp::trimmed(data);
    return static_cast<int>(one_char_per_locus ? data.size() : imp_exp::words_of(data).size());
}

// The record lines of data blocks and what they count, line by line.
class TextCounter {
public:
    ProjectCounts counts;

    // Outside a block, each line is a key line. A "}" alone on its trimmed line closes any block.
    // Only the non-empty lines of a SampleData block are records.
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
    // Its parity tells an individual's second line from its first in genotypic data.
    long long lines_in_sample = 0;
    // Collected from the key lines before "SampleData={"; pushed as the new sample when that block
    // opens, then reset.
    SampleCounts next;  // the name and size given before a sample's data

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
            // Setting loci to 0 lets the first record recount them under the new separator.
            counts.loci = 0;
        }
        if (key == "SampleName")
            next.name = quoted_value(value);
        if (key == "SampleSize")
            next.size_unknown = value.find(UNKNOWN_SIZE) == 0;
        if (value.empty() || value[0] != '{')
            return;
        // "SampleData={" opens a sample block; any other key whose value begins with '{', such as
        // "Group={", opens a block whose lines are passed over.
        block = key == "SampleData" ? SAMPLE_BLOCK : OTHER_BLOCK;
        if (block == SAMPLE_BLOCK) {
            counts.samples.push_back(next);
            next = SampleCounts();
            lines_in_sample = 0;
        }
    }

    // The text between the first two double quotes of a value.
    static std::string quoted_value(std::string_view value)
    {
        // "\"pop 1\" x" gives pop 1; without a closing quote the rest of the value is taken.
        std::size_t open = value.find('"');
        if (open == std::string_view::npos)
            return std::string();
        std::size_t close = value.find('"', open + 1);
        return std::string(value.substr(open + 1, close == std::string_view::npos
                                                       ? std::string_view::npos
                                                       : close - open - 1));
    }

    // A haplotype, or an individual's first or second line. The first lines
    // hold a name, a count and the data.
    void take_record(std::string_view text)
    {
        bool second_copy = genotypic && lines_in_sample % 2 == 1;
        SampleCounts& sample = counts.samples.back();
        ++lines_in_sample;
        ++counts.records;
        ++sample.records;
        if (second_copy)
            return;
        std::vector<std::string> words = imp_exp::words_of(text, 2);  // the name and the count
        if (!words.empty())
            add_name(sample.names_hash, words[0]);
        if (words.size() < 2)
            return;
        // A genotypic individual holds two gene copies per count: a count of 3 adds 6. A count
        // that strtod cannot read adds 0.
        double copies = (genotypic ? 2 : 1) * std::strtod(words[1].c_str(), nullptr);
        counts.copies += copies;
        sample.copies += copies;
        // The data follow the count, which is the first text after the name.
        std::size_t data = text.find(words[1], words[0].size()) + words[1].size();
        // Loci are counted from the first record of the project only.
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

// Records are num_haplotypes and copies SampleSize. Names are hashed in stored order, so a written
// sample matches only when the reader keeps the written order.
ProjectCounts count_read(Project const& project, ProjectCounts const& written)
{
    ProjectCounts counts;
    Samples const& samples = *project.samples;
    bool genotypic = project.profile.GenotypicData != 0;
    for (int i = 0; i < samples.Populations.count; ++i) {
        Population const& read = *samples.Populations.data[i];
        SampleCounts sample;
        sample.name = read.name.str;
        sample.records = read.num_haplotypes;
        sample.copies = read.SampleSize;
        if (genotypic)
            for (int k = 0; k < read.individuals.phenotypes.count; ++k)
                add_name(sample.names_hash, read.individuals.phenotypes.data[k]->name.str);
        else
            for (int k = 0; k < read.haplotypes.count; ++k)
                add_name(sample.names_hash, read.haplotypes.data[k]->haplotype->id.str);
        counts.records += sample.records;
        counts.copies += sample.copies;
        counts.samples.push_back(sample);
    }
    counts.one_char_per_locus = written.one_char_per_locus;
    // Loci are taken from the first sample's first record unless the written text gave none.
    if (written.loci < 0 || counts.samples.empty())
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

bool same_copies(double read, double written)
{
    // The tolerance is a millionth of the written count, but never under 1e-6: for 1e6 copies the
    // difference may reach 1.
    return std::fabs(read - written) <= 1e-6 * std::fmax(1, written);
}

std::string described(ProjectCounts const& c)
{
    std::ostringstream text;
    std::size_t samples = c.samples.size();
    // Fifteen digits keep fractional copy counts such as 12.5 exact in the message.
    text << std::setprecision(15) << samples << (samples == 1 ? " sample" : " samples") << " of " << c.records
         << (c.records == 1 ? " record" : " records") << ", " << c.copies << " gene copies";
    if (c.loci >= 0)
        text << " and " << c.loci << (c.loci == 1 ? " locus" : " loci");
    return text.str();
}

} // namespace

std::string counts_differ(ProjectCounts const& read, ProjectCounts const& written)
{
    // Totals are compared first; the per-sample loop below relies on both sides having as many
    // samples.
    bool same = read.samples.size() == written.samples.size() && read.records == written.records
                && same_copies(read.copies, written.copies)
                && (written.loci < 0 || read.loci == written.loci);
    if (!same)
        return "the project reader reads " + described(read) + ", the source gave "
               + described(written);
    // The first sample that differs is named, by its name, then its records and copies, then its
    // record names; "" when every sample agrees.
    for (std::size_t i = 0; i < read.samples.size(); ++i) {
        SampleCounts const& r = read.samples[i];
        SampleCounts const& w = written.samples[i];
        std::string sample = "sample " + std::to_string(i + 1) + " \"" + w.name + "\" ";
        if (r.name != w.name)
            return sample + "is read as \"" + r.name + "\"";
        std::ostringstream text;
        text << std::setprecision(15);
        if (r.records != w.records || !same_copies(r.copies, w.copies))
            text << sample << "is read with " << r.records << " records and " << r.copies
                 << " gene copies, the source gave " << w.records << " records and " << w.copies;
        else if (r.names_hash != w.names_hash)
            text << sample << "is read with other record names than the source gave";
        if (!text.str().empty())
            return text.str();
    }
    return std::string();
}
