// The locus-by-locus AMOVA at user sizes: 1,000 gene copies at 30
// multi-allelic loci with 10,000 permutations (30 AMOVAs of 3 tests of
// 10,100 permutations each), 1,000 SNP loci with 1,000 permutations, and the
// 20,000 bootstrap replicates of the average over 1,000 loci; and whole runs
// of the locus-by-locus AMOVA with the individual level on 4,250,000
// microsatellite genotypes of unknown phase in 6 records at 3 loci, whose
// one-locus copies keep the records' counts. Each reports the peak resident
// memory of the process (the records keep every locus's null distributions
// until the average is written).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "amova/amova_table.h"
#include "app/glbobj.h"
#include "app/startup.h"
#include "bench/bench_projects.h"
#include "bench/prepared_project.h"
#include "core/random.h"
#include "project/project.h"

namespace {

// Two kinds of benchmark share this file: run_loci builds a project in memory with make_project
// and times LocusByLocusAMOVA on it, sending results to a scratch file in the temporary folder,
// while BM_CountedGenotypesIndividualLevel writes a project file and a settings file into a
// temporary ProjectFolder and times whole Project runs. BM_BootstrapOverThousandLoci times only
// the average printed from hand-filled AMOVA_table records. Each timed loop runs once. peak_rss_mb
// is read after the loop and reports the largest resident size the process has reached since it
// started, so it can include earlier benchmarks of the same process.
double peak_rss_mb()
{
    rusage usage{};
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Haplotypic samples of `copies` gene copies each in two groups, one
// character per locus drawn from `alleles` letters.
std::unique_ptr<Project> make_project(int populations, int copies, int loci, int alleles,
                                      int permutations, std::fstream& out)
{
    // The global objects are set up before a Project is made. DataType and LocusSeparator are
    // static members, so they hold for every profile.
    initialize_drovalen_global_objects();
    auto p = std::make_unique<Project>();
    ProfileSettings::DataType = STANDARD;
    ProfileSettings::LocusSeparator = 0;
    p->profile.GenotypicData = 0;
    // The samples' ProfileSettings part takes the project profile, so the samples also see
    // GenotypicData 0.
    static_cast<ProfileSettings&>(*p->samples) = p->profile;
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> letter(0, alleles - 1);
    for (int k = 0; k < populations; ++k) {
        std::string name = "pop" + std::to_string(k);
        Population* pop = new Population(my_string(name.c_str()), k, p->profile);
        pop->alleleDB = &p->allele_db;
        for (int c = 0; c < copies; ++c) {
            std::string content;
            for (int l = 0; l < loci; ++l)
                content += static_cast<char>('A' + (letter(gen) + k * (l % 2)) % alleles);
            my_string text(content.c_str());
            // Equal contents share one HaploDef whose count grows. A new one is named h<number
            // already listed> before it is added.
            HaploDef* def = p->haplo_list.find(text);
            if (!def) {
                std::string id = "h" + std::to_string(p->haplo_list.list.count);
                def = new HaploDef(my_string(id.c_str()));
                def->content = text;
                p->haplo_list.list.Add(def);
            }
            def->count += 1;
            pop->haplotypes.Add(new PHaploDef(def, 1));
            pop->SampleSize += 1;
            pop->num_haplotypes += 1;
        }
        p->samples->Populations.Add(pop);
    }
    p->samples->Populations.data[0]->make_all_blanks(0);
    p->build_all_vectors(p->allele_db);
    Structure& st = *p->structure;
    st.NbGroups = 2;
    st.GroupSizes = new int[2]();
    st.Groups = new MY_TIArrayAsVector<Population>[2];
    for (int k = 0; k < populations; ++k) {
        // With 4 populations, k = 0 and 1 go to group 0 and k = 2 and 3 go to group 1.
        int g = k * 2 / populations;
        st.Groups[g].owns = 0;
        st.Groups[g].Add(p->samples->Populations.data[k]);
        st.GroupSizes[g] += 1;
        st.NbMembers += 1;
    }
    settings& s = p->run_settings;
    s.results_stream = &out;
    s.TaskNumber = settings::AMOVA;
    s.LocByLocAMOVA = 1;
    s.HaplAMOVA = 0;
    s.ComputeDistanceMatrixAMOVA = 1;
    s.ComputeConventionalFST = 0;
    s.IncludeIndividualLevel = 0;
    s.NumPermutationsAMOVA = permutations;
    s.KeepNullDistrib = 0;
    s.PopSpecificFST = s.PopSpecificFIS = 0;
    s.ComputePairwiseFST = s.ComputeDeltaMuSqr = s.PrintMissIntermatchs = 0;
    s.current_samples = p->samples;
    return p;
}

std::string scratch_file()
{
    return (std::filesystem::temp_directory_path() / "bench_locus_by_locus.txt").string();
}

void run_loci(benchmark::State& state, int populations, int copies, int loci, int alleles,
              int permutations)
{
    std::fstream out(scratch_file(), std::ios::out | std::ios::trunc);
    auto p = make_project(populations, copies, loci, alleles, permutations, out);
    long seed = -9;
    // The generator gets a fixed negative seed before the timed loop, so each process starts from
    // the same state.
    ran3(&seed);
    for (auto _ : state)
        p->LocusByLocusAMOVA(&out);
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_ThirtyLociTenThousandPermutations(benchmark::State& state)
{
    // 4 populations of 250 copies make 1,000 gene copies at 30 loci of 8 alleles.
    run_loci(state, 4, 250, 30, 8, 10000);
}
BENCHMARK(BM_ThirtyLociTenThousandPermutations)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ThousandSnpLociThousandPermutations(benchmark::State& state)
{
    // 4 populations of 25 copies make 100 copies at 1,000 two-allele loci.
    run_loci(state, 4, 25, 1000, 2, 1000);
}
BENCHMARK(BM_ThousandSnpLociThousandPermutations)->Iterations(1)->Unit(benchmark::kMillisecond);

// The average over 1,000 loci without tests: its time is the bootstrap's.
void BM_BootstrapOverThousandLoci(benchmark::State& state)
{
    AMOVA_table table;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    for (int i = 0; i < 1000; ++i) {
        amova_results* r = new amova_results;
        r->locus = i;
        // Every record uses amova_case 3. var_3 is drawn from 0 to 1, while var_1 and var_2 are
        // drawn from 0 to 0.1, and var_total is their sum.
        r->amova_case = 3;
        r->var_1 = value(gen) * 0.1;
        r->var_2 = value(gen) * 0.1;
        r->var_3 = value(gen);
        r->var_total = r->var_1 + r->var_2 + r->var_3;
        table.records.Add(r);
    }
    std::fstream out(scratch_file(), std::ios::out | std::ios::trunc);
    for (auto _ : state)
        table.print_average_loci(out, nullptr);
}
BENCHMARK(BM_BootstrapOverThousandLoci)->Unit(benchmark::kMillisecond);

// Two samples of 1,750,000 and 2,500,000 individuals in three records each,
// genotyped at 3 microsatellite loci, in one group.
void write_counted_genotypes(std::ostream& out)
{
    const struct {
        int count;
        const char* copies[2];
    } records[2][3] = {
        {{750000, {"100 150 200", "102 150 204"}},
         {500000, {"100 152 200", "104 150 202"}},
         {500000, {"102 152 204", "102 154 200"}}},
        {{250000, {"100 150 202", "100 150 200"}},
         {1000000, {"102 152 204", "104 150 200"}},
         {1250000, {"104 154 202", "102 152 204"}}},
    };
    bench_projects::write_profile(out, "MICROSAT", 2, 1, "WHITESPACE");
    for (int s = 0; s < 2; ++s) {
        // The sample sizes are the sums of the record counts: 750,000 + 500,000 + 500,000 =
        // 1,750,000, and 250,000 + 1,000,000 + 1,250,000 = 2,500,000.
        int size = 0;
        for (auto const& r : records[s])
            size += r.count;
        bench_projects::write_sample_head(out, s, size);
        // Each record writes its name, its count and first copy, then its second copy on an
        // indented line of its own.
        for (int k = 0; k < 3; ++k)
            out << "\t\tind" << k << '\t' << records[s][k].count << '\t'
                << records[s][k].copies[0] << "\n\t\t\t" << records[s][k].copies[1] << '\n';
        out << "\t}\n";
    }
    // The group lists "pop 0" and "pop 1", which are the names write_sample_head gives samples 0
    // and 1.
    out << "[[Structure]]\n\tStructureName=\"one\"\n\tNbGroups=1\n"
           "\tGroup={\n\t\t\"pop 0\"\n\t\t\"pop 1\"\n\t}\n";
}

// Whole runs of that project with the locus-by-locus AMOVA alone, with
// state.range(0) permutations.
void BM_CountedGenotypesIndividualLevel(benchmark::State& state)
{
    // The folder is static, so both Args share it and its project. It is removed at exit.
    static bench_projects::ProjectFolder folder("drov_bench_lbl");
    // The core directory ends with '/', as the run variables expect.
    DrovalenExeDirectory = (folder.dir.string() + "/").c_str();
    // The project file is named "counted_0.drp" and is written only at the first call. The second
    // Arg reuses it.
    std::filesystem::path const& path = folder.get("counted", 0, [](auto const& file) {
        std::ofstream out(file);
        write_counted_genotypes(out);
    });
    const std::filesystem::path settings_path = folder.dir / "run.drs";
    // TaskNumber=512 is written as a literal. The settings file is rewritten for each Arg, so it
    // carries that Arg's permutation count.
    std::ofstream(settings_path) << "[Setting for Calculations]\nTaskNumber=512\nHaplAMOVA=0\n"
                                    "LocByLocAMOVA=1\nIncludeIndividualLevel=1\n"
                                    "ComputeDistanceMatrixAMOVA=1\nDistanceMethodAMOVA=0\n"
                                    "NumPermutationsAMOVA="
                                 << state.range(0) << "\n";
    for (auto _ : state) {
        // Each iteration reads and runs a fresh Project from the files.
        Project project;
        bench_projects::prepare_run(project, path, settings_path);
        if (project.run() != 1)
            state.SkipWithError("the run of the generated project failed");
    }
    state.counters["peak_rss_MB"] = peak_rss_mb();
}
// The Args give runs with 0 permutations and with 10.
BENCHMARK(BM_CountedGenotypesIndividualLevel)
    ->Arg(0)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
