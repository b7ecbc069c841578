// The readings of a Phylip file's sequence lines (see phylip_readings.h):
// the data of a sequence and what kinds of data its characters are, the two
// name rules, the three layouts and the readings of them that fit, and the
// tests that tell whether a reading counts and whether two give the same data.
#include "translator/phylip_readings.h"

#include <algorithm>
#include <array>
#include <cstddef>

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

namespace {

const std::size_t NAME_WIDTH = 10;

// The characters of a sequence other than blanks and tabs.
long long characters(std::string_view data)
{
    return std::count_if(data.begin(), data.end(), [](char c) { return !is_blank_char(c); });
}

// The words of a sequence, between blanks and tabs.
long long words(std::string_view data)
{
    long long count = 0;
    for (std::size_t k = 0; k < data.size(); ++k)
        if (!is_blank_char(data[k]) && (k == 0 || is_blank_char(data[k - 1])))
            ++count;
    return count;
}

long long units(std::string_view data, Unit unit)
{
    return unit == Unit::words ? words(data) : characters(data);
}

// What a character of a sequence is, as bits, so that those of a text can
// be or-ed together: BLANK for a blank or tab, else the bit outside(k) of
// each kind of data k whose symbol it is not.
const unsigned BLANK = 1;

constexpr unsigned outside(std::size_t kind)
{
    return 2u << kind;
}

std::array<unsigned char, 256> make_character_bits()
{
    std::array<unsigned char, 256> bits{};
    for (std::size_t k = 0; k < KIND_COUNT; ++k) {
        for (unsigned char& b : bits)
            b |= outside(k);
        for (char symbol : DATA_KINDS[k].symbols)
            bits[static_cast<unsigned char>(symbol)] &= ~outside(k);
    }
    bits[' '] = bits['\t'] = BLANK;
    return bits;
}

const std::array<unsigned char, 256> CHARACTER_BITS = make_character_bits();

unsigned bits_of(char c)
{
    return CHARACTER_BITS[static_cast<unsigned char>(c)];
}

} // namespace

void Data::add(std::string_view part)
{
    part = imp_exp::trimmed(part);
    if (part.empty())
        return;
    parts.push_back(part);
    std::size_t blanks = 0;
    unsigned bits = 0;
    for (char c : part) {
        const unsigned b = bits_of(c);
        blanks += b & BLANK;
        bits |= b;
    }
    count += static_cast<long long>(part.size() - blanks);
    for (std::size_t k = 0; k < KIND_COUNT; ++k)
        if ((bits & ~outside_bits & outside(k)) != 0)
            first_outside[k] = *std::find_if(part.begin(), part.end(), [k](char c) {
                return (bits_of(c) & outside(k)) != 0;
            });
    outside_bits |= bits;
}

bool Data::all_of(std::size_t kind) const
{
    return (outside_bits & outside(kind)) == 0;
}

long long Data::words() const
{
    long long n = 0;
    for (std::string_view part : parts)
        n += phylip_readings::words(part);
    return n;
}

std::string Data::joined() const
{
    std::string text;
    for (std::string_view part : parts)
        (text += text.empty() ? "" : " ") += part;
    return text;
}

std::string Data::without_blanks() const
{
    std::string kept;
    kept.reserve(static_cast<std::size_t>(count));
    for (std::string_view part : parts)
        std::copy_if(part.begin(), part.end(), std::back_inserter(kept),
                     [](char c) { return !is_blank_char(c); });
    return kept;
}

// Walks the characters of the parts, blanks passed over.
class Data::Cursor {
public:
    explicit Cursor(std::vector<std::string_view> const& parts) : parts(parts) {}

    // The next character, -1 after the last.
    int next()
    {
        for (; part < parts.size(); ++part, at = 0)
            while (at < parts[part].size()) {
                char c = parts[part][at++];
                if (!is_blank_char(c))
                    return static_cast<unsigned char>(c);
            }
        return -1;
    }

private:
    std::vector<std::string_view> const& parts;
    std::size_t part = 0, at = 0;
};

bool Data::same_characters(Data const& other) const
{
    if (parts == other.parts)
        return true;
    if (count != other.count)
        return false;
    Cursor a(parts), b(other.parts);
    for (;;) {
        int x = a.next(), y = b.next();
        if (x != y)
            return false;
        if (x < 0)
            return true;
    }
}

Record by_columns(std::string const& line)
{
    std::string_view text(line);
    return {text.substr(0, NAME_WIDTH),
            line.size() > NAME_WIDTH ? text.substr(NAME_WIDTH) : std::string_view()};
}

Record by_first_blank(std::string const& line)
{
    std::size_t end = line.find_first_of(" \t");
    if (end == std::string::npos)
        return {line, std::string_view()};
    std::size_t start = line.find_first_not_of(" \t", end);
    std::string_view text(line);
    return {text.substr(0, end), start == std::string::npos ? std::string_view() : text.substr(start)};
}

namespace {

const Split SPLITS[] = {by_columns, by_first_blank};

Sequence begin_sequence(Lines const& lines, std::size_t k, Split split)
{
    Record record = split(lines.text[k]);
    Sequence sequence{std::string(record.name), Data(), lines.number[k]};
    sequence.data.add(record.data);
    return sequence;
}

// True when every sequence has a name, and every one L characters or every
// one L words.
bool every_sequence_has(Sequences const& sequences, int L)
{
    for (Sequence const& sequence : sequences)
        if (is_blank(sequence.name))
            return false;
    return !sequences.empty()
           && (each_holds(sequences, L, Unit::characters) || each_holds(sequences, L, Unit::words));
}

} // namespace

bool each_holds(Sequences const& sequences, int L, Unit unit)
{
    return std::all_of(sequences.begin(), sequences.end(),
                       [&](Sequence const& sequence) { return sequence.data.held(unit) == L; });
}

const char* unit_name(Unit unit)
{
    return unit == Unit::words ? "words" : "characters";
}

bool words_are_loci(Sequences const& sequences, int L)
{
    return !each_holds(sequences, L, Unit::characters) && each_holds(sequences, L, Unit::words);
}

void Reading::begin(Lines const& lines, std::size_t k)
{
    sequence_of.push_back(sequences.size());
    sequences.push_back(begin_sequence(lines, k, split));
}

Reading one_per_line(Lines const& lines, Split split)
{
    Reading reading(Layout::one_per_line, split);
    for (std::size_t k = 0; k < lines.text.size(); ++k)
        reading.begin(lines, k);
    return reading;
}

bool first_block_indented(Lines const& lines, std::size_t n)
{
    const std::size_t first = std::min(n, lines.text.size());
    return std::any_of(lines.text.begin(), lines.text.begin() + static_cast<std::ptrdiff_t>(first),
                       [](std::string const& line) { return is_blank_char(line[0]); });
}

Reading interleaved(Lines const& lines, std::size_t n, Split split)
{
    Reading reading(Layout::interleaved, split);
    if (lines.text.size() <= n || lines.text.size() % n != 0)
        return reading;
    for (std::size_t k = 0; k < n; ++k)
        reading.begin(lines, k);
    for (std::size_t k = n; k < lines.text.size(); ++k) {
        reading.sequence_of.push_back(k % n);
        reading.sequences[k % n].data.add(lines.text[k]);
    }
    return reading;
}

std::string shown(std::string_view name)
{
    return std::string(name.substr(0, name.find_last_not_of(" \t") + 1));
}

namespace {

// The sequences, each going on over the lines after its named line (taken
// whole) until it holds L units; false, with where and why in `stop`, when a
// line that begins a sequence has no name or a sequence never holds exactly
// L units.
bool read_over_lines(Lines const& lines, int L, Unit unit, Reading& reading, Stop& stop)
{
    const std::size_t count = lines.text.size();
    for (std::size_t k = 0; k < count; ++k) {
        reading.begin(lines, k);
        Sequence const& sequence = reading.sequences.back();
        if (is_blank(sequence.name)) {
            stop = {k, 0, lines.number[k], "has no sequence name"};
            return false;
        }
        long long held = sequence.data.held(unit);
        while (held < L && k + 1 < count && held + units(lines.text[k + 1], unit) <= L) {
            ++k;
            reading.sequence_of.push_back(reading.sequences.size() - 1);
            reading.sequences.back().data.add(lines.text[k]);
            held += units(lines.text[k], unit);
        }
        if (held != L) {
            const std::string name = std::string(" ") + unit_name(unit);
            std::string cause = "begins the sequence \"" + shown(sequence.name) + "\", which holds "
                                + std::to_string(held) + name + " up to line "
                                + std::to_string(lines.number[k]);
            if (held < L && k + 1 < count)
                cause += " and " + std::to_string(held + units(lines.text[k + 1], unit))
                         + " with line " + std::to_string(lines.number[k + 1]);
            else if (held < L)
                cause += ", the end of the file";
            stop = {k + 1, held, sequence.line,
                    cause + ", never the header's " + std::to_string(L) + name};
            return false;
        }
    }
    return true;
}

} // namespace

bool cuts_a_name(Lines const& lines, Reading const& reading)
{
    if (reading.split != by_columns)
        return false;
    for (std::size_t k = 0; k < lines.text.size(); ++k) {
        std::string const& line = lines.text[k];
        bool begins = reading.sequences[reading.sequence_of[k]].line == lines.number[k];
        if (begins && line.size() > NAME_WIDTH && !is_blank_char(line[NAME_WIDTH - 1])
            && !is_blank_char(line[NAME_WIDTH])
            && line.find_first_of(" \t", NAME_WIDTH) != std::string::npos)
            return true;
    }
    return false;
}

bool indents_a_line(Lines const& lines)
{
    return std::any_of(lines.text.begin(), lines.text.end(),
                       [](std::string const& line) { return is_blank_char(line[0]); });
}

std::string why_not_counted(Reading const& reading, int L, std::size_t kind)
{
    const Unit unit = DATA_KINDS[kind].unit;
    for (Sequence const& sequence : reading.sequences) {
        const bool symbols = sequence.data.all_of(kind);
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

bool counts(Reading const& reading, int L, std::size_t kind)
{
    return why_not_counted(reading, L, kind).empty();
}

bool same_data(Sequences const& one, Sequences const& other)
{
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](Sequence const& a, Sequence const& b) {
                          return shown(a.name) == shown(b.name)
                                 && a.data.same_characters(b.data);
                      });
}

std::string layout_name(Reading const& reading)
{
    static const char* const LAYOUTS[] = {"interleaved", "one sequence a line", "sequential"};
    return LAYOUTS[static_cast<int>(reading.layout)]
           + std::string(reading.split == by_first_blank ? " with names ending at the first blank"
                                                         : "");
}

bool sequential_first(Lines const& lines, std::size_t n, Reading const& reading)
{
    return reading.layout == Layout::over_lines && reading.sequences.size() == n
           && lines.text.size() > n && lines.number[n] == lines.number[n - 1] + 1;
}

namespace {

// The readings that fit, the sequences over several lines counted in `unit`
// (see fitting_readings).
std::vector<Reading> readings_in(Lines const& lines, std::size_t n, int L, Unit unit,
                                 Stop& furthest)
{
    // A file that indents lines may count other sequences in its header.
    // Not so in words: a named line taken for one that goes on adds as
    // little as one word, its name, so only the header's n sequences tell
    // the sequences apart.
    const bool any_number_fits = unit == Unit::characters && indents_a_line(lines);
    std::vector<Reading> readings, over_lines;
    for (Split split : SPLITS) {
        Reading reading(Layout::over_lines, split);
        Stop stop;
        if (!read_over_lines(lines, L, unit, reading, stop)) {
            if (furthest.cause.empty() || stop.further_than(furthest))
                furthest = stop;
        } else if (reading.sequences.size() == n || any_number_fits) {
            auto& kept = sequential_first(lines, n, reading) ? readings : over_lines;
            kept.push_back(std::move(reading));
        }
    }
    // An indented line of the first block is rather one that goes on with
    // a sequence (ape's colw = 1 with an indent): the interleaved readings
    // of such a file are kept only where no other reading fits, as for
    // names indented in their 10 columns.
    const bool indented = first_block_indented(lines, n);
    std::vector<Reading> others, indented_blocks;
    for (Split split : SPLITS)
        (indented ? indented_blocks : others).push_back(interleaved(lines, n, split));
    for (Split split : SPLITS)
        others.push_back(one_per_line(lines, split));
    for (Reading& reading : others)
        if (every_sequence_has(reading.sequences, L))
            readings.push_back(std::move(reading));
    std::move(over_lines.begin(), over_lines.end(), std::back_inserter(readings));
    if (readings.empty())
        for (Reading& reading : indented_blocks)
            if (every_sequence_has(reading.sequences, L))
                readings.push_back(std::move(reading));
    return readings;
}

} // namespace

std::vector<Reading> fitting_readings(Lines const& lines, std::size_t n, int L, Unit& unit,
                                      Stop& furthest)
{
    // True when a reading holds sequences of L units, the header's n of
    // them where `header_count`.
    auto any_holds = [n, L](std::vector<Reading> const& readings, Unit in, bool header_count) {
        return std::any_of(readings.begin(), readings.end(), [&](Reading const& reading) {
            return each_holds(reading.sequences, L, in)
                   && (!header_count || reading.sequences.size() == n);
        });
    };
    unit = Unit::characters;
    std::vector<Reading> readings = readings_in(lines, n, L, unit, furthest);
    if (any_holds(readings, unit, true))
        return readings;
    // The sequences over several lines are read again, counted in words. A
    // refusal names where the reading counted in characters stopped.
    Stop in_words_stop;
    std::vector<Reading> in_words = readings_in(lines, n, L, Unit::words, in_words_stop);
    if (any_holds(in_words, Unit::words, true) || !any_holds(readings, unit, false)) {
        unit = Unit::words;
        return in_words;
    }
    return readings;
}

} // namespace phylip_readings
