// The task checks of a run: every selected analysis is compared with the data
// that were read. What the data cannot support is switched off with a notice
// in the log, dependent settings are adjusted, contradictory requests refuse
// the run, and the data are prepared for the analyses (the allele database,
// the allele vectors of samples and haplotype definitions, the individuals as
// haplotypes, the removal of entries missing at every locus).

#include <cstring>
#include <ostream>
#include <string>

#include "app/settings_file_report.h"
#include "app/skipped_analyses.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "project/project.h"
#include "project/project_file_lines.h"

namespace {

const char* const MAKE_RUN_POSSIBLE = "Project::make_run_possible()";

void clear_task(settings& s, int bit)
{
    if (s.TaskNumber & bit)
        s.TaskNumber ^= bit;
}

bool genotypic_samples(Project const& p)
{
    return p.samples->GenotypicData != 0;
}

bool unknown_phase(Project const& p)
{
    return p.profile.GenotypicData != 0 && p.profile.GameticPhase == 0;
}

const char* const HARDY_WEINBERG_TEST = "Hardy-Weinberg disequilibrium test";

// The Hardy-Weinberg test needs two gene copies per individual.
void skip_hardy_weinberg_on_haplotypes(Project& p)
{
    settings& s = p.run_settings;
    if (p.profile.GenotypicData != 0 || !(s.TaskNumber & settings::HARDY_WEINBERG))
        return;
    *_ZOS_ << skip_log_notice(HARDY_WEINBERG_TEST, SkipReason::NOT_GENOTYPIC) << std::flush;
    clear_task(s, settings::HARDY_WEINBERG);
}

// Every haplotype definition enters its alleles into the allele database once
// per run, with the weight of an entry of sample 0.
void build_haplotype_list_vectors(Project& p)
{
    *_ZOS_ << "\t\tBuilding vectors of alleles...\n" << std::flush;
    std::clock_t start = get_sys_clock();
    MY_TIArrayAsVector<HaploDef>& list = p.haplo_list.list;
    for (int i = 0; i < list.count; ++i)
        list.data[i]->build_haplovect(&p.allele_db, ProfileSettings::LocusSeparator, 0, 0.1);
    p.haplo_vectors_built = 1;
    *_ZOS_ << "\t\tdone in " << milliseconds_since(start) << " ms\n" << std::flush;
}

void build_sample_vectors(Project& p)
{
    *_ZOS_ << "\t\tBuilding vectors of alleles...\n" << std::flush;
    std::clock_t start = get_sys_clock();
    p.samples->build_all_vectors(ProfileSettings::LocusSeparator);
    *_ZOS_ << "\t\tdone in " << milliseconds_since(start) << " ms\n" << std::flush;
}

// The analyses on haplotypes (diversity indices, molecular diversity, the
// distances between a sample's haplotypes, the selection scan) need the
// individuals as haplotype records when their phase is known, or when it is
// unknown and recessive alleles play no part.
void convert_individuals(Project& p)
{
    settings& s = p.run_settings;
    bool known_phase = p.profile.GenotypicData != 0 && p.profile.GameticPhase != 0;
    const int haplotype_tasks = settings::STANDARD_INDICES | settings::MOLECULAR_DIVERSITY
                                | settings::PAIRWISE_DISTANCES;
    bool wanted_by_unknown_phase =
        unknown_phase(p) && s.RecessiveAllelesEM == 0
        && ((s.TaskNumber & haplotype_tasks) || s.DetectSelectedLoci != 0);
    if (!known_phase && !wanted_by_unknown_phase)
        return;
    if (!p.phenotypes_converted) {
        *_ZOS_ << "\t\tProcessing phenotypes into pseudo-haplotypes...\n" << std::flush;
        std::clock_t start = get_sys_clock();
        p.samples->phen_to_gam(&p.haplo_list, &p.profile, &s);
        *_ZOS_ << "\t\tdone in " << milliseconds_since(start) << " ms\n" << std::flush;
        p.phenotypes_converted = 1;
    }
    if (!p.haplo_vectors_built)
        build_haplotype_list_vectors(p);
}

// Recessive alleles cannot be told apart in individuals whose phase is given.
bool recessive_with_known_phase(Project const& p)
{
    return genotypic_samples(p) && p.profile.RecessiveData != 0 && p.profile.GameticPhase != 0;
}

void skip_assignment_on_haplotypes(Project& p)
{
    settings& s = p.run_settings;
    if (!(s.TaskNumber & settings::GENOTYPE_ASSIGNMENT) || genotypic_samples(p))
        return;
    *_ZOS_ << skip_log_notice("Genotype assignment test", SkipReason::NOT_GENOTYPIC);
    clear_task(s, settings::GENOTYPE_ASSIGNMENT);
}

bool structure_tests_selected(Project const& p)
{
    settings const& s = p.run_settings;
    return (s.TaskNumber & (settings::AMOVA | settings::PAIRWISE_FST)) ||
           (ProfileSettings::DataType == FREQUENCY && s.EliminateRedondHaplodefs);
}

// The genetic-structure tests need a distance matrix between haplotypes: the
// project's, or one computed from the data; frequency data only give
// conventional F-statistics.
void choose_structure_distances(Project& p)
{
    settings& s = p.run_settings;
    bool no_matrix = p.dist_mat.size == 0;
    if (s.ComputeConventionalFST) {
        s.ComputeDistanceMatrixAMOVA = 1;
    } else if (s.ComputeDistanceMatrixAMOVA == 0 && no_matrix) {
        *_ZOS_ << "    !!!No matrix was specified in input file, Drovalen will compute it from the data\n";
        s.ComputeDistanceMatrixAMOVA = 1;
    }
    bool distances_from_data = s.ComputeConventionalFST || s.ComputeDistanceMatrixAMOVA;
    if (ProfileSettings::DataType != FREQUENCY)
        return;
    if (no_matrix && s.ComputeConventionalFST == 0) {
        *_ZOS_ << "   !!!No molecular information is available for testing genetic structure,\n"
               << "      haplotype frequencies will be used, and conventional Fst will be computed\n";
        s.ComputeDistanceMatrixAMOVA = 1;
        s.ComputeConventionalFST = 1;
    } else if (distances_from_data) {
        s.ComputeConventionalFST = 1;
    }
}

// The settings section of the results says it as well.
void say_no_individual_level_in_haplotypes(Project& p)
{
    settings& s = p.run_settings;
    if (amova_runs(s) && s.IncludeIndividualLevel && !genotypic_samples(p))
        *_ZOS_ << skip_log_notice(nullptr, SkipReason::NO_INDIVIDUALS);
}

void skip_amova_without_structure(Project& p)
{
    settings& s = p.run_settings;
    if (!amova_runs(s) || p.IsAmovaStructure())
        return;
    clear_task(s, settings::AMOVA);
    const char* text = "  An AMOVA analysis was selected and no Genetic structure\n"
                       "  is defined, AMOVA task is skipped.";
    *_ZOS_ << text << std::endl;
    if (s.results_stream)
        *s.results_stream << text << std::endl;
}

void skip_hardy_weinberg_with_recessive_alleles(settings& s)
{
    if (!(s.TaskNumber & settings::HARDY_WEINBERG) || s.RecessiveAllelesEM == 0)
        return;
    *_ZOS_ << skip_log_notice(HARDY_WEINBERG_TEST, SkipReason::RECESSIVE_ALLELES);
    clear_task(s, settings::HARDY_WEINBERG);
}

// Identical haplotypes are searched with distances computed from the data;
// the matrix of the project is then dropped and computed anew.
void eliminate_identical_haplotypes(Project& p)
{
    settings& s = p.run_settings;
    bool haplotypes_known = p.profile.GenotypicData == 0 || p.profile.GameticPhase != 0;
    if (!(s.EliminateRedondHaplodefs || s.InferHaplotypeDefinitionFromDistanceMatrix) ||
        !haplotypes_known)
        return;
    p.eliminate_redond_haplodef();
    if (s.ComputeDistanceMatrixAMOVA)
        p.dist_mat.reset();
}

// The Mantel test compares a Y matrix with distances; unless the user gives Y
// (Y type "custom") it is built from the pairwise FST.
void pairwise_fst_for_mantel(Project& p)
{
    settings& s = p.run_settings;
    if ((s.TaskNumber & settings::MANTEL_TEST) && !(s.TaskNumber & settings::PAIRWISE_FST)
        && std::strcmp(p.mantel.YMatrix.str, "custom") != 0)
        s.TaskNumber |= settings::PAIRWISE_FST;
}

// Haplotypes of unknown phase are not observed: no distances between them,
// no spanning network.
void no_haplotype_printouts_for_unknown_phase(Project& p)
{
    if (!unknown_phase(p))
        return;
    settings& s = p.run_settings;
    const bool asked = ((s.TaskNumber & settings::MOLECULAR_DIVERSITY)
                        && (s.PrintHaplDistMat || s.PrintMinSpannNetworkPop))
                       || ((s.TaskNumber & settings::AMOVA)
                           && (s.PrintDistanceMatrix || s.PrintMinSpannNetworkGlob));
    if (asked)
        *_ZOS_ << skip_log_notice(nullptr, SkipReason::HAPLOTYPES_NOT_OBSERVED);
    s.PrintMinSpannNetworkPop = 0;
    s.PrintMinSpannNetworkGlob = 0;
    s.PrintDistanceMatrix = 0;
    s.PrintPopDistMat = 0;
    s.PrintHaplDistMat = 0;
}

void check_selected_settings(Project& p)
{
    *_ZOS_ << "  check selected settings..." << std::endl;
    correct_unusable_settings(p.run_settings, p.profile.GenotypicData != 0, unknown_phase(p));
    *_ZOS_ << "  done!" << std::endl;
}

// The setting changes that follow the data and the project alone, in the
// order of the checks.
void late_task_switches(Project& p)
{
    settings& s = p.run_settings;
    if (ProfileSettings::DataType == FREQUENCY)
        s.InferHaplotypeDefinitionFromDistanceMatrix = 0;
    skip_hardy_weinberg_with_recessive_alleles(s);
}

// The Ewens-Watterson and Chakraborty tests are not made on microsatellites;
// every sample of genotypes of unknown phase refuses them in its results.
// The settings section of the results says so as well.
void skip_allele_tests_the_data_cannot_take(Project& p)
{
    settings& s = p.run_settings;
    const struct {
        int bit;
        const char* name;
    } tests[] = {
        {settings::EWENS_WATTERSON_TEST, "Ewens-Watterson test"},
        {settings::CHAKRABORTY_TEST, "Chakraborty's test"},
    };
    SkipReason why;
    for (auto const& test : tests) {
        if (!(s.TaskNumber & test.bit) || !allele_tests_skipped(unknown_phase(p), why))
            continue;
        *_ZOS_ << skip_log_notice(test.name, why);
        if (why == SkipReason::MICROSAT)
            clear_task(s, test.bit);
    }
}

void final_task_switches(Project& p)
{
    skip_allele_tests_the_data_cannot_take(p);
    pairwise_fst_for_mantel(p);
    no_haplotype_printouts_for_unknown_phase(p);
}

}  // namespace

int Project::make_run_possible()
{
    settings& s = run_settings;
    *_ZOS_ << "  Checking all selected options..." << std::endl;
    skip_hardy_weinberg_on_haplotypes(*this);

    s.allele_db = &allele_db;
    samples->init_all_pointers(&allele_db);
    if (samples->Populations.count == 0) {
        E.error(ERROR, MAKE_RUN_POSSIBLE, 123);
        return 0;
    }

    samples->Populations[0]->make_all_blanks(ProfileSettings::LocusSeparator);
    if (genotypic_samples(*this))
        build_sample_vectors(*this);
    if (profile.GenotypicData == 0 && !haplo_vectors_built)
        build_haplotype_list_vectors(*this);
    if (!samples->verify_data()) {
        if (Population const* empty = samples->sample_without_data())
            failure_reason = std::string("sample \"") + empty->name.str + "\" has no defined data";
        return 0;
    }
    convert_individuals(*this);

    if ((s.TaskNumber & settings::EXACT_DIFFERENTIATION_TEST) && recessive_with_known_phase(*this)) {
        E.error(ERROR, MAKE_RUN_POSSIBLE, 138);
        return 0;
    }
    skip_assignment_on_haplotypes(*this);
    if (structure_tests_selected(*this)) {
        if (recessive_with_known_phase(*this)) {
            E.error(ERROR, MAKE_RUN_POSSIBLE, 138);
            return 0;
        }
        choose_structure_distances(*this);
    }
    skip_amova_without_structure(*this);
    say_no_individual_level_in_haplotypes(*this);
    *_ZOS_ << "  done!" << std::endl;

    check_selected_settings(*this);
    late_task_switches(*this);
    eliminate_identical_haplotypes(*this);
    final_task_switches(*this);
    return 1;
}

void Project::apply_task_switches()
{
    skip_hardy_weinberg_on_haplotypes(*this);
    skip_assignment_on_haplotypes(*this);
    if (structure_tests_selected(*this))
        choose_structure_distances(*this);
    skip_amova_without_structure(*this);
    check_selected_settings(*this);
    late_task_switches(*this);
    final_task_switches(*this);
}
