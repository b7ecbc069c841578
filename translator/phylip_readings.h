// The readings of a Phylip file's sequence lines, shared by the two files of
// the Phylip reader alone: the data of a sequence and the kinds of data it
// may be (DNA, 0/1 data), the name rules and layouts the lines may be read
// in, the readings that fit, and what tells two readings apart. Which reading
// a file is read in is said at the top of phylip_reader.cpp, which holds the
// reader itself.
#ifndef DROV_TRANSLATOR_PHYLIP_READINGS_H
#define DROV_TRANSLATOR_PHYLIP_READINGS_H

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace phylip_readings {

bool is_blank_char(char c);

bool is_blank(std::string_view text);

// What the header's number L counts: the characters of a sequence (states
// of one character), or its blank-separated words (states of several
// characters).
enum class Unit { characters, words };

// The kinds of data that a reading may take a file's sequences as, the unit
// their states are counted in and their symbols: DNA (the IUPAC codes of the
// bases and of their ambiguities, in either case) and 0/1 data (two-state
// characters, as restriction sites or presence and absence), states of one
// character; numbers (allele sizes or codes), states of several characters.
// Each kind has the gap, missing and unknown characters - ? . ~ *.
struct DataKind {
    const char* sequence;  // a sequence of this kind, as the log names it
    Unit unit;
    std::string_view symbols;
};

const DataKind DATA_KINDS[] = {
    {"DNA sequence", Unit::characters, "ACGTURYKMSWBDHVNacgturykmswbdhvn-?.~*"},
    {"sequence of 0/1 data", Unit::characters, "01-?.~*"},
    {"sequence of numbers", Unit::words, "0123456789-?.~*"},
};
constexpr std::size_t KIND_COUNT = std::size(DATA_KINDS);

// The data of a sequence: the parts of its lines that hold it, without the
// blanks around them, read as joined by a blank. The parts are views of the
// file's lines, so that the readings tried hold no copy of the data; each
// part is looked at once, as it is added.
class Data {
public:
    void add(std::string_view part);

    bool blank() const { return parts.empty(); }

    // The characters other than blanks and tabs.
    long long characters() const { return count; }

    // True when every character is a symbol of the kind of data `kind` (an
    // index of DATA_KINDS); else first_not_of(kind) is the first that is not.
    bool all_of(std::size_t kind) const;
    char first_not_of(std::size_t kind) const { return first_outside[kind]; }

    long long words() const;

    long long held(Unit unit) const { return unit == Unit::words ? words() : characters(); }

    // The parts joined by a blank.
    std::string joined() const;

    std::string without_blanks() const;

    // True when both hold the same characters, blanks aside: at once where
    // their parts are the same (readings of the same lines), else character
    // by character.
    bool same_characters(Data const& other) const;

private:
    std::vector<std::string_view> parts;
    long long count = 0;
    unsigned outside_bits = 0;               // the bits of all its characters
    char first_outside[KIND_COUNT] = {};     // for each kind, its first character not a symbol

    class Cursor;
};

// A sequence line split into the sequence's name and its data.
struct Record {
    std::string_view name, data;
};

// How a sequence line splits (by_columns, by_first_blank).
using Split = Record (*)(std::string const&);

// The name in columns 1 to 10, the data from column 11 on.
Record by_columns(std::string const& line);

// The name up to the first blank or tab, the data after the blanks and tabs
// that follow it; no name for a line that begins with a blank.
Record by_first_blank(std::string const& line);

// The sequence lines of the file (blank lines left out) with their line numbers.
struct Lines {
    std::vector<std::string> text;
    std::vector<int> number;
};

// A sequence of the file: its name as written (with the blanks that pad it),
// its data and its first line.
struct Sequence {
    std::string name;
    Data data;
    int line;
};
using Sequences = std::vector<Sequence>;

// True when every sequence holds L units.
bool each_holds(Sequences const& sequences, int L, Unit unit);

// "characters" or "words", as the log names the unit.
const char* unit_name(Unit unit);

// Each blank-separated word is a locus (states of several characters) when
// every sequence has L words but not every one L characters.
bool words_are_loci(Sequences const& sequences, int L);

// The layouts in which the sequences of a file may be read (see
// phylip_reader.cpp).
enum class Layout { interleaved, one_per_line, over_lines };

// A reading of the file: a layout and a name rule, the sequences they give,
// and the sequence that each sequence line belongs to.
struct Reading {
    Layout layout;
    Split split;
    Sequences sequences;
    std::vector<std::size_t> sequence_of;

    Reading(Layout layout, Split split) : layout(layout), split(split) {}

    // Line k begins a sequence.
    void begin(Lines const& lines, std::size_t k);
};

Reading one_per_line(Lines const& lines, Split split);

// True when one of the first n sequence lines begins with a blank: as a
// line that goes on with a sequence written one character a line does
// (ape's colw = 1 with an indent), or a name indented within its 10 columns.
bool first_block_indented(Lines const& lines, std::size_t n);

// The sequences of an interleaved file: the names and first parts of its
// first n lines, each later line k going on with sequence k modulo n; none
// when the lines are not whole blocks of n. A first block that is indented
// (first_block_indented) is read so only where no other reading fits (see
// fitting_readings).
Reading interleaved(Lines const& lines, std::size_t n, Split split);

// The name as the log shows it: without the blanks that pad it.
std::string shown(std::string_view name);

// Where a reading of sequences over several lines stopped: the line index it
// reached and the units of the sequence it stopped in (to tell which name
// rule came further), and the cause with the line it names.
struct Stop {
    std::size_t reached = 0;
    long long held = 0;
    int line = 0;
    std::string cause;

    bool further_than(Stop const& other) const
    {
        return std::tie(reached, held) > std::tie(other.reached, other.held);
    }
};

// True when a reading with names in columns 1 to 10 cuts a name: a line
// that begins one of its sequences has no blank in columns 10 and 11 and a
// blank later on, as a longer name with its data after a blank has (ape's
// write.dna and Biopython's relaxed layout).
bool cuts_a_name(Lines const& lines, Reading const& reading);

// True when a sequence line begins with a blank, as a line that goes on with
// a sequence does.
bool indents_a_line(Lines const& lines);

// Why a reading does not count as data of the kind `kind` (see
// phylip_reader.cpp): the first sequence that would hold a character that is
// no symbol of that kind, or other than the header's L units of that kind;
// "" when the reading counts.
std::string why_not_counted(Reading const& reading, int L, std::size_t kind);

bool counts(Reading const& reading, int L, std::size_t kind);

// True when both readings give the same names and the same characters.
bool same_data(Sequences const& one, Sequences const& other);

// The layout and name rule of a reading as the log names them.
std::string layout_name(Reading const& reading);

// True when a reading over several lines gives the header's n sequences and
// no blank line follows the file's first n lines (see the layouts in
// phylip_reader.cpp).
bool sequential_first(Lines const& lines, std::size_t n, Reading const& reading);

// The unit of the data, the one in which a reading gives the header's n
// sequences of L units (characters tried first), else one in which a
// reading gives sequences of L units; and the readings that fit the file,
// every sequence of L characters or every one of L words, sequences over
// several lines counted in the unit of the data. They come in the order of
// the layouts in phylip_reader.cpp, each layout with names in columns 1 to
// 10 before names ending at the first blank; the interleaved readings of a
// file whose first block is indented only where no other reading fits. The
// stop of the reading over several lines, counted in characters, that came
// further, when none fits so, in `furthest`.
std::vector<Reading> fitting_readings(Lines const& lines, std::size_t n, int L, Unit& unit,
                                      Stop& furthest);

} // namespace phylip_readings

#endif
