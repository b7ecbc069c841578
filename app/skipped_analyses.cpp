// The reasons why selected analyses are skipped, in one table that the log
// and the results' Settings section both read.

#include "app/skipped_analyses.h"

#include "project/profile_settings.h"

namespace {

// A '\n' in a text breaks the log's notice there; the results read a blank.
struct Reason {
    SkipReason reason;
    bool test;  // a whole test is skipped, not a part of an analysis
    const char* text;
};

const Reason kReasons[] = {
    {SkipReason::NOT_GENOTYPIC, true, "is only possible for genotypic data,\nskipping task..."},
    {SkipReason::RECESSIVE_ALLELES, true,
     "is not possible with recessive alleles (RecessiveAllelesEM=1),\nskipping task..."},
    {SkipReason::MICROSAT, true, "is not made on MICROSAT data,\nskipping task..."},
    {SkipReason::UNKNOWN_PHASE, true,
     "is only possible for haplotypic data or\ngenotypic data with known gametic phase, skipping "
     "task..."},
    {SkipReason::NO_INDIVIDUALS, false,
     "No individual level in the AMOVA (IncludeIndividualLevel=1):\nhaplotypic data hold no "
     "individuals"},
    {SkipReason::HAPLOTYPES_NOT_OBSERVED, false,
     "No distance matrix or spanning network between haplotypes is printed:\nthe haplotypes of "
     "genotypes of unknown phase are not observed"},
};

Reason const& reason_of(SkipReason why)
{
    for (Reason const& r : kReasons)
        if (r.reason == why)
            return r;
    return kReasons[0];
}

std::string with_breaks(const char* text, const char* line_break)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n')
            out += line_break;
        else
            out += *c;
    }
    return out;
}

}  // namespace

bool hardy_weinberg_skipped(bool genotypic, bool recessive_alleles, SkipReason& why)
{
    if (!genotypic)
        why = SkipReason::NOT_GENOTYPIC;
    else if (recessive_alleles)
        why = SkipReason::RECESSIVE_ALLELES;
    else
        return false;
    return true;
}

bool allele_tests_skipped(bool phase_unknown, SkipReason& why)
{
    if (ProfileSettings::DataType == MICROSAT)
        why = SkipReason::MICROSAT;
    else if (phase_unknown)
        why = SkipReason::UNKNOWN_PHASE;
    else
        return false;
    return true;
}

std::string skip_log_notice(const char* subject, SkipReason why)
{
    std::string notice = "   !!!";
    if (subject)
        notice += std::string(subject) + " ";
    return notice + with_breaks(reason_of(why).text, "\n      ") + "\n";
}

std::string skip_results_line(SkipReason why)
{
    Reason const& r = reason_of(why);
    if (r.test)
        return "\n      Test " + with_breaks(r.text, " ") + "\n";
    return "        " + with_breaks(r.text, " ") + "\n";
}
