// Every batch summary file over every data type: a run list of small projects
// of DNA, RFLP, microsatellite and standard haplotypes and genotypes and of
// allele frequencies, with every analysis that writes a batch file, in one
// working folder, so that the projects share the batch streams as a user's
// run list does. A line of a file whose header names its columns holds a
// field under each of them, as read.delim reads it; the exceptions are those
// the README gives: the bracketed columns (filled only with
// InferHaplotypeDefinitionFromDistanceMatrix=1), the trailing distribution
// of the mismatch files, and the columns of "selectionDetection.sum" past
// its thirteenth.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;

namespace {

// An allele-data project first, so that its samples write the first lines of
// streams that no DNA line has set a format on.
const char* const kProjects[] = {
    "microsat3",         // microsatellite genotypes, phase unknown
    "dna2",              // DNA haplotypes
    "markup_genotypes",  // DNA genotypes, phase unknown
    "rflp1",             // RFLP haplotypes
    "rflp_genotypes",    // RFLP genotypes, phase known
    "woods_haplotypes",  // microsatellite haplotypes
    "standard1",         // standard haplotypes
    "markup_standard",   // standard genotypes, phase unknown
    "frequencies1",      // allele frequencies
};

enum class Layout {
    COLUMNS,      // a header line names the columns of the lines under it
    LOCI,         // "link_dis.sum": a line of locus numbers heads each sample's table
    HEADER_ONLY,  // "hw.sum": header blocks only
    FREE,         // the header names no column past file_name: matrices by rows,
                  // labelled values, or a layout per design
};

const std::map<std::string, Layout> kFiles = {
    {"gen_div.sum", Layout::COLUMNS},      {"nucl_comp.sum", Layout::COLUMNS},
    {"mold_div.sum", Layout::COLUMNS},     {"mismatch.sum", Layout::COLUMNS},
    {"mismatch_sp3.sum", Layout::COLUMNS}, {"mismatch_sp4.sum", Layout::COLUMNS},
    {"l_d_pro.sum", Layout::COLUMNS},      {"l_d_proIBD.sum", Layout::COLUMNS},
    {"l_d_val.sum", Layout::COLUMNS},      {"tajima.sum", Layout::COLUMNS},
    {"fu_fs.sum", Layout::COLUMNS},        {"ewens.sum", Layout::COLUMNS},
    {"chakra.sum", Layout::COLUMNS},       {"selectionDetection.sum", Layout::COLUMNS},
    {"link_dis.sum", Layout::LOCI},        {"hw.sum", Layout::HEADER_ONLY},
    {"theta.sum", Layout::FREE},           {"pairdist.sum", Layout::FREE},
    {"FSTdist.sum", Layout::FREE},         {"VCompdist.sum", Layout::FREE},
    {"pairdiff.sum", Layout::FREE},        {"tau_uneq.sum", Layout::FREE},
    {"coanst_c.sum", Layout::FREE},        {"slatkin.sum", Layout::FREE},
    {"NM_value.sum", Layout::FREE},        {"amovares.sum", Layout::FREE},
    {"allele_freqs.sum", Layout::FREE},
};

// Files with named columns that no analysis of the program fills: the
// Hardy-Weinberg test writes to the results alone, and the linkage test with
// inbreeding is not one of the run's analyses.
const std::set<std::string> kNoLines = {"hw.sum", "l_d_proIBD.sum"};

std::vector<std::string> split(std::string const& line, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);)
        fields.push_back(field);
    if (!line.empty() && line.back() == separator)
        fields.push_back("");
    return fields;
}

// A header block starts after an empty line; its column line is the one that
// names the file first.
bool is_column_line(std::vector<std::string> const& fields)
{
    return fields.size() > 1 && (fields[0] == "file_name" || fields[0] == "fileName");
}

// The observed counts of each sample, from "only_mismatch_sp.txt", by its
// quoted file and sample names.
std::map<std::string, std::vector<std::string>> distributions(std::string const& text)
{
    std::map<std::string, std::vector<std::string>> by_sample;
    for (std::string const& line : split(text, '\n')) {
        std::vector<std::string> fields = split(line, '\t');
        if (fields.size() > 2 && fields[0][0] == '"')
            by_sample[fields[0] + fields[1]].assign(fields.begin() + 2, fields.end());
    }
    return by_sample;
}

class BatchFilesE2E : public DrovexecTest {
protected:
    std::map<std::string, std::vector<std::string>> observed;

    // Checks the lines under each column line of `file`; their number.
    int check_columns(std::string const& file)
    {
        int lines = 0;
        std::vector<std::string> columns;
        for (std::string const& line : split(read_text(work / file), '\n')) {
            std::vector<std::string> fields = split(line, '\t');
            if (line.empty())
                columns.clear();
            else if (is_column_line(fields))
                columns = fields;
            else if (!columns.empty()) {
                check_line(file, columns, fields, line);
                ++lines;
            }
        }
        return lines;
    }

    void check_line(std::string const& file, std::vector<std::string> const& columns,
                    std::vector<std::string> const& fields, std::string const& line)
    {
        std::size_t filled = columns.size();
        for (std::string const& column : columns)
            filled -= !column.empty() && column[0] == '[';
        if (file == "selectionDetection.sum")
            filled = 13;
        if (columns.back().rfind("Mismatch distribution", 0) != 0) {
            EXPECT_EQ(fields.size(), filled) << file << ":\n" << line;
            return;
        }
        // The leading columns, then the sample's counts as the distribution
        // file gives them.
        ASSERT_GE(fields.size(), filled) << file << ":\n" << line;
        std::vector<std::string> counts(fields.begin() + filled - 1, fields.end());
        EXPECT_EQ(counts, observed[fields[0] + fields[1]]) << file << ":\n" << line;
    }

    // The locus line of each sample heads the lines of its classes.
    int check_loci(std::string const& file)
    {
        int lines = 0;
        std::size_t loci = 0;
        for (std::string const& line : split(read_text(work / file), '\n')) {
            std::vector<std::string> fields = split(line, '\t');
            if (line.rfind("\t\t\t", 0) == 0) {
                loci = fields.size();
            } else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
                EXPECT_EQ(fields.size(), loci) << file << ":\n" << line;
                ++lines;
            }
        }
        return lines;
    }
};

}  // namespace

TEST_F(BatchFilesE2E, EveryLineHoldsAFieldUnderEachColumn)
{
    write("glbstreams.txt",
          "batch files\n_GENE_DIVERSITY_ _NUCLEOTIDE_COMPOSITION_ _MOLECULAR_DIVERSITY_\n"
          "_MISMATCH_ _THETA_ _LINKAGE_DISEQUILIBRIUM_ _HARDY_WEINBERG_ _TAJIMA_ _FU_FS_\n"
          "_EWENS_WATTERSON_ _CHAKRABORTY_ _PAIRWISE_DIST_ _AMOVA_RES_ _ALLELE_FREQS_\n"
          "_DETECT_SELECTION_\n");
    // TaskNumber: every per-sample analysis, the AMOVA and the pairwise
    // comparisons; both spatial fits; few permutations and simulations.
    write("dro_run.drs",
          run_settings_text({{"TaskNumber", "18431"},
                             {"ComputeTheta", "15"},
                             {"MismatchDemogExp", "1"},
                             {"MismatchSpatialExp", "1"},
                             {"MismatchSpatialExpNumParams", "2"},
                             {"NumBootExpDem", "0"},
                             {"MakeExactTestLD", "1"},
                             {"MarkovChainStepsLD", "1000"},
                             {"MarkovChainDememorisationStepsLD", "100"},
                             {"ComputeDvalues", "1"},
                             {"MakeHWExactTest", "1"},
                             {"MarkovChainStepsHW", "1000"},
                             {"MarkovChainDememorisationStepsHW", "100"},
                             {"ComputeAllAllelesEM", "1"},
                             {"HaplAMOVA", "1"},
                             {"NumPermutationsAMOVA", "10"},
                             {"ComputePairwiseFST", "1"},
                             {"NumPermutationsFST", "10"},
                             {"PrintFstVals", "1"},
                             {"PrintConcestryCoeff", "1"},
                             {"PrintSlatkinsDist", "1"},
                             {"PrintMissIntermatchs", "1"},
                             {"UnequalPopSizeDiv", "1"},
                             {"NumIterationsNeutralityTests", "20"},
                             {"NumSimulFuTest", "20"},
                             {"EwensWattersonHomozygosityTest", "1"},
                             {"DetectSelectedLoci", "1"},
                             {"NumberOfSimsForFDist2", "100"}}));
    std::string list = ".\nuse_interf_settings\n";
    for (const char* stem : kProjects) {
        write(std::string(stem) + ".drp",
              read_text(fs::path(DROV_TEST_DATA) / "run" / (std::string(stem) + ".drp")));
        list += std::string(stem) + ".drp\n0\n0\n";
    }
    write("dro_run.txt", list + "end\n");
    ASSERT_EQ(run(""), 0) << out << err;

    std::set<std::string> written;
    for (auto const& entry : fs::directory_iterator(work))
        if (entry.path().extension() == ".sum")
            written.insert(entry.path().filename().string());
    std::set<std::string> known;
    for (auto const& [file, layout] : kFiles)
        known.insert(file);
    EXPECT_EQ(written, known);  // a new batch file gets its layout here

    observed = distributions(read_text(work / "only_mismatch_sp.txt"));
    for (auto const& [file, layout] : kFiles) {
        SCOPED_TRACE(file);
        int lines = 0;
        if (layout == Layout::COLUMNS || layout == Layout::HEADER_ONLY)
            lines = check_columns(file);
        else if (layout == Layout::LOCI)
            lines = check_loci(file);
        else
            continue;
        // Every file is exercised: its analyses ran on some project.
        EXPECT_EQ(lines > 0, kNoLines.count(file) == 0) << lines << " lines";
    }

    // The missing-data level reads 0.050 on every line, whatever the data
    // type and whichever line comes first.
    for (std::string const& line : split(read_text(work / "mold_div.sum"), '\n')) {
        if (!line.empty() && line[0] == '"') {
            EXPECT_EQ(split(line, '\t').at(5), "0.050") << line;
        }
    }
}
