// Chakraborty's test of selective neutrality and population amalgamation (Chakraborty 1990): the
// number of alleles against Ewens' distribution (Ewens 1972) for the theta of the homozygosity.

#include <iomanip>
#include <ostream>

#include "analyses/popgen/pop_genetics.h"
#include "app/glbobj.h"
#include "core/errors.h"

namespace {

// Writes the same warning twice: tab-indented on the log stream _ZOS_, and without indentation
// into `out`.
void single_haplotype_warning(std::ostream& out)
{
    *_ZOS_ << "\t\tWarning: Chakraborty's test of selective neutrality cannot be performed \n"
           << "\t\twhen there is a single haplotype in the sample. Skipping task...\n"
           << std::endl;
    out << "Warning: Chakraborty's test of selective neutrality cannot be performed \n"
        << "when there is a single haplotype in the sample. Skipping task...\n"
        << std::endl;
}

}  // namespace

// k alleles among n gene copies can be tested when 2 <= k < n and the table of the
// probabilities covers them; otherwise says why not.
bool PopGenetics::chakraborty_possible(std::ostream& out, int k)
{
    // Held as a double, so `k >= n` compares against the sample size as stored, and the refusal
    // below prints it in fixed notation with five decimals.
    const double n = SampleSize;
    // Zero or one allele leaves nothing to test, so this case gets the single-haplotype warning.
    if (k < 2) {
        single_haplotype_warning(out);
        return false;
    }
    // For example, 10 gene copies carrying 10 alleles means every copy differs, and the test is
    // refused.
    if (k >= n) {
        out << std::fixed << std::showpoint << std::right << std::setprecision(5)
            << "No. of genes in sample   : " << std::setw(12) << n << "\n"
            << "No. of alleles in sample : " << std::setw(12) << k << "\n"
            << "\nThe test is impossible because all gene copies are different\n" << std::endl;
        return false;
    }
    // The row bound is checked first, so grow_B_num_mat is only called for a sample size below
    // BnumMat::max_rows; either failure gets the same refusal line, followed by the reason from
    // explain_table_refusal.
    if (!(n < BnumMat::max_rows) || !grow_B_num_mat(static_cast<int>(n), k)) {
        out << "Chakraborty neutrality test not possible";
        explain_table_refusal(out, static_cast<int>(n), k);
        out << "\n" << std::endl;
        return false;
    }
    return true;
}

void PopGenetics::chakraborty_batch_line(int k, double homozygosity, double P_exactly)
{
    // Writes nothing unless the _CHAKRABORTY_ flag is set and ofs_chakra exists. The last column
    // is ChakrabortyPClasses, so both test forms must set it before calling.
    if (!_CHAKRABORTY_ || !ofs_chakra)
        return;
    write_batch_prefix(*ofs_chakra, name);
    *ofs_chakra << std::fixed << std::showpoint << std::setprecision(5)
                << static_cast<int>(SampleSize) << "\t" << k << "\t" << homozygosity << "\t"
                << ExpNumAlleles << "\t" << P_exactly << "\t" << ChakrabortyPClasses << "\n";
}

void PopGenetics::Chakraborty_neutr_test(std::ostream& out)
{
    // Counts the alleles of the sample itself; the overload below counts the haplotype classes
    // instead.
    const int k = alleles_in_sample();
    if (!chakraborty_possible(out, k))
        return;
    const int N = static_cast<int>(SampleSize);
    const double theta = calc_theta_Hom();
    const double P_exactly = proba_exactly_k(k, N, theta);
    const long double P_less = proba_less_than_k(k, N, theta);
    ChakrabortyExpNumAlleles = k_est(theta, N);
    // P(k or more) is computed as 1 − P(fewer than k), in long double and then narrowed. For
    // example, P_less = 0.97 gives 0.03. The value is also stored in ChakrabortyPClasses so that
    // the batch line reports it.
    ChakrabortyP = ChakrabortyPClasses = 1.0 - static_cast<double>(P_less);
    out << std::fixed << std::showpoint << std::right << std::setprecision(5)
        << "No. of genes in sample       :" << std::setw(12) << SampleSize << "\n"
        << "No. of alleles in sample (k) :" << std::setw(12) << k << "\n"
        << "Observed Homozygosity        :" << std::setw(12) << Homozygosity << "\n"
        << "Exp. No. of alleles          :" << std::setw(12) << ExpNumAlleles << "\n"
        << "P(exactly k alleles)         :" << std::setw(12) << P_exactly << "\n"
        << "P(k or more alleles)         :" << std::setw(12) << ChakrabortyP << "\n"
        << std::endl;
    chakraborty_batch_line(k, Homozygosity, P_exactly);
}

void PopGenetics::Chakraborty_neutr_test(std::ostream& out, HaplotypeClasses const& classes)
{
    // k is the number of classes, for instance haplotypes pooled at distance 0, not the raw
    // haplotype count.
    const int k = alleles_in_classes(classes);
    if (!chakraborty_possible(out, k))
        return;
    const double n = SampleSize;
    const int N = static_cast<int>(n);
    const double theta = calc_theta_Hom(classes);
    const double P_exactly = proba_exactly_k(k, N, theta);
    const long double P_less = proba_less_than_k(k, N, theta);
    ChakrabortyExpNumAlleles = k_est(theta, N);
    ChakrabortyPClasses = 1.0 - static_cast<double>(P_less);
    // calc_theta_Hom has left the classes' F in EWObservedF.
    const double H = (1.0 - EWObservedF) * n / (n - 1.0);
    // H is the sampling-corrected gene diversity, and hom is its complement. For example, n=10 and
    // F=0.3 give H=0.7·10/9≈0.778 and hom≈0.222. With F=0.05, H≈1.056 exceeds 1, so hom is clamped
    // to 0.
    const double hom = H <= 1.0 ? 1.0 - H : 0.0;
    out << std::right << "Haplotype real differences were checked before tests\n\n"
        << "No. of genes in sample                    :" << std::setprecision(5) << std::setw(12)
        << n << "\n"
        << "No. of original haplotypes in sample      :" << std::setw(12) << nbInitialHaplotypes
        << "\n"
        << "No. of different haplotypes in sample (k) :" << std::setw(12) << k << "\n"
        << std::fixed << std::showpoint
        << "Obs. Homozygosity                         :" << std::setw(12) << hom << "\n"
        << "Exp. No. of alleles                       :" << std::setw(12) << ExpNumAlleles << "\n"
        << "P(exactly k alleles)                      :" << std::setw(12) << P_exactly << "\n"
        << "P(k or more alleles)                      :" << std::setw(12) << ChakrabortyPClasses
        << "\n"
        << std::endl;
    // Passes the class-based homozygosity, not the sample's Homozygosity field, so the batch line
    // matches this report.
    chakraborty_batch_line(k, hom, P_exactly);
}
