// The frame of the result browser: frameset page, tree page, header and
// footer of the results file, and the continuation of an XML results file.

#include "project/result_frames.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/xml.h"
#include "project/project.h"
#include "project/result_tree.h"
#include "result_browser_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string replace_all(std::string text, std::string const& from, std::string const& to)
{
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again; replace_all("a b", " ", "%20") gives "a%20b".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class ResultFramesTest : public ResultBrowserTest {
protected:
    // The small run of the fixture and the pages of its browser.
    void small_run(bool xml)
    {
        // Results file and tree from the fixture, then the frameset and tree pages.
        write_small_run(xml);
        write_result_frames(s);
    }

    void expect_golden(fs::path const& file, const char* golden_name)
    {
        // Golden files sit under DROV_TEST_DATA/result_browser and must match byte for byte.
        fs::path golden = fs::path(DROV_TEST_DATA) / "result_browser" / golden_name;
        EXPECT_EQ(read_text(file), read_text(golden)) << golden_name;
    }
};

TEST_F(ResultFramesTest, GoldenBrowserOfAProjectWithBlanks)
{
    // A project folder and name with blanks, and a Windows core directory with backslashes.
    name_run("my data/proj 1.drp", "C:\\Drov alen\\core\\", false);
    small_run(false);
    fs::path folder = dir / "my data" / "proj 1.res";
    expect_golden(folder / "proj 1_main.htm", "proj 1_main.htm");
    expect_golden(folder / "proj 1_tree.htm", "proj 1_tree.htm");
    expect_golden(folder / "proj 1.js", "proj 1.js");
    expect_golden(folder / "proj 1.htm", "proj 1.htm");

    // A second run, started at another time, writes the same files but for its stamps.
    std::string first_tree = read_text(folder / "proj 1.js");
    std::string first_results = read_text(folder / "proj 1.htm");
    // A later run date; in file names and anchors its '/' and ':' become '_', giving
    // "09_01_27at07_08_09".
    s.run_date = "09/01/27at07:08:09";
    small_run(false);
    // Putting the first run's stamp back must give the first run's files, so the stamps are the
    // only difference.
    EXPECT_EQ(replace_all(read_text(folder / "proj 1.js"), "09_01_27at07_08_09",
                          "08_12_26at18_55_29"),
              first_tree);
    EXPECT_EQ(replace_all(read_text(folder / "proj 1.htm"), "09_01_27at07_08_09",
                          "08_12_26at18_55_29"),
              first_results);
    // The frame pages carry no stamp and still match the goldens unchanged.
    expect_golden(folder / "proj 1_main.htm", "proj 1_main.htm");
    expect_golden(folder / "proj 1_tree.htm", "proj 1_tree.htm");
}

TEST_F(ResultFramesTest, BrowserFileNamesAndAbsoluteCoreDirectory)
{
    // Absolute core directory with a blank, and XML results.
    name_run("proj.drp", "/opt/my core/", true);
    std::string base = (dir / "proj.res" / "proj").string();
    // The browser files are named after the results folder and stem; the script and style sheet
    // come from the core directory.
    EXPECT_EQ(std::string(s.tree_page_file.str), base + "_tree.htm");
    EXPECT_EQ(std::string(s.tree_data_file.str), base + ".js");
    EXPECT_EQ(std::string(s.main_page_file.str), base + "_main.htm");
    EXPECT_STREQ(s.tree_script_file.str, "/opt/my core/ftiens4.js");
    EXPECT_STREQ(s.tree_style_file.str, "/opt/my core/ftie4style.css");

    write_result_frames(s);
    std::string page = read_text(s.tree_page_file.str);
    EXPECT_NE(page.find("<script src=\"file:////opt/my%20core/ua.js\"></script>"), std::string::npos);
    EXPECT_NE(page.find("<script src=\"file:////opt/my%20core/ftiens4.js\"></script>"), std::string::npos);
    EXPECT_NE(page.find("<script src=\"proj.js\"></script>"), std::string::npos);
    // With XML output the main frame shows the .xml results file.
    EXPECT_NE(read_text(s.main_page_file.str).find("<FRAME SRC=\"proj.xml\" name=\"basefrm\">"),
              std::string::npos);
}

TEST_F(ResultFramesTest, BrowserFilesFromTheCoreDirectoryElseFromTheProgramsFolder)
{
    fs::path core = dir / "core dir";
    fs::path program = dir / "bin";
    fs::create_directories(core);
    fs::create_directories(program);
    std::string core_name = core.string() + "/";
    std::string program_name = program.string() + "/";
    run_log.emplace(dir);
    struct Case {
        const char* name;
        bool in_core, beside_program, style_sheet_in_core;
        std::string expected;
        std::string headline;  // of the warning, none when empty
    };
    const std::string no_script = "tree-menu script of the result browser not found";
    const std::string neither = "tree-menu script and XML style sheet of the result browser not found";
    // Script in the core directory wins; else the program's folder if it has it; else the core
    // directory with a warning. Only the last case also lacks the style sheet.
    const Case cases[] = {
        {"core directory has the script: nothing changes", true, true, false, core_name, ""},
        {"core directory lacks it: the program's folder", false, true, false, program_name, ""},
        {"neither has it: the core directory, with a warning", false, false, true, core_name,
         no_script},
        {"nor the style sheet: the warning names both", false, false, false, core_name, neither},
    };
    const std::string style_sheet_line = "\n\tThe XML style sheet \"DrovalenStyleSheet.xsl\" is not "
                                         "in the core directory \"" + core_name + "\" either";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from none of the three files, since the cases share the folders.
        for (fs::path file : {core / "ftiens4.js", program / "ftiens4.js",
                              core / "DrovalenStyleSheet.xsl"})
            fs::remove(file);
        if (c.in_core)
            std::ofstream(core / "ftiens4.js") << "// script\n";
        if (c.beside_program)
            std::ofstream(program / "ftiens4.js") << "// script\n";
        if (c.style_sheet_in_core)
            std::ofstream(core / "DrovalenStyleSheet.xsl") << "<xsl/>\n";
        // Empties the log so only this case's warning, if any, is checked.
        run_log->take();
        my_string folder = browser_files_folder(my_string(core_name.c_str()),
                                                my_string(program_name.c_str()));
        EXPECT_EQ(std::string(folder.str), c.expected);
        std::string log = run_log->take();
        if (c.headline.empty()) {
            // No warning when the script is found.
            EXPECT_EQ(log.find("set_result_browser_names()"), std::string::npos) << log;
            continue;
        }
        std::string warning = "\"set_result_browser_names()\" : " + c.headline + "\n"
                              "\tThe tree-menu script \"ftiens4.js\" is neither in the core directory \"" +
                              core_name + "\" nor in the program's folder \"" + program_name + "\"";
        EXPECT_NE(log.find(warning), std::string::npos) << log;
        // The style-sheet line appears only when the style sheet is missing from the core
        // directory too.
        EXPECT_EQ(log.find(style_sheet_line) != std::string::npos, c.headline == neither) << log;
    }
    // The program's folder is the canonical folder of the test binary with a trailing '/'.
    EXPECT_EQ(std::string(program_folder().str), fs::canonical(DROV_BINARY_DIR).string() + "/tests/");
    // Where the system does not tell the program's folder, the core directory
    // stays, its backslashes made '/'.
    EXPECT_STREQ(browser_files_folder(my_string("C:\\Drov alen\\"), my_string()).str, "C:/Drov alen/");
}

// A backslash in a core directory's name is part of the name: the browser
// files are found in that folder, not in one whose path has a slash there.
TEST_F(ResultFramesTest, CoreDirectoryWithABackslashIsTakenAsItIs)
{
    // A folder whose name holds a backslash, with a separate folder w/x beside it that holds no
    // script.
    fs::path core = dir / "w\\x";
    fs::create_directories(core);
    fs::create_directories(dir / "w" / "x");
    std::ofstream(core / "ftiens4.js") << "// script\n";
    // The backslash must not be turned into '/', or the lookup would land in w/x.
    const std::string given = fs::canonical(core).string() + "/";
    EXPECT_EQ(std::string(browser_files_folder(my_string(given.c_str()), my_string()).str), given);
}

// A relative core directory, as a run list may give it ("." for the working
// folder), is taken by its absolute path: the result pages lie in another
// folder and link it by an absolute file link.
TEST_F(ResultFramesTest, RelativeCoreDirectoryTakenByItsAbsolutePath)
{
    fs::path core = dir / "core";
    fs::create_directories(core);
    std::ofstream(core / "ftiens4.js") << "// script\n";
    // Each relative spelling, with or without a trailing "/" or "/.", resolves to this absolute
    // form with one trailing '/'.
    const std::string absolute = fs::canonical(core).string() + "/";
    const std::string relative = fs::relative(core, fs::current_path()).string();
    for (std::string const& given : {relative, relative + "/", "./" + relative + "/."})
        EXPECT_EQ(std::string(browser_files_folder(my_string(given.c_str()), my_string()).str),
                  absolute)
            << given;
    const std::string working = fs::current_path().string() + "/";
    // ".", "./" and an empty name all give the working folder.
    for (const char* given : {".", "./", ""})
        EXPECT_EQ(std::string(browser_files_folder(my_string(given), my_string()).str), working)
            << given;

    // A relative core directory given through name_run also gives absolute browser file names.
    name_run("proj.drp", relative, true);
    EXPECT_EQ(std::string(s.tree_script_file.str), absolute + "ftiens4.js");
    std::ostringstream header;
    write_results_header(header, s, true);
    // The style-sheet link in the XML header uses the absolute path with blanks escaped.
    const std::string link = replace_all(absolute, " ", "%20") + "DrovalenStyleSheet.xsl";
    EXPECT_NE(header.str().find("href=\"file:///" + link + "\""),
              std::string::npos)
        << header.str();
}

// A project and a core directory whose names hold a blank, '#', '%', '?' and
// a non-ASCII letter (UTF-8): every link of the pages and the XML style sheet
// reference hold them as "%XX", so that a browser reaches the files; the XML
// header stays ASCII, as its declared encoding needs.
TEST_F(ResultFramesTest, LinksWhateverTheNamesOfTheProjectAndTheCoreDirectory)
{
    const std::string odd = "#1 %?\xC3\xA9";
    // Each byte of the odd name escaped in turn: '#', blank, '%', '?' and the two UTF-8 bytes.
    const std::string escaped = "%231%20%25%3F%C3%A9";
    fs::path core = dir / ("c" + odd);
    fs::create_directories(core);
    std::ofstream(core / "ftiens4.js") << "// script\n";
    // The temporary folder's own path needs no escaping, so the expected links can be built from
    // it as it is.
    ASSERT_EQ(link_escape(my_string(dir.string().c_str())).str, dir.string()) << "a plain folder";
    const std::string core_link = "file:///" + dir.string() + "/c" + escaped + "/";
    const std::string project = "p" + escaped;

    name_run("d" + odd + "/p" + odd + ".drp", core.string() + "/", true);
    write_result_frames(s);
    std::string frameset = read_text(s.main_page_file.str);
    // The frameset links the tree page and the XML results relatively, by their escaped names.
    EXPECT_NE(frameset.find("<FRAME src=\"" + project + "_tree.htm\" name=\"treeframe\">\n"
                            "  <FRAME SRC=\"" + project + ".xml\" name=\"basefrm\">"),
              std::string::npos)
        << frameset;
    std::string page = read_text(s.tree_page_file.str);
    // Both core scripts are linked by escaped absolute file links, the project's tree data by its
    // escaped bare name.
    for (std::string const& script :
         {core_link + "ua.js", core_link + "ftiens4.js", project + ".js"})
        EXPECT_NE(page.find("<script src=\"" + script + "\"></script>"), std::string::npos) << page;

    std::ostringstream header;
    write_results_header(header, s, true);
    EXPECT_NE(header.str().find("\n<?xml-stylesheet type=\"text/xsl\" href=\"" + core_link
                                + "DrovalenStyleSheet.xsl\"?>\n"),
              std::string::npos)
        << header.str();
    // Every byte of the XML header is below 0x80.
    for (char c : header.str())
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << header.str();

    // The older pages link every file by its full path.
    write_older_result_frames(s);
    // Escaping the full results path must also cover the folder and project parts of the odd name.
    const std::string results_link = link_escape(my_string(s.results_file.str)).str;
    EXPECT_NE(read_text(s.main_page_file.str).find("SRC=\"file:///" + results_link + "\""),
              std::string::npos);
    EXPECT_NE(results_link.find("/d" + escaped + "/p" + escaped + ".res/p" + escaped + ".xml"),
              std::string::npos)
        << results_link;
}

// The HTML page and the XML file declare the encoding of the run's names.
TEST_F(ResultFramesTest, HeadersAndFootersAsWritten)
{
    name_run("proj.drp", "C:\\Drov alen\\", false);
    // Each encoding is written into the meta charset of the HTML and the XML declaration.
    for (const char* encoding : {kLatin1, kUtf8}) {
        SCOPED_TRACE(encoding);
        s.results_encoding = encoding;
        std::ostringstream html;
        write_results_header(html, s, false);
        write_results_footer(html, false);
        EXPECT_EQ(html.str(), "\n<html>\n<!--Drovalen results file-->\n\n<head>\n<meta charset=\""
                                  + std::string(encoding) + "\">\n<style>"
                                  "\nBODY {background-color: white; font-size: 8pt; font-family: "
                                  "Courier New}\n</style>\n</head>\n\n<body bgcolor=white>\n\n<PRE>\n"
                                  "\n</PRE>\n</body>\n</html>\n\n");

        std::ostringstream xml;
        write_results_header(xml, s, true);
        write_results_footer(xml, true);
        // The backslashed core directory appears in the style-sheet link with '/' and its blank as
        // %20.
        EXPECT_EQ(xml.str(), "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>"
                             "\n<?xml-stylesheet type=\"text/xsl\" "
                             "href=\"file:///C:/Drov%20alen/DrovalenStyleSheet.xsl\"?>"
                             "\n<!--Drovalen results file-->\n\n<Drovalen>\n\n<data>\n\n"
                             "\n</data>\n\n</Drovalen>\n\n");
    }
}

TEST_F(ResultFramesTest, OlderFramesHeaderAndFooterAsWritten)
{
    // The older pages work on the project's own settings, so the names go into those.
    Project project;
    settings& run = project.run_settings;
    name_run("my data/proj 1.drp", "C:\\Drov alen\\core\\", false, run);
    fs::path folder = dir / "my data" / "proj 1.res";
    std::string full = "file:///" + replace_all(folder.string(), " ", "%20") + "/";

    project.print_html_frames_output();
    // The older frameset matches the golden one except for a wider tree column and full links to
    // the tree page and results.
    std::string frameset = read_text(fs::path(DROV_TEST_DATA) / "result_browser" / "proj 1_main.htm");
    frameset = replace_all(frameset, "cols=\"200,*\"", "cols=\"250,*\"");
    frameset = replace_all(frameset, "\"proj%201_tree.htm\"", "\"" + full + "proj%201_tree.htm\"");
    frameset = replace_all(frameset, "\"proj%201.htm\"", "\"" + full + "proj%201.htm\"");
    EXPECT_EQ(read_text(folder / "proj 1_main.htm"), frameset);
    EXPECT_EQ(read_text(folder / "proj 1_tree.htm"),
              "\n<html>\n<!--Drovalen results tree file-->\n\n<head>"
              "\n<link rel=\"stylesheet\" href=\"file:///C:/Drov%20alen/core/ftie4style.css\">"
              "\n<script src=\"file:///C:/Drov%20alen/core/ua.js\"></script>"
              "\n<script src=\"file:///C:/Drov%20alen/core/ftiens4.js\"></script>"
              "\n<script src=\"" + full + "proj%201.js\"></script>"
              "\n<script>initializeDocument()</script>\n</head>\n"
              "\n<body topmargin=16 marginheight=16>\n</body>\n</html>\n");

    // The older results header and footer are written through the project's own stream.
    results.open(run.results_file.str, std::ios::out | std::ios::trunc);
    run.results_stream = &results;
    project.print_html_results_header();
    project.print_js_header();
    project.New_print_js_header(true);
    project.print_html_results_footer();
    run.results_stream = nullptr;
    results.close();
    EXPECT_EQ(read_text(run.results_file.str),
              "\n<html>\n<!--Drovalen results file-->\n\n<head>\n</head>\n<style>"
              "\nbody    { background : white; color : black; margin: 10 }\n</style>\n"
              "\n<body bgcolor=white>\n\n<PRE>\n"
              "\n</PRE>\n</body>\n</HTML>\n\n");
    // The two tree-file header calls create no tree file.
    EXPECT_FALSE(fs::exists(run.tree_data_file.str)) << "the tree-file headers write nothing";
}

TEST_F(ResultFramesTest, AppendedXmlRunsShareOneRootAndOneTree)
{
    name_run("proj.drp", "/core/", true);
    // Appending is asked for, so a second opening of an existing XML file continues it.
    s.append_results = 1;
    xmlOutput = true;
    ASSERT_EQ(open_results_file(s, results, true), ResultsOpening::created);
    s.results_stream = &results;
    start_results(s, ResultsOpening::created, true);
    print_js_aux_entry(s, 1, "", "Run of 08/12/26 at 18:55:29");
    results << "run one\n";
    write_results_footer(results, true);
    results.close();

    s.run_date = "08/12/26at18:56:00";
    // A later run date, so the second run gets its own anchor.
    ASSERT_EQ(open_results_file(s, results, true), ResultsOpening::continued);
    start_results(s, ResultsOpening::continued, true);
    print_js_aux_entry(s, 1, "", "Run of 08/12/26 at 18:56:00");
    results << "run two\n";
    write_results_footer(results, true);
    results.close();

    std::string text = read_text(s.results_file.str);
    // One root element for both runs, and as many closing data tags as opening ones.
    EXPECT_EQ(count_of(text, "<Drovalen>"), 1);
    EXPECT_EQ(count_of(text, "</Drovalen>"), 1);
    EXPECT_EQ(count_of(text, "<data>"), count_of(text, "</data>"));
    // Continuing reopens the data after the first run, and the second run's anchor, named by its
    // stamp, follows inside the same root.
    EXPECT_NE(text.find("run one\n\n</data>\n<data>\n\n</data>\n\n <A NAME=\"08_12_26at18_56_00\">"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - 22), "</data>\n\n</Drovalen>\n\n");
    std::string tree = read_text(s.tree_data_file.str);
    EXPECT_EQ(count_of(tree, "foldersTree = gFld("), 1);
    // One tree root in the tree file, with a run folder for each of the two runs.
    EXPECT_EQ(count_of(tree, "\taux1 = insFld(foldersTree"), 2);
}

// The tree of XML results to continue: a missing one is started anew, the
// results continued; one that cannot be looked at (a link that leads to
// itself) leaves the results and the tree as they are, noted as a file that
// cannot be read, where a new tree would lose the earlier runs' entries.
TEST_F(ResultFramesTest, TreeOfXmlResultsToContinueIsStartedAnewOnlyWhereMissing)
{
    name_run("proj.drp", "/core/", true);
    s.append_results = 1;
    xmlOutput = true;
    ASSERT_EQ(open_results_file(s, results, true), ResultsOpening::created);
    s.results_stream = &results;
    start_results(s, ResultsOpening::created, true);
    write_results_footer(results, true);
    results.close();

    // A missing tree gives continued_without_tree, and start_results writes a new tree with its
    // one root.
    fs::remove(s.tree_data_file.str);
    ASSERT_EQ(open_results_file(s, results, true), ResultsOpening::continued_without_tree);
    start_results(s, ResultsOpening::continued_without_tree, true);
    write_results_footer(results, true);
    results.close();
    EXPECT_EQ(count_of(read_text(s.tree_data_file.str), "foldersTree = gFld("), 1);
    EXPECT_EQ(count_of(read_text(s.results_file.str), "<Drovalen>"), 1);

    const std::string results_before = read_text(s.results_file.str);
    fs::remove(s.tree_data_file.str);
    // A link that points to itself cannot be read, unlike a missing file.
    fs::create_symlink(fs::path(s.tree_data_file.str).filename(), s.tree_data_file.str);
    // The tree cannot be read, so the results file is not opened and stays byte for byte as
    // before, with the link left in place.
    EXPECT_EQ(open_results_file(s, results, true), ResultsOpening::tree_unread);
    EXPECT_FALSE(results.is_open());
    EXPECT_EQ(read_text(s.results_file.str), results_before);
    EXPECT_TRUE(fs::is_symlink(s.tree_data_file.str));
    // Exactly one failure is recorded, with the system's message for the looping link.
    const std::vector<FileFailure> failures = take_file_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(file_failure_text(failures[0]),
              std::string(s.tree_data_file.str)
                  + " cannot be read: Too many levels of symbolic links");
}

// A results file that does not end whole (cut by a full disk or a killed
// run) is never continued: it is kept aside under a free name, and the run
// starts a new file.
TEST_F(ResultFramesTest, XmlFileWithoutFooterIsKeptAsideAndANewOneStarted)
{
    name_run("proj.drp", "/core/", true);
    s.append_results = 1;
    const std::string cut = "<Drovalen>\n<data>\ncut short";
    const std::filesystem::path folder = std::filesystem::path(s.results_file.str).parent_path();
    // The first cut file is kept under the plain name; the second finds that name taken and gets
    // "_2".
    const char* kept_names[] = {"proj_incomplete.xml", "proj_incomplete_2.xml"};
    for (const char* kept : kept_names) {
        std::ofstream(s.results_file.str) << cut;
        testing::internal::CaptureStderr();
        // A cut file is not continued even with appending on: a new file is created.
        ASSERT_EQ(open_results_file(s, results, true), ResultsOpening::created) << kept;
        std::string console = testing::internal::GetCapturedStderr();
        results << "new";
        results.close();
        EXPECT_EQ(read_text(s.results_file.str), "new");
        EXPECT_EQ(read_text(folder / kept), cut) << kept;
        EXPECT_NE(console.find("WARNING"), std::string::npos) << console;
        EXPECT_NE(console.find(kept), std::string::npos) << console;
        // The log gives the full path the cut file is kept under.
        EXPECT_NE(log_text().find(std::string("it is kept as \"") + (folder / kept).string()),
                  std::string::npos);
    }
    // The log names open_results_file as the function that wrote the warning.
    EXPECT_NE(log_text().find("\"open_results_file()\""), std::string::npos);
}

TEST_F(ResultFramesTest, NewHtmlResultsFileGetsItsHeaderAndANewTree)
{
    name_run("proj.drp", "/core/", false);
    s.append_results = 1;
    std::ofstream(s.results_file.str) << "old results";
    std::ofstream(s.tree_data_file.str) << "old tree entries\n";
    // An old HTML results file with appending on is still opened as created.
    ASSERT_EQ(open_results_file(s, results, false), ResultsOpening::created);
    s.results_stream = &results;
    start_results(s, ResultsOpening::created, false);
    results.close();
    // The file starts with the HTML header and the old tree entries are replaced by a new tree.
    EXPECT_EQ(read_text(s.results_file.str).rfind("\n<html>\n<!--Drovalen results file-->", 0), 0u);
    std::string tree = read_text(s.tree_data_file.str);
    EXPECT_EQ(tree.find("old tree entries"), std::string::npos);
    EXPECT_NE(tree.find("foldersTree = gFld("), std::string::npos);
}

TEST_F(ResultFramesTest, UnwritableBrowserFilesAreReported)
{
    name_run("proj.drp", "/core/", false);
    // A main page in a folder that does not exist cannot be written.
    s.main_page_file = (dir / "missing" / "proj_main.htm").string().c_str();
    write_result_frames(s);
    // The failure is logged with the page's path, and the tree page is still written.
    EXPECT_NE(log_text().find("missing/proj_main.htm"), std::string::npos);
    EXPECT_TRUE(fs::exists(s.tree_page_file.str));
}

TEST(RemovePath, CutsAfterTheLastSlashOnly)
{
    // Only '/' separates: a backslash stays in the name, and a name ending in '/' leaves "".
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c.htm", "c.htm"}, {"c.htm", "c.htm"}, {"a/", ""}, {"a\\b.htm", "a\\b.htm"}};
    for (auto const& c : cases) {
        my_string name(c.first);
        removePath(name);
        EXPECT_STREQ(name.str, c.second) << c.first;
    }
}

}  // namespace
