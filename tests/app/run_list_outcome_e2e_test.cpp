// End-to-end tests of what a run list tells about its projects: one console
// line per project at the end of the run (ran, ran with ERRORs or WARNINGs
// and where they stand, or not run and why, the projects after a stop too),
// the reason of a project that cannot be read in its log and results, and the
// error marker "dro_pro.txt", which tells of the last run list only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/non_regular_files.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

class RunListOutcomeE2E : public DrovexecTest {
protected:
    std::string fixture(std::string const& name)
    {
        return read_text(fs::path(DROV_TEST_DATA) / "run" / name);
    }

    // standard1.drp with `from` replaced by `to`.
    std::string standard_with(std::string const& from, std::string const& to)
    {
        std::string text = fixture("standard1.drp");
        text.replace(text.find(from), from.size(), to);
        return text;
    }

    void add_run_list(std::vector<std::string> const& projects)
    {
        std::string text = ".\nuse_spe_settings\nrun.drs\n";
        for (auto const& project : projects)
            text += project + "\n0\n0\n";
        write("dro_run.txt", text + "end\n");
    }
};

// Each project of the list gets its line, in the order of the list; a
// project that cannot be read names what it lacks, a refused value names the
// values known; a project that ran with a WARNING points at its log and
// results. The exit status says that not every project ran.
TEST_F(RunListOutcomeE2E, EveryProjectEndsTheRunWithItsOutcome)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("settings.drp", fixture("run.drs"));
    write("misspelt.drp", standard_with("NbSamples=1", "NbSample=1"));
    write("unknown_type.drp", standard_with("DataType=STANDARD", "DataType=STANDARD_DATA"));
    write("twice.drp", standard_with("MissingData='?'", "MissingData='?'\n\tMissingData='-'"));
    write("good.drp", fixture("standard1.drp"));
    add_run_list({"settings.drp", "misspelt.drp", "unknown_type.drp", "twice.drp", "good.drp"});

    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(
        out,
        EndsWith(
            "Projects of the run list:\n"
            "    settings.drp: not run: the project file lacks the [Profile] section, NbSamples, "
            "DataType, GenotypicData, LocusSeparator, the [Data] section, the [[Samples]] "
            "section (see the log settings.res/Drovalen_log.txt)\n"
            "    misspelt.drp: not run: the project file lacks NbSamples (unknown keys of "
            "[Profile]: NbSample) (see the log misspelt.res/Drovalen_log.txt)\n"
            "    unknown_type.drp: not run: DataType=STANDARD_DATA is not a data type the "
            "program knows (DNA, RFLP, MICROSAT, STANDARD, FREQUENCY) (see the log "
            "unknown_type.res/Drovalen_log.txt)\n"
            "    twice.drp: ran with 1 WARNING (see the log twice.res/Drovalen_log.txt and the "
            "results twice.res/twice.htm)\n"
            "    good.drp: ran\n"
            "Drovexec terminated gracefully\n"));

    // The log and the results name the unknown key and the missing one.
    const std::string unknown = "Unknown key in [Profile] of the project file: \"NbSample=1\" is "
                                "not used";
    const std::string lacks = "the project file lacks NbSamples (unknown keys of [Profile]: "
                              "NbSample)";
    for (const char* name : {"Drovalen_log.txt", "misspelt.htm"}) {
        std::string text = read_text(work / "misspelt.res" / name);
        EXPECT_THAT(text, HasSubstr("unknown keyword in project file\n\t" + unknown + "\n"));
        EXPECT_THAT(text, HasSubstr("missing required keywords definition in project file\n\t"
                                    + lacks + "\n"));
    }
}

// A project that the reader gives up on with a WARNING, or with a line of
// its log only, gives that reason on its closing line too.
TEST_F(RunListOutcomeE2E, RefusalWithoutAnErrorGivesItsReason)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("no_name.drp", standard_with("SampleName=\"Valley\"", ""));
    write("matrix_first.drp", standard_with("[Data]", "[[DistanceMatrix]]\n[Data]"));
    write("list_first.drp", standard_with("[Data]", "[Data]\n\tHaplList={\n\t}"));
    add_run_list({"no_name.drp", "matrix_first.drp", "list_first.drp"});

    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(
        out,
        EndsWith("Projects of the run list:\n"
                 "    no_name.drp: not run: \"SampleName\" keyword not found (see the log "
                 "no_name.res/Drovalen_log.txt)\n"
                 "    matrix_first.drp: not run: line 10 of the project file: DistanceMatrix "
                 "keyword declared before the beginning of the 'Data' section (see the log "
                 "matrix_first.res/Drovalen_log.txt)\n"
                 "    list_first.drp: not run: line 11 of the project file: HaplList keyword "
                 "declared before the beginning of the 'HaplotypeDefinition' section (see the "
                 "log list_first.res/Drovalen_log.txt)\n"
                 "Drovexec terminated gracefully\n"));
}

// A batch flags file that is there but cannot be read is a WARNING on the
// console and in the log; the projects run, and the exit status is that of
// a run with WARNINGs.
TEST_F(RunListOutcomeE2E, UnreadableFlagsFileIsAWarning)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("good.drp", fixture("standard1.drp"));
    add_run_list({"good.drp"});
    fs::create_directory(work / "glbstreams.txt");
    const std::string why = "the batch flags file 'glbstreams.txt' is a folder, not a file: "
                            "no batch summary file is written";

    EXPECT_EQ(run(""), 0) << err;
    EXPECT_THAT(err, HasSubstr("drovexec: WARNING: " + why + "\n"));
    EXPECT_THAT(out, HasSubstr("    good.drp: ran with 1 WARNING (see the log "
                               "good.res/Drovalen_log.txt and the results good.res/good.htm)\n"));
    EXPECT_THAT(read_text(work / "good.res" / "Drovalen_log.txt"),
                HasSubstr("[WARNING # 1] from function \"read_global_flags()\" : unable to read "
                          "the batch flags file glbstreams.txt\n\t" + why + "\n"));
}

// A project that ran with ERRORs in its log says how many, as it says its
// WARNINGs: three of four sites differ, too divergent for the Jukes-Cantor
// distance (a WARNING), and the distance matrix is not computed (an ERROR).
TEST_F(RunListOutcomeE2E, ClosingLineCountsErrorsAndWarnings)
{
    write("run.drs", run_settings_text({{"TaskNumber", "2"}, {"DistanceMethod", "1"}}));
    write("divergent.drp",
          "[Profile]\n\tTitle=\"Divergent\"\n\tNbSamples=1\n\tDataType=DNA\n"
          "\tGenotypicData=0\n\tLocusSeparator=NONE\n\tMissingData='?'\n"
          "[Data]\n\t[[Samples]]\n\t\tSampleName=\"Far\"\n\t\tSampleSize=2\n"
          "\t\tSampleData={\n\t\t\th1\t1\tAAAA\n\t\t\th2\t1\tCCCA\n\t\t}\n");
    add_run_list({"divergent.drp"});

    EXPECT_EQ(run(""), 0) << err;
    EXPECT_THAT(out, HasSubstr("    divergent.drp: ran with 1 ERROR and 1 WARNING (see the log "
                               "divergent.res/Drovalen_log.txt and the results "
                               "divergent.res/divergent.htm)\n"));
}

// A run list that stops at a project still names every project after it.
TEST_F(RunListOutcomeE2E, RunThatStopsNamesTheProjectsItDidNotReach)
{
    for (const char* name : {"good", "later1", "later2", "no_settings"})
        write(std::string(name) + ".drp", fixture("standard1.drp"));
    for (const char* name : {"good", "later1", "later2"})
        write(std::string(name) + ".drs", run_settings_text({{"TaskNumber", "1"}}));
    fs::create_directory(work / "folder.drp");
    ASSERT_TRUE(make_fifo(work / "fifo.drp"));  // never opened: the run is not stopped by a hang
    limit_time(60);
    const struct {
        const char* stop;
        std::string line;  // the stop's own closing line
    } cases[] = {
        {"absent.drp", "absent.drp: not run: the file cannot be opened, run stopped"},
        {"folder.drp", "folder.drp: not run: the file is a folder, not a file, run stopped"},
        {"fifo.drp", "fifo.drp: not run: the file is a FIFO, not a regular file, run stopped"},
        {"no_settings.drp",
         "no_settings.drp: not run: the associated settings file 'no_settings.drs' does not "
         "exist, run stopped (see the log no_settings.res/Drovalen_log.txt)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stop);
        write("dro_run.txt", std::string(".\nuse_ass_settings\ngood.drp\n0\n0\n") + c.stop
                                 + "\n0\n0\nlater1.drp\n0\n0\nlater2.drp\n1\n0\nend\n");

        EXPECT_EQ(run(""), 1);
        EXPECT_THAT(out, EndsWith("Projects of the run list:\n"
                                  "    good.drp: ran\n"
                                  "    " + c.line + "\n"
                                  "    later1.drp: not run: the run stopped at " + c.stop + "\n"
                                  "    later2.drp: not run: the run stopped at " + c.stop + "\n"
                                  "Drovexec terminated gracefully\n"));
    }
}

// "dro_pro.txt" holds "error" after a run list with a project that cannot be
// opened, and a later run list of good projects leaves none.
TEST_F(RunListOutcomeE2E, ErrorMarkerTellsOfTheLastRunListOnly)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("good.drp", fixture("standard1.drp"));
    add_run_list({"good.drp", "absent.drp"});
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(read_text(work / "dro_pro.txt"), "error\n");
    EXPECT_THAT(out,
                HasSubstr("    good.drp: ran\n"
                          "    absent.drp: not run: the file cannot be opened, run stopped\n"));

    add_run_list({"good.drp"});
    EXPECT_EQ(run(""), 0) << err;
    EXPECT_FALSE(fs::exists(work / "dro_pro.txt"));
}

}  // namespace
