// Phylip file to project text.
//
// A Phylip file opens with the number of sequences n and the number of
// characters L, two positive integers; every later line that is not blank is
// one sequence: its name in columns 1 to 10, its data from column 11 on. The
// sequences become the haplotypes, of count 1 each, of the one sample
// "Population1", as STANDARD data whatever the characters are. Blanks inside
// a name become underscores, so that the project reader takes the name whole.
//
// When the first sequence line is exactly L + 10 characters long, or no
// sequence holds a blank, the data are one character per locus
// (LocusSeparator=NONE); otherwise they are taken as loci separated by blanks
// (WHITESPACE). Each line is one record: in the NONE form a line whose data
// are longer than L is not glued to the lines after it, it stands alone with
// a comment giving its length.
//
// Other programs write names padded to fewer columns, a blank between name
// and sequence. When the 10-column rule leaves sequences that do not have L
// characters, and names ending at the first blank of each line give every
// sequence L characters, the names are read so (the form then taken from
// those sequences), and the log says so.
//
// An interleaved file holds n named lines, then blocks of n lines without
// names that continue the sequences in the same order. A file of a multiple
// of n lines whose sequences so continued have L characters each is read so.
// One whose line n + 1 follows a blank line, as a later block does, and that
// cannot be read so is refused rather than read as other sequences.
//
// Sequences whose length (blanks between groups of bases not counted in the
// WHITESPACE form) is the same for every record but not L are named in the
// log, and so is a header that counts other sequences than the file holds;
// the sample holds the sequences read.
//
// A file without a header, with a header that is not two positive integers,
// or without sequences is refused, and so is one with a sequence line without
// a name, a name without a sequence, a name met twice or sequences of unequal
// lengths (a name longer than 10 columns that holds a blank leaves part of it
// in its sequence): the project would hold other data than the file, or none
// that runs. The cause, with its line, goes to the log and nothing is read.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/errors.h"
#include "translator/imp_exp.h"

namespace {

const std::size_t NAME_WIDTH = 10;

// The next word of the line from `at` on (words are separated by blanks and
// tabs) as a positive int: false when there is no word, or it is not one.
bool next_count(std::string const& line, std::size_t& at, int& count)
{
    std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string::npos)
        return false;
    at = line.find_first_of(" \t", start);
    std::string word = line.substr(start, at - start);
    if (word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    long value = std::strtol(word.c_str(), nullptr, 10);
    if (errno != 0 || value <= 0 || value > INT_MAX)
        return false;
    count = static_cast<int>(value);
    return true;
}

void write_profile(std::ostream& out, bool one_char_per_locus, std::size_t n)
{
    out << "[Profile]\n"
        << "\t Title=\"File translated from  PHYLIP\"\n"
        << "\t NbSamples=1\n"
        << "\t GenotypicData=0\n"
        << "\t MissingData=\"?\"\n"
        << "\t DataType=STANDARD\n"
        << "\t LocusSeparator=" << (one_char_per_locus ? "NONE" : "WHITESPACE") << "\n"
        << "\n"
        << "[Data]\n"
        << "\t [[Samples]]\n"
        << "\t\t SampleName= \"Population1\"\n"
        << "\t\t SampleSize= " << n << "\n"
        << "\t\t SampleData={\n";
}

bool has_blank(std::string_view text)
{
    return text.find_first_of(" \t") != std::string_view::npos;
}

// The characters of a record's sequence: every character in the NONE form,
// the characters other than blanks and tabs in the WHITESPACE form.
long long sequence_length(std::string_view data, bool one_char_per_locus)
{
    if (one_char_per_locus)
        return static_cast<long long>(data.size());
    long long length = 0;
    for (char c : data)
        if (c != ' ' && c != '\t')
            ++length;
    return length;
}

// A sequence line split into the sequence's name and its data.
struct Record {
    std::string_view name, data;
};

// How a sequence line splits (by_columns, by_first_blank).
using Split = Record (*)(std::string const&);

bool is_blank(std::string_view name)
{
    return name.find_first_not_of(" \t") == std::string_view::npos;
}

// The name in columns 1 to 10, the data from column 11 on.
Record by_columns(std::string const& line)
{
    std::string_view text(line);
    return {text.substr(0, NAME_WIDTH),
            line.size() > NAME_WIDTH ? text.substr(NAME_WIDTH) : std::string_view()};
}

// The name up to the first blank or tab, the data after the blanks and tabs
// that follow it; no name for a line that begins with a blank.
Record by_first_blank(std::string const& line)
{
    std::size_t end = line.find_first_of(" \t");
    if (end == std::string::npos)
        return {line, std::string_view()};
    std::size_t start = line.find_first_not_of(" \t", end);
    std::string_view text(line);
    return {text.substr(0, end), start == std::string::npos ? std::string_view() : text.substr(start)};
}

// The layout of the sequence lines: how they split and whether the data are
// one character per locus.
struct Layout {
    Split split;
    bool one_char_per_locus;
};

// The sequence lines of the file (blank lines left out) with their line numbers.
struct Lines {
    std::vector<std::string> text;
    std::vector<int> number;
};

bool every_sequence_has(std::vector<std::string> const& lines, Layout layout, int L)
{
    for (std::string const& line : lines) {
        Record record = layout.split(line);
        if (is_blank(record.name) || sequence_length(record.data, layout.one_char_per_locus) != L)
            return false;
    }
    return !lines.empty();
}

// Without blanks inside any sequence, each character is a locus.
bool one_char_per_locus(std::vector<std::string> const& lines, Split split)
{
    for (std::string const& line : lines)
        if (has_blank(split(line).data))
            return false;
    return true;
}

// The 10-column rule, unless it leaves sequences of another length than L
// and names ending at the first blank give every sequence L characters.
Layout layout_of(std::vector<std::string> const& lines, int L, bool& names_to_blank)
{
    bool exact = !lines.empty() && static_cast<long long>(lines[0].size()) == L + 10LL;
    Layout columns{by_columns, exact || one_char_per_locus(lines, by_columns)};
    names_to_blank = false;
    if (every_sequence_has(lines, columns, L))
        return columns;
    Layout to_blank{by_first_blank, one_char_per_locus(lines, by_first_blank)};
    names_to_blank = every_sequence_has(lines, to_blank, L);
    return names_to_blank ? to_blank : columns;
}

// The log lines on records whose sequence length is not the header's.
class LengthNotes {
public:
    LengthNotes(std::ostream& log, int L) : log(log), L(L) {}

    void check(int line_number, std::string_view name, long long length)
    {
        if (length == L || ++notes > MAX_NOTES)
            return;
        std::string_view shown = name.substr(0, name.find_last_not_of(' ') + 1);
        log << "\n\t\tWARNING: line " << line_number << " of the Phylip file, sequence \"" << shown
            << "\": " << length << " characters, the header says " << L;
    }

    void close()
    {
        if (notes > MAX_NOTES)
            log << "\n\t\t" << notes - MAX_NOTES << " more such lines";
        if (notes > 0) {
            log << "\n\t\tA sequence's name takes columns 1 to 10 of its line, "
                   "the sequence the rest\n";
            std::cerr << "drovexec: WARNING: " << notes << " sequence"
                      << (notes == 1 ? " of the Phylip file does" : "s of the Phylip file do")
                      << " not have the header's " << L << " characters (see the log)"
                      << std::endl;
        }
    }

private:
    static const int MAX_NOTES = 20;  // lines named; the rest are counted
    std::ostream& log;
    int L;
    int notes = 0;
};

// A reading that goes on: the log and the console say what is doubtful.
void warn(std::string const& text)
{
    *_ZOS_ << "\n\t\tWARNING: " << text << "\n";
    std::cerr << "drovexec: WARNING: " << text << std::endl;
}

// A record of the project: the name as the project reader takes it back
// (the blanks that pad it kept), " 1 ", the data.
void write_record(std::ostream& out, std::string_view name, std::string_view data)
{
    out << imp_exp::record_name(name) << " 1 " << data << '\n';
}

// The sequences of an interleaved file: the names and first parts of its
// first n lines, each later line continuing sequence (k modulo n). Parts are
// joined by a blank when the data hold blanks (loci separated by blanks),
// directly otherwise.
class Interleaved {
public:
    Interleaved(std::vector<std::string> const& lines, std::size_t n) : lines(lines), n(n) {}

    // True when the lines are whole blocks of n and every sequence has L
    // characters under the 10-column rule or with names to the first blank.
    bool read(int L)
    {
        if (lines.size() <= n || lines.size() % n != 0)
            return false;
        return join(by_columns, L) || join(by_first_blank, L);
    }

    void write(std::ostream& out) const
    {
        for (std::size_t k = 0; k < n; ++k)
            write_record(out, split(lines[k]).name, sequences[k]);
    }

    bool one_char_per_locus() const { return !blanks; }
    // How the first n lines split into names and data.
    Split names() const { return split; }

private:
    std::vector<std::string> const& lines;
    std::size_t n;
    Split split = by_columns;
    std::vector<std::string> sequences;
    bool blanks = false;

    bool join(Split how, int L)
    {
        split = how;
        blanks = false;
        std::vector<std::string_view> parts;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            Record record = split(lines[k]);
            if (k < n && is_blank(record.name))
                return false;
            parts.push_back(imp_exp::trimmed(k < n ? record.data : std::string_view(lines[k])));
            blanks = blanks || has_blank(parts.back());
        }
        sequences.assign(n, std::string());
        for (std::size_t k = 0; k < parts.size(); ++k) {
            std::string& sequence = sequences[k % n];
            if (blanks && !sequence.empty())
                sequence += ' ';
            sequence += parts[k];
        }
        for (std::string const& sequence : sequences)
            if (sequence_length(sequence, !blanks) != L)
                return false;
        return true;
    }
};

// Reads the header line and the sequence lines; false, after the cause in
// the log, when the file holds no header of two positive integers or no
// sequence line.
bool read_lines(std::istream& in, int& n, int& L, Lines& lines)
{
    std::string line;
    int line_number = 0;
    bool have = false;
    while (!have && imp_exp::read_line(in, line)) {
        ++line_number;
        have = !imp_exp::is_line_blank(line);
    }
    if (!have) {
        *_ZOS_ << "\n\t\tThe Phylip file is empty: it holds no header line, nothing is read"
               << std::endl;
        return false;
    }
    std::size_t at = 0;
    if (!next_count(line, at, n) || !next_count(line, at, L)) {
        *_ZOS_ << "\n\t\tThe header line of the Phylip file, \"" << line
               << "\", does not give the number of sequences and the number of characters as "
                  "two positive integers: nothing is read" << std::endl;
        return false;
    }
    while (imp_exp::read_line(in, line)) {
        ++line_number;
        if (imp_exp::is_line_blank(line))
            continue;
        lines.text.push_back(line);
        lines.number.push_back(line_number);
    }
    if (lines.text.empty()) {
        *_ZOS_ << "\n\t\tThe Phylip file holds no sequence after its header line: nothing is read"
               << std::endl;
        return false;
    }
    return true;
}

// True when sequence line n + 1 follows a blank line, as the second block of
// an interleaved file does.
bool blocks_after_first(Lines const& lines, std::size_t n)
{
    return lines.text.size() > n && lines.number[n] > lines.number[n - 1] + 1;
}

// The name as the log shows it: without the blanks that pad it.
std::string_view shown(std::string_view name)
{
    return name.substr(0, name.find_last_not_of(" \t") + 1);
}

// The cause of a refused file, with its line, as the last line of the log.
bool refuse_line(int line_number, std::string const& cause)
{
    *_ZOS_ << "\n\t\tLine " << line_number << " of the Phylip file " << cause
           << ": nothing is read" << std::endl;
    return false;
}

// False, after the cause in the log, when a name of the first `count` lines
// is met again as the project reader takes it back (imp_exp::record_name).
bool names_unique(Lines const& lines, std::size_t count, Split split)
{
    std::unordered_map<std::string, int> seen;  // name -> its line
    for (std::size_t k = 0; k < count; ++k) {
        std::string_view name = shown(split(lines.text[k]).name);
        std::string key = imp_exp::record_name(name);
        auto found = seen.emplace(key, lines.number[k]);
        if (!found.second)
            return refuse_line(lines.number[k], "repeats the name \"" + std::string(name)
                                                    + "\" of line "
                                                    + std::to_string(found.first->second));
    }
    return true;
}

// False, after the cause in the log, when a line has no name, a name has no
// sequence, a name is met twice or the sequences are of unequal lengths. The
// odd length is named against the first line of the header's length, or the
// first line when none has it.
bool records_readable(Lines const& lines, Layout layout, int L)
{
    std::vector<long long> length;
    for (std::size_t k = 0; k < lines.text.size(); ++k) {
        Record record = layout.split(lines.text[k]);
        if (is_blank(record.name))
            return refuse_line(lines.number[k], "has no sequence name");
        if (is_blank(record.data))
            return refuse_line(lines.number[k], "holds the name \"" + std::string(shown(record.name))
                                                    + "\" without a sequence");
        length.push_back(sequence_length(record.data, layout.one_char_per_locus));
    }
    if (!names_unique(lines, lines.text.size(), layout.split))
        return false;
    std::size_t base = std::find(length.begin(), length.end(), L) - length.begin();
    if (base == length.size())
        base = 0;
    for (std::size_t k = 0; k < length.size(); ++k)
        if (length[k] != length[base])
            return refuse_line(
                lines.number[k],
                "has a sequence of " + std::to_string(length[k]) + " characters after the name \""
                    + std::string(shown(layout.split(lines.text[k]).name)) + "\", line "
                    + std::to_string(lines.number[base]) + " one of " + std::to_string(length[base])
                    + " after \"" + std::string(shown(layout.split(lines.text[base]).name))
                    + "\"; the sequences of a Phylip file are of one length");
    return true;
}

// The sequence lines one record each; false, after the cause in the log,
// when the records cannot be read (records_readable).
bool write_sequential(std::ostream& out, Lines const& lines, int n, int L)
{
    bool names_to_blank = false;
    Layout layout = layout_of(lines.text, L, names_to_blank);
    if (!records_readable(lines, layout, L))
        return false;
    if (names_to_blank)
        *_ZOS_ << "\n\t\tThe names end at the first blank of each line, not at column 10: so "
                  "every sequence has the header's " << L << " characters\n";
    if (lines.text.size() != static_cast<std::size_t>(n))
        warn("the header of the Phylip file counts " + std::to_string(n) + " sequence"
             + (n == 1 ? "" : "s") + ", the file holds " + std::to_string(lines.text.size())
             + ": all are read");

    write_profile(out, layout.one_char_per_locus, lines.text.size());
    LengthNotes notes(*_ZOS_, L);
    for (std::size_t k = 0; k < lines.text.size(); ++k) {
        Record record = layout.split(lines.text[k]);
        if (layout.one_char_per_locus && static_cast<long long>(record.data.size()) > L)
            out << "# The next sequence has " << record.data.size()
                << " characters, the header says " << L << "\n";
        write_record(out, record.name, record.data);
        notes.check(lines.number[k], record.name,
                    sequence_length(record.data, layout.one_char_per_locus));
    }
    notes.close();
    return true;
}

} // namespace

int imp_exp::read_phylip()
{
    std::ifstream in(input_name.str);
    if (!in.is_open())
        return unable_to_open_input();
    std::ostream& out = *os;
    int n = 0, L = 0;
    Lines lines;
    if (!read_lines(in, n, L, lines))
        return 0;

    Interleaved interleaved(lines.text, static_cast<std::size_t>(n));
    if (interleaved.read(L)) {
        if (!names_unique(lines, static_cast<std::size_t>(n), interleaved.names()))
            return 0;
        *_ZOS_ << "\n\t\tThe file is interleaved: its " << lines.text.size() / n
               << " blocks of " << n << " lines are joined into sequences of " << L
               << " characters\n";
        write_profile(out, interleaved.one_char_per_locus(), static_cast<std::size_t>(n));
        interleaved.write(out);
    } else if (blocks_after_first(lines, static_cast<std::size_t>(n))) {
        *_ZOS_ << "\n\t\tThe Phylip file looks interleaved (line " << lines.number[n]
               << " starts a new block after the first " << n
               << " sequences), but its blocks do not join into " << n << " sequences of " << L
               << " characters: nothing is read" << std::endl;
        return 0;
    } else if (!write_sequential(out, lines, n, L)) {
        return 0;
    }
    out << "}\n";
    return 1;
}
