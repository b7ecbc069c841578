// The reader of project files in the older identifier syntax: the project
// (Project::open), its profile identifiers, the samples and the structure.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "analyses/datatypes/popul_microsat.h"
#include "analyses/datatypes/popul_rflp.h"
#include "analyses/datatypes/popul_standard.h"
#include "core/errors.h"
#include "core/file_failures.h"
#include "project/old_syntax_support.h"
#include "project/project.h"
#include "project/project_test_support.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const std::string OLD_DATA = std::string(DROV_TEST_DATA) + "/project_old/";

// The fixture saves settings::input_file and the static ProfileSettings::DataType and
// LocusSeparator before each test and restores them after. Reading a profile writes these shared
// statics; explore.drp, for instance, leaves MICROSAT and ';' behind. Without the restore, one
// test's file would change how the next test reads.
class OldSyntaxTest : public ProjectFolderTest {
protected:
    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        // The old values are saved before SetUp overwrites them with DNA and no separator. Each
        // test therefore starts from the same type and separator, whatever ran before it.
        saved_input = settings::input_file;
        saved_type = ProfileSettings::DataType;
        saved_separator = ProfileSettings::LocusSeparator;
        ProfileSettings::DataType = DNA;
        ProfileSettings::LocusSeparator = 0;
    }

    void TearDown() override
    {
        settings::input_file = saved_input;
        ProfileSettings::DataType = saved_type;
        ProfileSettings::LocusSeparator = saved_separator;
        ProjectFolderTest::TearDown();
    }

    // take_log empties the log. Each call therefore returns only the reports written since the
    // previous take, which lets one test check several reads in turn.
    std::vector<std::string> reports() { return reports_of(take_log()); }

    // Project::open on a file, the project's folder being the fixtures'.
    int open(Project& project, std::string const& path)
    {
        // Project::open reads the file named in settings::input_file and looks for EXTERN files
        // under run_settings.project_dir. That is why both are set here before the call.
        settings::input_file = path.c_str();
        project.run_settings.project_dir = OLD_DATA.c_str();
        return project.open();
    }

private:
    // These defaults only matter until SetUp stores the real values. TearDown writes back whatever
    // SetUp saved.
    my_string saved_input;
    TDataType saved_type = DNA;
    char saved_separator = 0;
};

TEST_F(OldSyntaxTest, OpenReadsProfileSamplesAndStructure)
{
    Project project;
    // The log is streamed into the failure message, so a refused fixture shows why it was refused.
    ASSERT_EQ(open(project, OLD_DATA + "explore.drp"), 1) << take_log();
    std::string log = take_log();
    // The only report expected is the INFO with code 191. The same INFO appears in SampleRefusals
    // when a sample's data is EXTERN, which matches this fixture's external sample.
    EXPECT_THAT(reports_of(log), ElementsAre("INFO|Samples::Read()|191"));
    EXPECT_THAT(log, HasSubstr("Reading general settings in input file ...\ndone ! ("));
    EXPECT_THAT(log, HasSubstr("\tReading sample data ...\n\tReading North Pop ... \n"));
    EXPECT_THAT(log, HasSubstr("\tReading genetic structure ...\n\tdone ! ("));

    EXPECT_STREQ(project.profile.Title.str, "Two regions");
    EXPECT_EQ(project.profile.GameticPhase, 0);
    // DataType and LocusSeparator come from the file's profile, and they land in the class
    // statics, not in project.profile.
    EXPECT_EQ(ProfileSettings::DataType, MICROSAT);
    EXPECT_EQ(ProfileSettings::LocusSeparator, ';');

    MY_TIArrayAsVector<Population>& samples = project.samples->Populations;
    ASSERT_EQ(samples.count, 3);
    const char* names[] = {"North Pop", "South", "east"};
    const double sizes[] = {4, 2, 2};  // gene copies, the external file's too
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(samples[i]->name.str, names[i]);
        EXPECT_EQ(samples[i]->SampleSize, sizes[i]) << names[i];
        EXPECT_NE(dynamic_cast<PopulMicrosat*>(samples[i]), nullptr) << names[i];
    }
    EXPECT_EQ(samples[0]->xCoord, 12.5);
    EXPECT_EQ(samples[0]->yCoord, 3.2);
    TPhenotype const* first = samples[0]->individuals.phenotypes[0];
    EXPECT_STREQ(first->gene_copy[0].str, "12;14;15");
    // The second gene copy keeps the blanks that stand before it on its line. Only the first copy
    // starts at its text.
    EXPECT_STREQ(first->gene_copy[1].str, "         11;14;16");

    Structure& structure = *project.structure;
    EXPECT_STREQ(structure.StructureName.str, "two regions");
    ASSERT_EQ(structure.NbGroups, 2);
    EXPECT_EQ(structure.NbMembers, 3);
    ASSERT_EQ(structure.GroupSizes[0], 2);
    // Groups hold the same Population pointers as the samples list, so a member is compared by
    // address, not by name.
    EXPECT_EQ(structure.Groups[0][1], samples[1]);
    EXPECT_EQ(structure.Groups[1][0], samples[2]);
}

// One of each of the five subsections is a valid project; samples beyond
// NbSamples are reported with their number and left unread.
TEST_F(OldSyntaxTest, OpenAcceptsAllFiveSubsections)
{
    Project project;
    ASSERT_EQ(open(project, OLD_DATA + "all_five.drp"), 1) << take_log();
    // Reports come in the order the reader met each cause. The last one gives the count of samples
    // beyond NbSamples that were left unread.
    EXPECT_THAT(reports(), ElementsAre("WARNING|Population::read_gametic_data(),  h1 : |146",
                                       "WARNING|Samples::Read()|65",
                                       "WARNING|Samples::Read() (1 extra samples)|95"));
    EXPECT_STREQ(project.haplo_list.name.str, "list1");
    ASSERT_EQ(project.haplo_list.list.count, 3);
    EXPECT_STREQ(project.haplo_list.list[2]->content.str, "ACCA");
    EXPECT_EQ(project.dist_mat.size, 2);
    // dist_mat(1, 0) reads the one value below the diagonal of the 2 by 2 matrix.
    EXPECT_EQ(project.dist_mat(1, 0), 0.25);
    ASSERT_EQ(project.samples->Populations.count, 2);
    EXPECT_STREQ(project.samples->Populations[1]->name.str, "pop10");
    EXPECT_EQ(project.structure->NbMembers, 2);
}

TEST_F(OldSyntaxTest, OpenRefusals)
{
    // The profile and sample texts are shared pieces. Each case joins them so that only the part
    // under test differs from a valid project.
    const std::string profile = "[Profile]\n NbSamples = 1 DataType = DNA\n";
    const std::string samples =
        "[[Samples]]\n SampleName = \"a\" SampleSize = 1\n SampleData = {\n h1 1 ACGT\n }\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> reports;
    };
    // Each case lists every report in order. A key the profile doesn't accept yields three
    // reports, one from each level: the identifier, the section and Project::open.
    const std::vector<Case> cases = {
        {"repeated subsection", profile + "[Data]\n" + samples + samples,
         {"ERROR|Project::open()|131"}},
        {"unknown subsection", profile + "[Data]\n" + samples + "[[Colours]]\n red = 1\n",
         {"ERROR|get_next_subsection() (\"colours\"|105"}},
        {"no subsection", profile + "[Data]\n# nothing\n", {"ERROR|Project::open()|128"}},
        {"structure first", profile + "[Data]\n[[Structure]]\n NbGroups = 1\n",
         {"ERROR|Project::open()|172"}},
        {"Mantel first", profile + "[Data]\n[[Mantel]]\n MatrixSize = 2\n",
         {"ERROR|Project::open()|196"}},
        {"fewer samples than declared", "[Profile]\n NbSamples = 2\n[Data]\n" + samples,
         {"ERROR|Samples::Read()|62"}},
        {"key outside the profile", "[Profile]\n CompDistMatrix = 1\n[Data]\n" + samples,
         {"ERROR|ProfileSettings::read_profile_id_content()|98",
          "ERROR|ProfileSettings::get_profile_settings(ifstream& ifs|98",
          "ERROR|Project::open()|127"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        EXPECT_EQ(open(project, write_file("p.drp", c.text)), 0);
        std::string log = take_log();
        EXPECT_EQ(reports_of(log), c.reports);
        // Code 62 is the one case also checked for its plain message line, which the log carries
        // next to the coded report.
        if (c.reports.back() == "ERROR|Samples::Read()|62") {
            EXPECT_THAT(log,
                        HasSubstr("\n\tUnable to read the specified number of populations.\n"));
        }
    }

    Project project;
    // A missing file gives only a warning, yet open still returns 0.
    EXPECT_EQ(open(project, (dir / "missing.drp").string()), 0);
    EXPECT_THAT(reports(), ElementsAre("WARNING|Project::open()|126"));
    // The same Project is reused after a failed open. A profile with no [Data] section gives two
    // reports, and the first is matched on its code alone.
    EXPECT_EQ(open(project, write_file("p.drp", profile)), 0);
    std::vector<std::string> no_data = reports();
    ASSERT_EQ(no_data.size(), 2u);
    EXPECT_THAT(no_data[0], HasSubstr("|102"));
    EXPECT_EQ(no_data[1], "ERROR|Project::open()|128");
}

// While one lives, the log runs `action` once a given text has been
// written to it, as another process would act at that moment of a read;
// what is written goes on to the log proper.
class LogWithAction : private std::streambuf {
public:
    // The base streambuf is built before the members, so hooked_ can take this as its buffer. log_
    // keeps the previous _ZOS_ so that the destructor can put it back.
    LogWithAction(std::string trigger, std::function<void()> action)
        : trigger_(std::move(trigger)), action_(std::move(action)), log_(_ZOS_), hooked_(this)
    {
        // From here until destruction, every write to _ZOS_ passes through overflow. A default
        // streambuf has no put area, so each character is handed over one at a time.
        _ZOS_ = &hooked_;
    }
    ~LogWithAction() override { _ZOS_ = log_; }

private:
    int overflow(int c) override
    {
        // An eof call carries no character. It is answered without being forwarded or recorded.
        if (c == traits_type::eof())
            return 0;
        // The character reaches the real log before the trigger check. The trigger text is
        // therefore fully logged before action_ runs.
        log_->put(static_cast<char>(c));
        seen_ += static_cast<char>(c);
        // This checks whether seen_ now ends with trigger_. For trigger "ab" and seen_ "xab", the
        // compare starts at 1 and matches. done_ limits the action to the first match.
        if (!done_ && seen_.size() >= trigger_.size()
            && seen_.compare(seen_.size() - trigger_.size(), trigger_.size(), trigger_) == 0) {
            done_ = true;
            action_();
        }
        return c;
    }

    std::string trigger_;
    std::function<void()> action_;
    std::ostream* log_;
    std::ostream hooked_;
    // seen_ keeps every character written while the hook lives, not just the last trigger_.size()
    // characters.
    std::string seen_;
    bool done_ = false;
};

// A project whose reader stops at a section after its data, long before the
// file's end, is looked at once more when it is ended: rewritten in place
// while its samples were read, at its size, it changed while it was read,
// and Project::open fails for it, keeping the failure. Left as it is, it
// opens.
TEST_F(OldSyntaxTest, OpenFailsForAFileChangedWhileItWasRead)
{
    // A [Notes] section after the samples, followed by a 16384-character comment line, places the
    // file's end far beyond the point where the reader stops.
    const std::string text = "[Profile]\n NbSamples = 1 DataType = DNA\n[Data]\n"
                             "[[Samples]]\n SampleName = \"a\" SampleSize = 1\n"
                             " SampleData = {\n h1 1 ACGT\n }\n[Notes]\n"
                             + std::string(16384, '#') + "\n";
    // The unchanged run is the control case. The same file and hook, with no rewrite, must open
    // and record no failure.
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        const std::string path = write_file("p.drp", text);
        // Other bytes, the size kept; its times set on, as a moment later.
        auto rewrite = [&] {
            if (!changed)
                return;
            // Opening with in|out doesn't truncate the file. The '#' overwrites the first byte, so
            // the size stays the same and only the content differs.
            std::fstream(path, std::ios::in | std::ios::out) << "#";
            // The write time is moved one second ahead, so the file also looks newer than when its
            // read began.
            fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
        };
        Project project;
        int opened = 0;
        {
            // The hook fires as the samples start to be read, which is partway through open. The
            // enclosing block ends the hook, restoring _ZOS_, before take_log runs.
            LogWithAction hook("\tReading sample data ...", rewrite);
            opened = open(project, path);
        }
        EXPECT_EQ(opened, changed ? 0 : 1) << take_log();
        // read_failure is set only in the changed run. It is asserted before being dereferenced
        // below.
        ASSERT_EQ(project.read_failure.has_value(), changed);
        if (changed) {
            EXPECT_EQ(file_failure_text(*project.read_failure),
                      path + " changed while it was read");
        }
    }
}

// One profile case holds the entries text, the expected return, an optional check (null skips it)
// and the exact reports in order.
struct ProfileCase {
    const char* entries;
    int ok;
    std::function<void(ProfileSettings const&)> check;
    std::vector<std::string> reports;
};

TEST_F(OldSyntaxTest, ProfileIdentifiers)
{
    const std::string ID = "ProfileSettings::read_profile_id_content()";
    const std::string SECTION = "ProfileSettings::get_profile_settings(ifstream& ifs";
    // When an identifier's read fails, code 98 is reported first by the identifier reader and then
    // by the section reader. with_stop puts the case's own first report before these two.
    const std::vector<std::string> stopped = {"ERROR|" + ID + "|98", "ERROR|" + SECTION + "|98"};
    auto with_stop = [&](std::string const& first) {
        std::vector<std::string> all = {first};
        all.insert(all.end(), stopped.begin(), stopped.end());
        return all;
    };
    // A check for LocusSeparator is built from the expected char. The value sits in the static,
    // not in the ProfileSettings passed in.
    auto separator = [](char c) {
        return [c](ProfileSettings const&) { EXPECT_EQ(ProfileSettings::LocusSeparator, c); };
    };
    // Some cases return 1 with a warning and a default value, such as NbLoci=11 or GenotypicData =
    // 2: reading goes on. Others return 0 because the value can't be read at all.
    const std::vector<ProfileCase> cases = {
        {"NbLoci=3 Title = \"t\"", 1, [](auto& p) { EXPECT_EQ(p.NbLoci, 3); }, {}},
        // The digits must follow the '=': the 3 is then taken for an identifier.
        {"NbLoci = 3\n", 0, [](auto& p) { EXPECT_EQ(p.NbLoci, 0); },
         {"WARNING|ProfileSettings::read_NbLoci()|81", "ERROR|" + SECTION + "|98"}},
        {"NbLoci=11", 1, [](auto& p) { EXPECT_EQ(p.NbLoci, 0); },
         {"WARNING|ProfileSettings::read_NbLoci()|81"}},
        {"Frequency = REL", 1, [](auto& p) { EXPECT_EQ(p.Frequency, 1); }, {}},
        {"Frequency = \"REL\"", 1, [](auto& p) { EXPECT_EQ(p.Frequency, 0); },
         {"WARNING|ProfileSettings::read_Frequency()|87"}},
        {"GenotypicData = 2", 1, [](auto& p) { EXPECT_EQ(p.GenotypicData, 0); },
         {"WARNING|ProfileSettings::read_GenotypicData()|74"}},
        {"GenotypicData = x", 0, nullptr,
         with_stop("WARNING|ProfileSettings::read_GenotypicData()|73")},
        {"GameticPhase = -1", 1, [](auto& p) { EXPECT_EQ(p.GameticPhase, 1); },
         {"WARNING|ProfileSettings::read_GameticPhase()|89"}},
        {"LocusSeparator = ;", 1, separator(';'), {}},
        {"LocusSeparator = -", 1, separator(' '),
         {"WARNING|ProfileSettings::read_LocusSeparator()|82"}},
        {"LocusSeparator = \"-\"", 1, separator('-'), {}},
        {"LocusSeparator = TAB", 1, separator('\t'), {}},
        {"LocusSeparator = None", 1, separator(0), {}},
        {"LocusSeparator = WhiteSpace", 1, separator(' '), {}},
        {"DataType = dna", 1, [](auto&) { EXPECT_EQ(ProfileSettings::DataType, DNA); }, {}},
        {"DataType = DNA_SEQ", 1, [](auto&) { EXPECT_EQ(ProfileSettings::DataType, STANDARD); },
         {"WARNING|ProfileSettings::read_DataType()|75"}},
        {"NbLoci=3\nLociLabels = { a b c }\nTitle = \"t\"", 1,
         [](auto& p) {
             ASSERT_NE(p.LociLabels, nullptr);
             EXPECT_STREQ(p.LociLabels[2].str, "c");
             EXPECT_STREQ(p.Title.str, "t");
         },
         {}},
        {"NbLoci=3\nLociLabels = { a b c}", 1,
         [](auto& p) { EXPECT_STREQ(p.LociLabels[2].str, "c"); }, {}},
        {"NbLoci=3\nLociLabels = { a b}", 0, nullptr,
         with_stop("ERROR|ProfileSettings::read_LociLabels()|76")},
        {"NbLoci=3\nLociLabels = { a b }", 0, nullptr,
         with_stop("ERROR|ProfileSettings::read_LociLabels()|76")},
        {"RecessiveData = yes RecessiveAllele = \"a b\"", 1,
         [](auto& p) {
             EXPECT_STREQ(p.RecessiveAllele.str, "null");
             EXPECT_EQ(p.RecessiveData, 0);
         },
         {"WARNING|ProfileSettings::read_RecessiveAllele()|90"}},
        {"MissingData = \"-\"", 1, [](auto& p) { EXPECT_EQ(p.MissingData, '-'); }, {}},
        {"EpsilonValue = 1e-9", 1, [](auto& p) { EXPECT_EQ(p.EpsilonValue, 1e-9); }, {}},
        {"FrequencyThreshold = 1", 0, [](auto& p) { EXPECT_EQ(p.FrequencyThreshold, 1e-5); },
         with_stop("WARNING|ProfileSettings::read_freq_threshold()|91")},
        {"UsedHaplList = EXTERN \"list.txt\"", 0,
         [](auto& p) { EXPECT_STREQ(p.UsedHaplList.str, "EXTERN"); },
         {"ERROR|" + SECTION + "|98"}},
        {"NbSamples = -1", 0, nullptr, with_stop("ERROR|" + ID + "|95")},
        {"NbGroups = 1001", 0, nullptr, with_stop("ERROR|" + ID + "|97")},
    };
    for (ProfileCase const& c : cases) {
        SCOPED_TRACE(c.entries);
        ProfileSettings p;
        // Every case starts with a comment line full of '=' before [Profile], so the reader must
        // skip that comment rather than take its '=' signs for entries. "[Data]" closes the
        // profile.
        std::istringstream in(std::string("# long comment line ") + std::string(200, '=') +
                              "\n[Profile]\n" + c.entries + "\n[Data]\n");
        EXPECT_EQ(p.get_profile_settings(in), c.ok);
        if (c.check)
            c.check(p);
        // The reports are compared exactly, so any extra warning fails the case.
        EXPECT_EQ(reports(), c.reports);
    }
}

TEST_F(OldSyntaxTest, DistanceMatrixAnswerSetsGivenDistMat)
{
    // The word answers whether the matrix is to be computed: yes means not given.
    const struct {
        const char* text;
        int given;
    } cases[] = {{" yes\n", 0}, {"Y", 0}, {"1 # computed", 0}, {"YES", 0},
                 {"no", 1},      {"0", 1}, {"yesterday", 1},    {"\nyes", 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ProfileSettings p;
        // GivenDistMat starts at 5, a value no answer yields, so each case must show that
        // read_dist_mat wrote it.
        p.GivenDistMat = 5;
        std::istringstream in(c.text);
        EXPECT_EQ(p.read_dist_mat(in), 1);
        EXPECT_EQ(p.GivenDistMat, c.given);
    }
    EXPECT_THAT(reports(), IsEmpty());
}

// These members live for a whole test. read resets the haplotypes on each call but not samples, so
// reads within one test add to the same Samples.
class OldSamplesTest : public OldSyntaxTest {
protected:
    ProfileSettings profile;
    Haplo_DB haplotypes;
    Samples samples;

    int read(std::string const& text, int nb_samples)
    {
        // NbSamples is the number of samples Read expects. Fewer entries are refused with 62, and
        // more are warned as extra.
        profile.NbSamples = nb_samples;
        haplotypes.reset();
        std::istringstream in(text);
        return samples.Read(in, profile, haplotypes);
    }
};

TEST_F(OldSamplesTest, SampleEntries)
{
    const std::string long_tail(150, ' ');
    // Sample a gives a negative coordinate, a blank before the comma and a trailing comment after
    // 150 blanks. Sample b gives its individual's two gene copies on two lines.
    ASSERT_EQ(read("SampleName = \"a\" SampleSize = 2 DataType = RFLP GenotypicData = 1\n"
                   "SampleLocation = ( -1.5 ,2)" + long_tail + "# far east\n"
                   "SampleData = {\n h1 2 0101\n}\n"
                   "SampleName = \"b\" SampleSize = 1 SampleLocation = (12.5, 3.2)\n"
                   "SampleData = {\n i1 1 0101\n 0110\n}\n",
                   2),
              1);
    ASSERT_EQ(samples.Populations.count, 2);
    Population* a = samples.Populations[0];
    Population* b = samples.Populations[1];
    // GenotypicData given among a's entries holds from b on; DataType at once.
    EXPECT_EQ(a->haplotypes.count, 1);
    EXPECT_EQ(b->individuals.phenotypes.count, 1);
    EXPECT_NE(dynamic_cast<PopulRFLP*>(a), nullptr);
    EXPECT_EQ(a->xCoord, -1.5);
    EXPECT_EQ(a->yCoord, 2);
    EXPECT_EQ(b->xCoord, 12.5);
    EXPECT_EQ(b->yCoord, 3.2);
    // b declares SampleSize = 1 but reads as 2: its one genotypic individual holds two gene
    // copies, and the size counts copies.
    EXPECT_EQ(b->SampleSize, 2);
    EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(OldSamplesTest, SampleRefusals)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> reports;
    };
    const std::vector<Case> cases = {
        {"too few entries", "SampleName = \"a\" SampleSize = 1 SampleData = {\n h1 1 A\n}\n",
         {"ERROR|Samples::Read()|62"}},
        {"not a name first", "SampleSize = 1\n", {"ERROR|Samples::Read()|61"}},
        {"unknown entry", "SampleName = \"a\" Title = \"x\"\n", {"ERROR|Samples::Read()|67"}},
        {"no sample data", "SampleName = \"a\" SampleSize = 1\n[[Structure]]\n",
         {"ERROR|Samples::Read() (\"a\")|63"}},
        {"relative frequencies without a size",
         "SampleName = \"a\" SampleSize = 1 Frequency = REL SampleData = {\n h1 1 A\n}\n"
         "SampleName = \"b\" SampleData = {\n h1 0.5\n}\n",
         {"ERROR|Samples::Read()|66"}},
        {"missing external file", "SampleName = \"a\" SampleData = EXTERN \"nowhere.txt\"\n",
         {"INFO|Samples::Read()|191", "ERROR|Samples::Read()|192"}},
        {"neither block nor file", "SampleName = \"a\" SampleData = (1)\n",
         {"ERROR|Samples::Read() (\"a\")|63"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is read with two samples expected, and every one must be refused.
        EXPECT_EQ(read(c.text, 2), 0);
        EXPECT_EQ(reports(), c.reports);
    }
}

TEST_F(OldSamplesTest, RepeatedNamesAreRenamed)
{
    const std::string first = "SampleName = \"pop\" SampleSize = 1 SampleData = {\n h1 1 A\n}\n";
    const std::string again = "SampleName = \"pop\" SampleSize = 1 SampleData = {\n h1 1\n}\n";
    const std::string pop0 = "SampleName = \"pop0\" SampleSize = 1 SampleData = {\n h1 1\n}\n";
    // The second "pop" becomes "pop0". The given "pop0" then clashes and becomes "pop00". The last
    // "pop" finds "pop0" taken and ends as "pop01".
    ASSERT_EQ(read(first + again + pop0 + again, 4), 1);
    const char* names[] = {"pop", "pop0", "pop00", "pop01"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(samples.Populations[i]->name.str, names[i]);
    // Four clash warnings are expected, one more than the number of names that changed.
    EXPECT_EQ(reports(), std::vector<std::string>(4, "WARNING|Samples::Read()|65"));
}

class OldStructureTest : public OldSyntaxTest {
protected:
    Samples samples;
    Structure structure;

    void SetUp() override
    {
        OldSyntaxTest::SetUp();
        // Three named samples exist before each test, because a structure's groups name samples
        // that must already have been read.
        for (const char* name : {"a", "b", "c"})
            samples.Populations.Add(new Population(my_string(name)));
    }

    int open(std::string const& text)
    {
        ProfileSettings profile;
        std::istringstream in(text);
        return structure.open(in, profile, samples);
    }
};

TEST_F(OldStructureTest, GroupsPointAtTheNamedSamples)
{
    // Members may be quoted or bare and may span lines. [[Mantel]] ends the structure. b sits in
    // both groups, so NbMembers counts four.
    ASSERT_EQ(open("StructureName = \"s\" DistMatLabel = \"m\" NbGroups = 2\n"
                   "Group = { \"a\" b\n  \"c\" }\nGroup = {\"b\"}\n[[Mantel]]\n"),
              1);
    EXPECT_EQ(structure.NbGroups, 2);
    EXPECT_EQ(structure.NbMembers, 4);
    EXPECT_EQ(structure.GroupSizes[0], 3);
    EXPECT_EQ(structure.Groups[0][2], samples.Populations[2]);
    EXPECT_EQ(structure.Groups[1][0], samples.Populations[1]);
    EXPECT_STREQ(structure.DistMatLabel.str, "m");
    EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(OldStructureTest, ExternalStructureFileIsLookedForInTheProjectFolder)
{
    write_file("groups.txt", "group file\n");
    settings run;
    // The trailing slash matters because project_dir is joined directly to the EXTERN file name.
    run.project_dir = (dir.string() + "/").c_str();
    ProfileSettings profile;
    profile.RunSettings = &run;
    std::istringstream in("StructureName = EXTERN \"groups.txt\"\n");
    EXPECT_EQ(structure.open(in, profile, samples), 1);
    // For an EXTERN entry the structure's name becomes the external file's name.
    EXPECT_STREQ(structure.StructureName.str, "groups.txt");
    EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(OldStructureTest, StructureFailures)
{
    // Errors from a group read are reported twice, first by read_id_content and then by open for
    // the "group" identifier, in that order.
    const std::string ID = "Structure::read_id_content()";
    const std::string GROUP = "Structure::open() (\"group\")";
    struct Case {
        const char* name;
        std::string text;
        int ok;
        std::vector<std::string> reports;
    };
    const std::vector<Case> cases = {
        {"unknown sample", "NbGroups = 1\nGroup = { \"a\" \"nowhere\" }\n", 0,
         {"ERROR|Structure::read_id_content() (\"nowhere\")|51", "ERROR|" + GROUP + "|55"}},
        {"fewer groups than declared", "NbGroups = 2\nGroup = { \"a\" }\n", 0,
         {"ERROR|Structure::open()|47"}},
        {"group before NbGroups", "Group = { \"a\" }\nNbGroups = 1\n", 0,
         {"ERROR|" + ID + "|49", "ERROR|" + GROUP + "|55"}},
        {"too many groups", "NbGroups = 1\nGroup = { \"a\" }\nGroup = { \"b\" }\n", 0,
         {"ERROR|" + ID + "|53", "ERROR|" + GROUP + "|55"}},
        {"NbGroups after a group", "NbGroups = 1\nGroup = { \"a\" }\nNbGroups = 3\n", 0,
         {"ERROR|" + ID + "|47", "ERROR|Structure::open() (\"nbgroups\")|55"}},
        {"no closing brace", "NbGroups = 1\nGroup = { \"a\"\n", 0,
         {"ERROR|Structure::read_id_content() (group#1)|52", "ERROR|" + GROUP + "|55"}},
        {"NbGroups out of range goes on", "NbGroups = 1001\n", 1, {"ERROR|" + ID + "|47"}},
        {"not an identifier", "Colour = red\n", 0, {"ERROR|Structure::open()|54"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(open(c.text), c.ok);
        EXPECT_EQ(reports(), c.reports);
    }
    // After a failed read the structure is left without groups: NbGroups is 0 and Groups is null.
    open("NbGroups = 1\nGroup = { \"a\" \"nowhere\" }\n");
    EXPECT_EQ(structure.NbGroups, 0);
    EXPECT_EQ(structure.Groups, nullptr);
}

}  // namespace
