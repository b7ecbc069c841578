// The lines of a Mega file as its reader takes them: the comments in square
// brackets taken out and each "!Title" statement made one line.
//
// Text between square brackets is a comment wherever it stands but in a
// taxon's name, within double quotes, on a "TITLE:" line and in a "!Title"
// statement (free text, where the Mega writer puts the project's title): it
// may run over lines and hold comments of its own, and a line that holds
// nothing else is no line of the file. A line that begins with "[" and ends
// with "]" but whose brackets do not pair up is one comment whatever
// brackets it holds where a taxon line follows it: EMBOSS writes a
// sequence's description so right before its taxon line, brackets of the
// description included; where the file is sound only when such a line opens
// a comment that a later "]" closes, it is read so. Elsewhere such a line is
// read as any other, and its stray "]" refused.
// A comment that opens on a line of its own and does not close on it runs
// to its matching "]" over any lines, taxon lines too: that is how a block
// of taxa is left out, and the console and the log name the taxon lines it
// holds.
// A comment opened after a taxon's name or data that runs over a taxon line
// (a bracket left open in a description) would take in the taxa after it
// without a word, and a "]" that closes no comment would be read as a base:
// such a file is refused, as is one whose comment is not closed.
//
// A "!Title" statement runs to its semicolon outside brackets, over lines up
// to a taxon line or another statement, the blanks where they join made one;
// without such a semicolon it is a statement of one line that ends at its
// first semicolon, as the title of a bracket left open.
#ifndef DROV_TRANSLATOR_MEGA_LINES_H
#define DROV_TRANSLATOR_MEGA_LINES_H

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace mega_lines {

// True when the text begins with `key` (upper case), in any case.
bool begins_with(std::string_view text, std::string_view key);

bool is_taxon_line(std::string const& text);

// A line that begins a statement ("!Format ...;"), blanks before it allowed.
bool is_statement_line(std::string const& text);

// The place of the semicolon that ends the "!Title" statement of one line,
// npos without one.
std::size_t title_semicolon(std::string const& statement);

// The lines of the file as the reader takes them, in place of those in
// `lines`; "" when its comments are sound, else the reason that nothing is
// read, and no line where a read of the file failed (the stream bad): its
// reader names that failure (imp_exp::unable_to_read). The console's
// warnings on taxa that comments leave out name the file `source`.
std::string read(std::istream& in, std::string_view source, std::vector<std::string>& lines);

} // namespace mega_lines

#endif
