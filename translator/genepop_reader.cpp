// GenePop file to project text.
//
// A GenePop file holds a title line, the locus names up to the first POP
// line (one per line, or several on a line separated by commas), and per
// sample a POP line followed by one line per individual: a name, a comma and
// one code per locus carrying both gene copies (4 digits, two per copy, or 6
// digits, three per copy; 0 is missing). An individual's codes may go on over
// continuation lines, which hold no comma.
//
// A POP line is one whose first word is "pop" in any case and that holds no
// comma, so that individuals named "Poplar7" or "pop1_03" stay individuals.
// Codes are separated by blanks, tabs or commas.
// The samples become "Population1", "Population2", ...; each individual gets
// its name, "_" and its number within the sample as id, and frequency 1.
// Blanks and tabs inside a name become "_" (ProjectText::record), as the
// project reader takes a name up to its first blank.
// With the diploid flag 0 the project is haplotypic: a code of 2 or 3 digits
// is the one gene copy of a haploid file, and so is the first half of a code
// of 4 or 6 digits whose second half is 0 (missing). Its individuals are
// haplotypes, whose ids the project holds in one list over all samples:
// they are numbered over the file, so that files that number the
// individuals within each sample ("1", "2" after every POP line) give ids
// unique in the project.
//
// A file the reader cannot take as GenePop lays it out is refused, its cause
// and line in the log, nothing read: an empty file, one without a locus name
// or without a POP line, a sample without individuals, an individual line
// without a comma after the name, a code that is not 2 to 6 digits as the
// diploid flag allows, a code of two alleles under the diploid flag 0 (the
// second would be lost), an individual with other than one code per locus.
// A read of the file that fails refuses it, naming the file and the system's
// reason (imp_exp::unable_to_read), in place of whatever the part read would
// give: counted short, it would lose samples unsaid.
// The loci are counted as names separated by commas; as some programs write
// the names of the first locus line separated by blanks, that count is taken
// as well.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "translator/imp_exp.h"
#include "translator/written_project.h"

namespace {

// The id is right-aligned in this many columns; the second gene copies start
// under the first.
const std::size_t ID_WIDTH = 35;

bool is_blank_char(char c)
{
    return c == ' ' || c == '\t';
}

bool is_pop_line(std::string const& line)
{
    if (line.find(',') != std::string::npos)
        return false;
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.size() - start < 3)
        return false;
    std::size_t end = start + 3;
    if (end < line.size() && !is_blank_char(line[end]))
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        if ((line[start + i] | 0x20) != "pop"[i])
            return false;
    return true;
}

// The value of the decimal digits of a code from `start` on, `length` of them.
int part_value(std::string const& code, std::size_t start, std::size_t length)
{
    int value = 0;
    for (std::size_t i = start; i < start + length; ++i)
        value = value * 10 + (code[i] - '0');
    return value;
}

bool all_digits(std::string const& text)
{
    return text.find_first_not_of("0123456789") == std::string::npos;
}

// The names of a locus line: the parts between commas (and also between
// blanks and tabs, with `blanks`) that are not blank.
int names_on(std::string const& line, bool blanks)
{
    const char* separators = blanks ? ", \t" : ",";
    int names = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find_first_of(separators, at);
        if (end == std::string::npos)
            end = line.size();
        std::string name = line.substr(at, end - at);
        names += !imp_exp::is_line_blank(name);
        at = end + 1;
    }
    return names;
}

// A line as the log quotes it: at most 40 characters of it.
std::string quoted(std::string const& line)
{
    const std::size_t shown = 40;
    return "\"" + (line.size() > shown ? line.substr(0, shown) + "..." : line) + "\"";
}

std::string codes_text(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " allele code" : " allele codes");
}

std::string loci_text(int n)
{
    return std::to_string(n) + (n == 1 ? " locus" : " loci");
}

class GenePopReader {
public:
    GenePopReader(std::istream& in, std::ostream& out, bool diploid)
        : in(in), out(out), text(out), diploid(diploid)
    {
    }

    // True when the file was read; false when it is refused, the cause in
    // cause().
    bool run(int nb_samples)
    {
        if (!next_non_blank())
            return refuse_file("is empty");
        write_profile(line, nb_samples);
        if (!copy_locus_lines())
            return false;
        out << "\n\n[Data]\n\t [[Samples]]\n";
        write_sample_head();
        bool have = next_non_blank();
        while (have) {
            if (is_pop_line(line)) {
                if (!close_sample())
                    return false;
                ++sample;
                individual = 0;
                pop_line = line_number;
                write_sample_head();
                have = next_non_blank();
            } else if (!read_individual(have)) {
                return false;
            }
        }
        return close_sample();
    }

    std::string const& cause() const { return why; }

private:
    std::istream& in;
    std::ostream& out;
    ProjectText text;
    bool diploid;
    std::string line;
    int line_number = 0;              // of `line` in the file, from 1
    int pop_line = 0;                 // line of the POP line that opened the sample
    int sample = 1;
    int individual = 0;               // number of the individual within its sample
    int in_file = 0;                  // number of the individual within the file
    // The loci the locus lines name: by commas, and with the first line's
    // names also separated by blanks; the codes of every individual once the
    // first has matched one of them.
    int by_commas = 0, by_blanks = 0, loci = -1;
    std::vector<int> copy1, copy2;    // per locus of the current individual
    std::string record;               // the line being written
    std::string why;                  // the cause of a refusal

    bool next_line()
    {
        if (!imp_exp::read_line(in, line))
            return false;
        ++line_number;
        return true;
    }

    bool next_non_blank()
    {
        while (next_line())
            if (!imp_exp::is_line_blank_rm(line))
                return true;
        line.clear();
        return false;
    }

    bool refuse_file(std::string const& text)
    {
        why = "The GenePop file " + text;
        return false;
    }

    bool refuse(int at, std::string const& text)
    {
        why = "Line " + std::to_string(at) + " of the GenePop file: " + text;
        return false;
    }

    void write_profile(std::string const& title, int nb_samples)
    {
        out << "[Profile]\n\n";
        text.quoted("\t Title=\"", title);
        out << "\t NbSamples=" << nb_samples << '\n'
            << "\t GenotypicData=" << (diploid ? 1 : 0) << '\n'
            << "\t GameticPhase=0\n"
            << "\t DataType=STANDARD\n"
            << "\t LocusSeparator=WHITESPACE\n"
            << "\t MissingData=\"?\"\n"
            << "# The names of the loci taken from the GenePop file are listed below as comments\n";
    }

    // Every line after the title up to the first POP line, blank ones
    // included; false when no POP line follows, or no locus name before it.
    bool copy_locus_lines()
    {
        bool first = true;
        while (next_line()) {
            if (is_pop_line(line)) {
                pop_line = line_number;
                if (by_commas == 0 && by_blanks == 0)
                    return refuse(line_number, "the first POP line comes before any locus name");
                return true;
            }
            out << "# " << line << '\n';
            by_commas += names_on(line, false);
            by_blanks += names_on(line, first);
            first = first && imp_exp::is_line_blank(line);
        }
        return refuse_file("has no POP line, so no sample");
    }

    void write_sample_head()
    {
        text.quoted("\t\t SampleName= \"", "Population" + std::to_string(sample));
        text.unknown_size("\t\t SampleSize=", sample == 1 ? "  but it does not matter here \n"
                                                            : " but it does not matter here\n");
        out << "\t\t SampleData={\n";
    }

    bool close_sample()
    {
        if (individual == 0)
            return refuse(pop_line, "the sample this POP line opens holds no individual");
        out << "     }\n\n";
        return true;
    }

    // The codes an individual may still take on a continuation line.
    bool takes_more_codes() const
    {
        int most = loci >= 0 ? loci : std::max(by_commas, by_blanks);
        return static_cast<int>(copy1.size()) < most;
    }

    // The individual on the current line and its continuation lines; `have`
    // false when no line is left after them.
    bool read_individual(bool& have)
    {
        ++individual;
        ++in_file;
        copy1.clear();
        copy2.clear();
        std::size_t comma = line.find(',');
        if (comma == std::string::npos)
            return refuse(line_number, quoted(line) + " has no comma after an individual's name");
        std::string name(imp_exp::trimmed(std::string_view(line).substr(0, comma)));
        int first_line = line_number;
        if (!read_codes(comma))
            return false;
        have = next_non_blank();
        while (have && line.find(',') == std::string::npos && !is_pop_line(line)) {
            if (!takes_more_codes())
                return refuse(line_number, quoted(line) + " has no comma after an individual's "
                                           "name (individual " + name + " on line "
                                           + std::to_string(first_line) + " has its "
                                           + codes_text(copy1.size()) + " already)");
            if (!read_codes(0))
                return false;
            have = next_non_blank();
        }
        if (!check_loci(first_line, name))
            return false;
        write_individual(name);
        return true;
    }

    // Every individual has one code per locus.
    bool check_loci(int at, std::string const& name)
    {
        int codes = static_cast<int>(copy1.size());
        if (loci < 0 && (codes == by_commas || codes == by_blanks))
            loci = codes;
        if (codes == loci)
            return true;
        std::string named = loci_text(loci >= 0 ? loci : by_commas);
        if (loci < 0 && by_blanks != by_commas)
            named += " (" + loci_text(by_blanks) + " when blanks separate the names)";
        return refuse(at, "individual " + name + " has " + codes_text(copy1.size())
                              + ", the file names " + named);
    }

    // The codes of the current line from `at` on, one locus each.
    bool read_codes(std::size_t at)
    {
        while (at < line.size()) {
            while (at < line.size() && (is_blank_char(line[at]) || line[at] == ','))
                ++at;
            if (at == line.size())
                break;
            std::size_t end = line.find_first_of(" \t,", at);
            if (end == std::string::npos)
                end = line.size();
            std::string code = line.substr(at, end - at);
            at = end;
            if (!all_digits(code))
                return refuse(line_number, "the allele code " + code + " is not a number");
            if (code.size() == 4 || code.size() == 6) {
                std::size_t half = code.size() / 2;
                if (!diploid && part_value(code, half, half) != 0)
                    return refuse(line_number, "the allele code " + code
                                                   + " holds a second allele; a haploid file "
                                                     "(diploid flag 0) takes one per code, the "
                                                     "second would be lost");
                copy1.push_back(part_value(code, 0, half));
                copy2.push_back(part_value(code, half, half));
            } else if (!diploid && (code.size() == 2 || code.size() == 3)) {
                copy1.push_back(part_value(code, 0, code.size()));
                copy2.push_back(0);
            } else {
                return refuse(line_number, "the allele code " + code + " has "
                                               + std::to_string(code.size()) + " digits; "
                                               + (diploid ? "a diploid file (diploid flag 1) "
                                                            "takes codes of 4 or 6 digits"
                                                          : "a haploid file (diploid flag 0) "
                                                            "takes codes of 2, 3, 4 or 6 digits"));
            }
        }
        return true;
    }

    void write_individual(std::string const& name)
    {
        // The id keeps the name's length as a record (ProjectText::record).
        std::string after_name = "_" + std::to_string(diploid ? individual : in_file) + "   1  ";
        std::size_t id_size = name.size() + after_name.size();
        out << std::string(id_size < ID_WIDTH ? ID_WIDTH - id_size : 0, ' ');
        record = after_name;
        append_alleles(copy1);
        text.record(name, record) << '\n';
        if (!diploid)
            return;
        record.assign(ID_WIDTH, ' ');
        append_alleles(copy2);
        out << record << '\n';
    }

    void append_alleles(std::vector<int> const& alleles)
    {
        for (int value : alleles) {
            if (value == 0)
                record += '?';
            else
                record += std::to_string(value);
            record += ' ';
        }
    }
};

// The number of POP lines after the title: the samples the reader will write.
int count_samples(std::istream& in)
{
    std::string line;
    bool title_seen = false;
    int count = 0;
    while (imp_exp::read_line(in, line)) {
        if (!title_seen)
            title_seen = !imp_exp::is_line_blank(line);
        else if (is_pop_line(line))
            ++count;
    }
    return count;
}

// The samples counted, then the file read again from its start by `reader`:
// its answer. A read that fails ends the count early: the reader is then not
// run, so that it never takes the file for one of fewer samples.
bool count_and_read(InputFile& in, GenePopReader& reader)
{
    const int nb_samples = count_samples(in);
    if (in.read_failed())
        return false;
    in.clear();
    in.seekg(0);
    skip_byte_order_mark(in);
    return reader.run(nb_samples);
}

} // namespace

int imp_exp::read_gen_pop()
{
    InputFile in(input_name.str);
    if (!in.is_open())
        return unable_to_open_input(in);
    GenePopReader reader(in, *os, diploid != 0);
    const bool read = count_and_read(in, reader);
    // What the reader found in a file cut short by a failed read, or changed
    // while it was read, is no cause.
    if (in.end())
        return unable_to_read(in);
    if (read)
        return 1;
    *_ZOS_ << "\n\t\t" << reader.cause() << ": nothing is read" << std::endl;
    return 0;
}
