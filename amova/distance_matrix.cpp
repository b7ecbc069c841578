// The distance matrix between the haplotypes of a haplotype list, which the
// AMOVA, the pairwise comparisons and the Mantel test use. It is computed by
// the data type's own distances: a temporary sample of the project's data
// type holds every haplotype of the list once, with its total count, and
// runs its pairwise-distance section alone, which takes the counts only as
// weights, so that the list may hold more gene copies than a count of a
// sample. The first form also reports the loci usable for the distances and
// their missing data.

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <new>
#include <sstream>

#include "amova/distance_matrix.h"

#include "analyses/datatypes/popul_dna.h"
#include "analyses/datatypes/popul_microsat.h"
#include "analyses/datatypes/popul_rflp.h"
#include "analyses/datatypes/popul_standard.h"
#include "app/settings.h"
#include "core/errors.h"
#include "core/output_file.h"
#include "project/project.h"

namespace {

const char* const WHERE = "Project::calc_dist_matrix()";

PopGenetics* new_sample_of_data_type()
{
    switch (ProfileSettings::DataType) {
    case DNA: return new PopulDNA();
    case RFLP: return new PopulRFLP();
    case MICROSAT: return new PopulMicrosat();
    default: return new PopulStandard();
    }
}

// The settings the computation changes, put back on every exit.
class DistanceSettings {
public:
    DistanceSettings(settings& s, int method, double gamma)
        : s_(s), task_(s.TaskNumber), method_(s.DistanceMethodAMOVA), gamma_(s.GammaAValueAMOVA),
          infer_(s.InferHaplotypeDefinitionFromDistanceMatrix)
    {
        s.TaskNumber = settings::PAIRWISE_DISTANCES;
        s.DistanceMethodAMOVA = method;
        s.GammaAValueAMOVA = gamma;
        s.InferHaplotypeDefinitionFromDistanceMatrix = 0;
    }
    ~DistanceSettings() { restore(); }
    void restore()
    {
        s_.TaskNumber = task_;
        s_.DistanceMethodAMOVA = method_;
        s_.GammaAValueAMOVA = gamma_;
        s_.InferHaplotypeDefinitionFromDistanceMatrix = infer_;
    }

private:
    settings& s_;
    int task_;
    int method_;
    double gamma_;
    int infer_;
};

// The project's slot holds the temporary sample while it exists; it is
// emptied and the sample freed on every exit.
class WorkSample {
public:
    explicit WorkSample(Population*& slot) : slot_(slot) {}
    ~WorkSample()
    {
        if (slot_) {
            slot_->clean();
            delete slot_;
            slot_ = nullptr;
        }
    }
    PopGenetics* get() const { return static_cast<PopGenetics*>(slot_); }

private:
    Population*& slot_;
};

// Loci of the first haplotype: each site for DNA. The per-locus arrays of
// DNA and RFLP samples follow their reference sequence.
int reported_loci(PopGenetics const& sample)
{
    if (!sample.LocusUsable || sample.haplotypes.count == 0)
        return 0;
    int L = sample.haplotypes.data[0]->haplotype->haplovect.count;
    if (ProfileSettings::DataType == DNA || ProfileSettings::DataType == RFLP)
        L = std::min(L, sample.ArbitraryHaplotype.content.length);
    return L;
}

void missing_data_file(PopGenetics const& sample, settings const& s, int L)
{
    my_string path = s.results_file;
    path.extract_path();
    path += "MissDataPerLocus.txt";
    OutputFile file(path.str);
    if (!file) {
        *_ZOS_ << "\tUnable to create the file \"" << path << "\"\n";
        E.error(WARNING, WHERE, 132);
        return;
    }
    file << "Locus#\tFreq. missing data\n";
    for (int k = 1; k <= L; ++k)
        file << k << "\t" << sample.LocusMissingFreq[k - 1] << "\n";
}

}  // namespace

void write_missing_data_report(std::ostream& out, PopGenetics const& sample,
                               double allowed_missing, int L)
{
    // The level reads as the settings give it (0.05), whatever fixed notation or precision an
    // earlier section left on the results stream.
    std::ostringstream level;
    level << allowed_missing;
    out << "\nNumber of usable loci for distance computation : " << sample.NumUsableLoci
        << "\nAllowed level of missing data                  : " << level.str()
        << "\n\nList of usable loci :\n" << "---------------------\n";
    out.setf(std::ios::right, std::ios::adjustfield);
    // After the 15th number every further locus, printed or not, ends a line
    // until the next usable one, so that the list may hold empty lines.
    int usable = 0;
    for (int k = 1; k <= L; ++k) {
        if (sample.LocusUsable[k - 1]) {
            out << std::setw(4) << k << "  ";
            ++usable;
        }
        if (usable != 0 && usable % 15 == 0)
            out << "\n";
    }
    if (usable == 0 || L < 1)
        out << "NONE";
    out << "\n\nList of loci with too much missing data :"
        << "\n-----------------------------------------\n\n";
    int unusable = 0;
    for (int k = 1; k <= L; ++k) {
        if (sample.LocusUsable[k - 1])
            continue;
        out << std::setw(4) << k << "  ";
        if (++unusable % 15 == 0)
            out << "\n";
    }
    if (unusable == 0 || L < 1)
        out << "NONE";
    out << "\n" << std::endl;
}

namespace {

// The distances between the haplotypes of `list` into `d`; a missing matrix
// is ERROR 136 from `where`. With `haplotypic` the work sample reads the list
// as haplotypes whatever the project's individuals. With `sums` (microsatellite
// data) these are set up in place of the matrix where they can be, for sums
// of at most `copies` gene copies; `d` then keeps its size and no rows. The
// list's first locus is locus `first_locus` of the project.
int compute_distances(Project& p, Haplo_DB& list, int method, double gamma, bool report,
                      DistMat& d, const char* where, bool haplotypic,
                      LocusCountSums* sums = nullptr, double copies = 0, int first_locus = 0)
{
    settings& s = p.run_settings;
    WorkSample work(p.dist_work_pop);
    try {
        p.dist_work_pop = new_sample_of_data_type();
    } catch (std::bad_alloc const&) {
        E.error(MEMORY, WHERE, 0);
        return 0;
    }
    PopGenetics& sample = *work.get();
    sample.name = p.title();
    sample.alleleDB = &p.allele_db;
    sample.profile = p.profile;
    sample.haplotype_transf(list);
    if (ProfileSettings::DataType == MICROSAT) {
        auto& microsat = static_cast<PopulMicrosat&>(sample);
        microsat.countSums = sums;
        microsat.countedCopies = copies;
        microsat.firstLocus = first_locus;
    }
    {
        DistanceSettings changed(s, method, gamma);
        sample.HaplotypesFromGenotypes = haplotypic ? 1 : p.phenotypes_converted;
        sample.test_methods(s);
    }
    RectMat const* computed = sample.HaplDistMat;
    const bool counted = sums && sums->method() != LocusCountSums::NONE;
    if (!computed && !counted) {
        E.error(ERROR, where, 136);
        return 0;
    }
    const int n = sample.haplotypes.count;
    // Labels stay with the matrix, but only while they are one per row.
    if (d.labels && d.size != n) {
        delete[] d.labels;
        d.labels = nullptr;
    }
    const bool constant = computed && computed->constant_mode;
    d.constant_mode = constant;
    if (counted) {
        d.destroy();
    } else if (constant) {
        d.create(2);
    } else {
        d.create(n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j)
                d(i, j) = (*computed)(i, j);
    }
    d.size = n;

    bool due = !constant && ((s.TaskNumber & settings::PAIRWISE_FST) || amova_runs(s));
    // The usable loci belong to the user's AMOVA, not to the selection
    // scan's internal ones, which would rewrite the file at every locus.
    if (report && due && s.results_stream && !s.selection_scan_running) {
        int L = reported_loci(sample);
        write_missing_data_report(*s.results_stream, sample, s.AllowedLevelOfMissingData, L);
        missing_data_file(sample, s, L);
    }
    return 1;
}

bool whole_counts(MY_TIArrayAsVector<PHaploDef> const& records)
{
    for (int r = 0; r < records.count; ++r)
        if (records.data[r]->count != std::floor(records.data[r]->count))
            return false;
    return true;
}

// Whether the AMOVA and the pairwise comparisons can take their sums from
// allele counts, so that the matrix need not be made: microsatellite
// distances computed from the data, whole counts of gene copies, and no
// matrix printed, no network and no Mantel test, which read the matrix
// itself. The pair sums may take every gene copy of the samples and of the
// structure together.
bool sums_from_allele_counts(Project const& p, double& copies)
{
    settings const& s = p.run_settings;
    if (ProfileSettings::DataType != MICROSAT || !s.ComputeDistanceMatrixAMOVA
        || s.ComputeConventionalFST || s.PrintDistanceMatrix || s.PrintMinSpannNetworkGlob
        || (s.TaskNumber & settings::MANTEL_TEST) || s.RecessiveAllelesEM)
        return false;
    copies = 0;
    MY_TIArrayAsVector<Population> const& all = p.samples->Populations;
    for (int i = 0; i < all.count; ++i) {
        Population const& sample = *all.data[i];
        if (!whole_counts(sample.haplotypes) || !whole_counts(sample.geneCopies))
            return false;
        copies += sample.SampleSize;
    }
    Structure const& structure = *p.structure;
    for (int g = 0; structure.Groups && g < structure.NbGroups; ++g)
        for (int k = 0; k < structure.Groups[g].count; ++k)
            copies += structure.Groups[g].data[k]->SampleSize;
    return true;
}

}  // namespace

int Project::calc_dist_matrix(int const& method, double const& gamma)
{
    dist_sums.clear();
    double copies = 0;
    LocusCountSums* sums = sums_from_allele_counts(*this, copies) ? &dist_sums : nullptr;
    return compute_distances(*this, haplo_list, method, gamma, true, dist_mat, WHERE, false,
                             sums, copies);
}

int Project::calc_dist_matrix(Haplo_DB& list, int const& method, double const& gamma,
                              int first_locus)
{
    return compute_distances(*this, list, method, gamma, false, dist_mat, WHERE, false, nullptr,
                             0, first_locus);
}

int Project::calc_dist_matrix(Haplo_DB& list, int const& method, double const& gamma,
                              DistMat& target, const char* where)
{
    return compute_distances(*this, list, method, gamma, false, target, where, true);
}
