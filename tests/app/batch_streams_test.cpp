// The flags file "glbstreams.txt" and the batch summary files it selects.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/glbobj.h"
#include "core/output_file.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;

namespace {

// The batch files are created in the working directory, so each test runs in
// a fresh temporary folder.
class BatchStreamsTest : public ::testing::Test {
protected:
    // Changes into the temporary folder before any stream opens, because the batch files are made
    // in the current folder; TearDown returns to the saved folder so later tests never run inside
    // a folder that TempDir removes.
    void SetUp() override
    {
        old_dir_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override
    {
        // Closing before leaving flushes the files and sets the global stream pointers back to
        // null, so no stream of this test writes into the next test's folder.
        close_all_global_streams();
        fs::current_path(old_dir_);
    }

    // Binary mode keeps the text byte for byte, so the CRLF case really reaches the reader with
    // its carriage returns; an empty `where` means the test's own folder.
    void write_flags(std::string const& text, fs::path const& where = "")
    {
        std::ofstream((where.empty() ? dir_.path() : where) / "glbstreams.txt", std::ios::binary) << text;
    }

    // One program start: flags, then the batch files.
    void start(std::string const& flags_text)
    {
        // The order matters: the flags are read first, with an empty prefix so the file is taken
        // from the current folder, then the global objects open one stream for each flag that is
        // set.
        write_flags(flags_text);
        read_global_flags("");
        initialize_drovalen_global_objects();
    }

    // Lists every entry but the flags file, folders included, so a folder standing where a batch
    // file should be is counted too.
    std::set<std::string> batch_files() const
    {
        std::set<std::string> names;
        for (auto const& entry : fs::directory_iterator(dir_.path())) {
            if (entry.path().filename() != "glbstreams.txt")
                names.insert(entry.path().filename().string());
        }
        return names;
    }

    void remove_batch_files() const
    {
        // remove_all rather than remove, since an entry may be a folder, as tajima.sum is in the
        // unopenable-file test.
        for (std::string const& name : batch_files())
            fs::remove_all(dir_ / name);
    }

    std::string content(const char* name) const { return read_text(dir_ / name); }

    fs::path old_dir_;
    TempDir dir_;
};

// Ties each keyword to the global int that reading the flags file sets, so a test can read back
// which flags are on.
struct Flag {
    const char* name;
    int* flag;
};

const Flag FLAGS[] = {
    {"_GENE_DIVERSITY_", &_GENE_DIVERSITY_},
    {"_NUCLEOTIDE_COMPOSITION_", &_NUCLEOTIDE_COMPOSITION_},
    {"_MOLECULAR_DIVERSITY_", &_MOLECULAR_DIVERSITY_},
    {"_MISMATCH_", &_MISMATCH_},
    {"_THETA_", &_THETA_},
    {"_LINKAGE_DISEQUILIBRIUM_", &_LINKAGE_DISEQUILIBRIUM_},
    {"_HARDY_WEINBERG_", &_HARDY_WEINBERG_},
    {"_TAJIMA_", &_TAJIMA_},
    {"_FU_FS_", &_FU_FS_},
    {"_EWENS_WATTERSON_", &_EWENS_WATTERSON_},
    {"_CHAKRABORTY_", &_CHAKRABORTY_},
    {"_PAIRWISE_DIST_", &_PAIRWISE_DIST_},
    {"_AMOVA_RES_", &_AMOVA_RES_},
    {"_ALLELE_FREQS_", &_ALLELE_FREQS_},
    {"_DETECT_SELECTION_", &_DETECT_SELECTION_},
};

// The keywords whose global flag is nonzero after a reading; an empty set means no batch file
// would be opened.
std::set<std::string> flags_set()
{
    std::set<std::string> names;
    for (Flag const& f : FLAGS) {
        if (*f.flag)
            names.insert(f.name);
    }
    return names;
}

std::string numbered_lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST_F(BatchStreamsTest, KeywordsOfTheFlagsFile)
{
    struct Case {
        const char* what;
        std::string text;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"the first line is skipped", "_TAJIMA_\n", {}},
        {"any case, anywhere in the line", "flags\nwrite the _tajima_ file\n", {"_TAJIMA_"}},
        {"two keywords on one line", "flags\n_THETA_ and _FU_FS_\n", {"_THETA_", "_FU_FS_"}},
        {"last line without a newline", "flags\n_MISMATCH_", {"_MISMATCH_"}},
        {"CRLF lines", "flags\r\n_AMOVA_RES_\r\n", {"_AMOVA_RES_"}},
        {"keyword on line 201", numbered_lines(200) + "_CHAKRABORTY_\n", {"_CHAKRABORTY_"}},
        {"keyword on line 202", numbered_lines(201) + "_CHAKRABORTY_\n", {}},
    };
    for (Case const& c : cases) {
        write_flags(c.text);
        // An empty returned string means the reading raised no complaint; a message is returned
        // only when the file exists but cannot be read.
        EXPECT_EQ(read_global_flags(""), "") << c.what;
        EXPECT_EQ(flags_set(), c.expected) << c.what;
    }

    // A new reading clears the flags first; a missing file then sets none,
    // without a word: no batch file is wanted.
    fs::remove(dir_ / "glbstreams.txt");
    // The missing file still returns no message, and the empty set shows the flags of the last
    // case were cleared rather than kept.
    EXPECT_EQ(read_global_flags(""), "");
    EXPECT_TRUE(flags_set().empty());
}

// A flags file that is there but cannot be read sets no flag, and says why.
TEST_F(BatchStreamsTest, FlagsFileThatCannotBeReadIsNamedWithTheReason)
{
    // The trailing slash matters because the prefix is joined straight to the file name, as the
    // expected message "…/glbstreams.txt" shows.
    const std::string where = dir_.path().string() + "/";
    const fs::path flags = dir_ / "glbstreams.txt";
    const struct {
        const char* why;
        bool as_root;  // the case holds for root too (root reads any file)
        void (*make_unreadable)(fs::path const&);
    } cases[] = {
        {"cannot be read: Permission denied", false,
         [](fs::path const& p) { fs::permissions(p, fs::perms::none); }},
        {"is a folder, not a file", true,
         [](fs::path const& p) {
             fs::remove(p);
             fs::create_directory(p);
         }},
    };
    for (auto const& c : cases) {
        // Root reads a file whatever its permissions, so the permission case would wrongly succeed
        // and is skipped there; the folder case holds for any user.
        if (!c.as_root && geteuid() == 0)
            continue;
        SCOPED_TRACE(c.why);
        // remove_all because the previous case may have left a folder in the file's place.
        fs::remove_all(flags);
        write_flags("flags\n_TAJIMA_\n");
        // A first, successful reading sets _TAJIMA_, so the empty set after the failed one proves
        // that the failure cleared the flags instead of leaving the old ones.
        EXPECT_EQ(read_global_flags(where.c_str()), "");
        c.make_unreadable(flags);
        EXPECT_EQ(read_global_flags(where.c_str()), "the batch flags file '" + where
                                                        + "glbstreams.txt' " + c.why
                                                        + ": no batch summary file is written");
        EXPECT_TRUE(flags_set().empty());
        // Gives the owner back full rights so the next case and the removal of the temporary
        // folder can delete the entry.
        fs::permissions(flags, fs::perms::owner_all);
    }
}

TEST_F(BatchStreamsTest, FlagsFileIsTakenFromTheGivenDirectoryOfAtMost350Characters)
{
    write_flags("flags\n_TAJIMA_\n");
    read_global_flags((dir_.path().string() + "/").c_str());
    EXPECT_EQ(flags_set(), std::set<std::string>{"_TAJIMA_"});

    // The prefix passed below holds 200 plus 150 characters plus slashes on top of the temporary
    // folder's path, so it is over 350 characters and the reading sets no flag.
    fs::path deep = dir_ / std::string(200, 'a') / std::string(150, 'b');
    fs::create_directories(deep);
    write_flags("flags\n_TAJIMA_\n", deep);
    read_global_flags((deep.string() + "/").c_str());
    EXPECT_TRUE(flags_set().empty());
}

TEST_F(BatchStreamsTest, EachFlagOpensItsFiles)
{
    struct Case {
        const char* flag;
        std::set<std::string> files;
    };
    const Case cases[] = {
        {"_GENE_DIVERSITY_", {"gen_div.sum"}},
        {"_NUCLEOTIDE_COMPOSITION_", {"nucl_comp.sum"}},
        {"_MOLECULAR_DIVERSITY_", {"mold_div.sum"}},
        {"_MISMATCH_", {"mismatch.sum", "mismatch_sp3.sum", "mismatch_sp4.sum", "only_mismatch_sp.txt"}},
        {"_THETA_", {"theta.sum"}},
        {"_LINKAGE_DISEQUILIBRIUM_", {"link_dis.sum", "l_d_pro.sum", "l_d_proIBD.sum", "l_d_val.sum"}},
        {"_HARDY_WEINBERG_", {"hw.sum"}},
        {"_TAJIMA_", {"tajima.sum"}},
        {"_FU_FS_", {"fu_fs.sum"}},
        {"_EWENS_WATTERSON_", {"ewens.sum"}},
        {"_CHAKRABORTY_", {"chakra.sum"}},
        {"_PAIRWISE_DIST_", {"pairdist.sum", "FSTdist.sum", "VCompdist.sum", "pairdiff.sum", "tau_uneq.sum",
                             "coanst_c.sum", "slatkin.sum", "NM_value.sum"}},
        {"_AMOVA_RES_", {"amovares.sum"}},
        {"_ALLELE_FREQS_", {"allele_freqs.sum"}},
        {"_DETECT_SELECTION_", {"selectionDetection.sum"}},
    };
    // Each flag alone, so a file that some other flag opens would show up as an extra name in the
    // set.
    for (Case const& c : cases) {
        start(std::string("flags\n") + c.flag + "\n");
        // Closed before listing, so every file the flag opens exists on disk when the folder is
        // read.
        close_all_global_streams();
        EXPECT_EQ(batch_files(), c.files) << c.flag;
        // Cleared between cases so the next case's set holds only its own files.
        remove_batch_files();
    }
}

TEST_F(BatchStreamsTest, EveryStartAppendsAHeaderBlock)
{
    // Two newlines, a rule of 67 dashes and the title line open most header blocks; amovares.sum
    // and selectionDetection.sum start with a single newline and no rule instead.
    const std::string banner = "\n\n" + std::string(67, '-') + "\nDrovalen batch run summary file\n";
    const std::string flags = "flags\n_GENE_DIVERSITY_ _MISMATCH_ _PAIRWISE_DIST_ _AMOVA_RES_ _FU_FS_\n";

    start(flags);
    ASSERT_NE(ofs_gen_div, nullptr);
    *ofs_gen_div << "\"a.drp\"\t\"pop1\"\t10\n";
    *ofs_only_mismatch << "first run's distributions\n";
    close_all_global_streams();
    // The second start appends a new header block after the first run's row in gen_div.sum, while
    // only_mismatch_sp.txt is started again and holds only its title line, the first run's text
    // gone.
    start(flags);
    close_all_global_streams();

    const std::string gen_div = banner + "Gene diversity indices:\n"
        "file_name\tpop_name\tnb_gene_copies\tnb_haplotypes\t[orig_nb_haplotypes]\tnum_loci\t"
        "_nb_usable_loci\t_nb_pol_sites\tgene_diversity\n";
    EXPECT_EQ(content("gen_div.sum"), gen_div + "\"a.drp\"\t\"pop1\"\t10\n" + gen_div);
    EXPECT_EQ(content("only_mismatch_sp.txt"), "Mismatch distributions\n");
    EXPECT_EQ(content("amovares.sum"), "\nAMOVA computations ...\nfile_name\n"
                                       "\nAMOVA computations ...\nfile_name\n");
    // VCompdist.sum has nothing after its banner but one newline, and pairdist.sum a tab before
    // file_name, so each block is checked whole rather than by prefix.
    EXPECT_EQ(content("VCompdist.sum"), banner + "\n" + banner + "\n");
    EXPECT_EQ(content("pairdist.sum"), banner + "\tfile_name\n" + banner + "\tfile_name\n");
    // Only the start is pinned here: banner.size() + 10 covers the banner and "file_name" with its
    // tab, 9 + 1 characters.
    EXPECT_EQ(content("fu_fs.sum").substr(0, banner.size() + 10), banner + "file_name\t");
    // Skips the banner and takes 22 characters, the 21 of "Mismatch distribution" plus its
    // newline.
    EXPECT_EQ(content("mismatch_sp3.sum").substr(banner.size(), 22), "Mismatch distribution\n");
}

// The header blocks are part of files read outside the program, so each one
// is pinned to the character.
TEST_F(BatchStreamsTest, HeaderBlockOfEveryFile)
{
    const std::string banner = "\n\n" + std::string(67, '-') + "\nDrovalen batch run summary file\n";
    const std::string mismatch_columns = "file_name\tpop_name\tDistance\tgamma_a\tmean\tvariance\t";
    const std::string mismatch_tail = "Mismatch distribution starting from the zero difference class\n";
    // Builds the five threshold column names of one group; `last` goes only into the fifth, so
    // cut_offs("LowFST", "") gives "\tnumLowFSTLociBelow_1e-3" … "\tnumLowFSTLociBelow_2.5e-2"
    // then "\tnumLociBelow_5e-2".
    auto cut_offs = [](std::string const& low, std::string const& last) {
        return "\tnum" + low + "LociBelow_1e-3\tnum" + low + "LociBelow_5e-3\tnum" + low
               + "LociBelow_1e-2\tnum" + low + "LociBelow_2.5e-2\tnum" + last + "LociBelow_5e-2";
    };
    const struct {
        const char* file;
        std::string header;
    } cases[] = {
        {"gen_div.sum", banner + "Gene diversity indices:\nfile_name\tpop_name\tnb_gene_copies\tnb_haplotypes\t"
                                 "[orig_nb_haplotypes]\tnum_loci\t_nb_usable_loci\t_nb_pol_sites\tgene_diversity\n"},
        {"nucl_comp.sum", banner + "Nucleotide composition\nfile_name\tpop_name\tC\tT\tA\tG\tsum(CTAG)\n"},
        {"mold_div.sum", banner + "Molecular diversity indices\nfile_name\tpop_name\tindel_w\tts_w\ttv_w\t"
                                  "miss_lev\t#ts_s\t#tv_s\t#subs_s\t#del_s\t#pol_s\t#nucl_s\t#usa_loci\t"
                                  "dist_met\tgamma_a\tmol_div\tnucl_div\n"},
        {"mismatch.sum", banner + "Mismatch distribution\n" + mismatch_columns + "theta0\ttau\ttheta1\t" + mismatch_tail},
        {"mismatch_sp3.sum",
         banner + "Mismatch distribution\n" + mismatch_columns + "theta0\ttau\ttheta\tM\t" + mismatch_tail},
        {"mismatch_sp4.sum",
         banner + "Mismatch distribution\n" + mismatch_columns + "theta0\ttau\ttheta\tM\t" + mismatch_tail},
        {"only_mismatch_sp.txt", "Mismatch distributions\n"},
        {"theta.sum", banner + "\tfile_name\n"},
        {"link_dis.sum", banner + "Linkage disequilibrium indices\nalpha_lev\ty\t#usable_loci\n"},
        {"l_d_pro.sum", banner + "Linkage disequilibrium probabilities\n"
                                 "file_name\tpop_name\tloc_1\tloc_2\t#resampl\tl_d_proba\ts.d.\n"},
        {"l_d_proIBD.sum",
         banner + "Linkage disequilibrium likelihood ration test with inbreeding\n"
                  "file_name\tpop_name\tComp_inbreeding \tlnLHoodLDf \tf_coeff_LD \tlnLHoodLEf \tf_coeff_LE\t"
                  "Chi2f \tdf \tP_Chi2f\tComp_inbreeding \tlnLHoodLDf \tf_coeff_LD \tlnLHoodLE \tf_coeff_LE\t"
                  "Chi2 \tdf \tP_Chi2\t\tP_Chi2_resamp\tnum_boot\n"},
        {"l_d_val.sum", banner + "Linkage disequilibrium values\n"
                                 "file_name\tpop_name\tloc_1\tloc_2\tD\tDprime\tD_hedrick\tR\tR2\tR2_hedrick\n"},
        {"hw.sum", banner + "Hardy-Weinberg equilibrium indices\tfile_name\tpop_name\n"},
        {"tajima.sum", banner + "Tajima's D indices:\nfile_name\tpop_name\tnum gene copies\tnum polym sites\t"
                                "theta_S\ttheta_pi\tTajima's D\tP-value beta approx.\tP-value simul.\t"
                                "Prob(Simulated D <= 0)\tNum. simulations\n"},
        {"fu_fs.sum", banner + "file_name\tpop_name\tNo. of Genes copies\tNo. of Haplotypes\tTheta\tFs\t"
                               "Prob(sim_Fs <=obs_Fs)\tP( Fs <= 0\tNo. Simulations\n"},
        {"ewens.sum", banner + "Ewens-Watterson neutrality test indices\nfile_name\tpop_name\tnb_genes\t"
                               "[nb_orig_hapl]\tnb_#all\tobs_F\texp_F\tp_Ewens_Watt\tp_exact_Slatkin\n"},
        {"chakra.sum", banner + "Chakraborty's neutrality test indices\nfile_name\tpop_name\tnb_genes\t"
                                "nb_haplotypes\thomozygosity\texp_k(hom)\tp_k_all\tp_>=k_all\n"},
        {"pairdist.sum", banner + "\tfile_name\n"},
        {"FSTdist.sum", banner + "\tfile_name\n"},
        {"VCompdist.sum", banner + "\n"},
        {"pairdiff.sum", banner + "\tfile_name\n"},
        {"tau_uneq.sum", banner + "\tfile_name\n"},
        {"coanst_c.sum", banner + "\tfile_name\n"},
        {"slatkin.sum", banner + "\tfile_name\n"},
        {"NM_value.sum", banner + "\tfile_name\n"},
        {"amovares.sum", "\nAMOVA computations ...\nfile_name\n"},
        {"allele_freqs.sum", banner + "Allele frequencies\nfile_name\nPopulation 1 id\tFreq. all. 1\t"
                                      "Freq. all. 2\t...\tPopulation 2 id\tFreq. all. 1\tFreq. all. 2\t...\n"},
        {"selectionDetection.sum", "\nDetection of loci under selection:\nfileName\tnumSims\tNumTestedLoci"
                                       + cut_offs("LowFST", "") + cut_offs("HighFCT", "HighFCT")
                                       + cut_offs("LowFCT", "") + cut_offs("HighFCT", "HighFCT") + "\n"},
    };

    // A flags line naming every keyword, space-separated, so one start opens every batch file at
    // once.
    std::string every_flag = "flags\n";
    for (Flag const& f : FLAGS)
        every_flag += std::string(f.name) + " ";
    start(every_flag + "\n");
    close_all_global_streams();

    std::set<std::string> expected_files;
    for (auto const& c : cases) {
        expected_files.insert(c.file);
        EXPECT_EQ(content(c.file), c.header) << c.file;
    }
    // Checks there is no file beyond those listed, so a new batch file must get its header pinned
    // here.
    EXPECT_EQ(batch_files(), expected_files);
}

TEST_F(BatchStreamsTest, ClosingNullsEveryStream)
{
    // Only the files of the two flags set are opened; ofs_gen_div stays null because
    // _GENE_DIVERSITY_ is off.
    start("flags\n_MISMATCH_ _TAJIMA_\n");
    EXPECT_NE(ofs_mismatch_sp4, nullptr);
    EXPECT_NE(ofs_tajima, nullptr);
    EXPECT_EQ(ofs_gen_div, nullptr);
    close_all_global_streams();
    EXPECT_EQ(ofs_mismatch_sp4, nullptr);
    EXPECT_EQ(ofs_only_mismatch, nullptr);
    EXPECT_EQ(ofs_tajima, nullptr);
    // Closing nulls batch_dir as well as each stream pointer.
    EXPECT_EQ(batch_dir, nullptr);
    // Closing touches the streams only; a later start without a new reading would see the same
    // flags.
    EXPECT_EQ(_TAJIMA_, 1);  // the flags keep their values
}

// A batch file that cannot be opened is noted as a failed write, with the
// system's reason, when the run starts (its header is lost) and again for
// each project whose rows it loses, never at the end of the run.
TEST_F(BatchStreamsTest, UnopenableBatchFileIsNotedForEachProjectWhoseRowsItLoses)
{
    // Drains failures noted by earlier code so the counts below see only this test's.
    take_file_failures();
    fs::create_directory(dir_ / "tajima.sum");  // a folder cannot be opened as a file
    start("flags\n_TAJIMA_\n");
    const std::string failure = "cannot write tajima.sum: Is a directory";
    // Opening the folder as a file fails at the start and is noted once, with the system's reason.
    std::vector<FileFailure> failures = take_file_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(file_failure_text(failures[0]), failure);

    ASSERT_NE(ofs_tajima, nullptr);
    // No row was written, so flushing notes nothing and the failure is not repeated for a project
    // that lost no rows.
    flush_batch_rows();  // a project without rows loses none
    EXPECT_FALSE(file_failures_noted());
    *ofs_tajima << "lost\n";
    // After a row is written to the stream of the unopened file, flushing notes the same failure
    // again.
    flush_batch_rows();
    failures = take_file_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(file_failure_text(failures[0]), failure);

    // The end of the run adds no failure of its own, and the folder in the file's place is left as
    // it was.
    close_all_global_streams();
    EXPECT_FALSE(file_failures_noted());
    EXPECT_TRUE(fs::is_directory(dir_ / "tajima.sum"));
}

TEST_F(BatchStreamsTest, DistanceNamesAreFilledAtStart)
{
    // No keyword is set, yet starting still fills the distance names and the defaults, so they do
    // not depend on any batch file being opened.
    start("flags\n");
    EXPECT_STREQ(DistanceNames[0], "Pairwise difference");
    EXPECT_STREQ(DistanceNames[3], "Proportion of difference");
    EXPECT_STREQ(DistanceNames[7], "No. of different alleles (FST)");
    EXPECT_STREQ(DistanceNames[8], "Sum of squared size difference (RST)");
    // The entry after the last named distance is empty.
    EXPECT_STREQ(DistanceNames[9], "");
    EXPECT_STREQ(UsedHaplListDefault.str, "NONE");
    EXPECT_STREQ(RecessiveAlleleDefault.str, "null");
}

}  // namespace
