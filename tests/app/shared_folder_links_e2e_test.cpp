// What another member of a lab group may stand at the names that a run
// writes in a folder they share: a link to a private file of the user, a
// FIFO, a file swapped with a link while the runs go on. A link is followed
// only where the user or the superuser made it, a FIFO is refused for what
// it is and never waited on, and a file that the user keeps elsewhere is
// never written through another member's link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "app/shared_folder_fixture.h"
#include "support/non_regular_files.h"
#include "support/other_user.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// How a run refuses a link that kMemberB made (no account has that uid).
const std::string kLinkOfB = "is a link that another user (uid 4202) made, which is not followed";

// The shared-folder runs as two members: kMemberA runs the projects, kMemberB
// stands links and files in their way.
class SharedFolderLinksE2E : public SharedFolderE2E {
protected:
    void SetUp() override
    {
        SharedFolderE2E::SetUp();
        if (!switching)
            GTEST_SKIP() << "needs the superuser, to run as two members of a group";
    }

    // A file of `member`'s own that no one else may read or write (0600), in
    // a folder of theirs (0700) outside the working folder: where a run of
    // theirs that followed another member's link would write.
    fs::path private_file(uid_t member, std::string const& name, std::string const& text)
    {
        const fs::path home = root / ("home_" + std::to_string(member));
        fs::create_directories(home);
        std::ofstream(home / name, std::ios::binary) << text;
        EXPECT_EQ(chown(home.c_str(), member, kLabGroup), 0);
        EXPECT_EQ(chmod(home.c_str(), 0700), 0);
        EXPECT_EQ(chown((home / name).c_str(), member, kLabGroup), 0);
        EXPECT_EQ(chmod((home / name).c_str(), 0600), 0);
        return home / name;
    }

    // Runs a shell command in the working folder as `member`, under umask
    // 002; its exit status.
    int as_member(uid_t member, std::string const& command)
    {
        return run_as_user(member, kLabGroup, 002, "cd '" + work.string() + "' && " + command,
                           root / "command.out", root / "command.err");
    }

    // The shell command that makes a link named `link` to `target`.
    static std::string link_command(fs::path const& target, std::string const& link)
    {
        return "ln -s '" + target.string() + "' '" + link + "'";
    }
};

// Another member's link is not followed even in a folder of that member's
// (the result folder they made, the working folder they own), where nothing
// else stops it: the project is not run, the console names the file and the
// link's maker, and the user's private file that the link names is left as
// it was.
TEST_F(SharedFolderLinksE2E, AnotherMembersLinkInTheirOwnFolderIsNotFollowed)
{
    const struct {
        const char* file;
        bool work_of_b;  // B owns the working folder; else B makes the result folder
    } cases[] = {
        {"example.res/example.htm", false},
        {"gen_div.sum", true},
    };
    AlarmGuard guard(300);
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_\n");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(work / "example.res");
        fs::remove(work / "gen_div.sum");
        share();
        if (c.work_of_b) {
            ASSERT_EQ(chown(work.c_str(), kMemberB, kLabGroup), 0);
        }
        const fs::path mine = private_file(kMemberA, "results.txt", "A's own results\n");
        const std::string made = c.work_of_b ? "" : "mkdir example.res && ";
        ASSERT_EQ(as_member(kMemberB, made + link_command(mine, c.file)), 0)
            << read_text(root / "command.err");

        EXPECT_EQ(run_as(kMemberA, 002, "example.drp example.drs"), 1);
        const std::string refusal = "cannot write " + std::string(c.file) + ": " + kLinkOfB;
        EXPECT_THAT(err, HasSubstr("drovexec: " + refusal + " (example.drp counts as not run)"));
        EXPECT_THAT(out, HasSubstr("    example.drp: not run: " + refusal));
        EXPECT_EQ(read_text(mine), "A's own results\n");
        EXPECT_TRUE(fs::is_symlink(work / c.file));
    }
}

// Links that the superuser made (an administrator who points a member's
// result folder and batch file at a store the group shares) are followed:
// the member's run succeeds, and its results and batch rows land in the
// store.
TEST_F(SharedFolderLinksE2E, SuperusersLinksAreFollowed)
{
    fs::create_directory(work / "store");
    write("store/gen_div.sum", "");
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_\n");
    share();
    fs::create_directory_symlink(work / "store", work / "example.res");
    fs::create_symlink(work / "store" / "gen_div.sum", work / "gen_div.sum");
    AlarmGuard guard(300);

    EXPECT_EQ(run_as(kMemberB, 002, "example.drp example.drs"), 0) << err;
    EXPECT_THAT(out, HasSubstr("    example.drp: ran\n"));
    EXPECT_THAT(read_text(work / "store" / "Drovalen_log.txt"),
                HasSubstr("Successful run of example.drp"));
    EXPECT_TRUE(fs::is_regular_file(work / "store" / "example.htm"));
    EXPECT_THAT(read_text(work / "store" / "gen_div.sum"),
                HasSubstr("\"example.res/example.drp\"\t\"Upper lake\"\t"));
    EXPECT_TRUE(fs::is_symlink(work / "example.res"));
    EXPECT_TRUE(fs::is_symlink(work / "gen_div.sum"));
}

// A FIFO at the name of any file that a run writes is refused for what it
// is, never waited on: the run ends at once (a run still alive after a
// minute is killed, which fails the test), naming the file, and leaves
// nothing that holds the next run in the folder, which completes once the
// FIFO is gone. Here the FIFOs are the user's own.
TEST_F(RunFilesE2E, FifoAtTheNameOfAnOutputEndsTheRunAtOnce)
{
    enum Setup { results, batch, summary_statistics, allele_frequencies, xml, explore, translate };
    const struct {
        const char* file;
        Setup setup;
        bool stays;  // the file is left when the run ends (not a copy removed at the end)
    } cases[] = {
        {"example.res/example.htm", results, true},
        {"example.res/example_main.htm", results, true},
        {"example.res/example_tree.htm", results, true},
        {"example.res/Drovalen_log.txt", results, true},
        {"example.res/example.drp", results, false},
        {"randseed.txt", results, true},
        {"gen_div.sum", batch, true},
        {"sumstat_out.txt", summary_statistics, true},
        {"example.res/AllFreqLocus_1.txt", allele_frequencies, true},
        {"example.res/PopNames.txt", allele_frequencies, true},
        {"example.res/example.xml", xml, true},
        {"samples.txt", explore, true},
        {"data/out.drp", translate, true},
        {"data/Drovalen_log.txt", translate, true},
    };
    const std::string drs = read_text(work / "example.drs");
    limit_time(60);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(work);
        fs::create_directory(work);
        fs::copy_file(kSourceTree / "examples" / "example.drp", work / "example.drp");
        std::string settings = drs;
        auto turn_on = [&settings](std::string const& key) {
            const std::string off = "\n" + key + "=0";
            ASSERT_NE(settings.find(off), std::string::npos) << key;
            settings.replace(settings.find(off), off.size(), "\n" + key + "=1");
        };
        std::string run_list = ".\nuse_spe_settings\nexample.drs\nexample.drp\n0\n0\nend\n";
        if (c.setup == batch || c.setup == summary_statistics)
            write("glbstreams.txt", c.setup == batch ? "flags\n_GENE_DIVERSITY_\n" : "flags\n");
        if (c.setup == summary_statistics)
            write("sumstat_keys.txt", "POP_LEVEL GLOBAL_FSTAT PAIRWISE_FST\n");
        if (c.setup == allele_frequencies)
            turn_on("ComputeAllAlleleFreqs");
        if (c.setup == xml)
            turn_on("XMLOutput");
        if (c.setup == explore)
            run_list = ".\nexplore\nexample.drp\n0\n0\nend\n";
        write("example.drs", settings);
        if (c.setup == translate) {
            const fs::path genepop = fs::path(DROV_TEST_DATA) / "translator" / "wolves.gen";
            write("data/wolves.gen", read_text(genepop));
            add_translation({"Genepop", "Drovalen", "data/wolves.gen", "data/out.drp", "1"});
        } else {
            write("dro_run.txt", run_list);
        }
        fs::create_directories((work / c.file).parent_path());
        ASSERT_TRUE(make_fifo(work / c.file));

        EXPECT_EQ(run(""), 1) << err;
        EXPECT_THAT(err, HasSubstr("drovexec: cannot write " + std::string(c.file)
                                   + ": is a FIFO, not a regular file"));
        fs::remove(work / c.file);
        EXPECT_EQ(run(""), 0) << err;
        EXPECT_EQ(fs::is_regular_file(work / c.file), c.stays);
    }
}

// With the append flag, the XML results file is opened once, to be read and
// written at its end, and its closing elements are cut only after the open
// is checked: through another member's link, the user's private XML file
// stays whole, byte for byte.
TEST_F(SharedFolderLinksE2E, XmlResultsAppendedThroughAnotherMembersLinkStayWhole)
{
    std::string drs = read_text(work / "example.drs");
    drs.replace(drs.find("\nXMLOutput=0"), 12, "\nXMLOutput=1");
    write("example.drs", drs);
    write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\nexample.drp\n1\n0\nend\n");
    share();
    const std::string earlier = "<?xml version=\"1.0\"?>\n<Drovalen>\n<data>\n"
                                "<run>A's earlier results</run>\n</data>\n\n</Drovalen>\n\n";
    const fs::path mine = private_file(kMemberA, "example.xml", earlier);
    const std::string link = link_command(mine, "example.res/example.xml");
    ASSERT_EQ(as_member(kMemberB, "mkdir example.res && " + link), 0)
        << read_text(root / "command.err");
    AlarmGuard guard(300);

    EXPECT_EQ(run_as(kMemberA, 002, ""), 1);
    const std::string refusal = "cannot write example.res/example.xml: " + kLinkOfB;
    EXPECT_THAT(err, HasSubstr("drovexec: " + refusal + " (example.drp counts as not run)"));
    EXPECT_THAT(out, HasSubstr("    example.drp: not run: " + refusal));
    EXPECT_TRUE(read_text(mine) == earlier) << "the private XML file was changed";
}

// The allele-frequency table, when it is another member's link to a private
// file of the user, is neither read (to append to) nor replaced: the
// project is refused naming the link, and no byte of the private file is
// copied into any file of the working folder.
TEST_F(SharedFolderLinksE2E, AlleleFrequencyTableThroughAnotherMembersLinkCopiesNothing)
{
    project_writing_allele_frequencies();
    fs::remove(work / "data" / "AllAlleleFreqs.txt");
    share();
    const std::string marker = "private notes of member A\n";
    const fs::path mine = private_file(kMemberA, "notes.txt", marker);
    ASSERT_EQ(as_member(kMemberB, link_command(mine, "data/AllAlleleFreqs.txt")), 0)
        << read_text(root / "command.err");
    AlarmGuard guard(300);

    for (int append : {1, 0}) {
        SCOPED_TRACE(append);
        write("dro_run.txt", ".\nuse_spe_settings\nexample.drs\ndata/a.drp\n"
                                 + std::to_string(append) + "\n0\nend\n");
        share();
        EXPECT_EQ(run_as(kMemberA, 002, ""), 1);
        EXPECT_THAT(out, HasSubstr("    data/a.drp: not run: cannot write data/AllAlleleFreqs.txt: "
                                   + kLinkOfB));
        EXPECT_EQ(read_text(mine), marker);
        EXPECT_TRUE(fs::is_symlink(work / "data" / "AllAlleleFreqs.txt"));
    }
    int files = 0;
    for (auto const& entry : fs::recursive_directory_iterator(work)) {
        if (!fs::is_regular_file(entry.symlink_status()))
            continue;  // the link itself names the private file
        ++files;
        EXPECT_EQ(read_text(entry.path()).find("private notes"), std::string::npos)
            << entry.path();
    }
    EXPECT_GT(files, 3) << "the run wrote no files to look into";
}

// While one member reruns a project, another keeps swapping one of its
// result files between a plain file and a link to a private file of the
// first member, each put in place whole by a rename, a few hundred times:
// whatever a run meets at the name, the private file is never written.
TEST_F(SharedFolderLinksE2E, ResultFileSwappedWithALinkDuringRunsIsNeverWrittenThrough)
{
    share();
    const std::string text = "A's private page\n";
    const fs::path mine = private_file(kMemberA, "page.js", text);
    AlarmGuard guard(600);
    ASSERT_EQ(run_as(kMemberA, 002, "example.drp example.drs"), 0) << err;  // the result folder

    const std::string swaps =
        "i=0; while [ $i -lt 3000 ] && [ ! -e stop ]; do"
        " echo plain > example.res/swap.txt"
        " && mv -f example.res/swap.txt example.res/example.js && "
        + link_command(mine, "example.res/swap.link")
        + " && mv -f example.res/swap.link example.res/example.js && i=$((i + 1)); done;"
          " echo $i > swaps";
    int swapper_status = -1;
    std::thread swapper([&] { swapper_status = as_member(kMemberB, swaps); });
    int refused = 0;
    for (int round = 0; round < 20; ++round) {
        const int status = run_as(kMemberA, 002, "example.drp example.drs");
        EXPECT_TRUE(status == 0 || status == 1) << status << ": " << err;
        refused += status == 1;
    }
    std::ofstream(work / "stop") << "";
    swapper.join();

    EXPECT_EQ(swapper_status, 0) << read_text(root / "command.err");
    EXPECT_GT(std::stoi("0" + read_text(work / "swaps")), 0) << "no swap was made";
    EXPECT_EQ(read_text(mine), text) << refused << " of 20 runs refused";
}

// A part file is a new file of the run's own, never opened through what
// stands at its name. In a working folder that everyone may write (sticky,
// as /tmp) and that another member owns, the system itself would follow
// that member's link at the part file's name to a file that the user may
// write; the run cannot remove the link and is refused, and the user's file
// keeps its text.
TEST_F(SharedFolderLinksE2E, PartFileIsNeverOpenedThroughALinkToAFileOfTheUser)
{
    write("mine.txt", "the user's own file\n");
    ASSERT_EQ(chown((work / "mine.txt").c_str(), kMemberA, kLabGroup), 0);
    ASSERT_EQ(chown(work.c_str(), kMemberB, kLabGroup), 0);
    ASSERT_EQ(chmod(work.c_str(), 01777), 0);
    ASSERT_EQ(as_member(kMemberB, link_command(work / "mine.txt", "dro_run.txt.part")), 0)
        << read_text(root / "command.err");
    AlarmGuard guard(300);

    EXPECT_EQ(run_as(kMemberA, 022, "example.drp example.drs"), 1);
    EXPECT_EQ(err, "drovexec: cannot write dro_run.txt: its part file dro_run.txt.part cannot be "
                   "removed: Operation not permitted, aborting drovexec\n");
    EXPECT_EQ(read_text(work / "mine.txt"), "the user's own file\n");
    EXPECT_FALSE(fs::exists(work / "dro_run.txt"));
    EXPECT_TRUE(fs::is_symlink(work / "dro_run.txt.part"));
}

// The words of a link shown as the overflow user, whose maker no one can
// tell: the local nobody account, any user seen from a user namespace, root
// through a mount that squashes it.
const std::string kLinkOfNobody =
    "a link shown as the overflow user (nobody, uid 65534): on this file system its maker "
    "cannot be told, so it is not followed";

// A link shown as the overflow user is never followed, at the file's name or
// at a folder on the way: the run is refused, naming it, and the user's
// private file or folder that it names is left as it was.
TEST_F(SharedFolderLinksE2E, LinkWhoseMakerCannotBeToldIsNotFollowed)
{
    const struct {
        const char* name;  // where nobody's link stands
        bool folder;       // it names a private folder; else a private file
        std::string refusal;
    } cases[] = {
        {"gen_div.sum", false, "cannot write gen_div.sum: is " + kLinkOfNobody},
        {"AllAlleleFreqs.txt", false, "is " + kLinkOfNobody},
        {"example.res", true, kLinkOfNobody},
    };
    AlarmGuard guard(300);
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_\n");
    std::string settings = read_text(work / "example.drs");
    const std::string off = "ComputeAllAlleleFreqs=0";
    write("example.drs", settings.replace(settings.find(off), off.size(),
                                          "ComputeAllAlleleFreqs=1"));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* made : {"example.res", "gen_div.sum", "AllAlleleFreqs.txt"})
            fs::remove_all(work / made);
        share();
        const fs::path mine = private_file(kMemberA, "results.txt", "A's own results\n");
        const fs::path target = c.folder ? mine.parent_path() : mine;
        fs::create_symlink(target, work / c.name);
        ASSERT_EQ(lchown((work / c.name).c_str(), 65534, 65534), 0);

        EXPECT_EQ(run_as(kMemberA, 002, "example.drp example.drs"), 1);
        EXPECT_THAT(err, HasSubstr(c.refusal));
        EXPECT_EQ(read_text(mine), "A's own results\n");
        EXPECT_EQ(fs::directory_iterator(mine.parent_path())->path(), mine)
            << "nothing else is written into the private folder";
        fs::remove(work / c.name);
    }
}

// Seen from a user namespace (a rootless container), every other user's
// files show as the overflow user: another member's link at a batch file is
// refused, and the private file of the member who runs keeps its one line.
TEST_F(SharedFolderLinksE2E, AnotherMembersLinkSeenFromAUserNamespaceIsNotFollowed)
{
    if (as_member(kMemberA, "unshare -r true") != 0)
        GTEST_SKIP() << "this machine lets no unprivileged user make a user namespace";
    write("glbstreams.txt", "flags\n_GENE_DIVERSITY_\n");
    share();
    const fs::path mine = private_file(kMemberA, "results.txt", "A's own results\n");
    ASSERT_EQ(as_member(kMemberB, link_command(mine, "gen_div.sum")), 0)
        << read_text(root / "command.err");
    launcher = "unshare -r env ";
    AlarmGuard guard(300);

    EXPECT_EQ(run_as(kMemberA, 002, "example.drp example.drs"), 1);
    EXPECT_THAT(err, HasSubstr("cannot write gen_div.sum: is " + kLinkOfNobody));
    EXPECT_EQ(read_text(mine), "A's own results\n");
}

// An output that the user may write, in a folder the user may not write
// (0555), where no part file can be made beside it: the translation, whole
// in memory, is written into the file itself. Where no file stands there,
// or one that the user may not write, nothing can be written: the part file
// is named with the reason, and the file left as it was.
TEST_F(SharedFolderLinksE2E, OutputInAFolderTheUserMayNotWriteIsWrittenInPlace)
{
    const fs::path genepop = fs::path(DROV_TEST_DATA) / "translator" / "wolves.gen";
    write("data/wolves.gen", read_text(genepop));
    add_translation({"Genepop", "Drovalen", "data/wolves.gen", "data/whole.drp", "1"});
    ASSERT_EQ(run(""), 0) << err;
    // Two translations differ in their first line, which says when each was
    // made, to the second.
    auto body = [](std::string const& text) { return text.substr(text.find('\n') + 1); };
    const std::string translated = body(read_text(work / "data" / "whole.drp"));
    add_translation({"Genepop", "Drovalen", "data/wolves.gen", "out/wolves.drp", "1"});
    share();
    fs::create_directory(work / "out");
    AlarmGuard guard(300);
    const struct {
        const char* name;
        mode_t file_mode;  // 0: no file stands there
    } cases[] = {
        {"the user's own file stands there", 0644},
        {"a file the user may not write stands there", 0444},
        {"no file stands there", 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(work / "out" / "wolves.drp");
        if (c.file_mode != 0) {
            write("out/wolves.drp", "an older translation\n");
            ASSERT_EQ(chown((work / "out" / "wolves.drp").c_str(), kMemberA, kLabGroup), 0);
            ASSERT_EQ(chmod((work / "out" / "wolves.drp").c_str(), c.file_mode), 0);
        }
        ASSERT_EQ(chown((work / "out").c_str(), kMemberA, kLabGroup), 0);
        ASSERT_EQ(chmod((work / "out").c_str(), 0555), 0);

        const int status = run_as(kMemberA, 002, "");
        ASSERT_EQ(chmod((work / "out").c_str(), 0755), 0);
        if (c.file_mode == 0644) {
            EXPECT_EQ(status, 0) << err;
            const std::string written = read_text(work / "out" / "wolves.drp");
            EXPECT_THAT(written, StartsWith("#File created by Drovalen translator on "));
            EXPECT_EQ(body(written), translated);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_THAT(err, HasSubstr("cannot write out/wolves.drp: its part file "
                                       "out/wolves.drp.part cannot be made: Permission denied"));
            EXPECT_EQ(fs::exists(work / "out" / "wolves.drp"), c.file_mode != 0);
            if (c.file_mode != 0) {
                EXPECT_EQ(read_text(work / "out" / "wolves.drp"), "an older translation\n");
            }
        }
        EXPECT_FALSE(fs::exists(work / "out" / "wolves.drp.part"));
    }
}

}  // namespace
