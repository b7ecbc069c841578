// XML result tags.
//
// With XML output the result file is one document whose running text sits in
// an open <data> element; every tagged section (a table, the settings, a
// reference) is cut out of it by a tag of its own. The classes here only
// produce the texts; the callers write them to the result stream.
#ifndef DROV_CORE_XML_H
#define DROV_CORE_XML_H

#include <ostream>
#include <string>
#include <vector>

#include "core/my_string.h"

// True while entries of the result browser's navigation tree are written;
// the selection scan clears it while it runs its internal analyses. (The
// flag xmlOutput, XML or HTML results, is with the other globals in app/glbobj.h.)
extern bool htmlOutput;

// Escapes &, <, > and " so that the text can stand inside an attribute value
// or an element of the XML result file; without `quotes` a " stays as it is,
// as the running text of an HTML page may hold it. A control character that
// XML 1.0 cannot hold in any form (0x01-0x1F but tab, line feed and carriage
// return) is written as its visible symbol, U+2401-U+241F ("&#x2401;" for
// 0x01), one character wide as the byte it stands for.
my_string xml_escape(my_string const& text, bool quotes = true);

// A file name, a path or an anchor name as it stands in a link (a URL) of the
// result pages: letters, digits, '/' and "-._~" as they are; every other
// byte (a blank, '#', '%', '?', a backslash, each byte of a UTF-8 letter)
// as '%' and its two upper-case hex digits ("my dir" gives "my%20dir"), so
// that a browser reaches the file whatever its name. The link holds no
// character that markup or a JavaScript string would have to escape.
my_string link_escape(my_string const& path);

// The absolute file link of a path: "file:///" and the path escaped as a link,
// the colon of a Windows drive at its start ("C:/") kept, and the backslashes
// of such a path taken as slashes. A path beginning
// with '/' gives four slashes after "file:", which browsers read alike.
my_string file_url(my_string const& path);

// The encodings a result file may declare for the names it takes from the
// project's files as they are, byte for byte.
inline const char* const kLatin1 = "ISO-8859-1";
inline const char* const kUtf8 = "UTF-8";

// Whether the bytes are valid UTF-8: no stray continuation byte, no sequence
// cut short, no overlong form, no surrogate, nothing beyond U+10FFFF.
bool valid_utf8(std::string const& bytes);

// The encoding of the names that the results take from these files (a
// project file and the files it names): UTF-8 when they hold a character
// beyond ASCII and every line of every file is valid UTF-8; ISO-8859-1
// otherwise, in which any byte is a character (a file of ASCII alone, a
// file written in Latin-1, a file not there or refused, such as a FIFO). A
// UTF-8 sequence never holds a line end, so the files are checked line by
// line. A file whose open or read failed, or that changed while it was
// read, throws its failure (ReadFailed).
const char* names_encoding(std::vector<std::string> const& files);

// One element of the XML result file, with at most one attribute.
class TXmlTag {
public:
    my_string name;       // element name (callers may extend it with +=)
    my_string attribute;  // name of the optional attribute
    my_string value;      // value of that attribute

    // Start date of the current run, carried by every opening tag;
    // "not set yet" until the first run sets it.
    static my_string time;

    explicit TXmlTag(char const* tag_name);

    my_string open();   // closes the running data element and opens this tag
    my_string close();  // closes this tag and opens a new data element
    my_string write();  // plain opening tag
    my_string end();    // plain closing tag
};

// A header block written between two data elements.
class THeader {
public:
    my_string text;
    explicit THeader(my_string const& header_text) : text(header_text) {}
};

// An HTML anchor kept between two data elements of the XML text.
class xml_anchor {
public:
    my_string name;
    explicit xml_anchor(my_string const& anchor_name) : name(anchor_name) {}
};

std::ostream& operator<<(std::ostream& os, THeader const& header);
std::ostream& operator<<(std::ostream& os, xml_anchor const& anchor);

// The tags that the whole document shares.
class DroXmlTags {
public:
    static TXmlTag rootTag;    // "Drovalen", the document's root element
    static TXmlTag refTag;     // "reference"
    static TXmlTag dataTag;    // "data", the running element
    static TXmlTag headerTag;  // "header"
};

#endif
