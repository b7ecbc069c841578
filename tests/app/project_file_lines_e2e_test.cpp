// End-to-end test of the line numbers in the messages of the project reader:
// the run reads a cleaned copy of the project, without its comment and empty
// lines, but every message names the line of the project file itself, in
// every part of the file (profile, haplotype list, distance matrix, samples,
// structure) and for a line too long to read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/e2e_fixture.h"
#include "support/run_settings.h"
#include "support/temp_log.h"

using ::testing::HasSubstr;

namespace {

// Comment and empty lines stand before and inside every section.
const char* const PROJECT = R"(# Lines of a project file that its cleaned copy drops:
# comments and empty lines.

[Profile]
	Title="Lines"

	NbSamples=2
	DataType=DNA   # the data type
	GenotypicData=0
	LocusSeparator=NONE
	MissingData='?'

[Data]
	[[HaplotypeDefinition]]
		HaplListName="list"
		HaplList={
			# the two haplotypes of the samples

			h1	ACGT
			h2	ACGA
		}

	[[DistanceMatrix]]
		MatrixName="distances"

		MatrixSize=2
		LabelPosition=LINE
		MatrixData={
			h1	h2
			# distances
			0
			1	0
		}

	[[Samples]]
		SampleName="North"
		# the size of North
		SampleSize=4

		SampleData={
			h1	3

			h2	1
		}
		SampleName="South"
		SampleSize=2
		SampleData={
			h2	2
		}

	[[Structure]]
		StructureName="one group"
		NbGroups=1

		Group={
			"North"
			# South too
			"South"
		}
)";

class ProjectFileLinesTest : public DrovexecTest {
protected:
    // The number of the line of `text` that begins with `start` (blanks and
    // tabs before it passed over).
    static int line_of(std::string const& text, std::string const& start)
    {
        int number = 1;
        for (std::string::size_type at = 0; at < text.size(); ++number) {
            std::string::size_type end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            std::string::size_type first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line.compare(first, start.size(), start) == 0)
                return number;
            at = end == std::string::npos ? text.size() : end + 1;
        }
        ADD_FAILURE() << "no line begins with " << start;
        return 0;
    }
};

TEST_F(ProjectFileLinesTest, MessagesNameTheLinesOfTheProjectFileItself)
{
    const struct {
        const char* where;
        const char* line;     // the start of a line of PROJECT
        const char* changed;  // the same, at fault
        const char* message;  // the message, up to the line number
    } cases[] = {
        {"profile", "MissingData='?'", "MissingData='?!'", "Project file, Line #"},
        {"haplotype list", "h2\tACGA", "h1\tACGA", "\tHaplotype \"h1\" listed on line "},
        {"distance matrix", "1\t0", "x\t0", "Bad value (\"x\") for distance #1 on line "},
        {"sample size", "SampleSize=4", "SampleSize=four", "Project file, Line #"},
        {"sample data", "h2\t1", "h2\tone", "Problem reading haplotype frequency (\"one\") on line "},
        {"structure", "\t\"South\"", "\t\"East\"", "Sample \"East\" defined in Group #1 on line "},
    };
    write("p.drs", run_settings_text({}));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.where);
        std::string text = PROJECT;
        std::string::size_type at = text.find(c.line);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.line).size(), c.changed);
        write("p.drp", text);

        run("p.drp p.drs");
        std::string log = read_text(work / "p.res" / "Drovalen_log.txt");
        std::string start = c.changed;
        int line = line_of(text, start.substr(start.find_first_not_of('\t')));
        EXPECT_THAT(log, HasSubstr(c.message + std::to_string(line)));
    }
}

// The report of a line too long to read names the project file and its line,
// not the copy, which the run deletes.
TEST_F(ProjectFileLinesTest, LineTooLongToReadIsNamedInTheProjectFile)
{
    std::string text = PROJECT;
    std::string sequence(1100000, 'A');
    text.replace(text.find("h1\t3\n"), 5, "h1\t3\t" + sequence + "\n");
    write("p.drp", text);
    write("p.drs", run_settings_text({}));

    EXPECT_EQ(run("p.drp p.drs"), 1);
    const std::string line = std::to_string(line_of(text, "h1\t3\t"));
    EXPECT_THAT(read_text(work / "p.res" / "Drovalen_log.txt"),
                HasSubstr("p.drp\", Line #" + line + " : line longer than"));
    EXPECT_THAT(out, HasSubstr("p.drp: not run: line " + line
                               + " of \"p.drp\" is longer than 1001100 characters"));
}

// A file named on an EXTERN line is read line by line within the same limit:
// the report names that file and its own line (empty lines count), and a
// file without line ends stops there too, the run's memory staying small.
// The closing line of the project names the file and the line as the log does.
TEST_F(ProjectFileLinesTest, LineTooLongInAnExternFileIsNamedInThatFile)
{
    limit_address_space(524288);
    write("p.drs", run_settings_text({}));
    const struct {
        const char* what;
        std::string text;
        int line;
    } cases[] = {
        {"a long line", "h1\t1\n\nh2\t1\t" + std::string(1100000, 'A') + "\n", 3},
        {"no line end", std::string(3000000, 'A'), 1},
    };
    write("p.drp", "[Profile]\n\tTitle=\"Extern\"\n\tNbSamples=1\n\tDataType=DNA\n"
                   "\tGenotypicData=0\n\tLocusSeparator=NONE\n[Data]\n\t[[Samples]]\n"
                   "\t\tSampleName=\"South\"\n\t\tSampleData= EXTERN \"south.txt\"\n");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        write("south.txt", c.text);

        EXPECT_EQ(run("p.drp p.drs"), 1);
        const std::string line = std::to_string(c.line);
        EXPECT_THAT(read_text(work / "p.res" / "Drovalen_log.txt"),
                    HasSubstr("File \"south.txt\", Line #" + line + " : line longer than"));
        EXPECT_THAT(out, HasSubstr("p.drp: not run: line " + line
                                   + " of \"south.txt\" is longer than 1001100 characters (see the log "
                                     "p.res/Drovalen_log.txt)\n"));
    }
}

// The limit holds for a line without its line end: a line of 1,001,100
// characters runs, with a line feed or CRLF, and one more is refused by file
// and line.
TEST_F(ProjectFileLinesTest, LinesUpToTheLimitRun)
{
    write("p.drs", run_settings_text({{"TaskNumber", "1"}}));
    const int limit = 1001100;
    const struct {
        const char* what;
        int length;  // of the Title line, without its end
        const char* end;
        int status;
    } cases[] = {
        {"the limit", limit, "\n", 0},
        {"the limit less one, CRLF", limit - 1, "\r\n", 0},
        {"the limit plus one", limit + 1, "\n", 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = PROJECT;
        std::string title = "\tTitle=\"Lines\"\n";
        text.replace(text.find(title), title.size(),
                     "Title=\"" + std::string(c.length - 8, 't') + "\"" + c.end);
        write("p.drp", text);

        EXPECT_EQ(run("p.drp p.drs"), c.status) << out;
        const std::string closing = c.status == 0 ? "    p.drp: ran\n"
                                                  : "    p.drp: not run: line 5 of \"p.drp\" is "
                                                    "longer than 1001100 characters";
        EXPECT_THAT(out, HasSubstr(closing));
    }
}

}  // namespace
