// End-to-end tests of the program entry and the start-up driver: the built
// drovexec runs in a fresh temporary folder, and the files it leaves there,
// its console output and its exit status are checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const char* const seed_text = "Random number generator initialized with lidum=-4242";

// Reads a text file into its lines. `std::getline` drops each '\n' but keeps a '\r', so CRLF lines
// end in '\r'. A final line with no newline is still returned, and a trailing newline adds no
// empty element. A file that cannot be opened gives an empty vector, because the first `getline`
// on the failed stream ends the loop.
std::vector<std::string> read_lines(fs::path const& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Adds helpers to `DrovexecTest` for placing test data in the work folder and reading what a run
// leaves in a project's result folder `<stem>.res`.
class DrovexecRun : public DrovexecTest {
protected:
    // Copies a file from `DROV_TEST_DATA/startup` to `work/name`. Parent folders are made first,
    // so `name` may be a nested path such as the 600-character one in `LongPathsAreNotCut`.
    // `copy_file` with default options fails if the target already exists, so a test that reuses a
    // name clears the work folder first.
    void add_fixture(std::string const& fixture, std::string const& name)
    {
        fs::create_directories((work / name).parent_path());
        fs::copy_file(fs::path(DROV_TEST_DATA) / "startup" / fixture, work / name);
    }

    // A settings file of the writer with another TaskNumber.
    void add_settings(std::string const& name, int task_number)
    {
        // Only the first "TaskNumber=1\n" of minimal.drs is replaced, so that line must be there:
        // otherwise `find` gives npos and `replace` throws. `std::to_string` writes the number in
        // decimal, so 0x2 becomes "TaskNumber=2" and 0x4000 becomes "TaskNumber=16384".
        std::string text = read_text(fs::path(DROV_TEST_DATA) / "startup" / "minimal.drs");
        std::string key = "TaskNumber=1\n";
        text.replace(text.find(key), key.size(), "TaskNumber=" + std::to_string(task_number) + "\n");
        write(name, text);
    }

    // A project's log sits inside its result folder: for stem "test" it is
    // test.res/Drovalen_log.txt.
    std::string log_of(std::string const& project_stem)
    {
        return read_text(work / (project_stem + ".res") / "Drovalen_log.txt");
    }

    // The XML results are named after the stem inside the same folder, for example
    // test.res/test.xml.
    std::string results_of(std::string const& project_stem)
    {
        return read_text(work / (project_stem + ".res") / (project_stem + ".xml"));
    }
};

TEST_F(DrovexecRun, HelpPrintsUsageAndWritesNothing)
{
    // Help is detected in any letter case. As the second command line shows, it is also found
    // inside a single argument that has other text before "-HELP". Each variant must exit 0.
    for (std::string arguments : {"-help", "FOO.DRP-HELP", "a.drp -HELP b.drs"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run(arguments), 0);
        // `rfind(s, 0) == 0` is a starts-with test: `rfind` that begins searching at 0 can match
        // only at index 0. Here the banner must open the output.
        EXPECT_EQ(out.rfind("\n                             DROVEXEC v ", 0), 0u);
        EXPECT_THAT(out, HasSubstr("\n  drovexec <project file name (*.drp)> | <settings file (*.drs)>"
                                   "\n            | run_silent\n"));
        EXPECT_THAT(out, HasSubstr("be analysed, and which setting file to use (dro_run.drs) or "
                                   "<project name>.drs.\n\n"));
        EXPECT_THAT(out, Not(HasSubstr("terminated")));
        // `tree(work)` being empty means the help path creates nothing at all: no run list, no
        // settings copy and no ini file.
        EXPECT_TRUE(tree(work).empty());
    }
}

TEST_F(DrovexecRun, ProjectAndSettingsArgumentsRunOneProject)
{
    add_fixture("minimal.drp", "test.drp");
    add_fixture("minimal.drs", "test.drs");
    // The lines of glbstreams.txt are tied by the checks at the end of this test to which summary
    // files appear: tajima.sum and theta.sum are made, and gen_div.sum is not.
    write("glbstreams.txt", "batch files\n_TAJIMA_ and _theta_\n");

    ASSERT_EQ(run("test.drp test.drs"), 0) << err;
    EXPECT_THAT(out, HasSubstr("Drovexec terminated gracefully\n"));

    // The run writes the resolved core directory, so comparisons use the canonical path of `work`.
    // If `work` itself passed through a link, its spelling would differ from this path.
    std::string cwd = fs::canonical(work).string();
    // For a project given on the command line, the generated run list holds six lines: core
    // directory, mode, project, two numeric lines and the end mark. As
    // `KeepNullDistribOfTheSettingsReachesTheRun` shows, the fifth (index 4) is KeepNullDistrib.
    EXPECT_EQ(read_lines(work / "dro_run.txt"),
              (std::vector<std::string>{cwd, "use_interf_settings", "test.drp", "0", "0", "end"}));
    // The settings argument is copied byte for byte into dro_run.drs, which is the file the run
    // list's mode reads.
    EXPECT_EQ(read_text(work / "dro_run.drs"), read_text(work / "test.drs"));

    std::vector<std::string> ini = read_lines(work / "drovalen.ini");
    // The size is asserted first so that the fixed indices below cannot read past the end. Only
    // the entries whose values follow from this run (binary path, core directory) are checked by
    // content.
    ASSERT_EQ(ini.size(), 23u);
    EXPECT_EQ(ini[0], "false");
    EXPECT_EQ(ini[4], "Web browser");
    EXPECT_EQ(ini[6], binary().string());
    EXPECT_EQ(ini[8], cwd);
    EXPECT_EQ(ini[21], "false");
    EXPECT_EQ(ini[22], "");

    std::string log = log_of("test");
    // The log must begin with exactly these lines in this order: log path, core directory with a
    // trailing '/', seed line, profile reading, then the opened project.
    EXPECT_EQ(log.rfind("Log file path: test.res/Drovalen_log.txt\n"
                        "Core Program Directory: " + cwd + "/\n"
                        + seed_text + "\n"
                        "Reading project profile section...\ndone !\n"
                        "Opening next project...\ntest.drp\n", 0),
              0u) << log;
    EXPECT_THAT(log, ::testing::EndsWith("Successful run of test.drp\n"));
    // The seed line is also written on its own, with a newline, to randseed.txt in the core
    // directory.
    EXPECT_EQ(read_text(work / "randseed.txt"), std::string(seed_text) + "\n");
    EXPECT_THAT(results_of("test"), HasSubstr("Settings used for Calculations\n"));

    EXPECT_TRUE(fs::exists(work / "tajima.sum"));
    EXPECT_TRUE(fs::exists(work / "theta.sum"));
    EXPECT_FALSE(fs::exists(work / "gen_div.sum"));
}

// DROVEXEC_SEED takes a non-zero integer up to 161803398 in absolute value;
// n and -n both seed ran3 with -n, so that two runs with 42 print the P-value
// of a run with -42. Any other value, such as 323606795, whose stream would
// be that of 1, is refused on the console and in the log, and the clock seeds
// the run.
TEST_F(DrovexecRun, SeedFromTheEnvironment)
{
    add_fixture("minimal.drp", "test.drp");
    add_settings("test.drs", 0x4000);  // Fu's Fs, whose P-value comes from simulations
    const std::string seeded = "Random number generator initialized with lidum=-42\n";
    // Collects the line beginning "FS p-value" from each of the three seeded runs, so that the
    // runs can be compared.
    std::vector<std::string> p_values;
    // "-42", "42" and "42" must all initialise with -42 and give identical P-value lines. This
    // shows that both the sign and a repeat leave the random stream unchanged.
    for (std::string given : {"-42", "42", "42"}) {
        SCOPED_TRACE(given);
        // `seed` reaches the program as DROVEXEC_SEED, as the refusal message below spells out.
        seed = given;
        ASSERT_EQ(run("test.drp test.drs"), 0) << err;
        // An accepted seed prints nothing on the error stream.
        EXPECT_EQ(err, "");
        EXPECT_THAT(log_of("test"), HasSubstr(seeded));
        EXPECT_EQ(read_text(work / "randseed.txt"), seeded);
        std::string results = results_of("test");
        std::string::size_type at = results.find("FS p-value");
        ASSERT_NE(at, std::string::npos) << results;
        // Takes from "FS p-value" up to but not including the next '\n'. If no newline followed,
        // `find` would give npos and `substr` would run to the end of the text.
        p_values.push_back(results.substr(at, results.find('\n', at) - at));
    }
    EXPECT_EQ(p_values[1], p_values[0]);
    EXPECT_EQ(p_values[2], p_values[0]);

    seed = "161803398";  // the largest seed taken
    ASSERT_EQ(run("test.drp test.drs"), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_THAT(log_of("test"),
                HasSubstr("Random number generator initialized with lidum=-161803398\n"));

    // The range text is shared by every refusal below, and each refusal message must end with it.
    const std::string range = "the seed must be a non-zero integer from -161803398 to 161803398 "
                              "(distinct absolute values give distinct runs; n and -n the same "
                              "run); the random seed comes from the clock\n";
    // Refused values: zero, non-numbers, a fraction, trailing text, a lone sign, an overflowing
    // number, one past the largest accepted value, and two larger magnitudes.
    for (std::string given : {"0", "abc", "2.5", "42x", "-", "99999999999999999999", "161803399",
                              "-323606795", "1200000000"}) {
        SCOPED_TRACE(given);
        seed = given;
        // A refused seed does not fail the run: it still exits 0, with a clock seed.
        ASSERT_EQ(run("test.drp test.drs"), 0) << err;
        std::string refusal = "DROVEXEC_SEED=\"" + given + "\" is refused: " + range;
        EXPECT_EQ(err, "drovexec: " + refusal);
        std::string log = log_of("test");
        // The refusal in the log is followed directly by the seed line, with no newline between
        // its end and "Random number generator initialized". The clock value after "lidum=" is
        // left unchecked.
        EXPECT_THAT(log, HasSubstr("\n" + refusal + "Random number generator initialized with lidum="));
        EXPECT_THAT(log, Not(HasSubstr(seeded)));
    }
}

// Every argument is checked before a file is written: a refused command line
// leaves the run list and the settings copy of an earlier run byte for byte,
// so that a later run without arguments does not run what was refused.
TEST_F(DrovexecRun, RefusalsPrintTheirMessageAndRunNothing)
{
    // Describes one refused command line. `files` are written relative to `work` before the run,
    // and `message` must be the very first text of the console output.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string arguments;
        std::string message;
        std::set<std::string> left;  // files in the working folder afterwards
        bool earlier_run;            // the files of an earlier run are there too
        std::string dangling;        // a symbolic link to nothing, when not empty
    };
    // The run list and settings copy of an earlier run. They are added to the cases with
    // `earlier_run` set and must survive the refusal unchanged.
    const std::vector<std::pair<std::string, std::string>> earlier = {
        {"dro_run.txt", "/x\nuse_spe_settings\nold.drs\nold.drp\n0\n0\nend\n"},
        {"dro_run.drs", "TaskNumber=1\n"}};
    const std::string project = "[Profile]\n";
    const std::vector<Case> cases = {
        {"A", {}, "", "The necessary file dro_run.txt does not exist, aborting drovexec\n\n", {},
         false, ""},
        {"B", {}, "missing.drp", "Project file 'missing.drp' does not exist, aborting drovexec\n\n",
         {}, true, ""},
        {"C", {{"dro_run.txt", "/x\nuse_interf_settings\ngone.drp\r\n0\n0\nend\n"}}, "",
         "Project file 'gone.drp' listed in dro_run.txt does not exist, aborting drovexec\n\n",
         {"dro_run.txt"}, false, ""},
        {"D", {{"p.drp", project}}, "p.drp missing.drs",
         "The setting file 'missing.drs' does not exist, aborting drovexec\n\n", {"p.drp"}, true,
         ""},
        {"missing project, good settings", {{"good.drs", "TaskNumber=1\n"}}, "nothere.drp good.drs",
         "Project file 'nothere.drp' does not exist, aborting drovexec\n\n", {"good.drs"}, true,
         ""},
        // A folder opens as a file and reads as empty settings: the copy
        // would empty dro_run.drs and the run would analyse nothing.
        {"settings folder", {{"p.drp", project}, {"set.drs/a.txt", "a"}}, "p.drp set.drs",
         "The setting file 'set.drs' is a folder, not a file, aborting drovexec\n\n",
         {"p.drp", "set.drs", "set.drs/a.txt"}, true, ""},
        {"settings link to nothing", {{"p.drp", project}}, "p.drp gone.drs",
         "The setting file 'gone.drs' does not exist, aborting drovexec\n\n",
         {"p.drp", "gone.drs"}, true, "gone.drs"},
        {"settings under a file", {{"p.drp", project}, {"notes.txt", "n"}}, "p.drp notes.txt/s.drs",
         "The setting file 'notes.txt/s.drs' cannot be read: Not a directory, aborting "
         "drovexec\n\n",
         {"p.drp", "notes.txt"}, true, ""},
        // Neither is passed over for the settings of dro_run.drs.
        {"folder argument", {{"p.drp", project}, {"settings/a.drs", "a"}}, "p.drp settings",
         "The argument 'settings' is a folder, not a project file (*.drp) or a settings file "
         "(*.drs), aborting drovexec\n\n",
         {"p.drp", "settings", "settings/a.drs"}, true, ""},
        {"unknown argument", {{"p.drp", project}, {"set.txt", "TaskNumber=1\n"}},
         "p.drp set.txt",
         "The argument 'set.txt' is neither a project file (*.drp), a settings file (*.drs), "
         "run_silent nor -help, aborting drovexec\n\n",
         {"p.drp", "set.txt"}, true, ""},
        {"project folder", {{"pdir.drp/a.txt", "a"}}, "pdir.drp",
         "Project file 'pdir.drp' is a folder, not a file, aborting drovexec\n\n",
         {"pdir.drp", "pdir.drp/a.txt"}, true, ""},
        // Only the last of two would be used, the first never named.
        {"two settings files",
         {{"p.drp", project}, {"a.drs", "TaskNumber=1\n"}, {"b.drs", "TaskNumber=2\n"}},
         "a.drs p.drp b.drs",
         "Two settings files are given, 'a.drs' and 'b.drs': drovexec takes one, aborting "
         "drovexec\n\n",
         {"p.drp", "a.drs", "b.drs"}, true, ""},
        {"two projects", {{"p.drp", project}, {"q.drp", project}}, "p.drp q.drp",
         "Two project files are given, 'p.drp' and 'q.drp': drovexec runs one project given on "
         "the command line (list several in dro_run.txt), aborting drovexec\n\n",
         {"p.drp", "q.drp"}, true, ""},
    };
    // Each case starts from an empty work folder, so files from one case cannot satisfy or break
    // another.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directory(work);
        // The case is const, so its file list and expected set are copied before the earlier run's
        // files are added to both.
        std::vector<std::pair<std::string, std::string>> files = c.files;
        std::set<std::string> left = c.left;
        if (c.earlier_run)
            for (auto const& file : earlier) {
                files.push_back(file);
                left.insert(file.first);
            }
        for (auto const& file : files)
            write(file.first, file.second);
        // The link points to nowhere.drs, which is never created. The link itself still counts as
        // an entry, so "gone.drs" appears in `left`.
        if (!c.dangling.empty())
            fs::create_symlink("nowhere.drs", work / c.dangling);

        // Every refusal exits 1 and prints the usage text and the "Press a key" prompt. It never
        // prints the graceful-termination line.
        EXPECT_EQ(run(c.arguments), 1);
        EXPECT_EQ(out.rfind(c.message, 0), 0u) << out;
        EXPECT_THAT(out, HasSubstr("  Usage:"));
        EXPECT_THAT(out, HasSubstr("Press a key to terminate program \n"));
        EXPECT_THAT(out, Not(HasSubstr("terminated gracefully")));
        // `tree(work)` must match exactly, so the refusal may neither create nor delete any entry.
        EXPECT_EQ(tree(work), left);
        // Every written file, including the earlier run's dro_run.txt and dro_run.drs, must keep
        // its exact bytes.
        for (auto const& file : files)
            EXPECT_EQ(read_text(work / file.first), file.second) << file.first;
    }
}

// A settings file that gives TaskNumber no number (empty, the key missing or
// without a value) selects nothing: the log and the results say that the key
// is missing and that no analysis was selected, the console and the log name
// the file given on the command line, and the project counts as failed.
// TaskNumber=0 says so too, but it is what the file asks for: the run
// succeeds.
TEST_F(DrovexecRun, SettingsThatSelectNoAnalysisSaySo)
{
    add_fixture("minimal.drp", "test.drp");
    std::string settings = read_text(fs::path(DROV_TEST_DATA) / "startup" / "minimal.drs");
    // Replaces the 13 characters of "TaskNumber=1\n" with `line`. An empty `line` removes the key
    // altogether, and "TaskNumber=\n" keeps the key with no value.
    auto with_task = [&settings](std::string const& line) {
        std::string text = settings;
        return text.replace(text.find("TaskNumber=1\n"), 13, line);
    };
    const std::string missing = "TaskNumber is missing from the settings file and reads 0: none "
                                "of its analyses is selected\n";
    const std::string no_value = "TaskNumber is given no value in the settings file: TaskNumber "
                                 "is read as 0\n";
    const std::string nothing = "No analysis was selected: TaskNumber=0 selects none, and "
                                "DetectSelectedLoci=0 asks for no selection scan; the project is "
                                "only read\n";
    // The file as the user named it, not its copy dro_run.drs.
    const std::string cause = "the settings file 'test.drs' gives no number for TaskNumber";
    // `status` is the expected exit code. Only files that give no number for TaskNumber fail,
    // while an explicit 0 succeeds.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> warnings;  // detail lines, in the log and the results
        int status;
    } cases[] = {
        {"empty file", "", {missing, nothing}, 1},
        {"no TaskNumber line", with_task(""), {missing, nothing}, 1},
        {"TaskNumber without a value", with_task("TaskNumber=\n"), {no_value, nothing}, 1},
        {"TaskNumber=0", with_task("TaskNumber=0\n"), {nothing}, 0},
        {"TaskNumber=1", settings, {}, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write("test.drs", c.text);
        EXPECT_EQ(run("test.drp test.drs"), c.status);
        std::string log = log_of("test");
        fs::path results = work / "test.res" / "test.xml";
        // Falls back to test.htm when the run wrote no XML results.
        if (!fs::exists(results))
            results = work / "test.res" / "test.htm";
        std::string results_text = read_text(results);
        // In the log each warning follows a tab. In the results it follows eight spaces and
        // "WARNING: ".
        for (std::string const& warning : c.warnings) {
            EXPECT_THAT(log, HasSubstr("\t" + warning));
            EXPECT_THAT(results_text, HasSubstr("        WARNING: " + warning));
        }
        // Every non-empty warnings list includes `nothing`, so "No analysis was selected" must
        // appear exactly once in those cases and never when TaskNumber=1.
        EXPECT_EQ(count_of(log, "No analysis was selected"), c.warnings.empty() ? 0 : 1);
        if (c.status == 1) {
            // The failure message names test.drs, the file given on the command line, and not its
            // copy dro_run.drs.
            EXPECT_THAT(log, EndsWith("No analysis was run for test.drp: " + cause + "\n"));
            EXPECT_EQ(err, "drovexec: no analysis was selected for test.drp: " + cause
                               + " (see the log)\n");
        } else {
            EXPECT_THAT(log, EndsWith("Successful run of test.drp\n"));
            EXPECT_EQ(err, "");
        }
        // Removes the result folder so the next case's log and results come only from its own run.
        fs::remove_all(work / "test.res");
    }
}

// The run list written for a project given on the command line carries the
// KeepNullDistrib of the settings in force, as the run list's value replaces
// the settings file's: with 1 the AMOVA's null distributions are kept in
// files of their own. NumPermutationsAMOVA=10 runs 3 batches (the integer
// part of the root of 10) of 10 / 3 + 1 = 4 permutations, 12 in all.
TEST_F(DrovexecRun, KeepNullDistribOfTheSettingsReachesTheRun)
{
    // three_samples.drp is written as ponds.drp, so results go to ponds.res and the AMOVA file is
    // ponds.va.
    write("ponds.drp", read_text(fs::path(DROV_TEST_DATA) / "run" / "three_samples.drp"));
    // Builds settings that run AMOVA with 10 permutations and differ only in KeepNullDistrib,
    // using `run_settings_text`.
    auto settings = [](const char* keep) {
        return run_settings_text({{"TaskNumber", "512"},
                                  {"HaplAMOVA", "1"},
                                  {"NumPermutationsAMOVA", "10"},
                                  {"KeepNullDistrib", keep}});
    };
    write("keep.drs", settings("1"));
    write("drop.drs", settings("0"));
    struct Case {
        const char* name;
        std::string arguments;
        std::string dro_run_drs;  // written before the run when not empty
        bool kept;
    };
    for (Case const& c : {Case{"settings argument of 1", "ponds.drp keep.drs", "", true},
                          Case{"settings argument of 0", "ponds.drp drop.drs", "", false},
                          Case{"dro_run.drs of 1", "ponds.drp", settings("1"), true}}) {
        SCOPED_TRACE(c.name);
        // Clears the earlier result folder and settings copy, so that a case with no `dro_run_drs`
        // cannot pick up the previous case's copy.
        fs::remove_all(work / "ponds.res");
        fs::remove(work / "dro_run.drs");
        if (!c.dro_run_drs.empty())
            write("dro_run.drs", c.dro_run_drs);
        ASSERT_EQ(run(c.arguments), 0) << err;
        std::vector<std::string> run_list = read_lines(work / "dro_run.txt");
        ASSERT_EQ(run_list.size(), 6u);
        // Index 4 of the six-line run list carries KeepNullDistrib, written as "1" or "0".
        EXPECT_EQ(run_list[4], c.kept ? "1" : "0");
        // ponds.va exists only when the null distributions are kept.
        EXPECT_EQ(fs::exists(work / "ponds.res" / "ponds.va"), c.kept);
        if (c.kept) {
            EXPECT_THAT(read_text(work / "ponds.res" / "ponds.va"),
                        HasSubstr("Number of permutations : 12\n"));
        }
    }
}

// A settings file that an editor saved with a UTF-8 byte-order mark before
// its first key: each reader of its text finds that key as the run's
// settings reader does. The run list's KeepNullDistrib is read from the
// settings argument or from dro_run.drs in force; the run's TaskNumber from
// the copy, which keeps the file's bytes, mark included.
TEST_F(DrovexecRun, KeyAfterAByteOrderMarkIsFoundByEveryReaderOfTheSettings)
{
    write("ponds.drp", read_text(fs::path(DROV_TEST_DATA) / "run" / "three_samples.drp"));
    // The settings of the test above that keep the null distributions, `key`
    // moved to their first line, after the mark.
    auto marked = [](std::string const& key) {
        std::string text = run_settings_text({{"TaskNumber", "512"},
                                              {"HaplAMOVA", "1"},
                                              {"NumPermutationsAMOVA", "10"},
                                              {"KeepNullDistrib", "1"}});
        // Points `at` just past the newline before "key=", that is, at the start of that line.
        // This relies on the key's line following a newline in the built text.
        const std::size_t at = text.find("\n" + key + "=") + 1;
        // `end` lies one past the line's '\n', so the removed `line` keeps its newline.
        const std::size_t end = text.find('\n', at) + 1;
        const std::string line = text.substr(at, end - at);
        text.erase(at, end - at);
        // The moved line goes first, right after the three mark bytes, and the rest follows in its
        // original order.
        return "\xef\xbb\xbf" + line + text;
    };
    const struct {
        const char* reader;
        const char* key;
        const char* arguments;
        const char* file;  // where the marked settings stand
    } cases[] = {
        {"the run list's, from a settings argument", "KeepNullDistrib", "ponds.drp marked.drs",
         "marked.drs"},
        {"the run list's, from dro_run.drs in force", "KeepNullDistrib", "ponds.drp",
         "dro_run.drs"},
        {"the run's, from the copy", "TaskNumber", "ponds.drp marked.drs", "marked.drs"},
    };
    // Removes all three files each time, so only the file written by this case can supply the
    // settings.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.reader);
        fs::remove_all(work / "ponds.res");
        fs::remove(work / "dro_run.drs");
        fs::remove(work / "marked.drs");
        write(c.file, marked(c.key));
        ASSERT_EQ(run(c.arguments), 0) << err;
        std::vector<std::string> run_list = read_lines(work / "dro_run.txt");
        ASSERT_EQ(run_list.size(), 6u);
        // KeepNullDistrib must read as 1 even when it is the first key, directly after the mark.
        EXPECT_EQ(run_list[4], "1");
        // The settings copy keeps the mark. In the second case dro_run.drs is the marked file
        // itself and must also be left unchanged.
        EXPECT_EQ(read_text(work / "dro_run.drs"), marked(c.key));
        // The 12 permutations show that AMOVA ran, so TaskNumber was read, even in the third case
        // where it stands right after the mark.
        EXPECT_THAT(read_text(work / "ponds.res" / "ponds.va"),
                    HasSubstr("Number of permutations : 12\n"))
            << "ponds.va";
    }
}

TEST_F(DrovexecRun, SilentModeLineForEverySilentArgument)
{
    add_fixture("minimal.drp", "test.drp");
    add_fixture("minimal.drs", "dro_run.drs");
    // "run_silent" is matched in any letter case, and each occurrence prints its own line: two
    // arguments give two lines.
    ASSERT_EQ(run("RUN_SILENT test.drp Run_Silent"), 0) << err;
    // The output is compared whole, so in silent mode nothing but these lines may reach the
    // console.
    EXPECT_EQ(out, "Running drovexec in silent mode ...\n"
                   "Running drovexec in silent mode ...\n"
                   "Projects of the run list:\n"
                   "    test.drp: ran\n"
                   "Drovexec terminated gracefully\n");
}

// Run lists of several projects, written by hand, in each mode.
class RunListModes : public DrovexecRun {
protected:
    // Each stem gets its own copy of minimal.drp as `<stem>.drp`.
    void add_projects(std::vector<std::string> const& stems)
    {
        for (auto const& stem : stems)
            add_fixture("minimal.drp", stem + ".drp");
    }

    // Builds a run list: the canonical core directory, the mode, then `lines`, each ending in
    // `eol`. Passing "\r\n" gives a CRLF list.
    std::string run_list(std::string const& mode, std::vector<std::string> const& lines,
                         std::string const& eol = "\n")
    {
        std::string text = fs::canonical(work).string() + eol + mode + eol;
        for (auto const& line : lines)
            text += line + eol;
        return text;
    }
};

TEST_F(RunListModes, DefaultModeRunsProjectsUpToTheEndMark)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::set<std::string> ran;
    };
    // Lines are read in triples of project and two numbers. "end" and "END" both stop the list.
    // Without a mark, reading stops at end of file, and a final project with no numbers after it
    // still runs. An empty list runs nothing and still exits 0.
    const std::vector<Case> cases = {
        {"end", {"p1.drp", "0", "0", "p2.drp", "0", "0", "end", "p3.drp", "0", "0"}, {"p1", "p2"}},
        {"END", {"p1.drp", "0", "0", "END", "p2.drp", "0", "0"}, {"p1"}},
        {"end of file", {"p1.drp", "0", "0", "p2.drp", "0", "0", "p3.drp"}, {"p1", "p2", "p3"}},
        {"no project", {}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directory(work);
        add_projects({"p1", "p2", "p3"});
        add_fixture("minimal.drs", "dro_run.drs");
        write("dro_run.txt", run_list("use_interf_settings", c.lines));

        // With no arguments the program takes its work from dro_run.txt as written.
        EXPECT_EQ(run(""), 0) << err;
        for (std::string stem : {"p1", "p2", "p3"}) {
            bool expected = c.ran.count(stem) > 0;
            EXPECT_EQ(fs::exists(work / (stem + ".res")), expected) << stem;
            if (expected) {
                EXPECT_THAT(log_of(stem), HasSubstr("Successful run of " + stem + ".drp\n"));
            }
        }
    }
}

TEST_F(RunListModes, CrLfRunListWithSpecificSettings)
{
    add_projects({"p1", "p2"});
    // The mode "use_spe_settings" is followed by the settings file's name, here one with
    // TaskNumber=2. The results below show the Molecular Diversity section for both projects.
    add_settings("special.drs", 0x2);
    write("dro_run.txt",
          run_list("use_spe_settings", {"special.drs", "p1.drp", "0", "0", "p2.drp", "1", "0", "end"},
                   "\r\n"));

    ASSERT_EQ(run(""), 0) << err;
    // dro_pro.txt stays absent after an error-free run. `ErrorStopsAndFailuresGiveNonZeroStatus`
    // shows it holding "error\n" after a failed one.
    EXPECT_FALSE(fs::exists(work / "dro_pro.txt"));
    for (std::string stem : {"p1", "p2"}) {
        EXPECT_THAT(log_of(stem), HasSubstr("Successful run of " + stem + ".drp\n"));
        EXPECT_THAT(results_of(stem), HasSubstr("    Molecular Diversity:\n"));
    }
}

TEST_F(RunListModes, AssociatedSettingsAreEachProjectsOwn)
{
    add_projects({"p1", "p2"});
    // With "use_ass_settings" each project reads `<stem>.drs`. TaskNumber=2 gives only Molecular
    // Diversity and TaskNumber=4 only Mismatch Distribution, so each result shows its own file's
    // choice.
    add_settings("p1.drs", 0x2);
    add_settings("p2.drs", 0x4);
    write("dro_run.txt", run_list("use_ass_settings", {"p1.drp", "0", "0", "p2.drp", "0", "0", "end"}));

    ASSERT_EQ(run(""), 0) << err;
    EXPECT_THAT(results_of("p1"), HasSubstr("    Molecular Diversity:\n"));
    EXPECT_THAT(results_of("p1"), Not(HasSubstr("    Mismatch Distribution:\n")));
    EXPECT_THAT(results_of("p2"), HasSubstr("    Mismatch Distribution:\n"));
    EXPECT_THAT(results_of("p2"), Not(HasSubstr("    Molecular Diversity:\n")));
}

TEST_F(RunListModes, MissingAssociatedSettingsStopTheRun)
{
    add_projects({"p1", "p2", "p3"});
    // Only p1 has its own settings. p2's missing file stops the walk before p3, and the run exits
    // 1 while still ending gracefully.
    add_settings("p1.drs", 0x1);
    write("dro_run.txt",
          run_list("use_ass_settings", {"p1.drp", "0", "0", "p2.drp", "0", "0", "p3.drp", "0", "0"}));

    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(log_of("p2"), HasSubstr("The Core Routine did not find the associated settings:\n"
                                        "    p2.drs\n"));
    EXPECT_FALSE(fs::exists(work / "p3.res"));
    EXPECT_THAT(out, HasSubstr("Drovexec terminated gracefully\n"));
}

TEST_F(RunListModes, ExploreNeedsNoSettingsFile)
{
    add_projects({"p1", "p2"});
    // "explore" runs with no dro_run.drs present. Its log goes from the seed line straight to
    // "Exploring" and ends in "done!".
    write("dro_run.txt", run_list("explore", {"p1.drp", "0", "0", "p2.drp", "0", "0", "end"}));

    ASSERT_EQ(run(""), 0) << err;
    for (std::string stem : {"p1", "p2"}) {
        std::string log = log_of(stem);
        EXPECT_THAT(log, HasSubstr(std::string(seed_text) + "\n"
                                   "Reading project profile section...\ndone !\n"
                                   "Exploring  " + stem + ".drp ...\n"));
        EXPECT_THAT(log, EndsWith("done!\n"));
    }
}

TEST_F(RunListModes, ErrorStopsAndFailuresGiveNonZeroStatus)
{
    struct Case {
        const char* name;
        bool with_default_settings;
        std::vector<std::string> lines;
        std::string marker;      // expected content of "dro_pro.txt", empty: none
        std::string log_stem;    // project whose log shows the message
        std::string log_text;
    };
    // The work folder exists here, so it can be resolved. The trailing '/' matches how the log
    // prints the core directory.
    std::string core = fs::canonical(work).string() + "/";
    const std::vector<Case> cases = {
        {"End is a project name", true, {"p1.drp", "0", "0", "End", "0", "0"}, "error\n", "p1",
         "Successful run of p1.drp\n"},
        {"no default settings", false, {"p1.drp", "0", "0", "end"}, "", "p1",
         "Core Routine did not find its settings in:\n    " + core + "dro_run.drs\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directory(work);
        add_projects({"p1"});
        if (c.with_default_settings)
            add_fixture("minimal.drs", "dro_run.drs");
        write("dro_run.txt", run_list("use_interf_settings", c.lines));

        EXPECT_EQ(run(""), 1);
        EXPECT_EQ(fs::exists(work / "dro_pro.txt"), !c.marker.empty());
        if (!c.marker.empty()) {
            EXPECT_EQ(read_text(work / "dro_pro.txt"), c.marker);
        }
        EXPECT_THAT(log_of(c.log_stem), HasSubstr(c.log_text));
        // Both failures report on the error stream that the run stopped.
        EXPECT_THAT(err, HasSubstr("run stopped"));
    }
}

// Every way a settings file reaches a run list: its line in mode
// "use_spe_settings", the core directory's dro_run.drs, a project's own. One
// that cannot be read stops the run, the log and the console naming it and
// why; a folder is never read as empty settings.
TEST_F(RunListModes, SettingsThatCannotBeReadStopTheRun)
{
    // `head` holds the lines between mode and projects. `folder` is made where a settings file is
    // looked for; when empty, nothing is made, so the named file is simply missing.
    struct Case {
        const char* name;
        std::string mode;
        std::vector<std::string> head;  // the lines before the projects
        std::string folder;             // made where a settings file is looked for
        std::string log_text, console;
    };
    std::string core = fs::canonical(work).string() + "/";
    const std::vector<Case> cases = {
        {"specific settings folder", "use_spe_settings", {"sets"}, "sets",
         "The settings file 'sets' is a folder, not a file: run stopped\n",
         "drovexec: settings file 'sets' is a folder, not a file, run stopped (see the log)\n"},
        {"missing specific settings", "use_spe_settings", {"gone.drs"}, "",
         "Core Routine did not find its settings in:\n    gone.drs\n",
         "drovexec: settings file not found: 'gone.drs', run stopped (see the log)\n"},
        {"default settings folder", "use_interf_settings", {}, "dro_run.drs",
         "The settings file '" + core + "dro_run.drs' is a folder, not a file: run stopped\n",
         "drovexec: settings file '" + core + "dro_run.drs' is a folder, not a file, run stopped"
         " (see the log)\n"},
        {"associated settings folder", "use_ass_settings", {}, "p1.drs",
         "The associated settings file 'p1.drs' is a folder, not a file: run stopped\n",
         "drovexec: associated settings file 'p1.drs' is a folder, not a file, run stopped (see "
         "the log)\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directory(work);
        add_projects({"p1", "p2"});
        // dro_run.drs is copied in unless that name must be a folder in this case, because
        // `copy_file` cannot replace a folder.
        if (c.folder != "dro_run.drs")
            add_fixture("minimal.drs", "dro_run.drs");
        if (!c.folder.empty())
            fs::create_directory(work / c.folder);
        // The head lines, here the specific settings name, must come before the project triples.
        std::vector<std::string> lines = c.head;
        for (std::string line : {"p1.drp", "0", "0", "p2.drp", "0", "0", "end"})
            lines.push_back(line);
        write("dro_run.txt", run_list(c.mode, lines));

        EXPECT_EQ(run(""), 1);
        // The stop is reported at the end of p1's log. p1 gets no XML results and p2 never gets a
        // result folder.
        EXPECT_THAT(log_of("p1"), EndsWith(c.log_text));
        EXPECT_EQ(err, c.console);
        EXPECT_FALSE(fs::exists(work / "p1.res" / "p1.xml"));
        EXPECT_FALSE(fs::exists(work / "p2.res"));
    }
}

// A project whose own settings ask nothing fails, and the next one runs.
TEST_F(RunListModes, ProjectWhoseSettingsAskNothingFailsAndTheWalkGoesOn)
{
    add_projects({"p1", "p2"});
    // p1.drs sets only XMLOutput and has no TaskNumber, so p1 runs no analysis while p2.drs asks
    // for TaskNumber=2.
    write("p1.drs", "[Setting for Calculations]\nXMLOutput=1\n");
    add_settings("p2.drs", 0x2);
    write("dro_run.txt", run_list("use_ass_settings", {"p1.drp", "0", "0", "p2.drp", "0", "0", "end"}));

    // One failed project makes the exit status 1 even though p2 succeeds.
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(err, "drovexec: no analysis was selected for p1.drp: the settings file 'p1.drs' "
                   "gives no number for TaskNumber (see the log)\n");
    EXPECT_THAT(log_of("p1"), EndsWith("No analysis was run for p1.drp: the settings file "
                                       "'p1.drs' gives no number for TaskNumber\n"));
    EXPECT_THAT(log_of("p2"), EndsWith("Successful run of p2.drp\n"));
    EXPECT_THAT(results_of("p2"), HasSubstr("    Molecular Diversity:\n"));
}

TEST_F(RunListModes, ProjectWithoutResultFolderIsSkipped)
{
    add_projects({"p1", "p2"});
    add_fixture("minimal.drs", "dro_run.drs");
    // A regular file named p1.res stops the result folder from being made. The system reports
    // "File exists", p1 is skipped, p2 still runs, and the status is 1.
    write("p1.res", "a file where the result folder should be");
    write("dro_run.txt", run_list("use_interf_settings", {"p1.drp", "0", "0", "p2.drp", "0", "0", "end"}));

    EXPECT_EQ(run(""), 1);
    EXPECT_THAT(err, HasSubstr("cannot create the result folder p1.res/: File exists, project p1.drp skipped"));
    EXPECT_THAT(log_of("p2"), HasSubstr("Successful run of p2.drp\n"));
}

TEST_F(RunListModes, LongPathsAreNotCut)
{
    // Folders of 200 characters each give a project path of over 600 characters.
    std::string deep = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c');
    // `add_fixture` makes the three long parent folders before copying.
    add_fixture("minimal.drp", deep + "/long.drp");
    add_fixture("minimal.drs", "dro_run.drs");
    write("dro_run.txt", run_list("use_interf_settings", {deep + "/long.drp", "0", "0", "end"}));

    ASSERT_EQ(run(""), 0) << err;
    // The result folder is made beside the project inside the deep folder, and the log repeats the
    // full path uncut.
    EXPECT_THAT(read_text(work / deep / "long.res" / "Drovalen_log.txt"),
                HasSubstr("Successful run of " + deep + "/long.drp\n"));
}

TEST_F(RunListModes, SettingsArgumentNotInForceIsWarnedAbout)
{
    add_projects({"p1"});
    add_settings("special.drs", 0x2);
    add_fixture("minimal.drs", "other.drs");
    // The run list's mode names special.drs, so the other.drs argument is not the one used. A
    // warning names it, and the results follow special.drs (TaskNumber=2).
    write("dro_run.txt", run_list("use_spe_settings", {"special.drs", "p1.drp", "0", "0", "end"}));

    ASSERT_EQ(run("other.drs"), 0) << err;
    EXPECT_THAT(err, HasSubstr("Warning: the settings file 'other.drs'"));
    EXPECT_THAT(results_of("p1"), HasSubstr("    Molecular Diversity:\n"));
}

TEST_F(RunListModes, SettingsFileIsNeverCopiedOntoItself)
{
    add_projects({"p1"});
    add_fixture("minimal.drs", "dro_run.drs");
    std::string settings_text = read_text(work / "dro_run.drs");
    for (std::string argument :
         {std::string("dro_run.drs"), std::string("./dro_run.drs"), "'" + work.string() + "/dro_run.drs'"}) {
        SCOPED_TRACE(argument);
        ASSERT_EQ(run("p1.drp " + argument), 0) << err;
        // The copy onto itself is skipped, so the content stays the same and no warning is
        // printed.
        EXPECT_EQ(read_text(work / "dro_run.drs"), settings_text);
        EXPECT_THAT(err, Not(HasSubstr("Warning")));
    }
}

TEST_F(RunListModes, TranslateTakesFormatNamesWithoutTheirCarriageReturns)
{
    struct Case {
        const char* name;
        std::string source, target;
        int status;
        std::string log_text;
    };
    const std::vector<Case> cases = {
        {"misspelled target", "Genepop", "Phylipp", 1,
         "Unknown format name 'Phylipp' (known: Genepop, Phylip, Mega, Biosys, WinKesta, Drovalen):"
         " nothing converted\n"},
        {"same foreign format", "Mega", "Mega", 0, "    Writing  out.txt... done.\n"},
        {"same project format", "Drovalen", "Drovalen", 1,
         "Source and target formats are both Drovalen: a project file is not translated into a "
         "project file (copy it instead); nothing converted\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directory(work);
        // The source sits in data/, and the run's log is written beside it as
        // data/Drovalen_log.txt.
        write("data/in.txt", "#mega\nTITLE: Two taxa\n\n#A ACGT\n#B ACGA\n");
        write("dro_run.txt",
              run_list("translate", {c.source, c.target, "data/in.txt", "out.txt", "1"}, "\r\n"));

        EXPECT_EQ(run(""), c.status) << err;
        std::string log = read_text(work / "data" / "Drovalen_log.txt");
        EXPECT_THAT(log, HasSubstr("Log file path: data/Drovalen_log.txt\n"));
        EXPECT_THAT(log, HasSubstr(c.log_text));
        // The output exists only after a successful conversion.
        EXPECT_EQ(fs::exists(work / "out.txt"), c.status == 0);
        // The conversion must not leave dum_dro.drp in the core directory.
        EXPECT_FALSE(fs::exists(work / "dum_dro.drp"));
    }
}

// The diploid flag of a GenePop source is 1 or 0 (blanks around it aside):
// any other line 7 would read as 0, haploid data, without a word. It is
// refused, naming the line, and nothing is converted.
TEST_F(RunListModes, TranslateRefusesAGenePopDiploidFlagOtherThanOneOrZero)
{
    write("in.gen", read_text(fs::path(DROV_TEST_DATA) / "translator" / "wolves.gen"));
    for (std::string flag : {"1", " 1\t", "x", "abc", "2", "", "1 1"}) {
        SCOPED_TRACE("flag '" + flag + "'");
        // Removes the previous iteration's output, so its existence reflects only this run.
        fs::remove(work / "out.drp");
        write("dro_run.txt",
              run_list("translate", {"Genepop", "Drovalen", "in.gen", "out.drp", flag}));
        // Only "1" and " 1\t" are accepted among these flags. "x", "abc", "2", an empty line and
        // "1 1" are refused.
        bool accepted = flag == "1" || flag == " 1\t";
        EXPECT_EQ(run(""), accepted ? 0 : 1) << err;
        EXPECT_EQ(fs::exists(work / "out.drp"), accepted);
        if (accepted)
            continue;
        std::string cause = "Line 7 of dro_run.txt, the diploid flag \"" + flag
                            + "\" of the GenePop source, is neither 1 (diploid genotypes) nor 0 "
                              "(haploid data): nothing converted";
        // in.gen is in the work folder itself, so its log is work/Drovalen_log.txt.
        EXPECT_THAT(read_text(work / "Drovalen_log.txt"), HasSubstr("\n" + cause + "\n"));
        EXPECT_EQ(err, "drovexec: translation failed: " + cause + " (see Drovalen_log.txt)\n");
    }
}

} // namespace
