// The Biosys reader: a Biosys file becomes the text of a genotypic project.
//
// The file holds a title, a header line of key=value pairs (NOTU, the number
// of populations, and NLOC, the number of loci), a listing of the loci up to
// a line holding "STEP DATA", a data-type line (DATYP=1, 2 or 3), a format
// statement and the data of the populations. Data type 1 gives one record
// per individual (biosys_reader.cpp); data types 2 and 3 give per population
// and locus a list of genotypes with their counts or frequencies, from which
// individuals are made up (biosys_counts.cpp).
//
// The project is always genotypic, gametic phase unknown, STANDARD data with
// alleles separated by white space. The reader copies the locus listing into
// comments and prints back how it understood the format statement, so that
// the user can compare the two. An allele field that holds only blanks, as a
// field past the end of a short line does, is missing data ("?"), so that
// every individual keeps one allele per locus.
#ifndef DROV_TRANSLATOR_BIOSYS_READER_H
#define DROV_TRANSLATOR_BIOSYS_READER_H

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_helpers.h"
#include "core/input_file.h"
#include "translator/biosys_format.h"

class imp_exp;

class BiosysReader {
public:
    BiosysReader(imp_exp& translator, InputFile& in, std::ostream& out);

    // 1 when the file was read; 0, the cause in cause(), when the file gives
    // no data type 1 to 3, a format statement that cannot be read, no
    // population (NOTU), no locus (NLOC, for genotype lists), a gene copy
    // too long, fewer or more populations than NOTU, a population without
    // individuals or that the file ends within, a line that its fields
    // cannot take, a sample size that is not one number, more individuals
    // than a run accepts, or genotype frequencies that add up to more than
    // 1. The file is not ended here: its failure, which its owner takes when
    // it ends the file, comes before any cause found in what was read.
    int run();
    // Why the file was refused, for the log.
    std::string const& cause() const { return why; }

private:
    imp_exp& translator;
    InputFile& in;
    std::ostream& out;
    std::string line;  // the line read last; empty once the file has ended
    std::string why;   // the cause of a refusal
    int line_number = 0;  // of `line` in the file, from 1
    int notu = 0;      // populations
    int nloc = 0;      // loci
    int data_type = 0;
    BiosysFormat format;

    // The next line into `line`; false, and an empty line, at the end of the file.
    bool next_line();
    void read_title();
    void read_header();
    void copy_locus_listing();
    void read_data_type();
    int read_format_statement();
    void write_format_comments();

    // Data type 1: the records of the individuals.
    int read_individuals();
    // False, with its cause kept, when a line of the record holds
    // more than its fields or the file ends within it.
    bool read_record(std::string const& population, std::string const& name,
                     std::string& copy1, std::string& copy2);
    // Data types 2 and 3: the genotype lists of every locus.
    struct Genotype {
        std::string first, second;  // the alleles of gene copy 1 and 2
        int copies;                 // the individuals that carry it
    };
    // Gene copy 1 and 2 of made-up individual k + 1, locus after locus.
    std::vector<std::string> made_up1, made_up2;
    // The individuals made up for the populations before the current one.
    long long individuals_before = 0;
    int read_genotype_lists();
    // The genotypes of one locus; false, with its cause kept, when
    // the file ends within them, a count or frequency is not a number, they
    // make more individuals than a run accepts, or their frequencies add up
    // to more than 1.
    bool read_genotype_list(int sample_size, std::vector<Genotype>& genotypes);
    // The copies of genotype `g` from its count or frequency field `value`;
    // false, with its cause kept, when they take the individuals of
    // the file, `individuals` before them, past what a run accepts.
    bool add_copies(std::string const& value, int sample_size, long long& individuals, Genotype& g);
    bool read_sample_size(int& sample_size);
    void add_locus(int locus, std::vector<Genotype> const& genotypes);
    // The made-up individuals of a population (made_up1, made_up2) from the
    // genotype lists of its loci; 0 after a refusal. Throws
    // std::bad_alloc when the memory cannot hold them.
    int make_up_individuals(int sample_size, std::vector<Genotype>& genotypes);

    // The `width` characters of the line at `column`, blanks past its end.
    static std::string field(std::string const& line, std::size_t column, int width);
    // An allele field: "?" when it holds only blanks, else the field unchanged.
    static std::string allele(std::string const& line, std::size_t column, int width);
    // The comment and the refusal of a file that ends before population
    // `population` (counted from 1); returns 0.
    int ended_before(int population);
    // The refusal of a "NEXT" on the current line where the name line of
    // population `population` is expected: taken as the name, it would make
    // a population "NEXT" and an individual of the name line. Returns 0.
    int next_for_name(int population);
    // Keeps the cause of a file that cannot be read on; returns 0.
    int refuse(std::string const& cause);
    // The same for a cause on line `at` of the file.
    int refuse_line(int at, std::string const& cause);
    // A line "NEXT" or "END;" (blanks around it allowed) ends a population;
    // "END;" ends the data.
    static bool is_next(std::string const& line);
    static bool is_end(std::string const& line);
    // 1 when nothing but "NEXT" and blank lines follows the NOTU
    // populations up to "END;" or the end of the file; else 0 with its
    // cause kept.
    int check_rest();
    // No population (NOTU), or no locus for genotype lists (NLOC): 0 with
    // its cause kept.
    int check_header();
};

#endif
