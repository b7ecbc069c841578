// The project text of a translation: written by one writer for every reader,
// and counted twice: once from its text as the source's reader wrote it
// (without the project reader), once from the project as the project reader
// read it. A translation whose two counts differ would hand on other data
// than the source's.
#ifndef DROV_TRANSLATOR_WRITTEN_PROJECT_H
#define DROV_TRANSLATOR_WRITTEN_PROJECT_H

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class Project;

// What the readers write into a project text: the layout is the reader's,
// the names and quoted values go through one rule, so that the project
// reader takes every one back whole.
class ProjectText {
public:
    explicit ProjectText(std::ostream& out) : out(out) {}

    // `head`, the value as a quoted project value (imp_exp::unquoted), `tail`.
    std::ostream& quoted(std::string_view head, std::string const& value,
                        std::string_view tail = "\"\n");
    // A record: its name as a record (imp_exp::record_name), then `rest`.
    // Each returns the stream, for the rest of the line.
    std::ostream& record(std::string_view name, std::string_view rest);
    // The sample size of a reader that does not know it: `head`, 100 with
    // the comment that marks it, `tail`. The project reader takes the size
    // from the records, and the translation keeps its WARNING about that
    // out of the log.
    std::ostream& unknown_size(std::string_view head, std::string_view tail);

    std::ostream& out;
};

// One sample of a project text: its name, records and gene copies, and a
// hash of its record names in their order.
struct SampleCounts {
    std::string name;
    long long records = 0;
    double copies = 0;
    std::uint64_t names_hash = 0;
    bool size_unknown = false;  // written by ProjectText::unknown_size
};

struct ProjectCounts {
    std::vector<SampleCounts> samples;
    long long records = 0;  // data lines: one per haplotype, two per individual
    double copies = 0;      // gene copies: the sum of the records' counts, twice for individuals
    int loci = -1;          // of the first record; -1 when the text gives no locus separator
    bool one_char_per_locus = false;  // LocusSeparator=NONE

    // True when every sample's size was written by ProjectText::unknown_size.
    bool sizes_unknown() const;
};

// The counts of a project text: the lines of every SampleData block up to the
// line that holds only its closing brace, blank lines left out. A record line
// that the project reader would cut (a '#' or a '}' in it) still counts whole.
ProjectCounts count_written(std::istream& text);

// The same counts of the project as read; its loci are counted as the
// written text's are, or not at all where those are not.
ProjectCounts count_read(Project const& project, ProjectCounts const& written);

// Empty when the counts agree, else both counts, e.g. "the project reader
// reads 1 sample of 3 records, ..., the source gave 1 sample of 4 records,
// ...", or the first sample whose name, records, copies or record names differ.
std::string counts_differ(ProjectCounts const& read, ProjectCounts const& written);

#endif
