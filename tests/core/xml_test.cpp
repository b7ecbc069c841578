#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/xml.h"
#include "support/temp_log.h"

namespace {

// Sets the run time of the tags for one test and puts the old one back.
class RunTime {
public:
    explicit RunTime(const char* time) : saved(TXmlTag::time) { TXmlTag::time = time; }
    ~RunTime() { TXmlTag::time = saved; }

private:
    my_string saved;
};

std::string text(my_string const& s)
{
    return s.str;
}

TEST(TXmlTag, OpenCarriesTheAttributeOnlyWhenNameAndValueAreSet)
{
    RunTime time("01/02/03 at 04:05:06");
    struct Case {
        const char* attribute;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"", "", "</data> <tag time=\"01/02/03 at 04:05:06\">\n"},
        {"pop", "Lake 1", "</data> <tag pop=\"Lake 1\" time=\"01/02/03 at 04:05:06\">\n"},
        {"pop", "", "</data> <tag time=\"01/02/03 at 04:05:06\">\n"},
        {"", "Lake 1", "</data> <tag time=\"01/02/03 at 04:05:06\">\n"},
        // Values are escaped, so that the document stays well formed.
        {"pop", "A&\"B<c>", "</data> <tag pop=\"A&amp;&quot;B&lt;c&gt;\" time=\"01/02/03 at 04:05:06\">\n"},
        // A line end inside the value ends the tag there.
        {"pop", "two\nlines", "</data> <tag pop=\"two\n"},
    };
    for (Case const& c : cases) {
        TXmlTag tag("tag");
        tag.attribute = c.attribute;
        tag.value = c.value;
        EXPECT_EQ(text(tag.open()), c.expected) << c.attribute << "/" << c.value;
    }
}

TEST(TXmlTag, CloseWriteAndEnd)
{
    TXmlTag tag("mismatchSpatialExp");
    EXPECT_EQ(text(tag.close()), "</mismatchSpatialExp> <data>\n");
    EXPECT_EQ(text(DroXmlTags::rootTag.write()), "<Drovalen>\n");
    EXPECT_EQ(text(DroXmlTags::rootTag.end()), "</Drovalen>\n");
    EXPECT_EQ(text(DroXmlTags::dataTag.write()), "<data>\n");
    EXPECT_EQ(text(DroXmlTags::refTag.name), "reference");
    EXPECT_EQ(text(DroXmlTags::headerTag.name), "header");
}

TEST(TXmlTag, TimeReadsNotSetYetBeforeAnyRun)
{
    EXPECT_EQ(text(TXmlTag::time), "not set yet");
    TXmlTag tag("run");
    EXPECT_EQ(text(tag.open()), "</data> <run time=\"not set yet\">\n");
}

TEST(THeader, BlockBetweenTwoDataElements)
{
    std::ostringstream empty, escaped;
    empty << THeader(my_string(""));
    EXPECT_EQ(empty.str(), "\n</data>\n\n<header>\n\n</header>\n<data>\n\n");
    escaped << THeader(my_string("R&D <results>"));
    EXPECT_EQ(escaped.str(), "\n</data>\n\n<header>\nR&amp;D &lt;results&gt;\n</header>\n<data>\n\n");
}

// Markup is escaped; a control character that XML 1.0 cannot hold, even as a
// character reference, becomes a reference to its visible symbol, while tab,
// line feed, carriage return and bytes above 0x7F stay as they are.
TEST(XmlEscape, MarkupAndControlCharacters)
{
    struct Case {
        const char* text;
        bool quotes;
        const char* expected;
    };
    const Case cases[] = {
        {"R&D <\"x\">", true, "R&amp;D &lt;&quot;x&quot;&gt;"},
        {"R&D <\"x\">", false, "R&amp;D &lt;\"x\"&gt;"},
        {"a\x01" "b", true, "a&#x2401;b"},
        {"\x08\x0B\x0C\x0E\x1F", false, "&#x2408;&#x240B;&#x240C;&#x240E;&#x241F;"},
        {"tab\tline\ncr\r", true, "tab\tline\ncr\r"},
        {"Z\xFCrich \x7F", true, "Z\xFCrich \x7F"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(text(xml_escape(my_string(c.text), c.quotes)), c.expected) << c.text;
}

// Links of the result pages: only letters, digits, '/' and "-._~" stay as
// they are, every other byte is "%XX" (upper-case hex), and a file link keeps
// the colon of a Windows drive only at the start of its path.
TEST(LinkEscape, EveryByteButTheUnreservedOnesAsPercentCodes)
{
    const std::pair<const char*, const char*> names[] = {
        {"/home/u-1/x_y.z~/", "/home/u-1/x_y.z~/"},
        {"proj 1.htm", "proj%201.htm"},
        {"a#b%c?d", "a%23b%25c%3Fd"},
        {"caf\xC3\xA9 \xE9", "caf%C3%A9%20%E9"},  // UTF-8 and Latin-1 letters, byte by byte
        {"&<>\"'+;=,@[]!$()*:", "%26%3C%3E%22%27%2B%3B%3D%2C%40%5B%5D%21%24%28%29%2A%3A"},
        {"C:\\my core\\", "C%3A%5Cmy%20core%5C"},  // a relative name takes no drive
        {"back\\slash.htm", "back%5Cslash.htm"},
        {"", ""},
    };
    for (auto const& [name, link] : names)
        EXPECT_EQ(text(link_escape(my_string(name))), link) << name;

    const std::pair<const char*, const char*> paths[] = {
        {"/opt/my core/ftiens4.js", "file:////opt/my%20core/ftiens4.js"},
        {"C:\\Drov alen\\", "file:///C:/Drov%20alen/"},
        {"/a/back\\slash.res/", "file:////a/back%5Cslash.res/"},
        {"c:/a#1/", "file:///c:/a%231/"},
        {"/x/C:/", "file:////x/C%3A/"},
        {"1:/", "file:///1%3A/"},
    };
    for (auto const& [path, url] : paths)
        EXPECT_EQ(text(file_url(my_string(path))), url) << path;
}

TEST(XmlAnchor, AnchorBetweenTwoDataElements)
{
    std::ostringstream os;
    os << xml_anchor(my_string("pop\"1"));
    EXPECT_EQ(os.str(), "</data>\n\n <A NAME=\"pop&quot;1\"></A> \n<data>\n\n");
}

// Valid or not as Python's strict UTF-8 decoder judges the same bytes: the
// limits of each form of sequence on both sides.
TEST(Utf8, ValidSequencesAndTheirLimits)
{
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"Lac L\xC3\xA9man", true},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", true},  // Lodz with its Polish letters
        {"\xE2\x82\xAC", true},                    // the euro sign
        {"\xE0\xA0\x80", true},                    // U+0800, the first of three bytes
        {"\xED\x9F\xBF", true},                    // U+D7FF, below the surrogates
        {"\xF0\x90\x80\x80", true},                // U+10000, the first of four bytes
        {"\xF4\x8F\xBF\xBF", true},                // U+10FFFF, the last code point
        {"L\xE9man", false},                       // Latin-1
        {"\xFF", false},
        {"\x80", false},                           // a continuation without a lead
        {"\xC3", false},                           // cut short at the end
        {"\xE2\x82", false},
        {"\xE2\x82" "A", false},                   // cut short by an ASCII byte
        {"\xC0\xAF", false},                       // overlong forms
        {"\xC1\xBF", false},
        {"\xE0\x80\xAF", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xED\xA0\x80", false},                   // a surrogate
        {"\xF4\x90\x80\x80", false},               // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(valid_utf8(c.bytes), c.valid) << c.bytes;
}

// A project and the files it names decide together: UTF-8 only when one of
// them holds a letter beyond ASCII and none holds a byte UTF-8 cannot read.
TEST(Utf8, EncodingOfTheNamesOfAProjectsFiles)
{
    TempDir dir;
    const std::string ascii = dir.write_file("ascii.drp", "SampleName=\"Lake\"\n").string();
    const std::string utf8 = dir.write_file("utf8.txt", "a\nSampleName=\"Lac L\xC3\xA9man\"\n").string();
    const std::string latin1 = dir.write_file("latin1.txt", "SampleName=\"Lac L\xE9man\"\n").string();
    const std::string missing = (dir / "missing.txt").string();
    const struct {
        std::vector<std::string> files;
        const char* encoding;
    } cases[] = {
        {{ascii}, kLatin1},
        {{ascii, utf8}, kUtf8},
        {{utf8, missing}, kUtf8},
        {{latin1}, kLatin1},
        {{utf8, latin1}, kLatin1},
        {{latin1, utf8}, kLatin1},
        {{}, kLatin1},
    };
    for (auto const& c : cases) {
        std::string names;
        for (std::string const& f : c.files)
            names += f + " ";
        EXPECT_STREQ(names_encoding(c.files), c.encoding) << names;
    }
}

}  // namespace
