// Site frequency spectra of the samples of a level ("*.obs" files in the
// result folder): per sample the spectrum of derived-allele counts and the
// folded spectrum of minor-allele counts, the same two joint spectra per
// pair of samples, the two multidimensional spectra over all samples (cells
// in row-major order, the last sample varying fastest), and the number of
// polymorphic sites; optionally repeated for bootstrap replicates
// over sites, each in a folder of its own under "bootSFS/".
//
// The spectra of a sample and the joint spectra are counted, written and
// released one sample or pair of samples at a time: many large samples never
// hold all their tables at once. A spectrum with more cells than a table may
// hold (core/table_budget.h), as that of a sample of a billion gene copies,
// is refused before anything is allocated, with a WARNING and its reason in
// the log and the results, and the other outputs are written.
//
// A site is a locus of the allele tables; its allele named "0" is the
// ancestral state, every other allele derived. A site whose pooled alleles
// include the missing-data allele is in no spectrum.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/popgen/pop_genetics.h"
#include "app/settings.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/output_file.h"
#include "core/table_budget.h"
#include "model/allele_db.h"
#include "model/whole_counts.h"
#include "project/samples.h"
#include "summary/sfs_coord.h"
#include "summary/summary_exports.h"

namespace {

const char* const WHERE = "Samples::computeAndOutputSFS(settings& www)";
const int MEMORY_MESSAGE = 0;
const int TOO_LARGE_MESSAGE = 179;  // "too many alleles, or too large sample"
// Bytes of a cell: the derived-allele count (an int, or a double in the
// multidimensional spectrum) and the minor-allele double.
const double SPECTRUM_CELL = sizeof(int) + sizeof(double);
const double MULTI_CELL = 2 * sizeof(double);

using namespace summary_exports;

bool is_missing_name(my_string const& name, char missing)
{
    return name.length == 1 && name.str[0] == missing;
}

// The counts of every site in the samples, taken once per call: they do not
// depend on the pass, which only chooses the sites.
struct SiteTable {
    enum Flag : unsigned char { COUNTED = 1, ANCESTRAL_MINOR = 2, TIE = 4 };
    int K = 0;
    std::vector<int> derived;           // d_p of site s at s K + p
    std::vector<unsigned char> flags;  // per site

    int d(int site, int p) const { return derived[static_cast<std::size_t>(site) * K + p]; }
    bool has(int site, Flag f) const { return flags[static_cast<std::size_t>(site)] & f; }
    // The minor-allele cell of sample p of size n: the count of the allele
    // "0" when that is the minor allele, else the derived count.
    int minor(int site, int p, int n) const
    {
        return has(site, ANCESTRAL_MINOR) ? n - d(site, p) : d(site, p);
    }
};

// The spectra of one run of the exporter. The multidimensional ones are
// allocated once and emptied before each pass, so that the passes allocate
// nothing per site; a sample's spectra, or a pair's joint tables, live while
// that sample or pair is counted and written.
class SpectrumExport {
public:
    SpectrumExport(Samples& samples, settings& s);
    void run();

private:
    Samples& samples_;
    settings& s_;
    const int K_;
    const int L_;
    std::vector<int> n_;  // sample sizes in gene copies, truncated (at most INT_MAX)
    std::vector<double> size_;
    double T_ = 0;         // total of the sample sizes, truncated at each step
    std::string folder_;   // the result folder, with its closing separator
    std::string base_;     // the project's file name without folder and extension
    const my_string ancestral_name_{"0"};
    SiteTable sites_;
    std::vector<int> idx_;
    int polymorphic_ = 0;

    std::vector<bool> sample_skipped_;
    std::vector<bool> pair_skipped_;  // pair (i, j), j < i, at i(i-1)/2 + j
    bool multi_ = false;
    std::vector<double> dsfs_, msfs_;
    TSFSCoord dcoord_, mcoord_;

    void classify();
    void classify_site(int s, TLocus& pooled);
    void refuse_oversized();
    void refuse(std::string const& spectrum, std::string const& reason, int message) const;
    // The gene copies of sample p, not bounded as n_ is.
    double copies(int p) const { return std::max(0.0, std::trunc(size_[p])); }
    std::string sample_spectrum(int p) const;
    std::string pair_spectrum(int i, int j) const;
    void count_polymorphic_sites();
    bool make_multi();
    void count_multi();
    void count_multi_site(int s);
    void write_pass(std::string const& prefix, bool observed);
    void write_sample(int p, std::string const& prefix);
    bool make_sample(int p, std::vector<int>& daf, std::vector<double>& maf);
    void write_pair(int i, int j, std::string const& prefix);
    bool make_pair(int i, int j, std::vector<int>& daf, std::vector<double>& maf);
    void write_multi(std::string const& prefix);
    void write_polymorphic_sites();
    bool open(OutputFile& out, std::string const& name) const
    {
        return open_output(out, name, std::ios::out | std::ios::trunc, WHERE);
    }
};

SpectrumExport::SpectrumExport(Samples& samples, settings& s)
    : samples_(samples), s_(s), K_(samples.Populations.count),
      L_(PopGenetics::globalAllelicDB.loci.count)
{
    for (int p = 0; p < K_; ++p) {
        const double size = samples.Populations.data[p]->SampleSize;
        size_.push_back(size);
        n_.push_back(size >= INT_MAX ? INT_MAX : size > 0 ? static_cast<int>(size) : 0);
        T_ = std::trunc(T_ + size);
    }
    folder_ = result_folder(s);
    my_string base = settings::input_file;
    base.rm_path();
    base.remove_extension();
    base_ = base.str;
}

void SpectrumExport::run()
{
    try {
        idx_.resize(static_cast<std::size_t>(L_));
        sites_.K = K_;
        sites_.derived.resize(static_cast<std::size_t>(L_) * K_);
        sites_.flags.resize(static_cast<std::size_t>(L_));
    } catch (std::bad_alloc const&) {
        E.error(MEMORY, WHERE, MEMORY_MESSAGE);
    }
    for (int k = 0; k < L_; ++k)
        idx_[k] = k;
    classify();
    count_polymorphic_sites();
    refuse_oversized();
    multi_ = s_.ComputeMultiSFS && make_multi();

    for (int r = 0; r <= s_.NumBootSFS; ++r) {
        std::string prefix = folder_;
        if (r >= 1) {
            prefix += "bootSFS/";
            if (r == 1)
                MY_CreateDirectory(prefix.c_str());
            prefix += base_ + "_" + std::to_string(r - 1) + "/";
            MY_CreateDirectory(prefix.c_str());
            bootstrapLoci(idx_.data(), L_);
        }
        count_multi();
        write_pass(prefix + base_, r == 0);
    }
}

void SpectrumExport::count_polymorphic_sites()
{
    if (!s_.ComputeJointSFS)
        return;
    for (int s = 0; s < L_; ++s)
        if (PopGenetics::globalAllelicDB.loci.data[s]->is_polymorph(samples_.MissingData,
                                                                    samples_.RecessiveAllele))
            ++polymorphic_;
}

// A whole count of cells or gene copies: in digits, or in exponent form
// beyond 1e15.
std::string cell_count_text(double cells)
{
    std::ostringstream text;
    if (cells < 1e15)
        text << std::fixed << std::setprecision(0);
    text << cells;
    return text.str();
}

std::string too_many_cells(double cells, double bytes_each)
{
    return "its " + cell_count_text(cells) + " cells are more than the "
           + cell_count_text(table_budget::most_entries(bytes_each)) + " that can be held";
}

std::string no_memory(double cells)
{
    return "not enough memory for its " + cell_count_text(cells) + " cells";
}

std::string SpectrumExport::sample_spectrum(int p) const
{
    return "SFS of sample " + std::to_string(p) + " (sample size " + cell_count_text(copies(p))
           + ")";
}

std::string SpectrumExport::pair_spectrum(int i, int j) const
{
    return "joint SFS of samples " + std::to_string(i) + " and " + std::to_string(j)
           + " (sample sizes " + cell_count_text(copies(i)) + ", " + cell_count_text(copies(j))
           + ")";
}

// The spectra of a sample and of a pair that cannot be held are refused
// before the first pass, once for all passes.
void SpectrumExport::refuse_oversized()
{
    sample_skipped_.assign(static_cast<std::size_t>(K_), false);
    pair_skipped_.assign(static_cast<std::size_t>(K_) * (K_ - 1) / 2, false);
    for (int p = 0; s_.ComputePopSFS && p < K_; ++p) {
        const double cells = copies(p) + 1.0;
        if (table_budget::fits(cells, SPECTRUM_CELL))
            continue;
        sample_skipped_[p] = true;
        refuse(sample_spectrum(p), too_many_cells(cells, SPECTRUM_CELL), TOO_LARGE_MESSAGE);
    }
    for (int i = 1; s_.ComputeJointSFS && i < K_; ++i)
        for (int j = 0; j < i; ++j) {
            const double cells = (copies(i) + 1.0) * (copies(j) + 1.0);
            if (table_budget::fits(cells, SPECTRUM_CELL))
                continue;
            pair_skipped_[static_cast<std::size_t>(i) * (i - 1) / 2 + j] = true;
            refuse(pair_spectrum(i, j), too_many_cells(cells, SPECTRUM_CELL), TOO_LARGE_MESSAGE);
        }
}

// A WARNING naming the spectrum and the reason, and the same text in the
// results.
void SpectrumExport::refuse(std::string const& spectrum, std::string const& reason,
                            int message) const
{
    const std::string text = spectrum + " not written: " + reason;
    E.error(WARNING, my_string((std::string(WHERE) + ": " + text).c_str()), message);
    if (s_.results_stream)
        *s_.results_stream << text << std::endl;
}

// The minor allele is the rarest allele of the site over all samples (the
// first of equal counts), never the missing-data allele; a tie is a minor
// allele holding exactly half of all gene copies.
void SpectrumExport::classify()
{
    for (int s = 0; s < L_; ++s)
        classify_site(s, *PopGenetics::globalAllelicDB.loci.data[s]);
}

void SpectrumExport::classify_site(int s, TLocus& pooled)
{
    sort_alleles_by_name(pooled);
    TLocus* project_locus = locus_of(s_.allele_db, s);
    int minor = -1;
    double minor_count = 0.0;
    // Walks the project locus's own alleles after the recessive slot, so that
    // a pooled table listing more or fewer alleles reads no missing entry.
    const int m = project_locus ? project_locus->alleles.count : 0;
    for (int a = 1; a < m; ++a) {
        TAllele const* allele = project_locus->alleles.data[a];
        double c = 0.0;
        for (int p = 0; p < K_; ++p)
            c += whole_count(frequency_in(allele, p) * size_[p]);
        if (c != 0.0 && !is_missing_name(allele->name, samples_.MissingData)
            && (minor < 0 || c < minor_count)) {
            minor = a;
            minor_count = c;
        }
    }

    int ancestral = -1;
    TAllele const* zero = nullptr;
    if (pooled.find_allele_by_name('0') && project_locus) {
        ancestral = project_locus->find_allele_pos_by_name(ancestral_name_);
        zero = ancestral >= 0 ? project_locus->alleles.data[ancestral] : nullptr;
    }
    for (int p = 0; p < K_; ++p) {
        int d = whole_count((1.0 - frequency_in(zero, p)) * n_[p]);
        sites_.derived[static_cast<std::size_t>(s) * K_ + p] = std::min(std::max(d, 0), n_[p]);
    }

    unsigned char flags = 0;
    if (!pooled.find_allele_by_name(samples_.MissingData))
        flags |= SiteTable::COUNTED;
    if (ancestral >= 0 && ancestral == minor)
        flags |= SiteTable::ANCESTRAL_MINOR;
    if (minor >= 0 && minor_count == T_ - minor_count)
        flags |= SiteTable::TIE;
    sites_.flags[static_cast<std::size_t>(s)] = flags;
}

// The cells of the multidimensional spectra: more than can be held, or
// arrays that cannot be had, skip both outputs in every pass with one
// refusal naming the sample sizes.
bool SpectrumExport::make_multi()
{
    // Exact in double far beyond the int range, where the check stops.
    double cells = 1.0;
    for (int p = 0; p < K_; ++p)
        cells = std::trunc(cells * (size_[p] + 1.0));
    // The strides of the flat index; fractional sample sizes can make them
    // reach beyond the running product of the sizes.
    double stride = 1.0, largest_index = 0.0;
    for (int p = K_ - 1; p >= 0; --p) {
        largest_index += n_[p] * stride;
        if (p > 0)
            stride = std::trunc(stride * (size_[p] + 1.0));
    }
    cells = std::max(cells, largest_index + 1.0);
    std::string reason;
    int message = TOO_LARGE_MESSAGE;
    if (!table_budget::fits(cells, MULTI_CELL) || stride > INT_MAX) {
        reason = too_many_cells(cells, MULTI_CELL);
    } else {
        try {
            dsfs_.resize(static_cast<std::size_t>(cells));
            msfs_.resize(static_cast<std::size_t>(cells));
        } catch (std::bad_alloc const&) {
            std::vector<double>().swap(dsfs_);
            std::vector<double>().swap(msfs_);
            reason = no_memory(cells);
            message = MEMORY_MESSAGE;
        }
    }
    if (!reason.empty()) {
        std::string sizes;
        for (int p = 0; p < K_; ++p)
            sizes += (p ? ", " : "") + cell_count_text(copies(p));
        refuse("multiSFS (sample sizes " + sizes + ")", reason, message);
        return false;
    }
    dcoord_.initRowMajor(&samples_);
    mcoord_.initRowMajor(&samples_);
    return true;
}

void SpectrumExport::count_multi()
{
    if (!multi_)
        return;
    std::fill(dsfs_.begin(), dsfs_.end(), 0.0);
    std::fill(msfs_.begin(), msfs_.end(), 0.0);
    for (int k = 0; k < L_; ++k)
        if (sites_.has(idx_[k], SiteTable::COUNTED))
            count_multi_site(idx_[k]);
}

// Under a tie the site is split between the minor-allele cell and its
// complement.
void SpectrumExport::count_multi_site(int s)
{
    const bool tie = sites_.has(s, SiteTable::TIE);
    for (int p = 0; p < K_; ++p) {
        dcoord_.coord[p] = sites_.d(s, p);
        mcoord_.coord[p] = tie ? sites_.d(s, p) : sites_.minor(s, p, n_[p]);
    }
    incMultiSFS(dsfs_.data(), dcoord_);
    if (tie) {
        incOneHalfMultiSFS(msfs_.data(), mcoord_);
        for (int p = 0; p < K_; ++p)
            mcoord_.coord[p] = n_[p] - mcoord_.coord[p];
        incOneHalfMultiSFS(msfs_.data(), mcoord_);
    } else {
        incMultiSFS(msfs_.data(), mcoord_);
    }
}

// The polymorphic-site count does not depend on the pass: written once, in
// the result folder.
void SpectrumExport::write_pass(std::string const& prefix, bool observed)
{
    for (int p = 0; s_.ComputePopSFS && p < K_; ++p)
        write_sample(p, prefix);
    if (s_.ComputeJointSFS) {
        if (observed)
            write_polymorphic_sites();
        for (int i = 1; i < K_; ++i)
            for (int j = 0; j < i; ++j)
                write_pair(i, j, prefix);
    }
    if (multi_)
        write_multi(prefix);
}

void write_cell(std::ostream& out, int count)
{
    out << count;
}

void write_cell(std::ostream& out, double count)
{
    out << spectrum_cell(count);
}

template <class T>
void write_row(std::ostream& out, T const* values, int count)
{
    for (int c = 0; c < count; ++c) {
        out << (c ? "\t" : "");
        write_cell(out, values[c]);
    }
    out << "\n";
}

template <class T>
void write_sample_spectrum(std::ostream& out, int p, std::vector<T> const& cells)
{
    out << "1 observation\n";
    for (std::size_t c = 0; c < cells.size(); ++c)
        out << (c ? "\t" : "") << "d" << p + 1 << "_" << c;
    out << "\n";
    write_row(out, cells.data(), static_cast<int>(cells.size()));
}

// The two spectra of sample p, all 0; spectra that cannot be had skip the
// sample in every later pass with one refusal.
bool SpectrumExport::make_sample(int p, std::vector<int>& daf, std::vector<double>& maf)
{
    if (sample_skipped_[p])
        return false;
    const std::size_t cells = static_cast<std::size_t>(n_[p]) + 1;
    try {
        daf.assign(cells, 0);
        maf.assign(cells, 0.0);
    } catch (std::bad_alloc const&) {
        sample_skipped_[p] = true;
        refuse(sample_spectrum(p), no_memory(static_cast<double>(cells)), MEMORY_MESSAGE);
        return false;
    }
    return true;
}

// Under a tie the site is split between the minor-allele cell and its
// complement.
void SpectrumExport::write_sample(int p, std::string const& prefix)
{
    std::vector<int> daf;
    std::vector<double> maf;
    if (!make_sample(p, daf, maf))
        return;
    const int n = n_[p];
    for (int k = 0; k < L_; ++k) {
        const int s = idx_[k];
        if (!sites_.has(s, SiteTable::COUNTED))
            continue;
        const int d = sites_.d(s, p);
        daf[d] += 1;
        if (sites_.has(s, SiteTable::TIE)) {
            maf[d] += 0.5;
            maf[n - d] += 0.5;
        } else {
            maf[sites_.minor(s, p, n)] += 1.0;
        }
    }
    OutputFile daf_out, maf_out;
    if (open(daf_out, prefix + "_DAFpop" + std::to_string(p) + ".obs"))
        write_sample_spectrum(daf_out, p, daf);
    if (open(maf_out, prefix + "_MAFpop" + std::to_string(p) + ".obs"))
        write_sample_spectrum(maf_out, p, maf);
}

// Rows are the counts in sample i, columns those in sample j < i.
template <class T>
void write_joint_spectrum(std::ostream& out, int i, int j, int rows, int columns,
                          std::vector<T> const& cells)
{
    out << "1 observation\n";
    for (int c = 0; c < columns; ++c)
        out << "\td" << j + 1 << "_" << c;
    out << "\n";
    for (int r = 0; r < rows; ++r) {
        out << "d" << i + 1 << "_" << r;
        for (int c = 0; c < columns; ++c) {
            out << "\t";
            write_cell(out, cells[static_cast<std::size_t>(r) * columns + c]);
        }
        out << "\n";
    }
}

// The two tables of a pair, all 0; tables that cannot be had skip the pair
// in every later pass with one refusal naming the samples and their sizes.
bool SpectrumExport::make_pair(int i, int j, std::vector<int>& daf, std::vector<double>& maf)
{
    const std::size_t pair = static_cast<std::size_t>(i) * (i - 1) / 2 + j;
    if (pair_skipped_[pair])
        return false;
    const std::size_t cells = (static_cast<std::size_t>(n_[i]) + 1) * (n_[j] + 1);
    try {
        daf.assign(cells, 0);
        maf.assign(cells, 0.0);
    } catch (std::bad_alloc const&) {
        pair_skipped_[pair] = true;
        refuse(pair_spectrum(i, j), no_memory(static_cast<double>(cells)), MEMORY_MESSAGE);
        return false;
    }
    return true;
}

// Under a tie the site is split between its cell and the complementary one.
void SpectrumExport::write_pair(int i, int j, std::string const& prefix)
{
    std::vector<int> daf;
    std::vector<double> maf;
    if (!make_pair(i, j, daf, maf))
        return;
    const int columns = n_[j] + 1;
    for (int k = 0; k < L_; ++k) {
        const int s = idx_[k];
        if (!sites_.has(s, SiteTable::COUNTED))
            continue;
        const int di = sites_.d(s, i), dj = sites_.d(s, j);
        daf[static_cast<std::size_t>(di) * columns + dj] += 1;
        if (sites_.has(s, SiteTable::TIE)) {
            maf[static_cast<std::size_t>(di) * columns + dj] += 0.5;
            maf[static_cast<std::size_t>(n_[i] - di) * columns + n_[j] - dj] += 0.5;
        } else {
            const int mi = sites_.minor(s, i, n_[i]), mj = sites_.minor(s, j, n_[j]);
            maf[static_cast<std::size_t>(mi) * columns + mj] += 1.0;
        }
    }
    const std::string pops = std::to_string(i) + "_" + std::to_string(j) + ".obs";
    OutputFile daf_out, maf_out;
    if (open(daf_out, prefix + "_jointDAFpop" + pops))
        write_joint_spectrum(daf_out, i, j, n_[i] + 1, columns, daf);
    if (open(maf_out, prefix + "_jointMAFpop" + pops))
        write_joint_spectrum(maf_out, i, j, n_[i] + 1, columns, maf);
}

void SpectrumExport::write_polymorphic_sites()
{
    OutputFile out;
    if (open(out, folder_ + base_ + "_numPolymSites.obs"))
        out << " 1 observation  (tot num. simulated sites and num. polym. sites on next line)\n"
            << L_ << "\t" << polymorphic_ << "\n";
}

void write_multi_spectrum(std::ostream& out, std::vector<double> const& sizes,
                          std::vector<double> const& cells)
{
    out << "1 observation. No. of demes and sample sizes are on next line\n" << sizes.size();
    for (double size : sizes)
        out << "\t" << size;
    out << "\n";
    for (std::size_t c = 0; c < cells.size(); ++c)
        out << (c ? "\t" : "") << spectrum_cell(cells[c]);
    out << "\n";
}

void SpectrumExport::write_multi(std::string const& prefix)
{
    OutputFile dsfs, msfs;
    if (open(dsfs, prefix + "_DSFS.obs"))
        write_multi_spectrum(dsfs, size_, dsfs_);
    if (open(msfs, prefix + "_MSFS.obs"))
        write_multi_spectrum(msfs, size_, msfs_);
}

void set_progress(const char* text)
{
    std::snprintf(settings::message, sizeof settings::message, "%s", text);
    settings::print_message();
}

}  // namespace

void Samples::computeAndOutputSFS(settings& run_settings)
{
    set_progress("Computing SFS...");
    if (run_settings.NumBootSFS >= 0)
        SpectrumExport(*this, run_settings).run();
    set_progress("Finished computing SFS...");
}
