/*
 * Keeps a table of owned haplotypes with frequencies, with a lookup index used by find; edits that
 * change alleles or remove entries clear that index so the next lookup rebuilds it. Tables are
 * filtered (cleanDB, keep_only), merged (insert, check_redundancy), expanded into unit-frequency
 * copies (explode_base), sampled by cumulative frequency and permuted locus by locus. A reference
 * haplotype and per-locus polymorphism flags, built together from an allele database, let compact
 * drop the loci without polymorphism from every haplotype; release_reference frees both.
 */
#include "model/pop_haplo_db.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/errors.h"
#include "core/random.h"
#include "model/whole_counts.h"

namespace {

// Room for 10 haplotypes, growing by 100.
const int TABLE_UPPER = 9;
const int TABLE_STEP = 100;

// A locus holding more than one allele, the recessive-allele slot included.
bool has_polymorphic_locus(TAlleleDB const& db)
{
    for (int l = 0; l < db.loci.count; l++)
        if (db.loci.data[l]->alleles.count > 1)
            return true;
    return false;
}

}  // namespace

TPopHaploDB::TPopHaploDB()
    : haplotypes(TABLE_UPPER, TABLE_STEP), poly_flags(nullptr), ref_hapl(nullptr), n_flags_(0)
{
}

// Delegating to the default constructor leaves both pointers null, so the assignment's
// release_reference frees nothing that was never allocated.
TPopHaploDB::TPopHaploDB(TPopHaploDB const& source) : TPopHaploDB()
{
    *this = source;
}

TPopHaploDB::~TPopHaploDB()
{
    release_reference();
}

TPopHaploDB& TPopHaploDB::operator=(TPopHaploDB const& source)
{
    if (this == &source)
        return *this;
    haplotypes.Flush();
    index_.clear();
    for (int i = 0; i < source.haplotypes.count; i++)
        if (source.haplotypes.data[i])
            haplotypes.Add(new TPopHaplotype(*source.haplotypes.data[i]));
    // The old reference and flags are freed only after the haplotypes are copied; a source without
    // flags leaves this table with none and n_flags_ at 0.
    release_reference();
    if (source.ref_hapl)
        ref_hapl = new TPopHaplotype(*source.ref_hapl);
    if (source.poly_flags) {
        poly_flags = new int[source.n_flags_];
        std::copy(source.poly_flags, source.poly_flags + source.n_flags_, poly_flags);
        n_flags_ = source.n_flags_;
    }
    return *this;
}

void TPopHaploDB::release_reference()
{
    delete[] poly_flags;
    poly_flags = nullptr;
    n_flags_ = 0;
    delete ref_hapl;
    ref_hapl = nullptr;
}

void TPopHaploDB::empty()
{
    haplotypes.Flush();
    index_.clear();
    release_reference();
}

int TPopHaploDB::flush_haplotypes()
{
    int n = haplotypes.count;
    haplotypes.Flush();
    index_.clear();
    return n;
}

// A haplotype already stored accumulates f; otherwise a copy is stored with frequency exactly f,
// so inserting one haplotype with 0.3 and then 0.2 leaves one entry of 0.5.
TPopHaplotype* TPopHaploDB::insert(TPopHaplotype const& h, double const& f)
{
    if (TPopHaplotype* stored = find(h)) {
        stored->freq += f;
        return stored;
    }
    TPopHaplotype* copy = new TPopHaplotype(h);
    copy->freq = f;
    haplotypes.Add(copy);
    return copy;
}

TPopHaplotype* TPopHaploDB::find(TPopHaplotype const& h) const
{
    int pos = index_.find(haplotypes, h);
    return pos < 0 ? nullptr : haplotypes.data[pos];
}

// Alleles changed in place move a haplotype to another place of the index:
// the index is built anew at the next lookup, once for a whole series of
// edits.
TPopHaplotype& TPopHaploDB::edit(int i)
{
    index_.clear();
    return *haplotypes.data[i];
}

void TPopHaploDB::keep_only(std::vector<char> const& keep)
{
    // Compacts in place, keeping the original order: keep {1,0,1} over A, B, C leaves A, C.
    // Dropped entries are deleted only when the array owns them, and the freed tail is nulled
    // before count shrinks; keep needs one element per haplotype.
    int kept = 0;
    for (int i = 0; i < haplotypes.count; i++) {
        if (keep[i])
            haplotypes.data[kept++] = haplotypes.data[i];
        else if (haplotypes.owns)
            delete haplotypes.data[i];
    }
    std::fill(haplotypes.data + kept, haplotypes.data + haplotypes.count, nullptr);
    haplotypes.count = kept;
    index_.clear();
}

int TPopHaploDB::cleanDB(double& threshold)
{
    std::vector<char> keep(haplotypes.count);
    // The test keeps a frequency equal to the threshold: with threshold 0.01, a frequency of 0.01
    // stays and 0.009 goes.
    for (int i = 0; i < haplotypes.count; i++)
        keep[i] = !(haplotypes.data[i]->freq < threshold);
    keep_only(keep);
    return haplotypes.count;
}

// Merging each later haplotype into the nearest earlier equal one, from the
// last down, leaves the first of each group with f1 + (f2 + (... + fk)); the
// groups are found by hashing and the sums are taken in that same order.
void TPopHaploDB::check_redundancy()
{
    int n = haplotypes.count;
    std::vector<int> first(n);
    std::unordered_map<std::size_t, std::vector<int>> firsts_by_key;
    for (int i = 0; i < n; i++) {
        TPopHaplotype const& h = *haplotypes.data[i];
        std::vector<int>& candidates = firsts_by_key[HaplotypeIndex::key(h)];
        first[i] = i;
        for (int c : candidates)
            if (*haplotypes.data[c] == h) {
                first[i] = c;
                break;
            }
        if (first[i] == i)
            candidates.push_back(i);
    }

    std::vector<double> tail(n, 0.0);
    std::vector<char> has_tail(n, 0), keep(n, 0);
    // Example: A 0.1, B 0.2, A 0.3, A 0.4 gives first = {0,1,0,0}; going down, tail[0] becomes
    // 0.4, then 0.3 + 0.4, and entry 0 ends as 0.1 + 0.7 = 0.8, leaving A 0.8 and B 0.2.
    for (int i = n - 1; i >= 0; i--) {
        double f = haplotypes.data[i]->freq;
        int g = first[i];
        if (g != i) {
            tail[g] = has_tail[g] ? f + tail[g] : f;
            has_tail[g] = 1;
        } else {
            if (has_tail[i])
                haplotypes.data[i]->freq = f + tail[i];
            keep[i] = 1;
        }
    }
    keep_only(keep);
}

void TPopHaploDB::explode_base()
{
    int n_start = haplotypes.count;
    // Only the original entries are walked, so the appended copies, made after h->freq is set to
    // 1, are not expanded again: a frequency of 3.0 becomes three entries of 1, the two copies at
    // the end. An entry whose whole count is 1 or less keeps its frequency.
    for (int i = 0; i < n_start; i++) {
        TPopHaplotype* h = haplotypes.data[i];
        int n = whole_count(h->freq);
        if (std::fabs(n - h->freq) > 0.0001)
            E.error(WARNING, "TPopHaploDB::explode_base()", 106);
        if (n > 1) {
            h->freq = 1;
            for (int k = 1; k < n; k++)
                haplotypes.Add(new TPopHaplotype(*h));
        }
    }
}

TPopHaplotype* TPopHaploDB::select_haplotype(double const& u) const
{
    // Returns the first haplotype whose running sum exceeds u: with frequencies 0.2, 0.5, 0.3 and
    // u = 0.6 the sums are 0.2 then 0.7, giving the second; u at or above the total gives null.
    double sum = 0;
    for (int i = 0; i < haplotypes.count; i++) {
        sum += haplotypes.data[i]->freq;
        if (sum > u)
            return haplotypes.data[i];
    }
    return nullptr;
}

void TPopHaploDB::permute(int* n_loci)
{
    int H = haplotypes.count;
    // The seed is reset to 1 on each call, so every call applies the same sequence of swaps. For
    // each locus, a pass draws j from i to H-1 and swaps that locus's alleles; a haplotype lacking
    // locus l leaves that swap undone.
    long seed = 1;
    index_.clear();
    for (int l = 0; l < *n_loci; l++)
        for (int i = 0; i < H; i++) {
            int j = i + static_cast<int>((H - i) * ran3(&seed));
            if (j >= H) {
                E.error(ERROR, "TPopHaploDB::permute_alleles()", 107);
                return;
            }
            MY_TIArrayAsVector<TAllele>& a = haplotypes.data[i]->alleles;
            MY_TIArrayAsVector<TAllele>& b = haplotypes.data[j]->alleles;
            if (l < a.count && l < b.count)
                std::swap(a.data[l], b.data[l]);
        }
}

void TPopHaploDB::build_reference_haplotype(TAlleleDB* db, char const& missing)
{
    // Returns before touching an existing reference when there is nothing to flag; compact
    // releases the reference itself in that case.
    if (!db || haplotypes.count == 0 || !has_polymorphic_locus(*db))
        return;
    int n = db->loci.count;
    release_reference();
    try {
        ref_hapl = new TPopHaplotype(haplotypes.data[0]->separator, n);
        poly_flags = new int[n]();
        n_flags_ = n;
    } catch (std::bad_alloc const&) {
        release_reference();
        E.error(MEMORY, "TPopHaploDB::build_reference_haplotype ()", 0);
        return;
    }
    // A locus with fewer than two alleles keeps flag 0 and gives the reference its only allele or
    // null; a polymorphic one gets flag 1 and its allele 0, or allele 1 when allele 0's name
    // starts with the missing character.
    for (int l = 0; l < n; l++) {
        MY_TIArrayAsVector<TAllele> const& alleles = db->loci.data[l]->alleles;
        if (alleles.count < 2) {
            ref_hapl->alleles.Add(alleles.count ? alleles.data[0] : nullptr);
            continue;
        }
        poly_flags[l] = 1;
        my_string const& first_name = alleles.data[0]->name;
        bool slot_is_missing = first_name.length > 0 && first_name.str[0] == missing;
        ref_hapl->alleles.Add(alleles.data[slot_is_missing ? 1 : 0]);
    }
}

int shrink(TPopHaplotype& h, LocusFlags const& flags)
{
    MY_TIArrayAsVector<TAllele>& a = h.alleles;
    int kept = 0;
    // Alleles beyond the flags are always kept: flags {1,0,1} over alleles a, b, c, d leave a, c,
    // d, and the freed tail is nulled.
    for (int i = 0; i < a.count; i++)
        if (i >= flags.n || flags.flags[i])
            a.data[kept++] = a.data[i];
    std::fill(a.data + kept, a.data + a.count, nullptr);
    a.count = kept;
    return flags.n;
}

void TPopHaploDB::compact(TAlleleDB* db, char const& missing)
{
    if (!db || haplotypes.count == 0 || !has_polymorphic_locus(*db)) {
        // Flags left from an earlier database would remove the wrong loci.
        release_reference();
        return;
    }
    build_reference_haplotype(db, missing);
    LocusFlags flags{n_flags_, poly_flags};
    for (int i = 0; i < haplotypes.count; i++)
        shrink(*haplotypes.data[i], flags);
    index_.clear();
}

void TPopHaploDB::init_ref_hapl(int* n_loci)
{
    // One static allele stands at every locus of every table's placeholder reference; the
    // polymorphism flags are left as they were.
    static TAllele placeholder;
    delete ref_hapl;
    ref_hapl = nullptr;
    try {
        ref_hapl = new TPopHaplotype(' ', *n_loci);
    } catch (std::bad_alloc const&) {
        E.error(MEMORY, "TPopHaploDB::init_ref_hapl()", 0);
        return;
    }
    for (int l = 0; l < *n_loci; l++)
        ref_hapl->alleles.Add(&placeholder);
}
