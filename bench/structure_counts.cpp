// The genetic-structure analyses of microsatellite genotypes at the size of a
// worldwide survey (bench_projects.h: 678 loci, 79 samples in 7 groups, 5%
// of the genotypes missing), with 1/8, 1/4, 1/2 and all of its 1,350
// individuals: the AMOVA of groups without permutations and with 100, with
// and without the individual level, and the pairwise FSTs without
// permutations. Each is timed as GenStructCalculations runs it (the
// distances or their allele counts, then the analysis) on a project read and
// prepared as a run does, its individuals already turned into gene copies by
// a first call. All take
// their sums from allele counts: time and memory grow with the gene copies
// times the loci, and with the pairs of samples times the alleles; each
// permutation of the AMOVA tests adds the gene copies times the loci.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/prepared_project.h"

namespace fs = std::filesystem;

namespace {

const int SURVEY_INDIVIDUALS = 1350;

bench_projects::ProjectFolder& folder()
{
    static bench_projects::ProjectFolder made("drov_bench_structure");
    return made;
}

void structure_analysis(benchmark::State& state, std::string const& name, std::string const& keys)
{
    const int individuals = static_cast<int>(state.range(0));
    fs::path const& path = folder().get("survey", individuals, [individuals](fs::path const& p) {
        std::ofstream out(p);
        bench_projects::write_survey_shape(out, individuals);
    });
    bench_projects::time_runs(state, path,
                              bench_projects::settings_file(folder().dir, name, keys));
    state.counters["gene_copies"] = 2.0 * individuals;
}

void BM_amova_groups(benchmark::State& state)
{
    structure_analysis(state, "amova", bench_projects::amova_keys(0, 0));
}

void BM_amova_groups_individuals(benchmark::State& state)
{
    structure_analysis(state, "amova_individuals", bench_projects::amova_keys(0, 1));
}

// The three tests of the groups of whole individuals, and the four of the
// individual level, which also re-pair gene copies into individuals.
void BM_amova_groups_tested(benchmark::State& state)
{
    structure_analysis(state, "amova_tested", bench_projects::amova_keys(100, 0));
}

void BM_amova_groups_individuals_tested(benchmark::State& state)
{
    structure_analysis(state, "amova_individuals_tested", bench_projects::amova_keys(100, 1));
}

void BM_pairwise_fst(benchmark::State& state)
{
    structure_analysis(state, "pairwise",
                       "TaskNumber=1024\nComputePairwiseFST=1\nNumPermutationsFST=0\n"
                       "ComputeDistanceMatrixAMOVA=1\nAllowedLevelOfMissingData=0.05\n");
}

void survey_sizes(benchmark::internal::Benchmark* b)
{
    for (int part : {8, 4, 2, 1})
        b->Arg(SURVEY_INDIVIDUALS / part);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_amova_groups)->Apply(survey_sizes);
BENCHMARK(BM_amova_groups_individuals)->Apply(survey_sizes);
BENCHMARK(BM_amova_groups_tested)->Apply(survey_sizes);
BENCHMARK(BM_amova_groups_individuals_tested)->Apply(survey_sizes);
BENCHMARK(BM_pairwise_fst)->Apply(survey_sizes);

}  // namespace
