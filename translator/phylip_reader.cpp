// Phylip file to project text.
//
// A Phylip file opens with the number of sequences n and the number of
// characters L, two positive integers; the lines after it that are not blank
// hold the sequences, each beginning on a line with its name in columns 1 to
// 10, its data from column 11 on. The sequences become the haplotypes, of
// count 1 each, of the one sample "Population1", as STANDARD data whatever the
// characters are. Blanks inside a name become underscores, so that the project
// reader takes the name whole.
//
// Blanks inside a sequence carry nothing (writers group bases by ten): the
// data are one character per locus, the blanks dropped (LocusSeparator=NONE),
// unless every sequence holds L blank-separated words but not L characters:
// states of several characters, each word then a locus (WHITESPACE).
//
// The sequences are laid out in one of three ways:
// - interleaved: n named lines, then blocks of n lines without names that
//   continue the sequences in the same order; fits when the file is whole
//   blocks of n lines and every sequence so continued has L characters (or
//   words). A named line that begins with a blank is rather one that goes
//   on with a sequence (ape's colw = 1 with an indent): where one of the
//   first n does, the file is read interleaved only when no other reading
//   fits (names indented within their 10 columns);
// - one line each, every sequence of L characters (or words);
// - over several lines each: a sequence goes on over the lines after its
//   named line, taken whole, until it holds L units of the data (below);
//   fits when every sequence then holds exactly L, and the file holds n of
//   them or, counted in characters, indents a line (as writers indent the
//   lines that go on; counted in words, a named line taken for one that goes
//   on adds as little as one word, so only n sequences tell them apart).
// Each layout is read with names in columns 1 to 10, then with names ending
// at the first blank (other programs pad names to fewer columns, or write
// longer names with a blank after them). The readings that fit are taken in
// this order: over several lines, where that gives the header's n sequences
// and no blank line follows the first n lines as one follows an interleaved
// file's first block (lines that go on may be written without indentation,
// ape's indent = 0); interleaved; one line each; over several lines.
//
// Every reading is judged by one count, in the unit of the data: characters
// (states of one character) where a reading gives the header's n sequences
// of L characters, else words (states of several characters) where one
// gives n sequences of L words, else the unit in which one gives sequences
// of L. A reading that holds L units only in the other unit does not count.
// A reading counts when every sequence holds L units of the data, each a
// symbol of the kind of data the file holds: in characters DNA (the IUPAC
// codes, - ? . ~ *) where a reading counts so, else 0/1 data (0 1 - ? . ~
// *); in words numbers, as allele sizes (digits, - ? . ~ *). A name cut at
// column 10 leaves its tail in the data, a word or characters beyond L, and
// a name taken into a sequence (a named line read as one that goes on)
// brings letters, digits or `_` that no sequence of that kind holds. The
// file is read the first way that counts, the log naming the first reading
// that fits when it does not count; where two readings that count give
// other data, which one the writer meant cannot be told, and the file is
// refused, naming both. One shape is told apart: a reading that cuts a name
// at column 10 where a blank follows later on its line is passed over when
// the same layout with names ending at the first blank counts too (a name
// padded to fewer columns whose first state of several characters runs over
// columns 10 and 11, "seq1     152 154 160"; a 10-column name holding a
// blank with its states glued to it, "Homo sapie12 14 16", has no such
// reading, as "sapie12" is no number). Where none counts (data of another
// kind), the first reading that holds L units of the data is taken, unless
// another that does gives other data: the interleaved layout (blocks
// without blank lines between them) when the reading taken is the one over
// several lines taken first, or the same layout with the other name rule
// (with states of letters, a name padded to fewer columns that runs into
// its first state cannot be told from a 10-column name holding a blank);
// the file is then refused, naming both. A file that fits none is read one
// line per sequence.
//
// Sequences whose length is the same for every record but not L are named in
// the log, and so is a header that counts other sequences than the file holds;
// the sample holds the sequences read.
//
// A file without a header, with a header that is not two positive integers,
// or without sequences is refused, and so is one with a sequence line without
// a name, a name without a sequence, a name met twice or sequences of unequal
// lengths (a name longer than 10 columns that holds a blank leaves part of it
// in its sequence), one whose first n lines are named and whose line n + 1
// follows a blank line, as a later block does, and that cannot be read
// interleaved (a block of other than n lines, or a sequence that its blocks
// do not bring to L characters), and one that indents lines but whose
// sequences cannot be read over several lines (a sequence that never holds L
// characters): the project would hold other data than the file, or none that
// runs. The cause, with its line, goes to the log and nothing is read. A
// read of the file that fails refuses it too, naming the file and the
// system's reason (imp_exp::unable_to_read): the lines read before it are not
// the file.
//
// This file reads the header and the sequence lines, chooses the reading,
// refuses a file with its cause and writes the project; the readings of the
// lines, the kinds of data and what tells readings apart are in
// phylip_readings.cpp.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "translator/imp_exp.h"
#include "translator/phylip_readings.h"
#include "translator/written_project.h"

using namespace phylip_readings;

namespace {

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

// The log lines on records whose sequence length is not the header's, and
// their count on the console, which names the file `source`.
class LengthNotes {
public:
    LengthNotes(std::ostream& log, int L, std::string_view source)
        : log(log), L(L), source(source)
    {
    }

    void check(int line_number, std::string_view name, long long length)
    {
        if (length == L || ++notes > MAX_NOTES)
            return;
        log << "\n\t\tWARNING: line " << line_number << " of the Phylip file, sequence \""
            << shown(name) << "\": " << length << " characters, the header says " << L;
    }

    void close()
    {
        if (notes > MAX_NOTES)
            log << "\n\t\t" << notes - MAX_NOTES << " more such lines";
        if (notes > 0) {
            log << "\n\t\tA sequence's name takes columns 1 to 10 of its line, "
                   "the sequence the rest\n";
            std::cerr << "drovexec: WARNING: "
                      << imp_exp::naming_source(
                             std::to_string(notes)
                                 + (notes == 1 ? " sequence of the Phylip file does"
                                               : " sequences of the Phylip file do")
                                 + " not have the header's " + std::to_string(L)
                                 + " characters (see the log)",
                             source)
                      << std::endl;
        }
    }

private:
    static const int MAX_NOTES = 20;  // lines named; the rest are counted
    std::ostream& log;
    int L;
    std::string_view source;
    int notes = 0;
};

// A record of the project: the name as the project reader takes it back
// (the blanks that pad it kept), " 1 ", the data.
void write_record(std::ostream& out, std::string_view name, std::string_view data)
{
    ProjectText(out).record(name, " 1 ") << data << '\n';
}

// The sample of the sequences, the blanks inside them dropped unless their
// words are the loci; a sequence longer than L gets a comment line before it.
// The console names the file `source` in its notes.
void write_sequences(std::ostream& out, Sequences const& sequences, int L, std::string_view source)
{
    const bool by_words = words_are_loci(sequences, L);
    write_profile(out, !by_words, sequences.size());
    LengthNotes notes(*_ZOS_, L, source);
    for (Sequence const& sequence : sequences) {
        std::string data = by_words ? sequence.data.joined() : sequence.data.without_blanks();
        if (!by_words && static_cast<long long>(data.size()) > L)
            out << "# The next sequence has " << data.size() << " characters, the header says "
                << L << "\n";
        write_record(out, sequence.name, data);
        notes.check(sequence.line, sequence.name,
                    by_words ? sequence.data.words() : sequence.data.characters());
    }
    notes.close();
    out << "}\n";
}

// Reads the header line and the sequence lines; false, after the cause in
// the log, when a read of the file fails, or the file holds no header of two
// positive integers or no sequence line.
bool read_lines(imp_exp& translator, InputFile& in, int& n, int& L, Lines& lines)
{
    std::string line;
    int line_number = 0;
    bool have = false;
    while (!have && imp_exp::read_line(in, line)) {
        ++line_number;
        have = !imp_exp::is_line_blank(line);
    }
    if (in.read_failed())
        return translator.unable_to_read(in);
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
    if (in.read_failed())
        return translator.unable_to_read(in);
    if (lines.text.empty()) {
        *_ZOS_ << "\n\t\tThe Phylip file holds no sequence after its header line: nothing is read"
               << std::endl;
        return false;
    }
    return true;
}

// The cause of a refused file, with its line, as the last line of the log.
bool refuse_line(int line_number, std::string const& cause)
{
    *_ZOS_ << "\n\t\tLine " << line_number << " of the Phylip file " << cause
           << ": nothing is read" << std::endl;
    return false;
}

// True when each of the first n sequence lines begins with a name, as the
// first block of an interleaved file does, and line n + 1 follows a blank
// line, as its second block does (a sequential file may have blank lines
// between its sequences, but it indents the lines that go on).
bool looks_interleaved(Lines const& lines, std::size_t n)
{
    if (lines.text.size() <= n || lines.number[n] == lines.number[n - 1] + 1)
        return false;
    return std::none_of(lines.text.begin(), lines.text.begin() + n,
                        [](std::string const& line) { return is_blank_char(line[0]); });
}

// How near the sequences come to L characters: the number of them that hold
// L, then (negated) how far off L they are in all.
std::pair<long long, long long> fit(Sequences const& sequences, int L)
{
    std::pair<long long, long long> fit{0, 0};
    for (Sequence const& sequence : sequences) {
        long long off = sequence.data.characters() - L;
        fit.first += off == 0;
        fit.second -= off < 0 ? -off : off;
    }
    return fit;
}

// The cause of refusing a file that looks interleaved, with its line: a later
// block (lines between blank lines) that does not hold one line a sequence,
// else the first sequence that its joined blocks do not bring to L
// characters, under the name rule that brings the sequences nearer to L (as
// every sequence has a name, no interleaved reading fits for want
// of such a sequence).
bool refuse_interleaved(Lines const& lines, std::size_t n, int L)
{
    for (std::size_t begin = n, k = n + 1; k <= lines.text.size(); ++k)
        if (k == lines.text.size() || lines.number[k] > lines.number[k - 1] + 1) {
            if (k - begin != n)
                return refuse_line(lines.number[begin],
                                   "begins a block of " + std::to_string(k - begin)
                                       + (k - begin == 1 ? " line" : " lines")
                                       + ", where the blocks of an interleaved file hold one "
                                         "line for each of its " + std::to_string(n)
                                       + " sequences");
            begin = k;
        }
    Sequences joined = interleaved(lines, n, by_columns).sequences;
    Sequences other = interleaved(lines, n, by_first_blank).sequences;
    if (fit(other, L) > fit(joined, L))
        joined = other;
    auto odd = std::find_if(joined.begin(), joined.end(), [L](Sequence const& sequence) {
        return sequence.data.characters() != L;
    });
    return refuse_line(odd->line, "begins the sequence \"" + shown(odd->name) + "\", which holds "
                                      + std::to_string(odd->data.characters())
                                      + " characters once the file's "
                                      + std::to_string(lines.text.size() / n)
                                      + " blocks are joined, not the header's "
                                      + std::to_string(L));
}

// False, after the cause in the log, when a name is met again as the project
// reader takes it back (imp_exp::record_name): the same name, or another
// that is written the same (`a#` and `a}` are both written `a_`).
bool names_unique(Sequences const& sequences)
{
    struct First {
        int line;
        std::string name;
    };
    std::unordered_map<std::string, First> seen;  // name as written -> where it was first
    for (Sequence const& sequence : sequences) {
        std::string name = shown(sequence.name);
        std::string key = imp_exp::record_name(imp_exp::trimmed(sequence.name));
        auto found = seen.emplace(key, First{sequence.line, name});
        if (found.second)
            continue;
        First const& first = found.first->second;
        if (first.name == name)
            return refuse_line(sequence.line, "repeats the name \"" + name + "\" of line "
                                                  + std::to_string(first.line));
        return refuse_line(sequence.line, "has the name \"" + name + "\", written \"" + key
                                              + "\" as the name \"" + first.name + "\" of line "
                                              + std::to_string(first.line) + " is");
    }
    return true;
}

// False, after the cause in the log, when a line has no name, a name has no
// sequence, a name is met twice or the sequences are of unequal lengths. The
// odd length is named against the first line of the header's length, or the
// first line when none has it.
bool records_readable(Sequences const& sequences, int L)
{
    std::vector<long long> length;
    for (Sequence const& sequence : sequences) {
        if (is_blank(sequence.name))
            return refuse_line(sequence.line, "has no sequence name");
        if (sequence.data.blank())
            return refuse_line(sequence.line, "holds the name \"" + shown(sequence.name)
                                                  + "\" without a sequence");
        length.push_back(sequence.data.characters());
    }
    if (!names_unique(sequences))
        return false;
    std::size_t base = std::find(length.begin(), length.end(), L) - length.begin();
    if (base == length.size())
        base = 0;
    for (std::size_t k = 0; k < length.size(); ++k)
        if (length[k] != length[base])
            return refuse_line(
                sequences[k].line,
                "has a sequence of " + std::to_string(length[k]) + " characters after the name \""
                    + shown(sequences[k].name) + "\", line " + std::to_string(sequences[base].line)
                    + " one of " + std::to_string(length[base]) + " after \""
                    + shown(sequences[base].name)
                    + "\"; the sequences of a Phylip file are of one length");
    return true;
}

// The layout and name rule of a reading as the log names them, with how its
// lines make the sequences.
std::string layout_description(Reading const& reading, Lines const& lines, std::size_t n)
{
    if (reading.layout == Layout::interleaved)
        return layout_name(reading) + " (" + std::to_string(lines.text.size() / n)
               + " blocks of " + std::to_string(n) + " lines)";
    if (reading.layout == Layout::over_lines)
        return layout_name(reading) + " (each sequence over the lines after its name)";
    return layout_name(reading);
}

// What each line is to a reading: the line that begins a sequence, or one
// that goes on with it, and the sequence's name.
std::vector<std::string> roles(Lines const& lines, Reading const& reading)
{
    std::vector<std::string> role;
    for (std::size_t k = 0; k < lines.text.size(); ++k) {
        Sequence const& sequence = reading.sequences[reading.sequence_of[k]];
        role.push_back((sequence.line == lines.number[k] ? "begins the sequence \""
                                                         : "goes on with the sequence \"")
                       + shown(sequence.name) + "\"");
    }
    return role;
}

// What two readings that fit give: both hold the header's L units of the data.
std::string what_both_give(std::size_t n, int L, Unit unit, Reading const& first,
                           Reading const& second)
{
    const bool header_count = first.sequences.size() == n && second.sequences.size() == n;
    return "both layouts give "
           + (header_count ? "the header's " + std::to_string(n) + " sequences of "
                           : "sequences of the header's ")
           + std::to_string(L) + " " + unit_name(unit);
}

// The cause of refusing a file that two readings take with other data: the
// first line that they take otherwise, the interleaved reading named first.
bool refuse_both_layouts(Lines const& lines, std::size_t n, int L, Unit unit, Reading const& one,
                         Reading const& other)
{
    Reading const& first = one.layout <= other.layout ? one : other;
    Reading const& second = &first == &one ? other : one;
    std::vector<std::string> as_first = roles(lines, first);
    std::vector<std::string> as_second = roles(lines, second);
    std::size_t k = std::mismatch(as_first.begin(), as_first.end(), as_second.begin()).first
                    - as_first.begin();
    if (k == lines.text.size())
        k = 0;
    return refuse_line(lines.number[k],
                       as_first[k] + " when the file is read " + layout_description(first, lines, n)
                           + " and " + as_second[k] + " when it is read "
                           + layout_description(second, lines, n) + "; "
                           + what_both_give(n, L, unit, first, second) + ", with other data");
}

// The sequences of the reading, of L units each, the layout said in the
// log; false, after the cause in the log, when a name is met twice.
bool take(Lines const& lines, std::size_t n, int L, Unit unit, Reading const& reading,
          Sequences& sequences)
{
    if (!names_unique(reading.sequences))
        return false;
    sequences = reading.sequences;
    if (reading.layout == Layout::interleaved)
        *_ZOS_ << "\n\t\tThe file is interleaved: its " << lines.text.size() / n << " blocks of "
               << n << " lines are joined into sequences of " << L << " " << unit_name(unit)
               << "\n";
    else if (reading.layout == Layout::over_lines)
        *_ZOS_ << "\n\t\tThe sequences go on over several lines: the file's " << lines.text.size()
               << " lines hold " << sequences.size() << " sequences of " << L << " "
               << unit_name(unit) << "\n";
    else if (reading.split == by_first_blank)
        *_ZOS_ << "\n\t\tThe names end at the first blank of each line, not at column 10: so "
                  "every sequence has the header's " << L << " " << unit_name(unit) << "\n";
    return true;
}

// True when `reading` cuts a name at column 10 (see cuts_a_name) while the
// same layout with names ending at the first blank counts as data of the
// kind `kind` too: with states of several characters, names padded to fewer
// columns whose first state runs over columns 10 and 11 ("seq1     152 154
// 160"). The names are then taken to their blank, not cut with the head of
// that state. A 10-column name holding a blank, its states glued to it
// ("Homo sapie12 14 16"), leaves no such reading: names ending at the first
// blank would make "sapie12" a state, which is no number.
bool passed_over(Lines const& lines, int L, std::size_t kind, std::vector<Reading> const& readings,
                 Reading const& reading)
{
    return cuts_a_name(lines, reading)
           && std::any_of(readings.begin(), readings.end(), [&](Reading const& other) {
                  return other.layout == reading.layout && other.split == by_first_blank
                         && counts(other, L, kind);
              });
}

// The first reading that counts as data of the kind `kind` (see the top), one
// that cuts names passed over (see passed_over); false, after the cause in
// the log, when another that counts gives other data or a name is met
// twice. The first reading that fits is named in the log when it does not
// count.
bool take_counted(Lines const& lines, std::size_t n, int L, std::size_t kind,
                  std::vector<Reading> const& readings, Sequences& sequences)
{
    auto chosen = [&](Reading const& reading) {
        return counts(reading, L, kind) && !passed_over(lines, L, kind, readings, reading);
    };
    // A reading passed over leaves its layout's reading of names ending at
    // the first blank, which counts: one is always found.
    auto counted = std::find_if(readings.begin(), readings.end(), chosen);
    auto other = std::find_if(counted + 1, readings.end(), [&](Reading const& reading) {
        return chosen(reading) && !same_data(reading.sequences, counted->sequences);
    });
    const Unit unit = DATA_KINDS[kind].unit;
    if (other != readings.end())
        return refuse_both_layouts(lines, n, L, unit, *counted, *other);
    if (!counts(readings.front(), L, kind))
        *_ZOS_ << "\n\t\tRead " << layout_name(readings.front()) << ", "
               << why_not_counted(readings.front(), L, kind);
    return take(lines, n, L, unit, *counted, sequences);
}

// No reading counts (data of another kind): the first that holds L units of
// the data is taken, unless another that does gives other data where which
// one the writer meant cannot be told: the interleaved layout, against the
// sequential reading tried first (see sequential_first), or the same layout
// with the other name rule.
bool take_first(Lines const& lines, std::size_t n, int L, Unit unit,
                std::vector<Reading> const& readings, Sequences& sequences)
{
    auto holds = [&](Reading const& reading) { return each_holds(reading.sequences, L, unit); };
    // The unit of the data is one that a reading holds: one is always found.
    Reading const& first = *std::find_if(readings.begin(), readings.end(), holds);
    auto differs = [&](Reading const& reading) {
        return holds(reading) && !same_data(reading.sequences, first.sequences);
    };
    auto blocks = std::find_if(readings.begin(), readings.end(), [&holds](Reading const& reading) {
        return reading.layout == Layout::interleaved && holds(reading);
    });
    if (sequential_first(lines, n, first) && blocks != readings.end() && differs(*blocks))
        return refuse_both_layouts(lines, n, L, unit, first, *blocks);
    auto twin = std::find_if(readings.begin(), readings.end(), [&](Reading const& reading) {
        return reading.layout == first.layout && reading.split != first.split && differs(reading);
    });
    if (twin != readings.end())
        return refuse_both_layouts(lines, n, L, unit, first, *twin);
    return take(lines, n, L, unit, first, sequences);
}

// The sequences of the file in the reading chosen as the top says, the
// layout said in the log; false, after the cause in the log, when the file
// is refused.
bool read_sequences(Lines const& lines, std::size_t n, int L, Sequences& sequences)
{
    Stop stop;
    Unit unit = Unit::characters;
    const std::vector<Reading> readings = fitting_readings(lines, n, L, unit, stop);
    for (std::size_t kind = 0; kind < KIND_COUNT; ++kind) {
        auto counted = [&](Reading const& reading) { return counts(reading, L, kind); };
        if (DATA_KINDS[kind].unit == unit && std::any_of(readings.begin(), readings.end(), counted))
            return take_counted(lines, n, L, kind, readings, sequences);
    }
    if (!readings.empty())
        return take_first(lines, n, L, unit, readings, sequences);
    if (looks_interleaved(lines, n))
        return refuse_interleaved(lines, n, L);
    if (indents_a_line(lines))
        return refuse_line(stop.line, stop.cause);
    sequences = one_per_line(lines, by_columns).sequences;
    return records_readable(sequences, L);
}

} // namespace

int imp_exp::read_phylip()
{
    InputFile in(input_name.str);
    if (!in.is_open())
        return unable_to_open_input(in);
    int n = 0, L = 0;
    Lines lines;
    const bool read = read_lines(*this, in, n, L, lines);
    // A read that failed is said by read_lines; a file that changed while
    // it was read is told at its end, and is the cause.
    const bool said = in.read_failed();
    if (in.end() && !said)
        return unable_to_read(in);
    if (!read)
        return 0;
    Sequences sequences;
    if (!read_sequences(lines, static_cast<std::size_t>(n), L, sequences))
        return 0;
    if (sequences.size() != static_cast<std::size_t>(n))
        warn("the header of the Phylip file counts " + std::to_string(n) + " sequence"
             + (n == 1 ? "" : "s") + ", the file holds " + std::to_string(sequences.size())
             + ": all are read",
             input_name.str);
    write_sequences(*os, sequences, L, input_name.str);
    return 1;
}
