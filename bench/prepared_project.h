// A project file read and prepared as a run prepares it, for the benchmarks
// of the genetic-structure analyses: its individuals turned into gene copies
// by a first structure computation, its results written to a file of the
// benchmark's folder.
#ifndef DROV_BENCH_PREPARED_PROJECT_H
#define DROV_BENCH_PREPARED_PROJECT_H

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "bench/bench_projects.h"
#include "project/project.h"

namespace bench_projects {

// The settings of one analysis, "<name>.drs" in `dir`, written once.
inline fs::path settings_file(fs::path const& dir, std::string const& name,
                              std::string const& keys)
{
    fs::path path = dir / (name + ".drs");
    if (!fs::exists(path))
        std::ofstream(path) << "[Setting for Calculations]\n" << keys;
    return path;
}

// The settings keys of the AMOVA of the generated projects.
inline std::string amova_keys(int permutations, int individual_level)
{
    return "TaskNumber=512\nHaplAMOVA=1\nNumPermutationsAMOVA=" + std::to_string(permutations)
           + "\nComputeDistanceMatrixAMOVA=1\nAllowedLevelOfMissingData=0.05\n"
             "IncludeIndividualLevel=" + std::to_string(individual_level) + "\n";
}

// What the start-up sequence does before a project runs: the project file
// named, its result names built, its settings read.
inline void prepare_run(Project& project, fs::path const& project_path,
                        fs::path const& settings_path)
{
    settings::input_file = project_path.string().c_str();
    project.build_res_bac_names();
    project.run_possible = 1;
    settings& s = project.run_settings;
    s.settings_file = settings_path.string().c_str();
    s.keep_null_distrib_from_run_list = -1;
    s.read_settings(s.settings_file);
}

class PreparedProject {
public:
    PreparedProject(fs::path const& project_path, fs::path const& settings_path)
        : dir_(project_path.parent_path())
    {
        DrovalenExeDirectory = (dir_.string() + "/").c_str();
        prepare_run(project, project_path, settings_path);
        settings& s = project.run_settings;
        ok = project.newOpen() == 1 && project.make_run_possible() == 1;
        s.selection_scan_running = true;  // no console lines of progress
        reopen_results();
        if (ok)
            run();
    }
    ~PreparedProject()
    {
        project.run_settings.results_stream = nullptr;
        project.clean();
    }
    PreparedProject(PreparedProject const&) = delete;
    PreparedProject& operator=(PreparedProject const&) = delete;

    void reopen_results()
    {
        results.close();
        results.open(dir_ / "results.htm", std::ios::out | std::ios::trunc);
        project.run_settings.results_stream = &results;
    }
    void run()
    {
        const int task = project.run_settings.TaskNumber;
        project.GenStructCalculations(&results);
        project.run_settings.TaskNumber = task;
    }

    Project project;
    std::fstream results;
    bool ok = false;

private:
    fs::path dir_;
};

// Times the structure computations of the project with the settings, its
// results file opened anew between runs, outside the timing.
inline void time_runs(benchmark::State& state, fs::path const& project_path,
                      fs::path const& settings_path)
{
    PreparedProject prepared(project_path, settings_path);
    if (!prepared.ok) {
        state.SkipWithError("the project was not prepared");
        return;
    }
    for (auto _ : state) {
        prepared.run();
        state.PauseTiming();
        prepared.reopen_results();
        state.ResumeTiming();
    }
}

}  // namespace bench_projects

#endif
