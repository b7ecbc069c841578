// End-to-end tests of the analyses that TaskNumber selects but that another
// key or the data leave out: the run says so in the results and in the log,
// and prints no value it did not compute.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class SelectedAnalysesE2E : public DrovexecTest {
protected:
    // Runs the project text as p.drp with this settings text, in a fresh
    // working folder with the pairwise batch summary files switched on;
    // returns the results file.
    std::string run_project(std::string const& project_text, std::string const& settings_text)
    {
        fs::remove_all(work);
        fs::create_directory(work);
        write("glbstreams.txt", "Batch summary files\n_PAIRWISE_DIST_\n");
        write("p.drp", project_text);
        write("p.drs", settings_text);
        EXPECT_EQ(run("p.drp p.drs"), 0) << err;
        return read_text(work / "p.res" / "p.htm");
    }

    std::string fixture(const char* name) const
    {
        return read_text(fs::path(DROV_TEST_DATA) / "run" / name);
    }

    std::string log() const { return read_text(work / "p.res" / "Drovalen_log.txt"); }

    // The batch files that carry pairwise FSTs and the values built on them.
    std::map<std::string, std::string> fst_batch_files() const
    {
        std::map<std::string, std::string> files;
        for (const char* name : {"pairdist.sum", "FSTdist.sum", "VCompdist.sum", "coanst_c.sum",
                                 "slatkin.sum", "NM_value.sum"})
            files[name] = read_text(work / name);
        return files;
    }
};

std::string without_line(std::string text, std::string const& key)
{
    std::string::size_type at = text.find("\n" + key + "=");
    text.erase(at + 1, text.find('\n', at + 1) - at);
    return text;
}

// The rows of the pairwise FST table, from its distance method line on.
std::string fst_table(std::string const& results)
{
    std::string::size_type at = results.find("Population pairwise FSTs");
    if (at == std::string::npos)
        return "";
    at = results.find("Distance method", at);
    return results.substr(at, results.find("\n\n", at) - at);
}

// With ComputePairwiseFST=0 no FST is computed unless the mean differences
// need them: the FST table and the coancestry, Slatkin and M tables built on
// them are left out, and their batch files get what they get without
// PrintFstVals, where they had rows of 0 before.
TEST_F(SelectedAnalysesE2E, PairwiseFstsThatWereNotComputedAreLeftOut)
{
    std::map<std::string, std::string> keys = {
        {"TaskNumber", "1024"}, {"PrintFstVals", "1"}, {"PrintConcestryCoeff", "1"},
        {"PrintSlatkinsDist", "1"}, {"NumPermutationsFST", "100"}};
    auto settings = [&keys](std::map<std::string, std::string> changes) {
        changes.insert(keys.begin(), keys.end());
        return run_settings_text(changes);
    };
    const std::string project = fixture("microsat3.drp");

    std::string computed = run_project(project, settings({{"ComputePairwiseFST", "1"}}));
    ASSERT_NE(fst_table(computed), "");
    EXPECT_THAT(log(), Not(HasSubstr("#[WARNING")));
    // The mean differences compute the same FSTs, which are printed.
    std::string for_differences = run_project(
        project, settings({{"ComputePairwiseFST", "0"}, {"PrintMissIntermatchs", "1"}}));
    EXPECT_EQ(fst_table(for_differences), fst_table(computed));
    EXPECT_THAT(log(), Not(HasSubstr("#[WARNING")));

    run_project(project, settings({{"ComputePairwiseFST", "0"}, {"PrintFstVals", "0"}}));
    const auto without_fst = fst_batch_files();
    std::string left_out = run_project(project, settings({{"ComputePairwiseFST", "0"}}));
    for (const char* table : {"Population pairwise FSTs", "FST P values",
                              "Matrix of coancestry coefficients", "Matrix of Slatkin",
                              "Matrix of M values"}) {
        EXPECT_THAT(computed, HasSubstr(table));
        EXPECT_THAT(left_out, Not(HasSubstr(table))) << table;
    }
    const std::string detail =
        "ComputePairwiseFST=0: the pairwise FSTs are not computed, so their table "
        "(PrintFstVals=1) and the tables built on them are left out; set ComputePairwiseFST=1 "
        "to compute them\n";
    EXPECT_THAT(left_out, HasSubstr("  3:\tClyde\n #[WARNING # 1] : selected analysis switched "
                                    "off by another setting\n\t"
                                    + detail));
    EXPECT_THAT(log(), HasSubstr("from function \"Amova::CalcPairDist()\" : selected analysis "
                                 "switched off by another setting\n\t"
                                 + detail));
    EXPECT_EQ(fst_batch_files(), without_fst);
}

// An AMOVA whose two switches are off (given as 0 or missing) runs nothing:
// the log and the settings section of the results warn, naming both keys.
TEST_F(SelectedAnalysesE2E, AmovaSwitchedOffIsWarnedAbout)
{
    const std::string amova_off =
        run_settings_text({{"TaskNumber", "512"}, {"HaplAMOVA", "0"}, {"LocByLocAMOVA", "0"}});
    const struct {
        const char* name;
        std::string settings;
        const char* hapl_amova;  // how the detail names HaplAMOVA
    } cases[] = {
        {"both switches 0", amova_off, "HaplAMOVA=0"},
        {"HaplAMOVA missing", without_line(amova_off, "HaplAMOVA"),
         "HaplAMOVA (missing, read as 0)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string results = run_project(fixture("dna_structure.drp"), c.settings);
        const std::string detail = "TaskNumber selects the AMOVA (512), but "
                                   + std::string(c.hapl_amova)
                                   + " and LocByLocAMOVA=0 switch it off: no AMOVA is run; set "
                                     "HaplAMOVA=1 (or LocByLocAMOVA=1) to run it";
        EXPECT_THAT(results, HasSubstr(" ---------------------------------------------------\n"
                                       "        WARNING: "
                                       + detail + "\n\n General settings:\n"));
        EXPECT_THAT(results, Not(HasSubstr("GENETIC STRUCTURE")));
        EXPECT_EQ(count_of(log(), "#[WARNING"), 1) << log();
        EXPECT_THAT(log(), HasSubstr("from function \"settings::read_settings()\" : selected "
                                     "analysis switched off by another setting\n\t"
                                     + detail + "\n"));
    }
}

// A selected test that the data cannot take is named in the settings section
// of the results, as the assignment test is, and in the log.
TEST_F(SelectedAnalysesE2E, TestsTheDataCannotTakeAreSaid)
{
    const std::string unknown_phase_line =
        "\n      Test is only possible for haplotypic data or genotypic data with known gametic "
        "phase, skipping task...\n";
    const std::string microsat_line =
        "\n      Test is not made on MICROSAT data, skipping task...\n";
    std::string cats = fixture("nancycats3.drp");
    std::string standard_cats = cats;
    standard_cats.replace(standard_cats.find("DataType=MICROSAT"), 17, "DataType=STANDARD");
    const std::string infinite_allele_tests = run_settings_text({{"TaskNumber", "384"}});
    const struct {
        const char* name;
        std::string project, settings;
        std::string results;  // the settings section from "Active Tasks" on
        std::string log;      // the notices of the log
    } cases[] = {
        {"microsatellites of unknown phase", cats, infinite_allele_tests,
         "    Ewens-Watterson neutrality test\n    --------------------------------\n"
             + microsat_line + "\n    Chakraborty's amalgammation test\n"
               "    --------------------------------\n"
             + microsat_line,
         "   !!!Ewens-Watterson test is not made on MICROSAT data,\n      skipping task...\n"
         "   !!!Chakraborty's test is not made on MICROSAT data,\n      skipping task...\n"},
        {"standard genotypes of unknown phase", standard_cats, infinite_allele_tests,
         "    Ewens-Watterson neutrality test\n    --------------------------------\n"
             + unknown_phase_line + "\n    Chakraborty's amalgammation test\n"
               "    --------------------------------\n"
             + unknown_phase_line,
         "   !!!Ewens-Watterson test is only possible for haplotypic data or\n"
         "      genotypic data with known gametic phase, skipping task...\n"
         "   !!!Chakraborty's test is only possible for haplotypic data or\n"
         "      genotypic data with known gametic phase, skipping task...\n"},
        {"Hardy-Weinberg on haplotypes", fixture("dna2.drp"),
         run_settings_text({{"TaskNumber", "32"}, {"MakeHWExactTest", "1"}}),
         "    Hardy-Weinberg equilibrium test:\n    --------------------------------\n"
         "\n      Test is only possible for genotypic data, skipping task...\n",
         "   !!!Hardy-Weinberg disequilibrium test is only possible for genotypic data,\n"
         "      skipping task...\n"},
        {"assignment of haplotypes", fixture("dna2.drp"),
         run_settings_text({{"TaskNumber", "32768"}}),
         "\n    Assignement of individual genotypes to populations\n"
         "    --------------------------------------------------\n\n"
         "\n      Test is only possible for genotypic data, skipping task...\n",
         "   !!!Genotype assignment test is only possible for genotypic data,\n"
         "      skipping task...\n"},
        // Genotypes of known phase are assigned as if their phase were unknown.
        {"assignment of genotypes of known phase", fixture("microsat_phased.drp"),
         run_settings_text({{"TaskNumber", "32768"}}),
         "\n    Assignement of individual genotypes to populations\n"
         "    --------------------------------------------------",
         ""},
        {"distances between haplotypes of unknown phase", cats,
         run_settings_text({{"TaskNumber", "2"}, {"PrintHaplDistMat", "1"},
                            {"PrintPopDistMat", "1"}, {"PrintMinSpannNetworkPop", "1"}}),
         "    Molecular Diversity:\n    --------------------\n"
         "        Molecular Distance :No. of different alleles (FST)\n"
         "        GammaA Value       = 0\n        Theta estimators   : \n\n"
         "        No distance matrix or spanning network between haplotypes is printed: the "
         "haplotypes of genotypes of unknown phase are not observed",
         "   !!!No distance matrix or spanning network between haplotypes is printed:\n"
         "      the haplotypes of genotypes of unknown phase are not observed\n"},
        {"individual level of haplotypes", fixture("dna_structure.drp"),
         run_settings_text({{"TaskNumber", "512"}, {"HaplAMOVA", "1"},
                            {"IncludeIndividualLevel", "1"}, {"NumPermutationsAMOVA", "0"}}),
         "    Analysis of Molecular Variance:\n    -------------------------------\n"
         "        No. of Permutations = 0\n"
         "        No individual level in the AMOVA (IncludeIndividualLevel=1): haplotypic data "
         "hold no individuals",
         "   !!!No individual level in the AMOVA (IncludeIndividualLevel=1):\n"
         "      haplotypic data hold no individuals\n"},
        {"Hardy-Weinberg with recessive alleles", fixture("recessive.drp"),
         run_settings_text(
             {{"TaskNumber", "32"}, {"MakeHWExactTest", "1"}, {"RecessiveAllelesEM", "1"}}),
         "    Hardy-Weinberg equilibrium test:\n    --------------------------------\n"
         "\n      Test is not possible with recessive alleles (RecessiveAllelesEM=1), skipping "
         "task...\n",
         "   !!!Hardy-Weinberg disequilibrium test is not possible with recessive alleles "
         "(RecessiveAllelesEM=1),\n      skipping task...\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string results = run_project(c.project, c.settings);
        EXPECT_THAT(results, HasSubstr(" Active Tasks:\n -------------\n\n" + c.results + "\n\n"));
        EXPECT_THAT(log(), HasSubstr(c.log));
    }
}

}  // namespace
