// The costs of the ways of the permuted sums (see permutation_plan.h).

#include "amova/permutation/permutation_plan.h"

#include <cmath>

#include "amova/permutation/permutation_limits.h"

namespace permutation_plan {

namespace {

double copies_of(std::vector<Sample> const& samples)
{
    double N = 0;
    for (Sample const& s : samples)
        N += s.copies;
    return N;
}

// Steps of one permutation.
double copy_counts(std::vector<Sample> const& samples, double L)
{
    return L * copies_of(samples);
}

double haplotype_counts(std::vector<Sample> const& samples, double L)
{
    double steps = copies_of(samples);
    for (Sample const& s : samples)
        steps += s.distinct * L;
    return steps;
}

double square_table(std::vector<Sample> const& samples)
{
    double steps = copies_of(samples);
    for (Sample const& s : samples)
        steps += s.distinct * s.distinct / 2;
    return steps;
}

// Steps of making a table of the distances between h haplotypes at L loci.
double making_table(double h, double L)
{
    return h * (h - 1) / 2 * L;
}

// The cheapest of the ways that apply (finite cost), the first in the
// order of Way on a tie; or the forced way where it applies.
Way cheapest(double const (&cost)[5], int forced)
{
    if (forced >= COPY_COUNTS && forced <= MATRIX && std::isfinite(cost[forced]))
        return static_cast<Way>(forced);
    int best = MATRIX;
    for (int way = MATRIX - 1; way >= COPY_COUNTS; --way)
        if (cost[way] <= cost[best])
            best = way;
    return static_cast<Way>(best);
}

}  // namespace

Way pair_way(PairSizes const& z)
{
    const std::vector<Sample> split = {z.x, z.y};
    const double P = z.permutations, L = z.loci;
    const double N = z.x.copies + z.y.copies, nS = std::fmin(z.x.copies, z.y.copies);
    const double hS = z.smallerDistinct, U = N / 2;
    double cost[5];
    for (double& c : cost)
        c = HUGE_VAL;
    if (z.matrix)
        cost[MATRIX] = P * square_table(split);
    if (L > 0) {
        const double distances = making_table(z.pairDistinct, L);
        cost[COPY_COUNTS] = P * copy_counts(split, L);
        cost[HAPLOTYPE_COUNTS] = P * haplotype_counts(split, L);
        if (z.tables)
            cost[HAPLOTYPE_TABLE] = distances + P * (nS + hS * hS / 2 + hS);
        if (z.tables && z.individuals && U <= permutation_limits::pair_individuals)
            cost[INDIVIDUAL_TABLE] = distances + 2 * U * U + P * (nS * nS / 8 + nS / 2);
    }
    return cheapest(cost, z.forced);
}

Way design_way(DesignSizes const& z)
{
    if (z.matrix || !(z.loci > 0))
        return MATRIX;
    const double R = z.recounts, L = z.loci, U = z.individuals;
    double cost[5];
    for (double& c : cost)
        c = HUGE_VAL;
    cost[HAPLOTYPE_COUNTS] = R * (haplotype_counts(z.populations, L) + U * L);
    cost[MATRIX] = making_table(z.haplotypes, L) + R * (square_table(z.populations) + U);
    return cheapest(cost, z.forced);
}

}  // namespace permutation_plan
