#include "core/xml.h"
#include "core/end_reading.h"
#include "core/file_helpers.h"
#include "core/input_file.h"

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

// The number of continuation bytes after a UTF-8 lead byte and the range
// of the first of them (narrower after E0, ED, F0 and F4, which would
// otherwise begin overlong forms, surrogates or code points beyond U+10FFFF);
// 0 continuations: an ASCII byte; -1: a byte that cannot begin a character.
struct Utf8Lead {
    int continuations;
    unsigned char low, high;
};

Utf8Lead utf8_lead(unsigned char c)
{
    if (c < 0x80)
        return {0, 0, 0};
    if (c >= 0xC2 && c <= 0xDF)
        return {1, 0x80, 0xBF};
    if (c == 0xE0)
        return {2, 0xA0, 0xBF};
    if (c == 0xED)
        return {2, 0x80, 0x9F};
    if (c >= 0xE1 && c <= 0xEF)
        return {2, 0x80, 0xBF};
    if (c == 0xF0)
        return {3, 0x90, 0xBF};
    if (c >= 0xF1 && c <= 0xF3)
        return {3, 0x80, 0xBF};
    if (c == 0xF4)
        return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

}  // namespace

bool valid_utf8(std::string const& bytes)
{
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(bytes[i]));
        if (lead.continuations < 0 || static_cast<std::size_t>(lead.continuations) >= n - i)
            return false;
        for (int k = 1; k <= lead.continuations; ++k) {
            const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
            const unsigned char low = k == 1 ? lead.low : 0x80;
            const unsigned char high = k == 1 ? lead.high : 0xBF;
            if (c < low || c > high)
                return false;
        }
        i += 1 + lead.continuations;
    }
    return true;
}

namespace {

// False at the first line of `in` that is not UTF-8, which ends the reading;
// `beyond_ascii` is set by a line that holds other bytes than ASCII.
bool all_utf8(std::istream& in, bool& beyond_ascii)
{
    for (std::string line; std::getline(in, line);) {
        if (!valid_utf8(line))
            return false;
        for (char c : line)
            beyond_ascii = beyond_ascii || static_cast<unsigned char>(c) >= 0x80;
    }
    return true;
}

}  // namespace

const char* names_encoding(std::vector<std::string> const& files)
{
    bool beyond_ascii = false;
    for (std::string const& name : files) {
        InputFile in(name.c_str(), true);
        const bool utf8 = all_utf8(in, beyond_ascii);
        // A file read only up to its first line that is not UTF-8 may have
        // changed meanwhile: its failure, not that line, decides.
        end_reading(in);
        if (!utf8)
            return kLatin1;
    }
    return beyond_ascii ? kUtf8 : kLatin1;
}

my_string link_escape(my_string const& path)
{
    std::string out;
    for (char const* p = path.str; *p; ++p) {
        const char c = *p;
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
    const bool drive = path.is_drive_path();
    const int kept = drive ? 2 : 0;
    // A path written on another system separates its folders by backslashes;
    // here a backslash is part of a name.
    my_string rest(path.str + kept);
    if (drive)
        rest.convert_to_slash();
    return my_string("file:///") + std::string(path.str, kept).c_str() + link_escape(rest);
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
