// End-to-end tests of looks and opens that fail, as on a failing disk or a
// network file system: the n-th open, or look, of one file fails
// (DrovexecTest::fail_open, fail_look), for every n up to the last call made
// on the file. Only a file's absence is absence: a file that cannot be
// looked at or opened fails what needs it, naming the file and the system's
// reason, and leaves the earlier outputs as they were; an optional side file
// is a WARNING that names it, and nothing that depends on it is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const char* const kIoError = "Input/output error";

enum class Call { open, look };

const Call kCalls[] = {Call::open, Call::look};

const char* call_name(Call call)
{
    return call == Call::open ? "open" : "look";
}

class OpenFailuresE2E : public DrovexecTest {
protected:
    void SetUp() override
    {
        DrovexecTest::SetUp();
        write("cats.drp", read_text(fs::path(DROV_TEST_DATA) / "run" / "nancycats3.drp"));
    }

    // Runs `arguments` as the n-th `call` of `file` fails, for n = 1, 2, ...
    // up to the first run that no such call fails in (its console is then
    // that of a run without failures); `check` looks at each run whose call
    // failed, given its exit status. `prepare` is called before each run.
    // Returns the number of runs whose call failed.
    int each_failed_call(Call call, std::string const& file, std::string const& arguments,
                         std::function<void(int)> const& check,
                         std::function<void()> const& prepare)
    {
        return each_failing_run(
            file + ", " + call_name(call),
            [&] {
                prepare();
                return run(arguments);
            },
            [&](int n) {
                if (call == Call::open)
                    fail_open(file, n);
                else
                    fail_look(file, n);
            },
            check, 80);
    }

    // The number of opens of `file` that a run of `arguments` makes: the
    // last n at which a rename asked for at the n-th open is made. `prepare`
    // is called before each run.
    int opens_of(std::string const& file, std::string const& arguments,
                 std::function<void()> const& prepare)
    {
        int opens = 0;
        for (int n = 1; n <= 80; ++n) {
            prepare();
            write("probe", "");
            rename_at_open(file, n, "probe", "probe.made");
            run(arguments);
            failing_call.clear();
            fs::remove(work / "probe.made");
            if (fs::exists(work / "probe"))
                break;
            opens = n;
        }
        fs::remove(work / "probe");
        return opens;
    }
};

// XML results continued by a run, and their tree, after two earlier runs:
// a tree that cannot be looked at leaves both as they are, and a later
// failure of the tree, a failed write, loses no entry of the earlier runs.
// No run passes for one that ran, nor starts the tree anew.
TEST_F(OpenFailuresE2E, TreeOfResultsToContinueIsNeverStartedAnew)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}, {"XMLOutput", "1"}}));
    write("dro_run.txt", ".\nuse_spe_settings\nrun.drs\ncats.drp\n1\n0\nend\n");
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(run(""), 0) << err;
    fs::copy(work / "cats.res", root / "earlier.res");
    const std::string tree = read_text(work / "cats.res" / "cats.js");
    const std::string results = read_text(work / "cats.res" / "cats.xml");
    // The results less the end that a continuing run cuts.
    const std::string results_kept = results.substr(0, results.size() - 15);
    auto earlier_results = [this] {
        fs::remove_all(work / "cats.res");
        fs::copy(root / "earlier.res", work / "cats.res");
    };
    for (Call call : kCalls) {
        const int failed = each_failed_call(
            call, "cats.res/cats.js", "",
            [&](int status) {
                EXPECT_EQ(status, 1);
                EXPECT_THAT(err, HasSubstr("cats.res/cats.js"));
                EXPECT_THAT(err, HasSubstr(kIoError));
                EXPECT_THAT(out, Not(HasSubstr("cats.drp: ran")));
                const std::string tree_now = read_text(work / "cats.res" / "cats.js");
                EXPECT_THAT(tree_now, StartsWith(tree));
                EXPECT_THAT(read_text(work / "cats.res" / "cats.xml"), StartsWith(results_kept));
                if (err.find("cats.res/cats.js cannot be read: ") != std::string::npos) {
                    EXPECT_EQ(tree_now, tree);
                    EXPECT_EQ(read_text(work / "cats.res" / "cats.xml"), results);
                }
            },
            earlier_results);
        EXPECT_GE(failed, 20) << call_name(call);
    }
}

// XML results continued by a run whose open of them, or look at them open,
// fails: never taken for a new file (a second declaration after the old
// end) nor for one that ends otherwise. The run fails naming the file and
// the system's reason, and leaves the results and their tree as they were;
// a run that no such failure met continues them, one document still.
TEST_F(OpenFailuresE2E, ResultsToContinueThatCannotBeLookedAtAreLeftAsTheyWere)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}, {"XMLOutput", "1"}}));
    write("dro_run.txt", ".\nuse_spe_settings\nrun.drs\ncats.drp\n1\n0\nend\n");
    ASSERT_EQ(run(""), 0) << err;
    fs::copy(work / "cats.res", root / "earlier.res");
    const std::string tree = read_text(work / "cats.res" / "cats.js");
    const std::string results = read_text(work / "cats.res" / "cats.xml");
    // The results less the end that a continuing run cuts.
    const std::string results_kept = results.substr(0, results.size() - 15);
    for (Call call : kCalls) {
        int failed = 0;
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(std::string(call_name(call)) + " " + std::to_string(n));
            fs::remove_all(work / "cats.res");
            fs::copy(root / "earlier.res", work / "cats.res");
            if (call == Call::open)
                fail_open("cats.res/cats.xml", n);
            else
                fail_look("cats.res/cats.xml", n);
            const int status = run("");
            const std::string results_now = read_text(work / "cats.res" / "cats.xml");
            const std::string tree_now = read_text(work / "cats.res" / "cats.js");
            EXPECT_EQ(count_of(results_now, "<?xml version"), 1);
            if (status == 0) {
                EXPECT_THAT(results_now, StartsWith(results_kept));
                EXPECT_THAT(tree_now, StartsWith(tree));
                continue;
            }
            ++failed;
            EXPECT_EQ(status, 1);
            EXPECT_THAT(out, HasSubstr("cats.drp: not run: "));
            EXPECT_THAT(err, HasSubstr("cats.res/cats.xml"));
            EXPECT_THAT(err, HasSubstr(kIoError));
            EXPECT_EQ(results_now, results);
            EXPECT_EQ(tree_now, tree);
        }
        EXPECT_GE(failed, call == Call::look ? 3 : 2) << call_name(call);
    }
    failing_call.clear();
}

// A project that fails at its copy in the results folder (its open, or a
// look at it) counts as not run: the batch files, one appended to and one
// emptied at each start, which take their header block with the first rows
// of a run, are left as they were.
TEST_F(OpenFailuresE2E, ProjectThatFailsAtItsCopyLeavesTheBatchFilesAsTheyWere)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("dro_run.txt", ".\nuse_spe_settings\nrun.drs\ncats.drp\n0\n0\nend\n");
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_ _MISMATCH_\n");
    const std::string earlier = "an earlier run's\n";
    const char* const batch_files[] = {"gen_div.sum", "only_mismatch_sp.txt"};
    for (Call call : kCalls) {
        const int failed = each_failed_call(
            call, "cats.res/cats.drp", "",
            [&](int status) {
                EXPECT_EQ(status, 1);
                EXPECT_THAT(out, HasSubstr("cats.drp: not run: "));
                EXPECT_THAT(out + err, HasSubstr("cats.res/cats.drp"));
                EXPECT_THAT(out + err, HasSubstr(kIoError));
                for (const char* file : batch_files)
                    EXPECT_EQ(read_text(work / file), earlier) << file;
            },
            [&] {
                fs::remove_all(work / "cats.res");
                for (const char* file : batch_files)
                    write(file, earlier);
            });
        EXPECT_GE(failed, 5) << call_name(call);
    }
}

// A Mantel matrix in a file of its own that is missing, or whose open or
// look fails (of the file itself, or of its copy in the results folder,
// from which the Mantel section reads it): the run's closing line names
// the file with why, never only "unable to read external distance matrix
// file".
TEST_F(OpenFailuresE2E, MantelMatrixThatCannotBeOpenedIsNamedWithWhy)
{
    for (const char* name : {"mantel.drp", "mantel_x1.txt"})
        write(name, read_text(fs::path(DROV_TEST_DATA) / "run" / name));
    write("run.drs", run_settings_text({{"TaskNumber", "65536"}, {"NumPermMantel", "100"}}));
    auto closing_line = [this] {
        const std::string start = "    mantel.drp: not run: ";
        const std::size_t at = out.find(start);
        return at == std::string::npos ? std::string()
                                       : out.substr(at, out.find('\n', at) - at);
    };
    for (Call call : kCalls) {
        const int failed = each_failed_call(
            call, "mantel_x1.txt", "mantel.drp run.drs",
            [&](int status) {
                EXPECT_EQ(status, 1);
                EXPECT_THAT(closing_line(), HasSubstr("mantel_x1.txt"));
                EXPECT_THAT(closing_line(), HasSubstr(kIoError));
            },
            [this] { fs::remove_all(work / "mantel.res"); });
        EXPECT_GE(failed, 8) << call_name(call);
    }
    fs::remove(work / "mantel_x1.txt");
    EXPECT_EQ(run("mantel.drp run.drs"), 1);
    EXPECT_THAT(closing_line(), HasSubstr("\"mantel_x1.txt\" named on line 45 does not exist"));
}

// The copies a run makes - of the project and of its EXTERN files in the
// results folder, of a translated project in a folder of their own - go
// whichever look at them fails, or their open: none is left behind unsaid.
// One that cannot be removed (a look on the way to it fails) is named in a
// WARNING with the system's reason; a run that failed at the copy names it.
TEST_F(OpenFailuresE2E, CopyIsRemovedOrSaidToBeLeft)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("p.drp", EXTERN_PROJECT);
    write("south.txt", "h1 1 ACGTACGT\nh2 1 ACGTACGA\n");
    for (const char* name : {"mantel.drp", "mantel_x1.txt"})
        write(name, read_text(fs::path(DROV_TEST_DATA) / "run" / name));
    write("seqs.meg", "#mega\n!Title Three;\n\n#h1 ACGT\n#h2 ACGA\n#h3 AGGA\n");
    const char* const translation = "\ntranslate\nMega\nDrovalen\nseqs.meg\nout.drp\n";
    const struct {
        const char* failing;  // the file whose looks or opens fail
        const char* copy;     // the copy that may be left
        const char* arguments;
        const char* run_list;  // "" where the command line names the project
    } cases[] = {
        {"cats.res/cats.drp", "cats.res/cats.drp", "cats.drp run.drs", ""},
        {"p.res/south.txt", "p.res/south.txt", "p.drp run.drs", ""},
        {"mantel.res/mantel_x1.txt", "mantel.res/mantel_x1.txt", "mantel.drp run.drs", ""},
        {"dum_dro_1/dum_dro_1.drp", "dum_dro_1/dum_dro_1.drp", "", translation},
        {"dum_dro_1", "dum_dro_1/dum_dro_1.drp", "", translation},
    };
    int warnings = 0;
    for (auto const& c : cases) {
        const auto prepare = [&] {
            for (const char* made : {"cats.res", "p.res", "mantel.res", "dum_dro_1"})
                fs::remove_all(work / made);
            fs::remove(work / "dro_run.txt");
            if (*c.run_list != '\0')
                write("dro_run.txt", c.run_list);
        };
        const auto check = [&](int status) {
            if (!fs::exists(work / c.copy))
                return;
            const std::string left = std::string("drovexec: WARNING: the copy ") + c.copy
                                     + " cannot be removed: " + kIoError + ": it is left\n";
            if (status == 0) {
                EXPECT_THAT(err, HasSubstr(left));
                ++warnings;
            } else {
                EXPECT_THAT(out + err, HasSubstr(c.copy));
            }
        };
        for (Call call : kCalls)
            each_failed_call(call, c.failing, c.arguments, check, prepare);
    }
    EXPECT_GE(warnings, 2);
}

// The translator's temporary project in the core directory goes whichever
// look at it fails (at its making as at its reading back), or a look or
// open of the core directory on the way to it: it is never left behind
// unsaid. One that cannot be removed is named in a WARNING with the
// system's reason. A failed look may change nothing that shows, so every n
// is run, up to more calls than a translation makes (28 looks of the
// temporary project and of its cleaned copy, 14 looks or opens of the core
// directory).
TEST_F(OpenFailuresE2E, TemporaryProjectIsRemovedOrSaidToBeLeft)
{
    write("seqs.meg", "#mega\n!Title Three;\n\n#h1 ACGT\n#h2 ACGA\n#h3 AGGA\n");
    const struct {
        const char* failing;
        Call call;
        const char* core;  // the core directory's line of the run list
    } cases[] = {
        {"dum_dro_1.drp", Call::look, ""},
        {"core", Call::look, "core/"},
        {"core", Call::open, "core/"},
    };
    int left = 0;
    for (auto const& c : cases) {
        const std::string temporary = std::string(c.core) + "dum_dro_1.drp";
        for (int n = 1; n <= 32; ++n) {
            SCOPED_TRACE(std::string(c.failing) + ", " + call_name(c.call) + " "
                         + std::to_string(n));
            for (const char* made : {"core", "dum_dro_1", "dum_dro_1.drp"})
                fs::remove_all(work / made);
            fs::create_directory(work / "core");
            add_translation({"Mega", "Drovalen", "seqs.meg", "out.drp"}, c.core);
            if (c.call == Call::open)
                fail_open(c.failing, n);
            else
                fail_look(c.failing, n);
            run("");
            if (!fs::exists(work / temporary))
                continue;
            ++left;
            const std::string text = "the temporary project " + temporary
                                     + " cannot be removed: " + kIoError + ": it is left\n";
            EXPECT_THAT(err, HasSubstr("drovexec: WARNING: " + text));
            EXPECT_THAT(read_text(work / "Drovalen_log.txt"), HasSubstr("\t" + text));
        }
    }
    failing_call.clear();
    EXPECT_GE(left, 2);
}

// A file replaced whole, as the lists an exploration writes, keeps its
// group and permissions by looks at it and at its part file, open: where
// the look at the part file fails, the file is not replaced, and the run
// fails naming it. A run that no such failure met replaces it, in its group.
TEST_F(OpenFailuresE2E, FileReplacedWholeIsLeftWhereItsPartCannotBeLookedAt)
{
    write("dro_run.txt", ".\nexplore\ncats.drp\n0\n0\nend\n");
    const std::string earlier = "an earlier exploration's\n";
    const fs::path samples = work / "samples.txt";
    int failed = 0;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        write("samples.txt", earlier);
        // Another group than the user's, where the user may give it.
        const bool grouped = chown(samples.c_str(), static_cast<uid_t>(-1), kLabGroup) == 0;
        fail_look("samples.txt.part", n);
        const int status = run("");
        struct stat info {};
        ASSERT_EQ(stat(samples.c_str(), &info), 0);
        if (status == 0) {
            EXPECT_NE(read_text(samples), earlier);
            if (grouped) {
                EXPECT_EQ(info.st_gid, kLabGroup);
            }
            continue;
        }
        ++failed;
        EXPECT_EQ(status, 1);
        EXPECT_THAT(out, HasSubstr("cats.drp: not run: cannot write samples.txt: "));
        EXPECT_THAT(out, HasSubstr("Input/output error"));
        EXPECT_EQ(read_text(samples), earlier);
        EXPECT_FALSE(fs::exists(work / "samples.txt.part"));
    }
    failing_call.clear();
    EXPECT_GE(failed, 2);
}

// The settings file in force, which the run list does not name: whichever
// look or open of it fails, the run stops naming it and the system's
// reason, never as a file that gives no number for TaskNumber, and no
// analysis runs.
TEST_F(OpenFailuresE2E, SettingsFileThatCannotBeOpenedStopsTheRun)
{
    write("dro_run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("dro_run.txt", ".\nuse_interf_settings\ncats.drp\n0\n0\nend\n");
    for (Call call : kCalls) {
        const int failed = each_failed_call(
            call, "dro_run.drs", "",
            [&](int status) {
                EXPECT_EQ(status, 1);
                EXPECT_THAT(err, HasSubstr("drovexec: settings file './dro_run.drs' cannot be "
                                           "read: Input/output error, run stopped"));
                EXPECT_THAT(out + err, Not(HasSubstr("TaskNumber")));
                EXPECT_FALSE(fs::exists(work / "cats.res" / "cats.htm"));
            },
            [this] { fs::remove_all(work / "cats.res"); });
        EXPECT_GE(failed, 5) << call_name(call);
    }
}

// A settings file given on the command line whose open fails, as it is
// checked or as it is read for its copy and the run list, stops the run
// before any file is written, naming it and the system's reason: never read
// as a file that is not there, whose empty copy would select no analysis.
// The copy dro_run.drs and the run list are left byte for byte. Every open
// of the file is failed in turn: one whose failure the run does not see
// (the look at whether it is the copy itself) does not end the sweep.
TEST_F(OpenFailuresE2E, SettingsArgumentThatCannotBeOpenedLeavesItsCopyAsItWas)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    const std::string arguments = "cats.drp run.drs";
    auto earlier_files = [this] {
        fs::remove_all(work / "cats.res");
        write("dro_run.drs", "earlier settings\n");
        write("dro_run.txt", "earlier run list\n");
    };
    const int opens = opens_of("run.drs", arguments, earlier_files);
    earlier_files();
    const int whole_status = run(arguments);
    const std::string whole_out = out, whole_err = err;
    int failed = 0;
    for (int n = 1; n <= opens; ++n) {
        SCOPED_TRACE("run.drs, open " + std::to_string(n));
        earlier_files();
        fail_open("run.drs", n);
        const int status = run(arguments);
        failing_call.clear();
        if (status == whole_status && out == whole_out && err == whole_err)
            continue;
        ++failed;
        EXPECT_EQ(status, 1);
        EXPECT_THAT(out + err, HasSubstr("'run.drs' cannot be read: Input/output error, "
                                         "aborting drovexec"));
        EXPECT_EQ(read_text(work / "dro_run.drs"), "earlier settings\n");
        EXPECT_EQ(read_text(work / "dro_run.txt"), "earlier run list\n");
        EXPECT_FALSE(fs::exists(work / "cats.res"));
    }
    // Its check and its read, each by its path only and then for reading.
    EXPECT_GE(failed, 4);
}

// A Mega distance file beside the sequences that cannot be looked at or
// opened fails the translation as its failed read does: no output, an old
// one left as it was.
TEST_F(OpenFailuresE2E, MegaDistanceFileThatCannotBeOpenedFailsItsTranslation)
{
    write("seqs.meg", "#mega\n!Title Three;\n\n#h1 ACGT\n#h2 ACGA\n#h3 AGGA\n");
    write("seqs_dist.meg", "#mega\n!Title d;\n\n#h1\n#h2\n#h3\n\n0.125\n0.5 0.25\n");
    add_translation({"Mega", "Drovalen", "seqs.meg", "out.drp"});
    const std::string earlier = "an output of an earlier translation\n";
    for (Call call : kCalls) {
        const int failed = each_failed_call(
            call, "seqs_dist.meg", "",
            [&](int status) {
                EXPECT_EQ(status, 1);
                EXPECT_THAT(err, HasSubstr("drovexec: seqs_dist.meg cannot be read: "
                                           "Input/output error\n"));
                EXPECT_THAT(err, HasSubstr("drovexec: translation failed: "));
                EXPECT_EQ(read_text(work / "out.drp"), earlier);
                for (std::string const& name : tree(work))
                    EXPECT_THAT(name, Not(StartsWith("dum_dro")));
            },
            [&] { write("out.drp", earlier); });
        EXPECT_GE(failed, 3) << call_name(call);
    }
}

// Optional side files that stand there but cannot be looked at or opened:
// a WARNING names each with the system's reason; the project runs as
// without it, and what it would make is not written.
TEST_F(OpenFailuresE2E, SideFileThatCannotBeOpenedIsAWarning)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("dro_run.txt", ".\nuse_spe_settings\nrun.drs\ncats.drp\n0\n0\nend\n");
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_\n");
    write("sumstat_keys.txt", "POP_LEVEL GLOBAL_FSTAT PAIRWISE_FST\n");
    const std::string earlier = "an earlier run's\n";
    const std::string flags_warning = "the batch flags file 'glbstreams.txt' cannot be read: "
                                      "Input/output error: no batch summary file is written";
    const std::string keys_warning =
        "the summary-statistics keyword file 'sumstat_keys.txt' cannot be read: Input/output "
        "error: no summary statistics are written";
    const struct {
        const char* file;
        std::string console;   // what the console says, after "drovexec: WARNING: "
        std::string log;       // the detail of the WARNING in the log
        const char* unwritten; // a file that depends on it, left as it was
        int at_least;          // runs whose call fails, of each kind
    } cases[] = {
        {"glbstreams.txt", flags_warning, flags_warning, "gen_div.sum", 2},
        {"sumstat_keys.txt", keys_warning, keys_warning, "sumstat_out.txt", 3},
        // Looked for in the core directory (where none stands), then in the
        // program's folder.
        {"ftiens4.js", "",
         "ftiens4.js\" cannot be read: Input/output error: the result browser cannot show its "
         "navigation tree",
         nullptr, 2},
    };
    for (auto const& c : cases) {
        for (Call call : kCalls) {
            const int failed = each_failed_call(
                call, c.file, "",
                [&](int status) {
                    EXPECT_EQ(status, 0) << err;
                    if (!c.console.empty()) {
                        EXPECT_THAT(err, HasSubstr("drovexec: WARNING: " + c.console + "\n"));
                    }
                    EXPECT_THAT(out, HasSubstr("cats.drp: ran with 1 WARNING"));
                    const std::string log = read_text(work / "cats.res" / "Drovalen_log.txt");
                    EXPECT_THAT(log, HasSubstr("[WARNING # 1]"));
                    EXPECT_THAT(log, HasSubstr(c.log + "\n"));
                    if (c.unwritten != nullptr) {
                        EXPECT_EQ(read_text(work / c.unwritten), earlier);
                    }
                },
                [&] {
                    fs::remove_all(work / "cats.res");
                    if (c.unwritten != nullptr)
                        write(c.unwritten, earlier);
                });
            EXPECT_GE(failed, c.at_least) << c.file << ", " << call_name(call);
        }
    }
}

// The inputs of a run: whichever look or open of the project, its EXTERN
// file, the run list or the settings file fails, the run says so naming the
// file (or its copy) and the system's reason, exits 1, and its project counts
// as not run: never as a file that is not there, nor as one read empty.
TEST_F(OpenFailuresE2E, InputThatCannotBeOpenedOrLookedAtFailsItsRun)
{
    write("run.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("p.drp", EXTERN_PROJECT);
    std::string south;
    for (int copy = 0; copy < 64; ++copy)
        south += "h" + std::to_string(copy) + " 1 ACGTACGT\n";
    write("south.txt", south);
    const struct {
        const char* file;
        const char* arguments;
        const char* run_list;  // "" where the command line names the project
    } cases[] = {
        {"cats.drp", "cats.drp run.drs", ""},
        {"south.txt", "", ".\nuse_spe_settings\nrun.drs\np.drp\n0\n0\nend\n"},
        {"dro_run.txt", "", ".\nuse_spe_settings\nrun.drs\ncats.drp\n0\n0\nend\n"},
        {"run.drs", "", ".\nuse_spe_settings\nrun.drs\ncats.drp\n0\n0\nend\n"},
    };
    for (auto const& c : cases) {
        for (Call call : kCalls) {
            const int failed = each_failed_call(
                call, c.file, c.arguments,
                [&](int status) {
                    EXPECT_EQ(status, 1) << out << err;
                    EXPECT_THAT(out + err, HasSubstr(c.file));
                    EXPECT_THAT(out + err, HasSubstr(kIoError));
                    EXPECT_THAT(out + err, Not(HasSubstr("does not exist")));
                    EXPECT_THAT(out, Not(HasSubstr(": ran")));
                },
                [&] {
                    fs::remove_all(work / "cats.res");
                    fs::remove_all(work / "p.res");
                    fs::remove(work / "dro_run.txt");
                    if (*c.run_list != '\0')
                        write("dro_run.txt", c.run_list);
                });
            EXPECT_GE(failed, 1) << c.file << ", " << call_name(call);
        }
    }
}

}  // namespace
