// The Mega writer: a project becomes one list of taxa, its distance matrix a
// Mega distance file beside it, and both read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/output_file.h"
#include "support/non_regular_files.h"
#include "support/temp_log.h"
#include "translator/mega_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string project_text(int genotypic, const char* separator, std::string const& samples,
                         int count, std::string const& matrix = "")
{
    return "[Profile]\n  Title=\"Example\"  NbSamples=" + std::to_string(count)
           + "  GenotypicData=" + std::to_string(genotypic)
           + "\n  DataType=DNA  LocusSeparator=" + separator + "\n[Data]\n" + matrix
           + "[[Samples]]\n" + samples;
}

std::string sample_block(const char* name, std::string const& records)
{
    return std::string("  SampleName=\"") + name + "\"  SampleSize=1\n  SampleData={\n" + records
           + "  }\n";
}

const char* const MATRIX = "[[DistanceMatrix]]\n  MatrixName=\"d\"  MatrixSize=3\n"
                           "  MatrixData={\nh1 h2 h3\n0\n0.1 0\n12.3456 2 0\n}\n";

TEST_F(MegaTest, MegaWriterListsEveryCopyAndPutsTheDistancesInAFileOfTheirOwn)
{
    // A file of the user's of the distance file's name is kept.
    write_file("out_dist.meg", "a file of the user's\n");
    ::testing::internal::CaptureStdout();
    std::string text = export_text(
        FORMAT_MEGA, project_text(0, "NONE", sample_block("s", "h1 3 ACGT\nh2 1 ACGA\nh3 0 AGGA\n"),
                                  1, MATRIX));
    std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text,
              "#mega\n"
              "TITLE:Example\n"
              "\n"
              "#h10  ACGT\n"
              "#h11  ACGT\n"
              "#h12  ACGT\n"
              "#h2  ACGA\n"
              "\n"
              "\"s\"\n");
    std::string distances = (dir / "out_dist.meg").string();
    EXPECT_EQ(read_text(distances),
              "#mega\n"
              "!Title Example;\n"
              "!Format DataType=Distance DataFormat=LowerLeft NTaxa=3;\n"
              "\n"
              "#h1\n#h2\n#h3\n"
              "\n"
              "0.1\n"
              "12.3456 2\n");
    EXPECT_EQ(read_text(dir / "out_dist.meg_1.bac"), "a file of the user's\n");
    // The matrix is over the haplotypes, the taxa over their copies.
    std::string note = "  The distance matrix is written into the Mega distance file " + distances
                       + ":\n  a Mega file holds either sequences or distances.\n"
                         "  Its taxa are the matrix's haplotypes, not the taxa of the sequences (one\n"
                         "  per copy of a haplotype or gene copy): the Mega reader leaves it out.\n";
    EXPECT_EQ(console, note);
    EXPECT_THAT(take_log(), HasSubstr("The distance matrix is written into the Mega distance file "
                                      + distances + ": a Mega file holds"));
}

TEST_F(MegaTest, MegaWriterGivesTwoTaxaPerCopyOfAnIndividual)
{
    std::string samples =
        sample_block("s1", "    ind 1.95 ACGT\n             ACGA\n    two 0.45 AAAA\n             CCCC\n")
        + sample_block("s2", "    ind 1 TTTT\n          GGGG\n");
    // The notes are no Mega statements: they go to the console, not the file.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(export_text(FORMAT_MEGA, project_text(1, "NONE", samples, 2)),
              "#mega\n"
              "TITLE:Example\n"
              "\n"
              "#ind00  ACGT\n#ind01  ACGA\n#ind10  ACGT\n#ind11  ACGA\n"
              "#ind20  TTTT\n#ind21  GGGG\n"
              "\n\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "  As it is not possible to convert files containing more than one population\n"
              "  into MEGA format, original population samples have been merged into \n"
              "  a single population.\n"
              "  The original data was of genotypic type and MEGA accepts only\n"
              "  haplotypic data. We have therefore made two dummy haplotypes with each\n"
              "  genotype.\n");
}

TEST_F(MegaTest, MegaWriterRefusesDataWithALocusSeparator)
{
    std::string samples = sample_block("s", "h1 1 A C G T\n");
    EXPECT_EQ(export_text(FORMAT_MEGA, project_text(0, "WHITESPACE", samples, 1)),
              "  Impossible to write this data into MEGA format, because each\n"
              "  character is supposed to be a single allele.\n");
    EXPECT_EQ(status, WRITER_REFUSED);
    std::string log = take_log();
    EXPECT_THAT(log, HasSubstr("\t\tImpossible to write this data into MEGA format, because each "
                               "character is supposed to be a single allele.\n"));
    EXPECT_THAT(log, Not(HasSubstr("done.")));
}

TEST_F(MegaTest, MegaFileWrittenAndReadBackKeepsEveryTaxonApart)
{
    // h1 copy 1 and the one copy of h11 would both be labelled h11.
    std::string records = "h1 11 ACGT\nh11 1 TTTT\nh2 1 ACGA\n";
    ::testing::internal::CaptureStdout();
    std::string written = export_text(
        FORMAT_MEGA, project_text(0, "NONE", sample_block("s", records), 1,
                                  "[[DistanceMatrix]]\n  MatrixName=\"d\"  MatrixSize=2\n"
                                  "  MatrixData={\nh1 h2\n0\n0.25 0\n}\n"));
    EXPECT_THAT(written, HasSubstr("#h110  ACGT\n#h11_1  TTTT\n#h2  ACGA\n\n\"s\"\n"));

    // Read back beside its distance file, whose taxa h1 and h2 are not the
    // sequences' taxa: the matrix is left out, as the console says.
    std::string text = read_alone(&imp_exp::read_mega, "out.txt", written);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().substr(0, 10), "  The dist");
    EXPECT_EQ(status, 1);
    EXPECT_THAT(text, HasSubstr("\t Title= \"Example\"\n"));
    EXPECT_THAT(text, Not(HasSubstr("DistanceMatrix")));
    EXPECT_THAT(text, HasSubstr("SampleName=\"s\"\n\t\t SampleSize=13\n"));
    EXPECT_THAT(text, HasSubstr("h19 1 ACGT\nh110 1 ACGT\nh11_1 1 TTTT\nh2 1 ACGA\n       }\n"));
    EXPECT_THAT(take_log(), HasSubstr("\t\tThe Mega distance file " + (dir / "out_dist.meg").string()
                                      + " beside the Mega file is left out: its taxa are not the "
                                        "sequences' taxa, so that its distances cannot be paired "
                                        "with them.\n"));
}

TEST_F(MegaTest, MegaDistanceFileBesideTheSequencesIsReadBackWhenItFitsTheTaxa)
{
    // Haplotypes of one copy each are taxa of their own names; the matrix
    // lists them in another order than the sample.
    std::string matrix = "[[DistanceMatrix]]\n  MatrixName=\"d\"  MatrixSize=3\n"
                         "  MatrixData={\nh3 h1 h2\n0\n0.125 0\n12.3456 2 0\n}\n";
    ::testing::internal::CaptureStdout();
    std::string written = export_text(
        FORMAT_MEGA, project_text(0, "NONE", sample_block("s", "h1 1 ACGT\nh2 1 ACGA\nh3 1 AGGA\n"),
                                  1, matrix));
    std::string text = read_alone(&imp_exp::read_mega, "out.txt", written);
    std::string distances = (dir / "out_dist.meg").string();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "  The distance matrix is written into the Mega distance file " + distances
                  + ":\n  a Mega file holds either sequences or distances.\n"
                    "  The distance matrix is read from the Mega distance file "
                  + distances + ".\n");
    EXPECT_EQ(status, 1);
    EXPECT_THAT(text, HasSubstr("\t\t     MatrixSize=3\n\t\t     LabelPosition=LINE \n"
                                "\t\t     MatrixData={ \nh3 h1 h2 \n0.0\n0.125 0.0\n"
                                "12.3456 2 0.0\n}\n\n\t [[Samples]]\n"));
    EXPECT_THAT(text, HasSubstr("h1 1 ACGT\nh2 1 ACGA\nh3 1 AGGA\n"));
    // The distance file is an input: the translation writes no output over it.
    EXPECT_THAT(translator.input_files, ::testing::Contains(distances));

    // A distance file of other numbers than the triangle is left out.
    write_file("out_dist.meg", "#mega\n!Title x;\n\n#h1\n#h2\n#h3\n\n0.1\n");
    ::testing::internal::CaptureStdout();
    text = read_alone(&imp_exp::read_mega, "out.txt", written);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              on_console("  The Mega distance file " + distances + " beside the Mega file is left "
                         "out:\n  it holds 1 distances where 3 taxa have 3.\n",
                         "out.txt"));
    EXPECT_THAT(text, Not(HasSubstr("DistanceMatrix")));

    // One that is no file to read is never opened as one, and left out
    // with what it is; one that the system cannot open fails the reading,
    // named as a file that cannot be read.
    AlarmGuard guard(60);
    for (NonRegularFile const& odd : NON_REGULAR_FILES) {
        SCOPED_TRACE(odd.kind);
        fs::remove_all(distances);
        ASSERT_TRUE(odd.make(distances));
        ::testing::internal::CaptureStdout();
        text = read_alone(&imp_exp::read_mega, "out.txt", written);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  on_console("  The Mega distance file " + distances + " beside the Mega file is "
                             "left out:\n  it is " + odd.kind + ".\n",
                             "out.txt"));
        EXPECT_THAT(text, Not(HasSubstr("DistanceMatrix")));
    }
    fs::remove_all(distances);
    write_file("out_dist.meg", "#mega\n");
    chmod(distances.c_str(), 0);
    if (geteuid() != 0) {  // the superuser reads any file
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(read_alone(&imp_exp::read_mega, "out.txt", written), "");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(status, 0);
        EXPECT_THAT(take_log(), HasSubstr("\t\tThe Mega distance file " + distances
                                          + " cannot be read: Permission denied\n"));
        std::vector<FileFailure> failures = take_file_failures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(file_failure_text(failures[0]),
                  distances + " cannot be read: Permission denied");
    }
}

TEST_F(MegaTest, MegaWriterNamesAnotherIdentitySymbolForSequencesThatHoldADot)
{
    // Standard data: any character is an allele.
    auto standard = [](std::string const& records) {
        std::string text = project_text(0, "NONE", sample_block("s", records), 1);
        return text.replace(text.find("DataType=DNA"), 12, "DataType=STANDARD");
    };
    // "." as data would be read as the first taxon's character: the file
    // names a symbol that no sequence holds, and the "." reads back as data.
    struct Case {
        const char* records;
        const char* format;  // the line after the title
        const char* taxa;
    };
    const Case cases[] = {
        {"h1 1 ACGT\nh2 1 AC*T\n", "", "#h1  ACGT\n#h2  AC*T\n"},
        {"h1 1 ACGT\nh2 1 AC.T\n", "!Format Identical=*;\n", "#h1  ACGT\n#h2  AC.T\n"},
        {"h1 1 .CGT\nh2 1 AC*T\n", "!Format Identical=~;\n", "#h1  .CGT\n#h2  AC*T\n"},
        {"h1 1 .*~^|\nh2 1 AC*TA\n", "!Format Identical=@;\n", "#h1  .*~^|\n#h2  AC*TA\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.records);
        std::string written = export_text(FORMAT_MEGA, standard(c.records));
        EXPECT_EQ(written, std::string("#mega\nTITLE:Example\n") + c.format + "\n" + c.taxa
                               + "\n\"s\"\n");
        EXPECT_THAT(read_alone(&imp_exp::read_mega, "back.meg", written),
                    HasSubstr(std::string("SampleData={\n") + c.records));
    }
    EXPECT_THAT(export_text(FORMAT_MEGA, standard("h1 1 .*~^|@\n")),
                HasSubstr("every other identity symbol that this writer can name"));
    EXPECT_EQ(status, WRITER_REFUSED);
}

// The data preparation takes an entry missing at every locus out of its
// sample; the file lists it in its place, the missing-data character at
// every site, and reading it back keeps it.
TEST_F(MegaTest, MegaWriterListsAnEntryMissingAtEveryLocusInItsPlace)
{
    std::string dots = project_text(0, "NONE", sample_block("s", "h1 1 ACGT\nt2 1 ....\n"), 1);
    dots.insert(dots.find("LocusSeparator"), "MissingData='.'  ");
    struct Case {
        const char* name;
        std::string project_text;
        const char* written;  // after the title line
        const char* records;  // read back
    };
    const std::vector<Case> cases = {
        {"haplotypes", project_text(0, "NONE", sample_block("s", "h1 2 ACGT\nt2 1 ????\nh3 1 ACCT\n"), 1),
         "\n#h10  ACGT\n#h11  ACGT\n#t2  ????\n#h3  ACCT\n\n\"s\"\n",
         "h10 1 ACGT\nh11 1 ACGT\nt2 1 ????\nh3 1 ACCT\n"},
        {"individuals",
         project_text(1, "NONE", sample_block("s", "    t1 1 ????\n         ????\n"
                                                   "    i2 1 ACGT\n         ACGA\n"), 1),
         "\n#t100  ????\n#t101  ????\n#i200  ACGT\n#i201  ACGA\n\n\"s\"\n",
         "t100 1 ????\nt101 1 ????\ni200 1 ACGT\ni201 1 ACGA\n"},
        // A "." would be read as the first taxon's character.
        {"'.' for missing data", dots, "!Format Identical=*;\n\n#h1  ACGT\n#t2  ....\n\n\"s\"\n",
         "h1 1 ACGT\nt2 1 ....\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        std::string written = export_text(FORMAT_MEGA, c.project_text);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(written, std::string("#mega\nTITLE:Example\n") + c.written);
        EXPECT_THAT(read_alone(&imp_exp::read_mega, "back.meg", written),
                    HasSubstr(std::string("SampleData={\n") + c.records + "       }\n"));
    }

    // With it, the haplotypes of one copy each are the taxa of the matrix:
    // the distance file reads back.
    std::string matrix = "[[DistanceMatrix]]\n  MatrixName=\"d\"  MatrixSize=3\n"
                         "  MatrixData={\nh1 t2 h3\n0\n0.5 0\n1 2 0\n}\n";
    std::string haplotypes =
        project_text(0, "NONE", sample_block("s", "h1 1 ACGT\nt2 1 ????\nh3 1 ACCT\n"), 1, matrix);
    // The project object keeps the "." of the case before without the key.
    haplotypes.insert(haplotypes.find("LocusSeparator"), "MissingData='?'  ");
    ::testing::internal::CaptureStdout();
    std::string written = export_text(FORMAT_MEGA, haplotypes);
    std::string text = read_alone(&imp_exp::read_mega, "out.txt", written);
    std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_THAT(console, Not(HasSubstr("Its taxa are")));
    EXPECT_THAT(console, HasSubstr("The distance matrix is read from the Mega distance file"));
    EXPECT_THAT(text, HasSubstr("MatrixData={ \nh1 t2 h3 \n0.0\n0.5 0.0\n1 2 0.0\n}\n"));
}

TEST_F(MegaTest, MegaWriterPutsTheSampleNameInACommentWhole)
{
    // A name of bases, of a '#', of double quotes, of blanks only: none of it
    // may come out of the comment as data or as a taxon. Without one sample,
    // or with a blank name, the taxa end with an empty line.
    struct Case {
        const char* name;
        int samples;
        const char* end;  // the lines after the taxa
    };
    const Case cases[] = {
        {"ACGT", 1, "\n\"ACGT\"\n"},
        {"#lake", 1, "\n\"#lake\"\n"},
        {"say \"hi\" twice", 1, "\n\"say hi twice\"\n"},
        {"\"", 1, "\n\n"},
        {"   ", 1, "\n\n"},
        {"ACGT", 2, "\n\n"},
    };
    std::string records = sample_block("s", "h1 1 ACGT\n");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string samples = records + (c.samples == 2 ? sample_block("t", "h2 1 ACGA\n") : "");
        ASSERT_TRUE(open_project(project_text(0, "NONE", samples, c.samples)));
        project.samples->Populations.data[0]->name = c.name;
        ::testing::internal::CaptureStdout();
        std::string text = write_alone(&imp_exp::write_mega);
        ::testing::internal::GetCapturedStdout();
        std::string taxa = c.samples == 2 ? "#h1  ACGT\n#h2  ACGA\n" : "#h1  ACGT\n";
        EXPECT_EQ(text, "#mega\nTITLE:Example\n\n" + taxa + c.end);
        project.clean();
    }
}

TEST_F(MegaTest, MegaRoundTripsKeepLabelsTitleAndSampleName)
{
    std::string mega = "#mega\n!Title Wolf samples;\n!Format DataType=DNA;\n\n"
                       "#WS_01 ACGTACGT\n#WS_02 ACGTACGA\n#WS_2 ACCTACGA\n\nNorthern wolves\n";
    for (int trip = 1; trip <= 2; ++trip) {
        SCOPED_TRACE(trip);
        std::string text = read_alone(&imp_exp::read_mega, "in.meg", mega);
        EXPECT_THAT(text, HasSubstr("\t Title= \"Wolf samples\"\n"));
        EXPECT_THAT(text, HasSubstr(sample("Northern wolves", 3,
                                           "WS_01 1 ACGTACGT\nWS_02 1 ACGTACGA\nWS_2 1 ACCTACGA\n")));
        mega = export_text(FORMAT_MEGA, text);
        EXPECT_EQ(mega, "#mega\nTITLE:Wolf samples\n\n"
                        "#WS_01  ACGTACGT\n#WS_02  ACGTACGA\n#WS_2  ACCTACGA\n\n"
                        "\"Northern wolves\"\n");
    }
}

} // namespace
