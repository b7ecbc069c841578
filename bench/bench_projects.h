// Large generated projects for the benchmarks that read or run whole projects,
// and the temporary folder they are written to.
#ifndef DROV_BENCH_BENCH_PROJECTS_H
#define DROV_BENCH_BENCH_PROJECTS_H

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"

namespace bench_projects {

namespace fs = std::filesystem;

// The profile of a generated project, up to the head of its samples.
inline void write_profile(std::ostream& out, const char* type, int samples, int genotypic,
                          const char* separator)
{
    out << "[Profile]\n\tTitle=\"benchmark\"\n\tNbSamples=" << samples << "\n\tDataType=" << type
        << "\n\tGenotypicData=" << genotypic << "\n\tGameticPhase=0\n\tLocusSeparator="
        << separator << "\n\tMissingData='?'\n[Data]\n[[Samples]]\n";
}

inline void write_sample_head(std::ostream& out, int sample, int size)
{
    out << "\tSampleName=\"pop " << sample << "\"\n\tSampleSize=" << size
        << "\n\tSampleData={\n";
}

// Microsatellite genotypes (repeat numbers 100 to 139) of `samples` samples
// of 50 individuals at 20 loci, tab-separated.
inline void write_microsat_samples(std::ostream& out, int samples)
{
    const int individuals = 50, loci = 20;
    write_profile(out, "MICROSAT", samples, 1, "TAB");
    std::mt19937 random(2);
    for (int s = 0; s < samples; ++s) {
        write_sample_head(out, s, individuals);
        for (int i = 0; i < individuals; ++i) {
            out << "\t\tind" << i << "\t1";
            for (int l = 0; l < loci; ++l)
                out << '\t' << 100 + random() % 40;
            out << "\n\t\t";
            for (int l = 0; l < loci; ++l)
                out << '\t' << 100 + random() % 40;
            out << '\n';
        }
        out << "\t}\n";
    }
}

// A project of the shape of a worldwide survey of microsatellites:
// `individuals` diploids of unknown phase at 678 loci (4 to 20 alleles of
// even sizes each), in 79 samples of nearly equal size and 7 groups of
// consecutive samples, 5% of the genotypes missing.
inline void write_survey_shape(std::ostream& out, int individuals)
{
    const int loci = 678, samples = 79, groups = 7;
    write_profile(out, "MICROSAT", samples, 1, "WHITESPACE");
    std::mt19937 random(5);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<int> alleles(loci), smallest(loci);
    for (int l = 0; l < loci; ++l) {
        alleles[l] = 4 + static_cast<int>(random() % 17);
        smallest[l] = 100 + 2 * static_cast<int>(random() % 70);
    }
    // Skewed allele frequencies, shifted from sample to sample.
    auto allele = [&](int l, int sample) {
        int k = static_cast<int>(uniform(random) * uniform(random) * alleles[l]) + sample % 5;
        return smallest[l] + 2 * (k % alleles[l]);
    };
    for (int s = 0; s < samples; ++s) {
        const int size = individuals / samples + (s < individuals % samples ? 1 : 0);
        write_sample_head(out, s, size);
        for (int i = 0; i < size; ++i) {
            std::string copies[2];
            for (int l = 0; l < loci; ++l) {
                const bool missing = uniform(random) < 0.05;
                for (std::string& copy : copies)
                    copy += missing ? " ?" : " " + std::to_string(allele(l, s));
            }
            out << "\t\tind" << s << '_' << i << " 1" << copies[0] << "\n\t\t\t" << copies[1]
                << '\n';
        }
        out << "\t}\n";
    }
    out << "[[Structure]]\n\tStructureName=\"regions\"\n\tNbGroups=" << groups << "\n";
    for (int g = 0; g < groups; ++g) {
        out << "\tGroup={\n";
        for (int s = 0; s < samples; ++s)
            if (s * groups / samples == g)
                out << "\t\t\"pop " << s << "\"\n";
        out << "\t}\n";
    }
}

// `samples` samples of `sequences` sequences of `length` bp, each a reference
// sequence with a few random substitutions, so that most are distinct
// haplotypes of the project's list.
inline void write_dna_samples(std::ostream& out, int samples, int sequences, int length)
{
    write_profile(out, "DNA", samples, 0, "NONE");
    std::mt19937 random(3);
    const char bases[] = "ACGT";
    std::string reference(length, 'A');
    for (char& base : reference)
        base = bases[random() % 4];
    for (int s = 0; s < samples; ++s) {
        write_sample_head(out, s, sequences);
        for (int q = 0; q < sequences; ++q) {
            std::string sequence = reference;
            for (int m = 0; m < 5; ++m)
                sequence[random() % length] = bases[random() % 4];
            out << "\t\th" << s << '_' << q << " 1 " << sequence << '\n';
        }
        out << "\t}\n";
    }
}

// Microsatellite genotypes of unknown phase: 12 samples of 10 individuals
// at 300 loci (8 alleles each, shifted in every third sample), nearly every
// gene copy a haplotype of its own.
inline void write_small_samples_shape(std::ostream& out)
{
    const int samples = 12, individuals = 10, loci = 300;
    write_profile(out, "MICROSAT", samples, 1, "WHITESPACE");
    std::mt19937 random(7);
    for (int s = 0; s < samples; ++s) {
        write_sample_head(out, s, individuals);
        for (int i = 0; i < individuals; ++i) {
            for (int copy = 0; copy < 2; ++copy) {
                out << (copy == 0 ? "\t\ti" + std::to_string(s) + '_' + std::to_string(i) + " 1"
                                  : std::string("\t\t\t"));
                for (int l = 0; l < loci; ++l)
                    out << ' ' << 100 + 2 * static_cast<int>(random() % 8) + 2 * (s % 3);
                out << '\n';
            }
        }
        out << "\t}\n";
    }
}

// Few distinct haplotypes of large counts: 3 samples of 30 genotypes of
// known phase at 100 loci, each carried by 500 to 2,000 individuals.
inline void write_few_haplotypes_shape(std::ostream& out)
{
    const int samples = 3, genotypes = 30, loci = 100;
    out << "[Profile]\n\tTitle=\"benchmark\"\n\tNbSamples=" << samples
        << "\n\tDataType=MICROSAT\n\tGenotypicData=1\n\tGameticPhase=1\n"
           "\tLocusSeparator=WHITESPACE\n\tMissingData='?'\n[Data]\n[[Samples]]\n";
    std::mt19937 random(11);
    for (int s = 0; s < samples; ++s) {
        std::vector<int> counts(genotypes);
        int size = 0;
        for (int& c : counts)
            size += c = 500 + static_cast<int>(random() % 1501);
        write_sample_head(out, s, size);
        for (int g = 0; g < genotypes; ++g)
            for (int copy = 0; copy < 2; ++copy) {
                out << (copy == 0 ? "\t\tg" + std::to_string(s) + '_' + std::to_string(g) + ' '
                                        + std::to_string(counts[g])
                                  : std::string("\t\t\t"));
                for (int l = 0; l < loci; ++l)
                    out << ' ' << 100 + 2 * static_cast<int>(random() % 6) + 2 * (s % 2);
                out << '\n';
            }
        out << "\t}\n";
    }
}

// One group of all the samples of a generated project.
inline void write_one_group(std::ostream& out, int samples)
{
    out << "[[Structure]]\n\tStructureName=\"one group\"\n\tNbGroups=1\n\tGroup={\n";
    for (int s = 0; s < samples; ++s)
        out << "\t\t\"pop " << s << "\"\n";
    out << "\t}\n";
}

// A temporary folder, removed at exit, holding the generated projects and the
// log of the reads and runs.
class ProjectFolder {
public:
    explicit ProjectFolder(const char* stem)
    {
        std::string pattern =
            (fs::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        E.init_log_file((dir / "Drovalen_log.txt").string().c_str(), false);
    }
    ~ProjectFolder()
    {
        E.CloseLog_file();
        fs::remove_all(dir);
    }
    ProjectFolder(ProjectFolder const&) = delete;
    ProjectFolder& operator=(ProjectFolder const&) = delete;

    // The project of that kind and size, "<kind>_<size>.drp", written by
    // write(path) when first asked for.
    template <class Write>
    fs::path const& get(std::string const& kind, int size, Write write)
    {
        std::string name = kind + "_" + std::to_string(size) + ".drp";
        auto made = paths.find(name);
        if (made != paths.end())
            return made->second;
        fs::path path = dir / name;
        write(path);
        return paths[name] = path;
    }

    fs::path dir;

private:
    std::map<std::string, fs::path> paths;
};

}  // namespace bench_projects

#endif
