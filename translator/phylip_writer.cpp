// Project to Phylip file.
//
// All samples are merged into one list of sequences (see sequence_export.h).
// A Phylip file must open with its header, and has no comments: the notes on
// merging and on genotypic data go to the console and the log. Haplotype
// frequencies without sequences are refused, and so are alleles of more than
// one character (microsatellites, longer STANDARD codes): a Phylip reader
// takes every character for a site. The header gives the number of
// sequences and the number of loci; each sequence line is its name in
// exactly 10 characters followed at once by the data text of the
// haplotype or gene copy as the project holds it (the missing-data character
// at every locus for an entry missing at every locus, which the data
// preparation takes out, in its place). A name is the haplotype id
// or individual name, cut to 6 characters when longer, and the copy number
// (and the gene-copy digit), padded with blanks.
#include <iomanip>

#include "translator/imp_exp.h"
#include "translator/sequence_export.h"

namespace {

const std::size_t STEM_LENGTH = 6;
const std::size_t NAME_WIDTH = 10;

// True when every allele of the data text is one character: with a locus
// separator the alleles lie between separators, blanks and tabs (which a
// Phylip reader passes over); without one every character is an allele.
bool alleles_of_one_character(my_string const& data)
{
    if (ProfileSettings::LocusSeparator == 0)
        return true;
    int length = 0;
    for (const char* c = data.str; *c != '\0'; ++c) {
        bool between = *c == ' ' || *c == '\t' || *c == ProfileSettings::LocusSeparator;
        length = between ? 0 : length + 1;
        if (length > 1)
            return false;
    }
    return true;
}

// True when every allele of the sequences the file would list is one character.
bool sequences_of_one_character(Project& project)
{
    bool one_character = true;
    for_each_data(project, [&one_character](my_string const& data, int copies) {
        one_character = one_character && (copies <= 0 || alleles_of_one_character(data));
    });
    return one_character;
}

} // namespace

int imp_exp::write_phylip()
{
    if (ProfileSettings::DataType == FREQUENCY)
        return refuse_frequencies("PHYLIP");
    long long sequences = count_sequences(*project);
    if (sequences > MAX_LISTED_RECORDS)
        return refuse_too_many_records("PHYLIP", sequences, "sequences");
    if (!sequences_of_one_character(*project))
        return refuse_long_alleles("PHYLIP");
    tell_merge_notes(*project, "PHYLIP");
    std::ostream& out = *os;
    out << sequences << "     " << project->allele_db.loci.count << '\n';
    SequenceLabels labels(STEM_LENGTH, NAME_WIDTH);
    for_each_sequence(*project, labels, [&out](std::string const& label, my_string const& data) {
        out << std::left << std::setw(static_cast<int>(NAME_WIDTH)) << label << std::right << data << '\n';
    });
    return 1;
}
