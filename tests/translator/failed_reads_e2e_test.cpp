// End-to-end tests of translations whose source, or a file read with it,
// cannot be read to its end: the built drovexec, its n-th read of that file
// made to fail as on a failing disk (tests/preload/failing_disk.cpp),
// refuses what it read, names the file and the system's reason, writes no
// output (an old output stays as it was) and exits with status 1. A file
// rewritten while it is read is refused so too, named as changed while it
// was read. A read that is interrupted (EINTR) is tried again: the
// translation is the same as without it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/temp_log.h"
#include "translator/translator_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const fs::path TRANSLATOR_DATA = fs::path(DROV_TEST_DATA) / "translator";

// A file of tests/data/translator under its name in the working folder.
std::pair<std::string, std::string> fixture(std::string const& name)
{
    return {name, read_text(TRANSLATOR_DATA / name)};
}

// Taxa h1 to h3 with sequences, and the Mega distance file beside them.
const char* const MEGA_SEQUENCES = "#mega\n!Title Three;\n\n#h1 ACGT\n#h2 ACGA\n#h3 AGGA\n";
const char* const MEGA_DISTANCES = "#mega\n!Title d;\n\n#h1\n#h2\n#h3\n\n0.125\n0.5 0.25\n";

// The reads of nancycats.gen in its translation.
const int READS_OF_NANCYCATS = 7;

struct FailedRead {
    std::string name;
    // The run list's lines after "translate": source and target format,
    // input and output file, the source's extra lines.
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> files;  // of the working folder
    std::string failing;  // the file whose read fails, as the console names it
    int n;                // its read that fails
    std::string logged;   // the translator's line in the log; "" where another part names it
    // Where given, read n does not fail: this text is written over the
    // file's start just before it, its size kept, as an editor saving the
    // file in place would.
    const char* rewritten = nullptr;
};

std::vector<FailedRead> genepop_cases()
{
    // nancycats.gen (17 samples, 11923 bytes) is read in pieces of 8 KiB:
    // its first piece as the translation begins (1), then its samples
    // counted (2 to 4, the last at its end), then the file read (5 to 7).
    // Each read that fails, one at the end of the file included, refuses it.
    std::vector<FailedRead> cases;
    for (int n = 1; n <= READS_OF_NANCYCATS; ++n)
        cases.push_back({"GenePop, read " + std::to_string(n),
                         {"Genepop", "Drovalen", "nancycats.gen", "cats.drp", "1"},
                         {fixture("nancycats.gen")},
                         "nancycats.gen",
                         n,
                         "The input file nancycats.gen cannot be read: Input/output error"});
    return cases;
}

class FailedReadE2E : public DrovexecTest {
protected:
    // The translation with the read failing: refused, no output, and an old
    // output left as it was.
    void expect_refused(FailedRead const& c)
    {
        SCOPED_TRACE(c.name);
        if (c.rewritten != nullptr)
            rewrite_at_read(c.failing, c.n, c.rewritten);
        else
            fail_read(c.failing, c.n);
        EXPECT_EQ(translate_in_fresh_folder(c.files, c.lines), 1) << err;
        const std::string named = c.failing + (c.rewritten != nullptr
                                                   ? " changed while it was read"
                                                   : " cannot be read: Input/output error");
        EXPECT_THAT(err, HasSubstr("drovexec: " + named + "\n"));
        EXPECT_THAT(err, HasSubstr("drovexec: translation failed: "));
        // The log goes beside the input.
        std::string log = read_text((work / c.lines[2]).parent_path() / "Drovalen_log.txt");
        if (!c.logged.empty()) {
            EXPECT_THAT(log, HasSubstr("\t\t" + c.logged + "\n"));
        }
        EXPECT_THAT(log, HasSubstr(named + "\n"));
        EXPECT_THAT(log, Not(HasSubstr("Writing")));
        EXPECT_FALSE(fs::exists(work / c.lines[3]));
        EXPECT_EQ(translator_temporaries(work), "");

        // An output of an earlier translation stays as it was.
        std::vector<std::pair<std::string, std::string>> files = c.files;
        files.emplace_back(c.lines[3], "an output of an earlier translation\n");
        EXPECT_EQ(translate_in_fresh_folder(files, c.lines), 1) << err;
        EXPECT_EQ(read_text(work / c.lines[3]), "an output of an earlier translation\n");
        EXPECT_EQ(translator_temporaries(work), "");
    }
};

TEST_F(FailedReadE2E, GenePopSourceWhoseReadFailsIsRefusedWithoutOutput)
{
    for (FailedRead const& c : genepop_cases())
        expect_refused(c);
}

// Each source is read first as the translation begins (its first piece, read
// 1), then by its reader (read 2, and read 3 at the end of a small file);
// a file beside it only by its reader.
TEST_F(FailedReadE2E, SourcesAndSideFilesWhoseReadFailsAreRefusedWithoutOutput)
{
    const std::vector<std::string> kesta = {"WinKesta", "Drovalen", "kesta.lst", "out.drp",
                                            "kesta.dis", "kesta_"};
    const std::vector<std::pair<std::string, std::string>> kesta_files = {
        fixture("kesta.lst"), fixture("kesta.dis"), fixture("kesta_north.pop"),
        fixture("kesta_valley.pop"), fixture("kesta_south.pop")};
    const std::string phylip = read_text(TRANSLATOR_DATA / "wm_sequential.phy");
    auto source = [](std::string const& file) {
        return "The input file " + file + " cannot be read: Input/output error";
    };
    const std::vector<FailedRead> cases = {
        {"Phylip, as the translation begins", {"Phylip", "Drovalen", "wm.phy", "wm.drp"},
         {{"wm.phy", phylip}}, "wm.phy", 1, source("wm.phy")},
        {"Phylip, by its reader", {"Phylip", "Drovalen", "wm.phy", "wm.drp"},
         {{"wm.phy", phylip}}, "wm.phy", 2, source("wm.phy")},
        {"Phylip, at its end", {"Phylip", "Drovalen", "wm.phy", "wm.drp"},
         {{"wm.phy", phylip}}, "wm.phy", 3, source("wm.phy")},
        {"Phylip interleaved, into GenePop",
         {"Phylip", "Genepop", "interleaved.phy", "out.gen"}, {fixture("interleaved.phy")},
         "interleaved.phy", 2, source("interleaved.phy")},
        {"Mega", {"Mega", "Drovalen", "interleaved.meg", "out.drp"},
         {fixture("interleaved.meg")}, "interleaved.meg", 2, source("interleaved.meg")},
        {"Mega, at its end", {"Mega", "Drovalen", "interleaved.meg", "out.drp"},
         {fixture("interleaved.meg")}, "interleaved.meg", 3, source("interleaved.meg")},
        {"Mega distance file", {"Mega", "Drovalen", "seqs.meg", "out.drp"},
         {{"seqs.meg", MEGA_SEQUENCES}, {"seqs_dist.meg", MEGA_DISTANCES}}, "seqs_dist.meg", 1,
         "The Mega distance file seqs_dist.meg cannot be read: Input/output error"},
        {"Mega distance file, at its end", {"Mega", "Drovalen", "seqs.meg", "out.drp"},
         {{"seqs.meg", MEGA_SEQUENCES}, {"seqs_dist.meg", MEGA_DISTANCES}}, "seqs_dist.meg", 2,
         "The Mega distance file seqs_dist.meg cannot be read: Input/output error"},
        {"Biosys", {"Biosys", "Drovalen", "lizards.bio", "out.drp"}, {fixture("lizards.bio")},
         "lizards.bio", 2, source("lizards.bio")},
        {"WinKesta list file", kesta, kesta_files, "kesta.lst", 2,
         "The WinKesta list file kesta.lst cannot be read: Input/output error"},
        {"WinKesta distance file", kesta, kesta_files, "kesta.dis", 1,
         "The distance file kesta.dis cannot be read: Input/output error"},
        {"WinKesta distance file, at its end", kesta, kesta_files, "kesta.dis", 2,
         "The distance file kesta.dis cannot be read: Input/output error"},
        // The project written names the distance file, read again as it is
        // read back.
        {"WinKesta distance file, read back", kesta, kesta_files, "kesta.dis", 3,
         ""},
        {"WinKesta population file", kesta, kesta_files, "kesta_valley.pop", 1,
         "The population file kesta_valley.pop cannot be read: Input/output error"},
        {"WinKesta population file, at its end", kesta, kesta_files, "kesta_valley.pop", 2,
         "The population file kesta_valley.pop cannot be read: Input/output error"},
        // The project format: the cleaner reads the source (reads 2 to 5),
        // the translator its cleaned copy, in a folder of its own.
        {"project, by the cleaner", {"Drovalen", "Genepop", "micro3.drp", "out.gen"},
         {fixture("micro3.drp")}, "micro3.drp", 4, ""},
        {"project, its cleaned copy", {"Drovalen", "Genepop", "micro3.drp", "out.gen"},
         {fixture("micro3.drp")}, "dum_dro_1/micro3.drp", 1,
         "The cleaned copy of the input file dum_dro_1/micro3.drp cannot be read: Input/output "
         "error"},
    };
    for (FailedRead const& c : cases)
        expect_refused(c);
}

// A Biosys file of two populations of 380 individuals, 17.7 KB: its reader
// reads it in three pieces of 8 KiB at most and stops at its "END;" line,
// before the line after it and the file's end.
std::string biosys_of_760_individuals()
{
    std::string text = "Sand lizards, allozymes of two dune systems\n"
                       "NOTU=2, NLOC=4, NALL=10, CRT;\n(4(1X,A7))\n Ldh     Pgm     Est-1   Mdh\n\n"
                       "STEP DATA:\nDATYP=1,ALPHA\n(A7,3X,4(1X,A1,A1))\n";
    for (std::string dunes : {"North", "South"}) {
        text += dunes + " dunes\n";
        for (int k = 1; k <= 380; ++k) {
            std::string name = dunes.substr(0, 1) + std::to_string(k);
            name.resize(10, ' ');
            text += name + " AB BB AA AC\n";
        }
        text += "NEXT\n";
    }
    return text + "END;\nSampled in May\n";
}

// A source that a reader stops reading before its end, rewritten in place
// while it is read, its size kept: no read meets the file's end, where it
// would be looked at, and only the look as the file is ended tells that
// what was read may be part of one version and part of another. Without it
// the translation would pass.
TEST_F(FailedReadE2E, SourceRewrittenWhileItsReaderStopsBeforeItsEndIsRefusedWithoutOutput)
{
    const std::string biosys = biosys_of_760_individuals();
    ASSERT_GT(biosys.size(), 2u * 8192);
    // The list file ends its groups at its empty line; its notes after that
    // are not read, and the whole file is read in one piece.
    const std::vector<std::pair<std::string, std::string>> kesta_files = {
        {"kesta.lst", read_text(TRANSLATOR_DATA / "kesta.lst") + "\nsampled in May\n"},
        fixture("kesta.dis"), fixture("kesta_north.pop"), fixture("kesta_valley.pop"),
        fixture("kesta_south.pop")};
    // Each source is read first as the translation begins (read 1), then by
    // its reader: the Biosys file changes between the reader's first and
    // second piece, the list file before the reader's one piece.
    const std::vector<FailedRead> cases = {
        {"Biosys, at END;", {"Biosys", "Drovalen", "lizards.bio", "out.drp"},
         {{"lizards.bio", biosys}}, "lizards.bio", 3,
         "The input file lizards.bio changed while it was read", "Sand"},
        {"WinKesta list file, at its empty line",
         {"WinKesta", "Drovalen", "kesta.lst", "out.drp", "kesta.dis", "kesta_"}, kesta_files,
         "kesta.lst", 2, "The WinKesta list file kesta.lst changed while it was read", "2 "},
    };
    for (FailedRead const& c : cases) {
        // Unchanged, the source is translated.
        failing_read.clear();
        ASSERT_EQ(translate_in_fresh_folder(c.files, c.lines), 0) << c.name << err;
        expect_refused(c);
    }
}

TEST_F(FailedReadE2E, ProjectWhoseExternFileCannotBeReadIsRefusedWithoutOutput)
{
    // A project whose distance matrix is an EXTERN file, as a WinKesta
    // source gives it.
    for (auto const& file : {fixture("kesta.lst"), fixture("kesta.dis"),
                             fixture("kesta_north.pop"), fixture("kesta_valley.pop"),
                             fixture("kesta_south.pop")})
        write(file.first, file.second);
    add_translation({"WinKesta", "Drovalen", "kesta.lst", "colonies.drp", "kesta.dis", "kesta_"});
    ASSERT_EQ(run(""), 0) << err;
    // In a folder of its own, apart from the files that the writer makes.
    std::vector<std::pair<std::string, std::string>> files = {
        {"set/colonies.drp", read_text(work / "colonies.drp")},
        {"set/kesta.dis", read_text(TRANSLATOR_DATA / "kesta.dis")}};
    const std::vector<std::string> lines = {"Drovalen", "WinKesta", "set/colonies.drp",
                                            "back.lst"};
    // Looked at by the cleaner (read 1), then copied (reads 2 and 3): the
    // cleaner names it, or stops at the read that failed, which the core
    // names.
    const std::string stops = "Translator is unable to read the input file set/colonies.drp: a "
                              "read of it or of a file it names, or a write of their copies, "
                              "failed";
    const std::vector<FailedRead> cases = {
        {"EXTERN file looked at", lines, files, "set/kesta.dis", 1,
         "Translator is unable to read the input file set/colonies.drp: the external file "
         "\"set/kesta.dis\" named on line 18 cannot be read: Input/output error"},
        {"EXTERN file copied", lines, files, "set/kesta.dis", 2, stops},
        {"EXTERN file copied, at its end", lines, files, "set/kesta.dis", 3, stops},
    };
    for (FailedRead const& c : cases)
        expect_refused(c);
}

// An interrupted read is tried again: the same project as without it.
TEST_F(FailedReadE2E, InterruptedReadIsTriedAgain)
{
    const std::vector<std::string> lines = {"Genepop", "Drovalen", "nancycats.gen", "cats.drp",
                                            "1"};
    ASSERT_EQ(translate_in_fresh_folder({fixture("nancycats.gen")}, lines), 0) << err;
    // The first line holds the time of the translation.
    auto after_time = [](std::string const& text) { return text.substr(text.find('\n')); };
    const std::string project = after_time(read_text(work / "cats.drp"));
    EXPECT_THAT(project, HasSubstr("\t NbSamples=17\n"));
    for (int n = 1; n <= READS_OF_NANCYCATS; ++n) {
        SCOPED_TRACE("read " + std::to_string(n));
        fail_read("nancycats.gen", n, EINTR);
        EXPECT_EQ(translate_in_fresh_folder({fixture("nancycats.gen")}, lines), 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(after_time(read_text(work / "cats.drp")), project);
    }
}

} // namespace
