// A line too long to read, wherever it stands in a project or in a file the
// project names, stops the project read with one report naming the file and
// the line, and with no complaint about what was left unread. A run's copies
// of the files stop at the same line, with the same report, and never hold
// more of a line than the reader could.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/settings.h"
#include "core/my_string.h"
#include "project/cleaner.h"
#include "project/project.h"
#include "project_test_support.h"

namespace {

const std::string TOO_LONG(my_string::max_length + 1, 'A');
const char* const MARK = "@";  // stands for the long line in the texts below

// Haplotype list, distance matrix, one sample inline and one in "south.txt",
// and a one-group structure.
const std::vector<std::string> PROJECT = {
    "[Profile]",
    "Title=\"Long lines\"",
    "NbSamples=2",
    "DataType=RFLP",
    "GenotypicData=0",
    "LocusSeparator=NONE",
    "MissingData='?'",
    "[Data]",
    "[[HaplotypeDefinition]]",
    "HaplListName=\"list\"",
    "HaplList={",
    "r1 0101",
    "r2 0111",
    "}",
    "[[DistanceMatrix]]",
    "MatrixName=\"distances\"",
    "MatrixSize=2",
    "LabelPosition=COLUMN",
    "MatrixData= EXTERN \"dist_mat.txt\"",
    "[[Samples]]",
    "SampleName=\"north\"",
    "SampleSize=5",
    "SampleData={",
    "r1 2",
    "r2 3",
    "}",
    "SampleName=\"south\"",
    "SampleData= EXTERN \"south.txt\"",
    "[[Structure]]",
    "StructureName=\"one group\"",
    "NbGroups=1",
    "Group={",
    "\"north\"",
    "\"south\"",
    "}",
};
const std::vector<std::string> SOUTH = {"r1 1", "r2 4"};
const std::vector<std::string> DIST_MAT = {"r1 0", "r2 1 0"};

// The lines joined, with the line `before` preceded by the long line (none
// for an empty before).
std::string text_with_long_line(std::vector<std::string> const& lines, std::string const& before)
{
    std::string text;
    for (std::string const& line : lines) {
        if (line == before)
            text += TOO_LONG + "\n";
        text += line + "\n";
    }
    return text;
}

struct LongLineCase {
    const char* where;
    const char* file;    // the file holding the long line
    const char* before;  // the long line is put before this line of that file
    int line;            // and so stands on this line
};

const LongLineCase CASES[] = {
        {"profile", "proj.drp", "NbSamples=2", 3},
        {"haplotype list", "proj.drp", "r2 0111", 13},
        {"inline sample", "proj.drp", "r2 3", 25},
        {"samples section", "proj.drp", "SampleName=\"south\"", 27},
        {"structure", "proj.drp", "\"south\"", 34},
        {"external sample", "south.txt", "r2 4", 2},
        {"external distance matrix", "dist_mat.txt", "r1 0", 1},
};

// The report of a long line on line `line` of `file`.
std::string long_line_report(std::string const& file, int line)
{
    return "\"my_string::read_line()\" : Attempting to read a too long string \n\tFile \"" + file
           + "\", Line #" + std::to_string(line)
           + " : line longer than 1001100 characters, reading stopped\n";
}

class LongLineTest : public ProjectFolderTest {
protected:
    // The project and its two EXTERN files, the long line in c.file.
    void write_files(LongLineCase const& c)
    {
        std::string file(c.file);
        write_file("proj.drp", text_with_long_line(PROJECT, file == "proj.drp" ? c.before : ""));
        write_file("south.txt", text_with_long_line(SOUTH, file == "south.txt" ? c.before : ""));
        write_file("dist_mat.txt",
                   text_with_long_line(DIST_MAT, file == "dist_mat.txt" ? c.before : ""));
    }
};

TEST_F(LongLineTest, ReadingStopsWithTheFileAndLineNamed)
{
    for (LongLineCase const& c : CASES) {
        SCOPED_TRACE(c.where);
        write_files(c);
        std::string start_of_log = log_text();

        Project project;
        settings::input_file = (dir / "proj.drp").string().c_str();
        project.run_settings.project_dir = (dir.string() + "/").c_str();
        project.profile.RunSettings = &project.run_settings;
        EXPECT_EQ(project.newOpen(), 0);

        std::string log = log_text().substr(start_of_log.size());
        std::string named = long_line_report((dir / c.file).string(), c.line);
        auto at = log.find(named);
        ASSERT_NE(at, std::string::npos) << log;
        std::string after = log.substr(at + named.size());
        for (const char* misleading :
             {"Keyword", "not found", "brace", "Invalid", "expected", "Missing", "done"})
            EXPECT_EQ(after.find(misleading), std::string::npos) << misleading << " in:\n" << after;
    }
}

// A run cleans its copies first: the copy stops at the long line, named in
// its source file, with the one report, and the project is refused. A file
// without line ends ends the same way; a line long only by its comment,
// which the copy drops, is copied.
TEST_F(LongLineTest, RunCopiesStopAtTheLineWithTheSourceFileNamed)
{
    std::string project = (dir / "proj.drp").string();
    for (LongLineCase const& c : CASES) {
        SCOPED_TRACE(c.where);
        write_files(c);
        std::string start_of_log = log_text();
        cleaner copies;
        EXPECT_EQ(copies.execute(0, project.c_str()), 0);
        std::string log = log_text().substr(start_of_log.size());
        EXPECT_EQ(occurrences(log, long_line_report((dir / c.file).string(), c.line)), 1)
            << log;
        EXPECT_EQ(occurrences(log, "too long"), 1) << log;
        // The same cause, for a caller to name (the closing line, the translator's console).
        EXPECT_EQ(copies.refusal(), "line " + std::to_string(c.line) + " of \""
                                        + (dir / c.file).string()
                                        + "\" is longer than 1001100 characters");
    }

    write_files({"", "", "", 0});
    write_file("south.txt", TOO_LONG + TOO_LONG);
    {
        std::string start_of_log = log_text();
        cleaner copies;
        EXPECT_EQ(copies.execute(0, project.c_str()), 0);
        std::string south = (dir / "south.txt").string();
        EXPECT_TRUE(has(log_text().substr(start_of_log.size()), long_line_report(south, 1)));
        EXPECT_EQ(copies.refusal(), "line 1 of \"" + south + "\" is longer than 1001100 characters");
    }

    write_file("south.txt", "r1 1 # " + TOO_LONG + "\nr2 4\n");
    cleaner copies;
    EXPECT_EQ(copies.execute(0, project.c_str()), 1);
    EXPECT_EQ(copies.refusal(), "");
    std::map<std::string, std::string> copied;
    copies.get_extern_copies(copied);
    EXPECT_EQ(read_text(copied["south.txt"]), "r1 1\nr2 4\n\n");
}

// The limit holds for a line without its line end (LF or CRLF): a line of
// my_string::max_length characters goes whole through the copy and the
// reader, one more is refused with its file and line. The copy is cleaned in
// pieces of 16 KB: a quote that opens in one piece and closes in the next
// keeps the locus separator inside it.
TEST_F(LongLineTest, LinesUpToTheLimitAreReadWhole)
{
    const int limit = my_string::max_length;
    const std::string quoted = "north;" + std::string(20000, 'x') + ";south";
    const struct {
        const char* what;
        std::string title_line;  // in place of the project's Title line
        const char* line_end;
        std::string title;       // read; empty: the line is refused
    } cases[] = {
        {"the limit", "Title=\"" + std::string(limit - 8, 't') + "\"", "\n",
         std::string(limit - 8, 't')},
        {"the limit, CRLF", "Title=\"" + std::string(limit - 8, 't') + "\"", "\r\n",
         std::string(limit - 8, 't')},
        {"the limit less one, CRLF", "Title=\"" + std::string(limit - 9, 't') + "\"", "\r\n",
         std::string(limit - 9, 't')},
        {"the limit plus one", "Title=\"" + std::string(limit - 7, 't') + "\"", "\n", ""},
        {"a quote across two pieces", "Title=" + std::string(16375, ' ') + "\"" + quoted + "\"",
         "\n", quoted},
    };
    write_files({"", "", "", 0});
    std::string text = read_text(dir / "proj.drp");
    text.replace(text.find("LocusSeparator=NONE"), 19, "LocusSeparator=';'");
    const std::string title = "Title=\"Long lines\"\n";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string changed = text;
        changed.replace(changed.find(title), title.size(), c.title_line + c.line_end);
        std::string project_file = write_file("proj.drp", changed);
        std::string start_of_log = log_text();

        cleaner copies;
        Project project;
        int cleaned = copies.execute(0, project_file.c_str());
        if (c.title.empty()) {
            EXPECT_EQ(cleaned, 0);
            EXPECT_EQ(copies.refusal(),
                      "line 2 of \"" + project_file + "\" is longer than 1001100 characters");
            EXPECT_TRUE(has(log_text().substr(start_of_log.size()),
                            long_line_report(project_file, 2)));
            continue;
        }
        ASSERT_EQ(cleaned, 1);
        settings::input_file = copies.get_clean_proj();
        project.run_settings.project_dir = (dir.string() + "/").c_str();
        project.run_settings.project_lines = copies.get_proj_lines();
        project.run_settings.project_source = project_file.c_str();
        copies.get_extern_copies(project.run_settings.extern_copies);
        project.profile.RunSettings = &project.run_settings;
        EXPECT_EQ(project.newOpen(), 1) << log_text().substr(start_of_log.size());
        EXPECT_TRUE(project.title().str == c.title) << project.title().length;
        EXPECT_EQ(project.samples->Populations.count, 2);
    }
}

}  // namespace
