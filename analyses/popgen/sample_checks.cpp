// The checks and polymorphism evaluations that the data types share: the
// sample counts of check_data, the per-locus polymorphism of haplotypic
// allele data and of genotypes of unknown phase.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analyses/popgen/pop_genetics.h"
#include "app/settings.h"

namespace {

// The one-character name of the missing-data allele; a locus a haplotype
// does not reach counts as missing too.
bool is_missing(TAllele const* a, char missing)
{
    // A null pointer counts as missing as well as a one-character name equal to the missing
    // symbol; a longer name that starts with that symbol is an allele.
    return !a || (a->name.length == 1 && a->name.str[0] == missing);
}

bool same_name(TAllele const* a, TAllele const* b)
{
    // Identical pointers match without reading any name; otherwise both names are compared as C
    // strings, so neither pointer may be null.
    return a == b || std::strcmp(a->name.str, b->name.str) == 0;
}

// The declared gene copies, or the sum of the haplotype counts when larger.
double gene_copies_of(PopGenetics const& p)
{
    // The counts are summed in 64 bits so that a large total does not overflow the per-haplotype
    // int counts.
    std::int64_t total = 0;
    for (int i = 0; i < p.haplotypes.count; ++i)
        total += p.haplotypes.data[i]->count;
    return std::max(p.SampleSize, static_cast<double>(total));
}

}  // namespace

bool PopGenetics::gene_copies_fit() const
{
    // The sample fits when its gene copies, declared or summed, are at most INT32_MAX.
    return gene_copies_of(*this) <= INT32_MAX;
}

bool PopGenetics::sample_size_fits(const char* where) const
{
    if (gene_copies_fit())
        return true;
    // Error 179 is raised at `where`; the sample's name and its gene copy count go to the log only
    // when the log is open.
    E.error(ERROR, where, 179);
    if (E.log_open)
        *_ZOS_ << "\tSample \"" << name << "\" has "
               << static_cast<long long>(gene_copies_of(*this)) << " gene copies, more than "
               << INT32_MAX << ": the sample is not analysed" << std::endl;
    return false;
}

// An empty list returns 1 and leaves SampleSize and num_haplotypes as they were.
int PopGenetics::check_sample_counts(const char* where, ErrorType kind_111, const char* where_111)
{
    const int n = haplotypes.count;
    if (n == 0)
        return 1;
    std::int64_t total = 0;
    for (int i = 0; i < n; ++i)
        total += haplotypes.data[i]->count;
    int result = 1;
    // A positive declared size that differs from the summed counts only warns: declared 20 with
    // counts 8 and 10 gives warning 110, a result of 0, and SampleSize 18.
    if (SampleSize > 0 && SampleSize != total) {
        E.error(WARNING, where, 110);
        result = 0;
    }
    SampleSize = total;
    // The haplotype-count check is skipped for genotypic data of known phase. On a mismatch, the
    // function returns before num_haplotypes is updated, but SampleSize has already been replaced.
    if (num_haplotypes != 0 && num_haplotypes != n
        && !(profile.GenotypicData && profile.GameticPhase)) {
        E.error(kind_111, where_111, 111);
        return 0;
    }
    num_haplotypes = n;
    return result;
}

int PopGenetics::check_sequences(const char* where, const char* where_111, int unequal_lengths)
{
    int result = check_sample_counts(where, WARNING, where_111);
    // Every sequence is compared with the first. A length mismatch returns 0 even when the counts
    // agreed, and the count check's update of SampleSize stays.
    for (int i = 1; i < haplotypes.count; ++i) {
        if (haplotypes.data[i]->haplotype->content.length
            != haplotypes.data[0]->haplotype->content.length) {
            E.error(WARNING, where, unequal_lengths);
            return 0;
        }
    }
    return result;
}

int PopGenetics::build_reference(std::function<char(int site)> const& state_at)
{
    if (haplotypes.count == 0)
        return 0;
    // A reference that already has content is kept, so later calls do not rebuild it.
    if (ArbitraryHaplotype.content.length > 0)
        return 1;
    ArbitraryHaplotype.id = "Arbitrary reference haplotype";
    ArbitraryHaplotype.content = haplotypes.data[0]->haplotype->content;
    // With a single haplotype the reference stays a plain copy of it; state_at is consulted only
    // when there are two or more.
    for (int p = 0; p < ArbitraryHaplotype.content.length && haplotypes.count > 1; ++p)
        ArbitraryHaplotype.content.str[p] = state_at(p);
    return 1;
}

char PopGenetics::site_of(int j, int site) const
{
    my_string const& s = haplotypes.data[j]->haplotype->content;
    // A site past the end of a shorter sequence reads as missing data.
    return site < s.length ? s.str[site] : profile.MissingData;
}

int PopGenetics::evaluate_sequence_polymorphism(settings const& run_settings,
                                                std::function<void()> const& compare_sites)
{
    // The allowed missing level is set before either branch, since both comparisons read it.
    AllowedMissingLevel = run_settings.AllowedLevelOfMissingData;
    if (!has_haplotypes()) {
        compare_phenotypes();
        return 1;
    }
    if (!build_arbitrary_haplotype())
        return 0;
    compare_sites();
    return 1;
}

bool PopGenetics::has_haplotypes() const
{
    // Haplotypes exist unless the data are genotypes of unknown phase that have not been resolved
    // into haplotypes.
    return profile.GenotypicData == 0 || profile.GameticPhase != 0 || HaplotypesFromGenotypes != 0;
}

void PopGenetics::renew_locus_arrays(int L)
{
    // The old arrays are freed and their pointers and count cleared before the new ones are
    // allocated.
    delete[] LocusMissingFreq;
    delete[] LocusUsable;
    LocusMissingFreq = nullptr;
    LocusUsable = nullptr;
    NumLocusEntries = 0;
    renew_polymorphism_flags(0);
    // The () zero-fills the array, because the comparisons accumulate missing copy counts into it.
    LocusMissingFreq = new double[L]();
    LocusUsable = new int[L];
    NumLocusEntries = L;
    renew_polymorphism_flags(L);
    std::fill(LocusUsable, LocusUsable + L, 1);
}

void PopGenetics::settle_missing_data(const char* reference, int L, int& sites)
{
    const char missing = profile.MissingData;
    const char separator = ProfileSettings::LocusSeparator;
    for (int i = 0; i < L; ++i) {
        const char r = reference[i];
        // A separator is tested only when one is defined. A separator site is removed from
        // `sites`, but a missing reference site is not.
        if (r == missing || (separator && r == separator)) {
            LocusUsable[i] = 0;
            LocusMissingFreq[i] = 1.0;
            if (r != missing)
                --sites;
        } else if (SampleSize != 0) {
            // The accumulated missing count becomes a frequency: 3 missing of 20 gives 0.15, which
            // is unusable at an allowed level of 0.05.
            LocusMissingFreq[i] /= SampleSize;
            if (LocusMissingFreq[i] > AllowedMissingLevel)
                LocusUsable[i] = 0;
        } else {
            LocusMissingFreq[i] = 0.0;
        }
    }
}

MY_TArrayAsVector<bool>& PopGenetics::substitution_marks(int L)
{
    // The shared marks only grow to cover L, and the marks already set are kept.
    while (globalSubstPolymSites.count < L)
        globalSubstPolymSites.Add(false);
    return globalSubstPolymSites;
}

int PopGenetics::evaluate_allele_polymorphism(settings const& run_settings)
{
    AllowedMissingLevel = run_settings.AllowedLevelOfMissingData;
    if (has_haplotypes())
        compare_haplotypes();
    else
        compare_phenotypes();
    return 1;
}

// The arrays are made anew for the number of loci of the first haplotype, so
// that a list of another length never overruns them.
int PopGenetics::compare_haplotypes()
{
    // An empty list raises error 108 and leaves the locus arrays as they were.
    if (haplotypes.count == 0) {
        E.error(ERROR, "PopGenetics::compare_haplotypes()", 108);
        return 0;
    }
    const int L = num_loci_of_first_haplotype();
    const char missing = profile.MissingData;
    renew_locus_arrays(L);
    std::vector<TAllele const*> reference(L, nullptr);
    for (int i = 0; i < haplotypes.count; ++i) {
        PHaploDef const& record = *haplotypes.data[i];
        MY_TIArrayAsVector<TAllele> const& alleles = record.haplotype->haplovect;
        for (int l = 0; l < L; ++l) {
            // Loci beyond a haplotype's own allele list count as missing.
            TAllele const* a = l < alleles.count ? alleles.data[l] : nullptr;
            // A missing allele adds the haplotype's count, not 1. The first allele present at a
            // locus becomes its reference, and any later allele with another name marks the locus
            // polymorphic.
            if (is_missing(a, missing))
                LocusMissingFreq[l] += record.count;
            else if (!reference[l])
                reference[l] = a;
            else if (!same_name(a, reference[l]))
                locus_polymorphic[l] = 1;
        }
    }
    NumUsableLoci = NumPolymSites = 0;
    for (int l = 0; l < L; ++l) {
        if (SampleSize != 0)
            LocusMissingFreq[l] /= SampleSize;
        // A locus polymorphic but too often missing keeps its flag yet is left out of
        // NumPolymSites.
        LocusUsable[l] = LocusMissingFreq[l] <= AllowedMissingLevel;
        if (!LocusUsable[l])
            continue;
        ++NumUsableLoci;
        NumPolymSites += locus_polymorphic[l];
    }
    return 1;
}

int PopGenetics::compare_phenotypes()
{
    // Without an allele database there are no loci, and only the flags are reset.
    const int L = alleleDB ? alleleDB->loci.count : 0;
    const char missing = profile.MissingData;
    renew_polymorphism_flags(L);
    NumPolymSites = 0;
    // An allele counts only when its name is non-empty and starts with something other than the
    // missing symbol.
    auto counts = [missing](TAllele const* a) {
        return a && a->name.length > 0 && a->name.str[0] != missing;
    };
    MY_TIArrayAsVector<TPhenotype> const& list = individuals.phenotypes;
    for (int l = 0; l < L && list.count > 0; ++l) {
        // The reference starts as the first individual's first copy, even if it is missing. The
        // first counting allele replaces a reference that does not count, and a second distinct
        // counting allele marks the locus, which also ends the scan of individuals.
        TAllele const* reference = list.data[0]->allele_at(0, l);
        for (int i = 0; i < list.count && !locus_polymorphic[l]; ++i) {
            for (int copy = 0; copy < 2; ++copy) {
                TAllele const* a = list.data[i]->allele_at(copy, l);
                if (!counts(a) || (reference && same_name(a, reference)))
                    continue;
                if (counts(reference)) {
                    locus_polymorphic[l] = 1;
                    ++NumPolymSites;
                    break;
                }
                reference = a;
            }
        }
    }
    return 1;
}
