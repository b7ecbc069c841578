// The counts of a translation's project text, compared sample by sample.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "translator/written_project.h"

namespace {

// A haplotypic project text of two samples, each "name: record record ...",
// every record of one copy.
ProjectCounts counts_of(std::string const& first, std::string const& second)
{
    // GenotypicData=0 makes the text haplotypic, so each record line is its name, the count 1 and
    // one allele "A".
    std::string text = "[Profile]\n GenotypicData=0\n[Data]\n[[Samples]]\n";
    for (std::string const& sample : {first, second}) {
        std::istringstream words(sample);
        std::string name, record;
        words >> name;
        // Each sample string must begin with "name:", as only its last character is cut from the
        // first word.
        name.pop_back();  // the colon
        text += " SampleName=\"" + name + "\"\n SampleSize=9\n SampleData={\n";
        // One copy per record, so "north: h1" reads as 1 record and 1 gene copy, as the second
        // case's message states.
        while (words >> record)
            text += record + " 1 A\n";
        text += "}\n";
    }
    std::istringstream in(text);
    return count_written(in);
}

TEST(WrittenProjectCounts, SamplesDifferingAsTheTotalsAgreeAreNamed)
{
    struct Case {
        const char* name;
        std::string read_first, read_second;
        std::string differ;
    };
    // Three records across both samples; every case keeps three, so the totals agree and only the
    // sample-by-sample comparison can tell them apart.
    const std::string first = "north: h1 h2", second = "south: h3";
    const std::vector<Case> cases = {
        {"the same", first, second, ""},
        {"a record in another sample", "north: h1", "south: h2 h3",
         "sample 1 \"north\" is read with 1 records and 1 gene copies, the source gave 2 records "
         "and 2"},
        {"another sample name", first, "south_1: h3", "sample 2 \"south\" is read as \"south_1\""},
        {"another record name", "north: h1 h9", second,
         "sample 1 \"north\" is read with other record names than the source gave"},
        {"records in another order", "north: h2 h1", second,
         "sample 1 \"north\" is read with other record names than the source gave"},
    };
    // Built once; each case's read counts are compared against it, and an empty string means no
    // difference.
    ProjectCounts written = counts_of(first, second);
    for (Case const& c : cases) {
        // Names the case in any failure message from the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(counts_differ(counts_of(c.read_first, c.read_second), written), c.differ);
    }
}

} // namespace
