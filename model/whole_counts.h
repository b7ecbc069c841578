// Counts of individuals and gene copies as whole numbers.
//
// A count in a project file is a number of individuals (genotypic data) or
// of gene copies (haplotypic data), so it is whole. The readers turn every
// count into the nearest whole number when they read it, so that the export,
// the permutations, the sample size and every statistic see the same
// individuals, and report the counts that were not whole, once per sample.
#ifndef DROV_MODEL_WHOLE_COUNTS_H
#define DROV_MODEL_WHOLE_COUNTS_H

#include <string>

// The nearest whole number of a count, a half counting up (2.5 gives 3); 0
// for a count below one half (or not a number), INT_MAX past it.
int whole_count(double count);

// The counts of one sample block as its reader takes them, with the first
// count that was not whole and how many there were.
class WholeCounts {
public:
    // The whole count of `value`, read from `text` and multiplied by `scale`
    // (1 for absolute counts, the sample size for relative frequencies). The
    // count is whole when it lies within the text's rounding (half a unit of
    // its last digit, times scale) of a whole number: "3", "3.00" and a
    // frequency "0.333" of 3 are, "2.95" is not. `record` names the entry
    // ("individual \"ind3\"").
    int take(std::string const& text, double value, double scale, std::string const& record);

    // One WARNING from `where` for the sample when a count of its block was
    // not whole, naming the sample, the first such count and its record, in
    // the log and the results; a count stands for individuals of genotypic
    // data and for gene copies of haplotypic data.
    void report(const char* where, std::string const& sample, bool genotypic) const;

private:
    int not_whole = 0;
    std::string first_count;  // as the report shows it
    std::string first_record;
    int first_whole = 0;
};

#endif
