// End-to-end tests of claims of the README that a short run checks: the seed
// that "randseed.txt" keeps, the codes and locus names of the GenePop writer,
// where the files of a WinKesta source are looked up, and the data type of
// translated Mega and Biosys files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const fs::path kSource = fs::path(DROV_TEST_DATA).parent_path().parent_path();
const fs::path kTranslator = fs::path(DROV_TEST_DATA) / "translator";

class ReadmeClaimsE2E : public DrovexecTest {
protected:
    void translate(std::vector<std::string> const& lines) { add_translation(lines, "."); }
};

// "randseed.txt" is rewritten for every project: after a run list it holds
// the seed of the last project, which that project's log holds too.
TEST_F(ReadmeClaimsE2E, RandseedHoldsTheSeedOfTheLastProject)
{
    seed = "";  // seeded from the clock, as a user runs it
    for (const char* name : {"p1.drp", "p2.drp"})
        fs::copy_file(fs::path(DROV_TEST_DATA) / "startup" / "minimal.drp", work / name);
    fs::copy_file(fs::path(DROV_TEST_DATA) / "startup" / "minimal.drs", work / "run.drs");
    write("dro_run.txt", ".\nuse_spe_settings\nrun.drs\np1.drp\n0\n0\np2.drp\n0\n0\nend\n");
    ASSERT_EQ(run(""), 0) << err;

    const std::string seeded = read_text(work / "randseed.txt");
    ASSERT_THAT(seeded, StartsWith("Random number generator initialized with lidum="));
    EXPECT_THAT(read_text(work / "p2.res" / "Drovalen_log.txt"), HasSubstr("\n" + seeded));
    EXPECT_THAT(read_text(work / "p1.res" / "Drovalen_log.txt"),
                HasSubstr("\nRandom number generator initialized with lidum="));
}

// The GenePop writer names the loci Locus_k and numbers the alleles of each
// locus in the order they first appear. By hand from examples/microsat.drp,
// locus 1: 100 01, 102 02, 104 03 (u2), 106 04 (l1); locus 2: 150 01, 152 02,
// 154 03 (u4); locus 3: 200 01, 204 02, 202 03 (u2).
TEST_F(ReadmeClaimsE2E, GenePopWriterNumbersAllelesInTheirOrderOfAppearance)
{
    fs::copy_file(kSource / "examples" / "microsat.drp", work / "microsat.drp");
    translate({"Drovalen", "Genepop", "microsat.drp", "microsat.gen"});
    ASSERT_EQ(run(""), 0) << err;
    std::string text = read_text(work / "microsat.gen");
    EXPECT_THAT(text, HasSubstr("\nLocus_1\nLocus_2\nLocus_3\nPOP\nu1, 0102 0102 0102 \n"
                                "u2, 0103 0101 0301 \n"));
    EXPECT_THAT(text, HasSubstr("\nl2, 0402 0103 0203 \n"));
}

// The distance file and the population files of a WinKesta source are
// looked up in the working folder, then in the core directory, never beside
// the list file; the prefix may carry a folder, and begins the sample names.
TEST_F(ReadmeClaimsE2E, WinKestaFilesAreFoundInTheWorkingAndCoreFolders)
{
    fs::create_directories(work / "data");
    fs::create_directories(work / "core");
    fs::create_directories(work / "pops");
    fs::copy_file(kTranslator / "kesta.lst", work / "data" / "kesta.lst");
    fs::copy_file(kTranslator / "kesta.dis", work / "core" / "kesta.dis");
    for (const char* population : {"north", "south", "valley"}) {
        std::string name = std::string("kesta_") + population + ".pop";
        fs::copy_file(kTranslator / name, work / "pops" / name);
        fs::copy_file(kTranslator / name, work / "data" / name);  // beside the list: not used
    }
    auto run_list = [](std::string const& prefix, std::string const& output) {
        return "core\ntranslate\nWinKesta\nDrovalen\ndata/kesta.lst\n" + output
               + "\nkesta.dis\n" + prefix + "\n";
    };
    write("dro_run.txt", run_list("pops/kesta_", "data/k.drp"));
    ASSERT_EQ(run(""), 0) << err;
    std::string project = read_text(work / "data" / "k.drp");
    EXPECT_THAT(project, HasSubstr("MatrixData=EXTERN \"core/kesta.dis\""));
    EXPECT_THAT(project, HasSubstr("SampleName=\"pops/kesta_north\""));

    write("dro_run.txt", run_list("kesta_", "data/beside.drp"));
    EXPECT_EQ(run(""), 1);
    EXPECT_FALSE(fs::exists(work / "data" / "beside.drp"));
}

// Mega sequences and Biosys records become STANDARD data, as Phylip and
// GenePop files do.
TEST_F(ReadmeClaimsE2E, MegaAndBiosysSourcesBecomeStandardData)
{
    for (const char* format : {"Mega", "Biosys"}) {
        SCOPED_TRACE(format);
        std::string source = std::string(format) == "Mega" ? "interleaved.meg" : "lizards.bio";
        fs::copy_file(kTranslator / source, work / source, fs::copy_options::overwrite_existing);
        fs::remove(work / "out.drp");
        translate({format, "Drovalen", source, "out.drp"});
        ASSERT_EQ(run(""), 0) << err;
        EXPECT_THAT(read_text(work / "out.drp"), HasSubstr(" DataType=STANDARD\n"));
    }
}

}  // namespace
