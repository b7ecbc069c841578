#include "core/xml.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

bool htmlOutput = true;

my_string TXmlTag::time("not set yet");

TXmlTag DroXmlTags::rootTag("Drovalen");
TXmlTag DroXmlTags::refTag("reference");
TXmlTag DroXmlTags::dataTag("data");
TXmlTag DroXmlTags::headerTag("header");

namespace {

// The character reference to the visible symbol of a control character.
std::string control_symbol(unsigned char byte)
{
    char reference[12];
    std::snprintf(reference, sizeof reference, "&#x%X;", 0x2400u + byte);
    return reference;
}

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Bytes that a link holds as they are: ASCII letters and digits, '/', and
// the characters that URLs never reserve.
bool plain_in_link(char c)
{
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || (c != '\0' && std::strchr("/-._~", c));
}

}  // namespace

my_string link_escape(my_string const& path)
{
    std::string out;
    for (char const* p = path.str; *p; ++p) {
        const char c = *p == '\\' ? '/' : *p;
        if (plain_in_link(c)) {
            out += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
            out += escape;
        }
    }
    return my_string(out.c_str());
}

my_string file_url(my_string const& path)
{
    const bool drive = path.length >= 2 && is_ascii_letter(path.str[0]) && path.str[1] == ':';
    const int kept = drive ? 2 : 0;
    return my_string("file:///") + std::string(path.str, kept).c_str()
           + link_escape(my_string(path.str + kept));
}

my_string xml_escape(my_string const& text, bool quotes)
{
    std::string out;
    for (char const* p = text.str; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += quotes ? "&quot;" : "\""; break;
        case '\t':
        case '\n':
        case '\r': out += *p; break;
        default:
            if (static_cast<unsigned char>(*p) < 0x20)
                out += control_symbol(static_cast<unsigned char>(*p));
            else
                out += *p;
        }
    }
    return my_string(out.c_str());
}

TXmlTag::TXmlTag(char const* tag_name) : name(tag_name) {}

my_string TXmlTag::open()
{
    std::ostringstream tag;
    tag << "</" << DroXmlTags::dataTag.name << "> <" << name;
    if (!attribute.is_null() && !value.is_null())
        tag << ' ' << attribute << "=\"" << xml_escape(value) << '"';
    tag << " time=\"" << xml_escape(time) << "\">";
    // Only the first line counts: a line end inside a name or value ends the tag.
    std::string line = tag.str();
    line = line.substr(0, line.find('\n'));
    line += '\n';
    return my_string(line.c_str());
}

my_string TXmlTag::close()
{
    std::string text = "</" + std::string(name.str) + "> <" + DroXmlTags::dataTag.name.str + ">\n";
    return my_string(text.c_str());
}

my_string TXmlTag::write()
{
    std::string text = "<" + std::string(name.str) + ">\n";
    return my_string(text.c_str());
}

my_string TXmlTag::end()
{
    std::string text = "</" + std::string(name.str) + ">\n";
    return my_string(text.c_str());
}

std::ostream& operator<<(std::ostream& os, THeader const& header)
{
    my_string const& data = DroXmlTags::dataTag.name;
    os << "\n</" << data << ">\n"
       << "\n<header>\n" << xml_escape(header.text) << "\n</header>\n"
       << "<" << data << ">\n\n";
    return os;
}

std::ostream& operator<<(std::ostream& os, xml_anchor const& anchor)
{
    my_string const& data = DroXmlTags::dataTag.name;
    os << "</" << data << ">\n\n"
       << " <A NAME=\"" << xml_escape(anchor.name) << "\"></A> \n"
       << "<" << data << ">\n\n";
    return os;
}
