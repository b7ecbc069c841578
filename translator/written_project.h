// What a translation's temporary project holds, counted twice: once from its
// text as the source's reader wrote it (without the project reader), once
// from the project as the project reader read it. A translation whose two
// counts differ would hand on other data than the source's.
#ifndef DROV_TRANSLATOR_WRITTEN_PROJECT_H
#define DROV_TRANSLATOR_WRITTEN_PROJECT_H

#include <istream>
#include <string>

class Project;

struct ProjectCounts {
    int samples = 0;
    long long records = 0;  // data lines: one per haplotype, two per individual
    double copies = 0;      // gene copies: the sum of the records' counts, twice for individuals
    int loci = -1;          // of the first record; -1 when the text gives no locus separator
    bool one_char_per_locus = false;  // LocusSeparator=NONE
};

// The counts of a project text: the lines of every SampleData block up to the
// line that holds only its closing brace, blank lines left out. A record line
// that the project reader would cut (a '#' or a '}' in it) still counts whole.
ProjectCounts count_written(std::istream& text);

// The same counts of the project as read; its loci are counted as the
// written text's are, or not at all where those are not.
ProjectCounts count_read(Project const& project, ProjectCounts const& written);

// Empty when the counts agree, else both counts, e.g. "the project reader
// reads 1 sample of 3 records, ..., the source gave 1 sample of 4 records, ...".
std::string counts_differ(ProjectCounts const& read, ProjectCounts const& written);

#endif
