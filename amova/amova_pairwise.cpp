// The pairwise comparisons of the samples of a project (see amova_pairwise.h).
//
// For a pair X, Y of nX and nY gene copies (N = nX + nY) the two-sample
// AMOVA takes the pair sums of squared distances within X (S_X), within Y
// (S_Y) and between them (B):
//   WP = S_X / nX + S_Y / nY,   nc = N - (nX^2 + nY^2) / N,
//   Vb = WP / (N - 2),   Va = ((B + S_X + S_Y) / N - WP - Vb) / nc,
//   FST = Va / (Va + Vb).
// The permutation test redistributes the N gene copies (or the individuals)
// between two samples of the observed sizes and counts the splits whose Va
// is not below the observed one. A split leaves the pair sum over all N
// copies, T = B + S_X + S_Y, unchanged, so each permutation computes only
// the two within sums and takes B as T - S_X - S_Y; the P value of FST is that count over the
// number of permutations plus one, with a standard deviation taken from K
// batches of the permutations. The observed and the permuted statistics
// come from one function of the raw sums S_X, S_Y and B (SplitStatistics,
// permutation/split_statistics.h): for whole-number distances the sums are
// exact whichever way they were taken, and a split ties with the observed one
// where its statistic has the same value (TieRule); other distances summed
// in another order may differ in the last bits, and count as ties within a
// tolerance relative to the size of the statistic's terms. For
// microsatellite distances the within sums of a split may come from its
// allele counts (permutation/locus_count_sums.h), at a cost linear in the
// gene copies; for other matrices from its haplotype counts and the square
// copy of the matrix.
//
// Where no matrix was made (Amova::alleleSums), the observed sums of every
// sample and pair come from the samples' allele counts. The permuted ones
// take the way of fewest steps for the pair (permutation/pair_split_sums.h).
//
// The observed sums take the haplotype counts from the samples' records; only
// the permutations hold a haplotype index per gene copy of the pair, and a
// pair with more gene copies than such a vector may hold (core/table_budget.h)
// is refused its tests before any pair is compared, its P values -1; so is a
// pair whose vector the memory cannot hold, when its test comes.

#include "amova/amova_pairwise.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "amova/amova.h"
#include "amova/permutation/amova_shuffle.h"
#include "amova/permutation/amova_tests.h"
#include "amova/permutation/locus_count_sums.h"
#include "amova/permutation/pair_split_sums.h"
#include "amova/permutation/permutation_limits.h"
#include "amova/permutation/split_statistics.h"
#include "analyses/popgen/pop_genetics.h"
#include "app/settings.h"
#include "comparisons/mantel.h"
#include "comparisons/solve_div_times.h"
#include "core/errors.h"
#include "core/random.h"
#include "core/table_budget.h"
#include "model/dist_mat.h"
#include "model/population.h"
#include "project/samples.h"

namespace {

const char* const WHERE = "Amova::CalcPairDist()";

// The observed sums of a sample, computed at its first pair and kept for
// the others: its pair sum S, as the sums computed it.
struct SampleSums {
    bool done = false;
    double s = 0.0;
};

// Sums of distances taken in another order may differ in their last bits
// unless every distance is a whole number and every sum of N gene copies
// stays below 2^53, where the sums are exact.
bool whole_sums(DistMat const& d, double N)
{
    double largest = 0;
    for (int a = 0; a < d.size; ++a)
        for (int b = 0; b <= a; ++b) {
            const double distance = std::fabs(d(a, b));
            if (distance != std::floor(distance))
                return false;
            largest = std::max(largest, distance);
        }
    return largest * N * N / 2 < permutation_limits::exact_sum;
}

// The samples in the order of their sample indices when these number them
// 0 .. n-1, otherwise in list order.
std::vector<Population*> population_table(Samples const& samples)
{
    const int n = samples.Populations.count;
    std::vector<Population*> table(n, nullptr);
    for (int k = 0; k < n; ++k) {
        Population* p = samples.Populations.data[k];
        int at = p->sample_index;
        if (at < 0 || at >= n || table[at] != nullptr) {
            for (int m = 0; m < n; ++m)
                table[m] = samples.Populations.data[m];
            return table;
        }
        table[at] = p;
    }
    return table;
}

// Gene copies of the list the pairwise comparisons read.
double listed_copies(Population const* p)
{
    MY_TIArrayAsVector<PHaploDef> const& list =
        p->profile.GenotypicData ? p->geneCopies : p->haplotypes;
    double copies = 0;
    for (int r = 0; r < list.count; ++r)
        if (list.data[r]->count > 0)
            copies += list.data[r]->count;
    return copies;
}

double largest_sample(std::vector<Population*> const& pops)
{
    double largest = 0;
    for (Population const* p : pops)
        largest = std::max(largest, p->SampleSize);
    return largest;
}

// True when every gene copy of the samples has a row of the distance matrix;
// otherwise ERROR 135, and no FST can be computed.
bool samples_fit_matrix(std::vector<Population*> const& pops, int size)
{
    for (Population const* p : pops) {
        MY_TIArrayAsVector<PHaploDef> const& list =
            p->profile.GenotypicData ? p->geneCopies : p->haplotypes;
        for (int r = 0; r < list.count; ++r) {
            PHaploDef const* record = list.data[r];
            if (record->count > 0
                && (!record->haplotype || record->haplotype->matrix_index < 0
                    || record->haplotype->matrix_index >= size)) {
                E.error(ERROR, WHERE, 135);
                return false;
            }
        }
    }
    return true;
}

// True when the list of every sample holds all its gene copies; otherwise
// ERROR 2: a table computed from empty or partial lists would read as a
// result.
bool samples_listed(std::vector<Population*> const& pops)
{
    for (Population const* p : pops)
        if (listed_copies(p) != p->SampleSize) {
            E.error(ERROR, WHERE, 2);
            return false;
        }
    return true;
}

// The counts of the sample's haplotypes from the records the comparisons
// read. The records' haplotypes have rows of the matrix (samples_fit_matrix).
void count_listed_copies(Population* p)
{
    p->SetUpVectorsFromRecords(p->profile.GenotypicData ? p->geneCopies : p->haplotypes);
}

// Whether the pair's gene copies, one index each, may be held for the
// permutations.
bool pair_fits(Population const* x, Population const* y)
{
    return table_budget::fits(x->SampleSize + y->SampleSize, sizeof(int));
}

// "Pairwise permutation tests of samples i+1 and j+1 not computed: their N
// gene copies <reason>" in the log and the results; the reason is kept for
// the note under the table of P values.
void report_untested_pair(settings const& s, std::vector<Population*> const& pops, int i, int j,
                          std::string const& reason, PairwiseTables& t)
{
    if (std::find(t.untestedReasons.begin(), t.untestedReasons.end(), reason)
        == t.untestedReasons.end())
        t.untestedReasons.push_back(reason);
    report_test_not_computed(
        s,
        "Pairwise permutation tests of samples " + std::to_string(i + 1) + " and "
            + std::to_string(j + 1),
        "their " + std::to_string(static_cast<long long>(pops[i]->SampleSize + pops[j]->SampleSize))
            + " gene copies " + reason);
}

// The pairs too large to permute, each refused with its reason in the log
// and the results.
void report_untestable_pairs(settings const& s, std::vector<Population*> const& pops,
                             PairwiseTables& t)
{
    const int n = static_cast<int>(pops.size());
    const std::string beyond = beyond_permutable_copies();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (!pair_fits(pops[i], pops[j]))
                report_untested_pair(s, pops, i, j, beyond, t);
}

// A Mantel test asked for when the comparisons end before their FST matrix:
// it runs on a user's Y matrix, or says why it did not run.
void mantel_without_fst(settings& s, Mantel* mantel, Samples const& samples)
{
    if (!(s.TaskNumber & settings::MANTEL_TEST) || mantel == nullptr)
        return;
    std::vector<Population*> pops = population_table(samples);
    mantel->run_asked_test(s, nullptr, pops.data(), static_cast<int>(pops.size()));
}

// The Amova object's population table is replaced by the table of all
// samples while the comparisons run; every exit puts it back and frees the
// samples' permutation vectors.
class PopulationTableSwap {
public:
    PopulationTableSwap(Amova& amova, std::vector<Population*> table) : amova_(amova)
    {
        saved_.swap(amova_.popTable);
        amova_.popTable = std::move(table);
    }
    ~PopulationTableSwap()
    {
        release_permutation_vectors();
        amova_.popTable.swap(saved_);
    }
    void release_permutation_vectors()
    {
        for (Population* p : amova_.popTable)
            p->DeletePermutationVectors();
    }
    PopulationTableSwap(PopulationTableSwap const&) = delete;
    PopulationTableSwap& operator=(PopulationTableSwap const&) = delete;

private:
    Amova& amova_;
    std::vector<Population*> saved_;
};

// The pair loop of one call.
class PairwiseRun {
public:
    PairwiseRun(Amova& amova, PairwiseTables& tables, int batches, bool by_individuals,
                LocusCountSums const& counts)
        : a_(amova), s_(amova.runSettings), d_(*amova.distMat), square_(&amova.squareDist),
          counts_(counts), t_(tables), pops_(amova.popTable), byIndividuals_(by_individuals),
          sums_(pops_.size()),
          split_(counts, amova.distMat->size, *amova.distMat, &amova.squareDist,
                 amova.runSettings.forced_permutation_way)
    {
        if (amova.alleleSums)
            tallies_.resize(pops_.size());
        batches_ = batches;
        batch_.assign(batches_, 0.0);
    }

    // PiX of every sample that no pair has reached (the one sample of a
    // one-sample project): its counts set up from its own gene copies.
    void remaining_sums()
    {
        for (std::size_t k = 0; k < pops_.size(); ++k) {
            Population* p = pops_[k];
            if (sums_[k].done || !(p->SampleSize > 0))
                continue;
            count_listed_copies(p);
            observed_sums(static_cast<int>(k));
        }
    }

    // Steps A to D for the pair (i, j); false when the stop request ended it.
    bool compare(int i, int j, bool fst_needed)
    {
        if (fst_needed && !observed_amova(i, j))
            return true;
        if (s_.ComputeDeltaMuSqr)
            delta_mu_square(i, j);
        bool estimated = s_.UnequalPopSizeDiv && divergence(i, j);
        if (t_.testOn && fst_needed)
            return permutation_test(i, j, estimated);
        return true;
    }

private:
    Amova& a_;
    settings& s_;
    DistMat const& d_;
    SquareDistances const* square_;
    LocusCountSums const& counts_;  // the within sums from allele counts, where they apply
    PairwiseTables& t_;
    std::vector<Population*> const& pops_;
    bool byIndividuals_;
    std::vector<SampleSums> sums_;
    // Without a matrix: the allele counts of each sample, from its first pair.
    std::vector<LocusCountSums::Tally> tallies_;
    std::vector<int> ids_;  // of the permutations: a haplotype index per gene copy, X first
    PairSplitSums split_;   // the permuted sums from the allele counts
    int batches_;
    std::vector<double> batch_;
    double nX_ = 0, nY_ = 0, N_ = 0, nc_ = 0;
    double between_ = 0;  // B, the observed pair sum between the two samples
    double total_ = 0;    // T, the observed pair sum over all copies of the pair
    int whole_ = -1;    // whether the sums are exact (-1: not yet known)

    // Step A. False for a pair without degrees of freedom, which is marked
    // as a pair that cannot be compared.
    bool observed_amova(int i, int j)
    {
        Population* x = pops_[i];
        Population* y = pops_[j];
        nX_ = x->SampleSize;
        nY_ = y->SampleSize;
        N_ = nX_ + nY_;
        nc_ = N_ > 0 ? N_ - (nX_ * nX_ + nY_ * nY_) / N_ : 0.0;
        a_.nCoef1 = nc_;
        if (nc_ == 0.0) {
            E.error(ERROR, WHERE, 72);
            t_.impossiblePair = true;
            t_.fstP(i, j) = t_.piXYP(i, j) = t_.corrPiXYP(i, j) = -1.0;
            if (s_.UnequalPopSizeDiv)
                t_.tauP(i, j) = t_.kP(i, j) = t_.theta0P(i, j) = -1.0;
            return false;
        }
        count_listed_copies(x);
        count_listed_copies(y);
        observed_sums(i);
        observed_sums(j);

        between_ = tallies_.empty() ? x->ComputeSSDAP(y, d_)
                                    : counts_.between_sum(tallies_[i], tallies_[j]);
        total_ = between_ + sums_[i].s + sums_[j].s;
        const SplitStatistics observed(sums_[i].s, sums_[j].s, between_,
                                       SplitSizes(nX_, nY_));
        const double va = observed.va, vb = observed.vb;
        t_.fst(i, j) = va + vb > 0 ? va / (va + vb) : va * 100000.0;
        t_.va(i, j) = va;
        t_.pairDiff(i, j) = observed.piXY;
        t_.pairDiff(j, i) = observed.corrected();
        return true;
    }

    void observed_sums(int k)
    {
        SampleSums& c = sums_[k];
        if (c.done)
            return;
        Population* p = pops_[k];
        if (tallies_.empty()) {
            p->ComputeSSDWP(d_, square_);
        } else {
            counts_.tally(p->presentHaplos, p->permCounts, p->numPresentHaplos, tallies_[k]);
            p->set_within_sum(counts_.within_sum(tallies_[k]));
        }
        c.done = true;
        c.s = p->ssdWithinSum;
        t_.pairDiff(k, k) = mean_within_difference(c.s, p->SampleSize);
    }

    void untested(int i, int j)
    {
        t_.fstP(i, j) = t_.piXYP(i, j) = t_.corrPiXYP(i, j) = -1.0;
        if (s_.UnequalPopSizeDiv)
            t_.tauP(i, j) = t_.kP(i, j) = t_.theta0P(i, j) = -1.0;
    }

    // Step B: the mean squared difference of the mean allele sizes over the
    // loci where both samples have a size.
    void delta_mu_square(int i, int j)
    {
        auto* x = dynamic_cast<PopGenetics*>(pops_[i]);
        auto* y = dynamic_cast<PopGenetics*>(pops_[j]);
        if (!x || !y)
            return;
        int loci = std::min(x->LocusMeanAlleleSize.count, y->LocusMeanAlleleSize.count);
        double sum = 0;
        int used = 0;
        for (int l = 0; l < loci; ++l) {
            double mx = x->LocusMeanAlleleSize[l], my = y->LocusMeanAlleleSize[l];
            if (mx == 0.0 || my == 0.0)
                continue;
            sum += (mx - my) * (mx - my);
            ++used;
        }
        t_.deltaMu(i, j) = used > 0 ? sum / used : 0.0;
    }

    // Step C: a sample without differences leaves the pair unestimated,
    // unmarked. An estimate that failed or lies outside the model is marked.
    // True when the pair has an estimate its permutations can test.
    bool divergence(int i, int j)
    {
        double piX = t_.pairDiff(i, i), piY = t_.pairDiff(j, j), piXY = t_.pairDiff(i, j);
        t_.divFailed(i, j) = 0.0;
        if (piX == 0.0 || piY == 0.0 || piXY == 0.0)
            return false;
        TSolveDivTimes div(piX, piY, piXY);
        bool estimated = div.solve(50) == 0 && div.within_model();
        t_.tau(i, j) = static_cast<double>(div.tau);
        t_.k(i, j) = static_cast<double>(div.k);
        t_.theta0(i, j) = static_cast<double>(div.theta0);
        t_.divFailed(i, j) = estimated ? 0.0 : 1.0;
        return estimated;
    }

    // The way of the pair's permuted within sums; the matrix way reads the
    // square copy of the matrix, made at the first pair that takes it.
    void prepare_permuted_sums(Population const* x, Population const* y)
    {
        const bool matrix = tallies_.empty();
        split_.prepare(x, y, total_, a_.numPermutations, byIndividuals_, matrix, ids_);
        if (split_.way() == PairSplitSums::MATRIX && a_.squareDist.size() == 0)
            a_.squareDist.assign(d_);
    }

    // Whether the pair sums are exact whatever the order they are taken in:
    // from allele counts, or from a matrix of whole numbers.
    bool exact_sums()
    {
        if (whole_ < 0)
            whole_ = !tallies_.empty() || counts_.method() != LocusCountSums::NONE
                     || whole_sums(d_, 2 * largest_sample(pops_));
        return whole_ != 0;
    }

    // Step D. Every permuted replicate with non-zero differences gets its
    // divergence estimate; one that succeeds enters the P values of tau, k
    // and theta0 whatever its values (a negative tau' is below any observed
    // tau), so that they are shares of the same null distribution. They are
    // computed only for an observed estimate within the model. A pair too
    // large to permute (refused up front, or its vector not held) gets P
    // values of -1.
    bool permutation_test(int i, int j, bool estimated)
    {
        Population* x = pops_[i];
        Population* y = pops_[j];
        if (!pair_fits(x, y)) {
            untested(i, j);
            return true;
        }
        // What fits the budget may still be more than the memory left.
        try {
            ids_.resize(static_cast<std::size_t>(N_));
        } catch (std::bad_alloc const&) {
            report_untested_pair(s_, pops_, i, j, kCopiesNotHeldInMemory, t_);
            untested(i, j);
            return true;
        }
        fill_bipop_vector(x, y, ids_.data());
        const int P = a_.numPermutations;
        const int N = static_cast<int>(N_);
        const int nX = static_cast<int>(nX_);
        const double sXObserved = sums_[i].s, sYObserved = sums_[j].s;
        const SplitSizes sizes(nX_, nY_);
        const TieRule tie(exact_sums(), sizes, sXObserved, sYObserved, between_);
        const bool divergence = s_.UnequalPopSizeDiv != 0;
        prepare_permuted_sums(x, y);
        std::fill(batch_.begin(), batch_.end(), 0.0);
        long hits = 0, piXYHits = 0, correctedHits = 0;
        long entered = 0, tauHits = 0, kHits = 0, theta0Hits = 0;

        for (int p = 0; p < P; ++p) {
            shuffle_pair_vector(ids_.data(), nX, N, byIndividuals_);
            double sX = 0, sY = 0;
            split_.sums(x, y, ids_.data(), sX, sY);
            const double permutedBetween = total_ - sX - sY;
            const Hits hit = tie.hits(sX, sY, permutedBetween);
            if (hit.va) {
                ++hits;
                batch_[p % batches_] += 1.0;
            }
            piXYHits += hit.piXY;
            correctedHits += hit.corrected;
            if (divergence) {
                const SplitStatistics permuted(sX, sY, permutedBetween, sizes);
                if (permuted.piX != 0.0 && permuted.piY != 0.0 && permuted.piXY != 0.0) {
                    TSolveDivTimes div(permuted.piX, permuted.piY, permuted.piXY);
                    if (div.solve(20) == 0 && estimated) {
                        ++entered;
                        tauHits += div.tau >= t_.tau(i, j);
                        kHits += div.k >= t_.k(i, j);
                        theta0Hits += div.theta0 >= t_.theta0(i, j);
                    }
                }
            }
            if (p % 100 == 0) {
                settings::global_work_done += 1.0;
                settings::print_message();
                if (s_.stop_requested)
                    return false;
            }
        }

        double pFst = static_cast<double>(hits) / (P + 1);
        double perBatch = static_cast<double>(P / batches_);
        double spread = 0;
        for (double& b : batch_) {
            b /= perBatch;
            spread += (b - pFst) * (b - pFst);
        }
        t_.fstP(i, j) = pFst;
        t_.fstPsd(i, j) = batches_ >= 2 ? std::sqrt(spread / ((batches_ - 1.0) * batches_)) : 0.0;
        t_.piXYP(i, j) = static_cast<double>(piXYHits) / P;
        t_.corrPiXYP(i, j) = static_cast<double>(correctedHits) / P;
        if (divergence) {
            t_.tauP(i, j) = entered > 0 ? static_cast<double>(tauHits) / entered : -1.0;
            t_.kP(i, j) = entered > 0 ? static_cast<double>(kHits) / entered : -1.0;
            t_.theta0P(i, j) = entered > 0 ? static_cast<double>(theta0Hits) / entered : -1.0;
            t_.divReplicates(i, j) = static_cast<double>(entered);
        }
        return true;
    }
};

}  // namespace

PairwiseTables::PairwiseTables(int n_, bool delta_mu, bool divergence)
    : n(n_), pairDiff(n_, n_), fst(n_), va(n_), fstP(n_), fstPsd(n_), piXYP(n_),
      corrPiXYP(n_), deltaMu(delta_mu ? n_ : 0), tau(divergence ? n_ : 0),
      k(divergence ? n_ : 0), theta0(divergence ? n_ : 0), divFailed(divergence ? n_ : 0),
      tauP(divergence ? n_ : 0), kP(divergence ? n_ : 0), theta0P(divergence ? n_ : 0),
      divReplicates(divergence ? n_ : 0), impossiblePair(false), testOn(false),
      fstComputed(false), permutations(0)
{
}

void fill_bipop_vector(Population const* first, Population const* second, int* ids)
{
    bool haplotypic = first->profile.GenotypicData == 0;
    int at = 0;
    for (Population const* p : {first, second})
        at += p->write_gene_copy_rows(haplotypic ? p->haplotypes : p->geneCopies, ids + at);
}

// Partial Fisher-Yates from the end: each of the units from the last down to
// the first of the second sample takes a unit drawn uniformly among itself
// and those before it, so that every split of the N units into the two
// sample sizes is equally likely.
void shuffle_pair_vector(int* ids, int nX, int N, bool by_individuals)
{
    if (by_individuals)
        shuffle_block(0, nX / 2, N / 2, IndividualExchange{ids});
    else
        shuffle_block(0, nX, N, CopyExchange{ids});
}

int Amova::CalcPairDist()
{
    settings& s = runSettings;
    const int n = samples->Populations.count;
    PairwiseTables t(n, s.ComputeDeltaMuSqr != 0, s.UnequalPopSizeDiv != 0);
    const bool mantel_asked = (s.TaskNumber & settings::MANTEL_TEST) != 0;
    // A Mantel test whose Y matrix comes from FST needs FST even when the
    // pairwise comparisons are not asked for themselves.
    const bool fst_for_mantel = mantel_asked && mantel && !same_text(mantel->YMatrix, "custom");

    numPermutations = s.NumPermutationsFST;
    if (numPermutations <= 0) {
        numPermutations = 1;
        s.TestSignificancePairewiseFST = 0;
    } else {
        s.TestSignificancePairewiseFST = s.ComputePairwiseFST || s.PrintMissIntermatchs ? 1 : 0;
    }
    t.testOn = s.TestSignificancePairewiseFST == 1;
    if (samples->GenotypicData && !samples->GameticPhase && s.RecessiveAllelesEM) {
        if (s.results_stream)
            *s.results_stream << "Population pairwise FSTs not possible with recessive Data"
                              << std::endl;
        mantel_without_fst(s, mantel, *samples);
        return 1;
    }
    // K batches of the permutations for the s.d. of the P value; the count
    // is raised to a multiple of K, counted in 64 bits: a count beyond the
    // int range is refused, as the AMOVA designs refuse theirs.
    int K = static_cast<int>(std::sqrt(static_cast<double>(numPermutations)));
    long long total = (static_cast<long long>(numPermutations) / K + 1) * K;
    if (total > INT_MAX) {
        report_refused_permutation_count(s, "Pairwise comparisons", s.NumPermutationsFST);
        mantel_without_fst(s, mantel, *samples);
        return 0;
    }
    numPermutations = static_cast<int>(total);
    t.permutations = numPermutations;
    if (s.stop_requested)
        return 0;

    std::strcpy(settings::message, "Computing pairwise distances...");
    std::clock_t start = std::clock();
    PopulationTableSwap swap(*this, population_table(*samples));
    for (Population* p : popTable)
        p->CreatePermutationVectors(distMat->size);

    const bool report = (s.TaskNumber & settings::PAIRWISE_FST) || s.ComputeDeltaMuSqr;
    if (report || fst_for_mantel) {
        const bool fst_needed = s.ComputePairwiseFST || s.PrintMissIntermatchs || fst_for_mantel;
        if (fst_needed
            && (!samples_listed(popTable) || !samples_fit_matrix(popTable, distMat->size))) {
            mantel_without_fst(s, mantel, *samples);
            return 1;
        }
        if (s.ComputeDeltaMuSqr)
            for (Population* p : popTable)
                if (auto* g = dynamic_cast<PopGenetics*>(p))
                    g->computeMeanAlleleSizes();
        bool by_individuals = samples->GenotypicData && !samples->GameticPhase;
        // The allele counts pay for themselves over the permutations only.
        LocusCountSums counts;
        if (t.testOn && fst_needed && ProfileSettings::DataType == MICROSAT && haploDB
            && !popTable.empty() && !alleleSums)
            counts.set_up(*distMat, *haploDB, popTable[0]->profile.MissingData,
                          2 * largest_sample(popTable));
        if (report && t.testOn && fst_needed)
            report_untestable_pairs(s, popTable, t);
        PairwiseRun run(*this, t, K, by_individuals, alleleSums ? *alleleSums : counts);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (!run.compare(i, j, fst_needed))
                    return 0;
        if (fst_needed)
            run.remaining_sums();
        t.fstComputed = fst_needed;
        swap.release_permutation_vectors();
        if (report)
            print_pairwise_report(s, t, popTable.data(), start);
    }
    if (s.results_stream)
        *s.results_stream << std::endl;
    if (mantel_asked && mantel)
        mantel->run_asked_test(s, &t.fst, popTable.data(), n);
    return 1;
}
