// End-to-end tests of the reads that fail, as on a failing disk: the n-th
// read of one file fails (DrovexecTest::fail_read), for every n up to the
// last read of the file. A project whose file or EXTERN file fails is not
// run, and no analysis runs on part of its data; a run list or a settings
// file that fails stops the run; each names the file and why. A run that
// fails so leaves the files it would append to as they were. A read
// interrupted by a signal is made again, and the run is as without it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/e2e_fixture.h"
#include "core/input_file.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The three colonies of nancycats3.drp four times over (Colony1 to Colony12)
// and a structure of four groups after them: the structure stands past the
// first 8 KiB that one read takes, in the project and in its cleaned copy.
std::string cats_project()
{
    const std::string text = read_text(fs::path(DROV_TEST_DATA) / "run" / "nancycats3.drp");
    const std::size_t samples = text.find("[[Samples]]\n") + 12;
    std::string project = text.substr(0, samples);
    project.replace(project.find("NbSamples=3"), 11, "NbSamples=12");
    for (int copy = 0; copy < 4; ++copy) {
        std::string colonies = text.substr(samples);
        for (int c = 1; c <= 3; ++c) {
            const std::string name = "\"Colony" + std::to_string(c) + "\"";
            colonies.replace(colonies.find(name), name.size(),
                             "\"Colony" + std::to_string(c + 3 * copy) + "\"");
        }
        project += colonies;
    }
    project += "\t[[Structure]]\n\t\tStructureName=\"Four times\"\n\t\tNbGroups=4\n";
    for (int group = 0; group < 4; ++group) {
        project += "\t\tGroup={\n";
        for (int c = 1; c <= 3; ++c)
            project += "\t\t\t\"Colony" + std::to_string(c + 3 * group) + "\"\n";
        project += "\t\t}\n";
    }
    return project;
}

// The 1024 gene copies (16 KiB, no SampleSize) of EXTERN_PROJECT's "south.txt".
std::string south_sample()
{
    std::string text;
    for (int i = 0; i < 1024; ++i) {
        std::string id = std::to_string(10000 + i).substr(1);  // 0000 to 1023
        std::string sequence = "ACGTACG";
        for (int site = 0; site < 7; ++site)
            if ((i >> site) & 1)
                sequence[site] = 'T';
        text += "h" + id + " 1 " + sequence + "\n";  // 16 bytes
    }
    return text;
}

// The text of a run with its dates, anchor stamps and computing time made
// constant.
std::string timeless(std::string text)
{
    static const std::regex date(R"(\d\d/\d\d/\d\d at \d\d:\d\d:\d\d)");
    static const std::regex stamp(R"(\d\d_\d\d_\d\dat\d\d_\d\d_\d\d_\d+_\d+)");
    static const std::regex time(R"(run : \d+h \d+m \d+s \d+ ms)");
    text = std::regex_replace(text, date, "DATE");
    text = std::regex_replace(text, stamp, "STAMP");
    return std::regex_replace(text, time, "run : TIME");
}

const std::string kUnread = "cannot be read: Input/output error";

// True when `text` names the file (a path ending with `file`, quoted or not)
// followed by `words`: by default, that it cannot be read, with the
// system's reason.
bool says_unread(std::string const& text, std::string const& file,
                 std::string const& words = kUnread)
{
    const std::string name = std::regex_replace(file, std::regex("\\."), "\\.");
    return std::regex_search(text, std::regex(name + "'? " + words));
}

class ReadFailuresE2E : public DrovexecTest {
protected:
    void SetUp() override
    {
        DrovexecTest::SetUp();
        write_inputs();
    }

    // The projects, their EXTERN sample and their settings, as written anew.
    void write_inputs()
    {
        write("cats.drp", cats_project());
        write("p.drp", EXTERN_PROJECT);
        write("south.txt", south_sample());
        write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    }

    // Runs `arguments` as the n-th read of `file` fails, for n = 1, 2, ...
    // up to the first run that no read of the file fails in (its console is
    // then that of a run without failures); `check` looks at each run whose
    // read failed, given its exit status. Before each run the result folders
    // are removed and `prepare` is called. Returns the number of runs whose
    // read failed.
    int each_failed_read(std::string const& file, std::string const& arguments,
                         std::function<void(int)> const& check,
                         std::function<void()> const& prepare = [] {})
    {
        return each_failing_run(
            file + ", read",
            [&] {
                fs::remove_all(work / "cats.res");
                fs::remove_all(work / "p.res");
                prepare();
                return run(arguments);
            },
            [&](int n) { fail_read(file, n); }, check, 60);
    }

    // A project whose read failed: not run, `file` named with why (`words`),
    // and no analysis ran; the first ERROR of its log, when it has one, is
    // the read.
    void expect_not_analysed(int status, std::string const& project, std::string const& file,
                             std::string const& words = kUnread)
    {
        const std::string stem = project.substr(0, project.size() - 4);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(says_unread(out + err, file, words)) << out << err;
        EXPECT_THAT(out, Not(HasSubstr(project + ": ran")));
        const fs::path results = work / (stem + ".res") / (stem + ".htm");
        if (fs::exists(results)) {
            EXPECT_THAT(read_text(results), Not(HasSubstr("ANALYSES AT THE")));
        }
        const fs::path log = work / (stem + ".res") / "Drovalen_log.txt";
        if (fs::exists(log)) {
            const std::string text = read_text(log);
            const std::size_t error = text.find("#[ERROR");
            ASSERT_NE(error, std::string::npos) << text;
            EXPECT_THAT(text.substr(error, text.find('\n', error) - error),
                        HasSubstr("from function \"InputFile::read()\" : unable to read a file"));
        }
    }
};

// Whichever read of the project or of its EXTERN file fails, the project is
// not run, names the file that failed, and is never analysed on part of its
// data: not a sample of 512 gene copies out of 1024, nor the samples without
// their structure, nor with another first reason (a missing section, sample
// data that cannot be read).
TEST_F(ReadFailuresE2E, ReadThatFailsStopsItsProjectBeforeAnyAnalysis)
{
    const struct {
        const char* project;
        const char* file;
        int at_least;  // reads of the file: the startup's, the copy's, its reading back
    } cases[] = {
        {"cats.drp", "cats.drp", 12},
        {"p.drp", "south.txt", 10},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        const int failed =
            each_failed_read(c.file, std::string(c.project) + " run.drs",
                             [&](int status) { expect_not_analysed(status, c.project, c.file); });
        EXPECT_GE(failed, c.at_least);
    }
}

// The run list is read whole before a project runs: whichever read of it
// fails, the run stops naming it, no project runs, and the list stays.
TEST_F(ReadFailuresE2E, RunListThatCannotBeReadWholeRunsNoProject)
{
    // Three projects named by paths long enough to make the list 9 KiB.
    std::string long_path;
    for (int i = 0; i < 1500; ++i)
        long_path += "./";
    std::string list = ".\nuse_spe_settings\nrun.drs\n";
    for (int k = 0; k < 3; ++k)
        list += long_path + "cats.drp\n0\n0\n";
    list += "end\n";
    write("dro_run.txt", list);

    const int failed = each_failed_read("dro_run.txt", "", [&](int status) {
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(says_unread(out + err, "dro_run.txt")) << out << err;
        EXPECT_FALSE(fs::exists(work / "cats.res"));
        EXPECT_EQ(read_text(work / "dro_run.txt"), list);
    });
    EXPECT_GE(failed, 4);
}

// A settings file that cannot be read whole is refused as one that cannot be
// read: on the command line before any file is written, the run list and its
// settings copy left as they were; in the run list, the run stops naming it
// before its project is read.
TEST_F(ReadFailuresE2E, SettingsFileThatCannotBeReadWholeStopsTheRun)
{
    auto earlier_files = [this] {
        write("dro_run.txt", "earlier run list\n");
        write("dro_run.drs", "earlier settings\n");
    };
    int failed = each_failed_read(
        "run.drs", "cats.drp run.drs",
        [&](int status) {
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(says_unread(out + err, "run.drs")) << out << err;
            EXPECT_EQ(read_text(work / "dro_run.txt"), "earlier run list\n");
            EXPECT_EQ(read_text(work / "dro_run.drs"), "earlier settings\n");
            EXPECT_FALSE(fs::exists(work / "cats.res"));
        },
        earlier_files);
    // Its look, then one read whole for the copy and the run list alike.
    EXPECT_GE(failed, 3);

    write("dro_run.txt", ".\nuse_spe_settings\nrun.drs\ncats.drp\n0\n0\nend\n");
    failed = each_failed_read("run.drs", "", [&](int status) {
        EXPECT_EQ(status, 1);
        EXPECT_THAT(err, HasSubstr("drovexec: settings file 'run.drs' cannot be read: "
                                   "Input/output error, run stopped"));
        EXPECT_THAT(out, HasSubstr("    cats.drp: not run: the settings file 'run.drs' cannot be "
                                   "read: Input/output error, run stopped"));
        EXPECT_FALSE(fs::exists(work / "cats.res" / "cats.htm"));
    });
    EXPECT_GE(failed, 2);

    // An exploration uses no settings, but one read in part fails it: the
    // project is not explored, and the lists of the last one stay.
    write("dro_run.drs", read_text(work / "run.drs"));
    write("dro_run.txt", ".\nexplore\ncats.drp\n0\n0\nend\n");
    failed = each_failed_read(
        "dro_run.drs", "",
        [&](int status) {
            EXPECT_EQ(status, 1);
            EXPECT_THAT(out, HasSubstr("    cats.drp: not run: ./dro_run.drs cannot be read: "
                                       "Input/output error"));
            EXPECT_EQ(read_text(work / "samples.txt"), "earlier list\n");
        },
        [this] { write("samples.txt", "earlier list\n"); });
    EXPECT_GE(failed, 2);
}

// An input that another process cuts or rewrites in place while the run
// reads it may give part of one version and part of another: a sample of
// 512 gene copies that the file never held. Looked at again at its end (or
// where it is closed after a read), a file whose size or times are no
// longer those of its open is refused as a read that fails is, named as
// changed while it was read: its project is not run and no analysis runs
// on it; a run list or a settings file stops the run; a translation writes
// no output.
// A settings file saved anew while the run starts (an editor renames its new
// text over the old) gives its copy dro_run.drs and the KeepNullDistrib of
// the run list from one version, whichever open or read of it the new one
// comes before, up to the last the run makes: the file is read once for
// both. Saved while its first look reads it, it is refused as changed, and
// nothing is written.
TEST_F(ReadFailuresE2E, SettingsSavedAnewWhileReadGiveTheCopyAndTheRunListOneVersion)
{
    const std::string old_text = run_settings_text({{"KeepNullDistrib", "0"}});
    const std::string new_text = run_settings_text({{"KeepNullDistrib", "1"}});
    const struct {
        const char* call;
        int at_least;  // calls on the file: its check, the look at whether it is the copy, its read
    } calls[] = {{"open", 5}, {"read", 3}};
    for (auto const& c : calls) {
        int saved = 0;  // runs that the new text was saved in
        for (int n = 1; n <= 40; ++n) {
            SCOPED_TRACE(std::string("saved anew before ") + c.call + " " + std::to_string(n));
            fs::remove_all(work / "cats.res");
            fs::remove(work / "dro_run.drs");
            fs::remove(work / "dro_run.txt");
            write("run.drs", old_text);
            write("new.drs", new_text);
            if (std::string(c.call) == "open")
                rename_at_open("run.drs", n, "new.drs", "run.drs");
            else
                rename_at_read("run.drs", n, "new.drs", "run.drs");
            const int status = run("cats.drp run.drs");
            failing_read.clear();
            failing_call.clear();
            // Left where the run calls on the file fewer times.
            if (fs::exists(work / "new.drs"))
                break;
            ++saved;
            if (status != 0 && says_unread(out + err, "run.drs", kChangedWhileRead)) {
                EXPECT_FALSE(fs::exists(work / "dro_run.drs"));
                EXPECT_FALSE(fs::exists(work / "dro_run.txt"));
                continue;
            }
            const std::string copy = read_text(work / "dro_run.drs");
            const std::string list = read_text(work / "dro_run.txt");
            ASSERT_TRUE(copy == old_text || copy == new_text) << out << err;
            const char* flag = copy == new_text ? "\n0\n1\nend\n" : "\n0\n0\nend\n";
            EXPECT_THAT(list, EndsWith(flag)) << list;
        }
        EXPECT_GE(saved, c.at_least) << c.call;
    }
}

TEST_F(ReadFailuresE2E, InputThatChangesWhileItIsReadIsRefused)
{
    write("nancycats.gen", read_text(fs::path(DROV_TEST_DATA) / "translator" / "nancycats.gen"));
    const std::string list = ".\nuse_spe_settings\nrun.drs\ncats.drp\n0\n0\nend\n";
    const std::string translation = "\ntranslate\nGenepop\nDrovalen\nnancycats.gen\nout.drp\n1\n";
    const long rewritten = -1;
    const struct {
        const char* what;
        std::string arguments;  // of drovexec; "" runs the run list
        std::string list;       // the run list written first; "" for none
        const char* file;       // the input that changes
        int n;                  // just before its n-th read
        long cut;               // to this size; `rewritten`: at its start, its size kept
        const char* project;    // not run, as expect_not_analysed; "" where none is read
        const char* unwritten;  // what the run must not write; "" for nothing more
    } cases[] = {
        {"EXTERN sample cut to 256 gene copies as its copy begins", "p.drp run.drs", "",
         "south.txt", 2, 4096, "p.drp", ""},
        {"EXTERN sample cut as its copy goes on", "p.drp run.drs", "", "south.txt", 3, 4096,
         "p.drp", ""},
        {"EXTERN sample rewritten as its copy goes on", "p.drp run.drs", "", "south.txt", 3,
         rewritten, "p.drp", ""},
        {"project file cut as it is copied", "cats.drp run.drs", "", "cats.drp", 6, 1000,
         "cats.drp", ""},
        {"settings file, read whole for its copy", "cats.drp run.drs", "", "run.drs", 3, 1000,
         "", "cats.res"},
        {"settings file of the run list", "", list, "run.drs", 3, rewritten, "",
         "cats.res/cats.htm"},
        {"run list", "", list, "dro_run.txt", 3, 10, "", "cats.res"},
        {"translation source", "", translation, "nancycats.gen", 6, 4000, "", "out.drp"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work / "cats.res");
        fs::remove_all(work / "p.res");
        write_inputs();
        if (!c.list.empty())
            write("dro_run.txt", c.list);
        if (c.cut == rewritten)
            rewrite_at_read(c.file, c.n, "  ");
        else
            cut_at_read(c.file, c.n, c.cut);
        const int status = run(c.arguments);
        failing_read.clear();
        const std::string changed = "changed while it was read";
        if (*c.project != '\0') {
            const std::string project = c.project;
            expect_not_analysed(status, project, c.file, changed);
            const std::string file = c.file;
            EXPECT_THAT(out, HasSubstr("    " + project + ": not run: " + file + " " + changed));
            const std::string stem = project.substr(0, project.size() - 4);
            EXPECT_THAT(read_text(work / (stem + ".res") / "Drovalen_log.txt"),
                        HasSubstr("\tFile \"" + file + "\" " + changed + ", reading stopped\n"));
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(says_unread(out + err, c.file, changed)) << out << err;
        }
        EXPECT_THAT(out + err, Not(HasSubstr("cannot be read")));
        if (*c.unwritten != '\0') {
            EXPECT_FALSE(fs::exists(work / c.unwritten));
        }
    }
}

// Whichever read fails, a run that ends without running its project leaves
// byte for byte as they were the files that runs append to (the batch
// files, the summary-statistics table, the allele-frequency tables) and the
// lists an exploration writes: no header block without its rows, no table
// emptied, no per-locus table appended to where the table over all loci is
// not, no list of part of the samples.
TEST_F(ReadFailuresE2E, RunThatFailsOnAReadLeavesWhatItWouldWriteAsItWas)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}, {"ComputeAllAlleleFreqs", "1"}}));
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_ _MISMATCH_\n");
    write("sumstat_keys.txt", "POP_LEVEL MEAN_H\n");
    const std::vector<std::string> kept = {
        "gen_div.sum",        "only_mismatch_sp.txt",        "sumstat_out.txt",
        "AllAlleleFreqs.txt", "cats.res/AllFreqLocus_1.txt", "samples.txt",
        "groups.txt"};
    auto earlier_files = [&] {
        for (std::string const& file : kept)
            write(file, "earlier " + file + "\n");
    };
    const std::string run_list = ".\nuse_spe_settings\nrun.drs\ncats.drp\n1\n0\nend\n";
    const struct {
        const char* list;
        const char* file;  // whose reads fail
        int at_least;
    } cases[] = {
        {run_list.c_str(), "run.drs", 2},
        {run_list.c_str(), "AllAlleleFreqs.txt", 1},
        {".\nexplore\ncats.drp\n0\n0\nend\n", "cats.drp", 4},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        write("dro_run.txt", c.list);
        const int failed = each_failed_read(
            c.file, "",
            [&](int status) {
                // The startup names the first project of a list as "listed in" it.
                EXPECT_EQ(status, 1);
                EXPECT_THAT(out + err, HasSubstr(c.file));
                EXPECT_THAT(out + err, HasSubstr("cannot be read: Input/output error"));
                EXPECT_THAT(out, Not(HasSubstr("cats.drp: ran")));
                for (std::string const& file : kept)
                    EXPECT_EQ(read_text(work / file), "earlier " + file + "\n") << file;
            },
            earlier_files);
        EXPECT_GE(failed, c.at_least);
    }
}

// The first read of a listed project that fails, as a later read that
// fails, fails that project only: the run list goes on, and the failure is
// said once, in the same words.
TEST_F(ReadFailuresE2E, FirstReadOfAListedProjectThatFailsFailsThatProjectOnly)
{
    for (const char* name : {"first.drp", "second.drp", "third.drp"})
        write(name, cats_project());
    write("dro_run.txt", ".\nuse_spe_settings\nrun.drs\nfirst.drp\n0\n0\nsecond.drp\n0\n0\n"
                         "third.drp\n0\n0\nend\n");
    // The first project of the list is looked at before any runs: only
    // opened, so that its reads too are those of its own run.
    for (std::string failing : {"second", "first"}) {
        const std::string project = failing + ".drp";
        const std::string failure = project + " cannot be read: Input/output error";
        std::string later_out, later_err;
        for (int n : {2, 1}) {
            SCOPED_TRACE(project + ", read " + std::to_string(n));
            fail_read(project, n);
            EXPECT_EQ(run(""), 1);
            std::string lines = "Projects of the run list:\n";
            for (std::string listed : {"first", "second", "third"})
                lines += "    " + listed + ".drp: "
                         + (listed == failing ? "not run: " + failure + " (see the log "
                                                    + listed + ".res/Drovalen_log.txt)"
                                              : std::string("ran"))
                         + "\n";
            EXPECT_THAT(out, EndsWith(lines + "Drovexec terminated gracefully\n"));
            EXPECT_EQ(err, "drovexec: " + failure + " (" + project + " counts as not run)\n");
            const std::string log = read_text(work / (failing + ".res") / "Drovalen_log.txt");
            EXPECT_EQ(count_of(log, "#[ERROR"), 1) << log;
            EXPECT_THAT(log, HasSubstr("from function \"InputFile::read()\" : unable to read a "
                                       "file\n\tFile \"" + project + "\" "
                                       + failure.substr(project.size() + 1)));
            EXPECT_THAT(log, HasSubstr("\nERROR: " + failure + "\n"));
            if (n == 2) {
                later_out = out;
                later_err = err;
            } else {
                EXPECT_EQ(out, later_out);
                EXPECT_EQ(err, later_err);
            }
        }
    }
}

// XML results continued by a later run: a read of their end that fails keeps
// them as they are, neither continued nor set aside as incomplete, and fails
// the project naming them.
TEST_F(ReadFailuresE2E, ResultsWhoseEndCannotBeReadAreKept)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}, {"XMLOutput", "1"}}));
    write("dro_run.txt", ".\nuse_spe_settings\nrun.drs\ncats.drp\n1\n0\nend\n");
    ASSERT_EQ(run(""), 0) << err;
    const std::string earlier = read_text(work / "cats.res" / "cats.xml");

    fail_read("cats.xml", 1);
    EXPECT_EQ(run(""), 1);
    const std::string failure = "cats.res/cats.xml cannot be read: Input/output error";
    EXPECT_THAT(err, HasSubstr("drovexec: " + failure + " (cats.drp counts as not run)"));
    EXPECT_THAT(out, HasSubstr("    cats.drp: not run: " + failure));
    EXPECT_EQ(read_text(work / "cats.res" / "cats.xml"), earlier);
    EXPECT_FALSE(fs::exists(work / "cats.res" / "cats_incomplete.xml"));
}

// A read interrupted by a signal (EINTR) is made again: an interrupted read
// of the run list, the settings, the project, its copy, or the end of XML
// results to continue leaves the run as it is without it.
TEST_F(ReadFailuresE2E, InterruptedReadIsMadeAgain)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}, {"XMLOutput", "1"}}));
    write("dro_run.txt", ".\nuse_spe_settings\nrun.drs\ncats.drp\n1\n0\nend\n");
    ASSERT_EQ(run(""), 0) << err;
    fs::copy(work / "cats.res", root / "earlier.res");
    // A run that continues the results of the first.
    auto continue_results = [this] {
        fs::remove_all(work / "cats.res");
        fs::copy(root / "earlier.res", work / "cats.res");
        return run("");
    };
    ASSERT_EQ(continue_results(), 0) << err;
    const std::string whole_out = out, whole_err = err;
    const std::string results = timeless(read_text(work / "cats.res" / "cats.xml"));
    const struct {
        const char* file;
        int n;
        const char* read;
    } cases[] = {
        {"dro_run.txt", 3, "the run list, read whole"},
        {"run.drs", 3, "the settings, past their first 8 KiB"},
        {"cats.drp", 6, "the project, copied"},
        {"cats.drp", 13, "its copy, read back"},
        {"cats.xml", 1, "the end of the results"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.read);
        fail_read(c.file, c.n, EINTR);
        EXPECT_EQ(continue_results(), 0) << err;
        failing_read.clear();
        EXPECT_EQ(out, whole_out);
        EXPECT_EQ(err, whole_err);
        EXPECT_EQ(timeless(read_text(work / "cats.res" / "cats.xml")), results);
    }
}

}  // namespace
