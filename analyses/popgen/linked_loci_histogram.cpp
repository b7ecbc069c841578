// Number and percentage of loci significantly linked to each polymorphic
// locus, by classes of minimum minor-allele count (Slatkin 1994): loci whose
// rarer allele is carried by few gene copies have little power to show
// linkage, so class y only counts loci whose minor allele has y copies or more.

#include <algorithm>
#include <iomanip>
#include <new>
#include <string>
#include <vector>

#include "analyses/popgen/ld_file.h"
#include "analyses/popgen/pop_genetics.h"
#include "app/glbobj.h"
#include "app/settings.h"
#include "core/errors.h"
#include "core/output_file.h"
#include "core/trimat.h"
#include "project/result_tree.h"

namespace {

// Classes of minor-allele count shown: y = 1 to at most this.
constexpr int kMaxClass = 5;

// The second largest of the counts, counted with multiplicity.
long second_largest(std::vector<long> const& counts)
{
    // M holds the largest count seen and S the runner-up, and a tie with M also sets S. For
    // example, {5,5,2} returns 5, {7,3,4} returns 4, and a single count or an empty list returns
    // 0.
    long M = 0, S = 0;
    for (long c : counts) {
        if (c > M) {
            S = M;
            M = c;
        } else if (c == M && c > S) {
            S = c;
        } else if (S < c && c < M) {
            S = c;
        }
    }
    return S;
}

// The links of the listed loci within one class of minor-allele count.
struct LinkClass {
    // links[k] counts the significant pairs that involve listed locus k. Both loci of a pair must
    // reach the class, so raising y can only lower these counts.
    std::vector<int> links;  // per listed locus
    int usable = 0;          // listed loci of the class

    // minor needs at least m entries. Only the lower triangle of p_values, (i, j) with i > j, is
    // read, so each pair is counted once.
    LinkClass(int y, int m, std::vector<int> const& minor, TriMat& p_values, double level)
        : links(m, 0)
    {
        // A negative P marks a pair that was not tested: never linked.
        for (int i = 1; i < m; ++i)
            for (int j = 0; j < i; ++j) {
                const double p = p_values(i, j);
                if (p >= 0.0 && p < level && minor[i] >= y && minor[j] >= y) {
                    ++links[i];
                    ++links[j];
                }
            }
        for (int k = 0; k < m; ++k)
            usable += minor[k] >= y;
    }
    // The floor of 2 keeps the divisor of percentage at 1 or more when a class has no usable locus
    // or only one.
    int denominator() const { return std::max(usable, 2); }
    // The share is taken over the other usable loci. With 4 usable loci and 3 links, this gives
    // 100*3/3 = 100.
    double percentage(int k) const { return 100.0 * links[k] / (denominator() - 1); }
};

std::string repeat(const char* piece, int times)
{
    std::string s;
    for (int k = 0; k < times; ++k)
        s += piece;
    return s;
}

}  // namespace

void PopGenetics::init_all_min_allele(int const& m, int* loci, int* min_counts)
{
    // Zeroing first means that after the early return, the loci not yet reached read as 0 and so
    // fall in no class.
    std::fill(min_counts, min_counts + m, 0);
    std::vector<TAllele const*> alleles;
    std::vector<long> counts;
    for (int k = 0; k < m; ++k) {
        alleles.clear();
        counts.clear();
        const int L = loci[k];
        for (int i = 0; i < haplotypes.count; ++i) {
            PHaploDef const& record = *haplotypes.data[i];
            // An index beyond a haplotype's own locus vector stops the whole scan with error 60.
            if (L >= record.haplotype->haplovect.count) {
                E.error(ERROR, "PopGenetics::init_all_min_allele()", 60);
                return;
            }
            TAllele const* a = record.haplotype->haplovect.data[L];
            if (missing_allele(a))
                continue;
            // Alleles are matched by pointer, so two records share an allele only when they hold
            // the same object.
            auto found = std::find(alleles.begin(), alleles.end(), a);
            if (found == alleles.end()) {
                alleles.push_back(a);
                // Each allele's count is weighted by record.count, the copies of that haplotype.
                counts.push_back(record.count);
            } else {
                counts[found - alleles.begin()] += record.count;
            }
        }
        // The minor count is the total of the second most frequent allele. A monomorphic locus
        // gets 0 and is never usable for any y of 1 or more.
        min_counts[k] = static_cast<int>(second_largest(counts));
    }
}

void PopGenetics::print_ld_histo(int m, int* loci, TriMat& p_values, settings& s,
                                 std::ostream& out)
{
    std::vector<int> minor;
    try {
        minor.assign(m + 1, 0);
    } catch (std::bad_alloc const&) {
        E.error(MEMORY, "PopGenetics::print_ld_histo()", 0);
        return;
    }
    OutputFile ld;
    const bool ld_open = open_ld_file(ld, s.ld_file.str, "PopGenetics::print_ld_histo()");
    init_all_min_allele(m, loci, minor.data());
    // Y is the smaller of kMaxClass and the largest minor count, so {3,1,8} gives 5 and {2,1,0}
    // gives 2. When m is 0 the empty range returns begin, which is the extra slot holding 0, so Y
    // is 0 and no class rows are printed.
    const int Y = std::min(kMaxClass, *std::max_element(minor.begin(), minor.begin() + m));
    const double level = s.SignificanceLevelLD;
    // Batch lines need both the flag and an open stream.
    const bool batch = _LINKAGE_DISEQUILIBRIUM_ && ofs_link_dis;

    // Table 1: numbers of linked loci.
    const std::string rule1 = std::string(29, '-') + repeat("-----", m);
    out << "\nNumber of linked loci per polymorphic locus (significance level="
        << std::setprecision(4) << level << "):\n"
        << std::string(27, '-') << repeat("-----", m) << std::endl;
    out << "y\\Locus: ";
    for (int k = 0; k < m; ++k)
        out << std::setw(5) << loci[k];
    out << "   No. of Loci" << std::endl << rule1 << std::endl;
    // The three leading tabs line up with the level, y and usable fields written at the start of
    // each class row.
    if (batch) {
        *ofs_link_dis << "\t\t\t";
        for (int k = 0; k < m; ++k)
            *ofs_link_dis << loci[k] << '\t';
        *ofs_link_dis << "\n";
    }
    // The header is reused so that both blocks of the ld file carry the same column labels.
    auto ld_header = [&] {
        ld << "y\\Locus: ";
        for (int k = 0; k < m; ++k)
            ld << '\t' << loci[k];
        ld << '\t' << "   No. of Loci" << std::endl;
    };
    ld_header();
    for (int y = 1; y <= Y; ++y) {
        // The links are recounted for every class y, and again for the second table.
        LinkClass c(y, m, minor, p_values, level);
        out << std::setw(6) << y << "   ";
        ld << y;
        if (batch)
            *ofs_link_dis << level << '\t' << y << '\t' << c.usable << '\t';
        for (int k = 0; k < m; ++k) {
            const bool usable = minor[k] >= y;
            if (usable)
                out << std::setw(5) << c.links[k];
            else
                out << std::setw(5) << "*";
            // A locus below the class shows as "*" on screen and as -1 in the ld and batch files.
            ld << '\t' << (usable ? c.links[k] : -1);
            if (batch)
                *ofs_link_dis << (usable ? c.links[k] : -1) << '\t';
        }
        out << "  " << std::setw(11) << c.usable << std::endl << rule1 << std::endl;
        ld << '\t' << c.usable << std::endl;
        if (batch)
            *ofs_link_dis << "\n";
    }
    out << "\n\n" << std::endl;
    ld << "\n\n" << std::endl;

    // Table 2: the same links as percentages of the other usable loci.
    const std::string rule2 = std::string(29, '-') + repeat("--------", m);
    out << "\nPercentage of linked loci per locus (significance level=" << std::setprecision(4)
        << level << "):\n"
        << std::string(27, '-') << repeat("--------", m) << std::endl;
    out << "y\\Locus: ";
    for (int k = 0; k < m; ++k)
        out << std::setw(8) << loci[k];
    out << "   No. of Loci" << std::endl << rule2 << std::endl;
    ld_header();
    for (int y = 1; y <= Y; ++y) {
        LinkClass c(y, m, minor, p_values, level);
        out << std::setw(6) << y << "   ";
        ld << y;
        for (int k = 0; k < m; ++k) {
            const bool usable = minor[k] >= y;
            if (usable)
                out << std::fixed << std::showpoint << std::right << std::setprecision(1)
                    << std::setw(8) << c.percentage(k);
            else
                out << std::setw(8) << "*";
            ld << '\t';
            if (usable)
                ld << c.percentage(k);
            else
                ld << -1;
        }
        // The last column is the denominator, not c.usable, so a class with a single usable locus
        // shows 2. The precision returns to 13 after each row, but fixed and showpoint stay set on
        // out.
        out << "  " << std::setw(11) << c.denominator() << std::endl
            << rule2 << std::setprecision(13) << std::endl;
        ld << '\t' << c.denominator() << std::endl;
    }
    // The remark depends only on whether open_ld_file succeeded, although the ld writes above
    // happen either way.
    if (ld_open)
        out << "\n\nRemark: All these results can be found in the file: " << result_text(s.ld_file)
            << "\n"
            << std::endl;
}
