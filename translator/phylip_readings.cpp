// The readings of a Phylip file's sequence lines (see phylip_readings.h):
// what a piece of a line holds, counted once as the lines are split, the
// two name rules, the three layouts and the readings of them, and the tests
// that tell whether a reading fits and whether two give the same data.
#include "translator/phylip_readings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "translator/imp_exp.h"

namespace phylip_readings {

bool is_blank_char(char c)
{
    return c == ' ' || c == '\t';
}

bool is_blank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), is_blank_char);
}

const char* unit_name(Unit unit)
{
    return unit == Unit::words ? "words" : "characters";
}

namespace {

const std::size_t NAME_WIDTH = 10;
const std::size_t ZERO_ONE = 1;  // the kind of 0/1 data

// A word is a number (digits, after a minus sign or not, with a decimal
// point between digits or not) or a word of missing or gap symbols alone
// (- ? . ~ *). The words of a text are checked by this automaton, a
// character at a time: the class of each character, and the state reached.
enum CharClass { BLANK, DIGIT, MINUS, POINT, SYMBOL, OTHER, CLASS_COUNT };
enum WordState { BETWEEN, SIGN, WHOLE, DECIMAL_POINT, FRACTION, SYMBOLS, NOT_A_STATE, STATE_COUNT };

// The state after a character of each class (BLANK, DIGIT, MINUS, POINT,
// SYMBOL, OTHER), from each state.
const unsigned char NEXT[STATE_COUNT][CLASS_COUNT] = {
    {BETWEEN, WHOLE, SIGN, SYMBOLS, SYMBOLS, NOT_A_STATE},                       // BETWEEN
    {BETWEEN, WHOLE, SYMBOLS, SYMBOLS, SYMBOLS, NOT_A_STATE},                    // SIGN
    {BETWEEN, WHOLE, NOT_A_STATE, DECIMAL_POINT, NOT_A_STATE, NOT_A_STATE},      // WHOLE
    {BETWEEN, FRACTION, NOT_A_STATE, NOT_A_STATE, NOT_A_STATE, NOT_A_STATE},     // DECIMAL_POINT
    {BETWEEN, FRACTION, NOT_A_STATE, NOT_A_STATE, NOT_A_STATE, NOT_A_STATE},     // FRACTION
    {BETWEEN, NOT_A_STATE, SYMBOLS, SYMBOLS, SYMBOLS, NOT_A_STATE},              // SYMBOLS
    {BETWEEN, NOT_A_STATE, NOT_A_STATE, NOT_A_STATE, NOT_A_STATE, NOT_A_STATE},  // NOT_A_STATE
};

// The states in which a word that ends is no state of several characters.
bool ends_astray(unsigned state)
{
    return state == DECIMAL_POINT || state == NOT_A_STATE;
}

// What a character is, in one byte, so that a text is tallied with one look
// at a table per character: its class (the low 3 bits), a bit for each kind
// of data of one character whose symbol it is not, and a bit for a state
// other than a missing or gap symbol.
const unsigned CLASS_BITS = 7;
const unsigned OUTSIDE_SHIFT = 3;
const unsigned OUTSIDE_BITS = 7;
const unsigned KNOWN_BIT = 0x80;

std::array<unsigned char, 256> make_characters()
{
    const std::string_view symbols[] = {"ACGTURYKMSWBDHVNacgturykmswbdhvn-?.~*", "01-?.~*",
                                        "0123456789-?.~*"};
    std::array<unsigned char, 256> info;
    info.fill(OTHER);
    for (char c = '0'; c <= '9'; ++c)
        info[static_cast<unsigned char>(c)] = DIGIT;
    info['-'] = MINUS;
    info['.'] = POINT;
    info['?'] = info['~'] = info['*'] = SYMBOL;
    for (std::size_t k = 0; k < std::size(symbols); ++k) {
        for (unsigned char& c : info)
            c |= 1u << (OUTSIDE_SHIFT + k);
        for (char symbol : symbols[k])
            info[static_cast<unsigned char>(symbol)] &= ~(1u << (OUTSIDE_SHIFT + k));
    }
    for (unsigned char& c : info)
        c |= KNOWN_BIT;
    for (char symbol : std::string_view("-?.~*"))
        info[static_cast<unsigned char>(symbol)] &= ~KNOWN_BIT;
    info[' '] = info['\t'] = BLANK;
    return info;
}

const std::array<unsigned char, 256> CHARACTERS = make_characters();

unsigned class_of(char c)
{
    return CHARACTERS[static_cast<unsigned char>(c)] & CLASS_BITS;
}

// The first word of `text` that is no number nor a word of missing or gap
// symbols; "" when there is none.
std::string_view first_not_a_number(std::string_view text)
{
    unsigned state = BETWEEN;
    std::size_t start = 0;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        const unsigned c = k < text.size() ? class_of(text[k]) : unsigned(BLANK);
        if (c == BLANK && ends_astray(state))
            return text.substr(start, k - start);
        if (state == BETWEEN)
            start = k;
        state = NEXT[state][c];
    }
    return std::string_view();
}

} // namespace

Tally& Tally::operator+=(Tally const& other)
{
    characters += other.characters;
    words += other.words;
    outside |= other.outside;
    numbers = numbers && other.numbers;
    known = known || other.known;
    return *this;
}

bool Tally::all_of(std::size_t kind) const
{
    if (kind == NUMBERS)
        return numbers;
    return kind == OTHER_SYMBOLS || (outside & (1u << kind)) == 0;
}

Tally tally_of(std::string_view text)
{
    Tally tally;
    unsigned outside = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        if (is_blank_char(*at)) {
            ++at;
            continue;
        }
        const char* const word = at;
        unsigned state = BETWEEN;
        for (; at != end; ++at) {
            const unsigned info = CHARACTERS[static_cast<unsigned char>(*at)];
            if ((info & CLASS_BITS) == BLANK)
                break;
            outside |= info;
            state = NEXT[state][info & CLASS_BITS];
        }
        tally.characters += at - word;
        ++tally.words;
        tally.numbers = tally.numbers && !ends_astray(state);
    }
    tally.outside = outside >> OUTSIDE_SHIFT & OUTSIDE_BITS;
    tally.known = (outside & KNOWN_BIT) != 0;
    return tally;
}

void Data::add(Piece const& piece)
{
    if (piece.text.empty())
        return;
    parts.push_back(piece.text);
    held_ += piece.tally;
}

std::string Data::first_not_of(std::size_t kind) const
{
    for (std::string_view part : parts) {
        if (kind == NUMBERS) {
            std::string_view word = first_not_a_number(part);
            if (!word.empty())
                return std::string(word);
            continue;
        }
        if (kind == OTHER_SYMBOLS)
            break;
        for (char c : part)
            if ((CHARACTERS[static_cast<unsigned char>(c)] >> OUTSIDE_SHIFT & (1u << kind)) != 0)
                return std::string(1, c);
    }
    return "";
}

std::string Data::joined() const
{
    std::string text;
    for (std::string_view part : parts)
        (text += text.empty() ? "" : " ") += part;
    return text;
}

void Data::mark_symbols(std::bitset<256>& symbols) const
{
    for (std::string_view part : parts)
        for (char c : part)
            if (!is_blank_char(c))
                symbols.set(static_cast<unsigned char>(c));
}

std::string Data::without_blanks() const
{
    std::string kept;
    kept.reserve(static_cast<std::size_t>(held_.characters));
    for (std::string_view part : parts)
        std::copy_if(part.begin(), part.end(), std::back_inserter(kept),
                     [](char c) { return !is_blank_char(c); });
    return kept;
}

namespace {

// Walks the states of the parts: their characters, blanks passed over, with
// one blank between two words where the states are words.
class StateCursor {
public:
    StateCursor(std::vector<std::string_view> const& parts, bool words) : parts(parts), words(words)
    {
    }

    // The next character, -1 after the last.
    int next()
    {
        for (; part < parts.size(); ++part, at = 0, gap = words && begun) {
            while (at < parts[part].size()) {
                char c = parts[part][at++];
                if (is_blank_char(c)) {
                    gap = words;
                    continue;
                }
                if (gap) {
                    gap = false;
                    --at;
                    return ' ';
                }
                begun = true;
                return static_cast<unsigned char>(c);
            }
        }
        return -1;
    }

private:
    std::vector<std::string_view> const& parts;
    bool words;
    std::size_t part = 0, at = 0;
    bool begun = false, gap = false;
};

bool same_states(std::vector<std::string_view> const& one,
                 std::vector<std::string_view> const& other, bool words)
{
    StateCursor a(one, words), b(other, words);
    for (;;) {
        int x = a.next(), y = b.next();
        if (x != y)
            return false;
        if (x < 0)
            return true;
    }
}

} // namespace

bool Data::same_parts(Data const& other) const
{
    return std::equal(parts.begin(), parts.end(), other.parts.begin(), other.parts.end(),
                      [](std::string_view a, std::string_view b) {
                          return a.data() == b.data() && a.size() == b.size();
                      });
}

bool Data::same_characters(Data const& other) const
{
    if (same_parts(other))
        return true;
    return held_.characters == other.held_.characters && same_states(parts, other.parts, false);
}

bool Data::same_words(Data const& other) const
{
    if (same_parts(other))
        return true;
    return held_.words == other.held_.words && same_states(parts, other.parts, true);
}

namespace {

// The first point at or after `from` where no word of the line runs across.
std::size_t word_boundary(std::string const& line, std::size_t from)
{
    if (from >= line.size())
        return line.size();
    if (from == 0 || is_blank_char(line[from - 1]) || is_blank_char(line[from]))
        return from;
    return std::min(line.find_first_of(" \t", from), line.size());
}

// The piece of the line from `start` on (before its trailing blanks), whose
// tally is that of the text from `start` to `rest_at` and `rest`, the tally
// from `rest_at` on (a word boundary at or after `start`).
Piece piece_from(std::string const& line, std::size_t start, std::size_t rest_at, Tally const& rest)
{
    std::string_view text(line);
    std::size_t first = text.find_first_not_of(" \t", start);
    if (first == std::string_view::npos)
        return Piece();
    Piece piece{text.substr(first, text.find_last_not_of(" \t") + 1 - first),
                tally_of(text.substr(start, rest_at - start))};
    piece.tally += rest;
    return piece;
}

// The line split by both name rules and taken whole. The text after the
// last of the points where a piece begins is tallied once, for all three.
LineParts split_line(std::string const& line)
{
    const std::size_t name_end = std::min(line.find_first_of(" \t"), line.size());
    const std::size_t data_start = std::min(line.find_first_not_of(" \t", name_end), line.size());
    const std::size_t rest_at = std::max(word_boundary(line, NAME_WIDTH), data_start);
    const Tally rest = tally_of(std::string_view(line).substr(rest_at));
    const int columns = static_cast<int>(NameRule::columns);
    const int first_blank = static_cast<int>(NameRule::first_blank);
    const std::size_t columns_end = std::min(NAME_WIDTH, line.size());
    LineParts parts;
    parts.name[columns] = std::string_view(line).substr(0, columns_end);
    parts.data[columns] = piece_from(line, columns_end, rest_at, rest);
    parts.name[first_blank] = std::string_view(line).substr(0, name_end);
    parts.data[first_blank] = piece_from(line, data_start, rest_at, rest);
    parts.whole = piece_from(line, 0, rest_at, rest);
    return parts;
}

} // namespace

void split_lines(Lines& lines)
{
    lines.parts.clear();
    lines.parts.reserve(lines.text.size());
    for (std::string const& line : lines.text)
        lines.parts.push_back(split_line(line));
}

std::string shown(std::string_view name)
{
    return std::string(name.substr(0, name.find_last_not_of(" \t") + 1));
}

std::size_t repeated_name(Sequences const& sequences, std::size_t& first)
{
    std::unordered_map<std::string, std::size_t> seen;  // name as written -> its sequence
    for (std::size_t k = 0; k < sequences.size(); ++k) {
        auto found = seen.emplace(imp_exp::record_name(imp_exp::trimmed(sequences[k].name)), k);
        if (!found.second) {
            first = found.first->second;
            return k;
        }
    }
    return sequences.size();
}

void Reading::begin(Lines const& lines, std::size_t k)
{
    const int r = static_cast<int>(rule);
    sequence_of.push_back(sequences.size());
    sequences.push_back(Sequence{std::string(lines.parts[k].name[r]), Data(), lines.number[k]});
    sequences.back().data.add(lines.parts[k].data[r]);
}

Reading one_per_line(Lines const& lines, NameRule rule)
{
    Reading reading(Layout::one_per_line, rule);
    for (std::size_t k = 0; k < lines.text.size(); ++k)
        reading.begin(lines, k);
    return reading;
}

Reading interleaved(Lines const& lines, std::size_t n, NameRule rule)
{
    Reading reading(Layout::interleaved, rule);
    const std::size_t count = lines.text.size();
    if (count <= n || count % n != 0)
        return reading;
    for (std::size_t k = 1; k < count; ++k)
        if (k % n != 0 && lines.blank_before(k))
            return reading;
    for (std::size_t k = 0; k < n; ++k)
        reading.begin(lines, k);
    for (std::size_t k = n; k < count; ++k) {
        reading.sequence_of.push_back(k % n);
        reading.sequences[k % n].data.add(lines.parts[k].whole);
    }
    return reading;
}

namespace {

// True when one of the first n sequence lines begins with a blank: as a
// line that goes on with a sequence written one character a line does
// (ape's colw = 1 with an indent), or a name indented within its 10 columns.
bool first_block_indented(Lines const& lines, std::size_t n)
{
    const std::size_t first = std::min(n, lines.text.size());
    return std::any_of(lines.text.begin(), lines.text.begin() + static_cast<std::ptrdiff_t>(first),
                       [](std::string const& line) { return is_blank_char(line[0]); });
}

// True when a reading over several lines gives the header's n sequences and
// no blank line follows the file's first n lines, as one follows an
// interleaved file's first block.
bool sequential_first(Lines const& lines, std::size_t n, Reading const& reading)
{
    return reading.sequences.size() == n && lines.text.size() > n && !lines.blank_before(n);
}

// True when line k goes on with a sequence of `held` units, fewer than L,
// in a reading over several lines that counts to L in `unit`: no blank
// line stands before it, it holds numbers alone where the states are words,
// and it brings the sequence to no more than L.
bool goes_on(Lines const& lines, std::size_t k, long long held, int L, Unit unit)
{
    Tally const& tally = lines.parts[k].whole.tally;
    return held < L && !lines.blank_before(k) && (unit == Unit::characters || tally.numbers)
           && held + tally.held(unit) <= L;
}

// The sequences, each going on over the lines after its named line (taken
// whole) until it holds L units, never across a blank line; false, with
// where and why in `stop`, when a line that begins a sequence has no name,
// its data are not numbers where the states are words, or a sequence never
// holds exactly L units.
bool read_over_lines(Lines const& lines, int L, Reading& reading, Stop& stop)
{
    const Unit unit = reading.unit;
    const std::string units = std::string(" ") + unit_name(unit);
    const std::size_t count = lines.text.size();
    for (std::size_t k = 0; k < count; ++k) {
        reading.begin(lines, k);
        Sequence const& sequence = reading.sequences.back();
        if (is_blank(sequence.name)) {
            stop = {k, 0, lines.number[k], "has no sequence name"};
            return false;
        }
        Data const& data = sequence.data;
        if (unit == Unit::words && !data.tally().numbers) {
            stop = {k, 0, sequence.line, "begins the sequence \"" + shown(sequence.name)
                                             + "\", which holds \"" + data.first_not_of(NUMBERS)
                                             + "\", no number"};
            return false;
        }
        while (k + 1 < count && goes_on(lines, k + 1, data.held(unit), L, unit)) {
            ++k;
            reading.sequence_of.push_back(reading.sequences.size() - 1);
            reading.sequences.back().data.add(lines.parts[k].whole);
        }
        const long long held = data.held(unit);
        if (held == L)
            continue;
        std::string cause = "begins the sequence \"" + shown(sequence.name) + "\", which holds "
                            + std::to_string(held) + units + " up to line "
                            + std::to_string(lines.number[k]);
        if (held < L && k + 1 == count)
            cause += ", the end of the file";
        else if (held < L && lines.blank_before(k + 1))
            cause += ", before a blank line";
        else if (held < L && (unit == Unit::characters || lines.parts[k + 1].whole.tally.numbers))
            cause += " and " + std::to_string(held + lines.parts[k + 1].whole.tally.held(unit))
                     + " with line " + std::to_string(lines.number[k + 1]);
        stop = {k + 1, held, sequence.line,
                cause + ", never the header's " + std::to_string(L) + units};
        return false;
    }
    return true;
}

// True when the file's lines make the reading's sequences as writers indent
// them: every line that goes on with a sequence begins with a blank, and
// every line that begins one does not.
bool indents_lines_that_go_on(Lines const& lines, Reading const& reading)
{
    for (std::size_t k = 0; k < lines.text.size(); ++k)
        if (reading.begins(lines, k) == is_blank_char(lines.text[k][0]))
            return false;
    return true;
}

// The word that runs over columns 10 and 11 of line k, which begins a
// sequence of the reading, where its name ends inside it: a name in columns
// 1 to 10 glued to the data after it, or a name to the first blank longer
// than 10 columns (as such a name glued to its data is); "" where none does.
std::string_view word_at_column_10(Lines const& lines, Reading const& reading, std::size_t k)
{
    std::string_view line = lines.text[k];
    if (line.size() <= NAME_WIDTH || is_blank_char(line[NAME_WIDTH - 1])
        || is_blank_char(line[NAME_WIDTH])
        || (reading.rule == NameRule::first_blank
            && lines.parts[k].name[static_cast<int>(NameRule::first_blank)].size() <= NAME_WIDTH))
        return std::string_view();
    const std::size_t start = line.find_last_of(" \t", NAME_WIDTH - 1);
    const std::size_t begin = start == std::string_view::npos ? 0 : start + 1;
    return line.substr(begin, line.find_first_of(" \t", NAME_WIDTH) - begin);
}

// True when a name of the reading ends inside a word over columns 10 and 11.
bool name_in_a_word(Lines const& lines, Reading const& reading)
{
    for (std::size_t k = 0; k < lines.text.size(); ++k)
        if (reading.begins(lines, k) && !word_at_column_10(lines, reading, k).empty())
            return true;
    return false;
}

} // namespace

std::size_t first_line_without_states(Lines const& lines, Reading const& reading)
{
    const int r = static_cast<int>(reading.rule);
    const std::size_t first_block =
        reading.layout == Layout::interleaved ? reading.sequences.size() : 0;
    for (std::size_t k = 0; k < first_block; ++k)
        if (lines.parts[k].data[r].text.empty())
            return k;
    return lines.text.size();
}

bool count_fits(Lines const& lines, Reading const& reading, std::size_t n, Stage stage)
{
    if (stage.header_count)
        return reading.sequences.size() == n;
    return reading.sequences.size() != n && reading.layout != Layout::interleaved
           && indents_lines_that_go_on(lines, reading);
}

std::vector<Reading> all_readings(Lines const& lines, std::size_t n, int L, Stop& furthest)
{
    std::vector<Reading> readings, over_lines;
    for (Unit unit : {Unit::characters, Unit::words})
        for (NameRule rule : NAME_RULES) {
            Reading reading(Layout::over_lines, rule);
            reading.unit = unit;
            Stop stop;
            if (!read_over_lines(lines, L, reading, stop)) {
                if (furthest.cause.empty() || stop.further_than(furthest))
                    furthest = stop;
                continue;
            }
            auto& kept = sequential_first(lines, n, reading) ? readings : over_lines;
            kept.push_back(std::move(reading));
        }
    // An indented line of the first block is rather one that goes on with a
    // sequence (ape's colw = 1 with an indent): the interleaved readings of
    // such a file come last, as for names indented in their 10 columns.
    const bool indented = first_block_indented(lines, n);
    std::vector<Reading> indented_blocks;
    for (NameRule rule : NAME_RULES) {
        Reading reading = interleaved(lines, n, rule);
        if (!reading.sequences.empty())
            (indented ? indented_blocks : readings).push_back(std::move(reading));
    }
    for (NameRule rule : NAME_RULES)
        readings.push_back(one_per_line(lines, rule));
    std::move(over_lines.begin(), over_lines.end(), std::back_inserter(readings));
    std::move(indented_blocks.begin(), indented_blocks.end(), std::back_inserter(readings));
    return readings;
}

bool holds(Reading const& reading, int L)
{
    Sequences const& sequences = reading.sequences;
    auto each_holds = [&](Unit unit) {
        return std::all_of(sequences.begin(), sequences.end(), [&](Sequence const& sequence) {
            return !is_blank(sequence.name) && sequence.data.held(unit) == L;
        });
    };
    if (reading.layout == Layout::over_lines)
        return each_holds(reading.unit);
    return !sequences.empty() && (each_holds(Unit::characters) || each_holds(Unit::words));
}

bool fits(Lines const& lines, Reading const& reading, std::size_t n, int L, Stage stage,
          std::size_t kind)
{
    const Unit unit = DATA_KINDS[kind].unit;
    Sequences const& sequences = reading.sequences;
    if ((reading.layout == Layout::over_lines && reading.unit != unit) || sequences.empty()
        || (!stage.header_length && reading.layout != Layout::one_per_line)
        || !count_fits(lines, reading, n, stage)
        || first_line_without_states(lines, reading) < lines.text.size())
        return false;
    // The file's own length is that of two sequences or more (a sequence
    // alone has a length of its own however its name ends) of DNA or 0/1
    // data (digits grouped by blanks cannot be told from numbers, states of
    // other symbols from the tail of a name).
    if (!stage.header_length && (sequences.size() < 2 || kind > ZERO_ONE))
        return false;
    // States that are all missing or gap symbols are of no kind of data.
    auto known = [](Sequence const& sequence) { return sequence.data.tally().known; };
    if (kind != OTHER_SYMBOLS && std::none_of(sequences.begin(), sequences.end(), known))
        return false;
    const long long length = stage.header_length ? L : sequences.front().data.held(unit);
    return length > 0
           && std::all_of(sequences.begin(), sequences.end(), [&](Sequence const& sequence) {
                  Tally const& tally = sequence.data.tally();
                  return !is_blank(sequence.name) && tally.held(unit) == length
                         && tally.all_of(kind);
              });
}

namespace {

// True when every character of `text` but blanks is a state of the
// weighed reading's kind: of other symbols, one that its sequences hold
// (marked in `held` at the first call).
class StatesOf {
public:
    explicit StatesOf(Weighed const& weighed) : weighed(weighed) {}

    bool all_states(std::string_view text)
    {
        if (weighed.kind != OTHER_SYMBOLS)
            return tally_of(text).all_of(weighed.kind);
        if (!marked) {
            for (Sequence const& sequence : weighed.reading->sequences)
                sequence.data.mark_symbols(held);
            marked = true;
        }
        return std::all_of(text.begin(), text.end(), [this](char c) {
            return is_blank_char(c) || held.test(static_cast<unsigned char>(c));
        });
    }

private:
    Weighed const& weighed;
    std::bitset<256> held;
    bool marked = false;
};

} // namespace

Doubt doubtful_name(Lines const& lines, Weighed const& weighed)
{
    Reading const& reading = *weighed.reading;
    StatesOf states(weighed);
    for (std::size_t k = 0; k < lines.text.size(); ++k) {
        if (!reading.begins(lines, k))
            continue;
        Sequence const& sequence = reading.sequences[reading.sequence_of[k]];
        const std::string_view name = imp_exp::trimmed(sequence.name);
        const std::size_t blank = name.find_first_of(" \t");
        const std::string_view word = word_at_column_10(lines, reading, k);
        if (!word.empty())
            return {&sequence, "its name ends inside \"" + std::string(word)
                                   + "\", which runs over columns 10 and 11"};
        const std::string_view tail = blank == std::string_view::npos
                                          ? std::string_view()
                                          : imp_exp::trimmed(name.substr(blank));
        if (!tail.empty() && states.all_states(tail))
            return {&sequence, "its name holds \"" + std::string(tail)
                                   + "\" after a blank, as a name with states after it does"};
        if (k > 0 && states.all_states(name))
            return {&sequence, "its name is made of states, as a line that goes on with a "
                               "sequence is"};
    }
    return Doubt();
}

bool cuts_a_word(Lines const& lines, Reading const& reading, std::size_t k)
{
    const std::string_view word = word_at_column_10(lines, reading, k);
    return reading.rule == NameRule::columns && !word.empty()
           && word.data() == lines.text[k].data();
}

bool goes_on_alike(Lines const& lines, Reading const& reading)
{
    int indented = -1;  // unknown until a line that goes on is met
    for (std::size_t k = 0; k < lines.text.size(); ++k) {
        if (reading.begins(lines, k))
            continue;
        const int blank = is_blank_char(lines.text[k][0]);
        if (indented >= 0 && blank != indented)
            return false;
        indented = blank;
    }
    return true;
}

bool padded_name_line(Lines const& lines, std::size_t k)
{
    std::string_view line = lines.text[k];
    if (line.size() <= NAME_WIDTH || is_blank_char(line[0]) || is_blank_char(line[NAME_WIDTH]))
        return false;
    const std::size_t name_end = line.find_first_of(" \t");
    return name_end < NAME_WIDTH && is_blank(line.substr(name_end, NAME_WIDTH - name_end));
}

std::vector<Weighed> fitting(Lines const& lines, std::vector<Reading> const& readings,
                             std::size_t n, int L, Stage stage, bool other_symbols)
{
    std::vector<Weighed> found;
    for (Reading const& reading : readings)
        for (std::size_t kind = other_symbols ? OTHER_SYMBOLS : 0;
             kind < (other_symbols ? KIND_COUNT : OTHER_SYMBOLS); ++kind)
            if (fits(lines, reading, n, L, stage, kind))
                found.push_back({&reading, kind});
    // Names padded to fewer columns whose first state of several characters
    // runs over columns 10 and 11 ("seq1     152 154 160") keep that state
    // whole.
    auto twin_fits = [&found](Weighed const& cut) {
        return std::any_of(found.begin(), found.end(), [&cut](Weighed const& other) {
            return other.kind == NUMBERS && other.reading->layout == cut.reading->layout
                   && other.reading->rule == NameRule::first_blank;
        });
    };
    std::vector<Weighed> kept;
    for (Weighed const& weighed : found)
        if (weighed.reading->rule == NameRule::first_blank
            || !name_in_a_word(lines, *weighed.reading) || !twin_fits(weighed))
            kept.push_back(weighed);
    return kept;
}

std::string why_not_counted(Reading const& reading, int L, std::size_t kind)
{
    const Unit unit = DATA_KINDS[kind].unit;
    for (Sequence const& sequence : reading.sequences) {
        const bool symbols = sequence.data.tally().all_of(kind);
        const long long held = sequence.data.held(unit);
        if (symbols && held == L)
            continue;
        std::string would = "the sequence \"" + shown(sequence.name) + "\" of line "
                            + std::to_string(sequence.line) + " would hold ";
        if (!symbols)
            return would + '"' + sequence.data.first_not_of(kind) + "\", which no "
                   + DATA_KINDS[kind].sequence + " holds";
        return would + std::to_string(held) + " " + unit_name(unit) + ", not the header's "
               + std::to_string(L);
    }
    return "";
}

bool same_data(Weighed const& one, Weighed const& other)
{
    const Unit a = one.unit(), b = other.unit();
    auto same = [a, b](Data const& x, Data const& y) {
        if (a == Unit::words && b == Unit::words)
            return x.same_words(y);
        // States of one character against words: the same where every word
        // is one character.
        Data const& words = a == Unit::words ? x : y;
        return (a == b || words.words() == words.characters()) && x.same_characters(y);
    };
    Sequences const& x = one.reading->sequences;
    Sequences const& y = other.reading->sequences;
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [&same](Sequence const& s, Sequence const& t) {
                          return shown(s.name) == shown(t.name) && same(s.data, t.data);
                      });
}

std::string layout_name(Reading const& reading)
{
    static const char* const LAYOUTS[] = {"interleaved", "one sequence a line", "sequential"};
    return LAYOUTS[static_cast<int>(reading.layout)]
           + std::string(reading.rule == NameRule::first_blank
                             ? " with names ending at the first blank"
                             : "");
}

} // namespace phylip_readings
