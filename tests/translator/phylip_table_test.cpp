// The Phylip reader against a generated table: a few thousand small files,
// written from known sequences in every shape its rule weighs, each read to
// its data or refused, never read wrong. The shapes: names of 1 to 11
// characters, with blanks or not, padded to 10 columns, indented in them,
// padded to the longest or not padded; states of 1 to 4 characters (DNA,
// 0/1 data, other letters or digits a character each, numbers of several
// digits), with missing and gap symbols; one line each, interleaved with
// blank lines between the blocks or without, sequential over lines that go
// on at column 1 or indented; a header whose n or L is off by one; CRLF line
// ends and tabs; one taxon, one site. And the sequential files of ape's
// write.dna, from each of its parameters: DNA, protein letters and 0/1 data
// under numbers as names, in columns of several widths, the lines after a
// sequence's first indented by 0, 1, 2 or as many blanks as its names take.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "translator/translator_fixture.h"

namespace {

enum class Names { padded_to_10, indented, padded_to_longest, not_padded };
enum class Layout { one_line, blocks_with_blank_lines, blocks, over_lines, over_indented_lines };
enum class Header { right, n_over, n_under, L_over, L_under };

const char* const NAME_SHAPES[] = {"names padded to 10", "names indented in 10",
                                   "names padded to the longest", "names not padded"};
const char* const LAYOUTS[] = {"one line each", "interleaved, blank lines", "interleaved",
                               "sequential", "sequential, indented"};
const char* const HEADERS[] = {"header right", "header n + 1", "header n - 1", "header L + 1",
                               "header L - 1"};

// The data of ape's sequential files.
enum class ApeData { dna, protein, zero_one_under_numbers };
const char* const APE_DATA[] = {"DNA", "protein letters", "0/1 data under numbers as names"};

// Known sequences: names and states.
struct Alignment {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> states;

    int taxa() const { return static_cast<int>(names.size()); }
    int sites() const { return static_cast<int>(states.front().size()); }
};

// How a file of the table is written.
struct Shape {
    Names names;
    Layout layout;
    Header header;
    int width;  // of the states
    bool crlf, tabs;

    int n(Alignment const& alignment) const
    {
        return alignment.taxa() + (header == Header::n_over) - (header == Header::n_under);
    }
    int L(Alignment const& alignment) const
    {
        return alignment.sites() + (header == Header::L_over) - (header == Header::L_under);
    }
};

// Writes the files of the table from a fixed seed.
class Writer {
public:
    explicit Writer(unsigned seed) : random(seed) {}

    Shape shape(Names names, Layout layout, int width)
    {
        const Header headers[] = {Header::right, Header::right, Header::right, Header::n_over,
                                  Header::n_under, Header::L_over, Header::L_under};
        return {names, layout, pick(headers), width, chance(0.15), chance(0.15)};
    }

    // Sequences that `shape` can write: a name with blanks only in 10
    // columns, longer than 10 only where names are not cut there, and one
    // site only on one line each. Each word of a name begins with a letter:
    // a name in 10 columns whose later words are numbers, glued to states of
    // numbers ("ab 1234567152 154"), reads as a name padded to fewer columns
    // whose first state runs over columns 10 and 11, the shape the rule
    // settles so.
    // States of one character are drawn from `letters` where it is given.
    Alignment alignment(Shape const& shape, const char* letters = nullptr)
    {
        const bool strict = shape.names == Names::padded_to_10 || shape.names == Names::indented;
        const int most = shape.names == Names::indented ? 8 : strict ? 10 : 11;
        const int taxa = chance(0.2) ? 1 : between(2, 5);
        const int sites = shape.layout == Layout::one_line && chance(0.15) ? 1 : between(2, 24);
        const std::string alphabets[] = {"ACGT", "acgt", "01", "EFILPQ", "0123456789"};
        const std::string alphabet = letters != nullptr ? letters : pick(alphabets);
        return known(taxa, sites, shape.width, alphabet,
                     [&](int) { return name(most, strict && chance(0.3)); });
    }

    // The file, `per_line` states a line where the layout is not one line
    // each (0: a number drawn).
    std::string text(Shape const& shape, Alignment const& alignment, int per_line = 0)
    {
        std::string text = (chance(0.2) ? " " : "") + std::to_string(shape.n(alignment)) + " "
                           + std::to_string(shape.L(alignment)) + "\n";
        const int sites = alignment.sites();
        if (per_line == 0)
            per_line = sites == 1 ? 1 : between(1, sites - 1);
        if (shape.layout == Layout::one_line)
            text += lines(shape, alignment, sites);
        else if (shape.layout == Layout::over_lines || shape.layout == Layout::over_indented_lines)
            text += sequential(shape, alignment, per_line);
        else
            text += interleaved(shape, alignment, per_line);
        if (shape.crlf)
            for (std::size_t at = text.find('\n'); at != std::string::npos;
                 at = text.find('\n', at + 2))
                text.insert(at, "\r");
        return text;
    }

    // Sequences as ape holds them: DNA in lower case, protein letters in
    // upper case, 0/1 data under names that are numbers (ape's own names
    // where a matrix has none).
    Alignment ape_alignment(ApeData data)
    {
        const std::string alphabets[] = {"acgtn", "ACDEFGHIKLMNPQRSTVWY", "01"};
        const std::string alphabet = alphabets[int(data)];
        const int taxa = chance(0.1) ? 1 : between(2, 6);
        const bool numbered = chance(0.5);  // 1, 2, 3 ...: ape's names of a matrix without any
        const int sites = between(2, chance(0.5) ? 8 : 40);
        return known(taxa, sites, 1, alphabet, [&](int named) {
            return data != ApeData::zero_one_under_numbers ? name(11, false)
                   : numbered ? std::to_string(named + 1)
                              : std::to_string(between(1, chance(0.5) ? 9 : 120));
        });
    }

    // 0/1 data under names of 1 to 12 digits (the numbers of samples or
    // isolates), or under relaxed names longer than 10 characters that share
    // their first 10 ("isolate_AB2966", "isolate_AB5637").
    Alignment zero_one_alignment(bool long_names)
    {
        const int taxa = between(2, 6);
        const int sites = between(2, chance(0.5) ? 8 : 40);
        return known(taxa, sites, 1, "01", [&](int) {
            std::string name = long_names ? "isolate_AB" : "";
            const int digits = long_names ? between(1, 4) : between(1, 12);
            name += one_of("123456789");
            while (static_cast<int>(name.size()) < (long_names ? 10 : 0) + digits)
                name += one_of("0123456789");
            return name;
        });
    }

    // The columns of ape's write.dna: states in columns of `colw` joined by
    // `colsep` (a blank or nothing), `nbcol` columns a line.
    struct ApeColumns {
        int colw, nbcol;
        std::string colsep;
    };

    // Columns of one state each, blank-separated, 1 to 6 a line.
    ApeColumns ape_state_columns() { return {1, between(1, 6), " "}; }

    // The sequences as ape's write.dna(format = "sequential") writes them,
    // in columns it draws.
    std::string ape_sequential(Alignment const& alignment, int indent)
    {
        const int widths[] = {1, 2, 3, 5, 10};
        const int colw = pick(widths), nbcol = between(1, 6);
        const std::string colsep = chance(0.5) ? " " : "";
        return ape_sequential(alignment, indent, {colw, nbcol, colsep});
    }

    // The sequences as ape's write.dna(format = "sequential") writes them,
    // in its own header: each name padded to the longest and a blank, the
    // states in `columns`, the lines after the first indented by `indent`
    // blanks (-1: as many as the names take).
    std::string ape_sequential(Alignment const& alignment, int indent, ApeColumns const& columns)
    {
        const std::string goes_on = ape_indent(alignment, indent);
        std::string text = ape_header(alignment);
        for (int t = 0; t < alignment.taxa(); ++t) {
            text += ape_name(alignment, t);
            for (int line = 0; line * columns.nbcol * columns.colw < alignment.sites(); ++line)
                text += (line > 0 ? goes_on : "") + ape_line(alignment, t, line, columns) + "\n";
        }
        return text;
    }

    // The sequences as ape's write.dna(format = "interleaved", blocksep =
    // 0) writes them: its first block as a sequential file's first lines,
    // the later blocks indented by `indent` blanks (-1: as many as the names
    // take), no blank line between the blocks.
    std::string ape_interleaved(Alignment const& alignment, int indent, ApeColumns const& columns)
    {
        const std::string goes_on = ape_indent(alignment, indent);
        std::string text = ape_header(alignment);
        for (int line = 0; line * columns.nbcol * columns.colw < alignment.sites(); ++line)
            for (int t = 0; t < alignment.taxa(); ++t)
                text += (line > 0 ? goes_on : ape_name(alignment, t))
                        + ape_line(alignment, t, line, columns) + "\n";
        return text;
    }

    // The name of an earlier taxon given to a later one as well, as one
    // sample's name typed twice; false where there is one taxon.
    bool repeat_a_name(Alignment& alignment)
    {
        if (alignment.taxa() < 2)
            return false;
        const int later = between(1, alignment.taxa() - 1);
        alignment.names[std::size_t(later)] = alignment.names[std::size_t(between(0, later - 1))];
        return true;
    }

private:
    std::mt19937 random;

    static std::string ape_header(Alignment const& alignment)
    {
        return std::to_string(alignment.taxa()) + " " + std::to_string(alignment.sites()) + "\n";
    }

    static std::size_t longest_name(Alignment const& alignment)
    {
        std::size_t longest = 0;
        for (std::string const& name : alignment.names)
            longest = std::max(longest, name.size());
        return longest;
    }

    static std::string ape_indent(Alignment const& alignment, int indent)
    {
        return std::string(indent < 0 ? longest_name(alignment) + 1 : std::size_t(indent), ' ');
    }

    // Taxon t's name padded to the longest and a blank.
    static std::string ape_name(Alignment const& alignment, int t)
    {
        std::string const& name = alignment.names[std::size_t(t)];
        return name + std::string(longest_name(alignment) - name.size() + 1, ' ');
    }

    // The columns of the `line`-th line of taxon t's sequence.
    static std::string ape_line(Alignment const& alignment, int t, int line,
                                ApeColumns const& columns)
    {
        std::string sequence;
        for (std::string const& state : alignment.states[std::size_t(t)])
            sequence += state;
        std::string text;
        for (int column = line * columns.nbcol;
             column < (line + 1) * columns.nbcol && column * columns.colw < alignment.sites();
             ++column)
            text += (column > line * columns.nbcol ? columns.colsep : "")
                    + sequence.substr(std::size_t(column * columns.colw),
                                      std::size_t(columns.colw));
        return text;
    }

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    template <typename T, std::size_t N>
    T const& pick(T const (&items)[N])
    {
        return items[std::size_t(between(0, int(N) - 1))];
    }

    char one_of(std::string const& characters)
    {
        return characters[std::size_t(between(0, int(characters.size()) - 1))];
    }

    // Known sequences of `taxa` names of their own, each drawn by
    // `name_after(names drawn so far)` until it is new, and `sites` states
    // of `width` characters.
    template <typename NameAfter>
    Alignment known(int taxa, int sites, int width, std::string const& alphabet,
                    NameAfter name_after)
    {
        Alignment alignment;
        while (alignment.taxa() < taxa) {
            std::string name = name_after(alignment.taxa());
            if (std::find(alignment.names.begin(), alignment.names.end(), name)
                == alignment.names.end())
                alignment.names.push_back(name);
        }
        alignment.states.resize(std::size_t(taxa));
        for (auto& states : alignment.states)
            for (int s = 0; s < sites; ++s)
                states.push_back(state(width, alphabet));
        return alignment;
    }

    std::string name(int most, bool blanks)
    {
        const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const int length = between(1, most);
        std::string name;
        while (static_cast<int>(name.size()) < length) {
            const bool begins_word = name.empty() || name.back() == ' ';
            if (blanks && !begins_word && int(name.size()) + 2 <= length && chance(0.25))
                name += ' ';
            else
                name += one_of(begins_word ? letters : letters + "0123456789_");
        }
        return name;
    }

    std::string state(int width, std::string const& alphabet)
    {
        const char* const missing[] = {"?", "-", "."};
        if (chance(0.1))
            return pick(missing);
        if (width == 1)
            return std::string(1, one_of(alphabet));
        std::string number(1, one_of("123456789"));
        while (static_cast<int>(number.size()) < width)
            number += one_of("0123456789");
        return number;
    }

    // The name as a line begins with it, up to its data.
    std::string name_field(Shape const& shape, Alignment const& alignment, int t)
    {
        std::string const& name = alignment.names[std::size_t(t)];
        std::size_t longest = 0;
        for (std::string const& other : alignment.names)
            longest = std::max(longest, other.size());
        const std::string after = shape.tabs ? "\t" : " ";
        switch (shape.names) {
        case Names::padded_to_10:
            return name + std::string(10 - name.size(), ' ');
        case Names::indented: {
            const std::string indent(std::size_t(between(1, int(10 - name.size()))), ' ');
            return indent + name + std::string(10 - indent.size() - name.size(), ' ');
        }
        case Names::padded_to_longest:
            return name + std::string(longest - name.size(), ' ') + after;
        case Names::not_padded:
            break;
        }
        return name + after;
    }

    // The states from..to of taxon t as a line holds them: states of one
    // character in groups (of 10, 3 or 1) or none, the others one a word.
    std::string data(Shape const& shape, Alignment const& alignment, int t, int from, int to)
    {
        const int groups[] = {0, 10, 3, 1};
        const int group = shape.width > 1 ? 1 : pick(groups);
        std::string text;
        for (int s = from; s < to; ++s) {
            if (s > from && group > 0 && (s - from) % group == 0)
                text += shape.tabs ? "\t" : " ";
            text += alignment.states[std::size_t(t)][std::size_t(s)];
        }
        return text;
    }

    std::string lines(Shape const& shape, Alignment const& alignment, int sites)
    {
        std::string text;
        for (int t = 0; t < alignment.taxa(); ++t)
            text += name_field(shape, alignment, t) + data(shape, alignment, t, 0, sites) + "\n";
        return text;
    }

    // Blocks of `per_line` states, the later ones indented by 10 or not.
    std::string interleaved(Shape const& shape, Alignment const& alignment, int per_line)
    {
        const std::string indent(std::size_t(between(0, 1)) * 10, ' ');
        std::string text;
        for (int from = 0; from < alignment.sites(); from += per_line) {
            const int to = std::min(alignment.sites(), from + per_line);
            if (from > 0 && shape.layout == Layout::blocks_with_blank_lines)
                text += "\n";
            for (int t = 0; t < alignment.taxa(); ++t)
                text += (from == 0 ? name_field(shape, alignment, t) : indent)
                        + data(shape, alignment, t, from, to) + "\n";
        }
        return text;
    }

    // Each sequence over lines of `per_line` states, the lines that go on
    // indented where the layout says so, blank lines between the sequences
    // or not.
    std::string sequential(Shape const& shape, Alignment const& alignment, int per_line)
    {
        const bool indented = shape.layout == Layout::over_indented_lines;
        const std::string goes_on(std::size_t(indented ? between(1, 10) : 0), ' ');
        const bool blank_lines = chance(0.2);
        std::string text;
        for (int t = 0; t < alignment.taxa(); ++t) {
            text += (t > 0 && blank_lines ? "\n" : "") + name_field(shape, alignment, t)
                    + data(shape, alignment, t, 0, per_line) + "\n";
            for (int from = per_line; from < alignment.sites(); from += per_line) {
                const int to = std::min(alignment.sites(), from + per_line);
                text += goes_on + data(shape, alignment, t, from, to) + "\n";
            }
        }
        return text;
    }
};

// Calls each(names, layout, width, shape) `per_shape` times for every kind
// of name, layout and width of states, with a shape that `writer` draws.
template <typename Each>
void for_each_shape(Writer& writer, int per_shape, Each each)
{
    for (Names names : {Names::padded_to_10, Names::indented, Names::padded_to_longest,
                        Names::not_padded})
        for (Layout layout : {Layout::one_line, Layout::blocks_with_blank_lines, Layout::blocks,
                              Layout::over_lines, Layout::over_indented_lines})
            for (int width = 1; width <= 4; ++width)
                for (int file = 0; file < per_shape; ++file)
                    each(names, layout, width, writer.shape(names, layout, width));
}

using Records = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The records of a project text: name, then the states (the characters of
// the data where one character is a locus, else its words).
Records records_of(std::string const& text)
{
    Records records;
    const bool by_words = text.find("LocusSeparator=WHITESPACE") != std::string::npos;
    std::istringstream lines(text.substr(text.find("SampleData={\n") + 13));
    std::string line;
    while (std::getline(lines, line) && line != "}") {
        if (line.rfind('#', 0) == 0)
            continue;
        std::istringstream words(line);
        std::string name, count, word;
        words >> name >> count;
        std::vector<std::string> states;
        while (words >> word)
            if (by_words)
                states.push_back(word);
            else
                for (char c : word)
                    states.emplace_back(1, c);
        records.emplace_back(name, states);
    }
    return records;
}

// Sends the console's warnings elsewhere while it lives.
class QuietConsole {
public:
    QuietConsole() : saved(std::cerr.rdbuf(sink.rdbuf())) {}
    ~QuietConsole() { std::cerr.rdbuf(saved); }
    QuietConsole(QuietConsole const&) = delete;
    QuietConsole& operator=(QuietConsole const&) = delete;

private:
    std::ostringstream sink;
    std::streambuf* saved;
};

// What became of a file of the table.
enum class Outcome { read, read_as_header_says, refused, read_wrong };
const char* const OUTCOMES[] = {"read", "read as the header says", "refused", "READ WRONG"};

// The words a table prints for a result.
const char* words(Outcome result) { return OUTCOMES[int(result)]; }
std::string const& words(std::string const& result) { return result; }

// How many files of each shape (or header, or width) came to each result.
template <typename Result>
using Counts = std::map<std::string, std::map<Result, int>>;

// Prints what became of the files of a table, shape by shape.
template <typename Result>
void print_counts(int files, std::initializer_list<Counts<Result> const*> tables)
{
    std::cout << "  " << files << " files:\n";
    for (auto const* table : tables)
        for (auto const& [shape_name, counts] : *table) {
            std::cout << "  " << shape_name << ":";
            for (auto const& [result, count] : counts)
                std::cout << " " << count << " " << words(result) << ",";
            std::cout << "\n";
        }
}

// The outcome of reading a file written from `alignment` in `shape` into
// `project` (`read`: the reader took it). A header off by one can make the
// text also a file of other data whose header is right (a name in 10
// columns that takes the first state whole, "s     435" of "s     435 380";
// two digits taken for two states of one character): no reader tells it
// from the file written so, and a read of it gives the header's n
// sequences of L states each.
Outcome outcome(Shape const& shape, Alignment const& alignment, bool read,
                std::string const& project)
{
    if (!read)
        return Outcome::refused;
    Records expected;
    for (int t = 0; t < alignment.taxa(); ++t) {
        std::string name = alignment.names[std::size_t(t)];
        std::replace(name.begin(), name.end(), ' ', '_');
        expected.emplace_back(name, alignment.states[std::size_t(t)]);
    }
    const Records records = records_of(project);
    if (records == expected)
        return Outcome::read;
    const std::size_t n = std::size_t(shape.n(alignment)), L = std::size_t(shape.L(alignment));
    auto of_L = [L](auto const& record) { return record.second.size() == L; };
    const bool as_header = shape.header != Header::right && records.size() == n
                           && std::all_of(records.begin(), records.end(), of_L);
    return as_header ? Outcome::read_as_header_says : Outcome::read_wrong;
}

// True when the lines after the header of `text` are also an interleaved
// file of n sequences of L states (characters or words) as a writer makes
// one: n lines each of a name of its own and states, by the name in 10
// columns or ending at the first blank, then whole blocks of n lines that
// go on with them.
bool interleaved_too(std::string const& text, int n, int L)
{
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> lines;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t") != std::string::npos)
            lines.push_back(line);
    const std::size_t taxa = std::size_t(n);
    if (lines.size() <= taxa || lines.size() % taxa != 0)
        return false;
    auto count = [](std::string const& data, bool words) {
        std::istringstream states(data);
        std::string word;
        int held = 0;
        while (states >> word)
            held += words ? 1 : int(word.size());
        return held;
    };
    for (bool columns : {true, false}) {
        std::vector<std::string> names, data;
        for (std::size_t t = 0; t < taxa; ++t) {
            std::string const& first = lines[t];
            const std::size_t end = columns ? std::min<std::size_t>(10, first.size())
                                            : std::min(first.find_first_of(" \t"), first.size());
            std::istringstream name_words(first.substr(0, end));
            std::string name;
            name_words >> name;
            names.push_back(name);
            data.push_back(first.substr(end));
            if (name.empty() || count(data.back(), true) == 0)
                break;
        }
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        if (names.size() < taxa || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            continue;
        for (std::size_t k = taxa; k < lines.size(); ++k)
            data[k % taxa] += " " + lines[k];
        for (bool words : {false, true})
            if (std::all_of(data.begin(), data.end(),
                            [&](std::string const& d) { return count(d, words) == L; }))
                return true;
    }
    return false;
}

// True when the reader's log refuses the file naming two readings that give
// other data.
bool names_two_readings(std::string const& log)
{
    return log.find(" when it is read ") != std::string::npos
           && log.find(", with other data: ") != std::string::npos;
}

// The shape of ape's files: names padded to the longest, the header right.
const Shape APE{Names::padded_to_longest, Layout::over_lines, Header::right, 1, false, false};

// How ape's lines that go on are indented, as a table names it.
std::string indent_name(int indent)
{
    return ", lines indented by " + (indent < 0 ? "the names' width" : std::to_string(indent));
}

// The tables: each reads its files one by one, the console quiet, counting
// what became of them and how many were read wrong.
class PhylipTableTest : public TranslatorTest {
protected:
    int files = 0, wrong = 0;
    QuietConsole quiet;

    // Reads `text` as a file of a name of its own (rewriting one file in
    // place makes some file systems wait for the disk at each close): the
    // project, the reader's log in `log`.
    std::string read_file(std::string const& text, std::string& log)
    {
        const std::string name = "in" + std::to_string(++files) + ".phy";
        take_log();
        const std::string project = read_alone(&imp_exp::read_phylip, name, text);
        log = take_log();
        std::filesystem::remove(dir / name);
        return project;
    }

    // Reads a file of ape's written from `alignment` and counts it in
    // `by_shape` under `shape_name`: read to its data, or refused where it
    // is also a file of other data: a sequential file also an interleaved
    // one as a writer makes it, an interleaved file one that the reader
    // refuses naming two readings that give other data. Any other result is
    // wrong.
    void weigh_ape_file(Counts<std::string>& by_shape, std::string const& shape_name,
                        Alignment const& alignment, std::string const& text, bool interleaved)
    {
        std::string log;
        const std::string project = read_file(text, log);
        const Outcome result = outcome(APE, alignment, status == 1, project);
        const bool two_readings =
            interleaved ? names_two_readings(log)
                        : interleaved_too(text, alignment.taxa(), alignment.sites());
        const char* said = result == Outcome::read     ? "read"
                           : result != Outcome::refused ? "READ WRONG"
                           : !two_readings              ? "REFUSED, NO OTHER READING"
                           : interleaved                ? "refused, two readings named"
                                                        : "refused, also interleaved";
        ++by_shape[shape_name][said];
        if (result != Outcome::read && (result != Outcome::refused || !two_readings)
            && ++wrong <= 10)
            ADD_FAILURE() << said << ":\n" << text << "as:\n" << project << log;
    }
};

TEST_F(PhylipTableTest, PhylipFilesOfEveryShapeAreReadToTheirDataOrRefused)
{
    Writer writer(20261214);
    Counts<Outcome> by_shape, by_header, by_width;
    for_each_shape(writer, 40, [&](Names names, Layout layout, int width, Shape const& shape) {
        const Alignment alignment = writer.alignment(shape);
        const std::string text = writer.text(shape, alignment);
        std::string log;
        const std::string project = read_file(text, log);
        const Outcome result = outcome(shape, alignment, status == 1, project);
        ++by_shape[std::string(NAME_SHAPES[int(names)]) + ", " + LAYOUTS[int(layout)]][result];
        ++by_header[HEADERS[int(shape.header)]][result];
        ++by_width["states of " + std::to_string(width) + " characters"][result];
        if (result == Outcome::read_wrong && ++wrong <= 10)
            ADD_FAILURE() << "read wrong:\n" << text << "as:\n" << project << log;
    });
    EXPECT_EQ(wrong, 0);
    print_counts(files, {&by_shape, &by_header, &by_width});
}

// ape's sequential files: each read to its data, or refused only where
// they are also an interleaved file of other data as a writer makes one.
TEST_F(PhylipTableTest, PhylipFilesAsApeWritesThemSequentialAreReadToTheirData)
{
    Writer writer(20261215);
    Counts<std::string> by_shape;
    for (ApeData data : {ApeData::dna, ApeData::protein, ApeData::zero_one_under_numbers})
        for (int indent : {0, 1, 2, -1})
            for (int file = 0; file < 150; ++file) {
                const Alignment alignment = writer.ape_alignment(data);
                weigh_ape_file(by_shape, APE_DATA[int(data)] + indent_name(indent), alignment,
                               writer.ape_sequential(alignment, indent), false);
            }
    EXPECT_EQ(wrong, 0);
    print_counts(files, {&by_shape});
}

// Calls each(shape name, alignment, write, interleaved) `per_shape` times
// for each of ape's files of 0/1 data, one state a column and
// blank-separated, 1 to 6 columns a line, under names of 1 to 12 digits or
// under names longer than 10 characters that share their first 10:
// sequential and interleaved (no blank line between the blocks), the lines
// that go on indented by 0, 1, 2 or as many blanks as the names take.
// write(alignment) gives the file, and `interleaved` says which it is.
template <typename Each>
void for_each_zero_one_file(Writer& writer, int per_shape, Each each)
{
    for (bool long_names : {false, true})
        for (bool interleaved : {false, true})
            for (int indent : {0, 1, 2, -1})
                for (int file = 0; file < per_shape; ++file) {
                    const Writer::ApeColumns columns = writer.ape_state_columns();
                    auto write = [&](Alignment const& alignment) {
                        return interleaved ? writer.ape_interleaved(alignment, indent, columns)
                                           : writer.ape_sequential(alignment, indent, columns);
                    };
                    each(std::string("ape's ") + (interleaved ? "interleaved" : "sequential")
                             + " 0/1 data under "
                             + (long_names ? "names sharing their first 10" : "numbers")
                             + indent_name(indent),
                         writer.zero_one_alignment(long_names), write, interleaved);
                }
}

// ape's 0/1 data under numbers or long names that share their first 10
// characters: a name in 10 columns cuts the longer names to one, and an
// interleaved reading of a sequential file takes the heads of lines that go
// on ("1 0 0 1") for names, which repeat; each file is read to its data.
TEST_F(PhylipTableTest, PhylipZeroOneFilesUnderNumbersOrLongNamesAreReadToTheirData)
{
    Writer writer(20261217);
    Counts<std::string> by_shape;
    for_each_zero_one_file(writer, 100, [&](std::string const& shape_name,
                                            Alignment const& alignment, auto const& write,
                                            bool interleaved) {
        weigh_ape_file(by_shape, shape_name, alignment, write(alignment), interleaved);
    });
    EXPECT_EQ(wrong, 0);
    print_counts(files, {&by_shape});
}

// Files whose own names repeat (one sample's name typed twice), in every
// shape of the tables above: none whose header is right is read, each is
// refused naming the name met twice, or naming two readings where another
// reading takes a line of that name as one that goes on with a sequence
// (one letter a line: "    fD08s P F Q" / "Q L I - E I"). A header off by
// one can make the text also a file of other names whose header is right
// (a name glued to its first state, "ab1234567152 154"): that file is read
// as the header says, as in the first table, or refused.
TEST_F(PhylipTableTest, PhylipFilesWhoseNamesRepeatAreRefused)
{
    Writer writer(20261216);
    Counts<std::string> by_shape;
    auto weigh = [&](std::string const& shape_name, Shape const& shape,
                     Alignment const& alignment, std::string const& text) {
        std::string log;
        const std::string project = read_file(text, log);
        // A name met twice "repeats the name" of its line, or is "written"
        // as another name is; where a reading left takes one of its lines
        // otherwise, the two readings are named.
        const bool named = log.find(" repeats the name ") != std::string::npos
                           || log.find("\", written \"") != std::string::npos;
        const bool both = names_two_readings(log);
        const Outcome result = outcome(shape, alignment, status == 1, project);
        const char* said = result == Outcome::read_as_header_says ? "read as the header says"
                           : result != Outcome::refused           ? "READ WRONG"
                           : named ? "refused, the name met twice named"
                           : both  ? "refused, two readings named"
                                   : "refused for another cause";
        const bool right = shape.header == Header::right;
        ++by_shape[shape_name + (right ? "" : ", header off by one")][said];
        if (((right && !named && !both) || (result != Outcome::refused
                                            && result != Outcome::read_as_header_says))
            && ++wrong <= 10)
            ADD_FAILURE() << said << ":\n" << text << "as:\n" << project << log;
    };
    for_each_shape(writer, 25, [&](Names names, Layout layout, int, Shape const& shape) {
        Alignment alignment = writer.alignment(shape);
        while (!writer.repeat_a_name(alignment))
            alignment = writer.alignment(shape);
        weigh(std::string(NAME_SHAPES[int(names)]) + ", " + LAYOUTS[int(layout)], shape,
              alignment, writer.text(shape, alignment));
    });
    for (ApeData data : {ApeData::dna, ApeData::protein, ApeData::zero_one_under_numbers})
        for (int indent : {0, 1, 2, -1})
            for (int file = 0; file < 50; ++file) {
                Alignment alignment = writer.ape_alignment(data);
                while (!writer.repeat_a_name(alignment))
                    alignment = writer.ape_alignment(data);
                weigh(std::string("ape's ") + APE_DATA[int(data)] + indent_name(indent), APE,
                      alignment, writer.ape_sequential(alignment, indent));
            }
    for_each_zero_one_file(writer, 25, [&](std::string const& shape_name, Alignment alignment,
                                           auto const& write, bool) {
        writer.repeat_a_name(alignment);
        weigh(shape_name, APE, alignment, write(alignment));
    });
    // Interleaved, one state a line, of letters that are not DNA: the head
    // of a line ("S1 N", "S1 R", "C", "F"...) is no line going on with a
    // sequence of other symbols.
    for (Names names : {Names::padded_to_10, Names::indented, Names::padded_to_longest,
                        Names::not_padded})
        for (int file = 0; file < 50; ++file) {
            const Shape shape{names, Layout::blocks, Header::right, 1, false, file % 2 == 1};
            Alignment alignment = writer.alignment(shape, "EFILPQ");
            while (!writer.repeat_a_name(alignment))
                alignment = writer.alignment(shape, "EFILPQ");
            weigh(std::string("letters one a line, ") + NAME_SHAPES[int(names)], shape, alignment,
                  writer.text(shape, alignment, 1));
        }
    EXPECT_EQ(wrong, 0);
    print_counts(files, {&by_shape});
}

} // namespace
