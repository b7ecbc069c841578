// The lines of a Mega file without their comments in square brackets, each
// "!Title" statement one line (see mega_lines.h).
#include "translator/mega_lines.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "translator/imp_exp.h"

namespace mega_lines {

bool begins_with(std::string_view text, std::string_view key)
{
    return text.size() >= key.size()
           && std::equal(key.begin(), key.end(), text.begin(), [](char k, char c) {
                  return std::toupper(static_cast<unsigned char>(c)) == k;
              });
}

bool is_taxon_line(std::string const& text)
{
    return !text.empty() && text[0] == '#';
}

bool is_statement_line(std::string const& text)
{
    std::string_view kept = imp_exp::trimmed(text);
    return !kept.empty() && kept[0] == '!';
}

namespace {

// Whether the brackets of a line, read as anywhere else, close a comment
// that is not open or leave one open at its end.
bool uneven_brackets(std::string_view text)
{
    int depth = 0;
    bool quoted = false;
    for (char c : text) {
        if (depth == 0 && c == '"')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == '[')
            ++depth;
        else if (c == ']' && --depth < 0)
            return true;
    }
    return depth != 0;
}

// A line that begins with "[" and ends with "]", blanks around them aside,
// whose brackets do not pair up, is one comment whatever brackets it holds
// where a taxon line follows it: EMBOSS writes a sequence's description so,
// right before the sequence's taxon line, and a description may hold "[" or
// "]" of its own. A line whose brackets pair up ("[1] ACGT [4]") is read as
// any other, keeping what stands between its comments; so is one that no
// taxon line follows, whose stray "]" is refused ("[5] TTTT ]" among a
// taxon's data).
bool is_comment_line(std::string const& text)
{
    std::string_view kept = imp_exp::trimmed(text);
    return kept.size() >= 2 && kept.front() == '[' && kept.back() == ']'
           && uneven_brackets(kept);
}

// The text, or its first 60 characters and "..." where it is longer.
std::string shortened(std::string_view text)
{
    constexpr std::size_t kShown = 60;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

// The square-bracket comments of a Mega file, taken out line by line.
class BracketComments {
public:
    std::string fault;  // "" while the comments are sound

    // `comment_lines`: a line of uneven brackets between "[" and "]" right
    // before a taxon line is one comment (see is_comment_line).
    explicit BracketComments(bool comment_lines) : comment_lines(comment_lines) {}

    bool open() const { return depth > 0; }

    // Whether a line was taken as one comment.
    bool took_comment_line() const { return took_line; }

    // The warnings on the taxa that comments leave out, said once the file's
    // reading is settled; the console names the file `source`.
    void say_warnings(std::string_view source) const
    {
        for (std::string const& text : warnings)
            imp_exp::warn(text, source);
    }

    // Takes the comments out of `text`, line `number` of the file; `whole`
    // when `text` is that whole line, not what follows a title on it, and
    // `before_taxon` when the next line of the file is a taxon line. A
    // taxon's name, a "TITLE:" line and text between double quotes are no
    // comment. True when the line held a comment, or was inside one.
    bool take_out(std::string& text, int number, bool whole, bool before_taxon)
    {
        if (depth > 0 && is_taxon_line(text) && !hold_taxon(text, number))
            return false;
        bool held = depth > 0;
        if (depth == 0 && begins_with(text, "TITLE:"))
            return false;
        std::size_t at = depth == 0 && whole && is_taxon_line(text)
                             ? std::min(text.find_first_of(" \t"), text.size())
                             : 0;
        // Most lines hold no bracket: they are kept as they are.
        if (depth == 0 && std::none_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                                       [](char c) { return c == '[' || c == ']'; }))
            return false;
        if (depth == 0 && whole && before_taxon && comment_lines && is_comment_line(text)) {
            // Said, as the same line among a taxon's data would be data
            // with a stray "]" ("[5] TTTT ]"), whose sites this reading drops.
            warnings.push_back("line " + std::to_string(number) + " of the Mega file (\""
                               + shortened(imp_exp::trimmed(text))
                               + "\") is read as one comment, the description of the taxon on "
                                 "the next line, as its brackets do not pair up");
            text.clear();
            took_line = true;
            return true;
        }
        std::string kept = text.substr(0, at);
        bool quoted = false;
        for (; at < text.size(); ++at) {
            char c = text[at];
            if (depth == 0 && c == '"')
                quoted = !quoted;
            if (!quoted && c == '[') {
                if (depth++ == 0)
                    opening(number, whole && imp_exp::is_line_blank(kept));
                held = true;
            } else if (depth > 0) {
                if (c == ']' && --depth == 0)
                    closing(number);
            } else if (!quoted && c == ']') {
                fault = "The \"]\" on line " + std::to_string(number)
                        + " of the Mega file closes no comment (no \"[\" is open before it): "
                          "nothing is read";
                return held;
            } else {
                kept += c;
            }
        }
        text = std::move(kept);
        return held;
    }

    // At the end of the file: a comment still open is refused.
    void finish()
    {
        if (depth > 0 && fault.empty())
            fault = "The comment that line " + std::to_string(opened)
                    + " of the Mega file opens with \"[\" is not closed: nothing is read";
    }

private:
    bool comment_lines;
    bool took_line = false;
    std::vector<std::string> warnings;
    int depth = 0;                        // the comments open, nested ones counted
    int opened = 0;                       // the line of the outermost one
    bool alone = false;                   // it opened on a line of its own
    int held_taxa = 0;                    // the taxon lines it holds
    std::string first_taxon, last_taxon;  // their line and name

    void opening(int number, bool on_its_own)
    {
        opened = number;
        alone = on_its_own;
        held_taxa = 0;
    }

    // A taxon line within the comment: held when the comment opened on a
    // line of its own, else the fault.
    bool hold_taxon(std::string const& text, int number)
    {
        if (!alone) {
            fault = "The comment that line " + std::to_string(opened)
                    + " of the Mega file opens with \"[\" is not closed before line "
                    + std::to_string(number)
                    + ", a taxon line, which it would take in: nothing is read";
            return false;
        }
        std::string taxon = "line " + std::to_string(number) + " (\""
                            + text.substr(1, text.find_first_of(" \t") - 1) + "\")";
        if (held_taxa++ == 0)
            first_taxon = taxon;
        last_taxon = taxon;
        return true;
    }

    void closing(int number)
    {
        if (held_taxa == 0)
            return;
        std::string held = held_taxa == 1
                               ? "the taxon " + first_taxon + ", which is left out"
                               : std::to_string(held_taxa) + " taxon lines, from " + first_taxon
                                     + " to " + last_taxon + ", which are left out";
        warnings.push_back("the comment from line " + std::to_string(opened) + " to line "
                           + std::to_string(number) + " of the Mega file holds " + held);
    }
};

// Where a "!Title" statement that begins on lines[first] ends: the line and
// the place of its semicolon outside square brackets (the title is free
// text, which may hold brackets and run over lines up to a taxon line or
// another statement). Without one, as a title of one line: its first
// semicolon, npos without one.
std::pair<std::size_t, std::size_t> title_end(std::vector<std::string> const& lines,
                                              std::size_t first)
{
    int depth = 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string const& text = lines[i];
        if (i > first && (is_taxon_line(text) || is_statement_line(text)))
            break;
        for (std::size_t at = 0; at < text.size(); ++at) {
            depth += text[at] == '[';
            depth -= text[at] == ']' && depth > 0;
            if (text[at] == ';' && depth == 0)
                return {i, at};
        }
    }
    return {first, lines[first].find(';')};
}

// The "!Title" statement from lines[first] up to its semicolon as one line,
// the blanks where its lines join made one.
std::string title_statement(std::vector<std::string> const& lines, std::size_t first,
                            std::pair<std::size_t, std::size_t> end)
{
    bool one_line = end.first == first && end.second != std::string::npos;
    std::string text = lines[first].substr(0, one_line ? end.second + 1 : std::string::npos);
    for (std::size_t i = first + 1; i <= end.first; ++i) {
        std::string_view part = lines[i];
        part = imp_exp::trimmed(i == end.first ? part.substr(0, end.second + 1) : part);
        if (part.empty())
            continue;
        text.erase(text.find_last_not_of(" \t") + 1);
        (text += ' ') += part;
    }
    return text;
}

} // namespace

std::size_t title_semicolon(std::string const& statement)
{
    return title_end({statement}, 0).second;
}

namespace {

void read_all(std::istream& in, std::vector<std::string>& lines)
{
    lines.clear();
    std::string text;
    while (imp_exp::read_line(in, text))
        lines.push_back(std::move(text));
}

// Takes the comments out of the file's lines, in place.
void take_comments(std::vector<std::string>& lines, BracketComments& comments)
{
    // Each line of the file gives at most one, so the lines taken never
    // overtake those still to be read.
    std::size_t taken = 0;
    std::string text;
    for (std::size_t i = 0; i < lines.size() && comments.fault.empty(); ++i) {
        if (!comments.open() && begins_with(imp_exp::trimmed(lines[i]), "!TITLE")) {
            auto end = title_end(lines, i);
            std::string rest;
            if (end.second != std::string::npos)
                rest = lines[end.first].substr(end.second + 1);
            comments.take_out(rest, static_cast<int>(end.first) + 1, false, false);
            text = title_statement(lines, i, end) + rest;
            i = end.first;
        } else {
            const bool before_taxon = i + 1 < lines.size() && is_taxon_line(lines[i + 1]);
            text = std::move(lines[i]);
            if (comments.take_out(text, static_cast<int>(i) + 1, true, before_taxon)
                && imp_exp::is_line_blank(text))
                continue;
        }
        lines[taken++] = std::move(text);
    }
    lines.resize(taken);
    comments.finish();
}

} // namespace

std::string read(std::istream& in, std::string_view source, std::vector<std::string>& lines)
{
    const std::istream::pos_type start = in.tellg();
    read_all(in, lines);
    // A read that failed (the stream is bad) ends the file unsaid: nothing
    // is taken of it, and no warning is made on the lines it cut.
    if (in.bad()) {
        lines.clear();
        return std::string(source) + " cannot be read whole: nothing is read";
    }
    BracketComments comments(true);
    take_comments(lines, comments);
    // A line taken as one comment ("[taxa left out [by QC]") may instead
    // open a block of lines that a "]" later closes: where the file is
    // sound only so, it is read so.
    if (!comments.fault.empty() && comments.took_comment_line()
        && start != std::istream::pos_type(-1)) {
        in.clear();
        if (in.seekg(start)) {
            std::vector<std::string> again;
            BracketComments nested(false);
            read_all(in, again);
            if (in.bad()) {
                lines.clear();
                return std::string(source) + " cannot be read whole: nothing is read";
            }
            take_comments(again, nested);
            if (nested.fault.empty()) {
                lines.swap(again);
                comments = std::move(nested);
            }
        }
    }
    comments.say_warnings(source);
    return comments.fault;
}

} // namespace mega_lines
