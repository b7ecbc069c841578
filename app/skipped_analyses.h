// Why a selected analysis, or a part of one, is skipped for the data at
// hand: one wording of each reason, written as a
// notice into the log by the run's checks and as a line into the Settings
// section of the results.
#ifndef DROV_APP_SKIPPED_ANALYSES_H
#define DROV_APP_SKIPPED_ANALYSES_H

#include <string>

enum class SkipReason {
    NOT_GENOTYPIC,            // Hardy-Weinberg and assignment tests of haplotypic data
    RECESSIVE_ALLELES,        // Hardy-Weinberg test with RecessiveAllelesEM=1
    MICROSAT,                 // Ewens-Watterson and Chakraborty tests of MICROSAT data
    UNKNOWN_PHASE,            // the same tests of genotypes of unknown phase
    NO_INDIVIDUALS,           // individual level of the AMOVA of haplotypic data
    HAPLOTYPES_NOT_OBSERVED,  // distance matrices and networks of genotypes of unknown phase
};

// Why the Hardy-Weinberg test is skipped; false when it runs.
bool hardy_weinberg_skipped(bool genotypic, bool recessive_alleles, SkipReason& why);
// Why the Ewens-Watterson and Chakraborty tests are skipped (for the run's
// data type); false when they run.
bool allele_tests_skipped(bool phase_unknown, SkipReason& why);

// The log's notice: "   !!!", the subject (a test's name, or none for a part
// of an analysis) and the reason, over lines indented by 6.
std::string skip_log_notice(const char* subject, SkipReason why);
// The results' line: a skipped test as "\n      Test <reason>\n", a part left
// out as "        <reason>\n".
std::string skip_results_line(SkipReason why);

#endif
