// Sums of squared deviations of the AMOVA (Excoffier, Smouse and Quattro
// 1992): pair sums of squared distances d(a, b) within and between samples.
//
// Each sum runs over unordered pairs of distinct gene copies; the AMOVA sum
// of squares of n gene copies is their pair sum divided by n. The sums work
// on the counts of the distinct haplotypes present (permCounts and
// presentHaplos), so that the thousands of recomputations of a permutation
// test cost the square of the number of distinct haplotypes, not of copies.
// Where no matrix was made, the observed sums come from the allele counts of
// the samples (permutation/locus_count_sums.h), the same whole numbers; the
// permuted ones from the allele counts of each population's distinct
// haplotypes, or from a table of the distances between all haplotypes where
// the permutations read it often enough to pay for it.

#include <algorithm>
#include <numeric>
#include <vector>

#include "amova/amova.h"
#include "amova/permutation/locus_count_sums.h"
#include "amova/permutation/permutation_plan.h"
#include "amova/permutation/square_distances.h"
#include "app/settings.h"
#include "model/dist_mat.h"
#include "model/population.h"

namespace {

// The present haplotypes index rows below numMatrixHaplos, the size the
// permutation vectors were made for: where the matrix holds that many rows,
// the inner loops read its cells without the checks of operator().
bool rows_cover(DistMat const& d, Population const& p)
{
    return !d.constant_mode && p.numMatrixHaplos <= d.n;
}

bool rows_cover(SquareDistances const* square, Population const& p)
{
    return square && p.numMatrixHaplos <= square->size();
}

// Rows of the triangular matrix as the inner loops read them: checked, or
// unchecked where the rows cover.
struct CheckedRow {
    DistMat const& d;
    int a;
    double operator[](int b) const { return d(a, b); }
};
struct UncheckedRow {
    DistMat const& d;
    int a;
    double operator[](int b) const { return d.cell(a, b); }
};

// The sum over the partners of haplotype a that follow it in the present
// list, sum_j count(b_j) d(a, b_j), in four partial sums so that the
// additions need not wait for each other.
template <class Row>
double partner_sum(Population const& p, int from, Row const& row)
{
    int const* present = p.presentHaplos;
    double const* count = p.permCounts;
    const int m = p.numPresentHaplos;
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int j = from;
    for (; j + 3 < m; j += 4) {
        s0 += count[present[j]] * row[present[j]];
        s1 += count[present[j + 1]] * row[present[j + 1]];
        s2 += count[present[j + 2]] * row[present[j + 2]];
        s3 += count[present[j + 3]] * row[present[j + 3]];
    }
    for (; j < m; ++j)
        s0 += count[present[j]] * row[present[j]];
    return (s0 + s1) + (s2 + s3);
}

// Each present haplotype a of count c adds its c(c-1)/2 pairs of copies at
// d(a, a) and its pairs with the copies of the haplotypes after it. The
// order of the additions is the same whatever the row reader, so that the
// observed and the permuted sums of one split agree to the last bit.
template <class RowOf>
double within_sum(Population const& p, RowOf row_of)
{
    double sum = 0;
    for (int i = 0; i < p.numPresentHaplos; ++i) {
        int a = p.presentHaplos[i];
        double c = p.permCounts[a];
        auto const row = row_of(a);
        sum += c * (0.5 * (c - 1) * row[a] + partner_sum(p, i + 1, row));
    }
    return sum;
}

template <class Distance>
double between_sum(Population const& p, Population const& other, Distance distance)
{
    double sum = 0;
    for (int i = 0; i < p.numPresentHaplos; ++i) {
        int a = p.presentHaplos[i];
        double c = p.permCounts[a];
        for (int j = 0; j < other.numPresentHaplos; ++j) {
            int b = other.presentHaplos[j];
            sum += c * other.permCounts[b] * distance(a, b);
        }
    }
    return sum;
}

}  // namespace

double* Population::ComputeSSDWP(DistMat const& d, SquareDistances const* square)
{
    double sum = 0;
    if (rows_cover(square, *this) && square->whole())
        sum = within_sum(*this, [square](int a) { return square->whole_row(a); });
    else if (rows_cover(square, *this))
        sum = within_sum(*this, [square](int a) { return square->row(a); });
    else if (rows_cover(d, *this))
        sum = within_sum(*this, [&d](int a) { return UncheckedRow{d, a}; });
    else
        sum = within_sum(*this, [&d](int a) { return CheckedRow{d, a}; });
    set_within_sum(sum);
    return &ssdWithinSum;
}

void Population::set_within_sum(double sum)
{
    ssdWithinSum = sum;
    ssdWithin = SampleSize > 0 ? sum / SampleSize : 0.0;
}

double* Population::SSDWP_div_freq(DistMat const& d, SquareDistances const* square)
{
    ComputeSSDWP(d, square);
    return &ssdWithin;
}

double Population::ComputeSSDAP(Population const* other, DistMat const& d) const
{
    if (rows_cover(d, *this) && rows_cover(d, *other))
        return between_sum(*this, *other, [&d](int a, int b) { return d.cell(a, b); });
    return between_sum(*this, *other, [&d](int a, int b) { return d(a, b); });
}

void Amova::compute_SSDP()
{
    size_t P = popTable.size();
    if (alleleSums) {
        std::vector<LocusCountSums::Tally> tallies(P);
        for (size_t i = 0; i < P; ++i) {
            Population* p = popTable[i];
            alleleSums->tally(p->presentHaplos, p->permCounts, p->numPresentHaplos, tallies[i]);
            p->set_within_sum(alleleSums->within_sum(tallies[i]));
        }
        for (size_t i = 0; i < P; ++i) {
            int ip = popTable[i]->sample_index;
            popPairSSD(ip, ip) = popTable[i]->ssdWithinSum;
            for (size_t j = i + 1; j < P; ++j)
                popPairSSD(ip, popTable[j]->sample_index) =
                    alleleSums->between_sum(tallies[i], tallies[j]);
        }
        return;
    }
    for (size_t i = 0; i < P; ++i) {
        Population* p = popTable[i];
        int ip = p->sample_index;
        popPairSSD(ip, ip) = *p->ComputeSSDWP(*distMat, &squareDist);
        for (size_t j = i + 1; j < P; ++j)
            popPairSSD(ip, popTable[j]->sample_index) = p->ComputeSSDAP(popTable[j], *distMat);
    }
}

void Amova::compute_population_SSDWP(Population& p)
{
    if (!alleleSums || squareDist.size() > 0) {
        p.ComputeSSDWP(*distMat, &squareDist);
        return;
    }
    p.set_within_sum(alleleSums->within_sum(p.presentHaplos, p.numPresentHaplos, p.permCounts));
}

// The table of the distances between all haplotypes where the plan finds
// it cheaper over the permutations than the populations' allele counts:
// each population of h distinct haplotypes (at most its copies) and each
// individual whose copies are paired cost L steps from the counts, about
// h^2 / 2 and 1 from the table.
void Amova::choose_permuted_sums(double recounts)
{
    if (!alleleSums || squareDist.size() > 0)
        return;
    const double H = distMat->size;
    permutation_plan::DesignSizes sizes;
    sizes.recounts = recounts;
    sizes.loci = alleleSums->loci();
    for (Population const* p : popTable)
        sizes.populations.push_back({p->SampleSize, std::min(p->SampleSize, H)});
    sizes.haplotypes = H;
    sizes.individuals = individualLevel ? totalGeneCopies / 2 : 0;
    sizes.matrix = false;
    sizes.forced = runSettings.forced_permutation_way;
    if (permutation_plan::design_way(sizes) != permutation_plan::MATRIX)
        return;
    std::vector<int> rows(distMat->size);
    std::iota(rows.begin(), rows.end(), 0);
    squareDist.assign(*alleleSums, rows);
}

double Amova::distance(int a, int b) const
{
    if (!alleleSums)
        return (*distMat)(a, b);
    return squareDist.size() > 0 ? squareDist.whole_row(a)[b] : alleleSums->distance(a, b);
}

void Amova::compute_total_SSD()
{
    double sum = 0;
    for (int i = 0; i < popPairSSD.n; ++i)
        for (int j = i; j < popPairSSD.n; ++j)
            sum += popPairSSD(i, j);
    totalPairSSD = sum;
}

double Amova::copy_pairs_sum() const
{
    double sum = 0;
    for (size_t k = 0; k + 1 < haploIndexVector.size(); k += 2)
        sum += distance(haploIndexVector[k], haploIndexVector[k + 1]);
    return sum;
}

// Individuals are consecutive pairs of the index vector; each population's
// within-individual sum is half the sum of its pairs' squared distances.
void Amova::compute_SSDWI()
{
    ssdWI = 0;
    size_t pos = 0;
    for (Population* p : popTable) {
        double sum = 0;
        size_t copies = p->SampleSize > 0 ? static_cast<size_t>(p->SampleSize) : 0;
        for (size_t m = 0; m + 1 < copies; m += 2)
            sum += distance(haploIndexVector[pos + m], haploIndexVector[pos + m + 1]);
        pos += copies;
        p->ssdWithinIndiv = sum * 0.5;
        ssdWI += p->ssdWithinIndiv;
    }
}

double Amova::within_populations_SSD() const
{
    double W = 0;
    for (Population const* p : popTable)
        W += p->ssdWithin;
    return W;
}

double Amova::within_groups_SSD() const
{
    double SSD_G = 0;
    for (size_t g = 0; g < groupSizes.size(); ++g)
        SSD_G += groupPairSSD(g, g) / groupSizes[g];
    return SSD_G;
}

void Amova::compute_SSDWP()
{
    ssdWP = within_populations_SSD();
}

void Amova::compute_SSDAP()
{
    ssdAP = within_groups_SSD() - within_populations_SSD();
}

// The pair sums are over gene copies, so the total SSD divides by their
// number also in the designs that count individuals.
void Amova::compute_SSDAG()
{
    ssdAG = totalPairSSD / totalGeneCopies - within_groups_SSD();
}

void Amova::compute_SSDG_SSDAG()
{
    const size_t G = groupPops.size();
    for (size_t g = 0; g < G; ++g) {
        std::vector<Population*> const& members = groupPops[g];
        double S = 0, size = 0;
        for (size_t k = 0; k < members.size(); ++k) {
            int ip = members[k]->sample_index;
            for (size_t l = k; l < members.size(); ++l)
                S += popPairSSD(ip, members[l]->sample_index);
            size += members[k]->SampleSize;
        }
        groupPairSSD(g, g) = S;
        groupSizes[g] = size;
        groupSSD[g] = S / size;
        for (size_t h = g + 1; h < G; ++h) {
            double cross = 0;
            for (Population const* p : members)
                for (Population const* r : groupPops[h])
                    cross += popPairSSD(p->sample_index, r->sample_index);
            groupPairSSD(g, h) = cross;
        }
    }
    compute_SSDAG();
}

void Amova::partition_sizes(double& Q, double& T) const
{
    Q = 0;
    T = 0;
    for (size_t g = 0; g < groupPops.size(); ++g) {
        double A = 0;
        for (Population const* p : groupPops[g])
            A += p->SampleSize * p->SampleSize;
        Q += A / groupSizes[g];
        T += groupSizes[g] * groupSizes[g];
    }
}

double Amova::permuted_within_sum()
{
    distribute_HaplotypeIndexVector();
    for (Population* p : popTable)
        compute_population_SSDWP(*p);
    return within_populations_SSD();
}
