// The readings of a Phylip file's sequence lines, shared by the two files of
// the Phylip reader alone: what a piece of a line holds and the kinds of data
// it may be (DNA, 0/1 data, numbers), the name rules and layouts the lines
// may be read in, and the tests that weigh a reading and tell two apart. The
// rule that chooses among them is said at the top of phylip_reader.cpp,
// which holds the reader itself.
#ifndef DROV_TRANSLATOR_PHYLIP_READINGS_H
#define DROV_TRANSLATOR_PHYLIP_READINGS_H

#include <bitset>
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

// "characters" or "words", as the log names the unit.
const char* unit_name(Unit unit);

// The kinds of data that a reading may take a file's sequences as, and the
// unit their states are counted in: DNA (the IUPAC codes of the bases and
// of their ambiguities, in either case), 0/1 data (two-state characters, as
// restriction sites or presence and absence) and digits (multistate
// characters coded 0 to 9), states of one character; numbers (allele sizes
// or codes: digits, a leading minus sign and a decimal point), states of
// several characters. Each kind has the gap, missing and unknown symbols
// - ? . ~ * (in words, a word of them alone). States of one character of
// any other symbols are the last kind, weighed only where no reading fits
// as one of the others.
struct DataKind {
    const char* sequence;  // a sequence of this kind, as the log names it
    Unit unit;
};

const DataKind DATA_KINDS[] = {
    {"DNA sequence", Unit::characters},
    {"sequence of 0/1 data", Unit::characters},
    {"sequence of digits", Unit::characters},
    {"sequence of numbers", Unit::words},
    {"sequence of other symbols", Unit::characters},
};
constexpr std::size_t KIND_COUNT = std::size(DATA_KINDS);
constexpr std::size_t NUMBERS = 3;
constexpr std::size_t OTHER_SYMBOLS = KIND_COUNT - 1;

// What a text holds: its characters other than blanks and tabs, its
// blank-separated words, a bit for each kind of data of one character whose
// symbol one of its characters is not, whether each word is a number or a
// word of missing or gap symbols, and whether a character is other than a
// missing or gap symbol. Texts that meet at a blank add up.
struct Tally {
    long long characters = 0;
    long long words = 0;
    unsigned outside = 0;
    bool numbers = true;
    bool known = false;

    Tally& operator+=(Tally const& other);

    long long held(Unit unit) const { return unit == Unit::words ? words : characters; }

    // True when every state is a symbol of the kind `kind` (an index of
    // DATA_KINDS).
    bool all_of(std::size_t kind) const;
};

Tally tally_of(std::string_view text);

// A part of a line that holds data, without the blanks around it, and what
// it holds.
struct Piece {
    std::string_view text;
    Tally tally;
};

// The data of a sequence: the parts of its lines that hold it, read as
// joined by a blank. The parts are views of the file's lines, so that the
// readings tried hold no copy of the data; each line is looked at once,
// when the file's lines are split (split_lines).
class Data {
public:
    void add(Piece const& piece);

    bool blank() const { return parts.empty(); }

    Tally const& tally() const { return held_; }

    long long characters() const { return held_.characters; }
    long long words() const { return held_.words; }
    long long held(Unit unit) const { return held_.held(unit); }

    // The first state that is no symbol of the kind `kind`: a character, or
    // a word for numbers; "" when every one is.
    std::string first_not_of(std::size_t kind) const;

    // The parts joined by a blank.
    std::string joined() const;

    // Marks in `symbols` each character the parts hold, blanks aside.
    void mark_symbols(std::bitset<256>& symbols) const;

    std::string without_blanks() const;

    // True when both hold the same characters, blanks aside, or the same
    // words: at once where their parts are the same (readings of the same
    // lines), else character by character.
    bool same_characters(Data const& other) const;
    bool same_words(Data const& other) const;

private:
    std::vector<std::string_view> parts;
    Tally held_;

    bool same_parts(Data const& other) const;
};

// How a sequence line splits into a name and data: the name in columns 1 to
// 10, the data from column 11 on; or the name up to the first blank or tab,
// the data after the blanks and tabs that follow it (no name for a line that
// begins with a blank).
enum class NameRule { columns, first_blank };
constexpr NameRule NAME_RULES[] = {NameRule::columns, NameRule::first_blank};

// A sequence line split by each name rule, and the line taken whole, as a
// line that goes on with a sequence is.
struct LineParts {
    std::string_view name[2];  // by NameRule
    Piece data[2];
    Piece whole;
};

// The sequence lines of the file (blank lines left out) with their line
// numbers, and their parts (split_lines).
struct Lines {
    std::vector<std::string> text;
    std::vector<int> number;
    std::vector<LineParts> parts;

    // True when a blank line stands between line k - 1 and line k.
    bool blank_before(std::size_t k) const { return number[k] > number[k - 1] + 1; }
};

// Fills lines.parts from lines.text.
void split_lines(Lines& lines);

// A sequence of the file: its name as written (with the blanks that pad it),
// its data and its first line.
struct Sequence {
    std::string name;
    Data data;
    int line;
};
using Sequences = std::vector<Sequence>;

std::string shown(std::string_view name);

// The first sequence whose name the project reader takes back as that of
// an earlier one (imp_exp::record_name: the same name, or another written
// the same, as `a#` and `a}` are both written `a_`), and that earlier one
// in `first`; sequences.size() where every name is its own.
std::size_t repeated_name(Sequences const& sequences, std::size_t& first);

// The layouts in which the sequences of a file may be read (see
// phylip_reader.cpp).
enum class Layout { interleaved, one_per_line, over_lines };

// A reading of the file: a layout and a name rule, the unit a reading over
// several lines counts its sequences to L in, the sequences they give, and
// the sequence that each sequence line belongs to.
struct Reading {
    Layout layout;
    NameRule rule;
    Unit unit = Unit::characters;
    Sequences sequences;
    std::vector<std::size_t> sequence_of;

    Reading(Layout layout, NameRule rule) : layout(layout), rule(rule) {}

    // Line k begins a sequence.
    void begin(Lines const& lines, std::size_t k);

    // Line k begins the sequence it belongs to.
    bool begins(Lines const& lines, std::size_t k) const
    {
        return sequences[sequence_of[k]].line == lines.number[k];
    }
};

Reading one_per_line(Lines const& lines, NameRule rule);

// The sequences of an interleaved file: the names and first parts of its
// first n lines, each later line k going on with sequence k modulo n; none
// when the lines are not whole blocks of n or a blank line stands inside a
// block.
Reading interleaved(Lines const& lines, std::size_t n, NameRule rule);

// Where a reading of sequences over several lines stopped: the line index it
// reached and the units of the sequence it stopped in (to tell which reading
// came further), and the cause with the line it names.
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

// The first line of an interleaved reading's first block that holds a name
// without states after it, as the head of a line that goes on with a
// sequential file's sequence does (no writer's first block holds one);
// lines.text.size() where there is none, or the reading is not interleaved.
std::size_t first_line_without_states(Lines const& lines, Reading const& reading);

// The readings of the file in the order in which one is taken where several
// give the same data (see phylip_reader.cpp); the stop of the reading over
// several lines that came furthest, where one stopped, in `furthest`.
std::vector<Reading> all_readings(Lines const& lines, std::size_t n, int L, Stop& furthest);

// True when every sequence has a name and holds L units, in the unit a
// reading over several lines counts, else characters or words.
bool holds(Reading const& reading, int L);

// How far a reading must agree with the header: in its number of sequences
// n, and in the number L of states of each (else every sequence holds as
// many as the first).
struct Stage {
    bool header_count;
    bool header_length;
};

// True when a reading's number of sequences fits at `stage`: the header's n,
// else another one where the lines tell the sequences apart by themselves:
// one line each or over several lines, every line that goes on indented and
// every line that begins a sequence not (the interleaved layout takes its n
// from the header).
bool count_fits(Lines const& lines, Reading const& reading, std::size_t n, Stage stage);

// A reading taken as data of one kind.
struct Weighed {
    Reading const* reading;
    std::size_t kind;

    Unit unit() const { return DATA_KINDS[kind].unit; }

    // The states of each sequence.
    long long length() const { return reading->sequences.front().data.held(unit()); }
};

// The readings that fit at `stage` as data of a kind other than other
// symbols, or (`other_symbols`) as other symbols, in the order of
// `readings`, kind after kind for each; a reading whose names in columns 1
// to 10 cut the first state of a line passed over where names ending at the
// first blank fit in the same layout as numbers (see phylip_reader.cpp).
std::vector<Weighed> fitting(Lines const& lines, std::vector<Reading> const& readings,
                             std::size_t n, int L, Stage stage, bool other_symbols);

// True when a reading fits at `stage` as data of the kind `kind`: every
// sequence named and of the stage's number of states, each a symbol of the
// kind, not all of them missing or gap symbols (but for other symbols); in
// an interleaved reading, every line of the first block holds a name and
// states, as every writer's first block does. Where the header's L does not
// hold, the file's own length is that of one line each, two sequences or
// more of DNA or 0/1 data; where its n does not hold, other symbols are
// weighed as the other kinds are.
bool fits(Lines const& lines, Reading const& reading, std::size_t n, int L, Stage stage,
          std::size_t kind);

// What makes a reading's names doubtful where the header's n or L does not
// vouch for them: the first sequence whose name ends inside a word over
// columns 10 and 11 (as a name glued to its data does), holds states of the
// reading's kind of data after a blank (as a name with states after it
// does) or, on a line after the first, is made of such states (as the head
// of a line that goes on with a sequence is), and the cause; no sequence
// where no name is doubtful. States of other symbols are those the
// reading's sequences hold.
struct Doubt {
    Sequence const* sequence = nullptr;
    std::string cause;
};

Doubt doubtful_name(Lines const& lines, Weighed const& weighed);

// Why a reading does not fit as data of the kind `kind` at the header's L:
// the first sequence that would hold a state that is no symbol of that kind,
// or other than the header's L units of that kind; "" when it fits.
std::string why_not_counted(Reading const& reading, int L, std::size_t kind);

// True when the reading takes its names from columns 1 to 10 and line k
// begins with a word over columns 10 and 11, which the name cuts: a name
// longer than 10 characters cut at column 10, its tail left in the data (a
// name indented in its 10 columns, glued to its data, is no such name).
bool cuts_a_word(Lines const& lines, Reading const& reading, std::size_t k);

// True when the lines that go on with the reading's sequences are all
// indented or none is, as every writer lays them out.
bool goes_on_alike(Lines const& lines, Reading const& reading);

// True when line k is laid out as a name padded to 10 columns: a word from
// column 1, blanks up to column 10, states from column 11.
bool padded_name_line(Lines const& lines, std::size_t k);

// True when both give the same names and the same states.
bool same_data(Weighed const& one, Weighed const& other);

// The layout and name rule of a reading as the log names them.
std::string layout_name(Reading const& reading);

} // namespace phylip_readings

#endif
