// Exact test of population differentiation: the global and pairwise tests
// with their output (Raymond and Rousset 1995; Goudet et al. 1996).

#include <cstdio>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "app/glbobj.h"
#include "app/settings.h"
#include "comparisons/diff_inter_pop.h"
#include "core/errors.h"
#include "core/trimat.h"
#include "core/xml.h"
#include "model/population.h"
#include "project/references.h"
#include "project/result_tree.h"
#include "project/samples.h"

namespace {

// Numbers population i as label i + 1; these labels head the rows and columns of the P value table
// and of the significance table below, and the XML tags are written only when xmlOutput is set.
void print_labels(std::ostream& out, Samples const& samples)
{
    out << "\nList of labels for population samples used below:\n" << std::string(49, '-') << "\n";
    TXmlTag labels("exactTestPopLabels");
    if (xmlOutput)
        out << labels.open() << "\n";
    out << "Label  \tPopulation name\n" << "-----  \t---------------\n";
    for (int i = 0; i < samples.Populations.count; ++i)
        out << "  " << i + 1 << "\t" << result_text(samples.Populations.data[i]->name) << "\n";
    out << "\n";
    if (xmlOutput)
        out << labels.close() << "\n";
}

bool significant(double p, double level)
{
    // A negative P, such as the -1 of a test that could not be made, never counts as significant,
    // and a P equal to the level does not either: with level 0.05, P = 0.05 gives '-'.
    return p >= 0.0 && p < level;
}

// The "+"/"-" table of the pairs and the histogram of the number of samples
// each sample differs from.
void print_significance(std::ostream& out, TriMat const& p, int n, double level)
{
    out << "\n\n" << std::string(32, '-') << "\nTable of significant differences (significance level="
        << std::setprecision(4) << level << "):\n" << std::string(32, '-') << "\n\n";
    out << std::setw(22) << 1;
    for (int j = 2; j <= n; ++j)
        out << std::setw(10) << j;
    out << "\n";
    std::vector<int> differs(n, 0);
    for (int i = 0; i < n; ++i) {
        out << std::setw(12) << i + 1;
        for (int j = 0; j < n; ++j) {
            char mark = ' ';
            if (j != i) {
                // Only cells below the diagonal are filled, so either order of the pair reads the
                // lower cell: i = 1, j = 3 reads p(3, 1).
                const bool plus = significant(i > j ? p(i, j) : p(j, i), level);
                mark = plus ? '+' : '-';
                // Each pair is met from both rows, so a significant pair adds one to the counts of
                // both of its samples.
                differs[i] += plus;
            }
            out << "         " << mark;
        }
        out << std::endl;
    }
    out << "\n\n" << std::string(60, '-')
        << "\nHistogram of the number of significant different populations (significance level="
        << std::setprecision(4) << level << "):\n" << std::string(60, '-') << "\n\n";
    // Each histogram column takes eleven characters, a width of ten and a '|', after a leading
    // '|': n = 3 gives a rule of 35 dashes.
    const std::string rule(11 * n + 2, '-');
    out << rule << std::endl << "|";
    for (int b = 1; b <= n; ++b)
        out << std::setw(10) << b << "|";
    out << "\n" << rule << std::endl << "|";
    for (int i = 0; i < n; ++i)
        out << std::setw(10) << differs[i] << "|";
    out << "\n" << rule << std::endl;
}

// The test compares the genotype or haplotype counts of two samples or more;
// recessive data of unknown phase give no such counts. A test not made says
// why, in the results and the log. True when it is not made.
bool say_why_not_made(std::ostream& out, Samples const& samples)
{
    const int n = samples.Populations.count;
    std::string why;
    // The recessive-data case is checked first, so recessive data of unknown phase with a single
    // sample are reported for their data and not for their count.
    if (samples.GenotypicData && !samples.GameticPhase && samples.RecessiveData)
        why = "it is not made on recessive data of unknown gametic phase";
    else if (n < 2)
        why = "it compares two samples or more, and this level has " + std::to_string(n);
    else
        return false;
    const std::string text =
        "\nExact test of population differentiation: " + why + ", skipping task...\n";
    out << text;
    *_ZOS_ << text;
    return true;
}

}  // namespace

void DiffInterPop::make_all_tests()
{
    if (!samples || !run_settings || !run_settings->results_stream) {
        E.error(ERROR, "DiffInterPop::make_all_tests()", 59);
        return;
    }
    const int n = samples->Populations.count;
    settings& s = *run_settings;
    // Past this point the level has at least two samples, so the pairwise loop has at least one
    // pair.
    if (say_why_not_made(*s.results_stream, *samples))
        return;
    std::ostream& out = *s.results_stream;
    // The status text is cut to the size of the message buffer.
    std::snprintf(settings::message, sizeof settings::message, "%s",
                  "Making population differentiation test...");

    const std::string equals(80, '=');
    out << "\n" << equals
        << (samples->GameticPhase
                ? "\n== Exact Test of Sample Differentiation Based on Haplotype Frequencies"
                : "\n== Exact Test of Sample Differentiation Based on Genotype Frequencies")
        << "\n" << equals << "\n";
    References(out, my_string("Raymond_M_Rousset_F"), 0);
    References(out, my_string("Goudet_J_etal"), 2);

    // Zeroed before each test, here and for each pair, so the count printed after a test is the
    // one that test leaves.
    steps_done = 0;
    make_sample_test();
    print_labels(out, *samples);
    // The fixed and right flags and each precision set below stay on the stream for the rest of
    // the report.
    out.setf(std::ios::fixed | std::ios::right);
    out << "\n" << std::string(74, '-') << "\nGlobal test of differentiation among sample:\n"
        << std::string(44, '-') << "\n\n Non-differentiation: Exact P value = "
        << std::setprecision(5) << prob << " +- " << std::setw(5) << prob_sd << "  ("
        << steps_done << " Markov steps done)";
    const char* category = uses_genotype_table() ? "multi-locus genotype" : "haplotype";
    // Found once for all samples together; when it holds, the per-pair note is skipped, as the
    // global note already covers every pair.
    const bool all_unique = every_category_unique();
    if (all_unique)
        out << "\n\n Every " << category
            << " occurs only once in the samples: the test cannot tell the samples apart"
            << "\n and gives P = 1 to every test.";

    out << "\n\n" << std::string(74, '-') << "\nDifferentiation test between all pairs of samples:\n"
        << std::string(50, '-') << "\n\nMarkov chain length : " << s.NumPermutPopDiff
        << " steps)\n\n" << "Non-differentiation exact P values :\n\n";
    // The triangle has no cell in row 1 and none in column n, so the columns run from 1 to n - 1:
    // n = 4 gives columns 1, 2 and 3 over rows 2, 3 and 4.
    out << std::setw(17) << 1;
    for (int j = 2; j <= n - 1; ++j)
        out << std::setw(18) << j;
    out << "\n";
    TriMat p(n);
    std::string unique_pairs;  // "2-1, 4-3": the pairs whose categories each occur once
    int num_unique_pairs = 0;
    // The loop runs on the members first_sample and second_sample, which hold the pair while
    // make_diff_test runs.
    for (first_sample = 0; first_sample < n; ++first_sample) {
        // Row 1 has no cells, so it gets no label and leaves only an empty line.
        if (first_sample > 0)
            out << std::setw(12) << first_sample + 1;
        for (second_sample = 0; second_sample < first_sample; ++second_sample) {
            steps_done = 0;
            make_diff_test();
            // Only cells with the first index above the second are set, as the significance table
            // expects.
            p(first_sample, second_sample) = prob;
            out << std::setprecision(5) << std::setw(10) << prob << "+-" << std::setprecision(4)
                << std::setw(5) << prob_sd;
            // Tests that gave no P value are not listed; names build up as " 2-1", then " 2-1,
            // 4-3", with the leading space following the word "pair" or "pairs".
            if (!all_unique && prob >= 0.0 && every_category_unique(false))
                unique_pairs += (num_unique_pairs++ ? ", " : " ") + std::to_string(first_sample + 1)
                                + "-" + std::to_string(second_sample + 1);
        }
        out << std::endl;
    }
    if (num_unique_pairs)
        out << "\n Every " << category << " occurs only once in the pair"
            << (num_unique_pairs > 1 ? "s" : "") << unique_pairs
            << ":\n the test cannot tell the two samples apart and gives P = 1 to "
            << (num_unique_pairs > 1 ? "these tests.\n" : "this test.\n");
    // The significance table and the histogram are written only when the settings ask for them, at
    // the level the settings give.
    if (s.PrintHistoPopDiff)
        print_significance(out, p, n, s.SignLevelPopDiff);
    // However many pairs failed, a single note and a single error report are written, after the
    // whole report.
    if (test_failed) {
        out << "\nAt for one population pair the test was not possible to\n"
            << "be done. This is indicated by an absurde P-value of -1:";
        E.error(ERROR, "DiffInterPop::make_diff_test()", 58);
    }
}
