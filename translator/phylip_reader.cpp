// Phylip file to project text.
//
// A Phylip file opens with the number of sequences n and the number of
// states L, two positive integers; the lines after it that are not blank
// hold the sequences, each beginning on a line with its name. The sequences
// become the haplotypes, of count 1 each, of the one sample "Population1", as
// STANDARD data whatever the states are. Blanks inside a name become
// underscores, so that the project reader takes the name whole.
//
// The file is read by one rule, every reading of its lines weighed by the
// same tests. A reading is a name rule, a layout and a unit. The name is in
// columns 1 to 10 and the data from column 11 on, or the name ends at the
// first blank and the data begin after the blanks that follow it (other
// programs pad names to fewer columns, or write longer names with a blank
// after them). The layouts:
// - interleaved: n named lines, then blocks of n lines without names that
//   continue the sequences in the same order, blank lines only between
//   blocks;
// - one line each;
// - over several lines each: a sequence goes on over the lines after its
//   named line, taken whole, until it holds L states, never across a blank
//   line (blank lines stand between sequences).
// A state is a character (blanks inside a sequence carry nothing: writers
// group bases by ten) or a blank-separated word (states of several
// characters, each word a locus).
//
// A reading fits where every sequence has a name and holds L states, each a
// symbol of one kind of data (see phylip_readings.h): in characters DNA, 0/1
// data or digits, in words numbers; states that are all missing or gap
// symbols are of no kind; in an interleaved reading, every line of the
// first block holds a name and states (the head of a line that goes on with
// a sequential file's sequence, taken for a name, holds none). A name cut at
// column 10 leaves its tail in the data, and a name taken into a sequence (a
// named line read as one that goes on) brings letters, digits or `_` that no
// sequence of that kind holds. A reading that gives a name twice, where
// another that fits gives other data, is set aside only where that name is
// shown to be no name of the file (a longer name cut at column 10, or the
// head of a line that goes on, as another reading takes it); else the file
// is refused, naming the name met twice or the two readings.
// Where the readings that fit give one result (the same names and states),
// the file is read so, the log naming the layout and the first reading that
// holds L states but was set aside for its symbols; where they give two,
// which one the writer meant cannot be told, and the file is refused, naming
// both. One shape is settled: names padded to fewer columns whose first
// state of several characters runs over columns 10 and 11 ("seq1     152
// 154 160") end at their first blank where names so fit the same layout as
// numbers. Where no reading fits as a kind of data, states of one character
// of any symbols are weighed the same way.
//
// The header's n and L are weighed first. Where no reading fits them, the
// file's own number of sequences, read one line each or over several lines
// whose every line that goes on is indented and every line that begins a
// sequence is not (the log warns of the header); then a file of the
// header's n sequences of L words of which some are no numbers is refused;
// then the file's own length, read one line each, two sequences or more of
// DNA or 0/1 data (the log names the lengths). Without the header's L to
// vouch for them, states of other symbols are not read; without its n or
// L, a reading with a name that ends inside a word over columns 10 and 11,
// holds states after a blank or, after the first line, is made of states
// stands against the others but is not taken (see doubtful_name).
//
// A file that fits no reading is refused: one that looks interleaved,
// naming the block that does not hold one line a sequence, or the sequence
// that its blocks do not bring to L characters; one that indents lines,
// naming where the reading over several lines that came furthest stopped;
// any other, by the name rule that reads it further, naming a line without
// a name, a name without a sequence,
// sequences of unequal lengths (a name longer than 10 columns that holds a
// blank leaves part of it in its sequence) or of a length and number that
// are not the header's. A name met twice refuses the reading taken. The
// cause, with its line, goes to the log and nothing is read. A read of the
// file that fails refuses it too, naming the file and the system's reason
// (imp_exp::unable_to_read): the lines read before it are not the file.
//
// This file reads the header and the sequence lines, chooses the reading,
// refuses a file with its cause and writes the project; the readings of the
// lines, the kinds of data and the tests that weigh them are in
// phylip_readings.cpp.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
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
// their count on the console, which names the file `source`; the lengths
// are counted in `unit`, and where the names are in columns 1 to 10, the
// log says so.
class LengthNotes {
public:
    LengthNotes(std::ostream& log, int L, Unit unit, bool columns, std::string_view source)
        : log(log), L(L), units(std::string(" ") + unit_name(unit)), columns(columns),
          source(source)
    {
    }

    void check(int line_number, std::string_view name, long long length)
    {
        if (length == L || ++notes > MAX_NOTES)
            return;
        log << "\n\t\tWARNING: line " << line_number << " of the Phylip file, sequence \""
            << shown(name) << "\": " << length << units << ", the header says " << L;
    }

    void close()
    {
        if (notes > MAX_NOTES)
            log << "\n\t\t" << notes - MAX_NOTES << " more such lines";
        if (notes == 0)
            return;
        if (columns)
            log << "\n\t\tA sequence's name takes columns 1 to 10 of its line, the sequence the "
                   "rest";
        log << "\n";
        std::cerr << "drovexec: WARNING: "
                  << imp_exp::naming_source(std::to_string(notes)
                                                + (notes == 1 ? " sequence of the Phylip file does"
                                                              : " sequences of the Phylip file do")
                                                + " not have the header's " + std::to_string(L)
                                                + units + " (see the log)",
                                            source)
                  << std::endl;
    }

private:
    static const int MAX_NOTES = 20;  // lines named; the rest are counted
    std::ostream& log;
    int L;
    std::string units;
    bool columns;
    std::string_view source;
    int notes = 0;
};

// A record of the project: the name as the project reader takes it back
// (the blanks that pad it kept), " 1 ", the data.
void write_record(std::ostream& out, std::string_view name, std::string_view data)
{
    ProjectText(out).record(name, " 1 ") << data << '\n';
}

// The sequences read, the unit their states are written in and the name
// rule they were read with.
struct Taken {
    Sequences sequences;
    Unit unit = Unit::characters;
    NameRule rule = NameRule::columns;
};

// The sample of the sequences, the blanks inside them dropped unless their
// words are the loci; a sequence longer than L gets a comment line before it.
// The console names the file `source` in its notes.
void write_sequences(std::ostream& out, Taken const& taken, int L, std::string_view source)
{
    const bool by_words = taken.unit == Unit::words;
    write_profile(out, !by_words, taken.sequences.size());
    LengthNotes notes(*_ZOS_, L, taken.unit, taken.rule == NameRule::columns, source);
    for (Sequence const& sequence : taken.sequences) {
        std::string data = by_words ? sequence.data.joined() : sequence.data.without_blanks();
        if (!by_words && static_cast<long long>(data.size()) > L)
            out << "# The next sequence has " << data.size() << " characters, the header says "
                << L << "\n";
        write_record(out, sequence.name, data);
        notes.check(sequence.line, sequence.name, sequence.data.held(taken.unit));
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

// True when a sequence line begins with a blank, as a line that goes on with
// a sequence does.
bool indents_a_line(Lines const& lines)
{
    return std::any_of(lines.text.begin(), lines.text.end(),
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

// The cause of refusing a file that looks interleaved, with its line: a block
// (lines between blank lines) that does not hold one line a sequence,
// else, under the name rule that brings the sequences nearer to L, the
// first sequence that its joined blocks do not bring to L characters; where
// all come to L, a line of the first block without a name, or with a name
// and no state (so that no interleaved reading fits).
bool refuse_interleaved(Lines const& lines, std::size_t n, int L)
{
    for (std::size_t begin = 0, k = 1; k <= lines.text.size(); ++k)
        if (k == lines.text.size() || lines.blank_before(k)) {
            if (k - begin != n)
                return refuse_line(lines.number[begin],
                                   "begins a block of " + std::to_string(k - begin)
                                       + (k - begin == 1 ? " line" : " lines")
                                       + ", where the blocks of an interleaved file hold one "
                                         "line for each of its " + std::to_string(n)
                                       + " sequences");
            begin = k;
        }
    const Reading columns = interleaved(lines, n, NameRule::columns);
    const Reading first_blank = interleaved(lines, n, NameRule::first_blank);
    Reading const& joined =
        fit(first_blank.sequences, L) > fit(columns.sequences, L) ? first_blank : columns;
    Sequences const& sequences = joined.sequences;
    auto odd = std::find_if(sequences.begin(), sequences.end(), [L](Sequence const& sequence) {
        return sequence.data.characters() != L;
    });
    if (odd != sequences.end())
        return refuse_line(odd->line, "begins the sequence \"" + shown(odd->name)
                                          + "\", which holds "
                                          + std::to_string(odd->data.characters())
                                          + " characters once the file's "
                                          + std::to_string(lines.text.size() / n)
                                          + " blocks are joined, not the header's "
                                          + std::to_string(L));
    auto unnamed = std::find_if(sequences.begin(), sequences.end(),
                                [](Sequence const& sequence) { return is_blank(sequence.name); });
    if (unnamed != sequences.end())
        return refuse_line(unnamed->line, "has no sequence name");
    const std::size_t k = std::min(first_line_without_states(lines, joined), n - 1);
    return refuse_line(lines.number[k], "holds the name \"" + shown(sequences[k].name)
                                            + "\" without a sequence, where every line of an "
                                              "interleaved file's first block holds a name and "
                                              "states");
}

// False, after the cause in the log, when a name is met again as the project
// reader takes it back (see repeated_name).
bool names_unique(Sequences const& sequences)
{
    std::size_t earlier = 0;
    const std::size_t k = repeated_name(sequences, earlier);
    if (k == sequences.size())
        return true;
    Sequence const& sequence = sequences[k];
    Sequence const& first = sequences[earlier];
    const std::string name = shown(sequence.name), first_name = shown(first.name);
    if (first_name == name)
        return refuse_line(sequence.line, "repeats the name \"" + name + "\" of line "
                                              + std::to_string(first.line));
    return refuse_line(sequence.line, "has the name \"" + name + "\", written \""
                                          + imp_exp::record_name(imp_exp::trimmed(sequence.name))
                                          + "\" as the name \"" + first_name + "\" of line "
                                          + std::to_string(first.line) + " is");
}

// Where a reading one sequence a line fails, the checks in their order: a
// line without a name, a name without a sequence, sequences of unequal
// lengths, else sequences of one length that fit neither the header's n nor
// its L; with the index of the sequence it fails at, to tell which of two
// readings comes further, and the cause with its line.
struct RecordsStop {
    int check = 0;
    std::size_t at = 0;
    int line = 0;
    std::string cause;

    bool further_than(RecordsStop const& other) const
    {
        return std::tie(check, at) > std::tie(other.check, other.at);
    }
};

// Where the reading one sequence a line stops. The odd length is named
// against the first line of the header's length, or the first line when
// none has it.
RecordsStop records_stop(Sequences const& sequences, std::size_t n, int L)
{
    std::vector<long long> length;
    for (std::size_t k = 0; k < sequences.size(); ++k) {
        Sequence const& sequence = sequences[k];
        if (is_blank(sequence.name))
            return {0, k, sequence.line, "has no sequence name"};
        if (sequence.data.blank())
            return {1, k, sequence.line,
                    "holds the name \"" + shown(sequence.name) + "\" without a sequence"};
        length.push_back(sequence.data.characters());
    }
    std::size_t base = std::find(length.begin(), length.end(), L) - length.begin();
    if (base == length.size())
        base = 0;
    const std::string base_name = shown(sequences[base].name);
    for (std::size_t k = 0; k < length.size(); ++k)
        if (length[k] != length[base])
            return {2, k, sequences[k].line,
                    "has a sequence of " + std::to_string(length[k])
                        + " characters after the name \"" + shown(sequences[k].name)
                        + "\", line " + std::to_string(sequences[base].line) + " one of "
                        + std::to_string(length[base]) + " after \"" + base_name
                        + "\"; the sequences of a Phylip file are of one length"};
    return {3, 0, sequences[base].line,
            "has a sequence of " + std::to_string(length[base]) + " characters after the name \""
                + base_name + "\", as every line has, and no reading of the file fits its header "
                  "of " + std::to_string(n) + " sequences of " + std::to_string(L)};
}

// The cause of refusing a file read one line per sequence that no reading
// fits, by the name rule that comes further (names in columns 1 to 10 where
// both come as far): never a line that holds a sequence after its first
// blank named as one without a sequence.
bool refuse_records(Lines const& lines, std::size_t n, int L)
{
    RecordsStop stop = records_stop(one_per_line(lines, NameRule::columns).sequences, n, L);
    RecordsStop other = records_stop(one_per_line(lines, NameRule::first_blank).sequences, n, L);
    if (other.further_than(stop))
        stop = other;
    return refuse_line(stop.line, stop.cause);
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

// What two readings that fit give: the number of sequences and of states.
std::string what_both_give(std::size_t n, int L, Weighed const& first, Weighed const& second)
{
    const bool header_count =
        first.reading->sequences.size() == n && second.reading->sequences.size() == n;
    const std::string sequences =
        header_count ? "the header's " + std::to_string(n) + " sequences" : "sequences";
    auto states = [](Weighed const& weighed) {
        return std::to_string(weighed.length()) + " " + unit_name(weighed.unit());
    };
    if (states(first) != states(second))
        return "the first layout gives " + sequences + " of " + states(first) + ", the second of "
               + states(second)
               + (first.length() != L && second.length() != L
                      ? ", neither the header's " + std::to_string(L)
                      : "");
    if (first.length() == L)
        return "both layouts give "
               + (header_count ? sequences + " of " : "sequences of the header's ") + states(first);
    return "both layouts give " + sequences + " of " + states(first) + ", not the header's "
           + std::to_string(L);
}

// The cause of refusing a file that two readings take with other data: the
// first line that they take otherwise, the interleaved reading named first.
bool refuse_both_layouts(Lines const& lines, std::size_t n, int L, Weighed const& one,
                         Weighed const& other)
{
    Weighed const& first = one.reading->layout <= other.reading->layout ? one : other;
    Weighed const& second = &first == &one ? other : one;
    std::vector<std::string> as_first = roles(lines, *first.reading);
    std::vector<std::string> as_second = roles(lines, *second.reading);
    std::size_t k = std::mismatch(as_first.begin(), as_first.end(), as_second.begin()).first
                    - as_first.begin();
    if (k == lines.text.size())
        k = 0;
    return refuse_line(lines.number[k],
                       as_first[k] + " when the file is read "
                           + layout_description(*first.reading, lines, n) + " and " + as_second[k]
                           + " when it is read " + layout_description(*second.reading, lines, n)
                           + "; " + what_both_give(n, L, first, second) + ", with other data");
}

// The unit the states are written in: words where the kind of data counts
// them so and one holds several characters, else characters (words of one
// character each are written as characters).
Unit written_unit(Weighed const& weighed)
{
    Sequences const& sequences = weighed.reading->sequences;
    const bool several = std::any_of(sequences.begin(), sequences.end(), [](Sequence const& s) {
        return s.data.words() != s.data.characters();
    });
    return weighed.unit() == Unit::words && several ? Unit::words : Unit::characters;
}

// The sequences of the reading taken, the layout said in the log; false,
// after the cause in the log, when a name is met twice.
bool take(Lines const& lines, std::size_t n, Stage stage, Weighed const& weighed, Taken& taken)
{
    Reading const& reading = *weighed.reading;
    if (!names_unique(reading.sequences))
        return false;
    taken = {reading.sequences, written_unit(weighed), reading.rule};
    const std::string states = std::to_string(weighed.length()) + " " + unit_name(taken.unit);
    if (reading.layout == Layout::interleaved)
        *_ZOS_ << "\n\t\tThe file is interleaved: its " << lines.text.size() / n << " blocks of "
               << n << " lines are joined into sequences of " << states << "\n";
    else if (reading.layout == Layout::over_lines)
        *_ZOS_ << "\n\t\tThe sequences go on over several lines: the file's " << lines.text.size()
               << " lines hold " << taken.sequences.size() << " sequences of " << states << "\n";
    else if (reading.rule == NameRule::first_blank)
        *_ZOS_ << "\n\t\tThe names end at the first blank of each line, not at column 10: so "
                  "every sequence has " << (stage.header_length ? "the header's " : "") << states
               << "\n";
    return true;
}

// Names in the log the first reading that holds the header's L states at
// `stage` (and, interleaved, states on every line of its first block) when
// it does not fit as data of the kind `kind`, that of the reading taken.
void note_set_aside(Lines const& lines, std::size_t n, int L, Stage stage,
                    std::vector<Reading> const& readings, std::size_t kind)
{
    auto first = std::find_if(readings.begin(), readings.end(), [&](Reading const& reading) {
        return holds(reading, L) && count_fits(lines, reading, n, stage)
               && first_line_without_states(lines, reading) == lines.text.size();
    });
    if (first == readings.end() || fits(lines, *first, n, L, stage, kind))
        return;
    const std::string why = why_not_counted(*first, L, kind);
    if (!why.empty())
        *_ZOS_ << "\n\t\tRead " << layout_name(*first) << ", " << why;
}

// The cause of refusing a file whose readings that fit where the header's n
// or L does not hold all have a doubtful name (see doubtful_name).
bool refuse_doubtful_name(Lines const& lines, std::size_t n, int L, Weighed const& weighed)
{
    const Doubt doubt = doubtful_name(lines, weighed);
    const std::size_t count = weighed.reading->sequences.size();
    const std::string gives =
        count != n ? std::to_string(count) + " sequences, not the header's " + std::to_string(n)
                   : "sequences of " + std::to_string(weighed.length()) + " "
                         + unit_name(weighed.unit()) + ", not the header's " + std::to_string(L);
    return refuse_line(doubt.sequence->line,
                       "begins the sequence \"" + shown(doubt.sequence->name)
                           + "\" when the file is read "
                           + layout_description(*weighed.reading, lines, n) + ", which gives "
                           + gives + "; without the header to vouch for it, " + doubt.cause);
}

// A reading that gives a name twice, as data of the first kind it fits,
// and the indices of the lines that begin the two sequences of that name.
struct NameTwice {
    Weighed weighed;
    std::size_t lines[2];
};

// The index of the sequence line numbered `number`.
std::size_t line_index(Lines const& lines, int number)
{
    return static_cast<std::size_t>(
        std::lower_bound(lines.number.begin(), lines.number.end(), number) - lines.number.begin());
}

// True when the name a reading gives twice is shown to be no name of the
// file: a line holding it begins with a word over columns 10 and 11 that
// the reading cuts (a longer name cut at column 10); or a reading left, as
// data of one character a state, takes one of its two lines as states
// where the reading giving the name twice is interleaved, that line not
// laid out as a name padded to 10 columns and going on as the reading
// left's other lines that go on do (the head of a line that goes on with a
// sequence, taken for a name); or a reading left, as data of a kind other
// than other symbols, has no doubtful name (see doubtful_name).
bool no_name_of_the_file(Lines const& lines, NameTwice const& twice,
                         std::vector<Weighed> const& left)
{
    Reading const& reading = *twice.weighed.reading;
    for (std::size_t k : twice.lines)
        if (cuts_a_word(lines, reading, k))
            return true;
    for (Weighed const& other : left) {
        if (other.kind == OTHER_SYMBOLS)
            continue;
        if (reading.layout == Layout::interleaved && other.kind < NUMBERS
            && goes_on_alike(lines, *other.reading))
            for (std::size_t k : twice.lines)
                if (!other.reading->begins(lines, k) && !padded_name_line(lines, k))
                    return true;
        if (doubtful_name(lines, other).sequence == nullptr)
            return true;
    }
    return false;
}

// The cause of refusing a file where a reading gives a name that nothing
// shows to be no name of the file: the name met twice where no reading is
// left or every one left begins a sequence on both of its lines (one
// sample's name typed twice), else the two readings, as a file read two ways
// is refused.
bool refuse_name_twice(Lines const& lines, std::size_t n, int L, NameTwice const& twice,
                       std::vector<Weighed> const& left)
{
    auto other = std::find_if(left.begin(), left.end(), [&](Weighed const& weighed) {
        return !weighed.reading->begins(lines, twice.lines[0])
               || !weighed.reading->begins(lines, twice.lines[1]);
    });
    if (other == left.end())
        return names_unique(twice.weighed.reading->sequences);
    return refuse_both_layouts(lines, n, L, twice.weighed, *other);
}

// Sets aside the readings that fit but give one name twice where that name
// is shown to be no name of the file (see no_name_of_the_file); only that
// evidence sets a reading aside. Where a reading gives a name twice that
// nothing shows so, the file is refused with its cause (see
// refuse_name_twice): false, after the cause in the log.
bool set_aside_repeated_names(Lines const& lines, std::size_t n, int L,
                              std::vector<Weighed>& found)
{
    std::vector<Weighed> left;
    std::vector<NameTwice> twice;
    Reading const* reading = nullptr;
    bool repeats = false;
    for (Weighed const& weighed : found) {
        if (weighed.reading != reading) {
            reading = weighed.reading;
            Sequences const& sequences = reading->sequences;
            std::size_t first = 0;
            const std::size_t again = repeated_name(sequences, first);
            repeats = again != sequences.size();
            if (repeats)
                twice.push_back({weighed,
                                 {line_index(lines, sequences[first].line),
                                  line_index(lines, sequences[again].line)}});
        }
        if (!repeats)
            left.push_back(weighed);
    }
    for (NameTwice const& name_twice : twice)
        if (!no_name_of_the_file(lines, name_twice, left))
            return refuse_name_twice(lines, n, L, name_twice, left);
    found = std::move(left);
    return true;
}

// What weighing the readings at one stage comes to.
enum class Outcome { none_fits, read, refused };

// Weighs the readings at `stage`: as data of a kind other than other
// symbols, else as other symbols. Where those that fit give one result, the
// first is taken; where they give two, the file is refused naming both.
Outcome weigh(Lines const& lines, std::size_t n, int L, std::vector<Reading> const& readings,
              Stage stage, Taken& taken)
{
    for (bool other_symbols : {false, true}) {
        std::vector<Weighed> found = fitting(lines, readings, n, L, stage, other_symbols);
        if (found.empty())
            continue;
        auto differs = [&found](Weighed const& weighed) {
            return !same_data(found.front(), weighed);
        };
        // Readings that give the same data give the same names: a name met
        // twice is then the file's own, which take refuses.
        if (std::any_of(found.begin() + 1, found.end(), differs)
            && !set_aside_repeated_names(lines, n, L, found))
            return Outcome::refused;
        // Every reading that fits was set aside: none is a reading of the file.
        if (found.empty())
            continue;
        auto other = std::find_if(found.begin() + 1, found.end(), differs);
        if (other != found.end())
            return refuse_both_layouts(lines, n, L, found.front(), *other), Outcome::refused;
        // Where the header's n or L does not hold, a reading whose names are
        // doubtful stands against the others, but is not taken.
        auto first = found.begin();
        if (!stage.header_count || !stage.header_length)
            first = std::find_if(found.begin(), found.end(), [&lines](Weighed const& weighed) {
                return doubtful_name(lines, weighed).sequence == nullptr;
            });
        if (first == found.end())
            return refuse_doubtful_name(lines, n, L, found.front()), Outcome::refused;
        if (stage.header_length && !other_symbols)
            note_set_aside(lines, n, L, stage, readings, first->kind);
        return take(lines, n, stage, *first, taken) ? Outcome::read : Outcome::refused;
    }
    return Outcome::none_fits;
}

// False, after the cause in the log, when a reading gives the header's n
// sequences of L words but some are no numbers nor missing or gap symbols,
// as states of several characters are (words of letters that the header
// counts are no data this reader can tell). An interleaved reading whose
// first block holds a line without states is no reading of the file.
bool words_are_states(Lines const& lines, std::size_t n, int L,
                      std::vector<Reading> const& readings)
{
    for (Reading const& reading : readings) {
        Sequences const& sequences = reading.sequences;
        auto holds_words = [L](Sequence const& sequence) {
            return !is_blank(sequence.name) && sequence.data.words() == L;
        };
        if (sequences.size() != n || !std::all_of(sequences.begin(), sequences.end(), holds_words)
            || first_line_without_states(lines, reading) < lines.text.size())
            continue;
        auto odd = std::find_if(sequences.begin(), sequences.end(), [](Sequence const& sequence) {
            return !sequence.data.tally().numbers;
        });
        if (odd != sequences.end())
            return refuse_line(odd->line, "begins the sequence \"" + shown(odd->name)
                                              + "\" when the file is read "
                                              + layout_description(reading, lines, n)
                                              + ", which gives the header's " + std::to_string(n)
                                              + " sequences of " + std::to_string(L)
                                              + " words; but \"" + odd->data.first_not_of(NUMBERS)
                                              + "\" is no number nor a missing or gap symbol, as "
                                                "each state of several characters is");
    }
    return true;
}

// The sequences of the file in the reading chosen as the top says, the
// layout said in the log; false, after the cause in the log, when the file
// is refused.
bool read_sequences(Lines& lines, std::size_t n, int L, Taken& taken)
{
    split_lines(lines);
    Stop stop;
    const std::vector<Reading> readings = all_readings(lines, n, L, stop);
    Outcome outcome = Outcome::none_fits;
    auto decided = [&](Stage stage) {
        outcome = weigh(lines, n, L, readings, stage, taken);
        return outcome != Outcome::none_fits;
    };
    if (decided({true, true}) || decided({false, true}))
        return outcome == Outcome::read;
    if (!words_are_states(lines, n, L, readings))
        return false;
    if (decided({true, false}))
        return outcome == Outcome::read;
    if (looks_interleaved(lines, n))
        return refuse_interleaved(lines, n, L);
    if (indents_a_line(lines) && !stop.cause.empty())
        return refuse_line(stop.line, stop.cause);
    return refuse_records(lines, n, L);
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
    Taken taken;
    if (!read_sequences(lines, static_cast<std::size_t>(n), L, taken))
        return 0;
    if (taken.sequences.size() != static_cast<std::size_t>(n))
        warn("the header of the Phylip file counts " + std::to_string(n) + " sequence"
             + (n == 1 ? "" : "s") + ", the file holds " + std::to_string(taken.sequences.size())
             + ": all are read",
             input_name.str);
    write_sequences(*os, taken, L, input_name.str);
    return 1;
}
