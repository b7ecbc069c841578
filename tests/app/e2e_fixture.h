// Fixture of the end-to-end tests: the built drovexec runs in the working
// folder `work` of a fresh temporary folder, with a closed standard input and
// a fixed seed; its console output and exit status are kept for the checks.
#ifndef DROV_TESTS_APP_E2E_FIXTURE_H
#define DROV_TESTS_APP_E2E_FIXTURE_H

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "support/other_user.h"
#include "support/temp_log.h"

// A project of one sample whose data stand in "south.txt", named on line 11.
inline const char* const EXTERN_PROJECT = "[Profile]\n"
                                          "\tTitle=\"Extern\"\n"
                                          "\tNbSamples=1\n"
                                          "\tDataType=DNA\n"
                                          "\tGenotypicData=0\n"
                                          "\tLocusSeparator=NONE\n"
                                          "\tMissingData='?'\n"
                                          "[Data]\n"
                                          "\t[[Samples]]\n"
                                          "\t\tSampleName=\"South\"\n"
                                          "\t\tSampleData= EXTERN \"south.txt\"\n";

class DrovexecTest : public ::testing::Test {
protected:
    TempDir root;  // holds the working folder and the captured console output
    std::filesystem::path work = root / "work";  // the working folder of the program
    std::string out, err;
    std::filesystem::path program = binary();  // the drovexec that run() starts
    std::string seed = "-4242";                 // DROVEXEC_SEED of the runs
    // The environment of fail_read(), fail_renames() and of fail_open(),
    // fail_making() or fail_look() (failing_call), before the command.
    std::string failing_read, failing_renames, failing_call;
    // What the runs start drovexec through, its environment after it
    // ("unshare -r env ", in a user namespace); empty: drovexec itself.
    std::string launcher;

    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(binary()))
            << binary() << " is missing: build the drovexec target before these tests";
        std::filesystem::create_directory(work);
    }

    static std::filesystem::path binary()
    {
        return std::filesystem::path(DROV_BINARY_DIR) / "drovexec";
    }

    // Every file and folder below `root`, as paths relative to it.
    static std::set<std::string> tree(std::filesystem::path const& root)
    {
        std::set<std::string> names;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(root))
            names.insert(std::filesystem::relative(entry.path(), root).string());
        return names;
    }

    // Runs drovexec with these arguments; returns its exit status.
    int run(std::string const& arguments)
    {
        std::string command = drovexec_command(arguments) + " > '" + (root / "out.txt").string()
                              + "' 2> '" + (root / "err.txt").string() + "'";
        int status = std::system(command.c_str());
        out = read_text(root / "out.txt");
        err = read_text(root / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs drovexec as run() does, but as the user `uid` of kLabGroup (or of
    // `groups`, the first its own) under the umask `mask` (see
    // support/other_user.h), from a copy of the program that every user may
    // run: the build folder may stand where others cannot reach it. -1 when
    // the run could not start as that user.
    int run_as(uid_t uid, mode_t mask, std::string const& arguments,
               std::vector<gid_t> const& groups = {kLabGroup})
    {
        namespace fs = std::filesystem;
        const fs::path shared = root / "bin";
        if (!fs::exists(shared / "drovexec")) {
            fs::create_directory(shared);
            for (const char* file : {"drovexec", "ftiens4.js", "ua.js", "ftie4style.css",
                                     "DrovalenStyleSheet.xsl"})
                fs::copy_file(binary().parent_path() / file, shared / file);
            fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec
                                             | fs::perms::others_exec);
        }
        const fs::path own = program;
        program = shared / "drovexec";
        const int status = run_as_user(uid, groups, mask, drovexec_command(arguments),
                                       root / "out.txt", root / "err.txt");
        program = own;
        out = read_text(root / "out.txt");
        err = read_text(root / "err.txt");
        return status;
    }

    // The shell command that runs drovexec in the working folder.
    std::string drovexec_command(std::string const& arguments) const
    {
        std::string failing;
        if (!failing_read.empty() || !failing_renames.empty() || !failing_call.empty())
            failing = "LD_PRELOAD='" DROV_FAILING_DISK_LIB "' "
                      "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" "
                      + failing_read + failing_renames + failing_call;
        return "cd '" + work.string() + "' && " + failing + launcher + "DROVEXEC_SEED='" + seed
               + "' '"
               + program.string() + "' " + arguments + " < /dev/null";
    }

    // In later runs the n-th read of `file` (a path, or the end of one:
    // "south.txt") fails with `error`, as on a failing disk
    // (tests/preload/failing_disk.cpp).
    void fail_read(std::string const& file, int n, int error = EIO)
    {
        failing_read = "DROV_FAIL_READ_FILE='" + file + "' DROV_FAIL_READ_AT="
                       + std::to_string(n) + " DROV_FAIL_READ_ERROR=" + std::to_string(error)
                       + " ";
    }

    // In later runs `from` is renamed `to` (paths of the working folder)
    // just before the n-th read of `file`, which then succeeds.
    void rename_at_read(std::string const& file, int n, std::string const& from,
                        std::string const& to)
    {
        fail_read(file, n);
        failing_read += "DROV_RENAME_AT_READ='" + from + "|" + to + "' ";
    }

    // In later runs `file` is cut to `size` bytes just before its n-th read,
    // which then succeeds.
    void cut_at_read(std::string const& file, int n, long size)
    {
        fail_read(file, n);
        failing_read += "DROV_CUT_AT_READ=" + std::to_string(size) + " ";
    }

    // In later runs `text` is written over the start of `file`, its size
    // kept, just before its n-th read, which then succeeds: only its bytes
    // and times change.
    void rewrite_at_read(std::string const& file, int n, std::string const& text)
    {
        fail_read(file, n);
        failing_read += "DROV_REWRITE_AT_READ='" + text + "' ";
    }

    // In later runs the n-th open (open, openat, by path only included) of
    // `file` fails with `error`; fail_making, its n-th open that may make
    // it (O_CREAT), as where it cannot be made; fail_look, its n-th look
    // (stat, fstat, fstatat) instead.
    void fail_open(std::string const& file, int n, int error = EIO)
    {
        failing_call = "DROV_FAIL_OPEN_FILE='" + file + "' DROV_FAIL_OPEN_AT=" + std::to_string(n)
                       + " DROV_FAIL_READ_ERROR=" + std::to_string(error) + " ";
    }
    void fail_making(std::string const& file, int n, int error)
    {
        fail_open(file, n, error);
        failing_call += "DROV_FAIL_OPEN_MAKING=1 ";
    }
    void fail_look(std::string const& file, int n, int error = EIO)
    {
        failing_call = "DROV_FAIL_LOOK_FILE='" + file + "' DROV_FAIL_LOOK_AT=" + std::to_string(n)
                       + " DROV_FAIL_READ_ERROR=" + std::to_string(error) + " ";
    }

    // In later runs `from` is renamed `to` (paths of the working folder)
    // just before the n-th open of `file`, counted as fail_open counts them,
    // which then succeeds.
    void rename_at_open(std::string const& file, int n, std::string const& from,
                        std::string const& to)
    {
        fail_open(file, n);
        failing_call += "DROV_RENAME_AT_OPEN='" + from + "|" + to + "' ";
    }

    // Runs `prepared_run` as it is, then as `fail(n)` makes the n-th call of
    // some kind on a file fail, for n = 1, 2, ... up to `most` or to the first
    // run that no such call fails in (its exit status and console are then
    // those of the run without failures); `check` looks at each run that the
    // failure changed, given its exit status, traced as `what` and n. Returns
    // the number of such runs; no failure is asked for afterwards.
    int each_failing_run(std::string const& what, std::function<int()> const& prepared_run,
                         std::function<void(int)> const& fail,
                         std::function<void(int)> const& check, int most)
    {
        failing_read.clear();
        failing_call.clear();
        const int status = prepared_run();
        const std::string whole_out = out, whole_err = err;
        int failed = 0;
        for (int n = 1; n <= most; ++n) {
            SCOPED_TRACE(what + " " + std::to_string(n));
            fail(n);
            const int failed_status = prepared_run();
            if (failed_status == status && out == whole_out && err == whole_err)
                break;
            ++failed;
            check(failed_status);
        }
        failing_read.clear();
        failing_call.clear();
        return failed;
    }

    // In later runs the renames numbered `first` to `last`, counted over the
    // run, fail with EIO.
    void fail_renames(int first, int last)
    {
        failing_renames = "DROV_FAIL_RENAMES_FROM=" + std::to_string(first)
                          + " DROV_FAIL_RENAMES_TO=" + std::to_string(last) + " ";
    }

    // What a shell command run in the working folder prints on its output;
    // the command is expected to succeed.
    std::string output_of(std::string const& command)
    {
        std::string full = "cd '" + work.string() + "' && " + command + " > '"
                           + (root / "command.txt").string() + "' 2> /dev/null";
        EXPECT_EQ(std::system(full.c_str()), 0) << command;
        return read_text(root / "command.txt");
    }

    // Later runs start the program with its address space limited to `kb`
    // kilobytes, so that a run which tries to hold what it should refuse fails.
    // Not under the address sanitizer, whose shadow memory needs far more.
    void limit_address_space(long kb)
    {
#if !defined(__SANITIZE_ADDRESS__)
        std::ofstream(root / "limited.sh") << "#!/bin/sh\nulimit -v " << kb << "\nexec '"
                                           << binary().string() << "' \"$@\"\n";
        std::filesystem::permissions(root / "limited.sh",
                                     std::filesystem::perms::owner_all);
        program = root / "limited.sh";
#else
        (void)kb;
#endif
    }

    // Later runs are killed after `seconds` (exit status 137), so that a run
    // which blocks on what it should refuse (a FIFO) ends the test instead of
    // hanging it. Wraps the program that runs now (the address-space limit
    // too).
    void limit_time(int seconds)
    {
        std::filesystem::path script = root / "timed.sh";
        std::ofstream(script) << "#!/bin/sh\nexec timeout -s KILL " << seconds << " '"
                              << program.string() << "' \"$@\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        program = script;
    }

    // Writes a file of the working folder, making its folders.
    void write(std::string const& name, std::string const& text)
    {
        std::filesystem::create_directories((work / name).parent_path());
        std::ofstream(work / name, std::ios::binary) << text;
    }

    // Writes the run list of one translation: `core` (the core directory),
    // "translate", then `lines` (the formats, the files, a GenePop diploid flag).
    void add_translation(std::vector<std::string> const& lines, std::string const& core = "")
    {
        std::string text = core + "\ntranslate\n";
        for (auto const& line : lines)
            text += line + "\n";
        write("dro_run.txt", text);
    }

    // Runs one translation in a fresh working folder that holds only `files`
    // (name and content); its exit status.
    int translate_in_fresh_folder(std::vector<std::pair<std::string, std::string>> const& files,
                                  std::vector<std::string> const& lines)
    {
        std::filesystem::remove_all(work);
        std::filesystem::create_directory(work);
        for (auto const& file : files)
            write(file.first, file.second);
        add_translation(lines);
        return run("");
    }
};

#endif
