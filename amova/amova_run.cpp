// The global AMOVA of a project: the haplotype list tied to the rows of the
// distance matrix, the populations numbered in structure order, and one
// Amova object that runs the AMOVA, the pairwise comparisons and the Mantel
// test with printing.

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "amova/amova.h"
#include "amova/amova_table.h"
#include "core/errors.h"
#include "project/project.h"

namespace {

// The AMOVA bit of the task mask cleared for the life of the object when
// `clear` is set, so that an analysis object runs only the pairwise part.
class AmovaBitCleared {
public:
    AmovaBitCleared(settings& s, bool clear) : s_(s), task_(s.TaskNumber)
    {
        if (clear)
            s.TaskNumber &= ~settings::AMOVA;
    }
    ~AmovaBitCleared() { s_.TaskNumber = task_; }
    AmovaBitCleared(AmovaBitCleared const&) = delete;
    AmovaBitCleared& operator=(AmovaBitCleared const&) = delete;

private:
    settings& s_;
    int task_;
};

}  // namespace

// Every occurrence of a sample in the structure counts, as in the AMOVA's
// vector of a haplotype index per gene copy.
bool structure_gene_copies_fit(settings const& s, Structure const& structure, const char* what)
{
    double total = 0;
    for (int g = 0; structure.Groups && g < structure.NbGroups; ++g)
        for (int k = 0; k < structure.Groups[g].count; ++k) {
            const double n = structure.Groups[g].data[k]->SampleSize;
            if (n > INT32_MAX)
                return true;  // the AMOVA refuses the sample itself
            total += n;
        }
    if (total <= INT32_MAX)
        return true;
    std::ostringstream refusal;
    refusal << what << " not computed: the samples of the structure hold "
            << static_cast<long long>(total) << " gene copies together, more than " << INT32_MAX
            << " can be counted";
    *_ZOS_ << "\t" << refusal.str() << std::endl;
    if (s.results_stream)
        *s.results_stream << refusal.str() << std::endl;
    return false;
}

// A computed matrix has one row per haplotype of the list, in list order:
// its labels become the haplotypes' ids.
void label_rows_with_ids(DistMat& matrix, Haplo_DB const& list)
{
    int n = std::max(list.list.count, matrix.size);
    my_string* labels = new my_string[n > 0 ? n : 1];
    for (int i = 0; i < list.list.count; ++i)
        labels[i] = list.list.data[i]->id;
    delete[] matrix.labels;
    matrix.labels = labels;
}

// Group after group, members in order, from 0; a sample met twice keeps its
// first number; samples outside every group come last, in sample order.
void number_populations(Samples& samples, Structure const& structure)
{
    MY_TIArrayAsVector<Population>& all = samples.Populations;
    for (int i = 0; i < all.count; ++i)
        all.data[i]->sample_index = -1;
    int next = 0;
    for (int g = 0; g < structure.NbGroups; ++g)
        for (int k = 0; k < structure.Groups[g].count; ++k)
            if (structure.Groups[g].data[k]->sample_index == -1)
                structure.Groups[g].data[k]->sample_index = next++;
    for (int i = 0; i < all.count; ++i)
        if (all.data[i]->sample_index == -1)
            all.data[i]->sample_index = next++;
}

int Project::AMOVA(DistMat& matrix, Haplo_DB& list, Samples& samples, Structure& structure_,
                   TAlleleDB& alleles, amova_results* results)
{
    const char* const reporter = "Project::AMOVA()";
    settings& s = run_settings;
    bool asked = amova_runs(s);
    if (asked && !IsAmovaStructure()) {
        E.error(WARNING, reporter, 134);
        if (!(s.TaskNumber & settings::PAIRWISE_FST))
            return 0;
    }
    // Refused before anything is computed; the pairwise comparisons go on.
    const bool refused = asked && !structure_gene_copies_fit(s, structure_, "AMOVA");
    if (refused && !(s.TaskNumber & (settings::PAIRWISE_FST | settings::MANTEL_TEST)))
        return 0;
    // The rows of the matrix that the allele counts stand for are the list's.
    const bool counted = &matrix == &dist_mat && dist_sums.method() != LocusCountSums::NONE
                         && matrix.n == 0 && matrix.size == list.list.count;
    // A Mantel test whose Y matrix is built from FST needs the pairwise FST.
    bool mantel_fst =
        (s.TaskNumber & settings::MANTEL_TEST) && !same_text(mantel.YMatrix, "custom");
    if (((asked || s.ComputePairwiseFST || s.PrintMissIntermatchs)
         && (s.TaskNumber & (settings::AMOVA | settings::PAIRWISE_FST)))
        || mantel_fst) {
        if (s.ComputeDistanceMatrixAMOVA == 0) {
            if (!list.associate_with1(matrix)) {
                E.error(WARNING, reporter, 135);
                return 0;
            }
        } else if (counted) {
            list.number_rows_in_list_order();
            label_rows_with_ids(matrix, list);
        } else {
            if (!list.associate_with2(matrix)) {
                E.error(ERROR, reporter, 135);
                return 0;
            }
            label_rows_with_ids(matrix, list);
        }
        number_populations(samples, structure_);
    }
    s.current_samples = &samples;
    s.current_structure = &structure_;
    s.current_distance_matrix = &matrix;
    s.current_haplotype_list = &list;
    s.current_allele_db = &allele_db;
    try {
        AmovaBitCleared pairwise_only(s, refused);
        Amova analysis(s, &structure_, &samples, &matrix, &list, &alleles, &mantel, 1, 0,
                       results, counted ? &dist_sums : nullptr);
    } catch (Amova::AmovaFatalError const&) {
        return 0;
    }
    return 1;
}
