// Task checks before a run: tasks switched off or refused by the data,
// dependent settings, and the preparation of the data.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "project/sample_project_fixture.h"

namespace {

using RunChecksTest = SampleProjectTest;

// Frame pieces of the checks' log. The expected texts show elapsed times as "N ms", so log_text
// must give them in that form.
const char* const CHECKING = "  Checking all selected options...\n";
// Appears only in a call that builds the allele vectors.
const char* const BUILDING = "\t\tBuilding vectors of alleles...\n\t\tdone in N ms\n";
// Closes the log of every call that passes the data checks.
const char* const SETTINGS_CHECKED = "  done!\n  check selected settings...\n  done!\n";

TEST_F(RunChecksTest, ProjectWithoutSamplesIsRefused)
{
    // With no samples, only the CHECKING line and one ERROR (message 123) are written.
    EXPECT_EQ(project.make_run_possible(), 0);
    EXPECT_EQ(log_text(), std::string(CHECKING) +
                              report(1, "ERROR", 1, "Project::make_run_possible()", 123));
    // s.allele_db already points at the project's database, so it is set before the refusal.
    EXPECT_EQ(s.allele_db, &project.allele_db);
}

TEST_F(RunChecksTest, HaplotypicDataGetAlleleVectorsOnce)
{
    // ACG is the first haplotype, so its C at the second locus is that locus's first data allele.
    haplotypic_sample("A", {{"ACG", 2}, {"ATG", 1}});
    haplotypic_sample("B", {{"ACG", 4}});

    ASSERT_EQ(project.make_run_possible(), 1);

    EXPECT_EQ(log_text(), std::string(CHECKING) + BUILDING + SETTINGS_CHECKED);
    EXPECT_EQ(project.haplo_vectors_built, 1);
    // One locus for each character of the sequences.
    ASSERT_EQ(project.allele_db.loci.count, 3);
    // The recessive slot is allele 0 of every locus; the data come after it.
    TLocus* second = project.allele_db.loci[1];
    EXPECT_STREQ(second->alleles[0]->name.str, "null");
    HaploDef* acg = project.haplo_list.list[0];
    ASSERT_EQ(acg->haplovect.count, 3);
    // Index 1 follows the null slot at index 0.
    EXPECT_EQ(acg->haplovect[1], second->alleles[1]);
    // Checked on the second sample: each population is pointed at the project's database.
    EXPECT_EQ(project.samples->Populations[1]->alleleDB, &project.allele_db);

    // The vectors are not built a second time.
    ASSERT_EQ(project.make_run_possible(), 1);
    // haplo_vectors_built is still 1, so no BUILDING appears and the log holds only the frame.
    EXPECT_EQ(log_text(), std::string(CHECKING) + SETTINGS_CHECKED);
    EXPECT_EQ(acg->haplovect.count, 3);
}

TEST_F(RunChecksTest, KnownPhaseIndividualsBecomeHaplotypes)
{
    use_profile(DNA, 1, 1);
    genotypic_sample("A", {{"AC", "AG", 1}, {"AC", "AC", 2}});

    ASSERT_EQ(project.make_run_possible(), 1);

    // The vectors are built before and again after the phenotypes are turned into
    // pseudo-haplotypes, so BUILDING appears twice.
    EXPECT_EQ(log_text(), std::string(CHECKING) + BUILDING +
                              "\t\tProcessing phenotypes into pseudo-haplotypes...\n"
                              "\t\tdone in N ms\n" +
                              BUILDING + SETTINGS_CHECKED);
    EXPECT_EQ(project.phenotypes_converted, 1);
    EXPECT_EQ(project.haplo_vectors_built, 1);
    Population& p = *project.samples->Populations[0];
    ASSERT_EQ(p.haplotypes.count, 2);
    // Gene copies of AC: 1 from the first individual plus 2×2 from the second, giving 5. AG adds
    // one more haplotype with 1 copy.
    EXPECT_EQ(p.haplotypes[0]->count, 5);
    EXPECT_EQ(p.haplotypes[0]->haplotype->haplovect.count, 2);
    TPhenotype* first = p.individuals.phenotypes[0];
    // The first individual's second pseudo-haplotype is AG; its allele at the second locus is G.
    EXPECT_STREQ(first->pseudo_hapl[1]->alleles[1]->name.str, "G");
}

TEST_F(RunChecksTest, UnknownPhaseKeepsIndividualsAndHidesHaplotypePrintouts)
{
    use_profile(STANDARD, 1, 0, ' ');
    genotypic_sample("A", {{"12 14", "12 16", 1}});
    s.TaskNumber = settings::HAPLOTYPE_FREQUENCIES;
    s.PrintMinSpannNetworkPop = s.PrintMinSpannNetworkGlob = s.PrintDistanceMatrix = 1;
    s.PrintPopDistMat = s.PrintHaplDistMat = 1;

    ASSERT_EQ(project.make_run_possible(), 1);

    // With these profile flags nothing is converted and no haplotypes are made.
    EXPECT_EQ(project.phenotypes_converted, 0);
    EXPECT_EQ(project.samples->Populations[0]->haplotypes.count, 0);
    // All five printout flags for spanning networks and distance matrices are reset to 0.
    EXPECT_EQ(s.PrintMinSpannNetworkPop + s.PrintMinSpannNetworkGlob + s.PrintDistanceMatrix +
                  s.PrintPopDistMat + s.PrintHaplDistMat,
              0);
}

// task_in is written into TaskNumber before the checks, and task_out is expected after them. setup
// runs after the defaults, so it can change settings or the project.
struct SwitchCase {
    const char* title;
    TDataType type;
    int genotypic;
    int task_in;
    int task_out;
    std::function<void(settings&)> setup;
    const char* notice;  // what the checks write besides their frame
};

TEST_F(RunChecksTest, TasksTheDataCannotSupportAreSwitchedOff)
{
    // Tasks refused for all the data are cleared from TaskNumber while the other bits stay. Where
    // each sample refuses them in its results, the notice is written but the bits remain. The
    // Mantel test alone gains bit 0x400 (0x10000 becomes 0x10400); with the user's Y matrix it
    // gains nothing.
    const SwitchCase cases[] = {
        {"Hardy-Weinberg on haplotypes", DNA, 0, 0x20 | 0x1, 0x1, nullptr,
         "   !!!Hardy-Weinberg disequilibrium test is only possible for genotypic data,\n"
         "      skipping task...\n"},
        {"Hardy-Weinberg with recessive alleles", STANDARD, 1, 0x20, 0,
         [](settings& s) { s.RecessiveAllelesEM = 1; },
         "   !!!Hardy-Weinberg disequilibrium test is not possible with recessive alleles "
         "(RecessiveAllelesEM=1),\n      skipping task...\n"},
        {"assignment on haplotypes", STANDARD, 0, 0x8000, 0, nullptr,
         "   !!!Genotype assignment test is only possible for genotypic data,\n"
         "      skipping task...\n"},
        {"infinite-allele tests on microsatellites", MICROSAT, 0, 0x80 | 0x100 | 0x2, 0x2,
         nullptr,
         "   !!!Ewens-Watterson test is not made on MICROSAT data,\n"
         "      skipping task...\n"
         "   !!!Chakraborty's test is not made on MICROSAT data,\n"
         "      skipping task...\n"},
        // Each sample refuses them in its results: the bits stay.
        {"infinite-allele tests on genotypes of unknown phase", STANDARD, 1, 0x80 | 0x100,
         0x80 | 0x100, nullptr,
         "   !!!Ewens-Watterson test is only possible for haplotypic data or\n"
         "      genotypic data with known gametic phase, skipping task...\n"
         "   !!!Chakraborty's test is only possible for haplotypic data or\n"
         "      genotypic data with known gametic phase, skipping task...\n"},
        {"Mantel test alone", STANDARD, 0, 0x10000, 0x10400, nullptr, ""},
        {"Mantel test with the user's Y matrix", STANDARD, 0, 0x10000, 0x10000,
         [this](settings&) { project.mantel.YMatrix = "custom"; }, ""},
    };
    for (SwitchCase const& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from a clean project. haplo_vectors_built is reset so BUILDING is
        // written every time, which the frame removal below requires.
        project.clean();
        project.haplo_vectors_built = 0;
        use_profile(c.type, c.genotypic, 0);
        if (c.genotypic)
            genotypic_sample("A", {{"1", "2", 1}});
        else
            haplotypic_sample("A", {{"1", 1}});
        s.TaskNumber = c.task_in;
        // Reset before setup, so only the recessive case runs with it set.
        s.RecessiveAllelesEM = 0;
        if (c.setup)
            c.setup(s);
        // log_text returns the text written since its last call, so this drains what the setup
        // wrote.
        log_text();

        ASSERT_EQ(project.make_run_possible(), 1);

        EXPECT_EQ(s.TaskNumber, c.task_out);
        std::string log = log_text();
        std::string frame_removed = log;
        // Each frame piece must occur; erasing its first occurrence leaves only the notices
        // between them.
        for (const char* part : {CHECKING, BUILDING, SETTINGS_CHECKED}) {
            auto at = frame_removed.find(part);
            ASSERT_NE(at, std::string::npos) << log;
            frame_removed.erase(at, std::string(part).size());
        }
        EXPECT_EQ(frame_removed, c.notice);
    }
}

TEST_F(RunChecksTest, AmovaNeedsSamplesPlacedInSeveralGroups)
{
    const std::string skipped = "  An AMOVA analysis was selected and no Genetic structure\n"
                                "  is defined, AMOVA task is skipped.\n";
    // Each case's warnings are numbered from 1 in its own log.
    auto warning = [](int n, int message) {
        return report(n, "WARNING", n, "Project::IsAmovaStructure()", message);
    };
    const struct {
        const char* title;
        std::vector<std::vector<int>> groups;  // sample indices of each group
        std::string notice;
    } cases[] = {
        {"no structure", {}, warning(1, 123) + warning(2, 124) + warning(3, 125) + skipped},
        {"one sample per group", {{0}, {1}}, warning(1, 125) + skipped},
        {"one group of one sample", {{0}}, ""},
        {"two groups of three samples", {{0, 2}, {1}}, ""},
    };
    haplotypic_sample("A", {{"AC", 1}});
    haplotypic_sample("B", {{"AC", 1}});
    haplotypic_sample("C", {{"AG", 1}});
    // Marked as built, so no BUILDING enters the expected frame.
    project.haplo_vectors_built = 1;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        Structure& structure = *project.structure;
        structure.reset();
        int n = static_cast<int>(c.groups.size());
        if (n > 0) {
            structure.NbGroups = n;
            // Zero-initialised sizes are counted up together with NbMembers as samples are added.
            structure.GroupSizes = new int[n]();
            structure.Groups = new MY_TIArrayAsVector<Population>[n];
        }
        for (int g = 0; g < n; ++g) {
            structure.Groups[g].owns = 0;
            for (int i : c.groups[g]) {
                structure.Groups[g].Add(project.samples->Populations[i]);
                ++structure.GroupSizes[g];
                ++structure.NbMembers;
            }
        }
        s.TaskNumber = settings::AMOVA;
        s.HaplAMOVA = 1;
        s.ComputeConventionalFST = 1;
        log_text();

        ASSERT_EQ(project.make_run_possible(), 1);

        // The AMOVA bit is kept only in the cases that expect no notice.
        EXPECT_EQ(s.TaskNumber, c.notice.empty() ? int(settings::AMOVA) : 0);
        EXPECT_EQ(log_text(), CHECKING + c.notice + SETTINGS_CHECKED);
    }
}

// The results list a raise where their settings section prints the steps:
// for the linkage test of these haplotypes, not for the Hardy-Weinberg test,
// which they do not take.
TEST_F(RunChecksTest, FewDememorisationStepsAreRaised)
{
    haplotypic_sample("A", {{"A", 1}});
    s.TaskNumber = settings::LINKAGE_DISEQUILIBRIUM | settings::HARDY_WEINBERG;
    // 499 is below 500, so it is raised to 1000 and recorded in file_warnings.
    s.MarkovChainDememorisationStepsLD = 499;
    // Raised to 1000 in the log as well, but not added to file_warnings.
    s.MarkovChainDememorisationStepsHW = 100;
    ASSERT_EQ(project.make_run_possible(), 1);
    EXPECT_EQ(s.MarkovChainDememorisationStepsLD, 1000);
    EXPECT_EQ(s.MarkovChainDememorisationStepsHW, 1000);
    EXPECT_EQ(s.file_warnings, std::vector<std::string>{"MarkovChainDememorisationStepsLD=499 is "
                                                        "below 500: the value 1000 is used"});
    EXPECT_NE(log_text().find(
                  "  check selected settings...\n"
                  " Too few steps for dememorization (499 ) in linkage disequilibrium test, "
                  "setting it to 1000...\n"
                  " Too few steps for dememorization (100 ) in Hardy-Weinberg disequilibrium "
                  "test, setting it to 1000...\n  done!\n"),
              std::string::npos);

    // 500 is the lowest value kept unchanged: no raise and no message.
    s.MarkovChainDememorisationStepsLD = 500;
    ASSERT_EQ(project.make_run_possible(), 1);
    EXPECT_EQ(s.MarkovChainDememorisationStepsLD, 500);
    EXPECT_EQ(log_text().find("Too few"), std::string::npos);
}

TEST_F(RunChecksTest, FrequencyDataTestedForStructureByConventionalFst)
{
    use_profile(FREQUENCY, 0, 1);
    // A FREQUENCY sample has no sequence, only the count 3.
    haplotypic_sample("A", {{"", 3}});
    s.TaskNumber = settings::AMOVA;
    s.ComputeConventionalFST = 0;
    s.ComputeDistanceMatrixAMOVA = 0;
    s.InferHaplotypeDefinitionFromDistanceMatrix = 1;

    ASSERT_EQ(project.make_run_possible(), 1);

    // All three settings are forced, and the log explains the missing matrix and the switch to
    // haplotype frequencies.
    EXPECT_EQ(s.ComputeConventionalFST, 1);
    EXPECT_EQ(s.ComputeDistanceMatrixAMOVA, 1);
    EXPECT_EQ(s.InferHaplotypeDefinitionFromDistanceMatrix, 0);
    EXPECT_NE(log_text().find(
                  "    !!!No matrix was specified in input file, Drovalen will compute it from "
                  "the data\n"
                  "   !!!No molecular information is available for testing genetic structure,\n"
                  "      haplotype frequencies will be used, and conventional Fst will be "
                  "computed\n"),
              std::string::npos);
}

TEST_F(RunChecksTest, ComputedDistancesReplaceTheProjectMatrix)
{
    haplotypic_sample("A", {{"AC", 1}});
    // A 3×3 matrix stands in for one given with the project.
    project.dist_mat.initializeMatrixAndArrays(3);
    s.TaskNumber = settings::PAIRWISE_FST;
    s.ComputeConventionalFST = 1;
    s.ComputeDistanceMatrixAMOVA = 0;
    s.EliminateRedondHaplodefs = 1;

    ASSERT_EQ(project.make_run_possible(), 1);

    EXPECT_EQ(s.ComputeDistanceMatrixAMOVA, 1);
    // The project's matrix is dropped, and no "No matrix" notice is written, unlike the frequency
    // case.
    EXPECT_EQ(project.dist_mat.size, 0);
    EXPECT_EQ(log_text().find("No matrix"), std::string::npos);
}

TEST_F(RunChecksTest, RecessiveDataOfKnownPhaseRefuseTestsOnHaplotypes)
{
    // Each task alone refuses recessive data of this kind with ERROR 138, and make_run_possible
    // returns 0.
    for (int task : {int(settings::EXACT_DIFFERENTIATION_TEST), int(settings::AMOVA)}) {
        SCOPED_TRACE(task);
        project.clean();
        use_profile(STANDARD, 1, 1);
        project.profile.RecessiveData = 1;
        genotypic_sample("A", {{"1", "2", 1}});
        s.TaskNumber = task;
        log_text();

        EXPECT_EQ(project.make_run_possible(), 0);
        std::string log = log_text();
        EXPECT_NE(log.find(report(1, "ERROR", 1, "Project::make_run_possible()", 138)),
                  std::string::npos)
            << log;
        // Cleared so the next pass and later tests start without recessive data.
        project.profile.RecessiveData = 0;
    }
}

// Each correction is a WARNING whose headline says why, with a line naming
// the key and the value used, which the results' settings section lists too.
TEST_F(RunChecksTest, SettingsThatWouldBreakAnAnalysisAreCorrected)
{
    use_profile(STANDARD, 1, 0);
    genotypic_sample("A", {{"1", "2", 1}});
    s.TaskNumber = settings::HARDY_WEINBERG | settings::HAPLOTYPE_FREQUENCIES
                   | settings::LINKAGE_DISEQUILIBRIUM;
    s.MakeHWExactTest = 1;
    s.MarkovChainStepsHW = 0;
    // Listing the key as missing makes its correction say "keyword missing" instead of "outside
    // its range".
    s.keys_missing_from_file = {"MarkovChainStepsHW"};
    s.MakeExactTestLD = 1;
    s.MarkovChainStepsLD = -5;
    s.InitialCondEMLD = 0;
    s.EMUseZipper = 1;
    s.EMWinSize = 0;
    s.GibbsNumSamples = -4;
    s.NumPermutationsFST = -1;

    ASSERT_EQ(project.make_run_possible(), 1);

    // Worked values: HW steps 0 become 1000000, LD steps -5 become 1000, InitialCondEMLD 0 becomes
    // 2, EMWinSize 0 becomes 1, and the two negative counts become 0.
    EXPECT_EQ(s.MarkovChainStepsHW, 1000000);
    EXPECT_EQ(s.MarkovChainStepsLD, 1000);  // permutations for unknown phase
    EXPECT_EQ(s.InitialCondEMLD, 2);
    EXPECT_EQ(s.EMWinSize, 1);
    EXPECT_EQ(s.GibbsNumSamples, 0);
    EXPECT_EQ(s.NumPermutationsFST, 0);
    const char* const out_of_range = "value assigned to keyword is outside its range";
    const struct {
        const char* headline;
        const char* detail;
    } corrections[] = {
        {out_of_range, "NumPermutationsFST=-1 is outside its range (at least 0): the value 0 is "
                       "used"},
        {out_of_range, "GibbsNumSamples=-4 is outside its range (at least 0): the value 0 is used"},
        {out_of_range, "MarkovChainStepsLD=-5 is outside its range (at least 1): the value 1000 "
                       "is used"},
        {"value assigned to keyword is not allowed with these data",
         "InitialCondEMLD=0 is not allowed with genotypes of unknown phase (at least 1): the "
         "value 2 is used"},
        {"keyword missing from settings file",
         "MarkovChainStepsHW is missing from the settings file and reads 0: the value 1000000 is "
         "used"},
        {out_of_range, "EMWinSize=0 is outside its range (at least 1): the value 1 is used"},
    };
    std::string expected;
    std::vector<std::string> details;
    for (auto const& c : corrections) {
        expected += "from function \"correct_unusable_settings()\" : " + std::string(c.headline)
                    + "\n\t" + c.detail + "\n";
        details.push_back(c.detail);
    }
    std::string log = log_text();
    std::string warnings;
    // Each warning takes two lines, the headline and then a tab-indented detail. The substring
    // runs from "from function" to the end of the second line.
    for (std::string::size_type at = log.find("from function"); at != std::string::npos;
         at = log.find("from function", at + 1))
        warnings += log.substr(at, log.find('\n', log.find('\n', at) + 1) + 1 - at);
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(s.file_warnings, details);

    // Made again, the corrections are not reported twice.
    s.NumPermutationsFST = -1;
    ASSERT_EQ(project.make_run_possible(), 1);
    EXPECT_EQ(s.NumPermutationsFST, 0);
    EXPECT_EQ(log_text().find("WARNING"), std::string::npos);
    // file_warnings keeps exactly one detail for each correction.
    EXPECT_EQ(s.file_warnings, details);
}

TEST_F(RunChecksTest, EntriesMissingAtEveryLocusAreRemoved)
{
    Population& h = haplotypic_sample("H", {{"ACG", 3}, {"???", 2}, {"A??", 1}});
    ASSERT_EQ(project.make_run_possible(), 1);
    EXPECT_EQ(h.haplotypes.count, 2);
    EXPECT_DOUBLE_EQ(h.SampleSize, 4);
    EXPECT_DOUBLE_EQ(h.inv_sample_size, 0.25);
    EXPECT_EQ(h.num_haplotypes, 2);
    my_string missing("???");
    // The removed haplotype stays in haplo_list with count 0.
    EXPECT_EQ(project.haplo_list.find(missing)->count, 0);

    project.clean();
    use_profile(STANDARD, 1, 0);
    Population& g = genotypic_sample("G", {{"12", "??", 1}, {"??", "??", 2}, {"1?", "?2", 1}});
    ASSERT_EQ(project.make_run_possible(), 1);
    ASSERT_EQ(g.individuals.phenotypes.count, 2);
    EXPECT_DOUBLE_EQ(g.SampleSize, 4);
    // Two individuals of count 1 remain, 4 gene copies in all, so each has rel_freq 0.5.
    EXPECT_DOUBLE_EQ(g.individuals.phenotypes[1]->rel_freq, 0.5);
}

TEST_F(RunChecksTest, InconsistentSamplesRefuseTheRun)
{
    const struct {
        const char* title;
        std::function<void()> build;
        int message;
        const char* empty_sample;  // the sample named as without data, if any
    } cases[] = {
        {"haplotypes of different lengths",
         [this] { haplotypic_sample("A", {{"AC", 1}, {"ACG", 1}}); }, 70, nullptr},
        {"individuals of different lengths",
         [this] {
             use_profile(DNA, 1, 1);
             genotypic_sample("A", {{"AC", "AC", 1}, {"ACG", "ACG", 1}});
         },
         69, nullptr},
        {"samples of different lengths",
         [this] {
             haplotypic_sample("A", {{"AC", 1}});
             haplotypic_sample("B", {{"ACG", 1}});
         },
         71, nullptr},
        {"sample without data",
         [this] {
             haplotypic_sample("A", {{"AC", 1}});
             haplotypic_sample("B", {});
         },
         68, "B"},
        {"sample emptied by missing data",
         [this] {
             haplotypic_sample("A", {{"AC", 1}});
             haplotypic_sample("B", {{"??", 4}});
         },
         68, "B"},
        // Counts of 0.3, 0.2 and 0.4 individuals are read as 0 each: the
        // sample is as empty as one without data lines, and is named even
        // when a later sample fails another check.
        {"individuals whose counts are all 0",
         [this] {
             use_profile(DNA, 1, 1);
             genotypic_sample("A", {{"AC", "AC", 1}});
             genotypic_sample("Zero", {{"AC", "AG", 0}, {"AG", "AG", 0}});
             genotypic_sample("C", {{"AC", "AC", 1}, {"ACG", "ACG", 1}});
         },
         68, "Zero"},
        {"haplotypes whose counts are all 0",
         [this] {
             haplotypic_sample("A", {{"AC", 1}});
             haplotypic_sample("Zero", {{"AC", 0}, {"AG", 0}});
         },
         68, "Zero"},
        // The gene copies of all samples are counted in ints once converted.
        {"individuals too many for the gene-copy counts",
         [this] {
             use_profile(DNA, 1, 1);
             genotypic_sample("A", {{"AC", "AC", 600000000}});
             // 2×600000000 individuals with 2 gene copies each make 2400000000, which is above the
             // int maximum 2147483647, so the run is refused with message 179.
             genotypic_sample("B", {{"AC", "AC", 600000000}});
         },
         179, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        project.clean();
        project.haplo_vectors_built = 0;
        // Cleared so the cases without an empty sample can expect it empty.
        project.failure_reason.clear();
        // Default profile; some builds set their own afterwards.
        use_profile(DNA, 0, 1);
        c.build();
        log_text();

        EXPECT_EQ(project.make_run_possible(), 0);
        std::string log = log_text();
        EXPECT_NE(log.find(report(1, "ERROR", 1, "Samples::verify_data()", c.message)),
                  std::string::npos);
        if (c.empty_sample) {
            std::string named = std::string("\"") + c.empty_sample + "\" has no";
            EXPECT_NE(log.find("\tSample " + named + " data: "), std::string::npos) << log;
            // The reason reads, for example, sample "B" has no defined data.
            EXPECT_EQ(project.failure_reason, "sample " + named + " defined data");
        } else {
            EXPECT_EQ(project.failure_reason, "");
        }
    }
}

TEST_F(RunChecksTest, SwitchesApplyAgainAfterTheSettingsAreReadAgain)
{
    haplotypic_sample("A", {{"A", 1}});
    ASSERT_EQ(project.make_run_possible(), 1);
    log_text();

    // As read again from the settings file.
    s.TaskNumber = settings::HARDY_WEINBERG | settings::STANDARD_INDICES;
    s.MarkovChainDememorisationStepsLD = 10;
    // Only the switches are applied again, without the data checks.
    project.apply_task_switches();

    // Hardy-Weinberg is cleared again for these haplotypic data.
    EXPECT_EQ(s.TaskNumber, int(settings::STANDARD_INDICES));
    // The LD dememorisation steps are raised even though the linkage task is not selected.
    EXPECT_EQ(s.MarkovChainDememorisationStepsLD, 1000);
    // No allele vectors are built by this call.
    EXPECT_EQ(log_text().find("Building"), std::string::npos);
}

TEST_F(RunChecksTest, DnaTextPreparedBeforeTheChecks)
{
    haplotypic_sample("A", {{"ac g", 1}});
    // The tab in "a\tt g" is removed too, although the separator is a blank.
    haplotypic_sample("B", {{"ac g", 2}, {"a\tt g", 1}});
    ProfileSettings::LocusSeparator = ' ';

    // Letters are upper-cased and separators removed, which leaves the separator setting at 0.
    project.samples->convert_dna_upper();
    project.samples->rm_separators();

    // B's "ac g" becomes the same entry as A's, so the second entry of the shared list is ATG.
    EXPECT_STREQ(project.haplo_list.list[0]->content.str, "ACG");
    EXPECT_STREQ(project.haplo_list.list[1]->content.str, "ATG");
    EXPECT_EQ(ProfileSettings::LocusSeparator, 0);

    // Individuals of genotypic samples; RFLP data keep their case.
    project.clean();
    use_profile(RFLP, 1, 1, ' ');
    genotypic_sample("C", {{"0 1", "1 1", 1}});
    project.samples->convert_dna_upper();
    project.samples->rm_separators();
    // The first gene copy "0 1" loses its blank and becomes "01".
    EXPECT_STREQ(project.samples->Populations[0]->individuals.phenotypes[0]->gene_copy[0].str,
                 "01");
    EXPECT_EQ(ProfileSettings::LocusSeparator, 0);
}

TEST_F(RunChecksTest, TextPreparationStopsAtAnEmptySample)
{
    haplotypic_sample("A", {});
    ProfileSettings::LocusSeparator = ' ';

    // At the empty sample the call stops with ERROR 68 and leaves the separator at ' '.
    project.samples->rm_separators();
    EXPECT_EQ(ProfileSettings::LocusSeparator, ' ');
    project.samples->convert_dna_upper();
    // convert_dna_upper also reports 68, numbered 2 in the same log.
    EXPECT_EQ(log_text(), report(1, "ERROR", 1, "Samples::rm_separators()", 68) +
                              report(2, "ERROR", 2, "Samples::convert_dna_upper()", 68));
}

}  // namespace
