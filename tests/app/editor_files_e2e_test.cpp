// End-to-end tests of files as text editors write them: a UTF-8 byte-order
// mark before the first line of any file the program reads, a project key
// given twice, a key or a data type that the program does not know.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string byte_order_mark = "\xef\xbb\xbf";

class EditorFilesE2E : public DrovexecTest {
protected:
    std::string fixture(std::string const& folder, std::string const& name)
    {
        return read_text(fs::path(DROV_TEST_DATA) / folder / name);
    }

    // standard1.drp with `from` replaced by `to`.
    std::string standard_with(std::string const& from, std::string const& to)
    {
        std::string text = fixture("run", "standard1.drp");
        text.replace(text.find(from), from.size(), to);
        return text;
    }

    std::string log() { return read_text(work / "p.res" / "Drovalen_log.txt"); }
    std::string results() { return read_text(work / "p.res" / "p.htm"); }
};

// Each file with a byte-order mark before its first line is read as without
// it: the settings' first key, the project's [Profile], the run list's core
// directory, the first keyword of the summary-statistics file and the
// Phylip header are found.
TEST_F(EditorFilesE2E, ByteOrderMarkIsSkippedInEveryFileRead)
{
    const std::string settings = "TaskNumber=1\n" + run_settings_text({{"TaskNumber", "1"}});
    const std::string run_list = ".\nuse_spe_settings\np.drs\np.drp\n0\n0\nend\n";
    const struct {
        const char* file;
        bool marked_settings, marked_project, marked_run_list, marked_keys;
    } cases[] = {
        {"settings", true, false, false, false},
        {"project", false, true, false, false},
        {"run list", false, false, true, false},
        {"sumstat_keys.txt", false, false, false, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(work);
        fs::create_directory(work);
        auto mark = [](bool marked) { return marked ? byte_order_mark : std::string(); };
        write("p.drs", mark(c.marked_settings) + settings);
        write("p.drp", mark(c.marked_project) + fixture("run", "standard1.drp"));
        write("dro_run.txt", mark(c.marked_run_list) + run_list);
        write("sumstat_keys.txt", mark(c.marked_keys) + "POP_LEVEL ALL_K\n");

        EXPECT_EQ(run(""), 0) << err;
        EXPECT_THAT(out, HasSubstr("    p.drp: ran with 1 WARNING "));
        EXPECT_THAT(log(), Not(HasSubstr("nknown key")));
        EXPECT_THAT(log(), HasSubstr("TaskNumber is given on 2 lines of the settings file: the "
                                     "first value, 1, is used"));
        EXPECT_EQ(read_text(work / "sumstat_out.txt"), "K_1\t\n3\t\n");
    }

    const std::string source = fixture("translator", "interleaved.phy");
    for (std::string const& prefix : {std::string(), byte_order_mark}) {
        write("in.phy", prefix + source);
        add_translation({"Phylip", "Drovalen", "in.phy", "out" + std::to_string(prefix.size())
                                                            + ".drp"}, ".");
        EXPECT_EQ(run(""), 0) << err;
    }
    // The translations agree from their profile on (their heads hold the time).
    auto translated = [&](const char* name) {
        std::string text = read_text(work / name);
        return text.substr(text.find("[Profile]"));
    };
    EXPECT_EQ(translated("out3.drp"), translated("out0.drp"));
}

// As in a settings file, the first value of a project key given twice is
// used, with a WARNING in the log and the results; a key of [Profile] that
// the program does not know is warned about, not passed over.
TEST_F(EditorFilesE2E, RepeatedAndUnknownProfileKeysAreWarned)
{
    write("p.drs", run_settings_text({{"TaskNumber", "1"}}));
    write("p.drp", standard_with("GenotypicData=0",
                                 "GenotypicData=0\n\tGenotypicData=1\n\tGenotypicDate=1"));
    EXPECT_EQ(run("p.drp p.drs"), 0) << err;
    const std::string repeated = "keyword given more than once in project file\n\t"
                                 "GenotypicData=1 is not used: GenotypicData is given again, its "
                                 "first value, 0, is used\n";
    const std::string unknown = "unknown keyword in project file\n\tUnknown key in [Profile] of "
                                "the project file: \"GenotypicDate=1\" is not used\n";
    for (std::string const& text : {log(), results()}) {
        EXPECT_THAT(text, HasSubstr(repeated));
        EXPECT_THAT(text, HasSubstr(unknown));
    }
    EXPECT_THAT(results(), HasSubstr("\tGenotypicData  =  0\n"));
    EXPECT_THAT(out, HasSubstr("    p.drp: ran with 2 WARNINGs (see the log "
                               "p.res/Drovalen_log.txt and the results p.res/p.htm)\n"));
}

// A data type is one of the five names, in any case, quoted or not; any
// other value refuses the project and names the five.
TEST_F(EditorFilesE2E, DataTypeMustBeOneTheProgramKnows)
{
    write("p.drs", run_settings_text({{"TaskNumber", "1"}}));
    const struct {
        const char* value;
        bool runs;
    } cases[] = {
        {"STANDARD", true},       {"standard", true},   {"\"STANDARD\"", true},
        {" STANDARD ", true},     {"STANDARD_SEQ", false}, {"NON_STANDARD", false},
        {"", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        write("p.drp", standard_with("DataType=STANDARD", std::string("DataType=") + c.value));
        EXPECT_EQ(run("p.drp p.drs"), c.runs ? 0 : 1) << err;
        const std::string refusal = std::string("DataType=") + c.value
                                    + " is not a data type the program knows (DNA, RFLP, "
                                      "MICROSAT, STANDARD, FREQUENCY)";
        if (c.runs)
            continue;
        EXPECT_THAT(log(), HasSubstr("unknown value assigned to \"DataType\"\n\t" + refusal));
        EXPECT_THAT(results(), HasSubstr(refusal));
        EXPECT_THAT(out, HasSubstr("    p.drp: not run: " + refusal));
    }
}

}  // namespace
