// The navigation tree of the result browser: its statements, the anchors
// that section entries write into the results, and the sample anchor.

#include "project/result_tree.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

#include "model/population.h"
#include "result_browser_fixture.h"

namespace {

// Each case pairs one call with the single JavaScript statement it must write. A document at level
// n is inserted into auxn, or into foldersTree at level 0. A folder at level n becomes auxn and
// hangs from aux(n-1), or from foldersTree at level 1. Every statement is indented by n tabs.
TEST(TreeStatements, LevelsParentsIndentationAndEscaping)
{
    struct Case {
        bool folder;
        int level;
        const char* title;
        const char* link;
        const char* line;
    };
    // In the last case the title is HTML-escaped (quote to &quot;, <, > and &), then its backslash
    // is doubled and its apostrophe escaped for the JavaScript string. The link only gets the
    // JavaScript escaping, so its quote becomes \" and not &quot;. An existing %20 in a link is
    // left as it is.
    const Case cases[] = {
        {false, 0, "Drovalen log file", "Drovalen_log.txt",
         "insDoc(foldersTree, gLnk(\"R\", \"Drovalen log file\", \"Drovalen_log.txt\"))\n"},
        {true, 1, "Run of 08/12/26 at 18:55:29", "proj.htm#08_12_26at18_55_29",
         "\taux1 = insFld(foldersTree, gFld(\"Run of 08/12/26 at 18:55:29\", "
         "\"proj.htm#08_12_26at18_55_29\"))\n"},
        {true, 2, "Samples", "", "\t\taux2 = insFld(aux1, gFld(\"Samples\", \"\"))\n"},
        {false, 2, "Pop 1", "proj%201.htm#x",
         "\t\tinsDoc(aux2, gLnk(\"R\", \"Pop 1\", \"proj%201.htm#x\"))\n"},
        {true, 3, "Sub", "", "\t\t\taux3 = insFld(aux2, gFld(\"Sub\", \"\"))\n"},
        {false, 1, "a\\b \"c\" <d> & 'e'", "a\\b.htm#\"",
         "\tinsDoc(aux1, gLnk(\"R\", \"a\\\\b &quot;c&quot; &lt;d&gt; &amp; \\'e\\'\", "
         "\"a\\\\b.htm#\\\"\"))\n"},
    };
    // A fresh stream for each case, so each expectation sees exactly one statement.
    for (Case const& c : cases) {
        std::ostringstream out;
        TJSOut js(out);
        if (c.folder)
            js.aux(c.level, my_string(c.title), my_string(c.link));
        else
            js.doc(c.level, my_string(c.title), my_string(c.link));
        // Streaming the title names the failing case in the report.
        EXPECT_EQ(out.str(), c.line) << c.title;
    }
}

TEST(TreeStatements, SettingsBlockAndRoot)
{
    std::ostringstream out;
    TJSOut(out).foldersTree(my_string("C:\\my core\\"), my_string("unused/"),
                            my_string("DROVALEN RESULTS (proj 1.drp)"), my_string());
    EXPECT_EQ(out.str(),
              "\nUSETEXTLINKS = 1\nSTARTALLOPEN = 0\nWRAPTEXT = 1\nPRESERVESTATE = 0\nHIGHLIGHT = 1"
              "\nICONPATH = 'file:///C:/my%20core/'    //change if the gif's folder is a "
              "subfolder, for example: 'images/'"
              "\n\nfoldersTree = gFld(\"<i>DROVALEN RESULTS (proj 1.drp)</i>\", \"\")\n");
}

// With failbit already set, neither call may add text to the buffer.
TEST(TreeStatements, FailedStreamGetsNothing)
{
    std::ostringstream out;
    out.setstate(std::ios::failbit);
    TJSOut js(out);
    js.doc(0, my_string("a"), my_string("b"));
    js.aux(1, my_string("a"), my_string("b"));
    // clear() resets only the state flags, so str() then returns whatever the two calls left in
    // the buffer.
    out.clear();
    EXPECT_EQ(out.str(), "");
}

// A name in the running text of the results: escaped (quotes in the XML file
// only), and padded by its own length to the field width, on either side as
// the stream adjusts.
TEST(ResultText, EscapesAndPadsByTheNamesOwnLength)
{
    // Width is set just before the name and left picks the adjustment; text is the expected
    // rendering of the name alone.
    struct Case {
        bool xml;
        const char* name;
        int width;
        bool left;
        const char* text;
    };
    // Padding counts the raw name, not its escaped form. "A&B" has 3 characters, so width 8 gives
    // 5 blanks even though "A&amp;B" is 7 long. For "a\"3" width 4 gives one blank in both modes,
    // and only the XML case turns the quote into &quot;. The apostrophe in "<Oak's>" stays even in
    // XML. "A\x01b" counts as 3, so width 5 gives 2 blanks.
    const Case cases[] = {
        {false, "Be<ch>", 0, false, "Be&lt;ch&gt;"},
        {false, "A&B", 8, false, "     A&amp;B"},
        {true, "A&B", 8, true, "A&amp;B     "},
        {true, "a\"3", 4, false, " a&quot;3"},
        {false, "a\"3", 4, false, " a\"3"},
        {true, "<Oak's>", 5, false, "&lt;Oak's&gt;"},  // wider than the field: no padding
        {false, "Ash", 5, false, "  Ash"},
        // a control character stands as its visible symbol, one character wide
        {true, "A\x01" "b", 5, false, "  A&#x2401;b"},
    };
    // xmlOutput is global and changes what result_text writes. It is saved here and restored after
    // the loop so later tests keep their setting.
    const bool kept = xmlOutput;
    for (Case const& c : cases) {
        xmlOutput = c.xml;
        std::ostringstream out;
        // The "|" and the number after the name check the stream state it leaves behind. The width
        // must be used up, because the "|" gets no padding. The adjustment must persist, so the
        // number prints as "1  " or "  1".
        out << std::setw(c.width) << (c.left ? std::left : std::right) << std::setfill(' ')
            << result_text(my_string(c.name)) << "|" << std::setw(3) << 1;
        EXPECT_EQ(out.str(), std::string(c.text) + (c.left ? "|1  " : "|  1")) << c.name;
    }
    xmlOutput = kept;
}

class TreeEntryTest : public ResultBrowserTest {};

// The anchor is the run stamp with its '/' and ':' turned into '_'. An aux entry with an empty
// suffix writes the bare stamp, and a doc entry appends its suffix. The link drops the directory
// "my data", replaces .drp with .htm and escapes the blank as %20.
TEST_F(TreeEntryTest, SectionEntriesWriteAnchorAndStatementInHtmlAndXml)
{
    name_run("my data/proj 1.drp", "/core/", false);
    open_results();
    print_js_aux_entry(s, 1, "", "Run of 08/12/26 at 18:55:29");
    print_js_doc_entry(s, 1, "_run_information", "Settings");
    xmlOutput = true;
    // Once xmlOutput is set, the anchor is written between a closing </data> and a new <data>, so
    // it stands outside the data element. The tree statement has the same form as in HTML.
    print_js_doc_entry(s, 2, "_pop_amova_dm", "Euclidean distances");

    EXPECT_EQ(results_text(),
              "<A NAME=\"08_12_26at18_55_29\"></A>\n"
              "<A NAME=\"08_12_26at18_55_29_run_information\"></A>\n"
              "</data>\n\n <A NAME=\"08_12_26at18_55_29_pop_amova_dm\"></A> \n<data>\n\n");
    EXPECT_EQ(read_text(s.tree_data_file.str),
              "\taux1 = insFld(foldersTree, gFld(\"Run of 08/12/26 at 18:55:29\", "
              "\"proj%201.htm#08_12_26at18_55_29\"))\n"
              "\tinsDoc(aux1, gLnk(\"R\", \"Settings\", "
              "\"proj%201.htm#08_12_26at18_55_29_run_information\"))\n"
              "\t\tinsDoc(aux2, gLnk(\"R\", \"Euclidean distances\", "
              "\"proj%201.htm#08_12_26at18_55_29_pop_amova_dm\"))\n");
}

// The anchor joins the run stamp, the kind passed in ("group" or "samp") and sample_index. The
// tree entry is a level-2 document titled with the population's name.
TEST_F(TreeEntryTest, SampleAnchorOfPop1AsGroup3)
{
    name_run("proj.drp", "/core/", false);
    open_results();
    Population pop(my_string("Pop 1"));
    // Set directly, so both anchors end in 3.
    pop.sample_index = 3;
    pop.print_population_anchor(2, s, "group");
    pop.print_population_anchor(2, s, "samp");

    EXPECT_EQ(results_text(), "<A NAME=\"08_12_26at18_55_29_group3\"></A>\n"
                              "<A NAME=\"08_12_26at18_55_29_samp3\"></A>\n");
    EXPECT_EQ(read_text(s.tree_data_file.str),
              "\t\tinsDoc(aux2, gLnk(\"R\", \"Pop 1\", \"proj.htm#08_12_26at18_55_29_group3\"))\n"
              "\t\tinsDoc(aux2, gLnk(\"R\", \"Pop 1\", \"proj.htm#08_12_26at18_55_29_samp3\"))\n");

    // A second run appended later gets anchors that differ by their stamps.
    s.run_date = "09/12/26at07:00:01";
    // The same call now gives an anchor stamped 09_12_26at07_00_01. A search is used because the
    // results already hold the two earlier anchors.
    pop.print_population_anchor(2, s, "group");
    EXPECT_NE(results_text().find("<A NAME=\"09_12_26at07_00_01_group3\"></A>\n"), std::string::npos);
}

TEST_F(TreeEntryTest, LostTreeFileKeepsTheAnchorAndIsReportedOnce)
{
    name_run("proj.drp", "/core/", false);
    open_results();
    // Only the tree path is replaced after open_results. The results file stays usable while each
    // tree write meets an invalid stream.
    s.tree_data_file = (dir / "no such folder" / "proj.js").string().c_str();
    print_js_doc_entry(s, 1, "_a", "A");
    print_js_aux_entry(s, 1, "_b", "B");
    print_js_drovalen_log_entry(s);

    // Both anchors still reach the results; only the tree statements are lost.
    EXPECT_EQ(results_text(), "<A NAME=\"08_12_26at18_55_29_a\"></A>\n"
                              "<A NAME=\"08_12_26at18_55_29_b\"></A>\n");
    std::string log = log_text();
    std::string warning = "\"print_js_doc_entry()\" : invalid stream";
    EXPECT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_NE(log.find("no such folder/proj.js"), std::string::npos);
    // No second warning means the aux entry and the log entry add no report after the first one.
    EXPECT_EQ(log.find("#[WARNING # 2]"), std::string::npos) << log;
}

TEST_F(TreeEntryTest, NewTreeFileHasRootAndLogEntry)
{
    name_run("proj.drp", "/my core/", false);
    start_tree_file(s);
    EXPECT_EQ(read_text(s.tree_data_file.str),
              "\nUSETEXTLINKS = 1\nSTARTALLOPEN = 0\nWRAPTEXT = 1\nPRESERVESTATE = 0\nHIGHLIGHT = 1"
              "\nICONPATH = 'file:////my%20core/'    //change if the gif's folder is a "
              "subfolder, for example: 'images/'"
              "\n\nfoldersTree = gFld(\"<i>DROVALEN RESULTS (proj.drp)</i>\", \"\")\n"
              "insDoc(foldersTree, gLnk(\"R\", \"Drovalen log file\", \"Drovalen_log.txt\"))\n");
}

// A project and a core directory whose names hold a blank, '#', '%', '?' and
// a non-ASCII letter: the tree links the results file, its anchors and the
// icon folder by escaped links, while the anchor in the results keeps its name.
TEST_F(TreeEntryTest, LinksWhateverTheNamesOfTheProjectAndTheCoreDirectory)
{
    // escaped is odd in link form: '1' stays, while '#', the blank, '%', '?' and each of the two
    // non-ASCII bytes become %XX.
    const std::string odd = "#1 %?\xC3\xA9";
    const std::string escaped = "%231%20%25%3F%C3%A9";
    // The tree links p<escaped>.htm: the directory part is dropped and .drp becomes .htm.
    name_run("d" + odd + "/p" + odd + ".drp", "/c" + odd + "/", false);
    open_results();
    start_tree_file(s);
    // A suffix with a blank keeps the blank in the results anchor, while the link writes it as
    // %20.
    print_js_doc_entry(s, 2, "_shared haplotypes", "Shared haplotypes");

    EXPECT_EQ(results_text(), "<A NAME=\"08_12_26at18_55_29_shared haplotypes\"></A>\n");
    const std::string tree = read_text(s.tree_data_file.str);
    EXPECT_NE(tree.find("\nICONPATH = 'file:////c" + escaped + "/'    //"), std::string::npos)
        << tree;
    // The document follows the log entry directly, so start_tree_file and the doc entry write into
    // the same file in order.
    EXPECT_NE(tree.find("gLnk(\"R\", \"Drovalen log file\", \"Drovalen_log.txt\"))\n"
                        "\t\tinsDoc(aux2, gLnk(\"R\", \"Shared haplotypes\", \"p" + escaped
                        + ".htm#08_12_26at18_55_29_shared%20haplotypes\"))\n"),
              std::string::npos)
        << tree;
}

}  // namespace
