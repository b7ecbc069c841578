// Haplotype frequencies of subsets of loci by EM (Excoffier L, Slatkin M
// 1995, Mol Biol Evol 12): every pair of loci, every single locus (its
// allele frequencies, recessive alleles included), each with its bootstrap
// s.d., written under the sample's EM results.

#include <iomanip>

#include "app/settings.h"
#include "model/population.h"

// Estimates every unordered pair of loci once, with j below i, as its own two-locus subset: L loci
// give L(L-1)/2 estimates, so 3 loci give (0,1), (0,2) and (1,2).
void Population::calc_all_pairs(std::ostream& out, TPhenDB const& sample_individuals,
                                settings& s, int const& starts, int const& replicates,
                                int const& iterations, double const& epsilon)
{
    const int L = sample_individuals.num_loci();
    for (int i = 0; i < L; i++)
        for (int j = 0; j < i; j++) {
            // The subset descriptor: the first entry counts the locus indices that follow (2
            // here), and calc_subset_hapl_freq reads it in that form.
            int loci[3] = {2, j, i};
            calc_subset_hapl_freq(out, loci, sample_individuals, s, starts, replicates,
                                  iterations, epsilon);
        }
}

void Population::calc_all_sites(std::ostream& out, TPhenDB const& sample_individuals,
                                settings& s, int const& starts, int const& replicates,
                                int const& iterations, double const& epsilon)
{
    const int L = sample_individuals.num_loci();
    for (int i = 0; i < L; i++) {
        // The same descriptor with a count of 1, so the header names a single locus.
        int locus[2] = {1, i};
        calc_subset_hapl_freq(out, locus, sample_individuals, s, starts, replicates, iterations,
                              epsilon);
    }
}

void Population::calc_subset_hapl_freq(std::ostream& out, int const* loci,
                                       TPhenDB const& sample_individuals, settings& s,
                                       int const& starts, int const& replicates,
                                       int const& iterations, double const& epsilon)
{
    TPhenDB subset;
    subset.create_temp_PhenDB(loci, sample_individuals);
    TPopHaploDB table;
    int maxima = 0;
    // Inbreeding is passed as 0, so f stays at this fixed 0.0 for every subset.
    double f = 0.0;
    // No earlier table or mask is passed, so each subset is estimated on its own rather than
    // extended from another estimate.
    double lnL = calc_ML_hapl_freq_hill95_LD(subset, table, s, maxima, 0, f, nullptr, nullptr, 0,
                                             starts, iterations, epsilon);
    // The bootstrap s.d. works on the table just estimated, so it must follow the EM; it stops at
    // 1e-7 rather than at the given epsilon.
    calc_sd_hapl_freq(subset, table, s, starts, replicates, iterations, 1e-7);

    out << "Allele frequencies for ";
    if (loci[0] == 1) {
        out << "the locus " << loci[1] + 1 << "\n--------------------------------\n";
    } else {
        out << "the pair of loci( ";
        // Loci are printed one-based and joined by " , ", so {2, 0, 3} prints "1 , 4".
        for (int k = 1; k <= loci[0]; k++)
            out << (k > 1 ? " , " : "") << loci[k] + 1;
        out << " )\n" << "---------------------------------------\n";
    }
    // The count comes from the population's SampleSize, not from the subset.
    out << "\nNo. of gene copies in sample                : " << static_cast<int>(SampleSize)
        << "\n"
        << "No. of random initial conditions for EM     : " << starts << "\n";
    if (replicates == 0)
        out << "No bootstrap confidence interval estimation";
    else
        out << "No. of bootstrap replicates                 : " << replicates;
    out << "\n"
        << "No. of different maximum likelihoods found  : " << maxima << "\n"
        << "Epsilon value for stopping iterations       : " << std::scientific << s.EpsilonValue
        << "\n"
        << "Logarithm of the sample maximum-likelihood  : " << std::fixed << lnL << "\n";
    table.print(out, 1, s.FrequencyThreshold);
    out << "\n\n";
}
