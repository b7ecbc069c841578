// Biosys genotype counts (data type 2) and genotype frequencies (data type
// 3) to project text.
//
// Per population and locus the file lists genotypes with the number of
// individuals that carry each (type 2), or with their frequency in a sample
// of N (type 3). The project needs individuals, so they are made up: the
// genotypes of the first locus, each repeated as often as it counts, define
// individuals 1, 2, 3 ...; the genotypes of every further locus, repeated
// the same way and in the same order, go to individuals 1, 2, 3 in turn.
// Which alleles of different loci share an individual thus depends only on
// the order of the lists: the made-up individuals keep each locus's genotype
// counts, not the sample's multi-locus genotypes.
//
// A population is an optional "NEXT", its name line, for type 3 a line with
// N from its ninth character on, then as many lines per locus as the format
// statement has. A genotype is the gap, the two alleles, one separator and
// the count (type 2) or the frequency (type 3), whose first digit is the
// units and the others the decimals (0250 is 0.25; a blank is a 0); its
// copies are the frequency times N rounded to the nearest integer. A line
// holds genotypes one after the other for as long as one begins before its
// end, however many the format's repeat count says.
//
// A count, a frequency or N holds digits and blanks only, and a genotype
// with an allele has digits in its count or frequency: otherwise the line is
// not laid out as the format says, and the file is refused with that line,
// as it is when it ends within a population, a population has no
// individual or a second "NEXT" stands where its name is expected. N is one
// number. The file is refused as well, with the line, where its individuals
// pass what a run accepts or the frequencies of a locus add up to more than
// 1, since one individual is made up per copy.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "core/conversions.h"
#include "translator/biosys_reader.h"
#include "translator/imp_exp.h"
#include "translator/written_project.h"

namespace {

// The value of a frequency field: its first character the units, the others
// the decimals, each blank a 0.
double frequency(std::string field)
{
    for (char& c : field)
        if (c == ' ')
            c = '0';
    return my_atof((field.substr(0, 1) + "." + field.substr(1)).c_str());
}

bool is_number_field(std::string const& field)
{
    return field.find_first_not_of(" 0123456789") == std::string::npos;
}

bool has_digit(std::string const& field)
{
    return field.find_first_of("0123456789") != std::string::npos;
}

// A run counts the gene copies of all its samples in an int, two per
// individual, and refuses more individuals than this ("too many alleles, or
// too large sample").
const long long MAX_INDIVIDUALS = INT_MAX / 2;

std::string past_max(long long individuals)
{
    return std::to_string(individuals) + " individuals, past " + std::to_string(MAX_INDIVIDUALS)
           + ", the most whose gene copies a run can count";
}

// Frequencies of few decimals may add up to a little more than 1: by half a
// unit of the last decimal of each (`rounding`), or by as little as still
// gives N when their sum times N is rounded as the copies are. Beyond both,
// they make up more individuals than the sample holds.
bool passes_one(double sum, double rounding, int sample_size)
{
    return sum > 1 + rounding + 1e-9 && std::llround(sum * sample_size) > sample_size;
}

} // namespace

int BiosysReader::read_genotype_lists()
{
    std::vector<Genotype> genotypes;
    for (int population = 1; population <= notu; ++population) {
        if (!next_line() || (is_next(line) && !next_line()) || is_end(line))
            return ended_before(population);
        if (is_next(line))
            return next_for_name(population);
        int name_line = line_number;
        std::string name = line;
        ProjectText text(out);
        text.quoted("\t\t SampleName=\"", line);
        int sample_size = 0;
        if (data_type == 3 && !read_sample_size(sample_size))
            return 0;
        made_up1.clear();
        made_up2.clear();
        try {
            if (!make_up_individuals(sample_size, genotypes))
                return 0;
        } catch (std::bad_alloc const&) {
            std::vector<std::string>().swap(made_up1);
            std::vector<std::string>().swap(made_up2);
            return refuse_line(name_line, "the memory cannot hold the individuals of population \""
                                              + name + "\", one made up per copy");
        }
        if (made_up1.empty())
            return refuse_line(name_line, "population \"" + name + "\" holds no individual");

        out << "\t\t SampleSize=" << (data_type == 2 ? static_cast<int>(made_up1.size()) : sample_size)
            << "\n\t\t SampleData={\n";
        for (std::size_t k = 0; k < made_up1.size(); ++k)
            text.record("ind" + std::to_string(k + 1), "   1   ") << made_up1[k] << '\n'
                << "             " << made_up2[k] << '\n';
        out << "}\n\n";
        individuals_before += static_cast<long long>(made_up1.size());
    }
    return 1;
}

// The individuals of a population, from the genotype lists of its loci.
int BiosysReader::make_up_individuals(int sample_size, std::vector<Genotype>& genotypes)
{
    if (!read_genotype_list(sample_size, genotypes))
        return 0;
    for (Genotype const& g : genotypes)
        for (int c = 0; c < g.copies; ++c) {
            made_up1.push_back(g.first);
            made_up2.push_back(g.second);
        }
    for (int locus = 2; locus <= nloc; ++locus) {
        if (!read_genotype_list(sample_size, genotypes))
            return 0;
        add_locus(locus, genotypes);
    }
    return 1;
}

// The genotypes of one locus, line after line: each genotype's copies go to
// the next made-up individuals. Copies beyond the individuals are dropped;
// individuals left over get a missing allele.
void BiosysReader::add_locus(int locus, std::vector<Genotype> const& genotypes)
{
    std::size_t individuals = made_up1.size();
    std::size_t k = 0;
    for (Genotype const& g : genotypes)
        for (int c = 0; c < g.copies; ++c, ++k)
            if (k < individuals) {
                (made_up1[k] += ' ') += g.first;
                (made_up2[k] += ' ') += g.second;
            }
    if (k > individuals)
        out << "#Locus " << locus << " gives " << k - individuals
            << " individuals more than locus 1: the extra ones are dropped\n";
    if (k < individuals) {
        out << "#Locus " << locus << " gives " << individuals - k
            << " individuals fewer than locus 1: the last ones have missing alleles (?) there\n";
        for (; k < individuals; ++k) {
            made_up1[k] += " ?";
            made_up2[k] += " ?";
        }
    }
}

// N from the ninth character of the line after the population's name.
bool BiosysReader::read_sample_size(int& sample_size)
{
    if (!next_line())
        return refuse("The Biosys file ends on line " + std::to_string(line_number)
                      + ", before the sample size of a population");
    std::string size = line.size() > 8 ? line.substr(8) : std::string();
    if (!is_number_field(size))
        return refuse_line(line_number, "the sample size \"" + size + "\" is not a number");
    // Digits apart would be joined into one number.
    std::string_view number = imp_exp::trimmed(size);
    if (number.empty() || number.find(' ') != std::string_view::npos)
        return refuse_line(line_number, "the sample size \"" + size + "\" is not one number");
    sample_size = biosys_number(size);
    if (sample_size > MAX_INDIVIDUALS)
        return refuse_line(line_number, "the sample size " + std::string(number) + " makes up "
                                            + past_max(sample_size));
    return true;
}

// The lines of one locus: on each, genotype after genotype for as long as
// one begins before the end of the line.
bool BiosysReader::read_genotype_list(int sample_size, std::vector<Genotype>& genotypes)
{
    BiosysFormat const& f = format;
    genotypes.clear();
    long long individuals = individuals_before;
    double frequencies = 0, rounding = 0;  // their sum, and what rounding may add to it
    int first_line = line_number + 1;
    for (int i = 0; i < f.line_count; ++i) {
        if (!next_line())
            return refuse("The Biosys file ends on line " + std::to_string(line_number)
                          + ", within the genotype lists of a population");
        std::size_t column = i == 0 ? f.skip : 0;
        while (column < line.size()) {
            Genotype g;
            column += f.gap[i];
            bool alleles = !imp_exp::is_line_blank(
                field(line, column, f.first_width[i] + f.second_width[i]));
            g.first = allele(line, column, f.first_width[i]);
            column += f.first_width[i];
            g.second = allele(line, column, f.second_width[i]);
            column += f.second_width[i] + 1;
            int width = data_type == 2 ? f.third_width[i] : std::max(f.third_width[i], 1);
            std::string value = field(line, column, width);
            if (!is_number_field(value) || (alleles && !has_digit(value))) {
                const char* what = data_type == 2 ? "the count \"" : "the frequency \"";
                return refuse_line(line_number, what + value + "\" of genotype " + g.first + "/"
                                                    + g.second + " is not a number");
            }
            if (!add_copies(value, sample_size, individuals, g))
                return false;
            if (data_type == 3 && has_digit(value)) {
                frequencies += frequency(value);
                rounding += 0.5 * std::pow(10.0, 1 - width);
            }
            column += width;
            genotypes.push_back(g);
        }
    }
    if (data_type == 3 && passes_one(frequencies, rounding, sample_size)) {
        std::ostringstream sum;
        sum << frequencies;
        std::string lines = first_line == line_number
                                ? std::string()
                                : " of lines " + std::to_string(first_line) + " to "
                                      + std::to_string(line_number);
        return refuse_line(first_line, "the genotype frequencies of the locus" + lines
                                           + " add up to " + sum.str()
                                           + ", more than 1, in a sample of "
                                           + std::to_string(sample_size));
    }
    return true;
}

bool BiosysReader::add_copies(std::string const& value, int sample_size, long long& individuals,
                              Genotype& g)
{
    long long copies = data_type == 2 ? biosys_number(value)
                                      : std::llround(frequency(value) * sample_size);
    individuals += copies;
    if (individuals > MAX_INDIVIDUALS) {
        const char* what = data_type == 2 ? "the count \"" : "the frequency \"";
        return refuse_line(line_number, what + value + "\" of genotype " + g.first + "/" + g.second
                                            + " makes the file's " + past_max(individuals));
    }
    g.copies = static_cast<int>(copies);
    return true;
}
