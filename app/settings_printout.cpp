// The "Settings used for Calculations" block near the top of every results
// file: the general settings, then for each analysis selected in TaskNumber
// the parameters it will use, shaped by the kind of data.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/glbobj.h"
#include "app/settings.h"
#include "app/skipped_analyses.h"
#include "core/xml.h"
#include "project/profile_settings.h"

namespace {

// One line per selected bit of ComputeTheta, in the order of the bits.
void print_theta_estimators(std::ostream& os, int theta)
{
    if (theta & settings::THETA_HOM) os << "            Theta(Hom)\n";
    if (theta & settings::THETA_S) os << "            Theta(S)\n";
    if (theta & settings::THETA_K) os << "            Theta(k)\n";
    if (theta & settings::THETA_PI) os << "            Theta(Pi)\n";
}

// The WARNINGs of the settings file, where the user reads what the run used:
// a misspelt key or a missing weight changes the numbers that follow.
void print_file_warnings(std::ostream& os, std::vector<std::string> const& warnings)
{
    if (warnings.empty())
        return;
    os << " Warnings about the settings file (also in the log):\n"
       << " ---------------------------------------------------\n";
    for (std::string const& warning : warnings)
        os << "        WARNING: " << xml_escape(warning.c_str()) << "\n";
    os << "\n";
}

// Prints the weights and thresholds that every analysis shares, then opens the "Active Tasks"
// heading that the per-analysis blocks printed after it fall under.
void print_general_settings(std::ostream& os, settings& s)
{
    os << " General settings:\n"
       << " -----------------\n";
    os << "        Deletion Weight                = " << s.DeletionWeight << "\n";
    os << "        Transition Weight Weight       = " << s.TransitionWeight << "\n";
    os << "        Tranversion Weight Weight      = " << s.TranversionWeight << "\n";
    os << "        Epsilon Value                  = " << s.EpsilonValue << "\n";
    // The digit count comes from the power of ten of FrequencyThreshold. For 1e-5, log10 gives -5,
    // minus 0.1 gives -5.1, truncation gives -5 and abs gives 5. The 0.1 keeps a log10 that lands
    // just above a whole number, such as -2.9999999 for 0.001, from truncating to one digit too
    // few. A threshold of 0 or below has no logarithm, hence the "unspecified" branch.
    if (s.FrequencyThreshold > 0)
        os << "        Significant digits for output  = "
           << std::abs(static_cast<int>(std::log10(s.FrequencyThreshold) - 0.1)) << "\n";
    else
        os << "        Significant digits for output  = unspecified\n";
    // This setting is printed whether or not any selected analysis uses distances.
    if (s.InferHaplotypeDefinitionFromDistanceMatrix)
        os << "        Infer haplotype definition from distance matrix\n";
    else
        os << "        Use original haplotype definition\n";
    os << "        Alllowed level of missing data = " << s.AllowedLevelOfMissingData << "\n\n";
    os << " Active Tasks:\n"
       << " -------------\n\n";
}

// The printouts of distances between haplotypes that a section asks for. The
// run switches them off for genotypes of unknown phase, whose haplotypes are
// not observed, and the section says so once.
void print_haplotype_printouts(std::ostream& os, bool phase_unknown, int network,
                               const char* network_line, int matrix)
{
    // For unknown phase, the skip line is printed only when at least one printout was asked for.
    // The function returns either way, so neither the network line nor the matrix line appears.
    if (phase_unknown) {
        if (network || matrix)
            os << skip_results_line(SkipReason::HAPLOTYPES_NOT_OBSERVED);
        return;
    }
    if (network)
        os << network_line;
    if (matrix)
        os << "        Print out inter-haplotypic distance matrix\n";
}

void print_diversity_settings(std::ostream& os, settings& s, bool phase_unknown)
{
    // Standard indices take no parameters, so a selected task prints only its heading.
    if (s.TaskNumber & settings::STANDARD_INDICES)
        os << "    Standard indices:\n"
           << "    -----------------\n\n";
    if (s.TaskNumber & settings::MOLECULAR_DIVERSITY) {
        os << "    Molecular Diversity:\n"
           << "    --------------------\n"
           << "        Molecular Distance :";
        // print_distance_method ends the line itself, so nothing else is written after the name.
        s.print_distance_method(os, s.DistanceMethod);
        os << "        GammaA Value       = " << s.GammaAValue << "\n";
        os << "        Theta estimators   : \n";
        // When ComputeTheta has no bit set, the "Theta estimators" heading stands with no line
        // under it.
        print_theta_estimators(os, s.ComputeTheta);
        os << "\n";
        print_haplotype_printouts(os, phase_unknown, s.PrintMinSpannNetworkPop,
                                  "        Compute minimum spanning network between haplotypes\n",
                                  s.PrintHaplDistMat);
    }
    if (s.TaskNumber & settings::MISMATCH_DISTRIBUTION) {
        os << "    Mismatch Distribution:\n"
           << "    ----------------------\n";
        // Without observed haplotypes, the mismatch section keeps its heading but none of its
        // distance or bootstrap parameters.
        if (!phase_unknown) {
            os << "        Molecular Distance             : ";
            s.print_distance_method(os, s.MismatchDistanceMethod);
            os << "        GammaA Value                   = " << s.MismatchGammaAValue << "\n";
            os << "        Number of bootstrap replicates : " << s.NumBootExpDem << "\n";
        }
        os << "\n";
    }
}

void print_haplotype_frequency_settings(std::ostream& os, settings& s, bool phase_unknown)
{
    os << "    Haplotypic Frequency estimation:\n"
       << "    --------------------------------\n"
       << "        Make estimations at the:\n";
    // With known phase, the haplotype level is always listed. The EM parameters after the early
    // return are printed only for unknown phase, where the EM actually runs.
    if (!phase_unknown) {
        os << "            Haplotypic level\n";
        if (s.ComputeAllAllelesEM)
            os << "            Locus level\n";
        os << "\n";
        return;
    }
    if (s.ComputeAllHaplotypesEM) os << "            Haplotypic level\n";
    if (s.ComputeAllSubHaplotypesEM) os << "            Pairs of loci\n";
    if (s.ComputeAllAllelesEM) os << "            Locus level\n";
    // This test looks only at the haplotype and locus levels. A request for pairs of loci alone
    // still prints this line alongside "Pairs of loci".
    if (!s.ComputeAllHaplotypesEM && !s.ComputeAllAllelesEM)
        os << "            no Estimation selected\n";
    os << "        Initial Conditions               = " << s.InitialConditionsEM << "\n";
    os << "        Maximum No. Of Iterations        = " << s.MaximumNumOfIterationsEM << "\n";
    os << "        Bootstrap Replicates             = " << s.NumBootstrapReplicatesEM << "\n";
    os << "        Initial Conditions for Bootstrap = " << s.NumInitCondBootstrapEM << "\n";
    os << (s.RecessiveAllelesEM ? "        Recessive Data\n" : "        No recessive Data\n");
    os << (s.CompactHaplotypeDataBaseEM ? "        Compact Haplotypes\n"
                                      : "        Do not Compact Haplotypes\n");
    os << "\n";
}

void print_equilibrium_test_settings(std::ostream& os, settings& s, bool phase_unknown)
{
    if (s.TaskNumber & settings::LINKAGE_DISEQUILIBRIUM) {
        os << "    Linkage disequilibrium test:\n"
           << "    ----------------------------\n";
        // For unknown phase, MarkovChainStepsLD is printed as a number of permutations, next to
        // the EM initial conditions, instead of the Markov chain parameters.
        if (!phase_unknown) {
            os << "        No. of steps in Markov chain      = " << s.MarkovChainStepsLD << "\n";
            os << "        No. of Dememorisation Steps       = " << s.MarkovChainDememorisationStepsLD
               << "\n";
            os << "        Required precision on Probability = " << s.PrecisionOnPValueLD << "\n";
            os << (s.ComputeDvalues ? "        D and D' coefficients for all pairs of alleles : Yes\n"
                                  : "        D and D' coefficients for all pairs of alleles : No\n");
        } else {
            os << "        No. of permutations          = " << s.MarkovChainStepsLD << "\n";
            os << "        No. of Initial conditions    = " << s.InitialCondEMLD << "\n";
        }
        // The significance level is shown only when the histogram is asked for, since that is
        // where it applies.
        if (s.PrintFlagHistogramLD) {
            os << "        Print Histogram and table : Yes\n";
            os << "        Significance level        = " << s.SignificanceLevelLD << "\n";
        } else {
            os << "        Print Histogram and table : No\n";
        }
        os << "\n";
    }
    if (s.TaskNumber & settings::HARDY_WEINBERG) {
        os << "    Hardy-Weinberg equilibrium test:\n"
           << "    --------------------------------\n";
        SkipReason why;
        // hardy_weinberg_skipped decides from the genotypic and recessive flags and fills why.
        // When it returns true, the reason line replaces every parameter.
        if (!hardy_weinberg_skipped(s.genotypic_data != 0, s.RecessiveAllelesEM != 0, why)) {
            os << "        No. of steps in Markov chain      = " << s.MarkovChainStepsHW << "\n";
            os << "        No. of Dememorisation Steps       = " << s.MarkovChainDememorisationStepsHW
               << "\n";
            os << "        Required precision on Probability = " << s.PrecisionOnPValueHW << "\n";
            // Only codes 0, 1 and 2 name a level. Any other TypeOfTestHW value prints no level
            // line at all.
            if (s.TypeOfTestHW == 0) os << "        Test association at the Locus level\n";
            if (s.TypeOfTestHW == 1) os << "        Test association at the Haplotype level\n";
            if (s.TypeOfTestHW == 2) os << "        Test association at the Locus and Haplotype levels\n";
        } else {
            os << skip_results_line(why);
        }
        os << "\n";
    }
}

// The Ewens-Watterson and Chakraborty tests are not made on microsatellites,
// and every sample of genotypes of unknown phase refuses them. True when the
// line that says so was printed.
bool print_allele_test_skip(std::ostream& os, bool phase_unknown)
{
    // allele_tests_skipped fills why when it refuses the tests. The return value tells callers
    // whether to leave out their own parameters.
    SkipReason why;
    if (!allele_tests_skipped(phase_unknown, why))
        return false;
    os << skip_results_line(why);
    return true;
}

void print_neutrality_test_settings(std::ostream& os, settings& s, bool phase_unknown)
{
    if (s.TaskNumber & settings::TAJIMA_TEST)
        os << "    Tajima's selective neutrality test\n"
           << "    -----------------------------------\n\n";
    if (s.TaskNumber & settings::EWENS_WATTERSON_TEST) {
        os << "    Ewens-Watterson neutrality test\n"
           << "    --------------------------------\n";
        // Ewens-Watterson shows its simulation count only when the tests run.
        if (!print_allele_test_skip(os, phase_unknown))
            os << "        No. of Simultated Samples = " << s.NumIterationsNeutralityTests << "\n";
        os << "\n";
    }
    if (s.TaskNumber & settings::CHAKRABORTY_TEST) {
        os << "    Chakraborty's amalgammation test\n"
           << "    --------------------------------\n";
        // The result is not needed here because Chakraborty's test prints no parameter either way.
        print_allele_test_skip(os, phase_unknown);
        os << "\n";
    }
    if (s.TaskNumber & settings::FU_FS_TEST) {
        os << "    Fu's Neutraliy test:\n"
           << "    --------------------\n";
        // Fu's test shows its simulation count only for known phase or haplotypic data.
        if (!phase_unknown)
            os << "        No. of Simultated Samples = " << s.NumSimulFuTest << "\n";
        os << "\n";
    }
}

void print_structure_settings(std::ostream& os, settings& s, bool phase_unknown)
{
    // amova_runs is evaluated once because it gates both the AMOVA block and the shared
    // distance-matrix block further down.
    bool amova = amova_runs(s);
    if (amova) {
        os << "    Analysis of Molecular Variance:\n"
           << "    -------------------------------\n";
        os << "        No. of Permutations = " << s.NumPermutationsAMOVA << "\n";
        // The individual level is printed only for genotypes of known phase. For haplotypic data,
        // a request for it gives the NO_INDIVIDUALS skip line instead. For unknown phase, neither
        // line is printed.
        if (s.genotypic_data && s.gametic_phase && s.IncludeIndividualLevel)
            os << "        Include Individual level\n";
        if (!s.genotypic_data && s.IncludeIndividualLevel)
            os << skip_results_line(SkipReason::NO_INDIVIDUALS);
        print_haplotype_printouts(os, phase_unknown, s.PrintMinSpannNetworkGlob,
                                  "        Compute minimum spanning network between all"
                                  " haplotypes in the sample\n",
                                  s.PrintDistanceMatrix);
        os << "\n";
    }
    if (s.TaskNumber & settings::PAIRWISE_FST) {
        os << "    Population pairwise Fst values:\n"
           << "    -------------------------------\n";
        if (s.PrintMissIntermatchs) os << "        Compute pairwise differences\n";
        if (s.UnequalPopSizeDiv) os << "        Compute relative population sizes\n";
        if (s.PrintConcestryCoeff) os << "        Compute coancestry coefficients\n";
        if (s.PrintSlatkinsDist) os << "        Compute Slatkin's distances\n";
        os << "        No. of permutations for significance = " << s.NumPermutationsFST << "\n";
        // NumPermMantel also appears in the Mantel test block, so the same value may be printed
        // twice.
        os << "        No. of permutations for Mantel test  = " << s.NumPermMantel << "\n";
        os << "\n";
    }
    // Pairwise Fst and AMOVA share a single distance-matrix description, printed once if either
    // runs. Conventional F-statistics take precedence over ComputeDistanceMatrixAMOVA; when
    // neither is set, the pre-defined matrix is reported.
    if ((s.TaskNumber & settings::PAIRWISE_FST) || amova) {
        os << "       Distance matrix:\n";
        if (s.ComputeConventionalFST) {
            os << "            Compute F-statistics on haplotype frequencies only\n";
        } else if (s.ComputeDistanceMatrixAMOVA) {
            os << "            Compute distance matrix\n";
            os << "            Molecular distance : ";
            s.print_distance_method(os, s.DistanceMethodAMOVA);
            os << "            Gamma a value      = " << s.GammaAValueAMOVA << "\n";
        } else {
            os << "            Use pre-defined distance matrix\n";
        }
        os << "\n";
    }
}

void print_comparison_settings(std::ostream& os, settings& s)
{
    if (s.TaskNumber & settings::EXACT_DIFFERENTIATION_TEST) {
        os << "    Exact test of population differentiation:\n"
           << "    -----------------------------------------\n";
        os << "        No. of steps in Markov chain      = " << s.NumPermutPopDiff << "\n";
        os << "        No. of Dememorisation Steps       = " << s.NumDememoPopDiff << "\n";
        os << "        Required precision on Probability = " << s.PrecProbPopDiff << "\n";
        os << (s.PrintHistoPopDiff ? "        Print Histogram and table : Yes\n"
                                 : "        Print Histogram and table : No\n");
        // Unlike the linkage test, the significance level here is printed whether or not the
        // histogram is asked for.
        os << "        Significance level        = " << s.SignLevelPopDiff << "\n\n";
    }
    // The assignment test prints no parameters, only its heading and, for haplotypic data, the
    // NOT_GENOTYPIC skip line.
    if (s.TaskNumber & settings::GENOTYPE_ASSIGNMENT) {
        os << "\n    Assignement of individual genotypes to populations\n"
           << "    --------------------------------------------------\n\n";
        // Genotypes of known phase are tested as if their phase were unknown.
        if (!s.genotypic_data)
            os << skip_results_line(SkipReason::NOT_GENOTYPIC) << "\n";
    }
    if (s.TaskNumber & settings::MANTEL_TEST) {
        os << "\n    Correlation between distance matrices.\n"
           << "    --------------------------------------------------------\n\n";
        os << "        No. of Permutations for significance = " << s.NumPermMantel << "\n";
    }
}

} // namespace

// The name of a distance method by data type and code. A code without a name
// still ends the line, so that the next setting keeps a line of its own.
void settings::print_distance_method(std::ostream& os, int code)
{
    // row indexes DistanceNames, and -1 means there is no name to print. DNA codes 0 to 6 map
    // straight to rows 0 to 6. RFLP maps code 0 to row 0 and code 1 to row 3. Microsatellites map
    // code 0 to row 7 and code 1 to row 8. For example, RFLP code 1 prints DistanceNames[3].
    int row = -1;
    switch (ProfileSettings::DataType) {
    case DNA:
        if (code >= 0 && code <= 6) row = code;
        break;
    case RFLP:
        if (code == 0) row = 0;
        if (code == 1) row = 3;
        break;
    case MICROSAT:
        if (code == 0) row = 7;
        if (code == 1) row = 8;
        break;
    // Standard data always print "Pairwise differences", whatever the code, without using the
    // table.
    case STANDARD:
        os << "Pairwise differences";
        break;
    default:
        break;
    }
    // For a code outside these mappings or an unlisted data type, only the newline is written,
    // which leaves the name blank.
    if (row >= 0)
        os << DistanceNames[row];
    os << "\n";
}

void settings::print_pretty_settings(std::ostream& os)
{
    // The title tag wraps only the banner, and only when xmlOutput is set; the rest of the block
    // is plain text either way.
    TXmlTag title("title");
    if (xmlOutput)
        os << title.open() << "\n";
    os << "==============================\n"
       << "Settings used for Calculations\n"
       << "==============================\n"
       << "\n";
    if (xmlOutput)
        os << title.close() << "\n";

    // Unknown phase requires genotypic data with gametic_phase 0, so haplotypic data always count
    // as known phase. Every block below that omits haplotype printouts or parameters relies on
    // this flag.
    bool phase_unknown = genotypic_data != 0 && gametic_phase == 0;
    // The file warnings come before all settings, so that a reader sees which values were replaced
    // before reading them.
    print_file_warnings(os, file_warnings);
    print_general_settings(os, *this);
    print_diversity_settings(os, *this, phase_unknown);
    // Only the haplotype-frequency block is gated here; the other print functions test their own
    // TaskNumber bits internally.
    if (TaskNumber & HAPLOTYPE_FREQUENCIES)
        print_haplotype_frequency_settings(os, *this, phase_unknown);
    // The site frequency spectrum lines depend only on their own flags, not on any TaskNumber bit,
    // and print under the active tasks.
    if (ComputePopSFS)
        os << "        Compute Site Frequency Spectrum within populations\n";
    if (ComputeJointSFS)
        os << "        Compute joint Site Frequency Spectrum between all pairs of populations\n";
    if (ComputeMultiSFS)
        os << "        Compute joint multidimensional Site Frequency Spectrum\n";
    print_equilibrium_test_settings(os, *this, phase_unknown);
    print_neutrality_test_settings(os, *this, phase_unknown);
    print_structure_settings(os, *this, phase_unknown);
    // The comparison block takes no phase flag, because none of its lines depend on phase.
    print_comparison_settings(os, *this);
}
