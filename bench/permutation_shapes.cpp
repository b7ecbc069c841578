// The permutation tests of the AMOVA and of the pairwise FSTs on the shapes
// of microsatellite data that users run, timed as a run computes them (the
// distances or their allele counts, the observed values, the permutations):
// - a worldwide survey (bench_projects.h: 1,350 individuals of unknown phase
//   at 678 loci, 79 samples in 7 regions): the pairwise FSTs with 1,000
//   permutations, the AMOVA of the regions with 10,000;
// - 12 samples of 10 individuals of unknown phase at 300 loci: the pairwise
//   FSTs with 10,000 permutations;
// - few distinct haplotypes of large counts (3 samples of 30 genotypes of
//   known phase, 500 to 2,000 individuals each, at 100 loci): the pairwise
//   FSTs with 1,000 permutations and the AMOVA with the individual level;
// - the 17 colonies of the nancycats data: the pairwise FSTs with 0 and
//   20,000 permutations, "per_pair_permutation" the whole time over the
//   pairs and permutations run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/prepared_project.h"

namespace fs = std::filesystem;

namespace {

bench_projects::ProjectFolder& folder()
{
    static bench_projects::ProjectFolder made("drov_bench_permutations");
    return made;
}

std::string pairwise_keys(int permutations)
{
    return "TaskNumber=1024\nComputePairwiseFST=1\nNumPermutationsFST="
           + std::to_string(permutations)
           + "\nComputeDistanceMatrixAMOVA=1\nAllowedLevelOfMissingData=0.05\n";
}

template <class Write>
void permuted_analysis(benchmark::State& state, std::string const& shape, Write write,
                       std::string const& name, std::string const& keys)
{
    fs::path const& path = folder().get(shape, 0, [&write](fs::path const& p) {
        std::ofstream out(p);
        write(out);
    });
    bench_projects::time_runs(state, path,
                              bench_projects::settings_file(folder().dir, name, keys));
}

void survey(std::ostream& out)
{
    bench_projects::write_survey_shape(out, 1350);
}

void small_samples(std::ostream& out)
{
    bench_projects::write_small_samples_shape(out);
    bench_projects::write_one_group(out, 12);
}

void few_haplotypes(std::ostream& out)
{
    bench_projects::write_few_haplotypes_shape(out);
    bench_projects::write_one_group(out, 3);
}

void nancycats(std::ostream& out)
{
    out << std::ifstream(fs::path(DROV_BENCH_DATA) / "nancycats.drp").rdbuf();
}

void BM_survey_pairwise_1000(benchmark::State& state)
{
    permuted_analysis(state, "survey", survey, "pairwise_1000", pairwise_keys(1000));
}

void BM_survey_amova_regions_10000(benchmark::State& state)
{
    permuted_analysis(state, "survey", survey, "amova_10000", bench_projects::amova_keys(10000, 0));
}

void BM_small_samples_pairwise_10000(benchmark::State& state)
{
    permuted_analysis(state, "small", small_samples, "pairwise_10000", pairwise_keys(10000));
}

void BM_few_haplotypes_pairwise_1000(benchmark::State& state)
{
    permuted_analysis(state, "few", few_haplotypes, "pairwise_1000", pairwise_keys(1000));
}

void BM_few_haplotypes_amova_individuals_1000(benchmark::State& state)
{
    permuted_analysis(state, "few", few_haplotypes, "amova_individuals_1000",
                      bench_projects::amova_keys(1000, 1));
}

// 17 colonies: 136 pairs of P' = (P / K + 1) K permutations, K = sqrt(P).
void BM_nancycats_pairwise(benchmark::State& state)
{
    const int P = static_cast<int>(state.range(0));
    permuted_analysis(state, "nancycats", nancycats, "pairwise_" + std::to_string(P),
                      pairwise_keys(P));
    const int K = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(P))));
    const double runs = 136.0 * std::max(1, (P / K + 1) * K);
    state.counters["per_pair_permutation"] = benchmark::Counter(
        runs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_survey_pairwise_1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_survey_amova_regions_10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_small_samples_pairwise_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_few_haplotypes_pairwise_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_few_haplotypes_amova_individuals_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_nancycats_pairwise)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);
